// The mnemonic table, its hash index and the reading of the mnemonic field.
#pragma once

#include "driver/passes.hpp"
#include "source/conditionals.hpp"

#include <cstdint>

namespace as6x09 {

struct Assembler;
using Handler = void (*)(Assembler&);

// What a statement makes of the label in its first column.
enum class LabelUse : std::uint8_t {
    Address, // the statement's address, which the handler may replace (RMB in a section)
    Equate,  // EQU: the operand's value, read with the label as it stood before the statement
    Set,     // SET: as Equate, and the label may be set again
    Name,    // MACRO: the label names the macro and is not defined
};

// What the statement loop reads of a row besides its handler.
enum RowFlag : std::uint8_t {
    Only6309 = 1,       // the instruction exists only on the 6309 (reported in 6809 mode)
    AllowedInCsect = 2, // may stand between CSECT and ENDSECT
    AllowedInVsect = 4, // may stand between VSECT and ENDSECT
    OpensMacro = 8,     // MACRO: with no handler, as the conditional keywords, run on every line
};

// One row of the mnemonic table.  Each kind of row has fields of its own;
// those of the other kinds are 0.
struct MnemonicEntry {
    const char* mnemonic; // upper case, at most MaxMnemonicLength characters; "" closes the table
    Handler handler;      // none for the conditional keywords
    // Instructions (and OS9): the prefix page (0x10, 0x11, or 0 for none)
    // and the base opcode of the family's opcode row.
    std::uint8_t prefix = 0;
    std::uint8_t opcode = 0;
    // The Q and W pseudo-instructions: their bytes in the expansion table.
    std::uint8_t expansionOffset = 0;
    std::uint8_t expansionLength = 0;
    // ADDQ and SUBQ: the base opcodes of their D instruction with carry and
    // of their W instruction.
    std::uint8_t carryOpcode = 0;
    std::uint8_t wordOpcode = 0;
    // The conditional keywords: which one.
    ConditionalKind conditional = ConditionalKind::None;
    LabelUse labelUse = LabelUse::Address;
    std::uint8_t flags = 0; // RowFlag bits
};

constexpr int MnemonicCount = 297;
// The longest mnemonic: INCLUDEBIN.  All the others have at most 8
// characters, which are compared as one word.
constexpr int MaxMnemonicLength = 10;
extern const MnemonicEntry MnemonicTable[MnemonicCount + 1];

struct MnemonicIndex {
    std::int16_t buckets[256];                   // head row of each chain, -1 when empty
    std::int16_t hashNext[MnemonicCount + 1];    // next row of the same chain, -1 at the end
    std::uint64_t keys[MnemonicCount + 1];       // each row's name packed into 8 bytes, for comparing
    const MnemonicEntry* currentEntry = nullptr; // the statement being dispatched
    const MnemonicEntry* foundEntry = nullptr;   // the row the current line named, if any
    char mnemonicField[MaxMnemonicLength + 1] = {};
    // The rows found last, by their fields' bytes as written (up to seven,
    // packed as mnemonicKey packs a name): a statement's mnemonic is as a
    // rule one seen shortly before, and this finds it without upper-casing,
    // the hash and the chain walk.  Spelling 0 is no field.
    struct Recent {
        std::uint64_t spelling = 0;
        const MnemonicEntry* entry = nullptr;
    };
    static constexpr int RecentBits = 9;
    Recent recent[1 << RecentBits];
};

unsigned mnemonicHash(const char* name);
// A name of at most 8 characters as one integer (its bytes, zero-padded);
// a longer one as a key that no field of 8 characters has.
std::uint64_t mnemonicKey(const char* name);
void buildMnemonicIndex(Assembler& as);
// The row of an upper-case name, or nullptr.
const MnemonicEntry* findMnemonic(const MnemonicIndex& index, const char* name);
StatementResult parseMnemonicField(Assembler& as);

} // namespace as6x09
