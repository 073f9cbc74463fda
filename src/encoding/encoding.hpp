// Instruction encoding: opcode emission, register names, operand addressing
// modes and the instruction families' statement handlers.
#pragma once

#include "driver/pass_state.hpp"
#include "encoding/registers.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace as6x09 {

struct Assembler;

enum AddressingMode { ModeImmediate = 0, ModeDirect = 1, ModeIndexed = 2, ModeExtended = 3 };
enum OpcodeRow { RowSingle = 0, RowMemory = 1, RowRegister = 2, RowTransfer = 3 };

enum OperandModes : unsigned {
    ModesImmediateByte = 1,
    ModesImmediateWord = 2,
    ModesDirect = 4,
    ModesIndexed = 8,
    ModesExtended = 16,
};

constexpr int BranchTableSize = 3000;
// A branch-table entry holds in its low 16 bits the address at which its long
// branch started in the last pass that assembled it, and above them what the
// optimisation has decided for it: nothing yet (a long branch that may still
// be shortened), short, or long for good.  The marks lie beyond every
// address, so that a branch that starts at $FFFF is not taken for a marked one.
constexpr std::uint32_t BranchAddressBits = 0xFFFF;
constexpr std::uint32_t BranchShortened = 0x10000; // assembled in its short form
constexpr std::uint32_t BranchKeptLong = 0x20000;  // was short, went out of reach: never shortened again

// Passes 1.5 in a row that change no branch but still move label values (an
// EQU of a label further down follows it a pass later) before -y gives up.
constexpr int MaxSettlingPasses = 16;

struct BranchState {
    std::unique_ptr<std::uint32_t[]> branchTable; // -y: per long branch, its address and marks
    // Between passes 1.5 (-y):
    std::vector<std::uint32_t> outOfReach;  // the entries of short branches this pass found out of reach
    std::vector<std::uint16_t> labelValues; // every label's value as the last pass left it
    int settlingPasses = 0;                 // passes in a row that only moved label values
    bool givenUp = false;                   // pass 1.5 puts every short branch back to long
};

// Opcode emission (prefix, opcode and a pending AIM immediate byte).
void emitOpcode(Assembler& as, OpcodeRow row, int mode);

// Registers and operands.
Reg parseRegister(Assembler& as, RegisterList allowed);
// A register of a postbyte pair (TFR, EXG, the inter-register instructions,
// TFM); nullptr, reported, when there is none.
const RegisterRow* pairRegister(Assembler& as, RegisterList allowed);
bool useShortForm(const Assembler& as, std::uint16_t value);
// Whether the address v lies in the page of the last SETDP, at its byte last
// at most.
bool inDirectPage(const Assembler& as, std::uint16_t v, unsigned last = 0xFF);
// The direct form for the address v: '<' forces it; otherwise v must be
// known, not forced long ('>'), and lie in the direct page, at its byte last
// at most (an instruction pair addresses the bytes after v too).
bool useDirectPage(const Assembler& as, std::uint16_t v, unsigned last = 0xFF);
// The form of the offset v of n,R with the index register r (X, Y, U, S or
// W): the shortest that holds a known value, or the one '<' or '>' asks for.
enum class OffsetSize { None, FiveBits, EightBits, SixteenBits };
OffsetSize chooseOffsetSize(const Assembler& as, std::uint16_t v, Reg r);
std::uint8_t indexPostbyte(const Assembler& as, unsigned modeCode, Reg r);
void emitIndexPostbyte(Assembler& as, unsigned modeCode, Reg r);
void parseOperand(Assembler& as, OpcodeRow row, unsigned modes);

// Statement handlers.
void handleInherent(Assembler& as);
void handleByteRegisterOp(Assembler& as);
void handleWordRegisterOp(Assembler& as);
void handleStoreOp(Assembler& as);
void handleMemoryOp(Assembler& as);
void handleLoadEffective(Assembler& as);
void handleImmediateOnly(Assembler& as);
void handleLdq(Assembler& as);
void handleImmediateMemoryOp(Assembler& as);
void handleBitTransfer(Assembler& as);
void handleRegisterPair(Assembler& as);
void handleTfm(Assembler& as);
void handleStackOp(Assembler& as, bool onUStack, bool isPull);
void handlePshs(Assembler& as);
void handlePuls(Assembler& as);
void handlePshu(Assembler& as);
void handlePulu(Assembler& as);
void handleShortBranch(Assembler& as);
void handleLongBranch(Assembler& as);
void handleDMemoryOp(Assembler& as);
void handleDRegisterOp(Assembler& as);
void handleExpansion(Assembler& as);
void handleQuadAddSub(Assembler& as);

// -y: notes the labels' values after pass 1; after each pass 1.5, answers
// whether the branches and the labels have settled, so that pass 2 may follow.
void beginBranchOptimisation(Assembler& as);
bool branchOptimisationSettled(Assembler& as);

} // namespace as6x09
