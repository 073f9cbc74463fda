// Short and long branches, and the -y optimisation that assembles long
// branches within reach in their short form, decided over repeated passes 1.5.
#include "support/encoding_cases.hpp"

namespace as6x09::test {
namespace {

std::string zeros(int n) { return hex(std::string(static_cast<std::size_t>(n), '\0')); }

int passesOneAndAHalf(const Result& r)
{
    int count = 0;
    const std::string mark = "<pass 1.5>\r\n";
    for (std::size_t at = r.err.find(mark); at != std::string::npos; at = r.err.find(mark, at + 1))
        ++count;
    return count;
}

// The error lines of a run, without the pass and file announcements of -v.
std::string reportsOf(const Result& r)
{
    std::string reports;
    for (const std::string& line : listingLines(r.errorLines()))
        if (line[0] != '<' && line[0] != '[')
            reports += line;
    return reports;
}

std::string optimizedTotal(int n) { return "    Total Optimized Branch " + std::to_string(n) + "\r\n"; }

TEST(Branches, ShortBranchOffsetsAndReach)
{
    const Case cases[] = {
        {" BRA *\n", "20 FE"},
        {" BEQ $10\n", "27 0E"},
        {" BSR T\n RZB 127\nT NOP\n", "8D 7F " + zeros(127) + " 12"},
        {" BSR T\n RZB 128\nT NOP\n", "8D 80 " + zeros(128) + " 12", {Message::ShortBranchOutOfReach}},
        {"L RZB 126\n BRA L\n", zeros(126) + " 20 80"},
        {"L RZB 127\n BRA L\n", zeros(127) + " 20 7F", {{Message::ShortBranchOutOfReach, 2}}},
        // Addresses wrap at 64K.
        {" ORG $FFF0\n BRA $0010\n", "20 1E"},
        // Out of reach in pass 1 only (the label had no value yet): not reported.
        {" ORG $1000\n BRA T\nT NOP\n", "20 00 12"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Branches, LongBranchOffsets)
{
    const Case cases[] = {
        {" LBRA *\n", "16 FF FD"},
        {" LBEQ *\n", "10 27 FF FC"},
        {" LBSR T\n RZB 10\nT NOP\n", "17 00 0A " + zeros(10) + " 12"},
        {" LBNE T\n RZB 10\nT NOP\n", "10 26 00 0A " + zeros(10) + " 12"},
        {"L RZB 300\n LBRA L\n", zeros(300) + " 16 FE D1"},
        {" ORG $FFF0\n LBRA $0010\n", "16 00 1D"},
        // Without -y a long branch stays long, and '>' changes nothing.
        {" LBRA T\nT NOP\n", "16 00 00 12"},
        {" LBRA >T\nT NOP\n", "16 00 00 12"},
    };
    for (const Case& c : cases)
        expectCase(c);
    EXPECT_EQ(assemble(" LBRA T\nT NOP\n").err.find("Optimized"), std::string::npos);
}

TEST(BranchOptimisation, LongBranchesWithinReachBecomeShort)
{
    const char* source = " LBEQ T\n" // 0: 27 12
                         " RZB 18\n"
                         "T LBRA T\n"  // 20: 20 FE
                         " LBSR T\n"   // 22: 8D FC
                         " LBRA >T\n"; // 24: stays long
    Result r = assemble(source, {"-y", "-l"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("27 12 " + zeros(18) + " 20 FE 8D FC 16 FF F9")));
    EXPECT_NE(r.err.find(optimizedTotal(3)), std::string::npos) << r.err;

    std::vector<std::string> lines = listingLines(r.out);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], listingLine("1", "0000", {{4, "<"}, {10, "27"}, {15, "12"}}, " LBEQ T"));
    EXPECT_EQ(lines[2], listingLine("3", "0014", {{4, "<"}, {10, "20"}, {15, "FE"}}, "T LBRA T"));
    EXPECT_EQ(lines[3], listingLine("4", "0016", {{4, "<"}, {10, "8D"}, {15, "FC"}}, " LBSR T"));
    EXPECT_EQ(lines[4], listingLine("5", "0018", {{10, "16"}, {15, "FFF9"}}, " LBRA >T"));
}

TEST(BranchOptimisation, PassOneAndAHalfRepeatsWhileItShortens)
{
    // Nothing to shorten: one pass 1.5.
    Result none = assemble(" NOP\n", {"-y", "-v"});
    EXPECT_EQ(passesOneAndAHalf(none), 1);
    EXPECT_NE(none.err.find(optimizedTotal(0)), std::string::npos);

    // One shortened at once: a second pass 1.5 finds nothing more.
    Result one = assemble(" LBRA T\nT NOP\n", {"-y", "-v"});
    EXPECT_EQ(passesOneAndAHalf(one), 2);
    EXPECT_EQ(hex(one.file("test.o")), "20 00 12");

    // The first branch comes within reach only once the second is short.
    const char* chain = " LBRA FAR\n"
                        " LBRA NEAR\n"
                        "NEAR RZB 124\n"
                        "FAR NOP\n";
    Result r = assemble(chain, {"-y", "-v"});
    EXPECT_EQ(passesOneAndAHalf(r), 3);
    EXPECT_EQ(reportsOf(r), "");
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("20 7E 20 00 " + zeros(124) + " 12")));
    EXPECT_NE(r.err.find(optimizedTotal(2)), std::string::npos);

    // Without -y there is no pass 1.5.
    EXPECT_EQ(passesOneAndAHalf(assemble(chain, {"-v"})), 0);
}

TEST(BranchOptimisation, FcbTextPrepassUsesTheSameChoices)
{
    // The pre-pass lays the code out as pass 2 does, and its count of
    // shortened branches is not added to pass 2's.
    Result r = assemble(" LBRA T\n LBEQ >T\nT NOP\n", {"-y", "-a"});
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(r.file("test.oa"), "\tfcb $20,$04,$10,$27,$00,$00,$12\r\n");
    EXPECT_NE(r.err.find(optimizedTotal(1)), std::string::npos) << r.err;
}

TEST(BranchOptimisation, FcbTextCopiesOfLongBranches)
{
    // A long branch copied as text in pass 2 keeps its place in the branch
    // table: the LBNE after it is still the one that was shortened.
    Result copied = assemble(" ORG $1000\n LBSR EXT\n LBNE TGT\nTGT NOP\n", {"-y", "-a"});
    EXPECT_EQ(copied.file("test.oa"), " LBSR EXT\r\n\tfcb $26,$00,$12\r\n");
    EXPECT_NE(copied.err.find(optimizedTotal(1)), std::string::npos) << copied.err;

    // A branch to a label defined nowhere is copied and assembled long
    // elsewhere, so it keeps its three bytes even where a short one would reach.
    Result external = assemble(" LBSR EXT\nL NOP\n FDB L\n", {"-y", "-a"});
    EXPECT_EQ(external.file("test.oa"), " LBSR EXT\r\n\tfcb $12,$00,$03\r\n");
    EXPECT_NE(external.err.find(optimizedTotal(0)), std::string::npos) << external.err;
}

TEST(BranchOptimisation, BranchAtTheLastAddress)
{
    // A long branch that starts at $FFFF is out of reach of T and stays long;
    // its offset lies past $FFFF, which is reported, in a record at 0000.
    // 04 + FF + FF + 16 = 218: E7; 05 + 0F + FE = 112: ED.
    Result r = assemble(" ORG $1000\nT NOP\n ORG $FFFF\n LBRA T\n", {"-q", "-f", "-y"});
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 4, Message::PastAddressSpace));
    EXPECT_EQ(r.file("test.s"), "S104100012D9\r\nS104FFFF16E7\r\nS10500000FFEED\r\nS903FFFFFE\r\n");
}

TEST(BranchOptimisation, SizesAgreeWithForwardAndBackwardBranches)
{
    const char* source = "TOP FDB LAST\n" // 0
                         "BACK NOP\n"     // 2
                         " LBRA >FWD\n"   // 3: kept long
                         " LBRA FWD\n"    // 6: short
                         " LBEQ BACK\n"   // 8: short, backward
                         " LBSR FAR\n"    // 10: stays long
                         "FWD NOP\n"      // 13
                         " RZB 130\n"
                         "FAR LBRA BACK\n"  // 144: stays long, backward
                         "LAST FDB LAST\n"; // 147
    Result r = assemble(source, {"-y"});
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(hex(r.file("test.o")),
              hex(bytes("00 93 12 16 00 07 20 05 27 F8 17 00 83 12 " + zeros(130) + " 16 FF 6F 00 93")));
    EXPECT_NE(r.err.find(optimizedTotal(2)), std::string::npos);
}

TEST(BranchOptimisation, OnlyTheFirst3000LongBranchesAreTracked)
{
    std::string source;
    for (int i = 0; i < 3002; ++i)
        source += "B" + std::to_string(i) + " LBRA B" + std::to_string(i + 1) + "\n";
    source += "B3002 NOP\n";
    Result r = assemble(source, {"-y", "-v"});
    EXPECT_EQ(reportsOf(r), "");
    std::string expected;
    for (int i = 0; i < 3000; ++i)
        expected += "20 00 ";
    expected += "16 00 00 16 00 00 12";
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes(expected)));
    EXPECT_NE(r.err.find(optimizedTotal(3000)), std::string::npos);
    EXPECT_EQ(passesOneAndAHalf(r), 2);
}

// A target that does not move with the code: the branch is chosen short where
// it stood in the previous pass, then the code before it shrinks.  The low
// byte is emitted, and the lost reach is reported.
TEST(BranchOptimisation, ReachLostAfterTheChoiceIsReported)
{
    Result same = assemble(" LBRA NEXT\nNEXT RZB 10\n LBRA $8E\n", {"-y"});
    EXPECT_EQ(same.errorLines(), errorLine("test.asm", 3, Message::ShortBranchOutOfReach));
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(hex(same.file("test.o")), hex(bytes("20 00 " + zeros(10) + " 20 80")));

    // The same, with the shrinking done in a later pass 1.5.
    Result later = assemble(" LBRA FAR\n LBRA NEAR\nNEAR RZB 124\nFAR LBRA $103\n", {"-y", "-v"});
    EXPECT_EQ(passesOneAndAHalf(later), 3);
    EXPECT_EQ(reportsOf(later), errorLine("test.asm", 4, Message::ShortBranchOutOfReach));
    EXPECT_EQ(later.status, 1);
    EXPECT_EQ(hex(later.file("test.o")), hex(bytes("20 7E 20 00 " + zeros(124) + " 20 81")));
    EXPECT_NE(later.err.find(optimizedTotal(3)), std::string::npos);
}

// A long branch that only pass 1 assembles (IFP1) shifts the pairing of the
// branch table: the next branch is judged by the other one's address.  The
// wrong choice does not go out silently.
TEST(BranchOptimisation, LongBranchInsidePassOneBlock)
{
    const char* source = "T NOP\n"
                         " IFP1\n"
                         " LBRA *\n"
                         " ENDIF\n"
                         " RZB 200\n"
                         " LBRA T\n";
    Result r = assemble(source, {"-y"});
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 6, Message::ShortBranchOutOfReach));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("12 " + zeros(200) + " 20 35")));
}

} // namespace
} // namespace as6x09::test
