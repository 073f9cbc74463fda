// Source errors: the error line, the -e file, the "***" lines of the
// listing, and the rule that only pass 2 shows what every pass counts; the
// lines of --error-format=gnu, also for the fatal stops and the warnings.
#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include "driver/run.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <span>

namespace as6x09::test {
namespace {

// The line number is right-aligned in five columns after one blank. So 1 becomes four blanks and a
// digit, 12345 just fills the field, and 100000 widens it rather than losing a digit.
TEST(ErrorLine, FileNameLineInFiveColumnsAndMessage)
{
    // The ';' straight after NOP is what gets reported. The opcode is still emitted, so the totals
    // show one byte next to one error.
    Result r = assemble(" NOP;\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Banner + "test.asm     1 : " + sjis(Message::ExtraCharacters) + "\r\n" + totals("$0001(1)", 1));

    std::string lines(12344, '\n');
    Result five = assemble(lines + " NOP;\n");
    EXPECT_EQ(five.errorLines(), "test.asm 12345 : " + sjis(Message::ExtraCharacters) + "\r\n");

    // Wider numbers are not cut.
    std::string many(99999, '\n');
    Result six = assemble(many + " NOP;\n");
    EXPECT_EQ(six.errorLines(), "test.asm 100000 : " + sjis(Message::ExtraCharacters) + "\r\n");

    Result path = run({"dir/src.a09"}, {{"dir/src.a09", "\n\n NOPE\n"}});
    EXPECT_EQ(path.errorLines(), "dir/src.a09     3 : " + sjis(Message::NotAMnemonic) + "\r\n");
}

TEST(ErrorLine, EveryReportIsWrittenInTheOrderMade)
{
    // A bad label, then a bad mnemonic, on one line; then the same message twice.
    Result r = assemble("+x\n LDA #1;\n");
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, Message::BadLabelName) +
                                  errorLine("test.asm", 1, Message::BadMnemonicField) +
                                  errorLine("test.asm", 2, Message::ExtraCharacters) +
                                  errorLine("test.asm", 2, Message::ExtraCharacters));
    // The total counts reports, not faulty lines: two lines with two reports each give 4.
    EXPECT_NE(r.err.find("    Total Errors 4\r\n"), std::string::npos);
}

TEST(ErrorLine, ReportWithAName)
{
    Result r = assemble("LOOP NOP\nLOOP NOP\n FDB NOWHERE\n");
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 2, sjis(Message::DuplicateLabel) + "(LOOP)") +
                                  errorLine("test.asm", 3, sjis(Message::UndefinedLabel) + "(NOWHERE)"));
}

TEST(ErrorLine, IncludeFileNamesAndLines)
{
    Result r = assemble(" INCLUDE x.asm\n NOP;\n", {}, {{"x.asm", " NOP\n NOP\n NOP;\n"}});
    EXPECT_EQ(r.errorLines(),
              errorLine("x.asm", 3, Message::ExtraCharacters) + errorLine("test.asm", 2, Message::ExtraCharacters));
}

TEST(ErrorLine, OnlyPass2ShowsAndCounts)
{
    // IFP1 blocks are assembled in pass 1 only.
    Result r = assemble(" IFP1\n NOP;\n FDB NOWHERE\n ENDIF\n NOP\n", {"-l", "-e"});
    // Pass 2 skips the IFP1 block, so neither the stray ';' nor the undefined label reaches the
    // status, the totals, the listing or the -e file. The one byte counted is the NOP after ENDIF.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, Banner + totals("$0001(1)", 0));
    EXPECT_EQ(r.out.find("***"), std::string::npos);
    EXPECT_NE(r.out.find("\r\n    Total Errors 0\r\n"), std::string::npos);
    EXPECT_FALSE(r.has("test.err"));

    // A bad -d name is counted before pass 1 and forgotten.
    Result d = assemble(" NOP\n", {"-d+=1", "-e"});
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.err, Banner + totals("$0001(1)", 0));
}

TEST(ErrorLine, IncludeNestingIsWrittenInPass1AndStops)
{
    // The file includes itself: the seventeenth INCLUDE is too deep.
    Result r = run({"-o", "-e", "-l", "self.asm"}, {{"self.asm", " INCLUDE self.asm\n"}});
    EXPECT_EQ(r.status, 1);
    // The line goes to the standard error although -e was given, and no totals follow it. The stop
    // comes in pass 1, and the output files are opened only for pass 2, so none of the three
    // requested outputs exists.
    EXPECT_EQ(r.err, Banner + errorLine("self.asm", 1, Message::IncludeTooDeep));
    EXPECT_TRUE(r.created.empty());
    EXPECT_EQ(r.out, "");
}

TEST(ErrorFile, CreatedAtTheFirstPass2Error)
{
    Result r = run({"-e", "-o", "p.asm"}, {{"p.asm", " NOP\n NOP;\n NOPE\n"}});
    EXPECT_EQ(r.status, 1);
    // The object comes first because it is opened before pass 2 starts, while the error file waits
    // for the first report.
    EXPECT_EQ(r.created, (std::vector<std::string>{"p.o", "p.err"}));
    EXPECT_EQ(r.file("p.err"),
              errorLine("p.asm", 2, Message::ExtraCharacters) + errorLine("p.asm", 3, Message::NotAMnemonic));
    // Two bytes for three statements: NOP and NOP; emit one each, and the unknown NOPE emits
    // nothing.
    EXPECT_EQ(r.err, Banner + totals("$0002(2)", 2)); // nothing of it on the standard error

    Result clean = run({"-e", "-o", "p.asm"}, {{"p.asm", " NOP\n"}});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.created, std::vector<std::string>{"p.o"});
    EXPECT_FALSE(clean.has("p.err"));
}

TEST(ErrorFile, ListingStillGetsTheStarLines)
{
    // The rest of the word after -e is the file name, so this asks for a file called errs.
    Result r = run({"-eerrs", "-l", "p.asm"}, {{"p.asm", " NOP;\n"}});
    EXPECT_EQ(r.file("errs"), errorLine("p.asm", 1, Message::ExtraCharacters));
    // The text is cut just after the first line end, so the comparison covers the first listing
    // line alone, which has to be the star line.
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n") + 2), stars(sjis(Message::ExtraCharacters)));
}

TEST(ErrorFile, ThatCannotBeCreatedIsNotFatal)
{
    MemoryHost host;
    host.files["p.asm"] = " NOP;\n NOPE\n";
    // The run is set up on its own host, because the name has to be marked unwritable before the
    // assembler starts.
    host.unwritable.insert("bad.err");
    std::vector<std::string> words{"as6x09", "-ebad.err", "-o", "p.asm"};
    int status = runAssembler(std::span<const std::string>(words), host);
    EXPECT_EQ(status, 1);
    std::string cannotOpen = sjis(Message::CannotOpen);
    char message[256];
    // The message text holds two %s, for the program's name and the file's name, so it serves as
    // the format here.
    std::snprintf(message, sizeof message, cannotOpen.c_str(), "as6x09", "bad.err");
    // The open failure once, then every error line on the standard error.
    EXPECT_EQ(host.err, Banner + crlf(message) + errorLine("p.asm", 1, Message::ExtraCharacters) +
                            errorLine("p.asm", 2, Message::NotAMnemonic) + totals("$0001(1)", 2));
    // Assembly carries on after the failed open: the object still receives the byte of the first
    // NOP.
    EXPECT_EQ(host.files.at("p.o"), "\x12");
    EXPECT_EQ(host.created, std::vector<std::string>{"p.o"});
}

TEST(ListingErrors, StarLinesStandAboveTheirStatement)
{
    Result r = assemble(" NOP\n LDA #1;\n NOP\n", {"-l"});
    std::string msg = sjis(Message::ExtraCharacters);
    // The code field is 14 characters wide. "12" needs 12 blanks after it, and "86   01" with its
    // seven characters needs 7, so the source text starts in the same column on each line.
    EXPECT_EQ(r.out, "1    0000 12" + std::string(12, ' ') + " NOP\r\n" + stars(msg) + stars(msg) +
                         "2    0001 86   01" + std::string(7, ' ') + " LDA #1;\r\n" + "3    0003 12" +
                         std::string(12, ' ') + " NOP\r\n" + "\r\n    Total Errors 2\r\n");
}

TEST(ListingErrors, StarLineAfterContinuationLinesAlreadyWritten)
{
    // The fifth byte starts a continuation line; the sixth value is reported then.
    Result r = assemble(" FCB 1,2,3,4,5,$100\n", {"-l"});
    // A value reported as out of range is still emitted with its low 8 bits, so $100 leaves 00.
    EXPECT_EQ(hex(r.file("test.o")), "01 02 03 04 05 00");
    EXPECT_EQ(r.out, "1    0000 01 02 03 04    FCB 1,2,3,4,5,$100\r\n" + stars(sjis(Message::ByteOutOfRange)) +
                         "     0004 05 00" + std::string(9, ' ') + "\r\n" + "\r\n    Total Errors 1\r\n");
}

TEST(ListingErrors, NoListingNoStarLines)
{
    Result r = assemble(" NOP;\n");
    EXPECT_EQ(r.out, "");
    // OPT -l before the statement: the listing is off when the report is made.
    Result off = assemble(" OPT -l\n NOP;\n OPT l\n", {"-l"});
    // With the listing off, the report leaves no star line, yet the closing total still counts it.
    // The 15 blanks are the separator and an empty code field of 14.
    EXPECT_EQ(off.out, "3    0001" + std::string(15, ' ') + " OPT l\r\n" + "\r\n    Total Errors 1\r\n");
}

// ---- --error-format=gnu ------------------------------------------------------------

// A message of the program itself without the program's name that begins
// its default form ("%s: %s をオープンできない" less "%s: ").
std::string withoutName(Message m, const char* argument)
{
    // An empty program name leaves ": " at the front, and the cut below removes these two
    // characters. This holds only for messages that begin with "%s: ".
    std::string whole = printed(m, "", argument);
    return whole.substr(2);
}

TEST(GnuErrorFormat, SourceErrorLines)
{
    Result r = assemble(" NOP;\n", {"--error-format=gnu"});
    EXPECT_EQ(r.status, 1);
    // Only the error line changes its form. The banner and the totals are the same as without the
    // option.
    EXPECT_EQ(r.err, Banner + "test.asm:1: error: " + sjis(Message::ExtraCharacters) + "\r\n" + totals("$0001(1)", 1));

    // The line number is not padded; names, include files and English as elsewhere.
    Result far = assemble(std::string(12344, '\n') + " NOP;\n", {"--error-format=gnu", "--messages=en"});
    EXPECT_EQ(far.errorLines(), "test.asm:12345: error: unexpected characters\r\n");
    Result named = assemble("LOOP NOP\nLOOP NOP\n", {"--error-format=gnu"});
    EXPECT_EQ(named.errorLines(), "test.asm:2: error: " + sjis(Message::DuplicateLabel) + "(LOOP)\r\n");
    Result included = assemble(" INCLUDE dir/x.asm\n NOP;\n", {"--messages=en", "--error-format=gnu"},
                               {{"dir/x.asm", " NOP\n FCB 300\n"}});
    EXPECT_EQ(included.errorLines(), "dir/x.asm:2: error: value does not fit in a byte\r\n"
                                     "test.asm:2: error: unexpected characters\r\n");
}

TEST(GnuErrorFormat, ErrorFileTooTheListingAsBefore)
{
    Result r = run({"--error-format=gnu", "-e", "-l", "p.asm"}, {{"p.asm", " NOP;\n"}});
    EXPECT_EQ(r.file("p.err"), "p.asm:1: error: " + sjis(Message::ExtraCharacters) + "\r\n");
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n") + 2), stars(sjis(Message::ExtraCharacters)));
    // With -e the error lines go to the file in the gnu form too, and the standard error keeps
    // just the banner and the totals.
    EXPECT_EQ(r.err, Banner + totals("$0001(1)", 1));
}

TEST(GnuErrorFormat, FatalStopsNameTheStatementThatCausedThem)
{
    // p.asm and self.asm share this text. p.asm enters self.asm, which then includes itself until
    // the nesting limit, so the report names self.asm and not p.asm.
    const std::string nested = " INCLUDE self.asm\n";
    struct Case {
        const char* what;
        std::map<std::string, std::string> files; // p.asm is assembled
        std::string err;                          // after the banner
    } cases[] = {
        {"INCLUDE of a missing file",
         {{"p.asm", " NOP\n NOP\n INCLUDE missing.asm\n"}},
         "p.asm:3: error: " + withoutName(Message::CannotOpen, "missing.asm")},
        {"the same inside an include file",
         {{"p.asm", " INCLUDE x.asm\n"}, {"x.asm", "\n USE missing.asm\n"}},
         "x.asm:2: error: " + withoutName(Message::CannotOpen, "missing.asm")},
        {"include path too long",
         {{"p.asm", " NOP\n INCLUDE " + std::string(124, 'n') + "\n"}},
         "p.asm:2: error: " + sjis(Message::FileNameTooLong) + "\r\n"},
        {"include nesting",
         {{"p.asm", nested}, {"self.asm", nested}},
         "self.asm:1: error: " + sjis(Message::IncludeTooDeep) + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = run({"--error-format=gnu", "-o", "p.asm"}, c.files);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, Banner + c.err);
        // These stops happen while the sources are first read, before the object requested by -o
        // is opened.
        EXPECT_TRUE(r.created.empty());
    }
    // The quotes around the name belong to the statement and do not appear in the message.
    Result english = run({"--error-format=gnu", "--messages=en", "p.asm"}, {{"p.asm", "\n\n INCLUDE \"no.asm\"\n"}});
    EXPECT_EQ(english.err, Banner + "p.asm:3: error: cannot open no.asm\r\n");
}

TEST(GnuErrorFormat, FatalStopsWithoutAStatementNameTheProgram)
{
    // None of these stops belongs to a source statement, so the program's name stands where file
    // and line would be. A write failure shows only at the end of the run, which is why that case
    // has the totals before its message.
    struct Case {
        const char* what;
        std::vector<std::string> words;
        std::string err; // after the banner
    } cases[] = {
        {"source that does not open", {"missing.asm"}, "as6x09: error: cannot open missing.asm\r\n"},
        {"second source that does not open", {"p.asm", "missing.asm"}, "as6x09: error: cannot open missing.asm\r\n"},
        {"listing that cannot be created", {"-lro/p.lst", "p.asm"}, "as6x09: error: cannot open ro/p.lst\r\n"},
        {"unknown option", {"-x", "p.asm"}, "as6x09: error: unknown option (-x)\r\n"},
        {"source name too long", {std::string(128, 'q')}, "as6x09: error: file name is too long\r\n"},
        {"include directory too long",
         {"-i" + std::string(117, 'd'), "p.asm"},
         "as6x09: error: file name is too long\r\n"},
        {"object that cannot be written",
         {"-ofull.o", "p.asm"},
         totals("$0001(1)", 0) + "as6x09: error: cannot write full.o\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryHost host;
        host.files["p.asm"] = " NOP\n";
        // Both obstacles are present in each case, but they matter only to the cases that name
        // ro/p.lst or full.o.
        host.unwritable.insert("ro/p.lst");
        host.failAfter["full.o"] = 0;
        std::vector<std::string> words = {"--messages=en", "--error-format=gnu"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        Result r = run(host, words);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, Banner + c.err);
    }

    // In Shift-JIS; the program's name without its directory, as the
    // compilers write it.
    MemoryHost host;
    std::vector<std::string> words{"/usr/local/bin/as63", "--error-format=gnu", "-oout.o", "missing.asm"};
    EXPECT_EQ(runAssembler(std::span<const std::string>(words), host), 1);
    EXPECT_EQ(host.err, Banner + "as63: error: " + withoutName(Message::CannotOpen, "missing.asm"));
    Result bad = run({"--error-format=gnu", "-j"});
    // The argument here is a character, which withoutName does not take, so the ": " left by the
    // empty program name is cut off in place.
    EXPECT_EQ(bad.err, Banner + "as6x09: error: " + printed(Message::BadOption, "", 'j').substr(2));
}

TEST(GnuErrorFormat, WarningsWhereTheRunGoesOn)
{
    MemoryHost host;
    host.files["p.asm"] = " NOP;\n";
    host.unwritable.insert("p.err");
    Result r = run(host, {"--error-format=gnu", "--messages=en", "-d", "-e", "p.asm"});
    EXPECT_EQ(r.status, 1);
    // The order follows the run: -d is judged while the options are read, and p.err is tried only
    // at the first error of pass 2. Since that file cannot be opened, the error line itself falls
    // back to the standard error.
    EXPECT_EQ(r.err, Banner + "as6x09: warning: -d gives no label name\r\n" + "as6x09: warning: cannot open p.err\r\n" +
                         "p.asm:1: error: unexpected characters\r\n" + totals("$0001(1)", 1));

    // The usage lines stay as they are.
    Result usage = run({"--error-format=gnu"});
    // The short usage keeps its usual form, without "error:", even when the gnu form is chosen.
    EXPECT_EQ(usage.err, Banner + printed(Message::UsageShort, "as6x09"));
}

} // namespace
} // namespace as6x09::test
