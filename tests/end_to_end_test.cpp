// The real executable, run in a temporary directory: files on disk, the
// standard streams and the exit status.
#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace as6x09::test {
namespace {

namespace fs = std::filesystem;

// Must be an absolute path, because run changes directory before execv. It is also passed as
// argv[0], which is why the expected messages that name the program are built from it.
const std::string Program = AS6X09_EXECUTABLE;

// Gives each test a fresh directory. A test puts sources there with write, calls run, then checks
// the status, out and err, and the files left behind through read and exists.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and dir_
        // is taken from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "as6x09-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void write(const std::string& name, const std::string& content)
    {
        // Binary mode keeps \r\n and Shift-JIS bytes as given. The temporary stream closes at the
        // end of the statement, so the content is on disk before run starts the program.
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }
    std::string read(const std::string& name)
    {
        // A missing file reads as an empty string; use exists where the difference matters.
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) { return fs::exists(dir_ / name); }

    // Runs the program with the words given, in the temporary directory, with
    // AS6X09_MESSAGES as `messages` sets it; its standard streams go to files
    // read back into out and err, or to the paths given.
    int run(const std::vector<std::string>& words, const char* outPath = ".stdout", const char* errPath = ".stderr")
    {
        pid_t child = fork();
        if (child == 0) {
            // Setup happens in the child, so the test process keeps its own directory and
            // environment. _exit avoids flushing stdio buffers inherited from the parent; 126
            // (setup) and 127 (exec) stand apart from the 0 and 1 the tests expect.
            if (chdir(dir_.c_str()) != 0)
                _exit(126);
            if (messages ? setenv("AS6X09_MESSAGES", messages->c_str(), 1) != 0 : unsetenv("AS6X09_MESSAGES") != 0)
                _exit(126);
            // Opened after chdir, so relative names land in dir_ while /dev/full stays absolute.
            int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
                _exit(126);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(Program.c_str()));
            for (const std::string& w : words)
                argv.push_back(const_cast<char*>(w.c_str()));
            // execv needs the null terminator. The pointers borrow from Program and words, which
            // outlive the call.
            argv.push_back(nullptr);
            execv(Program.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // With a stream sent elsewhere its capture file does not exist: read then gives an empty
        // string, and remove does nothing.
        out = read(".stdout");
        err = read(".stderr");
        fs::remove(dir_ / ".stdout");
        fs::remove(dir_ / ".stderr");
        // A child killed by a signal gives -1, which matches no expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
    // Overwritten by every run, so check them before the next one.
    std::string out, err;
    std::optional<std::string> messages; // AS6X09_MESSAGES in the environment; nothing: unset
};

TEST_F(EndToEnd, ListingAndObjectFiles)
{
    write("prog.asm", "* demo\r\n ORG $1000\r\nSTART LDA #$41 \x82\xA0\r\n SWI2\r\n END START\r\n");
    EXPECT_EQ(run({"-lprog.lst", "-f", "prog.asm"}), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, Banner + "\r\n    Obj_Size = $0004(4)\r\n    Total Errors 0\r\n");
    EXPECT_EQ(read("prog.lst"), "1                       * demo\r\n"
                                "2    1000                ORG $1000\r\n"
                                "3    1000 86   41       START LDA #$41 \x82\xA0\r\n"
                                "4    1002 103F           SWI2\r\n"
                                "5    1000                END START\r\n"
                                "\r\n    Total Errors 0\r\n");
    // 07 + 10 + 00 + 86 + 41 + 10 + 3F = 12D: checksum D2; 03 + 10 + 00 = 13: EC.
    EXPECT_EQ(read("prog.s"), "S1071000864110"
                              "3FD2\r\nS9031000EC\r\n");
}

TEST_F(EndToEnd, BinaryObjectIsWrittenByteForByte)
{
    // Line feed, carriage return, $1A and NUL are the bytes that text-mode output or C string
    // handling would change or cut short.
    write("b.asm", " FCB $0A,$0D,$1A,$00,$FF\n");
    EXPECT_EQ(run({"-o", "b.asm"}), 0);
    EXPECT_EQ(hex(read("b.o")), "0A 0D 1A 00 FF");
}

TEST_F(EndToEnd, ErrorsGoToStandardErrorAndStatusIs1)
{
    write("e.asm", " NOP\n NOPE\n");
    EXPECT_EQ(run({"e.asm"}), 1);
    EXPECT_EQ(err, Banner + errorLine("e.asm", 2, Message::NotAMnemonic) +
                       "\r\n    Obj_Size = $0001(1)\r\n    Total Errors 1\r\n");
    // -e moves the error lines to e.err; the banner and totals stay on the standard error.
    EXPECT_EQ(run({"-e", "e.asm"}), 1);
    EXPECT_EQ(read("e.err"), errorLine("e.asm", 2, Message::NotAMnemonic));
    EXPECT_EQ(err, Banner + "\r\n    Obj_Size = $0001(1)\r\n    Total Errors 1\r\n");
}

TEST_F(EndToEnd, MissingSourceFile)
{
    EXPECT_EQ(run({"-o", "missing.asm"}), 1);
    EXPECT_EQ(err, Banner + printed(Message::CannotOpen, Program.c_str(), "missing.asm"));
    EXPECT_FALSE(exists("missing.o"));
}

TEST_F(EndToEnd, DirectoryAsSourceCannotBeOpened)
{
    // On Linux a directory can be opened for reading and fails at the first read, yet the report
    // must be the same as for a missing file.
    fs::create_directory(dir_ / "src.asm");
    EXPECT_EQ(run({"src.asm"}), 1);
    EXPECT_EQ(err, Banner + printed(Message::CannotOpen, Program.c_str(), "src.asm"));
}

TEST_F(EndToEnd, UnwritableObjectOrListingPath)
{
    write("p.asm", " NOP\n");
    EXPECT_EQ(run({"-onodir/p.o", "p.asm"}), 1);
    EXPECT_EQ(err, Banner + printed(Message::CannotOpen, Program.c_str(), "nodir/p.o"));

    EXPECT_EQ(run({"-o.", "p.asm"}), 1); // a directory
    EXPECT_EQ(err, Banner + printed(Message::CannotOpen, Program.c_str(), "."));

    EXPECT_EQ(run({"-lnodir/p.lst", "-o", "p.asm"}), 1);
    EXPECT_EQ(err, Banner + printed(Message::CannotOpen, Program.c_str(), "nodir/p.lst"));
    EXPECT_FALSE(exists("p.o")); // the listing is opened first
}

TEST_F(EndToEnd, UsageAndUnknownOption)
{
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(err, Banner + printed(Message::UsageShort, Program.c_str()));
    EXPECT_EQ(run({"-?"}), 0);
    std::string usage = Banner + printed(Message::UsageLine01, Program.c_str());
    // Relies on UsageLine02 to UsageLine17 being consecutive enumerators. The first line is apart
    // because it takes the program name.
    for (int m = static_cast<int>(Message::UsageLine02); m <= static_cast<int>(Message::UsageLine17); ++m)
        usage += crlf(sjis(static_cast<Message>(m)));
    EXPECT_EQ(err, usage);
    EXPECT_EQ(out, "");
    // p.asm does not exist here, so the bad option has to be reported before the source is opened.
    EXPECT_EQ(run({"-Q", "-x", "p.asm"}), 1);
    EXPECT_EQ(err, Banner + printed(Message::BadOption, Program.c_str(), 'x'));
}

TEST_F(EndToEnd, HelpAndVersionOnTheStandardOutput)
{
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(out, Banner);
    EXPECT_EQ(err, "");
    // --messages follows --help and still sets the language, so the help text cannot be printed as
    // soon as --help is met.
    EXPECT_EQ(run({"--help", "--messages=en"}), 0);
    std::string usage = printedIn(MessageForm::English, Message::UsageLine01, Program.c_str());
    for (int m = static_cast<int>(Message::UsageLine02); m <= static_cast<int>(Message::UsageLine17); ++m)
        usage += crlf(text(MessageForm::English, static_cast<Message>(m)));
    EXPECT_EQ(out, usage);
    EXPECT_EQ(err, "");
}

TEST_F(EndToEnd, MessageFormFromTheEnvironment)
{
    write("e.asm", " NOPE\n");
    messages = "en";
    EXPECT_EQ(run({"e.asm"}), 1);
    EXPECT_EQ(err, Banner + "e.asm     1 : not a mnemonic\r\n\r\n    Obj_Size = $0000(0)\r\n    Total Errors 1\r\n");
    // The command-line option wins over the environment, which still says en.
    EXPECT_EQ(run({"--messages=utf-8", "--error-format=gnu", "e.asm"}), 1);
    // 22 is the 16 characters of "e.asm:1: error: " plus six bytes, two UTF-8 characters of three
    // bytes.
    EXPECT_EQ(err.substr(0, Banner.size() + 22), Banner + "e.asm:1: error: " + "\xE3\x83\x8B\xE3\x83\xBC");
    messages = "ja";
    EXPECT_EQ(run({"e.asm"}), 1);
    EXPECT_EQ(err, Banner + printed(Message::BadOptionValue, Program.c_str(), "AS6X09_MESSAGES=ja", "sjis, utf-8, en"));
}

TEST_F(EndToEnd, WritesToAFullDeviceFail)
{
    // /dev/full opens normally but refuses writes, so the totals still show 0 errors before the
    // write failure makes the status 1.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    write("p.asm", " NOP\n");
    const std::string nopTotals = "\r\n    Obj_Size = $0001(1)\r\n    Total Errors 0\r\n";
    const std::string full = printed(Message::CannotWrite, Program.c_str(), "/dev/full");
    EXPECT_EQ(run({"-o/dev/full", "p.asm"}), 1);
    EXPECT_EQ(err, Banner + nopTotals + full);
    EXPECT_EQ(run({"-f/dev/full", "p.asm"}), 1);
    EXPECT_EQ(err, Banner + nopTotals + full);
    EXPECT_EQ(run({"-l/dev/full", "p.asm"}), 1);
    EXPECT_EQ(err, Banner + nopTotals + full);
    // The listing on a full standard output fails when the standard error,
    // which writes it out first, writes its first line of totals.
    EXPECT_EQ(run({"-l", "p.asm"}, "/dev/full"), 1);
    EXPECT_EQ(err,
              Banner + "\r\n    Obj_Size = $0001(1)\r\n" + printed(Message::CannotWrite, Program.c_str(), "stdout"));
    // A full standard error fails at the banner: the run stops before it
    // creates anything.
    EXPECT_EQ(run({"-o", "p.asm"}, ".stdout", "/dev/full"), 1);
    EXPECT_FALSE(exists("p.o"));
}

TEST_F(EndToEnd, ListingOnStandardOutput)
{
    write("s.asm", "L NOP\n");
    EXPECT_EQ(run({"-l", "-s", "s.asm"}), 0);
    // The symbol table comes between the listing and its error total. The source ends its line
    // with a bare line feed, but the output uses \r\n.
    EXPECT_EQ(out, "1    0000 12            L NOP\r\n\r\n              L    1 0000 \r\n\r\n    Total Errors 0\r\n");
}

} // namespace
} // namespace as6x09::test
