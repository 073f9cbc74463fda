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

void reportError(Assembler& as, const char* message);
void reportError(Assembler& as, Message message);
void reportErrorWithName(Assembler& as, Message message, const char* name);
// A report about an earlier line of the current file, by its number there.
void reportErrorOnLine(Assembler& as, Message message, std::int64_t lineNumber);
// The line of a source error, for the current file and line, as the error stream shows it.
std::string errorLine(Assembler& as, const char* message);
// A fatal stop told as a source error of the current line, whatever the pass.
[[noreturn]] void stopAtLine(Assembler& as, Message message);

[[noreturn]] void fatalOpenFailure(Assembler& as, const char* name);
[[noreturn]] void outOfMemory(Assembler& as);
// The fatal message for an output that failed (WriteFailure); the caller stops with status 1.
void reportWriteFailure(Assembler& as, const OutputStream& failed);
[[noreturn]] void stopProgram(int status);

} // namespace as6x09
