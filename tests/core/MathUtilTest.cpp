/*
 * Checks scalar math helpers, random helpers and Vector3, largely through tables of inputs and
 * expected results. Approximations are held against the standard library, with a tolerance for
 * each function. Two pieces of state are shared by the whole process: the random generator, which
 * is reseeded to replay a sequence, and the vector comparison tolerance, which its test sets back
 * to zero.
 */
#include "core/MathUtil.h"
#include "core/Random.h"
#include "core/Vector3.h"

#include "MathTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

TEST(MathUtilTest, NextPowerOfTwo)
{
    // Powers of two stay as they are, 65 goes up to 128, and zero and negatives give 1. 1 << 30 is
    // the largest power of two an int holds, so one doubling too many would overflow.
    const int cases[][2] = {{1, 1}, {5, 8}, {64, 64}, {0, 1}, {-7, 1}, {2, 2}, {3, 4}, {65, 128}, {1 << 30, 1 << 30}};
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(MathUtilTest, TruncateClampedGoesTowardZeroWithinTheRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Converting NaN or a float outside int's range is undefined in C++, so these cases need an
    // answer before any cast: NaN gives 0 and the rest go to the nearer limit. 2147483520 is the
    // largest float below 2^31 and must come through unchanged.
    const struct
    {
        float value;
        int low, high, want;
    } cases[] = {
        {3.9f, 0, 255, 3},
        {-0.5f, 0, 255, 0},
        {-7.0f, 0, 255, 0},
        {255.0f, 0, 255, 255},
        {1e9f, 0, 255, 255},
        {nan, 0, 255, 0},
        {-3.9f, -10, 10, -3},
        {nan, INT_MIN, INT_MAX, 0},
        {3e9f, INT_MIN, INT_MAX, INT_MAX},
        {inf, INT_MIN, INT_MAX, INT_MAX},
        {-3e9f, INT_MIN, INT_MAX, INT_MIN},
        {-inf, INT_MIN, INT_MAX, INT_MIN},
        {2147483520.0f, INT_MIN, INT_MAX, 2147483520},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TruncateClamped(c.value, c.low, c.high), c.want) << c.value << " in " << c.low << " .. " << c.high;
}

TEST(MathUtilTest, AngleDifferenceIsTheShortestSignedTurn)
{
    // Each row is from, to and the expected turn. From 0.1 to 6.2 the plain difference is 6.1,
    // more than half a turn, so a full turn is taken off: 6.1 - 6.2831853 = -0.1831853.
    const float cases[][3] = {
        {0.1f, 6.2f, -0.1831853f},
        {6.2f, 0.1f, 0.1831853f},
        {0.0f, 1.0f, 1.0f},
        {1.0f, 0.0f, -1.0f},
        {-0.5f, 0.5f, 1.0f},
        {0.0f, 3.0f, 3.0f},
        {0.0f, 3.3f, 3.3f - kTwoPi},
        {7.0f, 0.5f, 0.5f - (7.0f - kTwoPi)},
        {100.0f, 100.25f, 0.25f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AngleDifference(c[0], c[1]), c[2], 2e-4f) << c[0] << " -> " << c[1];

    // Half of the 0.1831853 turn is added to the start. The result, 6.2915927, lies above a full
    // turn and is not wrapped back.
    EXPECT_NEAR(AngleInterpolate(6.2f, 0.1f, 0.5f), 6.2f + 0.0915927f, 1e-4f);
    // A negative start is first moved up by a full turn, so the answer is kTwoPi and not 0.
    EXPECT_NEAR(AngleInterpolate(-0.2f, 0.2f, 0.5f), kTwoPi - 0.2f + 0.2f, 1e-4f);
}

TEST(MathUtilTest, CatmullRomPassesThroughItsInnerPoints)
{
    // The first argument runs from 0 at the second point to 1 at the third; the outer points only
    // shape the curve.
    EXPECT_FLOAT_EQ(CatmullRom(0.0f, 5.0f, 1.0f, 2.0f, 7.0f), 1.0f);
    EXPECT_FLOAT_EQ(CatmullRom(1.0f, 5.0f, 1.0f, 2.0f, 7.0f), 2.0f);
    // On evenly spaced points the spline is the line itself.
    EXPECT_FLOAT_EQ(CatmullRom(0.25f, 0.0f, 1.0f, 2.0f, 3.0f), 1.25f);
    EXPECT_FLOAT_EQ(CatmullRomSlope(0.25f, 0.0f, 1.0f, 2.0f, 3.0f), 1.0f);
    // The slope at the ends is half the span of the neighbours.
    EXPECT_FLOAT_EQ(CatmullRomSlope(0.0f, 5.0f, 1.0f, 2.0f, 7.0f), 0.5f * (2.0f - 5.0f));
    EXPECT_FLOAT_EQ(CatmullRomSlope(1.0f, 5.0f, 1.0f, 2.0f, 7.0f), 0.5f * (7.0f - 1.0f));
    // The slope is the derivative of the value.
    const float t = 0.4f, h = 1e-3f;
    // A central difference around t. Subtracting two close floats loses digits, hence the loose
    // tolerance.
    const float numeric = (CatmullRom(t + h, 5.0f, 1.0f, 2.0f, 7.0f) - CatmullRom(t - h, 5.0f, 1.0f, 2.0f, 7.0f)) / (2 * h);
    EXPECT_NEAR(CatmullRomSlope(t, 5.0f, 1.0f, 2.0f, 7.0f), numeric, 1e-2f);
}

TEST(MathUtilTest, ApproximationsStayCloseToTheTrueFunctions)
{
    struct Case
    {
        const char* name;
        float (*fast)(float);
        // Declared with double, which selects that overload of the standard function.
        double (*exact)(double);
        float from;
        float to;
        float tolerance;
    };
    const Case cases[] = {
        {"sin0", FastSin0, std::sin, 0.0f, kHalfPi, 2e-3f},
        {"sin1", FastSin1, std::sin, 0.0f, kHalfPi, 1e-6f},
        {"cos0", FastCos0, std::cos, 0.0f, kHalfPi, 2e-3f},
        {"cos1", FastCos1, std::cos, 0.0f, kHalfPi, 1e-6f},
        {"tan0", FastTan0, std::tan, 0.0f, 0.25f * kPi, 1e-3f},
        {"tan1", FastTan1, std::tan, 0.0f, 0.25f * kPi, 1e-6f},
        {"asin", FastInvSin, std::asin, 0.0f, 1.0f, 1e-4f},
        {"acos", FastInvCos, std::acos, 0.0f, 1.0f, 1e-4f},
        {"atan0", FastInvTan0, std::atan, 0.0f, 1.0f, 2e-5f},
        {"atan1", FastInvTan1, std::atan, 0.0f, 1.0f, 1e-6f},
    };
    for (const Case& c : cases)
    {
        // 101 evenly spaced samples, so both ends of the range are included.
        for (int i = 0; i <= 100; ++i)
        {
            const float x = c.from + (c.to - c.from) * static_cast<float>(i) / 100.0f;
            ASSERT_NEAR(c.fast(x), c.exact(x), c.tolerance) << c.name << " at " << x;
        }
    }
}

TEST(MathUtilTest, FastInverseSquareRootAndSafeAcos)
{
    // Multiplying by the true root makes the ideal result 1 for any x, so 0.002 is a relative
    // error.
    for (const float x : {0.01f, 0.5f, 1.0f, 2.0f, 100.0f, 12345.0f})
        EXPECT_NEAR(FastInvSqrt(x) * std::sqrt(x), 1.0f, 0.002f) << x;

    // -1.5 is outside the domain, where std::acos gives NaN; it is treated as -1.
    EXPECT_FLOAT_EQ(SafeAcos(-1.5f), kPi);
    EXPECT_FLOAT_EQ(SafeAcos(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(SafeAcos(0.0f), kHalfPi);
    EXPECT_FLOAT_EQ(TruncateToHundredths(1.239f), 1.23f);
    // The cut goes toward zero for negatives too; rounding down would give -1.24.
    EXPECT_FLOAT_EQ(TruncateToHundredths(-1.239f), -1.23f);
}

TEST(MathUtilTest, RandomHelpersShareTheSeededGenerator)
{
    RandomSeed(99);
    const float first = UnitRandom();
    const float second = SymmetricRandom();
    const float third = IntervalRandom(10.0f, 20.0f);
    // The same seed replays the sequence. The second round draws through other function names in
    // the same order, so exact equality shows that they share one generator.
    RandomSeed(99);
    EXPECT_EQ(RandomFloat01(), first);
    EXPECT_EQ(RandomFloatSigned(), second);
    EXPECT_EQ(IntervalRandom(10.0f, 20.0f), third);
    EXPECT_GE(third, 10.0f);
    EXPECT_LE(third, 20.0f);
}

TEST(Vector3Test, NormalizeAndProducts)
{
    Vector3 v(3.0f, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(v.Normalize(1e-6f), 5.0f);
    EXPECT_TRUE(VectorsNear(v, Vector3(0.6f, 0.0f, 0.8f), 1e-6f));
    Vector3 tiny(1e-8f, 0.0f, 0.0f);
    // A length below the tolerance returns 0 and leaves the vector unscaled, which avoids dividing
    // by almost nothing.
    EXPECT_EQ(tiny.Normalize(1e-6f), 0.0f);
    EXPECT_EQ(tiny.x, 1e-8f);

    const Vector3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(x.Cross(y), Vector3(0.0f, 0.0f, 1.0f));
    // The plain cross product has length 3 * 2 = 6; UnitCross brings it to 1.
    EXPECT_TRUE(VectorsNear((x * 3.0f).UnitCross(y * 2.0f), Vector3(0.0f, 0.0f, 1.0f), 1e-6f));
    EXPECT_FLOAT_EQ(Vector3(1.0f, 2.0f, 6.0f).Mean(), 3.0f);
    EXPECT_EQ(ScaleVector(Vector3(1.0f, -2.0f, 3.0f), 2.0f), Vector3(2.0f, -4.0f, 6.0f));

    // Changed in place. The three start out independent, so three perpendicular directions can be
    // made from them.
    Vector3 a(1.0f, 1.0f, 0.0f), b(0.0f, 2.0f, 0.0f), c(1.0f, 1.0f, 1.0f);
    Orthonormalize(a, b, c);
    EXPECT_NEAR(a.Dot(b), 0.0f, 1e-6f);
    EXPECT_NEAR(a.Dot(c), 0.0f, 1e-6f);
    EXPECT_NEAR(b.Dot(c), 0.0f, 1e-6f);
    EXPECT_NEAR(b.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(c.Length(), 1.0f, 1e-6f);

    // All three are unit vectors: 0.48, 0.6 and 0.64 have squares that add up to 1.
    for (const Vector3 w : {Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.48f, 0.6f, 0.64f)})
    {
        Vector3 u, v2;
        GenerateOrthonormalBasis(u, v2, w);
        EXPECT_NEAR(u.Dot(w), 0.0f, 1e-6f);
        EXPECT_NEAR(v2.Dot(w), 0.0f, 1e-6f);
        EXPECT_TRUE(VectorsNear(u.Cross(v2), w, 1e-5f));   // right-handed
    }
}

TEST(Vector3Test, ComparisonsUseTheProcessTolerance)
{
    const Vector3 a(1.0f, 2.0f, 3.0f);
    const Vector3 close(1.05f, 2.0f, 3.0f);
    EXPECT_NE(a, close);
    EXPECT_LT(a, close);   // exact: only x differs

    SetVectorCompareTolerance(0.1f);
    // The x values differ by 0.05, within 0.1, so they tie and neither vector is less.
    EXPECT_EQ(a, close);
    EXPECT_FALSE(a < close);
    EXPECT_TRUE(a <= close);
    EXPECT_TRUE(a >= close);
    // z decides before y and x.
    EXPECT_LT(Vector3(9.0f, 9.0f, 1.0f), Vector3(0.0f, 0.0f, 2.0f));
    // 2 and 2.05 tie under this tolerance, so y decides: 5 is greater than 1.
    EXPECT_GT(Vector3(0.0f, 5.0f, 2.0f), Vector3(9.0f, 1.0f, 2.05f));
    // The tolerance is process-wide, so leaving it set would loosen comparisons in later tests.
    SetVectorCompareTolerance(0.0f);

    // Raw bit patterns: a negative number sorts after every positive one.
    EXPECT_GT(Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 0.0f, 1.0f));
}
