// FCB, FDB, FCC, FCS, FCN, RZB, FILL and RMB.
#include "driver/assembler.hpp"
#include "symbols/numbers.hpp"

namespace as6x09 {
namespace {

// A string item of FCB or FDB after its opening double quote: it ends at a
// double quote that is not doubled, or at the end of the line.  Answers the
// bytes one at a time through emit(cursor) until then.
template <class Emit> void quotedString(Assembler& as, Emit emit)
{
    char*& c = as.lexer.cursor;
    for (;;) {
        if (*c == '"') {
            ++c;
            if (*c != '"')
                return;
        } else if (atTextEnd(*c)) {
            return;
        }
        emit(c);
    }
}

// A count of 0x8000 and above is negative and emits nothing.
void zeroBytes(Assembler& as, std::uint16_t n)
{
    if (static_cast<std::int16_t>(n) > 0)
        emitZeroBytes(as, n);
}

} // namespace

void handleFcb(Assembler& as)
{
    char*& c = as.lexer.cursor;
    skipBlanks(as);
    do {
        if (acceptChar(as, '"')) {
            quotedString(as, [&](char*& p) { emitDataByte(as, static_cast<unsigned char>(*p++)); });
        } else if (acceptChar(as, '#')) {
            while (isHexDigit(*c)) {
                auto high = static_cast<unsigned>(hexDigitValue(*c++));
                if (!isHexDigit(*c)) {
                    reportError(as, Message::OddHexDigits);
                    break;
                }
                emitDataByte(as, high * 16 + static_cast<unsigned>(hexDigitValue(*c++)));
            }
        } else if (acceptChar(as, '>')) {
            emitDataWord(as, evalExpression(as));
        } else {
            emitDataByte(as, evalByte(as));
        }
    } while (acceptChar(as, ','));
}

void handleFdb(Assembler& as)
{
    skipBlanks(as);
    do {
        if (acceptChar(as, '"')) {
            quotedString(as, [&](char*& p) {
                unsigned char b = static_cast<unsigned char>(*p);
                // A double-byte character is one word, lead byte first.  A
                // lead byte left alone at the line's end is a byte like any other.
                if (isShiftJisLead(b) && !atTextEnd(p[1])) {
                    emitDataByte(as, b);
                    emitDataByte(as, static_cast<unsigned char>(p[1]));
                    p += 2;
                } else {
                    emitDataWord(as, b);
                    ++p;
                }
            });
        } else {
            emitDataWord(as, evalExpression(as));
        }
    } while (acceptChar(as, ','));
}

void handleFcc(Assembler& as) { handleStringData(as, false); }

void handleFcs(Assembler& as) { handleStringData(as, true); }

// FCN: the strings of FCC and a zero byte after them.
void handleFcn(Assembler& as)
{
    handleStringData(as, false);
    emitDataByte(as, 0);
}

void handleStringData(Assembler& as, bool markLast)
{
    char*& c = as.lexer.cursor;
    skipBlanks(as);
    for (;;) {
        char d = *c;
        if (d != '\0')
            ++c;
        if (d == '$' && toUpper(*c) == 'M') {
            LabelName name;
            scanLabel(as, name);
            if (equalsIgnoringCase(name, "modnam")) {
                const char* module = as.options.moduleName;
                for (int i = 0; module[i] != '\0'; ++i) {
                    unsigned ch = static_cast<unsigned char>(module[i]);
                    if (markLast && module[i + 1] == '\0')
                        ch |= 0x80;
                    emitDataByte(as, ch);
                }
            } else {
                reportError(as, Message::BadFccName);
            }
        } else if (d != '\0' && (isLabelChar(d) || d == '%' || d == '(')) {
            --c;
            emitDataByte(as, evalByte(as));
        } else {
            // Any other character delimits a string.
            for (;;) {
                char ch = *c;
                if (ch == '\0' || d == '\0') {
                    reportError(as, Message::MissingDelimiter);
                    return;
                }
                ++c;
                if (ch == d)
                    break;
                if (ch == '\n') {
                    reportError(as, Message::MissingDelimiter);
                    return;
                }
                unsigned byte = static_cast<unsigned char>(ch);
                if (markLast && *c == d)
                    byte |= 0x80;
                emitDataByte(as, byte);
            }
        }
        if (*c != ',')
            return;
        ++c;
    }
}

void handleRzb(Assembler& as)
{
    skipBlanks(as);
    std::uint16_t n = evalConstant(as);
    showAddressValue(as, as.pass.object.locationCounter);
    zeroBytes(as, n);
}

// FILL value,count: count bytes of the value (a byte as FCB's), listed as
// data bytes; the count as RZB's, a negative one emitting nothing.
void handleFill(Assembler& as)
{
    skipBlanks(as);
    std::uint8_t value = evalByte(as);
    if (!expectChar(as, ','))
        return;
    std::uint16_t n = evalConstant(as);
    if (static_cast<std::int16_t>(n) > 0)
        emitRepeatedByte(as, value, n);
}

void handleRmb(Assembler& as)
{
    skipBlanks(as);
    ObjectCounters& counters = as.pass.object;
    Sections& sections = as.pass.sections;
    if (sections.sectionState != SectionNone) {
        std::uint16_t n = evalConstant(as);
        if (as.pass.lastLabel)
            as.pass.lastLabel->value = sections.dataCounter;
        showAddressValue(as, sections.dataCounter);
        sections.dataCounter = static_cast<std::uint16_t>(sections.dataCounter + n);
        return;
    }
    if (as.options.allowAddressGaps && as.options.objectFormat == FormatSRecords) {
        leaveAddressGap(as, evalConstant(as));
        return;
    }
    std::uint16_t n = evalConstant(as);
    showAddressValue(as, counters.locationCounter);
    if (!as.options.holdsBackReservedZeros())
        zeroBytes(as, n);
    else if (static_cast<std::int16_t>(n) > 0) // the zeros RZB would write
        holdZeros(as, n);
}

} // namespace as6x09
