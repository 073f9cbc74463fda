// MACRO, ENDM and MEXIT: the definitions, kept as text, and their expansions,
// read line by line in the place of the invoking line.
#include "driver/assembler.hpp"

#include <cstring>

namespace as6x09 {

void chooseReader(Assembler& as)
{
    SourceInput& in = as.input;
    Macros& m = as.macros;
    if (m.definition.open || expandingHere(as)) {
        in.reader = &m.noLines;
        return;
    }
    in.reader = &in.files[in.includeDepth];
    m.lineFromExpansion = false;
}

void resetMacros(Assembler& as)
{
    Macros& m = as.macros;
    // Every pass defines its macros again where it meets them, so that a
    // name is known from its definition on in every pass alike.
    m.bodies.clear();
    m.definition.open = false;
    m.definition.body.clear();
    m.depth = 0;
    m.expansionCount = 0;
    m.lineFromExpansion = false;
    as.input.reader = &as.input.files[0];
}

bool expandingHere(const Assembler& as)
{
    const Macros& m = as.macros;
    return m.depth > 0 && m.expansions[m.depth - 1].includeDepth == as.input.includeDepth;
}

void endExpansionsDeeperThan(Assembler& as, int includeDepth)
{
    Macros& m = as.macros;
    while (m.depth > 0 && m.expansions[m.depth - 1].includeDepth > includeDepth)
        --m.depth;
}

// ---- definitions -------------------------------------------------------------

namespace {

enum class DefinitionWord { Other, Macro, Endm };

// Whether the mnemonic field at p is the upper-case word, in either case.
bool fieldIs(const char* p, const char* word)
{
    for (; *word != '\0'; ++p, ++word)
        if (toUpper(*p) != *word)
            return false;
    return !isMnemonicChar(*p);
}

// What a line of a definition says to the definition: its mnemonic field,
// read as the statement loop would read it, is MACRO or ENDM, or something
// else (then the line belongs to the body).  Nothing is reported.
DefinitionWord definitionWord(const LineBuffer& line)
{
    const char* p = line.text();
    if (*p == '*' || *p == '#' || *p == ';')
        return DefinitionWord::Other;
    if (!isBlank(*p) && *p != '\n') {
        while (isLabelChar(*p))
            ++p;
        if (*p == ':')
            ++p;
    }
    while (isBlank(*p))
        ++p;
    if (fieldIs(p, "ENDM"))
        return DefinitionWord::Endm;
    if (fieldIs(p, "MACRO"))
        return DefinitionWord::Macro;
    return DefinitionWord::Other;
}

// A macro's name may be invoked only where the table has no row: not the
// name of a mnemonic, nor that name with the immediate suffix _I.
bool isMnemonicName(const Assembler& as, const char* name)
{
    std::size_t n = std::strlen(name);
    char upper[LabelBufferSize] = {};
    for (std::size_t i = 0; i < n; ++i)
        upper[i] = toUpper(name[i]);
    if (findMnemonic(as.mnemonics, upper))
        return true;
    if (n >= 5 && n <= 8 && upper[n - 2] == '_' && upper[n - 1] == 'I') {
        upper[n - 2] = '\0';
        return findMnemonic(as.mnemonics, upper) != nullptr;
    }
    return false;
}

void finishDefinition(Assembler& as)
{
    Macros& m = as.macros;
    MacroDefinition& d = m.definition;
    d.open = false;
    if (d.keeping) {
        d.body.shrink_to_fit(); // a macro costs its text
        m.bodies.emplace(d.name, std::move(d.body));
    }
    d.body.clear();
    chooseReader(as);
}

} // namespace

void beginMacroDefinition(Assembler& as)
{
    Macros& m = as.macros;
    // A body holds no definition; one can reach an expanded line only
    // through an argument.
    if (m.lineFromExpansion) {
        reportError(as, Message::MacroInMacro);
        return;
    }
    MacroDefinition& d = m.definition;
    d.open = true;
    d.keeping = false;
    d.nested = 0;
    d.body.clear();
    d.lineNumber = as.input.lineNumber;
    chooseReader(as);
    // On a skipped line the definition's lines are only passed over.
    if (as.conditionals.skipping())
        return;

    // The label field names the macro, folded as labels are.
    const LineBuffer& line = as.input.line;
    const char* start = line.text();
    if (isBlank(*start) || *start == '\n' || *start == '\0') {
        reportError(as, Message::MacroWithoutName);
        return;
    }
    unsigned run = 0;
    bool dollar = false;
    while (isLabelChar(start[run])) {
        dollar |= start[run] == '$';
        ++run;
    }
    if (run == 0 || !isLabelStart(*start))
        return; // reported as a bad label already
    // The mnemonic field holds no '$': such a name could not be invoked.
    if (dollar) {
        reportError(as, Message::BadLabelName);
        return;
    }
    unsigned kept = run < LabelNameSize - 1 ? run : LabelNameSize - 1;
    LabelName name;
    line.nameAt(start, kept, as.options.foldCase, name);
    if (isMnemonicName(as, name)) {
        reportError(as, Message::MacroNameIsMnemonic);
        return;
    }
    if (m.bodies.count(name) != 0) {
        reportErrorWithName(as, Message::DuplicateMacro, name);
        return;
    }
    d.keeping = true;
    d.name = name;
}

StatementResult processDefinitionLine(Assembler& as)
{
    beginListingLine(as);
    MacroDefinition& d = as.macros.definition;
    const LineBuffer& line = as.input.line;
    switch (definitionWord(line)) {
    case DefinitionWord::Endm:
        if (d.nested > 0)
            --d.nested;
        else
            finishDefinition(as);
        break;
    case DefinitionWord::Macro:
        // Reported, and left out of the body up to its own ENDM.
        reportError(as, Message::MacroInMacro);
        ++d.nested;
        break;
    case DefinitionWord::Other:
        if (d.keeping && d.nested == 0) {
            auto n = static_cast<std::size_t>(line.length());
            d.body.append(line.text(), n);
            if (n == 0 || line.text()[n - 1] != '\n')
                d.body.push_back(LineWithoutLineFeed);
        }
        break;
    }
    return StatementNothing;
}

void endDefinitionAtEndOfFile(Assembler& as)
{
    // Told at the MACRO line; the macro keeps the lines read.
    reportErrorOnLine(as, Message::MissingEndm, as.macros.definition.lineNumber);
    as.macros.definition.nested = 0;
    finishDefinition(as);
}

// ---- expansions --------------------------------------------------------------

namespace {

// The arguments of an invocation, from the cursor to the end of the operand
// field: separated by commas, each of them possibly empty.  An argument
// written between < and >, the > directly before the comma, blank or line
// end that ends it, is taken without them and may hold commas and blanks.
void readArguments(Assembler& as, Expansion& e)
{
    skipBlanks(as);
    char* c = as.lexer.cursor;
    e.argumentCount = 0;
    std::uint16_t used = 0;
    if (atTextEnd(*c))
        return;
    auto endsArgument = [](char ch) { return ch == ',' || endsField(ch) || ch == '\0'; };
    for (;;) {
        const char* begin = c;
        const char* end = nullptr;
        if (*c == '<') {
            for (char* q = c + 1; !atTextEnd(*q); ++q)
                if (*q == '>' && endsArgument(q[1])) {
                    begin = c + 1;
                    end = q;
                    c = q + 1;
                    break;
                }
        }
        if (!end) {
            while (!endsArgument(*c))
                ++c;
            end = c;
        }
        if (e.argumentCount < MacroParameters) {
            // The texts come from one line: together they fit in its length.
            auto n = static_cast<std::uint16_t>(end - begin);
            std::memcpy(e.arguments + used, begin, n);
            e.start[e.argumentCount] = used;
            e.length[e.argumentCount] = n;
            used = static_cast<std::uint16_t>(used + n);
        }
        ++e.argumentCount;
        if (*c != ',')
            break;
        ++c;
    }
    as.lexer.cursor = c;
}

// A line being built from a body line: the characters it has room for are
// kept, the others counted as cut.
struct LineBuilder {
    char* out;
    int room;
    int n = 0;
    bool cut = false;

    void put(const char* p, std::size_t count)
    {
        std::size_t fits = static_cast<std::size_t>(room - n);
        if (count > fits) {
            count = fits;
            cut = true;
        }
        std::memcpy(out + n, p, count);
        n += static_cast<int>(count);
    }
    void putNumber(std::uint32_t value)
    {
        char digits[12];
        int k = 0;
        do {
            digits[k++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (k > 0) {
            char d = digits[--k];
            put(&d, 1);
        }
    }
};

} // namespace

bool invokeMacro(Assembler& as, const char* name, int length)
{
    Macros& m = as.macros;
    if (m.bodies.empty())
        return false;
    // The name as a label's: its first 21 characters, folded unless -u.
    int kept = length < LabelNameSize - 1 ? length : LabelNameSize - 1;
    m.lookup.assign(name, static_cast<std::size_t>(kept));
    if (as.options.foldCase)
        for (char& ch : m.lookup)
            ch = toUpper(ch);
    auto found = m.bodies.find(m.lookup);
    if (found == m.bodies.end())
        return false;
    // A skipped line expands nothing; the name is known, and not reported.
    if (as.conditionals.skipping())
        return true;
    if (m.depth >= MaxMacroDepth) {
        reportError(as, Message::MacroTooDeep);
        return true;
    }
    Expansion& e = m.expansions[m.depth];
    readArguments(as, e);
    e.body = &found->second;
    e.next = 0;
    e.includeDepth = as.input.includeDepth;
    e.condDepth = as.conditionals.condDepth;
    e.lineNumber = as.input.lineNumber;
    e.number = ++m.expansionCount;
    ++m.depth;
    chooseReader(as);
    return true;
}

bool readExpansionLine(Assembler& as)
{
    Macros& m = as.macros;
    SourceInput& in = as.input;
    Expansion& e = m.expansions[m.depth - 1];
    const std::string& body = *e.body;
    if (e.next >= body.size()) {
        --m.depth;
        chooseReader(as);
        return false;
    }
    const char* p = body.data() + e.next;
    const char* bodyEnd = body.data() + body.size(); // the body's last line is ended too
    const char* lineEnd = p;
    while (lineEnd < bodyEnd && *lineEnd != '\n' && *lineEnd != LineWithoutLineFeed)
        ++lineEnd;
    bool lineFeed = lineEnd < bodyEnd && *lineEnd == '\n';
    e.next = static_cast<std::size_t>(lineEnd - body.data()) + 1;

    // The parameters replaced; a line longer than a file's line keeps its
    // first characters and its line feed.
    LineBuilder built{in.line.text(), LineBuffer::MaxLineLength - (lineFeed ? 1 : 0)};
    while (p < lineEnd) {
        const char* backslash = static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(lineEnd - p)));
        const char* plain = backslash && backslash + 1 < lineEnd ? backslash : lineEnd;
        built.put(p, static_cast<std::size_t>(plain - p));
        p = plain;
        if (p == lineEnd)
            break;
        char what = p[1];
        if (what >= '1' && what <= '9') {
            unsigned i = static_cast<unsigned>(what - '1');
            if (i < e.argumentCount)
                built.put(e.arguments + e.start[i], e.length[i]);
        } else if (what == '0') {
            built.putNumber(e.argumentCount);
        } else if (what == '@') {
            built.putNumber(e.number);
        } else {
            built.put(p, 2); // any other backslash stays as written
        }
        p += 2;
    }
    if (lineFeed)
        built.out[built.n++] = '\n';
    in.line.endBuiltLine(built.n);
    as.lexer.cursor = in.line.text();
    m.lineFromExpansion = true;
    // Every line of the body carries the invoking line's number: the start
    // of the line counts it on by one.
    in.lineNumber = e.lineNumber;
    m.charactersExpanded += static_cast<std::uint64_t>(built.n);
    if (++m.linesExpanded > MaxExpandedLines || m.charactersExpanded > MaxExpandedCharacters)
        stopAtLine(as, Message::TooMuchExpansion);
    if (built.cut)
        reportError(as, Message::ExpandedLineTooLong);
    in.lineNumber = e.lineNumber - 1;
    return true;
}

bool startsMacroDefinition(const char* p)
{
    while (isBlank(*p))
        ++p;
    return fieldIs(p, "MACRO");
}

void handleEndm(Assembler& as) { reportError(as, Message::EndmWithoutMacro); }

void handleMexit(Assembler& as)
{
    Macros& m = as.macros;
    if (!m.lineFromExpansion) {
        reportError(as, Message::MexitOutsideMacro);
        return;
    }
    // The rest of the body is left out, and with it the ENDIF lines of the
    // blocks it opened: they are closed here.
    Expansion& e = m.expansions[m.depth - 1];
    e.next = e.body->size();
    closeBlocksAbove(as, e.condDepth);
}

} // namespace as6x09
