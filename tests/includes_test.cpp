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

std::string cannotOpen(const std::string& name)
{
    char text[512];
    std::snprintf(text, sizeof text, sjis(Message::CannotOpen).c_str(), "as6x09", name.c_str());
    return crlf(text);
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
