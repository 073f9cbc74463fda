// The prefix and opcode of every instruction, and the inherent instructions.
#include "driver/assembler.hpp"

namespace as6x09 {
namespace {

// Offset added to the base opcode, by opcode row and addressing mode (for
// the transfer row: by TFM form).
// clang-format off
constexpr std::int16_t OpcodeOffsetTable[4][4] = {
    //   immediate direct indexed extended
    {0x00, 0x00, 0x00, 0x00},   // RowSingle
    {0x00, 0x00, 0x60, 0x70},   // RowMemory
    {0x00, 0x10, 0x20, 0x30},   // RowRegister
    {0, 1, 2, 3},               // RowTransfer
};
// clang-format on

} // namespace

void emitOpcode(Assembler& as, OpcodeRow row, int mode)
{
    const MnemonicEntry& entry = *as.mnemonics.currentEntry;
    std::uint16_t pending = as.pass.encoding.pendingImmediate;
    setOpcode(as, entry.prefix, static_cast<std::uint8_t>(entry.opcode + OpcodeOffsetTable[row][mode]));
    // The AIM family's immediate byte comes right after the opcode.
    if (pending != NoPendingImmediate) [[unlikely]]
        emitOperandByte(as, pending & 0xFF);
}

void handleInherent(Assembler& as) { emitOpcode(as, RowSingle, ModeImmediate); }

} // namespace as6x09
