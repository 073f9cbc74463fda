// What one statement puts out.  Its handler describes the statement in a
// record: the opcode, the operand bytes and the data items, and what the
// listing's address field shows.  Once the handler is done, one step commits
// the record: the bytes go to the object, and the listing's code field is
// laid out from it.  Handlers know no listing column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace as6x09 {

struct Assembler;

struct StatementCode {
    // The pieces in the order the handler described them, reports among them:
    // the commit goes through them in that order.
    enum class Item : std::uint8_t {
        Opcode,      // the opcode, with its prefix in the high byte (0 for none)
        OperandByte, // an operand byte of an instruction (a postbyte, an offset, an immediate)
        OperandWord, // an operand word of an instruction, high byte first
        ShownByte,   // a byte shown among the operand bytes that is not put out (SETDP)
        DataByte,    // an item of a data sequence, continued on further listing lines
        DataWord,
        PackedByte,   // a byte of a data sequence listed without a blank after it
        ZeroBytes,    // a number of zero bytes, not shown (RZB, RMB)
        RepeatedByte, // a byte (low 8 bits) a number of times (the bits above), listed as data bytes (FILL)
        FillTo,       // zero bytes up to an address, where the code goes on (a later ORG)
        Report,       // a report of the statement, by its number in reports
        FileBytes,    // the first value bytes of fileBytes, data bytes of which only the first are listed
    };
    struct Piece {
        std::uint32_t value;
        Item item;
        std::uint8_t bytes; // the object bytes it puts out: 0, 1, or 2 (high byte first)
    };
    // A report of the statement: its message, its error line, and whether
    // the listing shows it.
    struct Report {
        std::string text;
        std::string errorLine;
        bool listed;
    };

    // The pieces: kept in a buffer that only grows, so that adding one is a
    // store and a count for every byte of every statement.
    class Pieces {
    public:
        Pieces() : data_(std::make_unique<Piece[]>(Initial)), capacity_(Initial) {}
        void push(Piece piece)
        {
            if (size_ == capacity_) [[unlikely]]
                return growAndPush(piece); // out of line, so that this stays a store and a count
            data_[size_++] = piece;
        }
        void clear() { size_ = 0; }
        std::size_t size() const { return size_; }
        const Piece* begin() const { return data_.get(); }
        const Piece* end() const { return data_.get() + size_; }

    private:
        static constexpr std::size_t Initial = 256;
        [[gnu::cold, gnu::noinline]] void growAndPush(Piece piece);
        std::unique_ptr<Piece[]> data_;
        std::size_t size_ = 0;
        std::size_t capacity_;
    };
    Pieces pieces;
    std::uint32_t byteCount = 0; // the object bytes of the pieces
    // What the statement asks besides its bytes and words; none, as a rule.
    enum Extra : std::uint8_t {
        OtherPieces = 1,      // zeros, repeated bytes or reports among the pieces
        OutsideModuleCrc = 2, // EMOD: its bytes are the module CRC itself
        Shortened = 4,        // a long branch assembled in its short form: marked in the listing
        AddressValue = 8,     // the address field shows addressValue
        AddressBlank = 16,    // the address field is blank
    };
    std::uint8_t extras = 0;
    std::uint16_t addressValue = 0;
    std::vector<Report> reports;
    // The bytes of the file INCLUDEBIN puts out, held once for the statement
    // (one piece refers to them), and whether the file went on beyond them.
    std::vector<std::uint8_t> fileBytes;
    bool fileCut = false;
    bool open = false;      // a handler is describing the statement
    bool replaying = false; // ... one that is copied into fcb text, and not committed

    void begin()
    {
        pieces.clear();
        byteCount = 0;
        extras = 0;
        open = true;
    }
};

// What handlers describe.
void setOpcode(Assembler& as, std::uint8_t prefix, std::uint8_t opcode);
void emitOperandByte(Assembler& as, unsigned b);
void emitOperandWord(Assembler& as, unsigned w);
void showOperandByte(Assembler& as, unsigned b);
void emitDataByte(Assembler& as, unsigned b);
void emitDataWord(Assembler& as, unsigned w);
void emitPackedByte(Assembler& as, unsigned b);
void emitZeroBytes(Assembler& as, std::uint32_t n);
void emitRepeatedByte(Assembler& as, unsigned b, std::uint16_t n);
void emitFillTo(Assembler& as, std::uint16_t address);
// The bytes read into fileBytes, as data bytes; cut: the file went on
// beyond them, which is reported as bytes past $FFFF.
void emitFileBytes(Assembler& as, bool cut);
// At most this many of them are listed: four on the statement's line, four
// on each of four continuation lines.
constexpr std::uint32_t ListedFileBytes = 20;
void showAddressValue(Assembler& as, std::uint16_t value);
void blankAddressField(Assembler& as);
void markShortened(Assembler& as);
void leaveModuleCrc(Assembler& as);

// The statement loop: before the handler, and after it and its checks.
void beginStatement(Assembler& as);
void commitStatement(Assembler& as);
// A report of the current statement: kept among its pieces, and written when
// the commit reaches it.
void queueReport(Assembler& as, StatementCode::Report report);
// Writes the reports still kept (before a fatal stop).
void writeQueuedReports(Assembler& as);

} // namespace as6x09
