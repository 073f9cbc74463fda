// The label table: every label with its value, kind, file scope and the line
// that first defined it.
#pragma once

#include "symbols/lexer.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace as6x09 {

struct Assembler;

enum SymbolKind : std::uint8_t { KindUndefined = 0, KindFixed = 1, KindSet = 2 };

// What a record's passFlags note about the label from pass to pass.
enum SymbolPassFlag : std::uint8_t {
    // Pass 2 awaits its definition: a pass before defined it (outside IFP1
    // blocks, not with -d), and pass 2 has neither defined it nor reported
    // it missing yet.
    AwaitedInPass2 = 1,
    // Pass 2 read it while it was awaited: the read took the value the pass
    // before left.
    ReadBeforeDefinition = 2,
    // The label of the EQU or SET whose operand is being read, while it has
    // no value of this pass.
    OwnValueUnset = 4,
    // Pass 1 defined it inside an IFP1 block, meant for pass 1 alone.
    DefinedInIfp1 = 8,
};
// The flags that make a read of the label take the evaluator's unusual path.
constexpr std::uint8_t UnusualRead = AwaitedInPass2 | OwnValueUnset;

constexpr std::int64_t PlaceholderLine = 32767;

// An array that only grows at its end, kept in blocks of 2^BlockBits
// elements: growing never copies or moves what it holds, so element
// addresses stay valid.
template <class T, int BlockBits> class BlockArray {
public:
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) const { return blocks_[i >> BlockBits][i & (BlockSize - 1)]; }
    // Keeps the blocks for the elements pushed next.
    void clear() { size_ = 0; }
    // Every element in order, a block at a time.
    template <class Visit> void forEach(Visit&& visit) const
    {
        for (std::size_t first = 0; first < size_; first += BlockSize) {
            T* block = blocks_[first >> BlockBits].get();
            std::size_t n = size_ - first < BlockSize ? size_ - first : BlockSize;
            for (std::size_t i = 0; i < n; ++i)
                visit(block[i]);
        }
    }
    T& push_back(const T& value)
    {
        if ((size_ >> BlockBits) == blocks_.size())
            blocks_.push_back(std::make_unique_for_overwrite<T[]>(BlockSize)); // each is assigned before use
        T& slot = blocks_[size_ >> BlockBits][size_ & (BlockSize - 1)];
        slot = value;
        ++size_;
        return slot;
    }

private:
    static constexpr std::size_t BlockSize = std::size_t{1} << BlockBits;
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

struct Symbol {
    std::int64_t line;   // lineSequence of the first definition; 32767 for a placeholder
    Symbol* greater;     // records of the same name that sort after this one
    Symbol* less;        // ... and before it (by scope)
    std::uint32_t scope; // 0 global, else the fileIndex of the file it is private to
    std::uint16_t value;
    SymbolKind kind;
    std::uint8_t treeFlags : 3; // in the record heading a name: what its tree holds (SymbolTable)
    std::uint8_t passFlags : 5; // SymbolPassFlag bits
    LabelName name;             // zero-padded
    std::uint32_t order;        // 1 + its place among the first pass's definitions; 0 before
    std::uint32_t number;       // its own record number (SymbolTable)
};
static_assert(sizeof(Symbol) <= 64, "a record fits in one cache line");

// Labels are ordered by name bytes and, among equal names, by scope.  The
// records of one name form a small search tree of their own, reached through a
// hash of the name, so that neither defining nor finding a label depends on
// how many other names there are or on the order they came in.
class SymbolTable {
public:
    Symbol* lastLabel = nullptr;
    std::uint32_t labelCount = 0;
    // The current statement's label when pass 2 read it before this
    // definition, and the value the read took: they are compared once the
    // statement is done (finishStatementLabel).  Else nullptr.
    Symbol* watchedLabel = nullptr;
    std::uint16_t valueBefore = 0;
    // The records marked AwaitedInPass2.
    std::size_t awaitedCount = 0;

    // The record visible from file F, of any kind; nullptr when none.
    Symbol* find(const LabelName& name, std::uint32_t fileIndex) const;
    // The hash the index files a name by; findSlot, insertName and
    // noteDefinition take it from their caller, which computes it once.
    static std::uint32_t hashName(const LabelName& name);

    // Walks as find does; answers the record found, or the link where a new
    // record of this name would hang (and sets *found to nullptr); *head is
    // the record heading the name, nullptr for a new name.
    Symbol** findSlot(const LabelName& name, std::uint32_t hash, std::uint32_t fileIndex, Symbol** found,
                      Symbol** head);
    Symbol* newSymbol();
    // Hangs the first record of a new name into the hash.
    void insertName(Symbol* s, std::uint32_t hash);
    // Hangs a further record of a name on the link findSlot answered.
    void attach(Symbol* head, Symbol** link, Symbol* s);
    // Starts loading what the lookup of a name about to be looked up reads first.
    void prefetch(const LabelName& name) const;

    // The first pass notes the order in which records are first defined; each
    // later pass meets the same definitions in the same order as a rule.
    void beginPass(bool first);
    void noteDefinition(Symbol* s, std::uint32_t hash);
    // In a later pass: the record the first pass defined next, when it is the
    // one findSlot would answer for this name and file; else nullptr.
    Symbol* expectedDefinition(const LabelName& name, std::uint32_t fileIndex) const;
    // In a later pass: a definition of s has been met.
    void definitionMet(const Symbol* s);

    // A label given with -d, whose value every pass starts from.
    void noteCommandLineLabel(Symbol* s);
    bool fromCommandLine(const Symbol* s) const;
    // At the start of pass 2: the labels a pass before defined are awaited.
    void awaitDefinitions();
    // The records still awaited, in the order they were made.
    std::vector<Symbol*> awaitedRecords() const;

    // Every record in print order: ascending name bytes, then the tree of each name.
    template <class Visit> void forEachInOrder(Visit&& visit) const;

    // Stores every record's value in values, by record number; answers
    // whether any differs from what values held (a new record does).
    bool storeValues(std::vector<std::uint16_t>& values) const;

private:
    // One slot of the name index: the name's hash beside the record that
    // heads its tree, so a probe reads a record only when the hash matches.
    struct Slot {
        std::uint32_t hash;
        std::uint32_t head; // 1 + the number of the record heading the name; 0 for a free slot
    };

    // A name's tree that has only ever held private records is an ordinary
    // search tree by scope.  When such a tree grows long (one name private to
    // many files), an ordered index of it answers lookups and places new
    // records exactly where the walk would, without walking it.  A global
    // record (scope 0, which matches every file) ends this for its name.
    enum : std::uint8_t { HoldsGlobal = 1, Indexed = 2, Head = 4 };
    static constexpr int LongTree = 32;
    using ScopeIndex = std::map<std::uint32_t, Symbol*>;

    void indexTree(Symbol* head);
    Symbol* headOf(const LabelName& name, std::uint32_t hash) const;
    Symbol* record(std::uint32_t number) const { return &records_[number]; }
    void grow();
    std::vector<Symbol*> sortedHeads() const;
    template <class Visit> static void visitTree(const Symbol* node, Visit& visit);

    BlockArray<Symbol, 8> records_; // record n is the one whose number is n
    std::vector<Slot> slots_;       // open addressing, linear probing, at most 3/4 full
    std::uint32_t nameCount_ = 0;   // names in slots_ and pending_
    // One bit per value of the hash's low bits, set for every name there is:
    // a clear bit says a name is new without reading the index, which is far
    // larger than the cache.  Eight bits a slot.
    std::vector<std::uint64_t> present_;
    std::size_t presentBit(std::uint32_t hash) const { return hash & (present_.size() * 64 - 1); }
    bool mayBePresent(std::uint32_t hash) const
    {
        std::size_t bit = presentBit(hash);
        return !present_.empty() && (present_[bit / 64] >> (bit % 64) & 1) != 0;
    }
    void markPresent(std::uint32_t hash);
    // New names wait here a little before going into slots_, so that the
    // slot each will take has been loaded meanwhile.  headOf looks here too.
    static constexpr int PendingSize = 16;
    Slot pending_[PendingSize] = {};
    int pendingCount_ = 0;
    void placeInIndex(std::vector<Slot>& slots, const Slot& slot);
    void flushPending();
    std::unordered_map<const Symbol*, ScopeIndex> scopeIndexes_; // by the record heading the name
    // The heads found last, by hash: small enough to stay in cache, and never
    // stale, since the head of a name never changes.
    static constexpr std::size_t RecentSize = 4096;
    mutable std::vector<Slot> recent_ = std::vector<Slot>(RecentSize, Slot{0, 0});

    // The records in the order the first pass defined them.  A later pass
    // walks it along: the names defined a little further on go into the
    // recent heads ahead of time, for the forward references to them.
    static constexpr std::size_t LookAhead = 24;
    // the hash and 1 + the number of a heading record, else 0
    BlockArray<Slot, 12> definitions_;
    std::size_t nextDefinition_ = 0;
    bool firstPass_ = false; // labels of the command line come before it

    struct CommandLineValue {
        Symbol* symbol;
        std::uint16_t value;
    };
    std::vector<CommandLineValue> commandLine_; // in the order of the -d options
};

template <class Visit> void SymbolTable::visitTree(const Symbol* node, Visit& visit)
{
    // The trees of one name are as deep as that name has file scopes; the
    // recursion stays shallow.
    while (node) {
        visitTree(node->less, visit);
        visit(*node);
        node = node->greater;
    }
}

template <class Visit> void SymbolTable::forEachInOrder(Visit&& visit) const
{
    for (const Symbol* head : sortedHeads())
        visitTree(head, visit);
}

void initSymbolTable(Assembler& as);
// Names are buffers as scanLabel fills them.
void defLabel(Assembler& as, const LabelName& name, SymbolKind kind, bool global);
// The label of EQU or SET, whose operand reads it as it stood before the
// statement: a label defined already keeps its value for the handler to
// replace.
void defAssignedLabel(Assembler& as, const LabelName& name, SymbolKind kind, bool global);
// Whether the label has a value of this pass: a definition on an earlier
// line, or -d.  The label of the current line has none at its first
// definition (any EQU label, a SET label at its first SET).
bool hasValueOfThisPass(Assembler& as, const Symbol& s);
// Pass 2, a line that conditional assembly skips: its label is reported when
// the pass before defined it on this line.
void checkSkippedLabel(Assembler& as, const LabelName& name);
// The end of a statement whose label is noted in watchedLabel.
void finishStatementLabel(Assembler& as);
// The end of pass 2: the labels a pass before defined that pass 2 did not.
void reportLabelsNotDefined(Assembler& as);
Symbol* findSymbol(Assembler& as, const LabelName& name);
Symbol* findDefinedSymbol(Assembler& as, const LabelName& name);
void printSymbolTable(Assembler& as);

} // namespace as6x09
