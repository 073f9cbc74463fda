// The listing line: its number and address, its code digits, and its writing.
#include "driver/assembler.hpp"

#include <cstring>

namespace as6x09 {
namespace {

void putDigits(Assembler& as, const char* digits, int width, int column)
{
    Listing& l = as.listing;
    if (column + width <= TextColumn) {
        std::memcpy(as.input.line.columns() + column, digits, static_cast<std::size_t>(width));
        return;
    }
    // The code field ends where the source text begins: digits that would
    // reach it go to an extra line below the statement, 11 columns further
    // left, so a word at column 21 shows at column 10 there.
    if (!l.hasOverflow) {
        std::memset(l.overflow, ' ', TextColumn);
        l.overflow[TextColumn] = '\0';
        l.hasOverflow = true;
    }
    int target = column - 11;
    if (target < 10)
        target = 10;
    if (target + width > TextColumn)
        target = TextColumn - width;
    std::memcpy(l.overflow + target, digits, static_cast<std::size_t>(width));
}

} // namespace

void beginListingLine(Assembler& as)
{
    Listing& l = as.listing;
    as.pass.lastLabel = nullptr;
    l.hasOverflow = false;
    l.continuing = false;
    ++as.pass.lineSequence;
    ++as.input.lineNumber;
    as.pass.statementAddress = as.pass.object.locationCounter;
    writeListingPrefix(as);
}

void writeListingPrefix(Assembler& as)
{
    // Only a line that may be listed needs its prefix.
    if (!listingActive(as))
        return;
    // Numbers beyond five digits show their last five, leading zeros
    // included (100001 shows 00001), so the address field is never overwritten.
    std::uint64_t number = static_cast<std::uint64_t>(as.pass.lineSequence);
    auto shown = static_cast<std::uint32_t>(number % 100000);
    int width = number > 99999 ? 5 : 1;
    char digits[5];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + shown % 10);
        shown /= 10;
    } while (shown != 0 || n < width);
    char* columns = as.input.line.columns();
    for (int i = 0; i < n; ++i)
        columns[i] = digits[n - 1 - i];
    std::memset(columns + n, ' ', static_cast<std::size_t>(TextColumn - n));
    if (as.macros.lineFromExpansion)
        columns[ExpansionMarkColumn] = ExpansionMark;
    listAddress(as, as.pass.statementAddress);
}

void writeListingLine(Assembler& as)
{
    Listing& l = as.listing;
    if (!listingActive(as))
        return;
    const LineBuffer& line = as.input.line;
    if (l.continuing) {
        l.stream->write(line.listingLine(), TextColumn);
        l.stream->put('\n');
    } else {
        l.stream->write(line.listingLine(), line.listingLength());
    }
    if (l.hasOverflow) {
        int end = TextColumn;
        while (end > 0 && l.overflow[end - 1] == ' ')
            --end;
        l.stream->write(l.overflow, static_cast<std::size_t>(end));
        l.stream->put('\n');
        l.hasOverflow = false;
    }
}

void continueListingLine(Assembler& as)
{
    writeListingLine(as);
    std::memset(as.input.line.columns(), ' ', TextColumn);
    as.listing.continuing = true;
    listAddress(as, as.pass.object.locationCounter);
}

void writeListingReport(Assembler& as, const char* message)
{
    OutputStream& listing = *as.listing.stream;
    listing.puts("*** ");
    listing.puts(message);
    listing.put('\n');
}

void listByte(Assembler& as, unsigned b, int column)
{
    if (!listingActive(as))
        return;
    char digits[2] = {hexDigit(b >> 4), hexDigit(b)};
    putDigits(as, digits, 2, column);
}

void listWord(Assembler& as, unsigned w, int column)
{
    if (!listingActive(as))
        return;
    char digits[4] = {hexDigit(w >> 12), hexDigit(w >> 8), hexDigit(w >> 4), hexDigit(w)};
    putDigits(as, digits, 4, column);
}

void listAddress(Assembler& as, unsigned a) { listWord(as, a, 5); }

void clearListingAddress(Assembler& as)
{
    if (listingActive(as))
        std::memset(as.input.line.columns() + 5, ' ', 4);
}

} // namespace as6x09
