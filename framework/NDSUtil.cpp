/*
 * Stateless arithmetic for game code, plus card texts and a logged halt message. The degree
 * functions reduce the angle first and then convert it with the rounded constants below, so
 * replacing those constants changes low bits of the results. The checksum uses a table built at
 * compile time, and the spline works in integers only.
 */
#include "framework/NDSUtil.h"

#include "core/Debug.h"

#include <array>
#include <cmath>

namespace
{
// The handheld code's own constants, kept so angles come out bit for bit.
constexpr float kPiApprox = 3.1415925f;
constexpr float kOneOver180 = 0.0055555557f;
constexpr float kOneOverPi = 0.3183099f;

constexpr uint16_t kCrcPolynomial = 0x8408; // 0x1021 reflected

constexpr std::array<uint16_t, 256> MakeCrcTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
    {
        uint16_t crc = static_cast<uint16_t>(i);
        // Works from the low bit up, as the polynomial is reflected. Entry 1 becomes 0x8408 after
        // the first step and 0x1189 after the eighth.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ kCrcPolynomial) : static_cast<uint16_t>(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

float DegToRad(float deg)
{
    // The remainder keeps the sign of the input: -450 becomes -90 before the conversion.
    return FmodDeg(deg) * kPiApprox * kOneOver180;
}
}

float FmodDeg(float deg)
{
    return std::fmod(deg, 360.0f);
}

float CosDeg(float deg)
{
    return std::cos(DegToRad(deg));
}

float SinDeg(float deg)
{
    return std::sin(DegToRad(deg));
}

float TanDeg(float deg)
{
    return std::tan(DegToRad(deg));
}

float Atan2Deg(float y, float x)
{
    return std::atan2(y, x) * 180.0f * kOneOverPi;
}

float AngleDiff(float a, float b, bool* increasing)
{
    bool ahead = b > a;
    const float d = ahead ? b - a : a - b;
    float r = std::fmod(std::fabs(d), 360.0f);
    // Past half a turn the other way round is shorter, so the direction flips too. From 350 to 10
    // the raw difference is 340 with b behind; the result is 20 with b ahead.
    if (r > 180.0f)
    {
        r = 360.0f - r;
        ahead = !ahead;
    }
    if (increasing != nullptr)
        *increasing = ahead;
    return r;
}

float AngleDistance(float a, float b)
{
    return AngleDiff(a, b, nullptr);
}

float FmodF(float a, float b)
{
    return std::fmod(a, b);
}

float TanRad(float radians)
{
    return std::tan(radians);
}

float SqrtF(float value)
{
    return std::sqrt(value);
}

int Clamp(int v, int lo, int hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

float ClampFloat(float v, float lo, float hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

bool InRange(int v, int lo, int hi)
{
    return lo <= v && v <= hi;
}

unsigned RoundUpPowerOfTwo(unsigned n)
{
    if (n == 0)
        return 0;
    unsigned power = 1;
    while (power < n)
    {
        // Tested before the shift, which would otherwise push the top bit out, leave 0 and loop
        // forever.
        if (power > (~0u >> 1))
            return 0; // no power of two of this width reaches n
        power <<= 1;
    }
    return power;
}

bool IsPowerOfTwo(unsigned n)
{
    // The and clears the lowest set bit: 8 & 7 is 0, but 12 & 11 leaves 8.
    return (n & (n - 1)) == 0;
}

int CatmullRom(int t, int p0, int p1, int p2, int p3, int shift)
{
    // 64-bit products: shifts up to 16 fraction bits on screen-sized points
    // would overflow 32 bits, and a signed overflow is undefined.
    const int64_t tt = t;
    const int64_t t2 = (tt * tt) >> shift;
    const int64_t t3 = (t2 * tt) >> shift;
    const int64_t a = (static_cast<int64_t>(p2 - p0) * tt) >> shift;
    const int64_t b = (static_cast<int64_t>(2 * (p0 + 2 * p2) - 5 * p1 - p3) * t2) >> shift;
    const int64_t c = (static_cast<int64_t>(3 * (p1 - p2) - p0 + p3) * t3) >> shift;
    // The terms add up to twice the curve value, hence the final halving. With shift 8, t = 128
    // and points 0, 10, 20, 30, a is 10 while b and c are 0, giving (10 + 20) >> 1 = 15.
    return static_cast<int>((a + b + c + 2 * static_cast<int64_t>(p1)) >> 1);
}

void CatmullRom2D(int out[2], int t, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, int shift)
{
    out[0] = CatmullRom(t, x0, x1, x2, x3, shift);
    out[1] = CatmullRom(t, y0, y1, y2, y3, shift);
}

uint16_t Crc16(uint16_t initial, int length, const uint8_t* data)
{
    // Undoes the final complement of the earlier call so the register resumes where it stopped. A
    // length of 0 returns initial unchanged.
    uint16_t crc = static_cast<uint16_t>(~initial);
    for (int i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(data[i] ^ crc) & 0xFF]);
    return static_cast<uint16_t>(~crc);
}

const char* GetCardErrorText(int code)
{
    switch (code)
    {
    case 1:
        return "Card pulled out.<br><br>Turn off power and<br>re-insert the Game Card.";
    case 2:
        return "Cannot read data.<br><br>Turn off power and<br>re-insert the Game Card.";
    case 3:
        return "Cannot write data.<br><br>Turn off power and<br>re-insert the Game Card.";
    default:
        return "";
    }
}

void HaltGameMessage(const char* text, bool halt)
{
    const char* shown = text != nullptr ? text : "";
    // The text is passed as an argument, not as the format, so percent signs in it print as they
    // are.
    DebugPrintf("HaltGameMessage():\n%s\n", shown);
    if (halt)
        DebugFatal("%s\n", shown);
}
