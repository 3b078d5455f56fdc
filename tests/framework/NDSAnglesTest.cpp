/*
 * Checks three angle helpers against tables worked out by hand, all in degrees: stepping a heading
 * towards a target, converting between a pet's heading and its facing, and measuring the angle of
 * a screen vector.
 */
#include "framework/NDSAngles.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(NDSAnglesTest, TurningTakesTheShorterWayAndStopsShortOfTheTarget)
{
    const struct
    {
        float current, target, step, expected;
    } cases[] = {
        {350.0f, 10.0f, 5.0f, 355.0f},   // ahead across 0
        {350.0f, 10.0f, 30.0f, 350.0f},  // within a step: stays
        {10.0f, 350.0f, 5.0f, 5.0f},     // back across 0
        {5.0f, 350.0f, 10.0f, 355.0f},   // back across 0, wrapped into 0..360
        {355.0f, 20.0f, 10.0f, 5.0f},    // ahead across 0, wrapped
        {90.0f, 180.0f, 45.0f, 135.0f},
        {180.0f, 90.0f, 45.0f, 135.0f},
        {0.0f, 180.0f, 10.0f, 10.0f},    // half a turn apart: ahead
        {100.0f, 100.0f, 0.0f, 100.0f},
        {720.0f + 350.0f, 10.0f, 5.0f, 355.0f},  // AngleDiff works modulo 360
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(TurnAngleTowards(c.current, c.target, c.step), c.expected, 1e-3f)
            << c.current << " -> " << c.target << " by " << c.step;
    }
}

TEST(NDSAnglesTest, PetFacingIsTheHeadingTurnedAQuarterBack)
{
    float heading = 0.0f;
    for (const float facing : {0.0f, 45.0f, 90.0f, 269.0f, 300.0f})
    {
        SetPetFacing(heading, facing);
        // The quarter turn wraps too: a facing of 300 is stored as 390 - 360 = 30, and reading it
        // back gives 30 - 90 = -60, returned as 300.
        EXPECT_NEAR(heading, std::fmod(facing + 90.0f, 360.0f), 1e-4f) << facing;
        EXPECT_NEAR(GetPetFacing(heading), facing, 1e-4f) << facing;
    }
    EXPECT_EQ(GetPetFacing(90.0f), 0.0f);
    EXPECT_EQ(GetPetFacing(0.0f), 270.0f);
}

TEST(NDSAnglesTest, VectorAngleCountsCounterClockwiseOnTheScreen)
{
    const struct
    {
        int x, y;
        // Screen y grows downwards, so (0, -1) points up and gives 90. Angles below the x axis
        // come out negative, not as 270, and the zero vector gives 0.
        float degrees;
    } cases[] = {{1, 0, 0.0f}, {0, -1, 90.0f}, {-1, 0, 180.0f}, {0, 1, -90.0f}, {3, -3, 45.0f}, {0, 0, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(VectorAngle(c.x, c.y), c.degrees, 1e-3f) << c.x << ", " << c.y;
}
