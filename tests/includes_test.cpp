// LIB, USE, INCLUDE and .INCLUDE with every form of name; include nesting;
// END; OPT over the passes; and the directives accepted and ignored.
#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include "driver/run.hpp"
#include "source/includes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace as6x09::test {
namespace {

using Files = std::map<std::string, std::string>;

std::string reported(Message message) { return "*** " + sjis(message) + "\r\n"; }

std::string cannotOpen(const std::string& name) { return printed(Message::CannotOpen, "as6x09", name.c_str()); }
std::string cannotRead(const std::string& name) { return printed(Message::CannotRead, "as6x09", name.c_str()); }

// What a run opens: the names of one pass, which pass 1 and pass 2 open alike.
std::vector<std::string> inBothPasses(const std::vector<std::string>& pass)
{
    std::vector<std::string> both = pass;
    both.insert(both.end(), pass.begin(), pass.end());
    return both;
}

std::vector<std::string> concat(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(Include, EveryFormOfTheName)
{
    struct Form {
        std::string line;
        std::vector<std::string> options;
        std::string opens;
    };
    const std::vector<Form> forms = {
        {" INCLUDE x.asm", {}, "x.asm"},
        {" INCLUDE x.asm comment", {}, "x.asm"},
        {" INCLUDE \"x.asm\"", {}, "x.asm"},
        {" INCLUDE \"x.asm\" comment", {}, "x.asm"},
        {" INCLUDE 'x.asm'", {}, "x.asm"},
        {" INCLUDE \"x.asm", {}, "x.asm"},
        {" USE x.asm", {}, "x.asm"},
        {" LIB x.asm", {}, "x.asm"},
        {" .INCLUDE x.asm", {}, "x.asm"},
        {" include x.asm", {}, "x.asm"},
        // <name> joins the directory and the name with a separator.
        {" INCLUDE <x.asm>", {}, "./x.asm"},
        {" INCLUDE <x.asm>", {"-i"}, "./x.asm"},
        {" INCLUDE <x.asm>", {"-iLIB/"}, "LIB/x.asm"},
        {" INCLUDE <$INC/x.asm>", {}, "./$INC/x.asm"},
        // $INC is the directory as it is: the operand writes the separator.
        {" INCLUDE $INC/x.asm", {}, "./x.asm"},
        {" INCLUDE $inc/x.asm", {}, "./x.asm"},
        {" INCLUDE $INC/x.asm", {"-ilib"}, "lib/x.asm"},
        {" INCLUDE $INC\\x.asm", {}, ".\\x.asm"},
        {" INCLUDE \"$INC/x.asm\"", {}, "./x.asm"},
        // The name reader takes a colon right after INC with it.
        {" INCLUDE $INC:x.asm", {}, ".x.asm"},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.line);
        Result r = assemble(f.line + "\n FCB 2\n", f.options, {{f.opens, " FCB 1\n"}});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.errorLines(), "");
        EXPECT_EQ(hex(r.file("test.o")), "01 02");
    }
}

TEST(Include, AngleFormPutsASeparatorAfterTheDirectory)
{
    struct Join {
        std::string operand;
        std::vector<std::string> options;
        std::string path;
    };
    const std::vector<Join> joins = {
        {"<x.asm>", {}, "./x.asm"},
        {"<x.asm>", {"-iinc"}, "inc/x.asm"},
        {"<x.asm>", {"-iinc/"}, "inc/x.asm"},
        {"<x.asm>", {"-iinc\\"}, "inc\\x.asm"},
        {"<sub/x.asm>", {"-i.."}, "../sub/x.asm"},
        // $INC adds nothing of its own.
        {"$INC/x.asm", {}, "./x.asm"},
        {"$INC/x.asm", {"-iinc"}, "inc/x.asm"},
        {"$INC/x.asm", {"-iinc/"}, "inc//x.asm"},
    };
    for (const Join& j : joins) {
        SCOPED_TRACE(j.operand);
        Result r = assemble(" INCLUDE " + j.operand + "\n", j.options, {{j.path, " FCB 1\n"}});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.opened, (std::vector<std::string>{"test.asm", j.path, "test.asm", j.path}));
        EXPECT_EQ(hex(r.file("test.o")), "01");
    }
    // -i cannot leave the directory empty (it falls back to "."); an empty
    // one would take no separator either.
    EXPECT_FALSE(includeNeedsSeparator(""));
    EXPECT_TRUE(includeNeedsSeparator("."));
    EXPECT_FALSE(includeNeedsSeparator("inc/"));
    EXPECT_FALSE(includeNeedsSeparator("inc\\"));
}

TEST(Include, DollarNameOtherThanInc)
{
    // Reported; the rest of the operand is the path.
    for (const auto& [line, options] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {" INCLUDE $FOO/x.asm", {}}, {" INCLUDE $inc/x.asm", {"-u"}}}) {
        SCOPED_TRACE(line);
        Result r = assemble(line + "\n FCB 2\n", options, {{"/x.asm", " FCB 1\n"}});
        EXPECT_EQ(hex(r.file("test.o")), "01 02");
        EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, Message::BadIncludeName));
    }
    // A missing file stops the run in pass 1, before any output exists.
    Result missing = assemble(" INCLUDE $inc/x.asm\n", {"-u"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errorLines(), cannotOpen("/x.asm"));
    EXPECT_TRUE(missing.created.empty());
}

TEST(Include, AFileThatCannotBeOpenedIsFatal)
{
    Result r = assemble(" FCB 1\n INCLUDE nofile.asm\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorLines(), cannotOpen("nofile.asm"));
    EXPECT_TRUE(r.created.empty());

    MemoryHost host;
    host.files["test.asm"] = " INCLUDE dir\n";
    host.directories.insert("dir");
    std::vector<std::string> words{"as6x09", "test.asm"};
    EXPECT_EQ(runAssembler(std::span<const std::string>(words), host), 1);
    EXPECT_NE(host.err.find(cannotOpen("dir")), std::string::npos) << host.err;
}

TEST(Include, VerboseNamesThePathInEveryPass)
{
    Result r = assemble(" INCLUDE <x.asm>\n", {"-v"}, {{"./x.asm", " NOP\n"}});
    EXPECT_NE(r.err.find("<pass 1>\r\n[test.asm]\r\n[./x.asm]\r\n<pass 2>\r\n[test.asm]\r\n[./x.asm]\r\n"),
              std::string::npos)
        << r.err;
}

TEST(Include, ReportsNameTheFileAndItsOwnLines)
{
    Result r =
        assemble(" NOP\n INCLUDE <x.asm>\n FCB $456\n", {"-iinc/", "-l"}, {{"inc/x.asm", " NOP\n NOP\n FCB $123\n"}});
    EXPECT_EQ(r.errorLines(),
              errorLine("inc/x.asm", 3, Message::ByteOutOfRange) + errorLine("test.asm", 3, Message::ByteOutOfRange));
    // The listing numbers the lines over both files; INCLUDE shows no address.
    EXPECT_EQ(listingText(r), listed(1, "0000", "12", " NOP") + listed(2, "", "", " INCLUDE <x.asm>") +
                                  listed(3, "0001", "12", " NOP") + listed(4, "0002", "12", " NOP") +
                                  reported(Message::ByteOutOfRange) + listed(5, "0003", "23", " FCB $123") +
                                  reported(Message::ByteOutOfRange) + listed(6, "0004", "56", " FCB $456"));
}

// f1.asm includes f2.asm and so on up to f<depth>.asm; each emits its number
// before its INCLUDE and $80 plus its number after it.
Files chain(int depth, int includedByLast = 0)
{
    Files files;
    auto name = [](int k) { return std::string("f").append(std::to_string(k)).append(".asm"); };
    for (int k = 1; k <= depth; ++k) {
        std::string text = std::string(" FCB ").append(std::to_string(k)).append("\n");
        if (k < depth || includedByLast)
            text.append(" INCLUDE ").append(name(k + 1)).append("\n");
        text.append(" FCB ").append(std::to_string(0x80 + k)).append("\n");
        files[name(k)] = text;
    }
    return files;
}

TEST(Include, SixteenNestedFiles)
{
    // Back in the source after all sixteen, reports count its own lines again.
    Result r = assemble(" INCLUDE f1.asm\n FCB $FF,$100\n", {}, chain(16));
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 2, Message::ByteOutOfRange));
    EXPECT_EQ(
        hex(r.file("test.o")),
        hex(bytes(
            "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 90 8F 8E 8D 8C 8B 8A 89 88 87 86 85 84 83 82 81 FF 00")));
}

TEST(Include, TheSeventeenthNestedFileIsFatal)
{
    Files files = chain(17);
    Result r = assemble(" INCLUDE f1.asm\n", {}, files);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorLines(), errorLine("f16.asm", 2, Message::IncludeTooDeep));
    EXPECT_TRUE(r.created.empty());

    // The file is opened before the depth is looked at.
    Result missing = assemble(" INCLUDE f1.asm\n", {}, chain(16, 1));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errorLines(), cannotOpen("f17.asm"));

    // Met in pass 2 only, it stops the run there, after pass 2's earlier reports.
    Result late = assemble(" IF FWD\n INCLUDE f1.asm\n ENDIF\nFWD EQU 1\n", {}, files);
    EXPECT_EQ(late.status, 1);
    EXPECT_EQ(late.errorLines(),
              errorLine("test.asm", 1, Message::ValueNotConstant) + errorLine("f16.asm", 2, Message::IncludeTooDeep));
}

TEST(Include, NameAndPathLengths)
{
    const std::string name123 = std::string(119, 'n') + ".asm";
    const std::string name124 = "n" + name123;
    const std::string dir115 = std::string(115, 'd');
    const std::string dir116 = std::string(115, 'd') + "/";
    const std::string name10 = "abcdef.asm";
    const std::string name11 = "abcdefg.asm";
    const std::string name12 = "abcdefgh.asm";
    struct Length {
        std::string operand;
        std::vector<std::string> options;
        std::string path; // empty: too long, the run stops
    };
    const std::vector<Length> lengths = {
        {name123, {}, name123},
        {"\"" + name123 + "\"", {}, name123},
        {"<" + name123 + ">", {}, "./" + name123},
        {name124, {}, ""},
        {"'" + name124 + "'", {}, ""},
        // The longest directory -i takes, and paths of 127 and of 128
        // characters, with the separator <name> puts in counted.
        {"<" + name11 + ">", {"-i" + dir116}, dir116 + name11},
        {"<" + name12 + ">", {"-i" + dir116}, ""},
        {"<" + name11 + ">", {"-i" + dir115}, dir115 + "/" + name11},
        {"<" + name12 + ">", {"-i" + dir115}, ""},
        {"$INC/" + name10, {"-i" + dir116}, dir116 + "/" + name10},
        {"$INC/" + name11, {"-i" + dir116}, ""},
    };
    for (const Length& l : lengths) {
        SCOPED_TRACE(l.operand);
        Files files;
        if (!l.path.empty())
            files[l.path] = " FCB $123\n";
        Result r = assemble(" INCLUDE " + l.operand + "\n FCB 2,$345\n", l.options, files);
        if (l.path.empty()) {
            // Met in pass 1: written at once as a source error, nothing
            // opened but the source, nothing created.
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, Message::FileNameTooLong));
            EXPECT_EQ(r.opened, std::vector<std::string>{"test.asm"});
            EXPECT_TRUE(r.created.empty());
        } else {
            // The report inside names the whole path; the one after it the source again.
            EXPECT_EQ(hex(r.file("test.o")), "23 02 45");
            EXPECT_EQ(r.errorLines(), errorLine(l.path, 1, Message::ByteOutOfRange) +
                                          errorLine("test.asm", 2, Message::ByteOutOfRange));
        }
    }

    // Met in pass 2 only, it stops the run there, after pass 2's earlier reports.
    Result late = assemble(" IF FWD\n INCLUDE " + name124 + "\n ENDIF\nFWD EQU 1\n");
    EXPECT_EQ(late.status, 1);
    EXPECT_EQ(late.errorLines(),
              errorLine("test.asm", 1, Message::ValueNotConstant) + errorLine("test.asm", 2, Message::FileNameTooLong));
}

// ---- where include files are looked for ------------------------------------

TEST(IncludeSearch, ANameThatDoesNotOpenIsLookedForBesideTheIncludingFile)
{
    // proj/main.asm includes sub/a.asm, found as proj/sub/a.asm, which
    // includes b.asm: found beside it, as proj/sub/b.asm.
    Files files = {
        {"proj/main.asm", " INCLUDE \"defs.asm\"\n INCLUDE sub/a.asm\n FCB 4\n"},
        {"proj/defs.asm", " FCB 1\n"},
        {"proj/sub/a.asm", " FCB 2\n INCLUDE b.asm\n"},
        {"proj/sub/b.asm", " FCB 3,$100\n"},
    };
    Result r = run({"-o", "proj/main.asm"}, files);
    EXPECT_EQ(hex(r.file("proj/main.o")), "01 02 03 00 04");
    // A report names the path that opened.
    EXPECT_EQ(r.errorLines(), errorLine("proj/sub/b.asm", 1, Message::ByteOutOfRange));
    EXPECT_EQ(r.opened, inBothPasses({"proj/main.asm", "defs.asm", "proj/defs.asm", "sub/a.asm", "proj/sub/a.asm",
                                      "b.asm", "proj/sub/b.asm"}));

    // A name that opens as given is not looked for beside.
    files["defs.asm"] = " FCB 9\n";
    Result given = run({"-o", "proj/main.asm"}, files);
    EXPECT_EQ(hex(given.file("proj/main.o")), "09 02 03 00 04");
    EXPECT_EQ(given.opened,
              inBothPasses({"proj/main.asm", "defs.asm", "sub/a.asm", "proj/sub/a.asm", "b.asm", "proj/sub/b.asm"}));

    // The directory of the including file ends at its last '\' as well.
    Result dos = run({"-o", "proj\\main.asm"}, {{"proj\\main.asm", " INCLUDE x.asm\n"}, {"proj\\x.asm", " FCB 5\n"}});
    EXPECT_EQ(hex(dos.file("proj\\main.o")), "05");
    EXPECT_EQ(dos.opened, inBothPasses({"proj\\main.asm", "x.asm", "proj\\x.asm"}));
}

TEST(IncludeSearch, AbsoluteNamesAreTriedAsGivenOnly)
{
    struct Case {
        std::string name;
        std::vector<std::string> tried;
    };
    const std::vector<Case> cases = {
        {"/abs/x.asm", {"/abs/x.asm"}},
        {"\\abs\\x.asm", {"\\abs\\x.asm", "/abs/x.asm"}},
        {"C:x.asm", {"C:x.asm"}},
        {"c:\\x.asm", {"c:\\x.asm", "c:/x.asm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither beside proj/main.asm nor in the directory of -i.
        Result r = run({"-o", "-iinc", "proj/main.asm"}, {{"proj/main.asm", " INCLUDE " + c.name + "\n"}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errorLines(), cannotOpen(c.name));
        EXPECT_EQ(r.opened, concat({"proj/main.asm"}, c.tried));
        EXPECT_TRUE(r.created.empty());
    }
}

TEST(IncludeSearch, BackslashesAreTriedAsSlashesInEveryPlace)
{
    // A bare name from proj/main.asm with -iinc: as given, beside the
    // including file, in the directory; each as written, then with '/'.
    const std::vector<std::string> places = {"sub\\b.asm",     "sub/b.asm",      "proj/sub\\b.asm",
                                             "proj/sub/b.asm", "inc/sub\\b.asm", "inc/sub/b.asm"};
    for (std::size_t k = 0; k < places.size(); ++k) {
        SCOPED_TRACE(places[k]);
        Result r = run({"-o", "-iinc", "proj/main.asm"},
                       {{"proj/main.asm", " INCLUDE sub\\b.asm\n"}, {places[k], " FCB 7\n"}});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(hex(r.file("proj/main.o")), "07");
        std::vector<std::string> pass{"proj/main.asm"};
        pass.insert(pass.end(), places.begin(), places.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        EXPECT_EQ(r.opened, inBothPasses(pass));
    }
    // Nothing opens: the message names the name as written.
    Result none = run({"-o", "-iinc", "proj/main.asm"}, {{"proj/main.asm", " INCLUDE sub\\b.asm\n"}});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.errorLines(), cannotOpen("sub\\b.asm"));
    EXPECT_EQ(none.opened, concat({"proj/main.asm"}, places));
}

TEST(IncludeSearch, DirectoriesAreTriedFromTheLastGiven)
{
    // -ia -ib -i: ".", then b, then a; a bare name first as given.
    struct Case {
        std::string operand;
        std::vector<std::string> places;
    };
    const std::vector<Case> cases = {
        {"<x.asm>", {"./x.asm", "b/x.asm", "a/x.asm"}},
        {"$INC/x.asm", {"./x.asm", "b/x.asm", "a/x.asm"}},
        {"x.asm", {"x.asm", "./x.asm", "b/x.asm", "a/x.asm"}},
        {"<sub\\x.asm>", {"./sub\\x.asm", "./sub/x.asm", "b/sub\\x.asm", "b/sub/x.asm", "a/sub\\x.asm", "a/sub/x.asm"}},
    };
    const std::vector<std::string> options = {"-ia", "-ib", "-i"};
    for (const Case& c : cases) {
        for (std::size_t k = 0; k < c.places.size(); ++k) {
            SCOPED_TRACE(c.operand + " in " + c.places[k]);
            Result r = assemble(" INCLUDE " + c.operand + "\n", options, {{c.places[k], " FCB 5\n"}});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(hex(r.file("test.o")), "05");
            std::vector<std::string> pass{"test.asm"};
            pass.insert(pass.end(), c.places.begin(), c.places.begin() + static_cast<std::ptrdiff_t>(k) + 1);
            EXPECT_EQ(r.opened, inBothPasses(pass));
        }
        SCOPED_TRACE(c.operand);
        Result none = assemble(" INCLUDE " + c.operand + "\n", options);
        EXPECT_EQ(none.errorLines(), cannotOpen(c.places[0]));
        EXPECT_EQ(none.opened, concat({"test.asm"}, c.places));
    }
    // Where two directories hold the file, the last given wins.
    Result both = assemble(" INCLUDE <x.asm>\n", {"-ia", "-ib"}, {{"a/x.asm", " FCB 1\n"}, {"b/x.asm", " FCB 2\n"}});
    EXPECT_EQ(hex(both.file("test.o")), "02");
}

TEST(IncludeSearch, OneDirectoryOrNoneAsBefore)
{
    // One -i: its directory alone, "." is not looked in.
    Result one = assemble(" INCLUDE <x.asm>\n", {"-ilib"}, {{"./x.asm", " NOP\n"}});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.errorLines(), cannotOpen("lib/x.asm"));
    EXPECT_EQ(one.opened, (std::vector<std::string>{"test.asm", "lib/x.asm"}));

    // No -i: a bare name is not looked for in ".", where it was looked for as given.
    Result none = assemble(" INCLUDE x.asm\n", {}, {{"./x.asm", " NOP\n"}});
    EXPECT_EQ(none.errorLines(), cannotOpen("x.asm"));
    EXPECT_EQ(none.opened, (std::vector<std::string>{"test.asm", "x.asm"}));
}

TEST(IncludeSearch, OnlyTheFirstPathMayStopTheRunForItsLength)
{
    // A later path of more than 127 characters is not tried: proj/ and the
    // name make 128, d/ and the name 125.
    const std::string name123 = std::string(119, 'n') + ".asm";
    Result later = run({"-o", "-id", "proj/main.asm"},
                       {{"proj/main.asm", " INCLUDE " + name123 + "\n"}, {"d/" + name123, " FCB 1\n"}});
    EXPECT_EQ(later.status, 0);
    EXPECT_EQ(hex(later.file("proj/main.o")), "01");
    EXPECT_EQ(later.opened, inBothPasses({"proj/main.asm", name123, "d/" + name123}));

    // The first path tried is the one checked as before: too long, the run
    // stops, though the name would fit the directory given first.
    const std::string dir116 = std::string(115, 'd') + "/";
    Result first = assemble(" INCLUDE <abcdefgh.asm>\n", {"-ia", "-i" + dir116}, {{"a/abcdefgh.asm", " NOP\n"}});
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.errorLines(), errorLine("test.asm", 1, Message::FileNameTooLong));
    EXPECT_EQ(first.opened, std::vector<std::string>{"test.asm"});
}

// ---- INCLUDEBIN -----------------------------------------------------------------

// A carriage return, a line feed and a 0x1A among them.
const std::string Data = bytes("01 02 0D 0A 1A FF");

TEST(IncludeBinary, EveryFormOfTheNameAndBothMnemonics)
{
    struct Form {
        std::string line;
        std::vector<std::string> options;
        std::string opens;
    };
    const std::vector<Form> forms = {
        {" INCLUDEBIN data.bin", {}, "data.bin"},
        {" INCBIN data.bin", {}, "data.bin"},
        {" includebin \"data.bin\" comment", {}, "data.bin"},
        {" incbin 'data.bin'", {}, "data.bin"},
        {" INCBIN <data.bin>", {}, "./data.bin"},
        {" INCBIN <data.bin>", {"-ia", "-ilib"}, "lib/data.bin"},
        {" INCBIN $INC/data.bin", {"-ilib"}, "lib/data.bin"},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.line);
        Result r = assemble(f.line + "\n", f.options, {{f.opens, Data}});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.errorLines(), "");
        EXPECT_EQ(hex(r.file("test.o")), hex(Data));
        // Read in every pass.
        EXPECT_EQ(r.opened, inBothPasses({"test.asm", f.opens}));
    }
    // Beside the including file, like INCLUDE.
    Result beside = run({"-o", "proj/main.asm"}, {{"proj/main.asm", " INCLUDE sub/a.asm\n"},
                                                  {"proj/sub/a.asm", " INCBIN d.bin\n"},
                                                  {"proj/sub/d.bin", bytes("42")}});
    EXPECT_EQ(hex(beside.file("proj/main.o")), "42");
    EXPECT_EQ(beside.opened, inBothPasses({"proj/main.asm", "sub/a.asm", "proj/sub/a.asm", "d.bin", "proj/sub/d.bin"}));
}

TEST(IncludeBinary, TheBytesAsTheyAreInEveryFormat)
{
    struct Case {
        std::vector<std::string> options;
        std::string file;
        std::string object;
    };
    // 0A + 01 + 02 + 0D + 0A + 1A + FF + EE = 22B: D4.
    const std::vector<Case> cases = {
        {{"-o"}, "test.o", Data + bytes("EE")},
        {{"-f"}, "test.s", "S10A000001020D0A1AFFEED4\r\nS903FFFFFE\r\n"},
        {{"-a"}, "test.oa", "\tfcb $01,$02,$0d,$0a,$1a,$ff,$ee\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Result r = assemble(" INCLUDEBIN data.bin\n FCB $EE\n", c.options, {{"data.bin", Data}});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.file(c.file), c.object);
    }
}

TEST(IncludeBinary, ListingShowsTwentyBytesAtMost)
{
    std::string count23;
    for (int b = 0; b < 23; ++b)
        count23 += static_cast<char>(b);
    struct Case {
        std::string data;
        std::string listing;
    };
    const std::vector<Case> cases = {
        // Four on the statement's line, four on each of four more; the rest
        // only put out.
        {count23, listed(1, "0000", "00 01 02 03", " INCBIN data.bin") + continued("0004", "04 05 06 07") +
                      continued("0008", "08 09 0A 0B") + continued("000C", "0C 0D 0E 0F") +
                      continued("0010", "10 11 12 13") + listed(2, "0017", "12", " NOP")},
        {count23.substr(0, 6), listed(1, "0000", "00 01 02 03", " INCBIN data.bin") + continued("0004", "04 05") +
                                   listed(2, "0006", "12", " NOP")},
        {count23.substr(0, 4), listed(1, "0000", "00 01 02 03", " INCBIN data.bin") + listed(2, "0004", "12", " NOP")},
        {"", listed(1, "0000", "", " INCBIN data.bin") + listed(2, "0000", "12", " NOP")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.size());
        Result r = assemble(" INCBIN data.bin\n NOP\n", {"-l"}, {{"data.bin", c.data}});
        EXPECT_EQ(listingText(r), c.listing);
        EXPECT_EQ(r.file("test.o"), c.data + bytes("12"));
    }
}

TEST(IncludeBinary, BytesPastFFFFAreReported)
{
    const std::string four = bytes("01 02 03 04");
    // 05 + FF + FE + 01 + 02 = 205: FA; 05 + 03 + 04 = 0C: F3.
    Result past = assemble(" ORG $FFFE\n INCBIN data.bin\n", {"-f"}, {{"data.bin", four}});
    EXPECT_EQ(past.file("test.s"), "S105FFFE0102FA\r\nS10500000304F3\r\nS903FFFFFE\r\n");
    EXPECT_EQ(past.errorLines(), errorLine("test.asm", 2, Message::PastAddressSpace));
    // Ending at $FFFF: 07 + FF + FC + 01 + 02 + 03 + 04 = 20C: F3.
    Result end = assemble(" ORG $FFFC\n INCBIN data.bin\n", {"-f"}, {{"data.bin", four}});
    EXPECT_EQ(end.file("test.s"), "S107FFFC01020304F3\r\nS903FFFFFE\r\n");
    EXPECT_EQ(end.errorLines(), "");

    // The whole address space from 0 fits; a byte more does not, whatever
    // the address, and is not put out.
    std::string space(0x10000, '\0');
    for (std::size_t i = 0; i < space.size(); ++i)
        space[i] = static_cast<char>(i * 7 + i / 256);
    Result whole = assemble(" INCBIN data.bin\n", {}, {{"data.bin", space}});
    EXPECT_EQ(whole.status, 0);
    EXPECT_TRUE(whole.file("test.o") == space);
    Result more = assemble(" INCBIN data.bin\n", {}, {{"data.bin", space + bytes("AA")}});
    EXPECT_EQ(more.errorLines(), errorLine("test.asm", 1, Message::PastAddressSpace));
    EXPECT_TRUE(more.file("test.o") == space);
}

TEST(IncludeBinary, AMissingFileIsFatal)
{
    Result r = assemble(" FCB 1\n INCLUDEBIN nothing.bin\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorLines(), cannotOpen("nothing.bin"));
    EXPECT_TRUE(r.created.empty());
}

// ---- a read that fails -------------------------------------------------------------

TEST(FailedRead, StopsTheRunAndNamesTheFile)
{
    struct Case {
        std::string failing;
        std::size_t after; // the bytes it delivers before its reads fail
        Files files;
        std::string name; // as the message names it
    };
    const std::vector<Case> cases = {
        {"proj/main.asm", 5, {{"proj/main.asm", " NOP\n NOP\n"}}, "proj/main.asm"},
        {"proj/x.asm", 7, {{"proj/main.asm", " INCLUDE x.asm\n"}, {"proj/x.asm", " FCB 1\n FCB 2\n"}}, "proj/x.asm"},
        {"data.bin", 2, {{"proj/main.asm", " INCBIN data.bin\n"}, {"data.bin", Data}}, "data.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        MemoryHost host;
        host.files = c.files;
        host.readFailsAfter[c.failing] = c.after;
        Result r = run(host, {"-o", "proj/main.asm"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errorLines(), cannotRead(c.name));
        EXPECT_TRUE(r.created.empty()); // met in pass 1
    }
}

TEST(End, InAnIncludeFileEndsOnlyThatFile)
{
    // Its operand is not read, and it sets no entry address.
    Result r = assemble(" INCLUDE x.asm\n FCB 3\n", {"-f", "-l"}, {{"x.asm", " FCB 1\n END NOWHERE\n FCB 2\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(r.file("test.s"), "S10500000103F6\r\nS903FFFFFE\r\n");
    EXPECT_EQ(listingText(r), listed(1, "", "", " INCLUDE x.asm") + listed(2, "0000", "01", " FCB 1") +
                                  listed(3, "", "", " END NOWHERE") + listed(4, "0001", "03", " FCB 3"));
}

TEST(End, InTheSourceSetsTheEntryAddress)
{
    struct EndCase {
        std::string source;
        std::vector<std::string> options;
        std::string object;
    };
    const std::vector<EndCase> cases = {
        // The lines after END are not assembled.
        {" ORG $1000\n FCB 1\n END\n FCB 2\n", {"-f"}, "S104100001EA\r\nS9031000EC\r\n"},
        {" ORG $1000\n END 0\n", {"-f"}, "S9031000EC\r\n"},
        {" ORG $1000\n END $2000\n", {"-f"}, "S9032000DC\r\n"},
        // Taken from pass 2, where L is 0 (1 in pass 1): END with the value 0
        // takes the load address, unset here.
        {" IFP1\n FCB 0\n ENDIF\nL FCB 1\n END L\n", {"-f"}, "S104000001FA\r\nS903FFFFFE\r\n"},
        // A pass that meets no END keeps the entry address of the pass before.
        {" ORG $1000\nSTART NOP\n IFP1\n END START+1\n ENDIF\n NOP\n", {"-f"}, "S10510001212C6\r\nS9031001EB\r\n"},
        // -y moves START from $104 in pass 1 to $103.
        {" ORG $100\n LBRA X\nX NOP\nSTART RTS\n END START\n", {"-f", "-y"}, "S1070100200012398C\r\nS9030103F8\r\n"},
        // The -k entry address wins over END.
        {" ORG $1000\nSTART FCB 1\n END START\n", {"-o", "-k100,200"}, bytes("00 00 01 01 00 01 FF 00 00 02 00 1A")},
        {" ORG $1000\nSTART FCB 1\n END START+1\n", {"-o", "-k"}, bytes("00 00 01 10 00 01 FF 00 00 10 01 1A")},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.source);
        Result r = assemble(c.source, c.options);
        EXPECT_EQ(r.errorLines(), "");
        EXPECT_EQ(hex(r.file(c.options[0] == "-f" ? "test.s" : "test.o")), hex(c.object));
    }
    Result listing = assemble(" ORG $1000\n END\n", {"-l"});
    EXPECT_EQ(listingText(listing), listed(1, "1000", "", " ORG $1000") + listed(2, "1000", "", " END"));
}

TEST(Opt, OneOptLListsPassTwoFromItsFirstLine)
{
    Result r = assemble(" NOP\n OPT l\n NOP\n");
    EXPECT_EQ(r.out, listed(1, "0000", "12", " NOP") + listed(2, "0001", "", " OPT l") +
                         listed(3, "0001", "12", " NOP") + "\r\n    Total Errors 0\r\n");
}

TEST(Opt, LevelsGoDownAndUpAndAddUpOverThePasses)
{
    Result r = assemble(" NOP\n OPT -l\n NOP\n OPT l\n NOP\n", {"-l"});
    EXPECT_EQ(r.out, listed(1, "0000", "12", " NOP") + listed(4, "0002", "", " OPT l") +
                         listed(5, "0002", "12", " NOP") + "\r\n    Total Errors 0\r\n");

    // Every pass adds its changes: one more pass (-y) starts pass 2 one level higher.
    const char* rising = " OPT -l\n NOP\n OPT l\n OPT l\n";
    EXPECT_EQ(assemble(rising).out,
              listed(3, "0001", "", " OPT l") + listed(4, "0001", "", " OPT l") + "\r\n    Total Errors 0\r\n");
    EXPECT_EQ(assemble(rising, {"-y"}).out, listed(1, "0000", "", " OPT -l") + listed(2, "0000", "12", " NOP") +
                                                listed(3, "0001", "", " OPT l") + listed(4, "0001", "", " OPT l") +
                                                "\r\n    Total Errors 0\r\n");

    // Pass 1 leaves the level at 0: pass 2 lists nothing and no listing file is made.
    Result off = assemble(" NOP\n OPT -l\n", {"-lout.lst"});
    EXPECT_EQ(off.out, "");
    EXPECT_FALSE(off.has("out.lst"));
    EXPECT_EQ(hex(off.file("test.o")), "12");
}

TEST(Opt, OnlyLowerCaseLAfterTheBlanks)
{
    Result upper = assemble(" OPT L\n NOP\n");
    EXPECT_EQ(upper.out, "");
    EXPECT_EQ(upper.errorLines(), errorLine("test.asm", 1, Message::ExtraCharacters));

    // OPT list raises the level and is reported at its 'i'.
    Result list = assemble(" OPT list\n NOP\n");
    EXPECT_EQ(list.out, reported(Message::ExtraCharacters) + listed(1, "0000", "", " OPT list") +
                            listed(2, "0000", "12", " NOP") + "\r\n    Total Errors 1\r\n");
}

TEST(Ignored, SpcNamTtlFailPag)
{
    Result r = assemble(" FCB 1\n NAM my program\n TTL title text\n SPC 2\n PAG\n FAIL message\n FCB 2\n", {"-l"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errorLines(), "");
    EXPECT_EQ(hex(r.file("test.o")), "01 02");
    EXPECT_EQ(listingText(r), listed(1, "0000", "01", " FCB 1") + listed(2, "0001", "", " NAM my program") +
                                  listed(3, "0001", "", " TTL title text") + listed(4, "0001", "", " SPC 2") +
                                  listed(5, "0001", "", " PAG") + listed(6, "0001", "", " FAIL message") +
                                  listed(7, "0001", "02", " FCB 2"));

    // They read nothing, so an operand must follow a blank.
    EXPECT_EQ(assemble(" PAG,x\n").errorLines(), errorLine("test.asm", 1, Message::ExtraCharacters));
}

} // namespace
} // namespace as6x09::test
