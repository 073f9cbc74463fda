// Character classes, label names, blanks and punctuation.
#include "driver/assembler.hpp"

#include <array>
#include <cassert>
#include <cstring>

namespace as6x09 {
namespace chars {
namespace {

// Gives each of the 256 byte values a set of class bits, computed at compile time, and builds on
// them the readers of names, blanks and punctuation. The readers start at the shared cursor and
// leave it after what they took, so they work in the order they are called. A missing character or
// a bad name start is reported and reading goes on.
constexpr std::array<std::uint8_t, 256> buildClasses()
{
    std::array<std::uint8_t, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        t[c] |= Letter | LabelStart | LabelChar | MnemonicChar;
        t[c + 32] |= Letter | LabelStart | LabelChar | MnemonicChar;
    }
    for (int c = '0'; c <= '9'; ++c)
        t[c] |= Digit | Hex | LabelChar | MnemonicChar;
    for (int c = 'A'; c <= 'F'; ++c) {
        t[c] |= Hex;
        t[c + 32] |= Hex;
    }
    for (int c : {'\t', '\v', '\f', '\r', ' '})
        t[c] |= Blank | FieldEnd;
    // The line feed ends a field but is not Blank, so skipBlanks stops at it.
    t['\n'] |= FieldEnd;
    t['_'] |= LabelStart | LabelChar | MnemonicChar;
    t['.'] |= LabelStart | LabelChar | MnemonicChar;
    t['@'] |= LabelChar | MnemonicChar;
    // '$' may continue a label but not start one: A$1 is a name, while $1F is left to the number
    // readers.
    t['$'] |= LabelChar;
    return t;
}

constexpr auto ClassTable = buildClasses();

} // namespace

const std::uint8_t Classes[256] = {
#define ROW(i)                                                                                                         \
    ClassTable[i], ClassTable[i + 1], ClassTable[i + 2], ClassTable[i + 3], ClassTable[i + 4], ClassTable[i + 5],      \
        ClassTable[i + 6], ClassTable[i + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),  ROW(64),  ROW(72),  ROW(80),
    ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120), ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168),
    ROW(176), ROW(184), ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

} // namespace chars

bool equalsIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (toUpper(*a) != toUpper(*b))
            return false;
    // Equal only if both ended together: "use" against "used" compares NUL with 'd'.
    return *a == *b;
}

bool scanLabel(Assembler& as, LabelName& buffer)
{
    char* start = as.lexer.cursor;
    if (!isLabelStart(*start))
        reportError(as, Message::BadLabelName);
    char* c = start;
    while (isLabelChar(*c))
        ++c;
    auto run = static_cast<std::size_t>(c - start);
    // At most 21 characters are kept, but the cursor passes the whole run: a 30-character name
    // leaves no tail to be read as something else.
    unsigned kept = run < LabelNameSize - 1 ? static_cast<unsigned>(run) : LabelNameSize - 1;
    as.input.line.nameAt(start, kept, as.options.foldCase, buffer);
    bool colon = *c == ':';
    if (colon)
        ++c;
    as.lexer.cursor = c;
    return colon;
}

void skipBlanks(Assembler& as)
{
    // Spaces first, a word at a time; then the other blanks, one at a time.
    const char* c = as.input.line.skipSpaces(as.lexer.cursor);
    while (isBlank(*c))
        ++c;
    // Adding the distance moves the non-const cursor without casting away the const of c.
    as.lexer.cursor += c - as.lexer.cursor;
}

bool acceptChar(Assembler& as, char ch)
{
    assert(!isLetter(ch));
    if (*as.lexer.cursor != ch)
        return false;
    ++as.lexer.cursor;
    return true;
}

bool expectChar(Assembler& as, char ch)
{
    if (acceptChar(as, ch))
        return true;
    // The message names the missing character between its quotes.
    char message[64];
    std::strncpy(message, text(as, Message::ExpectedCharacter), sizeof message - 1);
    // strncpy writes no NUL when the text fills all 63 bytes.
    message[sizeof message - 1] = '\0';
    // gap is at the opening quote, so gap[1] is the blank: ' ' becomes ')'. A text without that
    // pattern is reported unchanged.
    if (char* gap = std::strstr(message, "' '"))
        gap[1] = ch;
    reportError(as, message);
    return false;
}

} // namespace as6x09
