// Register operands: TFR, EXG and the inter-register instructions, TFM, and
// the push and pull instructions with their register lists.
#include "driver/assembler.hpp"

namespace as6x09 {

void handleRegisterPair(Assembler& as)
{
    skipBlanks(as);
    emitOpcode(as, RowSingle, ModeImmediate);
    const RegisterRow* first = pairRegister(as, allow::Transfer);
    if (!first)
        return;
    expectChar(as, ',');
    const RegisterRow* second = pairRegister(as, allow::Transfer);
    if (!second)
        return;
    // The zero register fits either size.
    if (first->width != 0 && second->width != 0 && first->width != second->width)
        reportError(as, Message::RegisterSizeMismatch);
    emitOperandByte(as, static_cast<unsigned>(first->pairCode * 16 + second->pairCode));
}

void handleTfm(Assembler& as)
{
    char*& c = as.lexer.cursor;
    skipBlanks(as);
    int form = -1;
    const RegisterRow* source = pairRegister(as, allow::Block);
    const RegisterRow* target = nullptr;
    if (source) {
        char sourceMark = (*c == '+' || *c == '-') ? *c++ : '\0';
        expectChar(as, ',');
        target = pairRegister(as, allow::Block);
        if (target) {
            if (*c == '+') {
                ++c;
                form = sourceMark == '+' ? 0 : sourceMark == '\0' ? 3 : -1;
            } else if (*c == '-') {
                ++c;
                form = sourceMark == '-' ? 1 : -1;
            } else {
                form = sourceMark == '+' ? 2 : -1;
            }
        }
    }
    if (form < 0) {
        // Three zero bytes keep the layout of a TFM whatever the error.
        emitDataWord(as, 0);
        emitDataByte(as, 0);
        reportError(as, Message::BadTfm);
        return;
    }
    emitOpcode(as, RowTransfer, form);
    emitOperandByte(as, static_cast<unsigned>(source->pairCode * 16 + target->pairCode));
}

void handleStackOp(Assembler& as, bool onUStack, bool isPull)
{
    constexpr unsigned WMarker = 0x100;
    unsigned mask = 0;
    skipBlanks(as);
    do {
        Reg r = parseRegister(as, allow::Stack);
        if (r == Reg::U && onUStack)
            reportError(as, Message::UStackListsU);
        if (r == Reg::S && !onUStack)
            reportError(as, Message::SStackListsS);
        // W has no bit of its own: PSHSW and its kin move it.
        unsigned bit = r == Reg::W ? WMarker : registerRow(r).stackBit;
        if (bit & mask)
            reportError(as, Message::RegisterTwice);
        mask |= bit;
    } while (acceptChar(as, ','));

    if (mask & WMarker) {
        // W has no bit: PSHSW/PSHUW push it after the others, PULSW/PULUW pull it first.
        if (isPull)
            emitDataWord(as, onUStack ? 0x103B : 0x1039);
        if (mask & 0xFF) {
            emitDataByte(as, as.mnemonics.currentEntry->opcode);
            emitDataByte(as, mask & 0xFF);
        }
        if (!isPull)
            emitDataWord(as, onUStack ? 0x103A : 0x1038);
        return;
    }
    emitOpcode(as, RowSingle, ModeImmediate);
    emitOperandByte(as, mask);
}

void handlePshs(Assembler& as) { handleStackOp(as, false, false); }
void handlePuls(Assembler& as) { handleStackOp(as, false, true); }
void handlePshu(Assembler& as) { handleStackOp(as, true, false); }
void handlePulu(Assembler& as) { handleStackOp(as, true, true); }

} // namespace as6x09
