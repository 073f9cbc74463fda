// Readers of the assembler's outputs: S-records, fcb text, the F-BASIC frame,
// the listing and the symbol table printout.  Each reader is strict: it
// answers what it read and, in `error`, the first thing that does not have
// the documented form, so that a checker can tell a wrong output from one
// it cannot read.  Used by the generated-program checks and the fuzz target;
// they depend on nothing but the standard library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace as6x09::test {

// An address as the checks' reports write it: "$1A2B".
std::string hex4(unsigned v);

// The lines of a text output, each written with CR LF; the CR LF is not part
// of the line.  A text that does not end in CR LF, or holds a line feed
// without its carriage return, sets `error`.
std::vector<std::string_view> textLines(std::string_view text, std::string* error);

struct SRecord {
    unsigned address = 0;
    std::string data;
};

struct SRecordFile {
    std::vector<SRecord> records;  // the S1 records in file order
    std::optional<unsigned> entry; // the address of the S9 end record
    std::string error;
};

// S1 records (upper-case hexadecimal, length and checksum checked, at most 32
// data bytes) and one S9 end record as the last line.
SRecordFile decodeSRecords(std::string_view text);

// The data bytes of all records, in file order.
std::string recordData(const SRecordFile& file);

// The 64K target addresses and the byte each one received.  `place` refuses
// (answers false, with a reason) a byte at an address that already has one
// and a record that runs past $FFFF.
class AddressImage {
public:
    AddressImage();
    bool place(unsigned address, std::string_view data, std::string* error);
    // The byte at an address, or -1 when nothing was placed there.
    int at(unsigned address) const { return bytes_[address & 0xFFFF]; }
    std::size_t size() const { return count_; }
    bool operator==(const AddressImage& other) const { return bytes_ == other.bytes_; }

private:
    std::vector<std::int16_t> bytes_;
    std::size_t count_ = 0;
};

// Every record of the file placed at its address.
bool imageOf(const SRecordFile& file, AddressImage& image, std::string* error);

struct FcbItem {
    bool copied = false; // a source line copied as text, else a line of fcb bytes
    std::string text;    // the copied line, without its line end
    std::string bytes;   // the bytes of an fcb line
};

struct FcbText {
    std::vector<FcbItem> items;
    std::string error;
};

// Lines "\tfcb $xx,$xx..." (lower-case digits, at most 16 bytes) and, between
// them, source lines copied as text: every line that is not such a list.
FcbText decodeFcbText(std::string_view text);

// The bytes of all fcb lines, in order.
std::string fcbBytes(const FcbText& text);

// The F-BASIC machine-language file: 00, length, load address, the object,
// FF 00 00, execution address, 1A.  The data is what lies between header
// and trailer; `length` is the header's field, which should count it.
struct FbasicFrame {
    unsigned length = 0;
    unsigned load = 0;
    unsigned entry = 0;
    std::string data;
    std::string error;
};

FbasicFrame decodeFbasicFrame(std::string_view file);

struct ListingLine {
    enum class Kind {
        Statement,    // a source line: number, address, code, text
        Continuation, // more bytes of a data statement: address and code only
        Overflow,     // code digits moved below their statement: code only
        Error,        // "*** message" above a statement
    };
    Kind kind = Kind::Statement;
    int number = 0;         // the line number (a statement line)
    bool shortened = false; // '<' in column 4: a long branch assembled short
    bool expanded = false;  // '+' in column 9: a line of a macro expansion
    std::optional<unsigned> address;
    std::string code; // the bytes of the code field, in column order
    std::string text; // the source text after the 24 prefix columns
};

struct SymbolTableRow {
    std::string name;
    int line = 0;
    unsigned value = 0;
};

struct ParsedListing {
    std::vector<ListingLine> lines;
    std::vector<SymbolTableRow> symbols; // the -s printout after the listing
    std::optional<int> totalErrors;      // the closing "Total Errors" line
    std::string error;
};

// A listing as written to its file: the listing lines, then, when present,
// the symbol table printout and the closing "    Total Errors n" line.
ParsedListing parseListing(std::string_view text);

// A symbol table printout alone, as the standard output holds it under -s
// without a listing: rows of "%15s %4d %04x" records, three to a row.
std::vector<SymbolTableRow> parseSymbolTable(std::string_view text, std::string* error);

// The "    Obj_Size = $xxxx(n)" figure of the totals on the standard error.
std::optional<unsigned> objectSizeOf(std::string_view standardError);
// The "    Total Errors n" figure of the totals on the standard error.
std::optional<int> errorCountOf(std::string_view standardError);

} // namespace as6x09::test
