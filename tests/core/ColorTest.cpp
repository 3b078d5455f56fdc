/*
 * Pins down how a colour takes bytes or floats into its float channels, when it counts as having
 * alpha, and how the channels go back to bytes. The alpha flag records that an alpha was given,
 * whatever its value. A last test checks the edges a rectangle derives from its position and size.
 */
#include "core/Color.h"
#include "core/Rect.h"

#include <gtest/gtest.h>

TEST(ColorTest, ConstructorsAndTheAlphaFlag)
{
    const Color none;
    EXPECT_EQ(none.r, 0.0f);
    EXPECT_EQ(none.a, 1.0f);
    EXPECT_FALSE(none.HasAlpha());

    const Color bytes(255, 128, 0);
    EXPECT_EQ(bytes.r, 1.0f);
    EXPECT_FLOAT_EQ(bytes.g, 128.0f / 255.0f);
    EXPECT_EQ(bytes.a, 1.0f);
    EXPECT_FALSE(bytes.HasAlpha());

    // Passing a fourth value sets the flag; the byte 51 becomes 51 / 255 = 0.2.
    EXPECT_TRUE(Color(0, 0, 0, 51).HasAlpha());
    EXPECT_FLOAT_EQ(Color(0, 0, 0, 51).a, 0.2f);
    EXPECT_FALSE(Color(0.1f, 0.2f, 0.3f).HasAlpha());
    EXPECT_TRUE(Color(0.1f, 0.2f, 0.3f, 0.4f).HasAlpha());

    const Color fromBytes(ColorBytes{255, 0, 51, 102});
    EXPECT_TRUE(fromBytes.HasAlpha());
    EXPECT_FLOAT_EQ(fromBytes.b, 0.2f);
    EXPECT_FLOAT_EQ(fromBytes.a, 0.4f);
}

TEST(ColorTest, SettersKeepOrSetTheAlphaFlag)
{
    Color c;
    c.SetRGB(0.5f, 0.5f, 0.5f);
    EXPECT_FALSE(c.HasAlpha());
    c.SetRGBBytes(255, 0, 0);
    EXPECT_FALSE(c.HasAlpha());
    EXPECT_EQ(c.r, 1.0f);
    c.SetAlphaByte(0);
    EXPECT_TRUE(c.HasAlpha());
    EXPECT_EQ(c.a, 0.0f);
    c.SetRGB(0.1f, 0.1f, 0.1f);   // alpha and flag unchanged
    EXPECT_TRUE(c.HasAlpha());
    EXPECT_EQ(c.a, 0.0f);
    c.ClearHasAlpha();
    EXPECT_FALSE(c.HasAlpha());
    c.SetRGBA(0.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_TRUE(c.HasAlpha());
    c.ClearHasAlpha();
    // An opaque alpha of 255 still sets the flag, so the flag cannot be worked out from the alpha
    // value.
    c.SetRGBABytes(0, 0, 0, 255);
    EXPECT_TRUE(c.HasAlpha());
    EXPECT_EQ(c.a, 1.0f);
    c.ClearHasAlpha();
    c.SetHasAlpha();
    EXPECT_TRUE(c.HasAlpha());
}

TEST(ColorTest, BytesTruncateAndClamp)
{
    struct Case
    {
        float channel;
        uint8_t byte;
        int integer;
    };
    // A channel is multiplied by 255 and cut toward zero: 0.5 gives 127.5 and so 127, -0.25 gives
    // -63.75 and so -63. The byte column is also held to 0..255, the integer column is not: 1.5
    // stays 382.
    const Case cases[] = {
        {1.0f, 255, 255},
        {0.5f, 127, 127},     // truncated, not rounded
        {0.999f, 254, 254},
        {0.0f, 0, 0},
        {1.5f, 255, 382},     // clamped, not wrapped to 126
        {-0.25f, 0, -63},
    };
    for (const Case& c : cases)
    {
        const Color color(c.channel, 0.0f, 0.0f, c.channel);
        EXPECT_EQ(color.ToRwRGBA().red, c.byte) << c.channel;
        EXPECT_EQ(color.ToRwRGBA().alpha, c.byte) << c.channel;
        EXPECT_EQ(color.RedByte(), c.integer) << c.channel;
        EXPECT_EQ(color.AlphaByte(), c.integer) << c.channel;
    }
    // Each byte value survives the trip through a colour.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(Color(i, i, i, i).ToRwRGBA().green, i);
}

TEST(RectTest, EdgesAndSetters)
{
    Rect rect;
    EXPECT_EQ(rect.GetRight(), 0.0f);
    rect.Set(10.0f, 20.0f, 300.0f, 40.0f);
    EXPECT_EQ(rect.GetX(), 10.0f);
    EXPECT_EQ(rect.GetY(), 20.0f);
    EXPECT_EQ(rect.GetRight(), 310.0f);
    EXPECT_EQ(rect.GetBottom(), 60.0f);
    // 0.5 and 0.25 are exact in binary, so the sum can be compared without a tolerance.
    EXPECT_EQ(Rect(0.0f, 0.5f, 1.0f, 0.25f).GetBottom(), 0.75f);
}
