// The settings the command line gives, and the driver's option parsing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace as6x09 {

struct Assembler;

enum ObjectFormat { FormatNone, FormatBinary, FormatSRecords, FormatFcbText };
enum class CpuMode { Hd6309, Mc6809 };
enum class ErrorFileChoice { None, Named, Derived };

struct Options {
    std::string programName;
    std::vector<std::string> sourceNames; // the words that name source files, in order
    std::span<const std::string> words;   // every command-line word, the program's name first

    ObjectFormat objectFormat = FormatNone;
    std::string objectFileName;  // empty: derived from the first source name
    std::string listingFileName; // empty: the listing goes to the standard output
    ErrorFileChoice errorFile = ErrorFileChoice::None;
    std::string errorFileName;
    // The include directories given with -i, in order; the last given is
    // searched first.  <name> and $INC fall back on "." when none is given.
    std::vector<std::string> includeDirectories;
    char moduleName[30] = {}; // the $modnam string, at most 29 bytes

    bool foldCase = true;
    bool os9Mode = false; // -9 (MOD switches OS-9 mode on too: Os9Module)
    CpuMode cpuMode = CpuMode::Hd6309;
    bool printSymbols = false;
    bool verbose = false;
    bool allowAddressGaps = false;
    bool optimizeBranches = false;
    bool fbasicOutput = false;
    bool deferReservedZeros = false;

    // RMB outside sections holds its zeros back until a byte follows them
    // (-r, which concerns the F-BASIC frame of -k only).
    bool holdsBackReservedZeros() const { return deferReservedZeros && fbasicOutput; }
};

void parseOption(Assembler& as, const char* word);
[[noreturn]] void printUsage(Assembler& as);
void defineCommandLineLabels(Assembler& as);
std::uint16_t parseHexNumber(const char* text, const char** end = nullptr);
const char* fileNamePart(const char* path);
std::string replaceExtension(std::string path, const char* extension);
std::string deriveModuleName(const char* source);

} // namespace as6x09
