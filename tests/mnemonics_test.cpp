// The mnemonic table, its hash index, and the reading of the mnemonic field.
#include "support/memory_host.hpp"

#include "driver/assembler.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

namespace as6x09::test {
namespace {

std::vector<std::string> split(const std::string& list)
{
    std::vector<std::string> names;
    std::stringstream in(list);
    std::string name;
    while (std::getline(in, name, ',')) {
        std::size_t start = name.find_first_not_of(' ');
        names.push_back(name.substr(start));
    }
    return names;
}

const char* const AllNames =
    "ABX, ADCA, ADCB, ADDA, ADDB, ADDD, ANDA, ANDB, ANDC, ANDCC, ASL, ASLA, ASLB, ASR, ASRA, ASRB, BCC, BCS, "
    "BEQ, BGE, BGT, BHI, BHS, BLE, BLO, BLS, BLT, BMI, BNE, BPL, BRA, BRN, BSR, BVC, BVS, BITA, BITB, CLR, "
    "CLRA, CLRB, CMPA, CMPB, CMPD, CMPS, CMPU, CMPX, CMPY, COM, COMA, COMB, CWAI, DAA, DEC, DECA, DECB, EORA, "
    "EORB, EXG, INC, INCA, INCB, JMP, JSR, LBCC, LBCS, LBEQ, LBGE, LBGT, LBHI, LBHS, LBLE, LBLO, LBLS, LBLT, "
    "LBMI, LBNE, LBPL, LBRA, LBRN, LBSR, LBVC, LBVS, LDA, LDB, LDD, LDS, LDU, LDX, LDY, LEAS, LEAU, LEAX, LEAY, "
    "LSL, LSLA, LSLB, LSR, LSRA, LSRB, MUL, NEG, NEGA, NEGB, NOP, ORA, ORB, ORCC, PSHS, PSHU, PULS, PULU, ROL, "
    "ROLA, ROLB, ROR, RORA, RORB, RTI, RTS, SBCA, SBCB, SEX, STA, STB, STD, STS, STU, STX, STY, SUBA, SUBB, "
    "SUBD, SWI, SWI2, SWI3, SYNC, TFR, TST, TSTA, TSTB, ADCD, ANDD, EORD, ORD, SBCD, ASLD, ASRD, CLRD, COMD, "
    "DECD, INCD, LSLD, LSRD, NEGD, ROLD, RORD, TSTD, MULD, BITD, DIVD, ADDW, CMPW, LDW, SUBW, STW, CLRW, COMW, "
    "DECW, INCW, LSRW, PSHSW, PSHUW, PULSW, PULUW, ROLW, RORW, SEXW, TSTW, ASLW, ASRW, LSLW, NEGW, ADCR, ADDR, "
    "ANDR, CMPR, EORR, ORR, SBCR, SUBR, TFM, AIM, BIM, TIM, EIM, OIM, ADDE, CLRE, CMPE, COME, DECE, INCE, LDE, "
    "STE, SUBE, TSTE, ADDF, CLRF, CMPF, COMF, DECF, INCF, LDF, STF, SUBF, TSTF, DIVQ, LDQ, STQ, ASLQ, ASRQ, "
    "CLRQ, COMQ, DECQ, INCQ, LSLQ, LSRQ, NEGQ, ROLQ, RORQ, TSTQ, ADDQ, SUBQ, BITMD, OS9, MOD, EMOD, FCB, FCC, "
    "FCS, FDB, RZB, RMB, EQU, SET, CSECT, ENDSECT, SETDP, ORG, END, LIB, USE, INCLUDE, .INCLUDE, IF, IFNE, IFN, "
    "IFEQ, IFGE, IFGT, IFLE, IFLT, IFP1, ELSE, ELSIF, ENDIF, ENDC, .IF, .ELSE, .ELSIF, .ENDIF, OPT, VSECT, "
    "PSECT, SPC, NAM, TTL, FAIL, PAG";

const char* const Only6309Names =
    "MULD, BITD, DIVD, ADDW, CMPW, LDW, SUBW, STW, CLRW, COMW, DECW, INCW, LSRW, PSHSW, PSHUW, PULSW, PULUW, "
    "ROLW, RORW, SEXW, TSTW, ASLW, ASRW, LSLW, NEGW, ADCR, ADDR, ANDR, CMPR, EORR, ORR, SBCR, SUBR, TFM, AIM, "
    "BIM, TIM, EIM, OIM, ADDE, CLRE, CMPE, COME, DECE, INCE, LDE, STE, SUBE, TSTE, ADDF, CLRF, CMPF, COMF, "
    "DECF, INCF, LDF, STF, SUBF, TSTF, DIVQ, LDQ, STQ, ASLQ, ASRQ, CLRQ, COMQ, DECQ, INCQ, LSLQ, LSRQ, NEGQ, "
    "ROLQ, RORQ, TSTQ, ADDQ, SUBQ, BITMD";

std::unique_ptr<Assembler> indexed(MemoryHost& host)
{
    auto as = std::make_unique<Assembler>(host);
    buildMnemonicIndex(*as);
    return as;
}

TEST(MnemonicTable, AllRowsInTableOrder)
{
    std::vector<std::string> names = split(AllNames);
    ASSERT_EQ(names.size(), 279u);
    ASSERT_EQ(MnemonicCount, 279);
    for (int i = 0; i < MnemonicCount; ++i)
        EXPECT_EQ(MnemonicTable[i].mnemonic, names[i]) << "row " << i;
    EXPECT_STREQ(MnemonicTable[MnemonicCount].mnemonic, "");
}

TEST(MnemonicTable, Only6309RowsAreExactlyTheListedOnes)
{
    std::vector<std::string> list = split(Only6309Names);
    ASSERT_EQ(list.size(), 77u);
    std::set<std::string> only(list.begin(), list.end());
    for (int i = 0; i < MnemonicCount; ++i) {
        bool expected = only.count(MnemonicTable[i].mnemonic) != 0;
        EXPECT_EQ(MnemonicTable[i].only6309 & 1, expected ? 1 : 0) << MnemonicTable[i].mnemonic;
        // They stand together: MULD is row 157, BITMD row 233.
        EXPECT_EQ(expected, i >= 157 && i <= 233) << MnemonicTable[i].mnemonic;
    }
}

TEST(MnemonicTable, HandlersOfEveryRow)
{
    struct Group {
        Handler handler;
        const char* members;
    } groups[] = {
        {handleInherent, "ABX, ASLA, ASLB, ASRA, ASRB, CLRA, CLRB, COMA, COMB, DAA, DECA, DECB, INCA, INCB, LSLA, "
                         "LSLB, LSRA, LSRB, MUL, NEGA, NEGB, NOP, ROLA, ROLB, RORA, RORB, RTI, RTS, SEX, SWI, SWI2, "
                         "SWI3, SYNC, TSTA, TSTB, CLRW, COMW, DECW, INCW, LSRW, PSHSW, PSHUW, PULSW, PULUW, ROLW, "
                         "RORW, SEXW, TSTW, CLRE, COME, DECE, INCE, TSTE, CLRF, COMF, DECF, INCF, TSTF"},
        {handleByteRegisterOp, "ADCA, ADCB, ADDA, ADDB, ANDA, ANDB, BITA, BITB, CMPA, CMPB, EORA, EORB, LDA, LDB, "
                               "ORA, ORB, SBCA, SBCB, SUBA, SUBB, DIVD, ADDE, CMPE, LDE, SUBE, ADDF, CMPF, LDF, SUBF"},
        {handleWordRegisterOp, "ADDD, CMPD, CMPS, CMPU, CMPX, CMPY, LDD, LDS, LDU, LDX, LDY, SUBD, MULD, BITD, ADDW, "
                               "CMPW, LDW, SUBW, DIVQ"},
        {handleStoreOp, "JSR, STA, STB, STD, STS, STU, STX, STY, STW, STE, STF, STQ"},
        {handleMemoryOp, "ASL, ASR, CLR, COM, DEC, INC, JMP, LSL, LSR, NEG, ROL, ROR, TST"},
        {handleLoadEffective, "LEAS, LEAU, LEAX, LEAY"},
        {handleImmediateOnly, "ANDC, ANDCC, CWAI, ORCC, BITMD"},
        {handleLdq, "LDQ"},
        {handleImmediateMemoryOp, "AIM, BIM, TIM, EIM, OIM"},
        {handleRegisterPair, "EXG, TFR, ADCR, ADDR, ANDR, CMPR, EORR, ORR, SBCR, SUBR"},
        {handleTfm, "TFM"},
        {handlePshs, "PSHS"},
        {handlePshu, "PSHU"},
        {handlePuls, "PULS"},
        {handlePulu, "PULU"},
        {handleShortBranch, "BCC, BCS, BEQ, BGE, BGT, BHI, BHS, BLE, BLO, BLS, BLT, BMI, BNE, BPL, BRA, BRN, BSR, "
                            "BVC, BVS"},
        {handleLongBranch, "LBCC, LBCS, LBEQ, LBGE, LBGT, LBHI, LBHS, LBLE, LBLO, LBLS, LBLT, LBMI, LBNE, LBPL, "
                           "LBRA, LBRN, LBSR, LBVC, LBVS"},
        {handleDMemoryOp, "ADCD, ANDD, EORD, ORD, SBCD"},
        {handleDRegisterOp, "ASLD, ASRD, CLRD, COMD, DECD, INCD, LSLD, LSRD, NEGD, ROLD, RORD, TSTD"},
        {handleExpansion, "ASLW, ASRW, LSLW, NEGW, ASLQ, ASRQ, CLRQ, COMQ, DECQ, INCQ, LSLQ, LSRQ, NEGQ, ROLQ, "
                          "RORQ, TSTQ"},
        {handleQuadAddSub, "ADDQ, SUBQ"},
        {handleOs9, "OS9"},
        {handleMod, "MOD"},
        {handleEmod, "EMOD"},
        {handleFcb, "FCB"},
        {handleFcc, "FCC"},
        {handleFcs, "FCS"},
        {handleFdb, "FDB"},
        {handleRzb, "RZB"},
        {handleRmb, "RMB"},
        {handleEqu, "EQU"},
        {handleSet, "SET"},
        {handleCsect, "CSECT"},
        {handleEndsect, "ENDSECT"},
        {handleSetdp, "SETDP"},
        {handleOrg, "ORG"},
        {handleEnd, "END"},
        {handleInclude, "LIB, USE, INCLUDE, .INCLUDE"},
        {handleOpt, "OPT"},
        {handleVsect, "VSECT"},
        {handlePsect, "PSECT"},
        {handleIgnored, "SPC, NAM, TTL, FAIL, PAG"},
        {nullptr, "IF, IFNE, IFN, IFEQ, IFGE, IFGT, IFLE, IFLT, IFP1, ELSE, ELSIF, ENDIF, ENDC, .IF, .ELSE, "
                  ".ELSIF, .ENDIF"},
    };
    std::map<std::string, Handler> expected;
    for (const Group& g : groups)
        for (const std::string& name : split(g.members))
            EXPECT_TRUE(expected.emplace(name, g.handler).second) << name;
    ASSERT_EQ(expected.size(), 279u);
    for (int i = 0; i < MnemonicCount; ++i) {
        auto it = expected.find(MnemonicTable[i].mnemonic);
        ASSERT_NE(it, expected.end()) << MnemonicTable[i].mnemonic;
        EXPECT_EQ(MnemonicTable[i].handler, it->second) << MnemonicTable[i].mnemonic;
    }
}

TEST(MnemonicTable, ConditionalAndDirectiveParameters)
{
    const std::map<std::string, int> kinds = {
        {"IF", 4},    {"IFNE", 4},   {".IF", 4},   {"IFN", 5},  {"IFEQ", 5},   {"IFGE", 7},
        {"IFGT", 8},  {"IFLE", 9},   {"IFLT", 10}, {"IFP1", 3}, {"ELSE", 1},   {".ELSE", 1},
        {"ELSIF", 6}, {".ELSIF", 6}, {"ENDIF", 2}, {"ENDC", 2}, {".ENDIF", 2},
    };
    for (int i = 234; i < MnemonicCount; ++i) {
        const MnemonicEntry& e = MnemonicTable[i];
        auto kind = kinds.find(e.mnemonic);
        if (kind != kinds.end()) {
            EXPECT_EQ(e.aux1, kind->second) << e.mnemonic;
            EXPECT_EQ(e.aux2, 0) << e.mnemonic;
        } else if (std::string(e.mnemonic) == "OS9") {
            EXPECT_EQ(e.aux1, 0x10);
            EXPECT_EQ(e.aux2, 0x3F);
        } else {
            EXPECT_EQ(e.aux1, 0) << e.mnemonic;
            EXPECT_EQ(e.aux2, 0) << e.mnemonic;
        }
        EXPECT_EQ(e.only6309, 0) << e.mnemonic;
    }
}

TEST(MnemonicHash, WorkedValues)
{
    EXPECT_EQ(mnemonicHash("ABX"), 251u);
    EXPECT_EQ(mnemonicHash("LDA"), 1u);
    EXPECT_EQ(mnemonicHash("IF"), 179u);
    EXPECT_EQ(mnemonicHash("END"), 135u);
    EXPECT_EQ(mnemonicHash("SET"), 200u);
    EXPECT_EQ(mnemonicHash("NOP"), 121u); // (78 * 5 + 79) * 5 + 80 = 2425 = 9 * 256 + 121
    EXPECT_EQ(mnemonicHash(""), 0u);
    EXPECT_EQ(mnemonicHash("\xFF"), 255u);
}

TEST(MnemonicIndex, BucketsAndChains)
{
    MemoryHost host;
    auto as = indexed(host);
    const MnemonicIndex& index = as->mnemonics;
    int used = 0;
    std::size_t longest = 0;
    int longestBucket = -1;
    int entered = 0;
    for (int bucket = 0; bucket < 256; ++bucket) {
        std::vector<int> rows;
        for (int row = index.buckets[bucket]; row >= 0; row = index.hashNext[row])
            rows.push_back(row);
        if (!rows.empty())
            ++used;
        entered += static_cast<int>(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(mnemonicHash(MnemonicTable[rows[i]].mnemonic), static_cast<unsigned>(bucket));
            if (i > 0) {
                EXPECT_LT(rows[i - 1], rows[i]) << "chains keep table order";
            }
        }
        if (rows.size() > longest) {
            longest = rows.size();
            longestBucket = bucket;
        }
    }
    EXPECT_EQ(used, 180);
    EXPECT_EQ(entered, 279);
    EXPECT_EQ(longest, 6u);
    EXPECT_EQ(longestBucket, 1);
    std::vector<std::string> chain;
    for (int row = index.buckets[1]; row >= 0; row = index.hashNext[row])
        chain.push_back(MnemonicTable[row].mnemonic);
    EXPECT_EQ(chain, (std::vector<std::string>{"LDA", "STB", "SYNC", "CLRD", "ANDR", "ELSE"}));
}

TEST(MnemonicIndex, FindsEveryRowByItsExactName)
{
    MemoryHost host;
    auto as = indexed(host);
    for (int i = 0; i < MnemonicCount; ++i)
        EXPECT_EQ(findMnemonic(*as, MnemonicTable[i].mnemonic), &MnemonicTable[i]) << MnemonicTable[i].mnemonic;
    for (const char* name : {"lda", "LDAX", "LD", "", "NOPE", "OR", "INCLUDE.", "ELSEIF"})
        EXPECT_EQ(findMnemonic(*as, name), nullptr) << name;
}

// ---- the mnemonic field in statements ---------------------------------------------

TEST(MnemonicField, CaseOfTheMnemonicDoesNotMatter)
{
    for (const char* spelling : {" LDA #1\n", " lda #1\n", " Lda #1\n", " lDa #1\n"}) {
        EXPECT_EQ(hex(objectOf(spelling)), "86 01") << spelling;
        EXPECT_EQ(hex(objectOf(spelling, {"-u"})), "86 01") << spelling;
    }
}

TEST(MnemonicField, EightCharactersAtMost)
{
    Result eight = assemble(" .INCLUDE x.asm\n", {}, {{"x.asm", " NOP\n"}});
    EXPECT_EQ(eight.status, 0);
    EXPECT_EQ(hex(eight.file("test.o")), "12");

    for (const char* source :
         {" .INCLUDEX x.asm\n", " ABCDEFGHI\n", " ABCDEFGH\n", " NOPNOPNOPNOP\n", " NOP@\n", " LDA_\n", " _NOP\n"}) {
        Result r = assemble(source);
        SCOPED_TRACE(source);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, Message::NotAMnemonic));
        EXPECT_EQ(r.file("test.o"), "");
    }
}

TEST(MnemonicField, FieldEndsAtTheFirstOtherCharacter)
{
    // ',' is no mnemonic character: LDA,X reads LDA and leaves ,X to the handler.
    EXPECT_EQ(hex(objectOf(" LDA,X\n")), "A6 84");
    // '$' is a label character but no mnemonic character.
    Result dollar = assemble(" NOP$\n");
    EXPECT_EQ(dollar.errorLines(), errorLine("test.asm", 1, Message::ExtraCharacters));
    EXPECT_EQ(hex(dollar.file("test.o")), "12");
}

// A mnemonic read shortly before is found by a quicker path: the same field,
// met again, must read exactly as it did the first time.
TEST(MnemonicField, SecondReadingOfAFieldIsTheFirst)
{
    struct Case {
        std::string line;
        std::string object; // of one line
        std::optional<Message> error;
    } cases[] = {
        {" LDA,X\n", "A6 84", {}},
        {" nOp\n", "12", {}},
        {" NOP\t* c\n", "12", {}},
        {" NOP$\n", "12", Message::ExtraCharacters},
        {" NOP\x81\n", "12", Message::ExtraCharacters},
        {" NOP@\n", "", Message::NotAMnemonic},
        {" LDA_I 5\n", "86 05", {}},
    };
    for (const Case& c : cases) {
        Result r = assemble(" NOP\n LDA #1\n" + c.line + c.line);
        SCOPED_TRACE(c.line);
        std::string object = "12 86 01" + (c.object.empty() ? "" : " " + c.object + " " + c.object);
        EXPECT_EQ(hex(r.file("test.o")), object);
        EXPECT_EQ(r.errorLines(),
                  c.error ? errorLine("test.asm", 3, *c.error) + errorLine("test.asm", 4, *c.error) : "");
    }
    // The last line without its line feed: the field ends at the text's end.
    EXPECT_EQ(hex(objectOf(" NOP\n NOP")), "12 12");
    // In 6809 mode a 6309 mnemonic is reported each time it is met.
    Result cpu = assemble(" CLRW\n CLRW\n", {"-8"});
    EXPECT_EQ(cpu.errorLines(), errorLine("test.asm", 1, Message::Only6309Instruction) +
                                    errorLine("test.asm", 2, Message::Only6309Instruction));
}

TEST(MnemonicField, BadFirstCharacter)
{
    for (const char* source : {" 1NOP\n", " #1\n", " @NOP\n", " $NOP\n", " \x81\x40\n", " (NOP)\n"}) {
        Result r = assemble(source);
        SCOPED_TRACE(source);
        EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, Message::BadMnemonicField));
    }
}

TEST(MnemonicField, ImmediateSuffix)
{
    struct Case {
        std::string source;
        std::string object;
    } cases[] = {
        {" LDA_I 5\n", "86 05"},     {" lda_i 5\n", "86 05"},     {" LDA_I\t5\n", "86 05"},
        {" LDA_I    5\n", "86 05"},  {" ANDCC_I $FE\n", "1C FE"}, {" CMPX_I $1234\n", "8C 12 34"},
        {" LDA_I$10\n", "86 10"}, // the 'I' itself becomes the '#'
        {" LDD_I -1\n", "CC FF FF"},
    };
    for (const Case& c : cases) {
        Result r = assemble(c.source);
        SCOPED_TRACE(c.source);
        EXPECT_EQ(r.status, 0) << r.errorLines();
        EXPECT_EQ(hex(r.file("test.o")), c.object);
    }
}

TEST(MnemonicField, ImmediateSuffixRewritesTheListedLine)
{
    Result r = assemble(" LDA_I 5\n lda_i   $7 ; c\n LDA_I$10\n", {"-l"});
    EXPECT_EQ(r.out, "1    0000 86   05" + std::string(7, ' ') + " LDA  #5\r\n" + "2    0002 86   07" +
                         std::string(7, ' ') + " lda    #$7 ; c\r\n" + "3    0004 86   10" + std::string(7, ' ') +
                         " LDA #$10\r\n" + "\r\n    Total Errors 0\r\n");
}

TEST(MnemonicField, ImmediateSuffixErrors)
{
    struct Case {
        std::string source;
        std::string errors;
        std::string object;
    } cases[] = {
        // Nothing after the suffix.
        {" LDA_I\n", errorLine("test.asm", 1, Message::NotAMnemonic), ""},
        {" LDA_I   \n", errorLine("test.asm", 1, Message::NotAMnemonic), ""},
        // Four characters: looked up as they stand.
        {" OR_I 5\n", errorLine("test.asm", 1, Message::NotAMnemonic), ""},
        // The suffix on an unknown name.
        {" XYZ_I 5\n", errorLine("test.asm", 1, Message::NotAMnemonic), ""},
        // An inherent instruction is left on the '#'.
        {" NOP_I 1\n", errorLine("test.asm", 1, Message::ExtraCharacters), "12"},
        // "_i" is upper-cased before the test.
        {" LDA_i 5\n", "", "86 05"},
    };
    for (const Case& c : cases) {
        Result r = assemble(c.source);
        SCOPED_TRACE(c.source);
        EXPECT_EQ(r.errorLines(), c.errors);
        EXPECT_EQ(hex(r.file("test.o")), c.object);
    }
}

TEST(MnemonicField, Only6309InstructionsIn6809Mode)
{
    Result ldw = assemble(" LDW #1\n", {"-8"});
    EXPECT_EQ(ldw.errorLines(), errorLine("test.asm", 1, Message::Only6309Instruction));
    EXPECT_EQ(hex(ldw.file("test.o")), "10 86 00 01");

    // The register-D rows are no 6309-only rows.
    Result lsld = assemble(" LSLD\n", {"-8"});
    EXPECT_EQ(lsld.status, 0);
    EXPECT_EQ(lsld.errorLines(), "");

    // The same statements without -8: no report.
    EXPECT_EQ(assemble(" LDW #1\n CLRQ\n TFM X+,Y+\n").status, 0);

    // Also on lines that conditional assembly skips.  The keywords run there
    // too: the inner IF 1 block is assembled on its own condition, and the
    // NOP after its ENDIF is skipped again by the outer block.
    Result skipped = assemble(" IF 0\n NOPE\n CLRW\n IF 1\n NOP\n ENDIF\n SWI\n ENDIF\n RTS\n", {"-8"});
    EXPECT_EQ(skipped.errorLines(),
              errorLine("test.asm", 2, Message::NotAMnemonic) + errorLine("test.asm", 3, Message::Only6309Instruction));
    EXPECT_EQ(hex(skipped.file("test.o")), "12 39");
}

} // namespace
} // namespace as6x09::test
