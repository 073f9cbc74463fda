// Source errors and fatal stops.
#include "driver/assembler.hpp"

#include <cstdio>
#include <new>

namespace as6x09 {

void stopProgram(int status) { throw ProgramExit{status}; }

namespace {

std::string errorLineAt(Assembler& as, const char* message, std::int64_t lineNumber)
{
    char number[24];
    std::snprintf(number, sizeof number, " %5lld : ", static_cast<long long>(lineNumber));
    return std::string(as.input.currentFileName) + number + message + "\n";
}

// A report about the line of the current file with the number.
void reportAt(Assembler& as, const char* message, std::int64_t lineNumber)
{
    Diagnostics& d = as.diagnostics;
    ++d.errorCount;
    // A statement copied into fcb text is run again as the pre-pass ran it:
    // what it reports there has been reported.
    if (!as.inPass2() || as.statement.replaying)
        return;
    const Options& o = as.options;
    if (o.errorFile != ErrorFileChoice::None && d.errorCount == 1 && !d.errorFile.isOpen()) {
        auto file = as.host.openOutput(o.errorFileName.c_str());
        if (file) {
            d.errorFile.attach(std::move(file), true, o.errorFileName);
            d.errorStream = &d.errorFile;
        } else {
            as.standardError.printf(text(Message::CannotOpen), o.programName.c_str(), o.errorFileName.c_str());
        }
    }
    std::string line = errorLineAt(as, message, lineNumber);
    bool listed = as.listing.listingLevel > 0;
    // A statement's reports take their places among the bytes it puts out:
    // in the listing above the line they concern, after the lines of the
    // bytes before them.
    if (as.statement.open) {
        queueReport(as, {message, std::move(line), listed});
        return;
    }
    if (listed)
        writeListingReport(as, message);
    d.errorStream->puts(line.c_str());
}

} // namespace

void reportError(Assembler& as, const char* message) { reportAt(as, message, as.input.lineNumber); }

void reportErrorOnLine(Assembler& as, Message message, std::int64_t lineNumber)
{
    reportAt(as, text(message), lineNumber);
}

std::string errorLine(Assembler& as, const char* message) { return errorLineAt(as, message, as.input.lineNumber); }

void stopAtLine(Assembler& as, Message message)
{
    writeQueuedReports(as);
    as.diagnostics.errorStream->puts(errorLine(as, text(message)).c_str());
    stopProgram(1);
}

void reportError(Assembler& as, Message message) { reportError(as, text(message)); }

void reportErrorWithName(Assembler& as, Message message, const char* name)
{
    if (!as.inPass2())
        return;
    char combined[160];
    std::snprintf(combined, sizeof combined, "%s(%s)", text(message), name);
    reportError(as, combined);
}

void fatalOpenFailure(Assembler& as, const char* name)
{
    writeQueuedReports(as);
    as.standardError.printf(text(Message::CannotOpen), as.options.programName.c_str(), name);
    stopProgram(1);
}

namespace {

// The standard error stream itself failed: its message is tried once more,
// straight on the host's stream, whatever comes of it.
void tellFailedStandardError(Assembler& as)
{
    OutputStream last;
    try {
        last.attach(as.host.standardError(), true, as.standardError.name());
        last.printf(text(Message::CannotWrite), as.options.programName.c_str(), last.name().c_str());
        last.close();
    } catch (const WriteFailure&) {
        // Nothing is left to tell it on.
    } catch (const std::bad_alloc&) {
        // Only a very long program name needs memory here.
    }
}

} // namespace

void reportWriteFailure(Assembler& as, const OutputStream& failed)
{
    // Telling one failure on the standard error stream may meet another (of
    // that stream, or of the standard output it writes out first); each is
    // told in turn.  A stream fails only once, so this ends.
    const OutputStream* next = &failed;
    while (next) {
        const OutputStream* current = next;
        next = nullptr;
        if (current == &as.standardError) {
            tellFailedStandardError(as);
            continue;
        }
        try {
            as.standardError.printf(text(Message::CannotWrite), as.options.programName.c_str(),
                                    current->name().c_str());
        } catch (const WriteFailure& another) {
            next = another.stream;
        } catch (const std::bad_alloc&) {
            // Only a very long name needs memory here; the status still tells.
        }
    }
}

void outOfMemory(Assembler& as)
{
    as.standardError.printf(text(Message::OutOfMemory), as.options.programName.c_str());
    stopProgram(1);
}

} // namespace as6x09
