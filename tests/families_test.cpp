// The instruction families with one memory or immediate operand: which forms
// each accepts, LDQ's 32-bit immediate, and the AIM family's immediate byte
// between opcode and memory operand.
#include "support/encoding_cases.hpp"

namespace as6x09::test {
namespace {

TEST(Families, RegisterAndMemoryInstructions)
{
    const Case cases[] = {
        {" LDA #$80\n", "86 80"},
        {" LDA #-1\n", "86 FF"},
        {" LDA #256\n", "86 00", {Message::ByteOutOfRange}},
        {" LDD #-1\n", "CC FF FF"},
        {" CMPY #$1234\n", "10 8C 12 34"},
        {" DIVD #3\n", "11 8D 03"},
        {" DIVQ #3\n", "11 8E 00 03"},
        {" NEG ,X\n", "60 84"},
        {" JMP [$FFFE]\n", "6E 9F FF FE"},
        {" CLR $1234\n", "7F 12 34"},
        {" INC 5,X\n", "6C 05"},
        {" TST <$1234\n", "0D 34"},
        {" STQ 200,Y\n", "10 ED A9 00 C8"},
        {" JSR [,S++]\n", "AD F1"},
        // Stores and memory instructions have no immediate form: the '#'
        // reaches the evaluator and the operand becomes an unknown address.
        {" STX #1\n",
         "BF 00 00",
         {Message::BadCharacterInExpression, Message::ExtraCharacters, Message::ExtraCharacters}},
        {" CLR #1\n",
         "7F 00 00",
         {Message::BadCharacterInExpression, Message::ExtraCharacters, Message::ExtraCharacters}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Families, LoadEffectiveAddressIsIndexedOnly)
{
    const Case cases[] = {
        {" LEAX 5,X\n", "30 05"},
        {" LEAS -1,S\n", "32 7F"},
        {" LEAY [,Y]\n", "31 B4"},
        {" LEAU D,U\n", "33 CB"},
        {" LEAX [$1234]\n", "30 9F 12 34"},
        {" LEAX $1234\n", "", {Message::BadAddressingMode}},
        {" LEAX <$12\n", "", {Message::BadAddressingMode}},
        {" LEAU #1\n",
         "",
         {Message::BadCharacterInExpression, Message::ExtraCharacters, Message::BadAddressingMode,
          Message::ExtraCharacters}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Families, ImmediateOnly)
{
    const Case cases[] = {
        {" ANDCC #$FE\n", "1C FE"},
        {" ANDC #$FE\n", "1C FE"},
        {" ORCC #$50\n", "1A 50"},
        {" CWAI #$EF\n", "3C EF"},
        {" BITMD #$80\n", "11 3C 80"},
        {" ANDCC #-129\n", "1C 7F", {Message::ByteOutOfRange}},
        {" ORCC $50\n", "", {Message::BadAddressingMode}},
        // No indexed form either: the ',' cannot start an expression.
        {" ORCC ,X\n", "", {Message::BadCharacterInExpression, Message::BadAddressingMode, Message::ExtraCharacters}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Families, Ldq)
{
    const Case cases[] = {
        {" LDQ #5\n", "CD 00 00 00 05"},
        {" LDQ #-2\n", "CD FF FF FF FE"},
        {" LDQ #$8000\n", "CD FF FF 80 00"},
        {" LDQ #$1234,$5678\n", "CD 12 34 56 78"},
        {" LDQ ,X\n", "10 EC 84"},
        {" LDQ $20\n", "10 DC 20"},
        {" LDQ $1234\n", "10 FC 12 34"},
        {" LDQ [$1234]\n", "10 EC 9F 12 34"},
        // Prefixed: the PC-relative offset counts four bytes.
        {" LDQ 5,PCR\n", "10 EC 8C 01"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Families, ImmediateByteAndMemoryOperand)
{
    const Case cases[] = {
        {" AIM #$F0,$20\n", "02 F0 20"},
        {" OIM #1,5,Y\n", "61 01 25"},
        {" TIM #$80,[$1234]\n", "6B 80 9F 12 34"},
        {" EIM #3,$1234\n", "75 03 12 34"},
        {" BIM #-1,,X+\n", "6B FF 80"},
        {" AIM #$F0,FWD\nFWD EQU $20\n", "72 F0 00 20"},
        {" AIM #256,$20\n", "02 00 20", {Message::ByteOutOfRange}},
        // Without '#' nothing at all is emitted, and the operand is left unread.
        {" AIM $F0,$20\n", "", {missing('#'), Message::ExtraCharacters}},
        // Without the comma the handler goes on: the memory operand is then missing.
        {" AIM #1\n", "72 01 00 00", {missing(','), Message::BadCharacterInExpression}},
        // The immediate byte belongs to its statement only, also after an error.
        {" AIM #1,,X\n LDA ,X\n", "62 01 84 A6 84"},
        {" AIM #1,5,Q\n LDA ,X\n", "62 01 A6 84", {Message::BadRegister}},
        {" AIM $1,$20\n LDA 5,X\n", "A6 05", {missing('#'), Message::ExtraCharacters}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Families, ListingColumns)
{
    Result r = assemble(" LDQ #$1234,$5678\n OIM #1,5,Y\n LDY $1234\n TIM #$80,[$1234]\n", {"-l"});
    std::vector<std::string> lines = listingLines(r.out);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], listingLine("1", "0000", {{10, "CD"}, {15, "1234"}, {19, "5678"}}, " LDQ #$1234,$5678"));
    EXPECT_EQ(lines[1], listingLine("2", "0005", {{10, "61"}, {15, "01"}, {18, "25"}}, " OIM #1,5,Y"));
    EXPECT_EQ(lines[2], listingLine("3", "0008", {{10, "10"}, {12, "BE"}, {15, "1234"}}, " LDY $1234"));
    // The address would reach into the source text: it goes on a line of its own.
    EXPECT_EQ(lines[3], listingLine("4", "000C", {{10, "6B"}, {15, "80"}, {18, "9F"}}, " TIM #$80,[$1234]"));
    EXPECT_EQ(lines[4], "          1234\r\n");
}

} // namespace
} // namespace as6x09::test
