// A buffered writer over a host output file.  In text mode every line feed is
// written as carriage return and line feed, the MS-DOS convention the outputs
// follow on every host, so that they come out byte-identical everywhere.
#pragma once

#include "driver/host.hpp"

#include <cstddef>
#include <memory>

namespace as6x09 {

class OutputStream {
public:
    OutputStream() = default;
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;
    ~OutputStream();

    void attach(OutputFile& file, bool textMode);                 // borrowed file
    void attach(std::unique_ptr<OutputFile> file, bool textMode); // owned file
    bool isOpen() const { return file_ != nullptr; }
    void close(); // flushes; releases an owned file

    void put(char c);
    void write(const char* data, std::size_t size);
    void puts(const char* text);
    [[gnu::format(printf, 2, 3)]] void printf(const char* format, ...);
    void flush();
    // Writes out every line as soon as it is complete, after what `first`
    // holds: the messages on a console then appear as they are made, and
    // after the listing lines written to standard output before them.
    void flushEachLine(OutputStream* first)
    {
        flushEachLine_ = true;
        flushFirst_ = first;
    }

private:
    void writeRaw(const char* data, std::size_t size);
    void writeLines(const char* data, std::size_t size);

    OutputFile* file_ = nullptr;
    std::unique_ptr<OutputFile> owned_;
    bool textMode_ = true;
    bool flushEachLine_ = false;
    OutputStream* flushFirst_ = nullptr;
    std::size_t length_ = 0;
    char buffer_[16384];
};

} // namespace as6x09
