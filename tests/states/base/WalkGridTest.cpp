#include "core/File.h"
#include "core/FileSystem.h"
#include "states/base/WalkGrid.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct RunSpec
{
    int code;
    int length;
};

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A ".nmb" image; declared < 0 declares the runs given.
std::vector<uint8_t> Nmb(uint32_t width, uint32_t height, const std::vector<RunSpec>& runs, int64_t declared = -1)
{
    std::vector<uint8_t> out;
    PutU32(out, 0xDEADBEEFu);
    PutU32(out, 7);
    PutU32(out, width);
    PutU32(out, height);
    PutU32(out, static_cast<uint32_t>(declared < 0 ? static_cast<int64_t>(runs.size()) : declared));
    for (const RunSpec& run : runs)
    {
        out.push_back(static_cast<uint8_t>(run.code));
        out.push_back(static_cast<uint8_t>(run.length));
        out.push_back(static_cast<uint8_t>(run.length >> 8));
    }
    return out;
}

// A file that claims more bytes than it reads, as one cut short on the disk.
class ShortReadFile : public MemFile
{
public:
    int size() override { return MemFile::size() + 5; }
};

// The small grid: 10 x 2 pixels, row 0 code 1 then 0, row 1 code 2.
std::vector<uint8_t> SmallGrid()
{
    return Nmb(10, 2, {{1, 4}, {0, 6}, {2, 10}});
}
}

TEST(WalkGridTest, FindRunAnswersByCumulativeLength)
{
    WalkGrid grid;
    const std::vector<uint8_t> data = SmallGrid();
    ASSERT_TRUE(grid.Load(data.data(), data.size(), "small.nmb"));
    EXPECT_EQ(grid.GetWidth(), 10);
    EXPECT_EQ(grid.GetHeight(), 2);
    EXPECT_EQ(grid.GetRunCount(), 3);
    struct Case
    {
        int x, y;
        int run; // index into the runs, -1 none
    };
    const Case cases[] = {
        {0, 0, 0},   // the first run also answers x = 0
        {1, 0, 0},   {4, 0, 0},   // a run's end is that run, not the next
        {5, 0, 1},   {10, 0, 1},  {11, 0, -1}, // past the row's last run
        {0, 1, 2},   {10, 1, 2},  {11, 1, -1},
        {2, 2, -1},  // y past the height
        {3, 1000000, -1}, {-1, 0, -1}, {0, -1, -1},
    };
    for (const Case& c : cases)
    {
        const WalkGrid::Run* run = grid.FindRun(c.x, c.y);
        if (c.run < 0)
        {
            EXPECT_EQ(run, nullptr) << c.x << "," << c.y;
            EXPECT_EQ(grid.GetCode(c.x, c.y), 0) << c.x << "," << c.y;
            continue;
        }
        ASSERT_NE(run, nullptr) << c.x << "," << c.y;
        const int expectedCode[] = {1, 0, 2};
        EXPECT_EQ(run->code, expectedCode[c.run]) << c.x << "," << c.y;
        EXPECT_EQ(grid.GetCode(c.x, c.y), expectedCode[c.run]) << c.x << "," << c.y;
    }
}

TEST(WalkGridTest, RowsEndWhenTheirRunsCoverTheWidth)
{
    // Row 0 overshoots the width (7 + 7 >= 10); row 1 starts with the third run.
    WalkGrid grid;
    const std::vector<uint8_t> data = Nmb(10, 3, {{1, 7}, {3, 7}, {0, 10}, {4, 5}, {5, 5}});
    ASSERT_TRUE(grid.Load(data.data(), data.size(), "overshoot.nmb"));
    EXPECT_EQ(grid.GetRowStart(0), 0);
    EXPECT_EQ(grid.GetRowStart(1), 2);
    EXPECT_EQ(grid.GetRowStart(2), 3);
    EXPECT_EQ(grid.GetCode(8, 0), 3);
    EXPECT_EQ(grid.GetCode(14, 0), 3); // the overshooting run still answers
    EXPECT_EQ(grid.GetCode(15, 0), 0);
    EXPECT_EQ(grid.GetCode(5, 2), 4);
    EXPECT_EQ(grid.GetCode(6, 2), 5);
}

TEST(WalkGridTest, ShortAndLongRunListsStayInTheirRows)
{
    // Runs for one of three rows: the rest are empty.
    WalkGrid shortGrid;
    const std::vector<uint8_t> few = Nmb(4, 3, {{1, 4}});
    ASSERT_TRUE(shortGrid.Load(few.data(), few.size(), "few.nmb"));
    EXPECT_EQ(shortGrid.GetCode(2, 0), 1);
    EXPECT_EQ(shortGrid.FindRun(0, 1), nullptr);
    EXPECT_EQ(shortGrid.FindRun(0, 2), nullptr);

    // Runs for three rows of a two-row grid: the third row's runs are
    // ignored, also for x past the last row's width.
    WalkGrid longGrid;
    const std::vector<uint8_t> many = Nmb(4, 2, {{1, 4}, {2, 4}, {3, 4}});
    ASSERT_TRUE(longGrid.Load(many.data(), many.size(), "many.nmb"));
    EXPECT_EQ(longGrid.GetCode(4, 1), 2);
    EXPECT_EQ(longGrid.FindRun(5, 1), nullptr);
    EXPECT_EQ(longGrid.GetRowStart(2), 2);
}

TEST(WalkGridTest, HostileFilesAreRefusedWithALoggedError)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data;
    };
    std::vector<uint8_t> truncatedRun = SmallGrid();
    truncatedRun.pop_back();
    // A sound width and height, the run count cut off.
    std::vector<uint8_t> cutHeader = SmallGrid();
    cutHeader.resize(19);
    const Case cases[] = {
        {"empty", {}},
        {"short header", std::vector<uint8_t>(19, 0)},
        {"header cut short", cutHeader},
        {"count past the file", Nmb(10, 2, {{1, 10}}, 2)},
        {"count far past the file", Nmb(10, 2, {{1, 10}}, 0xFFFFFFFFu)},
        {"last run cut", truncatedRun},
        {"zero width", Nmb(0, 2, {{1, 4}})},
        {"zero height", Nmb(10, 0, {{1, 4}})},
        {"huge height", Nmb(10, 0xFFFFFFFFu, {{1, 10}})},
        {"huge width", Nmb(0x80000000u, 1, {{1, 10}})},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        WalkGrid grid;
        const std::vector<uint8_t> good = SmallGrid();
        ASSERT_TRUE(grid.Load(good.data(), good.size(), "good.nmb"));
        EXPECT_FALSE(grid.Load(c.data.data(), c.data.size(), c.name)) << c.name;
        EXPECT_FALSE(grid.IsLoaded()) << c.name;
        EXPECT_EQ(grid.GetCode(0, 0), 0) << c.name;
        EXPECT_EQ(grid.FindRun(0, 1), nullptr) << c.name;
        EXPECT_EQ(log.Errors(), 1) << c.name;
        EXPECT_TRUE(log.Contains(std::string("WalkGrid::Load: ") + c.name)) << c.name;
    }
}

TEST(WalkGridTest, LoadsThroughTheFileSystem)
{
    TempFolder folder;
    const std::vector<uint8_t> data = SmallGrid();
    folder.Write("Map/TileMap.nmb", std::string(data.begin(), data.end()));
    FileSystem::DestroyInstance();
    File* file = FileSystem::Instance()->OpenRead(folder.Engine("Map\\TileMap.nmb"));
    ASSERT_NE(file, nullptr);
    WalkGrid grid;
    EXPECT_TRUE(grid.Load(file, "TileMap.nmb"));
    FileSystem::Instance()->Close(file);
    EXPECT_EQ(grid.GetCode(10, 1), 2);

    // A file past the size limit is refused before it is read, and the grid
    // it was to replace is gone. (Sparse: it takes no room on the disk.)
    folder.Write("Map/Huge.nmb", "");
    std::filesystem::resize_file(folder.Disk("Map/Huge.nmb"), static_cast<std::uintmax_t>(WalkGrid::kMaxFileSize) + 1);
    File* huge = FileSystem::Instance()->OpenRead(folder.Engine("Map\\Huge.nmb"));
    ASSERT_NE(huge, nullptr);
    {
        LogCapture log;
        EXPECT_FALSE(grid.Load(huge, "Huge.nmb"));
        EXPECT_TRUE(log.Contains("WalkGrid::Load: Huge.nmb: file size 67108865 is out of range")) << log.Text();
    }
    FileSystem::Instance()->Close(huge);
    EXPECT_FALSE(grid.IsLoaded());
    EXPECT_EQ(grid.GetCode(10, 1), 0);

    EXPECT_FALSE(grid.Load(nullptr, "missing.nmb"));
    FileSystem::DestroyInstance();
}

TEST(WalkGridTest, AFileThatReadsShortIsRefused)
{
    std::vector<uint8_t> data = SmallGrid();
    ShortReadFile file;
    ASSERT_TRUE(file.attach(data.data(), static_cast<int>(data.size()), false));
    WalkGrid grid;
    LogCapture log;
    EXPECT_FALSE(grid.Load(&file, "short.nmb"));
    EXPECT_FALSE(grid.IsLoaded());
    EXPECT_TRUE(log.Contains("WalkGrid::Load: short.nmb: could not read its 34 bytes")) << log.Text();

    // The header alone is a grid of one size with no walkable pixel.
    const std::vector<uint8_t> header = Nmb(10, 2, {});
    EXPECT_TRUE(grid.Load(header.data(), header.size(), "header.nmb"));
    EXPECT_TRUE(grid.IsLoaded());
    EXPECT_EQ(grid.GetCode(0, 0), 0);
}
