// The passes: what each pass starts from, the source files in their order,
// the reading of lines, the label and mnemonic fields, the checks around each
// statement, and the totals.
#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace as6x09::test {
namespace {

// ---- what every pass starts from ---------------------------------------------

TEST(PassReset, EveryPassStartsAfresh)
{
    struct Case {
        const char* what;
        std::string source;
        std::string object;
    } cases[] = {
        // The location counter: L has the same address in both passes.
        {"location", " FDB L\nL NOP\n", "00 02 12"},
        // The file index: a private label is found again in pass 2.
        {"file index", "X NOP\n FDB X\n", "12 00 00"},
        // END in pass 1 does not stop pass 2 from reading the file.
        {"end seen", " NOP\n END\n NOP;\n", "12"},
        // Sections: a CSECT left open in pass 1 does not restrict pass 2's first lines.
        {"section", " NOP\n CSECT\n", "12"},
        // The direct page: SETDP of pass 1 is 0 again at the start of pass 2.
        {"direct page", " LDA $05\n SETDP $10\n", "96 05"},
    };
    for (const Case& c : cases) {
        Result r = assemble(c.source);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(r.status, 0) << r.errorLines();
        EXPECT_EQ(hex(r.file("test.o")), c.object);
    }
}

TEST(PassReset, ErrorsAndLinesAreCountedPerPass)
{
    Result r = assemble(" NOP;\n NOP\n RTS;\n", {"-l"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorLines(),
              errorLine("test.asm", 1, Message::ExtraCharacters) + errorLine("test.asm", 3, Message::ExtraCharacters));
    EXPECT_NE(r.err.find("    Total Errors 2\r\n"), std::string::npos);
    // The listing starts again at line 1 and address 0000.
    EXPECT_EQ(r.out, stars(Message::ExtraCharacters) + prefix("1", "0000", "12") + " NOP;\r\n" +
                         prefix("2", "0001", "12") + " NOP\r\n" + stars(Message::ExtraCharacters) +
                         prefix("3", "0002", "39") + " RTS;\r\n" + "\r\n    Total Errors 2\r\n");
}

// ---- source files ---------------------------------------------------------------

TEST(SourceFiles, LineNumbersCountPerFileInErrorsAndOnInTheListing)
{
    Result r = run({"-o", "-l", "a.asm", "b.asm"}, {{"a.asm", " NOP\n NOP;\n"}, {"b.asm", " NOP;\n NOP\n NOP;\n"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorLines(), errorLine("a.asm", 2, Message::ExtraCharacters) +
                                  errorLine("b.asm", 1, Message::ExtraCharacters) +
                                  errorLine("b.asm", 3, Message::ExtraCharacters));
    EXPECT_NE(r.out.find(prefix("5", "0004", "12") + " NOP;\r\n"), std::string::npos);
    EXPECT_EQ(hex(r.file("a.o")), "12 12 12 12 12");
}

TEST(SourceFiles, EndInTheFirstFileSkipsTheOthersButTheyMustExist)
{
    Result r = run({"-v", "-o", "a.asm", "b.asm", "c.asm"},
                   {{"a.asm", " NOP\n END\n RTS\n"}, {"b.asm", " NOP;\n"}, {"c.asm", " NOPE\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hex(r.file("a.o")), "12");
    EXPECT_EQ(r.err, Banner +
                         "<pass 1>\r\n[a.asm]\r\n[b.asm]\r\n[c.asm]\r\n<pass 2>\r\n[a.asm]\r\n[b.asm]\r\n[c.asm]\r\n"
                         "\r\n    Obj_Size = $0001(1)\r\n    Total Errors 0\r\n    Total labels 0\r\n");

    Result missing = run({"-o", "a.asm", "b.asm"}, {{"a.asm", " NOP\n END\n"}});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, Banner + printed(Message::CannotOpen, "as6x09", "b.asm"));
    EXPECT_TRUE(missing.created.empty());

    // END in the second file: the first is assembled in full.
    Result second = run({"-o", "a.asm", "b.asm", "c.asm"},
                        {{"a.asm", " NOP\n"}, {"b.asm", " RTS\n END\n NOP\n"}, {"c.asm", " SWI\n"}});
    EXPECT_EQ(hex(second.file("a.o")), "12 39");
}

TEST(SourceFiles, LabelsWithoutColonArePrivateToTheirFile)
{
    Result priv = run({"-o", "a.asm", "b.asm"}, {{"a.asm", "X NOP\n"}, {"b.asm", " FDB X\n"}});
    EXPECT_EQ(priv.status, 1);
    EXPECT_EQ(priv.errorLines(), errorLine("b.asm", 1, named(Message::UndefinedLabel, "X")));

    Result global = run({"-o", "a.asm", "b.asm"}, {{"a.asm", "X: NOP\n"}, {"b.asm", " FDB X\n"}});
    EXPECT_EQ(global.status, 0);
    EXPECT_EQ(hex(global.file("a.o")), "12 00 00");
}

// ---- reading lines --------------------------------------------------------------

TEST(LineReading, LongLinesAreReadIn999CharacterPieces)
{
    // 4 + 995 characters make the first piece; " RTS;" is a line of its own.
    std::string first = " NOP" + std::string(995, ' ');
    Result r = assemble(first + " RTS;\n NOP;\n", {"-l"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(hex(r.file("test.o")), "12 39 12");
    EXPECT_EQ(r.errorLines(),
              errorLine("test.asm", 2, Message::ExtraCharacters) + errorLine("test.asm", 3, Message::ExtraCharacters));
    // The first piece has no line end, in the listing either.
    EXPECT_EQ(r.out, prefix("1", "0000", "12") + first + stars(Message::ExtraCharacters) + prefix("2", "0001", "39") +
                         " RTS;\r\n" + stars(Message::ExtraCharacters) + prefix("3", "0002", "12") + " NOP;\r\n" +
                         "\r\n    Total Errors 2\r\n");
}

TEST(LineReading, TheLineFeedCountsAmongThe999)
{
    // 998 characters and the line feed: one line.
    std::string fits = " NOP" + std::string(994, ' ') + "\n";
    Result one = assemble(fits + " RTS\n", {"-l"});
    EXPECT_EQ(one.out, prefix("1", "0000", "12") + fits.substr(0, 998) + "\r\n" + prefix("2", "0001", "39") +
                           " RTS\r\n" + "\r\n    Total Errors 0\r\n");

    // 999 characters and the line feed: the line feed is a line of its own.
    std::string over = " NOP" + std::string(995, ' ') + "\n";
    Result two = assemble(over + " RTS\n", {"-l"});
    EXPECT_EQ(two.status, 0);
    EXPECT_EQ(two.out, prefix("1", "0000", "12") + over.substr(0, 999) + prefix("2", "0001", "") + "\r\n" +
                           prefix("3", "0001", "39") + " RTS\r\n" + "\r\n    Total Errors 0\r\n");
}

TEST(LineReading, CarriageReturnsAreDropped)
{
    // Dropped before the 999 are counted: this is one line.
    std::string withReturns = " NOP" + std::string(50, '\r') + std::string(994, ' ') + "\r\n";
    Result one = assemble(withReturns + " RTS\n", {"-l"});
    EXPECT_EQ(one.out, prefix("1", "0000", "12") + " NOP" + std::string(994, ' ') + "\r\n" + prefix("2", "0001", "39") +
                           " RTS\r\n" + "\r\n    Total Errors 0\r\n");

    Result r = assemble(" NOP\r\n R\rTS\r\n\r\r\r\n NOP\r;\r\n", {"-l"});
    EXPECT_EQ(hex(r.file("test.o")), "12 39 12");
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 4, Message::ExtraCharacters));
    EXPECT_EQ(r.out, prefix("1", "0000", "12") + " NOP\r\n" + prefix("2", "0001", "39") + " RTS\r\n" +
                         prefix("3", "0002", "") + "\r\n" + stars(Message::ExtraCharacters) +
                         prefix("4", "0002", "12") + " NOP;\r\n" + "\r\n    Total Errors 1\r\n");
}

TEST(LineReading, Byte1AEndsTheFile)
{
    Result r = assemble(" NOP\n\x1A RTS\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hex(r.file("test.o")), "12");

    // In the middle of a line: the line ends there, without a line feed.
    Result mid = assemble(" NOP\x1A\n RTS\n");
    EXPECT_EQ(mid.status, 1);
    EXPECT_EQ(hex(mid.file("test.o")), "12");
    EXPECT_EQ(mid.errorLines(), errorLine("test.asm", 1, Message::ExtraCharacters));

    // Only the file it stands in ends.
    Result two = run({"-o", "a.asm", "b.asm"}, {{"a.asm", " NOP\n\x1A NOPE\n"}, {"b.asm", " RTS\n"}});
    EXPECT_EQ(two.status, 0);
    EXPECT_EQ(hex(two.file("a.o")), "12 39");
}

TEST(LineReading, LastLineWithoutLineFeed)
{
    struct Case {
        std::string source;
        std::string object;
        std::string errors;
    } cases[] = {
        {" NOP", "12", errorLine("test.asm", 1, Message::ExtraCharacters)},
        {" NOP\n RTS", "12 39", errorLine("test.asm", 2, Message::ExtraCharacters)},
        {"LOOP", "", errorLine("test.asm", 1, Message::BadMnemonicField)},
        {"LOOP:", "", errorLine("test.asm", 1, Message::BadMnemonicField)},
        {"   ", "", errorLine("test.asm", 1, Message::BadMnemonicField)},
        {"* comment", "", ""},
        {"#", "", ""},
        {" NOP comment", "12", ""},
    };
    for (const Case& c : cases) {
        Result r = assemble(c.source);
        SCOPED_TRACE(c.source);
        EXPECT_EQ(r.status, c.errors.empty() ? 0 : 1);
        EXPECT_EQ(hex(r.file("test.o")), c.object);
        EXPECT_EQ(r.errorLines(), c.errors);
    }
}

TEST(LineReading, LastLineWithoutLineFeedIsListedWithoutOne)
{
    Result r = assemble(" NOP", {"-l"});
    EXPECT_EQ(r.out,
              stars(Message::ExtraCharacters) + prefix("1", "0000", "12") + " NOP" + "\r\n    Total Errors 1\r\n");
}

TEST(LineReading, EmptySource)
{
    Result r = assemble("", {"-l"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.file("test.o"), "");
    EXPECT_EQ(r.out, "\r\n    Total Errors 0\r\n");
    EXPECT_EQ(r.err, Banner + "\r\n    Obj_Size = $0000(0)\r\n    Total Errors 0\r\n");
}

// ---- comment, label and mnemonic fields --------------------------------------------

TEST(StatementFields, CommentAndEmptyLines)
{
    Result r = assemble("* star\n#hash\n*\n\n   \n\t\n NOP\n", {"-l"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, prefix("1", "", "") + "* star\r\n" + prefix("2", "", "") + "#hash\r\n" + prefix("3", "", "") +
                         "*\r\n" + prefix("4", "0000", "") + "\r\n" + prefix("5", "0000", "") + "   \r\n" +
                         prefix("6", "0000", "") + "\t\r\n" + prefix("7", "0000", "12") + " NOP\r\n" +
                         "\r\n    Total Errors 0\r\n");
}

TEST(StatementFields, SemicolonAndIndentedStarCommentLines)
{
    // A first character ';', or an indented line's first non-blank ';' or '*'.
    Result r = assemble("; first column\n ; indented\n\t;tab\n * star\n\t\t*\n NOP\n", {"-l"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(listingText(r), listed(1, "", "", "; first column") + listed(2, "", "", " ; indented") +
                                  listed(3, "", "", "\t;tab") + listed(4, "", "", " * star") +
                                  listed(5, "", "", "\t\t*") + listed(6, "0000", "12", " NOP"));
    // Nothing of them is read, on skipped lines either.
    Result skipped = assemble(" IF 0\n ; x\n * y\n ENDC\n;LABEL NOP\n FDB defined(LABEL)\n");
    EXPECT_EQ(skipped.errorLines(), "");
    EXPECT_EQ(hex(skipped.file("test.o")), "00 00");
}

TEST(StatementFields, MalformedFields)
{
    struct Case {
        std::string source;
        std::string errors;
    } cases[] = {
        // '+' in the first column is a bad label and then a bad mnemonic.
        {"+comment\n",
         errorLine("test.asm", 1, Message::BadLabelName) + errorLine("test.asm", 1, Message::BadMnemonicField)},
        {" +comment\n", errorLine("test.asm", 1, Message::BadMnemonicField)},
        // ';' and '*' after a label are no comment marks.
        {"LOOP ;comment\n", errorLine("test.asm", 1, Message::BadMnemonicField)},
        {"LOOP *comment\n", errorLine("test.asm", 1, Message::BadMnemonicField)},
        {" 1NOP\n", errorLine("test.asm", 1, Message::BadMnemonicField)},
        {" NOPE\n", errorLine("test.asm", 1, Message::NotAMnemonic)},
        {"LOOP NOPE\n FDB LOOP\n", errorLine("test.asm", 1, Message::NotAMnemonic)},
        {"9LIVES NOP\n", errorLine("test.asm", 1, Message::BadLabelName)},
        {"LOOP\n", ""},
        {"LOOP:   \n", ""},
    };
    for (const Case& c : cases) {
        Result r = assemble(c.source);
        SCOPED_TRACE(c.source);
        EXPECT_EQ(r.errorLines(), c.errors);
        EXPECT_EQ(r.status, c.errors.empty() ? 0 : 1);
    }
}

TEST(StatementFields, LabelAloneTakesTheCurrentAddress)
{
    EXPECT_EQ(hex(objectOf(" NOP\nLOOP\n FDB LOOP\n")), "12 00 01");
    EXPECT_EQ(hex(objectOf(" NOP\nLOOP: \n FDB LOOP\n")), "12 00 01");
}

TEST(StatementFields, OnlyASetStatementDefinesASetLabel)
{
    // A label alone right after a SET is a fixed label: a later SET of it clashes.
    Result alone = assemble("X SET 5\nLOOP\nLOOP SET 3\n");
    EXPECT_EQ(alone.errorLines(), errorLine("test.asm", 3, named(Message::DuplicateLabel, "LOOP")));
    Result unknown = assemble("X SET 5\nLOOP NOPE\nLOOP SET 3\n");
    EXPECT_EQ(unknown.errorLines(), errorLine("test.asm", 2, Message::NotAMnemonic) +
                                        errorLine("test.asm", 3, named(Message::DuplicateLabel, "LOOP")));
    Result set = assemble("X SET 5\nLOOP SET 1\nLOOP set 3\n FDB LOOP\n");
    EXPECT_EQ(set.status, 0);
    EXPECT_EQ(hex(set.file("test.o")), "00 03");
}

TEST(StatementFields, EndOfStatementCheck)
{
    struct Case {
        std::string source;
        int reports; // "邪魔な文字がある" lines
    } cases[] = {
        {" NOP ;comment\n", 0},
        {" NOP\t;comment\n", 0},
        {" NOP\v;\n", 0},
        {" NOP\f;\n", 0},
        {" NOP any text at all\n", 0},
        {" NOP\n", 0},
        {" NOP;comment\n", 1},
        {" NOP,X\n", 1},
        {" NOP:\n", 1},
        {" NOP*\n", 1},
        {" NOP\x81\x40\n", 1},
        {" NOP\r;\n", 1}, // the CR is dropped on reading
        {" SPC 2\n", 0},
        {" NAM my program\n", 0},
        {" FAIL message\n", 0},
        {" TTL;\n", 1},
        {" LDA #1 ;c\n", 0},
        {" LDA #1;c\n", 2}, // the expression reports the character too
    };
    for (const Case& c : cases) {
        Result r = assemble(c.source);
        SCOPED_TRACE(c.source);
        std::string expected;
        for (int i = 0; i < c.reports; ++i)
            expected += errorLine("test.asm", 1, Message::ExtraCharacters);
        EXPECT_EQ(r.errorLines(), expected);
    }
}

TEST(StatementFields, SectionChecks)
{
    Result csect = assemble(" CSECT\n NOP\n RMB 2\n FCB 1\n ENDSECT\n NOP\n");
    EXPECT_EQ(csect.errorLines(),
              errorLine("test.asm", 2, Message::CsectOnlyRmb) + errorLine("test.asm", 4, Message::CsectOnlyRmb));
    EXPECT_EQ(hex(csect.file("test.o")), "12 01 12"); // assembled all the same

    Result vsect = assemble(" VSECT\n FCB 1\n FDB 2\n FCC /A/\n FCS /B/\n RZB 1\n RMB 1\n NOP\n ENDSECT\n NOP\n");
    EXPECT_EQ(vsect.errorLines(), errorLine("test.asm", 8, Message::VsectBadInstruction));
    EXPECT_EQ(hex(vsect.file("test.o")), "01 00 02 41 C2 00 12 12");

    Result lower = assemble(" csect\n nop\n rmb 1\n endsect\n vsect\n lda #1\n fcb 2\n endsect\n");
    EXPECT_EQ(lower.errorLines(),
              errorLine("test.asm", 2, Message::CsectOnlyRmb) + errorLine("test.asm", 6, Message::VsectBadInstruction));
}

// ---- labels that pass 2 finds otherwise than the pass before ---------------------------

std::string changed(const std::string& name) { return named(Message::LabelValueChanged, name); }
std::string notDefined(const std::string& name) { return named(Message::LabelNotDefinedInPass2, name); }

TEST(PhaseErrors, AValueReadBeforeItsDefinitionThatChangesIsReported)
{
    struct Case {
        const char* what;
        std::string source;
        std::string object;
        std::string errors;
    } cases[] = {
        // Pass 1 has P = 3 at LDA P (Q is made a placeholder by P's own
        // operand and takes the EQU's value), so LDA is direct and L9 is 5;
        // pass 2 has P = $1234, LDA is extended and L9 is 6, but LDX has
        // already read 5.
        {"an operand size that changes", " LDX #L9\nP EQU Q\n LDA P\nL9 NOP\nQ EQU $1234\n", "8E 00 05 B6 12 34 12",
         errorLine("test.asm", 4, changed("L9"))},
        // Pass 1 leaves X = 2 (its address), pass 2 makes it Y+1 = 6.
        {"an EQU of a label further down", " LDA #X\nX EQU Y+1\nY EQU 5\n", "86 02",
         errorLine("test.asm", 2, changed("X"))},
        // The NOP of pass 1 puts L at 4; pass 2 has it at 3.
        {"code inside IFP1", " LDX #L\n IFP1\n NOP\n ENDIF\nL RTS\n", "8E 00 04 39",
         errorLine("test.asm", 5, changed("L"))},
        // The same moves that nothing before the label read: no report.
        {"L9 moves, read only after it", "P EQU Q\n LDA P\nL9 NOP\nQ EQU $1234\n FDB L9\n", "B6 12 34 12 00 03", ""},
        {"L moves, read only after it", " IFP1\n NOP\n ENDIF\nL RTS\n FDB L\n", "39 00 00", ""},
        // A value read early that stays the same.
        {"unchanged", " LDX #L\n NOP\nL RTS\n", "8E 00 04 12 39", ""},
        // A SET label read further up takes the last value of the pass
        // before; its value changes from SET to SET by design.
        {"SET", " FDB C\nC SET 5\nC SET 6\n FDB C\n", "00 06 00 06", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = assemble(c.source);
        EXPECT_EQ(hex(r.file("test.o")), hex(bytes(c.object)));
        EXPECT_EQ(r.errorLines(), c.errors);
        EXPECT_EQ(r.status, c.errors.empty() ? 0 : 1);
    }
}

TEST(PhaseErrors, TheReportStandsAboveTheDefiningLine)
{
    Result r = assemble(" LDX #L9\nP EQU Q\n LDA P\nL9 NOP\nQ EQU $1234\n", {"-l"});
    EXPECT_EQ(listingText(r), listed(1, "0000", "8E   0005", " LDX #L9") + listed(2, "1234", "", "P EQU Q") +
                                  listed(3, "0003", "B6   1234", " LDA P") + stars(changed("L9")) +
                                  listed(4, "0006", "12", "L9 NOP") + listed(5, "1234", "", "Q EQU $1234"));
}

TEST(PhaseErrors, OptimisedBranchesThatConvergeAreNoPhaseError)
{
    // Pass 1 puts L at 6; pass 1.5 shortens the LBRA and L is 5 from then on,
    // which pass 2 repeats.
    Result r = assemble(" LDX #L\n LBRA L\nL NOP\n", {"-y"});
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hex(r.file("test.o")), "8E 00 05 20 00 12");
}

TEST(PhaseErrors, ALabelFirstDefinedInPass2)
{
    // Pass 1 skips X NOP (Y is not defined yet) and leaves X a placeholder.
    Result r = assemble(" FDB X\n IF defined(Y)\nX NOP\n ENDIF\nY NOP\n");
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, named(Message::UndefinedLabel, "X")) +
                                  errorLine("test.asm", 3, named(Message::LabelFirstDefinedInPass2, "X")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(hex(r.file("test.o")), "00 00 12 12");

    // Two definitions on two lines keep their own report.
    Result twice = assemble("N NOP\nN NOP\n");
    EXPECT_EQ(twice.errorLines(), errorLine("test.asm", 2, named(Message::DuplicateLabel, "N")));
}

TEST(PhaseErrors, AFrameLengthThatTheObjectWouldBelieIsReported)
{
    // Pass 1 reads P as 0, in the direct page: LDA P takes 2 bytes, which
    // the header counts.  Pass 2 knows P is $1234 and writes 3.  No label
    // after it is read early, so only the frame is wrong.
    const char* source = " ORG $10\nP EQU Q\n LDA P\nQ EQU $1234\n";
    Result framed = assemble(source, {"-k", "-o"});
    EXPECT_EQ(framed.errorLines(), errorLine("test.asm", 4, Message::FrameLengthWrong));
    EXPECT_EQ(framed.status, 1);

    // Without the frame nothing counts the bytes in advance.
    Result plain = assemble(source);
    EXPECT_EQ(plain.errorLines(), "");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(hex(plain.file("test.o")), "B6 12 34");

    // 65,536 bytes, from $0000 to $FFFF, are more than the length counts.
    Result whole = assemble(" ORG 0\n FCB 1\n ORG $FFFF\n FCB 2\n", {"-k", "-o"});
    EXPECT_EQ(whole.errorLines(), errorLine("test.asm", 4, Message::FrameLengthWrong));
    EXPECT_EQ(whole.status, 1);
    // One byte less fits.
    EXPECT_EQ(assemble(" ORG 0\n FCB 1\n ORG $FFFE\n FCB 2\n", {"-k", "-o"}).status, 0);

    // A pass 2 as long as pass 1 frames as before.
    Result same = assemble(" ORG $10\nP EQU Q\n LDA >P\nQ EQU $1234\n", {"-k", "-o"});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(hex(same.file("test.o")), hex(bytes("00 0003 0010  B6 12 34  FF 0000 0010 1A")));
}

TEST(PhaseErrors, ALabelThatPass2DoesNotDefine)
{
    // Pass 1 assembles the ELSE branch, pass 2 the empty IF branch: the
    // F-BASIC length says 1, but no byte follows.
    const char* source = " IF defined(L3)\n ELSE\nL3 DECB\n ENDIF\n";
    Result r = assemble(source, {"-k", "-o", "-l"});
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 3, notDefined("L3")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("00 00 01 00 00 FF 00 00 00 00 1A")));
    EXPECT_EQ(listingText(r), listed(1, "0000", "", " IF defined(L3)") + listed(2, "0000", "", " ELSE") +
                                  stars(notDefined("L3")) + listed(3, "0000", "", "L3 DECB") +
                                  listed(4, "0000", "", " ENDIF"));

    // An END that only pass 2 meets cuts M off: reported at the end of the
    // pass (the END), and only there; K was reported where it was skipped.
    Result cut = assemble(" IF defined(M)\n ELSE\nK NOP\n ENDIF\n IF defined(M)\n END\n ENDIF\nM RTS\n");
    EXPECT_EQ(cut.errorLines(), errorLine("test.asm", 3, notDefined("K")) + errorLine("test.asm", 6, notDefined("M")));
    EXPECT_EQ(cut.file("test.o"), "");
    Result two = assemble(" IF defined(M)\n END\n ENDIF\nM RTS\nL NOP\n");
    EXPECT_EQ(two.errorLines(), errorLine("test.asm", 2, notDefined("L")) + errorLine("test.asm", 2, notDefined("M")));

    // Skipped on another line than the one that defined it: the line says nothing.
    Result other = assemble("L NOP\n IF 0\nL NOP\n ENDIF\n");
    EXPECT_EQ(other.errorLines(), "");
}

TEST(PhaseErrors, LabelsOfIfp1BlocksAreMeantForPass1Alone)
{
    // P and R are defined inside IFP1 blocks, L inside an IF (taken in pass 1
    // only) inside one: none is missing in pass 2.
    Result r = assemble(" IFP1\nP EQU 1\n IFP1\nR EQU 2\n ENDIF\n IF defined(Z)==0\nL EQU 3\n ENDIF\n ENDIF\n"
                        "Z FDB P,R,L\n");
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hex(r.file("test.o")), "00 01 00 02 00 03");
}

// ---- totals -------------------------------------------------------------------------

TEST(Totals, ObjectSizeInHexAndSigned)
{
    struct Case {
        std::string source;
        const char* line;
    } cases[] = {
        {" RZB $ABC\n", "$0abc(2748)"},
        {" RZB $7FFF\n", "$7fff(32767)"},
        {" RZB $7FFF\n NOP\n", "$8000(-32768)"},
        {" RZB $7FFF\n RZB $7FFF\n NOP\n", "$ffff(-1)"},
        {" RZB $7FFF\n RZB $7FFF\n NOP\n NOP\n", "$0000(0)"},
    };
    for (const Case& c : cases) {
        Result r = run({"test.asm"}, {{"test.asm", c.source}});
        EXPECT_EQ(r.err, Banner + "\r\n    Obj_Size = " + c.line + "\r\n    Total Errors 0\r\n") << c.line;
    }
}

TEST(Totals, ListingTotalsAndVerboseLabelCount)
{
    Result r = assemble("A NOP\nB: NOP;\n", {"-l", "-v"});
    const std::string listingEnd = "\r\n    Total Errors 1\r\n    Total labels 2\r\n";
    ASSERT_GE(r.out.size(), listingEnd.size());
    EXPECT_EQ(r.out.substr(r.out.size() - listingEnd.size()), listingEnd);
    EXPECT_EQ(r.err.substr(r.err.find("\r\n    Obj_Size")),
              "\r\n    Obj_Size = $0002(2)\r\n    Total Errors 1\r\n    Total labels 2\r\n");

    // -d labels count among the labels.
    Result d = assemble(" NOP\n", {"-v", "-dX", "-dY=2"});
    EXPECT_NE(d.err.find("    Total labels 2\r\n"), std::string::npos);
}

} // namespace
} // namespace as6x09::test
