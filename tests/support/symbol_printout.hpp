// Reading the -s symbol table printout back into rows, and building the
// expected text of error reports that carry a name or a character.
#pragma once

#include "support/memory_host.hpp"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace as6x09::test {

struct SymbolRow {
    std::string name;
    int line = 0;
    unsigned value = 0;

    bool operator==(const SymbolRow&) const = default;
};

// The rows of a printout, in the order printed.  Names hold no blanks, so the
// printout is a plain sequence of name, line and value.
inline std::vector<SymbolRow> symbolRows(const std::string& printout)
{
    std::istringstream in(printout);
    std::vector<SymbolRow> rows;
    SymbolRow row;
    std::string value;
    while (in >> row.name >> row.line >> value) {
        row.value = static_cast<unsigned>(std::stoul(value, nullptr, 16));
        rows.push_back(row);
    }
    return rows;
}

// The first row of the given name.
inline std::optional<SymbolRow> symbolRow(const std::string& printout, const std::string& name)
{
    for (const SymbolRow& row : symbolRows(printout))
        if (row.name == name)
            return row;
    return std::nullopt;
}

// A report that names a label: the message with the name in parentheses.
inline std::string withName(Message m, const std::string& name) { return sjis(m) + "(" + name + ")"; }

// The missing-character report with the character between its quotes.
inline std::string expected(char ch)
{
    std::string message = sjis(Message::ExpectedCharacter);
    std::size_t gap = message.find("' '");
    if (gap != std::string::npos)
        message[gap + 1] = ch;
    return message;
}

} // namespace as6x09::test
