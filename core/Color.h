#pragma once

#include <cstdint>

// A colour as four bytes, red first: what the renderer's colour type holds.
struct ColorBytes
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
};

// A colour with channels nominally 0 .. 1. It remembers whether an alpha
// was supplied, so settings files can leave the alpha out.
class Color
{
public:
    Color() = default;
    Color(float red, float green, float blue) : r(red), g(green), b(blue) {}
    Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha), m_hasAlpha(true) {}
    // Bytes 0 .. 255.
    Color(int red, int green, int blue);
    Color(int red, int green, int blue, int alpha);
    explicit Color(const ColorBytes& bytes);

    void SetRGB(float red, float green, float blue);
    void SetRGBA(float red, float green, float blue, float alpha);
    void SetRGBBytes(int red, int green, int blue);
    void SetRGBABytes(int red, int green, int blue, int alpha);
    void SetAlpha(float alpha);
    void SetAlphaByte(int alpha);

    void SetHasAlpha() { m_hasAlpha = true; }
    void ClearHasAlpha() { m_hasAlpha = false; }
    bool HasAlpha() const { return m_hasAlpha; }

    // Each channel times 255, truncated and clamped to 0 .. 255 so that a
    // channel above 1 stays full instead of wrapping around.
    ColorBytes ToRwRGBA() const;
    // One channel times 255, truncated.
    int RedByte() const;
    int GreenByte() const;
    int BlueByte() const;
    int AlphaByte() const;

    bool operator==(const Color& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a && m_hasAlpha == other.m_hasAlpha;
    }
    bool operator!=(const Color& other) const { return !(*this == other); }

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

private:
    bool m_hasAlpha = false;
};
