// Register operands: TFR, EXG and the inter-register instructions, TFM, and
// the push and pull instructions with their register lists.
#include "driver/assembler.hpp"

namespace as6x09 {

void handleRegisterPair(Assembler& as)
{
    skipBlanks(as);
    emitOpcode(as, RowSingle, ModeImmediate);
    int first = registerCode(as, allow::Transfer);
    if (first < 0)
        return;
    expectChar(as, ',');
    int second = registerCode(as, allow::Transfer);
    if (second < 0)
        return;
    // Bit 3 of the code tells the size; N fits either.
    if (((first ^ second) & 8) && first != 12 && second != 12)
        reportError(as, Message::RegisterSizeMismatch);
    emitOperandByte(as, static_cast<unsigned>(first * 16 + second));
}

void handleTfm(Assembler& as)
{
    char*& c = as.lexer.cursor;
    skipBlanks(as);
    int form = -1;
    int source = registerCode(as, allow::Block);
    int target = -1;
    if (source >= 0) {
        char sourceMark = (*c == '+' || *c == '-') ? *c++ : '\0';
        expectChar(as, ',');
        target = registerCode(as, allow::Block);
        if (target >= 0) {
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
    emitOperandByte(as, static_cast<unsigned>(source * 16 + target));
}

void handleStackOp(Assembler& as, bool onUStack, bool isPull)
{
    constexpr unsigned WMarker = 0x100;
    unsigned mask = 0;
    skipBlanks(as);
    do {
        RegisterSet r = parseRegister(as, allow::Stack);
        unsigned bit = 0;
        switch (r) {
        case reg::CC:
            bit = 0x01;
            break;
        case reg::A:
            bit = 0x02;
            break;
        case reg::B:
            bit = 0x04;
            break;
        case reg::D:
            bit = 0x06;
            break;
        case reg::DP:
            bit = 0x08;
            break;
        case reg::X:
            bit = 0x10;
            break;
        case reg::Y:
            bit = 0x20;
            break;
        case reg::U:
            if (onUStack)
                reportError(as, Message::UStackListsU);
            bit = 0x40;
            break;
        case reg::S:
            if (!onUStack)
                reportError(as, Message::SStackListsS);
            bit = 0x40;
            break;
        case reg::PC:
            bit = 0x80;
            break;
        case reg::W:
            bit = WMarker;
            break;
        default:
            break;
        }
        if (bit & mask)
            reportError(as, Message::RegisterTwice);
        mask |= bit;
    } while (acceptChar(as, ','));

    if (mask & WMarker) {
        // W has no bit: PSHSW/PSHUW push it after the others, PULSW/PULUW pull it first.
        if (isPull)
            emitDataWord(as, onUStack ? 0x103B : 0x1039);
        if (mask & 0xFF) {
            emitDataByte(as, as.mnemonics.currentEntry->aux2);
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
