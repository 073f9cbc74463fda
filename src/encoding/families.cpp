// The instruction families with one memory or immediate operand, and the
// bit-transfer instructions, whose memory operand follows a register and two
// bit numbers.
#include "driver/assembler.hpp"

namespace as6x09 {
namespace {

// A bit number of a bit-transfer operand: 0 to 7, in three bits.
unsigned bitNumber(Assembler& as)
{
    std::uint16_t v = evalExpression(as);
    if (v > 7)
        reportError(as, Message::ByteOutOfRange);
    return v & 7;
}

// Whether the bit-transfer address v may stand: '<' puts it in the direct
// page, '>' asks for a form the instruction does not have.  A value that
// depends on a label further down is tested as the pass has it (in pass 2,
// the label's value): the instruction has no other form, so its size never
// depends on the answer.
bool directAddressFits(const Assembler& as, std::uint16_t v)
{
    const ExpressionState& e = as.expression;
    if (e.forceShortForm)
        return true;
    return !e.forceLongForm && inDirectPage(as, v);
}

// r,sbit,dbit,addr as far as it can be read: the postbyte (the register in
// bits 7-6, sbit in 5-3, dbit in 2-0) and the address byte, 0 in the fields
// not read.  After a missing comma the rest is not read.
void readBitTransfer(Assembler& as, unsigned& postbyte, unsigned& address)
{
    // A register that is refused has been reported, and its field stays 0.
    const RegisterRow& r = registerRow(parseRegister(as, allow::BitTransfer));
    if (r.bitCode >= 0)
        postbyte = static_cast<unsigned>(r.bitCode) << 6;
    if (!expectChar(as, ','))
        return;
    postbyte |= bitNumber(as) << 3;
    if (!expectChar(as, ','))
        return;
    postbyte |= bitNumber(as);
    if (!expectChar(as, ','))
        return;
    std::uint16_t v = evalExpression(as);
    address = v & 0xFF;
    if (!directAddressFits(as, v))
        reportError(as, Message::BadAddressingMode);
}

} // namespace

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

// BAND, BIAND, BOR, BIOR, BEOR, BIEOR, LDBT, STBT r,sbit,dbit,addr: four
// bytes whatever the errors, so that the size is the same in every pass.
void handleBitTransfer(Assembler& as)
{
    skipBlanks(as);
    emitOpcode(as, RowSingle, ModeImmediate);
    unsigned postbyte = 0, address = 0;
    readBitTransfer(as, postbyte, address);
    emitOperandByte(as, postbyte);
    emitOperandByte(as, address);
}

} // namespace as6x09
