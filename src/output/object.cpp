// Object bytes: the location counter and object size in every pass, the
// object buffer and its records in pass 2.
#include "driver/assembler.hpp"

#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace as6x09 {

namespace {

constexpr std::uint32_t AddressSpaceSize = 0x10000;

// The counter has just passed $FFFF: the record ends here, and what follows
// (if anything, which is then reported) starts a record of its own at $0000.
[[gnu::noinline]] void reachEndOfAddressSpace(Assembler& as)
{
    as.pass.object.pastEnd = true;
    flushObjectBuffer(as);
}

// Moves the location counter over n addresses that receive no byte.
void passOver(ObjectCounters& counters, std::uint16_t n)
{
    std::uint32_t end = static_cast<std::uint32_t>(counters.locationCounter) + n;
    counters.locationCounter = static_cast<std::uint16_t>(end);
    if (end >= AddressSpaceSize)
        counters.pastEnd = true;
}

// n bytes b at the location counter, with no held zeros before them.
void writeRepeated(Assembler& as, std::uint8_t b, std::uint32_t n)
{
    ObjectOutput& object = as.object;
    ObjectCounters& counters = as.pass.object;
    if (as.inPass2() && as.os9.os9Mode) { // every byte enters the module CRC
        for (; n > 0; --n)
            emitByte(as, b);
        return;
    }
    ObjectBuffer& buffer = object.objectBuffer;
    while (n > 0) {
        if (counters.pastEnd) [[unlikely]]
            reportPastEnd(as);
        // A stretch reaches the end of the address space at most.
        std::uint32_t room = AddressSpaceSize - counters.locationCounter;
        std::uint32_t stretch = n < room ? n : room;
        n -= stretch;
        if (as.inPass2()) {
            // The record buffer is filled a piece at a time, breaking records
            // where single bytes would: the counters move before each flush,
            // which starts the next record at the address reached.
            while (stretch > 0) {
                if (buffer.count >= buffer.capacity)
                    flushObjectBuffer(as);
                std::uint32_t space = static_cast<std::uint32_t>(buffer.capacity - buffer.count);
                std::uint32_t k = stretch < space ? stretch : space;
                std::memset(buffer.bytes + buffer.count, b, k);
                buffer.count += static_cast<int>(k);
                counters.objectSize += k;
                counters.locationCounter = static_cast<std::uint16_t>(counters.locationCounter + k);
                stretch -= k;
            }
        } else {
            // Outside pass 2 only the counters move, all at once.
            counters.objectSize += stretch;
            counters.locationCounter = static_cast<std::uint16_t>(counters.locationCounter + stretch);
        }
        if (counters.locationCounter == 0)
            reachEndOfAddressSpace(as);
    }
}

// Before a byte when zeros are held back or the counter has passed $FFFF.
[[gnu::noinline]] void prepareUnusualByte(Assembler& as)
{
    releaseHeldZeros(as);
    if (as.pass.object.pastEnd)
        reportPastEnd(as);
}

} // namespace

// Once a statement, whatever number of its bytes lie past $FFFF.
[[gnu::noinline]] void reportPastEnd(Assembler& as)
{
    ObjectCounters& counters = as.pass.object;
    if (counters.pastEndReportLine == as.pass.lineSequence)
        return;
    counters.pastEndReportLine = as.pass.lineSequence;
    reportError(as, Message::PastAddressSpace);
}

std::uint8_t emitByte(Assembler& as, unsigned b)
{
    ObjectOutput& object = as.object;
    ObjectCounters& counters = as.pass.object;
    std::uint8_t byte = static_cast<std::uint8_t>(b);
    if (counters.pendingZeros != 0 || counters.pastEnd) [[unlikely]]
        prepareUnusualByte(as);
    if (as.inPass2()) {
        ObjectBuffer& buffer = object.objectBuffer;
        if (buffer.count >= buffer.capacity) [[unlikely]]
            flushObjectBuffer(as);
        buffer.bytes[buffer.count++] = byte;
        if (as.os9.os9Mode)
            updateModuleCrc(as, byte);
    }
    ++counters.objectSize;
    if (++counters.locationCounter == 0) [[unlikely]]
        reachEndOfAddressSpace(as);
    return byte;
}

void emitZeros(Assembler& as, std::uint32_t n) { emitRepeated(as, 0, n); }

void emitRepeated(Assembler& as, std::uint8_t b, std::uint32_t n)
{
    if (n == 0)
        return;
    releaseHeldZeros(as);
    writeRepeated(as, b, n);
}

std::uint16_t emitWord(Assembler& as, unsigned w)
{
    ObjectOutput& object = as.object;
    ObjectCounters& counters = as.pass.object;
    ObjectBuffer& buffer = object.objectBuffer;
    // Both bytes at once when nothing happens between them: no held zeros
    // to release, no module CRC to update, room for both in the buffer, and
    // both below $FFFF.
    bool plain =
        counters.pendingZeros == 0 && !counters.pastEnd && !as.os9.os9Mode && counters.locationCounter < 0xFFFE;
    if (plain && (!as.inPass2() || buffer.count + 2 <= buffer.capacity)) {
        if (as.inPass2()) {
            buffer.bytes[buffer.count] = static_cast<std::uint8_t>(w >> 8);
            buffer.bytes[buffer.count + 1] = static_cast<std::uint8_t>(w);
            buffer.count += 2;
        }
        counters.objectSize += 2;
        counters.locationCounter = static_cast<std::uint16_t>(counters.locationCounter + 2);
        return static_cast<std::uint16_t>(w);
    }
    emitByte(as, w >> 8);
    emitByte(as, w);
    return static_cast<std::uint16_t>(w);
}

void holdZeros(Assembler& as, std::uint16_t n)
{
    ObjectCounters& counters = as.pass.object;
    if (counters.pendingZeros == 0)
        counters.heldFromPastEnd = counters.pastEnd;
    counters.pendingZeros += n;
    counters.objectSize += n;
    passOver(counters, n);
}

void releaseHeldZeros(Assembler& as)
{
    ObjectCounters& counters = as.pass.object;
    std::uint32_t n = counters.pendingZeros;
    if (n == 0)
        return;
    counters.pendingZeros = 0;
    // Back to where they begin, and written from there as RZB would have
    // written them: the same records, the same module CRC, the same report
    // of those past $FFFF.  Then on as before: an ORG that has put the code
    // at the same address since has started afresh there.
    bool pastEnd = counters.pastEnd;
    counters.pastEnd = counters.heldFromPastEnd;
    counters.locationCounter = static_cast<std::uint16_t>(counters.locationCounter - n);
    counters.objectSize -= n;
    writeRepeated(as, 0, n);
    counters.pastEnd = pastEnd;
}

void dropHeldZeros(Assembler& as)
{
    ObjectCounters& counters = as.pass.object;
    counters.objectSize -= counters.pendingZeros;
    counters.pendingZeros = 0;
}

void setLocation(Assembler& as, std::uint16_t address)
{
    ObjectOutput& object = as.object;
    ObjectCounters& counters = as.pass.object;
    dropHeldZeros(as);
    flushObjectBuffer(as);
    counters.locationCounter = address;
    object.objectBuffer.recordAddress = address;
    counters.pastEnd = false;
}

void fillToLocation(Assembler& as, std::uint16_t address)
{
    emitZeros(as, static_cast<std::uint32_t>(address - as.pass.object.locationCounter));
    as.pass.object.pastEnd = false;
}

void leaveAddressGap(Assembler& as, std::uint16_t n)
{
    ObjectOutput& object = as.object;
    ObjectCounters& counters = as.pass.object;
    flushObjectBuffer(as);
    passOver(counters, n);
    object.objectBuffer.recordAddress = counters.locationCounter;
}

void putObjectByte(Assembler& as, unsigned b)
{
    if (!as.inPass2())
        return;
    ObjectBuffer& buffer = as.object.objectBuffer;
    if (buffer.count >= buffer.capacity)
        flushObjectBuffer(as);
    buffer.bytes[buffer.count++] = static_cast<std::uint8_t>(b);
}

void putObjectWord(Assembler& as, unsigned w)
{
    putObjectByte(as, w >> 8);
    putObjectByte(as, w);
}

namespace {

constexpr auto HexPairs = [] {
    std::array<char, 512> t{};
    for (unsigned b = 0; b < 256; ++b) {
        t[2 * b] = hexDigit(b >> 4);
        t[2 * b + 1] = hexDigit(b);
    }
    return t;
}();

// Appends the two hexadecimal digits of a byte.
char* putHex(char* p, unsigned b)
{
    std::memcpy(p, &HexPairs[2 * (b & 0xFF)], 2);
    return p + 2;
}

constexpr std::size_t RecordBytes = sizeof ObjectBuffer{}.bytes;

#if defined(__SSE2__)
// From KeepBytes + RecordBytes - n on: n bytes 0xFF, then zeros.
constexpr auto KeepBytes = [] {
    std::array<std::uint8_t, 2 * RecordBytes> t{};
    for (std::size_t i = 0; i < RecordBytes; ++i)
        t[i] = 0xFF;
    return t;
}();

// The upper-case hexadecimal digits of the sixteen bytes, high digit first.
void putHexBlock(char* p, __m128i bytes)
{
    const __m128i nibble = _mm_set1_epi8(0x0F);
    auto digits = [](__m128i n) {
        __m128i letter = _mm_cmpgt_epi8(n, _mm_set1_epi8(9));
        return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), _mm_and_si128(letter, _mm_set1_epi8('A' - '0' - 10)));
    };
    __m128i high = digits(_mm_and_si128(_mm_srli_epi16(bytes, 4), nibble));
    __m128i low = digits(_mm_and_si128(bytes, nibble));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi8(high, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm_unpackhi_epi8(high, low));
}
#endif

// The data of an S-record at p, its digits and the sum of its bytes.
char* putRecordData(char* p, const ObjectBuffer& buffer, unsigned& sum)
{
    auto count = static_cast<std::size_t>(buffer.count);
#if defined(__SSE2__)
    // The record's bytes are turned into digits and summed sixteen at a time,
    // over the whole buffer: the digits past its count are written into the
    // line and then left out, and the bytes past its count masked out of the sum.
    static_assert(RecordBytes == 32, "the record buffer is two blocks");
    __m128i sums = _mm_setzero_si128();
    for (std::size_t i = 0; i < RecordBytes; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer.bytes + i));
        putHexBlock(p + 2 * i, bytes);
        __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(KeepBytes.data() + RecordBytes - count + i));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(bytes, kept), _mm_setzero_si128()));
    }
    sum += static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    return p + 2 * count;
#else
    for (std::size_t i = 0; i < count; ++i) {
        p = putHex(p, buffer.bytes[i]);
        sum += buffer.bytes[i];
    }
    return p;
#endif
}

// One record of the chosen format, built in a local buffer and written at once.
void writeRecord(Assembler& as)
{
    ObjectOutput& object = as.object;
    ObjectBuffer& buffer = object.objectBuffer;
    OutputStream& out = object.objectStream;
    char line[8 + 4 * RecordBytes + 8];
    char* p = line;
    switch (as.options.objectFormat) {
    case FormatBinary:
        out.write(reinterpret_cast<const char*>(buffer.bytes), static_cast<std::size_t>(buffer.count));
        return;
    case FormatSRecords: {
        // S1, the length (address, data and checksum bytes), the address, the
        // data, and the complement of the sum of all of them.
        unsigned length = static_cast<unsigned>(buffer.count + 3);
        unsigned sum = length + (buffer.recordAddress >> 8) + (buffer.recordAddress & 0xFF);
        *p++ = 'S';
        *p++ = '1';
        p = putHex(p, length);
        p = putHex(p, buffer.recordAddress >> 8);
        p = putHex(p, buffer.recordAddress);
        p = putRecordData(p, buffer, sum);
        p = putHex(p, ~sum);
        break;
    }
    case FormatFcbText:
        // "\tfcb $xx" and ",$xx" for every further byte, in lower case.
        for (int i = 0; i < buffer.count; ++i) {
            if (i == 0) {
                std::memcpy(p, "\tfcb $", 6);
                p += 6;
            } else {
                *p++ = ',';
                *p++ = '$';
            }
            *p++ = "0123456789abcdef"[buffer.bytes[i] >> 4];
            *p++ = "0123456789abcdef"[buffer.bytes[i] & 0x0F];
        }
        break;
    case FormatNone:
        return;
    }
    out.writeLine(line, static_cast<std::size_t>(p - line));
}

} // namespace

void flushObjectBuffer(Assembler& as)
{
    ObjectBuffer& buffer = as.object.objectBuffer;
    if (as.inPass2() && as.options.objectFormat != FormatNone && buffer.count > 0)
        writeRecord(as);
    buffer.count = 0;
    buffer.recordAddress = as.pass.object.locationCounter;
}

void finishObjectFile(Assembler& as)
{
    flushObjectBuffer(as);
    if (as.options.objectFormat == FormatSRecords) {
        // S9, the length 03, the execution address, and the complement of their sum.
        std::uint16_t entry = as.pass.object.entryAddress;
        char line[] = "S903....cc\n";
        putHex(putHex(putHex(line + 4, entry >> 8), entry), ~(3u + (entry >> 8) + (entry & 0xFF)));
        as.object.objectStream.write(line, sizeof line - 1);
    }
}

void copyLineToObject(Assembler& as, const char* text, int textLength)
{
    if (!as.inPass2())
        return;
    flushObjectBuffer(as);
    OutputStream& out = as.object.objectStream;
    out.write(text, static_cast<std::size_t>(textLength));
    // A line read without its line end (the last line of a file) still ends
    // its line here, or the fcb line after it would join the copied text.
    if (textLength == 0 || text[textLength - 1] != '\n')
        out.put('\n');
}

} // namespace as6x09
