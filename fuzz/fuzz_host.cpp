#include "fuzz_host.hpp"

#include "driver/run.hpp"

#include <algorithm>
#include <cstring>
#include <span>

namespace as6x09::fuzz {

class FuzzHost::Input : public InputFile {
public:
    Input(std::string_view data, std::size_t& budget) : data_(data), budget_(budget) {}
    std::size_t read(char* buffer, std::size_t size) override
    {
        std::size_t n = std::min({size, data_.size() - position_, budget_});
        if (n == 0) {
            failed_ = failed_ || (size != 0 && position_ < data_.size());
            return 0; // an empty file's view may have no data at all
        }
        std::memcpy(buffer, data_.data() + position_, n);
        position_ += n;
        budget_ -= n;
        return n;
    }
    bool failed() const override { return failed_; }

private:
    std::string_view data_;
    std::size_t position_ = 0;
    std::size_t& budget_;
    bool failed_ = false;
};

// Keeps what is written up to the limit (the copy also lets the sanitizers
// check every byte written) and notes the release of the file.  A write
// beyond failAfter bytes fails, and so does every later one; the close of an
// output that may fail always fails.
class FuzzHost::Output : public OutputFile {
public:
    Output(OutputRecord& record, bool releases, std::size_t failAfter)
        : record_(record), releases_(releases), failAfter_(failAfter)
    {
    }
    ~Output() override
    {
        if (releases_)
            record_.closed = true;
    }
    bool write(const char* data, std::size_t size) override
    {
        if (failed_ || size > failAfter_ - std::min(failAfter_, record_.written)) {
            failed_ = true;
            return false;
        }
        record_.written += size;
        std::size_t room = OutputLimit - std::min(OutputLimit, record_.data.size());
        record_.data.append(data, std::min(size, room));
        return true;
    }
    bool close() override { return failAfter_ == NeverFails; }

private:
    OutputRecord& record_;
    bool releases_;
    std::size_t failAfter_;
    bool failed_ = false;
};

FuzzHost::FuzzHost(const Files& inputs, Failing failing, std::size_t failAfter)
    : files_(inputs), fileLimit_(failing == Failing::Files ? failAfter : NeverFails),
      out_(std::make_unique<Output>(outRecord_, false, failing == Failing::Out ? failAfter : NeverFails)),
      err_(std::make_unique<Output>(errRecord_, false, failing == Failing::Err ? failAfter : NeverFails))
{
}

std::unique_ptr<InputFile> FuzzHost::openInput(const char* path)
{
    // A path that names no file is looked up again by its last part, and
    // then without a leading '.', so that ./a.asm, lib/a.asm and .a.asm
    // (INCLUDE <a.asm>) open a.asm too.
    std::string_view name(path);
    auto it = files_.find(name);
    if (it == files_.end()) {
        std::size_t cut = name.find_last_of("/\\:");
        if (cut != std::string_view::npos)
            name.remove_prefix(cut + 1);
        it = files_.find(name);
    }
    if (it == files_.end() && name.size() > 1 && name[0] == '.')
        it = files_.find(name.substr(1));
    if (it == files_.end())
        return nullptr;
    return std::make_unique<Input>(it->second, budget_);
}

std::unique_ptr<OutputFile> FuzzHost::openOutput(const char* path)
{
    if (std::strcmp(path, "ro.lst") == 0) // one name that cannot be created
        return nullptr;
    OutputRecord& record = outputs_[path];
    ++record.opens;
    record.data.clear();
    record.written = 0;
    record.closed = false;
    return std::make_unique<Output>(record, true, fileLimit_);
}

Run runAssembler(const std::vector<std::string>& words, const FuzzHost::Files& files, Failing failing,
                 std::size_t failAfter)
{
    Run run;
    run.host = std::make_unique<FuzzHost>(files, failing, failAfter);
    run.status = as6x09::runAssembler(std::span<const std::string>(words), *run.host);
    return run;
}

} // namespace as6x09::fuzz
