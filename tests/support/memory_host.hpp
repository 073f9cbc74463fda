// A host whose files live in memory, and helpers that run the assembler in
// this process on sources given as strings.
#pragma once

#include "driver/host.hpp"
#include "driver/messages.hpp"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace as6x09::test {

class MemoryHost : public Host {
public:
    std::map<std::string, std::string> files;     // what can be read, and what was written
    std::set<std::string> directories;            // names that are directories
    std::set<std::string> unwritable;             // names that cannot be created
    std::set<std::string> unreadable;             // names that exist but cannot be read
    std::vector<std::string> opened;              // every name opened for reading, in order
    std::vector<std::string> created;             // every name opened for writing, in order
    std::string out;                              // the standard output
    std::string err;                              // the standard error
    std::map<std::string, std::string> variables; // the environment

    // Outputs that fail, set before the run: a write fails once the output
    // would hold more than the given number of bytes (it keeps those up to
    // it), and so do every later write and the close.
    std::map<std::string, std::size_t> failAfter; // files, by name
    std::optional<std::size_t> outFailsAfter;     // the standard output
    std::optional<std::size_t> errFailsAfter;     // the standard error
    std::set<std::string> failingClose;           // files whose close fails, all bytes written
    // Inputs that fail: a file delivers the given number of its bytes, and
    // then its reads fail (a file no longer than that reads to its end).
    std::map<std::string, std::size_t> readFailsAfter;

    std::unique_ptr<InputFile> openInput(const char* path) override;
    std::unique_ptr<OutputFile> openOutput(const char* path) override;
    OutputFile& standardOutput() override;
    OutputFile& standardError() override;
    std::optional<std::string> environment(const char* name) override;

private:
    class Sink;
    std::unique_ptr<OutputFile> outSink_, errSink_;
};

struct Result {
    int status = -1;
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;
    std::vector<std::string> opened; // every name opened for reading, in order
    std::vector<std::string> created;

    bool has(const std::string& name) const { return files.count(name) != 0; }
    const std::string& file(const std::string& name) const;
    // The standard error without the banner and the totals: the error lines.
    std::string errorLines() const;
};

// Runs "as6x09 <words...>" with the given files present.  The first word is
// not the program name; it is added.
Result run(const std::vector<std::string>& words, const std::map<std::string, std::string>& files = {});
// The same on a host made ready by the caller.
Result run(MemoryHost& host, const std::vector<std::string>& words);

// Assembles one source (test.asm) with the options given; -o is added when
// no object format is named, so that the object bytes are at hand.
Result assemble(const std::string& source, const std::vector<std::string>& options = {},
                const std::map<std::string, std::string>& otherFiles = {});

// The binary object of one source assembled with -o (and the options given).
std::string objectOf(const std::string& source, const std::vector<std::string>& options = {});

// Bytes from a string of hexadecimal pairs, blanks ignored: "86 41" -> "\x86\x41".
std::string bytes(const std::string& hex);
// Hexadecimal pairs, upper case, separated by blanks, for readable failures.
std::string hex(const std::string& data);

// The Shift-JIS bytes of a message, and an error line as the assembler writes it.
std::string sjis(Message m);
std::string errorLine(const std::string& file, int line, Message m);
std::string errorLine(const std::string& file, int line, const std::string& message);

// Replaces every "\n" with "\r\n", as all text outputs are written.
std::string crlf(const std::string& text);

} // namespace as6x09::test
