// Small helpers for tables of instruction cases: a source, the object bytes
// it must give, and the error reports it must make in pass 2.
#pragma once

#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace as6x09::test {

struct Report {
    Report(Message m, int line = 1) : line(line), message(sjis(m)) {}
    Report(std::string text, int line = 1) : line(line), message(std::move(text)) {}
    int line;
    std::string message;
};

struct Case {
    std::string source;
    std::string bytes;                // the whole binary object
    std::vector<Report> reports = {}; // in the order made
};

// "ラベルが未定義" followed by the name in parentheses.
inline std::string undefinedLabel(const std::string& name) { return sjis(Message::UndefinedLabel) + "(" + name + ")"; }

inline std::string reportLines(const std::vector<Report>& reports)
{
    std::string lines;
    for (const Report& r : reports)
        lines += errorLine("test.asm", r.line, r.message);
    return lines;
}

// Assembles the case and compares object, reports and exit status.
inline void expectCase(const Case& c, const std::vector<std::string>& options = {})
{
    Result r = assemble(c.source, options);
    ASSERT_TRUE(r.has("test.o")) << c.source;
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes(c.bytes))) << c.source;
    EXPECT_EQ(r.errorLines(), reportLines(c.reports)) << c.source;
    EXPECT_EQ(r.status, c.reports.empty() ? 0 : 1) << c.source;
}

// One listing line: the line number at column 0, the address at column 5
// (none when empty), code items at their columns, then the source text.
inline std::string listingLine(const std::string& number, const std::string& address,
                               std::initializer_list<std::pair<int, std::string>> code, const std::string& text)
{
    std::string prefix(24, ' ');
    prefix.replace(0, number.size(), number);
    if (!address.empty())
        prefix.replace(5, address.size(), address);
    for (const auto& [column, item] : code)
        prefix.replace(static_cast<std::size_t>(column), item.size(), item);
    return prefix + text + "\r\n";
}

// The listing lines of a run with -l (standard output), one per element,
// each still ending in CR LF.
inline std::vector<std::string> listingLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find("\r\n", start);
        end = end == std::string::npos ? out.size() : end + 2;
        lines.push_back(out.substr(start, end - start));
        start = end;
    }
    return lines;
}

} // namespace as6x09::test
