#include "driver/line_reader.hpp"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace as6x09 {

bool SourceFile::open(Host& host, const char* path)
{
    std::unique_ptr<InputFile> file = host.openInput(path);
    if (!file) {
        close();
        return false;
    }
    open(std::move(file));
    return true;
}

void SourceFile::open(std::unique_ptr<InputFile> file)
{
    close();
    file_ = std::move(file);
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(BufferSize + CopySlack); // blocks may be read past the end
    ended_ = false;
}

void SourceFile::close()
{
    file_.reset();
    position_ = length_ = nextSpecial_ = 0;
    ended_ = true;
    failed_ = false;
}

bool SourceFile::fill()
{
    if (ended_ || !file_)
        return false;
    length_ = file_->read(buffer_.get(), BufferSize);
    position_ = 0;
    nextSpecial_ = 0;
    if (length_ == 0) {
        ended_ = true;
        failed_ = file_->failed();
        return false;
    }
    const void* mark = std::memchr(buffer_.get(), '\x1A', length_);
    endMark_ = mark ? static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.get()) : length_;
    findSpecial();
    return true;
}

// The next CR is looked for again after each one; the 0x1A mark once per fill,
// since the file ends there.
void SourceFile::findSpecial()
{
    const char* base = buffer_.get();
    const void* cr = std::memchr(base + nextSpecial_, '\r', length_ - nextSpecial_);
    std::size_t nextCr = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - base) : length_;
    nextSpecial_ = nextCr < endMark_ ? nextCr : endMark_;
}

namespace {

// Copies src up to and including its first line feed, looking no further
// than span bytes; answers how many bytes belong to the line (span when no
// line feed comes first) and sets ended when they end with the line feed.
// Blocks of 16 are copied whole, so up to 15 bytes past span are read from
// src and written to dest.
std::size_t copyToLineFeed(char* dest, const char* src, std::size_t span, bool& ended)
{
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (std::size_t i = 0;; i += 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), block);
        auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed)));
        if (found != 0) {
            std::size_t end = i + static_cast<std::size_t>(std::countr_zero(found)) + 1;
            ended = end <= span;
            return ended ? end : span;
        }
        if (i + 16 >= span) {
            ended = false;
            return span;
        }
    }
#else
    const void* lf = std::memchr(src, '\n', span);
    std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - src) + 1 : span;
    std::memcpy(dest, src, take);
    ended = lf != nullptr;
    return take;
#endif
}

} // namespace

// Any line: across buffer fills, past CRs, up to a 0x1A or maxChars.
int SourceFile::readLongLine(char* dest, int maxChars)
{
    int n = 0;
    while (n < maxChars) {
        if (position_ == length_ && !fill())
            break;
        // Fast path: copy up to the line feed when no CR or 0x1A lies before it.
        std::size_t room = static_cast<std::size_t>(maxChars - n);
        std::size_t plain = nextSpecial_ - position_;
        if (plain > 0) {
            std::size_t span = plain < room ? plain : room;
            bool ended;
            std::size_t take = copyToLineFeed(dest + n, buffer_.get() + position_, span, ended);
            n += static_cast<int>(take);
            position_ += take;
            if (ended)
                break;
            continue;
        }
        char c = buffer_[position_++];
        if (c == '\x1A') {
            // The MS-DOS end-of-file mark: nothing after it is read.
            ended_ = true;
            position_ = nextSpecial_ = length_;
            break;
        }
        // A carriage return is dropped.
        nextSpecial_ = position_;
        findSpecial();
    }
    dest[n] = '\0';
    return n == 0 ? -1 : n;
}

} // namespace as6x09
