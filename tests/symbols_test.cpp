// The label table: its printout, scopes across source files, the kinds and
// the multiple-definition rule, placeholders, names and case folding, the -d
// definitions and the way forward references move from pass to pass.
#include "support/expected.hpp"
#include "support/memory_host.hpp"
#include "support/symbol_printout.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace as6x09::test {
namespace {

using Rows = std::vector<SymbolRow>;

// One row as the printout writes it, without what follows it.
std::string row(const char* name, int line, unsigned value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%15s %4d %04x", name, line, value);
    return text;
}

std::string reports(int line, const std::vector<std::string>& messages, const std::string& file = "test.asm")
{
    std::string out;
    for (const std::string& m : messages)
        out += errorLine(file, line, m);
    return out;
}

std::string duplicate(const std::string& name) { return withName(Message::DuplicateLabel, name); }

std::string undefined(const std::string& name) { return withName(Message::UndefinedLabel, name); }

TEST(SymbolPrintout, RowsOfThree)
{
    EXPECT_EQ(assemble("A EQU 1\n", {"-s"}).out, row("A", 1, 1) + " \r\n");
    EXPECT_EQ(assemble("A EQU 1\nB EQU $BEEF\n", {"-s"}).out, row("A", 1, 1) + " " + row("B", 2, 0xBEEF) + " \r\n");
    EXPECT_EQ(assemble("A EQU 1\nB EQU 2\nC EQU 3\n", {"-s"}).out,
              row("A", 1, 1) + " " + row("B", 2, 2) + " " + row("C", 3, 3) + "\r\n");
    EXPECT_EQ(assemble("A EQU 1\nB EQU 2\nC EQU 3\nD EQU 4\n", {"-s"}).out,
              row("A", 1, 1) + " " + row("B", 2, 2) + " " + row("C", 3, 3) + "\r\n" + row("D", 4, 4) + " \r\n");
    // An empty table writes nothing at all.
    EXPECT_EQ(assemble(" NOP\n", {"-s"}).out, "");
    // Names longer than the column are written whole.
    EXPECT_EQ(assemble("ABCDEFGHIJKLMNOPQRSTU EQU $ffff\n", {"-s"}).out, "ABCDEFGHIJKLMNOPQRSTU    1 ffff \r\n");
    // Without -s nothing is printed.
    EXPECT_EQ(assemble("A EQU 1\n").out, "");
}

TEST(SymbolPrintout, LeadingLineFeedOnlyWithAListing)
{
    const std::string totals = "\r\n    Total Errors 0\r\n";
    Result toFile = assemble("X EQU 1\n", {"-s", "-llist.lst"});
    EXPECT_EQ(toFile.out, "");
    const std::string& listing = toFile.file("list.lst");
    std::string tail = "X EQU 1\r\n\r\n" + row("X", 1, 1) + " \r\n" + totals;
    ASSERT_GE(listing.size(), tail.size());
    EXPECT_EQ(listing.substr(listing.size() - tail.size()), tail);

    Result toOutput = assemble("X EQU 1\n", {"-s", "-l"});
    ASSERT_GE(toOutput.out.size(), tail.size());
    EXPECT_EQ(toOutput.out.substr(toOutput.out.size() - tail.size()), tail);

    // The empty table writes only the line feed.
    Result empty = assemble(" NOP\n", {"-s", "-l"});
    std::string emptyTail = " NOP\r\n\r\n" + totals;
    ASSERT_GE(empty.out.size(), emptyTail.size());
    EXPECT_EQ(empty.out.substr(empty.out.size() - emptyTail.size()), emptyTail);
}

TEST(SymbolPrintout, TotalLabelsUnderVerbose)
{
    // D1 from -d, A, the placeholder U and N (defined twice, one record); the
    // nameless -d makes nothing.
    const std::string source = "A EQU 1\n FDB U\nN SET 1\nN SET 2\n";
    Result r = assemble(source, {"-v", "-dD1", "-d=5"});
    EXPECT_NE(r.err.find("    Total Errors 1\r\n    Total labels 4\r\n"), std::string::npos) << r.err;

    EXPECT_EQ(assemble(source).err.find("Total labels"), std::string::npos);

    Result listed = assemble(source, {"-v", "-dD1", "-llist.lst"});
    const std::string& listing = listed.file("list.lst");
    std::string tail = "\r\n    Total Errors 1\r\n    Total labels 4\r\n";
    ASSERT_GE(listing.size(), tail.size());
    EXPECT_EQ(listing.substr(listing.size() - tail.size()), tail);
}

TEST(SymbolPrintout, AscendingByteOrderOfNames)
{
    Result r =
        assemble("_X EQU 1\na EQU 2\nZZ EQU 3\nAB EQU 4\nA EQU 5\n.D EQU 6\nA1 EQU 7\nA$ EQU 8\nA@ EQU 9\nA. EQU 10\n",
                 {"-s", "-u"});
    std::vector<std::string> names;
    for (const SymbolRow& s : symbolRows(r.out))
        names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{".D", "A", "A$", "A.", "A1", "A@", "AB", "ZZ", "_X", "a"}));
    EXPECT_EQ(r.errorLines(), "");
}

TEST(SymbolScope, LabelsWithoutColonArePrivateToTheirFile)
{
    struct ScopeCase {
        std::vector<std::pair<std::string, std::string>> files;
        std::string object;
        std::string errors;
        Rows rows;
    };
    std::vector<ScopeCase> cases = {
        // two private labels of one name, each seen from its own file
        {{{"a.asm", "X EQU 1\n FDB X\n"}, {"b.asm", "X EQU 2\n FDB X\n"}},
         "00 01 00 02",
         "",
         {{"X", 1, 1}, {"X", 3, 2}}},
        // a global label is found by the second file's definition
        {{{"a.asm", "X: EQU 1\n FDB X\n"}, {"b.asm", "X EQU 2\n FDB X\n"}},
         "00 01 00 02",
         errorLine("b.asm", 1, duplicate("X")),
         {{"X", 1, 2}}},
        {{{"a.asm", "X: EQU 5\n"}, {"b.asm", " FDB X\n"}}, "00 05", "", {{"X", 1, 5}}},
        // a private label is not seen from the next file: there it is a
        // placeholder with the address of the statement that referenced it
        {{{"a.asm", "X EQU 5\n NOP\n"}, {"b.asm", " FDB X\n"}},
         "12 00 00",
         errorLine("b.asm", 1, undefined("X")),
         {{"X", 1, 5}, {"X", 32767, 1}}},
        // a global record of a name made after a private one: later files see
        // the global one, the first file still its own
        {{{"a.asm", "X EQU 1\n FDB X\n"}, {"b.asm", "X: EQU 2\n FDB X\n"}, {"c.asm", " FDB X\n"}},
         "00 01 00 02 00 02",
         "",
         {{"X", 1, 1}, {"X", 3, 2}}},
        // three private records
        {{{"a.asm", "X NOP\n"}, {"b.asm", " NOP\nX NOP\n"}, {"c.asm", "X NOP\n"}},
         "12 12 12 12",
         "",
         {{"X", 1, 0}, {"X", 3, 2}, {"X", 4, 3}}},
        // a record of the first file made only in pass 2, after the second
        // file's: it sorts before it all the same
        {{{"a.asm", " IF defined(F)\nX EQU 1\n ENDIF\nF EQU 0\n"}, {"b.asm", "X EQU 2\n FDB X\n"}},
         "00 02",
         "",
         {{"F", 4, 0}, {"X", 2, 1}, {"X", 5, 2}}},
        // a private record that only pass 1 defines comes first in pass 1;
        // in pass 2 the second file's definition still finds its own record
        {{{"a.asm", " IFP1\nX EQU 1\n ENDIF\n"}, {"b.asm", "X EQU 2\n FDB X\n"}},
         "00 02",
         "",
         {{"X", 2, 1}, {"X", 4, 2}}},
        // an include file belongs to the scope of the file that includes it
        {{{"a.asm", "X EQU 7\n INCLUDE inc.asm\n"}, {"b.asm", " INCLUDE inc.asm\n"}, {"inc.asm", " FDB X\n"}},
         "00 07 00 00",
         errorLine("inc.asm", 1, undefined("X")),
         {{"X", 1, 7}, {"X", 32767, 2}}},
    };
    for (const ScopeCase& c : cases) {
        std::vector<std::pair<std::string, std::string>> files = c.files;
        std::map<std::string, std::string> contents;
        std::vector<std::string> words{"-s", "-o"};
        for (const auto& [name, text] : files) {
            contents[name] = text;
            if (name != "inc.asm")
                words.push_back(name);
        }
        Result r = run(words, contents);
        std::string what = files[0].second + "|" + files[1].second;
        EXPECT_EQ(hex(r.file("a.o")), hex(bytes(c.object))) << what;
        EXPECT_EQ(r.errorLines(), c.errors) << what;
        EXPECT_EQ(symbolRows(r.out), c.rows) << what;
    }
}

TEST(SymbolKinds, MultipleDefinitions)
{
    struct KindCase {
        std::string source;
        std::string errors;
        SymbolRow n;
    };
    std::vector<KindCase> cases = {
        {"N NOP\n NOP\nN NOP\n", reports(3, {duplicate("N")}), {"N", 1, 2}},
        {"N SET 1\nN SET 2\n", "", {"N", 1, 2}},
        {"N SET 1\n NOP\nN SET *\n", "", {"N", 1, 1}},
        {"N EQU 1\nN SET 2\n", reports(2, {duplicate("N")}), {"N", 1, 2}},
        {"N SET 1\nN EQU 2\n", reports(2, {duplicate("N")}), {"N", 1, 2}},
        {"N EQU 1\nN EQU 1\n", reports(2, {duplicate("N")}), {"N", 1, 1}},
        {"N SET 1\n NOP\nN NOP\n", reports(3, {duplicate("N")}), {"N", 1, 1}},
        {"N NOP\nN SET 5\n", reports(2, {duplicate("N")}), {"N", 1, 5}},
        // a label alone on its line is an ordinary label, also after SET
        {"N SET 1\n NOP\nN\n", reports(3, {duplicate("N")}), {"N", 1, 1}},
        {" NOP\nN\n", "", {"N", 2, 1}},
        // a line that conditional assembly skips defines nothing
        {" IF 0\nN NOP\n ENDIF\nN NOP\n", "", {"N", 4, 0}},
        // its own EQU has no value of the label to read: undetermined, and
        // each pass adds 1 to what the pass before left (pass 1: the address)
        {" ORG $10\nN EQU N+1\n", reports(2, {sjis(Message::ValueNotConstant)}), {"N", 2, 0x12}},
    };
    for (const KindCase& c : cases) {
        Result r = assemble(c.source, {"-s"});
        EXPECT_EQ(r.errorLines(), c.errors) << c.source;
        EXPECT_EQ(symbolRow(r.out, "N"), c.n) << c.source;
        EXPECT_EQ(symbolRows(r.out).size(), 1u) << c.source;
    }
}

TEST(SymbolPlaceholders, ListedWithLine32767)
{
    struct PlaceholderCase {
        std::string source;
        std::string errors;
        Rows rows;
    };
    std::vector<PlaceholderCase> cases = {
        // the placeholder keeps the address of the statement that made it
        {" ORG $100\n NOP\n LDA U\n", reports(3, {undefined("U")}), {{"U", 32767, 0x101}}},
        // or what EQU wrote through it in pass 1, when it was the last touched
        {"Y EQU U+5\n", reports(1, {undefined("U")}), {{"U", 32767, 5}, {"Y", 1, 5}}},
        {" FDB U,U\n NOP\n FDB U\n",
         reports(1, {undefined("U"), undefined("U")}) + reports(3, {undefined("U")}),
         {{"U", 32767, 0}}},
        // a placeholder turns into the definition, with its line
        {"X EQU Y+1\nY EQU 5\n", "", {{"X", 1, 6}, {"Y", 2, 5}}},
        {" FDB Y\n NOP\nY NOP\n", "", {{"Y", 3, 3}}},
        // only pass 1 makes placeholders: a name first met in pass 2 gets none
        {" IF defined(F)\n FDB NEW\n ENDIF\nF EQU 1\n", reports(2, {undefined("NEW")}), {{"F", 4, 1}}},
    };
    for (const PlaceholderCase& c : cases) {
        Result r = assemble(c.source, {"-s"});
        EXPECT_EQ(r.errorLines(), c.errors) << c.source;
        EXPECT_EQ(symbolRows(r.out), c.rows) << c.source;
    }
}

// A label further down is undetermined in every pass and gives the value of
// the pass before, so instruction sizes never change between passes.
TEST(SymbolPasses, ForwardReferencesTakeThePreviousPassValue)
{
    Result r = assemble(" LDA FWD\nL2 NOP\nFWD EQU $40\n", {"-s"});
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("B6 00 40 12")));
    EXPECT_EQ(symbolRow(r.out, "L2"), (SymbolRow{"L2", 2, 3}));
    EXPECT_EQ(r.errorLines(), "");

    // A chain of forward references moves one link per pass.
    const std::string chain = "A EQU B\nB EQU C\nC EQU 5\n";
    EXPECT_EQ(symbolRows(assemble(chain, {"-s"}).out), (Rows{{"A", 1, 0}, {"B", 2, 5}, {"C", 3, 5}}));
    // -y adds at least one pass 1.5, the fcb text format its pre-pass.
    EXPECT_EQ(symbolRows(assemble(chain, {"-s", "-y"}).out), (Rows{{"A", 1, 5}, {"B", 2, 5}, {"C", 3, 5}}));
    EXPECT_EQ(symbolRows(assemble(chain, {"-s", "-a"}).out), (Rows{{"A", 1, 5}, {"B", 2, 5}, {"C", 3, 5}}));

    // A label of the same line is no forward reference.
    Result same = assemble(" ORG $10\nL LDA L\n", {"-s"});
    EXPECT_EQ(same.errorLines(), "");
    EXPECT_EQ(hex(same.file("test.o")), "96 10");

    // SET needs a determined value.
    Result set = assemble("X SET FWD\nFWD EQU 1\n", {"-s"});
    EXPECT_EQ(set.errorLines(), reports(1, {sjis(Message::ValueNotConstant)}));
}

TEST(SymbolPasses, ManyLabelsFoundAgainInLaterPasses)
{
    // Thousands of names, so that the label index grows several times, met
    // in an order that pass-1-only definitions and a SET label redefined on
    // every other line disturb: every reference still finds its own record.
    const int count = 3000;
    std::string source, object;
    auto word = [&object](int v) { object += {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; };
    for (int k = 0; k < count; ++k) {
        std::string n = std::to_string(k);
        source += "S SET " + n + "\nL" + n + " FDB F" + n + ",L" + n + ",S\n";
        if (k % 500 == 250)
            source += " IFP1\nP" + n + " EQU 1\n ENDIF\n";
        word(3 * k);
        word(6 * k);
        word(k);
    }
    for (int k = 0; k < count; ++k)
        source += "F" + std::to_string(k) + " EQU " + std::to_string(3 * k) + "\n";
    for (const char* extra : {"", "-y"}) {
        std::vector<std::string> words{"-o"};
        if (*extra)
            words.push_back(extra);
        Result r = assemble(source, words);
        EXPECT_EQ(r.errorLines(), "") << extra;
        EXPECT_EQ(r.status, 0) << extra;
        EXPECT_EQ(hex(r.file("test.o")), hex(object)) << extra;
    }
}

TEST(SymbolNames, TwentyOneCharactersCount)
{
    Result same = assemble("ABCDEFGHIJKLMNOPQRSTUVWXYZ EQU 1\n FDB ABCDEFGHIJKLMNOPQRSTU999\n", {"-s"});
    EXPECT_EQ(hex(same.file("test.o")), "00 01");
    EXPECT_EQ(same.errorLines(), "");
    EXPECT_EQ(symbolRows(same.out), (Rows{{"ABCDEFGHIJKLMNOPQRSTU", 1, 1}}));

    Result distinct = assemble("ABCDEFGHIJKLMNOPQRST1 EQU 1\nABCDEFGHIJKLMNOPQRST2 EQU 2\n", {"-s"});
    EXPECT_EQ(distinct.errorLines(), "");
    EXPECT_EQ(symbolRows(distinct.out).size(), 2u);

    Result twice = assemble("ABCDEFGHIJKLMNOPQRSTUVW EQU 1\nABCDEFGHIJKLMNOPQRSTUXY EQU 2\n", {"-s"});
    EXPECT_EQ(twice.errorLines(), reports(2, {duplicate("ABCDEFGHIJKLMNOPQRSTU")}));
}

TEST(SymbolNames, CaseFolding)
{
    Result folded = assemble("Loop EQU 1\n FDB LOOP,loop\n", {"-s"});
    EXPECT_EQ(hex(folded.file("test.o")), "00 01 00 01");
    EXPECT_EQ(symbolRows(folded.out), (Rows{{"LOOP", 1, 1}}));

    Result sensitive = assemble("Loop EQU 1\nLOOP EQU 2\n FDB Loop,LOOP\n", {"-s", "-u"});
    EXPECT_EQ(hex(sensitive.file("test.o")), "00 01 00 02");
    EXPECT_EQ(sensitive.errorLines(), "");
    EXPECT_EQ(symbolRows(sensitive.out), (Rows{{"LOOP", 2, 2}, {"Loop", 1, 1}}));

    // The last of -u, -n and -9 decides.
    const std::string source = "Loop EQU 1\n FDB LOOP\n";
    for (const auto& [options, isFolded] : std::vector<std::pair<std::vector<std::string>, bool>>{{{"-u"}, false},
                                                                                                  {{"-u", "-n"}, true},
                                                                                                  {{"-n", "-u"}, false},
                                                                                                  {{"-u", "-9"}, true},
                                                                                                  {{"-9", "-u"}, false},
                                                                                                  {{"-u9"}, true},
                                                                                                  {{"-9u"}, false}}) {
        Result r = assemble(source, options);
        EXPECT_EQ(r.errorLines(), isFolded ? "" : reports(2, {undefined("LOOP")})) << options[0];
    }
}

TEST(SymbolNames, LabelsInTheFirstColumn)
{
    std::string badName = sjis(Message::BadLabelName);
    std::string badMnemonic = sjis(Message::BadMnemonicField);
    struct NameCase {
        std::string source;
        std::vector<std::string> options;
        std::string errors;
        Rows rows;
    };
    std::vector<NameCase> cases = {
        {"loop_1 NOP\n", {}, "", {{"LOOP_1", 1, 0}}},
        {"loop_1 NOP\n", {"-u"}, "", {{"loop_1", 1, 0}}},
        // a bad first character is reported and the name still stored
        {"9LIVES NOP\n", {}, reports(1, {badName}), {{"9LIVES", 1, 0}}},
        {"@X NOP\n", {}, reports(1, {badName}), {{"@X", 1, 0}}},
        // one colon is taken; a second one is where the mnemonic should be
        {"LOOP: NOP\n", {}, "", {{"LOOP", 1, 0}}},
        {"LOOP:: NOP\n", {}, reports(1, {badMnemonic}), {{"LOOP", 1, 0}}},
        // nothing that can be stored: no label at all
        {"+ NOP\n", {}, reports(1, {badName, badMnemonic}), {}},
        {" NOP\n+X EQU 3\n", {}, reports(2, {badName, badMnemonic}), {}},
    };
    for (const NameCase& c : cases) {
        std::vector<std::string> options = c.options;
        options.push_back("-s");
        Result r = assemble(c.source, options);
        EXPECT_EQ(r.errorLines(), c.errors) << c.source;
        EXPECT_EQ(symbolRows(r.out), c.rows) << c.source;
    }
}

TEST(CommandLineLabels, Forms)
{
    struct DefineCase {
        std::vector<std::string> options;
        Rows rows;
    };
    for (const DefineCase& c : std::vector<DefineCase>{
             {{"-dDEBUG"}, {{"DEBUG", 1, 1}}},
             {{"-dDEBUG=1"}, {{"DEBUG", 1, 1}}},
             {{"-dN=$1f"}, {{"N", 1, 0x1F}}},
             {{"-dN=-2"}, {{"N", 1, 0xFFFE}}},
             {{"-dN="}, {{"N", 1, 0}}},
             {{"-dn=3"}, {{"N", 1, 3}}},
             {{"-u", "-dn=3"}, {{"n", 1, 3}}},
             {{"-DX=2"}, {{"X", 1, 2}}},
             {{"-dN=+7"}, {{"N", 1, 7}}},
             {{"-dN=65537"}, {{"N", 1, 1}}},
             {{"-dN=$"}, {{"N", 1, 0}}},
             {{"-dN=$FFFFF"}, {{"N", 1, 0xFFFF}}},
             {{"-dN=12abc"}, {{"N", 1, 12}}},
             {{"-dN=0x10"}, {{"N", 1, 0}}},
             {{"-dN= 5"}, {{"N", 1, 5}}},
             {{"-dN=\t-5"}, {{"N", 1, 0xFFFB}}},
             {{"-dN:=4"}, {{"N", 1, 4}}},
             {{"-dN:5"}, {{"N", 1, 1}}},
             {{"-dN,5"}, {{"N", 1, 1}}},
             {{"-dN5"}, {{"N5", 1, 1}}},
             {{"-dN.x$@_=2"}, {{"N.X$@_", 1, 2}}},
             {{"-dN=$12345"}, {{"N", 1, 0x2345}}},
             {{"-dN=x"}, {{"N", 1, 0}}},
             {{"-dN=-"}, {{"N", 1, 0}}},
             {{"-dN= \t 12"}, {{"N", 1, 12}}},
             {{"-dN=$10", "-qr"}, {{"N", 1, 0x10}}}, // other option words after it
             {{"-dN", "-dN=5"}, {{"N", 1, 5}}},
             {{"-dABCDEFGHIJKLMNOPQRSTUVWXYZ=1"}, {{"ABCDEFGHIJKLMNOPQRSTU", 1, 1}}},
             // a bad name is reported silently and kept
             {{"-d9X=2"}, {{"9X", 1, 2}}},
             // no name: nothing is defined, and nothing else is touched
             {{"-d=5"}, {}},
             {{"-dA", "-d=5"}, {{"A", 1, 1}}},
             {{"-d:=5"}, {}},
             // -d inside combined flags ends the word but defines nothing
             {{"-sdX"}, {}},
         }) {
        std::vector<std::string> options = c.options;
        options.push_back("-s");
        Result r = assemble("", options);
        EXPECT_EQ(symbolRows(r.out), c.rows) << c.options.back();
        EXPECT_EQ(r.status, 0) << c.options.back();
        EXPECT_EQ(r.errorLines(), "") << c.options.back();
    }

    Result noName = assemble("", {"-d", "-s"});
    EXPECT_EQ(noName.status, 0);
    EXPECT_EQ(noName.errorLines(), crlf(sjis(Message::DefineWithoutName)));
    EXPECT_EQ(noName.out, "");
}

TEST(CommandLineLabels, DefinitionsAfterTheSourceNameAndWithCaseSensitivity)
{
    Result after = run({"test.asm", "-o", "-dN=9"}, {{"test.asm", " FDB N\n"}});
    EXPECT_EQ(hex(after.file("test.o")), "00 09");
    // -u is read before the definitions run, wherever it stands.
    Result sensitive = run({"-dn=3", "-u", "-o", "test.asm"}, {{"test.asm", " FDB n\n"}});
    EXPECT_EQ(hex(sensitive.file("test.o")), "00 03");
    Result folded = run({"-dn=3", "-o", "test.asm"}, {{"test.asm", " FDB n\n"}});
    EXPECT_EQ(hex(folded.file("test.o")), "00 03");
}

TEST(CommandLineLabels, NameKeeps21CharactersAndTheTextIsCutAt998)
{
    std::string name(30, 'A');
    Result r = assemble(" FDB " + std::string(21, 'A') + "\n", {"-d" + name + "=4"});
    EXPECT_EQ(hex(r.file("test.o")), "00 04");

    // 2 + 994 + 2 characters are copied: the number read is 12, not 12345.
    std::string word = "-dN=" + std::string(994, '0') + "12345";
    EXPECT_EQ(hex(objectOf(" FDB N\n", {word})), "00 0C");
}

TEST(CommandLineLabels, MissingOrBadNames)
{
    Result missing = assemble(" NOP\n", {"-d"});
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.err, Banner + crlf(sjis(Message::DefineWithoutName)) + totals("$0001(1)", 0));

    Result twice = assemble(" NOP\n", {"-d", "-D"});
    EXPECT_EQ(twice.err, Banner + crlf(sjis(Message::DefineWithoutName)) + crlf(sjis(Message::DefineWithoutName)) +
                             totals("$0001(1)", 0));

    // A bad name is counted before pass 1 and never shown.
    for (const char* word : {"-d=5", "-d9X=3", "-d+"}) {
        Result bad = assemble(" NOP\n", {word});
        SCOPED_TRACE(word);
        EXPECT_EQ(bad.status, 0);
        EXPECT_EQ(bad.err, Banner + totals("$0001(1)", 0));
    }

    // -d inside a word of flags is no definition.
    Result inside = assemble(" FDB X\n", {"-sdX"});
    EXPECT_EQ(inside.status, 1);
    EXPECT_EQ(inside.errorLines(), errorLine("test.asm", 1, sjis(Message::UndefinedLabel) + std::string("(X)")));
}

TEST(CommandLineLabels, KindSetOnLineOne)
{
    struct UseCase {
        std::string source;
        std::string errors;
        SymbolRow debug;
    };
    for (const UseCase& c : std::vector<UseCase>{
             {" FDB DEBUG\n", "", {"DEBUG", 1, 1}},
             {" NOP\nDEBUG SET 0\n", "", {"DEBUG", 1, 0}},
             {" NOP\nDEBUG EQU 0\n", reports(2, {duplicate("DEBUG")}), {"DEBUG", 1, 0}},
             {" NOP\nDEBUG NOP\n", reports(2, {duplicate("DEBUG")}), {"DEBUG", 1, 1}},
             // the first line of a pass carries line 1 too
             {"DEBUG EQU 0\n", "", {"DEBUG", 1, 0}},
         }) {
        Result r = assemble(c.source, {"-dDEBUG", "-s"});
        EXPECT_EQ(r.errorLines(), c.errors) << c.source;
        EXPECT_EQ(symbolRow(r.out, "DEBUG"), c.debug) << c.source;
    }
    // -d labels are global.
    Result r = run({"-dX=$1234", "-o", "a.asm", "b.asm"}, {{"a.asm", " FDB X\n"}, {"b.asm", " FDB X\n"}});
    EXPECT_EQ(hex(r.file("a.o")), "12 34 12 34");
    EXPECT_EQ(r.errorLines(), "");
}

// The empty name (left after a bad-name report) neither defines nor finds.
TEST(SymbolEmptyName, DefinesAndFindsNothing)
{
    std::string badName = sjis(Message::BadLabelName);
    Result r = assemble("X EQU used()+defined()*2+1\n", {"-s", "-d=5", "-d:"});
    EXPECT_EQ(r.errorLines(), reports(1, {badName, badName}));
    EXPECT_EQ(symbolRows(r.out), (Rows{{"X", 1, 1}}));
}

// File indexes are not limited to 8 bits: file 257 is not file 1.
TEST(SymbolLimits, MoreThan255SourceFiles)
{
    std::map<std::string, std::string> files;
    std::vector<std::string> words{"-s", "-oall.o"};
    std::string object;
    char name[16];
    for (int k = 1; k <= 300; ++k) {
        std::snprintf(name, sizeof name, "f%03d.asm", k);
        std::string text = "X EQU " + std::to_string(k) + "\n FDB X\n";
        char word[8];
        std::snprintf(word, sizeof word, "%02X %02X ", k >> 8, k & 0xFF);
        object += word;
        if (k == 1)
            text += "P EQU $AA\nG: EQU $77\n";
        if (k == 257) {
            text += " FDB P\n";
            object += "00 00 ";
        }
        if (k == 300) {
            text += " FDB G\n";
            object += "00 77 ";
        }
        files[name] = text;
        words.push_back(name);
    }
    Result r = run(words, files);
    EXPECT_EQ(r.errorLines(), errorLine("f257.asm", 3, undefined("P")));
    EXPECT_EQ(hex(r.file("all.o")), hex(bytes(object)));
    int xRows = 0;
    int previousLine = 0;
    for (const SymbolRow& s : symbolRows(r.out))
        if (s.name == "X") {
            ++xRows;
            EXPECT_GT(s.line, previousLine);
            previousLine = s.line;
        }
    EXPECT_EQ(xRows, 300);
}

// Definition lines are not limited to 16 bits either.
TEST(SymbolLimits, MoreThan32767LinesInOnePass)
{
    std::vector<std::string> lines(33000, "*");
    auto at = [&](int line, const char* text) { lines[line - 1] = text; };
    at(32760, " LDA FWD");
    at(32767, "AT32767 EQU 7");
    at(32780, "BACK EQU $41");
    at(32790, " FDB AT32767");
    at(32800, " LDA BACK");
    at(32900, "FWD EQU $40");
    at(32950, "L NOP");
    at(32960, "L NOP");
    at(33000, " FDB L,AT32767");
    std::string source;
    for (const std::string& l : lines)
        source += l + "\n";
    Result r = assemble(source, {"-s"});
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("B6 00 40 00 07 96 41 12 12 00 08 00 07")));
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 32960, duplicate("L")));
    EXPECT_EQ(symbolRows(r.out),
              (Rows{{"AT32767", 32767, 7}, {"BACK", 32780, 0x41}, {"FWD", 32900, 0x40}, {"L", 32950, 8}}));
    EXPECT_NE(r.out.find(row("BACK", 32780, 0x41)), std::string::npos);
}

} // namespace
} // namespace as6x09::test

namespace as6x09::test {
namespace {

// One name private to many top-level files, then a global one of the same
// name: each file finds its own, files without one find the global, and the
// table lists the private records in file order before the global, which
// hangs behind the last of them.
TEST(SymbolScope, OneNamePrivateToManyFilesThenGlobal)
{
    std::map<std::string, std::string> files;
    std::vector<std::string> words{"-o", "-s"};
    std::string object, table;
    for (int k = 1; k <= 45; ++k) {
        std::string name = "f" + std::to_string(k) + ".asm";
        words.push_back(name);
        if (k <= 40) {
            files[name] = "X EQU " + std::to_string(k) + "\n FDB X\n";
            object += std::string{'\0', static_cast<char>(k)};
        } else {
            files[name] = (k == 41 ? "X: EQU 999\n" : "") + std::string(" FDB X\n");
            object += "\x03\xE7";
        }
    }
    Result r = run(words, files);
    EXPECT_EQ(r.status, 0) << r.errorLines();
    EXPECT_EQ(hex(r.file("f1.o")), hex(object));
    std::vector<std::pair<int, int>> rows; // line, value
    for (int k = 1; k <= 40; ++k)
        rows.push_back({2 * k - 1, k});
    rows.push_back({81, 999});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        char row[32];
        std::snprintf(row, sizeof row, "%15s %4d %04x", "X", rows[i].first, rows[i].second);
        table += row;
        table += (i + 1) % 3 == 0 ? "\r\n" : " ";
    }
    table += "\r\n";
    EXPECT_EQ(r.out, table);
}

} // namespace
} // namespace as6x09::test
