// Operand addressing modes: immediate, the indexed forms and their postbytes,
// constant and PC-relative offsets with their size choices, extended
// indirect, direct page and SETDP, register names, and the error reports
// together with what is still emitted after them.
#include "support/encoding_cases.hpp"

namespace as6x09::test {
namespace {

TEST(Operands, Immediate)
{
    const Case cases[] = {
        {" LDA #$80\n", "86 80"},
        {" LDA #-1\n", "86 FF"},
        {" LDA #255\n", "86 FF"},
        {" LDA #-128\n", "86 80"},
        {" LDA #256\n", "86 00", {Message::ByteOutOfRange}},
        {" LDA #-129\n", "86 7F", {Message::ByteOutOfRange}},
        {" LDD #-1\n", "CC FF FF"},
        {" LDX #$1234\n", "8E 12 34"},
        {" LDX #FWD\nFWD EQU $1234\n", "8E 12 34"},
        // The immediate form ends the operand: what follows is the statement's.
        {" LDA #1,X\n", "86 01", {Message::ExtraCharacters}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Operands, IndexedWithoutOffset)
{
    const Case cases[] = {
        {" LDA ,X\n", "A6 84"},
        {" LDA ,Y\n", "A6 A4"},
        {" LDA ,U\n", "A6 C4"},
        {" LDA ,S\n", "A6 E4"},
        {" LDA ,X+\n", "A6 80"},
        {" LDA ,Y+\n", "A6 A0"},
        {" LDA ,U+\n", "A6 C0"},
        {" LDA ,S+\n", "A6 E0"},
        {" LDA ,X++\n", "A6 81"},
        {" LDA ,Y++\n", "A6 A1"},
        {" LDA ,U++\n", "A6 C1"},
        {" LDA ,S++\n", "A6 E1"},
        {" LDA ,-X\n", "A6 82"},
        {" LDA ,-Y\n", "A6 A2"},
        {" LDA ,-U\n", "A6 C2"},
        {" LDA ,-S\n", "A6 E2"},
        {" LDA ,--X\n", "A6 83"},
        {" LDA ,--Y\n", "A6 A3"},
        {" LDA ,--U\n", "A6 C3"},
        {" LDA ,--S\n", "A6 E3"},
        {" LDA [,X]\n", "A6 94"},
        {" LDA [,Y]\n", "A6 B4"},
        {" LDA [,U]\n", "A6 D4"},
        {" LDA [,S]\n", "A6 F4"},
        {" LDA [,X++]\n", "A6 91"},
        {" LDA [,Y++]\n", "A6 B1"},
        {" LDA [,U++]\n", "A6 D1"},
        {" LDA [,S++]\n", "A6 F1"},
        {" LDA [,--X]\n", "A6 93"},
        {" LDA [,--Y]\n", "A6 B3"},
        {" LDA [,--U]\n", "A6 D3"},
        {" LDA [,--S]\n", "A6 F3"},
        // W has a fixed postbyte per form.
        {" LDA ,W\n", "A6 8F"},
        {" LDA ,W++\n", "A6 CF"},
        {" LDA ,--W\n", "A6 EF"},
        {" LDA [,W]\n", "A6 90"},
        {" LDA [,W++]\n", "A6 D0"},
        {" LDA [,--W]\n", "A6 F0"},
        // Letters in either case.
        {" lda ,y\n", "A6 A4"},
        {" LDA ,s++\n", "A6 E1"},
        {" LDA [,w]\n", "A6 90"},
        // Refused forms: the opcode is out, the postbyte is not.
        {" LDA ,W+\n", "A6", {Message::WPostIncrement}},
        {" LDA [,X+]\n", "A6", {Message::IndirectPostIncrement}},
        {" LDA [,W+]\n", "A6", {Message::IndirectPostIncrement}},
        // [,-R] leaves the register unread: the ']' is then missing and the X is left over.
        {" LDA [,-X]\n", "A6", {Message::IndirectPreDecrement, missing(']'), Message::ExtraCharacters}},
        // A register outside the set: reported, postbyte without register bits.
        {" LDA ,-W\n", "A6 82", {Message::BadRegister}},
        {" LDA ,Q\n", "A6 84", {Message::BadRegister}},
        {" LDA ,PC\n", "A6 84", {Message::BadRegister}},
        {" LDA [,Y++\n", "A6 B1", {missing(']')}},
        {" LDA ,X]\n", "A6 84", {Message::ExtraCharacters}},
        // A blank after the comma makes the register unreadable.
        {" LDA , X\n", "A6 84", {Message::BadRegister}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Operands, AccumulatorOffsets)
{
    const Case cases[] = {
        {" LDA A,X\n", "A6 86"},
        {" LDA B,X\n", "A6 85"},
        {" LDA D,X\n", "A6 8B"},
        {" LDA E,X\n", "A6 87"},
        {" LDA F,X\n", "A6 8A"},
        {" LDA W,X\n", "A6 8E"},
        {" LDA A,Y\n", "A6 A6"},
        {" LDA B,U\n", "A6 C5"},
        {" LDA D,S\n", "A6 EB"},
        {" LDA W,Y\n", "A6 AE"},
        {" LDA f,u\n", "A6 CA"},
        {" LDA [A,X]\n", "A6 96"},
        {" LDA [D,Y]\n", "A6 BB"},
        {" LDA [W,U]\n", "A6 DE"},
        {" LDA [F,S]\n", "A6 FA"},
        // Only X, Y, U and S may follow an accumulator.
        {" LDA A,W\n", "A6 86", {Message::BadRegister}},
        {" LDA B,PCR\n", "A6 85", {Message::BadRegister}},
        // Without the comma nothing is emitted.
        {" LDA A\n", "", {missing(',')}},
        {" LDA [D]\n", "", {missing(',')}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Operands, ConstantOffsets)
{
    const Case cases[] = {
        {" LDA 0,X\n", "A6 84"},
        {" LDA 15,X\n", "A6 0F"},
        {" LDA -16,Y\n", "A6 30"},
        {" LDA 1,S\n", "A6 61"},
        {" LDA -1,U\n", "A6 5F"},
        {" LDA 16,X\n", "A6 88 10"},
        {" LDA -17,X\n", "A6 88 EF"},
        {" LDA 127,Y\n", "A6 A8 7F"},
        {" LDA -128,X\n", "A6 88 80"},
        {" LDA 128,X\n", "A6 89 00 80"},
        {" LDA -129,X\n", "A6 89 FF 7F"},
        {" LDA 200,U\n", "A6 C9 00 C8"},
        // No 5-bit form inside brackets.
        {" LDA [0,X]\n", "A6 94"},
        {" LDA [5,X]\n", "A6 98 05"},
        {" LDA [-16,X]\n", "A6 98 F0"},
        {" LDA [200,S]\n", "A6 F9 00 C8"},
        // W: no offset, or 16 bits.
        {" LDA 0,W\n", "A6 8F"},
        {" LDA 5,W\n", "A6 AF 00 05"},
        {" LDA -1,W\n", "A6 AF FF FF"},
        {" LDA [0,W]\n", "A6 90"},
        {" LDA [5,W]\n", "A6 B0 00 05"},
        // A label defined earlier gives the shortest form.
        {"BK EQU 5\n LDA BK,X\n", "A6 05"},
        {"BK EQU 0\n LDA BK,X\n", "A6 84"},
        // A forward reference takes 16 bits, even for 0, unless '<' is given.
        {" LDA FWD,X\nFWD EQU 0\n", "A6 89 00 00"},
        {" LDA FWD,X\nFWD EQU 5\n", "A6 89 00 05"},
        {" LDA <FWD,X\nFWD EQU 5\n", "A6 88 05"},
        {" LDA FWD,W\nFWD EQU 0\n", "A6 AF 00 00"},
        {" LDA NOWHERE,X\n", "A6 89 00 00", {undefinedLabel("NOWHERE")}},
        // A blank before the comma ends the operand: direct 5, the rest is comment.
        {" LDA 5 ,X\n", "96 05"},
        {" LDA 5, X\n", "A6", {Message::BadRegister}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

// '<' asks for the 8-bit offset and '>' for the 16-bit one, also where the
// 0- or 5-bit form would hold the value, so that the instruction has the
// length the program counts on.
TEST(Operands, ForcedOffsetSizes)
{
    const Case cases[] = {
        {" LDA <0,X\n", "A6 88 00"},
        {" LDA <5,X\n", "A6 88 05"},
        {" LDA <13,U\n", "A6 C8 0D"},
        {" LDA <-16,S\n", "A6 E8 F0"},
        {" LDA <0,Y\n", "A6 A8 00"},
        {" LDA <100,Y\n", "A6 A8 64"},
        {" LDA <300,X\n", "A6 88 2C"}, // cut to its low byte, unchecked
        {" LDA >0,X\n", "A6 89 00 00"},
        {" LDA >5,X\n", "A6 89 00 05"},
        {" LDD >0,Y\n", "EC A9 00 00"},
        {" JSR >4,U\n", "AD C9 00 04"},
        {" LDA >-1,S\n", "A6 E9 FF FF"},
        {" LDA >100,Y\n", "A6 A9 00 64"},
        {" LDA >16,X\n", "A6 89 00 10"},
        // Inside brackets (where no 5-bit form exists).
        {" LDA [<0,X]\n", "A6 98 00"},
        {" LDA [<5,X]\n", "A6 98 05"},
        {" LDA [>0,Y]\n", "A6 B9 00 00"},
        {" LDA [>5,X]\n", "A6 99 00 05"},
        // Labels defined earlier and further down.
        {"BK EQU 0\n LDA <BK,X\n", "A6 88 00"},
        {"BK EQU 5\n LDA >BK,U\n", "A6 C9 00 05"},
        {" LDA <FWD,X\nFWD EQU 0\n", "A6 88 00"},
        {" LDA >FWD,X\nFWD EQU 0\n", "A6 89 00 00"},
        // The other families that take an indexed operand.
        {" LEAX >0,X\n", "30 89 00 00"},
        {" LEAS <-1,S\n", "32 E8 FF"},
        {" AIM #1,<0,X\n", "62 01 88 00"},
        {" LDY >2,S\n", "10 AE E9 00 02"},
        // W has no 8-bit form: '<' leaves the choice as it is without it.
        {" LDA >0,W\n", "A6 AF 00 00"},
        {" LDA [>0,W]\n", "A6 B0 00 00"},
        {" LDA <0,W\n", "A6 8F"},
        {" LDA <5,W\n", "A6 AF 00 05"},
        // PC and PCR obey them as before.
        {" LDA >5,PC\n", "A6 8D 00 05"},
        {" LDA <300,PC\n", "A6 8C 2C"},
        {" LDA >5,PCR\n", "A6 8D 00 01"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Operands, ProgramCounterRelative)
{
    const Case cases[] = {
        // PCR: the offset counts from the end of the instruction in its 8-bit form.
        {"L RZB 10\n LDA L,PCR\n", "00 00 00 00 00 00 00 00 00 00 A6 8C F3"},
        {"L RZB 10\n LDY L,PCR\n", "00 00 00 00 00 00 00 00 00 00 10 AE 8C F2"},
        {"L RZB 10\n LDE L,PCR\n", "00 00 00 00 00 00 00 00 00 00 11 A6 8C F2"},
        {"L RZB 10\n AIM #1,L,PCR\n", "00 00 00 00 00 00 00 00 00 00 62 01 8C F2"},
        {"L RZB 10\n LDA [L,PCR]\n", "00 00 00 00 00 00 00 00 00 00 A6 9C F3"},
        {" LDA $82,PCR\n", "A6 8C 7F"},
        {" lda 5,pcr\n", "A6 8C 02"},
        // The 16-bit form is one byte longer, its offset one less.
        {" LDA $83,PCR\n", "A6 8D 00 7F"},
        {" LDA T,PCR\nT NOP\n", "A6 8D 00 00 12"},
        {"L RZB 10\n LDA >L,PCR\n", "00 00 00 00 00 00 00 00 00 00 A6 8D FF F2"},
        {" LDY $1234,PCR\n", "10 AE 8D 12 2F"},
        {" AIM #1,$1234,PCR\n", "62 01 8D 12 2F"},
        // '<' keeps the 8-bit form whatever the distance.
        {" LDA <$1234,PCR\n", "A6 8C 31"},
        // PC: the value itself is the offset.
        {" LDA 5,PC\n", "A6 8C 05"},
        {" LDA -128,PC\n", "A6 8C 80"},
        {" LDA 300,PC\n", "A6 8D 01 2C"},
        {" LDA [5,PC]\n", "A6 9C 05"},
        {" LDA FWD,PC\nFWD EQU 5\n", "A6 8D 00 05"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Operands, ProgramCounterRelativeAtTheLimit)
{
    // The target 128 and 129 bytes before the end of a 3-byte LDA.
    std::string pad125 = " RZB 125\n", pad126 = " RZB 126\n";
    Case near{"L" + pad125 + " LDA L,PCR\n", hex(std::string(125, '\0')) + " A6 8C 80"};
    Case far{"L" + pad126 + " LDA L,PCR\n", hex(std::string(126, '\0')) + " A6 8D FF 7E"};
    expectCase(near);
    expectCase(far);
}

TEST(Operands, ExtendedIndirect)
{
    const Case cases[] = {
        {" LDA [$1234]\n", "A6 9F 12 34"},
        {" LDA [<$12]\n", "A6 9F 00 12"},
        {" LDX [FWD]\nFWD EQU 2\n", "AE 9F 00 02"},
        {" LEAX [$1234]\n", "30 9F 12 34"},
        {" LDA [$1234\n", "A6 9F 12 34", {missing(']')}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Operands, DirectPage)
{
    const Case cases[] = {
        {" LDA $0040\n", "96 40"},
        {" LDA $FF\n", "96 FF"},
        {" LDA $100\n", "B6 01 00"},
        {" LDA $1234\n", "B6 12 34"},
        {" SETDP $12\n LDA $1234\n LDA $0040\n LDA $12FF\n LDA $1300\n", "96 34 B6 00 40 96 FF B6 13 00"},
        // Only the low 8 bits of the page take part.
        {" SETDP $112\n LDA $1234\n LDA $11234\n", "96 34 96 34"},
        {" SETDP $FF\n LDA $FF10\n LDA $0010\n", "96 10 B6 00 10"},
        // '<' and '>' override the choice; '<' truncates without a check.
        {" LDA >$40\n", "B6 00 40"},
        {" LDA <$1234\n", "96 34"},
        {" SETDP $12\n LDA <$0040\n", "96 40"},
        // A forward reference is extended in every pass unless '<' is given.
        {" LDA FWD\nFWD EQU $40\n", "B6 00 40"},
        {" LDA <FWD\nFWD EQU $40\n", "96 40"},
        // SETDP acts on the statements after it, in every pass from page 0.
        {" LDA $1234\n SETDP $12\n LDA $1234\n", "B6 12 34 96 34"},
        // A forward-referenced page is reported and used all the same.
        {" SETDP PAGE\n LDA $1234\nPAGE EQU $12\n", "96 34", {Message::ValueNotConstant}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Operands, SetdpListsItsLowByteAndNoAddress)
{
    Result r = assemble(" NOP\n SETDP $112\n", {"-l"});
    std::vector<std::string> lines = listingLines(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], listingLine("1", "0000", {{10, "12"}}, " NOP"));
    EXPECT_EQ(lines[1], listingLine("2", "", {{15, "12"}}, " SETDP $112"));
    EXPECT_EQ(hex(r.file("test.o")), "12");
}

TEST(Operands, RegisterNames)
{
    const Case cases[] = {
        // Names that are no accumulator are read as expressions.
        {"AB EQU $20\n LDA AB\n", "96 20"},
        {"ABC EQU $21\n LDA ABC\n", "96 21"},
        {"DP EQU $30\n LDA DP\n", "96 30"},
        {"PCR EQU $31\n LDA PCR\n", "96 31"},
        // A label spelt like an accumulator cannot start an operand.
        {"B EQU 5\n LDA B\n", "", {{missing(','), 2}}},
        {"B EQU 5\n LDA B,X\n", "A6 85"},
        // A longer name is no register, and is skipped whole.
        {" LDA 5,PCRX\n", "A6", {Message::BadRegister}},
        {" LDA 5,XY\n", "A6", {Message::BadRegister}},
        {" LDA 5,Q\n", "A6", {Message::BadRegister}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Operands, ErrorsKeepWhatWasEmitted)
{
    const Case cases[] = {
        {" LEAX $1234\n", "", {Message::BadAddressingMode}},
        {" ANDCC $12\n", "", {Message::BadAddressingMode}},
        // The ']' is checked also after an error.
        {" ANDCC [$12\n", "", {Message::BadAddressingMode, missing(']')}},
        {" ANDCC [$12]\n", "", {Message::BadAddressingMode}},
        // '#' where no immediate form exists reaches the evaluator; the
        // operand is then an unknown address.
        {" STA #1\n",
         "B7 00 00",
         {Message::BadCharacterInExpression, Message::ExtraCharacters, Message::ExtraCharacters}},
        // Bytes before the error stay; so do the bytes of later statements.
        {" LDA ,W+\n NOP\n", "A6 12", {Message::WPostIncrement}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Operands, RegistersOf6309In6809Mode)
{
    const Case cases[] = {
        {" LDA ,W\n", "A6 8F", {Message::Only6309Register}},
        {" LDA E,X\n", "A6 87", {Message::Only6309Register}},
        {" LDA F,X\n", "A6 8A", {Message::Only6309Register}},
        {" LDA 5,W\n", "A6 AF 00 05", {Message::Only6309Register}},
        // Reported where read, also when the register is then refused ...
        {" LDA ,V\n", "A6 84", {Message::Only6309Register, Message::BadRegister}},
        // ... or when the accumulator probe then backs off from it.
        {"N EQU $10\n LDA N\n", "96 10", {{Message::Only6309Register, 2}}},
        {" LDA ,X\n LDA A,Y\n", "A6 84 A6 A6"},
    };
    for (const Case& c : cases)
        expectCase(c, {"-8"});
}

TEST(Operands, SizesAgreeInEveryPass)
{
    // Forward and backward references mixed: every pass must lay the code
    // out alike, so LAST read at the top (forward) equals LAST read at the end.
    const char* source = "TOP FDB LAST\n" // 0
                         "BACK EQU $40\n"
                         " LDA BACK\n"          // 2: direct
                         " LDA FWD\n"           // 4: extended, forward
                         " LDA BACK,X\n"        // 7: 8-bit offset
                         " LDA FWD,X\n"         // 10: 16-bit offset, forward
                         " LDA ZERO,X\n"        // 14: 16-bit, forward zero
                         " LDA FIVE,X\n"        // 18: 16-bit, forward five
                         " LDA >BACK\n"         // 22: extended, forced
                         " LDA <FWD\n"          // 25: direct, forced
                         " LDA NEXT,PCR\n"      // 27: 16-bit PC-relative, forward
                         "NEXT LDA TOP,PCR\n"   // 31: 8-bit PC-relative, backward
                         " BRA LAST\n"          // 34
                         " LEAX FWD,Y\n"        // 36
                         "LAST FDB LAST,NEXT\n" // 40
                         "FWD EQU $40\n"
                         "ZERO EQU 0\n"
                         "FIVE EQU 5\n";
    EXPECT_EQ(hex(objectOf(source)), hex(bytes("00 28  96 40  B6 00 40  A6 88 40  A6 89 00 40  A6 89 00 00"
                                               "  A6 89 00 05  B6 00 40  96 40  A6 8D 00 00  A6 8C DE  20 04"
                                               "  30 A9 00 40  00 28 00 1F")));
}

} // namespace
} // namespace as6x09::test
