// Tables of whole sources: each with its options and include files, the -o
// bytes it must give and the reports it must make in pass 2, as (line of
// test.asm, message) pairs. A source exits 1 exactly when it reports.
#pragma once

#include "support/memory_host.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace as6x09::test {

// A message of the table, or one written out (a message that carries a name).
struct ReportText {
    ReportText(Message m) : text(sjis(m)) {}
    ReportText(std::string written) : text(std::move(written)) {}
    std::string text;
};

struct SourceCase {
    std::string source;
    std::string object;
    std::vector<std::pair<int, ReportText>> reports = {};
    std::vector<std::string> options = {};
    std::map<std::string, std::string> files = {};
};

inline void checkCases(const std::vector<SourceCase>& cases)
{
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.source);
        Result r = assemble(c.source, c.options, c.files);
        std::string reports;
        for (const auto& [line, said] : c.reports)
            reports += errorLine("test.asm", line, said.text);
        EXPECT_EQ(hex(r.file("test.o")), hex(bytes(c.object)));
        EXPECT_EQ(r.errorLines(), reports);
        EXPECT_EQ(r.status, c.reports.empty() ? 0 : 1);
    }
}

} // namespace as6x09::test
