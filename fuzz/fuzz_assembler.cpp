// libFuzzer entry: the whole assembler, in this process, on one input.
//
// Input layout (every byte string is a valid input):
//   byte 0 to 2    option bits (missing bytes count as 0), see optionWords()
//   byte 3         bit 0: a line of more command-line words follows;
//                  bits 1-2: an output that fails (0 none, 1 every file
//                  written, 2 the standard output, 3 the standard error)
//                  once it was given bits 3-7 times 1024 bytes, and fails
//                  its close too
//   [a line]       when bit 0 of byte 3 is set: more command-line words,
//                  separated by blanks (options or source names)
//   the rest       up to three files separated by the line "@@@":
//                  test.asm (the source), a.asm and b.asm (for INCLUDE / USE /
//                  LIB, or a.asm as a second source on the command line).
//                  A path that names no file is looked up again by its last
//                  part, and then without a leading '.', so that ./a.asm
//                  (INCLUDE <a.asm>), lib/a.asm and .a.asm (INCLUDE
//                  $INC:a.asm) open a.asm too.
//
// The host holds the files in memory, discards every output (after the
// failing one failed, it answers the failure) and gives each run a bounded
// budget of bytes to read, so that a source which includes
// itself or many files many times stays quick: once the budget is spent
// every read answers the end of the file.
#include "driver/run.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t MaxInput = 64 * 1024;
constexpr std::size_t ReadBudget = 8 * 1024 * 1024;
constexpr std::string_view Separator = "\n@@@\n";

constexpr std::size_t NeverFails = SIZE_MAX;

class FuzzHost : public as6x09::Host {
public:
    // Which output fails, as byte 3 selects it, and after how many bytes.
    enum Failing { FailsNone, FailsFiles, FailsOut, FailsErr };
    FuzzHost(Failing failing, std::size_t failAfter)
        : fileLimit_(failing == FailsFiles ? failAfter : NeverFails),
          out_(failing == FailsOut ? failAfter : NeverFails), err_(failing == FailsErr ? failAfter : NeverFails)
    {
    }

    std::map<std::string, std::string_view, std::less<>> files;
    std::size_t budget = ReadBudget;

    std::unique_ptr<as6x09::InputFile> openInput(const char* path) override
    {
        std::string_view name(path);
        auto it = files.find(name);
        if (it == files.end()) {
            std::size_t cut = name.find_last_of("/\\:");
            if (cut != std::string_view::npos)
                name.remove_prefix(cut + 1);
            it = files.find(name);
        }
        if (it == files.end() && name.size() > 1 && name[0] == '.')
            it = files.find(name.substr(1));
        if (it == files.end())
            return nullptr;
        return std::make_unique<Input>(it->second, budget);
    }
    std::unique_ptr<as6x09::OutputFile> openOutput(const char* path) override
    {
        if (std::strcmp(path, "ro.lst") == 0) // one name that cannot be created
            return nullptr;
        return std::make_unique<Discard>(fileLimit_);
    }
    as6x09::OutputFile& standardOutput() override { return out_; }
    as6x09::OutputFile& standardError() override { return err_; }
    std::optional<std::string> environment(const char*) override { return std::nullopt; }

private:
    class Input : public as6x09::InputFile {
    public:
        Input(std::string_view data, std::size_t& budget) : data_(data), budget_(budget) {}
        std::size_t read(char* buffer, std::size_t size) override
        {
            std::size_t n = std::min({size, data_.size() - position_, budget_});
            if (n == 0)
                return 0; // an empty file's view may have no data at all
            std::memcpy(buffer, data_.data() + position_, n);
            position_ += n;
            budget_ -= n;
            return n;
        }

    private:
        std::string_view data_;
        std::size_t position_ = 0;
        std::size_t& budget_;
    };
    class Discard : public as6x09::OutputFile {
    public:
        explicit Discard(std::size_t limit) : limit_(limit) {}
        bool write(const char* data, std::size_t size) override
        {
            if (size > limit_ - std::min(limit_, written_)) {
                written_ = limit_;
                return false;
            }
            written_ += size;
            // Copy the bytes, so that the sanitizers check every one written
            // (in one range check a copy, not byte by byte).
            while (size > 0) {
                std::size_t n = std::min(size, sizeof scratch_);
                std::memcpy(scratch_, data, n);
                data += n;
                size -= n;
            }
            return true;
        }
        bool close() override { return limit_ == NeverFails; }

    private:
        std::size_t limit_;
        std::size_t written_ = 0;
        char scratch_[4096];
    };
    std::size_t fileLimit_;
    Discard out_, err_;
};

std::vector<std::string> optionWords(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    std::vector<std::string> w{"as6x09"};
    auto bit = [](std::uint8_t b, int n) { return (b >> n & 1) != 0; };

    if (bit(b2, 1)) // an earlier format with a name, which a later one keeps
        w.push_back(bit(b2, 2) ? "-oout.bin" : "-f=out.s");
    switch (b0 & 3) {
    case 1:
        w.push_back("-o");
        break;
    case 2:
        w.push_back("-f");
        break;
    case 3:
        w.push_back("-a");
        break;
    default:
        break;
    }
    if (bit(b0, 2)) {
        static const char* const addresses[] = {"-k100,200", "-k8000", "-k0,0", "-k=1234,ffff"};
        w.push_back(bit(b0, 3) ? addresses[b2 >> 6] : "-k");
    }
    std::string flags = "-";
    if (bit(b0, 4))
        flags += 'r';
    if (bit(b0, 5))
        flags += 'q';
    if (bit(b0, 6))
        flags += 'y';
    if (bit(b0, 7))
        flags += '8';
    if (bit(b1, 0))
        flags += '9';
    if (bit(b1, 3))
        flags += 's';
    if (bit(b1, 4))
        flags += 'u';
    if (bit(b2, 0))
        flags += 'v';
    if (bit(b2, 3))
        flags += 'n';
    if (flags.size() > 1)
        w.push_back(flags);
    if (bit(b1, 1))
        w.push_back(bit(b1, 2) ? (bit(b2, 4) ? "-lro.lst" : "-ltest.lst") : "-l");
    if (bit(b1, 5)) {
        w.push_back("-dDEBUG");
        w.push_back(bit(b2, 5) ? "-dN=$1f" : "-dM=-2");
    }
    if (bit(b1, 6))
        w.push_back(bit(b2, 5) ? "-e" : "-eerrors.txt");
    if (bit(b2, 4))
        w.push_back("-mmodule");
    w.push_back("test.asm");
    if (bit(b1, 7))
        w.push_back("a.asm");
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > MaxInput)
        return -1; // not added to the corpus
    std::uint8_t header[4] = {0, 0, 0, 0};
    std::size_t headerSize = size < 4 ? size : 4;
    std::memcpy(header, data, headerSize);
    std::string_view rest(reinterpret_cast<const char*>(data) + headerSize, size - headerSize);
    std::vector<std::string> extraWords;
    if (header[3] & 1) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        while (!line.empty()) {
            std::size_t blank = line.find(' ');
            if (blank != 0)
                extraWords.emplace_back(line.substr(0, blank));
            line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
        }
    }

    FuzzHost host(static_cast<FuzzHost::Failing>(header[3] >> 1 & 3), static_cast<std::size_t>(header[3] >> 3) * 1024);
    static const char* const names[] = {"test.asm", "a.asm", "b.asm"};
    for (const char* name : names) {
        std::size_t at = rest.find(Separator);
        if (at == std::string_view::npos || name == names[2]) {
            host.files[name] = rest;
            rest = {};
        } else {
            host.files[name] = rest.substr(0, at + 1); // keeps the line feed
            rest.remove_prefix(at + Separator.size());
        }
    }
    std::vector<std::string> words = optionWords(header[0], header[1], header[2]);
    words.insert(words.end() - 1 - (header[1] >> 7), extraWords.begin(), extraWords.end());
    as6x09::runAssembler(std::span<const std::string>(words), host);
    return 0;
}
