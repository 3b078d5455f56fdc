/*
 * Checks the data files behind the four walk maps against each other and against what a walk
 * expects of them. The fixture parses one character map per walk, and the map tests use it as the
 * reference: the tile XML, the binary code grid, the overlay sprites and the points in the scene
 * file are compared with it tile by tile or pixel by pixel. Each map test repeats its checks for
 * every walk, with a trace that names the walk in a failure. The text test needs no map: it looks
 * up a list of keys in both language files and formats each text with the arguments it should
 * take.
 */
#include "tests/data/DataTestSupport.h"
#include "tests/data/WalkGridFile.h"
#include "tools/walkgrid/WalkMap.h"

#include "core/CheckedFormat.h"
#include "framework/text/NDSTextManager.h"
#include "states/base/WalkGrid.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace walkmaps
{
// Walks are numbered from 1, so the loops run from 1 to kWalks and walk n is held at index n - 1
// of m_maps.
constexpr int kWalks = 4;
// Where the courtyard leaves avatar and pet on every walk (a fresh career's
// stored start), in map pixels.
constexpr int kAvatarStart[2] = {400, 400};
// Starts are x, y pairs. With 64-pixel tiles the avatar's 400, 400 lies in column 6, row 6, and
// the pet's 400, 520 in column 6, row 8.
constexpr int kPetStart[2] = {400, 520};
// The pet's path keeps this far from the map's edge.
constexpr int kPathMargin = 16;

// Walk 3 gives a folder ending in Map03. The zero is fixed text, so the two-digit form holds only
// for walks 1 to 9. The closing backslash lets callers append a bare file name.
std::string Folder(int walk)
{
    return "<PP>\\Walkies\\Map0" + std::to_string(walk) + "\\";
}

// A missing attribute reads as -99999, a value that no size, tile or position compared here should
// have, so it shows up as a mismatch. Text that is present but not a number reads as 0, because
// atoi reports no error.
int IntAttribute(const XmlNode& node, const char* name)
{
    return std::atoi(node.GetAttribute(name, "-99999").c_str());
}

class WalkMapsTest : public GameRootTest
{
protected:
    void SetUp() override
    {
        GameRootTest::SetUp();
        for (int walk = 1; walk <= kWalks; ++walk)
        {
            std::string error;
            // A map that does not parse ends SetUp with a fatal failure. GoogleTest then skips the
            // test body, so no check runs against an incomplete reference.
            ASSERT_TRUE(m_maps[walk - 1].Parse(ReadText(Folder(walk) + "TileMap.walk.txt"), error))
                << walk << ": " << error;
        }
    }

    // The codes of every tile reachable from a tile, four ways.
    std::set<int> ReachableCodes(const WalkMap& map, int column, int row) const
    {
        // Breadth-first flood fill. The start tile goes into both containers without a check of
        // its own code, so a start on code 0 would still be expanded and 0 would appear in the
        // result.
        std::set<std::pair<int, int>> seen = {{column, row}};
        std::deque<std::pair<int, int>> open = {{column, row}};
        std::set<int> codes;
        while (!open.empty())
        {
            const auto [c, r] = open.front();
            open.pop_front();
            codes.insert(map.CodeAt(c, r));
            for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            {
                const int nc = c + dc;
                const int nr = r + dr;
                // The order matters: the bounds tests come before CodeAt so that it is asked only
                // about tiles on the map. Code 0 blocks the way. The insert both tests and marks
                // the tile, so a tile enters the queue once and the loop ends.
                if (nc < 0 || nr < 0 || nc >= map.Columns() || nr >= map.Rows() || map.CodeAt(nc, nr) == 0 ||
                    !seen.insert({nc, nr}).second)
                    continue;
                open.emplace_back(nc, nr);
            }
        }
        return codes;
    }

    WalkMap m_maps[kWalks];
};

TEST_F(WalkMapsTest, EveryMapIsFencedInAndEveryCellOfAWalkIsReachedFromTheStart)
{
    for (int walk = 1; walk <= kWalks; ++walk)
    {
        SCOPED_TRACE("walk " + std::to_string(walk));
        const WalkMap& map = m_maps[walk - 1];
        EXPECT_EQ(map.tileSize, 64);
        // A map scrolls: it is larger than the screen both ways.
        EXPECT_GT(map.PixelWidth(), 1024);
        EXPECT_GT(map.PixelHeight(), 768);
        // No tile on the outer edge may have code 1, the code required around the starts and at
        // the attraction points. Corners are looked at twice, once by each loop.
        for (int c = 0; c < map.Columns(); ++c)
        {
            EXPECT_NE(map.CodeAt(c, 0), 1) << "column " << c;
            EXPECT_NE(map.CodeAt(c, map.Rows() - 1), 1) << "column " << c;
        }
        for (int r = 0; r < map.Rows(); ++r)
        {
            EXPECT_NE(map.CodeAt(0, r), 1) << "row " << r;
            EXPECT_NE(map.CodeAt(map.Columns() - 1, r), 1) << "row " << r;
        }
        // Plain ground round both starts, so nothing pops up on arrival.
        for (const int* start : {kAvatarStart, kPetStart})
        {
            // Samples a 7 by 7 set of pixels, 8 apart, around each start. For x = 400 they run
            // from 376 to 424, which spans columns 5 and 6, so the neighbouring tiles must be
            // plain as well.
            for (int dy = -24; dy <= 24; dy += 8)
            {
                for (int dx = -24; dx <= 24; dx += 8)
                    EXPECT_EQ(map.CodeAtPixel(start[0] + dx, start[1] + dy), 1) << start[0] + dx << ", " << start[1] + dy;
            }
        }
        // The fill works in tiles, so the start pixel is divided down first: 400 / 64 gives column
        // 6 and row 6.
        const std::set<int> reached =
            ReachableCodes(map, kAvatarStart[0] / map.tileSize, kAvatarStart[1] / map.tileSize);
        for (int code = 1; code <= 9; ++code)
            EXPECT_EQ(reached.count(code), 1u) << "code " << code << " cannot be reached";
        // Keeps the loop above complete: a legend entry with code 10 would otherwise never be
        // looked for.
        for (const auto& [character, legend] : map.legend)
            EXPECT_LE(legend.code, 9) << character;
    }
}

TEST_F(WalkMapsTest, TheTileMapGridAndOverlaySpritesFollowTheCharacterMap)
{
    for (int walk = 1; walk <= kWalks; ++walk)
    {
        SCOPED_TRACE("walk " + std::to_string(walk));
        const WalkMap& map = m_maps[walk - 1];
        const std::unique_ptr<XmlNode> file = ReadXml(Folder(walk) + "TileMap.xml");
        ASSERT_NE(file, nullptr);
        const XmlNode* element = file->FindChild("ScrollElement");
        ASSERT_NE(element, nullptr);
        const XmlNode* info = element->FindChild("MapInfo");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(IntAttribute(*info, "rows"), map.Rows());
        // The attribute name is matched as spelt here. Under any other spelling the lookup would
        // fall back to -99999 and the comparison would fail.
        EXPECT_EQ(IntAttribute(*info, "colums"), map.Columns());
        const XmlNode* rows = element->FindChild("Map");
        ASSERT_NE(rows, nullptr);
        // Fatal, because the loop below takes a child for each map row and must not ask for one
        // beyond the end.
        ASSERT_EQ(rows->GetChildCount(), map.Rows());
        for (int r = 0; r < map.Rows(); ++r)
        {
            // Each row node keeps its tiles in attributes c0, c1 and so on. A map character
            // without a legend entry makes legend.at throw, which GoogleTest reports as a failure
            // of this test.
            for (int c = 0; c < map.Columns(); ++c)
            {
                // Appended, not joined with +: the optimiser warns wrongly about the join.
                std::string name = "c";
                name += std::to_string(c);
                ASSERT_EQ(IntAttribute(*rows->GetChild(r), name.c_str()), map.legend.at(map.At(c, r)).tile)
                    << "row " << r << " column " << c;
            }
        }
        const XmlNode* pages = element->FindChild("TexturePages");
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(pages->GetChildCount(), 1);
        EXPECT_EQ(pages->GetChild(0)->GetAttribute("name", ""), "tiles.tga");

        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadBytes(Folder(walk) + "TileMap.nmb", bytes));
        WalkGrid grid;
        ASSERT_TRUE(grid.Load(bytes.data(), bytes.size(), "TileMap.nmb"));
        // The sizes must agree before any pixel is sampled, since the sample positions come from
        // the map's rows and columns, not from the grid.
        ASSERT_EQ(grid.GetWidth(), map.PixelWidth());
        ASSERT_EQ(grid.GetHeight(), map.PixelHeight());
        for (int r = 0; r < map.Rows(); ++r)
        {
            for (int c = 0; c < map.Columns(); ++c)
            {
                // Three pixels per tile, near the first corner, in the middle and at the last
                // corner, catch a grid that is shifted or scaled. Tile 2, 3 is sampled at 129,
                // 193, at 160, 224 and at 191, 255.
                for (const auto& [dx, dy] : {std::pair{1, 1}, {32, 32}, {63, 63}})
                    ASSERT_EQ(grid.GetCode(c * 64 + dx, r * 64 + dy), map.CodeAt(c, r)) << "tile " << c << ", " << r;
            }
        }

        const std::unique_ptr<XmlNode> sprites = ReadXml(Folder(walk) + "Sprites.xml");
        ASSERT_NE(sprites, nullptr);
        const XmlNode* list = sprites->FindChild("SpriteList");
        ASSERT_NE(list, nullptr);
        // Every T in the character map stands for one sprite, so the sprite list must be exactly
        // as long as the number of T characters over all rows.
        int trees = 0;
        for (const std::string& row : map.rows)
            trees += static_cast<int>(std::count(row.begin(), row.end(), 'T'));
        ASSERT_EQ(list->GetChildCount(), trees);
        for (int i = 0; i < list->GetChildCount(); ++i)
        {
            const XmlNode& sprite = *list->GetChild(i);
            // Dividing by 64 finds the tile under the sprite, and the remainders below require its
            // position to be that tile's top-left corner. A sprite at 320, 448 belongs to column
            // 5, row 7.
            EXPECT_EQ(map.At(IntAttribute(sprite, "xpos") / 64, IntAttribute(sprite, "ypos") / 64), 'T') << i;
            EXPECT_EQ(IntAttribute(sprite, "xpos") % 64, 0) << i;
            EXPECT_EQ(IntAttribute(sprite, "ypos") % 64, 0) << i;
        }
    }
}

// The pet is sent to these points: each must be ground it can stand on, away
// from the cells, and the day's finds need at least one place each.
TEST_F(WalkMapsTest, AttractionPointsLieOnOpenGroundAndEveryFindHasAPlace)
{
    for (int walk = 1; walk <= kWalks; ++walk)
    {
        SCOPED_TRACE("walk " + std::to_string(walk));
        const WalkMap& map = m_maps[walk - 1];
        const std::unique_ptr<XmlNode> scene = ReadXml(Folder(walk) + "Map.xml");
        ASSERT_NE(scene, nullptr);
        for (const char* name : {"Butterflies", "Cans", "Lost", "Maps", "Bonus"})
        {
            const XmlNode* list = scene->FindChild(name);
            ASSERT_NE(list, nullptr) << name;
            EXPECT_GE(list->GetChildCount(), 1) << name;
            for (int i = 0; i < list->GetChildCount(); ++i)
            {
                const int x = IntAttribute(*list->GetChild(i), "x");
                const int y = IntAttribute(*list->GetChild(i), "y");
                // Coordinates are map pixels. A point without x or y reads as -99999 and so fails
                // the lower limit below.
                EXPECT_EQ(map.CodeAtPixel(x, y), 1) << name << " " << i << " at " << x << ", " << y;
                EXPECT_GE(x, kPathMargin) << name << " " << i;
                EXPECT_GE(y, kPathMargin) << name << " " << i;
                EXPECT_LE(x, map.PixelWidth() - kPathMargin) << name << " " << i;
                EXPECT_LE(y, map.PixelHeight() - kPathMargin) << name << " " << i;
            }
        }
        // The scene's own start (half map pixels) is the courtyard's.
        for (const auto& [model, start] : {std::pair{"Avatar", kAvatarStart}, {"Pet", kPetStart}})
        {
            const XmlNode* node = scene->FindChild(model);
            ASSERT_NE(node, nullptr) << model;
            const XmlNode* position = node->FindChild("StartScreenPosition");
            ASSERT_NE(position, nullptr) << model;
            // The stored position is doubled before comparing: the avatar's must be 200, 200 and
            // the pet's 200, 260.
            EXPECT_EQ(IntAttribute(*position, "x") * 2, start[0]) << model;
            EXPECT_EQ(IntAttribute(*position, "y") * 2, start[1]) << model;
        }
    }
}

// Reads one language file into a table from key to text. The check inside is EXPECT because a
// fatal ASSERT cannot be used in a function that returns a value, so the caller gets whatever was
// parsed.
std::map<std::string, std::string> ReadWalkTexts(const char* name)
{
    std::ifstream in(std::filesystem::path(PW_SOURCE_ROOT) / "data/pc/Texts" / name, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    std::vector<NDSTextManager::Entry> entries;
    EXPECT_TRUE(NDSTextManager::ParseLanguageFile(data.str(), name, entries)) << name;
    std::map<std::string, std::string> table;
    // emplace leaves an existing entry alone, so if a key occurs twice the first text is the one
    // tested.
    for (const auto& entry : entries)
        table.emplace(entry.key, entry.text);
    return table;
}

// Every key a walk asks for, with the numbers it passes, in both languages.
TEST(WalkTextsTest, EveryTextAWalkShowsIsThereAndTakesWhatTheWalkPasses)
{
    // Pairs each key with how many numbers its text must take; 0 means plain text.
    std::vector<std::pair<std::string, int>> keys;
    for (const char* key :
         {"MainMenuState", "Out_Infopost", "Out_Lost_Box", "Out_ArenaShop_Box", "Out_ArenaDog_Description",
          "Out_ArenaCat_Description", "Out_GeneralBox", "Out_Shop_Description", "Out_Arena_No", "ArenaPlayedTodayBox",
          "ArenaPlayedTodayBody", "Out_Contest_Box", "Out_Contest_No1", "Out_Contest_No2", "Out_Contest_NoTheme",
          "Out_Contest_Theme1", "Out_Contest_Theme2", "Out_Contest_Theme3", "Out_Found_Box", "Out_Bonus_Box",
          "Out_SoccerBall", "Out_BaseBall", "Out_Fish", "Out_Mouse", "Out_MapBox", "Walkies2UnlockBox",
          "Walkies3UnlockBox", "Walkies4UnlockBox"})
        keys.emplace_back(key, 0);
    for (int n = 1; n <= 4; ++n)
    {
        for (const char* prefix : {"Out_Signpost_Arena", "Out_Arena", "Out_Signpost_Shop", "ShopState"})
            keys.emplace_back(prefix + std::to_string(n), 0);
    }
    for (int n = 1; n <= 16; ++n)
    {
        keys.emplace_back("Out_Lost_" + std::to_string(n), 0);
        keys.emplace_back("Out_General" + std::to_string(n), 0);
    }
    // A lost value of 1 to 15 names the find; the body takes the reward.
    for (int n = 2; n <= 16; ++n)
        keys.emplace_back("Out_Found_" + std::to_string(n), 1);
    keys.emplace_back("Out_Map", 2);
    for (int n = 2; n <= 4; ++n)
        keys.emplace_back("Walkies" + std::to_string(n) + "UnlockBody", 1);

    for (const char* name : {"English.csv", "German.csv"})
    {
        const std::map<std::string, std::string> table = ReadWalkTexts(name);
        for (const auto& [key, numbers] : keys)
        {
            const auto found = table.find(key);
            if (found == table.end())
            {
                // Records the failure and goes on, so one run lists all missing keys in both
                // languages.
                ADD_FAILURE() << name << " has no text for " << key;
                continue;
            }
            std::vector<FormatArg> args;
            // The value 4 is only a sample; what counts is how many arguments there are and that
            // they are integers.
            for (int i = 0; i < numbers; ++i)
                args.emplace_back(4);
            std::string out;
            EXPECT_TRUE(FormatChecked(out, found->second.c_str(), args, NDSTextManager::kMaxFormattedLength))
                << name << " " << key << ": \"" << found->second << "\"";
            // Counts raw percent signs, so a text with too many or too few placeholders fails. A
            // literal percent written as %% counts as two and fails as well.
            EXPECT_EQ(std::count(found->second.begin(), found->second.end(), '%'), numbers) << name << " " << key;
        }
    }
}
}
