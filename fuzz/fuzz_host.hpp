// The fuzz target's host: source files held in memory, looked up loosely, a
// bounded budget of bytes to read per run, and every output kept in memory
// (up to a bound) with what happened to it, for the oracles to examine.
// One kind of output can be made to fail after a number of bytes, so that
// the paths of failed writes are fuzzed too.
#pragma once

#include "driver/host.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace as6x09::fuzz {

constexpr std::size_t ReadBudget = 8 * 1024 * 1024;
// Outputs beyond this size are counted, not kept; the oracles then pass over the run.
constexpr std::size_t OutputLimit = 2 * 1024 * 1024;

constexpr std::size_t NeverFails = SIZE_MAX;

// Which outputs fail: the files, the standard output or the standard error.
enum class Failing { None, Files, Out, Err };

struct OutputRecord {
    std::string data;
    std::size_t written = 0; // bytes written, also those beyond the limit
    int opens = 0;           // times the name was opened for writing
    bool closed = false;     // the assembler released the file
    bool complete() const { return written == data.size(); }
};

class FuzzHost : public Host {
public:
    using Files = std::map<std::string, std::string_view, std::less<>>;

    // The failing outputs take failAfter bytes; the next write fails, and
    // so does their close.
    explicit FuzzHost(const Files& inputs, Failing failing = Failing::None, std::size_t failAfter = NeverFails);
    FuzzHost(const FuzzHost&) = delete;
    FuzzHost& operator=(const FuzzHost&) = delete;

    std::unique_ptr<InputFile> openInput(const char* path) override;
    std::unique_ptr<OutputFile> openOutput(const char* path) override;
    OutputFile& standardOutput() override { return *out_; }
    OutputFile& standardError() override { return *err_; }
    // No variable is set: the input's option words choose the message form.
    std::optional<std::string> environment(const char*) override { return std::nullopt; }

    // Every name opened for writing, with its record; the standard streams.
    const std::map<std::string, OutputRecord>& outputs() const { return outputs_; }
    const OutputRecord& out() const { return outRecord_; }
    const OutputRecord& err() const { return errRecord_; }
    // The budget ran out: some read failed, which stopped the run.
    bool budgetSpent() const { return budget_ == 0; }

private:
    class Input;
    class Output;

    const Files& files_;
    std::size_t fileLimit_;
    std::size_t budget_ = ReadBudget;
    std::map<std::string, OutputRecord> outputs_;
    OutputRecord outRecord_, errRecord_;
    std::unique_ptr<OutputFile> out_, err_;
};

// Runs the assembler on the words with a fresh host over the files.
struct Run {
    int status = -1;
    std::unique_ptr<FuzzHost> host;
};
Run runAssembler(const std::vector<std::string>& words, const FuzzHost::Files& files, Failing failing = Failing::None,
                 std::size_t failAfter = NeverFails);

} // namespace as6x09::fuzz
