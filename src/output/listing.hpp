// The listing line: 24 columns of line number, address and code, then the
// source text, which the line reader reads straight into the line's text field.
#pragma once

#include "driver/line_buffer.hpp"
#include "output/stream.hpp"

#include <cstdint>

namespace as6x09 {

struct Assembler;

// A line of a macro's expansion is marked in the column between the address
// and the code, which no other line uses.
constexpr int ExpansionMarkColumn = 9;
constexpr char ExpansionMark = '+';

// The listing line is the current source line's buffer (its prefix columns
// and its text); the listing keeps its layout.
struct Listing {
    std::int64_t listingLevel = 0;  // lines are written while above 0
    OutputStream file;              // the -l file
    OutputStream* stream = nullptr; // the -l file or the standard output

    // Code digits that would run into the source text go on an extra line.
    char overflow[TextColumn + 1] = {};
    bool hasOverflow = false;
    // A data statement's further lines show no text, only a line end.
    bool continuing = false;
};

void beginListingLine(Assembler& as);
// Number and address field of the current line (again, when OPT switches the listing on).
void writeListingPrefix(Assembler& as);
void writeListingLine(Assembler& as);
// Writes the line and turns it into the continuation line of a data
// statement: no number and no text, the location counter as its address.
void continueListingLine(Assembler& as);
void listByte(Assembler& as, unsigned b, int column);
void listWord(Assembler& as, unsigned w, int column);
void listAddress(Assembler& as, unsigned a);
void clearListingAddress(Assembler& as);
// A report, "*** " and the message, on a line of its own.
void writeListingReport(Assembler& as, const char* message);

} // namespace as6x09
