// The mnemonic table, its hash index and the reading of the mnemonic field.
#pragma once

#include "driver/passes.hpp"

#include <cstdint>

namespace as6x09 {

struct Assembler;
using Handler = void (*)(Assembler&);

// What a statement makes of the label in its first column.
enum class LabelUse : std::uint8_t {
    Address, // the statement's address, which the handler may replace (RMB in a section)
    Equate,  // EQU: the operand's value, read with the label as it stood before the statement
    Set,     // SET: as Equate, and the label may be set again
};

struct MnemonicEntry {
    const char* mnemonic;  // upper case, at most 8 characters; "" closes the table
    std::uint8_t aux1;     // instructions: prefix page; conditionals: the ConditionalKind; ...
    std::uint8_t aux2;     // instructions: base opcode; ...
    std::uint8_t only6309; // bit 0: the instruction exists only on the 6309
    Handler handler;       // none for the conditional keywords
    LabelUse labelUse = LabelUse::Address;
};

constexpr int MnemonicCount = 279;
extern const MnemonicEntry MnemonicTable[MnemonicCount + 1];

struct MnemonicIndex {
    std::int16_t buckets[256];                   // head row of each chain, -1 when empty
    std::int16_t hashNext[MnemonicCount + 1];    // next row of the same chain, -1 at the end
    std::uint64_t keys[MnemonicCount + 1];       // each row's name packed into 8 bytes, for comparing
    const MnemonicEntry* currentEntry = nullptr; // the statement being dispatched
    const MnemonicEntry* foundEntry = nullptr;   // the row the current line named, if any
    char mnemonicField[9] = {};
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
// A name of at most 8 characters as one integer (its bytes, zero-padded).
std::uint64_t mnemonicKey(const char* name);
void buildMnemonicIndex(Assembler& as);
const MnemonicEntry* findMnemonic(const Assembler& as, const char* name);
StatementResult parseMnemonicField(Assembler& as);

} // namespace as6x09
