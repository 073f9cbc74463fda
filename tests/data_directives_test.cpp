// FCB, FDB, FCC, FCS, FCN, RZB, FILL and RMB: the bytes they place, the
// reports they make, RMB in each of its modes and the listing of long data
// statements.
#include "support/expected.hpp"
#include "support/memory_host.hpp"
#include "support/source_cases.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace as6x09::test {
namespace {

TEST(Fcb, ItemsAndTheirReports)
{
    checkCases({
        {" FCB 1,2,3,4,5\n", "01 02 03 04 05", {}},
        {" FCB -1,255,-128\n", "FF FF 80", {}},
        {" FCB $1234\n", "34", {{1, Message::ByteOutOfRange}}},
        {" FCB -129\n", "7F", {{1, Message::ByteOutOfRange}}},
        {" FCB >$1234,>-2\n", "12 34 FF FE", {}},
        {" FCB \"AB\"\"C\"\n", "41 42 22 43", {}},
        {" FCB \"AB\n", "41 42", {}},
        {" FCB \"\",1\n", "01", {}},
        {" FCB \"\x82\xA0\",'A\n", "82 A0 41", {}},
        {" FCB #0aFF10\n", "0A FF 10", {}},
        // The odd digit is consumed and dropped; the list goes on after it.
        {" FCB #123,4\n", "12 04", {{1, Message::OddHexDigits}}},
        {" FCB #1,4\n", "04", {{1, Message::OddHexDigits}}},
        {" FCB #,1\n", "01", {}},
        {" FCB\n", "00", {{1, Message::BadCharacterInExpression}}},
        // After a comma a blank is an empty item, and the list ends there.
        {" FCB 1, 2\n", "01 00", {{1, Message::BadCharacterInExpression}}},
    });
}

TEST(Fdb, WordsAndStringsOfWords)
{
    checkCases({
        {" FDB 1,$ABCD,-1\n", "00 01 AB CD FF FF", {}},
        {" FDB \"AB\"\n", "00 41 00 42", {}},
        {" FDB \"a\x82\xA0\"\"b\"\n", "00 61 82 A0 00 22 00 62", {}},
        // A lead byte takes the byte after it, even the closing quote.
        {" FDB \"\x82\",1\n", "82 22 00 2C 00 31", {}},
        // A lead byte that is the last character of the line is a word of its own.
        {" FDB \"\x82\n FCB 1\n", "00 82 01", {}},
        {" FDB \"A\x82", "00 41 00 82", {{1, Message::ExtraCharacters}}},
        {" FDB 1, 2\n", "00 01 00 00", {{1, Message::BadCharacterInExpression}}},
    });
}

TEST(FccFcs, DelimitedStringsNumbersAndModuleName)
{
    checkCases({
        {" FCC /ABC/\n", "41 42 43", {}},
        {" FCS /ABC/\n", "41 42 C3", {}},
        {" FCC /AB/,13,10\n", "41 42 0D 0A", {}},
        {" FCS 'AB',/CD/\n", "41 C2 43 C4", {}},
        {" FCC \"A\",!B!,|C|\n", "41 42 43", {}},
        {" FCC $0D,13,(12+1),%1101\n", "0D 0D 0D 0D", {}},
        // Numbers are not marked, and an empty string marks nothing.
        {" FCS 13,/A/\n", "0D C1", {}},
        {" FCS //,/B/\n", "C2", {}},
        // After a comma a blank is the delimiter of the next string.
        {" FCC /A/, B \n", "41 42", {}},
        // Bytes are taken one by one: a trail byte equal to the delimiter ends the string.
        {" FCC |\x83|,1\n", "83 01", {}},
        {" FCC /ABC\n", "41 42 43", {{1, Message::MissingDelimiter}, {1, Message::ExtraCharacters}}},
        {" FCC /AB", "41 42", {{1, Message::MissingDelimiter}, {1, Message::ExtraCharacters}}},
        {" FCC\n", "", {{1, Message::MissingDelimiter}, {1, Message::ExtraCharacters}}},
        {" FCS\n FCB 1\n", "01", {{1, Message::MissingDelimiter}, {1, Message::ExtraCharacters}}},
        {" FCC $MAX,1\n", "01", {{1, Message::BadFccName}}},
        // Without -m the module name comes from the source name test.asm.
        {" FCC $modnam\n", "74 65 73 74", {}},
        {" FCS $modnam\n", "4E 41 4D C5", {}, {"-mNAME"}},
        {" FCC $MODNAM,$0D\n", "4E 41 4D 45 0D", {}, {"-mNAME"}},
    });
}

TEST(Fcn, StringsOfFccAndAZeroByte)
{
    checkCases({
        {" FCN /ABC/\n", "41 42 43 00", {}},
        {" FCN /AB/,13,'C'\n", "41 42 0D 43 00", {}},
        {" FCN //\n", "00", {}},
        {" FCN $modnam\n", "4E 41 4D 45 00", {}, {"-mNAME"}},
        // The zero byte follows also a string left open.
        {" FCN /AB\n", "41 42 00", {{1, Message::MissingDelimiter}, {1, Message::ExtraCharacters}}},
    });
}

TEST(Fill, CountBytesOfTheValue)
{
    checkCases({
        {" FILL $E5,3\n", "E5 E5 E5", {}},
        {" FILL -1,2\n FILL -128,1\n FILL 255,1\n", "FF FF 80 FF", {}},
        {" FILL 0,2\n FCB 1\n", "00 00 01", {}},
        // The value as an FCB byte: reported outside -128..255, its low 8 bits used.
        {" FILL $123,2\n", "23 23", {{1, Message::ByteOutOfRange}}},
        {" FILL -129,1\n", "7F", {{1, Message::ByteOutOfRange}}},
        // A value further down is no matter; a count further down is, as for RZB.
        {" FILL V,2\nV EQU 9\n", "09 09", {}},
        {" FILL 7,N\nN EQU 2\n", "07 07", {{1, Message::ValueNotConstant}}},
        // A count of 0 or a negative one (0x8000 and above) emits nothing.
        {" FILL 1,0\n FILL 1,-1\n FILL 1,$8000\n FCB 2\n", "02", {}},
        // Past $FFFF: reported once.
        {" ORG $FFFE\n FILL 1,3\n", "01 01 01", {{2, Message::PastAddressSpace}}},
    });
    // Without the count nothing is emitted.
    Result r = assemble(" FILL 5\n FCB 1\n");
    EXPECT_EQ(hex(r.file("test.o")), "01");
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, missing(',')));
}

TEST(Fill, LargeCountsAcrossRecords)
{
    std::string image = objectOf(" FILL $A5,$7FFF\n FCB 1\n");
    EXPECT_EQ(image, std::string(0x7FFF, '\xA5') + "\x01");

    // S-records of 32 bytes: 33 bytes of AA make a full record and one of one byte.
    std::string full = "S1230000";
    for (int i = 0; i < 32; ++i)
        full += "AA";
    EXPECT_EQ(assemble(" FILL $AA,33\n", {"-f"}).file("test.s"), full + "9C\r\nS1040020AA31\r\nS903FFFFFE\r\n");

    // Zeros RMB holds back (-r -k) go before its bytes.
    Result held = assemble(" FCB 1\n RMB 2\n FILL 5,2\n", {"-o", "-k", "-r"});
    EXPECT_EQ(hex(held.file("test.o")), hex(bytes("00 0005 0000 01 00 00 05 05 FF 0000 0000 1A")));
}

TEST(FillFcn, AllowedInVsectNotInCsect)
{
    checkCases({
        {" VSECT\n FILL 1,2\n FCN /A/\n ENDSECT\n", "01 01 41 00", {}},
        {" CSECT\n FILL 1,1\n FCN /A/\n ENDSECT\n",
         "01 41 00",
         {{2, Message::CsectOnlyRmb}, {3, Message::CsectOnlyRmb}}},
    });
}

TEST(Rzb, ZerosForPositiveCountsOnly)
{
    checkCases({
        {" RZB 3\n", "00 00 00", {}},
        {" RZB 0\n RZB -1\n RZB $8000\n FCB 1\n", "01", {}},
        // A count defined further down: reported, and its value from the pass before used.
        {" RZB N\nN EQU 2\n", "00 00", {{1, Message::ValueNotConstant}}},
    });
}

TEST(Rmb, ZerosOutsideSectionsAndDataCounterInside)
{
    checkCases({
        {" FCB 1\n RMB 2\n FCB 2\n", "01 00 00 02", {}},
        {" FCB 1\n RMB 2\n FCB 2\n", "01 00 00 02", {}, {"-q"}},
        {" FCB 1\n RMB 2\n FCB 2\n", "01 00 00 02", {}, {"-r"}},
        {" RMB -1\n FCB 1\n", "01", {}},
        // Inside a section the label takes the data counter and nothing is emitted.
        {" FCB 9\n CSECT\nL RMB 2\nM RMB 3\n ENDSECT\n FDB L,M,*\n", "09 00 00 00 02 00 01", {}},
    });
}

TEST(Rmb, SRecordsWithAndWithoutGaps)
{
    const char* source = " FCB 1\n RMB 2\n FCB 2\n";
    EXPECT_EQ(assemble(source, {"-f"}).file("test.s"), "S107000001000002F5\r\nS903FFFFFE\r\n");

    Result gaps = assemble(source, {"-f", "-q"});
    EXPECT_EQ(gaps.file("test.s"), "S104000001FA\r\nS104000302F6\r\nS903FFFFFE\r\n");
    EXPECT_NE(gaps.err.find("Obj_Size = $0002(2)"), std::string::npos) << gaps.err;
}

TEST(Rmb, DeferredZerosUnderFbasicFrame)
{
    // Zeros before a byte are written in full; those after the last byte never,
    // and the header length does not count them, with or without END.
    const std::string body = " ORG $1000\n FCB 1\n RMB 2\n FCB 2\n RMB 100\n";
    const std::string expected = "00 00 04 10 00 01 00 00 02 FF 00 00 10 00 1A";
    for (const std::string& source : {body + " END\n", body}) {
        SCOPED_TRACE(source);
        Result r = assemble(source, {"-o", "-k", "-r"});
        EXPECT_EQ(hex(r.file("test.o")), hex(bytes(expected)));
        EXPECT_NE(r.err.find("Obj_Size = $0004(4)"), std::string::npos) << r.err;
    }
    // A negative count holds nothing back, as it writes nothing without -r.
    Result negative = assemble(" FCB 1\n RMB -1\n FCB 2\n", {"-o", "-k", "-r", "-l"});
    EXPECT_EQ(hex(negative.file("test.o")), hex(bytes("00 0002 0000 01 02 FF 0000 0000 1A")));
    EXPECT_EQ(listingText(negative),
              listed(1, "0000", "01", " FCB 1") + listed(2, "0001", "", " RMB -1") + listed(3, "0001", "02", " FCB 2"));
    // Without -r the trailing reservation is written and counted.
    Result full = assemble(" ORG $1000\n FCB 1\n RMB 3\n END\n", {"-o", "-k"});
    EXPECT_EQ(hex(full.file("test.o")), hex(bytes("00 00 04 10 00 01 00 00 00 FF 00 00 10 00 1A")));
}

TEST(DataListing, ContinuationLinesCarryTheAddressOfTheirFirstByte)
{
    Result r = assemble(" FCB 1,2,3,4,5\n FDB 1,2,3\n FCB 1,>2,3\n FCC /ABCDEFGHI/\n FCB 1,2,3,>4\n", {"-l"});
    EXPECT_EQ(listingText(r), listed(1, "0000", "01 02 03 04", " FCB 1,2,3,4,5") + continued("0004", "05") +
                                  listed(2, "0005", "0001 0002", " FDB 1,2,3") + continued("0009", "0003") +
                                  listed(3, "000B", "01 0002 03", " FCB 1,>2,3") +
                                  listed(4, "000F", "41 42 43 44", " FCC /ABCDEFGHI/") +
                                  continued("0013", "45 46 47 48") + continued("0017", "49") +
                                  listed(5, "0018", "01 02 03", " FCB 1,2,3,>4") + continued("001B", "0004"));
}

TEST(DataListing, FillAndFcnListTheirBytesAsData)
{
    Result r = assemble(" FILL $E5,6\n FILL 1,0\n FCN /AB/\n FCN /ABCD/\n FILL $123,5\n", {"-l"});
    EXPECT_EQ(listingText(r), listed(1, "0000", "E5 E5 E5 E5", " FILL $E5,6") + continued("0004", "E5 E5") +
                                  listed(2, "0006", "", " FILL 1,0") + listed(3, "0006", "41 42 00", " FCN /AB/") +
                                  listed(4, "0009", "41 42 43 44", " FCN /ABCD/") + continued("000D", "00") +
                                  stars(Message::ByteOutOfRange) + listed(5, "000E", "23 23 23 23", " FILL $123,5") +
                                  continued("0012", "23"));
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("E5 E5 E5 E5 E5 E5 41 42 00 41 42 43 44 00 23 23 23 23 23")));
}

TEST(DataListing, ReportsStandBetweenTheLinesAlreadyWrittenAndTheRest)
{
    Result r = assemble(" ORG $1000\n FCB 1,2,3,4,5,$123\n", {"-l"});
    EXPECT_EQ(listingText(r), listed(1, "1000", "", " ORG $1000") +
                                  listed(2, "1000", "01 02 03 04", " FCB 1,2,3,4,5,$123") + "*** " +
                                  sjis(Message::ByteOutOfRange) + "\r\n" + continued("1004", "05 23"));
}

TEST(DataListing, ReservationsShowAnAddressAndNoCode)
{
    Result r = assemble(" FCB 1\n RZB 3\n RMB 2\n CSECT $10\nX RMB 4\nY RMB 1\n ENDSECT\n", {"-l"});
    EXPECT_EQ(listingText(r), listed(1, "0000", "01", " FCB 1") + listed(2, "0001", "", " RZB 3") +
                                  listed(3, "0004", "", " RMB 2") + listed(4, "0010", "", " CSECT $10") +
                                  listed(5, "0010", "", "X RMB 4") + listed(6, "0014", "", "Y RMB 1") +
                                  listed(7, "0006", "", " ENDSECT"));

    Result deferred = assemble(" FCB 1\n RMB 2\n FCB 2\n", {"-l", "-k", "-r"});
    EXPECT_EQ(listingText(deferred),
              listed(1, "0000", "01", " FCB 1") + listed(2, "0001", "", " RMB 2") + listed(3, "0003", "02", " FCB 2"));
}

} // namespace
} // namespace as6x09::test
