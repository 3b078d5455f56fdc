#include "states/base/WalkGrid.h"

#include <cstddef>
#include <cstdint>

// Reads arbitrary bytes as a walk-grid file and asks for the code of every
// pixel of the grid and a border around it, as a play field and the walk
// paths do.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WalkGrid grid;
    if (!grid.Load(data, size, "fuzz.nmb"))
        return 0;
    // Large grids are sampled so one input stays fast.
    const int stepX = grid.GetWidth() / 64 + 1;
    const int stepY = grid.GetHeight() / 64 + 1;
    long sum = 0;
    for (int y = -1; y <= grid.GetHeight() + 1; y += stepY)
    {
        for (int x = -1; x <= grid.GetWidth() + 70000; x += (x > grid.GetWidth() ? 9973 : stepX))
            sum += grid.GetCode(x, y);
    }
    (void)sum;
    return 0;
}
