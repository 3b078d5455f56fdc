#include "core/BitStream.h"

#include <gtest/gtest.h>

#include <vector>

TEST(BitStreamTest, FirstBitIsTheMostSignificant)
{
    BitStream stream;
    EXPECT_EQ(stream.WriteBit(true), 1u);
    EXPECT_EQ(stream.WriteBit(false), 2u);
    EXPECT_EQ(stream.WriteBit(true), 3u);
    EXPECT_EQ(stream.GetData(), std::vector<uint8_t>{0xA0});
    EXPECT_EQ(stream.GetLength(), 3u);

    // A false bit into a fresh byte still appends that byte.
    BitStream zeros;
    for (int i = 0; i < 9; ++i)
        zeros.WriteBit(false);
    EXPECT_EQ(zeros.GetData(), (std::vector<uint8_t>{0x00, 0x00}));
    EXPECT_EQ(zeros.GetLength(), 9u);
}

TEST(BitStreamTest, ValuesRoundTripAcrossBytes)
{
    BitStream writer;
    writer.WriteBits(4, 0x5);
    writer.WriteBits(7, 0x51);
    writer.WriteBits(32, 0xDEADBEEF);
    writer.WriteBits(1, 1);
    EXPECT_EQ(writer.GetLength(), 44u);
    EXPECT_EQ(writer.GetData()[0], 0x5A);   // 0101 then 1010 of 1010001

    BitStream reader;
    reader.SetData(writer.GetData().data(), writer.GetLength());
    EXPECT_EQ(reader.GetLength(), 44u);
    EXPECT_EQ(reader.GetData().size(), 6u);
    EXPECT_EQ(reader.ReadBits(4), 0x5u);
    EXPECT_EQ(reader.ReadBits(7), 0x51u);
    EXPECT_EQ(reader.ReadBits(32), 0xDEADBEEFu);
    EXPECT_TRUE(reader.ReadBit());

    // Bits above the 32 a value holds are written as zeros.
    BitStream wide;
    wide.WriteBits(34, 0xFFFFFFFF);
    EXPECT_EQ(wide.GetLength(), 34u);
    BitStream wideReader;
    wideReader.SetData(wide.GetData().data(), wide.GetLength());
    EXPECT_EQ(wideReader.ReadBits(2), 0u);
    EXPECT_EQ(wideReader.ReadBits(32), 0xFFFFFFFFu);
}

// New data replaces the old whole: the read position starts again and
// missing data reads as zeros.
TEST(BitStreamTest, SetDataStartsAgain)
{
    BitStream stream;
    stream.WriteBits(5, 0x1F);
    const uint8_t data[] = {0xA5};
    stream.SetData(data, 8);
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_EQ(stream.ReadBits(8), 0xA5u);

    stream.SetData(nullptr, 12);
    EXPECT_EQ(stream.GetLength(), 12u);
    EXPECT_EQ(stream.GetData(), (std::vector<uint8_t>{0x00, 0x00}));
    EXPECT_EQ(stream.ReadBits(12), 0u);
}

TEST(BitStreamTest, ReadingPastTheBufferGivesZeros)
{
    const uint8_t data[] = {0xFF};
    BitStream stream;
    stream.SetData(data, 3);
    EXPECT_EQ(stream.ReadBits(8), 0xFFu);   // the rest of the stored byte
    EXPECT_EQ(stream.ReadBits(16), 0u);     // beyond it
    EXPECT_EQ(stream.GetPosition(), 24u);

    // Writing after reading past the end fills the gap with zero bytes.
    stream.WriteBit(true);
    EXPECT_EQ(stream.GetData(), (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0x80}));
    EXPECT_EQ(stream.GetLength(), 25u);

    stream.Clear();
    EXPECT_EQ(stream.GetLength(), 0u);
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_FALSE(stream.ReadBit());
}

TEST(BitStreamTest, WritingOverStoredBitsReplacesThem)
{
    const uint8_t data[] = {0xFF};
    BitStream stream;
    stream.SetData(data, 8);
    stream.WriteBits(3, 0x2);   // 010 over 111
    EXPECT_EQ(stream.GetData(), std::vector<uint8_t>{0x5F});
    EXPECT_EQ(stream.GetLength(), 8u);
}
