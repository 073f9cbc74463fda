#include "driver/line_reader.hpp"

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
    if (length_ == 0) {
        ended_ = true;
        return false;
    }
    return true;
}

int SourceFile::readLine(char* dest, int maxChars)
{
    int n = 0;
    while (n < maxChars) {
        if (position_ == length_ && !fill())
            break;
        char c = buffer_[position_++];
        if (c == '\r')
            continue;
        if (c == '\x1A') {
            // The MS-DOS end-of-file mark: nothing after it is read.
            ended_ = true;
            position_ = length_;
            break;
        }
        dest[n++] = c;
        if (c == '\n')
            break;
    }
    dest[n] = '\0';
    return n == 0 ? -1 : n;
}

} // namespace as6x09
