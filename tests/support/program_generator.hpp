// A generator of valid assembler programs, for checking the outputs of many
// programs against each other and against their meaning (program_model.hpp).
//
// A program is a list of source lines, each with its statement in a form the
// model can assemble on its own: operands are expression trees, and every
// instruction carries its opcodes.  The generator keeps to programs whose
// meaning does not depend on the pass: a label referred to before its
// definition has its final value from pass 1 on (an address, a constant, an
// EQU of labels above it), a label that only pass 2 knows (an EQU naming one
// further down) is read only after its definition and never where its value
// decides a size, conditions and counts are constants, and IFP1 blocks hold
// nothing with a size or a label.  Once the phase-error fault is mended, it
// also writes constructs that break these rules (Program::mayBeRejected).
#pragma once

#include "support/known_faults.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace as6x09::test {

// An operand expression: numbers, labels and '*' joined by + - & >> and,
// in constant operands, * | ^ << == < as well.
struct Expr {
    enum class Op { Number, Label, Here, Add, Sub, And, ShiftRight, Multiply, Or, Xor, ShiftLeft, Equal, Less };
    Op op = Op::Number;
    unsigned number = 0; // Number: the value; ShiftRight: the count
    bool hex = false;    // Number: written as $hex
    std::string label;   // Label: the name as written
    std::vector<Expr> args;

    static Expr num(unsigned v, bool hex = false);
    static Expr ref(const std::string& name);
    static Expr here();
    static Expr add(Expr a, Expr b);
    static Expr sub(Expr a, Expr b);
    static Expr mask(Expr a, unsigned m);
    static Expr shift(Expr a, unsigned count);
    static Expr binary(Op op, Expr a, Expr b);

    std::string text() const;
    void labels(std::vector<std::string>& out) const; // every label named, in order
};

// The opcodes of an instruction by addressing mode, after its prefix byte;
// -1 marks a mode it does not accept.
struct Instruction {
    const char* mnemonic;
    unsigned prefix; // 0, 0x10 or 0x11
    int immediate, direct, indexed, extended;
    int immediateSize; // bytes of an immediate operand: 1, 2, or 4 for LDQ
};

enum class Register { X, Y, U, S, W, PC, PCR };

struct Operand {
    enum class Form {
        Immediate,        // #value
        Address,          // value, <value or >value
        Indexed,          // value,R (with < or >), [value,R]
        NoOffset,         // ,R  ,R+  ,R++  ,-R  ,--R  and [,R] [,R++] [,--R]
        Accumulator,      // A,R ... W,R
        Relative,         // value,PCR
        ExtendedIndirect, // [value]
    };
    Form form = Form::Immediate;
    Expr value;
    char force = 0; // '<', '>' or 0
    bool indirect = false;
    Register reg = Register::X;
    int autoMode = 0; // NoOffset: 0 ,R  1 ,R+  2 ,R++  3 ,-R  4 ,--R
    char accumulator = 'A';
    Expr high;         // LDQ #high,low
    bool pair = false; // LDQ immediate written as two words

    std::string text(bool lowerCase = false) const;
};

struct DataItem {
    enum class Kind { Byte, Word, String, Hex };
    Kind kind = Kind::Byte;
    Expr value;
    std::string text; // String: the characters; Hex: the bytes
};

struct Statement {
    enum class Kind {
        Empty,           // a label alone, or nothing
        Comment,         // '*' in column 0
        Inherent,        // bytes without operand
        Memory,          // an instruction with an operand
        ImmediateMemory, // AIM #byte,operand
        Branch,          // short or long relative branch
        Fcb,
        Fdb,
        Fcc,
        Fcs,
        Rmb,
        Rzb,
        Equ,
        Set,
        Org,
        Setdp,
        End,
        If, // IF value, IFN value, IF defined(name), IFN defined(name)
        Ifp1,
        Else,
        Elsif, // ELSIF value
        Endif,
        Vsect,
        Csect,
        Endsect,
        Include,
        Opt,     // OPT l, or OPT -l with `negate`
        Ignored, // NAM, TTL, SPC, PAG
    };
    Kind kind = Kind::Empty;
    std::string mnemonic; // as written
    const Instruction* instruction = nullptr;
    std::string bytes;     // Inherent: the opcode bytes, and a register postbyte
    std::string registers; // Inherent: a register operand as written (TFR X,Y)
    Operand operand;       // Memory, ImmediateMemory (with `value` the immediate)
    Expr value;            // the operand of branches and directives, the AIM immediate
    bool hasValue = true;  // END, CSECT: an operand is given
    unsigned opcode = 0;   // Branch: the short opcode, or the long one's last byte
    bool longBranch = false;
    bool forceLong = false;     // Branch: '>' before the target
    std::vector<DataItem> data; // FCB, FDB, FCC
    bool negate = false;        // If: IFN; Opt: OPT -l
    std::string definedName;    // If: the operand is defined(name)
    std::string includeOperand; // Include: as written
};

struct Line {
    std::string label;  // as written
    bool colon = false; // the label is global
    Statement statement;
    std::string comment;    // after the operand
    bool included = false;  // a line of the include file
    bool passOne = false;   // a line of the file an IFP1 block includes: pass 1 alone reads it
    bool lowerCase = false; // mnemonic and register names written in lower case
    bool tabs = false;      // fields separated by tabs
    std::string text;       // the whole line as written, without its line end
};

inline constexpr const char* PassOneName = "p1.asm";

struct Program {
    unsigned seed = 0;
    std::vector<Line> lines;               // every line read, in order: the include file's lines after its INCLUDE
    std::string source;                    // test.asm
    std::string includeName;               // the include file's name in the memory host, "" without one
    std::vector<std::string> includeNames; // the names it may be opened under
    std::string includeText;
    std::string passOneText;          // PassOneName, which an IFP1 block includes
    std::vector<std::string> options; // options the program needs in every run (-i, -d)
    // Labels defined with -d: the name as the table prints it, and the value.
    std::vector<std::pair<std::string, unsigned>> commandLineLabels;
    // Names referred to and defined nowhere: only -a assembles the program,
    // copying their statements as text.
    std::set<std::string> externals;
    bool backwardOrg = false; // an ORG below the code before it: only -f -q assembles it
    bool codeBeforeOrg = false;
    bool heldZeros = false; // an RMB outside sections, which -k -r holds back
    // Constructs whose meaning depends on the pass: once the assembler
    // reports such phase errors, a run may exit 1; one that exits 0 must
    // give the program's meaning all the same.
    bool mayBeRejected = false;
    // Code that runs past $FFFF: every run must report it.
    bool mustBeRejected = false;
};

struct GeneratorSettings {
    // Constructs that show these faults are left out (see known_faults.hpp).
    std::set<KnownFault> avoid{std::begin(OpenFaults), std::end(OpenFaults)};
    bool avoids(KnownFault f) const { return avoid.count(f) != 0; }
};

// What the generator throws when it cannot make a valid program of a seed,
// with the program as far as it got.
struct GenerationError : std::runtime_error {
    GenerationError(const std::string& what, Program p) : std::runtime_error(what), program(std::move(p)) {}
    Program program;
};

// The program of a seed; the same seed and settings give the same program.
Program generate(unsigned seed, const GeneratorSettings& settings = {});

// Builds the line texts and the files from the lines' statements.
void render(Program& program);

} // namespace as6x09::test
