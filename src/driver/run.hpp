// The whole assembler run as one call: the command-line words (the program's
// name first) and a host.  Answers the exit status; fatal stops come back here.
#pragma once

#include "driver/host.hpp"

#include <span>
#include <string>

namespace as6x09 {

int runAssembler(std::span<const std::string> words, Host& host);
int runAssembler(int argc, const char* const* argv, Host& host);

} // namespace as6x09
