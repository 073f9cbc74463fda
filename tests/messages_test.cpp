// The message texts as Shift-JIS (code page 932) bytes: a few worked out by
// hand from the code tables, and every text of the UTF-8 message table
// compared with the system's own code page 932 converter.
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iconv.h>
#include <string>
#include <vector>

namespace as6x09::test {
namespace {

// The texts of the message table (src/driver/messages.def, UTF-8), in the
// order of the Message identifiers, with their escapes undone.
std::vector<std::string> tableTexts()
{
    std::ifstream in(std::string(AS6X09_SOURCE_DIR) + "/src/driver/messages.def");
    std::vector<std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MESSAGE(", 0) != 0)
            continue;
        std::size_t open = line.find('"');
        std::string text;
        for (std::size_t i = open + 1; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] != '\\') {
                text += line[i];
                continue;
            }
            char escaped = line[++i];
            text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        }
        texts.push_back(text);
    }
    return texts;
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
    std::vector<std::string> texts = tableTexts();
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(Message::Count));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string expected;
        if (!convertToCp932(texts[i], expected))
            GTEST_SKIP() << "no code page 932 converter on this system";
        EXPECT_EQ(hex(sjis(static_cast<Message>(i))), hex(expected)) << texts[i];
    }
}

TEST(Messages, UsageAsWritten)
{
    // The banner, then the seventeen lines, each ending in CR LF.
    std::vector<std::string> texts = tableTexts();
    Result r = run({"-?"});
    std::string expected = "HD6309 cross assembler version 01.20T\r\nusage: as6x09 [-opts] src_file...\r\n";
    for (int i = static_cast<int>(Message::UsageLine02); i <= static_cast<int>(Message::UsageLine17); ++i) {
        std::string line;
        if (!convertToCp932(texts[static_cast<std::size_t>(i)], line))
            GTEST_SKIP() << "no code page 932 converter on this system";
        expected += crlf(line);
    }
    EXPECT_EQ(hex(r.err), hex(expected));
    EXPECT_EQ(r.status, 0);
}

} // namespace
} // namespace as6x09::test
