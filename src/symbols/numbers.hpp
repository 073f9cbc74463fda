// The digit readers of the number notations: hexadecimal, binary and
// decimal digits.  Each reads the digits at p, keeping its place in a
// register, and answers where they end; the value goes into a Number that
// says what the caller keeps of it.
#pragma once

#include "symbols/lexer.hpp"

#include <cstdint>

namespace as6x09 {

// The value of a hexadecimal digit (either case), or -1.
inline int hexDigitValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (isHexDigit(c))
        return toUpper(c) - 'A' + 10;
    return -1;
}

// Numbers as expressions keep them: the low bits, which the caller cuts to 16.
struct WrappingNumber {
    unsigned value = 0;
    void add(unsigned base, unsigned digit) { value = value * base + digit; }
};

// Numbers of a 32-bit operand: the low 32 bits, and whether they were all.
struct CheckedNumber {
    std::uint32_t value = 0;
    bool beyond32 = false;
    void add(unsigned base, unsigned digit)
    {
        std::uint64_t wide = std::uint64_t{value} * base + digit;
        beyond32 |= (wide >> 32) != 0;
        value = static_cast<std::uint32_t>(wide);
    }
};

template <class Number, class Char> Char* readHexDigits(Char* p, Number& n)
{
    for (int digit; (digit = hexDigitValue(*p)) >= 0; ++p)
        n.add(16, static_cast<unsigned>(digit));
    return p;
}

template <class Number, class Char> Char* readBinaryDigits(Char* p, Number& n)
{
    for (; *p == '0' || *p == '1'; ++p)
        n.add(2, static_cast<unsigned>(*p - '0'));
    return p;
}

// A number that begins with a digit: 0x and 0b, else decimal.
template <class Number, class Char> Char* readNumber(Char* p, Number& n)
{
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return readHexDigits(p + 2, n);
    if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B'))
        return readBinaryDigits(p + 2, n);
    for (; isDigit(*p); ++p)
        n.add(10, static_cast<unsigned>(*p - '0'));
    return p;
}

} // namespace as6x09
