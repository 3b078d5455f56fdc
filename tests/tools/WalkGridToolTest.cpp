/*
 * Feeds text maps to the walk grid program and checks the binary grid it writes. Run stores the
 * map and starts the program, and Decode expands the run-length file into rows of codes, refusing
 * a file whose sizes do not add up. The tests compare the decoded pixels with the map's
 * characters, push a row past the longest run, and make sure that a bad map leaves no grid behind.
 */
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The walk grid as its file lays it out: a header of five 32-bit words
// (two reserved, width, height, run count), then 3-byte runs {code, length}.
struct WalkGridFile
{
    // Counted in pixels, not tiles: four characters at tile 4 make 16.
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::vector<int>> pixels; // [row][column] codes
};

// Lowest byte first, so 0, 0, 1, 0 reads as 65536. The top byte is widened to unsigned before the
// shift, since 128 or more shifted by 24 does not fit an int. The caller makes sure that four
// bytes follow at.
uint32_t Read32(const std::vector<unsigned char>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

bool Decode(const std::string& path, WalkGridFile& grid)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 20)
        return false;
    grid.width = Read32(bytes, 8);
    grid.height = Read32(bytes, 12);
    const uint32_t runs = Read32(bytes, 16);
    // The size must match exactly, so both a cut-off file and trailing bytes are refused. Widening
    // runs first keeps the product from wrapping at 32 bits.
    if (bytes.size() != 20 + static_cast<size_t>(runs) * 3)
        return false;
    std::vector<int> row;
    for (uint32_t i = 0; i < runs; ++i)
    {
        const size_t at = 20 + static_cast<size_t>(i) * 3;
        const int code = bytes[at];
        // Two bytes, low one first, so a run covers at most 65535 pixels.
        const int length = bytes[at + 1] | (bytes[at + 2] << 8);
        row.insert(row.end(), static_cast<size_t>(length), code);
        // A run may not cross into the next row: with width 16, runs of 10 and 8 reach 18 and
        // fail.
        if (row.size() >= grid.width)
        {
            // A row's runs add up to exactly its width.
            if (row.size() != grid.width)
                return false;
            grid.pixels.push_back(row);
            row.clear();
        }
    }
    // Pixels left over in row mean that the last row was never filled.
    return row.empty() && grid.pixels.size() == grid.height;
}

class WalkGridToolTest : public testing::Test
{
protected:
    // Returns the raw status of std::system, of which the tests use only zero or not zero.
    int Run(const std::string& map)
    {
        std::ofstream(m_folder.Disk("map.walk.txt"), std::ios::binary) << map;
        const std::string command = std::string("\"") + PW_WALKGRID_PROGRAM + "\" \"" +
                                    m_folder.Disk("map.walk.txt") + "\" \"" + m_folder.Disk("map.nmb") +
                                    "\" 2>/dev/null";
        return std::system(command.c_str());
    }

    TempFolder m_folder;
};
}

TEST_F(WalkGridToolTest, EveryCharacterBecomesASquareOfItsCode)
{
    // The character and its code are separate things: '3' stands for code 12. The map also covers
    // carriage returns, a comment and a blank line ahead of the legend, and text after the blank
    // line that ends the rows.
    ASSERT_EQ(Run("// a yard with a door and a gate\r\n"
                  "tile 4\r\n"
                  "\r\n"
                  "legend # 0 2 hedge\r\n"
                  "legend . 1 0 grass\r\n"
                  "legend a 2 6 house door: home\r\n"
                  "legend 3 12 8 gate\r\n"
                  "map\r\n"
                  "##a#\r\n"
                  "#..3\r\n"
                  "....\r\n"
                  "\r\n"
                  "after the blank line nothing is read\r\n"),
              0);
    WalkGridFile grid;
    ASSERT_TRUE(Decode(m_folder.Disk("map.nmb"), grid));
    EXPECT_EQ(grid.width, 16u);
    EXPECT_EQ(grid.height, 12u);
    const char* const cells[] = {"##a#", "#..3", "...."};
    for (uint32_t y = 0; y < grid.height; ++y)
        for (uint32_t x = 0; x < grid.width; ++x)
        {
            // Dividing by the tile size finds the character: pixel 13, 5 falls in cells[1][3],
            // which is '3', so 12 is expected.
            const char c = cells[y / 4][x / 4];
            const int expected = c == '#' ? 0 : c == '.' ? 1 : c == 'a' ? 2 : 12;
            ASSERT_EQ(grid.pixels[y][x], expected) << "pixel " << x << ", " << y;
        }
}

TEST_F(WalkGridToolTest, RowsWiderThanARunSplitTheirRuns)
{
    // 256 tiles of 256 pixels: 65536 walkable pixels in one row, one more
    // than a run can hold.
    const std::string header = "tile 256\nlegend . 1 0 grass\nmap\n";
    ASSERT_EQ(Run(header + std::string(256, '.') + "\n"), 0);
    WalkGridFile grid;
    ASSERT_TRUE(Decode(m_folder.Disk("map.nmb"), grid));
    EXPECT_EQ(grid.width, 65536u);
    EXPECT_EQ(grid.height, 256u);
    // The last pixel of the row, the one that a single run of 65535 would miss.
    EXPECT_EQ(grid.pixels[255][65535], 1);
    // One tile more, 65792 pixels across, is refused.
    EXPECT_NE(Run(header + std::string(257, '.') + "\n"), 0);
}

TEST_F(WalkGridToolTest, AMapItCannotReadWritesNoGrid)
{
    // Each map differs from a readable one in a single point, so the failure can be put down to
    // that point. Code 300, for instance, does not fit the one byte a run has for it.
    const char* const maps[] = {
        "legend . 1 0 grass\nmap\n..\n",              // no tile size
        "tile 4\nlegend . 1 0 grass\nmap\n..\n...\n", // ragged rows
        "tile 4\nlegend . 1 0 grass\nmap\n.x\n",      // not in the legend
        "tile 4\nlegend . 300 0 grass\nmap\n..\n",    // no such code
        "tile 4\nlegend . 1 0 grass\nmap\n",          // no rows
        "tile 4\nfence 3\nlegend . 1 0 grass\nmap\n..\n", // unknown line
    };
    for (const char* map : maps)
    {
        // Clears what an earlier map might have left, so that the check below speaks for this map
        // alone. Removing a file that does not exist is no error.
        std::filesystem::remove(m_folder.Disk("map.nmb"));
        EXPECT_NE(Run(map), 0) << map;
        EXPECT_FALSE(std::filesystem::exists(m_folder.Disk("map.nmb"))) << map;
    }
}
