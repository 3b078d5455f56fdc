/*
 * Pins down the arithmetic and the saved form of PetProperty, a named value held between 0 and
 * 65536. The arithmetic tests walk through tables of cases that cover both ends of the range as
 * well as ordinary values. Plain changes are only clamped, while curved ones are first scaled by a
 * table entry picked from the current value. The saving tests pass properties through a
 * BinaryStream over a byte vector, so they also fix the layout of saved data.
 */
#include "framework/BinaryStream.h"
#include "pet/PetProperty.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Init sets the value to 0, so SetValue has to come after it.
PetProperty Make(int value)
{
    PetProperty property;
    property.Init("Energy");
    property.SetValue(value);
    return property;
}
}

TEST(PetProperty, InitAndResetKeepTheNameAndStartEmpty)
{
    PetProperty property;
    property.Init("Bond");
    EXPECT_STREQ(property.GetName(), "Bond");
    EXPECT_EQ(property.GetValue(), 0);
    EXPECT_EQ(property.GetIncreaseRate(), 256);
    EXPECT_EQ(property.GetDecreaseRate(), 256);
    property.SetValue(40000);
    property.Reset();
    EXPECT_STREQ(property.GetName(), "Bond");
    EXPECT_EQ(property.GetValue(), 0);
    EXPECT_EQ(property.GetEmptiness(), 65536);

    // A property used before, with a loaded reserved word, starts clean again.
    std::vector<uint8_t> saved = {0x10, 0x27, 0x00, 0x00, 0x05, 0x00};
    // The bytes are little-endian: 0x2710 is 10000 in the four-byte value, followed by 5 in the
    // two-byte reserved word. Reset has to clear both parts.
    BinaryStream in(saved.data(), static_cast<int>(saved.size()));
    property.Load(in);
    ASSERT_EQ(property.GetValue(), 10000);
    ASSERT_EQ(property.GetReserved(), 5);
    property.Reset();
    EXPECT_EQ(property.GetValue(), 0);
    EXPECT_EQ(property.GetReserved(), 0);
    property.SetValue(40000);
    property.Init("Health");
    EXPECT_STREQ(property.GetName(), "Health");
    EXPECT_EQ(property.GetValue(), 0);
}

TEST(PetProperty, SetValueClampsAndReturnsTheStoredValue)
{
    const struct
    {
        int in;
        int stored;
    } cases[] = {{-1, 0}, {0, 0}, {123, 123}, {65535, 65535}, {65536, 65536}, {65537, 65536}, {INT32_MAX, 65536}, {INT32_MIN, 0}};
    for (const auto& c : cases)
    {
        // Starting from 500 means an expected 0 must come from SetValue and cannot be the initial
        // value of a new property.
        PetProperty property = Make(500);
        EXPECT_EQ(property.SetValue(c.in), c.stored) << c.in;
        EXPECT_EQ(property.GetValue(), c.stored) << c.in;
        EXPECT_EQ(property.GetEmptiness(), 65536 - c.stored) << c.in;
    }
}

// The value is clamped and then divided by 2048, rounding down. 65535 / 2048 gives 31, so index 32
// is reached only by a full property, and the curve needs 33 entries.
TEST(PetProperty, CurveIndexCoversTheFullRange)
{
    const struct
    {
        int value;
        int index;
    } cases[] = {{-5000, 0}, {0, 0}, {2047, 0}, {2048, 1}, {32768, 16}, {65535, 31}, {65536, 32}, {100000, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(PetProperty::CurveIndex(c.value), c.index) << c.value;
    EXPECT_EQ(PetProperty::ResponseCurve[0], 225);
    EXPECT_EQ(PetProperty::ResponseCurve[6], 229);
    EXPECT_EQ(PetProperty::ResponseCurve[16], 170);
    EXPECT_EQ(PetProperty::ResponseCurve[32], 95);
}

TEST(PetProperty, AddStaysInsideTheRange)
{
    const struct
    {
        int start;
        // Deltas far outside the range must still stop at its ends: INT32_MAX / 512 is 4194303,
        // almost 64 times the full range.
        int delta;
        int result;
    } cases[] = {
        {0, 65536, 65536},   {12345, 65536, 65536}, {65536, 1, 65536},      {100, -101, 0},
        {100, -100, 0},      {100, 5, 105},         {50000, -20000, 30000}, {0, INT32_MAX / 512, 65536},
        {65536, -65536, 0},  {7, INT32_MIN / 512, 0},
    };
    for (const auto& c : cases)
    {
        PetProperty property = Make(c.start);
        EXPECT_EQ(property.Add(c.delta), c.result) << c.start << " + " << c.delta;
    }
}

TEST(PetProperty, CurvedChangesFollowTheResponseCurve)
{
    const struct
    {
        int start;
        int delta;
        bool subtract;
        int result;
    } cases[] = {
        {0, 1000, false, 878},           // 225 * 1000 >> 8
        {32768, 1000, false, 32768 + 664},  // index 16: 170
        {65536, 1000, false, 65536},
        {65536, 1000, true, 65536 - 625},  // (255 - 95) * 1000 >> 8
        {32768, 1000, true, 32768 - 332},  // (255 - 170) * 1000 >> 8
        {0, 1000, true, 0},
        {40000, 1, true, 40000},  // (255 - 154) * 1 >> 8 = 0
        // Shifts of negative products go toward minus infinity: 225 * -1 >> 8 = -1.
        {1000, -1, false, 999},
        {1000, -256, false, 775},  // 225 * -256 >> 8 = -225
        {60000, 100, false, 60038},  // index 29: 98 * 100 >> 8 = 38
        {65535, 100, false, 65536},  // 96 * 100 >> 8 = 37, clamped
    };
    for (const auto& c : cases)
    {
        PetProperty property = Make(c.start);
        // The curve index comes from the value before the change. Taking 1000 from 65536 uses
        // entry 32 (95) and removes 625; entry 31 (96), where the result lies, would remove only
        // 621.
        const int result = c.subtract ? property.SubtractCurved(c.delta) : property.AddCurved(c.delta);
        EXPECT_EQ(result, c.result) << c.start << (c.subtract ? " - " : " + ") << c.delta;
    }
}

// Results round down, not toward zero: 1 mapped onto -400..400 is about -399.99 and gives -400.
// The same holds when the target range falls: 30000 onto 10..1 is about 5.88 and gives 5.
TEST(PetProperty, MapIsLinearForBothOrdersAndTruncates)
{
    const struct
    {
        int value;
        int from;
        int to;
        int result;
    } cases[] = {
        {0, 1, 5, 1},          {16383, 1, 5, 1},       {16384, 1, 5, 2},      {65535, 1, 5, 4},
        {65536, 1, 5, 5},      {0, -400, 400, -400},   {32768, -400, 400, 0}, {65536, -400, 400, 400},
        {1, -400, 400, -400},  {65536, 380, 200, 200}, {0, 380, 200, 380},    {32768, 380, 200, 290},
        {0, 10, 1, 10},        {65536, 10, 1, 1},      {65535, 10, 1, 1},     {30000, 10, 1, 5},
    };
    for (const auto& c : cases)
    {
        const PetProperty property = Make(c.value);
        EXPECT_EQ(property.Map(c.from, c.to), c.result) << c.value << " onto " << c.from << ".." << c.to;
    }
}

TEST(PetProperty, SaveAndLoadAlignedValueThenReservedWord)
{
    // The 0xEE filler makes the zero checks below meaningful, because a byte that Save skipped
    // would not read as 0.
    std::vector<uint8_t> buffer(18, 0xEE);
    BinaryStream out(buffer.data(), static_cast<int>(buffer.size()));
    out.WriteU8(1);  // forces the value onto the next multiple of 4
    Make(65536).Save(out);
    Make(1234).Save(out);
    EXPECT_FALSE(out.HasOverflowed());
    // The flag byte is at 0, the first value at 4 to 7 and its reserved word at 8 and 9. The
    // second value is aligned up from 10 to 12 and its word ends at 17, which fills the buffer
    // exactly.
    EXPECT_EQ(out.GetPosition(), 18);
    EXPECT_EQ(buffer[4], 0x00);
    EXPECT_EQ(buffer[6], 0x01);  // 65536 little-endian
    EXPECT_EQ(buffer[8], 0x00);  // reserved word
    EXPECT_EQ(buffer[9], 0x00);

    BinaryStream in(buffer.data(), static_cast<int>(buffer.size()));
    in.ReadU8();
    PetProperty a = Make(7);
    PetProperty b = Make(7);
    a.Load(in);
    b.Load(in);
    EXPECT_EQ(a.GetValue(), 65536);
    EXPECT_EQ(b.GetValue(), 1234);
    EXPECT_EQ(b.GetReserved(), 0);
}

TEST(PetProperty, LoadOfADamagedValueStaysInRange)
{
    // Read as a signed number these four bytes would be -1 and clamp to 0. The expected 65536
    // requires them to count as a large unsigned value.
    std::vector<uint8_t> buffer = {0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x00};
    BinaryStream in(buffer.data(), static_cast<int>(buffer.size()));
    PetProperty property = Make(10);
    property.Load(in);
    EXPECT_EQ(property.GetValue(), 65536);
    EXPECT_EQ(property.GetReserved(), 5);
}
