// Character classes and the small readers every parser shares.  All of them
// work at the shared cursor into the current line and never move it past the
// end of the line's text.
#pragma once

#include <cstdint>

namespace as6x09 {

struct Assembler;

constexpr int LabelNameSize = 22; // 21 characters and a NUL
// A name buffer: the name, then zeros up to its end, so that names can be
// hashed and compared as three 64-bit words.
constexpr int LabelBufferSize = 24;
using LabelName = char[LabelBufferSize];

struct Lexer {
    char* cursor = nullptr;
};

namespace chars {
enum : std::uint8_t {
    Letter = 1,
    Digit = 2,
    Hex = 4,
    Blank = 8,
    LabelStart = 16,
    LabelChar = 32,
    MnemonicChar = 64,
    FieldEnd = 128 // a blank or the line feed
};
extern const std::uint8_t Classes[256];
inline bool has(char c, std::uint8_t cls) { return (Classes[static_cast<unsigned char>(c)] & cls) != 0; }
} // namespace chars

inline bool isLetter(char c) { return chars::has(c, chars::Letter); }
inline bool isDigit(char c) { return chars::has(c, chars::Digit); }
inline bool isHexDigit(char c) { return chars::has(c, chars::Hex); }
// Blank as the statement checks see it: HT, VT, FF, CR and space (not the line feed).
inline bool isBlank(char c) { return chars::has(c, chars::Blank); }
inline bool isLabelStart(char c) { return chars::has(c, chars::LabelStart); }
inline bool isLabelChar(char c) { return chars::has(c, chars::LabelChar); }
inline bool isMnemonicChar(char c) { return chars::has(c, chars::MnemonicChar); }
// What may follow a statement's operand: a blank or the line feed.
inline bool endsField(char c) { return chars::has(c, chars::FieldEnd); }
inline char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
// The end of the line's text: its line feed, or the NUL of a line without one.
inline bool atTextEnd(char c) { return c == '\n' || c == '\0'; }
inline bool isShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Eight ASCII bytes with their lower-case letters made upper-case.
inline std::uint64_t upperCaseWord(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    std::uint64_t fromA = w + ones * (0x80 - 'a');
    std::uint64_t pastZ = w + ones * (0x80 - 'z' - 1);
    return w - (((fromA & ~pastZ) & ones * 0x80) >> 2);
}

// Whether two names are the same letters, whatever their case ("defined", "modnam").
bool equalsIgnoringCase(const char* a, const char* b);

bool scanLabel(Assembler& as, LabelName& buffer);
void skipBlanks(Assembler& as);
// Whether the cursor is at ch (a punctuation character), then passed.
bool acceptChar(Assembler& as, char ch);
// As acceptChar; a missing ch is reported.
bool expectChar(Assembler& as, char ch);

} // namespace as6x09
