// Register operands: TFR, EXG and the inter-register instructions, TFM, and
// the push and pull register lists, with W through PSHSW/PULSW and friends.
#include "support/encoding_cases.hpp"

namespace as6x09::test {
namespace {

TEST(Registers, TransferCodeOfEveryRegister)
{
    const Case cases[] = {
        {" TFR D,D\n", "1F 00"},
        {" TFR X,X\n", "1F 11"},
        {" TFR Y,Y\n", "1F 22"},
        {" TFR U,U\n", "1F 33"},
        {" TFR S,S\n", "1F 44"},
        {" TFR PC,PC\n", "1F 55"},
        {" TFR W,W\n", "1F 66"},
        {" TFR V,V\n", "1F 77"},
        {" TFR A,A\n", "1F 88"},
        {" TFR B,B\n", "1F 99"},
        {" TFR CC,CC\n", "1F AA"},
        {" TFR DP,DP\n", "1F BB"},
        {" TFR N,N\n", "1F CC"},
        {" TFR E,E\n", "1F EE"},
        {" TFR F,F\n", "1F FF"},
        // The first register is the high nibble.
        {" TFR X,Y\n", "1F 12"},
        {" TFR Y,X\n", "1F 21"},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Registers, RegisterPairs)
{
    const Case cases[] = {
        {" EXG A,B\n", "1E 89"},
        {" TFR A,DP\n", "1F 8B"},
        {" TFR D,PC\n", "1F 05"},
        {" TFR W,D\n", "1F 60"},
        {" ADDR D,X\n", "10 30 01"},
        {" CMPR E,F\n", "10 37 EF"},
        {" tfr x,y\n", "1F 12"},
        // Sizes: codes 0-7 are 16-bit, 8-15 8-bit; N fits either.
        {" TFR A,X\n", "1F 81", {Message::RegisterSizeMismatch}},
        {" TFR E,D\n", "1F E0", {Message::RegisterSizeMismatch}},
        {" EXG DP,U\n", "1E B3", {Message::RegisterSizeMismatch}},
        {" TFR N,X\n", "1F C1"},
        {" TFR X,N\n", "1F 1C"},
        {" TFR CC,N\n", "1F AC"},
        // A refused register: reported by the reader and for the missing
        // code; the opcode is out already, the postbyte is not.
        {" TFR PCR,X\n", "1F", {Message::BadRegister, Message::BadRegister, Message::ExtraCharacters}},
        {" TFR X,PCR\n", "1F", {Message::BadRegister, Message::BadRegister}},
        {" ADDR X,Q\n", "10 30", {Message::BadRegister, Message::BadRegister}},
        {" TFR X, Y\n", "1F", {Message::BadRegister, Message::BadRegister}},
        // A register name read at the line end: the reader steps over the
        // line feed, so the end-of-statement check reports as well.
        {" TFR X\n", "1F", {missing(','), Message::BadRegister, Message::BadRegister, Message::ExtraCharacters}},
        {" TFR\n", "1F", {Message::BadRegister, Message::BadRegister, Message::ExtraCharacters}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Registers, RegisterPairsIn6809Mode)
{
    const Case cases[] = {
        {" EXG A,B\n", "1E 89"},
        {" TFR W,D\n", "1F 60", {Message::Only6309Register}},
        {" TFR V,X\n", "1F 71", {Message::Only6309Register}},
        {" TFR N,X\n", "1F C1", {Message::Only6309Register}},
        {" TFR E,F\n", "1F EF", {Message::Only6309Register, Message::Only6309Register}},
    };
    for (const Case& c : cases)
        expectCase(c, {"-8"});
}

TEST(Registers, BlockTransfer)
{
    const Case cases[] = {
        {" TFM X+,Y+\n", "11 38 12"},
        {" TFM U-,S-\n", "11 39 34"},
        {" TFM X+,D\n", "11 3A 10"},
        {" TFM D,Y+\n", "11 3B 02"},
        {" tfm s+,u+\n", "11 38 43"},
        // A missing comma is reported; the rest is read all the same.
        {" TFM X+Y+\n", "11 38 12", {missing(',')}},
        // Bad combinations: three zero bytes, no opcode.
        {" TFM X-,Y+\n", "00 00 00", {Message::BadTfm}},
        {" TFM X,Y\n", "00 00 00", {Message::BadTfm}},
        {" TFM X+,Y-\n", "00 00 00", {Message::BadTfm}},
        {" TFM X-,Y\n", "00 00 00", {Message::BadTfm}},
        {" TFM W+,X+\n",
         "00 00 00",
         {Message::BadRegister, Message::BadRegister, Message::BadTfm, Message::ExtraCharacters}},
        {" TFM X+,A+\n",
         "00 00 00",
         {Message::BadRegister, Message::BadRegister, Message::BadTfm, Message::ExtraCharacters}},
        // The layout does not depend on the error.
        {" TFM X,Y\n NOP\n", "00 00 00 12", {Message::BadTfm}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Registers, StackLists)
{
    const Case cases[] = {
        {" PSHS A,B,X\n", "34 16"},
        {" PULS PC,U,Y,X,DP,B,A,CC\n", "35 FF"},
        {" PULU CC,A,B,DP,X,Y,S,PC\n", "37 FF"},
        {" PSHU S\n", "36 40"},
        {" PSHS U\n", "34 40"},
        {" PSHS D\n", "34 06"},
        {" pshs a,b\n", "34 06"},
        // The own stack pointer is reported and still takes bit 6.
        {" PSHS S\n", "34 40", {Message::SStackListsS}},
        {" PULS S\n", "35 40", {Message::SStackListsS}},
        {" PSHU U\n", "36 40", {Message::UStackListsU}},
        {" PULU U\n", "37 40", {Message::UStackListsU}},
        {" PSHS U,S\n", "34 40", {Message::SStackListsS, Message::RegisterTwice}},
        // A register named twice, also through D.
        {" PSHS A,D\n", "34 06", {Message::RegisterTwice}},
        {" PSHS D,B\n", "34 06", {Message::RegisterTwice}},
        {" PSHS X,X\n", "34 10", {Message::RegisterTwice}},
        // Names outside the list add no bit.
        {" PSHS A, B\n", "34 02", {Message::BadRegister}},
        {" PSHS A,E\n", "34 02", {Message::BadRegister}},
        {" PSHS A,PCR\n", "34 02", {Message::BadRegister}},
        {" PSHS\n", "34 00", {Message::BadRegister, Message::ExtraCharacters}},
        // W: pushed after the others, pulled before them.
        {" PSHS W\n", "10 38"},
        {" PULS W\n", "10 39"},
        {" PSHU W\n", "10 3A"},
        {" PULU W\n", "10 3B"},
        {" PSHS A,W\n", "34 02 10 38"},
        {" PULS A,W\n", "10 39 35 02"},
        {" PSHU X,W\n", "36 10 10 3A"},
        {" PULU W,X\n", "10 3B 37 10"},
        {" PSHS W,W\n", "10 38", {Message::RegisterTwice}},
        {" PULU W,U\n", "10 3B 37 40", {Message::UStackListsU}},
    };
    for (const Case& c : cases)
        expectCase(c);
}

TEST(Registers, StackListsIn6809Mode)
{
    expectCase({" PSHS W\n", "10 38", {Message::Only6309Register}}, {"-8"});
    expectCase({" PSHS A,B\n", "34 06"}, {"-8"});
}

TEST(Registers, ListingColumns)
{
    Result r = assemble(" PSHS A,X\n PSHS A,W\n PULS A,W\n TFM X,Y\n", {"-l"});
    std::vector<std::string> lines = listingLines(r.out);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], listingLine("1", "0000", {{10, "34"}, {15, "12"}}, " PSHS A,X"));
    // With W the bytes go through the data field.
    EXPECT_EQ(lines[1], listingLine("2", "0002", {{10, "34"}, {13, "02"}, {16, "1038"}}, " PSHS A,W"));
    EXPECT_EQ(lines[2], listingLine("3", "0006", {{10, "1039"}, {15, "35"}, {18, "02"}}, " PULS A,W"));
    EXPECT_EQ(lines[3], "*** " + sjis(Message::BadTfm) + "\r\n");
    EXPECT_EQ(lines[4], listingLine("4", "000A", {{10, "0000"}, {15, "00"}}, " TFM X,Y"));
}

} // namespace
} // namespace as6x09::test
