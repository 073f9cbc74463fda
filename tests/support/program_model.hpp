// The meaning of a generated program, worked out from the documented rules
// of the assembler: every line's address and bytes, every label's value,
// the object bytes with their addresses, the load and execution addresses.
//
// One sweep over the lines lays the program out as one pass does: a label
// defined on an earlier line (or on the same line) has its value of this
// sweep; one defined further down has the value that `forward` gives.  The
// meaning of the program is the fixed point, where the values read forward
// are the values the sweep ends with.
#pragma once

#include "support/program_generator.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace as6x09::test {

struct ModelSymbol {
    unsigned value = 0;
    int line = 0; // the number of the line that first defines it
    bool set = false;
};

using SymbolValues = std::map<std::string, unsigned>;

struct ModelLine {
    int number = 0;                  // the line number of the listing
    unsigned start = 0;              // the location at the start of the line
    bool skipped = false;            // conditional assembly skips it
    std::optional<unsigned> address; // the listing's address field
    std::string code;                // the bytes the listing shows
    std::string object;              // the object bytes the line emits (zero fills included)
    bool shortened = false;          // a long branch assembled short
    bool listed = true;              // the listing level is above 0 when the line is written
    bool copied = false;             // -a: copied as text for a label defined nowhere
};

// A run of object bytes with the addresses they are meant for.
struct Chunk {
    enum class Kind {
        Code,    // bytes of a statement
        OrgFill, // zeros of a later ORG that moves forward
        Reserve, // zeros of an RMB outside sections
    };
    Kind kind = Kind::Code;
    unsigned address = 0;
    std::string bytes;
    int line = 0;
};

// A relative branch and what it reaches.
struct ModelBranch {
    int line = 0;            // index into the program's lines
    unsigned address = 0;    // where it starts
    unsigned target = 0;     // the value of its operand
    bool longBranch = false; // written as a long branch
    bool shortened = false;  // assembled short (-y)
    bool forceLong = false;
    bool reachesShort = false; // an 8-bit offset would reach the target from here
};

struct ModelProblem {
    enum class Kind {
        ByteRange,       // a value that does not fit in a byte
        DirectPage,      // '<' before an address outside the direct page
        Offset8,         // '<' before an offset beyond 8 bits
        ShortBranch,     // a short branch out of reach
        ShortenedBranch, // a long branch assembled short that does not reach
        PastTop,         // code past $FFFF
        Other,           // what the generator never writes
    };
    Kind kind = Kind::Other;
    int line = 0; // index into the program's lines
    std::string text;
};

struct Layout {
    std::vector<ModelLine> lines;
    std::vector<Chunk> chunks;
    std::map<std::string, ModelSymbol> symbols; // by the name the table prints
    // -a: the names referred to and defined nowhere, which the table
    // prints with line 32767 and the address of their first statement.
    std::map<std::string, ModelSymbol> placeholders;
    std::vector<ModelBranch> branches;
    std::vector<int> copiedLines;     // -a: lines copied as text (a global label, or a label defined nowhere)
    unsigned loadAddress = 0;         // -k without Start: the first ORG, else 0
    unsigned entryAddress = 0;        // -k: END's value, else the load address
    std::optional<unsigned> endValue; // the execution address END sets (S9 record)
    bool origin = false;              // the program has an ORG
    unsigned objectSize = 0;          // Obj_Size
    // What makes the program invalid in this layout: a value that does not
    // fit its field, a short branch out of reach, an ORG below the code...
    std::vector<ModelProblem> problems;

    SymbolValues values() const;
};

struct ModelOptions {
    bool gaps = false;       // -f -q: later ORGs and RMB leave gaps
    bool optimise = false;   // -y: the long branches of `shortened` are short
    bool fcbText = false;    // -a: statements naming labels defined nowhere are copied
    std::set<int> shortened; // indices into the program's lines
};

// One sweep with the given values for labels defined further down.
Layout layOut(const Program& program, const ModelOptions& options, const SymbolValues& forward);

// The fixed point, starting from forward values 0; nothing when the sweeps
// do not settle.
std::optional<Layout> meaning(const Program& program, const ModelOptions& options);

// Why the program's meaning depends on the pass, "" when it does not: pass 1
// reads labels further down before they have values, pass 2 reads them as
// pass 1 left them; when the layout of the first sweep is not final, or a
// label read forward does not have its final value after it, a two-pass
// assembler lays the program out otherwise than it means.
std::string passDependence(const Program& program, const ModelOptions& options);

// The object as each format holds it.
std::string binaryImage(const Layout& layout);                    // -o
std::vector<Chunk> recordChunks(const Layout& layout, bool gaps); // -f, -f -q: bytes at addresses
std::string heldZerosImage(const Layout& layout);                 // -k -r: the binary less trailing RMB zeros

} // namespace as6x09::test
