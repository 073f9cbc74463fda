// The instruction families with one memory or immediate operand.
#include "driver/assembler.hpp"

namespace as6x09 {

void handleByteRegisterOp(Assembler& as)
{
    parseOperand(as, RowRegister, ModesImmediateByte | ModesDirect | ModesIndexed | ModesExtended);
}

void handleWordRegisterOp(Assembler& as)
{
    parseOperand(as, RowRegister, ModesImmediateWord | ModesDirect | ModesIndexed | ModesExtended);
}

void handleStoreOp(Assembler& as) { parseOperand(as, RowRegister, ModesDirect | ModesIndexed | ModesExtended); }

void handleMemoryOp(Assembler& as) { parseOperand(as, RowMemory, ModesDirect | ModesIndexed | ModesExtended); }

void handleLoadEffective(Assembler& as) { parseOperand(as, RowSingle, ModesIndexed); }

void handleImmediateOnly(Assembler& as) { parseOperand(as, RowSingle, ModesImmediateByte); }

// LDQ: its 32-bit immediate form has the opcode CD, outside the row.
void handleLdq(Assembler& as)
{
    skipBlanks(as);
    if (acceptChar(as, '#')) {
        std::uint16_t high, low;
        evalLong(as, high, low);
        setOpcode(as, 0x00, 0xCD);
        emitOperandWord(as, high);
        emitOperandWord(as, low);
        return;
    }
    parseOperand(as, RowRegister, ModesDirect | ModesIndexed | ModesExtended);
}

// AIM, OIM, EIM, TIM, BIM: the immediate byte goes between opcode and operand.
void handleImmediateMemoryOp(Assembler& as)
{
    skipBlanks(as);
    if (!expectChar(as, '#'))
        return;
    as.pass.encoding.pendingImmediate = evalByte(as);
    expectChar(as, ',');
    parseOperand(as, RowMemory, ModesDirect | ModesIndexed | ModesExtended);
    as.pass.encoding.pendingImmediate = NoPendingImmediate;
}

} // namespace as6x09
