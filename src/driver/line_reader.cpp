#include "driver/line_reader.hpp"

#include <cstring>

namespace as6x09 {

bool SourceFile::open(Host& host, const char* path)
{
    close();
    file_ = host.openInput(path);
    if (!file_)
        return false;
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(BufferSize);
    position_ = length_ = 0;
    ended_ = false;
    return true;
}

void SourceFile::close()
{
    file_.reset();
    position_ = length_ = 0;
    ended_ = true;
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

int SourceFile::readLine(char* dest, int maxChars)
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
            const char* start = buffer_.get() + position_;
            const void* lf = std::memchr(start, '\n', span);
            std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1 : span;
            std::memcpy(dest + n, start, take);
            n += static_cast<int>(take);
            position_ += take;
            if (lf)
                break;
            continue;
        }
        char c = buffer_[position_++];
        if (c == '\x1A') {
            // The MS-DOS end-of-file mark: nothing after it is read.
            ended_ = true;
            position_ = length_;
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
