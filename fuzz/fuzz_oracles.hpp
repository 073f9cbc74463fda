// Oracles of the fuzz target: after a run that exits 0, the same input is
// assembled again under other option words, and the outputs are checked
// against each other, against the listing and against the symbol table.
// A disagreement aborts the process, so that libFuzzer keeps the input.
#pragma once

#include "fuzz_host.hpp"
#include "support/known_faults.hpp"

#include <string>
#include <vector>

namespace as6x09::fuzz {

struct OracleSetting {
    const FuzzHost::Files* files = nullptr;
    std::vector<std::string> sources; // the source names of the command line, in order
    // The option words that shape the program itself (-y -8 -9 -u -n -d -m);
    // the checks add the output options of each run.
    std::vector<std::string> words;
    std::vector<std::string> commandLineLabels; // the names that -d defines
    bool foldCase = true;                       // labels are not case-sensitive (-u not in force)
    bool os9 = false;                           // -9
    // Which further runs the input asked for: -f -q, -k, -k -r, -a.
    bool gaps = false;
    bool fbasic = false;
    bool deferZeros = false;
    bool fcbText = false;
    // The checks that see a known fault not yet mended (support/
    // known_faults.hpp) are left out unless bit n here names fault n.
    unsigned openFaultChecks = 0;

    bool checks(test::KnownFault fault) const
    {
        return !test::isOpen(fault) || (openFaultChecks >> static_cast<int>(fault) & 1) != 0;
    }
};

// Runs the checks.  Aborts, with the reason on the standard error stream,
// when one of them fails.
void checkOutputs(const OracleSetting& setting);

} // namespace as6x09::fuzz
