// The message texts as Shift-JIS (code page 932) bytes: a few worked out by
// hand from the code tables, and every text compared with the system's own
// code page 932 converter.
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

#include <iconv.h>

namespace as6x09::test {
namespace {

struct Text {
    Message id;
    const char* utf8;
};

// Every message as the assembler's documentation gives it.
const Text Texts[] = {
    {Message::Banner, "HD6309 cross assembler version 01.20T\n"},
    {Message::UsageShort, "usage: %s [-opts] src_file...(-?でオプション説明)\n"},
    {Message::UsageLine01, "usage: %s [-opts] src_file...\n"},
    {Message::UsageLine02, " -?  ヘルプ\n"},
    {Message::UsageLine03, " -9  os9標準asmモード            -8  6809モード\n"},
    {Message::UsageLine04, " -s  シンボル・テーブルを表示    -v  途中経過の表示\n"},
    {Message::UsageLine05, " -u  ラベルの大小文字を区別する  -n  ラベルの大小文字を区別しない\n"},
    {Message::UsageLine06, " -q  org,rmbでアドレスが飛び飛びになるのを許す\n"},
    {Message::UsageLine07, " -y  ロング・ブランチを可能ならショート・ブランチに置換\n"},
    {Message::UsageLine08, " -m<mod_name>  $modnam文字列変数を設定\n"},
    {Message::UsageLine09, " -d<LBL>[=Val] ラベルLBLを値Valで定義.  LBL: set Val(省略:1)\n"},
    {Message::UsageLine10, " -l[lst_file]  アセンブリ・リストをlst_fileに出力\n"},
    {Message::UsageLine11, " -o[obj_file]  obj_fileにオブジェクトをバイナリで出力\n"},
    {Message::UsageLine12, " -f[obj_file]  obj_fileにオブジェクトをS-Formatで出力\n"},
    {Message::UsageLine13, " -a[obj_file]  obj_fileにオブジェクトをFCBのデータの形で出力\n"},
    {Message::UsageLine14, " -e[err_file]  err_fileにソースのエラーを出力\n"},
    {Message::UsageLine15, " -i[lib_file]  $INCで参照するディレクトリ\n"},
    {Message::UsageLine16, " -k[Start[,Enter]]  F-BASICマシン語ファイル形式で出力\n"},
    {Message::UsageLine17, " -r  F-BASIC機械語ファイル形式時, rmbでその後にコードが無ければ0を出力しない\n"},
    {Message::BadOption, "%s: オプションが間違っている(-%c)\n"},
    {Message::BranchTableNoMemory, "オプティマイズを行うためのメモリが足りない\n"},
    {Message::VerbatimNoMemory, "-aオプションを行うためのメモリが足りない\n"},
    {Message::CommandLineNameTooLong, "ファイル名が長すぎる\n"},
    {Message::DefineWithoutName, "-d でラベル名が指定されていない\n"},
    {Message::CannotOpen, "%s: %s をオープンできない\n"},
    {Message::OutOfMemory, "%s:メモリが足りません\n"},
    {Message::InternalBug, "%s:BUGが発生(%s)\n"},
    {Message::ExtraCharacters, "邪魔な文字がある"},
    {Message::CsectOnlyRmb, "csect～endsectではrmb以外は使えない"},
    {Message::VsectBadInstruction, "vsect～endsectで使えない命令がある"},
    {Message::TooManyVerbatimLines, "-aオプション時のアセンブルしない行が多すぎる"},
    {Message::BadIncludeName, "includeするファイル名がおかしい"},
    {Message::FileNameTooLong, "ファイル名が長すぎる"},
    {Message::IncludeTooDeep, "includeするファイルのネストが深する"},
    {Message::BadMnemonicField, "ニーモニックの指定がおかしい"},
    {Message::NotAMnemonic, "ニーモニックでない名前"},
    {Message::Only6309Instruction, "6809モードで6309命令が使われた"},
    {Message::ElseWithoutIf, "elseかelsifがあまっている"},
    {Message::ElseInIfp1, "else,elsifがifp1の対になっている"},
    {Message::TooManyIfp1, "ifp1の数が多すぎます"},
    {Message::EndifWithoutIf, "endifがあまってる"},
    {Message::DuplicateLabel, "ラベルの多重定義"},
    {Message::BadLabelName, "ラベル名がおかしい"},
    {Message::ExpectedCharacter, "必要な' 'がない"},
    {Message::BadCharacterInExpression, "式中に邪魔な文字がある"},
    {Message::DivisionByZero, "0で割算を行った"},
    {Message::UndefinedLabel, "ラベルが未定義"},
    {Message::ByteOutOfRange, "値が1バイトに納まらない"},
    {Message::ValueNotConstant, "定数式の値が定まらない"},
    {Message::BadRegister, "レジスタの指定がおかしい"},
    {Message::Only6309Register, "6809モードでE,F,W,Vレジスタが使われた"},
    {Message::IndirectPreDecrement, "[,-R] は指定できない"},
    {Message::IndirectPostIncrement, "[,R+] は指定できない"},
    {Message::WPostIncrement, ",w+ という指定はできない"},
    {Message::BadAddressingMode, "アドレッシング・モードの指定がおかしい"},
    {Message::RegisterSizeMismatch, "違うサイズのレジスタを組合せている"},
    {Message::BadTfm, "tfm の指定がおかしい"},
    {Message::UStackListsU, "pshu,puluでuレジスタが指定されてる"},
    {Message::SStackListsS, "pshs,pulsでsレジスタが指定されてる"},
    {Message::RegisterTwice, "同じレジスタが指定されている"},
    {Message::ShortBranchOutOfReach, "ショート・ブランチがとどかない"},
    {Message::OddHexDigits, "fcbでの#指定は偶数桁でないといけない"},
    {Message::BadFccName, "fccの指定がおかしい"},
    {Message::MissingDelimiter, "終わりのデリミタがない"},
    {Message::BadOrg, "orgの指定がおかしい"},
    {Message::EndsectWithoutSection, "endsectがあまってる"},
    {Message::LongOutOfRange, "値が32ビットに納まらない"},
    {Message::CannotWrite, "%s: %s に書き込めない\n"},
    {Message::PastAddressSpace, "アドレスが$FFFFを越えた"},
    {Message::CodeBeforeFirstOrg, "-kではorgの前にコードを置けない"},
    {Message::LabelValueChanged, "ラベルの値がパスで変わった"},
    {Message::LabelFirstDefinedInPass2, "ラベルがパス2で初めて定義された"},
    {Message::LabelNotDefinedInPass2, "ラベルがパス2で定義されなかった"},
};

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
    ASSERT_EQ(std::size(Texts), static_cast<std::size_t>(Message::Count));
    for (std::size_t i = 0; i < std::size(Texts); ++i) {
        ASSERT_EQ(static_cast<std::size_t>(Texts[i].id), i) << "table order";
        std::string expected;
        if (!convertToCp932(Texts[i].utf8, expected))
            GTEST_SKIP() << "no code page 932 converter on this system";
        EXPECT_EQ(hex(sjis(Texts[i].id)), hex(expected)) << Texts[i].utf8;
    }
}

TEST(Messages, UsageAsWritten)
{
    // The banner, then the seventeen lines, each ending in CR LF.
    Result r = run({"-?"});
    std::string expected = "HD6309 cross assembler version 01.20T\r\nusage: as6x09 [-opts] src_file...\r\n";
    for (std::size_t i = 3; i < 19; ++i) {
        std::string line;
        if (!convertToCp932(Texts[i].utf8, line))
            GTEST_SKIP() << "no code page 932 converter on this system";
        expected += crlf(line);
    }
    EXPECT_EQ(hex(r.err), hex(expected));
    EXPECT_EQ(r.status, 0);
}

} // namespace
} // namespace as6x09::test
