#include "core/Random.h"
#include "core/TimeInfo.h"
#include "core/PerformanceTimer.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RandomTest, SeededSequencesRepeat)
{
    auto sequence = [](unsigned int seed) {
        RandomSeed(seed);
        std::vector<int> values;
        for (int i = 0; i < 50; ++i)
            values.push_back(RandomValue());
        return values;
    };
    const std::vector<int> first = sequence(1234);
    EXPECT_EQ(sequence(1234), first);
    EXPECT_NE(sequence(1235), first);
}

TEST(RandomTest, RangesHold)
{
    RandomSeed(7);
    bool sawHigh = false;
    bool sawLow = false;
    for (int i = 0; i < 20000; ++i)
    {
        const int value = RandomValue();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, kRandomMax);
        sawHigh = sawHigh || value > 30000;
        sawLow = sawLow || value < 2000;

        EXPECT_EQ(RandomIntRange(3, 4), 3);
        const int die = RandomIntRange(-2, 3);
        ASSERT_GE(die, -2);
        ASSERT_LT(die, 3);
        const int n = RandomInt(6);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 6);
        const float unit = RandomFloat01();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
        const float symmetric = RandomFloatSigned();
        ASSERT_GE(symmetric, -1.0f);
        ASSERT_LE(symmetric, 1.0f);
    }
    // The whole 15-bit range is used.
    EXPECT_TRUE(sawHigh);
    EXPECT_TRUE(sawLow);
    EXPECT_EQ(RandomInt(0), 0);
    EXPECT_EQ(RandomIntRange(5, 5), 5);
}

TEST(TimeInfoTest, UpdateAdvancesTheFrameClock)
{
    TimeInfo::DestroyInstance();
    TimeInfo* time = TimeInfo::Instance();
    EXPECT_EQ(time->GetFrameCount(), 0);
    time->Update(0.25f);
    time->Update(0.5f);
    EXPECT_FLOAT_EQ(time->GetLastStep(), 0.5f);
    EXPECT_FLOAT_EQ(time->GetTotalTime(), 0.75f);
    EXPECT_FLOAT_EQ(time->GetAccumulator(), 0.75f);
    EXPECT_EQ(time->GetFrameCount(), 2);
    time->ResetAccumulator();
    time->Update(0.125f);
    EXPECT_FLOAT_EQ(time->GetAccumulator(), 0.125f);
    EXPECT_FLOAT_EQ(time->GetTotalTime(), 0.875f);
    TimeInfo::DestroyInstance();
}

TEST(PerformanceTimerTest, MeasuresElapsedTime)
{
    PerformanceTimer timer;
    const float first = timer.Seconds();
    EXPECT_GE(first, 0.0f);
    volatile double sink = 0.0;
    for (int i = 0; i < 200000; ++i)
        sink = sink + i;
    const float second = timer.Seconds();
    EXPECT_GE(second, first);
    timer.Restart();
    EXPECT_LE(timer.Seconds(), second + 1.0f);
}
