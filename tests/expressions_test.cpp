// The expression evaluator: operators and their levels, the notations of
// numbers and characters, names, the special forms, the reports and the
// values that go with them, and the byte, constant and 32-bit variants.
#include "support/memory_host.hpp"
#include "support/symbol_printout.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace as6x09::test {
namespace {

struct Evaluated {
    unsigned value = 0xDEAD'BEEF; // no row X in the printout
    std::string errors;
    Result result;
};

// Assembles "X EQU <expr>" with -s and reads X back from the printout.
Evaluated evaluate(const std::string& expr, std::vector<std::string> options = {}, const std::string& before = "")
{
    options.push_back("-s");
    Evaluated e;
    e.result = assemble(before + "X EQU " + expr + "\n", options);
    if (auto row = symbolRow(e.result.out, "X"))
        e.value = row->value;
    e.errors = e.result.errorLines();
    return e;
}

std::string reports(int line, const std::vector<std::string>& messages, const std::string& file = "test.asm")
{
    std::string out;
    for (const std::string& m : messages)
        out += errorLine(file, line, m);
    return out;
}

struct Case {
    std::string expr;
    unsigned value;
    std::vector<std::string> errors = {};
};

void expectCases(const std::vector<Case>& cases, const std::vector<std::string>& options = {})
{
    for (const Case& c : cases) {
        Evaluated e = evaluate(c.expr, options);
        EXPECT_EQ(e.value, c.value) << "X EQU " << c.expr;
        EXPECT_EQ(e.errors, reports(1, c.errors)) << "X EQU " << c.expr;
    }
}

TEST(ExpressionOperators, EveryOperatorOfEveryLevel)
{
    expectCases({
        // 1: logical or
        {"0||0", 0},
        {"0||7", 1},
        {"7||0", 1},
        {"$8000||$8000", 1},
        // 2: logical and
        {"5&&3", 1},
        {"5&&0", 0},
        {"0&&5", 0},
        {"$100&&$100", 1},
        // 3: bitwise or, spelt '|' and '!'
        {"5|3", 7},
        {"5!3", 7},
        {"$F000|$000F", 0xF00F},
        // 4: exclusive or, spelt '^' and '?'
        {"5^3", 6},
        {"5?3", 6},
        {"$FFFF^$0F0F", 0xF0F0},
        // 5: bitwise and
        {"5&3", 1},
        {"6&3", 2},
        {"$FF00&$0FF0", 0x0F00},
        // 6: equality
        {"1==1", 1},
        {"1==2", 0},
        {"5!=3", 1},
        {"5!=5", 0},
        {"$FFFF==-1", 1},
        // 7: signed comparisons
        {"1<2", 1},
        {"2<1", 0},
        {"2<2", 0},
        {"2<=2", 1},
        {"3<=2", 0},
        {"2>1", 1},
        {"2>2", 0},
        {"2>=2", 1},
        {"1>=2", 0},
        {"$FFFF>0", 0},
        {"$8000<0", 1},
        {"-1<1", 1},
        {"40000<0", 1},
        {"$7FFF>$8000", 1},
        {"$8000<=$7FFF", 1},
        // 8: shifts; right shift copies the sign
        {"1<<4", 16},
        {"1<<15", 0x8000},
        {"$8000>>15", 0xFFFF},
        {"$4000>>14", 1},
        {"-16>>2", 0xFFFC},
        {"$F0>>4", 0x0F},
        // 9: sums wrap
        {"2+3", 5},
        {"2-3", 0xFFFF},
        {"$FFFF+2", 1},
        {"0-$8000", 0x8000},
        // 10: products, signed quotients and remainders
        {"6*7", 42},
        {"300*300", 0x5F90},
        {"-3*5", 0xFFF1},
        {"7/2", 3},
        {"-7/2", 0xFFFD},
        {"7/-2", 0xFFFD},
        {"-7/-2", 3},
        {"$FFFE/2", 0xFFFF},
        {"7%2", 1},
        {"-7%2", 0xFFFF},
        {"7%-2", 1},
        {"-7%-2", 0xFFFF},
        {"5%%11", 2},
    });
}

TEST(ExpressionOperators, PrecedenceBetweenNeighbouringLevels)
{
    // Each case comes out differently when the two levels are swapped or merged.
    expectCases({
        {"1||0&&0", 1}, // || looser than &&
        {"0&&0|1", 0},  // && looser than |
        {"0&&0!1", 0},
        {"1|0^1", 1}, // | looser than ^
        {"1^1&0", 1}, // ^ looser than &
        {"1?1&0", 1},
        {"6&2==2", 0}, // & looser than ==
        {"2==2<3", 0}, // == looser than <
        {"1!=2>=3", 1},
        {"1<1<<1", 1}, // < looser than <<
        {"1<<1+1", 4}, // << looser than +
        {"2+3*4", 14}, // + looser than *
        {"(2+3)*4", 20},
        {"10-6/2", 7},
        {"1+7%4", 4},
    });
}

TEST(ExpressionOperators, EveryLevelIsLeftAssociative)
{
    expectCases({
        {"1-2-3", 0xFFFC},
        {"1-2+3", 2},
        {"100/10/5", 2},
        {"8%5%2", 1},
        {"2*3%4", 2},
        {"12/2*3", 18},
        {"1<<2<<3", 32},
        {"$100>>4>>2", 4},
        {"3>2>1", 0},
        {"1<2<2", 1},
        {"1==2==0", 1},
        {"2==2!=0", 1},
        {"0||0||1", 1},
        {"1&&1&&0", 0},
    });
}

TEST(ExpressionOperators, PrefixOperatorsBindToThePrimary)
{
    expectCases({
        {"-2*3", 0xFFFA},   {"2*-3", 0xFFFA}, {"-3+5", 2},    {"!0+1", 2},      {"!0*5", 5},
        {"!5", 0},          {"!!7", 1},       {"~0", 0xFFFF}, {"^0", 0xFFFF},   {"~$00FF", 0xFF00},
        {"+5", 5},          {"--5", 5},       {"-~0", 1},     {"~-1", 0},       {"-$8000", 0x8000},
        {"-(2+3)", 0xFFFB}, {"5--3", 8},      {"5-+3", 2},    {"5^~0", 0xFFFA},
    });
}

// Quotients, remainders and shift counts the 16-bit operations leave open.
TEST(ExpressionOperators, EdgesOfDivisionAndShifts)
{
    expectCases({
        {"-32768/-1", 0x8000},
        {"-32768%-1", 0},
        {"-32768/1", 0x8000},
        {"-32768/2", 0xC000},
        {"1<<16", 0},
        {"1<<31", 0},
        {"1<<40", 0},
        {"1<<-1", 0},
        {"$FFFF<<17", 0},
        {"$8000>>16", 0xFFFF},
        {"$7FFF>>16", 0},
        {"$8000>>-1", 0xFFFF},
        {"$4000>>-1", 0},
        {"-1>>100", 0xFFFF},
        {"1<<0", 1},
        {"$8000>>0", 0x8000},
    });
}

TEST(ExpressionOperators, DivisionByZeroIsReportedAndDividesByOne)
{
    std::string zero = sjis(Message::DivisionByZero);
    expectCases({
        {"10/0", 10, {zero}},
        {"10%0", 0, {zero}},
        {"-7/(3-3)", 0xFFF9, {zero}},
        {"1/0+1/0", 2, {zero, zero}},
    });
}

TEST(ExpressionNotations, NumbersOfEveryBase)
{
    expectCases({
        {"0", 0},
        {"42", 42},
        {"010", 10},
        {"65535", 0xFFFF},
        {"65536", 0},
        {"70000", 4464},
        {"40000", 40000},
        {"$1f", 31},
        {"$1F", 31},
        {"$ABCD", 0xABCD},
        {"$abcd", 0xABCD},
        {"$12345", 0x2345},
        {"$", 0},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0x10000", 0},
        {"0x", 0},
        {"%101", 5},
        {"%", 0},
        {"%11111111111111111", 0xFFFF},
        {"%10000000000000001", 1}, // 17 digits
        {"0b101", 5},
        {"0B101", 5},
        {"0b", 0},
    });
}

TEST(ExpressionNotations, NoSuffixNotations)
{
    std::string extra = sjis(Message::ExtraCharacters);
    // The number stops at the first character that is not its digit; the
    // evaluator reports what follows, and so does the end-of-statement check.
    expectCases({
        {"0FFH", 0, {extra, extra}},
        {"12Q", 12, {extra, extra}},
        {"0b102", 2, {extra, extra}},
        {"%12", 1, {extra, extra}},
        {"$FG", 15, {extra, extra}},
    });
}

TEST(ExpressionNotations, CharacterConstants)
{
    std::string extra = sjis(Message::ExtraCharacters);
    expectCases({
        {"'A", 0x41},
        {"'A+1", 0x42},
        {"''", 0x27},
        {"' ", 0x20},
        {"'\x7F", 0x7F},
        {"\"AB", 0x4142},
        {"\"AB+1", 0x4143},
        {"\" A", 0x2041},
        {"\"\"\"", 0x2222},
        // a two-byte Shift-JIS character in the single-quote form: lead byte high
        {"'\x82\xA0", 0x82A0},
        {"'\x81\x40", 0x8140},
        {"'\x9F\xFC", 0x9FFC},
        {"'\xE0\x40", 0xE040},
        {"'\xFC\x4B", 0xFC4B},
        // bytes that lead nothing stand alone
        {"'\x80", 0x80},
        {"'\xA0", 0xA0},
        {"'\xB1", 0xB1},
        {"'\xDF", 0xDF},
        {"'\xFD", 0xFD},
        {"'\xB1"
         "A",
         0xB1,
         {extra, extra}},
        // the double-quote form takes any two bytes
        {"\"\x82\xA0", 0x82A0},
        {"\"\xB1\xB2", 0xB1B2},
    });
}

// A constant whose bytes would run past the line end: the line feed is never
// taken, and the missing bytes count as 0.
TEST(ExpressionNotations, CharacterConstantAtTheLineEnd)
{
    expectCases({
        {"'", 0},
        {"\"", 0},
        {"\"A", 0x4100},
        {"'\x82", 0x8200},
    });
    // A NUL byte ends the line's text just as well.
    std::string extra = sjis(Message::ExtraCharacters);
    Evaluated nul = evaluate(std::string("\"\0ZZ", 4));
    EXPECT_EQ(nul.value, 0u);
    EXPECT_EQ(nul.errors, reports(1, {extra, extra}));

    // The same at the end of a last line without a line feed, after a longer
    // line that leaves other bytes in the line buffer beyond the text's end.
    std::string before = "* " + std::string(80, 'Q') + "\n";
    for (const auto& [expr, value] :
         std::vector<std::pair<std::string, unsigned>>{{"\"", 0}, {"'", 0}, {"\"A", 0x4100}, {"'\x82", 0x8200}}) {
        Result r = assemble(before + "X EQU " + expr, {"-s"});
        auto row = symbolRow(r.out, "X");
        ASSERT_TRUE(row) << expr;
        EXPECT_EQ(row->value, value) << expr;
        // The end of the text is no line end: the evaluator and the
        // end-of-statement check both report it.
        EXPECT_EQ(r.errorLines(), reports(2, {extra, extra})) << expr;
    }
}

TEST(ExpressionNotations, LocationCounter)
{
    Result r = assemble(" ORG $1234\nX EQU *\nY EQU *+2\n NOP\nZ EQU *\n", {"-s"});
    EXPECT_EQ(symbolRow(r.out, "X")->value, 0x1234u);
    EXPECT_EQ(symbolRow(r.out, "Y")->value, 0x1236u);
    EXPECT_EQ(symbolRow(r.out, "Z")->value, 0x1235u);
    // '*' is the address of the statement's first byte, not of the byte being filled.
    EXPECT_EQ(hex(objectOf(" ORG $100\n FDB 0,*,*\n LDX #*\n")), hex(bytes("00 00 01 00 01 00 8E 01 06")));
    // '*' as an operator and as an operand in one expression.
    EXPECT_EQ(hex(objectOf(" ORG $10\n FDB **2,***\n")), hex(bytes("00 20 01 00")));
}

TEST(ExpressionNotations, DotIsTheDataCounterInOs9ModeOnly)
{
    Evaluated os9 = evaluate(".", {"-9"}, " ORG $20\n");
    EXPECT_EQ(os9.value, 0x20u);
    EXPECT_EQ(os9.errors, "");
    EXPECT_EQ(evaluate(".+3", {"-9"}, " ORG $20\n").value, 0x23u);
    EXPECT_EQ(evaluate(".*2", {"-9"}, " ORG $20\n").value, 0x40u);

    // Followed by a label character, '.' starts a label, folded as usual.
    Evaluated label = evaluate(".x", {"-9"}, ".X EQU 7\n ORG $20\n");
    EXPECT_EQ(label.value, 7u);
    EXPECT_EQ(label.errors, "");

    // Without -9 a lone '.' is the name "." itself.
    Evaluated plain = evaluate(".", {});
    EXPECT_EQ(plain.value, 0u);
    EXPECT_EQ(plain.errors, reports(1, {withName(Message::UndefinedLabel, ".")}));
    EXPECT_EQ(evaluate(".", {}, ". EQU 9\n").value, 9u);
}

TEST(ExpressionNames, LabelReferences)
{
    EXPECT_EQ(evaluate("A+1", {}, "A EQU 4\n").value, 5u);
    EXPECT_EQ(evaluate("a*2", {}, "A EQU 4\n").value, 8u);
    // A colon after a referenced name is read as part of it.
    Evaluated colon = evaluate("A:+1", {}, "A EQU 4\n");
    EXPECT_EQ(colon.value, 5u);
    EXPECT_EQ(colon.errors, "");
    // Label characters beyond the first: digits, '_', '.', '@' and '$'.
    EXPECT_EQ(evaluate("A1_.@$+1", {}, "A1_.@$ EQU 4\n").value, 5u);

    Evaluated undefined = evaluate("NOWHERE+1");
    EXPECT_EQ(undefined.value, 1u);
    EXPECT_EQ(undefined.errors, reports(1, {withName(Message::UndefinedLabel, "NOWHERE")}));
    // With fcb-text output a name that only has a placeholder is not reported:
    // its statement is copied into the object as source text.
    Result fcb = assemble(" FDB NOWHERE\n", {"-a"});
    EXPECT_EQ(fcb.errorLines(), "");
    EXPECT_EQ(fcb.status, 0);
}

TEST(ExpressionNames, DefinedAndUsed)
{
    std::string extra = sjis(Message::ExtraCharacters);
    std::string badName = sjis(Message::BadLabelName);
    struct NameCase {
        std::string source;
        unsigned value;
        std::string errors;
    };
    std::vector<NameCase> cases = {
        {"A EQU 1\nX EQU defined(A)\n", 1, ""},
        {"A EQU 1\nX EQU DEFINED(A)\n", 1, ""},
        {"A EQU 1\nX EQU Defined(a)\n", 1, ""},
        {"X EQU defined(B)\n", 0, ""},
        // a label further down counts as defined once a pass has met it
        {"X EQU defined(F)\nF EQU 1\n", 1, ""},
        // a name only referenced is used but not defined
        {" FDB U\nX EQU defined(U)\n", 0, errorLine("test.asm", 1, withName(Message::UndefinedLabel, "U"))},
        {" FDB U\nX EQU used(U)\n", 1, errorLine("test.asm", 1, withName(Message::UndefinedLabel, "U"))},
        {"A EQU 1\nX EQU used(A)\n", 1, ""},
        {"X EQU used(Q)\n", 0, ""},
        // a reference further down leaves its placeholder from pass 1 on
        {"X EQU used(Z)\n FDB Z\nZ EQU 1\n", 1, ""},
        {"A EQU 1\nX EQU defined(A)+used(A)*2\n", 3, ""},
        {"A EQU 1\nX EQU defined(A:)\n", 1, ""},
        {"X EQU defined A\n", 0,
         errorLine("test.asm", 1, expected('(')) + errorLine("test.asm", 1, badName) +
             errorLine("test.asm", 1, expected(')'))},
        {"A EQU 1\nX EQU defined(A\n", 1, errorLine("test.asm", 2, expected(')'))},
        // the empty name after a bad-name report finds nothing
        {"X EQU defined()\n", 0, errorLine("test.asm", 1, badName)},
        {"X EQU used(#)\n", 0,
         errorLine("test.asm", 1, badName) + errorLine("test.asm", 1, expected(')')) + errorLine("test.asm", 1, extra) +
             errorLine("test.asm", 1, extra)},
        // a label called DEFINED cannot be referenced
        {"DEFINED EQU 5\nX EQU DEFINED\n", 0,
         errorLine("test.asm", 2, expected('(')) + errorLine("test.asm", 2, badName) +
             errorLine("test.asm", 2, expected(')'))},
    };
    for (const NameCase& c : cases) {
        Result r = assemble(c.source, {"-s"});
        auto row = symbolRow(r.out, "X");
        ASSERT_TRUE(row) << c.source;
        EXPECT_EQ(row->value, c.value) << c.source;
        EXPECT_EQ(r.errorLines(), c.errors) << c.source;
    }

    // Neither form makes a placeholder, nor makes the value undetermined.
    Result r = assemble("X SET defined(P)+used(P)\n", {"-s"});
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(symbolRows(r.out), (std::vector<SymbolRow>{{"X", 1, 0}}));
}

TEST(ExpressionEnd, CharactersThatEndAnExpression)
{
    std::string extra = sjis(Message::ExtraCharacters);
    std::string inExpr = sjis(Message::BadCharacterInExpression);
    expectCases({
        {"1 + 2", 1}, // a blank ends the expression; the rest is comment
        {"1\t+2", 1},
        {"1)", 1, {extra}}, // ')' and ']' end it; the statement check refuses them
        {"1]", 1, {extra}},
        {"1,2", 1, {extra}},
        {"1\v", 1, {extra}}, // VT ends the statement but not the expression
        {"1\f", 1, {extra}},
        {"1;x", 1, {extra, extra}},
        {"1=1", 1, {extra, extra}},
        {"1==1", 1},
        {"(1", 1, {expected(')')}},
        {"(1]", 1, {expected(')'), extra}},
        {"((2)*3", 6, {expected(')')}},
        // a character no operand starts with is reported twice by the
        // evaluator, and once more by the end-of-statement check
        {"@17", 0, {inExpr, extra, extra}},
        {"1+@", 1, {inExpr, extra, extra}},
        {"2*(#3)", 0, {inExpr, extra, expected(')'), extra, extra}},
        {"", 0, {inExpr}},
        {"1+", 1, {inExpr}},
    });
}

// Expressions nest 200 deep in parentheses and prefix operators together; the
// 201st level is reported once and abandons the expression at that character.
TEST(ExpressionNesting, TwoHundredLevelsAndNoMore)
{
    std::string extra = sjis(Message::ExtraCharacters);
    std::string inExpr = sjis(Message::BadCharacterInExpression);
    auto parens = [](int n) { return std::string(n, '(') + "7" + std::string(n, ')'); };
    expectCases({
        {parens(200), 7},
        {std::string(200, '-') + "7", 7},
        {std::string(199, '-') + "7", 0xFFF9},
        {std::string(100, '(') + std::string(100, '-') + "7" + std::string(100, ')'), 7},
        {"1+" + parens(200) + "+" + parens(200), 15},
        {parens(201), 0, {inExpr, extra}},
        {std::string(201, '-') + "7", 0, {inExpr, extra}},
        {std::string(100, '(') + std::string(101, '~') + "7" + std::string(100, ')'), 0, {inExpr, extra}},
    });

    // Whatever was read before the limit, the abandoned expression gives 0.
    EXPECT_EQ(evaluate("5+" + parens(201)).value, 0u);
    // Its value is undetermined: SET reports it, and an instruction takes its
    // long form.
    Result r = assemble("X SET " + parens(201) + "\n");
    EXPECT_EQ(r.errorLines(), reports(1, {inExpr, sjis(Message::ValueNotConstant), extra}));
    EXPECT_EQ(hex(objectOf(" LDA 0+" + parens(201) + "\n")), hex(bytes("B6 00 00")));
}

TEST(ExpressionNesting, LinesFullOfOpenersNeverOverflow)
{
    std::string extra = sjis(Message::ExtraCharacters);
    std::string inExpr = sjis(Message::BadCharacterInExpression);
    for (char c : {'(', '-', '!', '~', '+'}) {
        Evaluated e = evaluate(std::string(990, c));
        EXPECT_EQ(e.value, 0u) << c;
        EXPECT_EQ(e.errors, reports(1, {inExpr, extra})) << c;
    }
    std::string alternating;
    for (int i = 0; i < 495; ++i)
        alternating += "-(";
    EXPECT_EQ(evaluate(alternating).errors, reports(1, {inExpr, extra}));

    // Longer than a line: read in pieces, each its own line; the run ends.
    Result r = assemble(" FDB " + std::string(5000, '(') + "\n NOP\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Total Errors"), std::string::npos);
}

TEST(ExpressionVariants, EvalByteRange)
{
    std::string range = sjis(Message::ByteOutOfRange);
    struct ByteCase {
        const char* operand;
        const char* object;
        bool reported;
    };
    for (const ByteCase& c : std::vector<ByteCase>{
             {"-128", "86 80", false},
             {"255", "86 FF", false},
             {"$FF80", "86 80", false},
             {"0", "86 00", false},
             {"256", "86 00", true},
             {"-129", "86 7F", true},
             {"$FF7F", "86 7F", true},
             {"$8000", "86 00", true},
             {"$7FFF", "86 FF", true},
         }) {
        Result r = assemble(std::string(" LDA #") + c.operand + "\n");
        EXPECT_EQ(hex(r.file("test.o")), hex(bytes(c.object))) << c.operand;
        EXPECT_EQ(r.errorLines(), c.reported ? reports(1, {range}) : "") << c.operand;
    }
    Result fcb = assemble(" FCB 255,-128,256,-129,1\n");
    EXPECT_EQ(hex(fcb.file("test.o")), hex(bytes("FF 80 00 7F 01")));
    EXPECT_EQ(fcb.errorLines(), reports(1, {range, range}));
}

TEST(ExpressionVariants, EvalConstantReportsUndeterminedValues)
{
    std::string notConstant = sjis(Message::ValueNotConstant);
    std::string extra = sjis(Message::ExtraCharacters);
    std::string inExpr = sjis(Message::BadCharacterInExpression);
    struct ConstCase {
        std::string source;
        unsigned value;
        std::string errors;
    };
    for (const ConstCase& c : std::vector<ConstCase>{
             {"X SET 5\n", 5, ""},
             {"B EQU 3\nX SET B*2\n", 6, ""},
             {"X SET *\n", 0, ""},
             // further down: undetermined in every pass, the earlier pass's value
             {"X SET FWD\nFWD EQU 2\n", 2, reports(1, {notConstant})},
             {"X SET (FWD)-1\nFWD EQU 2\n", 1, reports(1, {notConstant})},
             {"X SET UNDEF\n", 0, reports(1, {withName(Message::UndefinedLabel, "UNDEF"), notConstant})},
             {"X SET @\n", 0, reports(1, {inExpr, extra, notConstant, extra})},
         }) {
        Result r = assemble(c.source, {"-s"});
        EXPECT_EQ(symbolRow(r.out, "X")->value, c.value) << c.source;
        EXPECT_EQ(r.errorLines(), c.errors) << c.source;
    }
}

TEST(ExpressionVariants, EvalLongThroughLdqImmediate)
{
    for (const auto& [operand, object] : std::vector<std::pair<std::string, std::string>>{
             {"5", "CD 00 00 00 05"},
             {"-2", "CD FF FF FF FE"},
             {"$1234,$5678", "CD 12 34 56 78"},
             {"$7FFF", "CD 00 00 7F FF"},
             {"$8000", "CD FF FF 80 00"},
             {"40000", "CD FF FF 9C 40"},
             {"-1", "CD FF FF FF FF"},
             {"0,-1", "CD 00 00 FF FF"},
             {"-1,0", "CD FF FF 00 00"},
             {"1+1,2*2", "CD 00 02 00 04"},
         }) {
        Result r = assemble(" LDQ #" + operand + "\n");
        EXPECT_EQ(hex(r.file("test.o")), hex(bytes(object))) << operand;
        EXPECT_EQ(r.errorLines(), "") << operand;
    }
}

// A number literal that stands alone as the immediate of LDQ, ADDQ or SUBQ
// and that 16 bits cannot hold keeps all its 32 bits; whatever 16 bits hold,
// signed or unsigned, and every operand that is more than one literal, keep
// the 16-bit reading above.
TEST(ExpressionVariants, LoneLiteralsOfThirtyTwoBitsForTheQImmediates)
{
    struct Long {
        std::string line;
        std::string object;
        bool tooWide = false; // reported: the literal does not fit in 32 bits
    };
    const std::vector<Long> cases = {
        // Every notation of $12345678.
        {" LDQ #$12345678\n", "CD 12 34 56 78"},
        {" LDQ #305419896\n", "CD 12 34 56 78"},
        {" LDQ #0x12345678\n", "CD 12 34 56 78"},
        {" LDQ #0X12345678\n", "CD 12 34 56 78"},
        {" LDQ #%00010010001101000101011001111000\n", "CD 12 34 56 78"},
        {" LDQ #0b10010001101000101011001111000\n", "CD 12 34 56 78"},
        {" LDQ #0B10010001101000101011001111000\n", "CD 12 34 56 78"},
        {" LDQ #$12345678 with a comment\n", "CD 12 34 56 78"},
        {" LDQ #$12345678\tcomment\n", "CD 12 34 56 78"},
        // Just past 16 bits, and the ends of 32.
        {" LDQ #$10000\n", "CD 00 01 00 00"},
        {" LDQ #65536\n", "CD 00 01 00 00"},
        {" LDQ #$FFFFFFFF\n", "CD FF FF FF FF"},
        {" LDQ #4294967295\n", "CD FF FF FF FF"},
        // '-' negates the 32-bit value: -$12345678 is $EDCBA988.
        {" LDQ #-$12345678\n", "CD ED CB A9 88"},
        {" LDQ #-305419896\n", "CD ED CB A9 88"},
        {" LDQ #-32769\n", "CD FF FF 7F FF"},
        {" LDQ #-$FFFF\n", "CD FF FF 00 01"},
        {" LDQ #-$80000000\n", "CD 80 00 00 00"},
        // What 16 bits hold keeps today's bytes.
        {" LDQ #-2\n", "CD FF FF FF FE"},
        {" LDQ #$FFFF\n", "CD FF FF FF FF"},
        {" LDQ #65535\n", "CD FF FF FF FF"},
        {" LDQ #40000\n", "CD FF FF 9C 40"},
        {" LDQ #-32768\n", "CD FF FF 80 00"},
        {" LDQ #$7FFF\n", "CD 00 00 7F FF"},
        // Not a literal alone: 16-bit expressions as before.
        {" LDQ #$1234,$5678\n", "CD 12 34 56 78"},
        {" LDQ #$12345678,1\n", "CD 56 78 00 01"},
        {" LDQ #$10000+1\n", "CD 00 00 00 01"},
        {" LDQ #($12345678)\n", "CD 00 00 56 78"},
        {" LDQ #+$12345678\n", "CD 00 00 56 78"},
        {" LDQ #--$12345678\n", "CD 00 00 56 78"},
        {" LDQ #>$12345678\n", "CD 00 00 56 78"},
        // More than 32 bits: reported, the low 32 bits used.
        {" LDQ #$100000000\n", "CD 00 00 00 00", true},
        {" LDQ #$123456789\n", "CD 23 45 67 89", true},
        {" LDQ #4294967296\n", "CD 00 00 00 00", true},
        {" LDQ #%100000000000000000000000000000001\n", "CD 00 00 00 01", true},
        {" LDQ #$123456789ABCDEF012345678\n", "CD 12 34 56 78", true},
        {" LDQ #-$80000001\n", "CD 7F FF FF FF", true},
        // ADDQ and SUBQ: the low word to the W half, the high word to the D half.
        {" ADDQ #$12345678\n", "10 8B 56 78 10 89 12 34"},
        {" ADDQ #$FFFF\n", "10 8B FF FF 10 89 FF FF"},
        {" SUBQ #-$10000\n", "10 80 00 00 10 82 FF FF"},
        {" SUBQ #0x10000\n", "10 80 00 00 10 82 00 01"},
        {" SUBQ #$10000+1\n", "10 80 00 01 10 82 00 00"},
        {" ADDQ #$100000001\n", "10 8B 00 01 10 89 00 00", true},
    };
    for (const Long& c : cases) {
        SCOPED_TRACE(c.line);
        Result r = assemble(c.line);
        EXPECT_EQ(hex(r.file("test.o")), hex(bytes(c.object)));
        EXPECT_EQ(r.errorLines(), c.tooWide ? errorLine("test.asm", 1, Message::LongOutOfRange) : "");
    }

    // On a last line without a line feed the literal still stands alone; only
    // the missing line end is reported, as after any operand.
    Result last = assemble(" LDQ #$12345678");
    EXPECT_EQ(hex(last.file("test.o")), "CD 12 34 56 78");
    EXPECT_EQ(last.errorLines(), errorLine("test.asm", 1, Message::ExtraCharacters));
}

// '<' and '>' at the start of the operand, inside parentheses too, choose the
// form; an undetermined operand anywhere in the expression keeps the long one.
TEST(ExpressionFlags, ForcedFormsAndForwardReferences)
{
    for (const auto& [source, object] : std::vector<std::pair<std::string, std::string>>{
             {" LDA FWD\nFWD EQU $40\n", "B6 00 40"},
             {" LDA <FWD\nFWD EQU $40\n", "96 40"},
             {" LDA <(FWD)\nFWD EQU $40\n", "96 40"},
             {" LDA (<FWD)\nFWD EQU $40\n", "96 40"},
             {" LDA FWD+(1)\nFWD EQU $40\n", "B6 00 41"},
             {" LDA (FWD)+1\nFWD EQU $40\n", "B6 00 41"},
             {"BACK EQU $41\n LDA BACK\n", "96 41"},
             {"BACK EQU $41\n LDA >BACK\n", "B6 00 41"},
             {"BACK EQU $41\n LDA (>BACK)\n", "B6 00 41"},
             {"BACK EQU $41\n LDA BACK+(FWD-FWD)\nFWD EQU 3\n", "B6 00 41"},
         }) {
        Result r = assemble(source);
        EXPECT_EQ(hex(r.file("test.o")), hex(bytes(object))) << source;
        EXPECT_EQ(r.errorLines(), "") << source;
    }
}

// Whatever bytes an operand holds, the evaluator reports and goes on.
TEST(ExpressionRobustness, GarbageNeverStopsTheAssembler)
{
    std::string source;
    for (int b = 1; b < 256; ++b) {
        if (b == '\n' || b == '\r' || b == 0x1A)
            continue;
        char c = static_cast<char>(b);
        source += std::string(" FDB ") + c + "\n";
        source += std::string("X") + std::to_string(b) + " EQU " + c + c + c + "\n";
        source += std::string(" LDQ #") + c + ",'" + c + "\n";
        source += std::string(" FCB 1") + c + "\n";
        source += std::string(" LDA <") + c + "\"" + c + "\n";
    }
    // Lines of operator and quote soup, some with NUL bytes in them.
    const std::string alphabet =
        std::string("()+-*/%<>=!&|^~?'\"$@.,:;#[]_0123456789xbAZaz \t\x81\x9F\xE0\xFC\xA0\xFF") + '\0';
    std::uint32_t seed = 12345;
    for (int line = 0; line < 2000; ++line) {
        seed = seed * 1103515245u + 12345u;
        int length = static_cast<int>(seed >> 16) % 40;
        std::string text = line % 3 == 0 ? " FDB " : line % 3 == 1 ? "L EQU " : " LDQ #";
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % alphabet.size()];
        }
        source += text + "\n";
    }
    source += " FDB \""; // the text ends in a character constant
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-9"}, {"-a"}, {"-l", "-s"}}) {
        Result r = assemble(source, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("    Total Errors "), std::string::npos);
    }
}

} // namespace
} // namespace as6x09::test
