// Conditional assembly: the IF family, IFDEF and IFNDEF, IFP1, ELSE, ELSIF and ENDIF.
#pragma once

#include <cstdint>
#include <vector>

namespace as6x09 {

struct Assembler;

enum ConditionState : std::int8_t {
    CondNone = 0,       // no open block (the top level)
    CondTaking = 1,     // the current branch is assembled
    CondWaiting = -1,   // skipping; a later ELSE or true ELSIF is taken
    CondDone = -2,      // skipping; a branch has been taken already
    CondIfp1First = 2,  // an IFP1 block in pass 1: assembled
    CondIfp1Later = -3, // an IFP1 block in any other pass: skipped
};

enum class ConditionalKind : std::uint8_t {
    None = 0, // not a conditional keyword
    Else = 1,
    Endif = 2,
    IfP1 = 3,
    IfNonZero = 4,
    IfZero = 5,
    Elsif = 6,
    IfGe = 7,
    IfGt = 8,
    IfLe = 9,
    IfLt = 10,
    IfDefined = 11,    // IFDEF
    IfNotDefined = 12, // IFNDEF
};

constexpr int Ifp1TableSize = 101;

struct Conditionals {
    // Entry 0 is the top level.  The stack grows beyond its usual 40 nested
    // blocks when a source nests deeper, so no nesting is ever lost.
    std::vector<ConditionState> condStack = std::vector<ConditionState>(41, CondNone);
    std::uint32_t condDepth = 0;
    std::int64_t ifp1Lines[Ifp1TableSize] = {};
    std::uint32_t ifp1Count = 0;
    // IFP1 blocks open around the current line in pass 1, at any depth (the
    // labels defined there are meant for pass 1 alone); 0 in later passes.
    std::uint32_t ifp1Open = 0;

    ConditionState current() const { return condStack[condDepth]; }
    bool skipping() const { return current() < 0; }
};

void doConditional(Assembler& as, ConditionalKind kind);
// Closes the blocks open above the depth, each as its ENDIF would (MEXIT).
void closeBlocksAbove(Assembler& as, std::uint32_t depth);

} // namespace as6x09
