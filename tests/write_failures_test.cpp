// Outputs that cannot be written: an object, listing or error file, or a
// standard stream, that fails a write or its close stops the run with one
// message naming it and exit status 1.  A run whose writes all succeed is
// unchanged.
#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace as6x09::test {
namespace {

std::string told(const std::string& name) { return printed(Message::CannotWrite, "as6x09", name.c_str()); }

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

struct FailureCase {
    const char* what;
    std::string source;
    std::vector<std::string> words;
    std::map<std::string, std::size_t> failAfter = {};
    std::set<std::string> failingClose = {};
    std::optional<std::size_t> outFailsAfter = {};
    std::optional<std::size_t> errFailsAfter = {};
    std::string err = {}; // the whole standard error
};

TEST(WriteFailures, EveryOutputStopsTheRunWithAMessageNamingIt)
{
    const std::string small = " NOP\n";
    const std::string nopTotals = totals("$0001(1)", 0);
    // 20,000 object bytes and 1,000 listing lines of 30 bytes: both outgrow
    // the 16 KB the assembler holds, so they are written out during pass 2.
    const std::string longObject = repeated(" NOP\n", 20000);
    const std::string longListing = repeated(" NOP\n", 1000);
    const FailureCase cases[] = {
        // Small outputs are written out when the files are closed, after the totals.
        {.what = "binary object, at its close",
         .source = small,
         .words = {"-o", "test.asm"},
         .failAfter = {{"test.o", 0}},
         .err = Banner + nopTotals + told("test.o")},
        {.what = "S-records, at their close",
         .source = small,
         .words = {"-fout.s", "test.asm"},
         .failAfter = {{"out.s", 5}},
         .err = Banner + nopTotals + told("out.s")},
        {.what = "listing file, at its close",
         .source = small,
         .words = {"-lt.lst", "test.asm"},
         .failAfter = {{"t.lst", 10}},
         .err = Banner + nopTotals + told("t.lst")},
        {.what = "listing file whose close fails",
         .source = small,
         .words = {"-lt.lst", "test.asm"},
         .failingClose = {"t.lst"},
         .err = Banner + nopTotals + told("t.lst")},
        {.what = "error file, at its close",
         .source = " NOP;\n",
         .words = {"-e", "test.asm"},
         .failAfter = {{"test.err", 0}},
         .err = Banner + totals("$0001(1)", 1) + told("test.err")},
        // Each output that fails is named once, in the order of closing.
        {.what = "object and listing, at their close",
         .source = small,
         .words = {"-o", "-lt.lst", "test.asm"},
         .failAfter = {{"test.o", 0}, {"t.lst", 0}},
         .err = Banner + nopTotals + told("test.o") + told("t.lst")},
        // A failure during pass 2 stops it there: no totals.
        {.what = "binary object, during pass 2",
         .source = longObject,
         .words = {"-o", "test.asm"},
         .failAfter = {{"test.o", 100}},
         .err = Banner + told("test.o")},
        {.what = "listing file, during pass 2, told once",
         .source = longListing,
         .words = {"-lt.lst", "test.asm"},
         .failAfter = {{"t.lst", 100}},
         .err = Banner + told("t.lst")},
        // The standard output is written out before each line of the standard
        // error: the listing fails when the first line of the totals is.
        {.what = "listing on the standard output",
         .source = small,
         .words = {"-l", "test.asm"},
         .outFailsAfter = 0,
         .err = Banner + "\r\n    Obj_Size = $0001(1)\r\n" + told("stdout")},
        // The message for the object writes out the standard output first,
        // which fails too: both are told.
        {.what = "object during pass 2, then the standard output while that is told",
         .source = " NOP\n RMB 20000\n NOP\n",
         .words = {"-o", "-l", "test.asm"},
         .failAfter = {{"test.o", 0}},
         .outFailsAfter = 0,
         .err = Banner + told("test.o") + told("stdout")},
        // The standard error cannot carry its own message.
        {.what = "standard error, at the banner",
         .source = small,
         .words = {"-o", "test.asm"},
         .errFailsAfter = 0,
         .err = ""},
        {.what = "standard error, after the banner",
         .source = small,
         .words = {"-o", "test.asm"},
         .errFailsAfter = Banner.size(),
         .err = Banner},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryHost host;
        host.files["test.asm"] = c.source;
        host.failAfter = c.failAfter;
        host.failingClose = c.failingClose;
        host.outFailsAfter = c.outFailsAfter;
        host.errFailsAfter = c.errFailsAfter;
        Result r = run(host, c.words);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(WriteFailures, OutputsOfExactlyTheirRoomSucceed)
{
    // Two NOPs: an object of 2 bytes and a listing of 82.
    const std::string source = " NOP\n NOP\n";
    const std::string listing =
        listed(1, "0000", "12", " NOP") + listed(2, "0001", "12", " NOP") + "\r\n    Total Errors 0\r\n";
    ASSERT_EQ(listing.size(), 82u);

    MemoryHost room;
    room.files["test.asm"] = source;
    room.failAfter = {{"test.o", 2}, {"t.lst", 82}};
    Result r = run(room, {"-o", "-lt.lst", "test.asm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, Banner + totals("$0002(2)", 0));
    EXPECT_EQ(r.file("test.o"), "\x12\x12");
    EXPECT_EQ(r.file("t.lst"), listing);

    // The same run on a host where nothing fails.
    Result plain = run({"-o", "-lt.lst", "test.asm"}, {{"test.asm", source}});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, r.err);
    EXPECT_EQ(plain.files, r.files);

    // One byte less is a failure; the file keeps what fitted.
    MemoryHost short1;
    short1.files["test.asm"] = source;
    short1.failAfter = {{"test.o", 1}};
    Result s = run(short1, {"-o", "test.asm"});
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.err, Banner + totals("$0002(2)", 0) + told("test.o"));
    EXPECT_EQ(s.file("test.o"), "\x12");
}

} // namespace
} // namespace as6x09::test
