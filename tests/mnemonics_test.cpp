// The mnemonic table, its hash index, and the reading of the mnemonic field.
#include "support/memory_host.hpp"

#include "driver/assembler.hpp"

#include <gtest/gtest.h>

#include <cctype>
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
    "CLRQ, COMQ, DECQ, INCQ, LSLQ, LSRQ, NEGQ, ROLQ, RORQ, TSTQ, ADDQ, SUBQ, BITMD, LDMD, BAND, BIAND, BOR, "
    "BIOR, BEOR, BIEOR, LDBT, STBT, OS9, MOD, EMOD, FCB, FCC, FCS, FCN, FDB, RZB, FILL, RMB, EQU, SET, CSECT, ENDSECT, "
    "SETDP, ORG, END, LIB, USE, INCLUDE, .INCLUDE, INCLUDEBIN, INCBIN, IF, IFNE, IFN, "
    "IFEQ, IFGE, IFGT, IFLE, IFLT, IFP1, ELSE, ELSIF, ENDIF, ENDC, .IF, .ELSE, .ELSIF, .ENDIF, OPT, VSECT, "
    "PSECT, SPC, NAM, TTL, FAIL, PAG, IFDEF, IFNDEF, MACRO, ENDM, MEXIT";

const char* const Only6309Names =
    "MULD, BITD, DIVD, ADDW, CMPW, LDW, SUBW, STW, CLRW, COMW, DECW, INCW, LSRW, PSHSW, PSHUW, PULSW, PULUW, "
    "ROLW, RORW, SEXW, TSTW, ASLW, ASRW, LSLW, NEGW, ADCR, ADDR, ANDR, CMPR, EORR, ORR, SBCR, SUBR, TFM, AIM, "
    "BIM, TIM, EIM, OIM, ADDE, CLRE, CMPE, COME, DECE, INCE, LDE, STE, SUBE, TSTE, ADDF, CLRF, CMPF, COMF, "
    "DECF, INCF, LDF, STF, SUBF, TSTF, DIVQ, LDQ, STQ, ASLQ, ASRQ, CLRQ, COMQ, DECQ, INCQ, LSLQ, LSRQ, NEGQ, "
    "ROLQ, RORQ, TSTQ, ADDQ, SUBQ, BITMD, LDMD, BAND, BIAND, BOR, BIOR, BEOR, BIEOR, LDBT, STBT";

// The reports of a statement naming the mnemonic, on a line that
// conditional assembly skips (its field is still looked up there, and
// nothing of it is assembled).
std::string reportsOfSkipped(const std::string& mnemonic, const std::vector<std::string>& options = {})
{
    return assemble(" IF 0\n " + mnemonic + "\n ENDIF\n", options).errorLines();
}

bool reportsNotAMnemonic(const std::string& errors)
{
    return errors.find(sjis(Message::NotAMnemonic)) != std::string::npos;
}

TEST(Mnemonics, EveryNameIsKnownInEitherCase)
{
    std::vector<std::string> names = split(AllNames);
    ASSERT_EQ(names.size(), 297u);
    for (const std::string& name : names) {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_FALSE(reportsNotAMnemonic(reportsOfSkipped(name))) << name;
        EXPECT_FALSE(reportsNotAMnemonic(reportsOfSkipped(lower))) << lower;
    }
}

TEST(Mnemonics, NamesCloseToMnemonicsAreNot)
{
    for (const char* name : {"LDAX", "LD", "NOPE", "OR", "INCLUDE.", "ELSEIF", "SWI4", "PSHSX", "_LDA", "INCLUDEB",
                             "INCLUDEBI", "INCLUDEBINS", "INCBINX", "ABCDEFGHIJ", "INCLUDEBIN_I"})
        EXPECT_EQ(reportsOfSkipped(name), errorLine("test.asm", 2, Message::NotAMnemonic)) << name;
}

TEST(Mnemonics, Only6309NamesAreReportedIn6809Mode)
{
    std::vector<std::string> list = split(Only6309Names);
    ASSERT_EQ(list.size(), 86u);
    std::set<std::string> only(list.begin(), list.end());
    auto reported = [](const std::string& errors) {
        return errors.find(sjis(Message::Only6309Instruction)) != std::string::npos;
    };
    for (const std::string& name : split(AllNames)) {
        // A conditional keyword acts on the blocks around it; only the 6309 report matters here.
        EXPECT_EQ(reported(reportsOfSkipped(name, {"-8"})), only.count(name) != 0) << name;
        EXPECT_FALSE(reported(reportsOfSkipped(name))) << name;
    }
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
