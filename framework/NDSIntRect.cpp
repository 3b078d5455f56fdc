/*
 * Half-open point test, and an overlap test that is not symmetric for rectangles that merely
 * touch.
 */
#include "framework/NDSIntRect.h"

bool NDSIntRect::Contains(const int point[2]) const
{
    return x <= point[0] && point[0] < x + w && y <= point[1] && point[1] < y + h;
}

bool NDSIntRect::Intersects(const NDSIntRect& other) const
{
    return x < other.x + other.w && x + w >= other.x && y < other.y + other.h && y + h >= other.y;
}
