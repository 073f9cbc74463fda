// The hash index of the mnemonic table and the reading of the mnemonic field.
#include "driver/assembler.hpp"

#include <bit>
#include <cstring>

namespace as6x09 {

unsigned mnemonicHash(const char* name)
{
    std::uint16_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        h = static_cast<std::uint16_t>(h * 5 + *p);
    return h & 0xFF;
}

std::uint64_t mnemonicKey(const char* name)
{
    if (std::strlen(name) > 8)
        return ~std::uint64_t{0}; // no field's bytes are 0xFF
    std::uint64_t key = 0;
    for (int i = 0; i < 8 && name[i] != '\0'; ++i)
        key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    return key;
}

void buildMnemonicIndex(Assembler& as)
{
    MnemonicIndex& index = as.mnemonics;
    for (auto& head : index.buckets)
        head = -1;
    for (int row = 0; MnemonicTable[row].mnemonic[0] != '\0'; ++row) {
        index.hashNext[row] = -1;
        index.keys[row] = mnemonicKey(MnemonicTable[row].mnemonic);
        std::int16_t* link = &index.buckets[mnemonicHash(MnemonicTable[row].mnemonic)];
        while (*link >= 0)
            link = &index.hashNext[*link];
        *link = static_cast<std::int16_t>(row);
    }
}

namespace {

const MnemonicEntry* findInChain(const MnemonicIndex& index, unsigned bucket, std::uint64_t key)
{
    for (int row = index.buckets[bucket]; row >= 0; row = index.hashNext[row])
        if (index.keys[row] == key)
            return &MnemonicTable[row];
    return nullptr;
}

} // namespace

const MnemonicEntry* findMnemonic(const MnemonicIndex& index, const char* name)
{
    if (std::strlen(name) <= 8)
        return findInChain(index, mnemonicHash(name), mnemonicKey(name));
    // Longer names all share one key: they are told apart by their text.
    for (int row = index.buckets[mnemonicHash(name)]; row >= 0; row = index.hashNext[row])
        if (std::strcmp(MnemonicTable[row].mnemonic, name) == 0)
            return &MnemonicTable[row];
    return nullptr;
}

namespace {

std::size_t recentSlot(std::uint64_t key) { return (key * 0x9E3779B97F4A7C15u) >> (64 - MnemonicIndex::RecentBits); }

// Inlined in both ways of reading the field: it runs for every statement.
[[gnu::always_inline]] inline StatementResult dispatchEntry(Assembler& as, const MnemonicEntry* entry)
{
    MnemonicIndex& index = as.mnemonics;
    index.foundEntry = entry;
    if (as.options.cpuMode == CpuMode::Mc6809 && (entry->flags & Only6309))
        reportError(as, Message::Only6309Instruction);
    if (!entry->handler) {
        if (entry->flags & OpensMacro) [[unlikely]]
            beginMacroDefinition(as);
        else
            doConditional(as, entry->conditional);
        return StatementNothing;
    }
    if (as.conditionals.skipping())
        return StatementNothing;
    index.currentEntry = entry;
    return StatementDispatch;
}

// The usual field: up to seven characters, then a blank or the line's end,
// spelt as a field read shortly before.  Its end is found in one word and
// its bytes looked up among the recent fields only: a hit is a field the
// full reading accepted as it stands (ASCII mnemonic characters, no _I
// suffix), so it names the same row again.  Anything else is read in full.
const MnemonicEntry* recentField(const MnemonicIndex& index, const LineBuffer& line, const char* start, int& length)
{
    if constexpr (std::endian::native != std::endian::little)
        return nullptr;
    constexpr std::uint64_t ones = 0x0101010101010101u;
    std::uint64_t word = line.wordAt(start);
    // The lowest byte below '!' (a borrow only runs upward from it).
    std::uint64_t ends = (word - ones * '!') & ~word & (ones * 0x80);
    if (ends == 0)
        return nullptr;
    int n = std::countr_zero(ends) / 8;
    std::uint64_t spelling = word & ((std::uint64_t{1} << (8 * n)) - 1);
    const MnemonicIndex::Recent& recent = index.recent[recentSlot(spelling)];
    if (recent.spelling != spelling)
        return nullptr;
    length = n;
    return recent.entry;
}

// A field of more than 8 characters: only INCLUDEBIN has one.  It is
// compared by its name; anything else may name a macro, or is no mnemonic.
[[gnu::noinline]] StatementResult readLongField(Assembler& as, char* start, int n)
{
    MnemonicIndex& index = as.mnemonics;
    char*& c = as.lexer.cursor;
    if (n <= MaxMnemonicLength) {
        char* field = index.mnemonicField;
        for (int i = 0; i < n; ++i)
            field[i] = toUpper(start[i]);
        field[n] = '\0';
        if (const MnemonicEntry* entry = findMnemonic(index, field))
            return dispatchEntry(as, entry);
    }
    if (invokeMacro(as, start, n))
        return StatementNothing;
    c = start + 8;
    reportError(as, Message::NotAMnemonic);
    return StatementNothing;
}

} // namespace

StatementResult parseMnemonicField(Assembler& as)
{
    MnemonicIndex& index = as.mnemonics;
    index.foundEntry = nullptr;
    skipBlanks(as);
    char*& c = as.lexer.cursor;
    if (*c == '\n')
        return StatementNothing;
    if (!isLabelStart(*c)) {
        // An indented line whose first character is ';' or '*' is a comment line.
        if ((*c == ';' || *c == '*') && isBlank(as.input.line.text()[0])) {
            clearListingAddress(as);
            return StatementNothing;
        }
        reportError(as, Message::BadMnemonicField);
        return StatementNothing;
    }
    int length = 0;
    if (const MnemonicEntry* entry = recentField(index, as.input.line, c, length)) {
        c += length;
        return dispatchEntry(as, entry);
    }
    char* field = index.mnemonicField;
    char* start = c;
    while (isMnemonicChar(*c))
        ++c;
    auto n = static_cast<int>(c - start);
    if (n > 8) [[unlikely]]
        return readLongField(as, start, n);
    std::uint64_t key = 0;
    std::uint64_t spelling = 0; // the field's bytes as written, for the recent fields
    if constexpr (std::endian::native == std::endian::little) {
        // The field is read as one word and its letters upper-cased at once;
        // mnemonic characters are ASCII.
        key = as.input.line.wordAt(start);
        if (n < 8)
            spelling = key & ((std::uint64_t{1} << (8 * n)) - 1);
        key = upperCaseWord(n == 8 ? key : spelling);
        std::memcpy(field, &key, sizeof key);
        field[n] = '\0';
    } else {
        for (int i = 0; i < n; ++i)
            field[i] = toUpper(start[i]);
        field[n] = '\0';
        key = mnemonicKey(field);
    }

    // LDA_I 5 is LDA #5: the suffix becomes blanks and the blank before the
    // operand a '#', in the line itself.  A name with the suffix that is no
    // mnemonic's may be a macro's, and the line is left as it stands.
    const bool immediateSuffix = n >= 5 && field[n - 2] == '_' && field[n - 1] == 'I';
    if (immediateSuffix) {
        field[n - 2] = '\0';
        key = mnemonicKey(field);
        if (!findInChain(index, mnemonicHash(field), key) && invokeMacro(as, start, n))
            return StatementNothing;
        c[-2] = ' ';
        c[-1] = ' ';
        spelling = 0; // the line is rewritten: not a field to find again
        skipBlanks(as);
        if (*c == '\n') {
            reportError(as, Message::NotAMnemonic);
            return StatementNothing;
        }
        --c;
        *c = '#';
    }

    const MnemonicEntry* entry = findInChain(index, mnemonicHash(field), key);
    if (!entry) {
        if (!immediateSuffix && invokeMacro(as, start, n))
            return StatementNothing;
        reportError(as, Message::NotAMnemonic);
        return StatementNothing;
    }
    if (spelling != 0)
        index.recent[recentSlot(spelling)] = {spelling, entry};
    return dispatchEntry(as, entry);
}

} // namespace as6x09
