// Bad input of every kind: missing or unwritable files, unknown options,
// huge lines, NUL bytes, binary garbage, empty files and files without a
// final line feed.  Each gives its message and status and nothing worse.
#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include "driver/run.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <span>

namespace as6x09::test {
namespace {

// Each case calls runAssembler on a host of its own that holds only t.asm, so nothere.asm is
// missing simply because nothing put it there. A name in unwritable stands for an output that
// cannot be opened.
TEST(BadInput, FilesAndOptions)
{
    struct Case {
        const char* what;
        std::vector<std::string> words;
        std::set<std::string> unwritable;
        std::string err; // after the banner
        int status;
        // Only the last case replaces this source: its semicolon right after NOP gives an error
        // line, which shows that error lines still reach host.err, after the CannotOpen message,
        // when the error file cannot be opened.
        std::string source = " NOP\n";
    } cases[] = {
        {"missing source", {"-o", "nothere.asm"}, {}, printed(Message::CannotOpen, "as6x09", "nothere.asm"), 1},
        {"missing second source",
         {"-o", "t.asm", "nothere.asm"},
         {},
         printed(Message::CannotOpen, "as6x09", "nothere.asm"),
         1},
        {"unwritable object", {"-o", "t.asm"}, {"t.o"}, printed(Message::CannotOpen, "as6x09", "t.o"), 1},
        {"unwritable S-records", {"-fout.s", "t.asm"}, {"out.s"}, printed(Message::CannotOpen, "as6x09", "out.s"), 1},
        {"unwritable listing", {"-lt.lst", "t.asm"}, {"t.lst"}, printed(Message::CannotOpen, "as6x09", "t.lst"), 1},
        {"unknown option", {"-o", "-z", "t.asm"}, {}, printed(Message::BadOption, "as6x09", 'z'), 1},
        {"unwritable error file",
         {"-ebad", "t.asm"},
         {"bad"},
         printed(Message::CannotOpen, "as6x09", "bad") + errorLine("t.asm", 1, Message::ExtraCharacters) +
             totals("$0001(1)", 1),
         1,
         " NOP;\n"},
    };
    for (const Case& c : cases) {
        MemoryHost host;
        host.files["t.asm"] = c.source;
        host.unwritable = c.unwritable;
        // The first word is the program's own name, the one the expected messages carry; the
        // case's options and files follow it.
        std::vector<std::string> words{"as6x09"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        int status = runAssembler(std::span<const std::string>(words), host);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(host.err, Banner + c.err);
        EXPECT_EQ(host.out, "");
        // This holds for the missing second source too: the first source exists, yet the run may
        // leave no object behind.
        EXPECT_TRUE(host.created.empty());
    }
}

TEST(BadInput, LineOf100000Characters)
{
    // " NOP" and blanks up to 100,000 characters: 100 pieces of 999 and one
    // of 100 and the line feed.  Pieces 2 to 100 are blanks without a line end.
    std::string line = " NOP" + std::string(100000 - 4, ' ') + "\n";
    // The -l option has no file name here, so the listing arrives in r.out.
    Result r = assemble(line, {"-l"});
    EXPECT_EQ(r.status, 1);
    // Only the first piece holds a statement. The rejected pieces add no bytes, which is why the
    // listing below shows address 0001 from piece 2 on.
    EXPECT_EQ(hex(r.file("test.o")), "12");
    std::string expected;
    // Piece 101 is also blank but has the line feed, so it passes as an empty line. That leaves
    // pieces 2 to 100, which is 99 errors.
    for (int piece = 2; piece <= 100; ++piece)
        expected += errorLine("test.asm", piece, Message::BadMnemonicField);
    EXPECT_EQ(r.errorLines(), expected);
    EXPECT_NE(r.err.find(totals("$0001(1)", 99)), std::string::npos);
    // The listing: 101 numbered lines; only the last piece ends a line.
    std::string blanks(999, ' ');
    // The source text starts after 24 columns: 5 for the number, 4 for the address and 15 for a
    // blank, the code and padding. With "12" in the code field 12 blanks remain; without code it
    // is all 15.
    std::string listing = "1    0000 12" + std::string(12, ' ') + line.substr(0, 999);
    for (int piece = 2; piece <= 100; ++piece) {
        std::string number = std::to_string(piece);
        // The message stands before the piece it belongs to. It follows the blanks of the piece
        // before on the same output line, because that piece had no line end to print.
        listing += "*** " + sjis(Message::BadMnemonicField) + "\r\n" + number + std::string(5 - number.size(), ' ') +
                   "0001" + std::string(15, ' ') + blanks;
    }
    listing += "101  0001" + std::string(15, ' ') + std::string(100, ' ') + "\r\n" + "\r\n    Total Errors 99\r\n";
    EXPECT_EQ(r.out, listing);
}

TEST(BadInput, NulBytes)
{
    using namespace std::string_literals;
    // The sources need the s suffix: a std::string made from a plain literal would stop at the
    // first NUL, and the test would lose the bytes it is about.
    struct Case {
        std::string source;
        std::string object;
        std::string errors;
    } cases[] = {
        // The text ends at the NUL, as at the end of a last line without line feed.
        {" NOP\0junk\n"s, "12", errorLine("test.asm", 1, Message::ExtraCharacters)},
        {" NOP \0junk\n"s, "12", ""},
        {"\0\n"s, "",
         errorLine("test.asm", 1, Message::BadLabelName) + errorLine("test.asm", 1, Message::BadMnemonicField)},
        {"LOOP\0 NOP\n"s, "", errorLine("test.asm", 1, Message::BadMnemonicField)},
        {" \0 NOP\n NOP\n"s, "12", errorLine("test.asm", 1, Message::BadMnemonicField)},
        {"* comment \0 more\n NOP\n"s, "12", ""},
    };
    for (const Case& c : cases) {
        Result r = assemble(c.source);
        // The trace shows the source in hex because NULs and line feeds would not be readable in
        // the failure text.
        SCOPED_TRACE(hex(c.source));
        EXPECT_EQ(hex(r.file("test.o")), c.object);
        EXPECT_EQ(r.errorLines(), c.errors);
        EXPECT_EQ(r.status, c.errors.empty() ? 0 : 1);
    }
}

// Assembly stops at the NUL, but the listing must still show what follows it, including the second
// NUL, byte for byte.
TEST(BadInput, NulBytesAreListedAsRead)
{
    using namespace std::string_literals;
    Result r = assemble(" NOP \0junk\0\n"s, {"-l"});
    EXPECT_EQ(r.out, "1    0000 12             NOP \0junk\0\r\n"s + "\r\n    Total Errors 0\r\n");
}

TEST(BadInput, FileOfNulBytes)
{
    // 999 NULs without a line end, then one NUL and the line feed.
    Result r = assemble(std::string(1000, '\0') + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, Message::BadLabelName) +
                                  errorLine("test.asm", 1, Message::BadMnemonicField) +
                                  errorLine("test.asm", 2, Message::BadLabelName) +
                                  errorLine("test.asm", 2, Message::BadMnemonicField));
}

TEST(BadInput, EmptyFileAndMissingFinalLineFeed)
{
    Result empty = assemble("", {"-f", "-l"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, Banner + totals("$0000(0)", 0));
    // The checksum is the complement of the low byte of the sum: 03 + FF + FF = 201, and 01
    // complemented is FE.
    EXPECT_EQ(empty.file("test.s"), "S903FFFFFE\r\n");
    EXPECT_EQ(empty.out, "\r\n    Total Errors 0\r\n");

    // The statement that touches the end of the file is reported but still assembled: RTS gives
    // its 39, and the total counts both bytes.
    Result noEnd = assemble(" NOP\n RTS");
    EXPECT_EQ(noEnd.status, 1);
    EXPECT_EQ(hex(noEnd.file("test.o")), "12 39");
    EXPECT_EQ(noEnd.err, Banner + errorLine("test.asm", 2, Message::ExtraCharacters) + totals("$0002(2)", 1));

    // A comment may end at the end of the file without any message.
    Result comment = assemble(" NOP\n* last");
    EXPECT_EQ(comment.status, 0);
}

// A fixed pseudo-random sequence, the same on every run.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next()
    {
        // The arithmetic is unsigned and wraps modulo 2^32, so the sequence does not depend on the
        // host. Changing a constant or a seed changes the inputs of both random tests.
        state_ = state_ * 1664525u + 1013904223u;
        // The low bits of such a sequence repeat soon, the lowest one every 2 steps, so the bottom
        // 8 are dropped. Callers get 24 bits and reduce them further.
        return state_ >> 8;
    }

private:
    std::uint32_t state_;
};

// Whatever the input: error lines in the right form, as many as the total
// says, and a status that agrees with it.
void expectConsistentRun(const std::string& source, const std::vector<std::string>& options)
{
    // No particular output is expected for random input; the checks only compare the error lines,
    // the printed total and the status with each other.
    Result r = assemble(source, options);
    SCOPED_TRACE(options.empty() ? "no options" : options[0]);
    std::string lines = r.errorLines();
    int count = 0;
    for (std::size_t start = 0; start < lines.size();) {
        std::size_t end = lines.find("\r\n", start);
        // A last line without CR LF fails here. ASSERT leaves only this function, so the caller
        // goes on with its next set of options.
        ASSERT_NE(end, std::string::npos);
        std::string line = lines.substr(start, end - start);
        // 9 is the length of "test.asm " with its blank, so every error line must begin with the
        // source's name.
        EXPECT_EQ(line.compare(0, 9, "test.asm "), 0) << line;
        EXPECT_NE(line.find(" : "), std::string::npos) << line;
        ++count;
        start = end + 2;
    }
    std::size_t totalAt = r.err.find("    Total Errors ");
    ASSERT_NE(totalAt, std::string::npos);
    // 17 is the length of "    Total Errors " (4 + 5 + 1 + 6 + 1), so the number starts right
    // there, and stoi stops at the first character that is not a digit.
    EXPECT_EQ(std::stoi(r.err.substr(totalAt + 17)), count);
    EXPECT_EQ(r.status, count != 0 ? 1 : 0);
}

TEST(BadInput, RandomBinaryContent)
{
    Random random(2024);
    std::string source;
    for (int i = 0; i < 65536; ++i) {
        char c = static_cast<char>(random.next() & 0xFF);
        source += c == '\x1A' ? '\n' : c; // no end-of-file mark: read it all
    }
    // Each set of options reads the same bytes, so a failure in one set can be compared with the
    // others.
    for (const auto& options :
         std::vector<std::vector<std::string>>{{"-l", "-s"}, {"-f"}, {"-a"}, {"-8", "-y"}, {"-9", "-u"}, {"-k", "-r"}})
        expectConsistentRun(source, options);
}

TEST(BadInput, RandomAssemblyLikeText)
{
    // Fragments of statements thrown together.
    using namespace std::string_literals;
    // A piece listed more than once is drawn more often: three line feeds and two blanks keep the
    // lines short and split them into fields. The NUL piece needs its s suffix, or it would be an
    // empty string.
    const std::string pieces[] = {
        " ",       " ",       "\t",       "\n",    "\n",    "\n",   ",",   "#",   "$",    "%",     "'",     "\"",
        "(",       ")",       "[",        "]",     "<",     ">",    "+",   "-",   "*",    "/",     ";",     ":",
        ".",       "@",       "_",        "=",     "!",     "~",    "&",   "|",   "^",    "0",     "1",     "$FF",
        "$7FFF",   "%101",    "LOOP",     "X",     "Y",     "U",    "S",   "PC",  "D",    "W",     "Q",     "A",
        "B",       "E",       "F",        "V",     "CC",    "DP",   "LDA", "STA", "LDQ",  "LDX",   "LEAX",  "BRA",
        "LBRA",    "LBEQ",    "TFR",      "TFM",   "PSHS",  "PULU", "AIM", "TIM", "ADDQ", "SUBQ",  "CLRQ",  "ASLD",
        "FCB",     "FDB",     "FCC",      "FCS",   "RMB",   "RZB",  "EQU", "SET", "ORG",  "SETDP", "CSECT", "VSECT",
        "ENDSECT", "IF",      "ELSE",     "ELSIF", "ENDIF", "IFP1", "OPT", "END", "MOD",  "EMOD",  "OS9",   "defined(",
        "used(",   "$modnam", "\x82\xA0", "\x81",  "\0"s,   "\r",   "_I",
    };
    Random random(7);
    std::string source;
    for (int i = 0; i < 40000; ++i) {
        // No separator is added, so neighbouring pieces can run together: LOOP followed by X makes
        // LOOPX. Adding or removing a piece changes the whole text, since the index is taken
        // modulo the number of pieces.
        source += pieces[random.next() % std::size(pieces)];
    }
    for (const auto& options : std::vector<std::vector<std::string>>{
             {"-l"}, {"-a"}, {"-f", "-q"}, {"-8", "-y", "-s"}, {"-9"}, {"-k", "-r", "-o"}})
        expectConsistentRun(source, options);
}

} // namespace
} // namespace as6x09::test
