// as6x09_fuzz_replay: runs the fuzz entry on the files named, without
// libFuzzer, so that a corpus can be replayed by any compiler and under
// valgrind, which sees the reads of uninitialised memory that the fuzzer's
// sanitizers do not.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "as6x09_fuzz_replay: cannot read %s\n", argv[i]);
            return 2;
        }
        std::vector<char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    }
    return 0;
}
