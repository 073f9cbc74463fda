// The instruction families with one memory or immediate operand: which forms
// each accepts, LDQ's 32-bit immediate, the AIM family's immediate byte
// between opcode and memory operand, and the bit-transfer instructions.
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
        {" LDMD #1\n", "11 3D 01"},
        {" LDMD #$FF\n", "11 3D FF"},
        {" LDMD #256\n", "11 3D 00", {Message::ByteOutOfRange}},
        {" LDMD 1\n", "", {Message::BadAddressingMode}},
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

// BAND ... STBT r,sbit,dbit,addr: prefix 11, the opcode, the postbyte
// (register CC 0, A 1, B 2 in bits 7-6, sbit in 5-3, dbit in 2-0) and a
// direct-page address.  Every statement has its four bytes, whatever the errors.
TEST(Families, BitTransfer)
{
    const Case cases[] = {
        {" BAND A,1,2,$40\n", "11 30 4A 40"},
        {" STBT B,6,3,$47\n", "11 37 B3 47"},
        {" BOR CC,0,7,$FF\n", "11 32 07 FF"},
        {" ldbt b,7,7,<$40\n", "11 36 BF 40"},
        {"BIT EQU 3\n BIOR A,BIT,BIT+1,$20\n", "11 33 5C 20"},
        {" SETDP $12\n BEOR A,1,1,$1234\n", "11 34 49 34"},
        // '<' puts any address in the direct page, cut to its low byte.
        {" BIEOR A,0,0,<$1234\n", "11 35 40 34"},
        // Labels further down: the address is tested with the label's value.
        {" BAND A,1,2,FLAGS\nFLAGS EQU $40\n", "11 30 4A 40"},
        {" BAND A,N,N,$40\nN EQU 7\n", "11 30 7F 40"},
        {" BAND A,1,2,FAR\nFAR EQU $1234\n", "11 30 4A 34", {Message::BadAddressingMode}},
        // Only CC, A and B: another register leaves the field 0.
        {" BAND D,1,2,$40\n", "11 30 0A 40", {Message::BadRegister}},
        {" BAND E,1,2,$40\n", "11 30 0A 40", {Message::BadRegister}},
        {" BAND X,1,2,$40\n", "11 30 0A 40", {Message::BadRegister}},
        // Bits 0 to 7: outside them the low three bits are used.
        {" BAND A,8,2,$40\n", "11 30 42 40", {Message::ByteOutOfRange}},
        {" BAND A,1,-1,$40\n", "11 30 4F 40", {Message::ByteOutOfRange}},
        // The address must lie in the direct page; '>' asks for a form there is not.
        {" BAND A,1,2,$1234\n", "11 30 4A 34", {Message::BadAddressingMode}},
        {" BAND A,1,2,$100\n", "11 30 4A 00", {Message::BadAddressingMode}},
        {" BAND A,1,2,>$40\n", "11 30 4A 40", {Message::BadAddressingMode}},
        {" SETDP $12\n BAND A,1,2,$40\n", "11 30 4A 40", {{Message::BadAddressingMode, 2}}},
        {" BAND A,1,2,NOWHERE\n", "11 30 4A 00", {undefinedLabel("NOWHERE")}},
        // No indexed form: the ',' cannot start an expression.
        {" BAND A,1,2,,X\n", "11 30 4A 00", {Message::BadCharacterInExpression, Message::ExtraCharacters}},
        // After a missing comma the rest is not read.
        {" BAND A\n", "11 30 40 00", {missing(',')}},
        {" BAND A,1,2\n", "11 30 4A 00", {missing(',')}},
        // The register reader steps over the line end, as it does for TFR.
        {" BAND\n", "11 30 00 00", {Message::BadRegister, missing(','), Message::ExtraCharacters}},
        // The errors leave the size alone: L follows the four bytes.
        {" BAND Q,9,9,$1234\nL FDB L\n",
         "11 30 09 34 00 04",
         {Message::BadRegister, Message::ByteOutOfRange, Message::ByteOutOfRange, Message::BadAddressingMode}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Families, BitTransferIn6809Mode)
{
    const Case cases[] = {
        {" BAND A,1,2,$40\n", "11 30 4A 40", {Message::Only6309Instruction}},
        {" LDMD #1\n", "11 3D 01", {Message::Only6309Instruction}},
        // A 6309 register is reported where it is read, and then refused.
        {" STBT E,1,2,$40\n",
         "11 37 0A 40",
         {Message::Only6309Instruction, Message::Only6309Register, Message::BadRegister}},
    };
    for (const Case& c : cases)
        expectCase(c, {"-8"});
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

    // The bit-transfer instructions: prefix, opcode, postbyte, address.
    Result bits = assemble(" BAND A,1,2,$40\n STBT B,6,3,<$47\n", {"-l"});
    std::vector<std::string> bitLines = listingLines(bits.out);
    ASSERT_GE(bitLines.size(), 2u);
    EXPECT_EQ(bitLines[0],
              listingLine("1", "0000", {{10, "11"}, {12, "30"}, {15, "4A"}, {18, "40"}}, " BAND A,1,2,$40"));
    EXPECT_EQ(bitLines[1],
              listingLine("2", "0004", {{10, "11"}, {12, "37"}, {15, "B3"}, {18, "47"}}, " STBT B,6,3,<$47"));
}

} // namespace
} // namespace as6x09::test
