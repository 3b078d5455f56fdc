/*
 * Drives IsoState through a small subclass, registered as "WalkiesState2", on a map of green tiles
 * written to disk before the start. The subclass loads tile map, walk grid, sprites and scene in
 * InitState; each update then runs the base state, moves the avatar and lets the view follow. The
 * tests set avatarX and avatarY in map pixels, feed keys or stylus, step the harness and read back
 * facing, view and sounds. In the walk grid 0 blocks, 1 is plain ground, and the door's 2 calls
 * ShowCellInfo, which records it in g_cells.
 */
#include "tests/states/base/PlayfieldHarness.h"
#include "tools/walkgrid/WalkGridBytes.h"

#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/XmlNode.h"
#include "core/Quaternion.h"
#include "core/XmlParser.h"
#include "framework/GameLoop.h"
#include "framework/NDSCameraManager.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/ScrollElement.h"
#include "graphics/TextureManager.h"
#include "pet/Avatar.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/AvatarSteering.h"
#include "states/base/InfoBox.h"
#include "states/base/IsoState.h"
#include "states/base/SceneXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kColumns = 20;
constexpr int kRows = 16;
constexpr int kMapWidth = kColumns * 64;
constexpr int kMapHeight = kRows * 64;
// A door: the right half of rows 500..599.
constexpr int kDoorCode = 2;
constexpr int kDoorTop = 500;
constexpr int kDoorBottom = 600;
// The tile picture as the texture manager knows it.
constexpr const char* kTilesTexture = "data\\pc\\Iso\\tiles";

// Codes handed to ShowCellInfo, in the order of the updates. The list outlives the states, so
// SetUp has to empty it for each test.
std::vector<int> g_cells;

// A walk map as the walks build one: tile map, walk grid and overlay list,
// the avatar steered and the view following it every update.
class IsoTestState : public IsoState
{
public:
    void InitState() override
    {
        IsoState::InitState();
        CreateTileMap("<PP>\\Iso\\TileMap.xml", "<PP>\\Iso\\");
        LoadWalkGrid("<PP>\\Iso\\TileMap.nmb");
        LoadSprites("<PP>\\Iso\\Sprites.xml", "<PP>\\Iso\\");
        LoadSceneXml("<PP>\\Iso\\Map.xml");
    }
    // The avatar moves before the view does, so the stylus is read against the view of the
    // previous update, and the view then follows the new position.
    void UpdateState(float seconds) override
    {
        IsoState::UpdateState(seconds);
        MoveAvatar();
        UpdateView();
    }
    // Draws from back to front: the base state, the tiles, the map's overlay, and the base overlay
    // last so that it ends up on top.
    void RenderState() override
    {
        BaseState::RenderState();
        RenderTileMap();
        IsoState::RenderOverlay();
        BaseState::RenderOverlay();
    }
    void ShowCellInfo(int code) override { g_cells.push_back(code); }
    const char* GetName() const override { return "WalkiesState2"; }
};

// The comma expression drops what Register returns and yields true, so initialising this constant
// is what registers the factory. The name must be the one SetUp hands to Start.
const bool kIsoRegistered =
    (GameStateRegistry().Register("WalkiesState2", []() -> GameState* { return new IsoTestState(); }), true);

// Where the walk map's tests leave to: a plain state with no map of its own.
class LeftIsoTestState : public BaseState
{
public:
    void RenderState() override
    {
        BaseState::RenderState();
        RenderOverlay();
    }
    const char* GetName() const override { return "ShopState1"; }
};

const bool kLeftRegistered =
    (GameStateRegistry().Register("ShopState1", []() -> GameState* { return new LeftIsoTestState(); }), true);

// Writes the grid row by row as runs of equal code. The header needs the number of runs, so it is
// built last and put in front: the 924 plain rows give one run each and the 100 door rows two,
// 1124 in all. The runs of a row must add up to kMapWidth.
std::string WalkGridFile()
{
    using walkgridbytes::Run;
    std::string runs;
    uint32_t count = 0;
    for (int y = 0; y < kMapHeight; ++y)
    {
        if (y >= kDoorTop && y < kDoorBottom)
        {
            runs += Run(1, kMapWidth / 2) + Run(kDoorCode, kMapWidth / 2);
            count += 2;
        }
        else
        {
            runs += Run(1, kMapWidth);
            ++count;
        }
    }
    return walkgridbytes::Header(kMapWidth, kMapHeight, count) + runs;
}

// Every cell refers to tile 0, the only one, which takes up the whole of tiles.tga. Cells are the
// attributes c0, c1 and so on of one R element per row.
std::string TileMapFile(int rows, int columns)
{
    std::ostringstream xml;
    xml << "<Root><ScrollElement><MapInfo rows=\"" << rows << "\" colums=\"" << columns
        << "\" numtiles=\"1\" uwidth=\"1\" vheight=\"1\"/><Map>";
    for (int r = 0; r < rows; ++r)
    {
        xml << "<R";
        for (int c = 0; c < columns; ++c)
            xml << " c" << c << "=\"0\"";
        xml << "/>";
    }
    xml << "</Map><TileInfo><T number=\"0\" page=\"0\" u=\"0\" v=\"0\"/></TileInfo>"
           "<TexturePages><P name=\"tiles.tga\"/></TexturePages></ScrollElement></Root>";
    return xml.str();
}

class IsoStateTest : public testing::Test
{
protected:
    // The files have to be on disk before Start, because the state reads them in InitState.
    // Exact.xml is not loaded there but by the test that needs it: 16 x 64 by 12 x 64 pixels is
    // just the size of the screen.
    void SetUp() override
    {
        (void)kIsoRegistered;
        g_cells.clear();
        m_harness.WriteProjectFile("Iso/TileMap.xml", TileMapFile(kRows, kColumns));
        m_harness.WriteProjectFile("Iso/Exact.xml", TileMapFile(12, 16));
        m_harness.WriteProjectFile("Iso/TileMap.nmb", WalkGridFile());
        m_harness.WriteProjectFile("Iso/Sprites.xml",
                                   "<Root><SpriteList><S width=\"64\" height=\"64\" xpos=\"300\" ypos=\"300\""
                                   " texture=\"tiles.tga\"/><S width=\"32\" texture=\"tiles.tga\"/></SpriteList></Root>");
        m_harness.WriteProjectFile("Iso/Map.xml",
                                   "<Map><Avatar><StartScreenPosition x=\"50\" y=\"60\"/><Scale x=\"2\" y=\"3\" z=\"4\"/>"
                                   "</Avatar><Pet><StartScreenPosition x=\"70\" y=\"80\"/></Pet></Map>");
        m_harness.WriteProjectImage("Iso/tiles.tga", 64, 64, [](int, int) { return RwRGBA{0, 160, 0, 255}; });
        ASSERT_TRUE(m_harness.Start("WalkiesState2")) << m_harness.Log();
        m_state = dynamic_cast<IsoState*>(MainProgram::Instance()->GetCurrentState());
        ASSERT_NE(m_state, nullptr);
    }

    ScreenHarness m_harness{PlayfieldHarnessOptions()};
    IsoState* m_state = nullptr;
};
}

TEST_F(IsoStateTest, TheGridAndTheMapBoundWhatIsWalkable)
{
    EXPECT_EQ(m_state->GetMapWidth(), kMapWidth);
    EXPECT_EQ(m_state->GetMapHeight(), kMapHeight);
    ASSERT_NE(m_state->GetWalkGrid(), nullptr);
    struct Case
    {
        int x, y, code;
    };
    // (1279, 1023) is the last cell, and the points beyond an edge read as 0. In the door rows the
    // first run is 640 long, yet x 640 still answers with its code; 641 is the first column to
    // read as the door.
    const Case cases[] = {{0, 0, 1},        {1279, 1023, 1}, {700, 550, kDoorCode}, {640, 550, 1},
                          {641, 550, 2},    {1280, 0, 0},    {0, 1024, 0},          {-1, 10, 0},
                          {10, -1, 0},      {100000, 5, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_state->GetCellCode(c.x, c.y), c.code) << c.x << "," << c.y;
        EXPECT_EQ(m_state->IsWalkable(c.x, c.y), c.code != 0) << c.x << "," << c.y;
    }
    EXPECT_EQ(m_state->GetOverlaySprites().size(), 2u);

    // A grid that is not there leaves nothing walkable.
    m_state->LoadWalkGrid("<PP>\\Iso\\Missing.nmb");
    // A failed load drops the grid that was there before instead of keeping it.
    EXPECT_EQ(m_state->GetWalkGrid(), nullptr);
    EXPECT_FALSE(m_state->IsWalkable(0, 0));
    EXPECT_TRUE(m_harness.LogContains("IsoState::LoadWalkGrid: <PP>\\Iso\\Missing.nmb cannot be opened"));
}

TEST_F(IsoStateTest, TheSceneFilePlacesTheModels)
{
    // The file gives screen positions, which are doubled to map pixels: 50, 60 becomes 100, 120
    // and 70, 80 becomes 140, 160.
    EXPECT_EQ(m_state->avatarX, 100);
    EXPECT_EQ(m_state->avatarY, 120);
    EXPECT_EQ(m_state->petX, 140);
    EXPECT_EQ(m_state->petY, 160);
    EXPECT_FLOAT_EQ(Avatar::Instance()->GetScale().y, 3.0f);
    EXPECT_FLOAT_EQ(Pet::Instance()->GetScale().y, 1.0f); // no "Scale": unchanged
}

// A start far off any map is held where doubling it to map pixels and
// scrolling toward it cannot overflow; the field goes on running.
TEST_F(IsoStateTest, StartPositionsFarOffTheMapAreHeld)
{
    // 2000000000 doubled no longer fits a 32 bit int, and -99999999999 does not fit even before
    // that. The pet's x is an ordinary 70, to show that each coordinate is held by itself.
    const std::string text = "<Map><Avatar><StartScreenPosition x=\"2000000000\" y=\"-99999999999\"/></Avatar>"
                             "<Pet><StartScreenPosition x=\"70\" y=\"1048577\"/></Pet></Map>";
    XmlParser parser;
    const std::unique_ptr<XmlNode> root = parser.ParseText(text.c_str(), static_cast<int>(text.size()));
    ASSERT_NE(root, nullptr);
    m_state->LoadScene(root.get());
    EXPECT_EQ(m_state->avatarX, SceneXml::kFarOff * 2);
    EXPECT_EQ(m_state->avatarY, -SceneXml::kFarOff * 2);
    EXPECT_EQ(m_state->petX, 140);
    EXPECT_EQ(m_state->petY, SceneXml::kFarOff * 2);
    EXPECT_TRUE(m_harness.LogContains("IsoState: x=\"2000000000\" of StartScreenPosition lies far off any screen"))
        << m_harness.Log();
    m_harness.Step();
    EXPECT_EQ(m_harness.CurrentState(), "WalkiesState2");
}

TEST_F(IsoStateTest, KeysTurnTheAvatarAndCellsCallTheirHook)
{
    m_state->avatarX = 100;
    m_state->avatarY = 100;
    m_harness.KeyDown(platform::vk::kLeft);
    m_harness.Step();
    EXPECT_EQ(m_state->GetFacing(), 6);
    EXPECT_FLOAT_EQ(Avatar::Instance()->GetHeading(), Avatar::GetDirectionHeading(6));
    m_harness.KeyDown(platform::vk::kUp);
    m_harness.Step();
    EXPECT_EQ(m_state->GetFacing(), 7);
    EXPECT_FLOAT_EQ(Avatar::Instance()->GetHeading(), Avatar::GetDirectionHeading(7));
    m_harness.KeyUp(platform::vk::kLeft);
    m_harness.KeyUp(platform::vk::kUp);

    // Standing on the door calls its hook in every update.
    m_state->avatarX = 700;
    m_state->avatarY = 550;
    m_harness.Steps(3);
    EXPECT_EQ(g_cells, (std::vector<int>{kDoorCode, kDoorCode, kDoorCode}));
    EXPECT_EQ(m_state->GetFacing(), AvatarSteering::kNoDirection);

    // Back on plain ground, a shown text goes one update after leaving.
    m_state->ShowInfoBox("Door", "A door", nullptr, 3, false);
    // Row 550 stays, but x 100 lies in its left half, which is plain ground. The first update
    // there leaves the text up and the second takes it down.
    m_state->avatarX = 100;
    m_harness.Step();
    EXPECT_EQ(m_state->GetInfoBox()->GetTargetHeight(), 3);
    m_harness.Step();
    EXPECT_EQ(m_state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);

    m_state->keepInfoBox = true;
    m_state->ShowInfoBox("Kept", "Stays", nullptr, 2, false);
    m_harness.Steps(2);
    EXPECT_EQ(m_state->GetInfoBox()->GetTargetHeight(), 2);
    // Still the three door updates: standing on plain ground has not called the hook.
    EXPECT_EQ(g_cells.size(), 3u);
}

TEST_F(IsoStateTest, TheStylusSteersUnlessLockedOrNear)
{
    m_state->avatarX = 400;
    m_state->avatarY = 400;
    // The first update steers before the view has followed, so the view is still at 0, 0 and
    // screen points equal map points: the stylus is 300 pixels to the right and level, which is
    // heading 90.
    m_harness.SetStylus(700, 400, true);
    m_harness.Step();
    EXPECT_EQ(m_state->GetFacing(), AvatarSteering::kStylus);
    EXPECT_NEAR(Avatar::Instance()->GetHeading(), 90.0f, 0.01f);

    m_harness.SetStylus(410, 410, true);
    m_harness.Step();
    EXPECT_EQ(m_state->GetFacing(), AvatarSteering::kNoDirection);

    m_state->stylusLocked = true;
    m_harness.SetStylus(400, 100, true);
    m_harness.Step();
    EXPECT_EQ(m_state->GetFacing(), AvatarSteering::kNoDirection);
    m_harness.SetStylus(400, 100, false);
}

TEST_F(IsoStateTest, TheViewFollowsTheAvatarWithinTheMap)
{
    // Centring the far corner would need a view at 1280 - 512 = 768 and 1024 - 384 = 640. The view
    // is therefore still moving in large steps when it meets the limit of 256, and it stops
    // exactly there, not a few pixels short.
    m_state->avatarX = kMapWidth;
    m_state->avatarY = kMapHeight;
    m_harness.Steps(80);
    EXPECT_EQ(m_state->GetViewX(), kMapWidth - 1024);
    EXPECT_EQ(m_state->GetViewY(), kMapHeight - 768);
    int x = 0;
    int y = 0;
    m_state->GetTileMap()->GetScroll(x, y);
    EXPECT_EQ(x, kMapWidth - 1024);
    EXPECT_EQ(y, kMapHeight - 768);

    m_state->avatarX = 0;
    m_state->avatarY = 0;
    m_harness.Steps(80);
    EXPECT_EQ(m_state->GetViewX(), 0);
    EXPECT_EQ(m_state->GetViewY(), 0);

    // A map of exactly one screen never scrolls.
    m_state->CreateTileMap("<PP>\\Iso\\Exact.xml", "<PP>\\Iso\\");
    // The room to scroll is 1024 - 1024 and 768 - 768, so even an avatar far outside cannot pull
    // the view away from 0.
    m_state->avatarX = 5000;
    m_state->avatarY = 5000;
    m_harness.Steps(10);
    EXPECT_EQ(m_state->GetViewX(), 0);
    EXPECT_EQ(m_state->GetViewY(), 0);
}

TEST_F(IsoStateTest, AmbientSoundsComeEveryThreeToSixSeconds)
{
    // Four steps of 0.3 leave 0.3 on the timer, so the first delay is 1.5 seconds. The fifth step
    // uses it up, and the timer is set anew somewhere from 3 to below 6.
    EXPECT_FLOAT_EQ(m_state->GetAmbientTimer(), IsoState::kFirstAmbientDelay);
    m_harness.Steps(4, 0.3f);
    EXPECT_NEAR(m_state->GetAmbientTimer(), 0.3f, 1e-4f);
    m_harness.Step(0.3f);
    EXPECT_GE(m_state->GetAmbientTimer(), 3.0f);
    EXPECT_LT(m_state->GetAmbientTimer(), 6.0f);
}

TEST_F(IsoStateTest, TheViewCentresTheAvatarWhereTheMapAllows)
{
    // The map is 256 pixels wider and higher than the screen: an avatar in
    // its middle is seen from half way. Each update moves the view an eighth
    // of the way, in whole pixels, so it comes to rest up to 7 pixels short.
    m_state->avatarX = kMapWidth / 2;
    m_state->avatarY = kMapHeight / 2;
    m_harness.Steps(80);
    // (1280 - 1024) / 2 = 128, and the same for y. The view comes from 0 and stops once an eighth
    // of the rest is 0 in whole numbers, as with 7 / 8, so it ends between 121 and 128.
    const int middleX = (kMapWidth - 1024) / 2;
    const int middleY = (kMapHeight - 768) / 2;
    EXPECT_GE(m_state->GetViewX(), middleX - 7);
    EXPECT_LE(m_state->GetViewX(), middleX);
    EXPECT_GE(m_state->GetViewY(), middleY - 7);
    EXPECT_LE(m_state->GetViewY(), middleY);
}

TEST_F(IsoStateTest, AmbientSoundsAreTheMapsOwnAtTheirVolume)
{
    NDSSoundEngine* sound = NDSSoundEngine::Instance();
    for (int round = 0; round < 4; ++round)
    {
        // The timer counts down and is wound up again the moment a sound plays.
        float last = m_state->GetAmbientTimer();
        // A rising timer is the sign that a sound was just started. The lambda updates last
        // through its reference capture, so each call compares with the one before.
        const auto played = [&] {
            const float now = m_state->GetAmbientTimer();
            const bool wound = now > last;
            last = now;
            return wound;
        };
        ASSERT_TRUE(m_harness.RunUntil(played, 100, 0.1f)) << round;
        std::vector<int> playing;
        // Looks through the whole sound table, not only the ambient range, so that any other sound
        // playing at that moment fails the count.
        for (int id = 0; id < NDSSoundEngine::kSoundCount; ++id)
        {
            const SoundEntry& entry = sound->GetEntry(id);
            if (entry.voice != nullptr && entry.voice->IsPlaying())
                playing.push_back(id);
        }
        ASSERT_EQ(playing.size(), 1u) << round;
        EXPECT_GE(playing[0], IsoState::kFirstAmbientSound) << round;
        EXPECT_LT(playing[0], IsoState::kFirstAmbientSound + IsoState::kAmbientSoundCount) << round;
        EXPECT_FLOAT_EQ(sound->GetEntry(playing[0]).volume, IsoState::kAmbientVolume * NDSSoundEngine::kOneOver127)
            << round;
    }
}

TEST_F(IsoStateTest, TheSceneFileAlsoTurnsTheModelsAndLightsTheMap)
{
    const std::string text = "<Map><Lights><L angle=\"10\" xaxis=\"1\"/></Lights>"
                             "<Avatar><StartOrientation angleY=\"90\"/></Avatar></Map>";
    XmlParser parser;
    const std::unique_ptr<XmlNode> root = parser.ParseText(text.c_str(), static_cast<int>(text.size()));
    ASSERT_NE(root, nullptr);
    m_state->LoadScene(root.get());
    EXPECT_EQ(m_state->GetScene().lightMask, 1);
    // A quarter turn about the upright axis.
    const Quaternion& turn = Avatar::Instance()->GetOrientation();
    // 90 degrees about y gives w = cos 45 and y = sin 45, both 0.7071. The signs are dropped
    // because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::fabs(turn.w), std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(std::fabs(turn.y), std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(turn.x, 0.0f, 1e-4f);
    EXPECT_NEAR(turn.z, 0.0f, 1e-4f);
}

TEST_F(IsoStateTest, EveryArrowKeyAndPairTurnsTheAvatar)
{
    using namespace platform::vk;
    // Facings count clockwise from up in steps of 45 degrees: 0 up, 2 right, 4 down, 6 left, with
    // the odd ones for the key pairs between.
    const struct
    {
        std::vector<int> keys;
        int facing;
    } cases[] = {
        {{kUp}, 0},   {{kUp, kRight}, 1},   {{kRight}, 2}, {{kDown, kRight}, 3},
        {{kDown}, 4}, {{kDown, kLeft}, 5}, {{kLeft}, 6},  {{kUp, kLeft}, 7},
    };
    m_state->avatarX = 100;
    m_state->avatarY = 100;
    for (const auto& c : cases)
    {
        for (int key : c.keys)
            m_harness.KeyDown(key);
        m_harness.Step();
        EXPECT_EQ(m_state->GetFacing(), c.facing) << c.facing;
        EXPECT_FLOAT_EQ(Avatar::Instance()->GetHeading(), Avatar::GetDirectionHeading(c.facing)) << c.facing;
        for (int key : c.keys)
            m_harness.KeyUp(key);
        m_harness.Step();
        EXPECT_EQ(m_state->GetFacing(), AvatarSteering::kNoDirection) << c.facing;
    }
}

TEST_F(IsoStateTest, TheStylusPointsFromTheScrolledViewAndNotThroughTheHud)
{
    // The view scrolled to the map's corner (256, 256): the middle of the
    // screen is then 200 map pixels above and 200 right of an avatar at
    // (568, 840), up and to the right, half way between heading 90 (right)
    // and 180 (up).
    m_state->avatarX = kMapWidth;
    m_state->avatarY = kMapHeight;
    m_harness.Steps(80);
    ASSERT_EQ(m_state->GetViewX(), kMapWidth - 1024);
    ASSERT_EQ(m_state->GetViewY(), kMapHeight - 768);
    m_state->avatarX = kMapWidth - 712;
    m_state->avatarY = kMapHeight - 184;
    ASSERT_FALSE(m_state->HitTestHud(512, 384));
    // With the view added, the touch is at map point 768, 640. Without it, 512, 384 would lie to
    // the left of the avatar and give another heading.
    m_harness.SetStylus(512, 384, true);
    m_harness.Step();
    EXPECT_EQ(m_state->GetFacing(), AvatarSteering::kStylus);
    EXPECT_NEAR(Avatar::Instance()->GetHeading(), 135.0f, 0.01f);
    m_harness.SetStylus(512, 384, false);
    m_harness.Step();

    // Locked, the same touch leaves the avatar standing.
    m_state->stylusLocked = true;
    m_harness.SetStylus(512, 384, true);
    m_harness.Step();
    EXPECT_EQ(m_state->GetFacing(), AvatarSteering::kNoDirection);
    m_harness.SetStylus(512, 384, false);
    m_harness.Step();
    m_state->stylusLocked = false;

    // A touch on the HUD is meant for the HUD, however far off the avatar.
    int hudX = -1;
    int hudY = -1;
    // Searches for a HUD point on a 4 pixel raster from the top left, so the test does not depend
    // on where the layout puts the HUD. Both loops end at the first hit, because hudX is then no
    // longer negative.
    for (int y = 0; y < 768 && hudX < 0; y += 4)
        for (int x = 0; x < 1024 && hudX < 0; x += 4)
            if (m_state->HitTestHud(x, y))
                hudX = x, hudY = y;
    ASSERT_GE(hudX, 0);
    m_harness.SetStylus(hudX, hudY, true);
    m_harness.Step();
    EXPECT_EQ(m_state->GetFacing(), AvatarSteering::kNoDirection) << hudX << "," << hudY;
    m_harness.SetStylus(hudX, hudY, false);
}

TEST_F(IsoStateTest, LeavingGivesTheMapsPicturesAndLightsBack)
{
    (void)kLeftRegistered;
    const std::string text = "<Map><Camera><Projection type=\"Perspective\"/></Camera>"
                             "<Lights><L angle=\"10\" xaxis=\"1\"/></Lights></Map>";
    XmlParser parser;
    const std::unique_ptr<XmlNode> root = parser.ParseText(text.c_str(), static_cast<int>(text.size()));
    ASSERT_NE(root, nullptr);
    m_state->LoadScene(root.get());
    // Light, camera and texture must exist before leaving, otherwise the checks at the end would
    // pass without anything having been given back.
    ASSERT_GT(GraphicsManager::Instance()->GetLightCount(), 0);
    ASSERT_NE(NDSCameraManager::Instance()->GetCamera(), nullptr);
    ASSERT_NE(TextureManager::Instance()->FindTexture(kTilesTexture, nullptr), nullptr);

    m_state->SetBackState("ShopState1");
    m_state->GoBack();
    // The name alone is not enough: the change is over only when no state is pending either.
    // m_state points to the state that was left and is not used from here on.
    ASSERT_TRUE(m_harness.RunUntil(
        [&] { return m_harness.CurrentState() == "ShopState1" && m_harness.PendingState().empty(); }, 120));
    EXPECT_EQ(TextureManager::Instance()->FindTexture(kTilesTexture, nullptr), nullptr);
    EXPECT_EQ(GraphicsManager::Instance()->GetLightCount(), 0);
    EXPECT_EQ(NDSCameraManager::Instance()->GetCamera(), nullptr);
}

TEST_F(IsoStateTest, TheWalkMapRunsTheStatesClockAndPause)
{
    // The clock is read in whole seconds, so 1.5 gives 1.
    m_harness.Step(1.5f);
    EXPECT_EQ(m_state->GetSeconds(), 1);
    m_harness.PressKey(platform::vk::kEscape);
    EXPECT_TRUE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
}
