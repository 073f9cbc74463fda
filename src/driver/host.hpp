// The host services the assembler stands on: files to read, files to write,
// the two standard streams and the environment's variables.  The assembler
// never touches the platform directly, so tests and the fuzzer can run it
// in-process against files held in memory.
// Every output answers whether it could be written, and every input whether
// it could be read: a failed write or read is fatal.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace as6x09 {

class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to size bytes; answers how many were read, 0 at the end of
    // the file and also when reading failed.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    // Whether a read has failed (an I/O error): what tells a failure from
    // the end of the file when read answers 0.
    [[nodiscard]] virtual bool failed() const = 0;
};

class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Writes the bytes; answers false when not all of them could be written.
    [[nodiscard]] virtual bool write(const char* data, std::size_t size) = 0;
    // Called after the last write of a run: a file is written out and closed;
    // a standard stream is only written out and stays usable for later runs.
    // Answers false when that failed (bytes written before may be lost).
    [[nodiscard]] virtual bool close() = 0;
};

class Host {
public:
    virtual ~Host() = default;
    // Both answer nullptr when the file cannot be opened (a directory cannot).
    virtual std::unique_ptr<InputFile> openInput(const char* path) = 0;
    virtual std::unique_ptr<OutputFile> openOutput(const char* path) = 0;
    virtual OutputFile& standardOutput() = 0;
    virtual OutputFile& standardError() = 0;
    // The value of an environment variable, or nothing when it is not set.
    virtual std::optional<std::string> environment(const char* name) = 0;
};

// The host of a real process: the file system and the process's streams.
class SystemHost : public Host {
public:
    std::unique_ptr<InputFile> openInput(const char* path) override;
    std::unique_ptr<OutputFile> openOutput(const char* path) override;
    OutputFile& standardOutput() override;
    OutputFile& standardError() override;
    std::optional<std::string> environment(const char* name) override;
};

} // namespace as6x09
