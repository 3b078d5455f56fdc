#pragma once

// A rectangle of the 1024 x 768 virtual screen (or of a picture's pixels).
struct NDSIntRect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    NDSIntRect() = default;
    NDSIntRect(int x_, int y_, int w_, int h_) : x(x_), y(y_), w(w_), h(h_) {}

    void Clear() { Set(0, 0, 0, 0); }
    void Set(int x_, int y_, int w_, int h_)
    {
        x = x_;
        y = y_;
        w = w_;
        h = h_;
    }

    // x <= px < x + w and y <= py < y + h.
    bool Contains(const int point[2]) const;
    // Touching on the right or bottom edge counts as intersecting.
    bool Intersects(const NDSIntRect& other) const;
};

// A layout placement: position and depth on the virtual screen.
struct NDSPoint3
{
    int x = 0;
    int y = 0;
    int z = 0;
};
