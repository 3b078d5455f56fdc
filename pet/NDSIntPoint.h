#pragma once

#include <cmath>
#include <cstdint>

// An integer 2-D vector of the handheld-style code: map pixels, screen units.
struct NDSIntPoint
{
    int x = 0;
    int y = 0;

    // The length, truncated.
    int Length() const
    {
        const double squared = static_cast<double>(x) * x + static_cast<double>(y) * y;
        return static_cast<int>(std::sqrt(squared));
    }
};
