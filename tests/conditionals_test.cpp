// Conditional assembly: the keywords, the state of each block, nesting,
// IFP1 and the line numbering it keeps equal over the passes, and the reports.
#include "support/expected.hpp"
#include "support/memory_host.hpp"
#include "support/source_cases.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace as6x09::test {
namespace {

std::string m(Message message) { return sjis(message); }

// One record of the -s table, as "%15s %4d %04x".
std::string symbol(const std::string& name, int line, unsigned value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%15s %4d %04x", name.c_str(), line, value);
    return text;
}

TEST(Conditionals, EveryIfKeywordAndItsCondition)
{
    struct Keyword {
        const char* keyword;
        const char* value;
        bool taken;
    };
    const Keyword keywords[] = {
        {"IF", "1", true},       {"IF", "0", false},       {"IF", "-1", true},      {"IFNE", "2", true},
        {"IFNE", "0", false},    {".IF", "1", true},       {".IF", "0", false},     {"IFN", "0", true},
        {"IFN", "1", false},     {"IFEQ", "0", true},      {"IFEQ", "5", false},    {"IFGE", "0", true},
        {"IFGE", "-1", false},   {"IFGE", "$8000", false}, {"IFGT", "1", true},     {"IFGT", "0", false},
        {"IFGT", "$7FFF", true}, {"IFLE", "0", true},      {"IFLE", "1", false},    {"IFLE", "$FFFF", true},
        {"IFLT", "$FFFF", true}, {"IFLT", "0", false},     {"IFLT", "$8000", true}, {"if", "1", true},
        {"ifeq", "1", false},    {"IF", "2-2", false},
    };
    for (const Keyword& k : keywords) {
        std::string source = std::string(" ") + k.keyword + " " + k.value + "\n FCB 1\n ELSE\n FCB 2\n ENDIF\n";
        SCOPED_TRACE(source);
        Result r = assemble(source);
        EXPECT_EQ(hex(r.file("test.o")), k.taken ? "01" : "02");
        EXPECT_EQ(r.errorLines(), "");
    }
}

TEST(Conditionals, EveryElseAndEndifSpelling)
{
    for (const char* elseWord : {"ELSE", ".ELSE", "else"})
        for (const char* endWord : {"ENDIF", "ENDC", ".ENDIF", "endc"}) {
            std::string source = std::string(" IF 0\n FCB 1\n ") + elseWord + "\n FCB 2\n " + endWord + "\n FCB 3\n";
            SCOPED_TRACE(source);
            Result r = assemble(source);
            EXPECT_EQ(hex(r.file("test.o")), "02 03");
            EXPECT_EQ(r.errorLines(), "");
        }
}

TEST(Conditionals, ChainsAndNesting)
{
    checkCases({
        {" IF 0\n FCB 1\n ELSIF 1\n FCB 2\n ELSIF 1\n FCB 3\n ELSE\n FCB 4\n ENDIF\n", "02", {}},
        {" IF 0\n FCB 1\n .ELSIF 0\n FCB 2\n ELSE\n FCB 3\n ENDIF\n", "03", {}},
        {" IF 0\n FCB 1\n ELSIF 0\n FCB 2\n ELSIF 2\n FCB 3\n ENDIF\n", "03", {}},
        {" IF 1\n FCB 1\n ELSIF 1\n FCB 2\n ENDIF\n", "01", {}},
        {" IF 1\n FCB 1\n ELSE\n FCB 2\n ELSE\n FCB 3\n ENDIF\n", "01", {}},
        {" IF 0\n FCB 1\n ELSE\n FCB 2\n ELSE\n FCB 3\n ENDIF\n", "02", {}},
        // An inner block is decided by its own condition alone.
        {" IF 0\n IF 1\n FCB 1\n ENDIF\n ENDIF\n", "01", {}},
        {" IF 0\n IF 0\n FCB 1\n ELSE\n FCB 2\n ENDIF\n FCB 3\n ENDIF\n FCB 4\n", "02 04", {}},
        {" IF 1\n IF 0\n FCB 1\n ENDIF\n FCB 2\n ENDIF\n", "02", {}},
        {" IF 0\n IF 1\n FCB 1\n ELSE\n FCB 2\n ENDIF\n ELSE\n FCB 3\n ENDIF\n", "01 03", {}},
        // Blocks are not tied to files.
        {" INCLUDE x.asm\n ELSE\n FCB 2\n ENDIF\n FCB 3\n", "02 03", {}, {}, {{"x.asm", " IF 0\n FCB 1\n"}}},
        // A block left open at the end is not reported.
        {" IF 0\n FCB 1\n", "", {}},
        // Whatever follows ELSE, ENDIF and IFP1 is ignored.
        {" IF 1\n FCB 1\n ELSE)))\n FCB 2\n ENDIF,,,\n IFP1 x\n ENDIF\n", "01", {}},
    });
}

TEST(Conditionals, Reports)
{
    checkCases({
        // ENDIF at the top level is reported once; the next IF opens a block normally.
        {" ENDIF\n IF 0\n FCB 1\n ENDIF\n FCB 2\n", "02", {{1, m(Message::EndifWithoutIf)}}},
        {" ELSE\n FCB 1\n", "01", {{1, m(Message::ElseWithoutIf)}}},
        // ELSIF evaluates its operand whatever it then does.
        {" ELSIF UNDEF\n FCB 1\n",
         "01",
         {{1, m(Message::UndefinedLabel) + "(UNDEF)"},
          {1, m(Message::ValueNotConstant)},
          {1, m(Message::ElseWithoutIf)}}},
        {" IF 1\n ELSIF 1/0\n ENDIF\n", "", {{2, m(Message::DivisionByZero)}}},
        // ELSE and ELSIF in an IFP1 block are reported and change nothing.
        {" IFP1\n FCB 1\n ELSE\n FCB 2\n ENDIF\n FCB 3\n", "03", {{3, m(Message::ElseInIfp1)}}},
        {" IFP1\n ELSIF 1\n FCB 2\n ENDIF\n", "", {{2, m(Message::ElseInIfp1)}}},
        // A label defined further down: 0 in pass 1, its value in pass 2, reported.
        {" IF FWD\n FCB 1\n ELSE\n FCB 2\n ENDIF\nFWD EQU 1\n", "01", {{1, m(Message::ValueNotConstant)}}},
        // Skipped lines: the mnemonic is still looked up and IF operands still
        // evaluated, but no statement operand is read.
        {" IF 0\n FOO\n FCB $1234\n LDA UNDEF\n ENDIF\n", "", {{2, m(Message::NotAMnemonic)}}},
        {" IF 0\n IF UNDEF\n ENDIF\n ENDIF\n",
         "",
         {{2, m(Message::UndefinedLabel) + "(UNDEF)"}, {2, m(Message::ValueNotConstant)}}},
        {" IF 0\n LDW #1\n ENDIF\n", "", {{2, m(Message::Only6309Instruction)}}, {"-8"}},
        // An error that only pass 1 makes, inside IFP1, is never shown.
        {" IFP1\n FCB $1234\n ENDIF\n", "", {}},
    });
}

TEST(Conditionals, IfdefAndIfndef)
{
    checkCases({
        {"A EQU 1\n IFDEF A\n FCB 1\n ELSE\n FCB 2\n ENDIF\n IFNDEF A\n FCB 3\n ELSE\n FCB 4\n ENDC\n", "01 04", {}},
        {" IFDEF NONE\n FCB 1\n ELSIF 1\n FCB 2\n ENDIF\n ifndef none\n FCB 3\n ENDC\n", "02 03", {}},
        // At that point of the pass: a label defined further down is not
        // defined yet, in any pass; one that was only referenced is none.
        {" IFDEF LATER\n FCB 1\n ELSE\n FCB 2\n ENDC\nLATER EQU 5\n", "02", {}},
        {" FDB LATER\n IFNDEF LATER\n FCB 1\n ENDC\nLATER EQU 5\n", "00 05 01", {}},
        // The label of the IFDEF line itself is defined after the keyword.
        {"X IFDEF X\n FCB 1\n ENDC\n FCB defined(X)\n", "00", {}},
        {"X IFNDEF X\n FCB 1\n ENDC\n FCB defined(X)\n", "01 01", {}},
        // -d labels are defined from the start, with their case folded or not.
        {" IFDEF DEBUG\n FCB 1\n ENDC\n", "01", {}, {"-dDEBUG"}},
        {" IFDEF debug\n FCB 1\n ENDC\n", "01", {}, {"-dDEBUG"}},
        {" IFDEF debug\n FCB 1\n ENDC\n", "", {}, {"-dDEBUG", "-u"}},
        // Nested in skipped blocks, decided by its own condition as the IF family.
        {" IF 0\n IFNDEF NONE\n FCB 1\n ENDC\n ENDC\n", "01", {}},
        // A name that is no label's is reported and not defined; so is what follows a name.
        {" IFDEF 1X\n FCB 1\n ENDC\n IFNDEF +\n FCB 2\n ENDC\n",
         "02",
         {{1, m(Message::BadLabelName)}, {4, m(Message::BadLabelName)}}},
        {"A EQU 1\n IFDEF A+1\n FCB 1\n ENDC\n", "01", {{2, m(Message::ExtraCharacters)}}},
    });
}

TEST(Conditionals, IfdefSeesTheLabelsOtherLinesSee)
{
    // A label without a colon is private to its top-level file; one with a colon is not.
    Result r = run({"-o", "a.asm", "b.asm"},
                   {{"a.asm", "P EQU 1\nG: EQU 2\n"}, {"b.asm", " IFDEF P\n FCB 1\n ENDC\n IFDEF G\n FCB 2\n ENDC\n"}});
    EXPECT_EQ(hex(r.file("a.o")), "02");
    EXPECT_EQ(r.errorLines(), "");
}

TEST(Conditionals, IncludeGuardInEveryPass)
{
    // The definitions file is read twice, its body once; every pass alike.
    const std::map<std::string, std::string> files{
        {"defs.i", " IFNDEF DEFS_I\nDEFS_I EQU 1\nVAL EQU $AA\n FCB VAL\n ENDC\n"}};
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-y"}, {"-l", "-s"}}) {
        Result r = assemble(" INCLUDE defs.i\n INCLUDE defs.i\n LBRA THERE\nTHERE NOP\n", options, files);
        EXPECT_EQ(hex(r.file("test.o")),
                  hex(bytes(options == std::vector<std::string>{"-y"} ? "AA 20 00 12" : "AA 16 00 00 12")));
        EXPECT_EQ(r.errorLines(), "");
    }
    Result a = assemble(" INCLUDE defs.i\n INCLUDE defs.i\n JSR EXT\n", {"-a"}, files);
    EXPECT_EQ(a.file("test.oa"), "\tfcb $aa\r\n JSR EXT\r\n");
}

TEST(Conditionals, Ifp1InsideASkippedBlockIsAssembledInPassOne)
{
    // X is defined in pass 1 only and keeps its value; the reference is backward.
    checkCases({{" IF 0\n IFP1\nX EQU 5\n ENDIF\n ENDIF\n FCB X\n", "05", {}}});
}

TEST(Conditionals, LabelsOnConditionalLines)
{
    // Defined when the state after the line's own keyword is not skipping.
    const char* source =
        "A IF 1\n ENDIF\nB IF 0\n ENDIF\n IF 0\nC ENDIF\n IF 1\n IF 0\nD ENDIF\n ENDIF\n"
        " IF 0\n IF 1\nE ENDIF\n ENDIF\n IF 0\nF ELSE\n ENDIF\n IF 1\nG ELSE\n ENDIF\n"
        " IF 0\nH FCB 1\n ENDIF\n"
        " FCB defined(A),defined(B),defined(C),defined(D),defined(E),defined(F),defined(G),defined(H)\n";
    Result r = assemble(source);
    EXPECT_EQ(hex(r.file("test.o")), "01 00 01 01 00 01 00 00");
    EXPECT_EQ(r.errorLines(), "");
}

TEST(Conditionals, SkippedLinesAreListedWithAddressAndNoCode)
{
    Result r = assemble(" IF 0\n FCB 1\n ELSE\n FCB 2\n ENDIF\n", {"-l"});
    EXPECT_EQ(listingText(r), listed(1, "0000", "", " IF 0") + listed(2, "0000", "", " FCB 1") +
                                  listed(3, "0000", "", " ELSE") + listed(4, "0000", "02", " FCB 2") +
                                  listed(5, "0001", "", " ENDIF"));
}

TEST(Conditionals, NestingBeyondFortyStaysExact)
{
    // Fifty nested blocks, the odd levels taken and the even ones skipped,
    // with an ELSE and an IFP1 block at the deepest level.
    std::string source;
    std::string expected;
    auto fcb = [](unsigned v) { return " FCB " + std::to_string(v) + "\n"; };
    auto byte = [](unsigned v) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X ", v);
        return std::string(text);
    };
    for (unsigned k = 1; k <= 50; ++k) {
        source += " IF " + std::to_string(k % 2) + "\n" + fcb(k);
        if (k % 2 == 1)
            expected += byte(k);
    }
    source += " ELSE\n" + fcb(0x7F) + " IFP1\n" + fcb(0xEE) + " ENDIF\n" + fcb(0x7E);
    expected += "7F 7E ";
    for (unsigned k = 50; k >= 1; --k) {
        // After the ENDIF of level k the line belongs to level k - 1.
        source += " ENDIF\n" + fcb(0x80 + k);
        if (k == 1 || (k - 1) % 2 == 1)
            expected += byte(0x80 + k);
    }
    Result r = assemble(source);
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes(expected)));
    EXPECT_EQ(r.errorLines(), "");
}

TEST(Ifp1, AnIncludeInsideKeepsTheLineNumbersAfterTheBlock)
{
    // Pass 1 reads the three included lines; pass 2 does not, and takes up
    // pass 1's numbering at the ENDIF: L and K carry the same line in both
    // passes (no multiple definition), and K stays a backward reference, so
    // LDA K is direct.
    const std::map<std::string, std::string> files{{"inc.asm", " FCB 1\nI FCB 2\n FCB 3\n"}};
    const char* source = " IFP1\n INCLUDE inc.asm\n ENDIF\nL FCB 4\nK EQU 5\n LDA K\n";
    Result r = assemble(source, {"-s"}, files);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(hex(r.file("test.o")), "04 96 05");
    EXPECT_EQ(r.out, symbol("I", 4, 0x0001) + " " + symbol("K", 8, 0x0005) + " " + symbol("L", 7, 0x0000) + "\r\n");

    // The ENDIF line keeps the number it was read with; the next line continues from pass 1's.
    Result listing = assemble(source, {"-l"}, files);
    EXPECT_EQ(listingText(listing), listed(1, "0000", "", " IFP1") + listed(2, "0000", "", " INCLUDE inc.asm") +
                                        listed(3, "0000", "", " ENDIF") + listed(7, "0000", "04", "L FCB 4") +
                                        listed(8, "0005", "", "K EQU 5") + listed(9, "0001", "96   05", " LDA K"));
}

TEST(Ifp1, ABlockMetOnlyInPassOneShiftsTheBlocksAfterIt)
{
    // The IFP1 block inside a.asm is met in pass 1 alone, so in pass 2 the
    // second block of test.asm takes the first's entry and L moves from line
    // 10 to line 7.
    Result r = assemble(" IFP1\n INCLUDE a.asm\n ENDIF\n IFP1\n FCB 2\n ENDIF\nL FCB 3\n", {},
                        {{"a.asm", " IFP1\n FCB 1\n ENDIF\n"}});
    EXPECT_EQ(hex(r.file("test.o")), "03");
    EXPECT_EQ(r.errorLines(), errorsOf({{7, m(Message::DuplicateLabel) + "(L)"}}));
}

TEST(Ifp1, MoreThanOneHundredAndOneBlocks)
{
    // The last block includes a file, so only its ENDIF can keep the numbering right.
    auto sourceWith = [](int blocks) {
        std::string source;
        for (int k = 1; k < blocks; ++k)
            source += " IFP1\n FCB 1\n ENDIF\n";
        return source + " IFP1\n INCLUDE two.asm\n ENDIF\nL FCB 2\n";
    };
    const std::map<std::string, std::string> files{{"two.asm", " FCB 1\n FCB 1\n"}};

    Result full = assemble(sourceWith(101), {"-s"}, files);
    EXPECT_EQ(full.errorLines(), "");
    EXPECT_EQ(hex(full.file("test.o")), "02");
    EXPECT_EQ(full.out, symbol("L", 306, 0) + " \r\n");

    // The 102nd ENDIF is reported and neither records nor restores a line
    // number: pass 2 numbers L 307 where pass 1 had 309.
    Result over = assemble(sourceWith(102), {}, files);
    EXPECT_EQ(hex(over.file("test.o")), "02");
    EXPECT_EQ(over.errorLines(), errorsOf({{306, m(Message::TooManyIfp1)}, {307, m(Message::DuplicateLabel) + "(L)"}}));
    EXPECT_EQ(over.status, 1);
}

} // namespace
} // namespace as6x09::test
