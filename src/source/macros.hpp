// Macros: their definitions (MACRO ... ENDM), kept as text, and their
// expansions, whose lines the statement loop reads before the next line of
// the file that invoked them.
#pragma once

#include "driver/line_buffer.hpp"
#include "driver/line_reader.hpp"
#include "driver/passes.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace as6x09 {

struct Assembler;

constexpr int MaxMacroDepth = 16;  // expansions open inside one another
constexpr int MacroParameters = 9; // \1 to \9
// What all the passes of a run may expand together, in lines and in
// characters: a macro that invokes itself more than once grows with the
// power of its depth, and stops the run here instead of assembling for hours.
constexpr std::uint64_t MaxExpandedLines = 1000000;
constexpr std::uint64_t MaxExpandedCharacters = 64000000;

// The definition being read.  Its lines up to ENDM are listed and not
// assembled; they are kept as the body when the MACRO line was assembled and
// named a new macro.
struct MacroDefinition {
    bool open = false;
    bool keeping = false;
    std::uint32_t nested = 0; // reported MACRO lines inside it, each closed by an ENDM of its own
    std::string name;
    std::string body;
    std::int64_t lineNumber = 0; // the MACRO line, in its file
};

// One expansion: where its next line is, and what replaces the parameters.
struct Expansion {
    const std::string* body = nullptr;
    std::size_t next = 0;            // offset of its next line in the body
    int includeDepth = 0;            // the include depth of the line that invoked it
    std::uint32_t condDepth = 0;     // the conditional depth there: MEXIT closes the blocks above it
    std::int64_t lineNumber = 0;     // the invoking line, in its file: every line of the body carries it
    std::uint32_t number = 0;        // \@
    std::uint32_t argumentCount = 0; // \0, the arguments given (more than nine are counted)
    std::uint16_t start[MacroParameters] = {};
    std::uint16_t length[MacroParameters] = {};
    char arguments[LineTextSize] = {}; // their texts, one after the other
};

// The body of a macro holds its lines one after the other, each ended by its
// line feed; a line read without one (a piece of a longer line, or the last
// line of a file) is ended by a carriage return instead, which no line read
// holds.
constexpr char LineWithoutLineFeed = '\r';

struct Macros {
    std::unordered_map<std::string, std::string> bodies; // by name; defined anew in every pass
    MacroDefinition definition;
    Expansion expansions[MaxMacroDepth];
    int depth = 0;
    std::uint32_t expansionCount = 0; // the numbers of \@, from 1 in every pass
    std::uint64_t linesExpanded = 0;  // by the run, over all its passes
    std::uint64_t charactersExpanded = 0;
    // The current line is a line of an expansion: the listing marks it.
    bool lineFromExpansion = false;
    // The statement loop's reader while a macro's lines come first: it has
    // none, and the loop turns to the macro.
    SourceFile noLines;
    std::string lookup; // a name looked up, folded as labels are
};

// Where the statement loop reads: the current file, unless a definition is
// being read or an expansion invoked at this include depth has lines left.
void chooseReader(Assembler& as);
void resetMacros(Assembler& as);

// The statement loop, when its reader has no line.
bool expandingHere(const Assembler& as);
// The next line of the innermost expansion into the line buffer; false when
// it has none left, and then the expansion is ended.
bool readExpansionLine(Assembler& as);
// A line of the definition being read, read from the current file.
StatementResult processDefinitionLine(Assembler& as);
// The current file has ended before the definition's ENDM.
void endDefinitionAtEndOfFile(Assembler& as);
// An include file ended by END: the expansions invoked in it (deeper than
// the include depth now) end with it.
void endExpansionsDeeperThan(Assembler& as, int includeDepth);

// The mnemonic field: MACRO (on every line, assembled or skipped), and a
// name that the mnemonic table does not know.  Answers false when no macro
// has the name.
void beginMacroDefinition(Assembler& as);
bool invokeMacro(Assembler& as, const char* name, int length);
// Whether the text at p, after blanks, is the mnemonic MACRO.
bool startsMacroDefinition(const char* p);

void handleEndm(Assembler& as);
void handleMexit(Assembler& as);

} // namespace as6x09
