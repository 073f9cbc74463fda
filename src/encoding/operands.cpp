// Register names, the general operand parser with its direct-page and
// offset-size choices, and the indexed postbyte.
#include "driver/assembler.hpp"

#include <array>
#include <string_view>

namespace as6x09 {
namespace {

// The register that a name of one letter spells, from the table.
constexpr auto OneLetterRegisters = [] {
    std::array<Reg, 128> t{};
    for (const RegisterRow& row : RegisterTable)
        if (std::string_view(row.name).size() == 1)
            t[static_cast<unsigned char>(row.name[0])] = row.reg;
    return t;
}();

Reg registerNamed(char c1)
{
    auto c = static_cast<unsigned char>(c1);
    return c < OneLetterRegisters.size() ? OneLetterRegisters[c] : Reg::None;
}

// The register a name of two or three letters spells (upper case).
Reg registerNamed(std::string_view name)
{
    for (const RegisterRow& row : RegisterTable)
        if (name == row.name)
            return row.reg;
    return Reg::None;
}

// Whether the accumulator probe can find or report anything at p: only a
// one-letter name can be an accumulator, and of the other one-letter names
// only the 6309's are reported (in 6809 mode).  Anything else backs off silently.
bool mayNameAccumulator(const char* p)
{
    if (p[0] == '\0' || isLabelChar(p[1]))
        return false;
    const RegisterRow& row = registerRow(registerNamed(toUpper(p[0])));
    return row.offsetMode != 0 || row.only6309;
}

// The indexed forms after a ',' with no offset before it.
void parseNoOffsetIndexed(Assembler& as)
{
    bool indirect = as.pass.encoding.indirectOperand;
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
    Reg r = parseRegister(as, allow::IndexXYUSW);
    if (!acceptChar(as, '+')) {
        emitIndexPostbyte(as, 0x84, r);
    } else if (acceptChar(as, '+')) {
        emitIndexPostbyte(as, 0x81, r);
    } else if (indirect) {
        reportError(as, Message::IndirectPostIncrement);
    } else if (r == Reg::W) {
        reportError(as, Message::WPostIncrement);
    } else {
        emitIndexPostbyte(as, 0x80, r);
    }
}

// n,R after the ',' of an offset form; the opcode is out already.
void parseOffsetIndexed(Assembler& as, std::uint16_t v)
{
    Reg r = parseRegister(as, allow::OffsetIndex);
    if (r == Reg::None)
        return;
    if (r == Reg::PCR || r == Reg::PC) {
        std::uint16_t offset = v;
        if (r == Reg::PCR) {
            const MnemonicEntry& entry = *as.mnemonics.currentEntry;
            int size =
                (entry.prefix != 0 ? 1 : 0) + 1 + (as.pass.encoding.pendingImmediate != NoPendingImmediate ? 1 : 0) + 2;
            offset = static_cast<std::uint16_t>(v - (as.pass.statementAddress + size));
        }
        if (useShortForm(as, offset)) {
            emitIndexPostbyte(as, 0x8C, r);
            emitOperandByte(as, offset & 0xFF);
        } else {
            emitIndexPostbyte(as, 0x8D, r);
            // The 16-bit form is one byte longer, its offset one less.
            emitOperandWord(as, r == Reg::PCR ? static_cast<std::uint16_t>(offset - 1) : offset);
        }
        return;
    }
    switch (chooseOffsetSize(as, v, r)) {
    case OffsetSize::None:
        emitIndexPostbyte(as, 0x84, r);
        break;
    case OffsetSize::FiveBits:
        emitIndexPostbyte(as, v & 0x1F, r);
        break;
    case OffsetSize::EightBits:
        emitIndexPostbyte(as, 0x88, r);
        emitOperandByte(as, v & 0xFF);
        break;
    case OffsetSize::SixteenBits:
        emitIndexPostbyte(as, 0x89, r);
        emitOperandWord(as, v);
        break;
    }
}

} // namespace

Reg parseRegister(Assembler& as, RegisterList allowed)
{
    char*& c = as.lexer.cursor;
    char* start = c;
    char c1 = toUpper(*c);
    if (*c != '\0')
        ++c;
    char c2 = toUpper(*c);
    Reg r = Reg::None;
    if (!isLabelChar(c2)) {
        r = registerNamed(c1);
    } else {
        ++c;
        if (!isLabelChar(*c)) {
            const char name[] = {c1, c2};
            r = registerNamed(std::string_view(name, 2));
        } else if (!isLabelChar(c[1])) {
            const char name[] = {c1, c2, toUpper(*c)};
            r = registerNamed(std::string_view(name, 3));
            ++c;
        } else {
            while (isLabelChar(*c))
                ++c;
        }
    }
    if (as.options.cpuMode == CpuMode::Mc6809 && registerRow(r).only6309)
        reportError(as, Message::Only6309Register);
    if (allowed & bitOf(r))
        return r;
    if (allowed == allow::AccumulatorProbe) {
        c = start;
        return Reg::None;
    }
    reportError(as, Message::BadRegister);
    return Reg::None;
}

const RegisterRow* pairRegister(Assembler& as, RegisterList allowed)
{
    const RegisterRow& row = registerRow(parseRegister(as, allowed));
    if (row.pairCode >= 0)
        return &row;
    reportError(as, Message::BadRegister);
    return nullptr;
}

OffsetSize chooseOffsetSize(const Assembler& as, std::uint16_t v, Reg r)
{
    const ExpressionState& e = as.expression;
    // '<' asks for the 8-bit form and '>' for the 16-bit one, also where a
    // shorter form would hold the value: a program may count on the length.
    // W has no 8-bit form, and takes '<' as if it were not there.
    if (e.forceLongForm) [[unlikely]]
        return OffsetSize::SixteenBits;
    if (e.forceShortForm && r != Reg::W) [[unlikely]]
        return OffsetSize::EightBits;
    if (e.valueKnown && v == 0)
        return OffsetSize::None;
    // W takes only the forms without an offset and with a 16-bit one; the
    // 5-bit form has no indirect postbyte.
    if (e.valueKnown && s16(v) >= -16 && s16(v) <= 15 && !as.pass.encoding.indirectOperand && r != Reg::W)
        return OffsetSize::FiveBits;
    if (r != Reg::W && useShortForm(as, v))
        return OffsetSize::EightBits;
    return OffsetSize::SixteenBits;
}

bool inDirectPage(const Assembler& as, std::uint16_t v, unsigned last)
{
    return static_cast<std::uint16_t>(v - as.pass.encoding.directPage * 256) <= last;
}

bool useDirectPage(const Assembler& as, std::uint16_t v, unsigned last)
{
    const ExpressionState& e = as.expression;
    if (e.forceShortForm)
        return true;
    return inDirectPage(as, v, last) && e.valueKnown && !e.forceLongForm;
}

bool useShortForm(const Assembler& as, std::uint16_t value)
{
    const ExpressionState& e = as.expression;
    if (e.forceShortForm)
        return true;
    return e.valueKnown && !e.forceLongForm && s16(value) >= -128 && s16(value) <= 127;
}

std::uint8_t indexPostbyte(const Assembler& as, unsigned modeCode, Reg r)
{
    bool indirect = as.pass.encoding.indirectOperand;
    if (r == Reg::W) {
        // W as the index register has one fixed postbyte per form.
        unsigned fixed = modeCode == 0x84   ? 0x8F
                         : modeCode == 0x89 ? 0xAF
                         : modeCode == 0x81 ? 0xCF
                         : modeCode == 0x83 ? 0xEF
                                            : modeCode;
        return static_cast<std::uint8_t>(indirect ? fixed ^ 0x1F : fixed);
    }
    return static_cast<std::uint8_t>(modeCode | registerRow(r).indexBits | (indirect ? 0x10 : 0));
}

void emitIndexPostbyte(Assembler& as, unsigned modeCode, Reg r) { emitOperandByte(as, indexPostbyte(as, modeCode, r)); }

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
    EncodingState& enc = as.pass.encoding;
    enc.indirectOperand = acceptChar(as, '[');
    Reg accumulator = Reg::None;
    if ((modes & ModesIndexed) && acceptChar(as, ',')) {
        emitOpcode(as, row, ModeIndexed);
        parseNoOffsetIndexed(as);
    } else if ((modes & ModesIndexed) && mayNameAccumulator(as.lexer.cursor) &&
               (accumulator = parseRegister(as, allow::AccumulatorProbe)) != Reg::None) {
        if (expectChar(as, ',')) {
            emitOpcode(as, row, ModeIndexed);
            emitIndexPostbyte(as, registerRow(accumulator).offsetMode, parseRegister(as, allow::IndexXYUS));
        }
    } else {
        std::uint16_t v = evalExpression(as);
        if ((modes & ModesIndexed) && acceptChar(as, ',')) {
            emitOpcode(as, row, ModeIndexed);
            parseOffsetIndexed(as, v);
        } else if ((modes & ModesIndexed) && enc.indirectOperand) {
            emitOpcode(as, row, ModeIndexed);
            emitOperandByte(as, 0x9F);
            emitOperandWord(as, v);
        } else if ((modes & ModesDirect) && useDirectPage(as, v)) {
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

} // namespace as6x09
