// Source errors (counted in every pass, written in pass 2) and fatal stops.
#pragma once

#include "driver/messages.hpp"
#include "output/stream.hpp"

#include <cstdint>

namespace as6x09 {

struct Assembler;

// Thrown by every stop of the program but a failed write, which throws
// WriteFailure (output/stream.hpp); runAssembler catches both and answers the status.
struct ProgramExit {
    int status;
};

struct Diagnostics {
    std::uint64_t errorCount = 0; // reports of the current pass
    OutputStream errorFile;       // the -e file, opened at the first report of pass 2
    OutputStream* errorStream = nullptr;
};

// The message in the run's form (--messages, AS6X09_MESSAGES).
const char* text(const Assembler& as, Message message);

void reportError(Assembler& as, const char* message);
void reportError(Assembler& as, Message message);
void reportErrorWithName(Assembler& as, Message message, const char* name);
// A report about an earlier line of the current file, by its number there.
void reportErrorOnLine(Assembler& as, Message message, std::int64_t lineNumber);
// The line of a source error, for the current file and line, as the error stream shows it.
std::string errorLine(Assembler& as, const char* message);
// A fatal stop told as a source error of the current line, whatever the pass.
[[noreturn]] void stopAtLine(Assembler& as, Message message);

// Where a message of the program itself stands under --error-format=gnu: at
// the program ("as6x09: error: ...") or at the statement being assembled,
// which caused it ("t.asm:3: error: ...").  The standard form does not say.
enum class MessagePlace { Program, CurrentLine };
// An error stops the run or fails it; after a warning the run goes on and
// its status is what it would have been.
enum class Severity { Error, Warning };

// Writes what stands before the text of a message of the program itself
// (not a source error) and answers the rest of the text.  A text of the table
// that begins with "%s:" has the program's name there; under
// --error-format=gnu the place and the severity take its stead.
const char* beginProgramMessage(Assembler& as, OutputStream& out, MessagePlace place, Severity severity,
                                Message message);
OutputStream& standardErrorOf(Assembler& as);

// A message of the program itself, with the printf arguments of its text
// after the program's name.
template <typename... Args>
void tellOn(Assembler& as, OutputStream& out, MessagePlace place, Severity severity, Message message, Args... args)
{
    const char* rest = beginProgramMessage(as, out, place, severity, message);
    if constexpr (sizeof...(Args) == 0)
        out.puts(rest);
    else
        out.printf(rest, args...);
}
// The same on the standard error stream, at the program.
template <typename... Args> void tell(Assembler& as, Severity severity, Message message, Args... args)
{
    tellOn(as, standardErrorOf(as), MessagePlace::Program, severity, message, args...);
}

[[noreturn]] void fatalOpenFailure(Assembler& as, const char* name, MessagePlace place = MessagePlace::Program);
[[noreturn]] void fatalReadFailure(Assembler& as, const char* name);
[[noreturn]] void outOfMemory(Assembler& as);
// The fatal message for an output that failed (WriteFailure); the caller stops with status 1.
void reportWriteFailure(Assembler& as, const OutputStream& failed);
[[noreturn]] void stopProgram(int status);

} // namespace as6x09
