// One pass over all source files: the per-pass reset, the statement loop with
// the checks around each statement's handler, and the totals after pass 2.
#include "driver/assembler.hpp"

#include <cstring>
#include <string>

namespace as6x09 {
namespace {

void openSourceFile(Assembler& as, const std::string& name)
{
    SourceInput& in = as.input;
    setCurrentFileName(in, name);
    ++as.pass.fileIndex;
    in.lineNumber = 0;
    if (!in.files[0].open(as.host, in.currentFileName))
        fatalOpenFailure(as, in.currentFileName);
    if (as.options.verbose)
        as.standardError.printf("[%s]\n", in.currentFileName);
}

// Inside CSECT only RMB and ENDSECT, inside VSECT also the data directives.
void checkSection(Assembler& as)
{
    std::uint8_t flags = as.mnemonics.currentEntry->flags;
    switch (as.pass.sections.sectionState) {
    case SectionCsect:
        if (!(flags & AllowedInCsect))
            reportError(as, Message::CsectOnlyRmb);
        break;
    case SectionVsect:
        if (!(flags & AllowedInVsect))
            reportError(as, Message::VsectBadInstruction);
        break;
    default:
        break;
    }
}

// What the object looked like before a statement of the pre-pass.
struct ObjectBefore {
    std::uint32_t objectSize;
    std::uint32_t pendingZeros;
};

void recordVerbatimLine(Assembler& as, ObjectBefore before)
{
    ObjectOutput& object = as.object;
    if (object.verbatimIndex >= VerbatimTableSize) {
        object.verbatimOverflow = true;
        return;
    }
    const ObjectCounters& counters = as.pass.object;
    VerbatimLine& record = object.verbatimTable[object.verbatimIndex++];
    record.line = as.pass.lineSequence;
    record.state = as.pass;
    record.labelValue = as.pass.lastLabel ? as.pass.lastLabel->value : 0;
    // The object size grows with what is written and with the zeros held
    // back, and shrinks by those dropped: it grew by more than the held
    // zeros did when the statement wrote bytes.
    std::uint32_t grown = counters.objectSize - before.objectSize;
    std::uint32_t held = counters.pendingZeros - before.pendingZeros;
    record.wroteBytes = grown != held;
    record.ranPastEnd = counters.pastEndReportLine == as.pass.lineSequence;
    object.verbatimStored = object.verbatimIndex;
    if (object.verbatimIndex == VerbatimTableSize)
        reportError(as, Message::TooManyVerbatimLines);
}

// The current file has no more lines: it is closed, and reading goes on in
// the file that included it, if any.  A read that failed stops the run.
[[gnu::noinline]] bool leaveEndedFile(Assembler& as)
{
    SourceFile& file = as.input.currentFile();
    if (file.failed())
        fatalReadFailure(as, as.input.currentFileName);
    file.close();
    return popIncludeFile(as);
}

void checkEndOfStatement(Assembler& as)
{
    if (!endsField(*as.lexer.cursor))
        reportError(as, Message::ExtraCharacters);
}

// Pass 2's copy of a statement into the text, in the place of its bytes.
//
// A copied statement is assembled by whatever reads that text.  Here its
// handler runs as the pre-pass ran it, for what it does to the end of the
// source or to a module; what it describes is not committed, and what it
// reports has been reported.  Then the pass goes on from the state the
// pre-pass left after it, and the label has the value the pre-pass gave it,
// also where the operand names a label further down, whose value has moved
// since.  What follows the operand is not checked.
void copyStatement(Assembler& as, Handler handler, const VerbatimLine& record)
{
    // Zeros held back before its bytes go into the text ahead of it.
    if (record.wroteBytes)
        releaseHeldZeros(as);
    bool reported = as.pass.object.pastEndReportLine == as.pass.lineSequence;
    copyLineToObject(as, as.input.line.text(), as.input.line.length());

    std::uint64_t errors = as.diagnostics.errorCount;
    as.statement.replaying = true;
    handler(as);
    as.statement.replaying = false;
    as.statement.open = false;
    as.diagnostics.errorCount = errors;
    std::uint16_t loadAddress = as.pass.object.loadAddress;
    bool loadAddressSet = as.pass.object.loadAddressSet;
    as.pass = record.state;
    as.pass.currentPass = Pass2;
    // Unset in the pre-pass, it stays as pass 2 has it: the F-BASIC header
    // has made it 0 for the rest of the run.
    if (!record.state.object.loadAddressSet) {
        as.pass.object.loadAddress = loadAddress;
        as.pass.object.loadAddressSet = loadAddressSet;
    }
    if (as.pass.lastLabel)
        as.pass.lastLabel->value = record.labelValue;

    // Its bytes are the text's, but their addresses are the program's.
    if (record.ranPastEnd && !reported)
        reportError(as, Message::PastAddressSpace);
}

// The fcb-text format copies the statements its pre-pass found labels
// defined nowhere in, and notes them in the pre-pass.
[[gnu::noinline]] void assembleFcbTextStatement(Assembler& as)
{
    ObjectOutput& object = as.object;
    Handler handler = as.mnemonics.currentEntry->handler;
    if (as.inPass2() && object.verbatimIndex < object.verbatimStored &&
        object.verbatimTable[object.verbatimIndex].line == as.pass.lineSequence) {
        copyStatement(as, handler, object.verbatimTable[object.verbatimIndex++]);
        return;
    }
    ObjectBefore before{as.pass.object.objectSize, as.pass.object.pendingZeros};
    as.expression.undefinedRefSeen = false;
    handler(as);
    // A statement the pre-pass had no record left for cannot be copied:
    // say so rather than let its undefined labels pass as 0.
    if (as.inPass2() && as.expression.undefinedRefSeen && object.verbatimOverflow)
        reportError(as, Message::TooManyVerbatimLines);
    checkEndOfStatement(as);
    commitStatement(as);
    if (as.pass.currentPass == PassFcbPrepass && as.expression.undefinedRefSeen)
        recordVerbatimLine(as, before);
}

// A statement the mnemonic field dispatched: the section check, its handler
// and the check of what follows its operand, then the commit of what it
// described.
void assembleStatement(Assembler& as)
{
    beginStatement(as);
    if (as.pass.sections.sectionState >= SectionCsect) [[unlikely]]
        checkSection(as);
    if (as.options.objectFormat == FormatFcbText) [[unlikely]] {
        assembleFcbTextStatement(as);
        return;
    }
    as.mnemonics.currentEntry->handler(as);
    checkEndOfStatement(as);
    commitStatement(as);
}

} // namespace

void resetPassState(Assembler& as)
{
    as.pass = as.pass.carryOver();
    // What else a pass starts afresh: the object's records, the reading of
    // the files, the conditional blocks, the count of errors.
    ObjectOutput& object = as.object;
    object.objectBuffer.recordAddress = 0;
    object.objectBuffer.count = 0;
    object.verbatimIndex = 0;
    for (int depth = 1; depth <= MaxIncludeDepth; ++depth)
        as.input.files[depth].close();
    as.input.includeDepth = 0;
    as.input.lineNumber = 0;
    resetMacros(as);
    as.conditionals.condDepth = 0;
    as.conditionals.condStack[0] = CondNone;
    as.conditionals.ifp1Count = 0;
    as.conditionals.ifp1Open = 0;
    as.diagnostics.errorCount = 0;
    as.branches.outOfReach.clear();
    as.symbols.beginPass();
    if (as.pass.currentPass == Pass2)
        as.symbols.awaitDefinitions();
    if (as.options.verbose) {
        if (as.pass.currentPass == PassOptimize)
            as.standardError.puts("<pass 1.5>\n");
        else
            as.standardError.printf("<pass %d>\n", as.pass.currentPass);
    }
}

void setCurrentFileName(SourceInput& in, const std::string& name)
{
    // The driver refuses longer names; the bound only keeps the buffer safe.
    std::size_t n = name.size() < MaxFileNameLength ? name.size() : MaxFileNameLength;
    std::memcpy(in.currentFileName, name.data(), n);
    in.currentFileName[n] = '\0';
}

bool readSourceLine(Assembler& as)
{
    bool read = as.input.reader->readLine(as.input.line);
    as.lexer.cursor = as.input.line.text();
    return read;
}

namespace {

// Whether the operand field from c on holds a '*' (the location counter, or
// a product, which is taken alike); a character constant's character is not
// read.
bool operandReadsLocation(const char* c)
{
    while (isBlank(*c))
        ++c;
    for (; !endsField(*c) && *c != '\0'; ++c) {
        if (*c == '*')
            return true;
        if (*c == '\'' && !atTextEnd(c[1]))
            ++c;
    }
    return false;
}

// The fcb text takes a line whose label has a colon as it stands, for the
// label to be defined where the text is assembled; a skipped line is left
// out, as its label is.
[[gnu::noinline]] void copyLabelledLine(Assembler& as, std::uint32_t expansionsBefore)
{
    // The label marks its place in the text: zeros held back before it go
    // ahead of it (in every pass, which all count them alike).  The label of
    // EQU or SET takes the operand's value, which depends on its place only
    // through '*'; without one, held zeros that no byte follows may still be
    // dropped, as the other formats drop them.
    const MnemonicEntry* found = as.mnemonics.foundEntry;
    bool equate = found && found->labelUse != LabelUse::Address;
    if (!equate || operandReadsLocation(as.lexer.cursor))
        releaseHeldZeros(as);
    std::string& line = as.object.labelledLine;
    // A macro's invocation goes in as its label alone: the lines of the
    // expansion follow, and the text knows no macro.
    if (as.macros.expansionCount != expansionsBefore)
        line.replace(line.find(':') + 1, std::string::npos, "\n");
    if (as.inPass2())
        copyLineToObject(as, line.data(), static_cast<int>(line.size()));
}

enum class LineRead { Statement, DefinitionLine, EndOfSource };

// The reader had no line: a macro's lines come first (the definition being
// read, or an expansion), or the current file has ended, and reading goes
// on in the file that included it.
[[gnu::noinline]] LineRead readPastReader(Assembler& as)
{
    SourceInput& in = as.input;
    for (;;) {
        if (as.macros.definition.open) {
            bool read = in.currentFile().readLine(in.line);
            as.lexer.cursor = in.line.text();
            if (read)
                return LineRead::DefinitionLine;
            if (in.currentFile().failed())
                fatalReadFailure(as, in.currentFileName);
            endDefinitionAtEndOfFile(as);
        } else if (expandingHere(as)) {
            if (readExpansionLine(as) || readSourceLine(as))
                return LineRead::Statement;
            continue;
        }
        if (!leaveEndedFile(as))
            return LineRead::EndOfSource;
        if (readSourceLine(as))
            return LineRead::Statement;
    }
}

} // namespace

StatementResult processStatement(Assembler& as)
{
    if (!readSourceLine(as)) [[unlikely]] {
        LineRead read = readPastReader(as);
        if (read == LineRead::EndOfSource)
            return StatementEndOfFile;
        if (read == LineRead::DefinitionLine)
            return processDefinitionLine(as);
    }
    beginListingLine(as);
    char* line = as.input.line.text();
    // Most lines begin with a blank: no label, no comment line.
    bool labelField = !endsField(line[0]);
    if (labelField && (line[0] == '*' || line[0] == '#' || line[0] == ';')) {
        clearListingAddress(as);
        return StatementNothing;
    }
    LabelName label; // scanLabel fills the whole buffer
    label[0] = '\0';
    bool colon = false;
    if (labelField)
        colon = scanLabel(as, label);
    // The fcb text takes the line as written, before LDA_I and the like
    // rewrite it; what the mnemonic field holds decides whether it goes in.
    // A macro's name is no label, and its definition is not copied.
    bool copies = as.options.objectFormat == FormatFcbText && colon && !startsMacroDefinition(as.lexer.cursor);
    std::uint32_t expansions = 0;
    if (copies) [[unlikely]] {
        as.object.labelledLine.assign(line, static_cast<std::size_t>(as.input.line.length()));
        expansions = as.macros.expansionCount;
    }
    StatementResult result = parseMnemonicField(as);
    if (copies && !as.conditionals.skipping()) [[unlikely]]
        copyLabelledLine(as, expansions);
    if (label[0] != '\0') {
        if (!as.conditionals.skipping()) {
            const MnemonicEntry* found = as.mnemonics.foundEntry;
            LabelUse use = found ? found->labelUse : LabelUse::Address;
            if (use == LabelUse::Address)
                defLabel(as, label, KindFixed, colon);
            else if (use != LabelUse::Name)
                defAssignedLabel(as, label, use == LabelUse::Set ? KindSet : KindFixed, colon);
        } else if (as.inPass2()) {
            checkSkippedLabel(as, label);
        }
    }
    return result;
}

void runPass(Assembler& as)
{
    resetPassState(as);
    ObjectOutput& object = as.object;
    ObjectCounters& counters = as.pass.object;
    bool fbasicFrame = as.inPass2() && as.options.fbasicOutput;
    if (fbasicFrame) {
        putObjectByte(as, 0x00);
        putObjectWord(as, object.previousObjectSize);
        if (!counters.loadAddressSet) {
            counters.loadAddress = 0;
            counters.loadAddressSet = true;
        }
        putObjectWord(as, counters.loadAddress);
    }
    for (const std::string& name : as.options.sourceNames) {
        bool endedBefore = as.pass.endSeen;
        openSourceFile(as, name);
        if (endedBefore) {
            as.input.files[0].close();
            continue;
        }
        while (!as.pass.endSeen) {
            StatementResult result = processStatement(as);
            if (result == StatementEndOfFile)
                break;
            if (result == StatementDispatch)
                assembleStatement(as);
            // The label's value is complete now; a report about it stands
            // above the line.
            if (as.symbols.watchedLabel) [[unlikely]]
                finishStatementLabel(as);
            if (listingActive(as))
                writeListingLine(as);
        }
        if (as.pass.endSeen && as.inPass2())
            reportLabelsNotDefined(as); // at the END that closed the pass
    }
    if (!as.pass.endSeen && as.inPass2())
        reportLabelsNotDefined(as); // at the end of the last file
    if (fbasicFrame) {
        // The header, written first, counts what the pass before wrote in 16
        // bits: a statement whose size pass 2 chose otherwise (a label that
        // pass 1 had not yet seen) makes it wrong, and so do 65,536 bytes or
        // more.  An error reported already tells why.
        std::uint32_t written = counters.objectSize - counters.pendingZeros;
        if ((written != object.previousObjectSize || written > 0xFFFF) && as.diagnostics.errorCount == 0)
            reportError(as, Message::FrameLengthWrong);
        putObjectByte(as, 0xFF);
        putObjectWord(as, 0x0000);
        if (!counters.entryAddressSet) {
            counters.entryAddress = counters.loadAddress;
            counters.entryAddressSet = true;
        }
        putObjectWord(as, counters.entryAddress);
        putObjectByte(as, 0x1A);
    }
    // No byte follows the zeros still held back (END may have dropped them
    // already): the frame's length does not count them.
    dropHeldZeros(as);
    object.previousObjectSize = counters.objectSize;
}

void printTotals(Assembler& as)
{
    if (as.listing.listingLevel > 0) {
        as.listing.stream->printf("\n    Total Errors %llu\n",
                                  static_cast<unsigned long long>(as.diagnostics.errorCount));
        if (as.options.verbose)
            as.listing.stream->printf("    Total labels %u\n", as.symbols.labelCount);
    }
    OutputStream& err = as.standardError;
    // Shown in 16 bits.
    auto size = static_cast<std::uint16_t>(as.pass.object.objectSize);
    err.printf("\n    Obj_Size = $%04x(%d)\n", size, static_cast<int>(static_cast<std::int16_t>(size)));
    err.printf("    Total Errors %llu\n", static_cast<unsigned long long>(as.diagnostics.errorCount));
    if (as.options.verbose)
        err.printf("    Total labels %u\n", as.symbols.labelCount);
    if (as.options.optimizeBranches)
        err.printf("    Total Optimized Branch %u\n", as.pass.branches.optimizedBranchCount);
}

} // namespace as6x09
