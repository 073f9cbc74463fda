// The label table.
#include "driver/assembler.hpp"

#include <algorithm>
#include <cstring>

namespace as6x09 {

std::uint32_t SymbolTable::hashName(const LabelName& name)
{
    std::uint64_t w[3];
    std::memcpy(w, name, sizeof w);
    std::uint64_t h = w[0] * 0x9E3779B97F4A7C15u ^ w[1] * 0xC2B2AE3D27D4EB4Fu ^ w[2] * 0x165667B19E3779F9u;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

static bool sameName(const LabelName& a, const LabelName& b) { return std::memcmp(a, b, sizeof(LabelName)) == 0; }

Symbol* SymbolTable::headOf(const LabelName& name, std::uint32_t hash) const
{
    Slot& seen = recent_[hash & (RecentSize - 1)];
    if (seen.head != 0 && seen.hash == hash) {
        Symbol* head = record(seen.head - 1);
        if (sameName(head->name, name))
            return head;
    }
    if (!mayBePresent(hash))
        return nullptr;
    for (int i = 0; i < pendingCount_; ++i) {
        if (pending_[i].hash == hash) {
            Symbol* head = record(pending_[i].head - 1);
            if (sameName(head->name, name)) {
                seen = pending_[i];
                return head;
            }
        }
    }
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.head == 0)
            return nullptr;
        if (slot.hash == hash) {
            Symbol* head = record(slot.head - 1);
            if (sameName(head->name, name)) {
                seen = slot;
                return head;
            }
        }
    }
}

void SymbolTable::prefetch(const LabelName& name) const
{
#if defined(__GNUC__)
    // Later passes find their definitions in the first pass's order instead.
    if (firstPass_ && !present_.empty())
        __builtin_prefetch(&present_[presentBit(hashName(name)) / 64]);
#else
    (void)name;
#endif
}

void SymbolTable::beginPass(bool first)
{
    firstPass_ = first;
    nextDefinition_ = 0;
    if (first)
        definitions_.clear();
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

void SymbolTable::noteDefinition(Symbol* s, std::uint32_t hash)
{
    if (!firstPass_ || s->order != 0)
        return;
    // Only a record heading its name can be expected or go into the recent heads.
    definitions_.push_back(Slot{hash, (s->treeFlags & Head) ? s->number + 1 : 0});
    s->order = static_cast<std::uint32_t>(definitions_.size());
}

Symbol* SymbolTable::expectedDefinition(const LabelName& name, std::uint32_t fileIndex) const
{
    if (firstPass_ || nextDefinition_ >= definitions_.size() || definitions_[nextDefinition_].head == 0)
        return nullptr;
    Symbol* r = record(definitions_[nextDefinition_].head - 1);
    // The walk of findSlot stops at the head of the name when its scope fits.
    if (sameName(r->name, name) && (r->scope == 0 || r->scope == fileIndex))
        return r;
    return nullptr;
}

void SymbolTable::definitionMet(const Symbol* s)
{
    // A definition the first pass did not make, or one made again (SET),
    // leaves the walk where it is.
    if (firstPass_ || s->order <= nextDefinition_)
        return;
    nextDefinition_ = s->order;
    std::size_t ahead = nextDefinition_ + LookAhead;
    if (ahead < definitions_.size() && definitions_[ahead].head != 0)
        recent_[definitions_[ahead].hash & (RecentSize - 1)] = definitions_[ahead];
#if defined(__GNUC__)
    if (ahead + LookAhead < definitions_.size() && definitions_[ahead + LookAhead].head != 0)
        __builtin_prefetch(record(definitions_[ahead + LookAhead].head - 1));
#endif
}

void SymbolTable::placeInIndex(std::vector<Slot>& slots, const Slot& slot)
{
    std::size_t mask = slots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (slots[i].head != 0)
        i = (i + 1) & mask;
    slots[i] = slot;
}

void SymbolTable::markPresent(std::uint32_t hash)
{
    std::size_t bit = presentBit(hash);
    present_[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

void SymbolTable::flushPending()
{
    for (int i = 0; i < pendingCount_; ++i)
        placeInIndex(slots_, pending_[i]);
    pendingCount_ = 0;
}

void SymbolTable::grow()
{
    flushPending();
    // Four times larger: each growth places every name again at random, in
    // memory fresh to the process, and fewer growths cost less than the
    // index's emptier slots.
    std::vector<Slot> larger(slots_.empty() ? 1024 : slots_.size() * 4, Slot{0, 0});
    present_.assign(larger.size() * 8 / 64, 0);
    for (const Slot& slot : slots_) {
        if (slot.head == 0)
            continue;
        placeInIndex(larger, slot);
        markPresent(slot.hash);
    }
    slots_.swap(larger);
}

Symbol* SymbolTable::find(const LabelName& name, std::uint32_t fileIndex) const
{
    if (name[0] == '\0')
        return nullptr;
    Symbol* r = headOf(name, hashName(name));
    if (r && (r->treeFlags & Indexed)) {
        const ScopeIndex& index = scopeIndexes_.at(r);
        auto it = index.find(fileIndex);
        return it != index.end() ? it->second : nullptr;
    }
    while (r) {
        if (r->scope == 0 || r->scope == fileIndex)
            return r;
        r = r->scope < fileIndex ? r->greater : r->less;
    }
    return nullptr;
}

Symbol** SymbolTable::findSlot(const LabelName& name, std::uint32_t hash, std::uint32_t fileIndex, Symbol** found,
                               Symbol** head)
{
    *found = nullptr;
    Symbol* r = headOf(name, hash);
    *head = r;
    if (!r)
        return nullptr; // a new name
    if (r->treeFlags & Indexed) {
        // The new record's parent in a search tree is its predecessor when
        // that has no greater subtree, else its successor.
        ScopeIndex& index = scopeIndexes_.at(r);
        auto next = index.lower_bound(fileIndex);
        if (next != index.end() && next->first == fileIndex) {
            *found = next->second;
            return nullptr;
        }
        if (next != index.begin() && !std::prev(next)->second->greater)
            return &std::prev(next)->second->greater;
        return &next->second->less;
    }
    for (int steps = 0;; ++steps) {
        if (r->scope == 0 || r->scope == fileIndex) {
            *found = r;
            return nullptr;
        }
        Symbol** link = r->scope < fileIndex ? &r->greater : &r->less;
        if (!*link) {
            if (steps >= LongTree && !((*head)->treeFlags & HoldsGlobal))
                indexTree(*head);
            return link;
        }
        r = *link;
    }
}

void SymbolTable::indexTree(Symbol* head)
{
    ScopeIndex& index = scopeIndexes_[head];
    std::vector<Symbol*> pending{head};
    while (!pending.empty()) {
        Symbol* node = pending.back();
        pending.pop_back();
        index.emplace(node->scope, node);
        if (node->less)
            pending.push_back(node->less);
        if (node->greater)
            pending.push_back(node->greater);
    }
    head->treeFlags |= Indexed;
}

void SymbolTable::attach(Symbol* head, Symbol** link, Symbol* s)
{
    *link = s;
    if (s->scope == 0) {
        head->treeFlags = HoldsGlobal | Head;
        scopeIndexes_.erase(head);
    } else if (head->treeFlags & Indexed) {
        scopeIndexes_.at(head).emplace(s->scope, s);
    }
}

void SymbolTable::insertName(Symbol* s, std::uint32_t hash)
{
    if ((nameCount_ + 1) * 4 > slots_.size() * 3)
        grow();
    if (pendingCount_ == PendingSize)
        flushPending();
    Slot slot{hash, s->number + 1};
    pending_[pendingCount_++] = slot;
    markPresent(hash);
#if defined(__GNUC__)
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)], 1);
#endif
    // A new name is as a rule looked up again soon: defined after a forward
    // reference, referred to after its definition.
    recent_[hash & (RecentSize - 1)] = slot;
    s->treeFlags = s->scope == 0 ? HoldsGlobal | Head : Head;
    ++nameCount_;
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

Symbol* SymbolTable::newSymbol()
{
    Symbol& s = records_.push_back(Symbol{});
    s.number = static_cast<std::uint32_t>(records_.size() - 1);
    return &s;
}

std::vector<Symbol*> SymbolTable::sortedHeads() const
{
    std::vector<Symbol*> names;
    names.reserve(nameCount_);
    for (const Slot& slot : slots_)
        if (slot.head != 0)
            names.push_back(record(slot.head - 1));
    for (int i = 0; i < pendingCount_; ++i)
        names.push_back(record(pending_[i].head - 1));
    std::sort(names.begin(), names.end(),
              [](const Symbol* a, const Symbol* b) { return std::strcmp(a->name, b->name) < 0; });
    return names;
}

void initSymbolTable(Assembler& as) { as.symbols.lastLabel = nullptr; }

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

// defLabel; with keepValue a record defined already keeps its value.
void defineLabel(Assembler& as, const LabelName& name, SymbolKind kind, bool global, bool keepValue)
{
    SymbolTable& table = as.symbols;
    // The empty name (left after a bad-name report) is never a label.
    if (name[0] == '\0') {
        table.lastLabel = nullptr;
        return;
    }
    std::int64_t line = as.pass.lineSequence;
    std::uint32_t fileIndex = as.pass.fileIndex;
    Symbol* head = nullptr;
    Symbol** link = nullptr;
    // The first pass always looks the record up, and only the first pass
    // notes definitions: the hash is computed whenever it is used.
    std::uint32_t hash = 0;
    Symbol* r = table.expectedDefinition(name, fileIndex);
    if (!r) {
        hash = SymbolTable::hashName(name);
        link = table.findSlot(name, hash, fileIndex, &r, &head);
    }
    if (r) {
        if (r->line != line && (kind == KindFixed || r->kind == KindFixed)) {
            // Only pass 1 makes placeholders: one met here in pass 2 is a
            // label that no pass before defined.
            Message m = r->kind == KindUndefined ? Message::LabelFirstDefinedInPass2 : Message::DuplicateLabel;
            reportErrorWithName(as, m, name);
        }
        table.lastLabel = r;
        if (kind != KindUndefined)
            notePassOfDefinition(as, r);
        if (!keepValue || r->kind == KindUndefined)
            r->value = as.listing.statementAddress;
        table.definitionMet(r);
        if (r->kind != KindUndefined)
            return;
        r->kind = kind;
        r->line = line;
        r->scope = global ? 0 : fileIndex;
        if (kind != KindUndefined)
            table.noteDefinition(r, hash);
        return;
    }
    Symbol* s = table.newSymbol();
    ++table.labelCount;
    table.lastLabel = s;
    s->value = as.listing.statementAddress;
    s->scope = global ? 0 : fileIndex;
    s->kind = kind;
    s->line = kind != KindUndefined ? line : PlaceholderLine;
    std::memcpy(s->name, name, sizeof(LabelName));
    if (link) {
        table.attach(head, link, s);
    } else {
        table.insertName(s, hash);
    }
    if (kind != KindUndefined) {
        table.noteDefinition(s, hash);
        if (as.conditionals.ifp1Open != 0) [[unlikely]]
            s->passFlags |= DefinedInIfp1;
    }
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
    as.symbols.forEachInOrder([&](const Symbol& s) {
        if (s.line == 0)
            return;
        out.printf("%15s %4lld %04x", s.name, static_cast<long long>(s.line), s.value);
        ++written;
        out.put(written % 3 == 0 ? '\n' : ' ');
    });
    if (written % 3 != 0)
        out.put('\n');
}

} // namespace as6x09
