// The register-D instructions in both CPU modes (real 6309 instructions, or
// 6809 sequences under -8), the Q and W pseudo-instructions, ADDQ and SUBQ.
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

namespace as6x09::test {
namespace {

std::string listed(const std::string& prefix, const std::string& text = "")
{
    return prefix + std::string(24 - prefix.size(), ' ') + text + "\r\n";
}

// Each source is one statement, possibly after an ORG or SETDP line or before
// the EQU of a label it refers to forward.  None of them is reported in
// either mode.
TEST(DInstructions, BothCpuModes)
{
    struct Case {
        const char* source;
        const char* hd6309;
        const char* m6809;
    };
    const Case cases[] = {
        // One-operand instructions: the dEmulationTable sequences under -8.
        {" ASLD", "10 48", "58 49"},
        {" LSLD", "10 48", "58 49"},
        {" ASRD", "10 47", "47 56"},
        {" CLRD", "10 4F", "4F 5F"},
        {" COMD", "10 43", "53 43"},
        {" DECD", "10 4A", "83 00 01"},
        {" INCD", "10 4C", "C3 00 01"},
        {" LSRD", "10 44", "44 56"},
        {" NEGD", "10 40", "40 50 82 00"},
        {" ROLD", "10 49", "59 49"},
        {" RORD", "10 46", "46 56"},
        {" TSTD", "10 4D", "ED 7E"},
        {" CLRD ,X", "10 4F", "4F 5F"}, // the operand field is not read
        // Immediate: the B half on the low byte first.
        {" ADCD #$1234", "10 89 12 34", "C9 34 89 12"},
        {" SBCD #-2", "10 82 FF FE", "C2 FE 82 FF"},
        {" ANDD #$0F", "10 84 00 0F", "C4 0F 84 00"},
        {" EORD #$A55A", "10 88 A5 5A", "C8 5A 88 A5"},
        {" ORD #$100", "10 8A 01 00", "CA 00 8A 01"},
        // Indexed forms without an offset.
        {" ORD ,X", "10 AA 84", "EA 01 AA 84"},
        {" ORD ,X+", "10 AA 80", "EA 01 AA 80"},
        {" ORD ,X++", "10 AA 81", "EA 01 AA 81"},
        {" ORD ,-X", "10 AA 82", "EA 84 AA 82"},
        {" ORD ,--X", "10 AA 83", "EA 82 AA 82"},
        {" ANDD ,Y", "10 A4 A4", "E4 21 A4 A4"},
        {" ANDD ,U++", "10 A4 C1", "E4 41 A4 C1"},
        {" ANDD ,S+", "10 A4 E0", "E4 61 A4 E0"},
        {" EORD ,--U", "10 A8 C3", "E8 C2 A8 C2"},
        {" EORD ,-S", "10 A8 E2", "E8 E4 A8 E2"},
        {" SBCD ,-Y", "10 A2 A2", "E2 A4 A2 A2"},
        {" ADCD ,S", "10 A9 E4", "E9 61 A9 E4"},
        // Offsets: the B half at offset + 1, each half sized on its own.
        {" ORD 10,Y", "10 AA 2A", "EA 2B AA 2A"},
        {" ORD -1,X", "10 AA 1F", "EA 84 AA 1F"},
        {" ANDD 0,X", "10 A4 84", "E4 01 A4 84"},
        {" ADCD 15,U", "10 A9 4F", "E9 C8 10 A9 4F"},
        {" ADCD -16,S", "10 A9 70", "E9 71 A9 70"},
        {" ADCD -17,X", "10 A9 88 EF", "E9 10 A9 88 EF"},
        {" SBCD 127,Y", "10 A2 A8 7F", "E2 A9 00 80 A2 A8 7F"},
        {" SBCD -128,S", "10 A2 E8 80", "E2 E8 81 A2 E8 80"},
        {" EORD $1000,X", "10 A8 89 10 00", "E8 89 10 01 A8 89 10 00"},
        {" ORD <300,X", "10 AA 88 2C", "EA 88 2D AA 88 2C"},
        // '<' and '>' size both halves alike.
        {" ORD >5,X", "10 AA 89 00 05", "EA 89 00 06 AA 89 00 05"},
        {" ORD >0,S", "10 AA E9 00 00", "EA E9 00 01 AA E9 00 00"},
        {" ORD <0,X", "10 AA 88 00", "EA 88 01 AA 88 00"},
        {" ORD <-1,Y", "10 AA A8 FF", "EA A8 00 AA A8 FF"},
        {" ANDD L,X\nL EQU 2", "10 A4 89 00 02", "E4 89 00 03 A4 89 00 02"},
        // PC: the value is the offset.
        {" ORD 5,PC", "10 AA 8C 05", "EA 8C 06 AA 8C 05"},
        {" ORD 127,PC", "10 AA 8C 7F", "EA 8D 00 80 AA 8C 7F"},
        {" ORD $200,PC", "10 AA 8D 02 00", "EA 8D 02 01 AA 8D 02 00"},
        // PCR: each offset counted from the end of its own instruction.
        {" ORD *+10,PCR", "10 AA 8C 06", "EA 8C 08 AA 8C 04"},
        {" ORG $100\n ORD $182,PCR", "10 AA 8C 7E", "EA 8D 00 7F AA 8C 7B"}, // long, then short
        {" ORG $100\n ORD $84,PCR", "10 AA 8C 80", "EA 8C 82 AA 8D FF 7D"},  // short, then long
        {" ORG $1000\n ORD $F38,PCR", "10 AA 8D FF 33", "EA 8D FF 35 AA 8D FF 30"},
        {" ORD L,PCR\nL EQU *", "10 AA 8D 00 00", "EA 8D 00 05 AA 8D 00 00"},
        // Direct (the 6809 pair needs the second byte in the page too) and extended.
        {" ANDD $40", "10 94 40", "D4 41 94 40"},
        {" ANDD $FE", "10 94 FE", "D4 FF 94 FE"},
        {" ANDD $FF", "10 94 FF", "F4 01 00 B4 00 FF"},
        {" EORD $1234", "10 B8 12 34", "F8 12 35 B8 12 34"},
        {" ORD $FFFF", "10 BA FF FF", "FA 00 00 BA FF FF"},
        {" ORD <$1234", "10 9A 34", "DA 35 9A 34"},
        {" ORD >$40", "10 BA 00 40", "FA 00 41 BA 00 40"},
        {" SETDP $12\n ORD $12FE", "10 9A FE", "DA FF 9A FE"},
        {" SETDP $12\n ORD $12FF", "10 9A FF", "FA 13 00 BA 12 FF"},
        {" SETDP $12\n ORD $40", "10 BA 00 40", "FA 00 41 BA 00 40"},
        {" ORD L\nL EQU $40", "10 BA 00 40", "FA 00 41 BA 00 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::string source = std::string(c.source) + "\n";
        Result r6309 = assemble(source);
        EXPECT_EQ(r6309.errorLines(), "");
        EXPECT_EQ(hex(r6309.file("test.o")), hex(bytes(c.hd6309))) << "6309 mode";
        Result r6809 = assemble(source, {"-8"});
        EXPECT_EQ(r6809.errorLines(), "");
        EXPECT_EQ(hex(r6809.file("test.o")), hex(bytes(c.m6809))) << "6809 mode";
    }
}

TEST(DInstructions, IndirectOnlyIn6309Mode)
{
    EXPECT_EQ(hex(objectOf(" ANDD [,X]\n")), hex(bytes("10 A4 94")));
    // Under -8 the '[' reaches the evaluator: a bad operand of unknown value,
    // assembled in the extended form, and the '[' left over.
    Result r = assemble(" ANDD [,X]\n", {"-8"});
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, Message::BadCharacterInExpression) +
                                  errorLine("test.asm", 1, Message::ExtraCharacters) +
                                  errorLine("test.asm", 1, Message::ExtraCharacters));
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("F4 00 01 B4 00 00")));
}

TEST(DInstructions, RefusedIndexRegisterEmitsNothingUnder6809)
{
    for (const char* line : {" ORD 5,A\n NOP\n", " ORD ,A\n NOP\n", " ORD ,-A\n NOP\n"}) {
        SCOPED_TRACE(line);
        Result r = assemble(line, {"-8"});
        EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, Message::BadRegister));
        EXPECT_EQ(hex(r.file("test.o")), "12");
    }
}

// Rows that exist only on the 6309: the same bytes in both modes, reported
// once under -8.
TEST(Pseudo6309, ExpansionsAndQuadArithmetic)
{
    struct Case {
        const char* source;
        int line; // the line of the pseudo-instruction
        const char* object;
    };
    const Case cases[] = {
        {" TSTQ", 1, "10 ED 7C"},
        {" CLRQ", 1, "10 4F 10 5F"},
        {" COMQ", 1, "10 53 10 43"},
        {" LSRQ", 1, "10 44 10 56"},
        {" ASRQ", 1, "10 47 10 56"},
        {" RORQ", 1, "10 46 10 56"},
        {" ROLQ", 1, "10 59 10 49"},
        {" ASLW", 1, "1C FE 10 59"},
        {" LSLW", 1, "1C FE 10 59"},
        {" NEGW", 1, "10 53 10 5C"},
        {" ASRW", 1, "10 38 68 E1 10 56"},
        {" ASLQ", 1, "1C FE 10 59 10 49"},
        {" LSLQ", 1, "1C FE 10 59 10 49"},
        {" INCQ", 1, "10 5C 26 02 10 4C"},
        {" DECQ", 1, "10 5D 26 02 10 4A 10 5A"},
        {" NEGQ", 1, "10 43 10 53 10 5C 26 02 10 4C"},
        {" NEGW 123", 1, "10 53 10 5C"}, // the operand field is not read
        // Immediate, through evalLong: the low word goes to the W half.
        {" ADDQ #1", 1, "10 8B 00 01 10 89 00 00"},
        {" ADDQ #$1234,$5678", 1, "10 8B 56 78 10 89 12 34"},
        {" SUBQ #-1", 1, "10 80 FF FF 10 82 FF FF"},
        {" SUBQ #$8000", 1, "10 80 80 00 10 82 FF FF"},
        // Forms without an offset.
        {" ADDQ ,----X", 1, "10 AB 83 10 A9 83"},
        {" ADDQ ,---X", 1, "10 AB 82 10 A9 83"},
        {" ADDQ ,--X", 1, "10 AB 84 10 A9 83"},
        {" ADDQ ,-X", 1, "10 AB 01 10 A9 82"},
        {" ADDQ ,X", 1, "10 AB 02 10 A9 84"},
        {" ADDQ ,X+", 1, "10 AB 02 10 A9 80"},
        {" ADDQ ,X++", 1, "10 AB 02 10 A9 81"},
        {" ADDQ ,X+++", 1, "10 AB 02 10 A9 84 30 03"},
        {" ADDQ ,X++++", 1, "10 AB 02 10 A9 84 30 04"},
        {" SUBQ ,----S", 1, "10 A0 E3 10 A2 E3"},
        {" SUBQ ,---U", 1, "10 A0 C2 10 A2 C3"},
        {" SUBQ ,--Y", 1, "10 A0 A4 10 A2 A3"},
        {" SUBQ ,-Y", 1, "10 A0 21 10 A2 A2"},
        {" SUBQ ,S+", 1, "10 A0 62 10 A2 E0"},
        {" SUBQ ,U++", 1, "10 A0 42 10 A2 C1"},
        {" SUBQ ,Y+++", 1, "10 A0 22 10 A2 A4 31 23"},
        {" SUBQ ,U+++", 1, "10 A0 42 10 A2 C4 33 43"}, // LEAU
        {" SUBQ ,U++++", 1, "10 A0 42 10 A2 C4 33 44"},
        {" SUBQ ,S+++", 1, "10 A0 62 10 A2 E4 32 63"}, // LEAS
        {" SUBQ ,S++++", 1, "10 A0 62 10 A2 E4 32 64"},
        // Offsets: the W half at offset + 2.
        {" ADDQ 0,X", 1, "10 AB 02 10 A9 84"},
        {" ADDQ 13,Y", 1, "10 AB 2F 10 A9 2D"},
        {" ADDQ 14,U", 1, "10 AB C8 10 10 A9 4E"},
        {" ADDQ -16,S", 1, "10 AB 72 10 A9 70"},
        {" ADDQ -18,X", 1, "10 AB 10 10 A9 88 EE"},
        {" SUBQ 126,Y", 1, "10 A0 A9 00 80 10 A2 A8 7E"},
        {" SUBQ -130,U", 1, "10 A0 C8 80 10 A2 C9 FF 7E"},
        // '<' and '>' size both halves alike.
        {" ADDQ >1,X", 1, "10 AB 89 00 03 10 A9 89 00 01"},
        {" SUBQ >-2,S", 1, "10 A0 E9 00 00 10 A2 E9 FF FE"},
        {" ADDQ <0,X", 1, "10 AB 88 02 10 A9 88 00"},
        {" ADDQ <-2,U", 1, "10 AB C8 00 10 A9 C8 FE"},
        {" ADDQ <$1000,Y", 1, "10 AB A8 02 10 A9 A8 00"},
        {" ADDQ L,X\nL EQU 4", 1, "10 AB 89 00 06 10 A9 89 00 04"},
        {" ADDQ 5,PC", 1, "10 AB 8C 07 10 A9 8C 05"},
        {" ADDQ 126,PC", 1, "10 AB 8D 00 80 10 A9 8C 7E"},
        // PCR, counted from the end of each instruction.
        {" ADDQ *+20,PCR", 1, "10 AB 8C 12 10 A9 8C 0C"},
        {" ORG $200\n ADDQ $287,PCR", 2, "10 AB 8D 00 84 10 A9 8C 7E"}, // long, then short
        {" ORG $100\n ADDQ $83,PCR", 2, "10 AB 8C 81 10 A9 8D FF 7A"},  // short, then long
        {" ORG $1000\n SUBQ $ED4,PCR", 2, "10 A0 8D FE D1 10 A2 8D FE CA"},
        {" ADDQ L,PCR\nL EQU *", 1, "10 AB 8D 00 07 10 A9 8D 00 00"},
        // Direct (both words in the page) and extended.
        {" ADDQ $40", 1, "10 9B 42 10 99 40"},
        {" ADDQ $FD", 1, "10 9B FF 10 99 FD"},
        {" ADDQ $FE", 1, "10 BB 01 00 10 B9 00 FE"},
        {" SUBQ $1234", 1, "10 B0 12 36 10 B2 12 34"},
        {" SUBQ <$1234", 1, "10 90 36 10 92 34"},
        {" SUBQ >$10", 1, "10 B0 00 12 10 B2 00 10"},
        {" SETDP $20\n SUBQ $20FD", 2, "10 90 FF 10 92 FD"},
        {" SETDP $20\n SUBQ $20FE", 2, "10 B0 21 00 10 B2 20 FE"},
        {" ADDQ L\nL EQU $10", 1, "10 BB 00 12 10 B9 00 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::string source = std::string(c.source) + "\n";
        Result r6309 = assemble(source);
        EXPECT_EQ(r6309.errorLines(), "");
        EXPECT_EQ(hex(r6309.file("test.o")), hex(bytes(c.object))) << "6309 mode";
        Result r6809 = assemble(source, {"-8"});
        EXPECT_EQ(r6809.errorLines(), errorLine("test.asm", c.line, Message::Only6309Instruction));
        EXPECT_EQ(hex(r6809.file("test.o")), hex(bytes(c.object))) << "6809 mode";
    }
}

TEST(Pseudo6309, QuadRefusedIndexRegisterEmitsNothing)
{
    for (const char* line : {" ADDQ 5,A\n NOP\n", " ADDQ ,A\n NOP\n", " SUBQ ,--A\n NOP\n"}) {
        SCOPED_TRACE(line);
        Result r = assemble(line);
        EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, Message::BadRegister));
        EXPECT_EQ(hex(r.file("test.o")), "12");
    }
}

TEST(Pseudo6309, Listing)
{
    struct Case {
        const char* source;
        std::vector<std::string> options;
        std::string lines; // the listing of the last statement
    };
    const Case cases[] = {
        // Packed bytes: seven on the statement's line, then a continuation
        // line with the address of its first byte.
        {" ORG $1000\n NEGQ\n", {}, listed("2    1000 10431053105C26", " NEGQ") + listed("     1007 02104C")},
        {" ASRW\n", {}, listed("1    0000 103868E11056", " ASRW")},
        {" ADDQ #1\n", {}, listed("1    0000 108B 0001", " ADDQ #1") + listed("     0004 1089 0000")},
        {" ADDQ ,X++++\n", {}, listed("1    0000 10AB 02 10A9", " ADDQ ,X++++") + listed("     0005 84 30 04")},
        {" NEGD\n", {}, listed("1    0000 1040", " NEGD")},
        {" NEGD\n", {"-8"}, listed("1    0000 40508200", " NEGD")},
        {" ORD $200,PC\n", {"-8"}, listed("1    0000 EA 8D 0201", " ORD $200,PC") + listed("     0004 AA 8D 0200")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::vector<std::string> options = c.options;
        options.push_back("-ltest.lst");
        Result r = assemble(c.source, options);
        EXPECT_EQ(r.errorLines(), "");
        const std::string& listing = r.file("test.lst");
        std::string tail = c.lines + "\r\n    Total Errors 0\r\n";
        ASSERT_GE(listing.size(), tail.size()) << listing;
        EXPECT_EQ(listing.substr(listing.size() - tail.size()), tail);
    }
}

} // namespace
} // namespace as6x09::test
