// Short and long branches, and the -y optimisation that assembles long
// branches within reach as short ones, decided over repeated passes 1.5 and
// carried from pass to pass in the branch table.
#include "driver/assembler.hpp"

namespace as6x09 {
namespace {

inline std::int16_t s16(unsigned v) { return static_cast<std::int16_t>(v); }
inline bool fitsShort(std::int16_t offset) { return offset >= -128 && offset <= 127; }

// LBRA becomes BRA, LBSR BSR; the conditional branches keep their opcode
// without the prefix.
std::uint8_t shortOpcode(const MnemonicEntry& entry)
{
    return entry.aux2 == 0x16 ? 0x20 : entry.aux2 == 0x17 ? 0x8D : entry.aux2;
}

bool tracked(const Assembler& as) { return as.options.optimizeBranches && as.branches.branchIndex < BranchTableSize; }

} // namespace

void handleShortBranch(Assembler& as)
{
    skipBlanks(as);
    std::uint16_t target = evalExpression(as);
    std::int16_t offset = s16(target - as.listing.statementAddress - 2u);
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
    const std::uint16_t address = as.listing.statementAddress;

    switch (as.pass.currentPass) {
    case Pass1:
        if (tracked(as))
            b.branchTable[b.branchIndex++] = address;
        if (as.options.objectFormat == FormatFcbText)
            evalExpression(as); // registers the labels it names, as every pass 1 does
        emitOpcode(as, RowSingle, ModeImmediate);
        emitOperandWord(as, 0);
        return;

    case PassOptimize:
        if (tracked(as)) {
            std::uint32_t& entry = b.branchTable[b.branchIndex++];
            if (entry == ShortenedMark) {
                emitWord(as, 0);
                return;
            }
            // The offset it would have as a short branch where it stood last pass.
            as.expression.undefinedRefSeen = false;
            std::int16_t estimate = s16(evalExpression(as) - entry - 2u);
            // A branch to a label defined nowhere is copied into fcb text as
            // written, and assembled long from there: it keeps its long size.
            bool external = as.options.objectFormat == FormatFcbText && as.expression.undefinedRefSeen;
            if (!forceLong && !external && fitsShort(estimate)) {
                ++b.branchesShortenedThisPass;
                entry = ShortenedMark;
                emitWord(as, 0);
                return;
            }
            entry = address;
        }
        emitOpcode(as, RowSingle, ModeImmediate);
        emitOperandWord(as, 0);
        return;

    case Pass2:
    case PassFcbPrepass: {
        if (tracked(as) && b.branchTable[b.branchIndex++] == ShortenedMark) {
            setListingChar(as, '<', 4);
            ++b.optimizedBranchCount;
            std::uint8_t opcode = shortOpcode(*as.mnemonics.currentEntry);
            emitByte(as, opcode);
            listByte(as, opcode, 10);
            std::int16_t offset = s16(evalExpression(as) - address - 2u);
            // A branch chosen short can lose its reach when its target does
            // not move with the code: say so instead of emitting a wrong offset silently.
            if (!fitsShort(offset))
                reportError(as, Message::ShortBranchOutOfReach);
            emitOperandByte(as, static_cast<unsigned>(offset) & 0xFF);
            return;
        }
        emitOpcode(as, RowSingle, ModeImmediate);
        unsigned size = as.mnemonics.currentEntry->aux1 != 0 ? 4 : 3;
        emitOperandWord(as, static_cast<std::uint16_t>(evalExpression(as) - address - size));
        return;
    }
    default:
        return;
    }
}

} // namespace as6x09
