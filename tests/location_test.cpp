// EQU, SET, ORG, CSECT, VSECT, PSECT and ENDSECT, and the check of what a
// section allows.
#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace as6x09::test {
namespace {

using Reports = std::vector<std::pair<int, Message>>;

struct LocationCase {
    std::string source;
    std::string object;
    Reports reports;
    std::vector<std::string> options = {};
};

void checkCases(const std::vector<LocationCase>& cases)
{
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.source);
        Result r = assemble(c.source, c.options);
        EXPECT_EQ(hex(r.file("test.o")), hex(bytes(c.object)));
        EXPECT_EQ(r.errorLines(), errorsOf(c.reports));
        EXPECT_EQ(r.status, c.reports.empty() ? 0 : 1);
    }
}

TEST(EquSet, ValuesAndForwardReferences)
{
    checkCases({
        {"X EQU $1234\n FDB X\n", "12 34", {}},
        // A forward reference is accepted by EQU: the value the label had at
        // the end of the pass before (Y is 2 there), plus 1.
        {"X EQU Y+1\n FDB X\nY FCB 0\n", "00 03 00", {}},
        // SET reports it and still assigns the value.
        {"X SET Y+1\n FDB X\nY FCB 0\n", "00 03 00", {{1, Message::ValueNotConstant}}},
        {"N SET 1\n FCB N\nN SET 2\n FCB N\n", "01 02", {}},
        // An EQU without a label assigns nothing; the next label is an address.
        {" FCB 0\n EQU 5\nL FCB L\n", "00 01", {}},
    });
}

// The operand of EQU and SET reads their own label as it stood before the statement.
TEST(EquSet, TheOwnLabelReadsItsValueBeforeTheStatement)
{
    checkCases({
        // The counter idiom: C is 10 before the second SET.
        {" ORG $100\nC SET 10\nC SET C+1\n FDB C\n", "00 0B", {}},
        {"C SET 0\n FCB C\nC SET C+1\n FCB C\nC SET C+1\nC SET C+2\n FCB C\n", "00 01 04", {}},
        // A -d label has its value before the first SET, in every pass.
        {"C SET C+1\n FDB C\nC SET C+1\n FDB C\n", "00 0B 00 0C", {}, {"-dC=10"}},
        {" FDB C\nC SET C+1\n", "00 0A", {}, {"-dC=10"}},
        // No value before: an EQU label in its own EQU, a SET label in its
        // first SET.  Reported once; the value read is what the pass before
        // left (in pass 1 the line's address), as for a label further down.
        {"E EQU E+1\n FDB E\n", "00 02", {{1, Message::ValueNotConstant}}},
        {"E EQU E+E\n", "", {{1, Message::ValueNotConstant}}},
        {" FCB 0\nN SET N+1\nN SET N+1\n FDB N\n", "00 00 05", {{2, Message::ValueNotConstant}}},
        // Other labels read as before.
        {"A EQU 5\nB EQU A+1\nS SET B*2\nS SET S+A\n FDB B,S\n", "00 06 00 11", {}},
        {" FCB 0\nL EQU *+1\nM SET L+1\n FCB L,M\n", "00 02 03", {}},
    });
}

TEST(Org, FirstOrgMovesLaterOrgsFillUp)
{
    checkCases({
        {" ORG $100\n FCB 1,2,3\n ORG $110\n FCB 4\n", "01 02 03 00 00 00 00 00 00 00 00 00 00 00 00 00 04", {}},
        // Code before the first ORG: the jump leaves no zeros in the binary.
        {" FCB 1\n ORG $1000\n FCB 2\n ORG $0800\n FCB 3\n", "01 02 03", {{4, Message::BadOrg}}},
        {" ORG $200\n FCB 1\n ORG $100\n FCB 2\n", "01 02", {{3, Message::BadOrg}}},
        {" ORG $200\n FCB 1\n ORG $201\n FCB 2\n", "01 02", {}},
        // The label of an ORG line keeps the address before the ORG.
        {" FCB 1\nL ORG $1000\n FDB L,*\n", "01 00 01 10 00", {}},
        // A later ORG goes from where the code is: the gap counts from there.
        {" ORG $10\n FCB 1\n ORG $14\nM FCB M\n", "01 00 00 00 14", {}},
    });
}

TEST(Org, SRecordsBreakAtFirstOrgAndUnderQAtEveryOrg)
{
    EXPECT_EQ(assemble(" ORG $100\n FCB 1,2,3\n ORG $110\n FCB 4\n", {"-f"}).file("test.s"),
              "S11401000102030000000000000000000000000004E0\r\nS903FFFFFE\r\n");
    EXPECT_EQ(assemble(" ORG $100\n FCB 1,2,3\n ORG $110\n FCB 4\n", {"-f", "-q"}).file("test.s"),
              "S1060100010203F2\r\nS104011004E6\r\nS903FFFFFE\r\n");
    EXPECT_EQ(assemble(" FCB 1\n ORG $1000\n FCB 2,3\n", {"-f"}).file("test.s"),
              "S104000001FA\r\nS10510000203E5\r\nS903FFFFFE\r\n");

    Result below = assemble(" ORG $200\n FCB 1\n ORG $100\n FCB 2\n", {"-f"});
    EXPECT_EQ(below.file("test.s"), "S10502000102F5\r\nS903FFFFFE\r\n");
    EXPECT_EQ(below.errorLines(), errorsOf({{3, Message::BadOrg}}));
    Result gaps = assemble(" ORG $200\n FCB 1\n ORG $100\n FCB 2\n", {"-f", "-q"});
    EXPECT_EQ(gaps.file("test.s"), "S104020001F8\r\nS104010002F8\r\nS903FFFFFE\r\n");
    EXPECT_EQ(gaps.errorLines(), "");
}

TEST(Org, FirstOrgOfPassOneIsTheLoadAddress)
{
    const char* source = " ORG $1000\n FCB 1\n ORG $1002\n FCB 2\n";
    EXPECT_EQ(hex(assemble(source, {"-o", "-k"}).file("test.o")),
              hex(bytes("00 00 03 10 00 01 00 02 FF 00 00 10 00 1A")));
    EXPECT_EQ(hex(assemble(source, {"-o", "-kC000"}).file("test.o")),
              hex(bytes("00 00 03 C0 00 01 00 02 FF 00 00 C0 00 1A")));
}

TEST(Org, InOs9ModeOpensTheDataArea)
{
    // The location counter stays where the code is; RMB and '.' use the data counter.
    const char* source = " FCB 1,2\n ORG $10\nA RMB 2\nB RMB 1\nSIZE EQU .\n FCB 3\n ORG 0\nC RMB 1\n FDB A,B,SIZE,C\n";
    Result r = assemble(source, {"-9", "-l"});
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("01 02 03 00 10 00 12 00 13 00 00")));
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(listingText(r), listed(1, "0000", "01 02", " FCB 1,2") + listed(2, "0010", "", " ORG $10") +
                                  listed(3, "0010", "", "A RMB 2") + listed(4, "0012", "", "B RMB 1") +
                                  listed(5, "0013", "", "SIZE EQU .") + listed(6, "0002", "03", " FCB 3") +
                                  listed(7, "0000", "", " ORG 0") + listed(8, "0000", "", "C RMB 1") +
                                  listed(9, "0003", "0010 0012", " FDB A,B,SIZE,C") + continued("0007", "0013 0000"));
    // ENDSECT does not close the data area.
    Result endsect = assemble(" ORG 0\n ENDSECT\nD RMB 2\n FDB D\n", {"-9"});
    EXPECT_EQ(hex(endsect.file("test.o")), hex(bytes("00 00")));
    EXPECT_EQ(endsect.errorLines(), errorsOf({{2, Message::EndsectWithoutSection}}));
}

TEST(Org, BeforeTheFirstModWithoutOption9)
{
    // OS-9 mode set by MOD in pass 1 stays on in pass 2, so from its first
    // line pass 2 assembles as under -9: the ORG only opens a data area and
    // the byte before MOD lands at 0000, not at 0100 as in pass 1.
    const char* source = " ORG $100\n FCB 1\n MOD EOM,NAME,$11,$81\nNAME FCS /X/\n EMOD\nEOM EQU *\n";
    Result r = assemble(source, {"-f", "-l"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.file("test.s"), "S104000001FA\r\nS110000087CD000D0009118121D82B45107A\r\nS903FFFFFE\r\n");
    EXPECT_TRUE(listingText(r).starts_with(listed(1, "0100", "", " ORG $100") + listed(2, "0000", "01", " FCB 1")))
        << listingText(r);
    EXPECT_EQ(r.file("test.s"), assemble(source, {"-f", "-9"}).file("test.s"));
}

TEST(Sections, RmbAllocatesFromTheDataCounter)
{
    checkCases({
        {" CSECT $10\nX RMB 4\n ENDSECT\n VSECT\nY RMB 1\n ENDSECT\n FDB X,Y,*\n", "00 10 00 14 00 00", {}},
        // The data counter starts at 0 in every pass, so a VSECT at the start gives 0 each time.
        {" VSECT\nA RMB 2\n ENDSECT\n VSECT\nB RMB 3\n ENDSECT\n FDB A,B\n", "00 00 00 02", {}},
        // CSECT without an operand starts again at 0; with one at its value.
        {" CSECT 4\nA RMB 2\n ENDSECT\n CSECT\nB RMB 1\n ENDSECT\n FDB A,B\n", "00 04 00 00", {}},
        // Nesting is not tracked: one ENDSECT ends whatever was opened (CSECT
        // is no statement VSECT allows, but it takes effect).
        {" VSECT\n CSECT 8\nA RMB 1\n ENDSECT\nB RMB 1\n FDB A,B\n",
         "00 00 08 00 00",
         {{2, Message::VsectBadInstruction}}},
        // PSECT pairs with its own ENDSECT: the first ENDSECT ends the VSECT.
        {" PSECT\n VSECT\nA RMB 2\n ENDSECT\n NOP\n ENDSECT\n FDB A\n", "12 00 00", {}},
        {" ENDSECT\n", "", {{1, Message::EndsectWithoutSection}}},
        {" PSECT\n ENDSECT\n ENDSECT\n", "", {{3, Message::EndsectWithoutSection}}},
        {" CSECT\n ENDSECT\n ENDSECT\n", "", {{3, Message::EndsectWithoutSection}}},
        // VSECT reads no operand.
        {" VSECT 5 and more\nA RMB 1\n ENDSECT\n FDB A\n", "00 00", {}},
    });
}

TEST(Sections, WhatCsectAndVsectAllow)
{
    checkCases({
        // Reported, and assembled all the same.
        {" CSECT\n FCB 1\n RZB 1\nX EQU 2\n RMB 1\n ENDSECT\n FCB X\n",
         "01 00 02",
         {{2, Message::CsectOnlyRmb}, {3, Message::CsectOnlyRmb}, {4, Message::CsectOnlyRmb}}},
        {" VSECT\n FCB 1\n FDB 2\n FCC /A/\n FCS /B/\n RZB 1\n RMB 1\n ENDSECT\n", "01 00 02 41 C2 00", {}},
        {" vsect\n nop\n org 0\n endsect\n",
         "12",
         {{2, Message::VsectBadInstruction}, {3, Message::VsectBadInstruction}}},
        // Conditional keywords are never dispatched, so never checked.
        {" CSECT\n IF 1\n RMB 1\n ENDIF\n ENDSECT\n", "", {}},
        {" PSECT\n NOP\n ENDSECT\n", "12", {}},
    });
}

TEST(LocationListing, AddressFieldOfEachDirective)
{
    const char* source = "X EQU $1234\n EQU 5\nN SET 7\n ORG $100\n FCB 1\nL ORG $110\n CSECT 4\nR RMB 2\n ENDSECT\n"
                         " PSECT\n VSECT\n ENDSECT\n ORG $100\n END\n";
    Result r = assemble(source, {"-l"});
    EXPECT_EQ(listingText(r), listed(1, "1234", "", "X EQU $1234") + listed(2, "0005", "", " EQU 5") +
                                  listed(3, "0007", "", "N SET 7") + listed(4, "0100", "", " ORG $100") +
                                  listed(5, "0100", "01", " FCB 1") + listed(6, "0110", "", "L ORG $110") +
                                  listed(7, "0004", "", " CSECT 4") + listed(8, "0004", "", "R RMB 2") +
                                  listed(9, "0110", "", " ENDSECT") + listed(10, "0110", "", " PSECT") +
                                  listed(11, "0110", "", " VSECT") + listed(12, "0110", "", " ENDSECT") + "*** " +
                                  sjis(Message::BadOrg) + "\r\n" + listed(13, "0110", "", " ORG $100") +
                                  listed(14, "0100", "", " END"));
}

} // namespace
} // namespace as6x09::test
