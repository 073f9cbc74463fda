// Inputs the fuzzer found to misbehave, reduced to their core, each with the
// outcome the assembler must give.
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

namespace as6x09::test {
namespace {

struct Finding {
    const char* name;
    std::string source;               // test.asm
    std::vector<std::string> options; // -o is added when no format is named
    int status;
    std::string object;   // the -o bytes, as hexadecimal pairs
    std::string errors;   // the error lines
    bool stopped = false; // a fatal stop: no object file is written
};

void PrintTo(const Finding& f, std::ostream* os) { *os << f.name; }

class FuzzRegression : public ::testing::TestWithParam<Finding> {};

TEST_P(FuzzRegression, EndsAsDocumented)
{
    const Finding& f = GetParam();
    Result r = assemble(f.source, f.options);
    EXPECT_EQ(r.status, f.status);
    if (f.stopped)
        EXPECT_FALSE(r.has("test.o"));
    else
        EXPECT_EQ(hex(r.file("test.o")), hex(bytes(f.object)));
    EXPECT_EQ(r.errorLines(), f.errors);
}

const Finding Findings[] = {
    // The long branch is skipped in pass 1 (X is not yet defined there) and
    // assembled from pass 1.5 on, so its branch table entry was read before
    // any pass had written it.  An unwritten entry counts as address 0: pass
    // 1.5 estimates L (1 in pass 1) - 0 - 2 = -1, in reach, and marks it
    // short; the next pass 1.5 shortens nothing more; pass 2 emits BRA with
    // offset L (3) - 0 - 2 = 1.
    {"LongBranchFirstMetAfterPass1", " IF defined(X)\n LBRA L\n ENDIF\nX NOP\nL NOP\n", {"-y"}, 0, "20 01 12 12", ""},
    // A macro that invokes itself twice, with a body of fifty lines: 2^16
    // expansions of it are some 3,300,000 lines a pass, which ran for
    // minutes.  The run stops in pass 1 at its millionth expanded line.
    {"MacroInvokingItselfTwice",
     "p MACRO\n p\n p\n" +
         [] {
             std::string body;
             for (int i = 0; i < 48; ++i)
                 body += " NOP\n";
             return body;
         }() +
         " ENDM\n p\n",
     {},
     1,
     "",
     errorLine("test.asm", 53, Message::TooMuchExpansion),
     true},
};

INSTANTIATE_TEST_SUITE_P(Findings, FuzzRegression, ::testing::ValuesIn(Findings),
                         [](const ::testing::TestParamInfo<Finding>& info) { return std::string(info.param.name); });

} // namespace
} // namespace as6x09::test
