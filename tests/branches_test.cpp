// Short and long branches, and the -y optimisation that assembles long
// branches within reach in their short form, decided over repeated passes 1.5.
#include "support/encoding_cases.hpp"
#include "support/output_decoders.hpp"
#include "support/symbol_printout.hpp"

#include "encoding/encoding.hpp"

#include <cstdint>
#include <cstdio>
#include <map>

namespace as6x09::test {
namespace {

std::string zeros(int n) { return hex(std::string(static_cast<std::size_t>(n), '\0')); }

int passesOneAndAHalf(const Result& r)
{
    int count = 0;
    const std::string mark = "<pass 1.5>\r\n";
    for (std::size_t at = r.err.find(mark); at != std::string::npos; at = r.err.find(mark, at + 1))
        ++count;
    return count;
}

// The error lines of a run, without the pass and file announcements of -v.
std::string reportsOf(const Result& r)
{
    std::string reports;
    for (const std::string& line : listingLines(r.errorLines()))
        if (line[0] != '<' && line[0] != '[')
            reports += line;
    return reports;
}

std::string optimizedTotal(int n) { return "    Total Optimized Branch " + std::to_string(n) + "\r\n"; }

TEST(Branches, ShortBranchOffsetsAndReach)
{
    const Case cases[] = {
        {" BRA *\n", "20 FE"},
        {" BEQ $10\n", "27 0E"},
        {" BSR T\n RZB 127\nT NOP\n", "8D 7F " + zeros(127) + " 12"},
        {" BSR T\n RZB 128\nT NOP\n", "8D 80 " + zeros(128) + " 12", {Message::ShortBranchOutOfReach}},
        {"L RZB 126\n BRA L\n", zeros(126) + " 20 80"},
        {"L RZB 127\n BRA L\n", zeros(127) + " 20 7F", {{Message::ShortBranchOutOfReach, 2}}},
        // Addresses wrap at 64K.
        {" ORG $FFF0\n BRA $0010\n", "20 1E"},
        // Out of reach in pass 1 only (the label had no value yet): not reported.
        {" ORG $1000\n BRA T\nT NOP\n", "20 00 12"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Branches, LongBranchOffsets)
{
    const Case cases[] = {
        {" LBRA *\n", "16 FF FD"},
        {" LBEQ *\n", "10 27 FF FC"},
        {" LBSR T\n RZB 10\nT NOP\n", "17 00 0A " + zeros(10) + " 12"},
        {" LBNE T\n RZB 10\nT NOP\n", "10 26 00 0A " + zeros(10) + " 12"},
        {"L RZB 300\n LBRA L\n", zeros(300) + " 16 FE D1"},
        {" ORG $FFF0\n LBRA $0010\n", "16 00 1D"},
        // Without -y a long branch stays long, and '>' changes nothing.
        {" LBRA T\nT NOP\n", "16 00 00 12"},
        {" LBRA >T\nT NOP\n", "16 00 00 12"},
    };
    for (const Case& c : cases)
        expectCase(c);
    EXPECT_EQ(assemble(" LBRA T\nT NOP\n").err.find("Optimized"), std::string::npos);
}

TEST(BranchOptimisation, LongBranchesWithinReachBecomeShort)
{
    const char* source = " LBEQ T\n" // 0: 27 12
                         " RZB 18\n"
                         "T LBRA T\n"  // 20: 20 FE
                         " LBSR T\n"   // 22: 8D FC
                         " LBRA >T\n"; // 24: stays long
    Result r = assemble(source, {"-y", "-l"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("27 12 " + zeros(18) + " 20 FE 8D FC 16 FF F9")));
    EXPECT_NE(r.err.find(optimizedTotal(3)), std::string::npos) << r.err;

    std::vector<std::string> lines = listingLines(r.out);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], listingLine("1", "0000", {{4, "<"}, {10, "27"}, {15, "12"}}, " LBEQ T"));
    EXPECT_EQ(lines[2], listingLine("3", "0014", {{4, "<"}, {10, "20"}, {15, "FE"}}, "T LBRA T"));
    EXPECT_EQ(lines[3], listingLine("4", "0016", {{4, "<"}, {10, "8D"}, {15, "FC"}}, " LBSR T"));
    EXPECT_EQ(lines[4], listingLine("5", "0018", {{10, "16"}, {15, "FFF9"}}, " LBRA >T"));
}

TEST(BranchOptimisation, PassOneAndAHalfRepeatsWhileItShortens)
{
    // Nothing to shorten: one pass 1.5.
    Result none = assemble(" NOP\n", {"-y", "-v"});
    EXPECT_EQ(passesOneAndAHalf(none), 1);
    EXPECT_NE(none.err.find(optimizedTotal(0)), std::string::npos);

    // One shortened at once: a second pass 1.5 finds nothing more.
    Result one = assemble(" LBRA T\nT NOP\n", {"-y", "-v"});
    EXPECT_EQ(passesOneAndAHalf(one), 2);
    EXPECT_EQ(hex(one.file("test.o")), "20 00 12");

    // The first branch comes within reach only once the second is short.
    const char* chain = " LBRA FAR\n"
                        " LBRA NEAR\n"
                        "NEAR RZB 124\n"
                        "FAR NOP\n";
    Result r = assemble(chain, {"-y", "-v"});
    EXPECT_EQ(passesOneAndAHalf(r), 3);
    EXPECT_EQ(reportsOf(r), "");
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("20 7E 20 00 " + zeros(124) + " 12")));
    EXPECT_NE(r.err.find(optimizedTotal(2)), std::string::npos);

    // Without -y there is no pass 1.5.
    EXPECT_EQ(passesOneAndAHalf(assemble(chain, {"-v"})), 0);
}

TEST(BranchOptimisation, FcbTextPrepassUsesTheSameChoices)
{
    // The pre-pass lays the code out as pass 2 does, and its count of
    // shortened branches is not added to pass 2's.
    Result r = assemble(" LBRA T\n LBEQ >T\nT NOP\n", {"-y", "-a"});
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(r.file("test.oa"), "\tfcb $20,$04,$10,$27,$00,$00,$12\r\n");
    EXPECT_NE(r.err.find(optimizedTotal(1)), std::string::npos) << r.err;
}

TEST(BranchOptimisation, FcbTextCopiesOfLongBranches)
{
    // A long branch copied as text in pass 2 keeps its place in the branch
    // table: the LBNE after it is still the one that was shortened.
    Result copied = assemble(" ORG $1000\n LBSR EXT\n LBNE TGT\nTGT NOP\n", {"-y", "-a"});
    EXPECT_EQ(copied.file("test.oa"), " LBSR EXT\r\n\tfcb $26,$00,$12\r\n");
    EXPECT_NE(copied.err.find(optimizedTotal(1)), std::string::npos) << copied.err;

    // A branch to a label defined nowhere is copied and assembled long
    // elsewhere, so it keeps its three bytes even where a short one would reach.
    Result external = assemble(" LBSR EXT\nL NOP\n FDB L\n", {"-y", "-a"});
    EXPECT_EQ(external.file("test.oa"), " LBSR EXT\r\n\tfcb $12,$00,$03\r\n");
    EXPECT_NE(external.err.find(optimizedTotal(0)), std::string::npos) << external.err;
}

TEST(BranchOptimisation, BranchAtTheLastAddress)
{
    // A long branch that starts at $FFFF is out of reach of T and stays long;
    // its offset lies past $FFFF, which is reported, in a record at 0000.
    // 04 + FF + FF + 16 = 218: E7; 05 + 0F + FE = 112: ED.
    Result r = assemble(" ORG $1000\nT NOP\n ORG $FFFF\n LBRA T\n", {"-q", "-f", "-y"});
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 4, Message::PastAddressSpace));
    EXPECT_EQ(r.file("test.s"), "S104100012D9\r\nS104FFFF16E7\r\nS10500000FFEED\r\nS903FFFFFE\r\n");
}

TEST(BranchOptimisation, SizesAgreeWithForwardAndBackwardBranches)
{
    const char* source = "TOP FDB LAST\n" // 0
                         "BACK NOP\n"     // 2
                         " LBRA >FWD\n"   // 3: kept long
                         " LBRA FWD\n"    // 6: short
                         " LBEQ BACK\n"   // 8: short, backward
                         " LBSR FAR\n"    // 10: stays long
                         "FWD NOP\n"      // 13
                         " RZB 130\n"
                         "FAR LBRA BACK\n"  // 144: stays long, backward
                         "LAST FDB LAST\n"; // 147
    Result r = assemble(source, {"-y"});
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(hex(r.file("test.o")),
              hex(bytes("00 93 12 16 00 07 20 05 27 F8 17 00 83 12 " + zeros(130) + " 16 FF 6F 00 93")));
    EXPECT_NE(r.err.find(optimizedTotal(2)), std::string::npos);
}

TEST(BranchOptimisation, OnlyTheFirst3000LongBranchesAreTracked)
{
    std::string source;
    for (int i = 0; i < 3002; ++i)
        source += "B" + std::to_string(i) + " LBRA B" + std::to_string(i + 1) + "\n";
    source += "B3002 NOP\n";
    Result r = assemble(source, {"-y", "-v"});
    EXPECT_EQ(reportsOf(r), "");
    std::string expected;
    for (int i = 0; i < 3000; ++i)
        expected += "20 00 ";
    expected += "16 00 00 16 00 00 12";
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes(expected)));
    EXPECT_NE(r.err.find(optimizedTotal(3000)), std::string::npos);
    EXPECT_EQ(passesOneAndAHalf(r), 2);
}

// A target that does not move with the code: the branch is chosen short where
// it stood in the previous pass, then the code before it shrinks and the
// target is out of reach.  A later pass 1.5 finds it so, and the branch goes
// back to its long form.
TEST(BranchOptimisation, ReachLostAfterTheChoiceGoesBackToLong)
{
    // LBRA $8E: chosen short at 13 (offset 127), found at 12 (128): long again.
    Result same = assemble(" LBRA NEXT\nNEXT RZB 10\n LBRA $8E\n", {"-y", "-v"});
    EXPECT_EQ(reportsOf(same), "");
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(passesOneAndAHalf(same), 3);
    EXPECT_EQ(hex(same.file("test.o")), hex(bytes("20 00 " + zeros(10) + " 16 00 7F")));
    EXPECT_NE(same.err.find(optimizedTotal(1)), std::string::npos);

    // The same, with the shrinking done in a later pass 1.5: LBRA $103 is
    // chosen short in the first (at 129); the second shortens LBRA FAR and
    // moves it to 128; the third finds it out of reach there and puts it
    // back; the fourth changes nothing.
    Result later = assemble(" LBRA FAR\n LBRA NEAR\nNEAR RZB 124\nFAR LBRA $103\n", {"-y", "-v"});
    EXPECT_EQ(passesOneAndAHalf(later), 4);
    EXPECT_EQ(reportsOf(later), "");
    EXPECT_EQ(later.status, 0);
    EXPECT_EQ(hex(later.file("test.o")), hex(bytes("20 7E 20 00 " + zeros(124) + " 16 00 80")));
    EXPECT_NE(later.err.find(optimizedTotal(2)), std::string::npos);
}

// *+130 moves with the branch: estimated from where the LBEQ stood in pass 1
// (3) it reaches, but at 2, where the shortened LBRA puts it, the offset
// would be 128.  It goes back to its long form.
TEST(BranchOptimisation, TargetThatMovesWithTheBranchStaysLong)
{
    const char* source = " ORG 0\n"
                         " LBRA L\n"
                         "L LBEQ *+130\n";
    Result plain = assemble(source);
    EXPECT_EQ(plain.status, 0);
    Result r = assemble(source, {"-y", "-l", "-v"});
    EXPECT_EQ(reportsOf(r), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hex(r.file("test.o")), "20 00 10 27 00 7E");
    EXPECT_NE(r.err.find(optimizedTotal(1)), std::string::npos) << r.err;
    EXPECT_EQ(passesOneAndAHalf(r), 3);
    std::vector<std::string> lines = listingLines(r.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], listingLine("2", "0000", {{4, "<"}, {10, "20"}, {15, "00"}}, " LBRA L"));
    EXPECT_EQ(lines[2], listingLine("3", "0002", {{10, "1027"}, {15, "007E"}}, "L LBEQ *+130"));
}

// A branch put back to long moves the code after it again, which can take
// another branch out of reach; that one goes back too, and the passes end.
// A branch found out of reach is put back after a pass that shortened
// nothing and moved no label; the pass after it moves the labels behind it.
TEST(BranchOptimisation, BranchesPutBackInTurn)
{
    const char* source = " ORG 0\n"
                         "X LBRA F\n"     // short in the second pass 1.5, out of reach in the fifth
                         " LBRA A\n"      // short in the first
                         "A LBEQ *+130\n" // short in the first, out of reach in the third
                         " RZB 122\n"
                         "F NOP\n"; // after each pass 1.5: 129, 128, 128, 130, 130, 131, 131
    EXPECT_EQ(assemble(source).status, 0);
    Result r = assemble(source, {"-y", "-v"});
    EXPECT_EQ(reportsOf(r), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(passesOneAndAHalf(r), 7);
    // X at 0 reaches F at 131; A at 5.
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("16 00 80 20 00 10 27 00 7E " + zeros(122) + " 12")));
    EXPECT_NE(r.err.find(optimizedTotal(1)), std::string::npos) << r.err;
}

// An EQU of a label further down follows that label a pass late.  A branch
// to it that seems out of reach with the late value is not put back, and
// reaches once the value has caught up.
TEST(BranchOptimisation, EquOfALabelFurtherDown)
{
    const char* source = " ORG 0\n"
                         " LBEQ E\n" // short in the first pass 1.5, where E is 4 (pass 1)
                         "E EQU L\n" // 4, then 130, 127, 127
                         " LBRA E\n"
                         " RZB 123\n"
                         "L NOP\n"; // 130, then 127
    Result r = assemble(source, {"-y", "-v"});
    EXPECT_EQ(reportsOf(r), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(passesOneAndAHalf(r), 3);
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("27 7D 20 7B " + zeros(123) + " 12")));
    EXPECT_NE(r.err.find(optimizedTotal(2)), std::string::npos) << r.err;
}

// A short branch at the edge of its reach, with code before it shortened in
// a later pass.  Checked in that pass, where it has moved and its target's
// value not yet (or checked from where it stood the pass before), it would
// seem out of reach; it reaches, and stays short.
TEST(BranchOptimisation, ShortBranchKeptWhenCodeBeforeItShrinks)
{
    const Case cases[] = {
        // LBRA T, short from the first pass 1.5 at offset 126; the LBEQ
        // before it is shortened in the second, while T still has the
        // value of the first.
        {" LBEQ FAR\n LBRA NEAR\nNEAR RZB 123\nFAR LBRA T\n RZB 126\nT NOP\n",
         "27 7D 20 00 " + zeros(123) + " 20 7E " + zeros(126) + " 12"},
        // Backwards: LBRA T, short from the first pass 1.5 at offset -127;
        // T moves with this pass's shortening of the LBEQ.
        {" LBEQ FAR\n LBRA NEAR\nNEAR RZB 123\nFAR NOP\nT NOP\n RZB 124\n LBRA T\n",
         "27 7D 20 00 " + zeros(123) + " 12 12 " + zeros(124) + " 20 81"},
    };
    for (const Case& c : cases) {
        expectCase(c, {"-y"});
        Result r = assemble(c.source, {"-y", "-v"});
        EXPECT_NE(r.err.find(optimizedTotal(3)), std::string::npos) << c.source;
        EXPECT_EQ(passesOneAndAHalf(r), 3) << c.source;
    }
}

// Label values that never settle (each EQU follows the other a pass late):
// after MaxSettlingPasses passes 1.5 that move only values, every short
// branch goes back to long in one more pass, and pass 2 follows.
TEST(BranchOptimisation, ValuesThatNeverSettle)
{
    const char* source = " LBRA N\n"
                         "N NOP\n"
                         "A EQU B+1\n"
                         "B EQU A\n";
    Result r = assemble(source, {"-y", "-v"});
    EXPECT_EQ(r.errorLines().find(sjis(Message::ShortBranchOutOfReach)), std::string::npos);
    EXPECT_EQ(passesOneAndAHalf(r), 1 + MaxSettlingPasses + 1);
    EXPECT_EQ(hex(r.file("test.o")), "16 00 00 12");
    EXPECT_NE(r.err.find(optimizedTotal(0)), std::string::npos) << r.err;
}

// A long branch that only pass 1 assembles (IFP1) shifts the pairing of the
// branch table: the next branch is judged by the other one's address and
// shortened, then found out of reach and put back to long.
TEST(BranchOptimisation, LongBranchInsidePassOneBlock)
{
    const char* source = "T NOP\n"
                         " IFP1\n"
                         " LBRA *\n"
                         " ENDIF\n"
                         " RZB 200\n"
                         " LBRA T\n";
    Result r = assemble(source, {"-y"});
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hex(r.file("test.o")), hex(bytes("12 " + zeros(200) + " 16 FF 34")));
    EXPECT_NE(r.err.find(optimizedTotal(0)), std::string::npos) << r.err;
}

// Generated programs: long branches forward and backward to targets near the
// short reach, among padding, ORGs and EQUs, so that the shortening of some
// moves the targets of others, some of which do not move with the code.

// A deterministic generator (xorshift64*), the same on every host.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E37'79B9'7F4A'7C15u + 1) {}
    unsigned below(unsigned n)
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<unsigned>((state_ * 0x2545'F491'4F6C'DD1Du) >> 32) % n;
    }
    int between(int low, int high) { return low + static_cast<int>(below(static_cast<unsigned>(high - low + 1))); }
    bool percent(unsigned p) { return below(100) < p; }

private:
    std::uint64_t state_;
};

struct LongBranchKind {
    const char* mnemonic;
    std::uint8_t shortOpcode;
    bool prefixed; // 10 and the short opcode; otherwise LBRA (16) or LBSR (17)
    unsigned size() const { return prefixed ? 4 : 3; }
    std::uint8_t longOpcode() const { return prefixed ? 0x10 : shortOpcode == 0x20 ? 0x16 : 0x17; }
};
const LongBranchKind LongBranchKinds[] = {{"LBRA", 0x20, false}, {"LBSR", 0x8D, false}, {"LBEQ", 0x27, true},
                                          {"LBNE", 0x26, true},  {"LBCS", 0x25, true},  {"LBMI", 0x2B, true},
                                          {"LBRN", 0x21, true}};

struct GeneratedBranch {
    std::string label; // on the branch's own line
    const LongBranchKind* kind = nullptr;
    bool forcedLong = false;
    unsigned address = 0;     // with every branch long
    std::size_t line = 0;     // its place in the program's lines
    std::string targetName;   // a label or an EQU name; empty for the two below
    bool absolute = false;    // targetValue is the target
    unsigned targetValue = 0; // absolute: the address; otherwise *+targetValue
};

struct GeneratedProgram {
    std::string source;
    unsigned origin = 0;
    std::vector<GeneratedBranch> branches;
};

GeneratedProgram generateProgram(std::uint64_t seed)
{
    Random random(seed);
    GeneratedProgram p;
    p.origin = static_cast<unsigned>(random.between(2, 0x70)) * 0x100;
    std::vector<std::string> lines = {" ORG " + hex4(p.origin)};
    std::vector<std::pair<std::string, unsigned>> labels; // with every branch long
    std::vector<std::size_t> equLines;
    unsigned address = p.origin;
    // A new label at the current address, for a line of its own or for padding.
    auto newLabel = [&] {
        std::string name = "L" + std::to_string(labels.size());
        labels.emplace_back(name, address);
        return name;
    };
    int statements = random.between(8, 30);
    for (int i = 0; i < statements; ++i) {
        unsigned what = random.below(100);
        if (what < 40) {
            GeneratedBranch b;
            b.label = "B" + std::to_string(p.branches.size());
            b.kind = &LongBranchKinds[random.below(std::size(LongBranchKinds))];
            b.forcedLong = random.percent(5);
            b.address = address;
            b.line = lines.size();
            lines.emplace_back(); // its operand is chosen once every address is known
            address += b.kind->size();
            p.branches.push_back(b);
        } else if (what < 55) {
            bool nop = random.percent(50);
            lines.push_back(newLabel() + (nop ? " NOP" : ""));
            address += nop ? 1 : 0;
        } else if (what < 80) {
            std::string label = random.percent(30) ? newLabel() : "";
            unsigned n = static_cast<unsigned>(random.percent(50) ? random.between(1, 12) : random.between(40, 124));
            if (random.percent(30)) {
                n = n % 8 + 1;
                std::string values = "1";
                for (unsigned k = 1; k < n; ++k)
                    values += "," + std::to_string(k);
                lines.push_back(label + " FCB " + values);
            } else {
                lines.push_back(label + (random.percent(50) ? " RMB " : " RZB ") + std::to_string(n));
            }
            address += n;
        } else if (what < 88) {
            // An ORG to a fixed address: what follows no longer moves with
            // the code before it.
            address += static_cast<unsigned>(random.between(0, 4));
            lines.push_back(" ORG " + hex4(address));
        } else {
            equLines.push_back(lines.size());
            lines.emplace_back(); // its value is chosen once every label is known
        }
    }
    lines.push_back(newLabel() + " NOP"); // so that there is always a label

    // EQU values: a fixed address or a label's value and a little.
    std::vector<std::string> equNames;
    for (std::size_t line : equLines) {
        std::string name = "E" + std::to_string(equNames.size());
        equNames.push_back(name);
        if (random.percent(50)) {
            const auto& [base, at] = labels[random.below(static_cast<unsigned>(labels.size()))];
            lines[line] = name + " EQU " + base + "+" + std::to_string(random.between(0, 3));
        } else {
            unsigned near = p.branches.empty()
                                ? address
                                : p.branches[random.below(static_cast<unsigned>(p.branches.size()))].address;
            lines[line] = name + " EQU " + hex4(near + static_cast<unsigned>(random.between(-140, 140)));
        }
    }

    // Targets about the short reach away from where the branch stands with
    // every branch long; the shortening of others brings some within reach.
    for (GeneratedBranch& b : p.branches) {
        unsigned what = random.below(100);
        std::vector<std::string> near;
        for (const auto& [name, at] : labels) {
            int distance = static_cast<int>(at) - static_cast<int>(b.address);
            if ((distance >= 110 && distance <= 150) || (distance >= -150 && distance <= -110))
                near.push_back(name);
        }
        std::string operand;
        if (what < 45 && !near.empty()) {
            b.targetName = near[random.below(static_cast<unsigned>(near.size()))];
        } else if (what < 60 && !equNames.empty()) {
            b.targetName = equNames[random.below(static_cast<unsigned>(equNames.size()))];
        } else if (what < 70) {
            b.targetName = labels[random.below(static_cast<unsigned>(labels.size()))].first;
        } else if (what < 90) {
            int n = random.percent(60) ? random.between(124, 136) : -random.between(122, 134);
            b.targetValue = static_cast<unsigned>(n) & 0xFFFF;
            operand = n < 0 ? "*" + std::to_string(n) : "*+" + std::to_string(n);
        } else {
            b.absolute = true;
            int distance = random.percent(60) ? random.between(120, 140) : -random.between(120, 140);
            b.targetValue = (b.address + static_cast<unsigned>(distance)) & 0xFFFF;
            operand = hex4(b.targetValue);
        }
        if (operand.empty())
            operand = b.targetName;
        lines[b.line] = b.label + " " + b.kind->mnemonic + " " + (b.forcedLong ? ">" : "") + operand;
    }
    for (const std::string& line : lines)
        p.source += line + "\n";
    return p;
}

// The address a branch's bytes lead to, and whether they are its long form;
// not decoded when they are neither of the branch's two forms.
struct DecodedBranch {
    bool decoded = false;
    bool isLong = false;
    unsigned target = 0;
};

DecodedBranch decodeBranch(const std::string& object, unsigned origin, unsigned address, const LongBranchKind& kind)
{
    DecodedBranch d;
    std::size_t at = (address - origin) & 0xFFFF;
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(object[at + i]); };
    if (at + kind.size() <= object.size() && byte(0) == kind.longOpcode() &&
        (!kind.prefixed || byte(1) == kind.shortOpcode)) {
        std::size_t word = kind.prefixed ? 2 : 1;
        d = {true, true, (address + kind.size() + (byte(word) << 8 | byte(word + 1))) & 0xFFFF};
    } else if (at + 2 <= object.size() && byte(0) == kind.shortOpcode) {
        d = {true, false, (address + 2 + static_cast<unsigned>(static_cast<std::int8_t>(byte(1)))) & 0xFFFF};
    }
    return d;
}

TEST(BranchOptimisation, GeneratedProgramsAssembleWithAndWithoutShortening)
{
    int assembled = 0;
    int shortened = 0;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        GeneratedProgram p = generateProgram(seed);
        SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + p.source);
        if (assemble(p.source).status != 0)
            continue;
        ++assembled;
        Result r = assemble(p.source, {"-y", "-s"});
        ASSERT_EQ(r.status, 0) << r.errorLines();
        std::map<std::string, unsigned> values;
        for (const SymbolRow& row : symbolRows(r.out))
            values[row.name] = row.value;
        const std::string& object = r.file("test.o");
        for (const GeneratedBranch& b : p.branches) {
            ASSERT_EQ(values.count(b.label), 1u) << b.label;
            unsigned address = values[b.label];
            unsigned target = !b.targetName.empty() ? values.at(b.targetName)
                              : b.absolute          ? b.targetValue
                                                    : (address + b.targetValue) & 0xFFFF;
            DecodedBranch d = decodeBranch(object, p.origin, address, *b.kind);
            ASSERT_TRUE(d.decoded) << b.label << " at " << hex4(address);
            EXPECT_EQ(d.target, target) << b.label << " at " << hex4(address);
            EXPECT_TRUE(d.isLong || !b.forcedLong) << b.label;
            shortened += d.isLong ? 0 : 1;
        }
    }
    // The programs are meant to assemble, and the check to have something to
    // check.  About a quarter are phase errors without -y (an EQU of a label
    // further down, read by a branch before the EQU), and are left out.
    EXPECT_GE(assembled, 300);
    EXPECT_GE(shortened, 1000);
}

} // namespace
} // namespace as6x09::test
