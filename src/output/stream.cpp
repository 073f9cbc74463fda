#include "output/stream.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace as6x09 {

OutputStream::~OutputStream() { release(); }

void OutputStream::attach(OutputFile& file, bool textMode, std::string name)
{
    close();
    file_ = &file;
    textMode_ = textMode;
    name_ = std::move(name);
    failed_ = false;
}

void OutputStream::attach(std::unique_ptr<OutputFile> file, bool textMode, std::string name)
{
    close();
    owned_ = std::move(file);
    file_ = owned_.get();
    textMode_ = textMode;
    name_ = std::move(name);
    failed_ = false;
}

void OutputStream::close()
{
    if (!file_)
        return;
    bool toldBefore = failed_;
    if (!release() && !toldBefore) {
        failed_ = true;
        throw WriteFailure{this};
    }
}

// Writes out the buffer and closes the host file, whatever fails; answers
// whether everything went well.
bool OutputStream::release()
{
    if (!file_)
        return true;
    bool written = true;
    if (!failed_ && length_ > 0)
        written = file_->write(buffer_, length_);
    length_ = 0;
    bool closed = file_->close();
    owned_.reset();
    file_ = nullptr;
    return written && closed;
}

void OutputStream::fail()
{
    failed_ = true;
    length_ = 0;
    throw WriteFailure{this};
}

// Hands bytes to the host file; once it failed they are dropped.
void OutputStream::send(const char* data, std::size_t size)
{
    if (!file_ || failed_ || size == 0)
        return;
    if (!file_->write(data, size))
        fail();
}

void OutputStream::flush()
{
    std::size_t length = length_;
    length_ = 0;
    send(buffer_, length);
}

void OutputStream::writeRaw(const char* data, std::size_t size)
{
    if (!file_ || failed_)
        return;
    if (size > sizeof buffer_ - length_) {
        flush();
        if (size >= sizeof buffer_) {
            send(data, size);
            return;
        }
    }
    std::memcpy(buffer_ + length_, data, size);
    length_ += size;
}

void OutputStream::put(char c) { write(&c, 1); }

void OutputStream::write(const char* data, std::size_t size)
{
    if (flushEachLine_ && std::memchr(data, '\n', size)) {
        writeLines(data, size);
        if (flushFirst_)
            flushFirst_->flush();
        flush();
        return;
    }
    writeLines(data, size);
}

namespace {

// Copies n bytes, sixteen at a time, the last sixteen ending where the bytes
// end (over some copied already): for a line of a few dozen bytes that costs
// less than a call of memcpy, or a copy byte by byte.
void copyShort(char* dest, const char* src, std::size_t n)
{
    if (n < 16) {
        std::memcpy(dest, src, n);
        return;
    }
    for (std::size_t i = 0; i + 16 < n; i += 16)
        std::memcpy(dest + i, src + i, 16);
    std::memcpy(dest + n - 16, src + n - 16, 16);
}

} // namespace

void OutputStream::writeLine(const char* text, std::size_t size)
{
    // The usual case, a line that fits the buffer, is copied in with its end.
    std::size_t ending = textMode_ ? 2 : 1;
    if (flushEachLine_ || !file_ || failed_ || size + ending > sizeof buffer_ - length_) {
        write(text, size);
        write("\n", 1);
        return;
    }
    copyShort(buffer_ + length_, text, size);
    length_ += size;
    if (textMode_)
        buffer_[length_++] = '\r';
    buffer_[length_++] = '\n';
}

void OutputStream::writeLines(const char* data, std::size_t size)
{
    if (!textMode_) {
        writeRaw(data, size);
        return;
    }
    const char* end = data + size;
    while (data < end) {
        const char* lf = static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
        if (!lf) {
            writeRaw(data, static_cast<std::size_t>(end - data));
            return;
        }
        writeRaw(data, static_cast<std::size_t>(lf - data));
        writeRaw("\r\n", 2);
        data = lf + 1;
    }
}

void OutputStream::puts(const char* text) { write(text, std::strlen(text)); }

void OutputStream::printf(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof text) {
        write(text, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        // Only a very long program or file name gets here.
        std::string longer(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(longer.data(), longer.size(), format, again);
        write(longer.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
}

} // namespace as6x09
