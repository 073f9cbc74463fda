// The record of a statement's output, and its commit: the bytes to the
// object in every pass, the code field of the listing in pass 2.
#include "driver/assembler.hpp"

#include <algorithm>

namespace as6x09 {
namespace {

void add(Assembler& as, StatementCode::Item item, std::uint32_t value, unsigned bytes)
{
    StatementCode& code = as.statement;
    code.byteCount += bytes;
    code.pieces.push({value, item, static_cast<std::uint8_t>(bytes)});
}

void addOther(Assembler& as, StatementCode::Item item, std::uint32_t value)
{
    StatementCode& code = as.statement;
    code.extras |= StatementCode::OtherPieces;
    code.pieces.push({value, item, 0});
}

// The columns of the code field.  An instruction: the opcode at 10 (a prefix
// at 10 and the opcode at 12), its operand bytes from 15, three columns a
// byte and four a word.  A data sequence from 10: bytes three columns apart,
// words five, packed bytes two; an item that would start beyond its limit
// opens a continuation line.
constexpr int OpcodeColumn = 10;
constexpr int PrefixedOpcodeColumn = 12;
constexpr int FirstOperandColumn = 15;
constexpr int FirstDataColumn = 10;

struct DataLayout {
    int limit; // the last column an item of the kind may start at
    int step;
};
constexpr DataLayout DataBytes{20, 3}, DataWords{18, 5}, PackedBytes{23, 2};

void writeReport(Assembler& as, const StatementCode::Report& report)
{
    if (report.listed)
        writeListingReport(as, report.text.c_str());
    as.diagnostics.errorStream->puts(report.errorLine.c_str());
}

} // namespace

void StatementCode::Pieces::growAndPush(Piece piece)
{
    auto larger = std::make_unique<Piece[]>(capacity_ * 2);
    std::copy(data_.get(), data_.get() + size_, larger.get());
    data_ = std::move(larger);
    capacity_ *= 2;
    data_[size_++] = piece;
}

void setOpcode(Assembler& as, std::uint8_t prefix, std::uint8_t opcode)
{
    add(as, StatementCode::Item::Opcode, static_cast<std::uint32_t>(prefix) << 8 | opcode, prefix != 0 ? 2 : 1);
}

void emitOperandByte(Assembler& as, unsigned b) { add(as, StatementCode::Item::OperandByte, b & 0xFF, 1); }
void emitOperandWord(Assembler& as, unsigned w) { add(as, StatementCode::Item::OperandWord, w & 0xFFFF, 2); }
void showOperandByte(Assembler& as, unsigned b) { add(as, StatementCode::Item::ShownByte, b & 0xFF, 0); }
void emitDataByte(Assembler& as, unsigned b) { add(as, StatementCode::Item::DataByte, b & 0xFF, 1); }
void emitDataWord(Assembler& as, unsigned w) { add(as, StatementCode::Item::DataWord, w & 0xFFFF, 2); }
void emitPackedByte(Assembler& as, unsigned b) { add(as, StatementCode::Item::PackedByte, b & 0xFF, 1); }

void emitZeroBytes(Assembler& as, std::uint32_t n)
{
    if (n != 0)
        addOther(as, StatementCode::Item::ZeroBytes, n);
}

void emitRepeatedByte(Assembler& as, unsigned b, std::uint16_t n)
{
    if (n != 0)
        addOther(as, StatementCode::Item::RepeatedByte, static_cast<std::uint32_t>(n) << 8 | (b & 0xFF));
}

void emitFillTo(Assembler& as, std::uint16_t address) { addOther(as, StatementCode::Item::FillTo, address); }

void emitFileBytes(Assembler& as, bool cut)
{
    StatementCode& code = as.statement;
    code.fileCut = cut;
    addOther(as, StatementCode::Item::FileBytes, static_cast<std::uint32_t>(code.fileBytes.size()));
}

void showAddressValue(Assembler& as, std::uint16_t value)
{
    StatementCode& code = as.statement;
    code.extras = static_cast<std::uint8_t>((code.extras & ~StatementCode::AddressBlank) | StatementCode::AddressValue);
    code.addressValue = value;
}

void blankAddressField(Assembler& as)
{
    StatementCode& code = as.statement;
    code.extras = static_cast<std::uint8_t>((code.extras & ~StatementCode::AddressValue) | StatementCode::AddressBlank);
}

void markShortened(Assembler& as) { as.statement.extras |= StatementCode::Shortened; }

void leaveModuleCrc(Assembler& as) { as.statement.extras |= StatementCode::OutsideModuleCrc; }

void beginStatement(Assembler& as) { as.statement.begin(); }

void queueReport(Assembler& as, StatementCode::Report report)
{
    StatementCode& code = as.statement;
    addOther(as, StatementCode::Item::Report, static_cast<std::uint32_t>(code.reports.size()));
    code.reports.push_back(std::move(report));
}

void writeQueuedReports(Assembler& as)
{
    for (const StatementCode::Report& report : as.statement.reports)
        writeReport(as, report);
    as.statement.reports.clear();
}

namespace {

// The short way of the commit, for the usual statement: nothing listed, only
// bytes and words put out, no zeros held back, no OS-9 module, and all of it
// below $FFFF.  Then the bytes need no checks of their own: outside pass 2
// only the counters move, in pass 2 the bytes are copied into the record
// buffer.  It leaves the object as the general way does.
bool commitPlainly(Assembler& as)
{
    const StatementCode& code = as.statement;
    ObjectCounters& counters = as.pass.object;
    if ((code.extras & (StatementCode::OtherPieces | StatementCode::OutsideModuleCrc)) || counters.pendingZeros != 0 ||
        counters.pastEnd || as.os9.os9Mode || counters.locationCounter + code.byteCount > 0xFFFF || listingActive(as))
        return false;
    auto end = static_cast<std::uint16_t>(counters.locationCounter + code.byteCount);
    if (as.inPass2()) {
        ObjectBuffer& buffer = as.object.objectBuffer;
        if (buffer.count + code.byteCount <= static_cast<std::uint32_t>(buffer.capacity)) {
            // As a rule they all fit the record: no record ends among them.
            std::uint8_t* out = buffer.bytes + buffer.count;
            for (const StatementCode::Piece& piece : code.pieces) {
                if (piece.bytes == 2)
                    *out++ = static_cast<std::uint8_t>(piece.value >> 8);
                if (piece.bytes != 0)
                    *out++ = static_cast<std::uint8_t>(piece.value);
            }
            buffer.count = static_cast<int>(out - buffer.bytes);
        } else {
            std::uint16_t address = counters.locationCounter;
            auto put = [&](unsigned b) {
                if (buffer.count >= buffer.capacity) {
                    counters.locationCounter = address; // where the next record begins
                    flushObjectBuffer(as);
                }
                buffer.bytes[buffer.count++] = static_cast<std::uint8_t>(b);
                ++address;
            };
            for (const StatementCode::Piece& piece : code.pieces) {
                if (piece.bytes == 2)
                    put(piece.value >> 8);
                if (piece.bytes != 0)
                    put(piece.value);
            }
        }
    }
    counters.locationCounter = end;
    counters.objectSize += code.byteCount;
    return true;
}

// The column of a data sequence's next item: an item that would start
// beyond its kind's limit opens a continuation line.
class DataColumns {
public:
    explicit DataColumns(bool listed) : listed_(listed) {}
    int next(Assembler& as, DataLayout layout)
    {
        if (column_ > layout.limit) {
            if (listed_)
                continueListingLine(as);
            column_ = FirstDataColumn;
        }
        int column = column_;
        column_ += layout.step;
        return column;
    }

private:
    bool listed_;
    int column_ = FirstDataColumn;
};

// INCLUDEBIN's bytes: the first listed as data bytes, the others only put out.
void commitFileBytes(Assembler& as, std::uint32_t count, DataColumns& columns)
{
    const StatementCode& code = as.statement;
    const std::uint8_t* bytes = code.fileBytes.data();
    std::uint32_t shown = std::min(count, ListedFileBytes);
    for (std::uint32_t i = 0; i < shown; ++i) {
        int column = columns.next(as, DataBytes);
        listByte(as, emitByte(as, bytes[i]), column);
    }
    for (std::uint32_t i = shown; i < count; ++i)
        emitByte(as, bytes[i]);
    if (code.fileCut)
        reportPastEnd(as);
}

// Every other statement: its pieces one by one, in the order described.
[[gnu::noinline]] void commitInFull(Assembler& as)
{
    using Item = StatementCode::Item;
    StatementCode& code = as.statement;
    bool listed = listingActive(as);
    if (listed) {
        if (code.extras & StatementCode::Shortened)
            as.input.line.columns()[4] = '<';
        if (code.extras & StatementCode::AddressValue)
            listAddress(as, code.addressValue);
        else if (code.extras & StatementCode::AddressBlank)
            clearListingAddress(as);
    }
    // EMOD's bytes are the CRC itself; OS-9 mode is on after it.
    bool outsideModuleCrc = code.extras & StatementCode::OutsideModuleCrc;
    if (outsideModuleCrc)
        as.os9.os9Mode = false;
    int operandColumn = FirstOperandColumn;
    DataColumns dataColumns(listed);
    for (const StatementCode::Piece& piece : code.pieces) {
        DataLayout layout{};
        switch (piece.item) {
        case Item::Opcode:
            if (piece.value > 0xFF) {
                listByte(as, emitByte(as, piece.value >> 8), OpcodeColumn);
                listByte(as, emitByte(as, piece.value), PrefixedOpcodeColumn);
            } else {
                listByte(as, emitByte(as, piece.value), OpcodeColumn);
            }
            continue;
        case Item::OperandByte:
            listByte(as, emitByte(as, piece.value), operandColumn);
            operandColumn += 3;
            continue;
        case Item::OperandWord:
            listWord(as, emitWord(as, piece.value), operandColumn);
            operandColumn += 4;
            continue;
        case Item::ShownByte:
            listByte(as, piece.value, operandColumn);
            operandColumn += 3;
            continue;
        case Item::ZeroBytes:
            emitZeros(as, piece.value);
            continue;
        case Item::RepeatedByte: {
            auto b = static_cast<std::uint8_t>(piece.value);
            std::uint32_t n = piece.value >> 8;
            if (!listed) {
                emitRepeated(as, b, n);
                continue;
            }
            // Listed, each byte is a data byte of its own.
            for (; n > 0; --n) {
                int column = dataColumns.next(as, DataBytes);
                listByte(as, emitByte(as, b), column);
            }
            continue;
        }
        case Item::FillTo:
            fillToLocation(as, static_cast<std::uint16_t>(piece.value));
            continue;
        case Item::Report:
            writeReport(as, code.reports[piece.value]);
            continue;
        case Item::FileBytes:
            commitFileBytes(as, piece.value, dataColumns);
            continue;
        case Item::DataByte:
            layout = DataBytes;
            break;
        case Item::DataWord:
            layout = DataWords;
            break;
        case Item::PackedByte:
            layout = PackedBytes;
            break;
        }
        int column = dataColumns.next(as, layout);
        if (piece.item == Item::DataWord)
            listWord(as, emitWord(as, piece.value), column);
        else
            listByte(as, emitByte(as, piece.value), column);
    }
    if (outsideModuleCrc)
        as.os9.os9Mode = true;
    code.reports.clear();
}

} // namespace

void commitStatement(Assembler& as)
{
    as.statement.open = false;
    if (!commitPlainly(as))
        commitInFull(as);
}

} // namespace as6x09
