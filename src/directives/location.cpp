// EQU, SET, ORG, SETDP, END and the sections.
#include "driver/assembler.hpp"

namespace as6x09 {
namespace {

void assignLabel(Assembler& as, std::uint16_t value)
{
    if (as.pass.lastLabel)
        as.pass.lastLabel->value = value;
    showAddressValue(as, value);
}

// The operand reads the statement's own label as it stood before the
// statement: the pass loop has left its value.  A label first defined on
// this line has no value of this pass there, so reading it is undetermined
// (SET reports that as for any other operand, EQU reports it itself: E EQU
// E+1); its value is what the pass before left, as for a label further down.
std::uint16_t evalOwnOperand(Assembler& as, bool constant)
{
    skipBlanks(as);
    Symbol* own = as.pass.lastLabel;
    bool unset = own && !hasValueOfThisPass(as, *own);
    if (unset) {
        own->passFlags |= OwnValueUnset;
        as.expression.unsetLabelRead = false;
    }
    std::uint16_t value = constant ? evalConstant(as) : evalExpression(as);
    if (unset) {
        own->passFlags &= ~OwnValueUnset;
        if (!constant && as.expression.unsetLabelRead)
            reportError(as, Message::ValueNotConstant);
    }
    return value;
}

} // namespace

void handleEqu(Assembler& as) { assignLabel(as, evalOwnOperand(as, false)); }

void handleSet(Assembler& as) { assignLabel(as, evalOwnOperand(as, true)); }

void handleOrg(Assembler& as)
{
    skipBlanks(as);
    std::uint16_t n = evalConstant(as);
    ObjectOutput& object = as.object;
    ObjectCounters& counters = as.pass.object;
    Sections& sections = as.pass.sections;
    if (!object.loadAddressGiven && !sections.orgSeen) {
        counters.loadAddress = n; // the first ORG of the pass
        counters.loadAddressSet = true;
    }
    if (as.os9.os9Mode) {
        // In OS-9 mode ORG opens the data area; the code stays where it is.
        sections.sectionState = SectionOrgData;
        sections.dataCounter = n;
    } else if (!sections.orgSeen || (as.options.allowAddressGaps && as.options.objectFormat == FormatSRecords)) {
        // The F-BASIC frame loads its bytes from one address, the first ORG's
        // (or the one -k gives): bytes before that ORG would be loaded there
        // and push the code after it up.  Zeros held back are not among
        // them, since setLocation drops them.
        bool framedFirstOrg = !sections.orgSeen && as.options.fbasicOutput;
        setLocation(as, n);
        if (framedFirstOrg && counters.objectSize != 0)
            reportError(as, Message::CodeBeforeFirstOrg);
    } else {
        if (n < counters.locationCounter) {
            reportError(as, Message::BadOrg);
            return;
        }
        // Later ORGs fill up to the new address, so the object stays
        // contiguous; the code goes on there, even after the counter has
        // passed $FFFF (the zeros that fill behind it are then reported).
        emitFillTo(as, n);
    }
    showAddressValue(as, n);
    sections.orgSeen = true;
}

void handleCsect(Assembler& as)
{
    Sections& sections = as.pass.sections;
    sections.sectionState = SectionCsect;
    skipBlanks(as);
    sections.dataCounter = *as.lexer.cursor == '\n' ? 0 : evalConstant(as);
    showAddressValue(as, sections.dataCounter);
}

void handleVsect(Assembler& as) { as.pass.sections.sectionState = SectionVsect; }

void handlePsect(Assembler& as) { as.pass.sections.psectOpen = true; }

void handleEndsect(Assembler& as)
{
    Sections& sections = as.pass.sections;
    if (sections.sectionState == SectionCsect || sections.sectionState == SectionVsect)
        sections.sectionState = SectionNone;
    else if (sections.psectOpen)
        sections.psectOpen = false;
    else
        reportError(as, Message::EndsectWithoutSection);
}

void handleSetdp(Assembler& as)
{
    skipBlanks(as);
    blankAddressField(as);
    std::uint16_t value = evalConstant(as);
    as.pass.encoding.directPage = value;
    showOperandByte(as, value);
}

void handleEnd(Assembler& as)
{
    blankAddressField(as);
    as.input.currentFile().close();
    if (popIncludeFile(as))
        return;
    as.pass.endSeen = true;
    skipBlanks(as);
    std::uint16_t value = *as.lexer.cursor == '\n' ? 0 : evalExpression(as);
    ObjectOutput& object = as.object;
    ObjectCounters& counters = as.pass.object;
    // Each pass's END sets it again, so that it follows the code when -y
    // moves it; a pass that meets no END keeps the value of the one before.
    if (!object.entryAddressGiven) {
        counters.entryAddress = value != 0 ? value : counters.loadAddress;
        counters.entryAddressSet = value != 0 || counters.loadAddressSet;
    }
    showAddressValue(as, counters.entryAddress);
    // No byte follows the zeros still held back: they are never written.
    dropHeldZeros(as);
}

} // namespace as6x09
