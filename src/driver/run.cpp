// The driver: banner, options, derived names, the passes in their fixed
// order, the outputs opened just before the final pass, totals and status.
#include "driver/run.hpp"

#include "driver/assembler.hpp"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace as6x09 {
namespace {

void readCommandLine(Assembler& as)
{
    const auto& words = as.options.words;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (isLongOption(word))
            continue; // read before the others
        if (!word.empty() && word[0] == '-') {
            if (word.size() == 1)
                printUsage(as);
            parseOption(as, word.c_str() + 1);
        } else {
            // A longer name would have to be cut, and the cut name could be
            // another file: the run stops before any file is opened.
            if (word.size() > MaxFileNameLength) {
                tell(as, Severity::Error, Message::CommandLineNameTooLong);
                stopProgram(1);
            }
            if (as.options.sourceNames.empty())
                setCurrentFileName(as.input, word);
            as.options.sourceNames.push_back(word);
        }
    }
}

void deriveNames(Assembler& as)
{
    Options& o = as.options;
    if (o.objectFormat != FormatNone && o.objectFileName.empty()) {
        const char* extension = o.objectFormat == FormatFcbText ? "oa" : o.objectFormat == FormatSRecords ? "s" : "o";
        o.objectFileName = replaceExtension(as.input.currentFileName, extension);
    }
    if (o.errorFile == ErrorFileChoice::Derived)
        o.errorFileName = replaceExtension(as.input.currentFileName, "err");
    if (o.moduleName[0] == '\0') {
        std::string name = deriveModuleName(as.input.currentFileName);
        std::memcpy(o.moduleName, name.data(), name.size());
        o.moduleName[name.size()] = '\0';
    }
}

void openOutputs(Assembler& as)
{
    Options& o = as.options;
    if (as.listing.listingLevel != 0 || o.printSymbols) {
        if (!o.listingFileName.empty()) {
            auto file = as.host.openOutput(o.listingFileName.c_str());
            if (!file)
                fatalOpenFailure(as, o.listingFileName.c_str());
            as.listing.file.attach(std::move(file), true, o.listingFileName);
            as.listing.stream = &as.listing.file;
        } else {
            as.listing.stream = &as.standardOutput;
        }
    }
    if (o.objectFormat != FormatNone) {
        auto file = as.host.openOutput(o.objectFileName.c_str());
        if (!file)
            fatalOpenFailure(as, o.objectFileName.c_str());
        as.object.objectStream.attach(std::move(file), o.objectFormat != FormatBinary, o.objectFileName);
    }
}

int drive(Assembler& as)
{
    Options& o = as.options;
    o.programName = o.words.empty() ? std::string("as6x09") : o.words[0];
    LongOptions asked = readLongOptions(as);
    // What --help and --version write is the output the user asked for: it
    // goes to the standard output, and the banner is not written before it.
    if (asked.badValue.empty() && asked.request == RunRequest::Help) {
        writeUsage(as, as.standardOutput);
        return 0;
    }
    if (asked.badValue.empty() && asked.request == RunRequest::Version) {
        as.standardOutput.puts(text(as, Message::Banner));
        return 0;
    }
    as.standardError.puts(text(as, Message::Banner));
    if (!asked.badValue.empty()) {
        tell(as, Severity::Error, Message::BadOptionValue, asked.badValue.c_str(), asked.accepted);
        return 1;
    }

    readCommandLine(as);
    if (o.sourceNames.empty()) {
        as.standardError.printf(text(as, Message::UsageShort), o.programName.c_str());
        return 1;
    }
    deriveNames(as);
    as.os9.os9Mode = o.os9Mode;

    initSymbolTable(as);
    buildMnemonicIndex(as);
    defineCommandLineLabels(as);

    as.pass.currentPass = Pass1;
    runPass(as);
    if (o.optimizeBranches) {
        beginBranchOptimisation(as);
        do {
            as.pass.currentPass = PassOptimize;
            runPass(as);
        } while (!branchOptimisationSettled(as));
    }
    if (o.objectFormat == FormatFcbText) {
        as.pass.currentPass = PassFcbPrepass;
        runPass(as);
    }
    as.pass.currentPass = Pass2;
    openOutputs(as);
    runPass(as);

    if (o.objectFormat != FormatNone)
        finishObjectFile(as);
    if (o.printSymbols)
        printSymbolTable(as);
    printTotals(as);
    return as.diagnostics.errorCount != 0 ? 1 : 0;
}

// Runs a stage of the run to its end or to a fatal stop; answers what the
// stage answers, or the status of the stop.
template <typename Stage> int untilStopped(Assembler& as, Stage stage)
{
    try {
        try {
            return stage();
        } catch (const std::bad_alloc&) {
            outOfMemory(as);
        }
    } catch (const ProgramExit& stop) {
        return stop.status;
    } catch (const WriteFailure& failure) {
        reportWriteFailure(as, *failure.stream);
        return 1;
    }
}

} // namespace

int runAssembler(std::span<const std::string> words, Host& host)
{
    auto as = std::make_unique<Assembler>(host);
    as->options.words = words;
    int status = untilStopped(*as, [&] { return drive(*as); });
    // Every output is closed, after a stop too.  One that cannot be written
    // out fails the run; the standard error stream, which tells it, comes last.
    OutputStream* const outputs[] = {&as->object.objectStream, &as->listing.file, &as->diagnostics.errorFile,
                                     &as->standardOutput, &as->standardError};
    for (OutputStream* output : outputs) {
        int closed = untilStopped(*as, [&] {
            output->close();
            return 0;
        });
        if (closed != 0)
            status = closed;
    }
    return status;
}

int runAssembler(int argc, const char* const* argv, Host& host)
{
    std::vector<std::string> words(argv, argv + argc);
    return runAssembler(std::span<const std::string>(words), host);
}

} // namespace as6x09
