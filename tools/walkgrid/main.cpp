// Writes a walk grid (".nmb") from its text map.
//
//   pw_walkgrid <map.nmb.txt> <out.nmb>
//
// The text map: lines starting with ";" are comments and blank lines are
// skipped. The first other line is "cell <pixels>": the side of the square
// that each character of the map stands for (64 for one character a tile).
// Every following line is one row of cells, all rows equally long, top row
// first:
//
//   #        blocked (code 0)
//   .        walkable ground (code 1)
//   2 to 9   walkable special cells, codes 2 to 9
//   A to Z   walkable special cells, codes 10 to 35
//
// The grid is then (columns x cell) pixels wide and (rows x cell) pixels
// high. The file, little-endian: two reserved 32-bit words (0), the width,
// the height and the run count (32-bit each), then per run its code (8-bit)
// and its length (16-bit); the runs of each pixel row add up to the width.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kMaxCell = 1024;
constexpr uint32_t kMaxSide = 1u << 16;
constexpr uint32_t kMaxRunLength = 0xFFFF;

int CodeOf(char c)
{
    if (c == '#')
        return 0;
    if (c == '.')
        return 1;
    if (c >= '2' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return 10 + (c - 'A');
    return -1;
}

void Put32(std::vector<unsigned char>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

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
        std::fprintf(stderr, "usage: pw_walkgrid <map.nmb.txt> <out.nmb>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
    {
        std::fprintf(stderr, "pw_walkgrid: cannot read %s\n", argv[1]);
        return 1;
    }
    int cell = 0;
    std::vector<std::vector<int>> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (cell == 0)
        {
            std::istringstream header(line);
            std::string word;
            if (!(header >> word >> cell) || word != "cell" || cell < 1 || cell > kMaxCell)
            {
                std::fprintf(stderr, "%s:%d: expected \"cell <pixels>\" (1 to %d)\n", argv[1], number, kMaxCell);
                return 1;
            }
            continue;
        }
        std::vector<int> row;
        for (size_t i = 0; i < line.size(); ++i)
        {
            const int code = CodeOf(line[i]);
            if (code < 0)
            {
                std::fprintf(stderr, "%s:%d:%zu: '%c' is no cell code\n", argv[1], number, i + 1, line[i]);
                return 1;
            }
            row.push_back(code);
        }
        if (!rows.empty() && row.size() != rows.front().size())
        {
            std::fprintf(stderr, "%s:%d: row of %zu cells, the first has %zu\n", argv[1], number, row.size(),
                         rows.front().size());
            return 1;
        }
        rows.push_back(std::move(row));
    }
    if (cell == 0 || rows.empty())
    {
        std::fprintf(stderr, "%s: no map\n", argv[1]);
        return 1;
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

    std::vector<unsigned char> bytes;
    Put32(bytes, 0);
    Put32(bytes, 0);
    Put32(bytes, width);
    Put32(bytes, height);
    Put32(bytes, static_cast<uint32_t>(runs.size()));
    for (const Run& run : runs)
    {
        bytes.push_back(static_cast<unsigned char>(run.code));
        bytes.push_back(static_cast<unsigned char>(run.length & 0xFF));
        bytes.push_back(static_cast<unsigned char>(run.length >> 8));
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
    {
        std::fprintf(stderr, "pw_walkgrid: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
