// The expression evaluator: ten binary levels read by precedence climbing,
// prefix operators and primaries, all in 16-bit arithmetic.
#include "driver/assembler.hpp"
#include "symbols/numbers.hpp"

#include <array>
#include <cstring>

namespace as6x09 {
namespace {

// Parentheses and prefix operators nest at most this deep; one line could
// otherwise hold enough of them to exhaust the stack.
constexpr int MaxNesting = 200;

enum class Op {
    LogicalOr,
    LogicalAnd,
    Or,
    Xor,
    And,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    ShiftLeft,
    ShiftRight,
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder
};

struct Operator {
    int level; // 1 (loosest) to 10 (tightest); 0: no operator here
    Op op;
    int length;
};

// The characters a binary operator begins with.
constexpr auto OperatorStart = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : {'|', '&', '!', '^', '?', '=', '<', '>', '+', '-', '*', '/', '%'})
        t[c] = true;
    return t;
}();

Operator operatorAt(const char* p)
{
    // Most operands end after their first primary, at a comma or a blank.
    if (!OperatorStart[static_cast<unsigned char>(p[0])])
        return {0, Op::Add, 0};
    switch (p[0]) {
    case '|':
        return p[1] == '|' ? Operator{1, Op::LogicalOr, 2} : Operator{3, Op::Or, 1};
    case '&':
        return p[1] == '&' ? Operator{2, Op::LogicalAnd, 2} : Operator{5, Op::And, 1};
    case '!':
        return p[1] == '=' ? Operator{6, Op::NotEqual, 2} : Operator{3, Op::Or, 1};
    case '^':
    case '?':
        return {4, Op::Xor, 1};
    case '=':
        return p[1] == '=' ? Operator{6, Op::Equal, 2} : Operator{0, Op::Equal, 0};
    case '<':
        if (p[1] == '<')
            return {8, Op::ShiftLeft, 2};
        return p[1] == '=' ? Operator{7, Op::LessEqual, 2} : Operator{7, Op::Less, 1};
    case '>':
        if (p[1] == '>')
            return {8, Op::ShiftRight, 2};
        return p[1] == '=' ? Operator{7, Op::GreaterEqual, 2} : Operator{7, Op::Greater, 1};
    case '+':
        return {9, Op::Add, 1};
    case '-':
        return {9, Op::Subtract, 1};
    case '*':
        return {10, Op::Multiply, 1};
    case '/':
        return {10, Op::Divide, 1};
    case '%':
        return {10, Op::Remainder, 1};
    default:
        return {0, Op::Add, 0};
    }
}

// What may follow an expression.
constexpr auto EndsExpression = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : {'\n', ']', ')', ',', '\t', ' '})
        t[c] = true;
    return t;
}();

// A number literal that stands alone as an operand, with its full value: an
// optional '-', a number in any notation, then a blank or the line end.
// Reads at p and answers false for anything else; the cursor is the caller's.
struct Literal {
    std::int64_t value = 0; // the digits' value modulo 2^32, negated after '-'
    bool beyond32 = false;  // the digits needed more than 32 bits
    char* end = nullptr;    // the character after the literal
};

bool readLoneLiteral(char* p, Literal& literal)
{
    bool negative = *p == '-';
    if (negative)
        ++p;
    CheckedNumber d;
    if (*p == '$')
        p = readHexDigits(p + 1, d);
    else if (*p == '%')
        p = readBinaryDigits(p + 1, d);
    else if (isDigit(*p))
        p = readNumber(p, d);
    else
        return false;
    if (!endsField(*p) && !atTextEnd(*p))
        return false;
    literal.value = negative ? -std::int64_t{d.value} : std::int64_t{d.value};
    literal.beyond32 = d.beyond32;
    literal.end = p;
    return true;
}

inline std::uint16_t u16(long v) { return static_cast<std::uint16_t>(v); }

class Evaluator {
public:
    explicit Evaluator(Assembler& as) : as_(as), state_(as.expression), c_(as.lexer.cursor) {}

    // An expression with its optional '<' or '>' and the check of the
    // character that ends it.
    std::uint16_t expression()
    {
        if (*c_ == '<') {
            ++c_;
            state_.forceShortForm = true;
        } else if (*c_ == '>') {
            ++c_;
            state_.forceLongForm = true;
        }
        // Most operands are one primary, ended by a comma or a blank.
        std::uint16_t value = primary();
        auto next = static_cast<unsigned char>(*c_);
        if (OperatorStart[next]) {
            value = climb(value, 1);
            next = static_cast<unsigned char>(*c_);
        }
        if (!EndsExpression[next] && !state_.abandoned)
            reportError(as_, Message::ExtraCharacters);
        return value;
    }

private:
    std::uint16_t binary(int minLevel) { return climb(primary(), minLevel); }

    // The operators after lhs of level minLevel and tighter.
    std::uint16_t climb(std::uint16_t lhs, int minLevel)
    {
        while (!state_.abandoned) {
            Operator o = operatorAt(c_);
            if (o.level == 0 || o.level < minLevel)
                break;
            c_ += o.length;
            std::uint16_t rhs = binary(o.level + 1);
            lhs = apply(o.op, lhs, rhs);
        }
        return lhs;
    }

    std::uint16_t apply(Op op, std::uint16_t a, std::uint16_t b)
    {
        switch (op) {
        case Op::LogicalOr:
            return (a != 0 || b != 0) ? 1 : 0;
        case Op::LogicalAnd:
            return (a != 0 && b != 0) ? 1 : 0;
        case Op::Or:
            return a | b;
        case Op::Xor:
            return a ^ b;
        case Op::And:
            return a & b;
        case Op::Equal:
            return a == b;
        case Op::NotEqual:
            return a != b;
        case Op::Less:
            return s16(a) < s16(b);
        case Op::LessEqual:
            return s16(a) <= s16(b);
        case Op::Greater:
            return s16(a) > s16(b);
        case Op::GreaterEqual:
            return s16(a) >= s16(b);
        // The count is read as unsigned: 16 and more (negative counts too)
        // shift every bit out.
        case Op::ShiftLeft:
            return b >= 16 ? 0 : u16(a << b);
        case Op::ShiftRight:
            return b >= 16 ? u16(s16(a) < 0 ? -1 : 0) : u16(s16(a) >> b);
        case Op::Add:
            return u16(a + b);
        case Op::Subtract:
            return u16(a - b);
        case Op::Multiply:
            return u16(static_cast<unsigned long>(a) * b);
        case Op::Divide:
        case Op::Remainder: {
            long divisor = s16(b);
            if (divisor == 0) {
                reportError(as_, Message::DivisionByZero);
                divisor = 1;
            }
            // -32768 / -1 wraps to -32768, its remainder is 0.
            long dividend = s16(a);
            return u16(op == Op::Divide ? dividend / divisor : dividend % divisor);
        }
        }
        return 0;
    }

    bool enterNesting()
    {
        if (++state_.depth <= MaxNesting)
            return true;
        reportError(as_, Message::BadCharacterInExpression);
        state_.valueKnown = false;
        state_.abandoned = true;
        return false;
    }

    // The byte of a character constant, never taken from past the line's end.
    std::uint8_t constantByte()
    {
        if (atTextEnd(*c_))
            return 0;
        return static_cast<std::uint8_t>(*c_++);
    }

    std::uint16_t primary()
    {
        // Names, hexadecimal and decimal numbers, the primaries of nearly
        // every operand, are tested before the table jump for the others.
        char ch = *c_;
        if (isLetter(ch) || ch == '_')
            return name();
        WrappingNumber number;
        if (ch == '$') {
            c_ = readHexDigits(c_ + 1, number);
            return u16(number.value);
        }
        if (isDigit(ch)) {
            c_ = readNumber(c_, number);
            return u16(number.value);
        }
        std::uint16_t value = 0;
        switch (ch) {
        case '(':
            if (!enterNesting())
                return 0;
            ++c_;
            value = expression();
            if (!state_.abandoned)
                expectChar(as_, ')');
            --state_.depth;
            return value;
        case '%':
            c_ = readBinaryDigits(c_ + 1, number);
            return u16(number.value);
        case '"': {
            ++c_;
            std::uint8_t high = constantByte();
            return u16(high << 8 | constantByte());
        }
        case '\'': {
            ++c_;
            std::uint8_t first = constantByte();
            if (isShiftJisLead(first))
                return u16(first << 8 | constantByte());
            return first;
        }
        case '.':
            if (as_.os9.os9Mode && !isLabelChar(c_[1])) {
                ++c_;
                return as_.pass.sections.dataCounter;
            }
            return name();
        case '*':
            ++c_;
            return as_.pass.statementAddress;
        case '!':
        case '~':
        case '^':
        case '-':
        case '+': {
            char prefix = *c_;
            if (!enterNesting())
                return 0;
            ++c_;
            value = primary();
            --state_.depth;
            switch (prefix) {
            case '!':
                return value == 0 ? 1 : 0;
            case '-':
                return u16(-value);
            case '+':
                return value;
            default:
                return u16(~value);
            }
        }
        default:
            break;
        }
        reportError(as_, Message::BadCharacterInExpression);
        state_.valueKnown = false;
        return 0;
    }

    // The label of this EQU or SET without a value of this pass: its value
    // is not determined.  A label that pass 2 reads before defining it: the
    // definition compares its new value with the one read here.  (A
    // statement copied into fcb text is run as the pre-pass ran it; its
    // reads are not pass 2's.)
    [[gnu::noinline]] void unusualRead(Symbol& r)
    {
        if (r.passFlags & OwnValueUnset) {
            state_.valueKnown = false;
            state_.unsetLabelRead = true;
        } else if (as_.inPass2() && !as_.statement.replaying) {
            r.passFlags |= ReadBeforeDefinition;
        }
    }

    // Out of line, with the label lookups inlined in it: primary() stays
    // small enough to be inlined in turn.
    [[gnu::noinline]] std::uint16_t name()
    {
        LabelName label;
        scanLabel(as_, label);
        char first = static_cast<char>(label[0] | 0x20); // d and u whatever their case
        bool isDefined = first == 'd' && equalsIgnoringCase(label, "defined");
        if (isDefined || (first == 'u' && equalsIgnoringCase(label, "used"))) {
            expectChar(as_, '(');
            LabelName operand;
            scanLabel(as_, operand);
            expectChar(as_, ')');
            Symbol* r = isDefined ? findDefinedSymbol(as_, operand) : findSymbol(as_, operand);
            return r ? 1 : 0;
        }
        // One lookup serves the placeholder of pass 1, the definition and
        // the fcb-text test: a placeholder is a record of kind KindUndefined.
        Symbol* r = findReadSymbol(as_, label);
        if (r && r->kind != KindUndefined) {
            if (as_.pass.lineSequence < r->line)
                state_.valueKnown = false;
            if (r->passFlags & UnusualRead) [[unlikely]]
                unusualRead(*r);
            return r->value;
        }
        if (as_.options.objectFormat == FormatFcbText && r)
            state_.undefinedRefSeen = true;
        else
            reportErrorWithName(as_, Message::UndefinedLabel, label);
        state_.valueKnown = false;
        return 0;
    }

    Assembler& as_;
    ExpressionState& state_;
    char*& c_;
};

} // namespace

std::uint16_t evalExpression(Assembler& as)
{
    ExpressionState& state = as.expression;
    state.valueKnown = true;
    state.forceShortForm = false;
    state.forceLongForm = false;
    state.depth = 0;
    state.abandoned = false;
    std::uint16_t value = Evaluator(as).expression();
    // An expression abandoned at the nesting limit gives 0, whatever was
    // read before the limit.
    return state.abandoned ? 0 : value;
}

std::uint8_t evalByte(Assembler& as)
{
    std::uint16_t value = evalExpression(as);
    std::int16_t v = s16(value);
    if (v < -128 || v > 255)
        reportError(as, Message::ByteOutOfRange);
    return static_cast<std::uint8_t>(value);
}

std::uint16_t evalConstant(Assembler& as)
{
    std::uint16_t value = evalExpression(as);
    if (!as.expression.valueKnown)
        reportError(as, Message::ValueNotConstant);
    return value;
}

void evalLong(Assembler& as, std::uint16_t& high, std::uint16_t& low)
{
    // A literal alone whose value 16 bits cannot hold, read either signed or
    // unsigned, gives its 32 bits, which evalExpression would cut to 16.
    // Every other operand keeps the 16-bit reading below.
    Literal literal;
    if (readLoneLiteral(as.lexer.cursor, literal) &&
        (literal.beyond32 || literal.value < -0x8000 || literal.value > 0xFFFF)) {
        as.lexer.cursor = literal.end;
        ExpressionState& state = as.expression;
        state.valueKnown = true;
        state.forceShortForm = false;
        state.forceLongForm = false;
        if (literal.beyond32 || literal.value < -0x80000000LL)
            reportError(as, Message::LongOutOfRange);
        auto bits = static_cast<std::uint32_t>(literal.value);
        high = static_cast<std::uint16_t>(bits >> 16);
        low = static_cast<std::uint16_t>(bits);
        return;
    }
    std::uint16_t value = evalExpression(as);
    if (acceptChar(as, ',')) {
        high = value;
        low = evalExpression(as);
    } else {
        low = value;
        high = s16(value) < 0 ? 0xFFFF : 0x0000;
    }
}

} // namespace as6x09
