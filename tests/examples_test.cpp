// The bundled example programs: each assembles without errors, and what it
// produces is read back by tools that do not share the assembler's code
// (srec_info and srec_cat of the srecord package, a bitwise module CRC).
#include "support/memory_host.hpp"
#include "support/module_crc.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace as6x09::test {
namespace {

namespace fs = std::filesystem;

struct Example {
    const char* file;
    std::vector<std::string> options;
    unsigned origin; // the address its code starts at
};

const Example Examples[] = {
    {"hello.asm", {}, 0x1000},       {"fbasic-fill.asm", {"-k6000"}, 0x6000}, {"os9-hello.asm", {"-9"}, 0x0000},
    {"hd6309-quad.asm", {}, 0x1000}, {"mc6809-dmath.asm", {"-8"}, 0x0E00},    {"macros.asm", {}, 0x1000},
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string exampleSource(const Example& e) { return readFile(fs::path(AS6X09_SOURCE_DIR) / "examples" / e.file); }

// Runs a shell command; answers its exit status and standard output.
std::pair<int, std::string> shell(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return {-1, output};
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

bool haveSrecord() { return shell("command -v srec_cat && command -v srec_info").first == 0; }

class ExampleFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("as6x09-examples-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The real executable on the example, in the temporary directory.
    int assemble(const Example& e, const std::string& format, const std::string& output)
    {
        std::string command = "cd '" + dir_.string() + "' && '" + AS6X09_EXECUTABLE + "'";
        for (const std::string& o : e.options)
            command += " " + o;
        command += " " + format + output + " '" + (fs::path(AS6X09_SOURCE_DIR) / "examples" / e.file).string() + "'";
        return shell(command).first;
    }

    fs::path dir_;
};

TEST(Examples, AssembleWithoutErrors)
{
    for (const Example& e : Examples) {
        std::vector<std::string> options = e.options;
        options.push_back("-l");
        Result r = assemble(exampleSource(e), options);
        EXPECT_EQ(r.status, 0) << e.file;
        EXPECT_EQ(r.out.find("***"), std::string::npos) << e.file << "\n" << r.out;
        EXPECT_NE(r.out.find("\r\n    Total Errors 0\r\n"), std::string::npos) << e.file;
        EXPECT_FALSE(r.file("test.o").empty()) << e.file;
    }
}

TEST_F(ExampleFiles, SRecordsReadBackBySrecord)
{
    if (!haveSrecord())
        GTEST_SKIP() << "srec_cat and srec_info (package srecord) are not installed";
    for (const Example& e : Examples) {
        if (std::string(e.file) == "fbasic-fill.asm")
            continue; // its S-records would carry the F-BASIC frame; checked below
        ASSERT_EQ(assemble(e, "-f", "prog.s"), 0) << e.file;
        ASSERT_EQ(assemble(e, "-o", "prog.o"), 0) << e.file;
        std::string binary = readFile(dir_ / "prog.o");

        // srec_info validates every checksum and tells the address range.
        auto [infoStatus, info] = shell("cd '" + dir_.string() + "' && srec_info prog.s");
        EXPECT_EQ(infoStatus, 0) << e.file;
        char range[64];
        std::snprintf(range, sizeof range, "Data:   %04X - %04X", e.origin,
                      static_cast<unsigned>(e.origin + binary.size() - 1));
        EXPECT_NE(info.find(range), std::string::npos) << e.file << "\n" << info;

        // The data of the records, laid out from their lowest address, is the binary image.
        auto [catStatus, ignored] =
            shell("cd '" + dir_.string() + "' && srec_cat prog.s -offset - -minimum-addr prog.s -o image.bin -binary");
        EXPECT_EQ(catStatus, 0) << e.file;
        EXPECT_EQ(hex(readFile(dir_ / "image.bin")), hex(binary)) << e.file;
    }
}

TEST(Examples, FbasicFrameCarriesLengthAndAddresses)
{
    const Example& e = Examples[1];
    std::string object = objectOf(exampleSource(e), e.options);
    ASSERT_GT(object.size(), 11u);
    std::size_t length = object.size() - 11;
    EXPECT_EQ(hex(object.substr(0, 5)),
              hex(std::string{'\0', static_cast<char>(length >> 8), static_cast<char>(length), '\x60', '\0'}));
    EXPECT_EQ(hex(object.substr(object.size() - 6)), hex(bytes("FF 00 00 60 00 1A")));
}

TEST(Examples, MacrosExpandToTheirBytes)
{
    const Example& e = Examples[5];
    Result r = assemble(exampleSource(e), {"-l"});
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes(
                                         // PRINT <HELLO, WORLD>: LEAX text1,PCR (a label further down: 16-bit
                                         // offset), BSR PUTS, BRA done1, the text and its line end.
                                         "30 8D 00 04  8D 32  20 0F  48 45 4C 4C 4F 2C 20 57 4F 52 4C 44  0D 0A 00"
                                         // DELAY 4: LDA #4, loop2 CLRB, wait2 DECB, BNE wait2, DECA, BNE loop2.
                                         "86 04  5F  5A  26 FD  4A  26 F9"
                                         // PRINT BYE, at $1020: BSR reaches PUTS 18 bytes on.
                                         "30 8D 00 04  8D 12  20 06  42 59 45  0D 0A 00"
                                         // DELAY without an argument: LDA #1, and labels numbered 4.
                                         "86 01  5F  5A  26 FD  4A  26 F9  39"
                                         // PUTS at $1038.
                                         "A6 80  27 05  BD FC F4  20 F7  39")));
    // The expanded lines carry the mark, the others not.
    EXPECT_NE(r.out.find("49   1017+86   04               LDA     #4\r\n"), std::string::npos);
    EXPECT_NE(r.out.find("74   1037 39                    RTS\r\n"), std::string::npos);
}

TEST(Examples, Os9ModuleHasValidHeaderAndCrc)
{
    const Example& e = Examples[2];
    std::string module = objectOf(exampleSource(e), e.options);
    ASSERT_GE(module.size(), 16u);
    std::size_t size = static_cast<unsigned char>(module[2]) << 8 | static_cast<unsigned char>(module[3]);
    EXPECT_EQ(size, module.size());
    EXPECT_EQ(headerXor(module), 0xFFu);
    EXPECT_EQ(crc24(module), GoodModuleResidue);
    // The name at its offset is $modnam, derived from the source name
    // (test.asm here), with bit 7 on its last letter.
    std::size_t name = static_cast<unsigned char>(module[4]) << 8 | static_cast<unsigned char>(module[5]);
    EXPECT_EQ(module.substr(name, 4), "tes" + std::string(1, static_cast<char>('t' | 0x80)));
}

} // namespace
} // namespace as6x09::test
