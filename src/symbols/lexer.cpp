// Character classes, label names, blanks and punctuation.
#include "driver/assembler.hpp"

#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace as6x09 {
namespace chars {
namespace {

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
    t['\n'] |= FieldEnd;
    t['_'] |= LabelStart | LabelChar | MnemonicChar;
    t['.'] |= LabelStart | LabelChar | MnemonicChar;
    t['@'] |= LabelChar | MnemonicChar;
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
    return *a == *b;
}

static_assert(Listing::Margin >= LabelBufferSize, "a name buffer loaded at the end of the text stays in the line");

namespace {

#if defined(__SSE2__)
// Sixteen name bytes: those not kept zeroed, lower-case letters folded when asked.
inline void putNameBlock(char* dest, const char* src, const std::uint8_t* keep, bool fold)
{
    __m128i x = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep)));
    if (fold) {
        __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 - 'a'))),
                                       _mm_set1_epi8(static_cast<char>(-128 + 26)));
        x = _mm_sub_epi8(x, _mm_and_si128(lower, _mm_set1_epi8(0x20)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), x);
}
#endif

} // namespace

bool scanLabel(Assembler& as, LabelName& buffer)
{
    char* start = as.lexer.cursor;
    if (!isLabelStart(*start))
        reportError(as, Message::BadLabelName);
    unsigned run = 0;
    while (isLabelChar(start[run]))
        ++run;
    char* c = start + run;
    unsigned kept = run < LabelNameSize - 1 ? run : LabelNameSize - 1;
    bool fold = as.options.foldCase;
#if defined(__SSE2__)
    // The name is loaded sixteen bytes at a time: the cursor points into the
    // listing line, whose margin covers the whole buffer's length past the
    // text.  Bytes beyond the name are masked to zero (name bytes are ASCII).
    static constexpr auto keepBytes = [] {
        std::array<std::uint8_t, 2 * LabelBufferSize> t{};
        for (int i = 0; i < LabelBufferSize; ++i)
            t[static_cast<std::size_t>(i)] = 0xFF;
        return t;
    }();
    static_assert(LabelBufferSize == 24, "two overlapping blocks fill the buffer");
    const std::uint8_t* keep = keepBytes.data() + LabelBufferSize - kept;
    putNameBlock(buffer + 8, start + 8, keep + 8, fold);
    putNameBlock(buffer, start, keep, fold);
#else
    for (unsigned n = 0; n < kept; ++n)
        buffer[n] = fold ? toUpper(start[n]) : start[n];
    std::memset(buffer + kept, 0, LabelBufferSize - kept);
#endif
    bool colon = *c == ':';
    if (colon)
        ++c;
    as.lexer.cursor = c;
    return colon;
}

void skipBlanks(Assembler& as)
{
    char* c = as.lexer.cursor;
    if constexpr (std::endian::native == std::endian::little) {
        // Columns are mostly aligned with spaces: they are passed eight at a
        // time (the text ends with a NUL, and the margin covers a word
        // loaded before it), the other blanks one at a time after them.
        for (;;) {
            std::uint64_t word;
            std::memcpy(&word, c, sizeof word);
            std::uint64_t notSpace = word ^ 0x2020202020202020u;
            if (notSpace != 0) {
                c += std::countr_zero(notSpace) / 8;
                break;
            }
            c += 8;
        }
    }
    while (isBlank(*c))
        ++c;
    as.lexer.cursor = c;
}

bool acceptChar(Assembler& as, char ch)
{
    if (toUpper(*as.lexer.cursor) != ch)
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
    std::strncpy(message, text(Message::ExpectedCharacter), sizeof message - 1);
    message[sizeof message - 1] = '\0';
    if (char* gap = std::strstr(message, "' '"))
        gap[1] = ch;
    reportError(as, message);
    return false;
}

} // namespace as6x09
