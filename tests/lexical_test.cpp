// The lexical rules as statements see them: label names in the first column,
// blanks, and the optional and required punctuation characters.
#include "support/memory_host.hpp"

#include <gtest/gtest.h>

namespace as6x09::test {
namespace {

// The symbol table line of one label defined on line 1 at 0000 (-s).
std::string symbolLine(const std::string& name)
{
    std::string shown = name.size() < 15 ? std::string(15 - name.size(), ' ') + name : name;
    return shown + "    1 0000 \r\n";
}

TEST(LabelField, NamesAsStored)
{
    struct Case {
        std::string source;
        std::vector<std::string> options;
        std::string stored;
        std::string errors;
    } cases[] = {
        {"loop_1 NOP\n", {}, "LOOP_1", ""},
        {"loop_1 NOP\n", {"-u"}, "loop_1", ""},
        {"A@$.9 NOP\n", {}, "A@$.9", ""},
        {".x NOP\n", {}, ".X", ""},
        {"_ NOP\n", {}, "_", ""},
        {"azbycxdw NOP\n", {}, "AZBYCXDW", ""},                                    // eight characters, every one folded
        {"azbycxdwv NOP\n", {}, "AZBYCXDWV", ""},                                  // and nine
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234 NOP\n", {}, "ABCDEFGHIJKLMNOPQRSTU", ""}, // 21 of 30 kept
        {"LOOP: NOP\n", {}, "LOOP", ""},
        // A bad first character is reported, and the name stored all the same.
        {"9LIVES NOP\n", {}, "9LIVES", errorLine("test.asm", 1, Message::BadLabelName)},
        {"@AT NOP\n", {}, "@AT", errorLine("test.asm", 1, Message::BadLabelName)},
        {"$1 NOP\n", {}, "$1", errorLine("test.asm", 1, Message::BadLabelName)},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.options;
        options.push_back("-s");
        Result r = assemble(c.source, options);
        SCOPED_TRACE(c.source);
        EXPECT_EQ(r.out, symbolLine(c.stored));
        EXPECT_EQ(r.errorLines(), c.errors);
        EXPECT_EQ(hex(r.file("test.o")), "12");
    }
}

TEST(LabelField, TwentyOneCharactersMakeTheName)
{
    // Names that agree in their first 21 characters are one name.
    EXPECT_EQ(hex(objectOf(" NOP\nABCDEFGHIJKLMNOPQRSTUVWXYZ NOP\n FDB ABCDEFGHIJKLMNOPQRSTU999\n")), "12 12 00 01");
    Result clash = assemble("ABCDEFGHIJKLMNOPQRSTUV NOP\nABCDEFGHIJKLMNOPQRSTUW NOP\n");
    EXPECT_EQ(clash.errorLines(), errorLine("test.asm", 2, sjis(Message::DuplicateLabel) + "(ABCDEFGHIJKLMNOPQRSTU)"));
}

TEST(LabelField, WhatFollowsTheName)
{
    struct Case {
        std::string source;
        std::string errors;
        std::string object;
    } cases[] = {
        // One colon is consumed, a second is left for the mnemonic field.
        {"LOOP:: NOP\n", errorLine("test.asm", 1, Message::BadMnemonicField), ""},
        // A name directly followed by the mnemonic's text is still one name.
        {"LOOP\tNOP\n", "", "12"},
        {"LOOP\v\fNOP\n", "", "12"},
        {"LOOP:NOP\n", "", "12"},
        // Not even a label character: an empty name, the cursor unchanged.
        {"+ NOP\n",
         errorLine("test.asm", 1, Message::BadLabelName) + errorLine("test.asm", 1, Message::BadMnemonicField), ""},
        {"\x82\xA0 NOP\n",
         errorLine("test.asm", 1, Message::BadLabelName) + errorLine("test.asm", 1, Message::BadMnemonicField), ""},
        // The name ends at the first other character.
        {"LOOP+ NOP\n", errorLine("test.asm", 1, Message::BadMnemonicField), ""},
    };
    for (const Case& c : cases) {
        Result r = assemble(c.source);
        SCOPED_TRACE(c.source);
        EXPECT_EQ(r.errorLines(), c.errors);
        EXPECT_EQ(hex(r.file("test.o")), c.object);
    }
}

TEST(Blanks, EveryBlankButTheLineFeed)
{
    for (const char* source : {" NOP\n", "\tNOP\n", "\v NOP\n", "\fNOP\n", " \t\v\f NOP \t\n"})
        EXPECT_EQ(hex(objectOf(source)), "12") << hex(source);
    // A byte of Shift-JIS text is no blank.
    Result sjisByte = assemble(" \x81\x40NOP\n");
    EXPECT_EQ(sjisByte.errorLines(), errorLine("test.asm", 1, Message::BadMnemonicField));
}

TEST(Punctuation, OptionalCharactersInEitherCase) { EXPECT_EQ(hex(objectOf(" LDA ,x\n LDA ,X\n")), "A6 84 A6 84"); }

TEST(Punctuation, MissingRequiredCharacterIsNamedInTheMessage)
{
    auto expected = [](char c) {
        std::string text = sjis(Message::ExpectedCharacter);
        std::size_t gap = text.find("' '");
        text[gap + 1] = c;
        return text;
    };
    // Each report carries its own character.  After "defined" the cursor
    // stays on the blank, so the name and the ')' are missing there too.
    Result r = assemble(" FDB (1\n FDB defined X)\n LDA [$10\n FDB ((2)\n");
    EXPECT_EQ(r.errorLines(), errorLine("test.asm", 1, expected(')')) + errorLine("test.asm", 2, expected('(')) +
                                  errorLine("test.asm", 2, Message::BadLabelName) +
                                  errorLine("test.asm", 2, expected(')')) + errorLine("test.asm", 3, expected(']')) +
                                  errorLine("test.asm", 4, expected(')')));
    // The cursor stays on the line feed: nothing else is reported, and the values stand.
    EXPECT_EQ(hex(r.file("test.o")), "00 01 00 00 A6 9F 00 10 00 02");
}

} // namespace
} // namespace as6x09::test
