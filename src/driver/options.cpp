// Option words, the usage text, -d definitions and the derived file names.
#include "driver/assembler.hpp"
#include "symbols/numbers.hpp"

#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

namespace as6x09 {
namespace {

// Turns the words of the command line into the settings of a run, and derives names from paths.
// The words are gone over separately for different purposes: readLongOptions settles the message
// form, the error format and a request for help or version; parseOption reads one word of single
// letters; defineCommandLineLabels picks out the -d definitions that parseOption passes over. Most
// results land in as.options, others directly in the listing, object, branch and pass state. A bad
// long option is handed back to the caller, while a bad letter stops the run on the spot.
constexpr Message UsageLines[] = {
    Message::UsageLine01, Message::UsageLine02, Message::UsageLine03, Message::UsageLine04, Message::UsageLine05,
    Message::UsageLine06, Message::UsageLine07, Message::UsageLine08, Message::UsageLine09, Message::UsageLine10,
    Message::UsageLine11, Message::UsageLine12, Message::UsageLine13, Message::UsageLine14, Message::UsageLine15,
    Message::UsageLine16, Message::UsageLine17,
};

constexpr std::size_t MaxIncludeDirectory = 116;

// Reads "load,entry" in hexadecimal, either part being optional: "2000,2010" sets 0x2000 and
// 0x2010, "0,2010" the entry address alone. An empty argument changes nothing.
void parseStartAndEnter(Assembler& as, const char* argument)
{
    ObjectOutput& object = as.object;
    ObjectCounters& counters = as.pass.object;
    if (*argument == '\0')
        return;
    const char* end = nullptr;
    // An address of 0 leaves it unset.
    if (std::uint16_t load = parseHexNumber(argument, &end); load != 0) {
        counters.loadAddress = load;
        counters.loadAddressSet = true;
    }
    // end is filled in even when the load address was 0, so the entry address is still found after
    // it.
    if (*end == ',') {
        if (std::uint16_t entry = parseHexNumber(end + 1); entry != 0) {
            counters.entryAddress = entry;
            counters.entryAddressSet = true;
        }
    }
    // Copied from the counters rather than from this argument, so an address set by an earlier K
    // word still counts as given.
    object.loadAddressGiven = counters.loadAddressSet;
    object.entryAddressGiven = counters.entryAddressSet;
}

// Wraps to 16 bits without complaint: 65537 gives 1 and -1 gives 65535. Reading ends at the first
// character that is not a digit, and no digits at all give 0.
std::uint16_t parseSignedDecimal(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::uint16_t value = 0;
    while (isDigit(*p))
        value = static_cast<std::uint16_t>(value * 10 + (*p++ - '0'));
    return negative ? static_cast<std::uint16_t>(-value) : value;
}

// The long option a word names, and its value after the '=' (nothing when
// the word has none).
enum class LongOption { None, Messages, ErrorFormat, Help, Version };

// The value is a view into the word and lasts only as long as it does. "--messages" answers the
// option with no value, "--messages=" with an empty one, and "--messagesX" is no option, because
// the name must be followed by the end or an '='.
LongOption longOptionOf(std::string_view word, std::optional<std::string_view>& value)
{
    value.reset();
    for (auto [name, option] : {std::pair{std::string_view("--messages"), LongOption::Messages},
                                std::pair{std::string_view("--error-format"), LongOption::ErrorFormat}}) {
        if (word.substr(0, name.size()) != name)
            continue;
        if (word.size() == name.size())
            return option;
        if (word[name.size()] == '=') {
            value = word.substr(name.size() + 1);
            return option;
        }
    }
    if (word == "--help")
        return LongOption::Help;
    if (word == "--version")
        return LongOption::Version;
    return LongOption::None;
}

constexpr const char* MessagesVariable = "AS6X09_MESSAGES";

} // namespace

// True even when the value is missing or bad; judging the value is left to readLongOptions.
bool isLongOption(const std::string& word)
{
    std::optional<std::string_view> value;
    return longOptionOf(word, value) != LongOption::None;
}

// Neither prints nor stops: the first bad value and the values accepted in its place go back in
// the answer. Later good words override earlier ones.
LongOptions readLongOptions(Assembler& as)
{
    Options& o = as.options;
    LongOptions found;
    // Only the first refusal is kept. An empty badValue means none yet, which works because the
    // text shown is never empty.
    auto refuse = [&](std::string shown, const char* accepted) {
        if (found.badValue.empty()) {
            found.badValue = std::move(shown);
            found.accepted = accepted;
        }
    };
    // The variable gives the form unless a word chooses one; a bad value of
    // it is an error only then.  An empty variable is not set.
    std::optional<std::string> variable = as.host.environment(MessagesVariable);
    bool variableBad = false;
    if (variable && !variable->empty()) {
        if (auto form = messageFormNamed(*variable))
            o.messageForm = *form;
        else
            variableBad = true;
    }
    bool formChosen = false;
    for (std::size_t i = 1; i < o.words.size(); ++i) {
        const std::string& word = o.words[i];
        std::optional<std::string_view> value;
        LongOption option = longOptionOf(word, value);
        switch (option) {
        case LongOption::None:
            break;
        case LongOption::Messages:
            // Set even when the word's value is bad: the word is then what gets refused, and a bad
            // variable goes unmentioned.
            formChosen = true;
            if (auto form = value ? messageFormNamed(*value) : std::nullopt)
                o.messageForm = *form;
            else
                refuse(word, MessageFormNames);
            break;
        case LongOption::ErrorFormat:
            if (value && *value == "gnu")
                o.errorFormat = ErrorFormat::Gnu;
            else
                refuse(word, "gnu");
            break;
        case LongOption::Help:
        case LongOption::Version:
            // The first request wins: "--version --help" asks for the version.
            if (found.request == RunRequest::Assemble)
                found.request = option == LongOption::Help ? RunRequest::Help : RunRequest::Version;
            break;
        }
    }
    // Has to wait for the end of the loop, since a --messages in any word excuses the variable.
    if (variableBad && !formChosen)
        refuse(std::string(MessagesVariable) + "=" + *variable, MessageFormNames);
    return found;
}

// Only the first line is a printf format, taking the program's name; the others are put out as
// they stand.
void writeUsage(Assembler& as, OutputStream& out)
{
    out.printf(text(as, UsageLines[0]), as.options.programName.c_str());
    for (std::size_t i = 1; i < std::size(UsageLines); ++i)
        out.puts(text(as, UsageLines[i]));
}

void printUsage(Assembler& as)
{
    writeUsage(as, as.standardError);
    stopProgram(0);
}

// Expects the word to start at its first letter; a leading dash would be refused as a bad option.
// Letters without an argument go on with the loop, those with one take the rest of the word and
// return: "SVLout.lst" sets printSymbols and verbose, then names the listing out.lst.
void parseOption(Assembler& as, const char* word)
{
    Options& o = as.options;
    const char* p = word;
    while (*p != '\0') {
        char letter = *p++;
        // One '=' after a letter is dropped, so "O=a.bin" and "Oa.bin" mean the same.
        if (*p == '=')
            ++p;
        const char* argument = p;
        switch (toUpper(letter)) {
        case '?':
            // Ends in a throw, so control does not run on into the next case.
            printUsage(as);
        // Also turns folding on, so order matters: "9U" ends with foldCase off, "U9" with it on.
        case '9':
            o.os9Mode = true;
            o.foldCase = true;
            continue;
        case '8':
            o.cpuMode = CpuMode::Mc6809;
            continue;
        case 'S':
            o.printSymbols = true;
            continue;
        case 'V':
            o.verbose = true;
            continue;
        case 'U':
            o.foldCase = false;
            continue;
        case 'N':
            o.foldCase = true;
            continue;
        case 'Q':
            o.allowAddressGaps = true;
            continue;
        case 'R':
            o.deferReservedZeros = true;
            continue;
        case 'Y':
            // Zero-filled: when conditionals make a later pass meet more long
            // branches than pass 1, it reads entries pass 1 never wrote; they
            // count as a branch that stood at address 0, the same every run.
            as.branches.branchTable.reset(new (std::nothrow) std::uint32_t[BranchTableSize]());
            if (as.branches.branchTable)
                o.optimizeBranches = true;
            else
                tell(as, Severity::Warning, Message::BranchTableNoMemory);
            continue;
        case 'M':
            if (*argument != '\0') {
                std::size_t n = std::strlen(argument);
                // At most 29 bytes and a NUL are stored, so moduleName needs room for 30.
                n = n < 29 ? n : 29;
                std::memcpy(o.moduleName, argument, n);
                o.moduleName[n] = '\0';
            }
            return;
        // The rest of the word is a name and perhaps a value, not letters; defineCommandLineLabels
        // reads it.
        case 'D':
            return;
        case 'L':
            as.listing.listingLevel = 1;
            o.listingFileName = argument;
            return;
        // O, F and A each overwrite the format, so the last one given decides. Without an
        // argument, a name given earlier stays.
        case 'O':
            o.objectFormat = FormatBinary;
            if (*argument != '\0')
                o.objectFileName = argument;
            return;
        case 'F':
            o.objectFormat = FormatSRecords;
            if (*argument != '\0')
                o.objectFileName = argument;
            return;
        case 'A':
            // A failed allocation answers null here instead of throwing, and the format changes
            // only once the table exists.
            as.object.verbatimTable.reset(new (std::nothrow) VerbatimLine[VerbatimTableSize]());
            if (!as.object.verbatimTable) {
                tell(as, Severity::Warning, Message::VerbatimNoMemory);
                continue;
            }
            as.object.objectBuffer.capacity = 16;
            o.objectFormat = FormatFcbText;
            if (*argument != '\0')
                o.objectFileName = argument;
            return;
        case 'E':
            if (*argument != '\0') {
                o.errorFile = ErrorFileChoice::Named;
                o.errorFileName = argument;
            } else {
                o.errorFile = ErrorFileChoice::Derived;
            }
            return;
        case 'I':
            o.includeDirectories.emplace_back(*argument != '\0' ? argument : ".");
            if (o.includeDirectories.back().size() > MaxIncludeDirectory) {
                tell(as, Severity::Error, Message::CommandLineNameTooLong);
                stopProgram(1);
            }
            return;
        case 'K':
            o.fbasicOutput = true;
            parseStartAndEnter(as, argument);
            return;
        default:
            tell(as, Severity::Error, Message::BadOption, letter);
            stopProgram(1);
        }
    }
}

// Runs each definition through the scanner used for labels, which means placing it in the input
// line buffer and overwriting what was there. "-dDEBUG" gives 1, "-dSIZE=$20" gives 32 and
// "-dN=-1" gives 65535.
void defineCommandLineLabels(Assembler& as)
{
    const auto& words = as.options.words;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.size() < 2 || word[0] != '-' || (word[1] != 'd' && word[1] != 'D'))
            continue;
        if (word.size() == 2) {
            tell(as, Severity::Warning, Message::DefineWithoutName);
            continue;
        }
        as.input.line.assign(word.data() + 2, word.size() - 2);
        as.lexer.cursor = as.input.line.text();

        LabelName name;
        scanLabel(as, name);
        defLabel(as, name, KindSet, true);
        // defLabel leaves its symbol here; when there is none, the value is still read but stored
        // nowhere.
        Symbol* label = as.pass.lastLabel;
        if (label) {
            label->line = 1;
            label->scope = 0;
        }
        // The character that ended the name. The cursor does not move past a NUL, so it stays
        // within the text.
        char c = *as.lexer.cursor;
        if (c != '\0')
            ++as.lexer.cursor;
        std::uint16_t value = 1;
        if (c == '=') {
            const char* p = as.lexer.cursor;
            value = *p == '$' ? parseHexNumber(p + 1) : parseSignedDecimal(p);
        }
        if (label) {
            label->value = value;
            as.symbols.noteCommandLineLabel(label);
        }
    }
}

// Keeps the low 16 bits: "12345" gives 0x2345. When end is not null it receives the place where
// reading stopped.
std::uint16_t parseHexNumber(const char* text, const char** end)
{
    WrappingNumber number;
    const char* stop = readHexDigits(text, number);
    if (end)
        *end = stop;
    return static_cast<std::uint16_t>(number.value);
}

// Answers a pointer into path itself, valid only while path is. A path ending in a separator gives
// an empty name.
const char* fileNamePart(const char* path)
{
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == ':' || *p == '\\')
            part = p + 1;
    return part;
}

// The extension comes without its dot. Only a dot in the file name counts: with "lst", "a.b.asm"
// becomes "a.b.lst" and "src.d/prog" becomes "src.d/prog.lst".
std::string replaceExtension(std::string path, const char* extension)
{
    std::size_t partStart = static_cast<std::size_t>(fileNamePart(path.c_str()) - path.c_str());
    std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot >= partStart)
        path.resize(dot + 1);
    else
        path += '.';
    path += extension;
    return path;
}

// Takes what lies between the last '/' and the last dot after it: "dir/prog.asm" gives "prog".
// Only the first 29 characters of source, directories included, are looked at.
std::string deriveModuleName(const char* source)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
    std::size_t base = 0, position = 0;
    std::size_t dot = std::string::npos;
    for (int characters = 0; characters < 29 && s[position] != '\0'; ++characters) {
        unsigned char c = s[position];
        // A double-byte pair counts as one character. The test for NUL keeps a lone lead byte at
        // the end from carrying position past the string.
        if (isShiftJisLead(c) && s[position + 1] != '\0') {
            position += 2;
            continue;
        }
        if (c == '/')
            base = position + 1;
        else if (c == '.')
            dot = position;
        ++position;
    }
    // A dot before the last '/' belongs to a directory: in "a.b/prog" the dot at 1 lies before
    // base 4, so the name runs to the end.
    std::size_t end = dot != std::string::npos && dot >= base ? dot : position;
    std::size_t length = end - base;
    // Twenty-nine characters can be up to 58 bytes. With 20 double-byte characters the loop stops
    // at 28 bytes, since a fifteenth pair would make 30.
    if (length > 29) {
        // Cut to 29 bytes without splitting a double-byte character.
        std::size_t cut = 0;
        for (std::size_t i = base; i < end;) {
            std::size_t width = isShiftJisLead(s[i]) ? 2 : 1;
            if (cut + width > 29)
                break;
            cut += width;
            i += width;
        }
        length = cut;
    }
    return std::string(source + base, length);
}

} // namespace as6x09
