// Pass control: the per-pass reset, the reading of lines, the statement loop
// and the totals.
#pragma once

#include "driver/line_buffer.hpp"
#include "driver/line_reader.hpp"
#include "driver/pass_state.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace as6x09 {

struct Assembler;

// Values of currentPass.
constexpr int Pass1 = 1;
constexpr int PassOptimize = -1;   // pass 1.5, under -y
constexpr int PassFcbPrepass = -2; // records the lines the fcb text copies verbatim
constexpr int Pass2 = 2;

enum StatementResult { StatementNothing, StatementDispatch, StatementEndOfFile };

constexpr int MaxIncludeDepth = 16;
// The longest name of a source or include file; a longer one is refused.
constexpr std::size_t MaxFileNameLength = 127;

struct IncludeFrame {
    std::int64_t lineNumber;
    char fileName[MaxFileNameLength + 1];
};

struct SourceInput {
    SourceFile files[MaxIncludeDepth + 1]; // [0] the top-level file, [d] include depth d
    // What the statement loop reads its next line from: the current file, or
    // one without lines while a macro's lines come first (chooseReader).
    SourceFile* reader = &files[0];
    IncludeFrame includeStack[MaxIncludeDepth];
    int includeDepth = 0;
    char currentFileName[MaxFileNameLength + 1] = {};
    std::int64_t lineNumber = 0; // line last read from the current file
    LineBuffer line;             // the line being assembled, and the listing line
    SourceFile& currentFile() { return files[includeDepth]; }
};

// The name of a top-level source file as the current file's name.
void setCurrentFileName(SourceInput& in, const std::string& name);
void runPass(Assembler& as);
void resetPassState(Assembler& as);
StatementResult processStatement(Assembler& as);
bool readSourceLine(Assembler& as);
void printTotals(Assembler& as);

} // namespace as6x09
