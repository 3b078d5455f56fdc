/*
 * Checks free helper functions and a small rectangle type by fixed inputs and results: angles in
 * degrees, clamping and powers of two, a fixed-point spline, a checksum and the messages for card
 * errors and halts. The functions are called directly and need no fixture. Many cases pin down
 * edges such as ties, zero, reversed bounds and lost fraction bits, so a change in rounding or
 * comparison order shows up here. The last two tests also watch the log and the end of the
 * process.
 */
#include "framework/BinaryStream.h"
#include "framework/NDSIntRect.h"
#include "framework/NDSUtil.h"
#include "platform/os/MessageBox.h"
#include "platform/os/ProcessExit.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

TEST(NDSUtilAngles, TrigonometryTakesDegreesReducedModulo360)
{
    // Exact equality holds because 360 is reduced to 0 before the cosine is taken; a full turn in
    // float radians need not give the same value.
    EXPECT_EQ(CosDeg(360.0f), CosDeg(0.0f));
    EXPECT_NEAR(SinDeg(-90.0f), -1.0f, 1e-6f);
    EXPECT_NEAR(TanDeg(45.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(CosDeg(720.0f + 60.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(Atan2Deg(1.0f, 1.0f), 45.0f, 1e-4f);
    EXPECT_NEAR(Atan2Deg(-1.0f, 0.0f), -90.0f, 1e-4f);
    EXPECT_FLOAT_EQ(FmodDeg(370.0f), 10.0f);
    // The remainder keeps the sign of the angle: -30 stays -30 and does not become 330.
    EXPECT_FLOAT_EQ(FmodDeg(-30.0f), -30.0f);
}

TEST(NDSUtilAngles, AngleDiffGivesTheShortestWayAndItsDirection)
{
    struct Case
    {
        float a, b, distance;
        bool increasing;
    };
    // Half a turn is a tie and counts as increasing. A distance of 0 has two answers: equal angles
    // report false, angles whole turns apart report true. From 720 to 30 is the same as from 0 to
    // 30.
    const Case cases[] = {
        {350, 10, 20, true}, {10, 350, 20, false}, {0, 180, 180, true}, {90, 90, 0, false},
        {0, 270, 90, false}, {-10, 10, 20, true}, {720, 30, 30, true}, {30, 30 + 360 * 3, 0, true},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so a direction that is never written fails
        // the test.
        bool increasing = !c.increasing;
        EXPECT_FLOAT_EQ(AngleDiff(c.a, c.b, &increasing), c.distance) << c.a << " " << c.b;
        EXPECT_EQ(increasing, c.increasing) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(AngleDistance(c.a, c.b), c.distance);
    }
}

TEST(NDSUtilRanges, ClampsRangesAndPowersOfTwo)
{
    EXPECT_EQ(Clamp(-5, 0, 10), 0);
    EXPECT_EQ(Clamp(15, 0, 10), 10);
    EXPECT_EQ(Clamp(7, 0, 10), 7);
    // lo > hi: lo below lo, hi otherwise.
    EXPECT_EQ(Clamp(3, 10, 0), 10);
    EXPECT_EQ(Clamp(12, 10, 0), 0);
    EXPECT_FLOAT_EQ(ClampFloat(1.5f, 0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(ClampFloat(-0.5f, 0.0f, 1.0f), 0.0f);
    EXPECT_TRUE(InRange(0, 0, 10));
    EXPECT_TRUE(InRange(10, 0, 10));
    EXPECT_FALSE(InRange(11, 0, 10));

    // 0 stays 0. Above 0x80000000 the next power does not fit into 32 bits, and the result is 0.
    const std::pair<unsigned, unsigned> rounded[] = {{0, 0}, {1, 1}, {5, 8}, {64, 64}, {65, 128}, {0x80000000u, 0x80000000u},
                                                     {0x80000001u, 0}};
    for (const auto& [n, power] : rounded)
        EXPECT_EQ(RoundUpPowerOfTwo(n), power) << n;
    // Zero counts as a power of two here, in line with the rounding above, which leaves it
    // unchanged.
    EXPECT_TRUE(IsPowerOfTwo(0));
    EXPECT_TRUE(IsPowerOfTwo(64));
    EXPECT_FALSE(IsPowerOfTwo(65));
    EXPECT_FALSE(IsPowerOfTwo(3));
}

TEST(NDSUtilSpline, FixedPointCatmullRomRunsFromP1ToP2)
{
    constexpr int kShift = 12;
    constexpr int kOne = 1 << kShift;
    for (int t = 0; t <= kOne; t += 512)
        EXPECT_EQ(CatmullRom(t, 100, 100, 100, 100, kShift), 100) << t;
    EXPECT_EQ(CatmullRom(0, -40, 10, 90, 300, kShift), 10);
    // The shifts drop fractions, so the end point may be off by one.
    EXPECT_NEAR(CatmullRom(kOne, -40, 10, 90, 300, kShift), 90, 1);
    // On a straight line of evenly spaced points the middle is the midpoint.
    EXPECT_EQ(CatmullRom(kOne / 2, 0, 100, 200, 300, kShift), 150);
    // The shifts after each product are part of the answer: with 4 fraction
    // bits the floating-point spline gives 154 here.
    EXPECT_EQ(CatmullRom(3, 0, 0, 1000, 0, 4), 93);
    EXPECT_EQ(CatmullRom(85, -40, 10, 90, 300, 8), 29);
    // Large points with many fraction bits do not overflow.
    EXPECT_EQ(CatmullRom(1 << 15, 0, 100000, 200000, 300000, 16), 150000);

    int point[2] = {};
    CatmullRom2D(point, kOne / 2, 0, 0, 100, 1000, 200, 2000, 300, 3000, kShift);
    EXPECT_EQ(point[0], 150);
    EXPECT_EQ(point[1], 1500);
}

TEST(NDSIntRectTest, ContainsIsHalfOpenAndIntersectsTouchingEdges)
{
    NDSIntRect rect(10, 10, 5, 5);
    const int inside[][2] = {{10, 10}, {14, 14}};
    const int outside[][2] = {{15, 10}, {10, 15}, {9, 12}};
    for (const auto& p : inside)
        EXPECT_TRUE(rect.Contains(p)) << p[0] << "," << p[1];
    for (const auto& p : outside)
        EXPECT_FALSE(rect.Contains(p)) << p[0] << "," << p[1];
    // The two sides differ: a rectangle starting at 15, where this one ends, intersects, but one
    // ending at 10, where this one starts, does not.
    EXPECT_TRUE(rect.Intersects(NDSIntRect(15, 10, 5, 5)));
    EXPECT_FALSE(rect.Intersects(NDSIntRect(16, 10, 5, 5)));
    EXPECT_FALSE(rect.Intersects(NDSIntRect(0, 0, 10, 10)));
    EXPECT_TRUE(rect.Intersects(NDSIntRect(0, 0, 11, 11)));
    rect.Clear();
    EXPECT_EQ(rect.x + rect.y + rect.w + rect.h, 0);
    rect.Set(1, 2, 3, 4);
    EXPECT_EQ(rect.w, 3);
    EXPECT_EQ(rect.h, 4);
}

TEST(NDSUtilCrc, ContinuedChecksumMatchesThePlainOneOfTheSaveMemory)
{
    const char* abc = "abc";
    EXPECT_EQ(Crc16(0, 3, reinterpret_cast<const uint8_t*>(abc)), 0x9E25);
    const char* digits = "123456789";
    const auto* bytes = reinterpret_cast<const uint8_t*>(digits);
    EXPECT_EQ(Crc16(0, 9, bytes), 0x906E);
    EXPECT_EQ(Crc16(0, 9, bytes), BinaryStream::Crc16(bytes, 9));
    // Fed in pieces, the checksum is that of the whole.
    for (int split = 0; split <= 9; ++split)
        EXPECT_EQ(Crc16(Crc16(0, split, bytes), 9 - split, bytes + split), 0x906E) << split;
    EXPECT_EQ(Crc16(0x1234, 0, bytes), 0x1234);
}

TEST(NDSUtilMessages, CardTextsAndHaltLog)
{
    EXPECT_STREQ(GetCardErrorText(1), "Card pulled out.<br><br>Turn off power and<br>re-insert the Game Card.");
    EXPECT_STREQ(GetCardErrorText(2), "Cannot read data.<br><br>Turn off power and<br>re-insert the Game Card.");
    EXPECT_STREQ(GetCardErrorText(3), "Cannot write data.<br><br>Turn off power and<br>re-insert the Game Card.");
    for (int code : {0, 4, -1})
        EXPECT_STREQ(GetCardErrorText(code), "") << code;

    LogCapture log;
    // With false the call returns. The message is logged as it stands, "%d" included, and does not
    // count as an error.
    HaltGameMessage("disk %d full", false);
    EXPECT_TRUE(log.Contains("HaltGameMessage():\ndisk %d full\n")) << log.Text();
    EXPECT_EQ(log.Errors(), 0);
}

TEST(NDSUtilMessagesDeathTest, HaltEndsTheProgramAfterLogging)
{
    // In this style the test program is started again for the death test, so the exit ends the
    // child process and not the test run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sink is set inside the statement because that part runs in the child, where a real
    // message box would wait for a click. The text is matched against the child's error output.
    EXPECT_EXIT(
        {
            platform::SetMessageBoxSink([](const char*, const char*) {});
            HaltGameMessage("stopped here", true);
        },
        testing::ExitedWithCode(1), "stopped here");
}
