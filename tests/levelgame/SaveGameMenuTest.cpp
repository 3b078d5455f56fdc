/*
 * Drives the SaveGameMenu singleton through fixture screens and checks which screen is current,
 * which one is pending and what an update returns. A test fills the held set of a stand-alone
 * input mapper and calls Update on the driver, which reads those presses through InputController.
 * An animated switch first leaves a pending name while the old screen fades out, then a later
 * update brings in the new one. The held set stays as it is between updates, so the tests empty it
 * before they let a transition run.
 */
#include "MenuTestSupport.h"

#include "app/input/InputController.h"
#include "app/input/InputMapper.h"
#include "app/input/InputMapperDefault.h"
#include "levelgame/GameParameters.h"
#include "levelgame/SaveGameMenu.h"

#include <set>
#include <utility>

namespace
{
// The actions held this frame, for player 0 (or a key code for action 64).
class HeldActions : public InputMapper
{
public:
    bool StartMapping(const char*) override { return false; }
    bool StopMapping(const char*) override { return false; }
    float GetValue(int action, int player) override
    {
        // The whole pair has to match: with {25, 1} in the set, player 1 reads 1.0f for action 25
        // and player 0 reads 0.0f.
        return held.count({action, player}) != 0 ? 1.0f : 0.0f;
    }
    void Update(float) override {}
    // Counts a press by whichever player, so it can be true while player 0 reads 0.0f throughout.
    bool AnyActive() override { return !held.empty(); }

    // Nothing resets this after an update: a key stays down until the test assigns a new set or
    // clears it.
    std::set<std::pair<int, int>> held;
};

// These numbers must equal the action numbers the menu passes to GetValue; with a wrong one the
// pair is not found and the press goes unnoticed.
constexpr int kUp = 21;
constexpr int kDown = 22;
constexpr int kLeft = 23;
constexpr int kRight = 24;
constexpr int kSelect = 25;
constexpr int kBack = 26;

class SaveGameMenuTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // The singletons outlive a test, so they are dropped here as well as in TearDown; each
        // test then starts with no screen, no pending name and fresh parameters.
        SaveGameMenu::DestroyInstance();
        GameParameters::DestroyInstance();
        InputController::DestroyInstance();
        InputController::Instance()->RegisterInputMapper(&m_input);
    }
    void TearDown() override
    {
        SaveGameMenu::DestroyInstance();
        // The controller was given the address of a fixture member, so the mapper is taken out
        // before the fixture object goes away.
        InputController::Instance()->UnregisterInputMapper(&m_input);
        InputController::DestroyInstance();
        GameParameters::DestroyInstance();
        MenuFixture::TearDown();
    }

    static SaveGameMenu* Driver() { return SaveGameMenu::Instance(); }
    // Asks the driver each time because a switch changes the current menu; the result is null once
    // the screen has closed.
    static Menu* Screen() { return Driver()->GetMenu(); }

    // Updates without input until the screen reaches the state (or a few
    // seconds pass); the last update's return code.
    int SettleTo(int transition)
    {
        int code = 0;
        // Eight steps of 0.5 s give a transition at most 4 s. The null test comes first because
        // closing removes the screen in mid-loop. Running out of steps is not reported, so a
        // caller that depends on the state has to check it afterwards.
        for (int frame = 0; frame < 8 && Screen() != nullptr && Screen()->GetTransitionState() != transition; ++frame)
            code = Driver()->Update(0.5f);
        // Stays 0 when the screen is already in the wanted state and no update runs.
        return code;
    }

    HeldActions m_input;
};
}

TEST_F(SaveGameMenuTest, AMissingScreenIsLoggedAndLeavesAnEmptyScreen)
{
    EXPECT_FALSE(Driver()->IsMenuShown());
    EXPECT_EQ(Driver()->Update(0.1f), 0);
    Driver()->SetMenu("profile_nowhere");
    EXPECT_TRUE(m_log.Contains("Calling SaveGameMenu::SetMenu profile_nowhere.\n"));
    EXPECT_TRUE(m_log.Contains("SaveGameMenu::SetMenu could not find menu <profile_nowhere>"));
    // A failed load still leaves a menu object with the driver as its listener, so later calls
    // have a screen to work on.
    ASSERT_TRUE(Driver()->IsMenuShown());
    EXPECT_EQ(Screen()->GetItemCount(), 0);
    EXPECT_EQ(Screen()->GetListener(), Driver());
    EXPECT_EQ(Driver()->Update(0.1f), 0);
    // Removes the screen directly, with no update needed in between.
    Driver()->DeleteMenu();
    EXPECT_FALSE(Driver()->IsMenuShown());
}

TEST_F(SaveGameMenuTest, AScreenFileWithoutAnElementIsLoggedAndLeavesAnEmptyScreen)
{
    // Taken before the load, so the check below asks for exactly one more error, whatever set-up
    // may have logged.
    const int errors = m_log.Errors();
    Driver()->SetMenu("garbled");
    EXPECT_TRUE(m_log.Contains("SaveGameMenu::SetMenu: menu <garbled> holds no XML element")) << m_log.Text();
    EXPECT_EQ(m_log.Errors(), errors + 1);
    ASSERT_TRUE(Driver()->IsMenuShown());
    EXPECT_EQ(Screen()->GetItemCount(), 0);
    EXPECT_EQ(Screen()->GetRoot(), nullptr);
    // Neither action finds an item to act on here, and the update must still return 0.
    m_input.held = {{kSelect, 0}, {kBack, 0}};
    EXPECT_EQ(Driver()->Update(0.1f), 0);
}

TEST_F(SaveGameMenuTest, AScriptSwitchesScreensOnceTheOldOneHasSlidOut)
{
    // With no screen up there is nothing to slide out, so even an animated request loads its
    // screen at once.
    Driver()->RequestMenu("profile_main", true);
    ASSERT_TRUE(Driver()->IsMenuShown());
    EXPECT_EQ(Driver()->GetMenuName(), "profile_main");
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuFadingIn);
    SettleTo(kMenuShown);
    ASSERT_EQ(Screen()->GetTransitionState(), kMenuShown);
    EXPECT_EQ(Screen()->GetCurrentName(), "load");

    m_input.held = {{kSelect, 0}};
    // Zero seconds pass, so only the input acts: the script of "load" asks for the next screen,
    // and the old one stays current while it fades out.
    Driver()->Update(0.0f);
    m_input.held.clear();
    EXPECT_EQ(Driver()->GetPendingName(), "profile_name");
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuFadingOut);
    EXPECT_EQ(Driver()->GetMenuName(), "profile_main");

    // The old screen is already fading out, so the first screen found fading in is the new one,
    // caught before it is fully shown.
    SettleTo(kMenuFadingIn);
    EXPECT_EQ(Driver()->GetMenuName(), "profile_name");
    EXPECT_TRUE(Driver()->GetPendingName().empty());
    EXPECT_TRUE(Screen()->HasItem("title", 0));
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuFadingIn);
}

TEST_F(SaveGameMenuTest, ReturnCountsForItsFrameAndEndClosesWithTheProfilesAutosave)
{
    GameParameters* parameters = GameParameters::Instance();
    parameters->currentProfile = 1;
    // The profile's flag is set to 0 while the global one is still true, so the moment the
    // profile's value takes over can be seen.
    parameters->GetOptionsBlock(true)->profiles[1].autosave = 0;
    Driver()->RequestMenu("profile_main", true);
    SettleTo(kMenuShown);
    Screen()->Select("done");

    m_input.held = {{kSelect, 0}};
    // One press gives both results: the value 2 for this update alone, and a pending close that
    // lasts beyond it.
    EXPECT_EQ(Driver()->Update(0.0f), 2);
    m_input.held.clear();
    EXPECT_EQ(Driver()->Update(0.0f), 0);
    EXPECT_EQ(Driver()->GetPendingName(), SaveGameMenu::kCloseName);
    // The close is only pending here, so the profile's value has not been applied yet.
    EXPECT_TRUE(parameters->autosave);

    // Closing takes the screen away, so the loop may end on the null screen instead of on the
    // hidden state.
    SettleTo(kMenuHidden);
    EXPECT_FALSE(Driver()->IsMenuShown());
    EXPECT_TRUE(Driver()->GetPendingName().empty());
    EXPECT_FALSE(parameters->autosave);
    EXPECT_EQ(Driver()->Update(0.1f), 0);
}

TEST_F(SaveGameMenuTest, WithoutAnimationTheNextScreenIsShownInTheSameUpdate)
{
    Driver()->RequestMenu("profile_main", true);
    SettleTo(kMenuShown);
    Driver()->RequestMenu("profile_name", false);
    // The old screen is hidden at once but remains current; the switch itself waits for the next
    // update, even one of zero seconds.
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuHidden);
    Driver()->Update(0.0f);
    EXPECT_EQ(Driver()->GetMenuName(), "profile_name");
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuShown);
    // The items skip their fade too, not just the screen.
    EXPECT_EQ(Screen()->GetItem("title", 0)->GetFadeState(), kMenuFadeStill);

    // "END" closes at once as well.
    Driver()->RequestMenu(SaveGameMenu::kCloseName, false);
    Driver()->Update(0.0f);
    EXPECT_FALSE(Driver()->IsMenuShown());
}

// A screen whose "OnLoad" names the next one is never shown: it does not
// wait for a slide-out that would never come, and the next update goes on,
// however the screen was reached.
TEST_F(SaveGameMenuTest, AScreenWhoseOnLoadMovesOnIsSkipped)
{
    Driver()->SetMenu("profile_redirect");
    // The request was made during loading, so it is pending before the first update.
    EXPECT_EQ(Driver()->GetPendingName(), "profile_main");
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuHidden);
    Driver()->Update(0.1f);
    EXPECT_EQ(Driver()->GetMenuName(), "profile_main");
    EXPECT_TRUE(Driver()->GetPendingName().empty());
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuFadingIn);

    // The redirect is reached once after a slide-out and once without; both ways must end on
    // "profile_main".
    for (const bool animated : {true, false})
    {
        SCOPED_TRACE(animated);
        SettleTo(kMenuShown);
        ASSERT_EQ(Screen()->GetTransitionState(), kMenuShown);
        Driver()->RequestMenu("profile_redirect", animated);
        EXPECT_EQ(Driver()->GetPendingName(), "profile_redirect");
        // The pending name goes from "profile_redirect" to "profile_main" and then to empty, so an
        // empty name means that the redirect has been passed. The cap of 16 steps, 8 s in all,
        // keeps a stuck switch from hanging the test.
        for (int frame = 0; frame < 16 && !Driver()->GetPendingName().empty(); ++frame)
            Driver()->Update(0.5f);
        EXPECT_EQ(Driver()->GetMenuName(), "profile_main");
        EXPECT_TRUE(Driver()->GetPendingName().empty());
        // Fading in and shown are both accepted, as the two passes need not end in the same state.
        EXPECT_NE(Screen()->GetTransitionState(), kMenuHidden);
    }
    // The skip is the skipped screen's alone: a screen loaded straight after
    // it fades in as any other.
    Driver()->SetMenu("profile_name");
    EXPECT_TRUE(Driver()->GetPendingName().empty());
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuFadingIn);
}

// A screen loaded at once replaces whatever the screen before had asked for:
// a switch still waiting for a slide-out the new screen never makes would
// hold it without input for good.
TEST_F(SaveGameMenuTest, ASetMenuDropsTheSwitchTheScreenBeforeLeftWaiting)
{
    Driver()->RequestMenu("profile_main", true);
    SettleTo(kMenuShown);
    Driver()->RequestMenu("profile_name", true);
    ASSERT_EQ(Driver()->GetPendingName(), "profile_name");

    // Loads the same name again, so the emptied pending name, not the menu name, shows that the
    // old request is gone.
    Driver()->SetMenu("profile_main");
    EXPECT_TRUE(Driver()->GetPendingName().empty());
    SettleTo(kMenuShown);
    ASSERT_EQ(Screen()->GetTransitionState(), kMenuShown);
    EXPECT_EQ(Driver()->GetMenuName(), "profile_main");
    EXPECT_EQ(Screen()->GetCurrentName(), "load");
    m_input.held = {{kSelect, 0}};
    // Shows that the reloaded screen takes input again: its "load" item asks for "profile_name" as
    // before.
    Driver()->Update(0.0f);
    m_input.held.clear();
    EXPECT_EQ(Driver()->GetPendingName(), "profile_name");
}

TEST_F(SaveGameMenuTest, InputGoesToTheCurrentItemAndBackToTheScreen)
{
    Driver()->SetMenu("profile_probe");
    SettleTo(kMenuShown);
    auto* probe = Probe(*Screen(), "probe");
    ASSERT_NE(probe, nullptr);
    m_input.held = {{kUp, 0}, {kDown, 0}, {kLeft, 0}, {kRight, 0}, {kSelect, 0}, {kBack, 0}};
    // The screen's "OnBack" answers the back action with "Return 5".
    EXPECT_EQ(Driver()->Update(0.0f), 5);
    // The messages come in the order the menu handles the actions, with select ahead of left and
    // right, although the set sorts 23 and 24 before 25. Back is missing because it goes to the
    // screen.
    EXPECT_EQ(probe->received,
              (std::vector<std::string>{"menu up", "menu down", "menu select", "menu left", "menu right"}));
    EXPECT_NE(std::string(Debug::Instance()->GetHudText()).find("Current Menu Name: profile_probe"), std::string::npos);

    // R reloads the screen from its file.
    m_input.held = {{InputMapperDefault::kKeyPressed, 'R'}};
    // For a key press the second number of the pair is the key code, not a player.
    Driver()->Update(0.0f);
    EXPECT_EQ(Driver()->GetMenuName(), "profile_probe");
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuFadingIn);
    const std::string log = m_log.Text();
    const std::string call = "Calling SaveGameMenu::SetMenu profile_probe.";
    // The name is the same before and after, so the proof of a reload is a second log line; the
    // search resumes one character past the first match.
    EXPECT_NE(log.find(call, log.find(call) + 1), std::string::npos) << log;
}

// Held alone, each action sends its own message to the current item; the
// same actions of another player send nothing.
TEST_F(SaveGameMenuTest, EachActionAloneSendsItsOwnMessage)
{
    Driver()->SetMenu("profile_probe");
    SettleTo(kMenuShown);
    auto* probe = Probe(*Screen(), "probe");
    ASSERT_NE(probe, nullptr);
    const std::pair<int, const char*> actions[] = {
        {kUp, "menu up"}, {kDown, "menu down"}, {kLeft, "menu left"}, {kRight, "menu right"}, {kSelect, "menu select"},
    };
    for (const auto& [action, message] : actions)
    {
        // The probe keeps adding to its list, so it is emptied before each of the two updates.
        probe->received.clear();
        m_input.held = {{action, 0}};
        Driver()->Update(0.0f);
        EXPECT_EQ(probe->received, std::vector<std::string>{message}) << action;

        probe->received.clear();
        // Replaces the whole set, which also releases player 0's key; a message now could only
        // come from player 1.
        m_input.held = {{action, 1}};
        Driver()->Update(0.0f);
        EXPECT_TRUE(probe->received.empty()) << action;
    }
}
