/*
 * Runs a small test state through a harness that steps the game loop, and checks what BaseState
 * does around it: the game clock and its message boxes, warnings, the info box, HUD parts, scene
 * files, cursor, music and effects. The same class is registered under several names, because
 * rules such as where a warning may open depend on the state's name. Start launches a state and
 * makes the pet healthy, after which a test changes what it needs, steps the loop or sends input,
 * and reads the singletons. A switch is first pending and completes some updates later, so
 * PendingState and SwitchesTo check two different moments.
 */
#include "tests/states/base/PlayfieldHarness.h"

#include "core/GameState.h"
#include "core/MainProgram.h"
#include "framework/GameLoop.h"
#include "framework/NDSCameraManager.h"
#include "framework/NDSSoundEngine.h"
#include "framework/StreamingSample.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "pet/Avatar.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/BaseState.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/PetEmotionHud.h"
#include "states/base/StatisticsHud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace
{
// When true, UpdateGameClock lets time pass but opens no box. This and its neighbours are globals
// because the registry creates the states, so a test cannot hand them over.
bool g_quiet = false;
int g_boxesOpened = 0;
// Set, the state's next update asks to go back before its clock runs, as
// the course editor's back button does in the update that runs its HUD.
bool g_leaveBeforeClock = false;

// An activity under a location's name: it runs the game clock first and
// skips the rest of its update when that opened a box, as the activities do.
class ClockTestState : public BaseState
{
public:
    // Keeps the pointer without copying the text, so the name must outlive the state; the
    // constants below are string literals and do.
    explicit ClockTestState(const char* name) : m_name(name) {}

    void UpdateState(float seconds) override
    {
        if (g_leaveBeforeClock)
        {
            // Cleared first, so that just one update asks to go back. The method then carries on
            // into the clock with the switch already requested, which is the situation the leaving
            // test needs.
            g_leaveBeforeClock = false;
            GoBack();
        }
        if (UpdateGameClock(seconds, g_quiet))
        {
            ++g_boxesOpened;
            return;
        }
        BaseState::UpdateState(seconds);
    }
    void RenderState() override
    {
        BaseState::RenderState();
        RenderOverlay();
    }
    const char* GetName() const override { return m_name; }

private:
    const char* m_name;
};

// A string literal cannot be a template argument, but the address of a named constant can. Each
// name thus gets its own plain function without captures, ready to register, and the name is read
// through the pointer when a state is created.
template <const char* const* Name>
GameState* CreateClockTestState()
{
    return new ClockTestState(*Name);
}

const char* const kFetch = "FetchState";
const char* const kWash = "WashState";
const char* const kFeeding = "FeedingState";
const char* const kTitle = "TitleState";
const char* const kMainMenu = "MainMenuState";
const char* const kSave = "SaveState";
const char* const kSleeping = "SleepingState";

const bool kRegistered = [] {
    GameStateRegistry().Register(kFetch, CreateClockTestState<&kFetch>);
    GameStateRegistry().Register(kWash, CreateClockTestState<&kWash>);
    GameStateRegistry().Register(kFeeding, CreateClockTestState<&kFeeding>);
    GameStateRegistry().Register(kTitle, CreateClockTestState<&kTitle>);
    GameStateRegistry().Register(kMainMenu, CreateClockTestState<&kMainMenu>);
    GameStateRegistry().Register(kSave, CreateClockTestState<&kSave>);
    GameStateRegistry().Register(kSleeping, CreateClockTestState<&kSleeping>);
    return true;
}();

class BaseStateTest : public testing::Test
{
protected:
    // googletest builds a new fixture for each test, but the globals live on, so they are put back
    // here; a flag left set by one test would otherwise steer the next.
    void SetUp() override
    {
        (void)kRegistered;
        g_quiet = false;
        g_boxesOpened = 0;
        g_leaveBeforeClock = false;
    }

    // Returns false when the harness cannot start the state, which is why tests wrap it in
    // ASSERT_TRUE and print the log. The pet and the time are set after the start, so a test's own
    // values must come after this call or they are overwritten.
    bool Start(const char* state)
    {
        if (!m_harness.Start(state))
            return false;
        // A healthy pet that warnings leave alone; a test lowers what it needs.
        PetBehaviour* pet = PetBehaviour::Instance();
        // 40000 lies well above the emergency threshold of 10000 set below, so no property is low
        // by itself; the warning test drops energy to 500 to get under it.
        for (int type = 0; type < kPropertyAbility; ++type)
            pet->GetProperty(type)->SetValue(40000);
        std::fill(std::begin(pet->emergencyThresholds), std::end(pet->emergencyThresholds), 10000);
        pet->illness = kIllnessNone;
        // 14:00 is minute 840 and the day ends at minute 1080, so a few seconds of stepping stay
        // far from the end of the day.
        GameData::Instance()->SetTime(14, 0);
        return true;
    }

    // Null when no state derived from BaseState is current. The pointer holds until the next
    // switch, which takes the state away, so tests fetch it again afterwards.
    BaseState* Current() const { return dynamic_cast<BaseState*>(MainProgram::Instance()->GetCurrentState()); }

    // Steps at most 120 times. Both conditions are needed: the name shows that the new state is in
    // place, the empty pending state that the switch is over.
    bool SwitchesTo(const char* state)
    {
        return m_harness.RunUntil([&] { return m_harness.CurrentState() == state && m_harness.PendingState().empty(); },
                                  120);
    }

    ScreenHarness m_harness{PlayfieldHarnessOptions()};
};

// Sounds that last ten seconds, so only a stop ends them within a test.
void InstallLongSounds(const ScreenHarness& harness)
{
    // Called before Start, so the files are in place when the game comes up. A failed ASSERT
    // leaves only this helper, not the calling test.
    const std::string longSound = std::string(PW_SOUND_FIXTURES) + "/effect10s.ogg";
    ASSERT_TRUE(harness.CopyToProject(longSound, "sound/long.ogg"));
    ASSERT_TRUE(harness.CopyToProject(longSound, "sound/music/indoor.ogg"));
    ASSERT_TRUE(harness.CopyToProject(longSound, "sound/music/outdoor.ogg"));
    std::string sounds = "<Sounds>\r\n";
    for (int id = 0; id < NDSSoundEngine::kSoundCount; ++id)
        sounds += "  <Sound file=\"long.ogg\" looping=\"false\" preload=\"false\"/>\r\n";
    harness.WriteProjectFile("Sound/Sounds.xml", sounds + "</Sounds>\r\n");
}
}

TEST_F(BaseStateTest, GameTimeRunsOneMinutePerFourThirdsOfASecond)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    const int energy = PetBehaviour::Instance()->energy.GetValue();
    // 30 steps of 0.3 s make 9 s, or 6.75 game minutes at 4/3 s each, of which 6 are counted. The
    // state clock counts its eighth second at 1.4 + 7 = 8.4 s; it must carry over what a step
    // leaves beyond a full second, or it would fall behind.
    m_harness.Steps(30, 0.3f);
    EXPECT_EQ(GameData::Instance()->GetTime(), 14 * 60 + 6);
    EXPECT_LT(PetBehaviour::Instance()->energy.GetValue(), energy);
    // The state clock: the first second after 1.4 s, then one a second.
    EXPECT_EQ(Current()->GetSeconds(), 8);
    EXPECT_EQ(g_boxesOpened, 0);
    EXPECT_FALSE(Current()->GetMessageBox()->visible);
}

TEST_F(BaseStateTest, TheEndOfTheDayPausesUntilConfirmedThenSleeps)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    GameData::Instance()->SetTime(17, 59);
    // 17:59 is minute 1079. Four steps make 1.2 s, just short of the 1.33 s a minute takes; the
    // fifth reaches 1.5 s, so the clock turns to 1080, which is 18:00, and the box opens in that
    // update.
    m_harness.Steps(4, 0.3f);
    EXPECT_EQ(g_boxesOpened, 0);
    m_harness.Step(0.3f);
    ASSERT_EQ(g_boxesOpened, 1);
    EXPECT_EQ(GameData::Instance()->GetTime(), 1080);
    BaseState* state = Current();
    EXPECT_TRUE(state->GetMessageBox()->visible);
    EXPECT_EQ(state->GetNextState(), kSave);
    EXPECT_TRUE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
    EXPECT_FALSE(GameLoop::Instance()->IsPauseMenuEnabled());
    EXPECT_TRUE(GameLoop::Instance()->IsCursorVisible());
    // One more step draws the box that the last update opened. A text key nobody has filled is
    // drawn as its name in angle brackets.
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn("<EndOfDayBody>"));

    // Paused, the state's update (and the clock) stand still.
    m_harness.Steps(10, 0.3f);
    EXPECT_EQ(GameData::Instance()->GetTime(), 1080);
    EXPECT_EQ(g_boxesOpened, 1);

    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_EQ(m_harness.PendingState(), kSave);
    EXPECT_FALSE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
    EXPECT_TRUE(SwitchesTo(kSave));
}

TEST_F(BaseStateTest, ABoxDueAsTheStateLeavesWaitsForTheNextState)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    // At 18:00 the end of the day is due in the very next clock update, so the box stays away only
    // because GoBack ran before it in the same update.
    GameData::Instance()->SetTime(18, 0);
    g_leaveBeforeClock = true;
    m_harness.Step();
    // The box could never be answered: the switch is under way and takes the
    // state away with it, so it must not pause the screen behind it.
    EXPECT_EQ(m_harness.PendingState(), kMainMenu);
    EXPECT_EQ(g_boxesOpened, 0);
    EXPECT_FALSE(Current()->GetMessageBox()->visible);
    EXPECT_FALSE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
    ASSERT_TRUE(SwitchesTo(kMainMenu));

    // The next state runs and shows the end of the day itself.
    EXPECT_FALSE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
    // The main menu is the same test class here, so its first update runs the clock too, and the
    // end of the day is still due.
    m_harness.Step();
    EXPECT_EQ(g_boxesOpened, 1);
    EXPECT_TRUE(Current()->GetMessageBox()->visible);
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_TRUE(SwitchesTo(kSave));
}

TEST_F(BaseStateTest, QuietClocksOpenNoBox)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    g_quiet = true;
    GameData::Instance()->SetTime(17, 59);
    PetBehaviour::Instance()->illness = kIllnessGeneral;
    // 3 s are two whole minutes, 1079 to 1081: the quiet clock passes the end of the day instead
    // of stopping at it. The illness adds a second reason for a box, and that stays closed as
    // well.
    m_harness.Steps(10, 0.3f);
    EXPECT_EQ(GameData::Instance()->GetTime(), 1081);
    EXPECT_EQ(g_boxesOpened, 0);
    EXPECT_FALSE(Current()->GetMessageBox()->visible);
}

TEST_F(BaseStateTest, PetWarningsNameThePetAndLeadToTheCure)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    GameData::Instance()->SetPetName("Rex");
    NDSTextManager::Instance()->AddText("PetLowEnergyBody", "%s is tired");
    // Below the threshold of 10000, while the other properties stay at 40000, so the warning can
    // come only from energy. The five steps make 1.5 s, enough for one game minute.
    PetBehaviour::Instance()->energy.SetValue(500);
    m_harness.Steps(5, 0.3f);
    ASSERT_EQ(g_boxesOpened, 1);
    EXPECT_EQ(Current()->GetNextState(), kSleeping);
    EXPECT_EQ(GameData::Instance()->GetWarningLocation(), kLocationSleeping);
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn("Rex is tired"));
    EXPECT_TRUE(m_harness.TextDrawn("<PetLowEnergyBox>"));
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_TRUE(SwitchesTo(kSleeping));
}

TEST_F(BaseStateTest, NoWarningsWhereTheyAreNotAllowed)
{
    // Reached by a switch, so the game loop knows where the player is.
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    SwitchManager::Instance()->RequestSwitch(kFeeding, GameLoop::kRequestScreen, 0);
    ASSERT_TRUE(SwitchesTo(kFeeding));
    EXPECT_STREQ(GameLoop::Instance()->GetStateName(GameLoop::kMainScreen), kFeeding);
    // Time and energy are set once feeding is running, because leaving a state can charge minutes,
    // as the wash does, and low energy would be due a warning in the fetch state.
    GameData::Instance()->SetTime(14, 0);
    PetBehaviour::Instance()->energy.SetValue(500);
    m_harness.Steps(10, 0.3f);
    EXPECT_EQ(g_boxesOpened, 0);
    // Shows that the clock did run, so the missing box comes from the place and not from a clock
    // that stood still.
    EXPECT_GT(GameData::Instance()->GetTime(), 14 * 60);
}

TEST_F(BaseStateTest, ConfirmingABoxWithoutANextStateOnlyClosesIt)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    Current()->ShowMessageBox("Note", "Nothing follows", nullptr);
    m_harness.Step();
    EXPECT_TRUE(Current()->GetMessageBox()->visible);
    EXPECT_TRUE(m_harness.TextDrawn("Nothing follows"));
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_FALSE(Current()->GetMessageBox()->visible);
    EXPECT_FALSE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
    EXPECT_TRUE(m_harness.PendingState().empty());
}

TEST_F(BaseStateTest, TappingTheBoxsOkLeadsOnAndTappingElsewhereDoesNot)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    Current()->ShowMessageBox("Tired", "Time for bed", kSleeping);
    m_harness.Step();
    const NDSMessageBox* box = Current()->GetMessageBox();
    ASSERT_TRUE(box->visible);
    // The middle of the OK button, as the stylus sees it.
    int sumX = 0, sumY = 0, count = 0;
    // HitTest gives 0 on the OK button and -1 off any button. Averaging the hits on a grid of
    // every second pixel finds the button's middle without knowing the layout, so the test
    // survives a moved button.
    for (int y = 0; y < 768; y += 2)
        for (int x = 0; x < 1024; x += 2)
            if (box->HitTest(x, y) == 0)
                sumX += x, sumY += y, ++count;
    ASSERT_GT(count, 0);
    ASSERT_EQ(box->HitTest(0, 0), -1);

    // The stylus resting over OK without a touch is no tap.
    m_harness.SetStylus(sumX / count, sumY / count, false);
    m_harness.Step();
    EXPECT_TRUE(box->visible);
    EXPECT_TRUE(m_harness.PendingState().empty());

    m_harness.Tap(0, 0);
    EXPECT_TRUE(box->visible);
    EXPECT_TRUE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
    EXPECT_TRUE(m_harness.PendingState().empty());

    m_harness.Tap(sumX / count, sumY / count);
    EXPECT_FALSE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
    EXPECT_TRUE(SwitchesTo(kSleeping));
    EXPECT_EQ(GameLoop::Instance()->GetStateArg(GameLoop::kMainScreen), 0);
}

TEST_F(BaseStateTest, LeavingChargesTheVisitsMinutes)
{
    ASSERT_TRUE(Start(kWash)) << m_harness.Log();
    GameData::Instance()->SetTime(10, 0);
    // Read before leaving, since the minutes charged on the way out lower this value. The test
    // sets no back state, so the main menu checked next is the default.
    const int hygiene = PetBehaviour::Instance()->repletion.GetValue();
    EXPECT_STREQ(Current()->GetBackState(), kMainMenu);
    Current()->GoBack();
    EXPECT_EQ(m_harness.PendingState(), kMainMenu);
    ASSERT_TRUE(SwitchesTo(kMainMenu));
    // The fade holds every update back: only the wash's 15 minutes passed.
    EXPECT_EQ(GameData::Instance()->GetTime(), 10 * 60 + 15);
    EXPECT_LT(PetBehaviour::Instance()->repletion.GetValue(), hygiene);
}

TEST_F(BaseStateTest, EscapePausesExceptOnTheFrontScreens)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    m_harness.PressKey(platform::vk::kEscape);
    EXPECT_TRUE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
    EXPECT_TRUE(GameLoop::Instance()->IsPaused(GameLoop::kSubScreen));
    EXPECT_TRUE(GameLoop::Instance()->IsPauseMenuEnabled());
    EXPECT_TRUE(GameLoop::Instance()->IsCursorVisible());
    m_harness.Stop();

    ASSERT_TRUE(Start(kTitle)) << m_harness.Log();
    m_harness.PressKey(platform::vk::kEscape);
    EXPECT_FALSE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));

    const char* unpausable[] = {"PictureState", "LanguageState", "TitleState", "StartUpState",
                                "CreditsState", "CareerState",   "DemoEndState"};
    for (const char* name : unpausable)
        EXPECT_FALSE(BaseState::CanPause(name)) << name;
    // Names must match in full: neither a shorter name, a longer one nor an empty one counts as
    // one of the unpausable screens.
    for (const char* name : {"FetchState", "Title", "TitleStateX", "", "MainMenuState"})
        EXPECT_TRUE(BaseState::CanPause(name)) << name;
}

TEST_F(BaseStateTest, InfoBoxMessagesGoBackOrOnToTheNextState)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    BaseState* state = Current();
    InfoBox* box = state->GetInfoBox();
    ASSERT_NE(box, nullptr);

    // First-visit help: OK shown and enabled, leading to the location.
    state->ShowFirstVisitInfo(kFeeding);
    EXPECT_EQ(state->GetNextState(), kFeeding);
    EXPECT_TRUE(box->okShown);
    EXPECT_TRUE(box->GetOkButton()->IsEnabled());
    EXPECT_EQ(box->GetTargetHeight(), 3);
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn("<FirstFeedingBox>"));

    // An unknown name shows nothing new.
    state->ShowFirstVisitInfo("NoSuchState");
    EXPECT_EQ(state->GetNextState(), kFeeding);

    // Showing the help does not yet mark the place as visited; the OK message does. OnMessage is
    // called directly here, with the ids the sender itself gives for a message name.
    EXPECT_FALSE(GameData::Instance()->IsVisited(kLocationFeeding));
    EXPECT_TRUE(state->OnMessage(box, box->GetMessageId("OkClicked"), 0));
    EXPECT_TRUE(GameData::Instance()->IsVisited(kLocationFeeding));
    EXPECT_EQ(m_harness.PendingState(), kFeeding);
    // With a switch pending: OK is not handled, Back still is.
    EXPECT_FALSE(state->OnMessage(box, box->GetMessageId("OkClicked"), 0));
    // Handled, yet the pending switch stays as it was: Back does not replace a destination already
    // requested.
    EXPECT_TRUE(state->OnMessage(box, box->GetMessageId("BackClicked"), 0));
    EXPECT_EQ(m_harness.PendingState(), kFeeding);
    // Other messages and other senders are not the state's.
    EXPECT_FALSE(state->OnMessage(box, box->GetMessageId("Clicked"), 0));
    NDSMessageBox other("t", "b", 0, 1);
    EXPECT_FALSE(state->OnMessage(&other, other.GetMessageId("BackClicked"), 0));
    ASSERT_TRUE(SwitchesTo(kFeeding));

    // Back leads to the back state; OK without a next state hides the box.
    state = Current();
    box = state->GetInfoBox();
    state->ShowInfoBox("Title", "Body", nullptr, 2, true);
    // OK without a next state hides the box but reports the message as unhandled, so a false
    // result does not mean that nothing happened.
    EXPECT_FALSE(state->OnMessage(box, box->GetMessageId("OkClicked"), 0));
    EXPECT_EQ(box->GetTargetHeight(), InfoBox::kHidden);
    // 300 letters are cut to kMaxStateNameLength rather than refused. The limit counts letters
    // without a closing zero, as size() does.
    state->SetBackState(std::string(300, 'B').c_str());
    EXPECT_EQ(std::string(state->GetBackState()).size(), BaseState::kMaxStateNameLength);
    state->SetBackState(kMainMenu);
    EXPECT_TRUE(state->OnMessage(box, box->GetMessageId("BackClicked"), 0));
    EXPECT_EQ(m_harness.PendingState(), kMainMenu);
}

TEST_F(BaseStateTest, HudPartsShowAndHide)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    BaseState* state = Current();
    state->HideHud(BaseState::kHudAll);
    EXPECT_FALSE(state->GetInfoBox()->visible);
    EXPECT_FALSE(state->GetButtonHud()->visible);
    state->ShowHud(BaseState::kHudInfoBox);
    EXPECT_TRUE(state->GetInfoBox()->visible);
    EXPECT_FALSE(state->GetButtonHud()->visible);
    state->ShowHud(BaseState::kHudAll);
    EXPECT_TRUE(state->GetButtonHud()->visible);
    state->HideHud(BaseState::kHudTreatBar);
    EXPECT_FALSE(state->GetButtonHud()->visible);
    EXPECT_TRUE(state->GetInfoBox()->visible);
}

TEST_F(BaseStateTest, SceneFilesLoadTheirBreedPart)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    m_harness.WriteProjectFile("Scenes/Test.xml",
                               "<Scene><Lights><L angle=\"10\" xaxis=\"1\"/><L/><L/></Lights>"
                               "<MouseIcon/>"
                               "<DogOnly><Lights><L/></Lights></DogOnly>"
                               "<CatOnly><Lights><L/><L/></Lights><MouseIcon disabled=\"0\"/></CatOnly></Scene>");
    const int lights = GraphicsManager::Instance()->GetLightCount();
    GameData::Instance()->SetBreed(5);
    // The common part is read for both breeds, then the part for the breed: 3 + 2 lights here. The
    // mask has a bit for each light of the breed's list, 3 for two lights and 1 for one. The empty
    // MouseIcon in the common part hides the cursor, and the cat part's disabled="0" shows it
    // again.
    Current()->LoadSceneXml("<PP>\\Scenes\\Test.xml");
    EXPECT_EQ(Current()->GetScene().lightMask, 3);
    EXPECT_EQ(GraphicsManager::Instance()->GetLightCount(), lights + 5);
    EXPECT_TRUE(Current()->IsMouseIconShown());
    EXPECT_TRUE(GameLoop::Instance()->IsCursorVisible());

    GameData::Instance()->SetBreed(2);
    Current()->LoadSceneXml("<PP>\\Scenes\\Test.xml");
    EXPECT_EQ(Current()->GetScene().lightMask, 1);
    EXPECT_FALSE(Current()->IsMouseIconShown());
    EXPECT_FALSE(GameLoop::Instance()->IsCursorVisible());

    const int errors = m_harness.Errors();
    Current()->LoadSceneXml("<PP>\\Scenes\\Missing.xml");
    EXPECT_EQ(m_harness.Errors(), errors + 1);
    EXPECT_TRUE(m_harness.LogContains("the scene file <PP>\\Scenes\\Missing.xml cannot be read"));
}

TEST_F(BaseStateTest, TheStateClockCountsSecondsAndThirtieths)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    // Steps of whole binary fractions, so no rounding hides a tick.
    struct Case
    {
        float step;
        int seconds;
        int ticks;
        bool secondTick;
    };
    // The times add up to 0.5, 1.25, 1.5, 1.75, 2.25, 2.5 and 3 s. Ticks are 30 times that,
    // rounded down: 1.25 s give 37.5, so 37. Seconds fall due at 1.4 and 2.4 s, and secondTick is
    // set just in the update that counts one.
    const Case cases[] = {
        {0.5f, 0, 15, false}, {0.75f, 0, 37, false}, {0.25f, 1, 45, true},  {0.25f, 1, 52, false},
        {0.5f, 1, 67, false}, {0.25f, 2, 75, true},  {0.5f, 2, 90, false},
    };
    for (const Case& c : cases)
    {
        m_harness.Step(c.step);
        EXPECT_EQ(Current()->GetSeconds(), c.seconds) << c.ticks;
        EXPECT_EQ(Current()->GetTicks(), c.ticks) << c.ticks;
        EXPECT_EQ(Current()->IsSecondTick(), c.secondTick) << c.ticks;
    }
    m_harness.Stop();

    // The first second is counted the moment 1.4 s have passed.
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    // One step of exactly the limit must count, so the comparison includes the limit itself.
    m_harness.Step(BaseState::kFirstSecond);
    EXPECT_EQ(Current()->GetSeconds(), 1);
    EXPECT_TRUE(Current()->IsSecondTick());
}

TEST_F(BaseStateTest, EachHudPartShowsAndHidesAlone)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    BaseState* state = Current();
    const struct
    {
        int part;
        std::function<bool()> shown;
    } parts[] = {
        {BaseState::kHudTreatBar, [state] { return state->GetButtonHud()->visible; }},
        {BaseState::kHudInfoBox, [state] { return state->GetInfoBox()->visible; }},
        {BaseState::kHudEmotion, [state] { return state->GetPetEmotionHud()->visible; }},
        {BaseState::kHudStatistics, [state] { return state->GetStatisticsHud()->visible; }},
    };
    // Each part is hidden from a full HUD and then shown on an empty one, and all four are checked
    // both times, so a part that drags another along is caught.
    for (const auto& p : parts)
    {
        state->ShowHud(BaseState::kHudAll);
        state->HideHud(p.part);
        for (const auto& q : parts)
            EXPECT_EQ(q.shown(), q.part != p.part) << "hidden " << p.part << ", part " << q.part;
        state->HideHud(BaseState::kHudAll);
        state->ShowHud(p.part);
        for (const auto& q : parts)
            EXPECT_EQ(q.shown(), q.part == p.part) << "shown " << p.part << ", part " << q.part;
    }

    // Showing the whole HUD closes an open statistics panel; showing one part
    // leaves it as it is.
    StatisticsHud* statistics = state->GetStatisticsHud();
    statistics->Open();
    state->ShowHud(BaseState::kHudInfoBox);
    EXPECT_EQ(statistics->GetState(), StatisticsHud::kOpen);
    state->ShowHud(BaseState::kHudAll);
    EXPECT_EQ(statistics->GetState(), StatisticsHud::kClosed);
}

TEST_F(BaseStateTest, TheHudRunsWithTheStatesUpdates)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    BaseState* state = Current();
    state->ShowPetEmotion(3);
    const PetEmotionHud* emotion = state->GetPetEmotionHud();
    EXPECT_FLOAT_EQ(emotion->GetEmotionTimer(), BaseState::kEmotionSeconds);
    StatisticsHud* statistics = state->GetStatisticsHud();
    statistics->Open();
    const float shown = statistics->GetShownValue(0);
    const int money = GameData::Instance()->AddMoney(250);
    m_harness.Step(0.5f);
    EXPECT_FLOAT_EQ(emotion->GetEmotionTimer(), BaseState::kEmotionSeconds - 0.5f);
    // The open panel's bars ease towards the pet's energy of 40000.
    EXPECT_GT(statistics->GetShownValue(0), shown);
    // The money counter follows the career's money.
    EXPECT_NE(state->GetButtonHud()->GetMoneyText().GetText().find(std::to_string(money)), std::string::npos)
        << state->GetButtonHud()->GetMoneyText().GetText();
}

TEST_F(BaseStateTest, ClosingTheBoxRestoresTheEffectsVolume)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    GameData::Instance()->SetSfxVolume(90);
    // The engine's 20 differs from the saved 90, which tells two outcomes apart: closing the box
    // must bring back the setting from GameData, not the volume in force before the box opened.
    NDSSoundEngine::Instance()->SetSfxVolume(20);
    Current()->ShowMessageBox("Note", "Body", nullptr);
    m_harness.PressKey(platform::vk::kReturn);
    ASSERT_FALSE(Current()->GetMessageBox()->visible);
    EXPECT_EQ(NDSSoundEngine::Instance()->GetSfxVolume(), 90);
}

TEST_F(BaseStateTest, ThePauseAndTheBoxShowTheCursorWhereTheSceneHidesIt)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    BaseState* state = Current();
    GameLoop* loop = GameLoop::Instance();
    // The state's choice and the cursor on screen are two things: a box shows the cursor for as
    // long as it is open, and closing it goes by the state's choice again.
    state->SetCursorVisible(false);
    EXPECT_FALSE(state->IsMouseIconShown());
    EXPECT_FALSE(loop->IsCursorVisible());

    state->ShowMessageBox("Note", "Body", nullptr);
    EXPECT_TRUE(loop->IsCursorVisible());
    m_harness.PressKey(platform::vk::kReturn);
    ASSERT_FALSE(state->GetMessageBox()->visible);
    // Closed, the box gives the scene its own choice back.
    EXPECT_FALSE(loop->IsCursorVisible());

    m_harness.PressKey(platform::vk::kEscape);
    ASSERT_TRUE(loop->IsPaused(GameLoop::kMainScreen));
    EXPECT_TRUE(loop->IsCursorVisible());
    m_harness.Stop();

    // A new state starts with its scene's cursor, shown unless it says otherwise.
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    Current()->SetCursorVisible(false);
    Current()->GoBack();
    ASSERT_TRUE(SwitchesTo(kMainMenu));
    EXPECT_TRUE(Current()->IsMouseIconShown());
    EXPECT_TRUE(GameLoop::Instance()->IsCursorVisible());
}

TEST_F(BaseStateTest, TheInfoBoxsButtonsReachTheState)
{
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    BaseState* state = Current();
    InfoBox* box = state->GetInfoBox();
    state->ShowFirstVisitInfo(kFeeding);
    // Input is sent only after the box has reached its target height, with 300 steps as the limit.
    // It goes through the real buttons, where the message test called OnMessage itself.
    ASSERT_TRUE(m_harness.RunUntil([box] { return box->GetCurrentHeight() == 3; }, 300));
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_EQ(m_harness.PendingState(), kFeeding);
    EXPECT_TRUE(GameData::Instance()->IsVisited(kLocationFeeding));
    ASSERT_TRUE(SwitchesTo(kFeeding));
    EXPECT_EQ(GameLoop::Instance()->GetStateArg(GameLoop::kMainScreen), 0);

    // The back button, anchored at its middle, leads back.
    state = Current();
    box = state->GetInfoBox();
    state->ShowInfoBox("Title", "Body", nullptr, 2, false);
    ASSERT_TRUE(m_harness.RunUntil([box] { return box->GetCurrentHeight() == 2; }, 300));
    const Sprite* back = box->GetBackButton()->GetSprite();
    m_harness.Tap(static_cast<int>(back->x), static_cast<int>(back->y));
    EXPECT_EQ(m_harness.PendingState(), kMainMenu);
    ASSERT_TRUE(SwitchesTo(kMainMenu));
    EXPECT_EQ(GameLoop::Instance()->GetStateArg(GameLoop::kMainScreen), 0);
}

TEST_F(BaseStateTest, MusicPlaysOnUntilAnotherTrackIsAskedFor)
{
    InstallLongSounds(m_harness);
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    NDSSoundEngine* sound = NDSSoundEngine::Instance();
    Current()->SetMusic(BaseState::kMusicOutdoor);
    ASSERT_TRUE(sound->IsMusicPlaying()) << m_harness.Log();
    EXPECT_EQ(sound->GetCurrentMusic(), BaseState::kMusicOutdoor);

    // Asked again, the playing track goes on rather than starting over.
    constexpr float kMark = 0.0123f;
    // A restarted track would come with a volume of its own, so finding this odd value again shows
    // that the same stream plays on.
    sound->GetMusic()->SetVolume(kMark);
    Current()->SetMusic(BaseState::kMusicOutdoor);
    ASSERT_TRUE(sound->IsMusicPlaying());
    EXPECT_FLOAT_EQ(sound->GetMusic()->GetVolume(), kMark);

    Current()->SetMusic(BaseState::kMusicIndoor);
    EXPECT_TRUE(sound->IsMusicPlaying());
    EXPECT_EQ(sound->GetCurrentMusic(), BaseState::kMusicIndoor);
}

TEST_F(BaseStateTest, TheBoxChimesAndItsConfirmationClicks)
{
    InstallLongSounds(m_harness);
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    NDSSoundEngine* sound = NDSSoundEngine::Instance();
    EXPECT_FALSE(sound->GetSound(BaseState::kMessageBoxSound)->IsPlaying());
    Current()->ShowMessageBox("Note", "Body", nullptr);
    EXPECT_TRUE(sound->GetSound(BaseState::kMessageBoxSound)->IsPlaying());
    EXPECT_FALSE(sound->GetSound(BaseState::kClickSound)->IsPlaying());
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_TRUE(sound->GetSound(BaseState::kClickSound)->IsPlaying());
}

TEST_F(BaseStateTest, LeavingTakesTheScenesLightsCameraAndSoundsAlong)
{
    InstallLongSounds(m_harness);
    ASSERT_TRUE(Start(kFetch)) << m_harness.Log();
    // A scene with a camera and two lights gives leaving something to clear. The main menu's test
    // state loads no scene, so neither lights nor camera may be left after the switch.
    m_harness.WriteProjectFile("Scenes/Lit.xml", "<Scene><Camera><Projection type=\"Perspective\"/></Camera>"
                                                 "<Lights><L angle=\"10\" xaxis=\"1\"/><L/></Lights></Scene>");
    Current()->LoadSceneXml("<PP>\\Scenes\\Lit.xml");
    ASSERT_EQ(GraphicsManager::Instance()->GetLightCount(), 2);
    ASSERT_NE(NDSCameraManager::Instance()->GetCamera(), nullptr);
    // The voice is asked again after the switch. Its file lasts ten seconds, so silence then means
    // that leaving stopped it.
    SoundVoice* voice = NDSSoundEngine::Instance()->PlaySound(5);
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->IsPlaying());
    // Health below the bar where an illness can start: leaving rolls for one,
    // and the roll logs its chance.
    PetBehaviour::Instance()->health.SetValue(20000);

    // The health of 20000 stays above the warning threshold of 10000, so no box gets in the way of
    // leaving.
    Current()->GoBack();
    ASSERT_TRUE(SwitchesTo(kMainMenu));
    EXPECT_EQ(GameLoop::Instance()->GetStateArg(GameLoop::kMainScreen), 0);
    EXPECT_EQ(GraphicsManager::Instance()->GetLightCount(), 0);
    EXPECT_EQ(NDSCameraManager::Instance()->GetCamera(), nullptr);
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_TRUE(m_harness.LogContains("Illness Chance: ")) << m_harness.Log();
}
