// A buffered writer over a host output file.  In text mode every line feed is
// written as carriage return and line feed, the MS-DOS convention the outputs
// follow on every host, so that they come out byte-identical everywhere.
//
// A write or close that the host cannot complete throws WriteFailure, once
// for each file: from then on the stream drops what it is given, so that the
// run can still close its other outputs and tell what failed.
#pragma once

#include "driver/host.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace as6x09 {

class OutputStream;

// The first failed write or close of an output; runAssembler turns it into
// the fatal message naming the output.
struct WriteFailure {
    const OutputStream* stream;
};

class OutputStream {
public:
    OutputStream() = default;
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;
    ~OutputStream(); // closes without telling a failure

    // The name is what a failure message calls the output.
    void attach(OutputFile& file, bool textMode, std::string name);                 // borrowed file
    void attach(std::unique_ptr<OutputFile> file, bool textMode, std::string name); // owned file
    bool isOpen() const { return file_ != nullptr; }
    const std::string& name() const { return name_; }
    // Writes out the buffer and closes the host file (a borrowed standard
    // stream is written out only), then detaches.
    void close();

    void put(char c);
    void write(const char* data, std::size_t size);
    // A line given without its line feed, and holding none: the same as
    // writing it with its line feed.
    void writeLine(const char* text, std::size_t size);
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
    void send(const char* data, std::size_t size);
    bool release();
    [[noreturn]] void fail();

    OutputFile* file_ = nullptr;
    std::unique_ptr<OutputFile> owned_;
    std::string name_;
    bool textMode_ = true;
    bool failed_ = false; // a failure was thrown; the output is dropped
    bool flushEachLine_ = false;
    OutputStream* flushFirst_ = nullptr;
    std::size_t length_ = 0;
    char buffer_[16384];
};

} // namespace as6x09
