/*
 * Makes a random but valid 6809/6309 assembler program from a seed, as statements first and source
 * text last. Generator::run() appends blocks of lines to one Program and notes the labels in
 * labels_; operands are mostly left open as closures in fills_ and filled once all labels exist,
 * so that code can name what stands further down. The model then lays the program out again and
 * again while run() moves ORGs and repairs operands that do not fit, and render() writes the text
 * at the end. All choices draw from one generator in sequence, so an added or moved draw changes
 * every later choice of a seed.
 */
#include "support/program_generator.hpp"

#include "support/program_model.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <stdexcept>

namespace as6x09::test {

// ---------------------------------------------------------------- expressions

Expr Expr::num(unsigned v, bool hex)
{
    Expr e;
    e.number = v;
    e.hex = hex;
    return e;
}

// Keeps the name as it is spelled here; labelFor() relies on that to write one label in several
// spellings.
Expr Expr::ref(const std::string& name)
{
    Expr e;
    e.op = Op::Label;
    e.label = name;
    return e;
}

// The location counter, written as "*".
Expr Expr::here()
{
    Expr e;
    e.op = Op::Here;
    return e;
}

// args[0] is the left side and args[1] the right, the order text() writes them in.
Expr Expr::binary(Op op, Expr a, Expr b)
{
    Expr e;
    e.op = op;
    e.args = {std::move(a), std::move(b)};
    return e;
}

namespace {

// What can stand beside an operator without brackets.
bool atomic(const Expr& e) { return e.op == Expr::Op::Number || e.op == Expr::Op::Label || e.op == Expr::Op::Here; }

// Upper-case hex with no leading zeros: 255 gives $FF and 0 gives $0. The longest 32-bit value
// takes nine characters and fits the buffer.
std::string hexNumber(unsigned v)
{
    char text[16];
    std::snprintf(text, sizeof text, "$%X", v);
    return text;
}

} // namespace

Expr Expr::add(Expr a, Expr b) { return binary(Op::Add, std::move(a), std::move(b)); }
Expr Expr::sub(Expr a, Expr b) { return binary(Op::Sub, std::move(a), std::move(b)); }
// Keeps the low bits of a value; with $FF it makes a byte of an address: $1234 & $FF is $34. The
// mask is written in hex.
Expr Expr::mask(Expr a, unsigned m) { return binary(Op::And, std::move(a), num(m, true)); }

// Unlike ShiftLeft, which has two arguments, this keeps its count in number and has one. Code that
// walks the expression must not look for args[1] here.
Expr Expr::shift(Expr a, unsigned count)
{
    Expr e;
    e.op = Op::ShiftRight;
    e.number = count;
    e.args = {std::move(a)};
    return e;
}

// Compound operands get brackets so that the text does not depend on the assembler's operator
// precedence. The left side of + and - goes without, which keeps the value for chains of sums:
// (a-b)+c is a-b+c, while a-(b+c) needs its brackets on the right.
std::string Expr::text() const
{
    auto operand = [](const Expr& e) { return atomic(e) ? e.text() : "(" + e.text() + ")"; };
    switch (op) {
    case Op::Number:
        // More than 16 bits can only be an LDQ value, and it is written in hex whatever the flag
        // says.
        if (hex || number > 0xFFFF)
            return hexNumber(number);
        // Decimal numbers from $8000 up are written as negative ones: $FFF0 becomes -16, since
        // $10000 - $FFF0 is 16. Signed offsets are stored cut to 16 bits and get their sign back
        // here.
        if (number >= 0x8000)
            return "-" + std::to_string(0x10000 - number);
        return std::to_string(number);
    case Op::Label:
        return label;
    case Op::Here:
        return "*";
    case Op::Add:
        return args[0].text() + "+" + operand(args[1]);
    case Op::Sub:
        return args[0].text() + "-" + operand(args[1]);
    case Op::And:
        return operand(args[0]) + "&" + operand(args[1]);
    case Op::ShiftRight:
        return operand(args[0]) + ">>" + std::to_string(number);
    case Op::Multiply:
        return operand(args[0]) + "*" + operand(args[1]);
    case Op::Or:
        return operand(args[0]) + "|" + operand(args[1]);
    case Op::Xor:
        return operand(args[0]) + "^" + operand(args[1]);
    case Op::ShiftLeft:
        return operand(args[0]) + "<<" + operand(args[1]);
    case Op::Equal:
        return operand(args[0]) + "==" + operand(args[1]);
    case Op::Less:
        return operand(args[0]) + "<" + operand(args[1]);
    }
    return "";
}

// Collects the names from left to right through the whole tree. A label used twice is entered
// twice, and out is added to, not cleared.
void Expr::labels(std::vector<std::string>& out) const
{
    if (op == Op::Label)
        out.push_back(label);
    for (const Expr& a : args)
        a.labels(out);
}

// The position in the table is the enum value, so both must keep one order.
static const char* registerName(Register r)
{
    static const char* const names[] = {"X", "Y", "U", "S", "W", "PC", "PCR"};
    return names[static_cast<int>(r)];
}

// Builds the operand from the inside out: force sign and value, then the register, then the
// brackets of indirect addressing. Register names follow lowerCase, while label names in the value
// keep their own spelling.
std::string Operand::text(bool lowerCase) const
{
    std::string v = (force ? std::string(1, force) : std::string()) + value.text();
    std::string inner;
    // This lambda hides the function of the same name, which is why the call inside it is spelled
    // with the full namespace.
    auto registerName = [lowerCase](Register r) {
        std::string name = as6x09::test::registerName(r);
        // Register names hold nothing but capitals, so the shift to lower case needs no test.
        if (lowerCase)
            for (char& c : name)
                c = static_cast<char>(c - 'A' + 'a');
        return name;
    };
    switch (form) {
    case Form::Immediate:
        // A pair is the LDQ form of two 16-bit halves, "#high,low". The force sign is left out of
        // immediate operands.
        return "#" + (pair ? high.text() + "," + value.text() : value.text());
    case Form::Address:
        return v;
    case Form::Indexed:
    case Form::Relative:
        inner = v + "," + registerName(reg);
        break;
    case Form::NoOffset: {
        // Indexed by autoMode: 0 plain, 1 "+", 2 "++", 3 "-", 4 "--". Mode 4 with X gives ",--X"
        // and mode 1 gives ",X+".
        static const char* const before[] = {"", "", "", "-", "--"};
        static const char* const after[] = {"", "+", "++", "", ""};
        inner = std::string(",") + before[autoMode] + registerName(reg) + after[autoMode];
        break;
    }
    case Form::Accumulator:
        inner = std::string(1, lowerCase ? static_cast<char>(accumulator - 'A' + 'a') : accumulator) + "," +
                registerName(reg);
        break;
    case Form::ExtendedIndirect:
        // The brackets belong to this form itself, so it returns at once and does not look at the
        // indirect flag, which could add a second pair.
        return "[" + value.text() + "]";
    }
    return indirect ? "[" + inner + "]" : inner;
}

// ---------------------------------------------------------------- rendering

namespace {

// The operand of a data statement, its items joined by commas. The kind of statement decides how
// some items are written, so the same item can look different in FCB and FDB.
std::string dataText(const Statement& s)
{
    std::string out;
    for (const DataItem& item : s.data) {
        if (!out.empty())
            out += ',';
        switch (item.kind) {
        case DataItem::Kind::Byte:
            out += item.value.text();
            break;
        case DataItem::Kind::Word:
            // FCB takes its values as bytes, so a word in it is marked with '>'; in FDB a word is
            // the normal size and needs no mark.
            out += (s.kind == Statement::Kind::Fcb ? ">" : "") + item.value.text();
            break;
        case DataItem::Kind::String:
            // FCC and FCS put strings between slashes, the others between quotes. Nothing is
            // escaped, so a text must not hold its own delimiter.
            if (s.kind == Statement::Kind::Fcc || s.kind == Statement::Kind::Fcs)
                out += "/" + item.text + "/";
            else
                out += "\"" + item.text + "\"";
            break;
        case DataItem::Kind::Hex: {
            // A run of bytes as one hex string: 0A FF 10 becomes #0AFF10.
            out += '#';
            for (char c : item.text) {
                char pair[4];
                std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
                out += pair;
            }
            break;
        }
        }
    }
    return out;
}

// Touches only A to Z, so digits, commas and signs in mnemonics and register lists pass through.
std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The operand field by kind of statement. An empty result tells render() to write no operand at
// all, as for END or CSECT without a value.
std::string operandText(const Statement& s, bool lowerCase)
{
    switch (s.kind) {
    case Statement::Kind::Inherent:
        return lowerCase ? lower(s.registers) : s.registers;
    case Statement::Kind::Memory:
        return s.operand.text(lowerCase);
    case Statement::Kind::ImmediateMemory:
        return "#" + s.value.text() + "," + s.operand.text(lowerCase);
    case Statement::Kind::Branch:
        return (s.forceLong ? ">" : "") + s.value.text();
    case Statement::Kind::Fcb:
    case Statement::Kind::Fdb:
    case Statement::Kind::Fcc:
    case Statement::Kind::Fcs:
        return dataText(s);
    case Statement::Kind::Csect:
        return s.hasValue ? s.value.text() : "";
    case Statement::Kind::Opt:
        // negate serves two purposes: here it picks OPT -l, which turns the listing off, and in an
        // IF it goes with the inverted mnemonics.
        return s.negate ? "-l" : "l";
    case Statement::Kind::Rmb:
    case Statement::Kind::Rzb:
    case Statement::Kind::Equ:
    case Statement::Kind::Set:
    case Statement::Kind::Org:
    case Statement::Kind::Setdp:
        return s.value.text();
    case Statement::Kind::End:
        return s.hasValue ? s.value.text() : "";
    case Statement::Kind::If:
        // A condition is either a value or defined(name); a name that is set takes precedence over
        // the value.
        return s.definedName.empty() ? s.value.text() : "defined(" + s.definedName + ")";
    case Statement::Kind::Elsif:
        return s.value.text();
    case Statement::Kind::Include:
        return s.includeOperand;
    default:
        return "";
    }
}

} // namespace

void render(Program& program)
{
    // The three texts are rebuilt from nothing, so render() can be called again after the
    // statements have changed.
    program.source.clear();
    program.includeText.clear();
    program.passOneText.clear();
    for (Line& l : program.lines) {
        const Statement& s = l.statement;
        std::string text;
        if (s.kind == Statement::Kind::Comment) {
            text = "*" + l.comment;
        } else {
            text = l.label + (l.colon ? ":" : "");
            if (!s.mnemonic.empty()) {
                std::string mnemonic = l.lowerCase ? lower(s.mnemonic) : s.mnemonic;
                // A label such as "L1" is filled up with six blanks so that the mnemonic starts in
                // the ninth column; a label of eight or more characters gets a single blank, since
                // running into the mnemonic would make one word of both. The operand is set off in
                // the same way after a field of six.
                if (l.tabs)
                    text += "\t" + mnemonic;
                else
                    text += (text.size() < 8 ? std::string(8 - text.size(), ' ') : std::string(" ")) + mnemonic;
                std::string operand = operandText(s, l.lowerCase);
                if (!operand.empty() && l.tabs)
                    text += "\t" + operand;
                else if (!operand.empty())
                    text += (s.mnemonic.size() < 6 ? std::string(6 - s.mnemonic.size(), ' ') : " ") + operand;
            }
            if (!l.comment.empty())
                text += "  " + l.comment;
        }
        // The text of each line is kept beside the statement, because the checks compare listing
        // lines and copied lines with it character by character. It also goes to the file the line
        // belongs to: the pass 1 file, the include file or the source.
        l.text = text;
        (l.passOne ? program.passOneText : l.included ? program.includeText : program.source) += text + "\n";
    }
}

// ---------------------------------------------------------------- generation

namespace {

// The instruction families, with their opcodes by mode (documented tables).
const Instruction ByteOps[] = {
    {"LDA", 0, 0x86, 0x96, 0xA6, 0xB6, 1},     {"LDB", 0, 0xC6, 0xD6, 0xE6, 0xF6, 1},
    {"ADDA", 0, 0x8B, 0x9B, 0xAB, 0xBB, 1},    {"CMPB", 0, 0xC1, 0xD1, 0xE1, 0xF1, 1},
    {"ANDA", 0, 0x84, 0x94, 0xA4, 0xB4, 1},    {"ORB", 0, 0xCA, 0xDA, 0xEA, 0xFA, 1},
    {"EORA", 0, 0x88, 0x98, 0xA8, 0xB8, 1},    {"SUBB", 0, 0xC0, 0xD0, 0xE0, 0xF0, 1},
    {"BITA", 0, 0x85, 0x95, 0xA5, 0xB5, 1},    {"ADCB", 0, 0xC9, 0xD9, 0xE9, 0xF9, 1},
    {"LDE", 0x11, 0x86, 0x96, 0xA6, 0xB6, 1},  {"LDF", 0x11, 0xC6, 0xD6, 0xE6, 0xF6, 1},
    {"ADDE", 0x11, 0x8B, 0x9B, 0xAB, 0xBB, 1}, {"DIVD", 0x11, 0x8D, 0x9D, 0xAD, 0xBD, 1},
};
// Columns: mnemonic, prefix byte or 0, opcodes for immediate, direct, indexed and extended, size
// of the immediate value. LDY is $10 $8E immediate, followed by two bytes. LDX must stay first, as
// phaseErrors() takes entry 0 for it.
const Instruction WordOps[] = {
    {"LDX", 0, 0x8E, 0x9E, 0xAE, 0xBE, 2},     {"LDD", 0, 0xCC, 0xDC, 0xEC, 0xFC, 2},
    {"LDU", 0, 0xCE, 0xDE, 0xEE, 0xFE, 2},     {"LDY", 0x10, 0x8E, 0x9E, 0xAE, 0xBE, 2},
    {"LDS", 0x10, 0xCE, 0xDE, 0xEE, 0xFE, 2},  {"CMPX", 0, 0x8C, 0x9C, 0xAC, 0xBC, 2},
    {"ADDD", 0, 0xC3, 0xD3, 0xE3, 0xF3, 2},    {"SUBD", 0, 0x83, 0x93, 0xA3, 0xB3, 2},
    {"CMPY", 0x10, 0x8C, 0x9C, 0xAC, 0xBC, 2}, {"CMPU", 0x11, 0x83, 0x93, 0xA3, 0xB3, 2},
    {"LDW", 0x10, 0x86, 0x96, 0xA6, 0xB6, 2},  {"DIVQ", 0x11, 0x8E, 0x9E, 0xAE, 0xBE, 2},
};
// -1 marks a mode the instruction lacks; a store has nowhere to put an immediate value. operand()
// reads the signs of these columns when it chooses a form.
const Instruction StoreOps[] = {
    {"STA", 0, -1, 0x97, 0xA7, 0xB7, 0},    {"STB", 0, -1, 0xD7, 0xE7, 0xF7, 0}, {"STX", 0, -1, 0x9F, 0xAF, 0xBF, 0},
    {"STD", 0, -1, 0xDD, 0xED, 0xFD, 0},    {"STU", 0, -1, 0xDF, 0xEF, 0xFF, 0}, {"STY", 0x10, -1, 0x9F, 0xAF, 0xBF, 0},
    {"STS", 0x10, -1, 0xDF, 0xEF, 0xFF, 0}, {"JSR", 0, -1, 0x9D, 0xAD, 0xBD, 0}, {"STW", 0x10, -1, 0x97, 0xA7, 0xB7, 0},
    {"STQ", 0x10, -1, 0xDD, 0xED, 0xFD, 0},
};
const Instruction MemoryOps[] = {
    {"CLR", 0, -1, 0x0F, 0x6F, 0x7F, 0}, {"INC", 0, -1, 0x0C, 0x6C, 0x7C, 0}, {"DEC", 0, -1, 0x0A, 0x6A, 0x7A, 0},
    {"TST", 0, -1, 0x0D, 0x6D, 0x7D, 0}, {"COM", 0, -1, 0x03, 0x63, 0x73, 0}, {"NEG", 0, -1, 0x00, 0x60, 0x70, 0},
    {"JMP", 0, -1, 0x0E, 0x6E, 0x7E, 0}, {"ASL", 0, -1, 0x08, 0x68, 0x78, 0}, {"ROR", 0, -1, 0x06, 0x66, 0x76, 0},
};
// Indexed only. With direct at -1 operand() draws from the seven indexed forms, and with extended
// at -1 it turns the forced extended form into an indirect one.
const Instruction LeaOps[] = {
    {"LEAX", 0, -1, -1, 0x30, -1, 0},
    {"LEAY", 0, -1, -1, 0x31, -1, 0},
    {"LEAU", 0, -1, -1, 0x33, -1, 0},
    {"LEAS", 0, -1, -1, 0x32, -1, 0},
};
// An immediate opcode without a direct one is how memoryInstruction() knows these; their operand
// is always a byte.
const Instruction ImmediateOps[] = {
    {"ANDCC", 0, 0x1C, -1, -1, -1, 1},
    {"ORCC", 0, 0x1A, -1, -1, -1, 1},
    {"CWAI", 0, 0x3C, -1, -1, -1, 1},
};
// Kept apart from the tables because its immediate forms are special. The immediate column is -1
// so that operand() never chooses that mode; memoryInstruction() recognises the instruction by its
// address and writes those forms itself.
const Instruction Ldq = {"LDQ", 0x10, -1, 0xDC, 0xEC, 0xFC, 4};
// These take an immediate byte and a memory operand together. The opcodes here are for the memory
// operand; the byte comes from Statement::value.
const Instruction AimOps[] = {
    {"AIM", 0, -1, 0x02, 0x62, 0x72, 0},
    {"OIM", 0, -1, 0x01, 0x61, 0x71, 0},
    {"EIM", 0, -1, 0x05, 0x65, 0x75, 0},
    {"TIM", 0, -1, 0x0B, 0x6B, 0x7B, 0},
};

// bytes is a C string that ends at the first zero, so an instruction with a zero byte in its code
// cannot be entered this way.
struct InherentOp {
    const char* mnemonic;
    const char* bytes;
};
const InherentOp InherentOps[] = {
    {"NOP", "\x12"},      {"RTS", "\x39"},      {"CLRA", "\x4F"},     {"CLRB", "\x5F"}, {"INCA", "\x4C"},
    {"DECB", "\x5A"},     {"ABX", "\x3A"},      {"MUL", "\x3D"},      {"SEX", "\x1D"},  {"SWI2", "\x10\x3F"},
    {"SWI3", "\x11\x3F"}, {"CLRW", "\x10\x5F"}, {"INCE", "\x11\x4C"}, {"SEXW", "\x14"}, {"PSHSW", "\x10\x38"},
};

// Register operands, with their bytes (documented postbyte codes: D 0, X 1,
// Y 2, U 3, S 4, PC 5, W 6, A 8, B 9, CC A, DP B; list bits CC 01, A 02,
// B 04, DP 08, X 10, Y 20, U or S 40, PC 80).
struct RegisterOp {
    const char* mnemonic;
    const char* registers;
    const char* bytes;
};
// The second byte of a transfer is source and destination code: X,Y is 1 and 2, so $12. For a push
// or pull it is the sum of the list bits: A, B and X are $02 + $04 + $10 = $16. The order in which
// the list is written does not matter, as "PC,S,D" shows with $80 + $40 + $06 = $C6.
const RegisterOp RegisterOps[] = {
    {"TFR", "X,Y", "\x1F\x12"},      {"TFR", "A,B", "\x1F\x89"},        {"EXG", "D,X", "\x1E\x01"},
    {"EXG", "CC,DP", "\x1E\xAB"},    {"TFR", "D,W", "\x1F\x06"},        {"ADDR", "X,Y", "\x10\x30\x12"},
    {"CMPR", "A,B", "\x10\x37\x89"}, {"TFM", "X+,Y+", "\x11\x38\x12"},  {"TFM", "U-,S-", "\x11\x39\x34"},
    {"TFM", "D+,X", "\x11\x3A\x01"}, {"TFM", "Y,U+", "\x11\x3B\x23"},   {"PSHS", "A,B,X", "\x34\x16"},
    {"PULS", "D,X,PC", "\x35\x96"},  {"PSHS", "CC,DP,Y,U", "\x34\x69"}, {"PSHU", "S,X", "\x36\x50"},
    {"PULU", "PC,S,D", "\x37\xC6"},
};

// opcode is that of the short form, also when the branch is made long; the mnemonic then gets an L
// in front.
struct BranchOp {
    const char* mnemonic;
    unsigned opcode;
};
const BranchOp BranchOps[] = {
    {"BRA", 0x20}, {"BSR", 0x8D}, {"BEQ", 0x27}, {"BNE", 0x26}, {"BCC", 0x24}, {"BCS", 0x25},
    {"BPL", 0x2A}, {"BMI", 0x2B}, {"BGE", 0x2C}, {"BLT", 0x2D}, {"BGT", 0x2E}, {"BLE", 0x2F},
    {"BHI", 0x22}, {"BLS", 0x23}, {"BVC", 0x28}, {"BVS", 0x29}, {"BRN", 0x21},
};

// What a label is, for the choice of the operands that name it.
struct LabelInfo {
    // The kinds differ in when their value is final and how large it can be, which is what
    // labelFor() needs to know to keep an operand the same size in every pass.
    enum class Kind {
        Code,     // an address in a code segment
        Data,     // an address in the direct-page segment
        Constant, // EQU of a number, or of constants above it
        Derived,  // EQU of labels above it: final from pass 1 on
        Late,     // EQU naming a label further down: final only in pass 2
        Counter,  // SET
        Section,  // RMB in a VSECT: an offset of the data counter
    };
    // Operands may spell the name in other cases; uniqueness is judged by the folded key in
    // names_, not by this.
    std::string name; // as written where it is defined
    Kind kind = Kind::Code;
    // -1 makes a label count as standing above every line, as for one given on the command line.
    int line = 0;       // index of its line
    // Program-counter relative operands are given only labels of their own segment, so that the
    // distance stays modest.
    int segment = -1;   // Code: the code segment
    unsigned value = 0; // Constant, Section: the value
};

// Where an operand stands decides which labels may appear in it.
enum class Slot {
    Word,     // a 16-bit field whose size is fixed: #word, FDB, >address, [address]
    Byte,     // an 8-bit field: #byte, FCB
    Address,  // direct or extended by the value
    Direct,   // '<': must lie in the direct page
    Offset,   // an indexed offset chosen by its value
    Offset8,  // '<' offset: -128..127
    Constant, // RMB, RZB, IF, SET: numbers and labels above
};

// Builds one program and is then used up. labels_, segment_ and the flags including_ and passOne_
// describe the place where the next line will go, so the block methods must run in the order in
// which their text is to stand.
class Generator {
public:
    // The settings are kept by reference and have to outlive the generator.
    Generator(unsigned seed, const GeneratorSettings& settings) : rng_(seed), s_(settings) { p_.seed = seed; }

    Program run();

private:
    // Random choices.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // Both ends are included, so between(0, 255) can give 255; below(n) stops at n - 1 and needs n
    // of at least 1.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return below(100) < percent; }
    // Takes a real array so that the count comes from its type. It returns a reference into the
    // array, which memoryInstruction() keeps as a pointer; that is fine for the constant tables.
    template <typename T, std::size_t N> const T& any(const T (&items)[N]) { return items[below(int(N))]; }

    // Lines and labels.
    int add(Line l)
    {
        // Every line passes through here and is stamped with the file and the segment in force.
        // lineSegment_ grows together with p_.lines, so one index serves both; a line pushed past
        // this method would break that.
        l.included = including_;
        l.passOne = passOne_;
        p_.lines.push_back(std::move(l));
        lineSegment_.push_back(segment_);
        return static_cast<int>(p_.lines.size()) - 1;
    }
    int add(Statement s, const std::string& label = "", bool colon = false)
    {
        Line l;
        l.label = label;
        l.colon = colon;
        // A comment follows an operand, or a mnemonic that reads none; a
        // label alone or END alone would take it for their operand.
        bool room = !s.mnemonic.empty() &&
                    !((s.kind == Statement::Kind::End || s.kind == Statement::Kind::Csect) && !s.hasValue);
        l.statement = std::move(s);
        if (room && chance(8))
            l.comment = any(Comments);
        // Letter case and tabs are drawn for each line on its own, so that the spelling of one
        // line says nothing about the next.
        l.lowerCase = chance(10);
        l.tabs = chance(10);
        return add(std::move(l));
    }
    std::string newName(const char* stem);
    int defineCode(const char* stem = "L");
    // Puts off the filling of an operand until all labels are known. The closures run in the order
    // they were entered and should hold a line's index, not a reference to it, as lines are still
    // being added.
    void later(std::function<void()> fill) { fills_.push_back(std::move(fill)); }
    Statement& statementOf(int line) { return p_.lines[static_cast<std::size_t>(line)].statement; }

    // A statement made of a keyword and at most one value. Fields such as hasValue or negate are
    // left for the caller to set.
    static Statement directive(Statement::Kind kind, const char* mnemonic, Expr value = {})
    {
        Statement s;
        s.kind = kind;
        s.mnemonic = mnemonic;
        s.value = std::move(value);
        return s;
    }

    // Operands.
    Expr value(int line, Slot slot);
    std::optional<Expr> labelFor(int line, Slot slot);
    Expr smallNumber(Slot slot);
    Operand operand(int line, const Instruction& ins, bool immediate);
    void memoryInstruction();
    void aimInstruction();

    // Blocks.
    void constants();
    void directPageSegment();
    void codeSegment(unsigned origin, int blocks);
    void block();
    void instructions();
    void branchEdge();
    void branchChain();
    void conditional(int depth = 0);
    Expr condition(int line);
    void ifp1Block();
    void counters();
    void dataBlock();
    void reservations();
    void sectionBlock();
    void subroutine();
    void includeFile();
    void backwardSegment();
    void topSegment();
    void lateEquates();
    void phaseErrors();
    void listingOff();
    void externals();
    void trailer();

    void fillOperands();
    [[noreturn]] void fail(const std::string& what)
    {
        // The text is made before the throw, so that the error carries a program that can be read
        // and assembled by hand.
        render(p_);
        throw GenerationError(what, p_);
    }
    bool repair(const std::vector<ModelProblem>& problems);

    static constexpr const char* Comments[] = {"; a comment", "comment without semicolon", "; *+2 #$ff [x]", ";"};

    std::mt19937 rng_;
    const GeneratorSettings& s_;
    Program p_;
    std::vector<LabelInfo> labels_;
    std::vector<std::function<void()>> fills_;
    // Names already taken, in upper case and cut to 21 characters as newName() compares them.
    // Names used without an entry in labels_ are kept here too, so they cannot be given out twice.
    std::set<std::string> names_;
    int segment_ = 0; // code before the first ORG is segment 0
    // For each line the segment it stands in, by the same index as p_.lines.
    std::vector<int> lineSegment_;
    // Each entry belongs to the one at the same index in orgGaps_, the number of bytes to leave
    // before that ORG. The two are pushed together.
    std::vector<int> floatingOrgs_; // ORG lines put right after the code before them
    std::vector<unsigned> orgGaps_;
    // -1 until constants() has written such an EQU; lateEquates() completes that line.
    int lateLine_ = -1;       // the EQU of a Late label
    // Stays 0 when there is no SETDP, so addresses worked out from it then lie in page 0.
    unsigned directPage_ = 0; // the SETDP page, when the program has one
    bool hasPage_ = false;
    bool including_ = false;
    bool included_ = false;
    bool passOne_ = false; // lines of the file an IFP1 block includes
    bool passOneUsed_ = false;
    bool inSection_ = false;
    bool externalsWanted_ = false; // the program names labels defined nowhere
    int counterCount_ = 0;
};

// Draws a spelling and a number until the name is new. The number comes from the count of names
// taken, so it grows with each success: with four names taken, stem L gives L5, lowerL5 or .L5@$.
// If that one is taken, the style is drawn again.
std::string Generator::newName(const char* stem)
{
    for (;;) {
        std::string name;
        int style = below(10);
        int n = static_cast<int>(names_.size()) + 1;
        if (style == 0)
            name = std::string(stem) + "_" + std::to_string(n) + "_long_name_x"; // more than 15 characters
        else if (style == 1)
            name = "lower" + std::string(stem) + std::to_string(n); // folded to upper case
        else if (style == 2)
            name = "." + std::string(stem) + std::to_string(n) + "@$";
        else
            name = std::string(stem) + std::to_string(n);
        // Names count as equal when their first 21 characters agree without regard to case, so
        // "lowerK3" and "LOWERK3" could not both be given out.
        std::string key = name.substr(0, 21);
        for (char& c : key)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (names_.insert(key).second)
            return name;
    }
}

// Notes a code label for the line that will be added next; the caller has to add that line itself,
// with this name. The result is an index into labels_, not a line number, and unlike a pointer it
// stays good while labels_ grows.
int Generator::defineCode(const char* stem)
{
    LabelInfo info;
    info.name = newName(stem);
    info.kind = LabelInfo::Kind::Code;
    info.segment = segment_;
    info.line = static_cast<int>(p_.lines.size());
    labels_.push_back(info);
    return static_cast<int>(labels_.size()) - 1;
}

// A label the operand at `line` may name in the slot, or nothing.
std::optional<Expr> Generator::labelFor(int line, Slot slot)
{
    // Goes through all labels and gathers those that fit the slot, then picks one at random. The
    // conditions are strict so that an operand has the same size in every pass and its value lies
    // in the range of its field.
    std::vector<const LabelInfo*> fit;
    for (const LabelInfo& l : labels_) {
        // A label on the line itself does not count as above it.
        bool above = l.line < line;
        using K = LabelInfo::Kind;
        bool ok = false;
        switch (slot) {
        case Slot::Word:
            // Labels further down must be final after pass 1: not Late ones.
            ok = l.kind != K::Late || above;
            ok = ok && (l.kind != K::Counter || above);
            break;
        case Slot::Address:
        case Slot::Offset:
            // The value decides the size: a Late label never, and none that
            // moves under -y while the form hangs on it (code is far from
            // the direct page and from 8-bit offsets, so it does not).
            ok = l.kind != K::Late && (l.kind != K::Counter || above);
            break;
        case Slot::Direct:
            // Beside the labels of the direct-page segment, a constant will do when its high byte
            // is the page: with page 3, $0345 fits and $0445 does not.
            ok = l.kind == K::Data || (l.kind == K::Constant && hasPage_ && (l.value >> 8) == directPage_);
            break;
        case Slot::Byte:
        case Slot::Offset8:
            // The limit of 100 makes a constant good both as an unsigned byte and as a signed
            // 8-bit offset, which ends at 127.
            ok = l.kind == K::Section || (l.kind == K::Constant && l.value < 100);
            ok = ok || (slot == Slot::Byte && l.kind == K::Counter && above);
            break;
        case Slot::Constant: // counts of RMB and RZB, conditions: small and not negative
            ok = above && ((l.kind == K::Constant && l.value < 100) || l.kind == K::Section);
            break;
        }
        if (ok && (l.kind != K::Counter || above))
            fit.push_back(&l);
    }
    if (fit.empty())
        return std::nullopt;
    const LabelInfo& l = *fit[static_cast<std::size_t>(below(static_cast<int>(fit.size())))];
    std::string name = l.name;
    // Every small letter becomes a capital and about half of the capitals become small, so an
    // operand may read lAbEl where the definition has LABEL. It works only as long as labels do
    // not depend on case.
    if (chance(20)) { // another spelling of the same label
        for (char& c : name)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' && chance(50) ? c + 32 : c);
    }
    return Expr::ref(name);
}

// The number to use when no label fits or none was wanted. Its range follows the slot, so that it
// is valid there without repair.
Expr Generator::smallNumber(Slot slot)
{
    switch (slot) {
    case Slot::Byte:
        return Expr::num(static_cast<unsigned>(between(0, 255)), chance(50));
    case Slot::Offset8:
        // A negative offset is cut to 16 bits: -5 is stored as $FFFB, and Expr::text() writes it
        // as -5 again.
        return Expr::num(static_cast<unsigned>(between(-128, 127)) & 0xFFFF);
    case Slot::Offset: {
        // The values on both sides of the limits where an indexed offset changes its size: -16 to
        // 15 for five bits and -128 to 127 for eight.
        static const int edges[] = {0, 1, 15, 16, -16, -17, 127, 128, -128, -129, 300, -300, 0x7FFF};
        return Expr::num(static_cast<unsigned>(chance(60) ? any(edges) : between(-2000, 2000)) & 0xFFFF);
    }
    case Slot::Direct:
        return Expr::num(directPage_ * 256 + static_cast<unsigned>(between(0, 255)), true);
    case Slot::Constant:
        return Expr::num(static_cast<unsigned>(between(0, 40)));
    default:
        return Expr::num(static_cast<unsigned>(between(0, 0xFFFF)), chance(70));
    }
}

// An operand value for the slot at `line`: a number, a label, or a small
// expression of them.
Expr Generator::value(int line, Slot slot)
{
    // Any word label can serve as a byte when half of it is taken: for a label at $1234, &$FF
    // gives $34 and >>8 gives $12.
    if (slot == Slot::Byte && chance(25)) {
        // A label of any kind, cut to a byte.
        std::optional<Expr> word = labelFor(line, Slot::Word);
        if (word)
            return chance(50) ? Expr::mask(*word, 0xFF) : Expr::shift(*word, 8);
    }
    // Three times in ten a number is wanted outright; a label that cannot be found ends in the
    // same fallback.
    std::optional<Expr> label = chance(70) ? labelFor(line, slot) : std::nullopt;
    if (!label)
        return smallNumber(slot);
    Expr e = *label;
    switch (slot) {
    case Slot::Word:
        // A word field holds any 16-bit result, so a label may be moved or subtracted from "*"
        // here. In the narrower slots the label stays as it is, since an addition could push it
        // out of range.
        if (chance(25))
            e = Expr::add(e, Expr::num(static_cast<unsigned>(between(1, 40))));
        else if (chance(10))
            e = Expr::sub(Expr::here(), e);
        break;
    case Slot::Byte:
        break;
    case Slot::Address:
        if (chance(20))
            e = Expr::add(e, Expr::num(static_cast<unsigned>(between(1, 3))));
        break;
    default:
        break;
    }
    return e;
}

// Chooses an addressing mode the instruction has and a value that suits it. It is called from the
// closures, when all labels exist. What still turns out not to fit, such as a '<' on a target too
// far away, is left to repair().
Operand Generator::operand(int line, const Instruction& ins, bool immediate)
{
    Operand op;
    if (immediate && ins.immediate >= 0 && chance(30)) {
        op.form = Operand::Form::Immediate;
        op.value = value(line, ins.immediateSize == 1 ? Slot::Byte : Slot::Word);
        return op;
    }
    // Forms 7 and 8 are direct or extended addresses and are drawn only for instructions with a
    // direct opcode. Forms 0 to 6 go through the indexed opcode, apart from form 6 where it
    // becomes extended.
    int form = below(ins.direct >= 0 ? 9 : 7);
    Register regs[] = {Register::X, Register::Y, Register::U, Register::S};
    op.reg = any(regs);
    switch (form) {
    case 0: // an offset chosen by its value
        op.form = Operand::Form::Indexed;
        op.indirect = chance(25);
        if (chance(20)) {
            op.force = '<';
            op.value = value(line, Slot::Offset8);
        } else {
            op.force = chance(15) ? '>' : 0;
            op.value = value(line, Slot::Offset);
        }
        // W has no 8-bit offset, so a '<' chosen above is taken back. The value can stay, because
        // whatever fits in 8 bits also fits in 16.
        if (chance(10)) { // the 6309's W: no offset or 16 bits
            op.reg = Register::W;
            op.force = 0;
        }
        return op;
    case 1:
        op.form = Operand::Form::NoOffset;
        op.autoMode = below(5);
        // Modes 1 and 3 step by one, and indirect addressing exists only without a step or with a
        // step of two.
        op.indirect = chance(30) && op.autoMode != 1 && op.autoMode != 3;
        // The even modes are plain, "++" and "--", the ones W has.
        if (chance(15) && op.autoMode % 2 == 0)
            op.reg = Register::W;
        return op;
    case 2: {
        op.form = Operand::Form::Accumulator;
        static const char accumulators[] = {'A', 'B', 'D', 'E', 'F', 'W'};
        op.accumulator = any(accumulators);
        op.indirect = chance(25);
        return op;
    }
    case 3:
    case 4: { // program-counter relative, to a label of this segment
        op.form = Operand::Form::Relative;
        op.reg = Register::PCR;
        op.indirect = chance(20);
        // These pointers lead into labels_, which does not grow while the closures run.
        std::vector<const LabelInfo*> near;
        int segment = lineSegment_[static_cast<std::size_t>(line)];
        for (const LabelInfo& l : labels_)
            if (l.kind == LabelInfo::Kind::Code && l.segment == segment)
                near.push_back(&l);
        // Without a label in this segment, and sometimes by choice, the operand is a plain number
        // counted from the program counter.
        if (near.empty() || chance(10)) {
            op.reg = Register::PC;
            op.value = smallNumber(Slot::Offset);
            return op;
        }
        op.value = Expr::ref(near[static_cast<std::size_t>(below(static_cast<int>(near.size())))]->name);
        // The force sign is drawn without looking at the distance. If '<' turns out not to reach,
        // the model reports it as Offset8 and repair() removes the sign.
        op.force = chance(15) ? '<' : chance(15) ? '>' : 0;
        return op;
    }
    case 5:
    case 6:
        op.form = Operand::Form::ExtendedIndirect;
        // Both cases want a word whose size does not depend on its value: [address] is always 16
        // bits, and so is >address, which form 6 makes of it when the instruction has an extended
        // opcode.
        op.value = value(line, Slot::Word);
        if (form == 6 && ins.extended < 0) // LEA: [address] only
            return op;
        if (form == 6 && ins.extended >= 0) {
            op.form = Operand::Form::Address;
            op.force = '>';
        }
        return op;
    case 7:
        op.form = Operand::Form::Address;
        // '<' is written only when there is a SETDP page to hold the address; otherwise the size
        // is left to the value.
        if (hasPage_ && chance(30)) {
            op.force = '<';
            op.value = value(line, Slot::Direct);
        } else {
            op.value = value(line, Slot::Address);
        }
        return op;
    default:
        op.form = Operand::Form::Address;
        op.value = value(line, Slot::Address);
        return op;
    }
}

// Adds the line with its mnemonic now and leaves the operand to a closure, because most operands
// may name labels that do not exist yet.
void Generator::memoryInstruction()
{
    const Instruction* ins;
    bool immediate = true;
    // The byte operations have two of the seven cases and so come up twice as often as each other
    // group.
    switch (below(7)) {
    case 0:
    case 1:
        ins = &any(ByteOps);
        break;
    case 2:
        ins = &any(WordOps);
        break;
    case 3:
        ins = &any(StoreOps);
        immediate = false;
        break;
    case 4:
        ins = &any(MemoryOps);
        immediate = false;
        break;
    case 5:
        ins = &any(LeaOps);
        immediate = false;
        break;
    default:
        if (chance(50)) {
            ins = &any(ImmediateOps);
        } else {
            ins = &Ldq;
        }
        break;
    }
    Statement s;
    s.kind = Statement::Kind::Memory;
    s.mnemonic = ins->mnemonic;
    s.instruction = ins;
    int line = add(s);
    // The closure runs long after this method has returned. It can keep this pointer because it
    // leads into the constant tables and not to a local object.
    const Instruction* chosen = ins;
    later([this, line, chosen, immediate] {
        Statement& st = statementOf(line);
        if (chosen->immediate >= 0 && chosen->direct < 0) { // immediate only
            st.operand.form = Operand::Form::Immediate;
            st.operand.value = value(line, Slot::Byte);
            return;
        }
        if (chosen == &Ldq && chance(50)) {
            st.operand.form = Operand::Form::Immediate;
            int form = below(3);
            if (form == 0) {
                // Two separate words, high half first. Each is a word slot of its own and may name
                // a label.
                st.operand.pair = true;
                st.operand.high = value(line, Slot::Word);
                st.operand.value = value(line, Slot::Word);
            } else if (form == 1 && !s_.avoids(KnownFault::LdqLosesHighWord)) {
                // A literal wider than 16 bits, up to $7FFFFFFF. When the settings avoid
                // LdqLosesHighWord this case falls to the branch below and gives a 16-bit value.
                st.operand.value = Expr::num(static_cast<unsigned>(between(0x10000, 0x7FFFFFFF)), true);
            } else {
                // One 16-bit value: its sign gives the high word.  Values
                // from $8000 up read as negative, a literal that the 32-bit
                // mend of LDQ reads otherwise, so only 0..$7FFF and -1.
                st.operand.value =
                    chance(20) ? Expr::num(0xFFFF) : Expr::num(static_cast<unsigned>(between(0, 0x7FFF)));
            }
            return;
        }
        st.operand = operand(line, *chosen, immediate && chosen != &Ldq);
    });
}

// An immediate byte and a memory operand. The byte is filled first, then the operand with
// immediate false, as the one immediate value is already there.
void Generator::aimInstruction()
{
    const Instruction& ins = any(AimOps);
    Statement s;
    s.kind = Statement::Kind::ImmediateMemory;
    s.mnemonic = ins.mnemonic;
    s.instruction = &ins;
    int line = add(s);
    later([this, line, &ins] {
        Statement& st = statementOf(line);
        st.value = value(line, Slot::Byte);
        st.operand = operand(line, ins, false);
    });
}

// ---------------------------------------------------------------- blocks

void Generator::constants()
{
    // Constants above the code, one of them the direct page.
    int n = between(2, 5);
    for (int i = 0; i < n; ++i) {
        LabelInfo info;
        info.name = newName("K");
        info.kind = LabelInfo::Kind::Constant;
        info.value = static_cast<unsigned>(chance(40) ? between(0, 99) : between(0, 0xFFFF));
        info.line = static_cast<int>(p_.lines.size());
        labels_.push_back(info);
        add(directive(Statement::Kind::Equ, "EQU", Expr::num(info.value, chance(60))), info.name, chance(30));
    }
    if (chance(70)) {
        // A label that names one further down, defined by lateEquates().
        LabelInfo late;
        late.name = newName("LATE");
        late.kind = LabelInfo::Kind::Late;
        late.line = static_cast<int>(p_.lines.size());
        labels_.push_back(late);
        // The 0 only holds the place: lateEquates() puts in the label further down once it is
        // known.
        lateLine_ = add(directive(Statement::Kind::Equ, "EQU", Expr::num(0)), late.name);
    }
    if (chance(60)) {
        hasPage_ = true;
        directPage_ = static_cast<unsigned>(chance(30) ? 0 : between(1, 0x0E));
        LabelInfo info;
        info.name = newName("PAGE");
        info.kind = LabelInfo::Kind::Constant;
        info.value = directPage_ * 256;
        info.line = static_cast<int>(p_.lines.size());
        labels_.push_back(info);
        add(directive(Statement::Kind::Equ, "EQU", Expr::num(info.value, true)), info.name);
        // SETDP takes the page number, so the address constant is shifted: page 5 is the label at
        // $0500, and $0500 >> 8 is 5.
        add(directive(Statement::Kind::Setdp, "SETDP", Expr::shift(Expr::ref(info.name), 8)));
    }
}

void Generator::directPageSegment()
{
    // Data in the direct page: labels that backward operands reach with
    // direct addressing.  Nothing here changes size under -y.
    add(directive(Statement::Kind::Org, "ORG",
                  Expr::num(directPage_ * 256 + static_cast<unsigned>(between(0, 16)), true)));
    // The segment cannot leave its page: it starts at offset 16 at most and holds at most 6 items
    // of 20 bytes, so it ends by offset 136 of 256. Direct operands and the code origin in run()
    // count on this.
    int n = between(2, 6);
    for (int i = 0; i < n; ++i) {
        LabelInfo info;
        info.name = newName("D");
        info.kind = LabelInfo::Kind::Data;
        info.line = static_cast<int>(p_.lines.size());
        labels_.push_back(info);
        Statement s;
        if (chance(50)) {
            s.kind = Statement::Kind::Fcb;
            s.mnemonic = "FCB";
            int items = between(1, 6);
            for (int k = 0; k < items; ++k)
                s.data.push_back({DataItem::Kind::Byte, Expr::num(static_cast<unsigned>(between(0, 255))), ""});
        } else if (chance(50)) {
            s.kind = Statement::Kind::Fdb;
            s.mnemonic = "FDB";
            int items = between(1, 3);
            for (int k = 0; k < items; ++k)
                s.data.push_back(
                    {DataItem::Kind::Word, Expr::num(static_cast<unsigned>(between(0, 0xFFFF)), true), ""});
        } else {
            s = directive(Statement::Kind::Rmb, "RMB", Expr::num(static_cast<unsigned>(between(1, 20))));
            // Tells the checks that the program has reserved bytes, which are not treated alike by
            // all output forms.
            p_.heldZeros = true;
        }
        add(s, info.name, chance(30));
    }
}

// One to four instructions, some with a label. The direct and the deferred ones mix freely, as
// each adds its line at once.
void Generator::instructions()
{
    int n = between(1, 4);
    for (int i = 0; i < n; ++i) {
        if (chance(30))
            defineCode();
        int line = static_cast<int>(p_.lines.size());
        // defineCode() has noted the label for the line to come, so a label at the current line
        // number is one that still waits to be written. Leaving it out of the source would make
        // operands name something undefined.
        bool labelled = !labels_.empty() && labels_.back().line == line;
        std::string label = labelled ? labels_.back().name : "";
        if (chance(12)) {
            Statement s;
            s.kind = Statement::Kind::Inherent;
            const InherentOp& op = any(InherentOps);
            s.mnemonic = op.mnemonic;
            s.bytes = op.bytes;
            add(s, label, labelled && chance(30));
        } else if (chance(8)) {
            Statement s;
            s.kind = Statement::Kind::Inherent;
            const RegisterOp& op = any(RegisterOps);
            s.mnemonic = op.mnemonic;
            s.registers = op.registers;
            s.bytes = op.bytes;
            add(s, label, labelled && chance(30));
        } else if (chance(12)) {
            // aimInstruction() and memoryInstruction() take no label, so it goes on a line of its
            // own before them, at the same address.
            if (labelled)
                add(Statement{}, label);
            aimInstruction();
        } else {
            if (labelled)
                add(Statement{}, label);
            memoryInstruction();
        }
    }
}

// A branch and its target with a gap that puts the offset at or near the
// edge of the 8-bit reach.
void Generator::branchEdge()
{
    // Edge cases for the choice between the short and the long form, built by filling the distance
    // with RZB. Short branches stay within reach; long ones are set from just inside to just
    // outside, where -y has to decide.
    const BranchOp& op = any(BranchOps);
    bool longBranch = chance(50);
    bool forward = chance(50);
    static const int forwardOffsets[] = {127, 126, 125, 0, 1, 64};
    static const int backwardOffsets[] = {-128, -127, -126, -2, -64};
    static const int longOffsets[] = {126, 127, 128, 129, 130, -126, -127, -128, -129, -130};
    int offset = longBranch ? any(longOffsets) : forward ? any(forwardOffsets) : any(backwardOffsets);
    // For a long branch the sign of the drawn offset decides the direction, not the earlier draw.
    forward = longBranch ? offset >= 0 : forward;
    Statement b;
    b.kind = Statement::Kind::Branch;
    b.opcode = op.opcode;
    b.longBranch = longBranch;
    b.mnemonic = (longBranch ? "L" : "") + std::string(op.mnemonic);
    b.forceLong = longBranch && chance(10);
    auto gap = [&](int bytes) {
        // RZB is left out when there is nothing to fill, as with the offsets 0 and -2.
        if (bytes > 0)
            add(directive(Statement::Kind::Rzb, "RZB", Expr::num(static_cast<unsigned>(bytes))));
    };
    // The 8-bit offset counts from the end of the two-byte short form.
    int longExtra = longBranch ? (op.opcode == 0x20 || op.opcode == 0x8D ? 1 : 2) : 0;
    if (forward) {
        int target = defineCode("T");
        std::string name = labels_[static_cast<std::size_t>(target)].name;
        // The target stands below the branch, so the line noted by defineCode() is set aside until
        // the gap has been written.
        labels_[static_cast<std::size_t>(target)].line = -1; // defined below
        b.value = Expr::ref(name);
        add(b);
        // A long branch is one or two bytes longer than the short form, and the gap is smaller by
        // as much. LBEQ with offset 129 gets 127 bytes: the target is 4 + 127 = 131 bytes from the
        // start of the branch, which is 129 from the end of a two-byte form.
        gap(offset - longExtra);
        labels_[static_cast<std::size_t>(target)].line = static_cast<int>(p_.lines.size());
        add(Statement{}, name, chance(30));
    } else {
        int target = defineCode("T");
        std::string name = labels_[static_cast<std::size_t>(target)].name;
        add(Statement{}, name, chance(30));
        // Backwards the two bytes of the branch itself count as well: offset -128 needs 126 bytes
        // between label and branch, since 126 + 2 is 128.
        gap(-offset - 2);
        b.value = Expr::ref(name);
        add(b);
    }
}

// Long branches one behind the other, whose shortening brings the next
// within reach (-y repeats its passes for them).
void Generator::branchChain()
{
    int n = between(2, 4);
    std::vector<int> targets;
    std::vector<int> branches;
    for (int i = 0; i < n; ++i) {
        const BranchOp& op = any(BranchOps);
        Statement b;
        b.kind = Statement::Kind::Branch;
        b.opcode = op.opcode;
        b.longBranch = true;
        b.mnemonic = "L" + std::string(op.mnemonic);
        // The targets do not exist yet, so the values are put in at the end of the method.
        branches.push_back(add(b));
    }
    // The gap nearly uses up the 127 bytes of reach, so the length of the branches in between
    // decides whether an outer one fits.
    add(directive(Statement::Kind::Rzb, "RZB", Expr::num(static_cast<unsigned>(between(110, 126)))));
    for (int i = 0; i < n; ++i) {
        int target = defineCode("C");
        targets.push_back(target);
        add(Statement{}, labels_[static_cast<std::size_t>(target)].name);
        if (i + 1 < n)
            add(directive(Statement::Kind::Rzb, "RZB", Expr::num(static_cast<unsigned>(between(0, 3)))));
    }
    // The branches are nested: the last one goes to the first target and the first one to the
    // last. With two LBEQ, a gap of 125 and nothing between the targets, the inner one reaches at
    // once; the outer offset is 4 + 125 = 129 and falls to 2 + 125 = 127 when the inner one has
    // become short.
    for (int i = 0; i < n; ++i)
        statementOf(branches[static_cast<std::size_t>(i)]).value =
            Expr::ref(labels_[static_cast<std::size_t>(targets[static_cast<std::size_t>(n - 1 - i)])].name);
}

// A constant condition: numbers and constant labels above, joined by the
// operators of constant operands.
Expr Generator::condition(int line)
{
    // Half of the plain numbers are 0, so that both outcomes of an IF are common.
    Expr e = Expr::num(static_cast<unsigned>(chance(50) ? 0 : between(1, 3)));
    std::optional<Expr> k = labelFor(line, Slot::Constant);
    // The constant comes from Slot::Constant, so it stands above the line and the condition has
    // the same value in every pass.
    if (k && chance(60)) {
        static const Expr::Op ops[] = {Expr::Op::Multiply, Expr::Op::Or,   Expr::Op::Xor, Expr::Op::ShiftLeft,
                                       Expr::Op::Equal,    Expr::Op::Less, Expr::Op::Sub, Expr::Op::And};
        Expr::Op op = any(ops);
        // The shift count stays at 20 or less, below the width of a 32-bit word.
        Expr right = Expr::num(static_cast<unsigned>(op == Expr::Op::ShiftLeft ? between(0, 20) : between(0, 60)));
        e = Expr::binary(op, *k, right);
    }
    return e;
}

void Generator::conditional(int depth)
{
    // IF on a constant or on defined() of a label above or of a name that is
    // never defined; each branch holds code and labels, perhaps another
    // conditional.  A label on an IF, ELSE or ENDIF line is defined when the
    // block, after the keyword, is assembling.
    Statement s = directive(Statement::Kind::If, "IF");
    // IFN and IFEQ are both the inverted IF; the flag tells the model and the mnemonic tells the
    // assembler, so they must be set together.
    s.negate = chance(40);
    if (s.negate)
        s.mnemonic = chance(50) ? "IFN" : "IFEQ";
    // Drawn in any case, so that the name is taken and no later label can make defined() of it
    // true.
    std::string never = newName("NEVER");
    std::vector<const LabelInfo*> above;
    for (const LabelInfo& l : labels_)
        if (l.kind == LabelInfo::Kind::Code || l.kind == LabelInfo::Kind::Constant)
            above.push_back(&l);
    int kind = below(3);
    // Kind 0 asks for a label already placed, kind 1 for a name defined nowhere. Kind 2, or kind 0
    // when there is no label yet, uses a constant condition.
    if (kind == 0 && !above.empty())
        s.definedName = above[static_cast<std::size_t>(below(static_cast<int>(above.size())))]->name;
    else if (kind == 1)
        s.definedName = never;
    int line = static_cast<int>(p_.lines.size());
    if (s.definedName.empty())
        s.value = condition(line);
    // Labels of either branch may stay undefined, so nothing names them:
    // they are kept out of the operands' choice.
    std::size_t mark = labels_.size();
    // These labels are named but not entered in labels_, because whether they get defined depends
    // on the condition.
    auto keyword = [&](Statement st) { add(st, chance(15) ? newName("CL") : ""); };
    keyword(s);
    auto branch = [&] {
        // Only depths 0 and 1 may open another conditional, which limits the nesting to three.
        if (depth < 2 && chance(25))
            conditional(depth + 1);
        else
            instructions();
    };
    branch();
    int elsifs = chance(25) ? between(1, 2) : 0;
    for (int i = 0; i < elsifs; ++i) {
        Statement elsif = directive(Statement::Kind::Elsif, "ELSIF");
        elsif.value = condition(static_cast<int>(p_.lines.size()));
        keyword(elsif);
        branch();
    }
    if (chance(60)) {
        keyword(directive(Statement::Kind::Else, "ELSE"));
        branch();
    }
    keyword(directive(Statement::Kind::Endif, chance(20) ? "ENDC" : "ENDIF"));
    for (std::size_t i = mark; i < labels_.size(); ++i)
        names_.insert(labels_[i].name); // still taken
    // Cutting the list back takes the labels of all the branches out of reach of labelFor(). It
    // works because the closures choose their labels only later, after this cut.
    labels_.resize(mark);
}

void Generator::ifp1Block()
{
    // Pass 1 alone assembles it: it holds nothing that has a size or a
    // label.  When it includes a file, only pass 1 reads its lines, and the
    // later passes take up pass 1's line numbers at ENDIF.
    add(directive(Statement::Kind::Ifp1, "IFP1"));
    // There is one file for pass 1, so at most one block in the program includes it.
    if (p_.passOneText.empty() && !passOneUsed_ && chance(40)) {
        passOneUsed_ = true;
        Statement include = directive(Statement::Kind::Include, "INCLUDE");
        include.includeOperand = PassOneName;
        add(include);
        // Set only after the INCLUDE line, which itself belongs to the file around it. From here
        // add() marks the lines for the pass 1 file.
        passOne_ = true;
        int n = between(1, 4);
        for (int i = 0; i < n; ++i) {
            Line comment;
            comment.statement.kind = Statement::Kind::Comment;
            comment.comment = " a line pass 1 alone reads";
            add(comment);
            if (chance(50))
                add(directive(Statement::Kind::Ignored, "SPC"));
        }
        // Cleared before the rest of the block, which must go back to the file that holds the
        // IFP1, ENDIF above all.
        passOne_ = false;
    }
    Line comment;
    comment.statement.kind = Statement::Kind::Comment;
    comment.comment = " only pass 1 reads this";
    add(comment);
    Statement nam = directive(Statement::Kind::Ignored, chance(50) ? "NAM" : "TTL");
    add(nam);
    add(directive(Statement::Kind::Endif, "ENDIF"));
}

void Generator::counters()
{
    // SET labels: set, used, set again from another counter.
    LabelInfo info;
    info.name = newName("CNT");
    info.kind = LabelInfo::Kind::Counter;
    info.line = static_cast<int>(p_.lines.size());
    labels_.push_back(info);
    // The label starts at 50 at most and takes at most three steps, so it fits the byte operands
    // that use it.
    add(directive(Statement::Kind::Set, "SET", Expr::num(static_cast<unsigned>(between(0, 50)))), info.name);
    ++counterCount_;
    Statement use;
    use.kind = Statement::Kind::Fcb;
    use.mnemonic = "FCB";
    use.data.push_back({DataItem::Kind::Byte, Expr::ref(info.name), ""});
    add(use);
    int steps = between(1, 3);
    for (int i = 0; i < steps; ++i) {
        Expr next;
        // Counting from the label's own value is written only when the settings do not avoid
        // SetReadsOwnAddress; otherwise each SET gets a new number.
        if (!s_.avoids(KnownFault::SetReadsOwnAddress) && chance(60))
            next = Expr::add(Expr::ref(info.name), Expr::num(1)); // C SET C+1
        else
            next = Expr::num(static_cast<unsigned>(between(0, 50)));
        add(directive(Statement::Kind::Set, "SET", next), info.name);
        Statement again = use;
        if (chance(50)) {
            again.kind = Statement::Kind::Memory;
            again.mnemonic = "LDA";
            // Entry 0 of ByteOps has to be LDA, matching the mnemonic set beside it.
            again.instruction = &ByteOps[0];
            again.operand.form = Operand::Form::Immediate;
            again.operand.value = Expr::ref(info.name);
            again.data.clear();
        }
        add(again);
    }
}

// One to three data statements, some with a label. The kind is fixed now and the items are drawn
// in the closure, where labels from the whole program are open to them.
void Generator::dataBlock()
{
    int n = between(1, 3);
    for (int i = 0; i < n; ++i) {
        std::string label = chance(60) ? labels_[static_cast<std::size_t>(defineCode("DAT"))].name : "";
        Statement s;
        int kind = below(4);
        if (kind == 0) {
            s.kind = Statement::Kind::Fcb;
            s.mnemonic = "FCB";
        } else if (kind == 1) {
            s.kind = Statement::Kind::Fdb;
            s.mnemonic = "FDB";
        } else if (kind == 2) {
            s.kind = Statement::Kind::Fcc;
            s.mnemonic = "FCC";
        } else {
            s.kind = Statement::Kind::Fcs;
            s.mnemonic = "FCS";
        }
        int line = add(s, label, !label.empty() && chance(30));
        later([this, line] {
            Statement& st = statementOf(line);
            int items = between(1, 7);
            for (int k = 0; k < items; ++k) {
                DataItem item;
                bool strings = st.kind == Statement::Kind::Fcc || st.kind == Statement::Kind::Fcs;
                // FCC and FCS are given nothing but strings; in FCB and FDB a string is one choice
                // among others.
                if (strings || chance(15)) {
                    static const char* const texts[] = {"HELLO", "a b", "x", "$1,2", "ABCDEFGHIJ"};
                    item.kind = DataItem::Kind::String;
                    item.text = any(texts);

                } else if (st.kind == Statement::Kind::Fcb && chance(10)) {
                    item.kind = DataItem::Kind::Hex;
                    // The first one to three bytes of the constant, taken by length and not up to
                    // a zero.
                    item.text = std::string("\x0A\xFF\x10", static_cast<std::size_t>(between(1, 3)));
                } else if (st.kind == Statement::Kind::Fcb && chance(80)) {
                    item.kind = DataItem::Kind::Byte;
                    item.value = value(line, Slot::Byte);
                } else {
                    // FDB ends up here for everything that is not a string, FCB only now and then,
                    // where the word is then written with '>'.
                    item.kind = DataItem::Kind::Word;
                    item.value = value(line, Slot::Word);
                }
                st.data.push_back(item);
            }
        });
    }
}

void Generator::reservations()
{
    std::string label = chance(70) ? labels_[static_cast<std::size_t>(defineCode("BUF"))].name : "";
    bool rmb = chance(60);
    int line = add(directive(rmb ? Statement::Kind::Rmb : Statement::Kind::Rzb, rmb ? "RMB" : "RZB"), label);
    // Only RMB sets the flag; RZB writes its zeros into the object as ordinary bytes.
    if (rmb)
        p_.heldZeros = true;
    later([this, line] {
        Statement& st = statementOf(line);
        // The count comes from labels above this line, because the size of a reservation has to be
        // known in pass 1. It may be 0.
        st.value = chance(30) ? value(line, Slot::Constant) : Expr::num(static_cast<unsigned>(between(0, 24)));
    });
}

void Generator::sectionBlock()
{
    // A VSECT (RMB gives offsets of the data counter, FCB still emits) or
    // a CSECT, which starts the data counter where its operand says.
    bool csect = chance(40);
    // In a CSECT the optional operand is the start of the data counter, so with 40 and RMBs of 6
    // the third label is at 52, still a small offset.
    if (csect) {
        Statement c = directive(Statement::Kind::Csect, "CSECT", Expr::num(static_cast<unsigned>(between(0, 40))));
        c.hasValue = chance(70);
        add(c);
    } else {
        add(directive(Statement::Kind::Vsect, "VSECT"));
    }
    int n = between(1, 3);
    for (int i = 0; i < n; ++i) {
        LabelInfo info;
        info.name = newName("V");
        info.kind = LabelInfo::Kind::Section;
        info.line = static_cast<int>(p_.lines.size());
        info.value = 0; // the model works it out; the generator needs it small
        labels_.push_back(info);
        add(directive(Statement::Kind::Rmb, "RMB", Expr::num(static_cast<unsigned>(between(1, 6)))), info.name);
    }
    // Data is placed only inside a VSECT, to see that it still goes to the code around it.
    if (!csect && chance(50)) {
        Statement s;
        s.kind = Statement::Kind::Fcb;
        s.mnemonic = "FCB";
        s.data.push_back({DataItem::Kind::Byte, Expr::num(static_cast<unsigned>(between(0, 255))), ""});
        add(s);
    }
    add(directive(Statement::Kind::Endsect, "ENDSECT"));
}

// A label, some instructions and a closing RTS. The label has a line of its own because the first
// instruction is chosen only afterwards.
void Generator::subroutine()
{
    int entry = defineCode("SUB");
    std::string name = labels_[static_cast<std::size_t>(entry)].name;
    add(Statement{}, name, chance(40));
    instructions();
    Statement rts;
    rts.kind = Statement::Kind::Inherent;
    rts.mnemonic = "RTS";
    rts.bytes = "\x39";
    add(rts);
}

void Generator::includeFile()
{
    // The include file: constants and a subroutine, named in one of the
    // ways INCLUDE finds a file.
    Statement s = directive(Statement::Kind::Include, "INCLUDE");
    // Three ways to find the file: by name beside the source, in angle brackets through -i, and
    // with $INC in the name. includeNames holds the path under which the checks must provide the
    // text.
    int how = below(3);
    if (how == 0) {
        s.mnemonic = chance(50) ? "INCLUDE" : "USE";
        s.includeOperand = chance(50) ? "inc.asm" : "\"inc.asm\"";
        p_.includeNames = {"inc.asm"};
    } else if (how == 1) {
        s.includeOperand = "<inc.asm>";
        // The directory is put in front of the name; while the separator
        // fault is open, it must end in one.
        p_.options.push_back(s_.avoids(KnownFault::IncludeWithoutSeparator) ? "-ilib/" : "-ilib");
        p_.includeNames = {"lib/inc.asm"};
    } else {
        s.includeOperand = "$INC/inc.asm";
        p_.options.push_back("-ilib");
        p_.includeNames = {"lib/inc.asm"};
    }
    p_.includeName = p_.includeNames.front();
    // The INCLUDE line belongs to the source, so it is added before including_ sends the lines
    // that follow into the include file.
    add(s);
    including_ = true;
    LabelInfo info;
    info.name = newName("INCK");
    info.kind = LabelInfo::Kind::Constant;
    info.value = static_cast<unsigned>(between(0, 99));
    info.line = static_cast<int>(p_.lines.size());
    labels_.push_back(info);
    add(directive(Statement::Kind::Equ, "EQU", Expr::num(info.value)), info.name);
    subroutine();
    including_ = false;
    // block() makes no second include file, as there is only one include text.
    included_ = true;
}

void Generator::block()
{
    // k is a percentage, so each limit gives the share of a kind: 30 for instructions, 12 for
    // branch edges and so on. When a condition beside the limit fails, the draw falls to the next
    // kind: k = 65 with three counters already made gives a data block.
    int k = below(100);
    if (k < 30)
        instructions();
    else if (k < 42)
        branchEdge();
    else if (k < 48)
        branchChain();
    else if (k < 58)
        conditional();
    else if (k < 62)
        ifp1Block();
    else if (k < 68 && counterCount_ < 3)
        counters();
    else if (k < 78)
        dataBlock();
    else if (k < 84)
        reservations();
    else if (k < 88 && !inSection_)
        sectionBlock();
    else if (k < 93)
        subroutine();
    else if (k < 95)
        listingOff();
    else if (k < 98 && p_.externals.size() < 3 && externalsWanted_)
        externals();
    else if (!included_)
        includeFile();
    else
        instructions();
}

void Generator::codeSegment(unsigned origin, int blocks)
{
    std::string label;
    // Origin 0 stands for "behind the code before". The label is defined before segment_ moves on,
    // because its address belongs to the segment that ends here.
    if (origin == 0 && chance(20)) {
        // A label on ORG takes the location before it: the end of the
        // segment before.
        int l = defineCode("ENDSEG");
        label = labels_[static_cast<std::size_t>(l)].name;
    }
    ++segment_;
    int line = add(directive(Statement::Kind::Org, "ORG", Expr::num(origin, true)), label);
    // The address is not known yet; run() works it out from the layout as the end of the code
    // before plus this gap. Code ending at $0523 with a gap of 10 gives ORG $052D.
    if (origin == 0) { // right after the code before it, with a gap
        floatingOrgs_.push_back(line);
        orgGaps_.push_back(static_cast<unsigned>(chance(30) ? 0 : between(1, 40)));
    }
    for (int i = 0; i < blocks; ++i)
        block();
}

void Generator::backwardSegment()
{
    // An ORG below the code before it: S-records with -q allow it.
    p_.backwardOrg = true;
    // The address lies between $1800 and $1840. run() starts the main code of such a program at
    // $2000 or above and the direct page ends below $0F00, so the segment fits between them.
    ++segment_;
    add(directive(Statement::Kind::Org, "ORG", Expr::num(0x1800 + 16 * static_cast<unsigned>(between(0, 4)), true)));
    instructions();
    dataBlock();
}

void Generator::topSegment()
{
    // Data that ends at the last address or just below it; once code past
    // $FFFF is reported, also data that runs past it.
    ++segment_;
    int size = between(4, 20);
    // Slack 0 puts the last byte at $FFFF: 16 bytes start at $FFF0. A negative slack of -2 starts
    // them at $FFF2, two bytes run past the top, and the program has to be rejected.
    int slack = chance(50) ? 0 : between(1, 4);
    if (!s_.avoids(KnownFault::WrapPastTop) && chance(30)) {
        slack = -between(1, 3);
        p_.mustBeRejected = true;
    }
    add(directive(Statement::Kind::Org, "ORG", Expr::num(static_cast<unsigned>(0x10000 - size - slack), true)));
    Statement s;
    s.kind = Statement::Kind::Fcb;
    s.mnemonic = "FCB";
    for (int i = 0; i < size; ++i)
        s.data.push_back({DataItem::Kind::Byte, Expr::num(static_cast<unsigned>(between(0, 255))), ""});
    // The label is not entered in labels_, so no operand refers to it.
    add(s, newName("TOP"));
}

void Generator::lateEquates()
{
    // Labels defined at the end: constants read further up (final from
    // pass 1 on), labels derived from code above them, and EQUs that name
    // a label further down (Late: final only in pass 2).
    int n = between(1, 4);
    for (int i = 0; i < n; ++i) {
        LabelInfo info;
        info.name = newName("FK");
        info.kind = LabelInfo::Kind::Constant;
        int range = below(3);
        if (range == 0)
            info.value = static_cast<unsigned>(between(0, 99));
        else if (range == 1) // in the direct page: '<' reaches it from above
            info.value = directPage_ * 256 + static_cast<unsigned>(between(0, 255));
        else
            info.value = static_cast<unsigned>(between(0, 0xFFFF));
        info.line = static_cast<int>(p_.lines.size());
        labels_.push_back(info);
        add(directive(Statement::Kind::Equ, "EQU", Expr::num(info.value, chance(50))), info.name, chance(30));
    }
    std::vector<const LabelInfo*> code;
    for (const LabelInfo& l : labels_)
        if (l.kind == LabelInfo::Kind::Code)
            code.push_back(&l);
    // With no code label there is nothing to derive from, and the Late label from constants()
    // keeps its value 0.
    if (code.empty())
        return;
    // An EQU chain: E1 EQU E2+k above the code that names it, E2 EQU
    // L-k further down, L a code label above E2.
    LabelInfo derived;
    derived.name = newName("E");
    derived.kind = LabelInfo::Kind::Derived;
    derived.line = static_cast<int>(p_.lines.size());
    // The name is copied out now, because the pointers in code go stale when labels_ grows a few
    // lines below.
    Expr base = Expr::ref(code[static_cast<std::size_t>(below(static_cast<int>(code.size())))]->name);
    add(directive(Statement::Kind::Equ, "EQU", Expr::sub(base, Expr::num(static_cast<unsigned>(between(0, 9))))),
        derived.name);
    labels_.push_back(derived);
    // Completes the chain: the Late label near the top names this derived one, which in turn names
    // code above it. Pass 1 reads the first before the second has a value, so labelFor() allows a
    // Late label only in fields of fixed size.
    if (lateLine_ >= 0) {
        Statement& late = statementOf(lateLine_);
        late.value = Expr::add(Expr::ref(derived.name), Expr::num(static_cast<unsigned>(between(0, 9))));
    }
}

// Constructs whose result depends on the pass, which the assembler must
// report as phase errors or assemble as they mean.  Written only once the
// phase error fault is mended; the program may then be rejected.
void Generator::phaseErrors()
{
    // Tells the checks to accept a rejection. If the program does assemble, its outputs are still
    // compared with the meaning.
    p_.mayBeRejected = true;
    std::vector<const LabelInfo*> code;
    for (const LabelInfo& l : labels_)
        if (l.kind == LabelInfo::Kind::Code)
            code.push_back(&l);
    switch (below(4)) {
    case 0: {
        // An EQU chain two deep, each naming a label further down, read
        // before the chain settles.
        std::string a = newName("CHA"), b = newName("CHB"), c = newName("CHC");
        add(directive(Statement::Kind::Equ, "EQU", Expr::ref(b)), a);
        Statement use;
        use.kind = Statement::Kind::Fdb;
        use.mnemonic = "FDB";
        use.data.push_back({DataItem::Kind::Word, Expr::ref(a), ""});
        add(use);
        add(directive(Statement::Kind::Equ, "EQU", Expr::add(Expr::ref(c), Expr::num(1))), b);
        // Without a code label the chain ends in "*", so that it still ends in an address.
        Expr end = code.empty() ? Expr::here()
                                : Expr::ref(code[static_cast<std::size_t>(below(static_cast<int>(code.size())))]->name);
        add(directive(Statement::Kind::Equ, "EQU", end), c);
        break;
    }
    case 1: {
        // A label that names a direct-page address further down: pass 1
        // reads it as an address of the code, pass 2 as the page's, and LDA
        // of it goes extended in one and direct in the other.
        std::string late = newName("LAT"), target = newName("TGT");
        add(directive(Statement::Kind::Equ, "EQU", Expr::ref(target)), late);
        Statement lda;
        lda.kind = Statement::Kind::Memory;
        lda.mnemonic = "LDA";
        lda.instruction = &ByteOps[0];
        lda.operand.form = Operand::Form::Address;
        lda.operand.value = Expr::ref(late);
        add(lda);
        // An extended LDA takes three bytes and a direct one two, so this label lands at different
        // addresses if the passes disagree.
        add(Statement{}, newName("AFTER"));
        add(directive(Statement::Kind::Equ, "EQU", Expr::num(directPage_ * 256 + 5, true)), target);
        break;
    }
    case 2: {
        // A block that pass 1 skips and pass 2 assembles: defined() of a
        // label further down, with a label in each branch.
        std::string fwd = newName("FWD");
        Statement s = directive(Statement::Kind::If, "IF");
        s.definedName = fwd;
        add(s);
        Statement nop;
        nop.kind = Statement::Kind::Inherent;
        nop.mnemonic = "NOP";
        nop.bytes = "\x12";
        add(nop, newName("THEN"));
        add(directive(Statement::Kind::Else, "ELSE"));
        // The two branches have different lengths, one byte for NOP and two for SWI2, so the
        // labels behind the block move if the passes choose differently.
        Statement two = nop;
        two.mnemonic = "SWI2";
        two.bytes = "\x10\x3F";
        add(two, newName("ELS"));
        add(directive(Statement::Kind::Endif, "ENDIF"));
        add(nop, fwd);
        break;
    }
    default: {
        // An IFP1 block with code: pass 1 lays the labels after it out
        // otherwise than pass 2.
        std::string fwd = newName("P1F");
        Statement ldx;
        ldx.kind = Statement::Kind::Memory;
        ldx.mnemonic = "LDX";
        ldx.instruction = &WordOps[0];
        ldx.operand.form = Operand::Form::Immediate;
        // The LDX comes before the block and shows which address of fwd was used: the one of pass
        // 1 is a byte higher because of the FCB that only pass 1 counts.
        ldx.operand.value = Expr::ref(fwd);
        add(ldx);
        add(directive(Statement::Kind::Ifp1, "IFP1"));
        Statement fcb;
        fcb.kind = Statement::Kind::Fcb;
        fcb.mnemonic = "FCB";
        fcb.data.push_back({DataItem::Kind::Byte, Expr::num(1), ""});
        add(fcb);
        add(directive(Statement::Kind::Endif, "ENDIF"));
        add(Statement{}, fwd);
        break;
    }
    }
}

// OPT -l leaves the lines out of the listing up to OPT l.
void Generator::listingOff()
{
    // The lines in between are still assembled and numbered, and their labels can be named from
    // anywhere. Only the listing leaves them out, which the model records for each line.
    Statement off = directive(Statement::Kind::Opt, "OPT");
    off.negate = true;
    add(off);
    instructions();
    add(directive(Statement::Kind::Opt, "OPT"));
}

// Statements that name labels defined nowhere: -a copies them into its text
// as they stand, the other formats report them.
void Generator::externals()
{
    std::string name = "EXT" + std::to_string(p_.externals.size() + 1);
    // Taking the name keeps newName() from ever defining it, which would make the label known
    // after all.
    names_.insert(name);
    p_.externals.insert(name);
    // Each statement is complete when it is added and needs no closure, since the name is fixed.
    // Sizes do not hang on the unknown value in the immediate, FDB and long branch forms.
    int n = between(1, 3);
    for (int i = 0; i < n; ++i) {
        Statement s;
        switch (below(5)) {
        case 0:
            s.kind = Statement::Kind::Memory;
            s.instruction = &any(WordOps);
            s.operand.form = chance(50) ? Operand::Form::Immediate : Operand::Form::Address;
            s.operand.value = Expr::add(Expr::ref(name), Expr::num(static_cast<unsigned>(between(0, 3))));
            break;
        case 1:
            s.kind = Statement::Kind::Memory;
            s.instruction = &any(StoreOps);
            s.operand.form = chance(50) ? Operand::Form::Indexed : Operand::Form::ExtendedIndirect;
            s.operand.value = Expr::ref(name);
            break;
        case 2: {
            s.kind = Statement::Kind::Fdb;
            s.mnemonic = "FDB";
            s.data.push_back({DataItem::Kind::Word, Expr::ref(name), ""});
            s.data.push_back({DataItem::Kind::Word, Expr::num(static_cast<unsigned>(between(0, 0xFFFF)), true), ""});
            break;
        }
        case 3: {
            s.kind = Statement::Kind::Branch;
            const BranchOp& op = any(BranchOps);
            s.opcode = op.opcode;
            s.longBranch = true;
            s.mnemonic = "L" + std::string(op.mnemonic);
            s.value = Expr::ref(name);
            break;
        }
        default:
            s.kind = Statement::Kind::Memory;
            s.instruction = &any(MemoryOps);
            s.operand.form = Operand::Form::Address;
            s.operand.value = Expr::ref(name);
            break;
        }
        // The cases that chose from an instruction table get their mnemonic here; FDB and the
        // branch have set their own and leave instruction empty.
        if (s.instruction)
            s.mnemonic = s.instruction->mnemonic;
        std::string label = chance(40) ? labels_[static_cast<std::size_t>(defineCode("XL"))].name : "";
        add(s, label, !label.empty() && chance(50));
    }
}

void Generator::trailer()
{
    Statement end = directive(Statement::Kind::End, "END");
    std::vector<const LabelInfo*> code;
    for (const LabelInfo& l : labels_)
        if (l.kind == LabelInfo::Kind::Code)
            code.push_back(&l);
    // END names an execution address only when there is a code label to give it. A label from a
    // conditional cannot be chosen, as it has been cut from labels_.
    end.hasValue = !code.empty() && chance(70);
    if (end.hasValue)
        end.value = Expr::ref(code[static_cast<std::size_t>(below(static_cast<int>(code.size())))]->name);
    add(end);
}

void Generator::fillOperands()
{
    // A closure may draw random numbers, so running them in another order would give a different
    // program.
    for (auto& fill : fills_)
        fill();
    // Emptied because a second run would add the items of the data blocks once more.
    fills_.clear();
}

// Mends what makes the layout invalid; false when something is wrong that
// the generator does not know how to mend.
bool Generator::repair(const std::vector<ModelProblem>& problems)
{
    for (const ModelProblem& problem : problems) {
        Statement& s = statementOf(problem.line);
        switch (problem.kind) {
        case ModelProblem::Kind::ByteRange: {
            auto cut = [](Expr& e) {
                // A label or expression is masked in the source, while a number is cut directly:
                // $1FF becomes $FF.
                if (e.op != Expr::Op::Number)
                    e = Expr::mask(e, 0xFF);
                else
                    e.number &= 0xFF;
            };
            if (s.kind == Statement::Kind::ImmediateMemory)
                cut(s.value);
            if (s.kind == Statement::Kind::Memory)
                cut(s.operand.value);
            for (DataItem& item : s.data)
                if (item.kind == DataItem::Kind::Byte)
                    cut(item.value);
            break;
        }
        case ModelProblem::Kind::DirectPage:
        case ModelProblem::Kind::Offset8:
            // Without the '<' the assembler picks the size from the value, which then fits.
            s.operand.force = 0;
            break;
        case ModelProblem::Kind::ShortBranch:
            // A short branch that does not reach is made long: BEQ becomes LBEQ. This cannot be
            // undone later, so the rounds in run() do not swing back and forth.
            s.longBranch = true;
            s.mnemonic = "L" + s.mnemonic;
            break;
        case ModelProblem::Kind::PastTop:
            // Data past the top is wanted when the program has to be rejected; otherwise there is
            // no way to mend it here.
            if (!p_.mustBeRejected)
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

Program Generator::run()
{
    // The seed is in the first line, so a saved source tells how to make it again.
    Line title;
    title.statement.kind = Statement::Kind::Comment;
    title.comment = " generated program, seed " + std::to_string(p_.seed);
    add(title);
    if (chance(15)) {
        // A label from the command line: SET, line 1, visible everywhere.
        LabelInfo info;
        info.name = newName("CMD");
        info.kind = LabelInfo::Kind::Constant;
        info.value = static_cast<unsigned>(between(0, 99));
        // Counts as above every line, so even RMB counts and conditions may use it.
        info.line = -1;
        labels_.push_back(info);
        // The model is given the name in capitals and cut to 21 characters, while the option
        // carries it as spelled.
        std::string name = info.name.substr(0, 21);
        for (char& c : name)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        p_.commandLineLabels.push_back({name, info.value});
        // "=1" may be left out, so -d with a bare name is tried as well when the value is 1.
        p_.options.push_back("-d" + info.name +
                             (info.value == 1 && chance(50) ? "" : "=" + std::to_string(info.value)));
    }
    // An ORG below the code before it needs -f -q, labels defined nowhere -a:
    // a program has one or the other.
    bool backward = chance(10);
    externalsWanted_ = !backward && chance(25);
    constants();
    // Code before the first ORG is not combined with page 0, whose own segment is placed at $0000
    // to $0010.
    bool codeFirst = chance(15) && !(hasPage_ && directPage_ == 0);
    if (codeFirst) {
        p_.codeBeforeOrg = true;
        instructions();
    }
    // Segment 0 is kept for code before the first ORG, even when there is none.
    ++segment_;
    if (hasPage_)
        directPageSegment();
    // The code starts behind the direct page, so that the two cannot overlap: page 3 gives $0400.
    // Up to 256 bytes are added in steps of 16.
    unsigned origin = backward ? 0x2000 : hasPage_ ? (directPage_ + 1) * 256 : 0x0400;
    codeSegment(origin + 16 * static_cast<unsigned>(between(0, 16)), between(6, 14));
    int more = between(0, 2);
    for (int i = 0; i < more; ++i) {
        std::string across;
        if (!s_.avoids(KnownFault::ShortenedOutOfReach) && chance(50)) {
            // A long branch to the start of the next segment, which -y
            // may shorten while the code before it shrinks away from a
            // target that does not move.
            Statement b;
            b.kind = Statement::Kind::Branch;
            const BranchOp& op = any(BranchOps);
            b.opcode = op.opcode;
            b.longBranch = true;
            b.mnemonic = "L" + std::string(op.mnemonic);
            across = newName("NEXT");
            b.value = Expr::ref(across);
            add(b);
        }
        // No blocks yet, so that the label below can stand directly behind the ORG. The blocks of
        // the segment follow further down.
        codeSegment(0, 0);
        if (!across.empty()) {
            // Replaces the gap just drawn by codeSegment() with one that puts the target near the
            // edge of the short reach from the branch in front of the ORG.
            orgGaps_.back() = static_cast<unsigned>(between(110, 126));
            LabelInfo info;
            info.name = across;
            info.kind = LabelInfo::Kind::Code;
            info.segment = segment_;
            info.line = static_cast<int>(p_.lines.size());
            labels_.push_back(info);
            add(Statement{}, across);
        }
        int blocks = between(3, 10);
        for (int k = 0; k < blocks; ++k)
            block();
    }
    if (!s_.avoids(KnownFault::PhaseError) && chance(30))
        phaseErrors(); // in the last code segment
    if (backward) {
        backwardSegment();
        // Only with gaps: a later ORG that moves forward fills with zeros,
        // and a filled object of 64K has no size the F-BASIC frame can hold.
        if (chance(40))
            topSegment();
    }
    // The order matters: these labels draw on all the code labels, END has to be the last line,
    // and the closures may name any label, so they run after the last one is defined.
    lateEquates();
    trailer();
    fillOperands();

    ModelOptions options;
    options.gaps = p_.backwardOrg;
    // Each round lays out the whole program and changes something or returns. The limit is there
    // in case repairs and moved ORGs keep bringing each other back.
    for (int round = 0; round < 40; ++round) {
        std::optional<Layout> layout = meaning(p_, options);
        if (!layout)
            fail("the sweeps of the program do not settle");
        bool moved = false;
        for (std::size_t i = 0; i < floatingOrgs_.size(); ++i) {
            int line = floatingOrgs_[i];
            // start is the location where the ORG line is met, which is the end of the code before
            // it. Moving one ORG shifts the segments behind it, so several floating ones may take
            // several rounds.
            unsigned wanted = (layout->lines[static_cast<std::size_t>(line)].start + orgGaps_[i]) & 0xFFFF;
            Statement& org = statementOf(line);
            if (org.value.number != wanted) {
                org.value = Expr::num(wanted, true);
                moved = true;
            }
        }
        // Problems are looked at only when all origins are in place, since a distance measured in
        // a layout that still moves could lead to a needless repair.
        if (moved)
            continue;
        bool pastTopOnly = std::all_of(layout->problems.begin(), layout->problems.end(),
                                       [](const ModelProblem& m) { return m.kind == ModelProblem::Kind::PastTop; });
        // pastTopOnly is also true for an empty list, but that case is accepted anyway. A program
        // that has to be rejected may keep its bytes past $FFFF and nothing else.
        if (layout->problems.empty() || (p_.mustBeRejected && pastTopOnly)) {
            // The text is made only now, because the ORG values and repairs of the rounds above
            // have to be in it.
            render(p_);
            return p_;
        }
        if (!repair(layout->problems)) {
            // The message prefers a problem of kind Other, which repair() cannot handle, over one
            // that merely happened to come first.
            auto bad = std::find_if(layout->problems.begin(), layout->problems.end(),
                                    [](const ModelProblem& m) { return m.kind == ModelProblem::Kind::Other; });
            fail("generated program: " + (bad != layout->problems.end() ? bad : layout->problems.begin())->text);
        }
    }
    fail("generated program: its problems do not go away");
}

} // namespace

// The same seed and settings give the same program with the same standard library; the
// distributions in <random> may turn the same numbers into other choices elsewhere. It throws
// GenerationError, with the program inside, when no valid layout is found.
Program generate(unsigned seed, const GeneratorSettings& settings)
{
    Generator g(seed, settings);
    return g.run();
}

} // namespace as6x09::test
