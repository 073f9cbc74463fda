// Hostile input: whatever arrives, the run ends with its documented message
// and status, counts every error truly, and creates no output file before
// the final pass.
#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include "driver/run.hpp"

#include <gtest/gtest.h>

namespace as6x09::test {
namespace {

std::string repeated(const std::string& text, int times)
{
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

struct HostCase {
    const char* what;
    std::map<std::string, std::string> files;
    std::set<std::string> directories;
    std::set<std::string> unreadable;
    std::set<std::string> unwritable;
    std::vector<std::string> words;
    int status;
    std::string err;                  // the whole standard error stream
    std::vector<std::string> created; // the files created, in order
};

TEST(HostileInput, FilesThatCannotBeUsed)
{
    const std::vector<HostCase> cases = {
        {"missing source",
         {},
         {},
         {},
         {},
         {"nosuch.asm"},
         1,
         Banner + printed(Message::CannotOpen, "as6x09", "nosuch.asm"),
         {}},
        {"directory as source",
         {},
         {"src"},
         {},
         {},
         {"-o", "src"},
         1,
         Banner + printed(Message::CannotOpen, "as6x09", "src"),
         {}},
        {"unreadable source",
         {{"a.asm", " NOP\n"}},
         {},
         {"a.asm"},
         {},
         {"-o", "a.asm"},
         1,
         Banner + printed(Message::CannotOpen, "as6x09", "a.asm"),
         {}},
        {"include of itself",
         {{"a.asm", " INCLUDE a.asm\n"}},
         {},
         {},
         {},
         {"-o", "a.asm"},
         1,
         Banner + errorLine("a.asm", 1, Message::IncludeTooDeep),
         {}},
        {"include of a directory",
         {{"a.asm", " NOP\n INCLUDE lib\n"}},
         {"lib"},
         {},
         {},
         {"-o", "a.asm"},
         1,
         Banner + printed(Message::CannotOpen, "as6x09", "lib"),
         {}},
        {"unwritable object",
         {{"a.asm", " NOP\n"}},
         {},
         {},
         {"a.o"},
         {"-o", "a.asm"},
         1,
         Banner + printed(Message::CannotOpen, "as6x09", "a.o"),
         {}},
        {"unwritable listing",
         {{"a.asm", " NOP\n"}},
         {},
         {},
         {"a.lst"},
         {"-o", "-la.lst", "a.asm"},
         1,
         Banner + printed(Message::CannotOpen, "as6x09", "a.lst"),
         {}},
        // The error file is not fatal: its failure is told once, the error
        // lines go to the standard error stream.
        {"unwritable error file",
         {{"a.asm", " FCB 256\n NOP\n"}},
         {},
         {},
         {"a.err"},
         {"-o", "-e", "a.asm"},
         1,
         Banner + printed(Message::CannotOpen, "as6x09", "a.err") + errorLine("a.asm", 1, Message::ByteOutOfRange) +
             totals("$0002(2)", 1),
         {"a.o"}},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryHost host;
        host.files = c.files;
        host.directories = c.directories;
        host.unreadable = c.unreadable;
        host.unwritable = c.unwritable;
        std::vector<std::string> words{"as6x09"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(runAssembler(std::span<const std::string>(words), host), c.status);
        EXPECT_EQ(host.err, c.err);
        EXPECT_EQ(host.created, c.created);
    }
}

TEST(HostileInput, TenMegabyteLine)
{
    // A comment of 10,000,000 stars and its line feed is read in pieces of 999:
    // 10,010 full pieces and one of ten stars and the line feed, every one of
    // them a comment line of its own.
    Result r = assemble(std::string(10000000, '*') + "\n", {"-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errorLines(), "<pass 1>\r\n[test.asm]\r\n<pass 2>\r\n[test.asm]\r\n");
    EXPECT_EQ(r.file("test.o"), "");
}

TEST(HostileInput, HundredThousandLinesOfParentheses)
{
    // Each line " LDA ((((" opens four parentheses that the line feed leaves
    // open: the innermost operand is missing, then each ')' is: five reports a
    // line, half a million in all, and LDA 0 in extended form.  Its three
    // bytes run past $FFFF from line 21,846 on (at $FFFF to $10001): one
    // more report on each of the 78,155 lines from there, after the others.
    const int lines = 100000;
    Result r = assemble(repeated(" LDA ((((\n", lines));
    EXPECT_EQ(r.status, 1);
    std::string perLine = errorLine("test.asm", 1, Message::BadCharacterInExpression) +
                          repeated(errorLine("test.asm", 1, missing(')')), 4);
    std::string errors = r.errorLines();
    EXPECT_EQ(errors.substr(0, perLine.size()), perLine);
    std::string last =
        errorLine("test.asm", lines, missing(')')) + errorLine("test.asm", lines, Message::PastAddressSpace);
    EXPECT_EQ(errors.substr(errors.size() - last.size()), last);
    std::string firstPast = errorLine("test.asm", 21846, missing(')')) +
                            errorLine("test.asm", 21846, Message::PastAddressSpace) +
                            errorLine("test.asm", 21847, Message::BadCharacterInExpression);
    EXPECT_NE(errors.find(firstPast), std::string::npos);
    EXPECT_EQ(errors.find(errorLine("test.asm", 21845, Message::PastAddressSpace)), std::string::npos);
    EXPECT_NE(r.err.find(totals("$93e0(-27680)", 578155)), std::string::npos);
    EXPECT_EQ(r.file("test.o"), repeated(bytes("B6 00 00"), lines));
}

TEST(HostileInput, ErrorsBeyondSixteenBitsAreCountedTruly)
{
    // 65,536 reports would read 0 in a 16-bit count: the run must still fail.
    Result r = assemble(repeated(" FCB 256\n", 65536));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(totals("$0000(0)", 65536)), std::string::npos);
}

TEST(HostileInput, CodeWrapsPastFFFF)
{
    // The location counter runs on from FFFF to 0000; each statement there
    // is reported, and the S1 records break at the end of the address space.
    Result r = assemble(" ORG $FFFE\n NOP\n NOP\nL NOP\n NOP\n", {"-f", "-s"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 4, Message::PastAddressSpace) +
                                  errorLine("test.asm", 5, Message::PastAddressSpace));
    // 05 + FF + FE + 2 * 12 = 226: D9; 05 + 2 * 12 = 29: D6.
    EXPECT_EQ(r.file("test.s"), "S105FFFE1212D9\r\nS10500001212D6\r\nS903FFFFFE\r\n");
    EXPECT_EQ(r.out, "              L    4 0000 \r\n");
}

TEST(HostileInput, ThousandsOfFcbItems)
{
    // The longest FCB a line holds: 497 items.
    Result full = assemble(" FCB " + repeated("1,", 496) + "1\n");
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(full.file("test.o"), std::string(497, '\x01'));

    // 2,998 items on a line of 6,001 characters come in seven pieces.  The
    // first holds FCB and 497 items and ends after a comma: the missing item
    // is reported twice (it cannot start, and its end is not a line end), gives
    // 00, and the end-of-statement check reports the end too.  The pieces
    // after it start alternately with "1" (a bad label, defined as the label
    // 1: a multiple definition from the second such piece on) and with ","
    // (a bad label, empty), and none has a mnemonic.
    Result r = assemble(" FCB " + repeated("1,", 2997) + "1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.file("test.o"), std::string(497, '\x01') + std::string(1, '\0'));
    std::string dup = named(Message::DuplicateLabel, "1");
    EXPECT_EQ(r.errorLines(), errorsOf(std::vector<std::pair<int, std::string>>{
                                  {1, sjis(Message::BadCharacterInExpression)},
                                  {1, sjis(Message::ExtraCharacters)},
                                  {1, sjis(Message::ExtraCharacters)},
                                  {2, sjis(Message::BadLabelName)},
                                  {2, sjis(Message::BadMnemonicField)},
                                  {3, sjis(Message::BadLabelName)},
                                  {3, sjis(Message::BadMnemonicField)},
                                  {4, sjis(Message::BadLabelName)},
                                  {4, sjis(Message::BadMnemonicField)},
                                  {4, dup},
                                  {5, sjis(Message::BadLabelName)},
                                  {5, sjis(Message::BadMnemonicField)},
                                  {6, sjis(Message::BadLabelName)},
                                  {6, sjis(Message::BadMnemonicField)},
                                  {6, dup},
                                  {7, sjis(Message::BadLabelName)},
                                  {7, sjis(Message::BadMnemonicField)},
                              }));
}

TEST(HostileInput, ThousandCharacterLabels)
{
    // A label of 1,000 characters is longer than a piece: its first 999
    // characters make a line with a label and nothing else; it ends without a
    // line feed, so the missing mnemonic is reported.  The rest, "A NOP",
    // defines A.  Only 21 characters of a name count.
    std::string longName(1000, 'A');
    Result r =
        assemble(longName + " NOP\nX EQU " + std::string(980, 'B') + "\n" + std::string(21, 'B') + " EQU 7\n", {"-s"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, Message::BadMnemonicField));
    EXPECT_EQ(r.file("test.o"), "\x12");
    // X refers forward to the 21-character name: 0 in pass 1, 7 afterwards.
    EXPECT_EQ(r.out, "              A    2 0000 AAAAAAAAAAAAAAAAAAAAA    1 0000 BBBBBBBBBBBBBBBBBBBBB    4 0007\r\n"
                     "              X    3 0007 \r\n");
}

TEST(HostileInput, MillionLineSource)
{
    // 1,000,000 bytes of object: the size prints modulo 65536 (16960 = $4240).
    // The NOPs from line 65,537 on lie past $FFFF: 934,464 reports.
    Result r = assemble(repeated(" NOP\n", 1000000));
    EXPECT_EQ(r.status, 1);
    std::string first = errorLine("test.asm", 65537, Message::PastAddressSpace);
    EXPECT_EQ(r.errorLines().substr(0, first.size()), first);
    std::string end = errorLine("test.asm", 1000000, Message::PastAddressSpace) + totals("$4240(16960)", 934464);
    ASSERT_GE(r.err.size(), end.size());
    EXPECT_EQ(r.err.substr(r.err.size() - end.size()), end);
    EXPECT_EQ(r.file("test.o"), std::string(1000000, '\x12'));
}

} // namespace
} // namespace as6x09::test
