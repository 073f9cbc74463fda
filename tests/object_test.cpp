// The object formats byte for byte: binary, S-records, fcb text and the
// F-BASIC frame; where records break; the source lines -a copies verbatim.
#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace as6x09::test {
namespace {

// A source, its options, and the content one output file must have.
struct OutputCase {
    std::string source;
    std::vector<std::string> options;
    std::string file;
    std::string content;
};

// 12 | 10 3F | 11 4F | 39
const std::string Small = " NOP\n SWI2\n CLRE\n RTS\n";
// 86 41 | 39 at $1000, entered at $1000
const std::string Program = " ORG $1000\n LDA #$41\n RTS\n END\n";

std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// S109 0000 12103F114F39: 09 + 12 + 10 + 3F + 11 + 4F + 39 = 103, checksum FC.
// S106 1000 864139: 06 + 10 + 86 + 41 + 39 = 116, checksum E9; S903 1000: 13, EC.
// With the frame, 17 bytes: 14 + 06 + FA (the six) + FF + 1A = 22D, checksum D2;
// with load 0100 and entry 0200: 22D + 01 + 02 = 230, checksum CF.
TEST(ObjectFormats, SmallSourceInEveryFormat)
{
    struct Case {
        std::vector<std::string> options;
        std::string file;
        std::string content;
        std::string source = Small;
    } cases[] = {
        {{"-o"}, "test.o", bytes("12 10 3F 11 4F 39")},
        {{"-f"}, "test.s", "S109000012103F114F39FC\r\nS903FFFFFE\r\n"},
        {{"-a"}, "test.oa", "\tfcb $12,$10,$3f,$11,$4f,$39\r\n"},
        {{"-o", "-k"}, "test.o", bytes("00 0006 0000  12 10 3F 11 4F 39  FF 0000 0000 1A")},
        {{"-o", "-k100,200"}, "test.o", bytes("00 0006 0100  12 10 3F 11 4F 39  FF 0000 0200 1A")},
        // The frame goes through the records like object bytes.
        {{"-f", "-k"},
         "test.s",
         "S11400000000060000"
         "12103F114F39"
         "FF00000000"
         "1A"
         "D2\r\nS9030000FC\r\n"},
        {{"-f", "-k100,200"},
         "test.s",
         "S11400000000060100"
         "12103F114F39"
         "FF00000200"
         "1A"
         "CF\r\nS9030200FA\r\n"},
        {{"-a", "-k"},
         "test.oa",
         "\tfcb $00,$00,$06,$00,$00,$12,$10,$3f,$11,$4f,$39,$ff,$00,$00,$00,$00\r\n\tfcb $1a\r\n"},
        // After an ORG and an END: the end record and the frame take their addresses.
        {{"-f"}, "test.s", "S1061000864139E9\r\nS9031000EC\r\n", Program},
        {{"-o", "-k"}, "test.o", bytes("00 00 03 10 00 86 41 39 FF 00 00 10 00 1A"), Program},
        {{"-a"}, "test.oa", "\tfcb $86,$41,$39\r\n", Program},
    };
    for (const Case& c : cases) {
        Result r = assemble(c.source, c.options);
        SCOPED_TRACE(c.options.size() > 1 ? c.options[0] + " " + c.options[1] : c.options[0]);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.created, std::vector<std::string>{c.file});
        EXPECT_EQ(hex(r.file(c.file)), hex(c.content));
    }
}

TEST(ObjectFormats, EmptySource)
{
    EXPECT_EQ(assemble("", {"-o"}).file("test.o"), "");
    EXPECT_EQ(assemble("", {"-f"}).file("test.s"), "S903FFFFFE\r\n");
    EXPECT_EQ(assemble("", {"-a"}).file("test.oa"), "");
    EXPECT_EQ(hex(assemble("", {"-o", "-k"}).file("test.o")), "00 00 00 00 00 FF 00 00 00 00 1A");
}

// 23 + 32 * 12 = 263: checksum 9C; 04 + 00 + 20 + 12 = 36: checksum C9.
TEST(RecordBreaks, ThirtyTwoBytesPerSRecord)
{
    Result exact = assemble(repeat(" NOP\n", 32), {"-f"});
    EXPECT_EQ(exact.file("test.s"), "S1230000" + repeat("12", 32) + "9C\r\nS903FFFFFE\r\n");

    Result over = assemble(repeat(" NOP\n", 33), {"-f"});
    EXPECT_EQ(over.file("test.s"), "S1230000" + repeat("12", 32) + "9C\r\nS104002012C9\r\nS903FFFFFE\r\n");

    // A record may span statements and break inside one.
    // 23 + 31 * 12 + 10 = 261: checksum 9E; 04 + 00 + 20 + 3F = 63: checksum 9C.
    Result split = assemble(repeat(" NOP\n", 31) + " SWI2\n", {"-f"});
    EXPECT_EQ(split.file("test.s"), "S1230000" + repeat("12", 31) + "10" + "9E\r\nS10400203F9C\r\nS903FFFFFE\r\n");
}

TEST(RecordBreaks, SixteenBytesOnceMinusAIsGiven)
{
    Result fcb = assemble(repeat(" NOP\n", 17), {"-a"});
    EXPECT_EQ(fcb.file("test.oa"), "\tfcb " + repeat("$12,", 15) + "$12\r\n\tfcb $12\r\n");

    // -a then -f: S-records of 16 bytes (13 + 16 * 12 = 133: CC; 04 + 10 + 12 = 26: D9).
    Result s = assemble(repeat(" NOP\n", 17), {"-a", "-f"});
    EXPECT_EQ(s.file("test.s"), "S1130000" + repeat("12", 16) + "CC\r\nS104001012D9\r\nS903FFFFFE\r\n");

    Result binary = assemble(repeat(" NOP\n", 17), {"-a", "-o"});
    EXPECT_EQ(binary.file("test.o"), repeat("\x12", 17));
}

TEST(RecordBreaks, FirstOrgStartsANewRecord)
{
    const std::string source = " NOP\n ORG $1000\n NOP\n RTS\n";
    // 05 + 10 + 00 + 12 + 39 = 60: checksum 9F.
    EXPECT_EQ(assemble(source, {"-f"}).file("test.s"), "S104000012E9\r\nS105100012399F\r\nS903FFFFFE\r\n");
    EXPECT_EQ(hex(assemble(source, {"-o"}).file("test.o")), "12 12 39"); // no gap in the binary
    EXPECT_EQ(assemble(source, {"-a"}).file("test.oa"), "\tfcb $12\r\n\tfcb $12,$39\r\n");
}

// A run of zeros (RZB, RMB, the gap an ORG fills) breaks records where the
// same bytes one at a time would.
TEST(RecordBreaks, RunsOfZerosBreakRecordsAsSingleBytes)
{
    const std::string z9 = repeat("00", 9), z31 = repeat("00", 31);
    const OutputCase cases[] = {
        // 01, 40 zeros, 02: 32 bytes at 0000 (23 + 01 = 24, checksum DB), then
        // 10 at 0020 (0D + 20 + 02 = 2F, checksum D0).
        {" FCB 1\n RZB 40\n FCB 2\n",
         {"-f"},
         "test.s",
         std::string("S123000001") + z31 + "DB\r\nS10D0020" + z9 + "02D0\r\nS903FFFFFE\r\n"},
        // The same with the gap a later ORG fills.
        {" ORG 0\n FCB 1\n ORG 41\n FCB 2\n",
         {"-f"},
         "test.s",
         std::string("S123000001") + z31 + "DB\r\nS10D0020" + z9 + "02D0\r\nS903FFFFFE\r\n"},
        // fcb text holds 16 bytes a line.
        {" FCB 1\n RZB 20\n",
         {"-a"},
         "test.oa",
         "\tfcb $01" + repeat(",$00", 15) + "\r\n\tfcb $00" + repeat(",$00", 4) + "\r\n"},
        // Zeros held back by -r go out before the run, and the run after them.
        {" NOP\n RMB 3\n RZB 2\n RTS\n",
         {"-o", "-k", "-r"},
         "test.o",
         bytes("00 0007 0000  12 00 00 00 00 00 39  FF 0000 0000 1A")},
    };
    for (const OutputCase& c : cases)
        EXPECT_EQ(assemble(c.source, c.options).file(c.file), c.content) << c.source;
}

// Every length a record can have, after a full record of other bytes: the
// digits (both of each byte, letters and all), the length field and the
// checksum, the complement of the low byte of the sum of the length, the
// address and the data bytes, count only the record's own bytes.
TEST(RecordBreaks, EveryRecordLengthHasItsOwnDigitsAndChecksum)
{
    auto hexByte = [](unsigned b) {
        const char* digits = "0123456789ABCDEF";
        return std::string{digits[(b >> 4) & 15], digits[b & 15]};
    };
    // 23 + 32 * FF = 2003: checksum FC.
    const std::string full = "S1230000" + repeat("FF", 32) + "FC\r\n";
    for (unsigned n = 1; n <= 32; ++n) {
        std::string source = " FCB " + repeat("255,", 31) + "255\n FCB ";
        std::string data;
        unsigned sum = (n + 3) + 0x00 + 0x20;
        for (unsigned i = 0; i < n; ++i) {
            unsigned b = (0x5A + 0x25 * i) & 0xFF;
            if (i != 0)
                source += ',';
            source += std::to_string(b);
            data += hexByte(b);
            sum += b;
        }
        std::string record = "S1" + hexByte(n + 3) + "0020" + data + hexByte(~sum & 0xFF) + "\r\n";
        EXPECT_EQ(assemble(source + "\n", {"-f"}).file("test.s"), full + record + "S903FFFFFE\r\n") << n;
    }
}

// Records written one after the other fill the output's buffer many times
// over; each comes out whole, with its line end, wherever the buffer ends.
TEST(RecordBreaks, ManyRecordsComeOutWhole)
{
    auto hexByte = [](unsigned b) {
        const char* digits = "0123456789ABCDEF";
        return std::string{digits[(b >> 4) & 15], digits[b & 15]};
    };
    const unsigned records = 1000; // 75,000 characters
    std::string expected;
    for (unsigned r = 0; r < records; ++r) {
        unsigned address = r * 32;
        // 23 + the address + 32 * 12 = the address + 263.
        unsigned sum = 0x23 + (address >> 8) + (address & 0xFF) + 32 * 0x12;
        expected +=
            "S123" + hexByte(address >> 8) + hexByte(address) + repeat("12", 32) + hexByte(~sum & 0xFF) + "\r\n";
    }
    expected += "S903FFFFFE\r\n";
    EXPECT_EQ(assemble(repeat(" NOP\n", 32 * records), {"-f"}).file("test.s"), expected);
}

// ---- The end of the address space ---------------------------------------------

using Reports = std::vector<std::pair<int, Message>>;

struct EndCase {
    std::string source;
    std::vector<std::string> options;
    std::string file;
    std::string content;
    Reports reports;
};

void checkEndCases(const std::vector<EndCase>& cases)
{
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.source + " " + c.options[0]);
        Result r = assemble(c.source, c.options);
        EXPECT_EQ(r.file(c.file), c.content);
        EXPECT_EQ(r.errorLines(), errorsOf(c.reports));
        EXPECT_EQ(r.status, c.reports.empty() ? 0 : 1);
    }
}

const std::string Zeros4 = "00000000", Zeros8 = Zeros4 + Zeros4;

// A byte after $FFFF is reported, once a statement, and starts a record of
// its own at $0000, however the location counter got there.
TEST(AddressSpaceEnd, BytesPastFFFFAreReportedAndStartARecordAtZero)
{
    const Message past = Message::PastAddressSpace;
    checkEndCases({
        // 05 + FF + FE + 01 + 02 = 205: FA; 05 + 03 + 04 = 0C: F3.
        {" ORG $FFFE\n FCB 1,2\n FCB 3,4\n",
         {"-f"},
         "test.s",
         "S105FFFE0102FA\r\nS10500000304F3\r\nS903FFFFFE\r\n",
         {{3, past}}},
        {" ORG $FFFE\n FCB 1,2\n FCB 3,4\n", {"-o"}, "test.o", bytes("01 02 03 04"), {{3, past}}},
        {" ORG $FFFE\n FCB 1,2\n FCB 3,4\n", {"-a"}, "test.oa", "\tfcb $01,$02\r\n\tfcb $03,$04\r\n", {{3, past}}},
        // Every statement after it too: 04 + FF + FF + 01 = 203: FC; 07 + 02 + 03 + 04 + 12 = 22: DD.
        {" ORG $FFFF\n FCB 1,2,3\n FCB 4\n NOP\n",
         {"-f"},
         "test.s",
         "S104FFFF01FC\r\nS107000002030412DD\r\nS903FFFFFE\r\n",
         {{2, past}, {3, past}, {4, past}}},
        // A word across the end: 04 + FF + FF + 12 = 214: EB; 04 + 34 = 38: C7.
        {" ORG $FFFF\n FDB $1234\n", {"-f"}, "test.s", "S104FFFF12EB\r\nS104000034C7\r\nS903FFFFFE\r\n", {{2, past}}},
        // A run of zeros: 0B + FF + F8 = 202: FD; 08 + 02 = 0A: F5.
        {" ORG $FFF8\n RZB 12\n FCB 2\n",
         {"-f"},
         "test.s",
         "S10BFFF8" + Zeros8 + "FD\r\nS1080000" + Zeros4 + "02F5\r\nS903FFFFFE\r\n",
         {{2, past}, {3, past}}},
        // The gap of -q: 04 + FF + F8 + 01 = 1FC: 03; 04 + 05 + 02 = 0B: F4.
        {" ORG $FFF8\n FCB 1\n RMB 12\n FCB 2\n",
         {"-f", "-q"},
         "test.s",
         "S104FFF80103\r\nS104000502F4\r\nS903FFFFFE\r\n",
         {{4, past}}},
        // Zeros held back by -r, written by the FCB that follows them: 7
        // below $FFFF and 5 past it.  The frame: length 0E, load and entry FFF8.
        {" ORG $FFF8\n FCB 1\n RMB 12\n FCB 2\n",
         {"-o", "-k", "-r"},
         "test.o",
         bytes("00 000E FFF8 01") + std::string(12, '\0') + bytes("02 FF 0000 FFF8 1A"),
         {{4, past}}},
        // The same as S-records: 08 + 0E + FF + F8 = 20D: F2; 0B + FF + F8 +
        // 01 = 203: FC; 0F + 02 + FF + FF + F8 + 1A = 321: DE; 03 + FF + F8 = 1FA: 05.
        {" ORG $FFF8\n FCB 1\n RMB 12\n FCB 2\n",
         {"-f", "-k", "-r"},
         "test.s",
         "S108000000000EFFF8F2\r\nS10BFFF80100000000000000FC\r\nS10F00000000000000"
         "02FF0000FFF81ADE\r\nS903FFF805\r\n",
         {{4, past}}},
        // A statement copied into fcb text has its addresses all the same.
        {" ORG $FFFF\n FCB 1\n FCB EXT,2\n", {"-a"}, "test.oa", "\tfcb $01\r\n FCB EXT,2\r\n", {{3, past}}},
        {" ORG $FFFF\n FCB 1,2\nX EQU EXT\n FCB 3\n",
         {"-a"},
         "test.oa",
         "\tfcb $01\r\n\tfcb $02\r\nX EQU EXT\r\n\tfcb $03\r\n",
         {{2, past}, {4, past}}},
    });
}

TEST(AddressSpaceEnd, CodeEndingAtFFFFIsNotReported)
{
    checkEndCases({
        // The vectors: 13 + FF + F0 + 01 + ... + 08 = 226: D9.
        {" ORG $FFF0\n FDB 1,2,3,4,5,6,7,8\n",
         {"-f"},
         "test.s",
         "S113FFF000010002000300040005000600070008D9\r\nS903FFFFFE\r\n",
         {}},
        // 06 + FF + FD + 8E + 12 + 34 = 2D6: 29.
        {" ORG $FFFD\n LDX #$1234\n", {"-f"}, "test.s", "S106FFFD8E123429\r\nS903FFFFFE\r\n", {}},
        {" ORG $FFF8\n RZB 8\n", {"-f"}, "test.s", "S10BFFF8" + Zeros8 + "FD\r\nS903FFFFFE\r\n", {}},
        {" ORG $FFFE\n FCB EXT,2\n", {"-a"}, "test.oa", " FCB EXT,2\r\n", {}},
        // Held back past $FFFF and never written.
        {" ORG $FFF8\n FCB 1\n RMB 12\n", {"-o", "-k", "-r"}, "test.o", bytes("00 0001 FFF8 01 FF 0000 FFF8 1A"), {}},
    });
}

TEST(AddressSpaceEnd, OrgAndModStartAfresh)
{
    const Message past = Message::PastAddressSpace;
    checkEndCases({
        // 04 + 02 = 06: F9; 04 + 20 + 03 = 27: D8.
        {" ORG $FFFF\n FCB 1,2\n ORG $2000\n FCB 3\n",
         {"-f", "-q"},
         "test.s",
         "S104FFFF01FC\r\nS104000002F9\r\nS104200003D8\r\nS903FFFFFE\r\n",
         {{2, past}}},
        // A later ORG fills up to its address: those zeros lie past $FFFF,
        // what follows them does not.  05 + FF + FE + 01 = 203: FC.
        {" ORG $FFFE\n FDB 1\n ORG 4\n FCB 2\n",
         {"-f"},
         "test.s",
         "S105FFFE0001FC\r\nS1080000" + Zeros4 + "02F5\r\nS903FFFFFE\r\n",
         {{3, past}}},
        {" ORG $FFFE\n FDB 1\n ORG 0\n FCB 2\n",
         {"-f"},
         "test.s",
         "S105FFFE0001FC\r\nS104000002F9\r\nS903FFFFFE\r\n",
         {}},
        // Zeros held back past $FFFF before such an ORG are reported where
        // they are written, and the code after them still starts afresh.
        {" ORG $FFFE\n FDB 1\n RMB 2\n ORG 2\n FCB 5\n FCB 6\n",
         {"-o", "-k", "-r"},
         "test.o",
         bytes("00 0006 FFFE  00 01 00 00 05 06  FF 0000 FFFE 1A"),
         {{5, past}}},
    });
    // The module starts at 0 again.
    Result mod = assemble(" RZB $7FFF\n RZB $7FFF\n FCB 1,2,3\n MOD EOM,N,$11,$81\nN FCS /A/\n EMOD\nEOM EQU *\n");
    EXPECT_EQ(mod.errorLines(), errorsOf({{3, past}}));
}

TEST(AddressSpaceEnd, ListingShowsTheReportAboveTheStatement)
{
    Result r = assemble(" ORG $FFFE\n FCB 1,2\n FCB 3,4\n FCB 1,2,3,4,5\n", {"-l"});
    EXPECT_EQ(listingText(r), listed(1, "FFFE", "", " ORG $FFFE") + listed(2, "FFFE", "01 02", " FCB 1,2") +
                                  stars(Message::PastAddressSpace) + listed(3, "0000", "03 04", " FCB 3,4") +
                                  stars(Message::PastAddressSpace) +
                                  listed(4, "0002", "01 02 03 04", " FCB 1,2,3,4,5") + continued("0006", "05"));
}

TEST(FbasicFrame, ReservedZerosUnderMinusR)
{
    // The RMB between two instructions is written in full before the second;
    // the trailing one never, and the length leaves it out.
    EXPECT_EQ(hex(objectOf(" NOP\n RMB 3\n RTS\n RMB 100\n", {"-k", "-r"})),
              "00 00 05 00 00 12 00 00 00 39 FF 00 00 00 00 1A");
    EXPECT_EQ(hex(objectOf(" NOP\n RMB 3\n RTS\n RMB 100\n END\n", {"-k", "-r"})),
              "00 00 05 00 00 12 00 00 00 39 FF 00 00 00 00 1A");
}

TEST(FbasicFrame, LoadAndEntryFromOrgAndEnd)
{
    EXPECT_EQ(hex(objectOf(" ORG $1000\nS LDA #$41\n RTS\n END S+1\n", {"-k"})),
              "00 00 03 10 00 86 41 39 FF 00 00 10 01 1A");
    // -k Enter takes precedence over END.
    EXPECT_EQ(hex(objectOf(" ORG $1000\nS RTS\n END S\n", {"-k,2000"})), "00 00 01 10 00 39 FF 00 00 20 00 1A");
    // $FFFF is an address like any other: the NOP loads there, and END
    // $FFFF starts the program there.
    EXPECT_EQ(hex(objectOf(" ORG $FFFF\n NOP\n", {"-k"})), "00 00 01 FF FF 12 FF 00 00 FF FF 1A");
    EXPECT_EQ(hex(objectOf(" ORG $1000\n NOP\n END $FFFF\n", {"-k"})), "00 00 01 10 00 12 FF 00 00 FF FF 1A");
    // Without ORG the load address is 0, and so is the entry of an END
    // without operand.
    EXPECT_EQ(hex(objectOf(" NOP\n END\n", {"-k"})), "00 00 01 00 00 12 FF 00 00 00 00 1A");
    // Both follow the code when -y shortens the branch before them: BASE and
    // S are $104 in pass 1 and $103 from the first pass 1.5 on.
    EXPECT_EQ(hex(objectOf(" LBRA X\nX NOP\nBASE EQU *+$100\n ORG BASE\nS RTS\n END S\n", {"-k", "-y"})),
              "00 00 04 01 03 20 00 12 39 FF 00 00 01 03 1A");
}

// -k -r holds RMB's zeros back; those that a byte follows are written, so
// that every byte lands at its address whatever the format.
TEST(FbasicFrame, HeldBackZerosAreWrittenInEveryFormat)
{
    const std::string source = " ORG $1000\n FCB 1\n RMB 4\n FCB 2\n";
    const std::string tail = " ORG $1000\n FCB 1\n RMB 4\n"; // nothing after the RMB
    const OutputCase cases[] = {
        {source, {"-o"}, "test.o", bytes("00 0006 1000  01 00 00 00 00 02  FF 0000 1000 1A")},
        // The header alone at 0000 (08 + 06 + 10 = 1E: E1), then the 2 at
        // $1005: 0F + 10 + 01 + 02 + FF + 10 + 1A = 14B: B4.
        {source, {"-f"}, "test.s", "S10800000000061000E1\r\nS10F1000010000000002FF000010001AB4\r\nS9031000EC\r\n"},
        {source,
         {"-a"},
         "test.oa",
         "\tfcb $00,$00,$06,$10,$00\r\n\tfcb $01,$00,$00,$00,$00,$02,$ff,$00,$00,$10,$00,$1a\r\n"},
        // -q leaves its gap instead, and the length counts no zeros: 08 + 02
        // + 10 = 1A: E5; 04 + 10 + 01 = 15: EA; 0A + 10 + 05 + 02 + FF + 10 + 1A = 14A: B5.
        {source,
         {"-f", "-q"},
         "test.s",
         "S10800000000021000E5\r\nS104100001EA\r\nS10A100502FF000010001AB5\r\nS9031000EC\r\n"},
        // Zeros that fill a record: the next one starts at $1020, where the
        // rest of them go.  08 + 23 + 10 = 3B: C4; 23 + 10 = 33: CC;
        // 0C + 10 + 20 + 02 + FF + 10 + 1A = 167: 98.
        {" ORG $1000\n RZB 30\n RMB 4\n FCB 2\n",
         {"-f"},
         "test.s",
         "S10800000000231000C4\r\nS1231000" + repeat("00", 32) +
             "CC\r\nS10C1020000002FF000010001A98\r\nS9031000EC\r\n"},
        // Never written when no byte follows: 08 + 01 + 10 = 19: E6;
        // 0A + 10 + 01 + FF + 10 + 1A = 144: BB.
        {tail, {"-f"}, "test.s", "S10800000000011000E6\r\nS10A100001FF000010001ABB\r\nS9031000EC\r\n"},
        {tail, {"-a"}, "test.oa", "\tfcb $00,$00,$01,$10,$00\r\n\tfcb $01,$ff,$00,$00,$10,$00,$1a\r\n"},
    };
    for (const OutputCase& c : cases) {
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"-k", "-r"});
        Result r = assemble(c.source, options);
        SCOPED_TRACE(c.source + " " + c.options.back());
        EXPECT_EQ(r.errorLines(), "");
        EXPECT_EQ(r.file(c.file), c.content);
    }
}

// In fcb text a label with a colon and a copied statement mark their place:
// the zeros before them are written ahead of them, unless the statement
// writes no byte.  The header: length, and load address 0.
TEST(FbasicFrame, HeldBackZerosBeforeTextCopiedIntoFcbText)
{
    const std::string trailer = "\tfcb $ff,$00,$00,$00,$00,$1a\r\n";
    const struct {
        std::string source;
        std::string text;
    } cases[] = {
        {" FCB 1\n RMB 2\nL: FCB 2\n",
         "\tfcb $00,$00,$04,$00,$00,$01,$00,$00\r\nL: FCB 2\r\n\tfcb $02,$ff,$00,$00,$00,$00,$1a\r\n"},
        // A label alone: its place is after the zeros, so they are written.
        {" FCB 1\n RMB 2\nLAST:\n", "\tfcb $00,$00,$03,$00,$00,$01,$00,$00\r\nLAST:\r\n" + trailer},
        {" FCB 1\n RMB 2\n FCB EXT\n FCB 3\n",
         "\tfcb $00,$00,$05,$00,$00,$01,$00,$00\r\n FCB EXT\r\n\tfcb $03,$ff,$00,$00,$00,$00,$1a\r\n"},
        {" FCB 1\n RMB 2\nX EQU EXT\n", "\tfcb $00,$00,$01,$00,$00,$01\r\nX EQU EXT\r\n" + trailer},
        {" FCB 1\n RMB 2\n END EXT\n", "\tfcb $00,$00,$01,$00,$00,$01\r\n END EXT\r\n" + trailer},
    };
    for (const auto& c : cases) {
        Result r = assemble(c.source, {"-a", "-k", "-r"});
        SCOPED_TRACE(c.source);
        EXPECT_EQ(r.errorLines(), "");
        EXPECT_EQ(r.file("test.oa"), c.text);
    }
}

// The frame loads everything from one address: bytes before the first ORG
// would take the place of the code that ORG places.
TEST(FbasicFrame, CodeBeforeTheFirstOrgIsReported)
{
    const std::string source = " FCB 1,2,3\n ORG $100\nS NOP\n END S\n";
    const Message before = Message::CodeBeforeFirstOrg;
    struct Case {
        std::string source;
        std::vector<std::string> options;
        std::string object;
        Reports reports;
    } cases[] = {
        // Reported, and the frame still written as it was.
        {source, {"-k"}, "00 0004 0100  01 02 03 12  FF 0000 0100 1A", {{2, before}}},
        {source, {"-k200"}, "00 0004 0200  01 02 03 12  FF 0000 0100 1A", {{2, before}}},
        {source, {}, "01 02 03 12", {}},
        // ORG first, and a later ORG that fills.
        {" ORG $100\n FCB 1\n ORG $104\n FCB 2\n", {"-k"}, "00 0005 0100  01 00 00 00 02  FF 0000 0100 1A", {}},
        // Zeros held back before the ORG are not written: nothing comes
        // after them at their addresses.  Without -r they are bytes.
        {" RMB 3\n ORG $100\n NOP\n", {"-k", "-r"}, "00 0001 0100  12  FF 0000 0100 1A", {}},
        {" RMB 3\n ORG $100\n NOP\n", {"-k"}, "00 0004 0100  00 00 00 12  FF 0000 0100 1A", {{2, before}}},
        // In OS-9 mode ORG opens the data area and the code stays in place.
        {" FCB 1\n ORG 0\nA RMB 2\n FCB 2\n", {"-k", "-9"}, "00 0002 0000  01 02  FF 0000 0000 1A", {}},
    };
    for (const Case& c : cases) {
        Result r = assemble(c.source, c.options);
        SCOPED_TRACE(c.source + (c.options.empty() ? "" : " " + c.options[0]));
        EXPECT_EQ(hex(r.file("test.o")), hex(bytes(c.object)));
        EXPECT_EQ(r.errorLines(), errorsOf(c.reports));
        EXPECT_EQ(r.status, c.reports.empty() ? 0 : 1);
    }
    // Whatever the format.
    EXPECT_EQ(assemble(source, {"-f", "-k"}).errorLines(), errorsOf({{2, before}}));
}

// ---- -a: source lines copied into the object -----------------------------------

TEST(VerbatimLines, LabelWithColonIsCopiedBeforeItsBytes)
{
    Result r = assemble(" NOP\nLOOP: LDA #1\nX LDA #2\n", {"-a"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.file("test.oa"), "\tfcb $12\r\nLOOP: LDA #1\r\n\tfcb $86,$01,$86,$02\r\n");

    // Not a line that conditional assembly skips: the text would assemble
    // its NOP, which the source leaves out.  The line that closes the block
    // is read, as its label is defined.
    Result skipped = assemble(" IF 0\nSKIP: NOP\nEND: ENDIF\n FCB 1\n", {"-a"});
    EXPECT_EQ(skipped.file("test.oa"), "END: ENDIF\r\n\tfcb $01\r\n");
}

TEST(VerbatimLines, HeldZerosGoAheadOfALabelThatTakesTheirPlace)
{
    // -k -r holds RMB's zeros back; a copied label line that names its own
    // place takes them into the text ahead of it, an EQU without '*' does
    // not, so zeros that no byte follows are dropped as in the binary.
    const struct {
        std::string source;
        std::string text;
    } cases[] = {
        {" ORG $100\n FCB 1\n RMB 4\nG: EQU 19\n",
         "\tfcb $00,$00,$01,$01,$00\r\n\tfcb $01\r\nG: EQU 19\r\n\tfcb $ff,$00,$00,$01,$00,$1a\r\n"},
        // A '*' in a comment is not the operand's.
        {" ORG $100\n FCB 1\n RMB 4\nG: EQU 19 *\n",
         "\tfcb $00,$00,$01,$01,$00\r\n\tfcb $01\r\nG: EQU 19 *\r\n\tfcb $ff,$00,$00,$01,$00,$1a\r\n"},
        // G is the address after the zeros, so they stand before it.
        {" ORG $100\n FCB 1\n RMB 4\nG: EQU *\n",
         "\tfcb $00,$00,$05,$01,$00\r\n\tfcb $01,$00,$00,$00,$00\r\nG: EQU *\r\n"
         "\tfcb $ff,$00,$00,$01,$00,$1a\r\n"},
        {" ORG $100\n FCB 1\n RMB 4\nG:\n",
         "\tfcb $00,$00,$05,$01,$00\r\n\tfcb $01,$00,$00,$00,$00\r\nG:\r\n\tfcb $ff,$00,$00,$01,$00,$1a\r\n"},
        // A byte after the EQU releases them behind it.
        {" ORG $100\n FCB 1\n RMB 2\nG: EQU 19\n FCB 2\n",
         "\tfcb $00,$00,$04,$01,$00\r\n\tfcb $01\r\nG: EQU 19\r\n\tfcb $00,$00,$02,$ff,$00,$00,$01,$00,$1a\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        Result r = assemble(c.source, {"-k", "-r", "-a"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.file("test.oa"), c.text);
    }
}

TEST(VerbatimLines, StatementsNamingUndefinedLabelsAreCopiedInstead)
{
    Result r = assemble(" NOP\n LDX EXTERN\n NOP\nLOOP: RTS\n FDB LOOP\n", {"-a"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find(" : "), std::string::npos);
    // The copied LDX still takes its three bytes: LOOP is 5.
    EXPECT_EQ(r.file("test.oa"), "\tfcb $12\r\n LDX EXTERN\r\n\tfcb $12\r\nLOOP: RTS\r\n\tfcb $39,$00,$05\r\n");

    // A label defined further down is no reason to copy.
    EXPECT_EQ(assemble(" LDX LATER\nLATER NOP\n", {"-a"}).file("test.oa"), "\tfcb $be,$00,$03,$12\r\n");

    // Both copies on one line: for the colon, and for the undefined label.
    EXPECT_EQ(assemble("X: LDX EXTERN\n RTS\n", {"-a"}).file("test.oa"),
              "X: LDX EXTERN\r\nX: LDX EXTERN\r\n\tfcb $39\r\n");
}

TEST(VerbatimLines, CopiedLineWithoutLineEndGetsOne)
{
    Result copied = assemble(" NOP\n LDX EXTERN", {"-a"});
    EXPECT_EQ(copied.file("test.oa"), "\tfcb $12\r\n LDX EXTERN\r\n");
    EXPECT_EQ(copied.errorLines(), "");
    Result colon = assemble("LOOP: NOP", {"-a"});
    EXPECT_EQ(colon.file("test.oa"), "LOOP: NOP\r\n\tfcb $12\r\n");
    EXPECT_EQ(colon.errorLines(), errorLine("test.asm", 1, Message::ExtraCharacters));
}

TEST(VerbatimLines, CopiedStatementsStillDoWhatTheyDidInThePrePass)
{
    // Pass 2 lays the code out as the pre-pass did, whatever the copied
    // statement does to the addresses or the labels.
    const std::string fcb = " FCB EXTERN" + repeat(",0", 299);
    const struct {
        std::string source;
        std::string text;
    } cases[] = {
        // 300 bytes: L is 300.
        {fcb + "\nL NOP\n FDB L\n", fcb + "\r\n\tfcb $12,$01,$2c\r\n"},
        // X is 0 in the pre-pass, so LDA X is direct there and here, and FWD is $1005.
        {" ORG $1000\n LDX #FWD\nX EQU EXT\n LDA X\nFWD RTS\n",
         "\tfcb $8e,$10,$05\r\nX EQU EXT\r\n\tfcb $96,$00,$39\r\n"},
        // The source ends at the copied END.
        {" NOP\n END EXT\n FCB 1,2,3\n", "\tfcb $12\r\n END EXT\r\n"},
        // The size depends on FWD, which is 3 in pass 1 and 6 after: the RMB
        // keeps the pre-pass's 3 bytes, and FWD stays 6.
        {" LDX #FWD\n RMB EXT+FWD\nFWD NOP\n FDB FWD\n", "\tfcb $8e,$00,$06\r\n RMB EXT+FWD\r\n\tfcb $12,$00,$06\r\n"},
        // The direct page of the pre-pass ($20) stays, though E has moved.
        {" ORG $2000\n SETDP ((E-$2000)&1)*$20+UNDEF\n LDA $2000\nE NOP\n",
         " SETDP ((E-$2000)&1)*$20+UNDEF\r\n\tfcb $96,$00,$12\r\n"},
        // So does the data counter of a section: V is $18.
        {" ORG $2000\nS NOP\n CSECT\nA RMB (E-S)*8+UNDEF\nV RMB 1\n ENDSECT\n LDA V,X\nE RTS\n",
         "\tfcb $12\r\nA RMB (E-S)*8+UNDEF\r\n\tfcb $a6,$88,$18,$39\r\n"},
        // What follows a copied operand is not checked: the text is copied.
        {"L: LDA_I EXT\n", "L: LDA_I EXT\r\nL: LDA  #EXT\r\n"},
        {" FCB EXT)\n NOP\n", " FCB EXT)\r\n\tfcb $12\r\n"},
    };
    for (const auto& c : cases) {
        Result r = assemble(c.source, {"-a"});
        SCOPED_TRACE(c.source.substr(0, 40));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.errorLines(), "");
        EXPECT_EQ(r.file("test.oa"), c.text);
    }
    EXPECT_NE(assemble(" NOP\n END EXT\n FCB 1,2,3\n", {"-a"}).err.find(totals("$0001(1)", 0)), std::string::npos);
    EXPECT_NE(assemble(" LDX #FWD\n RMB EXT+FWD\nFWD NOP\n FDB FWD\n", {"-a"}).err.find(totals("$0009(9)", 0)),
              std::string::npos);
}

TEST(VerbatimLines, CopiedDataStatementIsListedAsOneLine)
{
    // Its items would need a continuation line, but none is emitted here.
    Result r = assemble("\tORG $100\n\tFCB 1,2,3,4,5,6,UNDEF\nL\tNOP\n", {"-l", "-a"});
    EXPECT_EQ(listingText(r), listed(1, "0100", "", "\tORG $100") + listed(2, "0100", "", "\tFCB 1,2,3,4,5,6,UNDEF") +
                                  listed(3, "0107", "12", "L\tNOP"));
}

TEST(VerbatimLines, MoreThan500StatementsToCopy)
{
    Result r = assemble(repeat(" FCB EXTERN\n", 502), {"-a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.file("test.oa"), repeat(" FCB EXTERN\r\n", 500) + "\tfcb $00,$00\r\n");
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 501, Message::TooManyVerbatimLines) +
                                  errorLine("test.asm", 502, Message::TooManyVerbatimLines));

    // Exactly 500: all copied, nothing reported.
    Result full = assemble(repeat(" FCB EXTERN\n", 500), {"-a"});
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(full.file("test.oa"), repeat(" FCB EXTERN\r\n", 500));
}

} // namespace
} // namespace as6x09::test
