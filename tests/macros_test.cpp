// Macros: definitions and their parameters, expansions in every pass (labels
// of \@, -y, -a, IFP1), nesting, MEXIT, the reports, the error lines and the
// listing's mark of expanded lines.
#include "support/expected.hpp"
#include "support/memory_host.hpp"
#include "support/source_cases.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace as6x09::test {
namespace {

std::string m(Message message) { return sjis(message); }

// A listing line of an expanded line: its mark stands in column 9.
std::string expanded(int number, const std::string& address, const std::string& code, const std::string& text)
{
    std::string line = listed(number, address, code, text);
    line[9] = '+';
    return line;
}

TEST(Macros, ArgumentsReplaceTheParameters)
{
    const std::string pair = "pair MACRO\n LDA #\\1\n LDB #\\2\n ENDM\n";
    const std::string glue = "glue MACRO\n FCB \\1\\2\n ENDM\n";
    const std::string count = "count MACRO\n FCB \\0\n ENDM\n";
    checkCases({
        {pair + " pair 1,2\n pair $10,'A\n", "86 01 C6 02 86 10 C6 41"},
        // A missing argument is empty.
        {glue + " glue 1,2\n glue 1\n glue ,3\n", "0C 01 03"},
        // \0 counts the arguments given, empty ones too, beyond nine as well.
        {count + " count\n count a\n count ,\n count 1,,3\n count 1,2,3,4,5,6,7,8,9,10,11\n", "00 01 02 03 0B"},
        {"last MACRO\n FCB \\9\n ENDM\n last 1,2,3,4,5,6,7,8,9,10\n", "09"},
        // The operand field ends at a blank: what follows is a comment.
        {count + " count 1, 2\n", "02"},
        {count + " count 1 ,2\n", "01"},
        // An argument between < and > may hold commas and blanks.
        {"text MACRO\n FCC /\\1/\n FCB \\0\n ENDM\n text <A, B>\n", "41 2C 20 42 01"},
        {"two MACRO\n FCB \\1\n FCB \\2\n ENDM\n two <1,2>,<3>\n", "01 02 03"},
        // A '<' without its '>' is part of the argument (the direct page here).
        {"load MACRO\n LDA \\1\n ENDM\n load <$20\n load <$20,X\n", "96 20 96 20"},
        {"index MACRO\n LDA \\1,\\2\n ENDM\n index 5,X\n", "A6 05"},
        // Any other backslash stays as written.
        {"keep MACRO\n FCC /\\n\\\\/\n ENDM\n keep\n", "5C 6E 5C 5C"},
        // The parameters are replaced in the whole line, label field and comment included.
        {"name MACRO\n\\1 EQU \\2\n ENDM\n name SEVEN,7\n FCB SEVEN\n", "07"},
    });
}

TEST(Macros, NamesAreFoldedAsLabels)
{
    const std::string define = "Twice MACRO\n FCB \\1,\\1\n ENDM\n";
    checkCases({
        {define + " TWICE 1\n twice 2\n Twice 3\n", "01 01 02 02 03 03"},
        {define + " Twice 3\n", "03 03", {}, {"-u"}},
        {define + " TWICE 1\n", "", {{4, m(Message::NotAMnemonic)}}, {"-u"}},
        // Longer than a mnemonic: the first 21 characters count, as for labels.
        {"ABCDEFGHIJKLMNOPQRSTU MACRO\n FCB 1\n ENDM\n abcdefghijklmnopqrstuVWX\n", "01"},
        // The immediate suffix of a name that is no mnemonic's.
        {"SET1_I MACRO\n FCB \\1\n ENDM\n SET1_I 9\n", "09"},
        {"FOO MACRO\n FCB 1\n ENDM\n FOO_I 9\n", "", {{4, m(Message::NotAMnemonic)}}},
        // A field of more than eight characters is no mnemonic, with the suffix either.
        {"INCLUDE_I MACRO\n FCB 1\n ENDM\n INCLUDE_I\n", "01"},
    });
}

TEST(Macros, TheInvokingLabelTakesTheAddress)
{
    // The label of the invoking line is an ordinary label; a label on the
    // MACRO line names the macro and is no label.
    checkCases(
        {{"nop2 MACRO\n NOP\n NOP\n ENDM\n FCB 0\nHERE nop2\n FDB HERE,defined(nop2)\n", "00 12 12 00 01 00 00"}});
}

TEST(Macros, DefinitionLinesAreNotAssembled)
{
    checkCases({
        {"def MACRO\nL1 FCB 1\n ENDM\n FDB L1\n", "00 00", {{4, named(Message::UndefinedLabel, "L1")}}},
        // Nothing of a body is read as a statement: not its parameters, not
        // its conditional keywords, not END.
        {"odd MACRO\n\\1 \\2\n ENDC\n END\n ENDM\n FCB 1\n", "01"},
        // A definition on a skipped line only passes over its lines.
        {" IF 0\nodd MACRO\n\\1 \\2\n ENDC\n ENDM\n ENDC\n FCB 1\n odd\n", "01", {{8, m(Message::NotAMnemonic)}}},
        // Every pass defines its macros where it meets them.
        {" late\nlate MACRO\n FCB 1\n ENDM\n late\n", "01", {{1, m(Message::NotAMnemonic)}}},
    });
}

TEST(Macros, DefinitionReports)
{
    checkCases({
        // A definition inside a definition is reported and left out of the body.
        {"outer MACRO\ninner MACRO\n FCB 1\n ENDM\n FCB 2\n ENDM\n outer\n inner\n",
         "02",
         {{2, m(Message::MacroInMacro)}, {8, m(Message::NotAMnemonic)}}},
        // A missing ENDM is reported at the MACRO line, when its file ends.
        {" NOP\nopen MACRO\n FCB 1\n", "12", {{2, m(Message::MissingEndm)}}},
        {"dup MACRO\n FCB 1\n ENDM\ndup MACRO\n FCB 2\n ENDM\n dup\n",
         "01",
         {{4, named(Message::DuplicateMacro, "DUP")}}},
        {" MACRO\n FCB 1\n ENDM\n FCB 2\n", "02", {{1, m(Message::MacroWithoutName)}}},
        {"A$B MACRO\n FCB 1\n ENDM\n FCB 2\n", "02", {{1, m(Message::BadLabelName)}}},
        {" ENDM\n FCB 2\n", "02", {{1, m(Message::EndmWithoutMacro)}}},
    });
    // The names of mnemonics, directives and keywords, in any case and with
    // the immediate suffix, stay theirs; so does the one name longer than 8.
    for (const char* name : {"LDA", "lda", "LDA_I", "ldx_i", "FCB", "IFDEF", "ENDC", "MACRO", "ENDM", "MEXIT", ".IF",
                             "INCLUDEBIN", "incbin"}) {
        SCOPED_TRACE(name);
        for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-u"}}) {
            Result r = assemble(std::string(name) + " MACRO\n FCB 1\n ENDM\n FCB 2\n", options);
            EXPECT_EQ(hex(r.file("test.o")), "02");
            EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, Message::MacroNameIsMnemonic));
        }
    }
}

TEST(Macros, ADefinitionEndsWithItsFile)
{
    // Reported with the include file's name; the macro keeps the lines read.
    Result r = assemble(" INCLUDE x.asm\n open\n", {}, {{"x.asm", " NOP\nopen MACRO\n FCB 1\n"}});
    EXPECT_EQ(r.errorLines(), errorLine("x.asm", 2, Message::MissingEndm));
    EXPECT_EQ(hex(r.file("test.o")), "12 01");
}

TEST(Macros, LabelsOfTheExpansionNumber)
{
    // \@ is the expansion's number, from 1 in every pass: the labels are
    // the same in every pass, forward references to them included (LDA
    // takes the extended form, BRA reaches its label).
    const std::string source = "load MACRO\n LDA val\\@\n BRA out\\@\nval\\@ FCB \\1\nout\\@ NOP\n ENDM\n"
                               " load 5\n load 6\n FDB VAL1,OUT2\n";
    Result r = assemble(source);
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("B6 00 05 20 01 05 12 B6 00 0C 20 01 06 12 00 05 00 0D")));
    EXPECT_EQ(hex(assemble(source, {"-y"}).file("test.o")), hex(r.file("test.o")));

    // Nested expansions are numbered in the order they begin.
    checkCases({{"in MACRO\n FCB \\@\n ENDM\nout MACRO\n FCB \\@\n in\n FCB \\@\n ENDM\n out\n in\n", "01 02 01 03"}});
}

TEST(Macros, LongBranchesOfBodiesAreShortenedInEveryExpansion)
{
    const std::string source = "skip MACRO\n LBRA over\\@\n NOP\nover\\@ NOP\n ENDM\n skip\n skip\n";
    EXPECT_EQ(hex(objectOf(source)), "16 00 01 12 12 16 00 01 12 12");
    Result y = assemble(source, {"-y"});
    EXPECT_EQ(hex(y.file("test.o")), "20 01 12 12 20 01 12 12");
    EXPECT_NE(y.err.find("    Total Optimized Branch 2\r\n"), std::string::npos);
}

TEST(Macros, FcbTextCopiesTheExpandedLine)
{
    // The line that names a label defined nowhere is copied as the expansion made it.
    Result r = assemble("call MACRO\n NOP\n JSR \\1\n ENDM\n call ext\n RTS\n", {"-a"});
    EXPECT_EQ(r.file("test.oa"), "\tfcb $12\r\n JSR ext\r\n\tfcb $39\r\n");
    EXPECT_EQ(r.errorLines(), "");

    // An invocation with a global label goes in as the label alone, the
    // text knowing no macro; a global label inside the body as written.
    Result labelled = assemble("two MACRO\nIN: FCB \\1\n FCB \\2\n ENDM\nL: two 1,2\n", {"-a"});
    EXPECT_EQ(labelled.file("test.oa"), "L:\r\nIN: FCB 1\r\n\tfcb $01,$02\r\n");
}

TEST(Macros, AnExpansionInsideIfp1KeepsTheLineNumbersAfterTheBlock)
{
    // Pass 1 expands the macro, pass 2 skips the block: L carries the same
    // line in both passes and is no multiple definition.
    checkCases({{"two MACRO\n NOP\n NOP\n ENDM\n IFP1\n two\n ENDC\nL NOP\n FDB L\n", "12 00 00"}});
}

TEST(Macros, NestingSixteenDeep)
{
    // m1 to m16 each invoke the next one; m17 invokes nothing.
    std::string definitions;
    for (int i = 1; i <= 17; ++i) {
        definitions += "m" + std::to_string(i) + " MACRO\n FCB " + std::to_string(i) + "\n";
        if (i < 17)
            definitions += " m" + std::to_string(i + 1) + "\n";
        definitions += " ENDM\n";
    }
    const int invocation = 16 * 4 + 3 + 1; // the line after the definitions
    checkCases({
        {definitions + " m2\n", "02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11"},
        {definitions + " m1\n FCB $FF\n",
         "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 FF",
         {{invocation, m(Message::MacroTooDeep)}}},
    });
    // A macro that invokes itself stops there too.
    checkCases({{"self MACRO\n FCB \\@\n self\n ENDM\n self\n",
                 "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10",
                 {{5, m(Message::MacroTooDeep)}}}});
}

TEST(Macros, ARunawayExpansionStopsTheRun)
{
    // Three invocations of itself a level, sixteen levels deep: far beyond
    // the million lines a run may expand, which pass 1 reaches.
    Result r = assemble("r MACRO\n r\n r\n r\n ENDM\n NOP\n r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, Banner + errorLine("test.asm", 7, Message::TooMuchExpansion));
    EXPECT_FALSE(r.has("test.o"));

    // Long lines reach the 64,000,000 characters first: 2^16 expansions of
    // two lines of about 500 characters are some 65,000,000.
    const std::string comment(500, 'x');
    Result wide = assemble("w MACRO\n w " + comment + "\n w " + comment + "\n ENDM\n w\n");
    EXPECT_EQ(wide.status, 1);
    EXPECT_EQ(wide.err, Banner + errorLine("test.asm", 5, Message::TooMuchExpansion));
    // Lines of about 200 characters stay below, in both passes: the run
    // ends with the reports of the seventeenth level.
    const std::string shorter(200, 'x');
    Result narrow = assemble("w MACRO\n w " + shorter + "\n w " + shorter + "\n ENDM\n w\n");
    EXPECT_EQ(narrow.err.find(sjis(Message::TooMuchExpansion)), std::string::npos);
    EXPECT_NE(narrow.err.find("    Total Errors 65536\r\n"), std::string::npos);
}

TEST(Macros, MexitLeavesTheExpansion)
{
    const std::string optional = "maybe MACRO\n IFEQ \\0\n MEXIT\n ENDC\n FCB \\1\n ENDM\n";
    checkCases({
        {optional + " maybe\n maybe 7\n FCB $FF\n", "07 FF"},
        // The blocks the expansion opened are closed: the ENDC after it has none left.
        {optional + " maybe\n ENDC\n FCB $FF\n", "FF", {{8, m(Message::EndifWithoutIf)}}},
        // ... and a block open around the invocation stays open.
        {optional + " IF 1\n maybe\n ELSE\n FCB 1\n ENDC\n", ""},
        // Only the innermost expansion is left.
        {"in MACRO\n FCB 1\n MEXIT\n FCB 2\n ENDM\nout MACRO\n in\n FCB 3\n ENDM\n out\n", "01 03"},
        // Outside any expansion, also in a file that a body includes.
        {" MEXIT\n FCB 1\n", "01", {{1, m(Message::MexitOutsideMacro)}}},
    });
    Result r = assemble("incl MACRO\n INCLUDE x.asm\n FCB 2\n ENDM\n incl\n", {}, {{"x.asm", " FCB 1\n MEXIT\n"}});
    EXPECT_EQ(r.errorLines(), errorLine("x.asm", 2, Message::MexitOutsideMacro));
    EXPECT_EQ(hex(r.file("test.o")), "01 02");
}

TEST(Macros, ConditionalsInBodies)
{
    checkCases({
        {"pick MACRO\n IF \\1\n FCB 1\n ELSE\n FCB 2\n ENDC\n ENDM\n pick 0\n pick 1\n", "02 01"},
        {"has MACRO\n IFNDEF \\1\n\\1 EQU \\2\n ENDC\n ENDM\n has X,1\n has X,2\n FCB X\n", "01"},
    });
}

TEST(Macros, ErrorLinesNameTheInvokingLine)
{
    // Every line of the body carries the invoking line's file and number.
    const std::string source = "bad MACRO\n LDA ,Z\n NOP\n LDB ,Z\n ENDM\n NOP\n bad\n INCLUDE x.asm\n";
    Result r = assemble(source, {}, {{"x.asm", " NOP\n bad\n"}});
    EXPECT_EQ(r.errorLines(),
              errorLine("test.asm", 7, Message::BadRegister) + errorLine("test.asm", 7, Message::BadRegister) +
                  errorLine("x.asm", 2, Message::BadRegister) + errorLine("x.asm", 2, Message::BadRegister));
    // A body that includes a file: the file's lines are its own.
    Result inc =
        assemble("with MACRO\n NOP\n INCLUDE y.asm\n LDA ,Z\n ENDM\n with\n", {}, {{"y.asm", " NOP\n LDA ,Z\n"}});
    EXPECT_EQ(inc.errorLines(),
              errorLine("y.asm", 2, Message::BadRegister) + errorLine("test.asm", 6, Message::BadRegister));
}

TEST(Macros, EndInABodyEndsTheFileOfTheInvocation)
{
    const std::string fin = "fin MACRO\n FCB 1\n END\n FCB 2\n ENDM\n";
    checkCases({
        {fin + " fin\n FCB 3\n", "01"},
        {" INCLUDE x.asm\n FCB 3\n", "01 03", {}, {}, {{"x.asm", fin + " fin\n FCB 4\n"}}},
    });
}

TEST(Macros, ListingMarksTheExpandedLines)
{
    Result r = assemble("add MACRO\n LDA #\\1\n ADDA #\\2\n ENDM\n ORG $100\ngo add 1,2\n RTS\n", {"-l"});
    EXPECT_EQ(listingText(r), listed(1, "0000", "", "add MACRO") + listed(2, "0000", "", " LDA #\\1") +
                                  listed(3, "0000", "", " ADDA #\\2") + listed(4, "0000", "", " ENDM") +
                                  listed(5, "0100", "", " ORG $100") + listed(6, "0100", "", "go add 1,2") +
                                  expanded(7, "0100", "86   01", " LDA #1") +
                                  expanded(8, "0102", "8B   02", " ADDA #2") + listed(9, "0104", "39", " RTS"));

    // Reports stand above the expanded line; its data lines continue
    // unmarked; a comment line of the body shows no address.
    Result d = assemble("data MACRO\n* bytes\n FCB 1,2,3,4,\\1\n ENDM\n data 5\n", {"-l"});
    EXPECT_EQ(listingText(d), listed(1, "0000", "", "data MACRO") + listed(2, "0000", "", "* bytes") +
                                  listed(3, "0000", "", " FCB 1,2,3,4,\\1") + listed(4, "0000", "", " ENDM") +
                                  listed(5, "0000", "", " data 5") + expanded(6, "", "", "* bytes") +
                                  expanded(7, "0000", "01 02 03 04", " FCB 1,2,3,4,5") + continued("0004", "05"));
    Result e = assemble("bad MACRO\n LDA ,Z\n ENDM\n bad\n", {"-l"});
    EXPECT_EQ(listingText(e), listed(1, "0000", "", "bad MACRO") + listed(2, "0000", "", " LDA ,Z") +
                                  listed(3, "0000", "", " ENDM") + listed(4, "0000", "", " bad") +
                                  stars(Message::BadRegister) + expanded(5, "0000", "A6   84", " LDA ,Z"));
}

TEST(Macros, AnExpandedLineTooLongIsCut)
{
    // At most 999 characters, as a line read from a file: a longer one keeps
    // its first 998 and its line feed, and is reported.
    const std::string define = "long MACRO\n FCB 0 \\1\\2\\2\n ENDM\n";
    Result fits = assemble(define + " long " + std::string(501, 'A') + "," + std::string(245, 'B') + "\n", {"-l"});
    EXPECT_EQ(fits.errorLines(), "");
    EXPECT_NE(fits.out.find("+00" + std::string(12, ' ') + " FCB 0 " + std::string(501, 'A') + std::string(490, 'B') +
                            "\r\n"),
              std::string::npos);

    Result cut = assemble(define + " long " + std::string(500, 'A') + "," + std::string(246, 'B') + "\n", {"-l"});
    EXPECT_EQ(cut.errorLines(), errorLine("test.asm", 4, Message::ExpandedLineTooLong));
    EXPECT_EQ(hex(cut.file("test.o")), "00");
    EXPECT_NE(cut.out.find(stars(Message::ExpandedLineTooLong) + "5    0000+00" + std::string(12, ' ') + " FCB 0 " +
                           std::string(500, 'A') + std::string(491, 'B') + "\r\n"),
              std::string::npos);
}

} // namespace
} // namespace as6x09::test
