// Conditional assembly.  Every keyword runs on every line, skipped or not, so
// nesting is tracked everywhere; only the innermost block decides skipping.
#include "driver/assembler.hpp"

namespace as6x09 {
namespace {

void openBlock(Conditionals& c, ConditionState state)
{
    ++c.condDepth;
    if (c.condDepth >= c.condStack.size())
        c.condStack.push_back(CondNone);
    c.condStack[c.condDepth] = state;
}

void elseOf(Assembler& as)
{
    ConditionState& state = as.conditionals.condStack[as.conditionals.condDepth];
    switch (state) {
    case CondIfp1First:
    case CondIfp1Later:
        reportError(as, Message::ElseInIfp1);
        break;
    case CondTaking:
        state = CondDone;
        break;
    case CondWaiting:
        state = CondTaking;
        break;
    case CondDone:
        break;
    case CondNone:
        reportError(as, Message::ElseWithoutIf);
        break;
    }
}

void endBlock(Assembler& as)
{
    Conditionals& c = as.conditionals;
    ConditionState state = c.current();
    bool ifp1 = state == CondIfp1First || state == CondIfp1Later;
    if (state == CondIfp1First)
        --c.ifp1Open;
    if (ifp1 && c.ifp1Count >= Ifp1TableSize) {
        reportError(as, Message::TooManyIfp1);
    } else if (state == CondIfp1First) {
        c.ifp1Lines[c.ifp1Count++] = as.pass.lineSequence;
    } else if (state == CondIfp1Later) {
        // Later passes skip the block: take up the line numbering pass 1 had
        // after it, so every later line keeps its number.
        as.pass.lineSequence = c.ifp1Lines[c.ifp1Count++];
    }
    c.condStack[c.condDepth] = CondNone;
    if (c.condDepth == 0)
        reportError(as, Message::EndifWithoutIf);
    else
        --c.condDepth;
}

// IFDEF and IFNDEF: whether the label is defined at this point of the pass.
// That is a definition on an earlier line (which pass 1 has made by now, and
// later passes make again there), or -d; not one further down, which a pass
// before made, so that an include guard reads alike in every pass.  The label
// of the IFDEF line itself is defined after the keyword, so not yet.
bool definedHere(Assembler& as)
{
    skipBlanks(as);
    LabelName name;
    scanLabel(as, name); // a name that cannot be a label's is reported, and not defined
    if (name[0] != '\0' && !endsField(*as.lexer.cursor))
        reportError(as, Message::ExtraCharacters);
    const Symbol* r = findSymbol(as, name);
    return r && r->kind != KindUndefined && hasValueOfThisPass(as, *r);
}

} // namespace

void closeBlocksAbove(Assembler& as, std::uint32_t depth)
{
    while (as.conditionals.condDepth > depth)
        endBlock(as);
}

void doConditional(Assembler& as, ConditionalKind kind)
{
    Conditionals& c = as.conditionals;
    std::int16_t value = 0;
    auto k = static_cast<int>(kind);
    if (k >= static_cast<int>(ConditionalKind::IfNonZero) && k <= static_cast<int>(ConditionalKind::IfLt)) {
        skipBlanks(as);
        value = static_cast<std::int16_t>(evalConstant(as));
    }
    switch (kind) {
    case ConditionalKind::IfNonZero:
        openBlock(c, value != 0 ? CondTaking : CondWaiting);
        break;
    case ConditionalKind::IfZero:
        openBlock(c, value == 0 ? CondTaking : CondWaiting);
        break;
    case ConditionalKind::IfGe:
        openBlock(c, value >= 0 ? CondTaking : CondWaiting);
        break;
    case ConditionalKind::IfGt:
        openBlock(c, value > 0 ? CondTaking : CondWaiting);
        break;
    case ConditionalKind::IfLe:
        openBlock(c, value <= 0 ? CondTaking : CondWaiting);
        break;
    case ConditionalKind::IfLt:
        openBlock(c, value < 0 ? CondTaking : CondWaiting);
        break;
    case ConditionalKind::IfDefined:
        openBlock(c, definedHere(as) ? CondTaking : CondWaiting);
        break;
    case ConditionalKind::IfNotDefined:
        openBlock(c, definedHere(as) ? CondWaiting : CondTaking);
        break;
    case ConditionalKind::IfP1:
        if (as.pass.currentPass == Pass1) {
            openBlock(c, CondIfp1First);
            ++c.ifp1Open;
        } else {
            openBlock(c, CondIfp1Later);
        }
        break;
    case ConditionalKind::Else:
        elseOf(as);
        break;
    case ConditionalKind::Elsif:
        if (c.current() == CondWaiting)
            c.condStack[c.condDepth] = value != 0 ? CondTaking : CondWaiting;
        else
            elseOf(as);
        break;
    case ConditionalKind::Endif:
        endBlock(as);
        break;
    case ConditionalKind::None:
        break;
    }
}

} // namespace as6x09
