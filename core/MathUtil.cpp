#include "core/MathUtil.h"

#include "core/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// The two constants the angle difference has always used; AngleDifference
// (0.1, 6.2) depends on them only in the last digit.
constexpr float kWrapTurn = 6.283185f;
constexpr float kWrapHalfTurn = 3.1415925f;

// Gives 0 to kWrapTurn with both ends included. fmod keeps the sign of its argument, so -1 stays
// -1 and becomes 5.283185 by adding a turn.
float WrapToTurn(float angle)
{
    if (angle >= 0.0f && angle <= kWrapTurn)
        return angle;
    angle = std::fmod(angle, kWrapTurn);
    if (angle < 0.0f)
        angle += kWrapTurn;
    return angle;
}
}

// 5 runs through 1, 2, 4 and gives 8; 8 gives 8; zero and negative n give 1.
int NextPowerOfTwo(int n)
{
    // 2^30 is the largest power of two an int holds; larger n get it.
    int power = 1;
    while (power < n && power <= (1 << 29))
        power <<= 1;
    return power < n ? (1 << 30) : power;
}

// Truncates towards zero, 3.9 to 3 and -3.9 to -3, within low to high; low must not exceed high.
// NaN counts as 0 before clamping.
int TruncateClamped(float value, int low, int high)
{
    if (std::isnan(value))
        return std::clamp(0, low, high);
    if (value <= static_cast<float>(low))
        return low;
    // Compared before the cast, because converting a float outside int's range is undefined.
    if (value >= static_cast<float>(high))
        return high;
    return static_cast<int>(value);
}

// The signed short way from a to b. For (0.1, 6.2) the raw 6.1 exceeds half a turn and becomes
// -0.183185; swapped, -6.1 becomes 0.183185.
float AngleDifference(float a, float b)
{
    a = WrapToTurn(a);
    b = WrapToTurn(b);
    float d = b - a;
    if (d < 0.0f)
        d += kWrapTurn;
    if (d > kWrapHalfTurn)
        d -= kWrapTurn;
    return d;
}

// The result is not wrapped again: from 6.2 to 0.1 at t = 1 it is about 6.383185, not 0.1.
float AngleInterpolate(float a, float b, float t)
{
    a = WrapToTurn(a);
    return a + t * AngleDifference(a, b);
}

// Runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the ends, where the slopes are (p2 -
// p0) / 2 and (p3 - p1) / 2.
float CatmullRom(float t, float p0, float p1, float p2, float p3)
{
    return 0.5f * (((3.0f * p1 - p0 - 3.0f * p2 + p3) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3)) * t +
                   (p2 - p0)) * t +
           p1;
}

// The derivative of CatmullRom with respect to t.
float CatmullRomSlope(float t, float p0, float p1, float p2, float p3)
{
    return 0.5f * (3.0f * (3.0f * p1 - p0 - 3.0f * p2 + p3) * t * t +
                   2.0f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t + (p2 - p0));
}

// 1.239 gives 1.23 and -1.239 gives -1.23, up to float rounding. x * 100 must fit an int.
float TruncateToHundredths(float x)
{
    return static_cast<float>(static_cast<int>(x * 100.0f)) * 0.01f;
}

float FastInvSqrt(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    // Shifting the bits halves the exponent and subtracting negates it, giving a first guess at 1
    // / sqrt(x). x must be positive.
    bits = 0x5F375A86u - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof(y));
    // One Newton step brings the guess to within about 0.2 percent.
    return y * (1.5f - 0.5f * x * y * y);
}

// Rounding can push a cosine slightly past 1, where std::acos would return NaN.
float SafeAcos(float x)
{
    if (x <= -1.0f)
        return kPi;
    if (x >= 1.0f)
        return 0.0f;
    return std::acos(x);
}

float Sin(float x)
{
    return std::sin(x);
}

float Cos(float x)
{
    return std::cos(x);
}

float Tan(float x)
{
    return std::tan(x);
}

float ASin(float x)
{
    return std::asin(x);
}

float ATan(float x)
{
    return std::atan(x);
}

float ATan2(float y, float x)
{
    return std::atan2(y, x);
}

float FAbs(float x)
{
    return std::fabs(x);
}

// For 0 to half pi, and by odd symmetry the negative side; at half pi it gives about 1.
float FastSin0(float x)
{
    const float x2 = x * x;
    return x * (1.0f + x2 * (-0.16605f + x2 * 0.00761f));
}

float FastSin1(float x)
{
    const float x2 = x * x;
    return x * (1.0f +
                x2 * (-0.1666666716f +
                      x2 * (0.008333331905f + x2 * (-0.000198409005f + x2 * (2.752600039e-06f + x2 * -2.39000002e-08f)))));
}

float FastCos0(float x)
{
    const float x2 = x * x;
    return 1.0f + x2 * (-0.4967f + x2 * 0.03705f);
}

float FastCos1(float x)
{
    const float x2 = x * x;
    return 1.0f +
           x2 * (-0.5f + x2 * (0.04166664183f + x2 * (-0.001388839679f + x2 * (2.476090049e-05f + x2 * -2.60500002e-07f))));
}

// For angles up to a quarter pi, where it gives about 1. It has no pole, so near half pi it is far
// off.
float FastTan0(float x)
{
    const float x2 = x * x;
    return x * (1.0f + x2 * (0.31755f + x2 * 0.2033f));
}

float FastTan1(float x)
{
    const float x2 = x * x;
    return x * (1.0f +
                x2 * (0.3333314061f +
                      x2 * (0.1333923936f +
                            x2 * (0.0533740595f + x2 * (0.02456508949f + x2 * (0.002900524996f + x2 * 0.009516809136f))))));
}

namespace
{
// Shared factor of FastInvSin and FastInvCos, meant for x from 0 to 1. Multiplied by sqrt(1 - x)
// it approximates the arc cosine, exactly 0 at x = 1.
float InvSinCosPolynomial(float x)
{
    return 1.57072878f + x * (-0.212114394f + x * (0.0742610022f + x * -0.0187292993f));
}
}

float FastInvSin(float x)
{
    return kHalfPi - std::sqrt(1.0f - x) * InvSinCosPolynomial(x);
}

float FastInvCos(float x)
{
    return std::sqrt(1.0f - x) * InvSinCosPolynomial(x);
}

// For x from -1 to 1; at 1 it gives about 0.78541, close to a quarter pi.
float FastInvTan0(float x)
{
    const float x2 = x * x;
    return x * (0.9998660088f +
                x2 * (-0.3302994967f + x2 * (0.1801410019f + x2 * (-0.08513300121f + x2 * 0.02083509974f))));
}

float FastInvTan1(float x)
{
    const float x2 = x * x;
    return x * (1.0f +
                x2 * (-0.3333314657f +
                      x2 * (0.1999355108f +
                            x2 * (-0.1420889944f +
                                  x2 * (0.1065626368f +
                                        x2 * (-0.07528963685f + x2 * (0.04290961474f + x2 * (-0.01616573706f + x2 * 0.002866225783f))))))));
}

float UnitRandom()
{
    return RandomFloat01();
}

float SymmetricRandom()
{
    return RandomFloatSigned();
}

float IntervalRandom(float a, float b)
{
    // The cast to float comes before the division, which would otherwise be an integer one. b may
    // be smaller than a.
    return a + (b - a) * static_cast<float>(RandomValue()) / static_cast<float>(kRandomMax);
}
