// OS-9 modules: the system call, the module header with its parity, the
// module CRC appended by EMOD, several modules in one source, and -9.
#include "support/memory_host.hpp"
#include "support/module_crc.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace as6x09::test {
namespace {

// The size is big-endian in bytes 2 and 3, so the string needs at least four bytes. The casts keep
// a byte of $80 or more from going negative: 00 13 gives 19.
unsigned moduleSize(const std::string& module)
{
    return static_cast<unsigned char>(module[2]) * 256u + static_cast<unsigned char>(module[3]);
}

// Puts the expected character into the blank between the two quotes of a message. The search
// yields the index of the first quote, so the blank is one further on. A message without that
// pattern comes back unchanged.
std::string withExpected(const std::string& message, char ch)
{
    std::string m = message;
    std::size_t gap = m.find("' '");
    if (gap != std::string::npos)
        m[gap + 1] = ch;
    return m;
}

// One listing line: the prefix columns 0 to 23, then the source text (none
// on a continuation line).
std::string listed(const std::string& prefix, const std::string& text = "")
{
    return prefix + std::string(24 - prefix.size(), ' ') + text + "\r\n";
}

// Offsets worth knowing when the expected bytes change: the 13-byte header ends at $000C, the name
// takes $000D and $000E, RTS is at $000F, and the three CRC bytes start at $0010. EOM is therefore
// $0013, the size in the header, and counts the CRC.
const char* const WorkedExample = " MOD EOM,MNAME,$11,$81,START,$100\n"
                                  "MNAME FCS /Ab/\n"
                                  "START RTS\n"
                                  " EMOD\n"
                                  "EOM EQU *\n";

// Checks the same object twice over: against literal bytes, and against the parity and CRC rules
// computed by the helpers. Parity by hand: 87 CD 00 13 00 0D 11 81 XOR to C4, and C4 ^ FF is the
// 3B at offset 8.
TEST(Os9Module, WorkedExampleBytes)
{
    Result r = assemble(WorkedExample);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errorLines(), "");
    const std::string& object = r.file("test.o");
    EXPECT_EQ(hex(object), hex(bytes("87 CD 00 13 00 0D 11 81 3B 00 0F 01 00 41 E2 39 76 1C A8")));
    EXPECT_EQ(headerXor(object), 0xFFu);
    EXPECT_EQ(crc24(object), GoodModuleResidue);
    // The last three bytes must be the CRC of the 16 before them, so the CRC does not cover
    // itself.
    EXPECT_EQ(hex(object.substr(16)), hex(storedCrc(object.substr(0, 16))));
}

// The 13 header bytes of MOD spread over three listing lines of 4, 4 and 5 bytes, and only the
// first of them carries the line number and source text. The name ends in E2 because FCS sets the
// top bit of its last character, $62.
TEST(Os9Module, WorkedExampleListing)
{
    Result r = assemble(WorkedExample, {"-ltest.lst"});
    EXPECT_EQ(r.file("test.lst"), listed("1    0000 87CD 0013", " MOD EOM,MNAME,$11,$81,START,$100") +
                                      listed("     0004 000D 11 81") + listed("     0008 3B 000F 0100") +
                                      listed("2    000D 41 E2", "MNAME FCS /Ab/") +
                                      listed("3    000F 39", "START RTS") + listed("4    0010 76 1C A8", " EMOD") +
                                      listed("5    0013", "EOM EQU *") + "\r\n    Total Errors 0\r\n");
}

// Every module that the assembler builds passes the CRC check and the header
// parity check, whichever way its bytes were emitted.
TEST(Os9Module, EveryModuleHasParityAndCrc)
{
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* source;
        std::size_t leading;  // object bytes before the first module
        std::size_t trailing; // object bytes after the last module
        int modules;
    };
    // The leading and trailing counts must match what the source and options put around the
    // modules: three FCB bytes in the -9 case, and 5 bytes before and 6 after for the frame.
    const Case cases[] = {
        {"worked example", {}, WorkedExample, 0, 0, 1},
        {"four operands, body longer than one record",
         {},
         " MOD EOM,NAME,$21,$01\n"
         "NAME FCS /Long/\n"
         " FCC /0123456789012345678901234567890123456789/\n"
         " RTS\n"
         " EMOD\n"
         "EOM EQU *\n",
         0,
         0,
         1},
        {"every way of emitting",
         {},
         " MOD EOM,NAME,$11,$81,ENTRY,$40\n"
         "NAME FCS /Emit/\n"
         "ENTRY LDQ #$12345678\n"
         " LDA 5,X\n"
         " LDY $1234\n"
         " NEGQ\n"
         " ADDQ #1\n"
         " ORD 10,Y\n"
         " FDB $BEEF,ENTRY\n"
         " FCB 1,2,3\n"
         " RZB 3\n"
         " FILL $5A,40\n"
         " FCN /Fn/\n"
         " TFR X,Y\n"
         " PSHS A,B,X\n"
         " LBRA ENTRY\n"
         " BRA ENTRY\n"
         " OS9 $06\n"
         " EMOD\n"
         "EOM EQU *\n",
         0,
         0,
         1},
        {"two modules in one source",
         {},
         " MOD EOM1,NAME1,$11,$81,GO1,$10\n"
         "NAME1 FCS /One/\n"
         "GO1 LDA #1\n"
         " RTS\n"
         " EMOD\n"
         "EOM1 EQU *\n"
         " MOD EOM2,NAME2,$21,$81\n"
         "NAME2 FCS /Second/\n"
         " FCB 9,8,7,6,5\n"
         " EMOD\n"
         "EOM2 EQU *\n",
         0,
         0,
         2},
        {"-9 with a data area and bytes before the module",
         {"-9"},
         " FCB 1,2,3\n"
         " ORG 0\n"
         "count rmb 2\n"
         "buf rmb 10\n"
         "dsize equ .\n"
         " mod eom,name,$11,$81,entry,dsize\n"
         "name fcs /Tool/\n"
         "entry ldd COUNT,u\n"
         " leax BUF,u\n"
         " os9 $8A\n"
         " emod\n"
         "eom equ *\n",
         3,
         0,
         1},
        {"inside the F-BASIC frame", {"-o", "-k"}, WorkedExample, 5, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = assemble(c.source, c.options);
        EXPECT_EQ(r.errorLines(), "");
        const std::string& object = r.file("test.o");
        // Must hold before the subtraction below, which is unsigned and would wrap round on a
        // short object.
        ASSERT_GE(object.size(), c.leading + c.trailing);
        std::string rest = object.substr(c.leading, object.size() - c.leading - c.trailing);
        for (int m = 0; m < c.modules; ++m) {
            SCOPED_TRACE("module " + std::to_string(m + 1));
            // Nine bytes reach through the parity byte, so the size field can be read.
            ASSERT_GE(rest.size(), 9u);
            unsigned size = moduleSize(rest);
            // Without this check substr would quietly return a shorter module when the header
            // claims more bytes than are left.
            ASSERT_GE(rest.size(), size);
            std::string module = rest.substr(0, size);
            EXPECT_EQ(headerXor(module), 0xFFu);
            EXPECT_EQ(crc24(module), GoodModuleResidue) << hex(module);
            // The next module is found only through the size in this one's header, so a wrong size
            // also upsets the checks that follow.
            rest = rest.substr(size);
        }
        // Nothing may be left over: the header sizes and the two counts together account for the
        // whole object.
        EXPECT_EQ(rest, "");
    }
}

// Four operands make a 9-byte header and six a 13-byte one. The last two words come after the
// parity byte and do not enter it. For the first case 87 CD 12 34 56 78 9A BC XOR to 64, which
// gives the parity 9B.
TEST(Os9Module, HeaderFieldsAndParity)
{
    struct Case {
        const char* operands;
        const char* header;
    };
    const Case cases[] = {
        {"$1234,$5678,$9A,$BC", "87 CD 12 34 56 78 9A BC 9B"},
        // Type and attributes keep their low 8 bits, without a report.
        {"0,0,$1FF,-1", "87 CD 00 00 00 00 FF FF B5"},
        {"$13,$0D,$11,$81,$0F,$100", "87 CD 00 13 00 0D 11 81 3B 00 0F 01 00"},
        {"$FFFF,$8000,$C1,$80,$1234,$5678", "87 CD FF FF 80 00 C1 80 74 12 34 56 78"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operands);
        Result r = assemble(std::string(" MOD ") + c.operands + "\n");
        EXPECT_EQ(r.errorLines(), "");
        const std::string& object = r.file("test.o");
        EXPECT_EQ(hex(object), hex(bytes(c.header)));
        EXPECT_EQ(headerXor(object), 0xFFu);
    }
}

TEST(Os9Module, FiveOperandsReportTheMissingSixth)
{
    Result r = assemble(" MOD $20,$0D,$11,$81,$0F\n NOP\n");
    EXPECT_EQ(r.status, 1);
    // One missing operand causes two reports, in this order: first the absent comma, then the
    // expression that cannot be read in its place.
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, withExpected(sjis(Message::ExpectedCharacter), ',')) +
                                  errorLine("test.asm", 1, Message::BadCharacterInExpression));
    // Thirteen header bytes with a storage size of 0, then the NOP.
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("87 CD 00 20 00 0D 11 81 08 00 0F 00 00 12")));
}

// MOD writes out what was collected before it under its own address and
// assembles the module from address 0; a second MOD does the same.
TEST(Os9Module, ModFlushesAndRestartsAtZero)
{
    const char* source = " RZB 34\n"
                         " LDA #$41\n"
                         " MOD EOM1,NAME1,$11,$81\n"
                         "NAME1 FCS /M/\n"
                         " EMOD\n"
                         "EOM1 EQU *\n"
                         " MOD EOM2,NAME2,$12,$82\n"
                         "NAME2 FCS /N/\n"
                         " EMOD\n"
                         "EOM2 EQU *\n";
    // Each module is 13 bytes ($0D): nine of header, one of name and three of CRC. The name sits
    // at offset 9, and its single character has the top bit set, so M ($4D) becomes CD. Index 8 is
    // overwritten by the parity computed below.
    std::string body1 = bytes("87 CD 00 0D 00 09 11 81") + "\x8B" + "\xCD";
    std::string body2 = bytes("87 CD 00 0D 00 09 12 82") + "\x8B" + "\xCE";
    // The parity bytes: 0xFF ^ 87 ^ CD ^ 00 ^ 0D ^ 00 ^ 09 ^ type ^ attributes.
    body1[8] = static_cast<char>(0xFF ^ 0x87 ^ 0xCD ^ 0x0D ^ 0x09 ^ 0x11 ^ 0x81);
    // Both parities come out as 21, since 11 ^ 81 and 12 ^ 82 are both 90. The CRCs are taken only
    // after this, because they cover the parity byte.
    body2[8] = static_cast<char>(0xFF ^ 0x87 ^ 0xCD ^ 0x0D ^ 0x09 ^ 0x12 ^ 0x82);
    std::string module1 = body1 + storedCrc(body1);
    std::string module2 = body2 + storedCrc(body2);

    Result binary = assemble(source);
    EXPECT_EQ(binary.errorLines(), "");
    // The binary object holds no addresses, so the restart at 0 cannot be seen here; the S-records
    // below show it.
    EXPECT_EQ(hex(binary.file("test.o")), hex(std::string(34, '\0') + bytes("86 41") + module1 + module2));

    Result s = assemble(source, {"-f"});
    EXPECT_EQ(s.errorLines(), "");
    // Each S1 record, checked and taken apart.
    std::vector<std::pair<unsigned, std::string>> records;
    const std::string& text = s.file("test.s");
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(at, end - at);
        // Steps past the line end before the line is examined, so that at the S9 record this
        // position can be compared with the end of the text.
        at = end + 2;
        if (line.compare(0, 2, "S9") == 0) {
            EXPECT_EQ(line, "S903FFFFFE");
            EXPECT_EQ(at, text.size());
            break;
        }
        ASSERT_EQ(line.compare(0, 2, "S1"), 0) << line;
        std::string raw = bytes(line.substr(2));
        // The count byte covers all that follows it: two address bytes, the data and the checksum.
        ASSERT_EQ(static_cast<unsigned char>(raw[0]), raw.size() - 1) << line;
        unsigned sum = 0;
        for (unsigned char c : raw)
            sum += c;
        // The checksum is the complement of the sum of the other bytes, so adding it in must leave
        // FF in the low byte.
        EXPECT_EQ(sum & 0xFF, 0xFFu) << line;
        unsigned address = static_cast<unsigned char>(raw[1]) * 256u + static_cast<unsigned char>(raw[2]);
        // Keeps the data alone: three bytes are dropped in front (count and address) and the
        // checksum behind, four in all.
        records.emplace_back(address, raw.substr(3, raw.size() - 4));
    }
    // The 36 bytes before the first MOD fill one record of 32 and leave 4 for a second at $0020.
    // Each module then has its own record at address 0.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].first, 0x0000u);
    EXPECT_EQ(hex(records[0].second), hex(std::string(32, '\0')));
    EXPECT_EQ(records[1].first, 0x0020u);
    EXPECT_EQ(hex(records[1].second), hex(bytes("00 00 86 41")));
    EXPECT_EQ(records[2].first, 0x0000u);
    EXPECT_EQ(hex(records[2].second), hex(module1));
    EXPECT_EQ(records[3].first, 0x0000u);
    EXPECT_EQ(hex(records[3].second), hex(module2));
}

// EMOD keeps its own bytes out of the CRC, leaves OS-9 mode on and does not
// reset the accumulator: a second EMOD covers everything since the MOD but
// the first EMOD's bytes.
TEST(Os9Module, SecondEmodContinuesTheCrc)
{
    // EOM comes after the second EMOD, so the size is 17 ($11): 10 bytes of header and name, 3 of
    // CRC, the RTS and 3 more of CRC.
    Result r = assemble(" MOD EOM,NAME,$11,$81\nNAME FCS /A/\n EMOD\n RTS\n EMOD\nEOM EQU *\n");
    EXPECT_EQ(r.errorLines(), "");
    const std::string& object = r.file("test.o");
    ASSERT_EQ(object.size(), 17u);
    std::string header = object.substr(0, 10);
    EXPECT_EQ(hex(header), hex(bytes("87 CD 00 11 00 09 11 81 3D C1")));
    EXPECT_EQ(hex(object.substr(10, 3)), hex(storedCrc(header)));
    EXPECT_EQ(object[13], '\x39');
    // The second CRC runs over the header, name and RTS as if they were adjacent, skipping bytes
    // 10 to 12.
    EXPECT_EQ(hex(object.substr(14)), hex(storedCrc(header + "\x39")));
}

// The F-BASIC frame reaches the object without being emitted and stays out
// of the CRC; the zeros that -r holds back are module bytes, written late,
// and enter it as if written at once.
TEST(Os9Module, HeldBackZerosEnterTheCrc)
{
    // The RTS after the RMB matters: it is the byte that follows the held-back zeros and makes
    // them part of the output. The size is 9 + 1 + 2 + 1 + 3 = 16 ($10).
    const std::string source = " MOD EOM,NAME,$11,$81\nNAME FCS /A/\n RMB 2\n RTS\n EMOD\nEOM EQU *\n";
    std::string header = bytes("87 CD 00 10 00 09 11 81 3C C1");
    std::string body = header + bytes("00 00 39");
    Result r = assemble(source, {"-o", "-k", "-r"});
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(hex(r.file("test.o")),
              hex(bytes("00 00 10 00 00") + body + storedCrc(body) + bytes("FF 00 00 00 00 1A")));
    // The module is the one written without -r.
    EXPECT_EQ(hex(assemble(source, {"-o", "-k"}).file("test.o")), hex(r.file("test.o")));
}

// The RMBs only advance the data counter and put nothing in the object, so a is 0, B is 2 and
// SIZE, read from the counter, is 3. The FCB names them in the other case, which must find the
// same labels.
TEST(Os9Module, NineModeOrgOpensTheDataArea)
{
    Result r = assemble(" ORG 0\na RMB 2\nB RMB 1\nSIZE EQU .\n FCB A,b,size\n", {"-9"});
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("00 02 03")));
}

// The code may be -128 to 255. Outside that it is reported, yet its low byte is still emitted, so
// the length stays at three bytes: $100 leaves 00 and -129 leaves 7F.
TEST(Os9Call, FunctionCode)
{
    struct Case {
        const char* operand;
        const char* object;
        bool outOfRange;
    };
    const Case cases[] = {
        {"$06", "10 3F 06", false}, {"255", "10 3F FF", false}, {"-128", "10 3F 80", false},
        {"$100", "10 3F 00", true}, {"-129", "10 3F 7F", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        Result r = assemble(std::string(" OS9 ") + c.operand + "\n");
        EXPECT_EQ(hex(r.file("test.o")), hex(bytes(c.object)));
        EXPECT_EQ(r.errorLines(), c.outOfRange ? errorLine("test.asm", 1, Message::ByteOutOfRange) : "");
    }
}

// The two opcode bytes are listed as one group, with the function code set apart as an operand.
TEST(Os9Call, Listing)
{
    Result r = assemble(" OS9 $06\n", {"-ltest.lst"});
    EXPECT_EQ(r.file("test.lst"), listed("1    0000 103F 06", " OS9 $06") + "\r\n    Total Errors 0\r\n");
}

} // namespace
} // namespace as6x09::test
