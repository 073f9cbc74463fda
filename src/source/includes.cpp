// LIB, USE, INCLUDE and .INCLUDE: the include files; INCLUDEBIN and INCBIN:
// the bytes of a file.  Both read the name alike and look for it in the same
// places.
#include "driver/assembler.hpp"

#include <cstring>
#include <string_view>

namespace as6x09 {
namespace {

constexpr std::size_t MaxNameLength = 123;
// INCLUDEBIN takes at most the whole address space from a file.
constexpr std::size_t MaxFileBytes = 0x10000;

// The operand of an include statement.
struct IncludeName {
    std::string_view name; // as written; after $INC, what follows it
    // <name> and $INC: looked for in the include directories only; <name>
    // puts a separator after a directory that does not end in one.
    bool inDirectories = false;
    bool separator = false;
};

// Reads the operand at the cursor: "name", 'name', <name>, $INC..., name.
IncludeName readIncludeName(Assembler& as)
{
    skipBlanks(as);
    char*& c = as.lexer.cursor;
    char delimiter = '\0';
    if (*c == '"' || *c == '\'') {
        delimiter = *c++;
    } else if (*c == '<') {
        delimiter = '>';
        ++c;
    }
    IncludeName include;
    if (delimiter == '>') {
        include.inDirectories = true;
        include.separator = true;
    } else if (*c == '$') {
        ++c;
        LabelName name;
        scanLabel(as, name);
        if (std::strcmp(name, "INC") == 0)
            include.inDirectories = true;
        else
            reportError(as, Message::BadIncludeName); // the rest is the name
    }
    const char* name = c;
    while (!atTextEnd(*c) && !isBlank(*c) && (delimiter == '\0' || *c != delimiter))
        ++c;
    include.name = std::string_view(name, static_cast<std::size_t>(c - name));
    if (delimiter != '\0' && *c == delimiter)
        ++c;
    return include;
}

// A name that no directory is put in front of: from the root, or with a drive.
bool isAbsolute(std::string_view name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return true;
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The directory of a file's path: up to its last '/' or '\' (empty when it has none).
std::string_view directoryOf(std::string_view path)
{
    std::size_t last = path.find_last_of("/\\");
    return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

// The places an include name is looked for, tried in turn until a file opens.
// The first path tried is the one the name has always named: it is the one
// the messages name, and one too long to keep stops the run; a later path
// too long is not tried.
class IncludeSearch {
public:
    explicit IncludeSearch(Assembler& as) : as_(as) {}

    // The directory (with a '/' after it when separator is set and it ends
    // in none) and the name; then, when the name holds a '\', the same with
    // '/' for it.
    void tryIn(std::string_view directory, bool separator, std::string_view name)
    {
        if (file_)
            return;
        std::size_t join = separator && includeNeedsSeparator(directory) ? 1 : 0;
        std::size_t length = directory.size() + join + name.size();
        bool first = tried_++ == 0;
        if (length > MaxFileNameLength) {
            if (first)
                stopAtLine(as_, Message::FileNameTooLong); // a cut path could name another file
            return;
        }
        directory.copy(path_, directory.size());
        if (join != 0)
            path_[directory.size()] = '/';
        char* namePart = path_ + directory.size() + join;
        name.copy(namePart, name.size());
        path_[length] = '\0';
        if (first)
            std::memcpy(firstPath_, path_, length + 1);
        file_ = as_.host.openInput(path_);
        if (file_ || name.find('\\') == std::string_view::npos)
            return;
        for (char* p = namePart; p < path_ + length; ++p)
            if (*p == '\\')
                *p = '/';
        file_ = as_.host.openInput(path_);
    }

    // The file found, and where; nothing found is the fatal open failure,
    // naming the first path tried.
    std::unique_ptr<InputFile> take()
    {
        if (!file_) {
            if (as_.options.verbose)
                as_.standardError.printf("[%s]\n", firstPath_);
            fatalOpenFailure(as_, firstPath_, MessagePlace::CurrentLine);
        }
        if (as_.options.verbose)
            as_.standardError.printf("[%s]\n", path_);
        return std::move(file_);
    }
    const char* path() const { return path_; }
    std::size_t pathLength() const { return std::strlen(path_); }

private:
    Assembler& as_;
    std::unique_ptr<InputFile> file_;
    int tried_ = 0;
    char path_[MaxFileNameLength + 1] = {};
    char firstPath_[MaxFileNameLength + 1] = {};
};

// <name> and $INC: in the include directories, the last given first ("."
// when none is given).  Any other name: as given; then, unless absolute,
// beside the file that includes it and in the include directories given.
void searchInclude(Assembler& as, IncludeSearch& search, const IncludeName& include)
{
    if (include.name.size() > MaxNameLength)
        stopAtLine(as, Message::FileNameTooLong);
    const std::vector<std::string>& directories = as.options.includeDirectories;
    if (include.inDirectories) {
        if (directories.empty())
            search.tryIn(".", include.separator, include.name);
        for (auto d = directories.rbegin(); d != directories.rend(); ++d)
            search.tryIn(*d, include.separator, include.name);
        return;
    }
    search.tryIn({}, false, include.name);
    if (isAbsolute(include.name))
        return;
    std::string_view beside = directoryOf(as.input.currentFileName);
    if (!beside.empty())
        search.tryIn(beside, false, include.name);
    for (auto d = directories.rbegin(); d != directories.rend(); ++d)
        search.tryIn(*d, true, include.name);
}

} // namespace

bool includeNeedsSeparator(std::string_view directory)
{
    return !directory.empty() && directory.back() != '/' && directory.back() != '\\';
}

void handleInclude(Assembler& as)
{
    blankAddressField(as);
    IncludeName include = readIncludeName(as);
    IncludeSearch search(as);
    searchInclude(as, search, include);
    // The file is found first all the same: a missing one is reported as such.
    std::unique_ptr<InputFile> file = search.take();
    SourceInput& in = as.input;
    if (in.includeDepth >= MaxIncludeDepth)
        stopAtLine(as, Message::IncludeTooDeep);
    in.files[in.includeDepth + 1].open(std::move(file));
    IncludeFrame& frame = in.includeStack[in.includeDepth];
    frame.lineNumber = in.lineNumber;
    std::memcpy(frame.fileName, in.currentFileName, sizeof frame.fileName);
    ++in.includeDepth;
    std::memcpy(in.currentFileName, search.path(), search.pathLength() + 1);
    in.lineNumber = 0;
    chooseReader(as);
}

void handleIncludeBinary(Assembler& as)
{
    IncludeName include = readIncludeName(as);
    IncludeSearch search(as);
    searchInclude(as, search, include);
    std::unique_ptr<InputFile> file = search.take();

    // Read whole, as it is, in every pass: its size lays the code out.
    std::vector<std::uint8_t>& bytes = as.statement.fileBytes;
    bytes.resize(MaxFileBytes);
    std::size_t count = 0;
    while (count < MaxFileBytes) {
        std::size_t n = file->read(reinterpret_cast<char*>(bytes.data() + count), MaxFileBytes - count);
        if (n == 0)
            break;
        count += n;
    }
    char more;
    bool cut = count == MaxFileBytes && file->read(&more, 1) != 0;
    if (file->failed())
        fatalReadFailure(as, search.path());
    bytes.resize(count);
    emitFileBytes(as, cut);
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
