// The host of a real process, on the C++ standard library's file streams.
#include "driver/host.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace as6x09 {
namespace {

class StdioInput : public InputFile {
public:
    explicit StdioInput(std::FILE* file) : file_(file) {}
    ~StdioInput() override { std::fclose(file_); }
    std::size_t read(char* buffer, std::size_t size) override { return std::fread(buffer, 1, size, file_); }
    bool failed() const override { return std::ferror(file_) != 0; }

private:
    std::FILE* file_;
};

// A file the host opened (owned) or one of the process's standard streams.
// The standard streams are written out after every write, so that messages
// appear as they are made and a failure shows at once.
class StdioOutput : public OutputFile {
public:
    StdioOutput(std::FILE* file, bool owned) : file_(file), owned_(owned) {}
    ~StdioOutput() override
    {
        if (owned_ && file_)
            std::fclose(file_); // dropped without close(): no one to tell a failure
    }
    bool write(const char* data, std::size_t size) override
    {
        bool written = std::fwrite(data, 1, size, file_) == size;
        if (!owned_)
            written = std::fflush(file_) == 0 && written;
        return written;
    }
    bool close() override
    {
        bool flushed = std::fflush(file_) == 0;
        if (!owned_)
            return flushed;
        bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return flushed && closed;
    }

private:
    std::FILE* file_;
    bool owned_;
};

} // namespace

std::unique_ptr<InputFile> SystemHost::openInput(const char* path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    return std::make_unique<StdioInput>(file);
}

std::unique_ptr<OutputFile> SystemHost::openOutput(const char* path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return nullptr;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return nullptr;
    return std::make_unique<StdioOutput>(file, true);
}

OutputFile& SystemHost::standardOutput()
{
    static StdioOutput out(stdout, false);
    return out;
}

OutputFile& SystemHost::standardError()
{
    static StdioOutput err(stderr, false);
    return err;
}

std::optional<std::string> SystemHost::environment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

} // namespace as6x09
