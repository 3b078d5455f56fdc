#include "tests/states/base/PlayfieldHarness.h"
#include "tools/walkgrid/WalkGridBytes.h"

#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/XmlNode.h"
#include "core/XmlParser.h"
#include "framework/gui/ScrollElement.h"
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
    void UpdateState(float seconds) override
    {
        IsoState::UpdateState(seconds);
        MoveAvatar();
        UpdateView();
    }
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

const bool kIsoRegistered =
    (GameStateRegistry().Register("WalkiesState2", []() -> GameState* { return new IsoTestState(); }), true);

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
    EXPECT_EQ(m_state->GetWalkGrid(), nullptr);
    EXPECT_FALSE(m_state->IsWalkable(0, 0));
    EXPECT_TRUE(m_harness.LogContains("IsoState::LoadWalkGrid: <PP>\\Iso\\Missing.nmb cannot be opened"));
}

TEST_F(IsoStateTest, TheSceneFilePlacesTheModels)
{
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
    m_state->avatarX = 100;
    m_harness.Step();
    EXPECT_EQ(m_state->GetInfoBox()->GetTargetHeight(), 3);
    m_harness.Step();
    EXPECT_EQ(m_state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);

    m_state->keepInfoBox = true;
    m_state->ShowInfoBox("Kept", "Stays", nullptr, 2, false);
    m_harness.Steps(2);
    EXPECT_EQ(m_state->GetInfoBox()->GetTargetHeight(), 2);
    EXPECT_EQ(g_cells.size(), 3u);
}

TEST_F(IsoStateTest, TheStylusSteersUnlessLockedOrNear)
{
    m_state->avatarX = 400;
    m_state->avatarY = 400;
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
    m_state->avatarX = 5000;
    m_state->avatarY = 5000;
    m_harness.Steps(10);
    EXPECT_EQ(m_state->GetViewX(), 0);
    EXPECT_EQ(m_state->GetViewY(), 0);
}

TEST_F(IsoStateTest, AmbientSoundsComeEveryThreeToSixSeconds)
{
    EXPECT_FLOAT_EQ(m_state->GetAmbientTimer(), IsoState::kFirstAmbientDelay);
    m_harness.Steps(4, 0.3f);
    EXPECT_NEAR(m_state->GetAmbientTimer(), 0.3f, 1e-4f);
    m_harness.Step(0.3f);
    EXPECT_GE(m_state->GetAmbientTimer(), 3.0f);
    EXPECT_LT(m_state->GetAmbientTimer(), 6.0f);
}
