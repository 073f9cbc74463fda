// Source errors, fatal stops and the other messages of the program itself.
#include "driver/assembler.hpp"

#include <cstdio>
#include <cstring>
#include <new>

namespace as6x09 {

void stopProgram(int status) { throw ProgramExit{status}; }

const char* text(const Assembler& as, Message message) { return text(as.options.messageForm, message); }

namespace {

std::string errorLineAt(Assembler& as, const char* message, std::int64_t lineNumber)
{
    char number[40];
    long long line = static_cast<long long>(lineNumber);
    if (as.options.errorFormat == ErrorFormat::Gnu)
        std::snprintf(number, sizeof number, ":%lld: error: ", line);
    else
        std::snprintf(number, sizeof number, " %5lld : ", line);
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
            tell(as, Severity::Warning, Message::CannotOpen, o.errorFileName.c_str());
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
    reportAt(as, text(as, message), lineNumber);
}

std::string errorLine(Assembler& as, const char* message) { return errorLineAt(as, message, as.input.lineNumber); }

void stopAtLine(Assembler& as, Message message)
{
    writeQueuedReports(as);
    as.diagnostics.errorStream->puts(errorLine(as, text(as, message)).c_str());
    stopProgram(1);
}

void reportError(Assembler& as, Message message) { reportError(as, text(as, message)); }

void reportErrorWithName(Assembler& as, Message message, const char* name)
{
    if (!as.inPass2())
        return;
    // The English sentence takes a blank before its parenthesis.
    const char* format = as.options.messageForm == MessageForm::English ? "%s (%s)" : "%s(%s)";
    char combined[160];
    std::snprintf(combined, sizeof combined, format, text(as, message), name);
    reportError(as, combined);
}

const char* beginProgramMessage(Assembler& as, OutputStream& out, MessagePlace place, Severity severity,
                                Message message)
{
    const char* rest = text(as, message);
    bool named = std::strncmp(rest, "%s:", 3) == 0;
    if (as.options.errorFormat == ErrorFormat::Gnu) {
        const char* kind = severity == Severity::Error ? "error" : "warning";
        if (place == MessagePlace::CurrentLine)
            out.printf("%s:%lld: %s: ", as.input.currentFileName, static_cast<long long>(as.input.lineNumber), kind);
        else
            out.printf("%s: %s: ", fileNamePart(as.options.programName.c_str()), kind);
        if (named) {
            rest += 3;
            while (*rest == ' ')
                ++rest;
        }
    } else if (named) {
        out.puts(as.options.programName.c_str());
        rest += 2; // from the colon on
    }
    return rest;
}

OutputStream& standardErrorOf(Assembler& as) { return as.standardError; }

void fatalOpenFailure(Assembler& as, const char* name, MessagePlace place)
{
    writeQueuedReports(as);
    tellOn(as, as.standardError, place, Severity::Error, Message::CannotOpen, name);
    stopProgram(1);
}

void fatalReadFailure(Assembler& as, const char* name)
{
    writeQueuedReports(as);
    tellOn(as, as.standardError, MessagePlace::Program, Severity::Error, Message::CannotRead, name);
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
        tellOn(as, last, MessagePlace::Program, Severity::Error, Message::CannotWrite, last.name().c_str());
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
            tell(as, Severity::Error, Message::CannotWrite, current->name().c_str());
        } catch (const WriteFailure& another) {
            next = another.stream;
        } catch (const std::bad_alloc&) {
            // Only a very long name needs memory here; the status still tells.
        }
    }
}

void outOfMemory(Assembler& as)
{
    tell(as, Severity::Error, Message::OutOfMemory);
    stopProgram(1);
}

} // namespace as6x09
