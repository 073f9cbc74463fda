// The object formats on the smallest program of each kind.
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

namespace as6x09::test {
namespace {

const char* const Program = " ORG $1000\n LDA #$41\n RTS\n END\n";

TEST(ObjectFormats, SRecordsWithEndRecord)
{
    Result r = assemble(Program, {"-f"});
    EXPECT_EQ(r.status, 0);
    // Count 06 covers address, data and checksum; the bytes sum to $116, and the complement of $16
    // is E9.
    EXPECT_EQ(r.file("test.s"), "S1061000864139E9\r\nS9031000EC\r\n");
}

TEST(ObjectFormats, FbasicFrameAroundBinary)
{
    Result r = assemble(Program, {"-o", "-k"});
    // The header holds length 3 and load address $1000; the trailer after FF repeats $1000 as the
    // entry.
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("00 00 03 10 00 86 41 39 FF 00 00 10 00 1A")));
}

TEST(ObjectFormats, FcbText)
{
    Result r = assemble(Program, {"-a"});
    EXPECT_EQ(r.file("test.oa"), "\tfcb $86,$41,$39\r\n");
}

TEST(ObjectFormats, Os9ModuleWorkedExample)
{
    std::string source = " MOD EOM,MNAME,$11,$81,START,$100\nMNAME FCS /Ab/\nSTART RTS\n EMOD\nEOM EQU *\n";
    // Byte 3B complements the XOR of the eight before it. FCS sets bit 7 of the last character, so
    // b becomes E2. EOM follows EMOD, so size $13 includes the three CRC bytes.
    EXPECT_EQ(hex(objectOf(source)), hex(bytes("87 CD 00 13 00 0D 11 81 3B 00 0F 01 00 41 E2 39 76 1C A8")));
}

} // namespace
} // namespace as6x09::test
