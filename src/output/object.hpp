// Emission of object bytes, the object buffer and the object file formats.
#pragma once

#include "driver/pass_state.hpp"
#include "output/stream.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace as6x09 {

struct Assembler;

constexpr int VerbatimTableSize = 500;

// A statement the fcb-text pre-pass found labels defined nowhere in: pass 2
// copies it as text, and goes on from what the pre-pass left after it.
struct VerbatimLine {
    std::int64_t line; // lineSequence of the statement
    PassState state;   // the pre-pass's state after the statement
    std::uint16_t labelValue;
    // What it did there: put bytes into the object (so held zeros went
    // before them), and ran past $FFFF.
    bool wroteBytes, ranPastEnd;
};

struct ObjectBuffer {
    std::uint8_t bytes[32] = {};
    int capacity = 32; // 16 once -a has been given
    int count = 0;
    std::uint16_t recordAddress = 0;
};

struct ObjectOutput {
    std::uint32_t previousObjectSize = 0;
    // Given with -k, and then kept; otherwise the first ORG and the END of
    // each pass set them again, so that they follow the code when -y moves
    // it.  A pass without ORG or END keeps what the pass before it set.
    bool loadAddressGiven = false;
    bool entryAddressGiven = false;
    ObjectBuffer objectBuffer;
    OutputStream objectStream;

    std::unique_ptr<VerbatimLine[]> verbatimTable; // -a
    std::uint32_t verbatimIndex = 0;
    std::uint32_t verbatimStored = 0; // records the pre-pass stored
    bool verbatimOverflow = false;    // the pre-pass had more lines than records
    std::string labelledLine;         // -a: a line with a global label, as written
};

std::uint8_t emitByte(Assembler& as, unsigned b);
// Reports that the statement puts bytes out past $FFFF, once a statement.
void reportPastEnd(Assembler& as);
std::uint16_t emitWord(Assembler& as, unsigned w);
// n zero bytes, as n calls of emitByte(0) would emit them.
void emitZeros(Assembler& as, std::uint32_t n);
// n bytes b, as n calls of emitByte(b) would emit them.
void emitRepeated(Assembler& as, std::uint8_t b, std::uint32_t n);
// RMB under -r and -k: n zeros counted and held back.
void holdZeros(Assembler& as, std::uint16_t n);
// Held zeros: written at their addresses before what comes next at the
// location counter, or dropped where nothing will.
void releaseHeldZeros(Assembler& as);
void dropHeldZeros(Assembler& as);
// ORG and MOD: the code goes on at the address, in a new record.
void setLocation(Assembler& as, std::uint16_t address);
// A later ORG: zeros up to the address, which is then where the code goes on.
void fillToLocation(Assembler& as, std::uint16_t address);
// RMB under -q with S-records: n addresses skipped, and a new record after them.
void leaveAddressGap(Assembler& as, std::uint16_t n);
void putObjectByte(Assembler& as, unsigned b);
void putObjectWord(Assembler& as, unsigned w);
void flushObjectBuffer(Assembler& as);
void finishObjectFile(Assembler& as);
void copyLineToObject(Assembler& as, const char* text, int textLength);
constexpr char hexDigit(unsigned v) { return "0123456789ABCDEF"[v & 0x0F]; }

} // namespace as6x09
