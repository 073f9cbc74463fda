// Source files as the passes read them: one line at a time, text mode of the
// MS-DOS kind (carriage returns dropped, a 0x1A byte ends the file).
#pragma once

#include "driver/host.hpp"

#include <cstddef>
#include <memory>

namespace as6x09 {

class SourceFile {
public:
    bool open(Host& host, const char* path); // false when the file cannot be opened
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // Reads at most maxChars characters, up to and including the next line
    // feed, into dest and ends them with a NUL.  Answers the number of
    // characters stored, or -1 when the file has no more characters.  The
    // line is copied in whole blocks: dest must have room for maxChars +
    // CopySlack bytes, and what lies after the NUL is undefined.
    int readLine(char* dest, int maxChars);
    static constexpr int CopySlack = 16;

private:
    bool fill();
    void findSpecial();

    static constexpr std::size_t BufferSize = 65536;
    std::unique_ptr<InputFile> file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    std::size_t nextSpecial_ = 0; // where the next CR or 0x1A of the buffer is (length_ if none)
    std::size_t endMark_ = 0;     // where the buffer's 0x1A is (length_ if none)
    bool ended_ = false;
};

} // namespace as6x09
