// The label table.
#include "driver/assembler.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace as6x09 {

namespace {

bool sameName(const LabelName& a, const LabelName& b) { return std::memcmp(a, b, sizeof(LabelName)) == 0; }

} // namespace

std::uint32_t SymbolTable::hashName(const LabelName& name)
{
    std::uint64_t w[3];
    std::memcpy(w, name, sizeof w);
    // The three words folded into one, each turned by its own amount so that
    // equal bytes do not cancel, then mixed by two multiplications: the upper
    // half of the result depends on every bit of the name.
    std::uint64_t h = (w[0] ^ std::rotl(w[1], 21) ^ std::rotl(w[2], 42)) * 0x9E3779B97F4A7C15u;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9u;
    return static_cast<std::uint32_t>(h >> 32);
}

Symbol* SymbolTable::lookup(const LabelName& name, std::uint32_t nameHash, std::uint32_t scope) const
{
    std::uint32_t hash = slotHash(nameHash, scope);
    std::size_t mask = mask_;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.record == 0)
            return nullptr;
        if (slot.hash == hash) {
            Symbol* s = &records_[slot.record - 1];
            if (s->scope == scope && sameName(s->name, name))
                return s;
        }
    }
}

Symbol* SymbolTable::find(const LabelName& name, std::uint32_t fileIndex) const
{
    std::uint32_t nameHash;
    return find(name, fileIndex, nameHash);
}

Symbol* SymbolTable::find(const LabelName& name, std::uint32_t fileIndex, std::uint32_t& nameHash) const
{
    nameHash = hashName(name);
    if (name[0] == '\0')
        return nullptr;
    if (fileIndex != 0)
        if (Symbol* own = lookup(name, nameHash, fileIndex))
            return own;
    return lookup(name, nameHash, 0);
}

void SymbolTable::place(std::vector<Slot>& slots, Slot slot)
{
    std::size_t mask = slots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (slots[i].record != 0)
        i = (i + 1) & mask;
    slots[i] = slot;
}

void SymbolTable::insert(const Symbol* s)
{
    if ((used_ + 1) * 2 > slots_.size()) {
        std::vector<Slot> larger(std::max(slots_.size() * 2, InitialSlots), Slot{0, 0});
        for (const Slot& slot : slots_)
            if (slot.record != 0)
                place(larger, slot);
        slots_.swap(larger);
        mask_ = slots_.size() - 1;
    }
    place(slots_, Slot{slotHash(s->nameHash, s->scope), s->number + 1});
    ++used_;
}

void SymbolTable::erase(const Symbol* s)
{
    // Linear probing without tombstones: the slots after the freed one that
    // could not take their own place are moved back into the gap.
    std::size_t mask = mask_;
    std::size_t i = slotHash(s->nameHash, s->scope) & mask;
    while (slots_[i].record != s->number + 1)
        i = (i + 1) & mask;
    for (std::size_t next = (i + 1) & mask; slots_[next].record != 0; next = (next + 1) & mask) {
        std::size_t home = slots_[next].hash & mask;
        // The entry at next may fill the gap at i when its home is not in (i, next].
        if (((next - home) & mask) >= ((next - i) & mask)) {
            slots_[i] = slots_[next];
            i = next;
        }
    }
    slots_[i] = Slot{0, 0};
    --used_;
}

Symbol* SymbolTable::add(const LabelName& name, std::uint32_t nameHash, std::uint32_t scope, std::uint32_t fileIndex)
{
    Symbol& s = records_.push_back(Symbol{});
    s.number = static_cast<std::uint32_t>(records_.size() - 1);
    s.nameHash = nameHash;
    s.scope = scope;
    s.made = fileIndex;
    std::memcpy(s.name, name, sizeof(LabelName));
    insert(&s);
    return &s;
}

void SymbolTable::makePrivate(Symbol* s, std::uint32_t scope)
{
    erase(s);
    s->scope = scope;
    insert(s);
}

std::vector<const Symbol*> SymbolTable::inPrintOrder() const
{
    std::vector<const Symbol*> order;
    order.reserve(records_.size());
    records_.forEach([&order](const Symbol& s) { order.push_back(&s); });
    auto place = [](const Symbol* s) { return s->scope != 0 ? s->scope : s->made; };
    std::sort(order.begin(), order.end(), [&place](const Symbol* a, const Symbol* b) {
        int byName = std::strcmp(a->name, b->name);
        if (byName != 0)
            return byName < 0;
        if (place(a) != place(b))
            return place(a) < place(b);
        return a->number < b->number;
    });
    return order;
}

bool SymbolTable::storeValues(std::vector<std::uint16_t>& values) const
{
    bool differs = values.size() != records_.size();
    values.resize(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        differs |= values[i] != records_[i].value;
        values[i] = records_[i].value;
    }
    return differs;
}

void SymbolTable::beginPass()
{
    watchedLabel = nullptr;
    // SET may have changed a -d label in the pass before.
    for (const CommandLineValue& d : commandLine_)
        d.symbol->value = d.value;
}

void SymbolTable::noteCommandLineLabel(Symbol* s) { commandLine_.push_back(CommandLineValue{s, s->value}); }

bool SymbolTable::fromCommandLine(const Symbol* s) const
{
    return std::any_of(commandLine_.begin(), commandLine_.end(),
                       [s](const CommandLineValue& d) { return d.symbol == s; });
}

void SymbolTable::awaitDefinitions()
{
    awaitedCount = 0;
    records_.forEach([this](Symbol& s) {
        if (s.kind != KindUndefined && !(s.passFlags & DefinedInIfp1)) {
            s.passFlags |= AwaitedInPass2;
            ++awaitedCount;
        }
    });
    // A -d label is defined before every pass.
    for (const CommandLineValue& d : commandLine_) {
        if (d.symbol->passFlags & AwaitedInPass2) {
            d.symbol->passFlags &= ~AwaitedInPass2;
            --awaitedCount;
        }
    }
}

std::vector<Symbol*> SymbolTable::awaitedRecords() const
{
    std::vector<Symbol*> awaited;
    records_.forEach([&awaited](Symbol& s) {
        if (s.passFlags & AwaitedInPass2)
            awaited.push_back(&s);
    });
    return awaited;
}

void initSymbolTable(Assembler& as) { as.pass.lastLabel = nullptr; }

namespace {

// What a definition notes on its record before the value is touched: in
// pass 2 the first definition of a label that a pass before defined, and
// whether a read earlier in pass 2 took the value that pass left; in pass 1
// whether an IFP1 block holds it.
void notePassOfDefinition(Assembler& as, Symbol* r)
{
    if (r->passFlags & AwaitedInPass2) [[unlikely]] {
        SymbolTable& table = as.symbols;
        r->passFlags &= ~AwaitedInPass2;
        --table.awaitedCount;
        // SET labels change their value by design.
        if ((r->passFlags & ReadBeforeDefinition) && r->kind != KindSet) {
            r->passFlags &= ~ReadBeforeDefinition;
            table.watchedLabel = r;
            table.valueBefore = r->value;
        }
    } else if (as.conditionals.ifp1Open != 0) [[unlikely]] {
        r->passFlags |= DefinedInIfp1;
    }
}

// The record of a name that has none yet, as a definition or a placeholder
// makes it.
inline Symbol* addRecord(Assembler& as, const LabelName& name, std::uint32_t nameHash, SymbolKind kind, bool global)
{
    SymbolTable& table = as.symbols;
    std::uint32_t fileIndex = as.pass.fileIndex;
    Symbol* s = table.add(name, nameHash, global ? 0 : fileIndex, fileIndex);
    ++table.labelCount;
    as.pass.lastLabel = s;
    s->value = as.pass.statementAddress;
    s->kind = kind;
    s->line = kind != KindUndefined ? as.pass.lineSequence : PlaceholderLine;
    if (kind != KindUndefined && as.conditionals.ifp1Open != 0) [[unlikely]]
        s->passFlags |= DefinedInIfp1;
    return s;
}

// defLabel; with keepValue a record defined already keeps its value.
void defineLabel(Assembler& as, const LabelName& name, SymbolKind kind, bool global, bool keepValue)
{
    SymbolTable& table = as.symbols;
    // The empty name (left after a bad-name report) is never a label.
    if (name[0] == '\0') {
        as.pass.lastLabel = nullptr;
        return;
    }
    std::int64_t line = as.pass.lineSequence;
    std::uint32_t fileIndex = as.pass.fileIndex;
    std::uint32_t nameHash;
    if (Symbol* r = table.find(name, fileIndex, nameHash)) {
        if (r->line != line && (kind == KindFixed || r->kind == KindFixed)) {
            // Only pass 1 makes placeholders: one met here in pass 2 is a
            // label that no pass before defined.
            Message m = r->kind == KindUndefined ? Message::LabelFirstDefinedInPass2 : Message::DuplicateLabel;
            reportErrorWithName(as, m, name);
        }
        as.pass.lastLabel = r;
        if (kind != KindUndefined)
            notePassOfDefinition(as, r);
        if (!keepValue || r->kind == KindUndefined)
            r->value = as.pass.statementAddress;
        if (r->kind != KindUndefined)
            return;
        r->kind = kind;
        r->line = line;
        if (!global)
            table.makePrivate(r, fileIndex);
        return;
    }
    addRecord(as, name, nameHash, kind, global);
}

} // namespace

void defLabel(Assembler& as, const LabelName& name, SymbolKind kind, bool global)
{
    defineLabel(as, name, kind, global, false);
}

void defAssignedLabel(Assembler& as, const LabelName& name, SymbolKind kind, bool global)
{
    defineLabel(as, name, kind, global, true);
}

bool hasValueOfThisPass(Assembler& as, const Symbol& s)
{
    std::int64_t line = as.pass.lineSequence;
    // -d labels carry line 1.
    return s.line < line || (s.line == 1 && as.symbols.fromCommandLine(&s));
}

void checkSkippedLabel(Assembler& as, const LabelName& name)
{
    Symbol* r = findSymbol(as, name);
    if (!r || !(r->passFlags & AwaitedInPass2) || r->line != as.pass.lineSequence)
        return;
    // Reported here, it is awaited no more.
    r->passFlags &= ~AwaitedInPass2;
    --as.symbols.awaitedCount;
    reportErrorWithName(as, Message::LabelNotDefinedInPass2, name);
}

void finishStatementLabel(Assembler& as)
{
    SymbolTable& table = as.symbols;
    Symbol* r = table.watchedLabel;
    table.watchedLabel = nullptr;
    if (r->value != table.valueBefore)
        reportErrorWithName(as, Message::LabelValueChanged, r->name);
}

void reportLabelsNotDefined(Assembler& as)
{
    if (as.symbols.awaitedCount == 0)
        return;
    std::vector<Symbol*> missing = as.symbols.awaitedRecords();
    std::sort(missing.begin(), missing.end(),
              [](const Symbol* a, const Symbol* b) { return std::strcmp(a->name, b->name) < 0; });
    for (Symbol* s : missing) {
        s->passFlags &= ~AwaitedInPass2;
        reportErrorWithName(as, Message::LabelNotDefinedInPass2, s->name);
    }
    as.symbols.awaitedCount = 0;
}

Symbol* findSymbol(Assembler& as, const LabelName& name) { return as.symbols.find(name, as.pass.fileIndex); }

Symbol* findReadSymbol(Assembler& as, const LabelName& name)
{
    std::uint32_t nameHash;
    Symbol* r = as.symbols.find(name, as.pass.fileIndex, nameHash);
    if (r || as.pass.currentPass != Pass1)
        return r;
    // As defLabel makes it: the empty name has none.
    if (name[0] == '\0') {
        as.pass.lastLabel = nullptr;
        return nullptr;
    }
    return addRecord(as, name, nameHash, KindUndefined, true);
}

Symbol* findDefinedSymbol(Assembler& as, const LabelName& name)
{
    Symbol* r = findSymbol(as, name);
    return r && r->kind != KindUndefined ? r : nullptr;
}

void printSymbolTable(Assembler& as)
{
    OutputStream& out = *as.listing.stream;
    if (as.listing.listingLevel > 0)
        out.put('\n');
    unsigned written = 0;
    for (const Symbol* s : as.symbols.inPrintOrder()) {
        if (s->line == 0)
            continue;
        out.printf("%15s %4lld %04x", s->name, static_cast<long long>(s->line), s->value);
        ++written;
        out.put(written % 3 == 0 ? '\n' : ' ');
    }
    if (written % 3 != 0)
        out.put('\n');
}

} // namespace as6x09
