/*
 * Runs the assembler against a host kept in memory, so tests can feed it sources and inspect its
 * output without touching a disk. Opened inputs read a copy of an entry in the host's file map,
 * while outputs append straight to theirs. Tables on the host make chosen paths fail to open,
 * read, write or close, and must be filled before the run. `assemble` builds the command line and
 * calls `run`, which copies the host's final state into a `Result` that tests compare through the
 * hex and message helpers.
 */
#include "support/memory_host.hpp"

#include "driver/run.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace as6x09::test {
namespace {

// A file's text; with a limit, reading fails once that many bytes were read
// (those are delivered, short of the limit as far as the file has them).
class StringInput : public InputFile {
public:
    StringInput(std::string data, std::optional<std::size_t> limit) : data_(std::move(data)), limit_(limit) {}
    std::size_t read(char* buffer, std::size_t size) override
    {
        std::size_t end = limit_ ? std::min(*limit_, data_.size()) : data_.size();
        // The inner `min` keeps the unsigned subtraction from wrapping if the position is ever
        // past `end`.
        std::size_t n = std::min(size, end - std::min(end, position_));
        // Failure shows up on the read after the last delivered byte: with 10 bytes and a limit of
        // 4, a read of 8 gives 4, and the next gives 0 and sets the flag. A limit at or above the
        // file's size never fails.
        if (n == 0 && size != 0 && limit_ && position_ < data_.size())
            failed_ = true;
        std::memcpy(buffer, data_.data() + position_, n);
        position_ += n;
        return n;
    }
    bool failed() const override { return failed_; }

private:
    std::string data_;
    std::optional<std::size_t> limit_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

// Appends to a string owned by the host, which must outlive this object. Construction empties the
// string, as opening a file for writing truncates it.
class StringOutput : public OutputFile {
public:
    StringOutput(std::string& target, std::optional<std::size_t> limit, bool closeFails = false)
        : target_(target), limit_(limit), closeFails_(closeFails)
    {
        target_.clear();
    }
    bool write(const char* data, std::size_t size) override
    {
        // Room is counted from what the target already holds. With a limit of 5 and 3 bytes
        // present, a write of 4 stores 2 and returns false.
        std::size_t room = limit_ ? *limit_ - std::min(*limit_, target_.size()) : size;
        target_.append(data, std::min(size, room));
        failed_ = failed_ || size > room;
        return size <= room;
    }
    // Like a full disk, a file that failed a write fails its close too.
    bool close() override { return !failed_ && !closeFails_; }

private:
    std::string& target_;
    std::optional<std::size_t> limit_;
    bool closeFails_;
    bool failed_ = false;
};

// An absent entry means no limit, which differs from an entry of 0, where the first byte already
// fails.
std::optional<std::size_t> limitOf(const std::map<std::string, std::size_t>& limits, const char* name)
{
    auto it = limits.find(name);
    return it == limits.end() ? std::nullopt : std::optional<std::size_t>(it->second);
}

} // namespace

class MemoryHost::Sink : public StringOutput {
public:
    using StringOutput::StringOutput;
};

std::unique_ptr<InputFile> MemoryHost::openInput(const char* path)
{
    // Recorded before the checks, so failed attempts are listed too; `openOutput` records a path
    // only once it can be created.
    opened.push_back(path);
    if (directories.count(path) || unreadable.count(path))
        return nullptr;
    auto it = files.find(path);
    if (it == files.end())
        return nullptr;
    return std::make_unique<StringInput>(it->second, limitOf(readFailsAfter, path));
}

std::unique_ptr<OutputFile> MemoryHost::openOutput(const char* path)
{
    if (unwritable.count(path) || directories.count(path))
        return nullptr;
    created.push_back(path);
    return std::make_unique<StringOutput>(files[path], limitOf(failAfter, path), failingClose.count(path) != 0);
}

OutputFile& MemoryHost::standardOutput()
{
    // Built once and then reused, because constructing a sink clears `out`. The limit is read at
    // that first call, so later changes to it have no effect.
    if (!outSink_)
        outSink_ = std::make_unique<Sink>(out, outFailsAfter);
    return *outSink_;
}

OutputFile& MemoryHost::standardError()
{
    if (!errSink_)
        errSink_ = std::make_unique<Sink>(err, errFailsAfter);
    return *errSink_;
}

std::optional<std::string> MemoryHost::environment(const char* name)
{
    auto it = variables.find(name);
    if (it == variables.end())
        return std::nullopt;
    return it->second;
}

const std::string& Result::file(const std::string& name) const
{
    auto it = files.find(name);
    if (it == files.end())
        throw std::runtime_error("no file " + name);
    return it->second;
}

std::string Result::errorLines() const
{
    std::string banner = "HD6309 cross assembler version 01.20T\r\n";
    // Text without the banner or the totals is kept whole. The CR LF searched for below belongs to
    // the totals, so the last error line keeps its own.
    std::string lines = err.compare(0, banner.size(), banner) == 0 ? err.substr(banner.size()) : err;
    std::size_t totals = lines.find("\r\n    Obj_Size");
    return totals == std::string::npos ? lines : lines.substr(0, totals);
}

Result run(const std::vector<std::string>& words, const std::map<std::string, std::string>& files)
{
    MemoryHost host;
    host.files = files;
    return run(host, words);
}

// Text from an earlier run on the same host stays in `out` and `err`, since the sinks persist.
Result run(MemoryHost& host, const std::vector<std::string>& words)
{
    std::vector<std::string> all{"as6x09"};
    all.insert(all.end(), words.begin(), words.end());
    Result result;
    result.status = runAssembler(std::span<const std::string>(all), host);
    result.out = host.out;
    result.err = host.err;
    result.files = host.files;
    result.opened = host.opened;
    result.created = host.created;
    return result;
}

Result assemble(const std::string& source, const std::vector<std::string>& options,
                const std::map<std::string, std::string>& otherFiles)
{
    std::vector<std::string> words = options;
    bool hasFormat = false;
    // Looks just at the letter after the dash: `-8` or `-ltest.lst` still gets `-o` added, so
    // `test.o` is the expected output.
    for (const std::string& w : options)
        if (w.size() >= 2 && w[0] == '-' && std::strchr("oOfFaA", w[1]))
            hasFormat = true;
    if (!hasFormat)
        words.push_back("-o");
    words.push_back("test.asm");
    std::map<std::string, std::string> files = otherFiles;
    files["test.asm"] = source;
    return run(words, files);
}

std::string objectOf(const std::string& source, const std::vector<std::string>& options)
{
    std::vector<std::string> words = options;
    words.push_back("-o");
    Result r = assemble(source, words);
    // A run without an object gives an empty string here, where `Result::file` would throw.
    return r.has("test.o") ? r.file("test.o") : std::string();
}

std::string bytes(const std::string& hexText)
{
    std::string out;
    // Holds the pending first digit, or -1 when none is waiting; other characters are skipped even
    // between the two digits of a byte.
    int high = -1;
    for (char c : hexText) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits: " + hexText);
    return out;
}

std::string hex(const std::string& data)
{
    std::string out;
    char pair[4];
    // Unsigned, so that bytes from 80 up are not sign-extended and print as two digits.
    for (unsigned char c : data) {
        std::snprintf(pair, sizeof pair, "%02X", c);
        if (!out.empty())
            out += ' ';
        out += pair;
    }
    return out;
}

std::string sjis(Message m) { return text(MessageForm::ShiftJis, m); }

std::string errorLine(const std::string& file, int line, const std::string& message)
{
    char number[16];
    std::snprintf(number, sizeof number, "%5d", line);
    return file + " " + number + " : " + message + "\r\n";
}

std::string errorLine(const std::string& file, int line, Message m) { return errorLine(file, line, sjis(m)); }

// Expects bare line feeds: an existing CR LF would come out as CR CR LF.
std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace as6x09::test
