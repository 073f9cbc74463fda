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
    std::string object; // the -o bytes, as hexadecimal pairs
    std::string errors; // the error lines
};

void PrintTo(const Finding& f, std::ostream* os) { *os << f.name; }

class FuzzRegression : public ::testing::TestWithParam<Finding> {};

TEST_P(FuzzRegression, EndsAsDocumented)
{
    const Finding& f = GetParam();
    Result r = assemble(f.source, f.options);
    EXPECT_EQ(r.status, f.status);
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
};

INSTANTIATE_TEST_SUITE_P(Findings, FuzzRegression, ::testing::ValuesIn(Findings),
                         [](const ::testing::TestParamInfo<Finding>& info) { return std::string(info.param.name); });

} // namespace
} // namespace as6x09::test
