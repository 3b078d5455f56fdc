/*
 * Converts colour channels between floats and bytes. Byte input goes through FromByte, which
 * divides by 255 without clamping, and output goes back through ToInt, which truncates; ToRwRGBA
 * also limits the result to a byte. Setting an alpha marks it as supplied, while the setters
 * without one leave alpha and its mark as they were.
 */
#include "core/Color.h"

#include <cmath>

namespace
{
constexpr float kByteScale = 255.0f;

float FromByte(int value)
{
    return static_cast<float>(static_cast<double>(value) / 255.0);
}

// 2147483520 is the largest float below 2^31, hence both limits. The lower test is negated so that
// not-a-number, which fails every ordered comparison, enters that branch too and comes out as 0.
int ToInt(float channel)
{
    const float scaled = channel * kByteScale;
    // Out-of-range and not-a-number channels must not reach an undefined
    // float-to-int conversion.
    if (!(scaled > -2147483520.0f))
        return scaled != scaled ? 0 : INT32_MIN;
    if (scaled >= 2147483520.0f)
        return INT32_MAX;
    return static_cast<int>(scaled);
}

uint8_t ToByte(float channel)
{
    const int value = ToInt(channel);
    // 1.5 gives 382 and ends as 255; 0.5 gives 127.
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}
}

Color::Color(int red, int green, int blue) : r(FromByte(red)), g(FromByte(green)), b(FromByte(blue))
{
}

Color::Color(int red, int green, int blue, int alpha)
    : r(FromByte(red)), g(FromByte(green)), b(FromByte(blue)), a(FromByte(alpha)), m_hasAlpha(true)
{
}

Color::Color(const ColorBytes& bytes)
    : r(FromByte(bytes.red)), g(FromByte(bytes.green)), b(FromByte(bytes.blue)), a(FromByte(bytes.alpha)),
      m_hasAlpha(true)
{
}

void Color::SetRGB(float red, float green, float blue)
{
    r = red;
    g = green;
    b = blue;
}

void Color::SetRGBA(float red, float green, float blue, float alpha)
{
    SetRGB(red, green, blue);
    SetAlpha(alpha);
}

void Color::SetRGBBytes(int red, int green, int blue)
{
    SetRGB(FromByte(red), FromByte(green), FromByte(blue));
}

void Color::SetRGBABytes(int red, int green, int blue, int alpha)
{
    SetRGBBytes(red, green, blue);
    SetAlphaByte(alpha);
}

void Color::SetAlpha(float alpha)
{
    a = alpha;
    m_hasAlpha = true;
}

void Color::SetAlphaByte(int alpha)
{
    SetAlpha(FromByte(alpha));
}

ColorBytes Color::ToRwRGBA() const
{
    return ColorBytes{ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
}

int Color::RedByte() const
{
    return ToInt(r);
}

int Color::GreenByte() const
{
    return ToInt(g);
}

int Color::BlueByte() const
{
    return ToInt(b);
}

int Color::AlphaByte() const
{
    return ToInt(a);
}
