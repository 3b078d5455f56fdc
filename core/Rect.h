/*
 * Stores a position and a size as floats and derives the far edges, with no check or normalising:
 * a negative width puts the right edge left of x.
 */
#pragma once

// A rectangle of viewports, screen areas and texture coordinates.
struct Rect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}

    void Set(float x_, float y_, float width_, float height_)
    {
        x = x_;
        y = y_;
        width = width_;
        height = height_;
    }

    constexpr float GetX() const { return x; }
    constexpr float GetY() const { return y; }
    constexpr float GetWidth() const { return width; }
    constexpr float GetHeight() const { return height; }
    // Computed on each call, so it follows later field changes.
    constexpr float GetRight() const { return x + width; }
    constexpr float GetBottom() const { return y + height; }
};
