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

// Keeps what is written up to the limit (the copy also lets the sanitizers
// check every byte written) and notes the release of the file.
class FuzzHost::Output : public OutputFile {
public:
    explicit Output(OutputRecord& record, bool releases) : record_(record), releases_(releases) {}
    ~Output() override
    {
        if (releases_)
            record_.closed = true;
    }
    void write(const char* data, std::size_t size) override
    {
        record_.written += size;
        std::size_t room = OutputLimit - std::min(OutputLimit, record_.data.size());
        record_.data.append(data, std::min(size, room));
    }

private:
    OutputRecord& record_;
    bool releases_;
};

FuzzHost::FuzzHost(const Files& inputs)
    : files_(inputs), out_(std::make_unique<Output>(outRecord_, false)),
      err_(std::make_unique<Output>(errRecord_, false))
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
    return std::make_unique<Output>(record, true);
}

Run runAssembler(const std::vector<std::string>& words, const FuzzHost::Files& files)
{
    Run run;
    run.host = std::make_unique<FuzzHost>(files);
    run.status = as6x09::runAssembler(std::span<const std::string>(words), *run.host);
    return run;
}

} // namespace as6x09::fuzz
