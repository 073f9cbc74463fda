// The message texts in their three forms: Shift-JIS (code page 932) bytes,
// a few worked out by hand from the code tables and every text of the
// message table compared with the system's own code page 932 converter; the
// same Japanese texts as UTF-8; and the English texts, plain ASCII.
#include "support/documents.hpp"
#include "support/expected.hpp"
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iconv.h>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace as6x09::test {
namespace {

struct TableRow {
    std::string japanese; // UTF-8
    std::string english;
};

// Reads the string literal that starts at the quote at `at`, its escapes
// undone, and leaves `at` after its closing quote.
std::string literalAt(const std::string& line, std::size_t& at)
{
    std::string text;
    std::size_t i = at + 1;
    for (; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        char escaped = line[++i];
        text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    }
    at = i + 1;
    return text;
}

// The rows of the message table (src/driver/messages.def), in the order of
// the Message identifiers.
std::vector<TableRow> tableRows()
{
    std::ifstream in(std::string(AS6X09_SOURCE_DIR) + "/src/driver/messages.def");
    std::vector<TableRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MESSAGE(", 0) != 0)
            continue;
        std::size_t at = line.find('"');
        TableRow row;
        row.japanese = literalAt(line, at);
        at = line.find('"', at);
        row.english = at == std::string::npos ? std::string() : literalAt(line, at);
        rows.push_back(row);
    }
    return rows;
}

bool convertToCp932(const std::string& utf8, std::string& out)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = utf8;
    out.assign(in.size() * 2 + 8, '\0');
    char* src = in.data();
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    std::size_t result = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1))
        return false;
    out.resize(out.size() - dstLeft);
    return true;
}

TEST(Messages, WorkedOutByHand)
{
    // Row 4 (hiragana) cell c is 82 (9E + c); row 5 (katakana) cell c is
    // 83 (3F + c), or 83 (40 + c) from cell 64 on, skipping 7F; row 1 holds
    // the marks: 81 45 middle dot, 81 5B long vowel, 81 60 wave (tilde).
    struct Case {
        Message id;
        const char* expected;
    } cases[] = {
        {Message::ShortBranchOutOfReach, // ショート・ブランチがとどかない
         "83 56 83 87 81 5B 83 67 81 45 83 75 83 89 83 93 83 60 82 AA 82 C6 82 C7 82 A9 82 C8 82 A2"},
        {Message::EndifWithoutIf, // endifがあまってる
         "65 6E 64 69 66 82 AA 82 A0 82 DC 82 C1 82 C4 82 E9"},
        {Message::ElseWithoutIf, // elseかelsifがあまっている
         "65 6C 73 65 82 A9 65 6C 73 69 66 82 AA 82 A0 82 DC 82 C1 82 C4 82 A2 82 E9"},
        {Message::EndsectWithoutSection, // endsectがあまってる
         "65 6E 64 73 65 63 74 82 AA 82 A0 82 DC 82 C1 82 C4 82 E9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(sjis(c.id)), c.expected);

    struct Prefix {
        Message id;
        const char* expected;
    } prefixes[] = {
        {Message::CsectOnlyRmb,
         "63 73 65 63 74 81 60 65 6E 64 73 65 63 74 82 C5 82 CD 72 6D 62"},                // csect～endsectではrmb
        {Message::VsectBadInstruction, "76 73 65 63 74 81 60 65 6E 64 73 65 63 74 82 C5"}, // vsect～endsectで
        {Message::Only6309Register, // 6809モードでE,F,W,Vレジスタが
         "36 38 30 39 83 82 81 5B 83 68 82 C5 45 2C 46 2C 57 2C 56 83 8C 83 57 83 58 83 5E 82 AA"},
        {Message::WPostIncrement, "2C 77 2B 20 82 C6 82 A2 82 A4"}, // ,w+ という
        {Message::UsageLine04, // " -s  シンボル・テーブルを表" (表 is 95 5C)
         "20 2D 73 20 20 83 56 83 93 83 7B 83 8B 81 45 83 65 81 5B 83 75 83 8B 82 F0 95 5C"},
        {Message::UsageLine07, // " -y  ロング・ブランチを可能" (能 is 94 5C)
         "20 2D 79 20 20 83 8D 83 93 83 4F 81 45 83 75 83 89 83 93 83 60 82 F0 89 C2 94 5C"},
    };
    for (const Prefix& p : prefixes) {
        std::string expected = bytes(p.expected);
        EXPECT_EQ(hex(sjis(p.id).substr(0, expected.size())), hex(expected));
    }
}

TEST(Messages, EveryTextAsCodePage932)
{
    std::vector<TableRow> rows = tableRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(Message::Count));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string expected;
        if (!convertToCp932(rows[i].japanese, expected))
            GTEST_SKIP() << "no code page 932 converter on this system";
        EXPECT_EQ(hex(sjis(static_cast<Message>(i))), hex(expected)) << rows[i].japanese;
    }
}

TEST(Messages, WorkedOutByHandInUtf8)
{
    // Katakana U+30A0..U+30FF are E3 82 A0..E3 83 BF: シ U+30B7 is E3 82 B7,
    // ョ U+30E7 E3 83 A7, ー U+30FC E3 83 BC, ト U+30C8 E3 83 88, and the
    // middle dot U+30FB E3 83 BB.
    EXPECT_EQ(hex(std::string(text(MessageForm::Utf8, Message::ShortBranchOutOfReach)).substr(0, 15)),
              "E3 82 B7 E3 83 A7 E3 83 BC E3 83 88 E3 83 BB");
    // ASCII stays itself in every form.
    for (MessageForm form : {MessageForm::ShiftJis, MessageForm::Utf8, MessageForm::English})
        EXPECT_EQ(std::string(text(form, Message::UsageLine01)), "usage: %s [-opts] src_file...\n");
}

// The printf conversions of a text, in order.
std::vector<std::string> conversions(const std::string& text)
{
    static const std::regex conversion("%[-+ #0-9.]*[a-zA-Z%]");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), conversion), end; it != end; ++it)
        found.push_back(it->str());
    return found;
}

TEST(Messages, EveryTextAsUtf8AndInEnglish)
{
    std::vector<TableRow> rows = tableRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(Message::Count));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Message m = static_cast<Message>(i);
        const TableRow& row = rows[i];
        SCOPED_TRACE(row.japanese);
        EXPECT_EQ(text(MessageForm::Utf8, m), row.japanese);
        EXPECT_EQ(text(MessageForm::English, m), row.english);
        // Plain ASCII: printable characters, and the line end of the texts
        // that end their line.
        ASSERT_FALSE(row.english.empty());
        for (char c : row.english)
            EXPECT_TRUE((c >= 0x20 && c < 0x7F) || c == '\n') << row.english;
        EXPECT_EQ(std::count(row.english.begin(), row.english.end(), '\n'), row.english.ends_with('\n') ? 1 : 0);
        EXPECT_EQ(row.english.ends_with('\n'), row.japanese.ends_with('\n'));
        // Both are given the same arguments.
        EXPECT_EQ(conversions(row.english), conversions(row.japanese));
    }
}

TEST(Messages, UsageAsWrittenInEachForm)
{
    // The banner, then the seventeen lines, each ending in CR LF.
    std::vector<TableRow> rows = tableRows();
    struct Case {
        std::vector<std::string> words;
        int form; // 0 Shift-JIS, 1 UTF-8, 2 English
    } cases[] = {
        {{"-?"}, 0},
        {{"--messages=sjis", "-?"}, 0},
        {{"--messages=utf-8", "-?"}, 1},
        {{"-?", "--messages=en"}, 2}, // read before -? wherever it stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0]);
        std::string expected = "HD6309 cross assembler version 01.20T\r\nusage: as6x09 [-opts] src_file...\r\n";
        for (int i = static_cast<int>(Message::UsageLine02); i <= static_cast<int>(Message::UsageLine17); ++i) {
            const TableRow& row = rows[static_cast<std::size_t>(i)];
            std::string line = c.form == 1 ? row.japanese : row.english;
            if (c.form == 0 && !convertToCp932(row.japanese, line))
                GTEST_SKIP() << "no code page 932 converter on this system";
            expected += crlf(line);
        }
        Result r = run(c.words);
        EXPECT_EQ(hex(r.err), hex(expected));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 0);
    }
}

// The README's message table shows every message but the banner and the
// usage lines, each with its English text, as the table has them (a name
// that follows the message stands as "(name)", the missing character as 'x').
TEST(Messages, ReadmeTableShowsEveryTextWithItsEnglishOne)
{
    auto withoutLineEnd = [](std::string text) {
        if (text.ends_with('\n'))
            text.pop_back();
        return text;
    };
    std::set<std::pair<std::string, std::string>> table;
    std::vector<TableRow> rows = tableRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Message m = static_cast<Message>(i);
        if (m == Message::Banner || (m >= Message::UsageLine01 && m <= Message::UsageLine17))
            continue;
        table.insert({withoutLineEnd(rows[i].japanese), withoutLineEnd(rows[i].english)});
    }

    std::set<std::pair<std::string, std::string>> readme;
    for (const std::string& line : readmeTableRows("| Message | English")) {
        std::size_t end = line.find("` | `");
        ASSERT_NE(end, std::string::npos) << line;
        std::string japanese = line.substr(3, end - 3);
        std::string english = line.substr(end + 5, line.find("` |", end + 5) - end - 5);
        auto undo = [](std::string text, const std::string& name) {
            if (text.ends_with(name))
                text.resize(text.size() - name.size());
            if (std::size_t x = text.find("'x'"); x != std::string::npos)
                text[x + 1] = ' ';
            return text;
        };
        readme.insert({undo(japanese, "(name)"), undo(english, " (name)")});
    }
    EXPECT_EQ(readme, table);
}

} // namespace
} // namespace as6x09::test
