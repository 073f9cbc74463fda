#include "fuzz_oracles.hpp"

#include "support/output_decoders.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace as6x09::fuzz {
namespace {

using test::AddressImage;
using test::FbasicFrame;
using test::FcbText;
using test::hex4;
using test::KnownFault;
using test::ListingLine;
using test::ParsedListing;
using test::SRecordFile;

constexpr std::string_view Banner = "HD6309 cross assembler version 01.20T\r\n";

// One run of the checks: its command line, for the report, and its outputs.
struct Assembled {
    std::string commandLine;
    int status = -1;
    bool usable = false; // exited 0, every output kept whole, the read budget not spent
    std::string object;
    std::string listing;
    std::string err;
};

[[noreturn]] void fail(const Assembled& run, const std::string& what)
{
    std::fprintf(stderr, "\nas6x09 fuzz oracle: %s\n  in the run: %s\n", what.c_str(), run.commandLine.c_str());
    std::abort();
}

[[noreturn]] void fail(const Assembled& a, const Assembled& b, const std::string& what)
{
    std::fprintf(stderr, "\nas6x09 fuzz oracle: %s\n  between the runs: %s\n                and: %s\n", what.c_str(),
                 a.commandLine.c_str(), b.commandLine.c_str());
    std::abort();
}

class Checks {
public:
    explicit Checks(const OracleSetting& s) : setting(s) {}

    const OracleSetting& setting;

    // Assembles with the extra option words; the object goes to objectName,
    // the listing (when asked) to test.lst.
    Assembled assemble(std::initializer_list<const char*> extra, const char* objectName, bool listing = false)
    {
        std::vector<std::string> words{"as6x09"};
        words.insert(words.end(), setting.words.begin(), setting.words.end());
        words.insert(words.end(), extra.begin(), extra.end());
        words.insert(words.end(), setting.sources.begin(), setting.sources.end());
        Assembled a;
        for (std::size_t i = 1; i < words.size(); ++i)
            a.commandLine += (i > 1 ? " " : "") + words[i];
        Run run = runAssembler(words, *setting.files);
        a.status = run.status;
        const FuzzHost& host = *run.host;
        a.err = host.err().data;
        if (host.budgetSpent() || !host.err().complete())
            return a;
        std::optional<int> errors = test::errorCountOf(a.err);
        // The totals count the errors of pass 2, which decide the status.
        if (errors && (*errors == 0) != (a.status == 0))
            fail(a, "exit status " + std::to_string(a.status) + " with Total Errors " + std::to_string(*errors));
        if (a.status != 0)
            return a;
        // A run that exits 0 reported nothing and wrote each output once, whole.
        if (a.err.substr(0, Banner.size()) != Banner || a.err.compare(Banner.size(), 18, "\r\n    Obj_Size = $") != 0)
            fail(a, "a run that exits 0 writes more than the banner and the totals to the standard error");
        bool whole = true;
        for (const auto& [name, record] : host.outputs()) {
            if (record.opens != 1)
                fail(a, name + " created " + std::to_string(record.opens) + " times");
            if (!record.closed)
                fail(a, name + " left open");
            whole = whole && record.complete();
        }
        auto object = host.outputs().find(objectName);
        if (object == host.outputs().end())
            fail(a, std::string("no object file ") + objectName + " although a format was asked");
        a.object = object->second.data;
        if (listing) {
            auto file = host.outputs().find("test.lst");
            if (file == host.outputs().end())
                fail(a, "no listing file although -l and -s were given");
            a.listing = file->second.data;
        }
        a.usable = whole && host.out().complete();
        return a;
    }

    // The object size of the totals is the number of object bytes written.
    void objectSize(const Assembled& a, std::size_t bytes)
    {
        std::optional<unsigned> size = test::objectSizeOf(a.err);
        if (!size || *size != (bytes & 0xFFFF))
            fail(a, "Obj_Size " + (size ? hex4(*size) : std::string("missing")) + " for " + std::to_string(bytes) +
                        " object bytes");
    }

    SRecordFile records(const Assembled& a)
    {
        SRecordFile file = test::decodeSRecords(a.object);
        if (!file.error.empty())
            fail(a, "S-records: " + file.error);
        return file;
    }

    FbasicFrame frame(const Assembled& a)
    {
        FbasicFrame f = test::decodeFbasicFrame(a.object);
        if (!f.error.empty())
            fail(a, "F-BASIC frame: " + f.error);
        // The length is the size of the pass before pass 2, which the run
        // reports when it differs, or when it needs more than 16 bits.
        if (f.length != f.data.size() && setting.checks(KnownFault::PhaseError))
            fail(a, "the F-BASIC length field " + std::to_string(f.length) + " for " + std::to_string(f.data.size()) +
                        " bytes of data");
        return f;
    }

    // fcb text; when the source assembles without -a (it names no label
    // defined nowhere, so no statement is copied in place of its bytes) its
    // only copied lines are statements with a global label.
    FcbText fcbText(const Assembled& a, bool assemblesWithoutA)
    {
        FcbText text = test::decodeFcbText(a.object);
        if (!text.error.empty())
            fail(a, "fcb text: " + text.error);
        for (const test::FcbItem& item : text.items)
            if (assemblesWithoutA && item.copied && !hasGlobalLabel(item.text))
                fail(a, "fcb text copies a line that has no global label: " + item.text.substr(0, 60));
        return text;
    }

    static bool isLabelStart(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.';
    }
    static bool isLabelChar(char c) { return isLabelStart(c) || (c >= '0' && c <= '9') || c == '@' || c == '$'; }
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

    static bool hasGlobalLabel(std::string_view line)
    {
        if (line.empty() || !isLabelStart(line[0]))
            return false;
        std::size_t i = 0;
        while (i < line.size() && isLabelChar(line[i]))
            ++i;
        return i < line.size() && line[i] == ':';
    }

    // The label, mnemonic and operand fields of a source line.
    struct Fields {
        std::string label; // as the symbol table names it
        std::string mnemonic;
        std::string operand;
    };

    std::string labelName(std::string_view text, std::size_t& i) const
    {
        std::string name;
        while (i < text.size() && isLabelChar(text[i])) {
            char c = text[i++];
            if (name.size() < 21)
                name += setting.foldCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
        if (i < text.size() && text[i] == ':')
            ++i;
        return name;
    }

    Fields fields(std::string_view text) const
    {
        Fields f;
        std::size_t i = 0;
        if (!text.empty() && isLabelStart(text[0]))
            f.label = labelName(text, i);
        else if (!text.empty() && !isBlank(text[0]))
            return f; // a comment line, or a label the scanner refuses
        while (i < text.size() && isBlank(text[i]))
            ++i;
        while (i < text.size() && (isLabelChar(text[i]) && text[i] != '$')) {
            char c = text[i++];
            f.mnemonic += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
        while (i < text.size() && isBlank(text[i]))
            ++i;
        std::size_t end = i;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        f.operand = std::string(text.substr(i, end - i));
        return f;
    }

    // An operand that is one label name and nothing else: the name, else "".
    std::string operandLabel(std::string_view operand) const
    {
        if (operand.empty() || !isLabelStart(operand[0]))
            return "";
        std::size_t i = 0;
        std::string name = labelName(operand, i);
        return i == operand.size() ? name : "";
    }
};

bool isShortBranch(const std::string& m)
{
    static const std::set<std::string> names = {"BCC", "BCS", "BEQ", "BGE", "BGT", "BHI", "BHS", "BLE", "BLO", "BLS",
                                                "BLT", "BMI", "BNE", "BPL", "BRA", "BRN", "BSR", "BVC", "BVS"};
    return names.count(m) != 0;
}

unsigned wordAt(const std::string& code, std::size_t at)
{
    return static_cast<unsigned char>(code[at]) * 256u + static_cast<unsigned char>(code[at + 1]);
}

// For a statement whose operand is one label, the address or value its
// bytes carry: the target of a branch, the address of JMP or JSR extended,
// the 16-bit immediate of LDX, LDY, LDU, LDS, LDD and CMPX.  Sets `name`.
std::optional<unsigned> carriedValue(const Checks& c, const Checks::Fields& f, const ListingLine& line,
                                     std::string& name)
{
    const std::string& code = line.code;
    const std::string& m = f.mnemonic;
    unsigned at = *line.address;
    auto relative = [&](unsigned size, unsigned offset) { return (at + size + offset) & 0xFFFF; };
    auto offset8 = [&] { return static_cast<unsigned>(static_cast<signed char>(code[1])); };
    bool longBranch = m.size() >= 3 && m[0] == 'L' && isShortBranch(m.substr(1));
    if (isShortBranch(m) || longBranch) {
        std::string_view operand = f.operand;
        if (longBranch && !operand.empty() && operand[0] == '>')
            operand.remove_prefix(1);
        name = c.operandLabel(operand);
        if (code.size() == 2 && (isShortBranch(m) || line.shortened))
            return relative(2, offset8());
        if (longBranch && !line.shortened && code.size() == 3 && (code[0] == 0x16 || code[0] == 0x17))
            return relative(3, wordAt(code, 1));
        if (longBranch && !line.shortened && code.size() == 4 && code[0] == 0x10)
            return relative(4, wordAt(code, 2));
        return std::nullopt;
    }
    static const std::map<std::string, std::string> extended = {{"JMP", "\x7E"}, {"JSR", "\xBD"}};
    static const std::map<std::string, std::string> immediate = {
        {"LDX", "\x8E"}, {"LDU", "\xCE"}, {"LDD", "\xCC"}, {"CMPX", "\x8C"}, {"LDY", "\x10\x8E"}, {"LDS", "\x10\xCE"}};
    std::string_view operand = f.operand;
    std::string opcode;
    if (auto e = extended.find(m); e != extended.end()) {
        if (!operand.empty() && operand[0] == '>')
            operand.remove_prefix(1);
        opcode = e->second;
    } else if (auto i = immediate.find(m); i != immediate.end() && !operand.empty() && operand[0] == '#') {
        operand.remove_prefix(1);
        opcode = i->second;
    } else {
        return std::nullopt;
    }
    name = c.operandLabel(operand);
    if (code.size() != opcode.size() + 2 || code.compare(0, opcode.size(), opcode) != 0)
        return std::nullopt;
    return wordAt(code, opcode.size());
}

bool mentions(const FuzzHost::Files& files, std::string_view word)
{
    for (const auto& [name, text] : files) {
        auto hit = std::search(text.begin(), text.end(), word.begin(), word.end(),
                               [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; });
        if (hit != text.end())
            return true;
    }
    return false;
}

std::string firstDifference(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "first difference at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " and " +
           std::to_string(b.size());
}

// The listing of a run that exits 0 against its symbol table: every label
// stands at the address the listing shows for its line, and every operand
// that is one label carries that label's value.
void checkListing(const Checks& c, const Assembled& run)
{
    ParsedListing listing = test::parseListing(run.listing);
    if (!listing.error.empty())
        fail(run, "listing: " + listing.error);
    if (!listing.totalErrors || *listing.totalErrors != 0)
        fail(run, "the listing does not end with Total Errors 0");
    std::map<int, std::vector<const ListingLine*>> byNumber;
    std::set<std::string> setLabels(c.setting.commandLineLabels.begin(), c.setting.commandLineLabels.end());
    // The blocks open at each line, and whether one is an IFP1 block: its
    // labels keep the value of pass 1, which pass 2 does not lay out again.
    std::vector<bool> blocks;
    for (const ListingLine& line : listing.lines)
        if (line.kind == ListingLine::Kind::Statement) {
            Checks::Fields f = c.fields(line.text);
            std::string_view m = f.mnemonic;
            if (!m.empty() && m[0] == '.')
                m.remove_prefix(1);
            if (m.substr(0, 2) == "IF")
                blocks.push_back(m == "IFP1");
            bool passOne = std::find(blocks.begin(), blocks.end(), true) != blocks.end();
            if ((m == "ENDIF" || m == "ENDC") && !blocks.empty())
                blocks.pop_back();
            if (!passOne)
                byNumber[line.number].push_back(&line);
            if (f.mnemonic == "SET")
                setLabels.insert(f.label);
        } else if (line.kind == ListingLine::Kind::Error) {
            fail(run, "an error line in the listing of a run that exits 0");
        }
    // Names defined once: a name private to two source files has two rows.
    std::map<std::string, int> rows;
    for (const test::SymbolTableRow& row : listing.symbols)
        ++rows[row.name];
    std::map<std::string, unsigned> values;
    for (const test::SymbolTableRow& row : listing.symbols) {
        if (rows[row.name] != 1 || setLabels.count(row.name))
            continue;
        values[row.name] = row.value;
        auto at = byNumber.find(row.line);
        if (at == byNumber.end() || at->second.size() != 1)
            continue;
        const ListingLine& line = *at->second.front();
        Checks::Fields f = c.fields(line.text);
        // ORG and CSECT show the new location or data counter, END the
        // execution address; every other line with a label shows its value.
        if (f.label != row.name || !line.address || f.mnemonic == "ORG" || f.mnemonic == "END" || f.mnemonic == "CSECT")
            continue;
        if (*line.address != row.value)
            fail(run, "label " + row.name + " is " + hex4(row.value) + " but line " + std::to_string(row.line) +
                          " shows " + hex4(*line.address));
    }
    for (const ListingLine& line : listing.lines) {
        if (line.kind != ListingLine::Kind::Statement || !line.address || line.code.empty())
            continue;
        Checks::Fields f = c.fields(line.text);
        std::string name;
        std::optional<unsigned> carried = carriedValue(c, f, line, name);
        auto value = values.find(name);
        if (carried && value != values.end() && *carried != value->second)
            fail(run, "line " + std::to_string(line.number) + " (" + f.mnemonic + " " + name + ") carries " +
                          hex4(*carried) + " but " + name + " is " + hex4(value->second));
    }
}

} // namespace

void checkOutputs(const OracleSetting& s)
{
    Checks c(s);
    bool os9 = s.os9 || mentions(*s.files, "MOD");

    // The binary with its listing and symbol table, and the S-records.
    Assembled binary = c.assemble({"-otest.o", "-ltest.lst", "-s"}, "test.o", true);
    Assembled srec = c.assemble({"-ftest.s"}, "test.s");
    if (binary.usable) {
        c.objectSize(binary, binary.object.size());
        // OPT changes what is listed.  The phase errors not yet reported
        // show here as labels and operands that disagree with the table.
        if (!mentions(*s.files, "OPT") && s.checks(KnownFault::PhaseError))
            checkListing(c, binary);
    }
    SRecordFile records;
    AddressImage image;
    bool placed = false;
    if (srec.usable) {
        records = c.records(srec);
        c.objectSize(srec, test::recordData(records).size());
        std::string why;
        placed = test::imageOf(records, image, &why);
        bool pastTop = !placed && why.find("past") != std::string::npos;
        if (pastTop && s.checks(KnownFault::WrapPastTop))
            fail(srec, "S-records: " + why);
        // Records follow each other, but for the first ORG of the pass
        // (after code at 0 before it, which it may also move back over) and
        // for MOD, which starts every module at 0.
        int breaks = 0;
        for (std::size_t i = 1; i < records.records.size(); ++i) {
            const test::SRecord& before = records.records[i - 1];
            breaks += records.records[i].address != before.address + before.data.size();
        }
        if (!os9 && (breaks > 1 || (breaks == 1 && records.records[0].address != 0)))
            fail(srec, "the S-records break " + std::to_string(breaks) + " times");
        if (!placed && !pastTop && !os9 && breaks == 0)
            fail(srec, "S-records: " + why);
    }
    if (binary.usable && srec.usable && test::recordData(records) != binary.object)
        fail(binary, srec,
             "the S-records' data differ from the binary: " +
                 firstDifference(test::recordData(records), binary.object));

    // -q: the S-records leave out the zeros of later ORGs and of RMB, and
    // nothing else.
    if (s.gaps) {
        Assembled gaps = c.assemble({"-ftest.s", "-q"}, "test.s");
        if (gaps.usable) {
            SRecordFile file = c.records(gaps);
            c.objectSize(gaps, test::recordData(file).size());
            AddressImage gapImage;
            std::string why;
            bool gapPlaced = test::imageOf(file, gapImage, &why);
            if (!gapPlaced && why.find("past") != std::string::npos && s.checks(KnownFault::WrapPastTop))
                fail(gaps, "S-records: " + why);
            if (gapPlaced && placed)
                for (unsigned a = 0; a < 0x10000; ++a) {
                    int full = image.at(a), gapped = gapImage.at(a);
                    if (gapped >= 0 ? full != gapped : full > 0)
                        fail(srec, gaps,
                             "at " + hex4(a) + " the S-records hold " + std::to_string(full) + " and " +
                                 std::to_string(gapped) + " with -q");
                }
        }
    }

    // -a: the fcb lines hold the binary's bytes.
    if (s.fcbText) {
        Assembled fcb = c.assemble({"-atest.oa"}, "test.oa");
        if (fcb.usable) {
            std::string bytes = test::fcbBytes(c.fcbText(fcb, binary.usable));
            if (binary.usable)
                c.objectSize(fcb, bytes.size());
            if (binary.usable && bytes != binary.object)
                fail(binary, fcb, "the fcb text differs from the binary: " + firstDifference(bytes, binary.object));
        }
    }

    // -k: the frame holds the binary, laid at its load address it gives the
    // S-records' addresses, and its execution address is the end record's.
    if (s.fbasic) {
        Assembled framed = c.assemble({"-k", "-otest.o"}, "test.o");
        Assembled framedRecords = c.assemble({"-k", "-ftest.s"}, "test.s");
        FbasicFrame frame;
        if (framed.usable) {
            frame = c.frame(framed);
            c.objectSize(framed, frame.data.size());
            if (binary.usable && frame.data != binary.object)
                fail(binary, framed, "the F-BASIC frame does not hold the binary");
            if (srec.usable && placed && !os9 && s.checks(KnownFault::FbasicBeforeOrg)) {
                if (frame.load + frame.data.size() > 0x10000)
                    fail(framed, "the frame loads its data past $FFFF");
                for (std::size_t i = 0; i < frame.data.size(); ++i)
                    if (image.at(frame.load + i) != static_cast<unsigned char>(frame.data[i]))
                        fail(srec, framed,
                             "byte " + std::to_string(i) + " of the frame loads at " + hex4(frame.load + i) +
                                 " where the S-records do not have it");
            }
            // An end record of $FFFF may also stand for no execution address,
            // which the frame makes the load address.
            if (srec.usable && frame.entry != *records.entry && (*records.entry != 0xFFFF || frame.entry != frame.load))
                fail(srec, framed,
                     "the frame's execution address " + hex4(frame.entry) + " is not " + hex4(*records.entry));
        }
        if (framed.usable && framedRecords.usable) {
            SRecordFile file = c.records(framedRecords);
            if (test::recordData(file) != framed.object)
                fail(framed, framedRecords, "the S-records of the frame differ from the framed binary");
        }

        // -r: the binary without the zeros of trailing RMBs; every format
        // writes the zeros that code follows.
        if (s.deferZeros && s.checks(KnownFault::HeldZerosDropped)) {
            Assembled deferred = c.assemble({"-k", "-r", "-otest.o"}, "test.o");
            Assembled deferredRecords = c.assemble({"-k", "-r", "-ftest.s"}, "test.s");
            Assembled deferredFcb = c.assemble({"-k", "-r", "-atest.oa"}, "test.oa");
            if (deferred.usable) {
                FbasicFrame shorter = c.frame(deferred);
                c.objectSize(deferred, shorter.data.size());
                if (binary.usable && (binary.object.compare(0, shorter.data.size(), shorter.data) != 0 ||
                                      binary.object.find_first_not_of('\0', shorter.data.size()) != std::string::npos))
                    fail(binary, deferred, "with -r the frame is not the binary less trailing zeros");
                if (framed.usable && (shorter.load != frame.load || shorter.entry != frame.entry))
                    fail(framed, deferred, "-r changes the load or execution address");
            }
            if (deferred.usable && deferredRecords.usable &&
                test::recordData(c.records(deferredRecords)) != deferred.object)
                fail(deferred, deferredRecords, "with -k -r the S-records differ from the binary");
            if (deferred.usable && deferredFcb.usable &&
                test::fcbBytes(c.fcbText(deferredFcb, true)) != deferred.object)
                fail(deferred, deferredFcb, "with -k -r the fcb text differs from the binary");
        }
    }
}

} // namespace as6x09::fuzz
