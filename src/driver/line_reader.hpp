// Source files as the passes read them: one line at a time, text mode of the
// MS-DOS kind (carriage returns dropped, a 0x1A byte ends the file).
#pragma once

#include "driver/host.hpp"
#include "driver/line_buffer.hpp"

#include <bit>
#include <cstddef>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace as6x09 {

class SourceFile {
public:
    bool open(Host& host, const char* path);    // false when the file cannot be opened
    void open(std::unique_ptr<InputFile> file); // a file the caller opened
    void close();
    bool isOpen() const { return file_ != nullptr; }
    // Whether reading the file failed: readLine answered false for that,
    // not for the end of the file.
    bool failed() const { return failed_; }

    // Reads the next line, at most 999 characters up to and including the
    // next line feed, into the line buffer.  Answers false, with an empty
    // line, when the file has no more characters or cannot be read further.
    bool readLine(LineBuffer& line)
    {
        int n = readInto(line.readArea(), LineBuffer::MaxRead);
        line.setLength(n < 0 ? 0 : n);
        return n >= 0;
    }

private:
    // Reads at most maxChars characters, up to and including the next line
    // feed, into dest and ends them with a NUL.  Answers the number of
    // characters stored, or -1 when the file has no more characters.  The
    // line is copied in whole blocks, so dest must have room for maxChars +
    // CopySlack bytes (the line buffer's read area has), and what lies after
    // the NUL is undefined.
    int readInto(char* dest, int maxChars)
    {
#if defined(__SSE2__)
        // Most lines are short and lie wholly in the buffer before its next
        // CR or 0x1A: they are copied in at most four blocks.
        if (nextSpecial_ - position_ >= ShortLine && maxChars >= ShortLine) {
            const char* src = buffer_.get() + position_;
            const __m128i lineFeed = _mm_set1_epi8('\n');
            for (int i = 0; i < ShortLine; i += 16) {
                __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), block);
                auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed)));
                if (found != 0) {
                    int n = i + std::countr_zero(found) + 1;
                    position_ += static_cast<std::size_t>(n);
                    dest[n] = '\0';
                    return n;
                }
            }
        }
#endif
        return readLongLine(dest, maxChars);
    }
    static constexpr int CopySlack = 16;
    static_assert(CopySlack <= LineBuffer::ReadSlack, "the block copies stay in the line buffer's read area");
    static constexpr int ShortLine = 64;
    int readLongLine(char* dest, int maxChars);
    bool fill();
    void findSpecial();

    static constexpr std::size_t BufferSize = 65536;
    std::unique_ptr<InputFile> file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    // Where the next CR or 0x1A of the buffer is (length_ if none); never
    // before position_, which the short-line copy relies on.
    std::size_t nextSpecial_ = 0;
    std::size_t endMark_ = 0; // where the buffer's 0x1A is (length_ if none)
    bool ended_ = false;
    bool failed_ = false;
};

} // namespace as6x09
