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

void copyFileName(char (&target)[128], const std::string& name)
{
    std::size_t n = name.size() < 127 ? name.size() : 127;
    std::memcpy(target, name.data(), n);
    target[n] = '\0';
}

void readCommandLine(Assembler& as)
{
    const auto& words = as.options.words;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!word.empty() && word[0] == '-') {
            if (word.size() == 1)
                printUsage(as);
            parseOption(as, word.c_str() + 1);
        } else {
            if (as.options.sourceNames.empty())
                copyFileName(as.input.currentFileName, word);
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
            as.listing.file.attach(std::move(file), true);
            as.listing.stream = &as.listing.file;
        } else {
            as.listing.stream = &as.standardOutput;
        }
    }
    if (o.objectFormat != FormatNone) {
        auto file = as.host.openOutput(o.objectFileName.c_str());
        if (!file)
            fatalOpenFailure(as, o.objectFileName.c_str());
        as.object.objectStream.attach(std::move(file), o.objectFormat != FormatBinary);
    }
}

int drive(Assembler& as)
{
    Options& o = as.options;
    o.programName = o.words.empty() ? std::string("as6x09") : o.words[0];
    as.standardError.puts(text(Message::Banner));

    readCommandLine(as);
    if (o.sourceNames.empty()) {
        as.standardError.printf(text(Message::UsageShort), o.programName.c_str());
        return 1;
    }
    deriveNames(as);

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

} // namespace

int runAssembler(std::span<const std::string> words, Host& host)
{
    auto as = std::make_unique<Assembler>(host);
    as->options.words = words;
    int status;
    try {
        status = drive(*as);
    } catch (const ProgramExit& stop) {
        status = stop.status;
    } catch (const std::bad_alloc&) {
        as->standardError.printf(text(Message::OutOfMemory), as->options.programName.c_str());
        status = 1;
    }
    as->object.objectStream.close();
    as->listing.file.close();
    as->diagnostics.errorFile.close();
    as->standardOutput.flush();
    as->standardError.flush();
    return status;
}

int runAssembler(int argc, const char* const* argv, Host& host)
{
    std::vector<std::string> words(argv, argv + argc);
    return runAssembler(std::span<const std::string>(words), host);
}

} // namespace as6x09
