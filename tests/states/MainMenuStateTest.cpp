#include "states/MainMenuState.h"
#include "tests/states/StateTestSupport.h"
#include "tools/walkgrid/WalkGridBytes.h"

#include "framework/gui/Button.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/text/NDSTextManager.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/InfoBox.h"
#include "states/base/SceneXml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace
{
// The courtyard's home cell, in map pixels: the tile above the house door.
constexpr int kHomeX = 8 * 64 + 32;
constexpr int kHomeY = 4 * 64 + 32;

class MainMenuStateTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    MainMenuState* Start()
    {
        if (!m_harness.Start("MainMenuState"))
            return nullptr;
        MakeHealthyPet();
        GameData::Instance()->UnlockAll();
        m_harness.Step();
        return CurrentStateAs<MainMenuState>();
    }

    // The avatar put straight on the map pixel. Between frames the camera
    // still shows the scrolled view; map pixels are its screen points in its
    // own pose, from which every update starts.
    static void PutAvatarAt(MainMenuState& state, int x, int y)
    {
        NDSCameraManager::Instance()->GetCamera()->Apply();
        const Vector3 world = IsoState::ScreenToWorld(x, y);
        Avatar::Instance()->SetPosition(world.x, world.y, world.z);
        state.avatarX = x;
        state.avatarY = y;
    }

    // The middle of the first tile with the cell code, or (-1, -1).
    static std::pair<int, int> FindCell(const MainMenuState& state, int code)
    {
        for (int y = 32; y < state.GetMapHeight(); y += 64)
            for (int x = 32; x < state.GetMapWidth(); x += 64)
                if (state.GetCellCode(x, y) == code)
                    return {x, y};
        return {-1, -1};
    }

    ScreenHarness m_harness{HouseScreenOptions()};
};

TEST_F(MainMenuStateTest, TheAvatarStartsAtTheHouseDoorOnWalkableGround)
{
    MainMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_NE(state->GetWalkGrid(), nullptr) << m_harness.Log();
    const Vector3& position = Avatar::Instance()->GetPosition();
    EXPECT_NEAR(position.x, 51.0f, 0.5f);
    EXPECT_NEAR(position.z, -8.5f, 0.5f);
    EXPECT_TRUE(state->IsWalkable(state->avatarX, state->avatarY));
    EXPECT_FALSE(state->GetInfoBox()->GetBackButton()->IsEnabled());
}

TEST_F(MainMenuStateTest, CellsLeadByTheBreed)
{
    MainMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetCellState(7), "FetchState");
    EXPECT_EQ(state->GetCellState(9), "AgilityState");
    EXPECT_EQ(state->GetCellState(10), "MiniGameMenuState");
    EXPECT_EQ(state->GetCellState(12), "");

    // A cat career hunts and leaps on the same cells.
    GameData::Instance()->SetBreed(5);
    // The fade through black in large clock steps.
    SwitchManager::Instance()->RequestSwitch("MainMenuState", GameLoop::kRequestScreen, 0);
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.PendingState().empty(); }, 20, 0.1f)) << m_harness.Log();
    state = CurrentStateAs<MainMenuState>();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetCellState(7), "HuntState");
    EXPECT_EQ(state->GetCellState(9), "LeapState");
    EXPECT_EQ(state->GetCellState(8), "TugOfWarState");
}

TEST_F(MainMenuStateTest, ArrowKeysWalkButBlockedGroundKeepsTheAvatar)
{
    MainMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int startX = state->avatarX;
    const int startY = state->avatarY;
    m_harness.KeyDown(platform::vk::kRight);
    m_harness.Steps(45);
    m_harness.KeyUp(platform::vk::kRight);
    m_harness.Steps(5);
    EXPECT_NE(std::make_pair(state->avatarX, state->avatarY), std::make_pair(startX, startY));
    EXPECT_TRUE(state->IsWalkable(state->avatarX, state->avatarY));

    // Against the hedge along the top: the avatar never stands in it.
    m_harness.KeyDown(platform::vk::kUp);
    for (int step = 0; step < 240; ++step)
    {
        m_harness.Step();
        ASSERT_TRUE(state->IsWalkable(state->avatarX, state->avatarY)) << step;
    }
    m_harness.KeyUp(platform::vk::kUp);
}

TEST_F(MainMenuStateTest, OkOnTheHomeCellDirtiesTheHouseAndGoesHome)
{
    MainMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_EQ(state->GetCellCode(kHomeX, kHomeY), 10);
    GameData::Instance()->SetVisited(kLocationMiniGameMenu);
    const int hygiene = PetBehaviour::Instance()->GetProperty(kPropertyHygieneHouse)->GetValue();
    PutAvatarAt(*state, kHomeX, kHomeY);
    state->ShowCellInfo(10);
    EXPECT_NE(state->GetInfoBox()->GetTitleText().GetText().find(
                  NDSTextManager::Instance()->GetText("MiniGameMenuState")),
              std::string::npos);
    state->GetInfoBox()->Send("OkClicked");
    EXPECT_LT(PetBehaviour::Instance()->GetProperty(kPropertyHygieneHouse)->GetValue(), hygiene);
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

TEST_F(MainMenuStateTest, TheFirstVisitHomeExplainsFirstAndKeepsTheHouseClean)
{
    MainMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData::Instance()->ClearVisited();
    const int hygiene = PetBehaviour::Instance()->GetProperty(kPropertyHygieneHouse)->GetValue();
    PutAvatarAt(*state, kHomeX, kHomeY);
    state->ShowCellInfo(10);
    state->GetInfoBox()->Send("OkClicked");
    EXPECT_TRUE(m_harness.PendingState().empty());
    EXPECT_EQ(state->GetNextState(), "MiniGameMenuState");
    state->GetInfoBox()->Send("OkClicked");
    EXPECT_TRUE(GameData::Instance()->IsVisited(kLocationMiniGameMenu));
    EXPECT_EQ(PetBehaviour::Instance()->GetProperty(kPropertyHygieneHouse)->GetValue(), hygiene);
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

TEST_F(MainMenuStateTest, ALockedDestinationCannotBeEntered)
{
    MainMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData::Instance()->Lock(GameData::GetLocationId("TricksState"));
    state->ShowCellInfo(6);
    EXPECT_FALSE(state->GetInfoBox()->GetOkButton()->IsEnabled());
}

// Codes past the destinations are plain ground: nothing is named there, and
// the box of the destination just left goes once the avatar stays on them.
TEST_F(MainMenuStateTest, CodesAboveTheLastDestinationAreTreatedAsPlainGround)
{
    MainMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PutAvatarAt(*state, kHomeX, kHomeY);
    m_harness.Step();
    ASSERT_EQ(state->GetInfoBox()->GetTargetHeight(), MainMenuState::kTitlePosition);

    // The same map with every pixel one code past the last destination.
    const int width = state->GetMapWidth();
    const int height = state->GetMapHeight();
    std::string grid = walkgridbytes::Header(width, height, static_cast<uint32_t>(height));
    for (int y = 0; y < height; ++y)
        grid += walkgridbytes::Run(MainMenuState::kLastDestination + 1, width);
    m_harness.WriteProjectFile("MainMenu/Beyond.nmb", grid);
    state->LoadWalkGrid("<PP>\\MainMenu\\Beyond.nmb");
    ASSERT_EQ(state->GetCellCode(kHomeX, kHomeY), MainMenuState::kLastDestination + 1) << m_harness.Log();
    EXPECT_EQ(state->GetAvatarCell(), IsoState::kPlainGround);

    m_harness.Steps(2);
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);
    state->GetInfoBox()->Send("OkClicked");
    EXPECT_TRUE(m_harness.PendingState().empty());
}

// The scene file alone: no program needs to run.
TEST(MainMenuWalkStartsTest, WalkStartsAreReadTimesFourAndWalksWithoutAnEntryStartAtZero)
{
    struct Case
    {
        const char* xml;
        MainMenuState::WalkStart starts[MainMenuState::kWalkCount];
    };
    const Case cases[] = {
        {"<MainMenu><WalkiesPositions>"
         "<A avatarX=\"10\" avatarY=\"20\" petX=\"30\" petY=\"40\"/>"
         "<B avatarX=\"5\" petY=\"7\"/>"
         "</WalkiesPositions></MainMenu>",
         {{40, 80, 120, 160}, {20, 0, 0, 28}, {}, {}}},
        // Entries past the fourth are ignored; a value that is no number reads as 0.
        {"<MainMenu><WalkiesPositions>"
         "<A avatarX=\"1\" avatarY=\"2\" petX=\"3\" petY=\"4\"/><B avatarX=\"x\" avatarY=\"6\"/>"
         "<C petX=\"-9\"/><D avatarX=\"11\" avatarY=\"12\" petX=\"13\" petY=\"14\"/>"
         "<E avatarX=\"99\" avatarY=\"99\" petX=\"99\" petY=\"99\"/>"
         "</WalkiesPositions></MainMenu>",
         {{4, 8, 12, 16}, {0, 24, 0, 0}, {0, 0, -36, 0}, {44, 48, 52, 56}}},
        {"<MainMenu/>", {{}, {}, {}, {}}},
        // A value far off any map reads as 0 (scaled, it would overflow);
        // the farthest allowed is kept.
        {"<MainMenu><WalkiesPositions>"
         "<A avatarX=\"600000000\" avatarY=\"-1048577\" petX=\"1048576\" petY=\"-1048576\"/>"
         "</WalkiesPositions></MainMenu>",
         {{0, 0, 4 * SceneXml::kFarOff, -4 * SceneXml::kFarOff}, {}, {}, {}}},
    };
    for (const Case& c : cases)
    {
        MainMenuState fresh;
        ASSERT_TRUE(LoadSceneText(fresh, c.xml));
        for (int walk = 0; walk < MainMenuState::kWalkCount; ++walk)
        {
            const MainMenuState::WalkStart& start = fresh.GetWalkStart(walk);
            const MainMenuState::WalkStart& expected = c.starts[walk];
            EXPECT_EQ(start.avatarX, expected.avatarX) << c.xml << " walk " << walk;
            EXPECT_EQ(start.avatarY, expected.avatarY) << c.xml << " walk " << walk;
            EXPECT_EQ(start.petX, expected.petX) << c.xml << " walk " << walk;
            EXPECT_EQ(start.petY, expected.petY) << c.xml << " walk " << walk;
        }
    }
}

TEST_F(MainMenuStateTest, OkOnAGateStoresThatWalksStartsAndGoesThereUnlessASwitchIsPending)
{
    MainMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(LoadSceneText(
        *state,
        "<MainMenu><WalkiesPositions>"
        "<A avatarX=\"1\" avatarY=\"11\" petX=\"21\" petY=\"31\"/><B avatarX=\"2\" avatarY=\"12\" petX=\"22\" petY=\"32\"/>"
        "<C avatarX=\"3\" avatarY=\"13\" petX=\"23\" petY=\"33\"/><D avatarX=\"4\" avatarY=\"14\" petX=\"24\" petY=\"34\"/>"
        "</WalkiesPositions></MainMenu>"));
    GameData* career = GameData::Instance();
    GameLoop* loop = GameLoop::Instance();
    for (int code = MainMenuState::kFirstWalkCell; code <= MainMenuState::kLastWalkCell; ++code)
    {
        const int walk = code - MainMenuState::kFirstWalkCell;
        const std::pair<int, int> cell = FindCell(*state, code);
        ASSERT_GE(cell.first, 0) << "the courtyard has no gate with code " << code;
        PutAvatarAt(*state, cell.first, cell.second);
        const Vector3 here = Avatar::Instance()->GetPosition();
        career->SetVisited(kLocationWalkies1 + walk);
        career->StoreWalkiesStart(-1, -1, -1, -1);
        state->ShowCellInfo(code);

        // A switch already pending: only the courtyard position is kept.
        career->SetCourtyardPosition(Vector3(0.0f, 0.0f, 0.0f));
        loop->SetPendingState("TitleState", GameLoop::kRequestScreen, 0);
        state->GetInfoBox()->Send("OkClicked");
        EXPECT_FLOAT_EQ(career->GetCourtyardPosition().x, here.x) << code;
        EXPECT_FLOAT_EQ(career->GetCourtyardPosition().z, here.z) << code;
        int avatar[2] = {};
        int pet[2] = {};
        career->GetWalkiesStart(avatar, pet);
        EXPECT_EQ(avatar[0], -1) << code;
        EXPECT_EQ(m_harness.PendingState(), "TitleState") << code;

        loop->SetPendingState("", GameLoop::kRequestScreen, 0);
        state->GetInfoBox()->Send("OkClicked");
        career->GetWalkiesStart(avatar, pet);
        EXPECT_EQ(avatar[0], (walk + 1) * 4) << code;
        EXPECT_EQ(avatar[1], (walk + 11) * 4) << code;
        EXPECT_EQ(pet[0], (walk + 21) * 4) << code;
        EXPECT_EQ(pet[1], (walk + 31) * 4) << code;
        EXPECT_EQ(m_harness.PendingState(), "WalkiesState" + std::to_string(walk + 1)) << code;
        loop->SetPendingState("", GameLoop::kRequestScreen, 0);
    }
}

TEST_F(MainMenuStateTest, TheFirstOkAfterTheWalkUnlockOnlyAcknowledgesIt)
{
    MainMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_EQ(state->GetAvatarCell(), IsoState::kPlainGround);
    GameData* career = GameData::Instance();
    career->Lock(kLocationWalkies1);
    career->SetDay(4);
    PetBehaviour::Instance()->abilities[kAbilityTricks].SetValue(40000);
    m_harness.Step();
    EXPECT_FALSE(career->IsLocked(kLocationWalkies1));
    EXPECT_TRUE(state->keepInfoBox);
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), MainMenuState::kUnlockPosition);
    EXPECT_NE(state->GetInfoBox()->GetTitleText().GetText().find(
                  NDSTextManager::Instance()->GetText("Walkies1UnlockBox")),
              std::string::npos);
    EXPECT_TRUE(state->GetInfoBox()->okShown);
    EXPECT_TRUE(state->GetInfoBox()->GetOkButton()->IsEnabled());
    // The box stays while the flag holds, on plain ground too.
    m_harness.Steps(3);
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), MainMenuState::kUnlockPosition);

    const Vector3 door = career->GetCourtyardPosition();
    career->SetCourtyardPosition(Vector3(1.0f, 2.0f, 3.0f));
    state->GetInfoBox()->Send("OkClicked");
    EXPECT_FALSE(state->keepInfoBox);
    EXPECT_TRUE(m_harness.PendingState().empty());
    // Not an entry: the courtyard position is left alone.
    EXPECT_FLOAT_EQ(career->GetCourtyardPosition().x, 1.0f);
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), MainMenuState::kUnlockPosition);
    career->SetCourtyardPosition(door);
    m_harness.Steps(2);
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);
}

// The ground and the scenery are drawn by the tile map's scroll, the models
// through the camera: both follow the view in the same frame, also while it
// catches up with an avatar put straight onto a spot far away and while the
// avatar walks on.
TEST_F(MainMenuStateTest, TheAvatarIsDrawnOnItsMapPixelInEveryFrameTheViewScrolls)
{
    MainMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    constexpr int kFarX = 1800;
    constexpr int kFarY = 1300;
    ASSERT_TRUE(state->IsWalkable(kFarX, kFarY));
    PutAvatarAt(*state, kFarX, kFarY);
    for (int step = 0; step < 4; ++step)
    {
        const std::pair<int, int> view(state->GetViewX(), state->GetViewY());
        m_harness.Step();
        ASSERT_NE(std::make_pair(state->GetViewX(), state->GetViewY()), view) << "the view stood still at " << step;
        EXPECT_EQ(DrawnAvatarMapPixel(*state), std::make_pair(state->avatarX, state->avatarY)) << step;
    }
    EXPECT_EQ(std::make_pair(state->avatarX, state->avatarY), std::make_pair(kFarX, kFarY));

    m_harness.KeyDown(platform::vk::kLeft);
    for (int step = 0; step < 12; ++step)
    {
        m_harness.Step();
        EXPECT_EQ(DrawnAvatarMapPixel(*state), std::make_pair(state->avatarX, state->avatarY)) << step;
    }
    m_harness.KeyUp(platform::vk::kLeft);
    EXPECT_LT(state->avatarX, kFarX);
}

// Entering the courtyard puts the avatar at the career's courtyard position
// (the house door, where it left for a walk or a game, what a loaded career
// kept). A map pixel given as that position is the pixel it stands on, and
// the first picture already shows the view where it stays.
TEST_F(MainMenuStateTest, EnteringShowsTheAvatarOnTheCareersPositionWithTheViewOnItAtOnce)
{
    MainMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // From the camera's own pose, every pixel of these columns reaches the
    // ground and comes back unchanged.
    NDSCameraManager::Instance()->GetCamera()->Apply();
    int changed = 0;
    std::string first;
    for (const int x : {0, 563, state->GetMapWidth() - 1})
    {
        for (int y = 0; y < state->GetMapHeight(); ++y)
        {
            const Vector3 ground = IsoState::ScreenToWorld(x, y);
            int back[2] = {};
            IsoState::WorldToScreen(back, ground.x, ground.y, ground.z);
            if ((back[0] != x || back[1] != y) && changed++ == 0)
                first = std::to_string(x) + ", " + std::to_string(y) + " came back as " + std::to_string(back[0]) +
                        ", " + std::to_string(back[1]);
        }
    }
    EXPECT_EQ(changed, 0) << first;

    const struct
    {
        int x, y;
        int viewX, viewY;
    } cases[] = {
        {1000, 699, 1000 - 512, 699 - 384},
        // Near the corner the view stops at the map's edge.
        {200, 149, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        NDSCameraManager::Instance()->GetCamera()->Apply();
        GameData::Instance()->SetCourtyardPosition(IsoState::ScreenToWorld(c.x, c.y));
        GameLoop::Instance()->SetPendingState("MainMenuState", GameLoop::kRequestScreen, 0);
        GameLoop::Instance()->SwitchToPendingNow();
        // Entered and drawn, not yet updated; then a frame later.
        for (const char* when : {"first picture", "next frame"})
        {
            m_harness.Step();
            state = CurrentStateAs<MainMenuState>();
            ASSERT_NE(state, nullptr) << when;
            EXPECT_EQ(std::make_pair(state->avatarX, state->avatarY), std::make_pair(c.x, c.y)) << when;
            EXPECT_EQ(std::make_pair(state->GetViewX(), state->GetViewY()), std::make_pair(c.viewX, c.viewY)) << when;
            EXPECT_EQ(DrawnAvatarMapPixel(*state), std::make_pair(c.x, c.y)) << when;
        }
    }
}
}
