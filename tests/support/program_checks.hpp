// The checks of a generated program: it is assembled under the option sets
// that make sense for it (-o, -f, -f -q, -a, -k, -k -r, -y and their
// combinations, each with its listing and symbol table where useful), and
// every output is read back and compared with the program's meaning
// (program_model.hpp) and with the other outputs.
#pragma once

#include "support/program_generator.hpp"

#include <string>
#include <vector>

namespace as6x09::test {

struct ProgramVerdict {
    std::vector<std::string> failures; // each names its run and what is wrong
    int runs = 0;                      // assembler runs made
    bool ok() const { return failures.empty(); }
};

// Assembles the program under every option set it is meant for and checks
// the outputs; the known faults that `settings` avoids are not looked for.
ProgramVerdict checkProgram(const Program& program, const GeneratorSettings& settings = {});

} // namespace as6x09::test
