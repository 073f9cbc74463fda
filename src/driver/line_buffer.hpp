// The current source line: the listing's prefix columns, the line's text as
// read, and a margin after the text.  The readers that take a whole word or
// block at a time may load past the text's end into the margin; they are all
// here, and nothing else reaches beyond the text.
#pragma once

#include "symbols/lexer.hpp"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace as6x09 {

class SourceFile;

constexpr int TextColumn = 24;     // where the source text starts in a listing line
constexpr int LineTextSize = 1000; // at most 999 characters and a NUL

class LineBuffer {
public:
    // The listing line: the prefix columns, then the text as it stands.
    char* columns() { return line_; }
    const char* listingLine() const { return line_; }
    std::size_t listingLength() const { return static_cast<std::size_t>(TextColumn + length_); }

    char* text() { return line_ + TextColumn; }
    const char* text() const { return line_ + TextColumn; }
    int length() const { return length_; } // characters, without the NUL after them

    // Replaces the text (at most 998 characters are kept) and ends it with a NUL.
    void assign(const char* data, std::size_t size)
    {
        std::size_t n = size < LineTextSize - 2 ? size : LineTextSize - 2;
        std::memcpy(text(), data, n);
        text()[n] = '\0';
        length_ = static_cast<int>(n);
    }

    // A line built in place, as a macro's expansion makes it: at most
    // MaxLineLength characters, as many as a line read from a file, written
    // at text() and then ended with endBuiltLine.
    static constexpr int MaxLineLength = LineTextSize - 1;
    void endBuiltLine(int n)
    {
        assert(n >= 0 && n <= MaxLineLength);
        text()[n] = '\0';
        length_ = n;
    }

    // The eight bytes at p, which lies in the text, its NUL included; bytes
    // past the NUL are whatever the margin holds.
    std::uint64_t wordAt(const char* p) const
    {
        checkInText(p);
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }

    // The first run of non-space characters at or after p (p in the text).
    // Columns are mostly aligned with spaces: they are passed eight at a time.
    const char* skipSpaces(const char* p) const
    {
        if constexpr (std::endian::native == std::endian::little) {
            for (;;) {
                std::uint64_t notSpace = wordAt(p) ^ 0x2020202020202020u;
                if (notSpace != 0)
                    return p + std::countr_zero(notSpace) / 8;
                p += 8;
            }
        }
        while (*p == ' ')
            ++p;
        return p;
    }

    // A name buffer filled from the kept bytes at p (in the text), zeros after
    // them, lower-case letters upper-cased when fold is set.  Name bytes are ASCII.
    void nameAt(const char* p, unsigned kept, bool fold, LabelName& name) const
    {
        checkInText(p);
        static_assert(LabelBufferSize == 24, "a name buffer is three words");
        if constexpr (std::endian::native == std::endian::little) {
            // Most names have eight characters at most: one word of them,
            // then two of zeros.
            if (kept <= 8) {
                std::uint64_t keep;
                std::memcpy(&keep, KeepBytes + LabelBufferSize - kept, sizeof keep);
                std::uint64_t word = wordAt(p) & keep;
                if (fold)
                    word = upperCaseWord(word);
                std::memcpy(name, &word, sizeof word);
                std::memset(name + 8, 0, LabelBufferSize - 8);
                return;
            }
        }
#if defined(__SSE2__)
        static_assert(LabelBufferSize == 24, "two overlapping blocks fill a name buffer");
        const std::uint8_t* keep = KeepBytes + LabelBufferSize - kept;
        nameBlock(name + 8, p + 8, keep + 8, fold);
        nameBlock(name, p, keep, fold);
#else
        for (unsigned n = 0; n < kept; ++n)
            name[n] = fold ? toUpper(p[n]) : p[n];
        std::memset(name + kept, 0, LabelBufferSize - kept);
#endif
    }

private:
    friend class SourceFile;
    // Where the line reader puts the next line: it copies whole blocks, and
    // may write up to ReadSlack bytes past the most it is allowed to keep.
    static constexpr int ReadSlack = 16;
    static constexpr int MaxRead = LineTextSize - 1;
    char* readArea() { return text(); }
    void setLength(int n) { length_ = n; }

    // The margin covers a name buffer loaded at the NUL, and the reader's slack.
    static constexpr int Margin = 32;
    static_assert(Margin >= LabelBufferSize && Margin >= static_cast<int>(sizeof(std::uint64_t)),
                  "a name or a word loaded at the text's end stays in the line");
    static_assert(MaxRead + ReadSlack <= LineTextSize + Margin, "the reader's block copies stay in the line");

    void checkInText(const char* p) const
    {
        assert(p >= text() && p <= text() + length_);
        (void)p;
    }

    // From KeepBytes + LabelBufferSize - n on: n bytes 0xFF, then zeros.
    static constexpr std::uint8_t KeepBytes[2 * LabelBufferSize] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    };
#if defined(__SSE2__)
    // Sixteen name bytes: those not kept zeroed, lower-case letters folded when asked.
    static void nameBlock(char* dest, const char* src, const std::uint8_t* keep, bool fold)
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

    char line_[TextColumn + LineTextSize + Margin] = {};
    int length_ = 0;
};

} // namespace as6x09
