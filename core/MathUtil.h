#pragma once

// Angle constants, angle and spline helpers, fast approximations of the
// trigonometric functions and the random helpers of the math library.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = 0.5f * kPi;
constexpr float kInvTwoPi = 1.0f / kTwoPi;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

// The smallest power of two not below n; 1 for n <= 1.
int NextPowerOfTwo(int n);

// The signed shortest turn from a to b, in -pi .. pi.
float AngleDifference(float a, float b);
// a + t times the shortest turn to b, with a first brought into 0 .. 2 pi.
float AngleInterpolate(float a, float b, float t);

// The Catmull-Rom segment between p1 and p2 at t in 0 .. 1, and its slope.
float CatmullRom(float t, float p0, float p1, float p2, float p3);
float CatmullRomSlope(float t, float p0, float p1, float p2, float p3);

// value toward zero, held to low .. high (low <= 0 <= high): a value beyond
// the range stands at the nearer end instead of overflowing the conversion,
// and one that is no number counts as 0.
int TruncateClamped(float value, int low, int high);

// (integer)(x * 100) * 0.01.
float TruncateToHundredths(float x);

// 1 / sqrt(x) from the bit-pattern estimate and one Newton step (about 0.2 %).
float FastInvSqrt(float x);
// acos clamped: pi for x <= -1, 0 for x >= 1.
float SafeAcos(float x);

float Sin(float x);
float Cos(float x);
float Tan(float x);
float ASin(float x);
float ATan(float x);
float ATan2(float y, float x);
float FAbs(float x);

// Polynomial approximations: the 0 forms are quicker, the 1 forms closer.
// Sine and cosine hold for x in 0 .. pi/2, tangent for 0 .. pi/4, the
// inverse functions for x in 0 .. 1.
float FastSin0(float x);
float FastSin1(float x);
float FastCos0(float x);
float FastCos1(float x);
float FastTan0(float x);
float FastTan1(float x);
float FastInvSin(float x);
float FastInvCos(float x);
float FastInvTan0(float x);
float FastInvTan1(float x);

// The math library's random numbers, from the one process-wide generator.
// 0 .. 1, -1 .. 1, and a .. b.
float UnitRandom();
float SymmetricRandom();
float IntervalRandom(float a, float b);
