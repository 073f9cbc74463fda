// The inherent instructions: prefix and opcode of every one, where the
// listing shows them, and the 6309-only ones in 6809 mode.
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

namespace as6x09::test {
namespace {

// Runs each inherent mnemonic through the assembler as a one-line source and compares the object
// file with a table row. The same table serves two passes: with default options every row must
// assemble without error, and under -8 the rows flagged as 6309-only must also produce a report.
// The remaining tests use short hand-written sources for what the table cannot show: listing
// columns, text after the mnemonic and label addresses.
struct Inherent {
    const char* mnemonic;
    // Compared as text with the output of hex(), so the form matters: uppercase digit pairs with
    // one blank between bytes, as in "10 3F".
    const char* bytes;
    // Read only by the -8 test, where it selects the expected error line and exit status.
    bool only6309;
};

const Inherent Instructions[] = {
    {"ABX", "3A", false},     {"ASLA", "48", false},    {"ASLB", "58", false},    {"ASRA", "47", false},
    {"ASRB", "57", false},    {"CLRA", "4F", false},    {"CLRB", "5F", false},    {"COMA", "43", false},
    {"COMB", "53", false},    {"DAA", "19", false},     {"DECA", "4A", false},    {"DECB", "5A", false},
    {"INCA", "4C", false},    {"INCB", "5C", false},    {"LSLA", "48", false},    {"LSLB", "58", false},
    {"LSRA", "44", false},    {"LSRB", "54", false},    {"MUL", "3D", false},     {"NEGA", "40", false},
    {"NEGB", "50", false},    {"NOP", "12", false},     {"ROLA", "49", false},    {"ROLB", "59", false},
    {"RORA", "46", false},    {"RORB", "56", false},    {"RTI", "3B", false},     {"RTS", "39", false},
    {"SEX", "1D", false},     {"SWI", "3F", false},     {"SWI2", "10 3F", false}, {"SWI3", "11 3F", false},
    {"SYNC", "13", false},    {"TSTA", "4D", false},    {"TSTB", "5D", false},    {"CLRW", "10 5F", true},
    {"COMW", "10 53", true},  {"DECW", "10 5A", true},  {"INCW", "10 5C", true},  {"LSRW", "10 54", true},
    {"PSHSW", "10 38", true}, {"PSHUW", "10 3A", true}, {"PULSW", "10 39", true}, {"PULUW", "10 3B", true},
    {"ROLW", "10 59", true},  {"RORW", "10 56", true},  {"SEXW", "14", true},     {"TSTW", "10 5D", true},
    {"CLRE", "11 4F", true},  {"COME", "11 43", true},  {"DECE", "11 4A", true},  {"INCE", "11 4C", true},
    {"TSTE", "11 4D", true},  {"CLRF", "11 5F", true},  {"COMF", "11 53", true},  {"DECF", "11 5A", true},
    {"INCF", "11 5C", true},  {"TSTF", "11 5D", true},
};

TEST(Inherent, EveryInstructionsBytes)
{
    // Both table loops would still pass if a row were lost; the fixed count catches that. Change
    // it together with the table.
    EXPECT_EQ(std::size(Instructions), 58u);
    for (const Inherent& i : Instructions) {
        // The leading blank keeps the mnemonic out of the label field, which starts in the first
        // column.
        Result r = assemble(std::string(" ") + i.mnemonic + "\n");
        SCOPED_TRACE(i.mnemonic);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(hex(r.file("test.o")), i.bytes);
    }
}

TEST(Inherent, In6809ModeThe6309OnesAreReportedAndStillAssembled)
{
    for (const Inherent& i : Instructions) {
        Result r = assemble(std::string(" ") + i.mnemonic + "\n", {"-8"});
        SCOPED_TRACE(i.mnemonic);
        EXPECT_EQ(hex(r.file("test.o")), i.bytes);
        EXPECT_EQ(r.errorLines(), i.only6309 ? errorLine("test.asm", 1, Message::Only6309Instruction) : "");
        EXPECT_EQ(r.status, i.only6309 ? 1 : 0);
    }
}

TEST(Inherent, ListingColumns)
{
    // Unprefixed: the opcode at column 10; prefixed: the prefix at 10, the opcode at 12.
    Result r = assemble(" NOP\n SWI2\n SEXW\n tstf\n", {"-l"});
    // Two code digits plus 12 blanks, or four plus 10, both fill 14 columns, so the source text
    // starts at the same place on each line.
    EXPECT_EQ(r.out, "1    0000 12" + std::string(12, ' ') + " NOP\r\n" + "2    0001 103F" + std::string(10, ' ') +
                         " SWI2\r\n" + "3    0003 14" + std::string(12, ' ') + " SEXW\r\n" + "4    0004 115D" +
                         std::string(10, ' ') + " tstf\r\n" + "\r\n    Total Errors 0\r\n");
}

// A blank after the mnemonic ends what is read. A character touching it, as in "NOP#1", is
// reported, yet the opcode is still written.
TEST(Inherent, TheOperandFieldIsNotRead)
{
    struct Case {
        const char* source;
        const char* object;
        bool reported;
    } cases[] = {
        {" NOP #1\n", "12", false},
        {" NOP ,X+ anything\n", "12", false},
        {" SWI3\t; comment\n", "11 3F", false},
        {" CLRE \x82\xA0\n", "11 4F", false},
        {" NOP;comment\n", "12", true},
        {" NOP#1\n", "12", true},
        {" RTS,\n", "39", true},
        {" RTS(\n", "39", true},
    };
    for (const Case& c : cases) {
        Result r = assemble(c.source);
        SCOPED_TRACE(c.source);
        EXPECT_EQ(r.errorLines(), c.reported ? errorLine("test.asm", 1, Message::ExtraCharacters) : "");
        EXPECT_EQ(hex(r.file("test.o")), c.object);
    }
}

// SWI2 takes 0000 and 0001, so A is 2; NOP and the two bytes of CLRF put B at 5.
TEST(Inherent, AddressesAdvanceByTheInstructionSize)
{
    // Labels after prefixed and unprefixed instructions.
    EXPECT_EQ(hex(objectOf(" SWI2\nA NOP\n CLRF\nB RTS\n FDB A,B\n")), "10 3F 12 11 5F 39 00 02 00 05");
}

} // namespace
} // namespace as6x09::test
