// as6x09_bench: assembles a source end to end, in this process, and prints
// the source lines per second (all passes included) and the peak memory.
//
//   as6x09_bench [--runs N] [--show] [--probe] ASSEMBLER-WORDS...
//
// The words are those of the as6x09 command line (options and source files).
// Files are read and written through the ordinary system host; the standard
// output and error of the assembler are discarded unless --show is given.
// A first run counts the source lines (line feeds read in pass 1, include
// files included) and is not timed; then N timed runs (default 5) follow,
// each a fresh assembler, and the best and median times are printed.
//
// --probe times a short loop of independent additions before and after each
// timed run and keeps the slower of the two.  It shows how much of the core
// the run had: on a machine whose cores run a second hardware thread for
// other work, a loop that keeps every arithmetic unit busy slows while that
// thread is busy too, and so does the assembler.  The runs whose probe came
// within a tenth of the fastest probe are summed up apart.
#include "driver/run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Forwards to the system host; counts line feeds and the openings of the
// first source file (one a pass) while counting is on.
class BenchHost : public as6x09::Host {
public:
    BenchHost(bool show, std::string firstSource) : show_(show), firstSource_(std::move(firstSource)) {}

    bool counting = false;
    long long linesRead = 0;
    long long linesAtSecondPass = -1;
    int passes = 0;

    std::unique_ptr<as6x09::InputFile> openInput(const char* path) override
    {
        if (counting && firstSource_ == path && ++passes == 2)
            linesAtSecondPass = linesRead;
        auto file = system_.openInput(path);
        if (file && counting)
            return std::make_unique<Counting>(std::move(file), linesRead);
        return file;
    }
    std::unique_ptr<as6x09::OutputFile> openOutput(const char* path) override { return system_.openOutput(path); }
    as6x09::OutputFile& standardOutput() override { return show_ ? system_.standardOutput() : discard_; }
    as6x09::OutputFile& standardError() override { return show_ ? system_.standardError() : discard_; }
    // Every run is measured with the default messages.
    std::optional<std::string> environment(const char*) override { return std::nullopt; }

private:
    class Counting : public as6x09::InputFile {
    public:
        Counting(std::unique_ptr<as6x09::InputFile> file, long long& lines) : file_(std::move(file)), lines_(lines) {}
        std::size_t read(char* buffer, std::size_t size) override
        {
            std::size_t n = file_->read(buffer, size);
            lines_ += std::count(buffer, buffer + n, '\n');
            return n;
        }
        bool failed() const override { return file_->failed(); }

    private:
        std::unique_ptr<as6x09::InputFile> file_;
        long long& lines_;
    };
    class Discard : public as6x09::OutputFile {
    public:
        bool write(const char*, std::size_t) override { return true; }
        bool close() override { return true; }
    };

    bool show_;
    std::string firstSource_;
    as6x09::SystemHost system_;
    Discard discard_;
};

long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::strtol(line.c_str() + n + 1, nullptr, 10);
    return -1;
}

int usage()
{
    std::fprintf(stderr, "usage: as6x09_bench [--runs N] [--show] [--probe] as6x09-options... source...\n");
    return 2;
}

// Four independent chains of additions, two each a step (on x86-64; one
// elsewhere): as many instructions a cycle as the core's arithmetic units
// allow, about two cycles a step on a core of four.  Answers seconds.
constexpr long ProbeSteps = 40'000'000;
double probeSeconds()
{
    auto start = std::chrono::steady_clock::now();
    std::uint64_t a = 1, b = 2, c = 3, d = 4;
    for (long i = 0; i < ProbeSteps; ++i) {
#if defined(__GNUC__) && defined(__x86_64__)
        asm volatile("add $1, %0\n\tadd $3, %1\n\tadd $5, %2\n\tadd $7, %3\n\t"
                     "add $1, %0\n\tadd $3, %1\n\tadd $5, %2\n\tadd $7, %3"
                     : "+r"(a), "+r"(b), "+r"(c), "+r"(d));
#else
        a += 1, b += 3, c += 5, d += 7;
#if defined(__GNUC__)
        asm volatile("" : "+r"(a), "+r"(b), "+r"(c), "+r"(d));
#endif
#endif
    }
    auto stop = std::chrono::steady_clock::now();
    volatile std::uint64_t sink = a ^ b ^ c ^ d;
    (void)sink;
    return std::chrono::duration<double>(stop - start).count();
}

// A chain of dependent multiplications, one after the other: its speed is
// the clock's, whatever a second hardware thread does.  Answers the clock in
// cycles a second, taking a 64-bit multiplication as three cycles (its
// latency on the x86-64 cores of the last decade).
double clockHertz()
{
    constexpr long steps = 30'000'000;
    auto start = std::chrono::steady_clock::now();
    std::uint64_t m = 3;
    for (long i = 0; i < steps; ++i) {
        m *= 0x9E3779B97F4A7C15u;
#if defined(__GNUC__)
        asm volatile("" : "+r"(m));
#endif
    }
    auto stop = std::chrono::steady_clock::now();
    volatile std::uint64_t sink = m;
    (void)sink;
    return 3.0 * steps / std::chrono::duration<double>(stop - start).count();
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    bool show = false;
    bool probe = false;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--show") == 0)
            show = true;
        else if (std::strcmp(argv[i], "--probe") == 0)
            probe = true;
        else
            break;
    }
    std::vector<std::string> words{"as6x09"};
    std::string firstSource;
    for (; i < argc; ++i) {
        words.emplace_back(argv[i]);
        if (firstSource.empty() && argv[i][0] != '-')
            firstSource = argv[i];
    }
    if (firstSource.empty())
        return usage();

    long baseline = statusKilobytes("VmHWM:");
    BenchHost host(show, firstSource);
    host.counting = true;
    int status = as6x09::runAssembler(std::span<const std::string>(words), host);
    host.counting = false;
    long long lines = host.linesAtSecondPass >= 0 ? host.linesAtSecondPass : host.linesRead;

    std::vector<double> seconds;
    std::vector<double> probes;
    for (int run = 0; run < runs; ++run) {
        double before = probe ? probeSeconds() : 0;
        auto start = std::chrono::steady_clock::now();
        as6x09::runAssembler(std::span<const std::string>(words), host);
        auto stop = std::chrono::steady_clock::now();
        seconds.push_back(std::chrono::duration<double>(stop - start).count());
        if (probe)
            probes.push_back(std::max(before, probeSeconds()));
    }
    long peak = statusKilobytes("VmHWM:");
    double best = *std::min_element(seconds.begin(), seconds.end());
    double median = medianOf(seconds);

    std::printf("source lines      %lld (a pass; %d passes, exit status %d)\n", lines, host.passes, status);
    std::printf("time              best %.4f s, median %.4f s of %d runs\n", best, median, runs);
    std::printf("lines per second  best %.0f, median %.0f\n", lines / best, lines / median);
    std::printf("ns per line       best %.1f (all passes)\n", best * 1e9 / static_cast<double>(lines ? lines : 1));
    if (probe) {
        double perStep = clockHertz() / ProbeSteps;
        double fastest = *std::min_element(probes.begin(), probes.end());
        std::vector<double> quiet; // the runs whose probe came near the fastest
        for (std::size_t run = 0; run < seconds.size(); ++run) {
            std::printf("run %-13zu %.4f s, probe %.2f cycles a step\n", run + 1, seconds[run], probes[run] * perStep);
            if (probes[run] <= fastest * 1.1)
                quiet.push_back(seconds[run]);
        }
        std::printf("probe             best %.2f, median %.2f cycles a step\n", fastest * perStep,
                    medianOf(probes) * perStep);
        double m = medianOf(quiet);
        std::printf("near-best probe   %zu of %d runs: median %.4f s, %.0f lines per second\n", quiet.size(), runs, m,
                    lines / m);
    }
    std::printf("peak memory       %ld KB (VmHWM; %ld KB before the first run)\n", peak, baseline);
    return 0;
}
