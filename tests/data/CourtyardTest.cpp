/*
 * Checks that the files describing the courtyard agree with one another, taking the character map
 * CourtYard.walk.txt as the reference. The fixture parses that map and the scene file before each
 * test, and the tests compare them with the tile map, the overlay sprites and the binary walk
 * grid. Tests that turn world positions into map pixels must call InstallSceneCamera first,
 * because MapPixel projects through the camera held by NDSCameraManager. Reachability is worked
 * out on tiles with a flood fill from the door, and the codes found there are looked up in
 * kCellStates and in a fresh GameData career.
 */
#include "tests/data/DataTestSupport.h"
#include "tests/data/WalkGridFile.h"
#include "tools/walkgrid/WalkMap.h"

#include "framework/NDSCameraManager.h"
#include "framework/OrientationController.h"
#include "framework/ProjectionControllers.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "pet/GameData.h"
#include "platform/rw/RwRecordingBackend.h"
#include "states/base/WalkGrid.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <set>

namespace
{
// Where the house puts the avatar when the player leaves it: the door.
const Vector3 kHouseDoor(51.0f, 0.0f, -8.5f);
// The state behind each destination code of the courtyard, for a dog.
const char* const kCellStates[12] = {nullptr,          nullptr,         "WalkiesState1", "WalkiesState2",
                                     "WalkiesState3",  "WalkiesState4", "TricksState",   "FetchState",
                                     "TugOfWarState",  "AgilityState",  "MiniGameMenuState", "EditorState"};

// The fallback is text too, so a missing attribute goes through the same conversion as a present
// one. Text that does not start with a number gives 0.
float FloatAttribute(const XmlNode& node, const char* name, const char* fallback)
{
    return static_cast<float>(std::atof(node.GetAttribute(name, fallback).c_str()));
}

struct Pixel
{
    int x;
    int y;
};

class CourtyardTest : public GameRootTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because it makes the game root the working folder and
        // registers "<PP>", which both reads below depend on.
        GameRootTest::SetUp();
        std::string error;
        ASSERT_TRUE(m_map.Parse(ReadText("<PP>\\MainMenu\\CourtYard.walk.txt"), error)) << error;
        m_scene = ReadXml("<PP>\\MainMenu\\MainMenu.xml");
        ASSERT_NE(m_scene, nullptr);
    }

    void TearDown() override
    {
        // Undoes the set-up from the outside in. The camera manager goes before the renderer
        // camera, and the base class comes last because it ends the file system and the log.
        NDSCameraManager::DestroyInstance();
        // m_camera doubles as the sign that InstallSceneCamera ran. RwGraphics was given a plain
        // pointer to it, so that pointer is cleared before the camera is freed, and the backend is
        // taken away after the camera is gone.
        if (m_camera)
        {
            RwGraphics::Instance()->SetCamera(nullptr, false);
            m_camera.reset();
            RwSetBackend(nullptr);
        }
        // Drops the career a test may have started, so that its locks do not carry over into the
        // next test.
        GameData::DestroyInstance();
        GameRootTest::TearDown();
    }

    // The courtyard's camera as its scene file sets it up, applied to a
    // renderer camera of the virtual screen's size: map pixels are this
    // camera's screen pixels before the view scrolls.
    void InstallSceneCamera()
    {
        RwSetBackend(std::make_unique<RwRecordingBackend>());
        m_camera = std::make_unique<Camera>();
        ASSERT_TRUE(m_camera->Create(1024, 768, false, false, 0, 0));
        RwGraphics::Instance()->SetCamera(m_camera.get(), false);

        const XmlNode* camera = m_scene->FindChild("Camera");
        ASSERT_NE(camera, nullptr);
        const XmlNode* projection = camera->FindChild("Projection");
        const XmlNode* orientation = camera->FindChild("Orientation");
        ASSERT_TRUE(projection != nullptr && orientation != nullptr);
        // The play field scrolls by moving the camera, which only a parallel
        // projection does without distorting the ground.
        ASSERT_EQ(projection->GetAttribute("type", ""), "Ortho");
        auto* ortho = new OrthoController();
        const float width = FloatAttribute(*projection, "width", "32");
        const float height = FloatAttribute(*projection, "height", "32");
        // The extents are split evenly about the view axis, so the camera's line of sight meets
        // the middle of the screen. With the fallback of 32, left and right become -16 and 16, and
        // top and bottom 16 and -16.
        ortho->SetLeftRight(-width / 2, width / 2);
        ortho->SetTopBottom(height / 2, -height / 2);
        ortho->SetClipPlanes(FloatAttribute(*projection, "near", "1"), FloatAttribute(*projection, "far", "256"));
        auto* pose = new OrientationController();
        pose->SetAngles(FloatAttribute(*orientation, "angleX", "0"), FloatAttribute(*orientation, "angleY", "0"),
                        FloatAttribute(*orientation, "angleZ", "0"));
        pose->SetPosition(FloatAttribute(*orientation, "x", "0"), FloatAttribute(*orientation, "y", "0"),
                          FloatAttribute(*orientation, "z", "0"));
        auto* handheld = new NDSCamera();
        handheld->SetProjectionController(ortho);
        handheld->SetOrientationController(pose);
        NDSCameraManager::Instance()->SetCamera(handheld);
        handheld->Update(0.0f);
        handheld->Apply();
    }

    static Pixel MapPixel(const Vector3& world)
    {
        // Starts outside the map, so a projection that wrote nothing would not pass for the pixel
        // at the corner.
        int out[2] = {-1, -1};
        NDSCameraManager::Instance()->WorldToScreen(world.x, world.y, world.z, out);
        return {out[0], out[1]};
    }

    // The tiles the avatar can walk to from a tile, four ways.
    std::vector<std::vector<bool>> Reachable(int column, int row) const
    {
        // A breadth-first flood fill. The result is indexed by row and then column, while the
        // queue holds pairs of column and row.
        std::vector<std::vector<bool>> seen(static_cast<size_t>(m_map.Rows()),
                                            std::vector<bool>(static_cast<size_t>(m_map.Columns()), false));
        std::deque<std::pair<int, int>> open = {{column, row}};
        // The start tile must lie inside the map, as it is indexed without a check. It is marked
        // whatever its code is, so the caller has to make sure that it is ground.
        seen[static_cast<size_t>(row)][static_cast<size_t>(column)] = true;
        while (!open.empty())
        {
            const auto [c, r] = open.front();
            open.pop_front();
            // Naming std::pair in the first entry fixes the element type of the list; the bare
            // braces after it rely on that.
            for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            {
                const int nc = c + dc;
                const int nr = r + dr;
                // The bounds are tested first, so neither CodeAt nor seen is asked about a tile
                // outside the map. Code 0 is what blocks: the fill passes through destination
                // tiles as it does through plain ground.
                if (nc < 0 || nr < 0 || nc >= m_map.Columns() || nr >= m_map.Rows() || m_map.CodeAt(nc, nr) == 0 ||
                    seen[static_cast<size_t>(nr)][static_cast<size_t>(nc)])
                    continue;
                // Marked when queued rather than when taken out, so a tile enters the queue once
                // even if several neighbours lead to it.
                seen[static_cast<size_t>(nr)][static_cast<size_t>(nc)] = true;
                open.emplace_back(nc, nr);
            }
        }
        return seen;
    }

    WalkMap m_map;
    // The tests keep plain pointers to nodes inside this tree, so it has to stay in place until
    // they are done.
    std::unique_ptr<XmlNode> m_scene;
    std::unique_ptr<Camera> m_camera;
};
}

TEST_F(CourtyardTest, TheMapIsFencedInAndKnowsOnlyTheCourtyardsCodes)
{
    EXPECT_EQ(m_map.tileSize, 64);
    // The scrolling ground needs at least a screen of tiles.
    EXPECT_GE(m_map.Columns(), 16);
    // 16 tiles of 64 pixels make 1024 and 12 make 768, the size InstallSceneCamera gives the
    // screen.
    EXPECT_GE(m_map.Rows(), 12);
    std::set<int> codes;
    for (const auto& [character, legend] : m_map.legend)
    {
        // 11 is the last index of kCellStates, which the door test indexes with these codes.
        EXPECT_LE(legend.code, 11) << character;
        codes.insert(legend.code);
    }
    // Several characters may share a code. The set tells whether the legend defines a code, not
    // whether the map uses it; the door test settles that for codes 2 to 11.
    for (int code = 0; code <= 11; ++code)
        EXPECT_EQ(codes.count(code), 1u) << "no tile with code " << code;
    // Along the four edges just code 1, plain ground, is refused. Blocked tiles and destination
    // tiles may stand there.
    for (int c = 0; c < m_map.Columns(); ++c)
    {
        EXPECT_NE(m_map.CodeAt(c, 0), 1) << "column " << c << " leads off the top";
        EXPECT_NE(m_map.CodeAt(c, m_map.Rows() - 1), 1) << "column " << c << " leads off the bottom";
    }
    for (int r = 0; r < m_map.Rows(); ++r)
    {
        EXPECT_NE(m_map.CodeAt(0, r), 1) << "row " << r << " leads off the left";
        EXPECT_NE(m_map.CodeAt(m_map.Columns() - 1, r), 1) << "row " << r << " leads off the right";
    }
}

TEST_F(CourtyardTest, TheCameraLooksAtTheWorldOriginSoThatScrollingFollowsTheAvatar)
{
    InstallSceneCamera();
    // The middle of the 1024 x 768 screen, which the evenly split projection puts on the camera's
    // line of sight.
    const Vector3 centre = NDSCameraManager::Instance()->ScreenToGround(512, 384);
    EXPECT_NEAR(centre.x, 0.0f, 1.0f);
    EXPECT_NEAR(centre.z, 0.0f, 1.0f);
    // A step on the ground is the same number of pixels wherever it is taken.
    const Pixel a = MapPixel(Vector3(0, 0, 0));
    const Pixel b = MapPixel(Vector3(100, 0, 100));
    const Pixel c = MapPixel(Vector3(900, 0, 700));
    const Pixel d = MapPixel(Vector3(1000, 0, 800));
    // Both differences come from the ground step (100, 0, 100), taken once from the origin and
    // once from (900, 0, 700). The pixel of slack allows for end points rounded to whole pixels.
    EXPECT_NEAR(b.x - a.x, d.x - c.x, 1);
    EXPECT_NEAR(b.y - a.y, d.y - c.y, 1);
}

TEST_F(CourtyardTest, TheHouseDoorLandsOnOpenGroundFromWhichTheHouseAndAnOpenDestinationAreReached)
{
    InstallSceneCamera();
    const Pixel door = MapPixel(kHouseDoor);
    // Plain ground around the door, so a pixel or two of rounding changes
    // nothing and the house's title does not pop up on arrival.
    for (int dy = -8; dy <= 8; dy += 4)
    {
        // Steps of four from -8 to 8 both ways probe 25 points around the door.
        for (int dx = -8; dx <= 8; dx += 4)
            EXPECT_EQ(m_map.CodeAtPixel(door.x + dx, door.y + dy), 1) << door.x + dx << ", " << door.y + dy;
    }

    // Whole-number division turns a pixel into its tile: pixel 130 lies in tile 2, as 130 / 64
    // drops the remainder.
    const auto reach = Reachable(door.x / m_map.tileSize, door.y / m_map.tileSize);
    GameData& data = *GameData::Instance();
    // The locks asked about below must be those of a career that has just begun.
    data.NewGame();
    std::set<int> reached;
    for (int r = 0; r < m_map.Rows(); ++r)
    {
        for (int c = 0; c < m_map.Columns(); ++c)
        {
            if (reach[static_cast<size_t>(r)][static_cast<size_t>(c)])
                reached.insert(m_map.CodeAt(c, r));
        }
    }
    for (int code = 2; code <= 11; ++code)
        EXPECT_EQ(reached.count(code), 1u) << kCellStates[code] << " cannot be reached from the door";
    EXPECT_EQ(reached.count(10), 1u) << "the house";
    bool openDestination = false;
    for (int code = 2; code <= 11; ++code)
    {
        // The house, code 10, does not count here: a new player needs some other place that is
        // both within reach and unlocked. One is enough.
        if (code != 10 && reached.count(code) == 1 && !data.IsLocked(GameData::GetLocationId(kCellStates[code])))
            openDestination = true;
    }
    EXPECT_TRUE(openDestination) << "every destination in reach is locked for a new career";
    // The house's entrance lies right at the door.
    const int doorColumn = door.x / m_map.tileSize;
    const int doorRow = door.y / m_map.tileSize;
    // Row 0 is the top of the map, so this is the tile directly above the door.
    EXPECT_EQ(m_map.CodeAt(doorColumn, doorRow - 1), 10);
}

TEST_F(CourtyardTest, ThePetStartsOnGroundItCanWalk)
{
    const XmlNode* pet = m_scene->FindChild("Pet");
    ASSERT_NE(pet, nullptr);
    const XmlNode* start = pet->FindChild("StartScreenPosition");
    ASSERT_NE(start, nullptr);
    // Given in half-resolution units.
    const int x = 2 * std::atoi(start->GetAttribute("x", "0").c_str());
    // A start value of 300 means pixel 600, in tile 9. A missing attribute reads as 0 and lands on
    // the map's edge, where the fence test allows no code 1, so the check below fails as it
    // should.
    const int y = 2 * std::atoi(start->GetAttribute("y", "0").c_str());
    EXPECT_EQ(m_map.CodeAtPixel(x, y), 1) << x << ", " << y;
}

TEST_F(CourtyardTest, TheTileMapShowsTheCharacterMap)
{
    const std::unique_ptr<XmlNode> file = ReadXml("<PP>\\MainMenu\\CourtYard.xml");
    ASSERT_NE(file, nullptr);
    const XmlNode* map = file->FindChild("ScrollElement");
    ASSERT_NE(map, nullptr);
    const XmlNode* info = map->FindChild("MapInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::atoi(info->GetAttribute("rows", "0").c_str()), m_map.Rows());
    // The attribute is spelled "colums" in the file, and the lookup has to use the same spelling;
    // otherwise the count would read as 0.
    EXPECT_EQ(std::atoi(info->GetAttribute("colums", "0").c_str()), m_map.Columns());
    const int tileCount = std::atoi(info->GetAttribute("numtiles", "0").c_str());
    const float tileWidth = FloatAttribute(*info, "uwidth", "0");
    const float tileHeight = FloatAttribute(*info, "vheight", "0");
    EXPECT_FLOAT_EQ(tileWidth, 0.125f);
    EXPECT_FLOAT_EQ(tileHeight, 0.125f);

    const XmlNode* rows = map->FindChild("Map");
    ASSERT_NE(rows, nullptr);
    // Fatal on a mismatch, because the loop below fetches a child for each map row.
    ASSERT_EQ(rows->GetChildCount(), m_map.Rows());
    for (int r = 0; r < m_map.Rows(); ++r)
    {
        for (int c = 0; c < m_map.Columns(); ++c)
        {
            // The cells of a row are attributes named c0, c1 and so on. A missing one reads as -1,
            // so it is not mistaken for tile 0.
            std::string name = "c";
            name += std::to_string(c);
            const int tile = std::atoi(rows->GetChild(r)->GetAttribute(name.c_str(), "-1").c_str());
            EXPECT_EQ(tile, m_map.legend.at(m_map.At(c, r)).tile) << "row " << r << " column " << c;
        }
    }

    const XmlNode* tiles = map->FindChild("TileInfo");
    ASSERT_NE(tiles, nullptr);
    ASSERT_EQ(tiles->GetChildCount(), tileCount);
    for (const auto& [character, legend] : m_map.legend)
        EXPECT_LT(legend.tile, tileCount) << character;
    for (int n = 0; n < tileCount; ++n)
    {
        // Tile n of the 512 x 512 page: eight a row.
        const XmlNode& tile = *tiles->GetChild(n);
        EXPECT_EQ(std::atoi(tile.GetAttribute("page", "-1").c_str()), 0) << n;
        // Tile 10 is the third of the second row: 10 % 8 = 2 gives u = 0.25 and 10 / 8 = 1 gives v
        // = 0.125.
        EXPECT_FLOAT_EQ(FloatAttribute(tile, "u", "-1"), static_cast<float>(n % 8) * tileWidth) << n;
        EXPECT_FLOAT_EQ(FloatAttribute(tile, "v", "-1"), static_cast<float>(n / 8) * tileHeight) << n;
    }
    const XmlNode* pages = map->FindChild("TexturePages");
    ASSERT_NE(pages, nullptr);
    // One page is enough, since the tiles above were all expected to name page 0.
    ASSERT_EQ(pages->GetChildCount(), 1);
    EXPECT_EQ(pages->GetChild(0)->GetAttribute("name", ""), "courtyard_tiles.tga");
}

TEST_F(CourtyardTest, OverlaySpritesRedrawTreesExactlyWhereTheyStand)
{
    const std::unique_ptr<XmlNode> file = ReadXml("<PP>\\MainMenu\\Sprites.xml");
    ASSERT_NE(file, nullptr);
    const XmlNode* list = file->FindChild("SpriteList");
    ASSERT_NE(list, nullptr);
    int trees = 0;
    for (int r = 0; r < m_map.Rows(); ++r)
        trees += static_cast<int>(std::count(m_map.rows[static_cast<size_t>(r)].begin(),
                                             m_map.rows[static_cast<size_t>(r)].end(), 'T'));
    // As many sprites as there are 'T' characters in the map; the loop below then checks that each
    // sprite stands on one.
    ASSERT_EQ(list->GetChildCount(), trees);
    for (int i = 0; i < list->GetChildCount(); ++i)
    {
        const XmlNode& sprite = *list->GetChild(i);
        const int x = std::atoi(sprite.GetAttribute("xpos", "0").c_str());
        const int y = std::atoi(sprite.GetAttribute("ypos", "0").c_str());
        // Positions are map pixels at a tile's top left corner: 320 is accepted as tile 5, 330 is
        // not.
        EXPECT_EQ(x % m_map.tileSize, 0) << i;
        EXPECT_EQ(y % m_map.tileSize, 0) << i;
        EXPECT_EQ(m_map.At(x / m_map.tileSize, y / m_map.tileSize), 'T') << i;
        EXPECT_EQ(sprite.GetAttribute("width", "0"), "64") << i;
        EXPECT_EQ(sprite.GetAttribute("height", "0"), "64") << i;
        // A texture that is not in the game root yet is accepted when the manifest's text mentions
        // its name.
        EXPECT_TRUE(FileSystem::Instance()->Exists("<PP>\\MainMenu\\" + sprite.GetAttribute("texture", "")) ||
                    ReadText("data\\manifest.txt").find(sprite.GetAttribute("texture", "")) != std::string::npos)
            << sprite.GetAttribute("texture", "");
    }
}

// The walk grid the build writes from the character map gives every pixel
// of a tile the tile's code, as the game's grid reader finds it.
TEST_F(CourtyardTest, TheWalkGridFileMatchesTheCharacterMap)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadBytes("<PP>\\MainMenu\\CourtYard.nmb", bytes));
    // The file is read twice: WalkGridFile exposes the runs so whole pixel rows can be compared,
    // and WalkGrid below shows what the game itself gets from the same bytes.
    WalkGridFile strict;
    std::string error;
    ASSERT_TRUE(strict.Parse(bytes, error)) << error;
    ASSERT_EQ(strict.width, m_map.PixelWidth());
    ASSERT_EQ(strict.height, m_map.PixelHeight());
    for (int y = 0; y < strict.height; ++y)
    {
        int x = 0;
        // x is the first pixel of the run. A run of 100 pixels from x = 100 ends at pixel 199 and
        // touches tiles 1 to 3; the - 1 keeps a run that ends on a tile's edge from claiming the
        // next tile.
        for (const WalkGridFile::Run& run : strict.rows[static_cast<size_t>(y)])
        {
            // Every tile the run touches has the run's code.
            for (int column = x / m_map.tileSize; column <= (x + run.length - 1) / m_map.tileSize; ++column)
            {
                ASSERT_EQ(run.code, m_map.CodeAt(column, y / m_map.tileSize))
                    << "pixel row " << y << ", run from " << x << " over tile column " << column;
            }
            x += run.length;
        }
    }

    WalkGrid grid;
    ASSERT_TRUE(grid.Load(bytes.data(), bytes.size(), "CourtYard.nmb"));
    for (int r = 0; r < m_map.Rows(); ++r)
    {
        for (int c = 0; c < m_map.Columns(); ++c)
        {
            const int x = c * m_map.tileSize;
            const int y = r * m_map.tileSize;
            // The centre and four points two pixels in from the corners of a 64-pixel tile, enough
            // to show a grid that is shifted or scaled.
            for (const auto& [dx, dy] : {std::pair{2, 2}, {32, 32}, {61, 61}, {2, 61}, {61, 2}})
                EXPECT_EQ(grid.GetCode(x + dx, y + dy), m_map.CodeAt(c, r)) << "tile " << c << ", " << r;
        }
    }
    InstallSceneCamera();
    const Pixel door = MapPixel(kHouseDoor);
    // Joins the three sources: the scene's camera places the door, and the game's own grid must
    // call that pixel plain ground.
    EXPECT_EQ(grid.GetCode(door.x, door.y), 1);
}
