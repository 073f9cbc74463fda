// The project's documents as the tests read them: a file of the source tree,
// its lines, and the rows of a Markdown table.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace as6x09::test {

// A file of the source tree, by its path from the top (AS6X09_SOURCE_DIR).
inline std::string sourceFile(const std::string& name)
{
    std::ifstream in(std::string(AS6X09_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a text, without their line ends (LF or CR LF).
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    return lines;
}

// The rows of the README table whose header line begins with `header` that
// begin with a code cell ("| `..."), up to the end of the table.
inline std::vector<std::string> readmeTableRows(const std::string& header)
{
    std::vector<std::string> rows;
    bool inTable = false;
    for (const std::string& line : linesOf(sourceFile("README.md"))) {
        if (!inTable) {
            inTable = line.rfind(header, 0) == 0;
            continue;
        }
        if (line.rfind("|", 0) != 0)
            break;
        if (line.rfind("| `", 0) == 0)
            rows.push_back(line);
    }
    return rows;
}

} // namespace as6x09::test
