// libFuzzer entry: the whole assembler, in this process, on one input.
//
// Input layout (every byte string is a valid input):
//   byte 0 to 2    option bits (missing bytes count as 0), see optionWords()
//   byte 3         bit 0: a line of more command-line words follows;
//                  bits 1-2: an output that fails (0 none, 1 every file
//                  written, 2 the standard output, 3 the standard error)
//                  once it was given bits 3-7 times 1024 bytes, and fails
//                  its close too
//   [a line]       when bit 0 of byte 3 is set: more command-line words,
//                  separated by blanks (options or source names)
//   the rest       up to three files separated by the line "@@@":
//                  test.asm (the source), a.asm and b.asm (for INCLUDE / USE /
//                  LIB, or a.asm as a second source on the command line).
//                  A path that names no file is looked up again by its last
//                  part, and then without a leading '.', so that ./a.asm
//                  (INCLUDE <a.asm>), lib/a.asm and .a.asm (INCLUDE
//                  $INC:a.asm) open a.asm too.
//
// The host holds the files in memory, keeps every output (up to a bound; the
// failing one answers its failure) and gives each run a bounded budget of
// bytes to read, so that a source which includes itself or many files many
// times stays quick: once the budget is spent every read of a file not yet
// at its end fails, which stops the run.
//
// After a run that exits 0 without further command-line words or failing
// outputs, the oracles of fuzz_oracles.cpp assemble the input again under
// other option words and check the outputs against each other; a
// disagreement aborts.
#include "fuzz_host.hpp"
#include "fuzz_oracles.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t MaxInput = 64 * 1024;
constexpr std::string_view Separator = "\n@@@\n";

// AS6X09_FUZZ_OPEN_FAULTS names the known faults not yet mended that the
// oracles look for all the same: "all", or their numbers ("1,8,9").
unsigned openFaultsToCheck()
{
    const char* list = std::getenv("AS6X09_FUZZ_OPEN_FAULTS");
    if (!list)
        return 0;
    if (std::strcmp(list, "all") == 0)
        return ~0u;
    unsigned bits = 0;
    for (const char* p = list; *p;) {
        char* end;
        unsigned long n = std::strtoul(p, &end, 10);
        if (end == p) {
            ++p;
            continue;
        }
        if (n < 32)
            bits |= 1u << n;
        p = end;
    }
    return bits;
}

// The command-line words of the input's option bits; `oracle` receives the
// words that shape the program (without the output options) and which
// further runs the oracles make.
std::vector<std::string> optionWords(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                     as6x09::fuzz::OracleSetting& oracle)
{
    std::vector<std::string> w{"as6x09"};
    auto bit = [](std::uint8_t b, int n) { return (b >> n & 1) != 0; };

    if (bit(b2, 1)) // an earlier format with a name, which a later one keeps
        w.push_back(bit(b2, 2) ? "-oout.bin" : "-f=out.s");
    switch (b0 & 3) {
    case 1:
        w.push_back("-o");
        break;
    case 2:
        w.push_back("-f");
        break;
    case 3:
        w.push_back("-a");
        break;
    default:
        break;
    }
    if (bit(b0, 2)) {
        static const char* const addresses[] = {"-k100,200", "-k8000", "-k0,0", "-k=1234,ffff"};
        w.push_back(bit(b0, 3) ? addresses[b2 >> 6] : "-k");
    }
    std::string flags = "-";
    if (bit(b0, 4))
        flags += 'r';
    if (bit(b0, 5))
        flags += 'q';
    if (bit(b0, 6))
        flags += 'y';
    if (bit(b0, 7))
        flags += '8';
    if (bit(b1, 0))
        flags += '9';
    if (bit(b1, 3))
        flags += 's';
    if (bit(b1, 4))
        flags += 'u';
    if (bit(b2, 0))
        flags += 'v';
    if (bit(b2, 3))
        flags += 'n';
    if (flags.size() > 1)
        w.push_back(flags);
    std::string shaping = "-";
    for (char c : flags.substr(1))
        if (std::strchr("y89un", c)) {
            shaping += c;
            oracle.foldCase = c == '9' || c == 'n' ? true : c == 'u' ? false : oracle.foldCase;
        }
    if (shaping.size() > 1)
        oracle.words.push_back(shaping);
    oracle.os9 = bit(b1, 0);
    oracle.gaps = bit(b0, 5);
    oracle.fbasic = bit(b0, 2);
    oracle.deferZeros = bit(b0, 4);
    oracle.fcbText = (b0 & 3) == 3;
    if (bit(b1, 1))
        w.push_back(bit(b1, 2) ? (bit(b2, 4) ? "-lro.lst" : "-ltest.lst") : "-l");
    if (bit(b1, 5)) {
        w.push_back("-dDEBUG");
        w.push_back(bit(b2, 5) ? "-dN=$1f" : "-dM=-2");
        oracle.words.insert(oracle.words.end(), w.end() - 2, w.end());
        oracle.commandLineLabels = {"DEBUG", bit(b2, 5) ? "N" : "M"};
    }
    if (bit(b1, 6))
        w.push_back(bit(b2, 5) ? "-e" : "-eerrors.txt");
    if (bit(b2, 4)) {
        w.push_back("-mmodule");
        oracle.words.push_back(w.back());
    }
    w.push_back("test.asm");
    if (bit(b1, 7))
        w.push_back("a.asm");
    oracle.sources.assign(w.end() - 1 - bit(b1, 7), w.end());
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > MaxInput)
        return -1; // not added to the corpus
    std::uint8_t header[4] = {0, 0, 0, 0};
    std::size_t headerSize = size < 4 ? size : 4;
    std::memcpy(header, data, headerSize);
    std::string_view rest(reinterpret_cast<const char*>(data) + headerSize, size - headerSize);
    std::vector<std::string> extraWords;
    if (header[3] & 1) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        while (!line.empty()) {
            std::size_t blank = line.find(' ');
            if (blank != 0)
                extraWords.emplace_back(line.substr(0, blank));
            line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
        }
    }

    as6x09::fuzz::FuzzHost::Files files;
    static const char* const names[] = {"test.asm", "a.asm", "b.asm"};
    for (const char* name : names) {
        std::size_t at = rest.find(Separator);
        if (at == std::string_view::npos || name == names[2]) {
            files[name] = rest;
            rest = {};
        } else {
            files[name] = rest.substr(0, at + 1); // keeps the line feed
            rest.remove_prefix(at + Separator.size());
        }
    }
    as6x09::fuzz::OracleSetting oracle;
    oracle.files = &files;
    static const unsigned openFaultChecks = openFaultsToCheck();
    oracle.openFaultChecks = openFaultChecks;
    std::vector<std::string> words = optionWords(header[0], header[1], header[2], oracle);
    words.insert(words.end() - 1 - (header[1] >> 7), extraWords.begin(), extraWords.end());
    auto failing = static_cast<as6x09::fuzz::Failing>(header[3] >> 1 & 3);
    as6x09::fuzz::Run run =
        as6x09::fuzz::runAssembler(words, files, failing, static_cast<std::size_t>(header[3] >> 3) * 1024);
    // The further words may name anything, also the outputs the oracles read.
    if (run.status == 0 && extraWords.empty() && failing == as6x09::fuzz::Failing::None)
        as6x09::fuzz::checkOutputs(oracle);
    return 0;
}
