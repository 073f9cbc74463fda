// The registers of the 6309 and the 6809: one row per register, one column
// per encoding that names it, as the programmer's manual tabulates them.
// Every register mapping of the assembler is read from this table.
#pragma once

#include <array>
#include <cstdint>

namespace as6x09 {

// The registers a name can spell.  None is no register.
enum class Reg : std::uint8_t { None, CC, A, B, D, DP, X, Y, U, S, PC, PCR, E, F, W, V, N };
constexpr int RegCount = 17;

struct RegisterRow {
    Reg reg;
    const char* name;        // as written in a source, in upper case
    std::int8_t pairCode;    // the 4-bit code of TFR, EXG, the inter-register instructions and TFM; -1 none
    std::uint8_t stackBit;   // the bit of a PSHS/PULS/PSHU/PULU list; 0 none
    std::uint8_t indexBits;  // bits 6 and 5 of an indexed postbyte (a register refused there is built as X)
    std::uint8_t offsetMode; // the postbyte mode of an accumulator offset (A,X); 0 none
    std::uint8_t leaOpcode;  // the LEA instruction that moves it; 0 none
    std::int8_t bitCode;     // the register field of a bit-transfer postbyte (BAND ... STBT, bits 7-6); -1 none
    std::uint8_t width;      // 8 or 16 bits; 0 for the zero register, which fits either
    bool only6309;           // named in 6809 mode, it is reported
};

// clang-format off
constexpr RegisterRow RegisterTable[RegCount] = {
    // reg      name   pair stack index offset lea  bit width 6309
    {Reg::None, "",    -1,  0x00, 0x00, 0x00,  0x00, -1, 0,  false},
    {Reg::CC,   "CC",  10,  0x01, 0x00, 0x00,  0x00,  0, 8,  false},
    {Reg::A,    "A",    8,  0x02, 0x00, 0x86,  0x00,  1, 8,  false},
    {Reg::B,    "B",    9,  0x04, 0x00, 0x85,  0x00,  2, 8,  false},
    {Reg::D,    "D",    0,  0x06, 0x00, 0x8B,  0x00, -1, 16, false},
    {Reg::DP,   "DP",  11,  0x08, 0x00, 0x00,  0x00, -1, 8,  false},
    {Reg::X,    "X",    1,  0x10, 0x00, 0x00,  0x30, -1, 16, false},
    {Reg::Y,    "Y",    2,  0x20, 0x20, 0x00,  0x31, -1, 16, false},
    {Reg::U,    "U",    3,  0x40, 0x40, 0x00,  0x33, -1, 16, false},
    {Reg::S,    "S",    4,  0x40, 0x60, 0x00,  0x32, -1, 16, false},
    {Reg::PC,   "PC",   5,  0x80, 0x00, 0x00,  0x00, -1, 16, false},
    {Reg::PCR,  "PCR", -1,  0x00, 0x00, 0x00,  0x00, -1, 16, false},
    {Reg::E,    "E",   14,  0x00, 0x00, 0x87,  0x00, -1, 8,  true},
    {Reg::F,    "F",   15,  0x00, 0x00, 0x8A,  0x00, -1, 8,  true},
    {Reg::W,    "W",    6,  0x00, 0x00, 0x8E,  0x00, -1, 16, true},
    {Reg::V,    "V",    7,  0x00, 0x00, 0x00,  0x00, -1, 16, true},
    {Reg::N,    "N",   12,  0x00, 0x00, 0x00,  0x00, -1, 0,  true},
};
// clang-format on

constexpr const RegisterRow& registerRow(Reg r) { return RegisterTable[static_cast<int>(r)]; }

constexpr bool tableInRegisterOrder()
{
    for (int i = 0; i < RegCount; ++i)
        if (static_cast<int>(RegisterTable[i].reg) != i)
            return false;
    return true;
}
static_assert(tableInRegisterOrder(), "registerRow finds a register's row by its number");

// The registers a context allows, as a set.
using RegisterList = std::uint32_t;
constexpr RegisterList bitOf(Reg r) { return r == Reg::None ? 0 : RegisterList{1} << static_cast<int>(r); }
template <class... R> constexpr RegisterList listOf(R... r) { return (bitOf(r) | ...); }

namespace allow {
constexpr RegisterList IndexXYUSW = listOf(Reg::X, Reg::Y, Reg::U, Reg::S, Reg::W);
constexpr RegisterList IndexXYUS = listOf(Reg::X, Reg::Y, Reg::U, Reg::S);
constexpr RegisterList OffsetIndex = listOf(Reg::X, Reg::Y, Reg::U, Reg::S, Reg::W, Reg::PC, Reg::PCR);
constexpr RegisterList EmulationOffsetIndex = listOf(Reg::X, Reg::Y, Reg::U, Reg::S, Reg::PC, Reg::PCR);
constexpr RegisterList Transfer = listOf(Reg::CC, Reg::A, Reg::B, Reg::D, Reg::DP, Reg::X, Reg::Y, Reg::U, Reg::S,
                                         Reg::PC, Reg::W, Reg::E, Reg::F, Reg::V, Reg::N);
constexpr RegisterList Block = listOf(Reg::D, Reg::X, Reg::Y, Reg::U, Reg::S);
constexpr RegisterList BitTransfer = listOf(Reg::CC, Reg::A, Reg::B);
constexpr RegisterList Stack =
    listOf(Reg::CC, Reg::A, Reg::B, Reg::D, Reg::DP, Reg::X, Reg::Y, Reg::U, Reg::S, Reg::PC, Reg::W);
// The accumulator of an accumulator offset; a name outside it backs off silently.
constexpr RegisterList ProbeMark = RegisterList{1} << 31;
constexpr RegisterList AccumulatorProbe = listOf(Reg::A, Reg::B, Reg::D, Reg::E, Reg::F, Reg::W) | ProbeMark;
} // namespace allow

} // namespace as6x09
