// Short and long branches, and the -y optimisation that assembles long
// branches within reach as short ones, decided over repeated passes 1.5 and
// carried from pass to pass in the branch table.
#include "driver/assembler.hpp"

namespace as6x09 {
namespace {

inline bool fitsShort(std::int16_t offset) { return offset >= -128 && offset <= 127; }

// LBRA becomes BRA, LBSR BSR; the conditional branches keep their opcode
// without the prefix.
std::uint8_t shortOpcode(const MnemonicEntry& entry)
{
    return entry.opcode == 0x16 ? 0x20 : entry.opcode == 0x17 ? 0x8D : entry.opcode;
}

bool tracked(const Assembler& as)
{
    return as.options.optimizeBranches && as.pass.branches.branchIndex < BranchTableSize;
}

// Pass 1.5: decides the form of the tracked long branch of table entry i in
// this pass, records it with the branch's address in the entry, and answers
// true for the short form.
//
// A branch is shortened when its short form, placed where the branch stood
// last pass, reaches the target as the evaluator gives it now: the previous
// pass's value for a label further down, this pass's for one above.  That
// can be wrong: the target may not move with the code (an absolute address,
// a label after an ORG), or it may move with this pass's address (*+n).  So
// every later pass checks a short branch again, and one found out of reach
// may be put back to long when the pass is over (branchOptimisationSettled).
// The check is made only while the pass has shortened nothing: then every
// branch before this one has the size it had last pass, and this one stands
// where it stood then.
bool chooseShortForm(Assembler& as, std::uint32_t i, bool forceLong)
{
    BranchState& b = as.branches;
    std::uint32_t& entry = b.branchTable[i];
    const std::uint16_t address = as.pass.statementAddress;
    if (entry & BranchKeptLong) {
        entry = BranchKeptLong | address;
        return false;
    }
    if (entry & BranchShortened) {
        if (as.pass.branches.branchesShortenedThisPass == 0 && !fitsShort(s16(evalExpression(as) - address - 2u)))
            b.outOfReach.push_back(i);
        entry = BranchShortened | address;
        return true;
    }
    as.expression.undefinedRefSeen = false;
    std::int16_t estimate = s16(evalExpression(as) - (entry & BranchAddressBits) - 2u);
    // A branch to a label defined nowhere is copied into fcb text as
    // written, and assembled long from there: it keeps its long size.
    bool external = as.options.objectFormat == FormatFcbText && as.expression.undefinedRefSeen;
    if (!forceLong && !external && fitsShort(estimate)) {
        ++as.pass.branches.branchesShortenedThisPass;
        entry = BranchShortened | address;
        return true;
    }
    entry = address;
    return false;
}

void putBackToLong(std::uint32_t& entry) { entry = BranchKeptLong | (entry & BranchAddressBits); }

} // namespace

void handleShortBranch(Assembler& as)
{
    skipBlanks(as);
    std::uint16_t target = evalExpression(as);
    std::int16_t offset = s16(target - as.pass.statementAddress - 2u);
    if (!fitsShort(offset))
        reportError(as, Message::ShortBranchOutOfReach);
    emitOpcode(as, RowSingle, ModeImmediate);
    emitOperandByte(as, static_cast<unsigned>(offset) & 0xFF);
}

void handleLongBranch(Assembler& as)
{
    skipBlanks(as);
    bool forceLong = acceptChar(as, '>');
    BranchState& b = as.branches;
    const std::uint16_t address = as.pass.statementAddress;

    switch (as.pass.currentPass) {
    case Pass1:
        if (tracked(as))
            b.branchTable[as.pass.branches.branchIndex++] = address;
        if (as.options.objectFormat == FormatFcbText)
            evalExpression(as); // registers the labels it names, as every pass 1 does
        emitOpcode(as, RowSingle, ModeImmediate);
        emitOperandWord(as, 0);
        return;

    case PassOptimize:
        if (tracked(as) && chooseShortForm(as, as.pass.branches.branchIndex++, forceLong)) {
            emitOperandWord(as, 0); // the two bytes of the short branch
            return;
        }
        emitOpcode(as, RowSingle, ModeImmediate);
        emitOperandWord(as, 0);
        return;

    case Pass2:
    case PassFcbPrepass: {
        if (tracked(as) && (b.branchTable[as.pass.branches.branchIndex++] & BranchShortened) != 0) {
            markShortened(as);
            ++as.pass.branches.optimizedBranchCount;
            std::uint8_t opcode = shortOpcode(*as.mnemonics.currentEntry);
            setOpcode(as, 0x00, opcode);
            std::int16_t offset = s16(evalExpression(as) - address - 2u);
            // Passes 1.5 keep short only branches that reach their target
            // in the layout this pass repeats: should that ever fail, say
            // so rather than emit a wrong offset silently.
            if (!fitsShort(offset))
                reportError(as, Message::ShortBranchOutOfReach);
            emitOperandByte(as, static_cast<unsigned>(offset) & 0xFF);
            return;
        }
        emitOpcode(as, RowSingle, ModeImmediate);
        unsigned size = as.mnemonics.currentEntry->prefix != 0 ? 4 : 3;
        emitOperandWord(as, static_cast<std::uint16_t>(evalExpression(as) - address - size));
        return;
    }
    default:
        return;
    }
}

void beginBranchOptimisation(Assembler& as) { as.symbols.storeValues(as.branches.labelValues); }

// After a pass 1.5: whether pass 2 may follow, which it may after a pass
// that changed no branch and left every label with the value the pass
// before left it.  Such a pass reads every value as the next one would, and
// as pass 2 will; and each short branch was checked in it.  (Without short
// branches too: a long branch then leads where its target ends up.)
//
// A short branch found out of reach is put back to long only after such a
// pass, for good: in any other pass its check may have read a value still to
// move, and the next pass checks it again.
//
// The passes end.  A branch is shortened at most once and put back at most
// once, so at most twice as many passes as there are entries change a
// branch.  Between two of those, at most MaxSettlingPasses passes move only
// label values (an EQU of a label further down follows it a pass later);
// after them every short branch is put back to long, and one more pass lays
// the code out so: no branch that pass 2 assembles short is then left.
bool branchOptimisationSettled(Assembler& as)
{
    BranchState& b = as.branches;
    bool valuesMoved = as.symbols.storeValues(b.labelValues);
    if (b.givenUp)
        return true;
    if (as.pass.branches.branchesShortenedThisPass != 0) {
        b.settlingPasses = 0;
        return false;
    }
    if (valuesMoved) {
        if (++b.settlingPasses == MaxSettlingPasses) {
            b.givenUp = true;
            for (int i = 0; i < BranchTableSize; ++i)
                putBackToLong(b.branchTable[i]);
        }
        return false;
    }
    if (b.outOfReach.empty())
        return true;
    for (std::uint32_t i : b.outOfReach)
        putBackToLong(b.branchTable[i]);
    b.settlingPasses = 0;
    return false;
}

} // namespace as6x09
