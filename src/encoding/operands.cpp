// Register names, the general operand parser with its direct-page and
// offset-size choices, the indexed postbyte, and SETDP.
#include "driver/assembler.hpp"

namespace as6x09 {
namespace {

RegisterSet registerNamed(char c1)
{
    switch (c1) {
    case 'A':
        return reg::A;
    case 'B':
        return reg::B;
    case 'D':
        return reg::D;
    case 'E':
        return reg::E;
    case 'F':
        return reg::F;
    case 'N':
        return reg::N;
    case 'S':
        return reg::S;
    case 'U':
        return reg::U;
    case 'V':
        return reg::V;
    case 'W':
        return reg::W;
    case 'X':
        return reg::X;
    case 'Y':
        return reg::Y;
    default:
        return 0;
    }
}

RegisterSet registerNamed(char c1, char c2)
{
    if (c1 == 'C' && c2 == 'C')
        return reg::CC;
    if (c1 == 'P' && c2 == 'C')
        return reg::PC;
    if (c1 == 'D' && c2 == 'P')
        return reg::DP;
    return 0;
}

std::uint8_t accumulatorModeCode(RegisterSet r)
{
    switch (r) {
    case reg::A:
        return 0x86;
    case reg::B:
        return 0x85;
    case reg::D:
        return 0x8B;
    case reg::E:
        return 0x87;
    case reg::F:
        return 0x8A;
    default:
        return 0x8E; // W
    }
}

inline std::int16_t s16(std::uint16_t v) { return static_cast<std::int16_t>(v); }

// Whether the accumulator probe can find or report anything at p: only a
// one-letter name can be an accumulator, and of the other one-letter names
// only V and N are reported (in 6809 mode).  Anything else backs off silently.
bool mayNameAccumulator(const char* p)
{
    if (p[0] == '\0' || isLabelChar(p[1]))
        return false;
    switch (toUpper(p[0])) {
    case 'A':
    case 'B':
    case 'D':
    case 'E':
    case 'F':
    case 'W':
    case 'V':
    case 'N':
        return true;
    default:
        return false;
    }
}

// The indexed forms after a ',' with no offset before it.
void parseNoOffsetIndexed(Assembler& as)
{
    bool indirect = as.encoding.indirectOperand;
    if (acceptChar(as, '-')) {
        if (acceptChar(as, '-')) {
            emitIndexPostbyte(as, 0x83, parseRegister(as, allow::IndexXYUSW));
        } else if (indirect) {
            reportError(as, Message::IndirectPreDecrement);
        } else {
            emitIndexPostbyte(as, 0x82, parseRegister(as, allow::IndexXYUS));
        }
        return;
    }
    RegisterSet r = parseRegister(as, allow::IndexXYUSW);
    if (!acceptChar(as, '+')) {
        emitIndexPostbyte(as, 0x84, r);
    } else if (acceptChar(as, '+')) {
        emitIndexPostbyte(as, 0x81, r);
    } else if (indirect) {
        reportError(as, Message::IndirectPostIncrement);
    } else if (r == reg::W) {
        reportError(as, Message::WPostIncrement);
    } else {
        emitIndexPostbyte(as, 0x80, r);
    }
}

// n,R after the ',' of an offset form; the opcode is out already.
void parseOffsetIndexed(Assembler& as, std::uint16_t v)
{
    const ExpressionState& e = as.expression;
    RegisterSet r = parseRegister(as, allow::OffsetIndex);
    if (r == 0)
        return;
    if (r == reg::PCR || r == reg::PC) {
        std::uint16_t offset = v;
        if (r == reg::PCR) {
            const MnemonicEntry& entry = *as.mnemonics.currentEntry;
            int size = (entry.aux1 != 0 ? 1 : 0) + 1 + (as.encoding.pendingImmediate != NoPendingImmediate ? 1 : 0) + 2;
            offset = static_cast<std::uint16_t>(v - (as.listing.statementAddress + size));
        }
        if (useShortForm(as, offset)) {
            emitIndexPostbyte(as, 0x8C, r);
            emitOperandByte(as, offset & 0xFF);
        } else {
            emitIndexPostbyte(as, 0x8D, r);
            // The 16-bit form is one byte longer, its offset one less.
            emitOperandWord(as, r == reg::PCR ? static_cast<std::uint16_t>(offset - 1) : offset);
        }
        return;
    }
    if (e.valueKnown && v == 0) {
        emitIndexPostbyte(as, 0x84, r);
    } else if (e.valueKnown && s16(v) >= -16 && s16(v) <= 15 && !as.encoding.indirectOperand && r != reg::W) {
        emitIndexPostbyte(as, v & 0x1F, r);
    } else if (r != reg::W && useShortForm(as, v)) {
        emitIndexPostbyte(as, 0x88, r);
        emitOperandByte(as, v & 0xFF);
    } else {
        emitIndexPostbyte(as, 0x89, r);
        emitOperandWord(as, v);
    }
}

} // namespace

RegisterSet parseRegister(Assembler& as, RegisterList allowed)
{
    char*& c = as.lexer.cursor;
    char* start = c;
    char c1 = toUpper(*c);
    if (*c != '\0')
        ++c;
    char c2 = toUpper(*c);
    RegisterSet r = 0;
    if (!isLabelChar(c2)) {
        r = registerNamed(c1);
    } else {
        ++c;
        if (!isLabelChar(*c)) {
            r = registerNamed(c1, c2);
        } else if (c1 == 'P' && c2 == 'C' && toUpper(*c) == 'R' && !isLabelChar(c[1])) {
            ++c;
            r = reg::PCR;
        } else {
            while (isLabelChar(*c))
                ++c;
        }
    }
    if (as.options.cpuMode == CpuMode::Mc6809 &&
        (r == reg::E || r == reg::F || r == reg::W || r == reg::V || r == reg::N))
        reportError(as, Message::Only6309Register);
    if (r != 0 && (allowed & allow::bitOf(r)))
        return r;
    if (allowed == allow::AccumulatorProbe) {
        c = start;
        return 0;
    }
    reportError(as, Message::BadRegister);
    return 0;
}

int registerCode(Assembler& as, RegisterList allowed)
{
    switch (parseRegister(as, allowed)) {
    case reg::D:
        return 0;
    case reg::X:
        return 1;
    case reg::Y:
        return 2;
    case reg::U:
        return 3;
    case reg::S:
        return 4;
    case reg::PC:
        return 5;
    case reg::W:
        return 6;
    case reg::V:
        return 7;
    case reg::A:
        return 8;
    case reg::B:
        return 9;
    case reg::CC:
        return 10;
    case reg::DP:
        return 11;
    case reg::N:
        return 12;
    case reg::E:
        return 14;
    case reg::F:
        return 15;
    default:
        reportError(as, Message::BadRegister);
        return -1;
    }
}

bool useShortForm(const Assembler& as, std::uint16_t value)
{
    const ExpressionState& e = as.expression;
    if (e.forceShortForm)
        return true;
    return e.valueKnown && !e.forceLongForm && s16(value) >= -128 && s16(value) <= 127;
}

std::uint8_t indexPostbyte(const Assembler& as, unsigned modeCode, RegisterSet r)
{
    bool indirect = as.encoding.indirectOperand;
    if (r == reg::W) {
        // W as the index register has one fixed postbyte per form.
        unsigned fixed = modeCode == 0x84   ? 0x8F
                         : modeCode == 0x89 ? 0xAF
                         : modeCode == 0x81 ? 0xCF
                         : modeCode == 0x83 ? 0xEF
                                            : modeCode;
        return static_cast<std::uint8_t>(indirect ? fixed ^ 0x1F : fixed);
    }
    unsigned bits = r == reg::Y ? 0x20 : r == reg::U ? 0x40 : r == reg::S ? 0x60 : 0x00;
    return static_cast<std::uint8_t>(modeCode | bits | (indirect ? 0x10 : 0));
}

void emitIndexPostbyte(Assembler& as, unsigned modeCode, RegisterSet r)
{
    emitOperandByteNext(as, indexPostbyte(as, modeCode, r));
}

void parseOperand(Assembler& as, OpcodeRow row, unsigned modes)
{
    skipBlanks(as);
    if ((modes & (ModesImmediateByte | ModesImmediateWord)) && acceptChar(as, '#')) {
        emitOpcode(as, row, ModeImmediate);
        if (modes & ModesImmediateByte)
            emitOperandByte(as, evalByte(as));
        else
            emitOperandWord(as, evalExpression(as));
        return;
    }
    EncodingState& enc = as.encoding;
    enc.indirectOperand = acceptChar(as, '[');
    RegisterSet accumulator = 0;
    if ((modes & ModesIndexed) && acceptChar(as, ',')) {
        emitOpcode(as, row, ModeIndexed);
        parseNoOffsetIndexed(as);
    } else if ((modes & ModesIndexed) && mayNameAccumulator(as.lexer.cursor) &&
               (accumulator = parseRegister(as, allow::AccumulatorProbe)) != 0) {
        if (expectChar(as, ',')) {
            emitOpcode(as, row, ModeIndexed);
            emitIndexPostbyte(as, accumulatorModeCode(accumulator), parseRegister(as, allow::IndexXYUS));
        }
    } else {
        std::uint16_t v = evalExpression(as);
        const ExpressionState& e = as.expression;
        if ((modes & ModesIndexed) && acceptChar(as, ',')) {
            emitOpcode(as, row, ModeIndexed);
            parseOffsetIndexed(as, v);
        } else if ((modes & ModesIndexed) && enc.indirectOperand) {
            emitOpcode(as, row, ModeIndexed);
            emitOperandByteNext(as, 0x9F);
            emitOperandWord(as, v);
        } else if ((modes & ModesDirect) &&
                   (e.forceShortForm || (static_cast<std::uint16_t>(v - enc.directPage * 256) <= 0xFF && e.valueKnown &&
                                         !e.forceLongForm))) {
            emitOpcode(as, row, ModeDirect);
            emitOperandByte(as, v & 0xFF);
        } else if (modes & ModesExtended) {
            emitOpcode(as, row, ModeExtended);
            emitOperandWord(as, v);
        } else {
            reportError(as, Message::BadAddressingMode);
        }
    }
    if (enc.indirectOperand)
        expectChar(as, ']');
}

void handleSetdp(Assembler& as)
{
    skipBlanks(as);
    clearListingAddress(as);
    std::uint16_t value = evalConstant(as);
    as.encoding.directPage = value;
    listByte(as, value & 0xFF, 15);
}

} // namespace as6x09
