// as6x09_progcheck: generates programs for a range of seeds, assembles each
// under its option sets and checks the outputs (support/program_checks.hpp).
// Prints the seed, the failures and the source of every failing program.
//
//   as6x09_progcheck [--seeds A-B] [--check-fault N]... [--show SEED]
//
// --check-fault N also writes the constructs of known fault N, which the
// generator leaves out while the fault is open (support/known_faults.hpp).
// --show prints the program of a seed and its checks, failing or not.
#include "support/program_checks.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

using namespace as6x09::test;

namespace {

void printProgram(const Program& p)
{
    std::printf("---- test.asm\n%s", p.source.c_str());
    if (!p.includeName.empty())
        std::printf("---- %s\n%s", p.includeName.c_str(), p.includeText.c_str());
    if (!p.passOneText.empty())
        std::printf("---- %s\n%s", PassOneName, p.passOneText.c_str());
    std::string options;
    for (const std::string& o : p.options)
        options += " " + o;
    std::printf("---- options every run adds:%s\n", options.empty() ? " none" : options.c_str());
}

int usage()
{
    std::fprintf(stderr, "usage: as6x09_progcheck [--seeds A-B] [--check-fault N]... [--show SEED]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned first = 1, last = 1000;
    bool show = false;
    GeneratorSettings settings;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seeds" && i + 1 < argc) {
            std::string range = argv[++i];
            std::size_t dash = range.find('-');
            first = static_cast<unsigned>(std::stoul(range.substr(0, dash)));
            last = dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(range.substr(dash + 1)));
        } else if (a == "--check-fault" && i + 1 < argc) {
            settings.avoid.erase(static_cast<KnownFault>(std::atoi(argv[++i])));
        } else if (a == "--show" && i + 1 < argc) {
            first = last = static_cast<unsigned>(std::stoul(argv[++i]));
            show = true;
        } else {
            return usage();
        }
    }
    unsigned failing = 0, runs = 0;
    for (unsigned seed = first; seed <= last; ++seed) {
        Program p;
        ProgramVerdict verdict;
        try {
            p = generate(seed, settings);
            verdict = checkProgram(p, settings);
        } catch (const GenerationError& e) {
            verdict.failures.push_back(std::string("generator: ") + e.what());
            p = e.program;
        }
        runs += static_cast<unsigned>(verdict.runs);
        if (verdict.ok() && !show)
            continue;
        failing += !verdict.ok();
        std::printf("==== seed %u: %s\n", seed, verdict.ok() ? "passes" : "FAILS");
        for (const std::string& f : verdict.failures)
            std::printf("  %s\n", f.c_str());
        printProgram(p);
    }
    std::printf("%u of %u programs fail (%u assembler runs)\n", failing, last - first + 1, runs);
    return failing == 0 ? 0 : 1;
}
