// The expression evaluator and the flags it leaves for its callers.
#pragma once

#include <cstdint>

namespace as6x09 {

struct Assembler;

// A 16-bit value read as a signed number.
inline std::int16_t s16(unsigned v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

struct ExpressionState {
    bool valueKnown = true;        // false when a forward or undefined reference, or a bad character, took part
    bool forceShortForm = false;   // the operand began with '<'
    bool forceLongForm = false;    // the operand began with '>'
    bool undefinedRefSeen = false; // fcb text: an operand named a label that is never defined
    bool unsetLabelRead = false;   // an operand read the label of its own EQU or SET, which had no value yet
    int depth = 0;                 // nesting of parentheses and prefix operators
    bool abandoned = false;        // the nesting limit was passed; unwind without reading on
};

std::uint16_t evalExpression(Assembler& as);
std::uint8_t evalByte(Assembler& as);
std::uint16_t evalConstant(Assembler& as);
void evalLong(Assembler& as, std::uint16_t& high, std::uint16_t& low);

} // namespace as6x09
