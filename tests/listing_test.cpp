// The listing line: number, address and code columns, continuation lines,
// the extra line for code that would reach the source text, and when lines
// are written at all.
#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

namespace as6x09::test {
namespace {

const std::string NoErrors = "\r\n    Total Errors 0\r\n";

std::string listingOf(const std::string& source, std::vector<std::string> options = {})
{
    options.push_back("-l");
    Result r = assemble(source, options);
    EXPECT_EQ(r.status, 0) << r.errorLines();
    return r.out;
}

TEST(Listing, InherentSource)
{
    EXPECT_EQ(listingOf(" NOP\n SWI2\n CLRE\n RTS\n"), "1    0000 12             NOP\r\n"
                                                       "2    0001 103F           SWI2\r\n"
                                                       "3    0003 114F           CLRE\r\n"
                                                       "4    0005 39             RTS\r\n" +
                                                           NoErrors);
}

TEST(Listing, WhatEachStatementShows)
{
    struct Case {
        std::string source; // one statement after a NOP at 0000
        std::string line;   // its listing line
    } cases[] = {
        {"* comment", prefix("2", "", "") + "* comment"},
        {"X EQU $1234", prefix("2", "1234", "") + "X EQU $1234"},
        {" SETDP $12", prefix("2", "", "     12") + " SETDP $12"},
        {" ORG $2000", prefix("2", "2000", "") + " ORG $2000"},
        {" RZB 3", prefix("2", "0001", "") + " RZB 3"},
        {" LDX #$1234", prefix("2", "0001", "8E   1234") + " LDX #$1234"},
        {" LDY #$1234", prefix("2", "0001", "108E 1234") + " LDY #$1234"},
        {" LDA $10,X", prefix("2", "0001", "A6   88 10") + " LDA $10,X"},
        {" LDQ #$1234,$5678", prefix("2", "0001", "CD   12345678") + " LDQ #$1234,$5678"},
        // The immediate byte of the AIM family follows the opcode at 15.
        {" AIM #$F0,$10", prefix("2", "0001", "02   F0 10") + " AIM #$F0,$10"},
        {" OIM #1,5,X", prefix("2", "0001", "61   01 05") + " OIM #1,5,X"},
        {" OS9 $84", prefix("2", "0001", "103F 84") + " OS9 $84"},
        {"LABEL", prefix("2", "0001", "") + "LABEL"},
        {" CSECT $20", prefix("2", "0020", "") + " CSECT $20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(listingOf(" NOP\n" + c.source + "\n"),
                  prefix("1", "0000", "12") + " NOP\r\n" + c.line + "\r\n" + NoErrors);
    }
}

TEST(Listing, EndShowsTheEntryAddressIncludeNoAddress)
{
    EXPECT_EQ(listingOf(" ORG $1000\n NOP\n END\n"), prefix("1", "1000", "") + " ORG $1000\r\n" +
                                                         prefix("2", "1000", "12") + " NOP\r\n" +
                                                         prefix("3", "1000", "") + " END\r\n" + NoErrors);
    Result inc = assemble(" NOP\n INCLUDE x.asm\n", {"-l"}, {{"x.asm", " RTS\n END\n"}});
    EXPECT_EQ(inc.out, prefix("1", "0000", "12") + " NOP\r\n" + prefix("2", "", "") + " INCLUDE x.asm\r\n" +
                           prefix("3", "0001", "39") + " RTS\r\n" + prefix("4", "", "") + " END\r\n" + NoErrors);
}

TEST(Listing, DataContinuationLines)
{
    // Bytes at 10, 13, 16, 19; a continuation line has only the address and bytes.
    EXPECT_EQ(listingOf(" FCB 1,2,3,4,5\n"),
              prefix("1", "0000", "01 02 03 04") + " FCB 1,2,3,4,5\r\n" + prefix("", "0004", "05") + "\r\n" + NoErrors);
    EXPECT_EQ(listingOf(" FCB 1,2,3,4\n"), prefix("1", "0000", "01 02 03 04") + " FCB 1,2,3,4\r\n" + NoErrors);
    // Words at 10 and 15.
    EXPECT_EQ(listingOf(" FDB 1,2,3\n"),
              prefix("1", "0000", "0001 0002") + " FDB 1,2,3\r\n" + prefix("", "0004", "0003") + "\r\n" + NoErrors);
    // Mixed items: each routine tests the column against its own limit.
    EXPECT_EQ(listingOf(" FCB 1,>$1234,2,3\n"), prefix("1", "0000", "01 1234 02") + " FCB 1,>$1234,2,3\r\n" +
                                                    prefix("", "0004", "03") + "\r\n" + NoErrors);
    EXPECT_EQ(listingOf(" FCB 1,2,>$1234\n"), prefix("1", "0000", "01 02 1234") + " FCB 1,2,>$1234\r\n" + NoErrors);
    EXPECT_EQ(listingOf(" FCB 1,2,3,>$1234\n"), prefix("1", "0000", "01 02 03") + " FCB 1,2,3,>$1234\r\n" +
                                                    prefix("", "0003", "1234") + "\r\n" + NoErrors);
    // Nine bytes: three lines.
    EXPECT_EQ(listingOf(" FCC /ABCDEFGHI/\n"), prefix("1", "0000", "41 42 43 44") + " FCC /ABCDEFGHI/\r\n" +
                                                   prefix("", "0004", "45 46 47 48") + "\r\n" +
                                                   prefix("", "0008", "49") + "\r\n" + NoErrors);
}

TEST(Listing, PackedBytesSevenToALine)
{
    // DECQ expands to 8 bytes, listed two columns apart.
    EXPECT_EQ(listingOf(" NOP\n DECQ\n"), prefix("1", "0000", "12") + " NOP\r\n" +
                                              prefix("2", "0001", "105D2602104A10") + " DECQ\r\n" +
                                              prefix("", "0008", "5A") + "\r\n" + NoErrors);
}

TEST(Listing, CodeThatWouldReachTheTextGoesOnAnExtraLine)
{
    // 6B at 10, 80 at 15, 9F at 18; the word 1234 would take 21 to 24.
    EXPECT_EQ(listingOf(" TIM #$80,[$1234]\n NOP\n"), prefix("1", "0000", "6B   80 9F") + " TIM #$80,[$1234]\r\n" +
                                                          "          1234\r\n" + prefix("2", "0005", "12") +
                                                          " NOP\r\n" + NoErrors);
}

TEST(Listing, ShortenedLongBranchIsMarkedInColumn4)
{
    EXPECT_EQ(listingOf(" LBRA L\nL NOP\n", {"-y"}),
              "1   <0000 20   00        LBRA L\r\n" + prefix("2", "0002", "12") + "L NOP\r\n" + NoErrors);
}

TEST(Listing, SkippedLinesAreListedWithoutCode)
{
    EXPECT_EQ(listingOf(" IF 0\n NOP\n ENDIF\n"), prefix("1", "0000", "") + " IF 0\r\n" + prefix("2", "0000", "") +
                                                      " NOP\r\n" + prefix("3", "0000", "") + " ENDIF\r\n" + NoErrors);
}

// Lines 2 to target - 2 are empty; OPT keeps all but the last two out of the listing.
std::string numbered(int target)
{
    return " OPT -l\n" + std::string(static_cast<std::size_t>(target - 3), '\n') + " OPT l\n NOP\n";
}

TEST(Listing, LineNumbersOfFiveDigitsAndMore)
{
    struct Case {
        int target;
        std::string before; // the number field of the line before the target
        std::string shown;
    } cases[] = {
        {9999, "9998", "9999"},
        {12345, "12344", "12345"},
        {100001, "00000", "00001"}, // the last five digits
        {123456, "23455", "23456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(listingOf(numbered(c.target)), pad(c.before, 5) + "0000" + std::string(15, ' ') + " OPT l\r\n" +
                                                     pad(c.shown, 5) + "0000 12" + std::string(12, ' ') + " NOP\r\n" +
                                                     NoErrors);
    }
}

TEST(Listing, WhenLinesAreWritten)
{
    // Without -l and without OPT: nothing.
    EXPECT_EQ(assemble(" NOP\n").out, "");
    // Without -l, one OPT l: the level it raised in pass 1 lists pass 2 from its first line.
    Result opt = assemble(" NOP\n OPT l\n RTS\n");
    EXPECT_EQ(opt.out, prefix("1", "0000", "12") + " NOP\r\n" + prefix("2", "0001", "") + " OPT l\r\n" +
                           prefix("3", "0001", "39") + " RTS\r\n" + NoErrors);
    // With -l: OPT -l and what follows up to OPT l are left out; OPT l is listed.
    EXPECT_EQ(listingOf(" NOP\n OPT -l\n RTS\n OPT l\n SWI\n"), prefix("1", "0000", "12") + " NOP\r\n" +
                                                                    prefix("4", "0002", "") + " OPT l\r\n" +
                                                                    prefix("5", "0002", "3F") + " SWI\r\n" + NoErrors);
}

TEST(Listing, SourceTextAsReadIncludingItsBlanks)
{
    EXPECT_EQ(listingOf("\tNOP\t\t; tabs stay\nL:\tRTS   \n"), prefix("1", "0000", "12") + "\tNOP\t\t; tabs stay\r\n" +
                                                                   prefix("2", "0001", "39") + "L:\tRTS   \r\n" +
                                                                   NoErrors);
    // Shift-JIS bytes in a comment are copied unchanged.
    EXPECT_EQ(listingOf(" NOP \x82\xA0\x82\xA2\n"), prefix("1", "0000", "12") + " NOP \x82\xA0\x82\xA2\r\n" + NoErrors);
}

} // namespace
} // namespace as6x09::test
