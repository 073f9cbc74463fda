/*
 * Turns an assembler program into addresses, bytes, label values and problems by sweeping over its
 * lines, then cuts the result into object images. In a sweep, a line's conditional is settled
 * first, then its label is entered, then its statement fills the line's byte buffers, which become
 * a chunk and move the location on. Operands see the labels entered so far and otherwise the
 * values handed in from an earlier sweep. Sweeps are repeated until two in a row agree, and the
 * same sweep with other starting values shows whether two passes would be enough.
 */
#include "support/program_model.hpp"

#include "support/output_decoders.hpp"

#include <algorithm>
#include <cstdio>

namespace as6x09::test {
namespace {

// Bits above the low 16 are dropped first, so callers may pass a raw unsigned difference: 0x1000 -
// 0x1000 - 2 comes out as -2.
int signed16(unsigned v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

bool fitsOffset8(int v) { return v >= -128 && v <= 127; }

// The name under which the symbol table keeps a label: upper case (labels
// are not case-sensitive by default), 21 characters at most.
std::string tableName(const std::string& written)
{
    // The cut makes labels that agree in their first 21 characters share one table entry, so
    // lookups have to use this name and not the written one.
    std::string name = written.substr(0, 21);
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return name;
}

// The value travels with a mark that tells the operand code whether it may pick a shorter form. A
// forward value may still change between sweeps, and a size that hung on it could keep the layout
// from settling.
struct Value {
    unsigned value = 0;
    bool known = true; // no label defined further down took part
};

// Conditional states of the documented model: taking, waiting for a branch,
// done with the block, the IFP1 block of a later pass.
enum Cond { CondNone = 0, CondTaking = 1, CondWaiting = -1, CondDone = -2, CondIfp1Later = -3 };

// Good for one run: the result is moved out at the end. Program, options and forward values are
// held by reference and must outlive the object.
class Sweep {
public:
    // The set mark lets a later SET change such a label without a problem, while an ordinary
    // definition of it is reported. The names go in without tableName, so lookups find them only
    // if they are in table form already.
    Sweep(const Program& p, const ModelOptions& o, const SymbolValues& forward) : p_(p), o_(o), forward_(forward)
    {
        // -d labels: SET labels of line 1.
        for (const auto& [name, value] : p.commandLineLabels)
            out_.symbols[name] = {value & 0xFFFF, 1, true};
    }

    Layout run()
    {
        // END stops the loop after its own line, so the layout can hold fewer lines than the
        // program. The index of a layout line is still its index in the program.
        for (std::size_t i = 0; i < p_.lines.size() && !ended_; ++i)
            line(static_cast<int>(i));
        out_.objectSize = objectSize_ & 0xFFFF;
        out_.origin = orgSeen_;
        out_.loadAddress = orgSeen_ ? firstOrg_ : 0;
        unsigned unsetLoad = orgSeen_ ? firstOrg_ : 0xFFFF;
        // An END value of 0 counts the same as no operand. With a first ORG of $1000 both results
        // are then $1000; with no ORG the end value is $FFFF but the entry address is 0.
        if (endSeen_) {
            out_.endValue = endValue_ != 0 ? endValue_ : unsetLoad;
            out_.entryAddress = endValue_ != 0 ? endValue_ : out_.loadAddress;
        } else {
            out_.endValue = 0xFFFF;
            out_.entryAddress = out_.loadAddress;
        }
        // A member is not moved by a plain return, so the move is spelled out to save copying the
        // whole layout.
        return std::move(out_);
    }

private:
    // Recording a problem does not stop the sweep; the caller goes on with some value, so that
    // later lines still get addresses. The text counts lines from 1, the stored index from 0.
    void problem(const std::string& what, ModelProblem::Kind kind = ModelProblem::Kind::Other)
    {
        out_.problems.push_back({kind, index_, "line " + std::to_string(index_ + 1) + ": " + what});
    }

    // Each step cuts its result to 16 bits, so 0 - 1 gives $FFFF, and one unknown operand makes
    // the whole expression unknown.
    Value eval(const Expr& e)
    {
        switch (e.op) {
        case Expr::Op::Number:
            return {e.number & 0xFFFF, true};
        case Expr::Op::Here:
            // The location is that of the line's start, not of the byte being written: two words
            // of one FDB that both name it get the same value.
            return {start_, true};
        case Expr::Op::Label: {
            std::string name = tableName(e.label);
            auto s = symbols().find(name);
            // The table of this sweep comes first, so a SET label gives its latest value here, and
            // a line can name its own label, which line() enters before the operands are read.
            if (s != symbols().end())
                return {s->second.value, true};
            auto f = forward_.find(name);
            // Externals are looked up by the name as written, the placeholder is stored under the
            // table name. insert leaves an existing entry alone, so the address stays that of the
            // first statement to name the label.
            if (f == forward_.end() && p_.externals.count(e.label)) {
                external_ = true;
                out_.placeholders.insert({name, {start_, 32767, false}});
            }
            return {f != forward_.end() ? f->second : 0, false};
        }
        case Expr::Op::Add:
        case Expr::Op::Sub:
        case Expr::Op::And: {
            Value a = eval(e.args[0]), b = eval(e.args[1]);
            unsigned v = e.op == Expr::Op::Add   ? a.value + b.value
                         : e.op == Expr::Op::Sub ? a.value - b.value
                                                 : a.value & b.value;
            return {v & 0xFFFF, a.known && b.known};
        }
        case Expr::Op::ShiftRight: {
            Value a = eval(e.args[0]);
            // The shift works on the signed value and keeps the sign: $FFF0 shifted by 2 is -16 >>
            // 2 = -4, or $FFFC. The count is stored in the node itself, not in a second operand.
            return {static_cast<unsigned>(signed16(a.value) >> e.number) & 0xFFFF, a.known};
        }
        case Expr::Op::Multiply:
        case Expr::Op::Or:
        case Expr::Op::Xor:
        case Expr::Op::ShiftLeft:
        case Expr::Op::Equal:
        case Expr::Op::Less: {
            Value a = eval(e.args[0]), b = eval(e.args[1]);
            unsigned v = 0;
            switch (e.op) {
            case Expr::Op::Multiply:
                v = a.value * b.value;
                break;
            case Expr::Op::Or:
                v = a.value | b.value;
                break;
            case Expr::Op::Xor:
                v = a.value ^ b.value;
                break;
            case Expr::Op::ShiftLeft: // counts 16 to 31 give 0
                // The test also keeps large counts, which can reach 65535, away from the C++
                // shift, where 32 and more is undefined for a 32-bit operand.
                v = b.value < 16 ? a.value << b.value : 0;
                break;
            case Expr::Op::Equal:
                v = a.value == b.value;
                break;
            default: // signed
                // Signed order puts $FFFF, read as -1, below 1. The result of a comparison is 1 or
                // 0.
                v = signed16(a.value) < signed16(b.value);
                break;
            }
            return {v & 0xFFFF, a.known && b.known};
        }
        }
        return {};
    }

    std::map<std::string, ModelSymbol>& symbols() { return out_.symbols; }

    // A constant operand (IF, ORG, RMB, RZB, SET, SETDP) must not name a
    // label further down.
    unsigned constant(const Expr& e)
    {
        // An unknown value is reported but still used, so the sweep goes on with the forward
        // value, or with 0 if there is none.
        Value v = eval(e);
        if (!v.known)
            problem("a constant operand names a label further down");
        return v.value;
    }

    unsigned byteValue(const Expr& e)
    {
        Value v = eval(e);
        // The range takes in signed and unsigned bytes: $FF80 (-128) gives $80 and $00FF gives
        // $FF, while $FF7F (-129) and $0100 (256) are reported and then cut to their low byte.
        int s = signed16(v.value);
        if (s < -128 || s > 255)
            problem("value " + hex4(v.value) + " does not fit in a byte", ModelProblem::Kind::ByteRange);
        return v.value & 0xFF;
    }

    // Bytes go to the listing and to the object together. The two buffers part where a handler
    // writes one of them directly: SETDP shows a byte it does not emit, and zero fills are emitted
    // without being shown.
    void emit(unsigned b)
    {
        code_ += static_cast<char>(b & 0xFF);
        object_ += static_cast<char>(b & 0xFF);
    }
    // The high byte goes first, the byte order of the 6809. Higher bits fall away in emit, so a
    // negative offset can be passed as it is.
    void emitWord(unsigned w)
    {
        emit(w >> 8);
        emit(w);
    }

    // The innermost block alone decides; the states of the blocks around it play no part.
    bool skipping() const { return !conds_.empty() && conds_.back() < 0; }

    // The label first gets the line's start. EQU, SET and an RMB inside a section replace that
    // later through setLabelValue, so this has to run before the statement's handler.
    void defineLabel(const Line& l, bool isSet)
    {
        std::string name = tableName(l.label);
        auto it = symbols().find(name);
        if (it == symbols().end()) {
            symbols()[name] = {start_, number_, isSet};
            return;
        }
        // Only a SET of a label that was itself made by SET is a legal second definition. After a
        // duplicate the entry keeps its first line number and its set mark.
        if (!(isSet && it->second.set))
            problem("label " + name + " defined twice");
        // SET reads the label's earlier value in its operand; the value
        // changes when the handler writes it.
        if (!isSet)
            it->second.value = start_;
    }

    void setLabelValue(const Line& l, unsigned v)
    {
        if (!l.label.empty())
            symbols()[tableName(l.label)].value = v & 0xFFFF;
    }

    // Runs for skipped lines too, so that an IF inside a skipped block pushes a state and its
    // ENDIF pops that one and not the outer block's.
    void conditional(const Statement& s)
    {
        switch (s.kind) {
        case Statement::Kind::If: {
            bool condition;
            if (!s.definedName.empty()) {
                // A label defined further down has its record from the pass before.
                std::string name = tableName(s.definedName);
                condition = symbols().count(name) != 0 || forward_.count(name) != 0;
            } else {
                condition = constant(s.value) != 0;
            }
            if (s.negate)
                condition = !condition;
            conds_.push_back(condition ? CondTaking : CondWaiting);
            break;
        }
        case Statement::Kind::Ifp1:
            conds_.push_back(CondIfp1Later); // the model is the last pass
            break;
        case Statement::Kind::Else:
        case Statement::Kind::Elsif: {
            // ELSIF reads its operand in every state, and takes its branch
            // only while the block waits for one.
            unsigned v = s.kind == Statement::Kind::Elsif ? constant(s.value) : 1;
            // An IFP1 block has no other branch here, so ELSE inside it is reported like one
            // without a block. For IF 0, ELSIF 1, ELSE the state goes from waiting to taking to
            // done.
            if (conds_.empty() || conds_.back() == CondIfp1Later)
                problem("ELSE without IF");
            else if (conds_.back() == CondWaiting)
                conds_.back() = v != 0 ? CondTaking : CondWaiting;
            else
                conds_.back() = CondDone;
            break;
        }
        case Statement::Kind::Endif:
            if (conds_.empty()) {
                problem("ENDIF without IF");
            } else {
                if (conds_.back() == CondIfp1Later)
                    listNumber_ = passOneNumber_;
                conds_.pop_back();
            }
            break;
        default:
            break;
        }
    }

    static bool isConditional(Statement::Kind k)
    {
        return k == Statement::Kind::If || k == Statement::Kind::Ifp1 || k == Statement::Kind::Else ||
               k == Statement::Kind::Elsif || k == Statement::Kind::Endif;
    }

    // The order matters: the conditional before the skip test, the label before the operands, and
    // the copying of the buffers last, after an external label may have emptied them.
    void line(int index)
    {
        const Line& l = p_.lines[static_cast<std::size_t>(index)];
        const Statement& s = l.statement;
        // Pass 2 does not read the lines of a file that only an IFP1 block
        // includes; it takes up pass 1's numbers at the block's ENDIF.
        index_ = index;
        ++passOneNumber_;
        number_ = l.passOne ? passOneNumber_ : ++listNumber_;
        // Kept apart from loc_, which the statement moves on: operands and branch offsets need the
        // address where the line began.
        start_ = loc_;
        code_.clear();
        object_.clear();
        external_ = false;
        ModelLine out;
        out.number = number_;
        out.start = start_;
        out.address = start_;
        // The line still gets a record, so that indices into the layout and the program stay in
        // step, but it defines no label and emits nothing.
        if (l.passOne) {
            out.listed = false;
            out.skipped = true;
            out_.lines.push_back(out);
            return;
        }
        // Leaves before the skip test, so a comment inside a skipped block is not marked as
        // skipped.
        if (s.kind == Statement::Kind::Comment) {
            out.address.reset();
            out.listed = listingLevel_ > 0;
            out_.lines.push_back(out);
            return;
        }
        if (isConditional(s.kind))
            conditional(s);
        // Read after the conditional has acted, so an IF that fails is itself marked skipped, and
        // an ELSE that takes its branch is not.
        out.skipped = skipping();
        // A line with a global label goes into the fcb text as it stands,
        // unless it is skipped, as its label is.
        if (l.colon && !out.skipped)
            out_.copiedLines.push_back(index);
        if (!out.skipped && !l.label.empty())
            defineLabel(l, s.kind == Statement::Kind::Set);
        // The state before the statement, kept so that its chunk can be taken back if an operand
        // turns out to name an external label.
        std::size_t chunks = out_.chunks.size();
        unsigned size = objectSize_;
        if (!out.skipped && !isConditional(s.kind))
            statement(index, l, out);
        if (external_ && o_.fcbText) {
            // Copied as text in place of its bytes: the location moves on
            // by its size, nothing of it is emitted or listed.
            out.copied = true;
            out_.copiedLines.push_back(index);
            out_.chunks.resize(chunks);
            // The size still counts the bytes of the copied statement. It must be worked out
            // before object_ is cleared, two lines below.
            objectSize_ = size + static_cast<unsigned>(object_.size());
            code_.clear();
            object_.clear();
            out.shortened = false;
        }
        out.code = code_;
        out.object = object_;
        // Read after the statement, so an OPT line is judged by the level it has just set.
        out.listed = listingLevel_ > 0;
        out_.lines.push_back(out);
    }

    // Empty runs leave no chunk. The sum is checked before it is cut to 16 bits: two bytes at
    // $FFFE end exactly at the top and pass, three are reported.
    void chunk(Chunk::Kind kind, unsigned address, const std::string& bytes)
    {
        if (bytes.empty())
            return;
        out_.chunks.push_back({kind, address & 0xFFFF, bytes, number_});
        objectSize_ += static_cast<unsigned>(bytes.size());
        if (address + bytes.size() > 0x10000)
            problem("code past $FFFF", ModelProblem::Kind::PastTop);
    }

    // Takes the whole object buffer as one run from the line's start, so it is called once, after
    // the last emit of the statement. The location wraps from $FFFF to 0.
    void flushCode()
    {
        std::string bytes = object_;
        chunk(Chunk::Kind::Code, start_, bytes);
        loc_ = (start_ + static_cast<unsigned>(bytes.size())) & 0xFFFF;
    }

    void statement(int index, const Line& l, ModelLine& out)
    {
        const Statement& s = l.statement;
        switch (s.kind) {
        case Statement::Kind::Empty:
        case Statement::Kind::Ignored:
        case Statement::Kind::Comment:
            return;
        case Statement::Kind::Inherent:
            for (char c : s.bytes)
                emit(static_cast<unsigned char>(c));
            flushCode();
            return;
        case Statement::Kind::Memory:
            instruction(*s.instruction, s.operand, std::nullopt);
            flushCode();
            return;
        case Statement::Kind::ImmediateMemory:
            // The immediate byte is worked out beforehand because it goes between the opcode and
            // the address bytes of the memory operand.
            instruction(*s.instruction, s.operand, byteValue(s.value));
            flushCode();
            return;
        case Statement::Kind::Branch:
            branch(index, s, out);
            flushCode();
            return;
        case Statement::Kind::Fcb:
        case Statement::Kind::Fdb:
        case Statement::Kind::Fcc:
        case Statement::Kind::Fcs:
            data(s);
            flushCode();
            return;
        case Statement::Kind::Rmb: {
            unsigned n = constant(s.value);
            // Inside a section RMB counts in the data counter and leaves the location alone. From
            // counter 0, RMB 2 and then RMB 1 give their labels 0 and 2 and leave the counter at
            // 3.
            if (inSection_) {
                setLabelValue(l, dataCounter_);
                out.address = dataCounter_;
                dataCounter_ = (dataCounter_ + n) & 0xFFFF;
                return;
            }
            if (n >= 0x8000)
                problem("RMB of a negative count, which the formats take differently");
            // With gaps the location moves on just the same, but there is neither a chunk nor any
            // growth of the object size.
            if (!o_.gaps)
                chunk(Chunk::Kind::Reserve, start_, std::string(n, '\0'));
            object_ = o_.gaps ? "" : std::string(n, '\0');
            loc_ = (start_ + n) & 0xFFFF;
            return;
        }
        case Statement::Kind::Rzb: {
            // The count is signed, and a negative one gives no bytes and no move. The zeros form a
            // Code chunk, so unlike those of RMB they stay in the records when gaps are left.
            int n = signed16(constant(s.value));
            object_ = std::string(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
            chunk(Chunk::Kind::Code, start_, object_);
            loc_ = (start_ + object_.size()) & 0xFFFF;
            return;
        }
        case Statement::Kind::Equ: {
            // EQU may read a label further down, so it uses eval and not constant. The label it
            // defines counts as known on later lines even if its own value came from the sweep
            // before.
            Value v = eval(s.value);
            setLabelValue(l, v.value);
            out.address = v.value;
            return;
        }
        case Statement::Kind::Set: {
            // The operand is read before the new value is stored, so a label that holds 4 becomes
            // 5 through a SET to itself plus 1.
            unsigned v = constant(s.value);
            setLabelValue(l, v);
            out.address = v;
            return;
        }
        case Statement::Kind::Org: {
            unsigned n = constant(s.value);
            out.address = n;
            // The first ORG just moves the location, with no fill, even if code stands before it.
            if (!orgSeen_) {
                firstOrg_ = n;
                loc_ = n;
            } else if (o_.gaps) {
                loc_ = n;
            } else if (n < loc_) {
                // Without gaps the object is one unbroken run that cannot go back, so the location
                // stays where it is and the lines after it carry on from there.
                problem("ORG " + hex4(n) + " below " + hex4(loc_));
                out.address = start_;
                return;
            } else {
                // From location $1003, ORG $1010 writes 13 zeros at $1003. An ORG to the current
                // location gives an empty string and so no chunk.
                object_ = std::string(n - loc_, '\0');
                chunk(Chunk::Kind::OrgFill, loc_, object_);
                loc_ = n;
            }
            orgSeen_ = true;
            return;
        }
        case Statement::Kind::Setdp: {
            dp_ = constant(s.value);
            out.address.reset();
            code_ += static_cast<char>(dp_ & 0xFF); // listed, not emitted
            return;
        }
        case Statement::Kind::End: {
            Value v = s.hasValue ? eval(s.value) : Value{0, true};
            endSeen_ = true;
            endValue_ = v.value;
            // This is the address field of the listing; run() works out the layout's own end value
            // from the same rule once the loop is over.
            unsigned load = orgSeen_ ? firstOrg_ : 0xFFFF;
            out.address = v.value != 0 ? v.value : load;
            ended_ = true;
            return;
        }
        case Statement::Kind::Vsect:
            // The data counter is left as it was, so VSECT goes on where the last section stopped,
            // while CSECT sets it anew.
            inSection_ = true;
            return;
        case Statement::Kind::Csect:
            inSection_ = true;
            dataCounter_ = s.hasValue ? constant(s.value) : 0;
            out.address = dataCounter_;
            return;
        case Statement::Kind::Opt:
            // The level is a count, not a switch: after two OPTs that lower it, two that raise it
            // are needed to get back.
            listingLevel_ += s.negate ? -1 : 1;
            return;
        case Statement::Kind::Endsect:
            inSection_ = false;
            return;
        case Statement::Kind::Include:
            out.address.reset();
            return;
        default:
            return;
        }
    }

    // useShortForm of the documented operand rules.
    static bool useShort(char force, const Value& v, int offset)
    {
        // '<' wins even where the offset does not fit; the callers report that. An unknown value
        // gets the long form, so its size does not hang on where the label ends up.
        return force == '<' || (v.known && force != '>' && fitsOffset8(offset));
    }

    void instruction(const Instruction& ins, const Operand& op, std::optional<unsigned> pendingImmediate)
    {
        // Handlers call this before they write a postbyte or address, which puts prefix, opcode
        // and the pending immediate in order. A prefix of 0 means there is none.
        auto opcode = [&](int code) {
            if (ins.prefix)
                emit(ins.prefix);
            emit(static_cast<unsigned>(code));
            if (pendingImmediate)
                emit(*pendingImmediate);
        };
        switch (op.form) {
        case Operand::Form::Immediate: {
            if (ins.immediateSize == 4) { // LDQ: CD, no prefix, and 32 bits
                emit(0xCD);
                unsigned high, low;
                // eval cuts to 16 bits, so a plain number above $FFFF is split here directly:
                // $12345678 gives $1234 and $5678. Anything else is one word with its sign
                // extended: $FFFE becomes $FFFF $FFFE.
                if (op.pair) {
                    high = eval(op.high).value;
                    low = eval(op.value).value;
                } else if (op.value.op == Expr::Op::Number && op.value.number > 0xFFFF) {
                    high = op.value.number >> 16 & 0xFFFF;
                    low = op.value.number & 0xFFFF;
                } else {
                    low = eval(op.value).value;
                    high = low & 0x8000 ? 0xFFFF : 0;
                }
                emitWord(high);
                emitWord(low);
                return;
            }
            opcode(ins.immediate);
            if (ins.immediateSize == 1)
                emit(byteValue(op.value));
            else
                emitWord(eval(op.value).value);
            return;
        }
        case Operand::Form::Address: {
            Value v = eval(op.value);
            // The subtraction wraps at 16 bits, so one comparison checks both ends of the page.
            // With a page of $20, $2045 gives $45 and is inside; $1FFF gives $FFFF and is outside.
            bool inPage = ((v.value - dp_ * 256) & 0xFFFF) <= 0xFF;
            if (op.force == '<' && !inPage)
                problem("a direct operand " + hex4(v.value) + " outside the direct page",
                        ModelProblem::Kind::DirectPage);
            // A negative direct opcode means the instruction has no such form. A label further
            // down takes the extended form even if its address lies in the page, unless '<' forces
            // the short one.
            if (ins.direct >= 0 && (op.force == '<' || (inPage && v.known && op.force != '>'))) {
                opcode(ins.direct);
                emit(v.value);
            } else {
                opcode(ins.extended);
                emitWord(v.value);
            }
            return;
        }
        case Operand::Form::Indexed: {
            Value v = eval(op.value);
            int sv = signed16(v.value);
            unsigned ind = op.indirect ? 0x10 : 0;
            opcode(ins.indexed);
            if (op.reg == Register::W) {
                // W has no 8-bit form: '>' takes 16 bits, '<' changes nothing.
                if (v.known && v.value == 0 && op.force != '>') {
                    emit(op.indirect ? 0x90 : 0x8F);
                } else {
                    emit(op.indirect ? 0xB0 : 0xAF);
                    emitWord(v.value);
                }
                return;
            }
            unsigned rb = registerBits(op.reg);
            if (op.force == '<' && !fitsOffset8(sv))
                problem("a forced 8-bit offset " + hex4(v.value) + " out of range", ModelProblem::Kind::Offset8);
            // '<' and '>' take the 8- and the 16-bit form, also where a
            // shorter one would hold the offset.
            if (op.force == '>') {
                emit(0x89 | rb | ind);
                emitWord(v.value);
            } else if (op.force == '<') {
                emit(0x88 | rb | ind);
                // emit keeps the low byte, so an offset that was reported as out of range still
                // takes one byte.
                emit(v.value);
            } else if (v.known && v.value == 0) {
                emit(0x84 | rb | ind);
            } else if (v.known && sv >= -16 && sv <= 15 && !op.indirect) {
                // The 5-bit offset sits in the postbyte itself: -3,Y is $FFFD, whose low five bits
                // $1D with the $20 of Y give $3D. Indirect operands have no such form and go on to
                // the 8-bit one.
                emit((v.value & 0x1F) | rb);
            } else if (useShort(op.force, v, sv)) {
                emit(0x88 | rb | ind);
                emit(v.value);
            } else {
                emit(0x89 | rb | ind);
                emitWord(v.value);
            }
            return;
        }
        case Operand::Form::NoOffset: {
            opcode(ins.indexed);
            if (op.reg == Register::W) {
                static const unsigned w[] = {0x8F, 0, 0xCF, 0, 0xEF};
                // autoMode is the index, from 0 to 4, in this table and the one below. For W the
                // indirect postbyte comes from flipping the low five bits: $8F becomes $90, $CF
                // becomes $D0 and $EF becomes $F0.
                emit(op.indirect ? w[op.autoMode] ^ 0x1F : w[op.autoMode]);
                return;
            }
            static const unsigned modes[] = {0x84, 0x80, 0x81, 0x82, 0x83};
            emit(modes[op.autoMode] | registerBits(op.reg) | (op.indirect ? 0x10 : 0));
            return;
        }
        case Operand::Form::Accumulator: {
            opcode(ins.indexed);
            unsigned code = op.accumulator == 'A'   ? 0x86
                            : op.accumulator == 'B' ? 0x85
                            : op.accumulator == 'D' ? 0x8B
                            : op.accumulator == 'E' ? 0x87
                            : op.accumulator == 'F' ? 0x8A
                                                    : 0x8E;
            emit(code | registerBits(op.reg) | (op.indirect ? 0x10 : 0));
            return;
        }
        case Operand::Form::Relative: {
            Value v = eval(op.value);
            unsigned ind = op.indirect ? 0x10 : 0;
            opcode(ins.indexed);
            unsigned offset = v.value;
            if (op.reg == Register::PCR) {
                // Offsets count from the end of the instruction, and code_ already holds prefix,
                // opcode and pending immediate. For a one-byte opcode at $1000 the 8-bit form ends
                // at $1003, so target $1010 gives offset $0D.
                unsigned size8 = static_cast<unsigned>(code_.size()) + 2; // the postbyte and one offset byte
                offset = (v.value - (start_ + size8)) & 0xFFFF;
            }
            int so = signed16(offset);
            if (op.force == '<' && !fitsOffset8(so))
                problem("a forced 8-bit PC offset out of range", ModelProblem::Kind::Offset8);
            if (useShort(op.force, v, so)) {
                emit(0x8C | ind);
                emit(offset);
            } else {
                emit(0x8D | ind);
                // The 16-bit form is one byte longer, so its offset is one less: from $1000 to
                // $2000 it is $0FFD - 1 = $0FFC, counted from $1004. Without PCR the operand is
                // the offset itself and needs no such step.
                emitWord(op.reg == Register::PCR ? offset - 1 : offset);
            }
            return;
        }
        case Operand::Form::ExtendedIndirect: {
            Value v = eval(op.value);
            opcode(ins.indexed);
            emit(0x9F);
            emitWord(v.value);
            return;
        }
        }
    }

    // The register field is bits 5 and 6 of the postbyte; X takes the default, 0.
    static unsigned registerBits(Register r)
    {
        switch (r) {
        case Register::Y:
            return 0x20;
        case Register::U:
            return 0x40;
        case Register::S:
            return 0x60;
        default:
            return 0;
        }
    }

    void branch(int index, const Statement& s, ModelLine& out)
    {
        Value v = eval(s.value);
        ModelBranch b;
        b.line = index;
        b.address = start_;
        b.target = v.value;
        b.longBranch = s.longBranch;
        b.forceLong = s.forceLong;
        // Counts from the end of a two-byte branch, so a branch to its own address gives -2, the
        // byte $FE.
        int shortOffset = signed16(v.value - start_ - 2);
        // Recorded for long branches too, whatever form they take, so a caller can see which of
        // them would reach in this layout.
        b.reachesShort = fitsOffset8(shortOffset);
        b.shortened = s.longBranch && o_.optimise && o_.shortened.count(index) != 0;
        if (!s.longBranch || b.shortened) {
            // The branch is still written with two bytes, its offset cut to eight bits, so the
            // lines below keep the addresses that this form gives them.
            if (!b.reachesShort)
                problem(std::string(b.shortened ? "a shortened" : "a short") + " branch out of reach",
                        b.shortened ? ModelProblem::Kind::ShortenedBranch : ModelProblem::Kind::ShortBranch);
            emit(s.opcode);
            emit(static_cast<unsigned>(shortOffset));
        } else if (s.opcode == 0x20 || s.opcode == 0x8D) {
            emit(s.opcode == 0x20 ? 0x16 : 0x17);
            emitWord(v.value - start_ - 3);
        } else {
            emit(0x10);
            emit(s.opcode);
            emitWord(v.value - start_ - 4);
        }
        out.shortened = b.shortened;
        out_.branches.push_back(b);
    }

    // All items go into one buffer before the caller flushes it, so a statement gives one chunk
    // however many items it has.
    void data(const Statement& s)
    {
        for (const DataItem& item : s.data) {
            switch (item.kind) {
            case DataItem::Kind::Byte:
                emit(byteValue(item.value));
                break;
            case DataItem::Kind::Word:
                emitWord(eval(item.value).value);
                break;
            case DataItem::Kind::Hex:
                for (char c : item.text)
                    emit(static_cast<unsigned char>(c));
                break;
            case DataItem::Kind::String:
                for (std::size_t i = 0; i < item.text.size(); ++i) {
                    unsigned c = static_cast<unsigned char>(item.text[i]);
                    // FDB turns each character into a word with a high byte of 0: AB becomes 00 41
                    // 00 42. With FCS the same text becomes 41 C2. An empty string gives no bytes
                    // and so no mark.
                    if (s.kind == Statement::Kind::Fdb)
                        emit(0);
                    if (s.kind == Statement::Kind::Fcs && i + 1 == item.text.size())
                        c |= 0x80; // FCS marks the last character of each string
                    emit(c);
                }
                break;
            }
        }
    }

    const Program& p_;
    const ModelOptions& o_;
    const SymbolValues& forward_;
    Layout out_;
    int index_ = 0;         // the line's index in the program
    int number_ = 0;        // the line's number in this pass
    int passOneNumber_ = 0; // the number pass 1 gives the line
    int listNumber_ = 0;    // the number pass 2 gives it
    // Addresses here stay within 16 bits. firstOrg_ has a meaning once orgSeen_ is set, endValue_
    // once endSeen_ is.
    unsigned start_ = 0, loc_ = 0, dp_ = 0, dataCounter_ = 0, firstOrg_ = 0, endValue_ = 0;
    // Counts without wrapping during the sweep; run() cuts it to 16 bits at the end.
    unsigned objectSize_ = 0;
    bool orgSeen_ = false, inSection_ = false, endSeen_ = false, ended_ = false;
    bool external_ = false; // the statement names a label defined nowhere
    int listingLevel_ = 1;  // -l
    // The innermost block is at the back; an empty list means that no block is open.
    std::vector<int> conds_;
    std::string code_, object_;
};

// Compares what the program means, not how it was reached: problems, branches and listing bytes
// are left out. The object bytes have to be compared besides the addresses, since a forward value
// can change in an operand without moving a line.
bool sameMeaning(const Layout& a, const Layout& b)
{
    if (a.lines.size() != b.lines.size() || a.symbols.size() != b.symbols.size())
        return false;
    for (std::size_t i = 0; i < a.lines.size(); ++i)
        if (a.lines[i].start != b.lines[i].start || a.lines[i].object != b.lines[i].object ||
            a.lines[i].address != b.lines[i].address || a.lines[i].skipped != b.lines[i].skipped)
            return false;
    for (const auto& [name, s] : a.symbols) {
        auto it = b.symbols.find(name);
        if (it == b.symbols.end() || it->second.value != s.value || it->second.line != s.line)
            return false;
    }
    return a.entryAddress == b.entryAddress && a.endValue == b.endValue;
}

} // namespace

SymbolValues Layout::values() const
{
    // The keys are table names, the form in which eval looks forward values up, so the result can
    // be handed to the next sweep as it is.
    SymbolValues v;
    for (const auto& [name, s] : symbols)
        v[name] = s.value;
    return v;
}

Layout layOut(const Program& program, const ModelOptions& options, const SymbolValues& forward)
{
    // A new Sweep for each call, so nothing but the forward values passes from one sweep to the
    // next.
    return Sweep(program, options, forward).run();
}

std::optional<Layout> meaning(const Program& program, const ModelOptions& options)
{
    Layout layout = layOut(program, options, {});
    // For an FDB at 0 that names the label right after it, the first sweep writes 0000, the next
    // one 0002, and a third repeats it and ends the loop. After nine sweeps without two equal
    // neighbours there is no result.
    for (int sweep = 0; sweep < 8; ++sweep) {
        Layout next = layOut(program, options, layout.values());
        if (sameMeaning(layout, next))
            return next;
        layout = std::move(next);
    }
    return std::nullopt;
}

std::string passDependence(const Program& program, const ModelOptions& options)
{
    std::optional<Layout> final = meaning(program, options);
    if (!final)
        return "the sweeps do not settle";
    // Pass 1 reads whatever a label further down holds: nothing yet, or a
    // placeholder's value.  Try two such pictures.
    Layout first = layOut(program, options, {});
    // The keys of the first sweep are kept and the values replaced, so that a label further down
    // reads as something other than 0. Labels already defined above are not touched by this, as
    // the sweep's own table comes first.
    SymbolValues garbage = first.values();
    for (auto& [name, value] : garbage)
        value = 0x5A5A;
    Layout other = layOut(program, options, garbage);
    // The later checks lean on pass 1 having placed the lines where they finally belong, so a line
    // that starts elsewhere under either picture settles the matter at once.
    for (std::size_t i = 0; i < first.lines.size() && i < final->lines.size(); ++i)
        if (first.lines[i].start != final->lines[i].start || other.lines[i].start != final->lines[i].start ||
            first.lines[i].skipped != final->lines[i].skipped)
            return "line " + std::to_string(i + 1) + " moves after pass 1";
    for (const Layout* pass1 : {&first, &other}) {
        Layout pass2 = layOut(program, options, pass1->values());
        // Take FDB A, then A EQU B, then B EQU 5. The first sweep ends with A at 0, so the second
        // still writes 0 in the FDB although the settled value is 5; the addresses agree, but the
        // bytes do not.
        if (!sameMeaning(pass2, *final))
            return "pass 2 reads labels further down before they settle";
    }
    return "";
}

std::string binaryImage(const Layout& layout)
{
    std::string bytes;
    // Addresses are dropped and the runs joined as they come, so bytes keep their distances only
    // where the layout was made with its fill chunks.
    for (const Chunk& c : layout.chunks)
        bytes += c.bytes;
    return bytes;
}

std::vector<Chunk> recordChunks(const Layout& layout, bool gaps)
{
    std::vector<Chunk> out;
    // With gaps the zeros of ORG and RMB are left out, and the addresses in the remaining chunks
    // show where the holes are.
    for (const Chunk& c : layout.chunks)
        if (!gaps || c.kind == Chunk::Kind::Code)
            out.push_back(c);
    return out;
}

std::string heldZerosImage(const Layout& layout)
{
    std::size_t end = layout.chunks.size();
    // Only reserved zeros after the last other chunk go. Code, Reserve, Code, Reserve, Reserve
    // keeps the first three, as the Reserve in the middle holds the code behind it in place. Zeros
    // from RZB or ORG at the end stay.
    while (end > 0 && layout.chunks[end - 1].kind == Chunk::Kind::Reserve)
        --end;
    std::string bytes;
    for (std::size_t i = 0; i < end; ++i)
        bytes += layout.chunks[i].bytes;
    return bytes;
}

} // namespace as6x09::test
