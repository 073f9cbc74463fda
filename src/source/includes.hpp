// The include files, and the files whose bytes INCLUDEBIN puts out.
#pragma once

#include <string_view>

namespace as6x09 {

struct Assembler;

// Whether INCLUDE <name> puts a '/' between the directory and the name: not
// after an empty directory or one that ends in '/' or '\'.
bool includeNeedsSeparator(std::string_view directory);

bool popIncludeFile(Assembler& as);
void handleInclude(Assembler& as);
void handleIncludeBinary(Assembler& as);

} // namespace as6x09
