// The command line: option letters and their combination rules, the usage
// texts, the words beginning with "--" (the message form, --help and
// --version), the derived file names, the -d definitions, when output files
// are created, and the exit status.
#include "support/documents.hpp"
#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include "driver/options.hpp"
#include "driver/run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <sstream>

namespace as6x09::test {
namespace {

// Runs the assembler on a host the caller keeps, so that its state can be examined afterwards. The
// list is taken by value because the program's name, which runAssembler expects as the first word,
// is put in front of it.
int runWith(MemoryHost& host, std::vector<std::string> words)
{
    words.insert(words.begin(), "as6x09");
    return runAssembler(std::span<const std::string>(words), host);
}

// The seventeen usage lines in the given form.
std::string usageText(const std::string& program, MessageForm form = MessageForm::ShiftJis)
{
    const Message lines[] = {
        Message::UsageLine02, Message::UsageLine03, Message::UsageLine04, Message::UsageLine05,
        Message::UsageLine06, Message::UsageLine07, Message::UsageLine08, Message::UsageLine09,
        Message::UsageLine10, Message::UsageLine11, Message::UsageLine12, Message::UsageLine13,
        Message::UsageLine14, Message::UsageLine15, Message::UsageLine16, Message::UsageLine17,
    };
    // The first line is formatted with the name and the other sixteen are appended as they are, so
    // the array must stay in the order in which the lines are printed.
    std::string usage = printedIn(form, Message::UsageLine01, program.c_str());
    for (Message m : lines)
        usage += crlf(text(form, m));
    return usage;
}

// ---- usage and the stops of the option parser --------------------------------

TEST(Usage, NoArgumentsGivesTheShortUsageAndStatus1)
{
    Result r = run({});
    EXPECT_EQ(r.status, 1);
    // The short usage stands for a missing source name and ends with status 1, unlike the full
    // text asked for with -?, which ends with 0.
    EXPECT_EQ(r.err, Banner + printed(Message::UsageShort, "as6x09"));
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.created.empty());
}

TEST(Usage, OptionsWithoutASourceGiveTheShortUsage)
{
    // Well-formed options do not make up for the missing source, and the object and listing named
    // here are not created.
    Result r = run({"-o", "-lx.lst", "-s"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Banner + printed(Message::UsageShort, "as6x09"));
    EXPECT_TRUE(r.created.empty());
}

TEST(Usage, HelpPrintsTheSeventeenLinesAndStatus0)
{
    struct Case {
        std::vector<std::string> words;
    } cases[] = {
        {{"-?"}},
        {{"-"}},
        {{"-?x"}},                  // '?' ends the word: x is not read
        {{"-s?"}},                  // after a flag
        {{"-o", "prog.asm", "-?"}}, // even with a source, nothing is assembled
        {{"-?", "-x"}},             // words after it are never read
    };
    for (const Case& c : cases) {
        // prog.asm is there in each case, so an empty list of created files shows that the run
        // stopped by itself and not for want of a source.
        Result r = run(c.words, {{"prog.asm", " NOP\n"}});
        SCOPED_TRACE(c.words[0]);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, Banner + usageText("as6x09"));
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.created.empty());
    }
}

TEST(Usage, FirstLineNamesTheProgramAsStarted)
{
    MemoryHost host;
    std::vector<std::string> words{"/usr/local/bin/as63", "-?"};
    EXPECT_EQ(runAssembler(std::span<const std::string>(words), host), 0);
    // The usage line shows the path just as the program was started. The gnu error lines differ
    // here, as they drop the directory.
    EXPECT_EQ(host.err, Banner + usageText("/usr/local/bin/as63"));
    // This pins the start of the line with literal text, independent of usageText: 7 characters
    // for "usage: ", 19 for the path and 14 for the rest make 40.
    EXPECT_EQ(host.err.substr(Banner.size(), 40), "usage: /usr/local/bin/as63 [-opts] src_f");
}

TEST(Usage, UnknownOptionNamesTheLetterAsTyped)
{
    // The message shows the character that was not understood, in the case it was typed. In "-8vZ"
    // the flags 8 and v are accepted first and Z is named. In "--" the second dash is read as the
    // letter.
    struct Case {
        std::vector<std::string> words;
        char letter;
    } cases[] = {
        {{"-x"}, 'x'},
        {{"-X"}, 'X'},
        {{"-sx"}, 'x'}, // after a flag
        {{"-8vZ"}, 'Z'},
        {{"--"}, '-'},
        {{"-+"}, '+'},
        {{"-1"}, '1'},
        {{"-j", "-?"}, 'j'},             // the first stop wins
        {{"-o", "prog.asm", "-w"}, 'w'}, // also after the source name, before anything is read
    };
    for (const Case& c : cases) {
        Result r = run(c.words, {{"prog.asm", " NOP\n"}});
        SCOPED_TRACE(c.words[0]);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, Banner + printed(Message::BadOption, "as6x09", c.letter));
        EXPECT_TRUE(r.created.empty());
    }
}

TEST(Usage, IncludeDirectoryOf117CharactersStops)
{
    std::string dir116(116, 'd');
    std::string dir117(117, 'd');
    // 116 characters is the longest directory accepted and 117 stops the run, so this pair marks
    // both sides of the limit.
    Result ok = run({"-i" + dir116, "prog.asm"}, {{"prog.asm", " NOP\n"}});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.err, Banner + totals("$0001(1)", 0));

    Result tooLong = run({"-i" + dir117, "prog.asm"}, {{"prog.asm", " NOP\n"}});
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_EQ(tooLong.err, Banner + crlf(sjis(Message::CommandLineNameTooLong)));
    EXPECT_TRUE(tooLong.created.empty());

    // The same limit holds when '=' separates the letter from the name.
    Result withEquals = run({"-i=" + dir117, "prog.asm"}, {{"prog.asm", " NOP\n"}});
    EXPECT_EQ(withEquals.status, 1);

    // Every -i of several is held to it.
    Result second = run({"-ilib", "-i" + dir117, "prog.asm"}, {{"prog.asm", " NOP\n"}});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, Banner + crlf(sjis(Message::CommandLineNameTooLong)));
}

TEST(Usage, SourceNameOf128CharactersStops)
{
    // 127 characters are taken whole, and name the derived files.
    const std::string name127 = std::string(123, 'q') + ".asm";
    Result ok = run({"-o", name127}, {{name127, " NOP\n"}});
    EXPECT_EQ(ok.status, 0);
    // The source is opened twice, once for each of the two passes, and both times under its full
    // name.
    EXPECT_EQ(ok.opened, (std::vector<std::string>{name127, name127}));
    // Replacing ".asm" by ".o" keeps the 123 characters before the dot.
    EXPECT_EQ(ok.created, std::vector<std::string>{std::string(123, 'q') + ".o"});

    // One more is never cut to a name that could be another file: the run
    // stops before anything is opened or created, wherever the name stands.
    const std::string name128 = "q" + name127;
    // All the names exist as files, so the stop cannot be mistaken for a source that does not
    // open.
    const std::map<std::string, std::string> present = {
        {name127, " NOP\n"}, {name128, " NOP\n"}, {"prog.asm", " NOP\n"}};
    // The long name stands after an option, as the second source, and before an unknown option. In
    // the last order the name is reported and not -x, because the words are taken from left to
    // right.
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"-o", name128}, {"prog.asm", name128, "-o"}, {name128, "-x"}}) {
        SCOPED_TRACE(words[0] + " " + words[1].substr(0, 8));
        Result r = run(words, present);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, Banner + crlf(sjis(Message::CommandLineNameTooLong)));
        EXPECT_TRUE(r.opened.empty());
        EXPECT_TRUE(r.created.empty());
    }
}

// ---- the message form ------------------------------------------------------------

constexpr MessageForm EveryForm[] = {MessageForm::ShiftJis, MessageForm::Utf8, MessageForm::English};

// Gives the exact spelling that --messages accepts, so the result serves both to build the option
// and to label a failing case.
const char* formName(MessageForm form)
{
    return form == MessageForm::ShiftJis ? "sjis" : form == MessageForm::Utf8 ? "utf-8" : "en";
}

// A report that names a label, as the form writes it: the English sentence
// takes a blank before the parenthesis.
std::string namedIn(MessageForm form, Message m, const std::string& name)
{
    // For a label X this gives "...(X)" in the two Japanese forms and "... (X)" in English.
    return text(form, m) + std::string(form == MessageForm::English ? " (" : "(") + name + ")";
}

TEST(MessageForm, OptionEnvironmentAndWhichWins)
{
    using enum MessageForm;
    // The sources of a choice rank as option, then variable, then Shift-JIS as the default. The
    // variable's name is matched with its case, so as6x09_messages has no effect. A bad value in
    // the variable does no harm while an option makes the choice.
    struct Case {
        std::map<std::string, std::string> variables;
        std::vector<std::string> words;
        MessageForm form;
    } cases[] = {
        {{}, {}, ShiftJis},
        {{}, {"--messages=sjis"}, ShiftJis},
        {{}, {"--messages=utf-8"}, Utf8},
        {{}, {"--messages=en"}, English},
        {{{"AS6X09_MESSAGES", "sjis"}}, {}, ShiftJis},
        {{{"AS6X09_MESSAGES", "utf-8"}}, {}, Utf8},
        {{{"AS6X09_MESSAGES", "en"}}, {}, English},
        {{{"AS6X09_MESSAGES", ""}}, {}, ShiftJis}, // empty is not set
        {{{"as6x09_messages", "en"}}, {}, ShiftJis},
        // The option wins, also over a value the variable could not give.
        {{{"AS6X09_MESSAGES", "en"}}, {"--messages=utf-8"}, Utf8},
        {{{"AS6X09_MESSAGES", "en"}}, {"--messages=sjis"}, ShiftJis},
        {{{"AS6X09_MESSAGES", "fr"}}, {"--messages=en"}, English},
        // Of several words the last one; wherever they stand.
        {{}, {"--messages=en", "--messages=utf-8"}, Utf8},
        {{}, {"p.asm", "-l", "--messages=en"}, English},
    };
    for (const Case& c : cases) {
        MemoryHost host;
        host.variables = c.variables;
        // The two statements give one plain report and one that carries a label name, so both ways
        // of building a message are checked in the chosen form.
        host.files["p.asm"] = " NOP;\n FDB NOWHERE\n";
        std::vector<std::string> words = c.words;
        // A case may place the source itself to test the order of words. Otherwise it is added at
        // the end, which also guarantees that words[0] exists for the trace below.
        if (std::find(words.begin(), words.end(), "p.asm") == words.end())
            words.push_back("p.asm");
        SCOPED_TRACE(words[0] + " " + formName(c.form));
        Result r = run(host, words);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errorLines(), errorLine("p.asm", 1, text(c.form, Message::ExtraCharacters)) +
                                      errorLine("p.asm", 2, namedIn(c.form, Message::UndefinedLabel, "NOWHERE")));
    }
}

TEST(MessageForm, EnglishWorkedOutByHand)
{
    Result r = run({"--messages=en", "-l", "p.asm"}, {{"p.asm", "X NOP\nX NOP;\n"}});
    // The sentences are written out here instead of being taken from the message table, so a
    // changed text would show. The second X NOP; line gives two reports, first for the label and
    // then for the ';'.
    EXPECT_EQ(r.errorLines(), "p.asm     2 : label defined more than once (X)\r\n"
                              "p.asm     2 : unexpected characters\r\n");
    // In the listing both star lines stand above the line of statement 2, in the order in which
    // the reports were made.
    EXPECT_NE(r.out.find("*** label defined more than once (X)\r\n*** unexpected characters\r\n2    0001 12"),
              std::string::npos);
    // The form chosen by the second word already applies to the complaint about the first, since
    // the words with two dashes are read before the option letters.
    Result bad = run({"-j", "--messages=en"});
    EXPECT_EQ(bad.err, Banner + "as6x09: unknown option (-j)\r\n");
}

// Every place a message is written takes the chosen form; the first message
// of the run too, wherever the word stands.
TEST(MessageForm, EveryMessageOfTheRun)
{
    // 128 characters is one more than a source name may have, and the 124 characters of the next
    // constant are too many for an INCLUDE path.
    const std::string name128(128, 'q');
    const std::string longInclude = " INCLUDE " + std::string(124, 'i') + "\n";
    struct Case {
        const char* what;
        std::vector<std::string> words;
        std::map<std::string, std::string> files;
        // The expected text depends on the form, so each case supplies a function instead of a
        // string. The lambdas below capture nothing, which is what lets them convert to a plain
        // function pointer.
        std::string (*err)(MessageForm form); // the standard error after the banner
        // The empty default lets the cases that need no blocked file leave this member out.
        std::set<std::string> unwritable = {};
    } cases[] = {
        {"source errors and the totals",
         {"p.asm"},
         {{"p.asm", " NOP;\n"}},
         [](MessageForm f) {
             return errorLine("p.asm", 1, text(f, Message::ExtraCharacters)) + totals("$0001(1)", 1);
         }},
        {"short usage", {}, {}, [](MessageForm f) { return printedIn(f, Message::UsageShort, "as6x09"); }},
        {"unknown option", {"-x"}, {}, [](MessageForm f) { return printedIn(f, Message::BadOption, "as6x09", 'x'); }},
        {"source that does not open",
         {"missing.asm"},
         {},
         [](MessageForm f) { return printedIn(f, Message::CannotOpen, "as6x09", "missing.asm"); }},
        {"object that cannot be created",
         {"-o", "p.asm"},
         {{"p.asm", " NOP\n"}},
         [](MessageForm f) { return printedIn(f, Message::CannotOpen, "as6x09", "p.o"); },
         {"p.o"}},
        {"error file that cannot be created",
         {"-e", "p.asm"},
         {{"p.asm", " NOP;\n"}},
         [](MessageForm f) {
             // Once p.err fails to open, the error line moves to the standard error, so the
             // expected text holds the failure, the report and the totals.
             return printedIn(f, Message::CannotOpen, "as6x09", "p.err") +
                    errorLine("p.asm", 1, text(f, Message::ExtraCharacters)) + totals("$0001(1)", 1);
         },
         {"p.err"}},
        {"source name too long",
         {name128},
         {},
         [](MessageForm f) { return crlf(text(f, Message::CommandLineNameTooLong)); }},
        {"include path too long",
         {"p.asm"},
         {{"p.asm", longInclude}},
         [](MessageForm f) { return errorLine("p.asm", 1, text(f, Message::FileNameTooLong)); }},
        {"include nesting",
         {"self.asm"},
         {{"self.asm", " INCLUDE self.asm\n"}},
         [](MessageForm f) { return errorLine("self.asm", 1, text(f, Message::IncludeTooDeep)); }},
        {"-d without a name",
         {"-d", "p.asm"},
         {{"p.asm", " NOP\n"}},
         [](MessageForm f) { return crlf(text(f, Message::DefineWithoutName)) + totals("$0001(1)", 0); }},
    };
    for (const Case& c : cases) {
        for (MessageForm form : EveryForm) {
            SCOPED_TRACE(std::string(c.what) + ", " + formName(form));
            // The word first, and last.
            for (bool first : {true, false}) {
                // Each case runs six times, in three forms with two positions of the word. A new
                // host keeps the files and messages of one run out of the next.
                MemoryHost host;
                host.files = c.files;
                host.unwritable = c.unwritable;
                std::vector<std::string> words = c.words;
                // The word goes in front of or behind the others. Both positions work for an empty
                // list too, as in the short usage case.
                words.insert(first ? words.begin() : words.end(), std::string("--messages=") + formName(form));
                Result r = run(host, words);
                // The comparison is made in hex so that a difference between the encodings shows
                // as readable byte values.
                EXPECT_EQ(hex(r.err), hex(Banner + c.err(form)));
            }
        }
    }
}

TEST(MessageForm, WriteFailureAndListingReports)
{
    for (MessageForm form : EveryForm) {
        SCOPED_TRACE(formName(form));
        std::string choice = std::string("--messages=") + formName(form);
        MemoryHost host;
        host.files["p.asm"] = " NOP\n";
        // The object can be opened but accepts no byte, so the failure appears as a write error
        // and not as an open error.
        host.failAfter["p.o"] = 0;
        Result failed = run(host, {choice, "-o", "p.asm"});
        EXPECT_EQ(failed.status, 1);
        // The totals are already out when the failure is noticed, so its message comes after them.
        EXPECT_EQ(failed.err, Banner + totals("$0001(1)", 0) + printedIn(form, Message::CannotWrite, "as6x09", "p.o"));

        // The listing's report line and the -e file; the source text in the
        // listing stays the bytes it was.
        Result listed = run({choice, "-l", "-e", "p.asm"}, {{"p.asm", " NOP; \x82\xA0\n"}});
        // The listing line of statement 1 begins with "1 ", so all the text before it is the star
        // line. The 2 added keeps that line's own line end in the comparison.
        EXPECT_EQ(listed.out.substr(0, listed.out.find("\r\n1 ") + 2),
                  stars(std::string(text(form, Message::ExtraCharacters))));
        // Only messages change with the form. The two bytes of the source character pass through
        // unconverted, even when the messages are UTF-8 or English.
        EXPECT_NE(listed.out.find(" NOP; \x82\xA0\r\n"), std::string::npos);
        EXPECT_EQ(listed.file("p.err"), errorLine("p.asm", 1, text(form, Message::ExtraCharacters)));
    }
}

TEST(MessageForm, BadValuesAreUsageErrors)
{
    // A bad option is shown as typed, and a bad variable as NAME=value. When both are bad the
    // option is the one named. Matching is exact, so "EN" and "utf8" are refused, and a word
    // without '=' counts as a bad value too.
    struct Case {
        std::map<std::string, std::string> variables;
        std::vector<std::string> words;
        std::string shown;    // the value as the message names it
        std::string accepted; // and the accepted ones
    } cases[] = {
        {{}, {"--messages=xx"}, "--messages=xx", "sjis, utf-8, en"},
        {{}, {"--messages=EN"}, "--messages=EN", "sjis, utf-8, en"},
        {{}, {"--messages=utf8"}, "--messages=utf8", "sjis, utf-8, en"},
        {{}, {"--messages="}, "--messages=", "sjis, utf-8, en"},
        {{}, {"--messages"}, "--messages", "sjis, utf-8, en"},
        {{{"AS6X09_MESSAGES", "ja"}}, {}, "AS6X09_MESSAGES=ja", "sjis, utf-8, en"},
        {{}, {"--error-format=msvc"}, "--error-format=msvc", "gnu"},
        {{}, {"--error-format=GNU"}, "--error-format=GNU", "gnu"},
        {{}, {"--error-format"}, "--error-format", "gnu"},
        // The first bad value is told, before any other word is read.
        {{}, {"-x", "--error-format=a", "--messages=b"}, "--error-format=a", "gnu"},
        {{{"AS6X09_MESSAGES", "ja"}}, {"--messages=b"}, "--messages=b", "sjis, utf-8, en"},
        {{}, {"--help", "--messages=b"}, "--messages=b", "sjis, utf-8, en"},
    };
    for (const Case& c : cases) {
        MemoryHost host;
        host.variables = c.variables;
        host.files["p.asm"] = " NOP\n";
        std::vector<std::string> words = c.words;
        // The source is given and exists, so the empty lists below show that the run ended before
        // opening it.
        words.push_back("p.asm");
        SCOPED_TRACE(c.shown);
        Result r = run(host, words);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, Banner + printed(Message::BadOptionValue, "as6x09", c.shown.c_str(), c.accepted.c_str()));
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.opened.empty());
        EXPECT_TRUE(r.created.empty());
    }

    // In the form chosen so far, and in the gnu form.
    MemoryHost host;
    host.variables["AS6X09_MESSAGES"] = "en";
    Result english = run(host, {"--messages=fr", "p.asm"});
    // The refused value changes nothing: the message comes out in the English already chosen by
    // the variable.
    EXPECT_EQ(english.err, Banner + "as6x09: bad value in --messages=fr (accepted: sjis, utf-8, en)\r\n");
    Result gnu = run({"--error-format=gnu", "--messages=en", "--messages=fr", "p.asm"});
    // The words are taken in order, so the gnu form and English are both in force by the time the
    // value fr is met.
    EXPECT_EQ(gnu.err, Banner + "as6x09: error: bad value in --messages=fr (accepted: sjis, utf-8, en)\r\n");
}

TEST(LongOptions, OtherWordsBeginningWithTwoDashesAreUnknownOptions)
{
    // Near misses on purpose: a cut or lengthened name, a value where none is taken, a third dash,
    // capitals, and an underscore for a dash. The match has to be exact in each of these.
    for (const char* word : {"--", "--foo", "--message=en", "--messages-en", "--helpme", "--help=1", "--version=2",
                             "---messages=en", "--MESSAGES=en", "--error_format=gnu"}) {
        SCOPED_TRACE(word);
        Result r = run({word, "p.asm"}, {{"p.asm", " NOP\n"}});
        EXPECT_EQ(r.status, 1);
        // A word that is not recognised falls through to the option letters, where its second dash
        // is the first character examined. The message therefore names '-' and not the whole word.
        EXPECT_EQ(r.err, Banner + printed(Message::BadOption, "as6x09", '-'));
    }
    // The long words are read and left out of the option letters and the source names.
    Result r = run({"--messages=sjis", "--error-format=gnu", "-o", "p.asm"}, {{"p.asm", " NOP\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, Banner + totals("$0001(1)", 0));
    // Two openings of p.asm, one for each pass, and no others: the long words were not mistaken
    // for source names.
    EXPECT_EQ(r.opened, (std::vector<std::string>{"p.asm", "p.asm"}));
}

// ---- --help and --version --------------------------------------------------------

TEST(HelpAndVersion, WriteToTheStandardOutputAndStop)
{
    // One text serves all the forms, as the case with --messages=en expects it unchanged.
    const std::string version = "HD6309 cross assembler version 01.20T\r\n";
    struct Case {
        std::vector<std::string> words;
        std::map<std::string, std::string> variables;
        std::string out;
    } cases[] = {
        {{"--help"}, {}, usageText("as6x09")},
        {{"--version"}, {}, version},
        {{"--messages=en", "--help"}, {}, usageText("as6x09", MessageForm::English)},
        {{"--help", "--messages=utf-8"}, {}, usageText("as6x09", MessageForm::Utf8)},
        {{"--help"}, {{"AS6X09_MESSAGES", "en"}}, usageText("as6x09", MessageForm::English)},
        {{"--version", "--messages=en"}, {}, version},
        // Nothing else is read, assembled or created; the first of the two wins.
        {{"-o", "p.asm", "--help"}, {}, usageText("as6x09")},
        {{"-x", "--version", "-?"}, {}, version},
        {{"missing.asm", "--help", "--version"}, {}, usageText("as6x09")},
        {{"--version", "--help"}, {}, version},
        {{"--help", "--error-format=gnu"}, {}, usageText("as6x09")},
    };
    for (const Case& c : cases) {
        MemoryHost host;
        host.variables = c.variables;
        host.files["p.asm"] = " NOP\n";
        SCOPED_TRACE(c.words[0] + " " + c.words.back());
        Result r = run(host, c.words);
        // The status is 0 even beside words that would otherwise stop the run, such as -x or a
        // source that does not exist.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(hex(r.out), hex(c.out));
        EXPECT_EQ(r.err, ""); // no banner there either
        EXPECT_TRUE(r.opened.empty());
        EXPECT_TRUE(r.created.empty());
    }
}

TEST(HelpAndVersion, AFailedWriteIsTold)
{
    MemoryHost host;
    // The standard output takes 10 bytes and then fails, which cuts the usage text in its first
    // line.
    host.outFailsAfter = 10;
    Result r = run(host, {"--help"});
    EXPECT_EQ(r.status, 1);
    // What was accepted before the failure stays written. The failure itself is told on the
    // standard error, with "stdout" in the place of a file name.
    EXPECT_EQ(r.out, usageText("as6x09").substr(0, 10));
    EXPECT_EQ(r.err, printed(Message::CannotWrite, "as6x09", "stdout"));
}

// ---- the usage text, the README and the manual page agree ------------------------

// The options a document names: letters as written, long options without
// their values ("--messages").
struct Named {
    // Letters are stored as written, without folding case, so the documents have to agree on the
    // case as well.
    std::set<char> letters;
    std::set<std::string> longOptions;
    void add(const std::string& option) // at the '-'
    {
        // The search for the end of the name starts behind the two dashes and stops at '=', '[' or
        // a blank, so "--messages=sjis" is stored as "--messages". A name with none of these is
        // taken whole.
        if (option.rfind("--", 0) == 0)
            longOptions.insert(option.substr(0, option.find_first_of("=[ ", 2)));
        else if (option.size() >= 2)
            letters.insert(option[1]);
    }
};

// The first column of the README's option table.
Named readmeOptions(std::vector<std::string>* longCells = nullptr)
{
    Named named;
    for (const std::string& line : readmeTableRows("| Option | Effect |")) {
        // A row starts with a bar, a blank and a backquote, so the option begins at index 3 and
        // runs to the next backquote.
        std::string cell = line.substr(3, line.find('`', 3) - 3);
        named.add(cell);
        // The complete cell, with its list of values, is kept for the caller that wants to try
        // each of them.
        if (longCells && cell.rfind("--", 0) == 0)
            longCells->push_back(cell);
    }
    return named;
}

// The tags of the manual page's OPTIONS section: ".B \-s", ".BR \-l [...]",
// ".BI \-m name", ".BR \-\-messages= ...".
Named manualOptions()
{
    Named named;
    std::vector<std::string> lines = linesOf(sourceFile("docs/as6x09.1"));
    bool inSection = false;
    // The loop ends one line early because the tag is read from the line after .TP.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // Each .SH line decides again whether the section is the wanted one, so tags in the
        // sections before and after OPTIONS are skipped.
        if (lines[i].rfind(".SH", 0) == 0)
            inSection = lines[i] == ".SH OPTIONS";
        if (!inSection || lines[i] != ".TP")
            continue;
        std::string tag = lines[i + 1];
        // The page writes a dash as a backslash and a '-', and the first such pair marks the start
        // of the option. A tag without it names no option.
        std::size_t dash = tag.find("\\-");
        if (dash == std::string::npos)
            continue;
        std::string option;
        // Backslashes are dropped and a blank or quote ends the option: "\-\-messages= ..."
        // becomes "--messages=", which add then shortens to "--messages".
        for (std::size_t k = dash; k < tag.size() && tag[k] != ' ' && tag[k] != '"'; ++k)
            if (tag[k] != '\\')
                option += tag[k];
        named.add(option);
    }
    return named;
}

TEST(Usage, HelpReadmeAndManualPageNameTheSameOptions)
{
    // The usage text names the option letters at the start of its lines and
    // after a gap of blanks.
    Result r = run({"--messages=en", "--help"});
    Named usage;
    std::vector<std::string> lines = linesOf(r.out);
    // An assertion, because the loop below relies on the first line being the general usage line
    // and on the rest describing options.
    ASSERT_EQ(lines.size(), 17u);
    // Starts at 1 to leave out the line with the program's name, whose "[-opts]" is not an option.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A dash counts if it is the second character of the line or follows two blanks, so
        // hyphens inside words are passed over. The test for at >= 2 keeps the start of the
        // comparison from going below zero.
        for (std::size_t at = line.find('-'); at != std::string::npos; at = line.find('-', at + 1))
            if (at == 1 || (at >= 2 && line.compare(at - 2, 2, "  ") == 0))
                usage.add(line.substr(at, 2));
    }
    Named readme = readmeOptions();
    Named manual = manualOptions();
    // The fixed number guards against an agreement that means nothing, for example if all three
    // readers found no option. It has to change together with the set of option letters.
    EXPECT_EQ(usage.letters.size(), 19u);
    EXPECT_EQ(readme.letters, usage.letters);
    EXPECT_EQ(manual.letters, usage.letters);
    // The usage text does not cover the words beginning with "--"; the two
    // documents name the same ones.
    EXPECT_EQ(manual.longOptions, readme.longOptions);
    EXPECT_EQ(readme.longOptions.size(), 4u);
}

TEST(Usage, EveryLongOptionOfTheReadmeIsAccepted)
{
    // `--messages=sjis\|utf-8\|en`: every value shown is accepted.
    std::vector<std::string> cells;
    readmeOptions(&cells);
    // With no cells the loop below would check nothing and still pass.
    ASSERT_FALSE(cells.empty());
    for (const std::string& cell : cells) {
        std::size_t equals = cell.find('=');
        std::vector<std::string> words;
        if (equals == std::string::npos) {
            words.push_back(cell);
        } else {
            std::string values = cell.substr(equals + 1);
            for (std::size_t start = 0;;) {
                // The values are separated by a backslash and a bar, since a bare bar would end
                // the cell in a Markdown table.
                std::size_t bar = values.find("\\|", start);
                // For the last value no separator is found. The length is then far larger than the
                // rest of the text, and substr takes it up to the end.
                words.push_back(cell.substr(0, equals + 1) + values.substr(start, bar - start));
                if (bar == std::string::npos)
                    break;
                // Steps over both characters of the separator.
                start = bar + 2;
            }
        }
        for (const std::string& word : words) {
            SCOPED_TRACE(word);
            // An unknown option or value would stop the run with status 1.
            EXPECT_EQ(run({word, "p.asm"}, {{"p.asm", " NOP\n"}}).status, 0);
        }
    }
}

// ---- derived names -------------------------------------------------------------

TEST(DerivedNames, ReplaceExtension)
{
    // Only a dot after the last '/', '\' or ':' starts an extension. "src.old/prog" therefore
    // gains ".o" at its end, while "a.b.c" loses just ".c". A name that is all extension, such as
    // ".asm", leaves nothing before the new one.
    struct Case {
        const char* path;
        const char* ext;
        const char* expected;
    } cases[] = {
        {"prog.asm", "o", "prog.o"},
        {"src.old/prog", "o", "src.old/prog.o"},
        {"a.b.c", "o", "a.b.o"},
        {"prog.", "o", "prog.o"},
        {"prog", "s", "prog.s"},
        {"prog.asm", "oa", "prog.oa"},
        {"prog.asm", "err", "prog.err"},
        {"dir.d\\prog", "o", "dir.d\\prog.o"},
        {"a:prog", "o", "a:prog.o"},
        {"c.d:e.f", "o", "c.d:e.o"},
        {".asm", "o", ".o"},
        {"x/.profile", "o", "x/.o"},
        {"x/", "o", "x/.o"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaceExtension(c.path, c.ext), c.expected) << c.path;
}

TEST(DerivedNames, FileNamePart)
{
    // These compare characters as C strings. A plain equality check would compare pointers.
    EXPECT_STREQ(fileNamePart("prog.asm"), "prog.asm");
    EXPECT_STREQ(fileNamePart("a/b\\c:d.e"), "d.e");
    EXPECT_STREQ(fileNamePart("a/b/"), "");
}

TEST(DerivedNames, ModuleName)
{
    std::string a29(29, 'a');
    std::string hiragana = "\x82\xA0"; // one double-byte character
    std::string h14, h15, h29;
    // Builds strings of 14, 15 and 29 double-byte characters, which are 28, 30 and 58 bytes long,
    // to lie on both sides of the limit of 29.
    for (int i = 0; i < 29; ++i) {
        if (i < 14)
            h14 += hiragana;
        if (i < 15)
            h15 += hiragana;
        h29 += hiragana;
    }
    // Two limits are at work: 29 characters are examined, and at most 29 bytes are kept without
    // splitting a double-byte character. "a" with 15 such characters is 31 bytes and is cut to 1 +
    // 28 = 29. Without the "a" an even count results, so 28 bytes remain. Unlike in fileNamePart,
    // '\' and ':' do not end a directory here.
    struct Case {
        std::string source;
        std::string expected;
    } cases[] = {
        {"prog.asm", "prog"},
        {"../src/prog.asm", "prog"},
        {"C:\\SRC\\PROG.ASM", "C:\\SRC\\PROG"},
        {"prog", "prog"},
        {".asm", ""},
        {"a.b.c", "a.b"},
        {"dir.x/prog", "prog"}, // a '.' before the last '/' does not count
        {"a/b.c/d", "d"},
        {"lib/", ""},
        {a29 + "bcd", a29},   // 29 characters examined
        {a29 + "b.asm", a29}, // the '.' lies beyond them
        {std::string(28, 'a') + ".asm", std::string(28, 'a')},
        {"\x81/x", "\x81/x"}, // the byte after a lead byte is not examined
        {"\x81.x", "\x81.x"},
        {"\x81\x40/y", "y"},
        {hiragana + ".asm", hiragana},
        {"a" + h15, "a" + h14}, // 31 bytes: cut to 29 whole characters
        {h14 + "abc", h14 + "a"},
        {h29 + "zz", h14}, // 29 characters of 2 bytes: cut to 28 bytes
    };
    // The names contain bytes that are no readable text by themselves, so they are compared in
    // hex.
    for (const Case& c : cases)
        EXPECT_EQ(hex(deriveModuleName(c.source.c_str())), hex(c.expected)) << c.source;
}

TEST(DerivedNames, ObjectAndErrorFileNames)
{
    // A name given once survives a later format option without one, so "-oout.bin", "-f" writes
    // S-records to out.bin. The limit of 127 characters applies to the source name and not to the
    // name derived from it.
    struct Case {
        std::vector<std::string> words;
        std::string source;
        std::string created;
    } cases[] = {
        {{"-o"}, "prog.asm", "prog.o"},
        {{"-O"}, "prog.asm", "prog.o"},
        {{"-f"}, "prog.asm", "prog.s"},
        {{"-a"}, "prog.asm", "prog.oa"},
        {{"-oout.bin", "-f"}, "prog.asm", "out.bin"}, // the name stays, the format is the last one's
        {{"-fx.s", "-a"}, "prog.asm", "x.s"},
        {{"-o=x.bin"}, "prog.asm", "x.bin"},
        {{"-o"}, "src.old/prog", "src.old/prog.o"},
        {{"-o"}, "a.b.c", "a.b.o"},
        {{"-o"}, "prog.", "prog.o"},
        {{"-f"}, "dir.d\\prog", "dir.d\\prog.s"},
        {{"-o"}, std::string(127, 'p'), std::string(127, 'p') + ".o"}, // 129 characters
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = c.words;
        words.push_back(c.source);
        Result r = run(words, {{c.source, " NOP\n"}});
        SCOPED_TRACE(c.created);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.created, std::vector<std::string>{c.created});
    }
}

TEST(DerivedNames, OnlyTheFirstSourceNameCounts)
{
    // Both sources are given, but a single object appears and it is named after the first.
    Result two = run({"first.asm", "second.x", "-f"}, {{"first.asm", " NOP\n"}, {"second.x", " RTS\n"}});
    EXPECT_EQ(two.created, std::vector<std::string>{"first.s"});
}

TEST(DerivedNames, ErrorFile)
{
    Result derived = run({"-e", "prog.asm"}, {{"prog.asm", " NOP;\n"}});
    EXPECT_EQ(derived.status, 1);
    EXPECT_EQ(derived.file("prog.err"), errorLine("prog.asm", 1, Message::ExtraCharacters));

    Result named = run({"-e=errs.txt", "prog.asm"}, {{"prog.asm", " NOP;\n"}});
    EXPECT_EQ(named.file("errs.txt"), errorLine("prog.asm", 1, Message::ExtraCharacters));

    Result later = run({"-eerrs.txt", "-e", "prog.asm"}, {{"prog.asm", " NOP;\n"}});
    // The second -e carries no name and so cancels the first one's: the file goes back to the
    // derived name.
    EXPECT_EQ(later.created, std::vector<std::string>{"prog.err"});
}

TEST(DerivedNames, ModuleNameFromOptionOrFirstSource)
{
    // FCC $modnam writes the module name as bytes.
    std::string source = " FCC $modnam\n";
    // The object consists of nothing but the name, so its content can be compared directly.
    EXPECT_EQ(objectOf(source), "test");
    Result r = run({"-o", "../dir/My.Prog.asm"}, {{"../dir/My.Prog.asm", source}});
    // The file name keeps the directory and the module name drops it. Both lose only the last
    // extension, so the dot inside My.Prog stays.
    EXPECT_EQ(r.file("../dir/My.Prog.o"), "My.Prog");
    EXPECT_EQ(objectOf(source, {"-mNAME"}), "NAME");
    EXPECT_EQ(objectOf(source, {"-m=NAME"}), "NAME");
    EXPECT_EQ(objectOf(source, {"-MNAME"}), "NAME");
    EXPECT_EQ(objectOf(source, {"-m"}), "test"); // empty: derived
    // A name from the option is held to the same 29 bytes as a derived one.
    EXPECT_EQ(objectOf(source, {"-m" + std::string(35, 'M')}), std::string(29, 'M'));
    EXPECT_EQ(objectOf(source, {"-mABC", "-mXY"}), "XY");
}

// ---- option letters and their effects ----------------------------------------

TEST(Options, LettersAreCaseInsensitive)
{
    // Each pair gives the same result with the lower- and the upper-case letter.
    const std::string source = "loop NOP\n FDB LOOP\n CLRW\n";
    const char* letters[] = {"s", "v", "u", "n", "q", "r", "y", "l", "k", "e"};
    for (const char* l : letters) {
        std::string lower = std::string("-") + l;
        std::string upper = std::string("-") + static_cast<char>(std::toupper(*l));
        Result a = assemble(source, {lower});
        Result b = assemble(source, {upper});
        SCOPED_TRACE(lower);
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.out, b.out);
        EXPECT_EQ(a.err, b.err);
        // The contents of the files are compared as well, which covers options such as -k that
        // change the object.
        EXPECT_EQ(a.files, b.files);
    }
}

TEST(Options, Cpu6809ReportsThe6309OnlyInstructions)
{
    Result r = assemble(" CLRW\n NOP\n", {"-8"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, Message::Only6309Instruction));
    // The report does not hold the instruction back: its two bytes are emitted, and the NOP
    // follows them.
    EXPECT_EQ(hex(r.file("test.o")), "10 5F 12");
    EXPECT_EQ(assemble(" CLRW\n NOP\n").status, 0);
}

TEST(Options, SymbolTableGoesToTheListingStream)
{
    const std::string table = "           LOOP    1 0000 \r\n";
    Result r = assemble("LOOP NOP\n", {"-s"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, table);
    Result toFile = assemble("LOOP NOP\n", {"-s", "-lx.lst"});
    // With a listing file named, the table moves there and the standard output stays empty.
    EXPECT_EQ(toFile.out, "");
    EXPECT_NE(toFile.file("x.lst").find(table), std::string::npos);
    EXPECT_EQ(assemble("LOOP NOP\n").out, "");
}

TEST(Options, VerboseAnnouncesPassesAndFiles)
{
    Result r = run({"-v", "a.asm", "b.asm"}, {{"a.asm", " NOP\n"}, {"b.asm", "X NOP\n"}});
    EXPECT_EQ(r.status, 0);
    // Both sources are read in each pass as one program, so the byte count and the label count
    // cover the two together.
    EXPECT_EQ(r.err, Banner + "<pass 1>\r\n[a.asm]\r\n[b.asm]\r\n<pass 2>\r\n[a.asm]\r\n[b.asm]\r\n" +
                         totals("$0002(2)", 0) + "    Total labels 1\r\n");
}

TEST(Options, VerboseShowsTheOptimisationAndPrePasses)
{
    // One long branch that pass 1.5 shortens: pass 1.5 runs again and finds nothing more.
    Result y = assemble(" LBRA L\nL NOP\n", {"-v", "-y"});
    EXPECT_EQ(y.status, 0);
    // The long branch of three bytes becomes a short one of two, which with the NOP gives three
    // bytes in all. A pass 1.5 that changes something is followed by another, and the one that
    // changes nothing is the last.
    EXPECT_EQ(y.err, Banner +
                         "<pass 1>\r\n[test.asm]\r\n<pass 1.5>\r\n[test.asm]\r\n<pass 1.5>\r\n[test.asm]\r\n"
                         "<pass 2>\r\n[test.asm]\r\n" +
                         totals("$0003(3)", 0) + "    Total labels 1\r\n    Total Optimized Branch 1\r\n");
    // L lies right behind the branch, so the short offset is 0.
    EXPECT_EQ(hex(y.file("test.o")), "20 00 12");

    Result once = assemble(" NOP\n", {"-vy"});
    EXPECT_EQ(once.err, Banner + "<pass 1>\r\n[test.asm]\r\n<pass 1.5>\r\n[test.asm]\r\n<pass 2>\r\n[test.asm]\r\n" +
                            totals("$0001(1)", 0) + "    Total labels 0\r\n    Total Optimized Branch 0\r\n");

    // -a inserts the pass announced as -2, between pass 1 and pass 2.
    Result a = assemble(" NOP\n", {"-v", "-a"});
    EXPECT_EQ(a.err, Banner + "<pass 1>\r\n[test.asm]\r\n<pass -2>\r\n[test.asm]\r\n<pass 2>\r\n[test.asm]\r\n" +
                         totals("$0001(1)", 0) + "    Total labels 0\r\n");

    Result both = assemble(" NOP\n", {"-y", "-a", "-v"});
    // With both options pass 1.5 comes before pass -2.
    EXPECT_NE(
        both.err.find("<pass 1>\r\n[test.asm]\r\n<pass 1.5>\r\n[test.asm]\r\n<pass -2>\r\n[test.asm]\r\n<pass 2>\r\n"),
        std::string::npos);

    Result quiet = assemble(" NOP\n", {"-y"});
    // The number of shortened branches is shown for -y even without -v, but the label count and
    // the pass lines are not.
    EXPECT_EQ(quiet.err, Banner + totals("$0001(1)", 0) + "    Total Optimized Branch 0\r\n");
}

TEST(Options, LabelCaseFolding)
{
    const std::string source = "loop NOP\n FDB LOOP\n";
    // The switches act from left to right and the last one decides, also within one word: "-un"
    // ends with folding on and "-9u" with it off.
    struct Case {
        std::vector<std::string> options;
        bool caseSensitive;
    } cases[] = {
        {{}, false},          {{"-u"}, true},   {{"-n"}, false},       {{"-u", "-n"}, false},
        {{"-n", "-u"}, true}, {{"-un"}, false}, {{"-u", "-9"}, false}, // -9 turns folding on again
        {{"-9", "-u"}, true}, {{"-9u"}, true},
    };
    for (const Case& c : cases) {
        Result r = assemble(source, c.options);
        SCOPED_TRACE(c.options.empty() ? "none" : c.options[0]);
        if (c.caseSensitive) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.errorLines(), errorLine("test.asm", 2, sjis(Message::UndefinedLabel) + std::string("(LOOP)")));
        } else {
            EXPECT_EQ(r.status, 0);
            // The NOP, then the address of loop, which is 0000.
            EXPECT_EQ(hex(r.file("test.o")), "12 00 00");
        }
    }
}

TEST(Options, Os9ModeKeepsTheCodeWhereItIsAtOrg)
{
    // S1 record: length, address, data, checksum.
    EXPECT_EQ(assemble(" ORG $100\n NOP\n", {"-f"}).file("test.s"), "S104010012E8\r\nS903FFFFFE\r\n");
    EXPECT_EQ(assemble(" ORG $100\n NOP\n", {"-f", "-9"}).file("test.s"), "S104000012E9\r\nS903FFFFFE\r\n");
    // -u after -9 keeps OS-9 mode.
    EXPECT_EQ(assemble(" ORG $100\n NOP\n", {"-f", "-9", "-u"}).file("test.s"), "S104000012E9\r\nS903FFFFFE\r\n");
}

TEST(Options, AddressGapsWithSRecords)
{
    // The four reserved bytes are written as zeros from address 0000. With -q they are left out
    // and the record starts at 0004. Both sums happen to be 1A, so the checksum is E5 in each.
    EXPECT_EQ(assemble(" RMB 4\n NOP\n", {"-f"}).file("test.s"), "S10800000000000012E5\r\nS903FFFFFE\r\n");
    EXPECT_EQ(assemble(" RMB 4\n NOP\n", {"-f", "-q"}).file("test.s"), "S104000412E5\r\nS903FFFFFE\r\n");
}

TEST(Options, DeferredReservedZerosInTheFbasicFrame)
{
    const std::string source = " NOP\n RMB 100\n END\n";
    // The length in the header is 0001: the trailing reservation is neither written nor counted.
    // Without -r it is 0065, which is the NOP and 100 zeros.
    EXPECT_EQ(hex(objectOf(source, {"-k", "-r"})), "00 00 01 00 00 12 FF 00 00 00 00 1A");
    std::string full = "00 00 65 00 00 12";
    for (int i = 0; i < 100; ++i)
        full += " 00";
    full += " FF 00 00 00 00 1A";
    EXPECT_EQ(hex(objectOf(source, {"-k"})), full);
    // -r alone changes nothing.
    EXPECT_EQ(objectOf(source, {"-r"}), bytes("12") + std::string(100, '\0'));
}

TEST(Options, ListingDestination)
{
    const std::string line = "1    0000 12" + std::string(12, ' ') + " NOP\r\n\r\n    Total Errors 0\r\n";
    struct Case {
        std::vector<std::string> options;
        std::string file; // empty: the standard output
    } cases[] = {
        {{"-l"}, ""},
        {{"-lout.lst"}, "out.lst"},
        {{"-l=out.lst"}, "out.lst"},
        {{"-l="}, ""},
        {{"-l==x"}, "=x"},         // only one '=' is skipped
        {{"-lout.lst", "-l"}, ""}, // a later -l without a name: the standard output
        {{"-l", "-lout.lst"}, "out.lst"},
        {{"-ls"}, "s"}, // -l takes the rest of the word
        {{"-8lx"}, "x"},
    };
    for (const Case& c : cases) {
        Result r = assemble(" NOP\n", c.options);
        SCOPED_TRACE(c.options[0]);
        EXPECT_EQ(r.status, 0);
        if (c.file.empty()) {
            EXPECT_EQ(r.out, line);
            // The standard output is not a created file, so only the object is listed.
            EXPECT_EQ(r.created, std::vector<std::string>{"test.o"});
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.file(c.file), line);
            // The order matters: the listing file is opened before the object.
            EXPECT_EQ(r.created, (std::vector<std::string>{c.file, "test.o"}));
        }
    }
}

TEST(Options, FlagsCombineAndArgumentLettersEndTheWord)
{
    // -sv8: symbol table, verbose and 6809 mode in one word.
    Result r = assemble("L CLRW\n", {"-sv8"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "              L    1 0000 \r\n");
    EXPECT_NE(r.err.find("<pass 1>"), std::string::npos);
    EXPECT_NE(r.err.find(errorLine("test.asm", 1, Message::Only6309Instruction)), std::string::npos);

    // -s=v is -sv.
    Result eq = assemble("L NOP\n", {"-s=v"});
    EXPECT_EQ(eq.out, "              L    1 0000 \r\n");
    EXPECT_NE(eq.err.find("<pass 2>"), std::string::npos);

    // -o8: the object file is named 8, and 6809 mode stays off.
    Result o8 = run({"-o8", "test.asm"}, {{"test.asm", " CLRW\n"}});
    // CLRW would be an error in 6809 mode, so status 0 proves that the 8 was taken as a name.
    EXPECT_EQ(o8.status, 0);
    EXPECT_EQ(hex(o8.file("8")), "10 5F");

    // -8o: 6809 mode, then -o with no name.
    Result o = run({"-8o", "test.asm"}, {{"test.asm", " CLRW\n"}});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(hex(o.file("test.o")), "10 5F");

    // -ko: the rest of the word is -k's argument, not another option.
    Result k = run({"-ko", "test.asm"}, {{"test.asm", " NOP\n"}});
    // -k selects no object format. Had the o been read as an option, test.o would have been
    // created.
    EXPECT_TRUE(k.created.empty());

    // -d ends the word in the option parser: -dX8 is no 6809 mode.
    EXPECT_EQ(assemble(" CLRW\n", {"-dX8"}).status, 0);
    // -m takes the rest: -m8 is a module name.
    EXPECT_EQ(objectOf(" CLRW\n FCC $modnam\n", {"-m8"}), bytes("10 5F 38"));
}

TEST(Options, FbasicStartAndEnterAddresses)
{
    // Header 00, length, load address; then the object; trailer FF 0000, entry address, 1A.
    struct Case {
        // The numbers are hexadecimal and reading stops at the first character that is no such
        // digit: "2g5" gives 2. Only the low 16 bits are kept, so 12345 becomes 2345. An entry
        // address that is missing or 0 takes the load address.
        std::string option;
        std::string load;
        std::string entry;
    } cases[] = {
        {"-k", "00 00", "00 00"},
        {"-k100,200", "01 00", "02 00"},
        {"-K100,200", "01 00", "02 00"},
        {"-k=100,200", "01 00", "02 00"},
        {"-k0,0", "00 00", "00 00"}, // 0 is unset: load becomes 0, entry the load
                                     // address
        {"-k100", "01 00", "01 00"},
        {"-k100,0", "01 00", "01 00"},
        {"-k,200", "00 00", "02 00"},
        {"-kabCD", "AB CD", "AB CD"},
        {"-k12345", "23 45", "23 45"},    // modulo 65536
        {"-k100x,200", "01 00", "01 00"}, // no ',' right after the digits: no entry address
        {"-k100,2g5", "01 00", "00 02"},
        {"-kFFFF,1", "FF FF", "00 01"}, // FFFF is an address like any other
        {"-k1,FFFF", "00 01", "FF FF"},
        {"-kz", "00 00", "00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // The program is a single NOP, so the length is 0001 in each case and only the two
        // addresses vary.
        EXPECT_EQ(hex(objectOf(" NOP\n", {c.option})), "00 00 01 " + c.load + " 12 FF 00 00 " + c.entry + " 1A");
    }
}

TEST(Options, FbasicWithoutObjectFormatWritesNothing)
{
    Result r = run({"-k100", "test.asm"}, {{"test.asm", " NOP\n"}});
    EXPECT_EQ(r.status, 0);
    // -k describes the frame but does not ask for an object. The source is still assembled and
    // counted.
    EXPECT_TRUE(r.created.empty());
    EXPECT_EQ(r.err, Banner + totals("$0001(1)", 0));
}

TEST(Options, IncludeDirectory)
{
    // $INC in the path is replaced by the directory given with -i. With an empty -i, or with none
    // at all, it stands for ".".
    Result lib = assemble(" INCLUDE $INC/x.asm\n", {"-ilib"}, {{"lib/x.asm", " NOP\n"}});
    EXPECT_EQ(lib.status, 0);
    EXPECT_EQ(hex(lib.file("test.o")), "12");
    Result dot = assemble(" INCLUDE $INC/x.asm\n", {"-i"}, {{"./x.asm", " RTS\n"}});
    EXPECT_EQ(hex(dot.file("test.o")), "39");
    Result fallback = assemble(" INCLUDE $INC/x.asm\n", {}, {{"./x.asm", " RTS\n"}});
    EXPECT_EQ(hex(fallback.file("test.o")), "39");
}

// ---- -d definitions ------------------------------------------------------------

// ---- output files and exit status --------------------------------------------

TEST(OutputFiles, OpenedJustBeforePass2ListingFirst)
{
    Result r = run({"-f", "-lp.lst", "-e", "p.asm"}, {{"p.asm", " NOP;\n"}});
    EXPECT_EQ(r.status, 1);
    // The error file is last because it is created at the first report of pass 2, when the listing
    // and the object are already open.
    EXPECT_EQ(r.created, (std::vector<std::string>{"p.lst", "p.s", "p.err"}));
}

TEST(OutputFiles, NoneCreatedWhenAnEarlierPassStops)
{
    Result r = run({"-o", "-lx.lst", "-e", "a.asm", "missing.asm"}, {{"a.asm", " NOP;\n"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.created.empty());
    // The missing second source stops pass 1, so the error in a.asm, which would be shown in pass
    // 2, does not appear at all.
    EXPECT_EQ(r.err, Banner + printed(Message::CannotOpen, "as6x09", "missing.asm"));
}

TEST(OutputFiles, ListingFileOnlyWhenTheLevelIsOnAfterTheEarlierPasses)
{
    // OPT -l leaves the level at 0 for pass 2: no listing file at all.
    Result off = run({"-lx.lst", "-o", "test.asm"}, {{"test.asm", " OPT -l\n NOP\n"}});
    EXPECT_EQ(off.created, std::vector<std::string>{"test.o"});
    // Two OPT -l leave it at -1: not zero, so the file is created, and stays empty.
    Result negative = run({"-lx.lst", "-o", "test.asm"}, {{"test.asm", " OPT -l\n OPT -l\n NOP\n"}});
    EXPECT_EQ(negative.created, (std::vector<std::string>{"x.lst", "test.o"}));
    EXPECT_EQ(negative.file("x.lst"), "");
    // -s opens it whatever the level.
    Result sym = run({"-lx.lst", "-s", "test.asm"}, {{"test.asm", " OPT -l\n NOP\n"}});
    // No -o was given, so the listing file is the only one. The program defines no label, which
    // leaves the symbol table empty.
    EXPECT_EQ(sym.created, std::vector<std::string>{"x.lst"});
    EXPECT_EQ(sym.file("x.lst"), "");
}

TEST(OutputFiles, UnwritableObjectOrListingIsFatal)
{
    {
        MemoryHost host;
        host.files["test.asm"] = " NOP\n";
        host.unwritable.insert("test.o");
        EXPECT_EQ(runWith(host, {"-o", "test.asm"}), 1);
        EXPECT_EQ(host.err, Banner + printed(Message::CannotOpen, "as6x09", "test.o"));
        EXPECT_TRUE(host.created.empty());
    }
    {
        MemoryHost host;
        host.files["test.asm"] = " NOP\n";
        host.unwritable.insert("x.lst");
        EXPECT_EQ(runWith(host, {"-o", "-lx.lst", "test.asm"}), 1);
        EXPECT_EQ(host.err, Banner + printed(Message::CannotOpen, "as6x09", "x.lst"));
        EXPECT_TRUE(host.created.empty()); // the listing is opened before the object
    }
    {
        MemoryHost host;
        host.files["test.asm"] = " NOP\n";
        // A directory under the wanted name counts as a file that cannot be opened and gives the
        // same message.
        host.directories.insert("out");
        EXPECT_EQ(runWith(host, {"-oout", "test.asm"}), 1);
        EXPECT_EQ(host.err, Banner + printed(Message::CannotOpen, "as6x09", "out"));
    }
}

TEST(ExitStatus, ZeroOnlyWhenPass2CountsNoError)
{
    // The status follows the errors counted in pass 2 alone. An empty source is a valid program
    // and ends with 0.
    struct Case {
        const char* source;
        int status;
    } cases[] = {
        {" NOP\n", 0},
        {"", 0},
        {" NOP;\n", 1},
        {" NOPE\n", 1},
        {" IFP1\n NOP;\n ENDIF\n", 0}, // an error made only in pass 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(assemble(c.source).status, c.status) << c.source;
}

// Both standard streams on one console: every message appears when it is
// made, after the listing lines written to the standard output before it.
class ConsoleHost : public MemoryHost {
public:
    // Must stay declared before screen_, which is built from it and keeps a reference to it.
    std::string console;
    // Both streams lead to the same screen, so the string records how their writes interleave.
    OutputFile& standardOutput() override { return screen_; }
    OutputFile& standardError() override { return screen_; }

private:
    class Screen : public OutputFile {
    public:
        explicit Screen(std::string& text) : text_(text) {}
        bool write(const char* data, std::size_t size) override
        {
            text_.append(data, size);
            // Reports success for each write, so this host cannot cause a write failure by itself.
            return true;
        }
        bool close() override { return true; }

    private:
        // Not owned: the string belongs to the host, which has to outlive the screen. A copied
        // host would go on writing to the string of the one it was copied from.
        std::string& text_;
    };
    Screen screen_{console};
};

TEST(OutputFiles, MessagesAndListingOnOneConsoleComeInTheOrderMade)
{
    ConsoleHost host;
    host.files["test.asm"] = " NOP\n NOP;\n";
    EXPECT_EQ(runWith(host, {"-l", "-v", "test.asm"}), 1);
    const std::string message = sjis(Message::ExtraCharacters);
    // For the faulty statement the star line comes first, then the message on the standard error,
    // then the statement's own listing line. The label count appears twice because the listing and
    // the standard error each end with one under -v.
    EXPECT_EQ(host.console, Banner + "<pass 1>\r\n[test.asm]\r\n<pass 2>\r\n[test.asm]\r\n" +
                                "1    0000 12             NOP\r\n" + stars(Message::ExtraCharacters) +
                                "test.asm     2 : " + message + "\r\n" + "2    0001 12             NOP;\r\n" +
                                "\r\n    Total Errors 1\r\n    Total labels 0\r\n" + totals("$0002(2)", 1) +
                                "    Total labels 0\r\n");
}

TEST(ExitStatus, NoOptionsRunsBothPassesAndWritesNothing)
{
    Result r = run({"prog.asm"}, {{"prog.asm", " NOP\n RTS\n"}});
    EXPECT_EQ(r.status, 0);
    // Without an output option the run is only a check: the two bytes are counted, but no file is
    // created.
    EXPECT_TRUE(r.created.empty());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, Banner + totals("$0002(2)", 0));
}

} // namespace
} // namespace as6x09::test
