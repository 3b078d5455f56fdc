#pragma once

#include <cstdint>
#include <string>

// The bytes of a walk grid file (".nmb", described in states/base/WalkGrid.h):
// pw_walkgrid writes its files with them, and tests that write a grid into a
// game root do too.
namespace walkgridbytes
{
inline std::string U32(uint32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
}

// One run: its code byte and its 16-bit length.
inline std::string Run(int code, int length)
{
    std::string out;
    out.push_back(static_cast<char>(code));
    out.push_back(static_cast<char>(length & 0xFF));
    out.push_back(static_cast<char>(length >> 8));
    return out;
}

// The header of a width x height grid of runCount runs (the reserved words 0).
inline std::string Header(int width, int height, uint32_t runCount)
{
    return U32(0) + U32(0) + U32(static_cast<uint32_t>(width)) + U32(static_cast<uint32_t>(height)) + U32(runCount);
}
}
