// The settings the command line gives, and the driver's option parsing.
#pragma once

#include "driver/messages.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace as6x09 {

struct Assembler;

enum ObjectFormat { FormatNone, FormatBinary, FormatSRecords, FormatFcbText };
enum class CpuMode { Hd6309, Mc6809 };
enum class ErrorFileChoice { None, Named, Derived };
// How a source error is written: "t.asm     11 : message", or with
// --error-format=gnu "t.asm:11: error: message".
enum class ErrorFormat { Standard, Gnu };

struct Options {
    std::string programName;
    std::vector<std::string> sourceNames;            // the words that name source files, in order
    std::span<const std::string> words;              // every command-line word, the program's name first
    MessageForm messageForm = MessageForm::ShiftJis; // --messages, else AS6X09_MESSAGES
    ErrorFormat errorFormat = ErrorFormat::Standard; // --error-format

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

class OutputStream;

// What the words that begin with "--" ask of the run.  They are read before
// any other word, so that every message comes in the form they choose.
enum class RunRequest { Assemble, Help, Version };
struct LongOptions {
    RunRequest request = RunRequest::Assemble; // the first of --help and --version
    std::string badValue;                      // the first value not accepted, as given ("--messages=x"); empty: none
    const char* accepted = "";                 // the values accepted there
};
// Sets the message form (--messages, else AS6X09_MESSAGES) and the error
// format (--error-format); writes nothing.
LongOptions readLongOptions(Assembler& as);
// A word that readLongOptions has read; every other word that begins with
// "--" is an unknown option letter '-'.
bool isLongOption(const std::string& word);

void parseOption(Assembler& as, const char* word);
// The seventeen lines of the usage text.
void writeUsage(Assembler& as, OutputStream& out);
[[noreturn]] void printUsage(Assembler& as);
void defineCommandLineLabels(Assembler& as);
std::uint16_t parseHexNumber(const char* text, const char** end = nullptr);
const char* fileNamePart(const char* path);
std::string replaceExtension(std::string path, const char* extension);
std::string deriveModuleName(const char* source);

} // namespace as6x09
