// Writes a walk grid (".nmb") from its character map.
//
//   pw_walkgrid <map.walk.txt> <out.nmb>
//
// The character map: lines starting with "//" are comments and blank lines
// before the map are skipped. "tile <pixels>" gives the side of the square
// each character stands for; one "legend <character> <code> <tile> <name>"
// line per character gives its walk code (0 blocked, 1 walkable, 2 to 255
// special cells) and its tile of the tile page (the tile map's business,
// not the grid's); then "map" and the rows, top row first, all equally
// long, up to the end of the file or a blank line.
//
// The grid is (columns x tile) pixels wide and (rows x tile) pixels high.
// The file, little-endian: two reserved 32-bit words (0), the width, the
// height and the run count (32-bit each), then per run its code (8-bit) and
// its length (16-bit); the runs of each pixel row add up to the width.

#include "tools/walkgrid/WalkGridBytes.h"
#include "tools/walkgrid/WalkMap.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int kMaxCell = 1024;
constexpr uint32_t kMaxSide = 1u << 16;
constexpr uint32_t kMaxRunLength = 0xFFFF;

struct Run
{
    int code;
    uint32_t length;
};
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: pw_walkgrid <map.walk.txt> <out.nmb>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "pw_walkgrid: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WalkMap map;
    std::string error;
    if (!map.Parse(text, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (map.tileSize > kMaxCell)
    {
        std::fprintf(stderr, "%s: tiles of %d pixels, at most %d\n", argv[1], map.tileSize, kMaxCell);
        return 1;
    }
    const int cell = map.tileSize;
    std::vector<std::vector<int>> rows;
    for (int r = 0; r < map.Rows(); ++r)
    {
        std::vector<int> row;
        for (int c = 0; c < map.Columns(); ++c)
            row.push_back(map.CodeAt(c, r));
        rows.push_back(std::move(row));
    }
    const uint32_t width = static_cast<uint32_t>(rows.front().size() * static_cast<size_t>(cell));
    const uint32_t height = static_cast<uint32_t>(rows.size() * static_cast<size_t>(cell));
    if (width > kMaxSide || height > kMaxSide)
    {
        std::fprintf(stderr, "%s: the grid of %u x %u pixels is too large\n", argv[1], width, height);
        return 1;
    }

    // One cell row gives cell identical pixel rows.
    std::vector<Run> runs;
    for (const std::vector<int>& row : rows)
    {
        std::vector<Run> pixelRow;
        for (int code : row)
        {
            if (!pixelRow.empty() && pixelRow.back().code == code)
                pixelRow.back().length += static_cast<uint32_t>(cell);
            else
                pixelRow.push_back({code, static_cast<uint32_t>(cell)});
        }
        for (int repeat = 0; repeat < cell; ++repeat)
            for (Run run : pixelRow)
            {
                while (run.length > kMaxRunLength)
                {
                    runs.push_back({run.code, kMaxRunLength});
                    run.length -= kMaxRunLength;
                }
                runs.push_back(run);
            }
    }

    std::string bytes = walkgridbytes::Header(static_cast<int>(width), static_cast<int>(height),
                                              static_cast<uint32_t>(runs.size()));
    for (const Run& run : runs)
        bytes += walkgridbytes::Run(run.code, static_cast<int>(run.length));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
    {
        std::fprintf(stderr, "pw_walkgrid: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
