// Generated programs: each is assembled under every option set it is meant
// for, and all its outputs are read back and checked against what the
// program means and against each other (support/program_checks.hpp).
//
// The generator leaves out the constructs of the known faults still open
// (support/known_faults.hpp); when a mend lands and its fault leaves
// OpenFaults, these seeds exercise its constructs too.
#include "support/output_decoders.hpp"
#include "support/program_checks.hpp"

#include <gtest/gtest.h>

namespace as6x09::test {
namespace {

constexpr unsigned Seeds = 300;
constexpr unsigned SeedsPerGroup = 30;

std::string describe(unsigned seed, const Program& p, const ProgramVerdict& v)
{
    std::string text = "seed " + std::to_string(seed) + " (as6x09_progcheck --show " + std::to_string(seed) + ")\n";
    for (const std::string& f : v.failures)
        text += "  " + f + "\n";
    return text + p.source;
}

class GeneratedPrograms : public ::testing::TestWithParam<unsigned> {};

TEST_P(GeneratedPrograms, AssembleAsTheyMean)
{
    for (unsigned seed = GetParam(); seed < GetParam() + SeedsPerGroup; ++seed) {
        Program p = generate(seed);
        ProgramVerdict v = checkProgram(p);
        EXPECT_TRUE(v.ok()) << describe(seed, p, v);
        // A program the assembler may reject for a phase error is checked
        // no further once it is.
        if (!p.mayBeRejected) {
            EXPECT_GE(v.runs, 3) << "seed " << seed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedPrograms, ::testing::Range(1u, Seeds + 1, SeedsPerGroup),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "From" + std::to_string(info.param);
                         });

// The checks must see a source that says something else than the program
// they were given: one more byte before END shows in every output.
TEST(GeneratedProgramChecks, SeeASourceThatSaysMore)
{
    unsigned seed = 1;
    while (generate(seed).backwardOrg || !generate(seed).externals.empty() || generate(seed).codeBeforeOrg)
        ++seed; // a program that every format assembles
    Program p = generate(seed);
    std::size_t end = p.source.rfind("        END");
    ASSERT_NE(end, std::string::npos);
    p.source.insert(end, "        FCB   $5A\n");
    ProgramVerdict v = checkProgram(p);
    auto mentions = [&](const std::string& run, const std::string& what) {
        for (const std::string& f : v.failures)
            if (f.rfind("[" + run + "]", 0) == 0 && f.find(what) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(mentions("-o -ltest.lst -s", "binary:"));
    EXPECT_TRUE(mentions("-o -ltest.lst -s", "listing line"));
    EXPECT_TRUE(mentions("-f", "S-records hold"));
    EXPECT_TRUE(mentions("-a -ltest.lst -s", "fcb text"));
    EXPECT_TRUE(mentions("-k -o", "the frame's data"));
}

// The same seed and settings give the same program.
TEST(GeneratedProgramChecks, SeedsAreRepeatable)
{
    EXPECT_EQ(generate(42).source, generate(42).source);
    EXPECT_NE(generate(42).source, generate(43).source);
}

// The readers refuse what does not have the documented form, so that an
// output the checks cannot read fails them.
TEST(OutputDecoders, SRecordsAreReadStrictly)
{
    SRecordFile good = decodeSRecords("S1061000864139E9\r\nS9031000EC\r\n");
    ASSERT_EQ(good.error, "");
    ASSERT_EQ(good.records.size(), 1u);
    EXPECT_EQ(good.records[0].address, 0x1000u);
    EXPECT_EQ(good.records[0].data, "\x86\x41\x39");
    EXPECT_EQ(good.entry, 0x1000u);
    const char* const bad[] = {
        "S1061000864139E8\r\nS9031000EC\r\n", // checksum
        "S1071000864139E9\r\nS9031000EC\r\n", // length
        "S1061000864139e9\r\nS9031000EC\r\n", // lower case
        "S1061000864139E9\r\n",               // no end record
        "S1061000864139E9\nS9031000EC\n",     // line feeds alone
        "S9031000EC\r\nS1061000864139E9\r\n", // a record after the end
    };
    for (const char* text : bad)
        EXPECT_NE(decodeSRecords(text).error, "") << text;
    AddressImage image;
    std::string why;
    EXPECT_FALSE(image.place(0xFFFE, "\x01\x02\x03", &why));
    EXPECT_NE(why.find("past $FFFF"), std::string::npos);
}

TEST(OutputDecoders, ListingColumnsAndSymbolTable)
{
    // Lines of the README's tour (a continuation line keeps its 24 columns),
    // a shortened branch, and a symbol table.
    std::string text = "8    1000 8E   1014     START:  LDX     #MESSAGE\r\n"
                       "19   1014 48 45 4C 4C   MESSAGE FCC     /HELLO, WORLD/\r\n"
                       "     1018 4F 2C 20 57   \r\n"
                       "3   <1002 20   78        LBRA T2\r\n"
                       "7   <000A+20   00        LBRA x\r\n"
                       "\r\n"
                       "        MESSAGE   19 1014           START    8 1000 \r\n"
                       "\r\n"
                       "    Total Errors 0\r\n";
    ParsedListing l = parseListing(text);
    ASSERT_EQ(l.error, "");
    ASSERT_EQ(l.lines.size(), 5u);
    EXPECT_EQ(l.lines[0].number, 8);
    EXPECT_EQ(l.lines[0].address, 0x1000u);
    EXPECT_EQ(l.lines[0].code, "\x8E\x10\x14");
    EXPECT_EQ(l.lines[0].text, "START:  LDX     #MESSAGE");
    EXPECT_EQ(l.lines[2].kind, ListingLine::Kind::Continuation);
    EXPECT_EQ(l.lines[2].address, 0x1018u);
    EXPECT_TRUE(l.lines[3].shortened);
    EXPECT_EQ(l.lines[3].number, 3);
    EXPECT_FALSE(l.lines[3].expanded);
    // A line of a macro expansion: '+' after the address.
    EXPECT_TRUE(l.lines[4].expanded);
    EXPECT_TRUE(l.lines[4].shortened);
    EXPECT_EQ(l.lines[4].address, 0x000Au);
    ASSERT_EQ(l.symbols.size(), 2u);
    EXPECT_EQ(l.symbols[1].name, "START");
    EXPECT_EQ(l.symbols[1].line, 8);
    EXPECT_EQ(l.symbols[1].value, 0x1000u);
    EXPECT_EQ(l.totalErrors, 0);
    // A code field with an odd number of digits is no listing line.
    EXPECT_NE(parseListing("1    0000 8E 1         LDX #1\r\n").error, "");
    // The mark belongs to statements, never to a continuation line.
    EXPECT_NE(parseListing("     1018+4F 2C 20 57   \r\n").error, "");
}

TEST(OutputDecoders, FcbTextWithCopiedLines)
{
    // An FCB naming a label defined nowhere is copied as it stands, and so
    // begins with "\tfcb " like the lines of bytes.
    FcbText t = decodeFcbText("\tfcb $86,$41\r\n"
                              "\tfcb EXTERN,$1000\r\n"
                              "START: NOP\r\n"
                              "\tfcb $12\r\n");
    ASSERT_EQ(t.error, "");
    ASSERT_EQ(t.items.size(), 4u);
    EXPECT_FALSE(t.items[0].copied);
    EXPECT_TRUE(t.items[1].copied);
    EXPECT_EQ(t.items[1].text, "\tfcb EXTERN,$1000");
    EXPECT_TRUE(t.items[2].copied);
    EXPECT_EQ(fcbBytes(t), "\x86\x41\x12");
}

} // namespace
} // namespace as6x09::test
