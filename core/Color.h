#pragma once

// A colour with channels nominally 0 .. 1. It remembers whether an alpha was
// supplied, so that users can tell an opaque default from a chosen alpha.
class Color
{
public:
    // (0, 0, 0, 1) without alpha.
    Color() = default;
    Color(float red, float green, float blue) : r(red), g(green), b(blue) {}
    Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha), m_hasAlpha(true) {}
    // Bytes 0 .. 255.
    Color(int red, int green, int blue) { SetRGBBytes(red, green, blue); }
    Color(int red, int green, int blue, int alpha) { SetRGBABytes(red, green, blue, alpha); }

    void SetRGB(float red, float green, float blue)
    {
        r = red;
        g = green;
        b = blue;
    }
    void SetRGBA(float red, float green, float blue, float alpha)
    {
        SetRGB(red, green, blue);
        SetAlpha(alpha);
    }
    void SetRGBBytes(int red, int green, int blue) { SetRGB(red / 255.0f, green / 255.0f, blue / 255.0f); }
    void SetRGBABytes(int red, int green, int blue, int alpha)
    {
        SetRGBBytes(red, green, blue);
        SetAlphaByte(alpha);
    }
    void SetAlpha(float alpha)
    {
        a = alpha;
        m_hasAlpha = true;
    }
    void SetAlphaByte(int alpha) { SetAlpha(alpha / 255.0f); }
    void SetHasAlpha() { m_hasAlpha = true; }
    void ClearHasAlpha() { m_hasAlpha = false; }
    bool HasAlpha() const { return m_hasAlpha; }

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

private:
    bool m_hasAlpha = false;
};
