// The label table: every label with its value, kind, file scope and the line
// that first defined it.
#pragma once

#include "symbols/lexer.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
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
    std::uint32_t scope; // 0 global, else the fileIndex of the file it is private to
    std::uint32_t made;  // the fileIndex of the file that made the record (print order)
    std::uint16_t value;
    SymbolKind kind;
    std::uint8_t passFlags; // SymbolPassFlag bits
    LabelName name;         // zero-padded
    std::uint32_t number;   // its own record number (SymbolTable)
    std::uint32_t nameHash; // the hash of its name (SymbolTable)
};

// The labels, found by name and scope in one hash table.  A label private
// to a file (no colon) is seen from that file and the files it includes;
// the name's global record (a label with a colon, a -d label, a placeholder)
// from every file that has no private one of that name.
class SymbolTable {
public:
    // The index starts as one free slot, which every lookup can probe; the
    // first record makes it InitialSlots.
    SymbolTable() : slots_(1, Slot{0, 0}), mask_(0) {}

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
    // As find, and the hash of the name for add.
    Symbol* find(const LabelName& name, std::uint32_t fileIndex, std::uint32_t& nameHash) const;
    // A new record of the name with the scope, made while file F is read.
    Symbol* add(const LabelName& name, std::uint32_t nameHash, std::uint32_t scope, std::uint32_t fileIndex);
    // A placeholder that a definition makes private to its file.
    void makePrivate(Symbol* s, std::uint32_t scope);

    void beginPass();
    // A label given with -d, whose value every pass starts from.
    void noteCommandLineLabel(Symbol* s);
    bool fromCommandLine(const Symbol* s) const;
    // At the start of pass 2: the labels a pass before defined are awaited.
    void awaitDefinitions();
    // The records still awaited, in the order they were made.
    std::vector<Symbol*> awaitedRecords() const;

    // Every record in print order: ascending name bytes, then within a name
    // private records by their file and global ones by the file that made them.
    std::vector<const Symbol*> inPrintOrder() const;

    // Stores every record's value in values, by record number; answers
    // whether any differs from what values held (a new record does).
    bool storeValues(std::vector<std::uint16_t>& values) const;

private:
    // One slot of the index: the hash of a record's name and scope, and the
    // record, so that a probe reads a record only when the hash matches.
    struct Slot {
        std::uint32_t hash;
        std::uint32_t record; // 1 + the record's number; 0 for a free slot
    };
    static std::uint32_t hashName(const LabelName& name);
    // A name's hash mixed with a scope: the name's is well mixed in every bit.
    static std::uint32_t slotHash(std::uint32_t nameHash, std::uint32_t scope)
    {
        return nameHash ^ scope * 0x9E3779B1u;
    }
    Symbol* lookup(const LabelName& name, std::uint32_t nameHash, std::uint32_t scope) const;
    void place(std::vector<Slot>& slots, Slot slot);
    void insert(const Symbol* s);
    void erase(const Symbol* s);

    static constexpr std::size_t InitialSlots = 1024;
    BlockArray<Symbol, 8> records_; // record n is the one whose number is n
    std::vector<Slot> slots_;       // open addressing, linear probing, at most half full
    std::size_t mask_;              // the number of slots, a power of two, less 1
    std::size_t used_ = 0;

    struct CommandLineValue {
        Symbol* symbol;
        std::uint16_t value;
    };
    std::vector<CommandLineValue> commandLine_; // in the order of the -d options
};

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
// The record a read of the name takes: in pass 1 a name met for the first
// time gets a placeholder, a global record of kind KindUndefined.
Symbol* findReadSymbol(Assembler& as, const LabelName& name);
Symbol* findDefinedSymbol(Assembler& as, const LabelName& name);
void printSymbolTable(Assembler& as);

} // namespace as6x09
