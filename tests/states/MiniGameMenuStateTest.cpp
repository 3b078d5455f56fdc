#include "states/MiniGameMenuState.h"
#include "tests/states/StateTestSupport.h"

#include "framework/Animation.h"
#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/text/NDSTextManager.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/ButtonHud.h"
#include "states/base/GameClock.h"
#include "states/base/InfoBox.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
enum Entry
{
    kCheckUp = 0,
    kFeeding = 1,
    kWash = 2,
    kMaintenance = 3,
    kPetting = 4,
    kSleeping = 5,
};

class MiniGameMenuStateTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    MiniGameMenuState* Start()
    {
        if (!m_harness.Start("MiniGameMenuState"))
            return nullptr;
        MakeHealthyPet();
        GameData* career = GameData::Instance();
        career->UnlockAll();
        for (const char* state : MiniGameMenuState::kEntryStates)
            career->SetVisited(GameData::GetLocationId(state));
        m_harness.Step();
        return CurrentStateAs<MiniGameMenuState>();
    }

    static std::string Title(const MiniGameMenuState& state) { return state.GetInfoBox()->GetTitleText().GetText(); }
    static bool ShowsTitle(const MiniGameMenuState& state, const char* key)
    {
        return Title(state).find(NDSTextManager::Instance()->GetText(key)) != std::string::npos;
    }

    // A box put up with OK goes away on Enter once it has slid into place,
    // and starts nothing.
    void ExpectOkPutsTheBoxAway(const MiniGameMenuState& state)
    {
        InfoBox* box = state.GetInfoBox();
        ASSERT_TRUE(m_harness.RunUntil([&] { return box->GetCurrentHeight() == box->GetTargetHeight(); }, 60));
        EXPECT_TRUE(box->okShown);
        m_harness.PressKey(platform::vk::kReturn);
        EXPECT_EQ(box->GetTargetHeight(), InfoBox::kHidden);
        EXPECT_TRUE(m_harness.PendingState().empty());
    }

    ScreenHarness m_harness{HouseScreenOptions()};
};

struct Choice
{
    int property;
    int value;
    int entry;
    // The refusal's box key, or null when the switch follows.
    const char* refusal;
    // The height the refusal's box slides to.
    int height = InfoBox::kHidden;
};

class MiniGameMenuChoiceTest : public MiniGameMenuStateTest, public testing::WithParamInterface<Choice>
{
};

TEST_P(MiniGameMenuChoiceTest, ARefusalOrTheSwitch)
{
    const Choice& choice = GetParam();
    MiniGameMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PetBehaviour::Instance()->GetProperty(choice.property)->SetValue(choice.value);
    state->GetActivityMenu()->Send("Selected", choice.entry);
    if (choice.refusal != nullptr)
    {
        EXPECT_TRUE(ShowsTitle(*state, choice.refusal)) << Title(*state);
        EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), choice.height);
        EXPECT_TRUE(m_harness.PendingState().empty());
        ExpectOkPutsTheBoxAway(*state);
    }
    else
    {
        EXPECT_EQ(m_harness.PendingState(), MiniGameMenuState::kEntryStates[choice.entry]);
        // The entry's tool tip names the activity it starts.
        EXPECT_EQ(state->GetActivityMenu()->GetEntryText(choice.entry), m_harness.PendingState());
    }
}

INSTANTIATE_TEST_SUITE_P(
    PropertiesAndEntries, MiniGameMenuChoiceTest,
    testing::Values(Choice{kPropertyHygieneHouse, 59637, kMaintenance, nullptr},
                    Choice{kPropertyHygieneHouse, 59638, kMaintenance, "HouseCleanBox", 2},
                    Choice{kPropertyHygiene, 64536, kWash, nullptr},
                    Choice{kPropertyHygiene, 64537, kWash, "PetCleanBox", 4},
                    Choice{kPropertyRepletion, 64536, kFeeding, nullptr},
                    Choice{kPropertyRepletion, 64537, kFeeding, "PetFullBox", 4},
                    Choice{kPropertyEnergy, 40000, kPetting, nullptr},
                    Choice{kPropertyEnergy, 5000, kPetting, "CannotPlayBox", 2},
                    Choice{kPropertyEnergy, 5000, kCheckUp, nullptr}, Choice{kPropertyEnergy, 5000, kSleeping, nullptr},
                    Choice{kPropertyRepletion, 65536, kCheckUp, nullptr}));

TEST_F(MiniGameMenuStateTest, ASecondChoiceWhileASwitchIsPendingIsIgnored)
{
    MiniGameMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->GetActivityMenu()->Send("Selected", kSleeping);
    state->GetActivityMenu()->Send("Selected", kCheckUp);
    EXPECT_EQ(m_harness.PendingState(), "SleepingState");
}

TEST_F(MiniGameMenuStateTest, AFirstVisitExplainsTheActivityAndOkGoesThere)
{
    MiniGameMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData::Instance()->ClearVisited();
    state->GetActivityMenu()->Send("Selected", kFeeding);
    EXPECT_TRUE(m_harness.PendingState().empty());
    EXPECT_EQ(state->GetNextState(), "FeedingState");
    EXPECT_TRUE(state->GetInfoBox()->okShown);
    state->GetInfoBox()->Send("OkClicked");
    EXPECT_TRUE(GameData::Instance()->IsVisited(kLocationFeeding));
    EXPECT_EQ(m_harness.PendingState(), "FeedingState");
}

TEST_F(MiniGameMenuStateTest, LockedActivitiesAreDisabled)
{
    ASSERT_TRUE(m_harness.Start("FeedingState")) << m_harness.Log();
    MakeHealthyPet();
    GameData::Instance()->UnlockAll();
    // The first and the last entry among them.
    const bool locked[MiniGameMenuState::kEntryCount] = {true, false, true, false, false, true};
    for (int entry = 0; entry < MiniGameMenuState::kEntryCount; ++entry)
    {
        if (locked[entry])
            GameData::Instance()->Lock(GameData::GetLocationId(MiniGameMenuState::kEntryStates[entry]));
    }
    GameData::Instance()->SetVisited(kLocationMiniGameMenu);
    SwitchManager::Instance()->RequestSwitch("MiniGameMenuState", GameLoop::kRequestScreen, 0);
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MiniGameMenuState"; }, 120));
    MiniGameMenuState* state = CurrentStateAs<MiniGameMenuState>();
    ASSERT_NE(state, nullptr);
    for (int entry = 0; entry < MiniGameMenuState::kEntryCount; ++entry)
        EXPECT_EQ(state->GetActivityMenu()->GetEntry(entry)->IsEnabled(), !locked[entry]) << entry;
}

struct LeaveCase
{
    int illness;
    bool courtyardLocked;
    const char* refusal;
    int height = InfoBox::kHidden;
};

class MiniGameMenuLeaveTest : public MiniGameMenuStateTest, public testing::WithParamInterface<LeaveCase>
{
};

TEST_P(MiniGameMenuLeaveTest, TheBackButtonLeavesOnlyAFitPetForAnOpenCourtyard)
{
    const LeaveCase& leave = GetParam();
    MiniGameMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PetBehaviour::Instance()->illness = leave.illness;
    if (leave.courtyardLocked)
        GameData::Instance()->Lock(kLocationMainMenu);
    state->GetInfoBox()->Send("BackClicked");
    if (leave.refusal != nullptr)
    {
        EXPECT_TRUE(ShowsTitle(*state, leave.refusal)) << Title(*state);
        EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), leave.height);
        EXPECT_TRUE(m_harness.PendingState().empty());
        ExpectOkPutsTheBoxAway(*state);
    }
    else
    {
        EXPECT_EQ(m_harness.PendingState(), "MainMenuState");
    }
}

INSTANTIATE_TEST_SUITE_P(IllnessAndLock, MiniGameMenuLeaveTest,
                         testing::Values(LeaveCase{kIllnessNone, false, nullptr},
                                         LeaveCase{kIllnessNone, true, "MainMenuLockedBox", 3},
                                         LeaveCase{kIllnessGeneral, false, "CannotPlayBox", 2},
                                         LeaveCase{kIllnessGeneral, true, "CannotPlayBox", 2},
                                         LeaveCase{kIllnessFleas, false, nullptr}));

TEST_F(MiniGameMenuStateTest, TheCannotPlayBoxNamesThePetTwice)
{
    MiniGameMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData::Instance()->SetPetName("Biscuit");
    PetBehaviour::Instance()->illness = kIllnessGeneral;
    state->Leave();
    EXPECT_EQ(state->GetInfoBox()->GetBodyText().GetText(),
              NDSTextManager::Instance()->FormatText("CannotPlayBody", "Biscuit", "Biscuit"));
}

TEST_F(MiniGameMenuStateTest, LeavingTheHousePutsTheAvatarAtItsDoor)
{
    MiniGameMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData::Instance()->SetCourtyardPosition(Vector3(10.0f, 0.0f, 10.0f));
    state->GetActivityMenu()->Send("Selected", kFeeding);
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "FeedingState"; }, 120));
    const Vector3& position = GameData::Instance()->GetCourtyardPosition();
    EXPECT_FLOAT_EQ(position.x, 51.0f);
    EXPECT_FLOAT_EQ(position.y, 0.0f);
    EXPECT_FLOAT_EQ(position.z, -8.5f);
}

struct UnlockCase
{
    int day;
    int lowered; // a property one below its threshold, or -1
    bool unlocks;
};

class MiniGameMenuUnlockTest : public MiniGameMenuStateTest, public testing::WithParamInterface<UnlockCase>
{
};

TEST_P(MiniGameMenuUnlockTest, TheCourtyardOpensFromDayOneForACaredForPet)
{
    const UnlockCase& unlock = GetParam();
    MiniGameMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData::Instance()->Lock(kLocationMainMenu);
    GameData::Instance()->SetDay(unlock.day);
    struct Threshold
    {
        int type;
        int value;
    };
    const Threshold thresholds[] = {{kPropertyBond, 20000},       {kPropertyHygiene, 35000},
                                    {kPropertyHygieneHouse, 35000}, {kPropertyEnergy, 30000},
                                    {kPropertyHealth, 30000},     {kPropertyRepletion, 30000}};
    for (const Threshold& threshold : thresholds)
        PetBehaviour::Instance()->GetProperty(threshold.type)->SetValue(threshold.value - (threshold.type == unlock.lowered ? 1 : 0));
    m_harness.Step();
    EXPECT_EQ(GameData::Instance()->IsLocked(kLocationMainMenu), !unlock.unlocks);
    EXPECT_EQ(ShowsTitle(*state, "MainMenuUnlockBox"), unlock.unlocks) << Title(*state);
    if (unlock.unlocks)
    {
        EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), 3);
        ExpectOkPutsTheBoxAway(*state);
    }
}

INSTANTIATE_TEST_SUITE_P(DayAndThresholds, MiniGameMenuUnlockTest,
                         testing::Values(UnlockCase{1, -1, true}, UnlockCase{0, -1, false},
                                         UnlockCase{1, kPropertyBond, false}, UnlockCase{1, kPropertyRepletion, false},
                                         UnlockCase{1, kPropertyHygieneHouse, false}, UnlockCase{3, -1, true}));

TEST_F(MiniGameMenuStateTest, ThePetStandsSitsOrLiesByItsEnergy)
{
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    struct Pose
    {
        int energy;
        int animation;
        float breathing;
    };
    for (const Pose& pose : {Pose{50001, MiniGameMenuState::kStandAnimation, 1.0f},
                             Pose{50000, MiniGameMenuState::kSitAnimation, 0.0f},
                             Pose{25001, MiniGameMenuState::kSitAnimation, 0.0f},
                             Pose{25000, MiniGameMenuState::kLieAnimation, 0.0f}})
    {
        PetBehaviour::Instance()->GetProperty(kPropertyEnergy)->SetValue(pose.energy);
        // The pose is taken when the house opens; the fade through black in
        // large clock steps, during which no game minute passes.
        SwitchManager::Instance()->RequestSwitch("MiniGameMenuState", GameLoop::kRequestScreen, 0);
        ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.PendingState().empty(); }, 20, 0.1f))
            << m_harness.Log();
        EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), pose.animation) << pose.energy;
        // Played, not merely named: the pose's animation is loaded.
        EXPECT_NE(AnimationManager::Instance()->GetPetAnimation(pose.animation), nullptr) << pose.energy;
        const Animation* breathing = AnimationManager::Instance()->GetPetAnimation(MiniGameMenuState::kBreathingAnimation);
        ASSERT_NE(breathing, nullptr) << pose.energy;
        EXPECT_FLOAT_EQ(breathing->GetWeight(), pose.breathing) << pose.energy;
    }
}

TEST_F(MiniGameMenuStateTest, ThePetStandsWhereTheSceneFilePutsIt)
{
    m_harness.WriteProjectFile("MiniGameMenu/MiniGameMenu.xml",
                               "<MiniGameMenu><WorldMatrix><Matrix x=\"12\" y=\"3\" z=\"-40\" angleX=\"0\" "
                               "angleY=\"90\" angleZ=\"0\"/></WorldMatrix></MiniGameMenu>");
    MiniGameMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ExpectPetPlacedByScene(*state, 12.0f, 3.0f, -40.0f);
}

TEST_F(MiniGameMenuStateTest, ThePetAndItsBreathingMoveOnEveryFrame)
{
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    const Animation* pose = AnimationManager::Instance()->GetPetAnimation(Pet::Instance()->GetCurrentAnimation());
    const Animation* breathing = AnimationManager::Instance()->GetPetAnimation(MiniGameMenuState::kBreathingAnimation);
    ASSERT_NE(pose, nullptr);
    ASSERT_NE(breathing, nullptr);
    const float poseTime = pose->GetTime();
    const float breathingTime = breathing->GetTime();
    m_harness.Steps(3);
    EXPECT_NE(pose->GetTime(), poseTime);
    EXPECT_NE(breathing->GetTime(), breathingTime);
}

TEST_F(MiniGameMenuStateTest, TheRoomHasItsPictureAndTheMenuMusicButNoTreatBar)
{
    MiniGameMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_TRUE(TextureLoadedFrom("house_background"));
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicMenu);
    EXPECT_TRUE(NDSSoundEngine::Instance()->IsMusicPlaying());
    EXPECT_FALSE(state->GetButtonHud()->treatBarShown);
}

TEST_F(MiniGameMenuStateTest, AClickOnAnEntryChoosesItsActivity)
{
    MiniGameMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Six entries scroll in five slots; the wash is in the third.
    ASSERT_EQ(state->GetActivityMenu()->GetEntryInSlot(2), kWash);
    ClickButton(m_harness, state->GetActivityMenu()->GetEntry(kWash));
    EXPECT_EQ(m_harness.PendingState(), "WashState");
}

TEST_F(MiniGameMenuStateTest, TheSideMenuFoldsAwayWithItsToggle)
{
    MiniGameMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PcMenuBar* menu = state->GetActivityMenu();
    ASSERT_EQ(menu->GetState(), PcMenuBar::kOpen);
    const Sprite::Point toggle = SpriteCentre(menu->GetToggle());
    m_harness.Tap(toggle.x, toggle.y);
    EXPECT_EQ(menu->GetState(), PcMenuBar::kClosed);
    EXPECT_TRUE(m_harness.PendingState().empty());
}

TEST_F(MiniGameMenuStateTest, TheEndOfTheDayIsCalledInTheHouseAndEnterGoesToBed)
{
    MiniGameMenuState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData::Instance()->SetTime(GameClock::kDayEndMinutes / 60, GameClock::kDayEndMinutes % 60);
    m_harness.Step();
    EXPECT_TRUE(state->GetMessageBox()->visible);
    EXPECT_NE(state->GetMessageBox()->GetTitleText().GetText().find(NDSTextManager::Instance()->GetText("EndOfDayBox")),
              std::string::npos);
    EXPECT_TRUE(m_harness.PendingState().empty());
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_EQ(m_harness.PendingState(), "SaveState");
}
}
