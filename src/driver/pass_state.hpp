// Everything a statement can change during a pass, in one value.  The start
// of a pass assigns a fresh one, keeping the few fields that carry over
// (PassState::carryOver); the fcb-text format stores and restores it whole.
#pragma once

#include <cstdint>

namespace as6x09 {

struct Symbol;

// The object's counters.
struct ObjectCounters {
    std::uint16_t locationCounter = 0;
    // The bytes of the pass, also beyond 65,535 (which Obj_Size shows
    // modulo 65,536 and the F-BASIC frame cannot count).
    std::uint32_t objectSize = 0;
    // The zeros RMB holds back (-r with -k): already counted in the location
    // counter and the object size, written before the next byte, and never
    // when none follows at their addresses.
    std::uint32_t pendingZeros = 0;
    bool heldFromPastEnd = false; // the counter had passed $FFFF where they begin
    // The location counter has passed $FFFF since the pass began or an ORG
    // or MOD last set it: every byte emitted now is reported, once a statement.
    bool pastEnd = false;
    std::int64_t pastEndReportLine = 0; // lineSequence of the last such report
    // Carried from pass to pass: the F-BASIC load address and the execution
    // address, each with whether it is set (an unset one reads 0xFFFF, which
    // is also an address they may be set to).
    std::uint16_t loadAddress = 0xFFFF;
    std::uint16_t entryAddress = 0xFFFF;
    bool loadAddressSet = false;
    bool entryAddressSet = false;
};

// What RMB allocates from.
enum SectionState : std::uint8_t { SectionNone = 0, SectionOrgData = 1, SectionCsect = 2, SectionVsect = 3 };

struct Sections {
    SectionState sectionState = SectionNone;
    std::uint16_t dataCounter = 0; // what RMB allocates from inside a section; '.' in OS-9 mode
    bool orgSeen = false;
    bool psectOpen = false;
};

constexpr std::uint16_t NoPendingImmediate = 0x200;

// The operand encoders' state.
struct EncodingState {
    std::uint16_t pendingImmediate = NoPendingImmediate; // AIM family: the byte after the opcode
    std::uint16_t directPage = 0;                        // the last SETDP of this pass
    bool indirectOperand = false;                        // the operand began with '['
};

// The long branches of a pass (-y).
struct BranchCounters {
    std::uint32_t branchIndex = 0; // long branches met so far
    std::uint32_t branchesShortenedThisPass = 0;
    std::uint32_t optimizedBranchCount = 0;
};

struct PassState {
    int currentPass = 0;
    std::int64_t lineSequence = 0; // the line's number within the pass, over all files
    std::uint32_t fileIndex = 0;   // 1-based number of the top-level file being read
    bool endSeen = false;

    std::uint16_t statementAddress = 0; // where the statement starts: '*', and its label's value
    Symbol* lastLabel = nullptr;        // the record the statement's label or operand last touched

    ObjectCounters object;
    Sections sections;
    EncodingState encoding;
    std::uint8_t moduleCrc[3] = {0xFF, 0xFF, 0xFF}; // the OS-9 module CRC, most significant byte first
    BranchCounters branches;

    // The state a pass starts from: fresh, with what carries over from the
    // pass before.
    PassState carryOver() const
    {
        PassState next;
        next.currentPass = currentPass;
        next.object.loadAddress = object.loadAddress;
        next.object.entryAddress = object.entryAddress;
        next.object.loadAddressSet = object.loadAddressSet;
        next.object.entryAddressSet = object.entryAddressSet;
        return next;
    }
};

} // namespace as6x09
