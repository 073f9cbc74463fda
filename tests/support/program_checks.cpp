/*
 * Assembles one generated program under a series of option sets and compares what comes out with
 * the meaning that program_model works out from the same statements. checkProgram() chooses the
 * option sets by the program's flags; programs that must be rejected, name undefined labels or
 * move ORG backwards return early. Checker makes the runs and holds the comparisons: each takes
 * the Run that assemble() returned, decodes one output and adds its findings to the shared
 * ProgramVerdict. Under -y the listing is read first, since it tells which branches became short,
 * and the layout built from it serves the other outputs.
 */
#include "support/program_checks.hpp"

#include "support/memory_host.hpp"
#include "support/output_decoders.hpp"
#include "support/program_model.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace as6x09::test {
namespace {

// Two hex digits for each byte with blanks between, cut after limit bytes: 0A and FF give "0A FF",
// and 13 bytes under the default limit give 12 pairs followed by " ...".
std::string hexBytes(const std::string& bytes, std::size_t limit = 12)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        // Two digits and the ending zero fit. Without the cast to unsigned char, a byte from $80
        // up would be sign-extended where char is signed and print more digits than two.
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(bytes[i]));
        if (i)
            out += ' ';
        out += pair;
    }
    if (bytes.size() > limit)
        out += " ...";
    return out;
}

// Reports both lengths and up to six bytes from the first place where the strings part. When one
// string is the start of the other, i stops at the shorter one's length; substr() accepts that
// position and gives an empty string, so a plain cut shows as nothing against the bytes that are
// left. Equal strings give a report too, so callers compare first.
std::string firstDifference(const std::string& got, const std::string& want)
{
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    return std::to_string(got.size()) + " bytes where " + std::to_string(want.size()) +
           " are meant, first difference at byte " + std::to_string(i) + ": " + hexBytes(got.substr(i, 6)) + " for " +
           hexBytes(want.substr(i, 6));
}

// readable() indexes this table with the numeric value of a Message, so the entries of
// messages.def must stand in the order of that enum.
const char* const MessageNames[] = {
#define MESSAGE(name, japanese, english) #name,
#include "driver/messages.def"
#undef MESSAGE
};

// The error lines with each message named by its identifier, for reports
// that can be read without Shift-JIS.
std::string readable(std::string lines)
{
    // Each message by its longest fixed part (a message with printf
    // arguments has several), the longer first, since one message may
    // hold another ("式中に邪魔な文字がある").
    std::vector<std::pair<std::string, const char*>> parts;
    for (int m = 0; m < static_cast<int>(Message::Count); ++m) {
        std::string message = text(MessageForm::ShiftJis, static_cast<Message>(m));
        std::size_t longest = 0, length = 0;
        // at runs one place past the last character so that the end closes a part too. For
        // "ab%5dcdef" the % at 2 closes "ab", the skip stops on the d at 4, from becomes 5, and
        // the end at 9 closes "cdef", which wins with its 4 bytes.
        for (std::size_t at = 0, from = 0; at <= message.size(); ++at)
            if (at == message.size() || message[at] == '%' || message[at] == '\n') {
                // The strict comparison keeps the first of two equally long parts, and passes over
                // the empty part between two conversions that touch.
                if (at - from > length) {
                    longest = from;
                    length = at - from;
                }
                if (message[at] == '%') // past the conversion: %s, %5d, %c
                    while (at < message.size() && !std::strchr("sdc", message[at]))
                        ++at;
                from = at + 1;
            }
        // A part under four bytes, two double-byte characters of Shift-JIS, could turn up by
        // chance inside other text, so such a message stays unnamed in the report.
        if (length >= 4)
            parts.push_back({message.substr(longest, length), MessageNames[m]});
    }
    // Longest first: if a short part that lies inside a longer one were replaced earlier, the
    // longer one would no longer be found.
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [part, name] : parts)
        for (std::size_t at = lines.find(part); at != std::string::npos; at = lines.find(part, at)) {
            lines.replace(at, part.size(), name);
            // The search goes on behind the inserted name, so a name that happened to contain the
            // part could not be replaced again without end.
            at += std::strlen(name);
        }
    return lines;
}

// One Checker serves one program. Its methods share nothing but the program, the settings and the
// verdict; what belongs to a single assembler call travels in a Run, so the checks of several runs
// can be mixed freely.
class Checker {
public:
    // The three arguments are kept as references and must outlive the Checker. Failures land in
    // the caller's verdict as they are found.
    Checker(const Program& p, const GeneratorSettings& s, ProgramVerdict& v) : p_(p), s_(s), v_(v) {}

    // What one assembler call left behind. The comparisons read its files and error text; callers
    // test assembled before they start them, because a rejected run has no outputs worth
    // comparing.
    struct Run {
        std::string name; // the option words, for the report
        Result result;
        bool assembled = false; // exit status 0
    };

    // Runs the program with the option words; a run the program is meant
    // for must exit 0 (unless it may be rejected).
    Run assemble(const std::vector<std::string>& words, bool mustAssemble = true,
                 const std::string& sourceName = "test.asm", const std::map<std::string, std::string>& more = {})
    {
        Run run;
        for (const std::string& w : words)
            run.name += (run.name.empty() ? "" : " ") + w;
        // Only the length goes into the report, since the one unusual source name is far too long
        // to print.
        if (sourceName != "test.asm")
            run.name += " (source " + std::to_string(sourceName.size()) + " characters long)";
        // The order of the command line: the options the program itself needs, such as -i or -d,
        // then the words of this run, then the source name last.
        std::vector<std::string> all = p_.options;
        all.insert(all.end(), words.begin(), words.end());
        all.push_back(sourceName);
        // The extra files go in first, so the program's own source, include text and pass 1 text
        // replace an entry of the same name. One include text is stored under every name in
        // includeNames, which is where INCLUDE is to find it.
        std::map<std::string, std::string> files = more;
        files[sourceName] = p_.source;
        for (const std::string& name : p_.includeNames)
            files[name] = p_.includeText;
        if (!p_.passOneText.empty())
            files[PassOneName] = p_.passOneText;
        run.result = test::run(all, files);
        ++v_.runs;
        run.assembled = run.result.status == 0;
        // A run called with mustAssemble false, or a program that may be rejected, can end with
        // another status without a failure. The caller learns of it from assembled alone.
        if (!run.assembled && mustAssemble && !p_.mayBeRejected)
            fail(run, "exits " + std::to_string(run.result.status) + ": " +
                          readable(run.result.errorLines()).substr(0, 300));
        // Success has to be consistent: status 0, no error lines, and an error total that is
        // present and zero. A missing total counts as a failure, not as zero.
        if (run.assembled) {
            std::string err = run.result.errorLines();
            if (!err.empty())
                fail(run, "exits 0 but reports " + readable(err).substr(0, 200));
            std::optional<int> errors = errorCountOf(run.result.err);
            if (!errors || *errors != 0)
                fail(run, "exits 0 without Total Errors 0");
        }
        return run;
    }

    // Puts the option words in front, so a report reads like "[-f -q] no file test.s" and names
    // the command to repeat.
    void fail(const Run& run, const std::string& what) { v_.failures.push_back("[" + run.name + "] " + what); }

    // Reports a missing output once and returns null, on which the comparisons give up quietly.
    // The pointer leads into run's own file map and is good only while that Run lives.
    const std::string* file(const Run& run, const std::string& name)
    {
        auto it = run.result.files.find(name);
        if (it == run.result.files.end()) {
            fail(run, "no file " + name);
            return nullptr;
        }
        return &it->second;
    }

    void objectSize(const Run& run, std::size_t bytes)
    {
        // Only the low 16 bits of the byte count are compared: for an object of $10010 bytes the
        // printed size has to be $0010.
        std::optional<unsigned> size = objectSizeOf(run.result.err);
        if (!size || *size != (bytes & 0xFFFF))
            fail(run, "Obj_Size " + (size ? hex4(*size) : std::string("missing")) + " for " + std::to_string(bytes) +
                          " object bytes");
    }

    // The binary against the meaning.
    void binary(const Run& run, const Layout& layout)
    {
        const std::string* object = file(run, "test.o");
        if (!object)
            return;
        std::string want = binaryImage(layout);
        // The contents are judged against the model, but the printed size below is judged against
        // the file as it was written. A wrong binary therefore does not bring a second report
        // about a size that describes it correctly.
        if (*object != want)
            fail(run, "binary: " + firstDifference(*object, want));
        objectSize(run, object->size());
    }

    // The S-records against the bytes the meaning puts at each address.
    void records(const Run& run, const Layout& layout, bool gaps)
    {
        const std::string* text = file(run, "test.s");
        if (!text)
            return;
        // Text that does not decode ends the check here, because comparing addresses from a
        // half-read file would only bury the real message.
        SRecordFile file = decodeSRecords(*text);
        if (!file.error.empty()) {
            fail(run, "S-records: " + file.error);
            return;
        }
        if (file.entry != layout.endValue)
            fail(run, "the end record gives " + hex4(*file.entry) + " where " + hex4(*layout.endValue) + " is meant");
        AddressImage got, want;
        std::string why;
        // imageOf() gives its reason as text, and the word "past" in it marks records that run
        // past the top of memory. That case is passed over when the settings avoid WrapPastTop;
        // the other reasons are reported in either case. A change to that wording would change
        // what is let through.
        if (!imageOf(file, got, &why)) {
            if (why.find("past") == std::string::npos || !s_.avoids(KnownFault::WrapPastTop))
                fail(run, "S-records: " + why);
            return;
        }
        for (const Chunk& c : recordChunks(layout, gaps))
            want.place(c.address, c.bytes, nullptr);
        // The two images are compared whole first, and the walk over the 64K addresses is made
        // only when they differ, to name the lowest address that is wrong. One address is enough,
        // since a shifted block would otherwise fill the report.
        bool same = got == want;
        for (unsigned a = 0; a < 0x10000 && !same; ++a)
            if (got.at(a) != want.at(a)) {
                fail(run, "S-records hold " + std::to_string(got.at(a)) + " at " + hex4(a) + " where " +
                              std::to_string(want.at(a)) + " is meant (-1: nothing)");
                return;
            }
        objectSize(run, recordData(file).size());
    }

    // fcb text: the copied lines of global labels where they stand, the
    // bytes of the binary between them.
    void fcbText(const Run& run, const Layout& layout)
    {
        const std::string* text = file(run, "test.oa");
        if (!text)
            return;
        FcbText fcb = decodeFcbText(*text);
        if (!fcb.error.empty()) {
            fail(run, "fcb text: " + fcb.error);
            return;
        }
        // Each item is a pair: true with the text of a copied line, or false with a run of bytes.
        // Both sides are brought into this form so that they can be compared item by item.
        std::vector<std::pair<bool, std::string>> got, want;
        // Neighbouring byte items are joined, because how the text splits its bytes over lines
        // carries no meaning: 01 02 followed by 03 becomes the single run 01 02 03. A copied line
        // ends the run.
        for (const FcbItem& item : fcb.items) {
            if (!item.copied && !got.empty() && !got.back().first)
                got.back().second += item.bytes;
            else
                got.push_back({item.copied, item.copied ? item.text : item.bytes});
        }
        // next walks copiedLines in step with the source lines, so that list has to be in
        // ascending order; an entry out of order would hold back the ones after it.
        std::size_t next = 0;
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            // The copied text is entered before the bytes of its own line, which is the order
            // expected in the output.
            while (next < layout.copiedLines.size() && layout.copiedLines[next] == static_cast<int>(i)) {
                want.push_back({true, p_.lines[i].text});
                ++next;
            }
            const std::string& bytes = layout.lines[i].object;
            if (bytes.empty())
                continue;
            if (!want.empty() && !want.back().first)
                want.back().second += bytes;
            else
                want.push_back({false, bytes});
        }
        // With the counts equal, the loop below can index both lists with one i. With unequal
        // counts an item-by-item report would mostly show the shift.
        if (got.size() != want.size()) {
            fail(run, "fcb text has " + std::to_string(got.size()) + " runs of bytes and copied lines where " +
                          std::to_string(want.size()) + " are meant");
            return;
        }
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != want[i]) {
                fail(run, "fcb text, item " + std::to_string(i) + ": " +
                              (want[i].first ? "the copy of \"" + want[i].second + "\""
                                             : "bytes: " + firstDifference(got[i].second, want[i].second)));
                return;
            }
    }

    // The F-BASIC frame: its fields, its data, and the data laid at the load
    // address falling where the meaning puts each byte.
    void frame(const Run& run, const std::string& data, const Layout& layout)
    {
        const std::string* object = file(run, "test.o");
        if (!object)
            return;
        FbasicFrame f = decodeFbasicFrame(*object);
        if (!f.error.empty()) {
            fail(run, "F-BASIC frame: " + f.error);
            return;
        }
        // The three fields and the data are checked separately and none of them ends the check, so
        // a frame with several wrong fields is reported in full.
        if (f.data != data)
            fail(run, "the frame's data: " + firstDifference(f.data, data));
        if (f.length != f.data.size())
            fail(run, "the frame's length field " + std::to_string(f.length) + " for " + std::to_string(f.data.size()) +
                          " bytes of data");
        if (f.load != layout.loadAddress)
            fail(run, "the frame's load address " + hex4(f.load) + " where " + hex4(layout.loadAddress) + " is meant");
        if (f.entry != layout.entryAddress)
            fail(run, "the frame's execution address " + hex4(f.entry) + " where " + hex4(layout.entryAddress) +
                          " is meant");
        // offset counts the bytes of the chunks so far. A loader puts the data in one piece from
        // the load address on, so each chunk must lie exactly that far behind it: with load $1000
        // and a first chunk of 5 bytes, the second has to be meant for $1005.
        std::size_t offset = 0;
        for (const Chunk& c : layout.chunks) {
            // The data may end before the chunks do; what is not in the frame has no load address
            // to compare.
            if (offset >= f.data.size())
                break;
            if (c.address != ((f.load + offset) & 0xFFFF)) {
                fail(run, "the frame loads the bytes of line " + std::to_string(c.line) + " at " +
                              hex4(f.load + offset) + ", meant for " + hex4(c.address));
                return;
            }
            offset += c.bytes.size();
        }
    }

    // The listing and the symbol table against the meaning.
    void listing(const Run& run, const Layout& layout, const std::map<std::string, ModelSymbol>& placeholders = {})
    {
        const std::string* text = file(run, "test.lst");
        if (!text)
            return;
        ParsedListing parsed = parseListing(*text);
        if (!parsed.error.empty()) {
            fail(run, "listing: " + parsed.error);
            return;
        }
        if (!parsed.totalErrors || *parsed.totalErrors != 0)
            fail(run, "the listing does not end with Total Errors 0");
        // at is the reading position in the parsed listing, while i walks the source. Each listed
        // source line takes one statement line and the continuation lines behind it.
        std::size_t at = 0;
        const auto& lines = parsed.lines;
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const ModelLine& want = layout.lines[i];
            // Lines between OPT -l and OPT l do not appear in the listing, so they must not use up
            // a listing line.
            if (!want.listed)
                continue;
            std::string where = "listing line " + std::to_string(want.number) + " (" + p_.lines[i].text + "): ";
            // An error line is reported and stepped over, so that the statement behind it can
            // still be compared.
            while (at < lines.size() && lines[at].kind == ListingLine::Kind::Error) {
                fail(run, where + "an error line above it: " + lines[at].text);
                ++at;
            }
            // Once a line is missing or is a different one, all later pairs would be out of step,
            // so the check stops. Wrong addresses, marks or code below leave the pairing intact
            // and do not stop it.
            if (at >= lines.size() || lines[at].kind != ListingLine::Kind::Statement) {
                fail(run, where + "missing");
                return;
            }
            const ListingLine& got = lines[at++];
            if (got.number != want.number || got.text != p_.lines[i].text) {
                fail(run, where + "listed as line " + std::to_string(got.number) + " \"" + got.text + "\"");
                return;
            }
            if (got.address != want.address)
                fail(run, where + "address " + (got.address ? hex4(*got.address) : "blank") + " where " +
                              (want.address ? hex4(*want.address) : "blank") + " is meant");
            if (got.shortened != want.shortened)
                fail(run, where + (want.shortened ? "not marked short" : "marked short"));
            // The code of a long statement is spread over several listing lines and is gathered
            // here before it is compared. A continuation line has to show the address of its own
            // first byte: start $1000 with 5 bytes already listed makes $1005, wrapped to 16 bits.
            std::string code = got.code;
            while (at < lines.size() && (lines[at].kind == ListingLine::Kind::Continuation ||
                                         lines[at].kind == ListingLine::Kind::Overflow)) {
                const ListingLine& more = lines[at++];
                if (more.kind == ListingLine::Kind::Continuation &&
                    *more.address != ((want.start + code.size()) & 0xFFFF))
                    fail(run, where + "a continuation line at " + hex4(*more.address) + " where " +
                                  hex4(want.start + code.size()) + " is meant");
                code += more.code;
            }
            if (code != want.code)
                fail(run, where + "code " + hexBytes(code) + " where " + hexBytes(want.code) + " is meant");
        }
        // Whatever is left over after the last source line is extra, error lines at the end
        // included.
        if (at != lines.size())
            fail(run, "the listing has " + std::to_string(lines.size() - at) + " lines more than the source");
        // The map puts the labels in name order, which is the order expected of the table.
        // insert() does not replace an entry, so a label the layout defines wins over a
        // placeholder of the same name.
        std::map<std::string, ModelSymbol> table = layout.symbols;
        table.insert(placeholders.begin(), placeholders.end());
        std::vector<SymbolTableRow> wantRows;
        for (const auto& [name, s] : table)
            wantRows.push_back({name, s.line, s.value});
        if (parsed.symbols.size() != wantRows.size())
            fail(run, "the symbol table has " + std::to_string(parsed.symbols.size()) + " labels where " +
                          std::to_string(wantRows.size()) + " are meant");
        // Stops at the first row that differs, as one label too many or too few moves every row
        // behind it.
        for (std::size_t i = 0; i < parsed.symbols.size() && i < wantRows.size(); ++i) {
            const SymbolTableRow &got = parsed.symbols[i], &want = wantRows[i];
            if (got.name != want.name || got.line != want.line || got.value != want.value) {
                fail(run, "symbol table row " + std::to_string(i + 1) + ": " + got.name + " " +
                              std::to_string(got.line) + " " + hex4(got.value) + " where " + want.name + " " +
                              std::to_string(want.line) + " " + hex4(want.value) + " is meant");
                return;
            }
        }
    }

    // -y: the listing says which long branches became short; with those
    // decisions the program has a meaning, which every output must have.
    // Each shortened branch must reach its target, and a long branch left
    // long (without '>') must not: pass 1.5 shortens every one that does.
    std::optional<Layout> optimised(const Run& run, ModelOptions options)
    {
        const std::string* text = file(run, "test.lst");
        if (!text)
            return std::nullopt;
        ParsedListing parsed = parseListing(*text);
        if (!parsed.error.empty())
            return std::nullopt; // reported by listing()
        // The listing counts lines from 1 and ModelOptions::shortened holds indices from 0. The
        // range test keeps a misread line number from becoming an index outside the program.
        for (const ListingLine& l : parsed.lines)
            if (l.kind == ListingLine::Kind::Statement && l.shortened && l.number >= 1 &&
                l.number <= static_cast<int>(p_.lines.size()))
                options.shortened.insert(l.number - 1);
        options.optimise = true;
        // The model takes the short branches as given and lays the program out around them. The
        // assembler's choice is judged only afterwards, branch by branch, in that finished layout.
        std::optional<Layout> layout = meaning(p_, options);
        if (!layout) {
            fail(run, "with the branches the listing marks short, the program has no settled layout");
            return std::nullopt;
        }
        int shortened = 0;
        for (const ModelBranch& b : layout->branches) {
            std::string where =
                "line " + std::to_string(b.line + 1) + " (" + p_.lines[static_cast<std::size_t>(b.line)].text + ")";
            // Both directions are tested: a short branch has to reach its target, and a long one
            // has to be out of reach unless '>' holds it long or its line is copied as text.
            if (b.shortened) {
                ++shortened;
                if (!b.reachesShort && !s_.avoids(KnownFault::ShortenedOutOfReach))
                    fail(run, where + " is assembled short but does not reach " + hex4(b.target) + " from " +
                                  hex4(b.address));
            } else if (b.longBranch && !b.forceLong && b.reachesShort &&
                       !layout->lines[static_cast<std::size_t>(b.line)].copied) {
                fail(run, where + " stays long though it reaches " + hex4(b.target) + " from " + hex4(b.address));
            }
        }
        std::string totals = run.result.err;
        // The line ends on both sides belong to the search: without the closing one, a count of 1
        // would also be found in a total of 12.
        std::string line = "\r\n    Total Optimized Branch " + std::to_string(shortened) + "\r\n";
        if (totals.find(line) == std::string::npos)
            fail(run, "the totals do not count " + std::to_string(shortened) + " optimised branches");
        return layout;
    }

private:
    const Program& p_;
    const GeneratorSettings& s_;
    ProgramVerdict& v_;
};

} // namespace

// The model's view of the program is settled first, then the assembler is run. Several failures
// can come out of one call, since a failed run or comparison does not end it; it ends early only
// when the program has no meaning or is one of the special kinds.
ProgramVerdict checkProgram(const Program& p, const GeneratorSettings& s)
{
    ProgramVerdict verdict;
    Checker c(p, s, verdict);
    ModelOptions plain;
    // A backward ORG has a layout only when gaps are allowed, so the plain options follow the
    // program here.
    plain.gaps = p.backwardOrg;
    std::string dependence = passDependence(p, plain);
    // This blames the generator, not the assembler: a program that means different things in
    // different passes cannot be used for comparison, unless it was made to be possibly rejected.
    if (!dependence.empty() && !p.mayBeRejected)
        verdict.failures.push_back("the generator made a program whose meaning depends on the pass: " + dependence);
    std::optional<Layout> meant = meaning(p, plain);
    if (!meant) {
        verdict.failures.push_back("the program has no settled meaning");
        return verdict;
    }
    if (p.mustBeRejected) {
        // Code past $FFFF has no address: every format must report it.
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{"-f", "-q"}, std::vector<std::string>{"-o"}}) {
            // mustAssemble is false because rejection is the expected result; here it is the
            // successful run that gets reported.
            auto run = c.assemble(words, false);
            if (run.assembled)
                c.fail(run, "code past $FFFF assembles without a report");
        }
        return verdict;
    }
    // Recorded as failures, but the runs still go on, so the report also shows what the assembler
    // made of the program.
    for (const ModelProblem& problem : meant->problems)
        verdict.failures.push_back("the generator made an invalid program: " + problem.text);

    if (!p.externals.empty()) {
        // Labels defined nowhere: -a copies their statements as text, the
        // other formats report them.
        ModelOptions fcbOptions = plain;
        fcbOptions.fcbText = true;
        // The layout for -a, in which statements with undefined labels become copied lines. Its
        // placeholders, the values the symbol table shows for those labels, serve for the -y
        // listing further down as well.
        std::optional<Layout> copying = meaning(p, fcbOptions);
        auto fcb = c.assemble({"-a", "-ltest.lst", "-s"});
        if (fcb.assembled && copying) {
            c.fcbText(fcb, *copying);
            c.listing(fcb, *copying, copying->placeholders);
        }
        // Placeholders keep the address of pass 1, where every branch is long.
        auto optimised = c.assemble({"-y", "-a", "-ltest.lst", "-s"});
        if (optimised.assembled && copying)
            if (std::optional<Layout> y = c.optimised(optimised, fcbOptions)) {
                c.fcbText(optimised, *y);
                c.listing(optimised, *y, copying->placeholders);
            }
        // Outside -a an undefined label must stop the assembly, so this run is allowed to fail and
        // is reported when it does not.
        auto binary = c.assemble({"-o"}, false);
        if (binary.assembled)
            c.fail(binary, "a label defined nowhere is not reported");
        return verdict;
    }

    if (p.backwardOrg) {
        // Only S-records with -q take an ORG below the code before it.
        auto gaps = c.assemble({"-f", "-q", "-ltest.lst", "-s"});
        if (gaps.assembled) {
            c.records(gaps, *meant, true);
            c.listing(gaps, *meant);
        }
        auto optimised = c.assemble({"-y", "-f", "-q", "-ltest.lst", "-s"});
        if (optimised.assembled)
            if (std::optional<Layout> y = c.optimised(optimised, plain)) {
                c.records(optimised, *y, true);
                c.listing(optimised, *y);
            }
        auto binary = c.assemble({"-o"}, false);
        if (binary.assembled)
            c.fail(binary, "an ORG below the code before it is not reported");
        return verdict;
    }

    auto main = c.assemble({"-o", "-ltest.lst", "-s"});
    if (main.assembled) {
        c.binary(main, *meant);
        c.listing(main, *meant);
    }
    auto srec = c.assemble({"-f"});
    if (srec.assembled)
        c.records(srec, *meant, false);
    // The same program laid out with gaps, for -f -q alone. It is a meaning of its own because the
    // other formats of this program are compared with the layout without gaps.
    ModelOptions gapped = plain;
    gapped.gaps = true;
    std::optional<Layout> withGaps = meaning(p, gapped);
    auto gaps = c.assemble({"-f", "-q"});
    if (gaps.assembled && withGaps)
        c.records(gaps, *withGaps, true);
    ModelOptions fcbOptions = plain;
    fcbOptions.fcbText = true;
    auto fcb = c.assemble({"-a", "-ltest.lst", "-s"});
    if (fcb.assembled) {
        c.fcbText(fcb, *meant);
        c.listing(fcb, *meant);
    }

    // -k frames the binary; code before the first ORG has no place in it.
    bool frameable = !p.codeBeforeOrg || !s.avoids(KnownFault::FbasicBeforeOrg);
    if (frameable) {
        // The frame may refuse code that stands before the first ORG, so in that case the run need
        // not succeed; if it does, its output is checked like any other.
        auto framed = c.assemble({"-k", "-o"}, !p.codeBeforeOrg);
        if (framed.assembled) {
            c.frame(framed, binaryImage(*meant), *meant);
            // S-records of the frame carry its bytes, header and trailer too.
            auto framedRecords = c.assemble({"-k", "-f"}, !p.codeBeforeOrg);
            const std::string& want = framed.result.file("test.o");
            if (framedRecords.assembled) {
                SRecordFile file = decodeSRecords(framedRecords.result.file("test.s"));
                if (!file.error.empty() || recordData(file) != want)
                    c.fail(framedRecords,
                           "the S-records' data: " + file.error + firstDifference(recordData(file), want));
            }
        }
        auto held = c.assemble({"-k", "-r", "-o"}, !p.codeBeforeOrg);
        // Under -r the data expected in the frame is heldZerosImage(), not the plain binary image;
        // load and execution address are held to the same layout.
        if (held.assembled)
            c.frame(held, heldZerosImage(*meant), *meant);
        // The other formats hold the same bytes as the framed binary.
        if (held.assembled && (!p.heldZeros || !s.avoids(KnownFault::HeldZerosDropped))) {
            const std::string& want = held.result.file("test.o");
            auto heldRecords = c.assemble({"-k", "-r", "-f"});
            if (heldRecords.assembled) {
                SRecordFile file = decodeSRecords(heldRecords.result.file("test.s"));
                if (recordData(file) != want)
                    c.fail(heldRecords, "the S-records' data: " + firstDifference(recordData(file), want));
            }
            auto heldFcb = c.assemble({"-k", "-r", "-a"});
            if (heldFcb.assembled) {
                std::string bytes = fcbBytes(decodeFcbText(heldFcb.result.file("test.oa")));
                if (bytes != want)
                    c.fail(heldFcb, "the fcb bytes: " + firstDifference(bytes, want));
            }
        }
    }

    // One seed in five is enough for this check, as it concerns the file name and not the program.
    if (!s.avoids(KnownFault::LongNamesCut) && p.seed % 5 == 0) {
        // A source name longer than the assembler keeps, beside a file of
        // the name cut short: the cut name is not the source.
        std::string name = "src/" + std::string(130, 'n') + ".asm";
        // The name has 4 + 130 + 4 = 138 characters. The first 127 keep "src/" and 123 of the n's
        // and lose the extension, and a file of that name holding a single FCB is laid beside the
        // source.
        std::string cut = name.substr(0, 127);
        auto run = c.assemble({"-otest.o"}, false, name, {{cut, "        FCB   $A5\n"}});
        bool cutOpened = std::find(run.result.opened.begin(), run.result.opened.end(), cut) != run.result.opened.end();
        // Three results are possible: refusing the long name is accepted, assembling after opening
        // the file with the cut name is a failure, and assembling the real source has to give the
        // usual binary.
        if (run.assembled && cutOpened)
            c.fail(run, "assembles the file of the name cut to 127 characters");
        else if (run.assembled)
            c.binary(run, *meant);
    }

    auto optimised = c.assemble({"-y", "-o", "-ltest.lst", "-s"});
    if (optimised.assembled)
        if (std::optional<Layout> y = c.optimised(optimised, plain)) {
            c.binary(optimised, *y);
            c.listing(optimised, *y);
            auto records = c.assemble({"-y", "-f"});
            if (records.assembled)
                c.records(records, *y, false);
            // This run writes no listing to read, so the short branches are taken over from the
            // layout y of the run above. ModelBranch::line and shortened both hold indices from 0.
            ModelOptions gappedY = plain;
            gappedY.gaps = true;
            gappedY.optimise = true;
            for (const ModelBranch& b : y->branches)
                if (b.shortened)
                    gappedY.shortened.insert(b.line);
            std::optional<Layout> yGaps = meaning(p, gappedY);
            auto recordsGaps = c.assemble({"-y", "-f", "-q"});
            if (recordsGaps.assembled && yGaps)
                c.records(recordsGaps, *yGaps, true);
        }
    return verdict;
}

} // namespace as6x09::test
