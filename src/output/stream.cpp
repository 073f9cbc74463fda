#include "output/stream.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace as6x09 {

OutputStream::~OutputStream() { close(); }

void OutputStream::attach(OutputFile& file, bool textMode)
{
    close();
    file_ = &file;
    textMode_ = textMode;
}

void OutputStream::attach(std::unique_ptr<OutputFile> file, bool textMode)
{
    close();
    owned_ = std::move(file);
    file_ = owned_.get();
    textMode_ = textMode;
}

void OutputStream::close()
{
    flush();
    owned_.reset();
    file_ = nullptr;
}

void OutputStream::flush()
{
    if (file_ && length_ > 0)
        file_->write(buffer_, length_);
    length_ = 0;
}

void OutputStream::writeRaw(const char* data, std::size_t size)
{
    if (!file_)
        return;
    if (size > sizeof buffer_ - length_) {
        flush();
        if (size >= sizeof buffer_) {
            file_->write(data, size);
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
