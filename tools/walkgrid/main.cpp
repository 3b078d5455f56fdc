// Writes a walk grid (".nmb") from a character map of the kind of
// "data\pc\MainMenu\CourtYard.walk.txt": every pixel of a map tile gets the
// walk code its character has in the map's legend.
//   pw_walkgrid <character map> <walk grid out>
// The grid's rows are the map's pixel lines, each stored as runs of one
// code: a code byte and a 16-bit length, after a header of two reserved
// words, the width, the height and the run count (little-endian).
#include "tools/walkgrid/WalkMap.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kMaxRunLength = 0xFFFF;

void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// One pixel line of tile row r: the codes of its tiles, equal neighbours
// merged into one run.
void AppendRow(const WalkMap& map, int row, std::vector<uint8_t>& runs, uint32_t& count)
{
    int column = 0;
    while (column < map.Columns())
    {
        const int code = map.CodeAt(column, row);
        int end = column;
        while (end < map.Columns() && map.CodeAt(end, row) == code)
            ++end;
        int length = (end - column) * map.tileSize;
        while (length > 0)
        {
            const int piece = length > kMaxRunLength ? kMaxRunLength : length;
            runs.push_back(static_cast<uint8_t>(code));
            runs.push_back(static_cast<uint8_t>(piece));
            runs.push_back(static_cast<uint8_t>(piece >> 8));
            ++count;
            length -= piece;
        }
        column = end;
    }
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <character map> <walk grid out>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "pw_walkgrid: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    WalkMap map;
    std::string error;
    if (!map.Parse(text.str(), error))
    {
        std::fprintf(stderr, "pw_walkgrid: %s: %s\n", argv[1], error.c_str());
        return 1;
    }

    std::vector<uint8_t> runs;
    uint32_t count = 0;
    for (int row = 0; row < map.Rows(); ++row)
    {
        // Every pixel line of a tile row is the same.
        std::vector<uint8_t> line;
        uint32_t lineCount = 0;
        AppendRow(map, row, line, lineCount);
        for (int y = 0; y < map.tileSize; ++y)
        {
            runs.insert(runs.end(), line.begin(), line.end());
            count += lineCount;
        }
    }
    std::vector<uint8_t> file;
    PutWord(file, 0);
    PutWord(file, 0);
    PutWord(file, static_cast<uint32_t>(map.PixelWidth()));
    PutWord(file, static_cast<uint32_t>(map.PixelHeight()));
    PutWord(file, count);
    file.insert(file.end(), runs.begin(), runs.end());

    // Written beside the target and renamed over it, so a failed run never
    // leaves half a grid that the next build would take as done.
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out.flush())
        {
            std::fprintf(stderr, "pw_walkgrid: cannot write %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0)
    {
        std::fprintf(stderr, "pw_walkgrid: cannot write %s\n", argv[2]);
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
