// LIB, USE, INCLUDE and .INCLUDE: the include files.
#include "driver/assembler.hpp"

#include <cstring>
#include <string_view>

namespace as6x09 {
namespace {

constexpr std::size_t MaxNameLength = 123;

} // namespace

bool includeNeedsSeparator(std::string_view directory)
{
    return !directory.empty() && directory.back() != '/' && directory.back() != '\\';
}

void handleInclude(Assembler& as)
{
    blankAddressField(as);
    skipBlanks(as);
    char*& c = as.lexer.cursor;
    char delimiter = '\0';
    if (*c == '"' || *c == '\'') {
        delimiter = *c++;
    } else if (*c == '<') {
        delimiter = '>';
        ++c;
    }
    // <name> joins the directory and the name; $INC stands for the
    // directory, and the operand writes the separator after it.
    std::string_view prefix;
    std::size_t separator = 0;
    if (delimiter == '>') {
        prefix = as.options.includeDirectory;
        separator = includeNeedsSeparator(prefix) ? 1 : 0;
    } else if (*c == '$') {
        ++c;
        LabelName name;
        scanLabel(as, name);
        if (std::strcmp(name, "INC") == 0)
            prefix = as.options.includeDirectory;
        else
            reportError(as, Message::BadIncludeName);
    }
    const char* name = c;
    while (!atTextEnd(*c) && !isBlank(*c) && (delimiter == '\0' || *c != delimiter))
        ++c;
    std::size_t nameLength = static_cast<std::size_t>(c - name);
    if (delimiter != '\0' && *c == delimiter)
        ++c;
    // A path too long to keep is never cut: the cut one could name another file.
    std::size_t pathLength = prefix.size() + separator + nameLength;
    if (nameLength > MaxNameLength || pathLength > MaxFileNameLength)
        stopAtLine(as, Message::FileNameTooLong);
    char path[MaxFileNameLength + 1];
    prefix.copy(path, prefix.size());
    if (separator != 0)
        path[prefix.size()] = '/';
    std::memcpy(path + prefix.size() + separator, name, nameLength);
    path[pathLength] = '\0';

    if (as.options.verbose)
        as.standardError.printf("[%s]\n", path);
    SourceInput& in = as.input;
    if (in.includeDepth >= MaxIncludeDepth) {
        // The file is opened first all the same: a missing one is reported as such.
        SourceFile probe;
        if (!probe.open(as.host, path))
            fatalOpenFailure(as, path);
        stopAtLine(as, Message::IncludeTooDeep);
    }
    if (!in.files[in.includeDepth + 1].open(as.host, path))
        fatalOpenFailure(as, path);
    IncludeFrame& frame = in.includeStack[in.includeDepth];
    frame.lineNumber = in.lineNumber;
    std::memcpy(frame.fileName, in.currentFileName, sizeof frame.fileName);
    ++in.includeDepth;
    std::memcpy(in.currentFileName, path, pathLength + 1);
    in.lineNumber = 0;
    chooseReader(as);
}

bool popIncludeFile(Assembler& as)
{
    SourceInput& in = as.input;
    if (in.includeDepth == 0)
        return false;
    --in.includeDepth;
    const IncludeFrame& frame = in.includeStack[in.includeDepth];
    std::memcpy(in.currentFileName, frame.fileName, sizeof in.currentFileName);
    in.lineNumber = frame.lineNumber;
    // END in an expansion ends the file that invoked it, and the expansion with it.
    endExpansionsDeeperThan(as, in.includeDepth);
    chooseReader(as);
    return true;
}

} // namespace as6x09
