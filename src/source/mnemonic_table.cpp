// The mnemonic table.  Instruction rows carry the prefix page and the base
// opcode of their family's opcode row: for register instructions the
// immediate opcode (direct +10, indexed +20, extended +30), for stores the
// opcode their direct form (+10) is counted from, for memory instructions the
// direct opcode (indexed +60, extended +70).
#include "source/mnemonics.hpp"

#include "directives/directives.hpp"
#include "encoding/encoding.hpp"
#include "source/conditionals.hpp"
#include "source/includes.hpp"
#include "source/macros.hpp"

namespace as6x09 {
namespace {

// The kinds of row.
constexpr MnemonicEntry op(const char* mnemonic, std::uint8_t prefix, std::uint8_t opcode, Handler handler)
{
    // Only the name and the handler are set at construction. The other fields keep what the
    // entry's initialisation gives them, and each kind of row fills in just the ones its handler
    // or the statement code needs. These functions are constexpr and the rows pass them constants,
    // so the table is worked out by the compiler and is in place before any dynamic initialisation
    // runs. Whatever is added here must stay usable in a constant expression.
    MnemonicEntry e{mnemonic, handler};
    // The page is the byte put ahead of the opcode, 0x10 or 0x11, and 0x00 means that there is
    // none. It is often all that separates two instructions: CMPX, CMPY and CMPS share opcode 0x8C
    // and differ in their pages 0x00, 0x10 and 0x11. A long branch has the opcode of its short one
    // behind page 0x10, as BEQ 0x27 becomes LBEQ 0x10 0x27, except LBRA and LBSR, which have the
    // opcodes 0x16 and 0x17 on page 0x00.
    e.prefix = prefix;
    // This is a base whose meaning depends on the handler, so the two must be chosen together.
    // ADCA's 0x89 is its immediate form, and its others are 0x99, 0xA9 and 0xB9. STA's 0x87 is
    // only a starting point, since a store has no immediate form: its opcodes are 0x97, 0xA7 and
    // 0xB7. NEG's 0x00 is a real direct opcode, not a blank, and leads to 0x60 and 0x70. JSR and
    // BSR both hold 0x8D, but JSR counts from it as a store does and begins at 0x9D.
    e.opcode = opcode;
    return e;
}

// For instructions that exist on the 6309 alone. The D instructions such as ADCD are 6309
// instructions too, yet their rows use op: they have 6809 sequences to fall back on in 6809 mode,
// so they must not carry the mark set here. MULD has no such sequence and is marked.
constexpr MnemonicEntry op6309(const char* mnemonic, std::uint8_t prefix, std::uint8_t opcode, Handler handler)
{
    MnemonicEntry e = op(mnemonic, prefix, opcode, handler);
    // The assignment replaces the whole field instead of adding a bit. That loses nothing while op
    // sets no flags, but a flag that op came to set would be dropped here unless this line
    // combined the two.
    e.flags = Only6309;
    return e;
}

// Rows for instructions assembled as a fixed sequence of others, which is found by its place in
// the expansion table. Two names for one operation simply give the same place: ASLW and LSLW both
// have offset 0x1C and length 4, and ASLQ and LSLQ both have 0x2A and 6.
constexpr MnemonicEntry expansion(const char* mnemonic, std::uint8_t offset, std::uint8_t length)
{
    // One handler serves all of these rows, so the offset and the length are what tells one from
    // another. Page and opcode are left unset because the bytes come from the expansion table.
    MnemonicEntry e{mnemonic, handleExpansion};
    // The offsets must follow the layout of the expansion table, which is not the order of the
    // rows here. ASLW takes 0x1C to 0x1F, NEGW 0x20 to 0x23, ASRW 0x24 to 0x29 and ASLQ starts at
    // 0x2A. Making one sequence longer therefore moves the offset of each one stored after it. The
    // highest is NEGQ, 0x3E with length 10, which ends at 0x47, well within the eight bits of the
    // field.
    e.expansionOffset = offset;
    // The length is given explicitly because the distance to the next sequence does not always
    // tell it: TSTQ starts at 0x00 and has length 3, while the next one, CLRQ, starts at 0x04.
    e.expansionLength = length;
    e.flags = Only6309;
    return e;
}

// A 32-bit add or subtract on Q is made of two 16-bit instructions, one on W, the low half, and
// one on D, the high half, which takes in the carry. The opcodes are those of existing rows: ADDQ
// has 0x89 from ADCD and 0x8B from ADDW, SUBQ has 0x82 from SBCD and 0x80 from SUBW. Both
// parameters have the same type, so exchanging them compiles without complaint and pairs the
// halves wrongly.
constexpr MnemonicEntry quad(const char* mnemonic, std::uint8_t carryOpcode, std::uint8_t wordOpcode)
{
    // The page is not stored in the row, although all four of the instructions used have page 0x10
    // in their own rows.
    MnemonicEntry e{mnemonic, handleQuadAddSub};
    e.carryOpcode = carryOpcode;
    e.wordOpcode = wordOpcode;
    e.flags = Only6309;
    return e;
}

// The flags are bits and may be joined: RMB, ENDSECT and MEXIT pass both section bits, FCB and the
// other data directives only AllowedInVsect. A row that passes nothing, such as ORG or VSECT, gets
// 0 and so neither permission.
constexpr MnemonicEntry directive(const char* mnemonic, Handler handler, std::uint8_t flags = 0)
{
    MnemonicEntry e{mnemonic, handler};
    e.flags = flags;
    return e;
}

// Chosen when the third argument is a LabelUse, as for EQU and SET. It has no default for that
// argument, and must not get one: a call with two arguments, such as the one for MOD, would then
// fit both overloads equally and no longer compile.
constexpr MnemonicEntry directive(const char* mnemonic, Handler handler, LabelUse labelUse)
{
    MnemonicEntry e{mnemonic, handler};
    // The flags are not set here, so this form cannot express a row that needs both a label use
    // and a flag. MACRO needs both and has a function of its own.
    e.labelUse = labelUse;
    return e;
}

// Several spellings may share a kind, and the kind alone decides what the keyword does. IFN is the
// one to watch: it goes with IFEQ as IfZero, not with IFNE, which is IfNonZero like plain IF. ENDC
// closes a block just as ENDIF does.
constexpr MnemonicEntry keyword(const char* mnemonic, ConditionalKind kind)
{
    // There is no handler to call, so the statement code has to recognise the row by its
    // conditional kind before it would use the pointer.
    MnemonicEntry e{mnemonic, nullptr};
    e.conditional = kind;
    return e;
}

// MACRO opens a definition also on a skipped line, so that the body of a
// skipped one is not read as statements; its label names the macro.
constexpr MnemonicEntry macroKeyword(const char* mnemonic)
{
    // The handler is null here as well, but no conditional kind is set, so a null handler alone
    // does not identify a conditional keyword.
    MnemonicEntry e{mnemonic, nullptr};
    e.labelUse = LabelUse::Name;
    // This bit is what marks the row as MACRO, and beginMacroDefinition does the work in place of
    // a handler. ENDM and MEXIT need no such mark: they are plain directives with handlers.
    e.flags = OpensMacro;
    return e;
}

} // namespace

// clang-format off
const MnemonicEntry MnemonicTable[MnemonicCount + 1] = {
    // ---- 6809 instructions --------------------------------------------------
    //  mnemonic  page  opcode handler
    op("ABX",        0x00, 0x3A, handleInherent),
    op("ADCA",       0x00, 0x89, handleByteRegisterOp),
    op("ADCB",       0x00, 0xC9, handleByteRegisterOp),
    op("ADDA",       0x00, 0x8B, handleByteRegisterOp),
    op("ADDB",       0x00, 0xCB, handleByteRegisterOp),
    op("ADDD",       0x00, 0xC3, handleWordRegisterOp),
    op("ANDA",       0x00, 0x84, handleByteRegisterOp),
    op("ANDB",       0x00, 0xC4, handleByteRegisterOp),
    op("ANDC",       0x00, 0x1C, handleImmediateOnly),
    op("ANDCC",      0x00, 0x1C, handleImmediateOnly),
    op("ASL",        0x00, 0x08, handleMemoryOp),
    op("ASLA",       0x00, 0x48, handleInherent),
    op("ASLB",       0x00, 0x58, handleInherent),
    op("ASR",        0x00, 0x07, handleMemoryOp),
    op("ASRA",       0x00, 0x47, handleInherent),
    op("ASRB",       0x00, 0x57, handleInherent),
    op("BCC",        0x00, 0x24, handleShortBranch),
    op("BCS",        0x00, 0x25, handleShortBranch),
    op("BEQ",        0x00, 0x27, handleShortBranch),
    op("BGE",        0x00, 0x2C, handleShortBranch),
    op("BGT",        0x00, 0x2E, handleShortBranch),
    op("BHI",        0x00, 0x22, handleShortBranch),
    op("BHS",        0x00, 0x24, handleShortBranch),
    op("BLE",        0x00, 0x2F, handleShortBranch),
    op("BLO",        0x00, 0x25, handleShortBranch),
    op("BLS",        0x00, 0x23, handleShortBranch),
    op("BLT",        0x00, 0x2D, handleShortBranch),
    op("BMI",        0x00, 0x2B, handleShortBranch),
    op("BNE",        0x00, 0x26, handleShortBranch),
    op("BPL",        0x00, 0x2A, handleShortBranch),
    op("BRA",        0x00, 0x20, handleShortBranch),
    op("BRN",        0x00, 0x21, handleShortBranch),
    op("BSR",        0x00, 0x8D, handleShortBranch),
    op("BVC",        0x00, 0x28, handleShortBranch),
    op("BVS",        0x00, 0x29, handleShortBranch),
    op("BITA",       0x00, 0x85, handleByteRegisterOp),
    op("BITB",       0x00, 0xC5, handleByteRegisterOp),
    op("CLR",        0x00, 0x0F, handleMemoryOp),
    op("CLRA",       0x00, 0x4F, handleInherent),
    op("CLRB",       0x00, 0x5F, handleInherent),
    op("CMPA",       0x00, 0x81, handleByteRegisterOp),
    op("CMPB",       0x00, 0xC1, handleByteRegisterOp),
    op("CMPD",       0x10, 0x83, handleWordRegisterOp),
    op("CMPS",       0x11, 0x8C, handleWordRegisterOp),
    op("CMPU",       0x11, 0x83, handleWordRegisterOp),
    op("CMPX",       0x00, 0x8C, handleWordRegisterOp),
    op("CMPY",       0x10, 0x8C, handleWordRegisterOp),
    op("COM",        0x00, 0x03, handleMemoryOp),
    op("COMA",       0x00, 0x43, handleInherent),
    op("COMB",       0x00, 0x53, handleInherent),
    op("CWAI",       0x00, 0x3C, handleImmediateOnly),
    op("DAA",        0x00, 0x19, handleInherent),
    op("DEC",        0x00, 0x0A, handleMemoryOp),
    op("DECA",       0x00, 0x4A, handleInherent),
    op("DECB",       0x00, 0x5A, handleInherent),
    op("EORA",       0x00, 0x88, handleByteRegisterOp),
    op("EORB",       0x00, 0xC8, handleByteRegisterOp),
    op("EXG",        0x00, 0x1E, handleRegisterPair),
    op("INC",        0x00, 0x0C, handleMemoryOp),
    op("INCA",       0x00, 0x4C, handleInherent),
    op("INCB",       0x00, 0x5C, handleInherent),
    op("JMP",        0x00, 0x0E, handleMemoryOp),
    op("JSR",        0x00, 0x8D, handleStoreOp),
    op("LBCC",       0x10, 0x24, handleLongBranch),
    op("LBCS",       0x10, 0x25, handleLongBranch),
    op("LBEQ",       0x10, 0x27, handleLongBranch),
    op("LBGE",       0x10, 0x2C, handleLongBranch),
    op("LBGT",       0x10, 0x2E, handleLongBranch),
    op("LBHI",       0x10, 0x22, handleLongBranch),
    op("LBHS",       0x10, 0x24, handleLongBranch),
    op("LBLE",       0x10, 0x2F, handleLongBranch),
    op("LBLO",       0x10, 0x25, handleLongBranch),
    op("LBLS",       0x10, 0x23, handleLongBranch),
    op("LBLT",       0x10, 0x2D, handleLongBranch),
    op("LBMI",       0x10, 0x2B, handleLongBranch),
    op("LBNE",       0x10, 0x26, handleLongBranch),
    op("LBPL",       0x10, 0x2A, handleLongBranch),
    op("LBRA",       0x00, 0x16, handleLongBranch),
    op("LBRN",       0x10, 0x21, handleLongBranch),
    op("LBSR",       0x00, 0x17, handleLongBranch),
    op("LBVC",       0x10, 0x28, handleLongBranch),
    op("LBVS",       0x10, 0x29, handleLongBranch),
    op("LDA",        0x00, 0x86, handleByteRegisterOp),
    op("LDB",        0x00, 0xC6, handleByteRegisterOp),
    op("LDD",        0x00, 0xCC, handleWordRegisterOp),
    op("LDS",        0x10, 0xCE, handleWordRegisterOp),
    op("LDU",        0x00, 0xCE, handleWordRegisterOp),
    op("LDX",        0x00, 0x8E, handleWordRegisterOp),
    op("LDY",        0x10, 0x8E, handleWordRegisterOp),
    op("LEAS",       0x00, 0x32, handleLoadEffective),
    op("LEAU",       0x00, 0x33, handleLoadEffective),
    op("LEAX",       0x00, 0x30, handleLoadEffective),
    op("LEAY",       0x00, 0x31, handleLoadEffective),
    op("LSL",        0x00, 0x08, handleMemoryOp),
    op("LSLA",       0x00, 0x48, handleInherent),
    op("LSLB",       0x00, 0x58, handleInherent),
    op("LSR",        0x00, 0x04, handleMemoryOp),
    op("LSRA",       0x00, 0x44, handleInherent),
    op("LSRB",       0x00, 0x54, handleInherent),
    op("MUL",        0x00, 0x3D, handleInherent),
    op("NEG",        0x00, 0x00, handleMemoryOp),
    op("NEGA",       0x00, 0x40, handleInherent),
    op("NEGB",       0x00, 0x50, handleInherent),
    op("NOP",        0x00, 0x12, handleInherent),
    op("ORA",        0x00, 0x8A, handleByteRegisterOp),
    op("ORB",        0x00, 0xCA, handleByteRegisterOp),
    op("ORCC",       0x00, 0x1A, handleImmediateOnly),
    op("PSHS",       0x00, 0x34, handlePshs),
    op("PSHU",       0x00, 0x36, handlePshu),
    op("PULS",       0x00, 0x35, handlePuls),
    op("PULU",       0x00, 0x37, handlePulu),
    op("ROL",        0x00, 0x09, handleMemoryOp),
    op("ROLA",       0x00, 0x49, handleInherent),
    op("ROLB",       0x00, 0x59, handleInherent),
    op("ROR",        0x00, 0x06, handleMemoryOp),
    op("RORA",       0x00, 0x46, handleInherent),
    op("RORB",       0x00, 0x56, handleInherent),
    op("RTI",        0x00, 0x3B, handleInherent),
    op("RTS",        0x00, 0x39, handleInherent),
    op("SBCA",       0x00, 0x82, handleByteRegisterOp),
    op("SBCB",       0x00, 0xC2, handleByteRegisterOp),
    op("SEX",        0x00, 0x1D, handleInherent),
    op("STA",        0x00, 0x87, handleStoreOp),
    op("STB",        0x00, 0xC7, handleStoreOp),
    op("STD",        0x00, 0xCD, handleStoreOp),
    op("STS",        0x10, 0xCF, handleStoreOp),
    op("STU",        0x00, 0xCF, handleStoreOp),
    op("STX",        0x00, 0x8F, handleStoreOp),
    op("STY",        0x10, 0x8F, handleStoreOp),
    op("SUBA",       0x00, 0x80, handleByteRegisterOp),
    op("SUBB",       0x00, 0xC0, handleByteRegisterOp),
    op("SUBD",       0x00, 0x83, handleWordRegisterOp),
    op("SWI",        0x00, 0x3F, handleInherent),
    op("SWI2",       0x10, 0x3F, handleInherent),
    op("SWI3",       0x11, 0x3F, handleInherent),
    op("SYNC",       0x00, 0x13, handleInherent),
    op("TFR",        0x00, 0x1F, handleRegisterPair),
    op("TST",        0x00, 0x0D, handleMemoryOp),
    op("TSTA",       0x00, 0x4D, handleInherent),
    op("TSTB",       0x00, 0x5D, handleInherent),

    // ---- 6309 register-D instructions, 6809 sequences in 6809 mode ----------
    op("ADCD",       0x10, 0x89, handleDMemoryOp),
    op("ANDD",       0x10, 0x84, handleDMemoryOp),
    op("EORD",       0x10, 0x88, handleDMemoryOp),
    op("ORD",        0x10, 0x8A, handleDMemoryOp),
    op("SBCD",       0x10, 0x82, handleDMemoryOp),
    op("ASLD",       0x10, 0x48, handleDRegisterOp),
    op("ASRD",       0x10, 0x47, handleDRegisterOp),
    op("CLRD",       0x10, 0x4F, handleDRegisterOp),
    op("COMD",       0x10, 0x43, handleDRegisterOp),
    op("DECD",       0x10, 0x4A, handleDRegisterOp),
    op("INCD",       0x10, 0x4C, handleDRegisterOp),
    op("LSLD",       0x10, 0x48, handleDRegisterOp),
    op("LSRD",       0x10, 0x44, handleDRegisterOp),
    op("NEGD",       0x10, 0x40, handleDRegisterOp),
    op("ROLD",       0x10, 0x49, handleDRegisterOp),
    op("RORD",       0x10, 0x46, handleDRegisterOp),
    op("TSTD",       0x10, 0x4D, handleDRegisterOp),

    // ---- 6309-only instructions ---------------------------------------------
    op6309("MULD",   0x11, 0x8F, handleWordRegisterOp),
    op6309("BITD",   0x10, 0x85, handleWordRegisterOp),
    op6309("DIVD",   0x11, 0x8D, handleByteRegisterOp),
    op6309("ADDW",   0x10, 0x8B, handleWordRegisterOp),
    op6309("CMPW",   0x10, 0x81, handleWordRegisterOp),
    op6309("LDW",    0x10, 0x86, handleWordRegisterOp),
    op6309("SUBW",   0x10, 0x80, handleWordRegisterOp),
    op6309("STW",    0x10, 0x87, handleStoreOp),
    op6309("CLRW",   0x10, 0x5F, handleInherent),
    op6309("COMW",   0x10, 0x53, handleInherent),
    op6309("DECW",   0x10, 0x5A, handleInherent),
    op6309("INCW",   0x10, 0x5C, handleInherent),
    op6309("LSRW",   0x10, 0x54, handleInherent),
    op6309("PSHSW",  0x10, 0x38, handleInherent),
    op6309("PSHUW",  0x10, 0x3A, handleInherent),
    op6309("PULSW",  0x10, 0x39, handleInherent),
    op6309("PULUW",  0x10, 0x3B, handleInherent),
    op6309("ROLW",   0x10, 0x59, handleInherent),
    op6309("RORW",   0x10, 0x56, handleInherent),
    op6309("SEXW",   0x00, 0x14, handleInherent),
    op6309("TSTW",   0x10, 0x5D, handleInherent),
    //  Q and W pseudo-instructions: offset into the expansion table, length
    expansion("ASLW",   0x1C, 4),
    expansion("ASRW",   0x24, 6),
    expansion("LSLW",   0x1C, 4),
    expansion("NEGW",   0x20, 4),
    op6309("ADCR",   0x10, 0x31, handleRegisterPair),
    op6309("ADDR",   0x10, 0x30, handleRegisterPair),
    op6309("ANDR",   0x10, 0x34, handleRegisterPair),
    op6309("CMPR",   0x10, 0x37, handleRegisterPair),
    op6309("EORR",   0x10, 0x36, handleRegisterPair),
    op6309("ORR",    0x10, 0x35, handleRegisterPair),
    op6309("SBCR",   0x10, 0x33, handleRegisterPair),
    op6309("SUBR",   0x10, 0x32, handleRegisterPair),
    op6309("TFM",    0x11, 0x38, handleTfm),
    op6309("AIM",    0x00, 0x02, handleImmediateMemoryOp),
    op6309("BIM",    0x00, 0x0B, handleImmediateMemoryOp),
    op6309("TIM",    0x00, 0x0B, handleImmediateMemoryOp),
    op6309("EIM",    0x00, 0x05, handleImmediateMemoryOp),
    op6309("OIM",    0x00, 0x01, handleImmediateMemoryOp),
    op6309("ADDE",   0x11, 0x8B, handleByteRegisterOp),
    op6309("CLRE",   0x11, 0x4F, handleInherent),
    op6309("CMPE",   0x11, 0x81, handleByteRegisterOp),
    op6309("COME",   0x11, 0x43, handleInherent),
    op6309("DECE",   0x11, 0x4A, handleInherent),
    op6309("INCE",   0x11, 0x4C, handleInherent),
    op6309("LDE",    0x11, 0x86, handleByteRegisterOp),
    op6309("STE",    0x11, 0x87, handleStoreOp),
    op6309("SUBE",   0x11, 0x80, handleByteRegisterOp),
    op6309("TSTE",   0x11, 0x4D, handleInherent),
    op6309("ADDF",   0x11, 0xCB, handleByteRegisterOp),
    op6309("CLRF",   0x11, 0x5F, handleInherent),
    op6309("CMPF",   0x11, 0xC1, handleByteRegisterOp),
    op6309("COMF",   0x11, 0x53, handleInherent),
    op6309("DECF",   0x11, 0x5A, handleInherent),
    op6309("INCF",   0x11, 0x5C, handleInherent),
    op6309("LDF",    0x11, 0xC6, handleByteRegisterOp),
    op6309("STF",    0x11, 0xC7, handleStoreOp),
    op6309("SUBF",   0x11, 0xC0, handleByteRegisterOp),
    op6309("TSTF",   0x11, 0x5D, handleInherent),
    op6309("DIVQ",   0x11, 0x8E, handleWordRegisterOp),
    op6309("LDQ",    0x10, 0xCC, handleLdq),
    op6309("STQ",    0x10, 0xCD, handleStoreOp),
    expansion("ASLQ",   0x2A, 6),
    expansion("ASRQ",   0x10, 4),
    expansion("CLRQ",   0x04, 4),
    expansion("COMQ",   0x08, 4),
    expansion("DECQ",   0x36, 8),
    expansion("INCQ",   0x30, 6),
    expansion("LSLQ",   0x2A, 6),
    expansion("LSRQ",   0x0C, 4),
    expansion("NEGQ",   0x3E, 10),
    expansion("ROLQ",   0x18, 4),
    expansion("RORQ",   0x14, 4),
    expansion("TSTQ",   0x00, 3),
    //  ADDQ, SUBQ: the D instruction with carry, the W instruction
    quad("ADDQ",        0x89, 0x8B),
    quad("SUBQ",        0x82, 0x80),
    op6309("BITMD",  0x11, 0x3C, handleImmediateOnly),
    op6309("LDMD",   0x11, 0x3D, handleImmediateOnly),
    op6309("BAND",   0x11, 0x30, handleBitTransfer),
    op6309("BIAND",  0x11, 0x31, handleBitTransfer),
    op6309("BOR",    0x11, 0x32, handleBitTransfer),
    op6309("BIOR",   0x11, 0x33, handleBitTransfer),
    op6309("BEOR",   0x11, 0x34, handleBitTransfer),
    op6309("BIEOR",  0x11, 0x35, handleBitTransfer),
    op6309("LDBT",   0x11, 0x36, handleBitTransfer),
    op6309("STBT",   0x11, 0x37, handleBitTransfer),

    // ---- directives -----------------------------------------------------------
    op("OS9",        0x10, 0x3F, handleOs9),
    directive("MOD", handleMod),
    directive("EMOD", handleEmod),
    directive("FCB", handleFcb, AllowedInVsect),
    directive("FCC", handleFcc, AllowedInVsect),
    directive("FCS", handleFcs, AllowedInVsect),
    directive("FCN", handleFcn, AllowedInVsect),
    directive("FDB", handleFdb, AllowedInVsect),
    directive("RZB", handleRzb, AllowedInVsect),
    directive("FILL", handleFill, AllowedInVsect),
    directive("RMB", handleRmb, AllowedInCsect | AllowedInVsect),
    directive("EQU", handleEqu, LabelUse::Equate),
    directive("SET", handleSet, LabelUse::Set),
    directive("CSECT", handleCsect),
    directive("ENDSECT", handleEndsect, AllowedInCsect | AllowedInVsect),
    directive("SETDP", handleSetdp),
    directive("ORG", handleOrg),
    directive("END", handleEnd),
    directive("LIB", handleInclude),
    directive("USE", handleInclude),
    directive("INCLUDE", handleInclude),
    directive(".INCLUDE", handleInclude),
    directive("INCLUDEBIN", handleIncludeBinary, AllowedInVsect),
    directive("INCBIN", handleIncludeBinary, AllowedInVsect),
    //  conditional keywords: no handler
    keyword("IF",       ConditionalKind::IfNonZero),
    keyword("IFNE",     ConditionalKind::IfNonZero),
    keyword("IFN",      ConditionalKind::IfZero),
    keyword("IFEQ",     ConditionalKind::IfZero),
    keyword("IFGE",     ConditionalKind::IfGe),
    keyword("IFGT",     ConditionalKind::IfGt),
    keyword("IFLE",     ConditionalKind::IfLe),
    keyword("IFLT",     ConditionalKind::IfLt),
    keyword("IFDEF",    ConditionalKind::IfDefined),
    keyword("IFNDEF",   ConditionalKind::IfNotDefined),
    keyword("IFP1",     ConditionalKind::IfP1),
    keyword("ELSE",     ConditionalKind::Else),
    keyword("ELSIF",    ConditionalKind::Elsif),
    keyword("ENDIF",    ConditionalKind::Endif),
    keyword("ENDC",     ConditionalKind::Endif),
    keyword(".IF",      ConditionalKind::IfNonZero),
    keyword(".ELSE",    ConditionalKind::Else),
    keyword(".ELSIF",   ConditionalKind::Elsif),
    keyword(".ENDIF",   ConditionalKind::Endif),
    directive("OPT", handleOpt),
    directive("VSECT", handleVsect),
    directive("PSECT", handlePsect),
    directive("SPC", handleIgnored),
    directive("NAM", handleIgnored),
    directive("TTL", handleIgnored),
    directive("FAIL", handleIgnored),
    directive("PAG", handleIgnored),
    //  macros
    macroKeyword("MACRO"),
    directive("ENDM", handleEndm),
    directive("MEXIT", handleMexit, AllowedInCsect | AllowedInVsect),

    {"", nullptr},
};
// clang-format on

} // namespace as6x09
