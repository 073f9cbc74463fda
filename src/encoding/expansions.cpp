// 6309 pseudo-instructions and the 6809 emulation of the register-D
// instructions: each statement becomes a short sequence of real instructions.
#include "driver/assembler.hpp"

namespace as6x09 {
namespace {

// 6809 sequences for the one-operand D instructions, by base opcode - 0x40:
// a count, then the bytes.
// clang-format off
constexpr std::uint8_t DEmulationTable[16][5] = {
    {4, 0x40, 0x50, 0x82, 0x00},   // 40 NEGD: NEGA; NEGB; SBCA #$00
    {0},                           // 41
    {0},                           // 42
    {2, 0x53, 0x43},               // 43 COMD: COMB; COMA
    {2, 0x44, 0x56},               // 44 LSRD: LSRA; RORB
    {0},                           // 45
    {2, 0x46, 0x56},               // 46 RORD: RORA; RORB
    {2, 0x47, 0x56},               // 47 ASRD: ASRA; RORB
    {2, 0x58, 0x49},               // 48 ASLD, LSLD: ASLB; ROLA
    {2, 0x59, 0x49},               // 49 ROLD: ROLB; ROLA
    {3, 0x83, 0x00, 0x01},         // 4A DECD: SUBD #$0001
    {0},                           // 4B
    {3, 0xC3, 0x00, 0x01},         // 4C INCD: ADDD #$0001
    {2, 0xED, 0x7E},               // 4D TSTD: STD -2,S
    {0},                           // 4E
    {2, 0x4F, 0x5F},               // 4F CLRD: CLRA; CLRB
};
// clang-format on

// The Q and W pseudo-instructions; each row of the mnemonic table names its
// offset and length here.
// clang-format off
constexpr std::uint8_t ExpansionTable[72] = {
    0x10, 0xED, 0x7C, 0x00,                           // 00 TSTQ: STQ -4,S
    0x10, 0x4F, 0x10, 0x5F,                           // 04 CLRQ: CLRD; CLRW
    0x10, 0x53, 0x10, 0x43,                           // 08 COMQ: COMW; COMD
    0x10, 0x44, 0x10, 0x56,                           // 0C LSRQ: LSRD; RORW
    0x10, 0x47, 0x10, 0x56,                           // 10 ASRQ: ASRD; RORW
    0x10, 0x46, 0x10, 0x56,                           // 14 RORQ: RORD; RORW
    0x10, 0x59, 0x10, 0x49,                           // 18 ROLQ: ROLW; ROLD
    0x1C, 0xFE, 0x10, 0x59,                           // 1C ASLW, LSLW: ANDCC #$FE; ROLW
    0x10, 0x53, 0x10, 0x5C,                           // 20 NEGW: COMW; INCW
    0x10, 0x38, 0x68, 0xE1, 0x10, 0x56,               // 24 ASRW: PSHSW; ASL ,S++; RORW
    0x1C, 0xFE, 0x10, 0x59, 0x10, 0x49,               // 2A ASLQ, LSLQ: ANDCC #$FE; ROLW; ROLD
    0x10, 0x5C, 0x26, 0x02, 0x10, 0x4C,               // 30 INCQ: INCW; BNE *+4; INCD
    0x10, 0x5D, 0x26, 0x02, 0x10, 0x4A, 0x10, 0x5A,   // 36 DECQ: TSTW; BNE *+4; DECD; DECW
    0x10, 0x43, 0x10, 0x53, 0x10, 0x5C, 0x26, 0x02, 0x10, 0x4C,   // 3E NEGQ: COMD; COMW; INCW; BNE *+4; INCD
};
// clang-format on

std::uint8_t base(const Assembler& as) { return as.mnemonics.currentEntry->opcode; }

void emitInstructionPair(Assembler& as, unsigned offset1, unsigned byte1, unsigned offset2, unsigned byte2)
{
    emitDataByte(as, base(as) + offset1);
    emitDataByte(as, byte1);
    emitDataByte(as, base(as) + offset2);
    emitDataByte(as, byte2);
}

void emitIndexedPair(Assembler& as, unsigned mode1, unsigned mode2, Reg r)
{
    emitInstructionPair(as, 0x60, indexPostbyte(as, mode1, r), 0x20, indexPostbyte(as, mode2, r));
}

void emitQuadIndexedPair(Assembler& as, unsigned wOp, unsigned dOp, unsigned mode1, unsigned mode2, Reg r)
{
    emitDataWord(as, wOp + 0x20);
    emitDataByte(as, indexPostbyte(as, mode1, r));
    emitDataWord(as, dOp + 0x20);
    emitDataByte(as, indexPostbyte(as, mode2, r));
}

// The postbyte and offset of one half of an offset form (the opcode is out).
// next is where the half's instruction ends in its short PC-relative form.
void emitHalfOffset(Assembler& as, Reg r, std::uint16_t u, std::uint16_t& next)
{
    if (r == Reg::PCR || r == Reg::PC) {
        std::uint16_t offset = r == Reg::PCR ? static_cast<std::uint16_t>(u - next) : u;
        if (useShortForm(as, offset)) {
            emitDataByte(as, 0x8C);
            emitDataByte(as, offset & 0xFF);
        } else {
            if (r == Reg::PCR) {
                ++next;
                offset = static_cast<std::uint16_t>(u - next);
            }
            emitDataByte(as, 0x8D);
            emitDataWord(as, offset);
        }
        return;
    }
    switch (chooseOffsetSize(as, u, r)) {
    case OffsetSize::None:
        emitDataByte(as, indexPostbyte(as, 0x84, r));
        break;
    case OffsetSize::FiveBits:
        emitDataByte(as, indexPostbyte(as, u & 0x1F, r));
        break;
    case OffsetSize::EightBits:
        emitDataByte(as, indexPostbyte(as, 0x88, r));
        emitDataByte(as, u & 0xFF);
        break;
    case OffsetSize::SixteenBits:
        emitDataByte(as, indexPostbyte(as, 0x89, r));
        emitDataWord(as, u);
        break;
    }
}

// The offset form n,R of a pair of instructions: the first half works at
// n + step, the second at n, and each is length bytes long in its short
// PC-relative form.  emitOpcode(half) puts out each half's opcode.
template <class EmitOpcode>
void emitOffsetPair(Assembler& as, std::uint16_t v, unsigned step, unsigned length, EmitOpcode emitOpcode)
{
    Reg r = parseRegister(as, allow::EmulationOffsetIndex);
    if (r == Reg::None)
        return;
    std::uint16_t u = static_cast<std::uint16_t>(v + step);
    std::uint16_t next = static_cast<std::uint16_t>(as.pass.statementAddress + length);
    for (int half = 0; half < 2; ++half) {
        emitOpcode(half);
        emitHalfOffset(as, r, u, next);
        u = static_cast<std::uint16_t>(u - step);
        next = static_cast<std::uint16_t>(next + length);
    }
}

// The 6809 sequences of ADCD, ANDD, EORD, ORD and SBCD: the B half on the
// low byte, then the A half on the high byte, so a carry passes upwards.
void emulateDMemoryOp(Assembler& as)
{
    as.pass.encoding.indirectOperand = false;
    skipBlanks(as);
    if (acceptChar(as, '#')) {
        std::uint16_t v = evalExpression(as);
        emitInstructionPair(as, 0x40, v & 0xFF, 0x00, v >> 8);
        return;
    }
    if (acceptChar(as, ',')) {
        if (acceptChar(as, '-')) {
            bool twice = acceptChar(as, '-');
            Reg r = parseRegister(as, allow::IndexXYUS);
            if (r != Reg::None)
                emitIndexedPair(as, twice ? 0x82 : 0x84, 0x82, r);
            return;
        }
        Reg r = parseRegister(as, allow::IndexXYUS);
        unsigned highMode = 0x84;
        if (acceptChar(as, '+'))
            highMode = acceptChar(as, '+') ? 0x81 : 0x80;
        if (r != Reg::None)
            emitIndexedPair(as, 1, highMode, r);
        return;
    }
    std::uint16_t v = evalExpression(as);
    if (acceptChar(as, ',')) {
        emitOffsetPair(as, v, 1, 3, [&](int half) { emitDataByte(as, base(as) + (half == 0 ? 0x60 : 0x20)); });
        return;
    }
    if (useDirectPage(as, v, 0xFE)) {
        emitInstructionPair(as, 0x50, (v + 1) & 0xFF, 0x10, v & 0xFF);
    } else {
        emitDataByte(as, base(as) + 0x70);
        emitDataWord(as, v + 1);
        emitDataByte(as, base(as) + 0x30);
        emitDataWord(as, v);
    }
}

} // namespace

void handleDRegisterOp(Assembler& as)
{
    if (as.options.cpuMode == CpuMode::Hd6309) {
        emitOpcode(as, RowSingle, ModeImmediate);
        return;
    }
    const std::uint8_t* sequence = DEmulationTable[(base(as) - 0x40) & 0x0F];
    for (int i = 0; i < sequence[0]; ++i) {
        emitPackedByte(as, sequence[1 + i]);
    }
}

void handleDMemoryOp(Assembler& as)
{
    if (as.options.cpuMode == CpuMode::Hd6309)
        handleWordRegisterOp(as);
    else
        emulateDMemoryOp(as);
}

void handleExpansion(Assembler& as)
{
    const MnemonicEntry& entry = *as.mnemonics.currentEntry;
    for (unsigned i = 0; i < entry.expansionLength && entry.expansionOffset + i < sizeof ExpansionTable; ++i)
        emitPackedByte(as, ExpansionTable[entry.expansionOffset + i]);
}

// ADDQ, SUBQ: the W instruction on the low word at address + 2, then the D
// instruction with carry on the high word at the address.
void handleQuadAddSub(Assembler& as)
{
    const MnemonicEntry& entry = *as.mnemonics.currentEntry;
    const unsigned wOp = 0x1000u + entry.wordOpcode;
    const unsigned dOp = 0x1000u + entry.carryOpcode;
    as.pass.encoding.indirectOperand = false;
    skipBlanks(as);
    if (acceptChar(as, '#')) {
        std::uint16_t high, low;
        evalLong(as, high, low);
        emitDataWord(as, wOp);
        emitDataWord(as, low);
        emitDataWord(as, dOp);
        emitDataWord(as, high);
        return;
    }
    if (acceptChar(as, ',')) {
        int minus = 0, plus = 0;
        while (minus < 4 && acceptChar(as, '-'))
            ++minus;
        Reg r = parseRegister(as, allow::IndexXYUS);
        if (minus == 0)
            while (plus < 4 && acceptChar(as, '+'))
                ++plus;
        if (r == Reg::None)
            return;
        // Postbyte modes of the W half and the D half, by the form.
        static constexpr unsigned ByMinus[5][2] = {{2, 0x84}, {1, 0x82}, {0x84, 0x83}, {0x82, 0x83}, {0x83, 0x83}};
        static constexpr unsigned ByPlus[5][2] = {{2, 0x84}, {2, 0x80}, {2, 0x81}, {2, 0x84}, {2, 0x84}};
        const unsigned* modes = minus > 0 ? ByMinus[minus] : ByPlus[plus];
        emitQuadIndexedPair(as, wOp, dOp, modes[0], modes[1], r);
        if (plus >= 3) {
            // LEAX, LEAY, LEAU or LEAS n,R moves the register on by the rest.
            emitDataByte(as, registerRow(r).leaOpcode);
            emitDataByte(as, indexPostbyte(as, static_cast<unsigned>(plus), r));
        }
        return;
    }
    std::uint16_t v = evalExpression(as);
    if (acceptChar(as, ',')) {
        emitOffsetPair(as, v, 2, 4, [&](int half) { emitDataWord(as, (half == 0 ? wOp : dOp) + 0x20); });
        return;
    }
    if (useDirectPage(as, v, 0xFD)) {
        emitDataWord(as, wOp + 0x10);
        emitDataByte(as, (v + 2) & 0xFF);
        emitDataWord(as, dOp + 0x10);
        emitDataByte(as, v & 0xFF);
    } else {
        emitDataWord(as, wOp + 0x30);
        emitDataWord(as, v + 2);
        emitDataWord(as, dOp + 0x30);
        emitDataWord(as, v);
    }
}

} // namespace as6x09
