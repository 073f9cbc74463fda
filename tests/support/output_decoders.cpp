/*
 * Turns the assembler's written outputs back into structures that checks can compare. The decoders
 * of whole text outputs first split their input with textLines and give up on a bad line end; they
 * then match line by line, using small field readers that signal a mismatch through their return
 * value. The first problem stops a decoder and is left in an error string, while whatever was read
 * before it stays in the result. Calls share no state. An AddressImage is filled from decoded
 * S-records, so decodeSRecords has to run before imageOf.
 */
#include "support/output_decoders.hpp"

#include <cstdio>

namespace as6x09::test {

// Only the low 16 bits are shown, so 0x12345 gives "$2345". The text is then five characters at
// most and fits the buffer with its terminator.
std::string hex4(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", v & 0xFFFF);
    return text;
}

namespace {

// The two letter cases are allowed separately because the outputs differ: S-records and listing
// fields use upper case, fcb lines and symbol values lower case. Decimal digits pass under either
// setting.
int hexValue(char c, bool upper, bool lower)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (upper && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (lower && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two hexadecimal digits at text[at]; -1 when they are not.
int hexByte(std::string_view text, std::size_t at, bool upper, bool lower)
{
    // The length test comes before the reads, so callers may pass a position at or near the end of
    // the text and get -1 for a pair that is cut off.
    if (at + 2 > text.size())
        return -1;
    int high = hexValue(text[at], upper, lower);
    int low = hexValue(text[at + 1], upper, lower);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

std::string lineError(std::size_t index, const std::string& what)
{
    return "line " + std::to_string(index + 1) + ": " + what;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number that fills the text, optionally negative.
std::optional<int> decimal(std::string_view text)
{
    std::size_t i = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    // Rejects an empty text and a lone "-". The limit of nine digits keeps the value at 999999999
    // or below, which a 32-bit int holds, so the loop cannot overflow.
    if (i == text.size() || text.size() - i > 9)
        return std::nullopt;
    int value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// A field printed right-aligned in `width` columns ("%15s", "%4d"): blanks,
// then a word without blanks; a longer word fills it without blanks.  Reads
// it at text[at] and answers the word, or nothing when the form is not met.
std::optional<std::string_view> alignedField(std::string_view text, std::size_t& at, std::size_t width)
{
    std::size_t start = at, i = at;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::size_t wordStart = i;
    while (i < text.size() && text[i] != ' ')
        ++i;
    std::size_t blanks = wordStart - start, length = i - wordStart;
    // With width 4, "12" needs exactly two blanks before it, and "12345" is longer than the field
    // and must have none. On a mismatch `at` keeps its old value.
    if (length == 0 || (length < width ? blanks != width - length : blanks != 0))
        return std::nullopt;
    at = i;
    return text.substr(wordStart, length);
}

// One row of the symbol table printout: one to three records "%15s %4d %04x",
// each followed by a blank except the third, which ends the row.  A row of
// fewer than three records is the last and ends in a blank.
bool symbolRow(std::string_view line, std::vector<SymbolTableRow>& rows, bool& lastRow)
{
    std::size_t at = 0;
    // Records are gathered here and handed over only once the whole line has matched, so a
    // rejected line leaves `rows` and `lastRow` untouched.
    std::vector<SymbolTableRow> found;
    while (found.size() < 3) {
        auto name = alignedField(line, at, 15);
        if (!name || at >= line.size() || line[at] != ' ')
            return false;
        ++at;
        auto number = alignedField(line, at, 4);
        if (!number || at >= line.size() || line[at] != ' ')
            return false;
        ++at;
        std::optional<int> lineNumber = decimal(*number);
        if (!lineNumber || at + 4 > line.size())
            return false;
        int high = hexByte(line, at, false, true), low = hexByte(line, at + 2, false, true);
        if (high < 0 || low < 0)
            return false;
        at += 4;
        found.push_back({std::string(*name), *lineNumber, static_cast<unsigned>(high * 256 + low)});
        if (found.size() == 3)
            break;
        // After the first or second record a blank must follow. If that blank is also the end of
        // the line, the row is a short one; otherwise another record has to begin right after it.
        if (at >= line.size() || line[at] != ' ')
            return false;
        ++at;
        if (at == line.size())
            break; // a short last row
    }
    if (at != line.size())
        return false;
    // A table whose size is a multiple of three ends in a full row, which leaves this false.
    // Callers therefore accept a full row at the end too, and use the flag only to refuse a short
    // row earlier.
    lastRow = found.size() < 3;
    rows.insert(rows.end(), found.begin(), found.end());
    return true;
}

// The symbol rows of lines[first, end), in order; false at the first line
// that is not a row, or when a short row is not the last.
bool symbolRows(const std::vector<std::string_view>& lines, std::size_t first, std::size_t end,
                std::vector<SymbolTableRow>& rows)
{
    // Rows read before a failing line stay in `rows`.
    for (std::size_t i = first; i < end; ++i) {
        bool lastRow = false;
        if (!symbolRow(lines[i], rows, lastRow) || (lastRow && i + 1 != end))
            return false;
    }
    return true;
}

// Reads one listing line by fixed columns: 0-4 number, 5-8 address, 9 the expansion mark, 10-23
// code, 24 onwards source text. The kind follows from which fields are filled: a number makes a
// statement, an address without a number a continuation, and neither an overflow line. On failure
// `out` may be partly filled.
bool listingLine(std::string_view line, ListingLine& out, std::string& error)
{
    // Tested first because a message line has no prefix columns and would fail the field checks
    // below.
    if (line.substr(0, 4) == "*** ") {
        out.kind = ListingLine::Kind::Error;
        out.text = std::string(line.substr(4));
        return true;
    }
    // An overflow line is written without its trailing blanks.
    std::string prefix(line.substr(0, 24));
    if (line.size() < 24) {
        // The shortest accepted form is ten blank columns and one pair of code digits, 12
        // characters in all. Padding such a line to 24 lets the code below index every prefix
        // column.
        if (line.size() < 12 || line.substr(0, 10) != "          ") {
            error = "a line shorter than the 24 prefix columns";
            return false;
        }
        prefix.resize(24, ' ');
    }
    // This view, like the address view below, points into the local `prefix`, which must not be
    // resized from here on.
    std::string_view number = std::string_view(prefix).substr(0, 5);
    out.shortened = number[4] == '<';
    std::size_t digits = 0;
    while (digits < 5 && isDigit(number[digits]))
        ++digits;
    // The number is left-aligned, so the columns after its digits must be blank. When '<' takes
    // column 4, only columns up to 3 are checked: "12  <" has two digits, then blanks in columns 2
    // and 3.
    for (std::size_t i = digits; i < (out.shortened ? 4u : 5u); ++i)
        if (number[i] != ' ') {
            error = "a bad line number field";
            return false;
        }
    out.expanded = prefix[9] == '+';
    if (prefix[9] != ' ' && !(out.expanded && digits > 0)) {
        error = "column 9 is neither blank nor the '+' of a statement";
        return false;
    }
    std::string_view address = std::string_view(prefix).substr(5, 4);
    // A blank field leaves `out.address` empty, which later separates an overflow line from a
    // continuation.
    if (address != "    ") {
        int high = hexByte(address, 0, true, false), low = hexByte(address, 2, true, false);
        if (high < 0 || low < 0) {
            error = "a bad address field";
            return false;
        }
        out.address = static_cast<unsigned>(high * 256 + low);
    }
    // Blanks between groups of digits are dropped before pairing: "86 41" becomes "8641" and then
    // two bytes. The 14 columns hold at most seven bytes.
    std::string digitsOfCode;
    for (std::size_t i = 10; i < 24; ++i) {
        char c = prefix[i];
        if (c == ' ')
            continue;
        if (hexValue(c, true, false) < 0) {
            error = "a bad character in the code field";
            return false;
        }
        digitsOfCode += c;
    }
    if (digitsOfCode.size() % 2 != 0) {
        error = "an odd number of digits in the code field";
        return false;
    }
    // hexByte cannot answer -1 here, since each character was checked above and their number is
    // even.
    for (std::size_t i = 0; i < digitsOfCode.size(); i += 2)
        out.code += static_cast<char>(hexByte(digitsOfCode, i, true, false));
    out.text = line.size() > 24 ? std::string(line.substr(24)) : std::string();
    if (digits > 0) {
        out.kind = ListingLine::Kind::Statement;
        // The dereference is sound because the field holds one to five digits, which decimal
        // accepts.
        out.number = *decimal(number.substr(0, digits));
        return true;
    }
    if (out.shortened || !out.text.empty()) {
        error = "a source line without a line number";
        return false;
    }
    out.kind = out.address ? ListingLine::Kind::Continuation : ListingLine::Kind::Overflow;
    return true;
}

std::optional<unsigned> figureAfter(std::string_view text, std::string_view label)
{
    // Searches from the end, so the last occurrence of the label counts when the text holds more
    // than one.
    std::size_t at = text.rfind(label);
    if (at == std::string_view::npos)
        return std::nullopt;
    at += label.size();
    unsigned value = 0;
    std::size_t start = at;
    while (at < text.size() && isDigit(text[at]))
        value = value * 10 + static_cast<unsigned>(text[at++] - '0');
    if (at == start)
        return std::nullopt;
    return value;
}

// The bytes of a line "\tfcb $xx,$xx...", or false for any other line.  A
// copied source line may begin with "\tfcb " too (an FCB whose operand names
// a label defined nowhere), but never holds only such bytes: it names a label.
bool fcbLine(std::string_view line, std::string& bytes)
{
    if (line.substr(0, 5) != "\tfcb ")
        return false;
    // Each item "$xx" takes three characters and a comma, hence the step of 4. In "\tfcb $01,$ff"
    // the bytes are read at 5 and 9, and 9 + 3 equals the length, which ends the list. A false
    // answer can leave earlier bytes in `bytes`.
    for (std::size_t at = 5;; at += 4) {
        int b = at < line.size() && line[at] == '$' ? hexByte(line, at + 1, false, true) : -1;
        if (b < 0)
            return false;
        bytes += static_cast<char>(b);
        if (at + 3 == line.size())
            return true;
        // Reading this position is within bounds: hexByte succeeded, so the line reaches at least
        // at + 3, and the case where it ends there has just returned.
        if (line[at + 3] != ',')
            return false;
    }
}

} // namespace

// The lines are views into `text`, which must outlive them. Splitting goes on after a bad line
// end, but only the first is reported, and only if `*error` was empty on entry. An empty text
// gives no lines and no error.
std::vector<std::string_view> textLines(std::string_view text, std::string* error)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            if (error && error->empty())
                *error = lineError(lines.size(), "not ended by CR LF");
            lines.push_back(text.substr(start));
            break;
        }
        // The test for lf == start covers an empty line, where text[lf - 1] would belong to the
        // line before, or lie before the text.
        if (lf == start || text[lf - 1] != '\r') {
            if (error && error->empty())
                *error = lineError(lines.size(), "a line feed without a carriage return");
            lines.push_back(text.substr(start, lf - start));
        } else {
            lines.push_back(text.substr(start, lf - 1 - start));
        }
        start = lf + 1;
    }
    return lines;
}

SRecordFile decodeSRecords(std::string_view text)
{
    SRecordFile file;
    std::vector<std::string_view> lines = textLines(text, &file.error);
    if (!file.error.empty())
        return file;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Once the end record is read, a further line of whatever kind is an error, a second S9
        // included.
        if (file.entry) {
            file.error = lineError(i, "a line after the end record");
            return file;
        }
        // Ten characters are the type and four bytes: length, two address bytes and checksum. This
        // minimum is what makes the indexing of `values` and the substr below valid.
        if (line.size() < 10 || line[0] != 'S' || (line[1] != '1' && line[1] != '9') || line.size() % 2 != 0) {
            file.error = lineError(i, "not an S1 or S9 record");
            return file;
        }
        std::string values;
        for (std::size_t at = 2; at < line.size(); at += 2) {
            int b = hexByte(line, at, true, false);
            if (b < 0) {
                file.error = lineError(i, "not upper-case hexadecimal");
                return file;
            }
            values += static_cast<char>(b);
        }
        unsigned length = static_cast<unsigned char>(values[0]);
        // The length byte counts the address, data and checksum, but not itself.
        if (length != values.size() - 1) {
            file.error = lineError(i, "the length byte does not count the record");
            return file;
        }
        unsigned sum = 0;
        for (char c : values)
            sum += static_cast<unsigned char>(c);
        // The checksum is the ones' complement of the sum of the other bytes, so adding it too
        // must give FF in the low byte. For S9030000FC: 03 + 00 + 00 + FC = FF.
        if ((sum & 0xFF) != 0xFF) {
            file.error = lineError(i, "bad checksum");
            return file;
        }
        unsigned address = static_cast<unsigned char>(values[1]) * 256u + static_cast<unsigned char>(values[2]);
        if (line[1] == '9') {
            // Two address bytes and the checksum make 3, so a larger length would mean data.
            if (length != 3) {
                file.error = lineError(i, "an end record with data");
                return file;
            }
            file.entry = address;
            continue;
        }
        // Leaves out the length and address in front and the checksum at the end: 4 of the bytes
        // in `values` are not data.
        std::string data = values.substr(3, values.size() - 4);
        if (data.empty() || data.size() > 32) {
            file.error = lineError(i, "an S1 record of " + std::to_string(data.size()) + " data bytes");
            return file;
        }
        file.records.push_back({address, data});
    }
    // An empty text also ends up here, since textLines finds nothing wrong with it.
    if (!file.entry)
        file.error = "no end record";
    return file;
}

// Addresses are ignored: gaps between records are not filled, and the data is not sorted.
std::string recordData(const SRecordFile& file)
{
    std::string data;
    for (const SRecord& r : file.records)
        data += r.data;
    return data;
}

// -1 marks an address without a byte. The slots are 16 bits wide so that the mark stays distinct
// from all byte values, 0 and 0xFF included.
AddressImage::AddressImage() : bytes_(0x10000, -1) {}

bool AddressImage::place(unsigned address, std::string_view data, std::string* error)
{
    char where[64];
    // Checked before a byte is stored, so a record that is too long changes nothing. One byte at
    // $FFFF gives 0x10000 and fits; two give 0x10001 and are refused.
    if (address + data.size() > 0x10000) {
        std::snprintf(where, sizeof where, "%zu bytes at $%04X run past $FFFF", data.size(), address);
        if (error)
            *error = where;
        return false;
    }
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::int16_t& slot = bytes_[address + i];
        // A collision is found byte by byte: those placed before it stay in the image and are
        // counted.
        if (slot >= 0) {
            std::snprintf(where, sizeof where, "address $%04zX written twice", address + i);
            if (error)
                *error = where;
            return false;
        }
        slot = static_cast<unsigned char>(data[i]);
        ++count_;
    }
    return true;
}

// Adds to what the image already holds, so pass a new one to get the contents of this file alone.
// Records placed before a refused one remain.
bool imageOf(const SRecordFile& file, AddressImage& image, std::string* error)
{
    for (const SRecord& r : file.records)
        if (!image.place(r.address, r.data, error))
            return false;
    return true;
}

FcbText decodeFcbText(std::string_view text)
{
    FcbText out;
    std::vector<std::string_view> lines = textLines(text, &out.error);
    if (!out.error.empty())
        return out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        FcbItem item;
        item.copied = !fcbLine(line, item.bytes);
        if (item.copied) {
            // fcbLine may have stored bytes before it met something else: "\tfcb $01,label" leaves
            // 01 behind, which must not count as object data.
            item.bytes.clear();
            item.text = std::string(line);
        } else if (item.bytes.size() > 16) {
            out.error = lineError(i, "an fcb line of more than 16 bytes");
            return out;
        }
        out.items.push_back(item);
    }
    return out;
}

std::string fcbBytes(const FcbText& text)
{
    std::string bytes;
    for (const FcbItem& item : text.items)
        if (!item.copied)
            bytes += item.bytes;
    return bytes;
}

FbasicFrame decodeFbasicFrame(std::string_view file)
{
    FbasicFrame frame;
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(file[at]); };
    // Words are stored high byte first: 12 34 reads as 0x1234. Neither lambda checks bounds; the
    // size test below has to come before their first use.
    auto word = [&](std::size_t at) { return byte(at) * 256u + byte(at + 1); };
    // Five header bytes and six trailer bytes; a file of exactly 11 has empty data.
    if (file.size() < 11) {
        frame.error = "shorter than header and trailer";
        return frame;
    }
    if (byte(0) != 0) {
        frame.error = "the header does not begin with 00";
        return frame;
    }
    frame.length = word(1);
    frame.load = word(3);
    // The trailer is located from the end of the file and not from the length field, so a caller
    // can compare `length` with the size of `data`. In a 15-byte file t is 9 and the data is the 4
    // bytes at 5 to 8.
    std::size_t t = file.size() - 6;
    if (byte(t) != 0xFF || word(t + 1) != 0 || byte(t + 5) != 0x1A) {
        frame.error = "a bad trailer";
        return frame;
    }
    frame.entry = word(t + 3);
    frame.data = std::string(file.substr(5, t - 5));
    return frame;
}

ParsedListing parseListing(std::string_view text)
{
    ParsedListing out;
    std::vector<std::string_view> lines = textLines(text, &out.error);
    if (!out.error.empty())
        return out;
    // The optional parts are taken off from the back, totals first and then symbol rows, with
    // `end` moving up each time. What remains must consist of listing lines.
    std::size_t end = lines.size();
    // "\n    Total Errors n\n" closes a listing.
    if (end >= 2 && lines[end - 1].substr(0, 17) == "    Total Errors " && lines[end - 2].empty()) {
        out.totalErrors = decimal(lines[end - 1].substr(17));
        if (!out.totalErrors) {
            out.error = "a bad Total Errors line";
            return out;
        }
        end -= 2;
    }
    // The symbol table: rows after an empty line (which is missing when the
    // last listing line came without its line end: the "\n" before the table
    // ends that line instead).
    std::size_t first = end;
    while (first > 0) {
        bool lastRow = false;
        std::vector<SymbolTableRow> ignored;
        // The scan runs upwards, so only the first line it looks at may be a short row; a short
        // row higher up ends the table.
        if (!symbolRow(lines[first - 1], ignored, lastRow) || (lastRow && first != end))
            break;
        --first;
    }
    if (first < end || (end > 0 && lines[end - 1].empty())) {
        // The scan above has already accepted these lines, so the answer needs no check. This
        // second pass collects the rows in file order.
        symbolRows(lines, first, end, out.symbols);
        end = first;
        // Drops the empty line before the table, which listingLine would reject. With no symbol
        // rows at all, a final empty line is dropped the same way.
        if (end > 0 && lines[end - 1].empty())
            --end;
    }
    for (std::size_t i = 0; i < end; ++i) {
        ListingLine line;
        std::string error;
        if (!listingLine(lines[i], line, error)) {
            out.error = lineError(i, error);
            return out;
        }
        out.lines.push_back(std::move(line));
    }
    return out;
}

std::vector<SymbolTableRow> parseSymbolTable(std::string_view text, std::string* error)
{
    std::vector<SymbolTableRow> rows;
    std::string problem;
    std::vector<std::string_view> lines = textLines(text, &problem);
    if (problem.empty() && !symbolRows(lines, 0, lines.size(), rows))
        problem = "not a symbol table printout";
    // Assigned on success too, so an old message in the caller's string is cleared. On failure the
    // rows read before the bad line are still returned.
    if (error)
        *error = problem;
    return rows;
}

std::optional<unsigned> objectSizeOf(std::string_view standardError)
{
    // "$%04x(%d)": the four hexadecimal digits, since the decimal figure
    // reads the same 16 bits as a signed number.
    std::string_view label = "\r\n    Obj_Size = $";
    std::size_t at = standardError.rfind(label);
    if (at == std::string_view::npos)
        return std::nullopt;
    at += label.size();
    int high = hexByte(standardError, at, false, true), low = hexByte(standardError, at + 2, false, true);
    if (high < 0 || low < 0)
        return std::nullopt;
    return static_cast<unsigned>(high * 256 + low);
}

std::optional<int> errorCountOf(std::string_view standardError)
{
    // A missing totals line answers nothing, which keeps it apart from a count of 0.
    std::optional<unsigned> n = figureAfter(standardError, "\r\n    Total Errors ");
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

} // namespace as6x09::test
