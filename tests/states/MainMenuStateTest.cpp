#include "states/MainMenuState.h"
#include "tests/states/StateTestSupport.h"

#include "framework/gui/Button.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/text/NDSTextManager.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/InfoBox.h"

#include <gtest/gtest.h>

#include <string>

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

    // The avatar on the map pixel, its world position from the camera.
    void PutAvatarAt(MainMenuState& state, int x, int y)
    {
        const Vector3 world = IsoState::ScreenToWorld(x, y);
        Avatar::Instance()->SetPosition(world.x, world.y, world.z);
        state.avatarX = x;
        state.avatarY = y;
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
    state->OnCell(10);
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
    state->OnCell(10);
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
    state->OnCell(6);
    EXPECT_FALSE(state->GetInfoBox()->GetOkButton()->IsEnabled());
}
}
