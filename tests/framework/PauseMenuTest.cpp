/*
 * Drives the pause menu through the real game loop, with a harness that feeds in keys and stylus
 * positions and steps the frames. A small white game state pauses the loop on the pause key, and
 * from then on the menu gets the input: hovering highlights an entry, a choice puts the menu in a
 * requested state, and the next update carries it out. The tests read the outcome from the menu
 * state, the loop's paused flags and pending state, the drawn texts and the pixels. The hooks and
 * pictures must be in place before the harness starts, and the hooks are taken away after it
 * stops.
 */
#include "app/input/Input.h"
#include "core/Color.h"
#include "core/GameState.h"
#include "framework/GameLoop.h"
#include "framework/NDSGameState.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/OptionsOverlay.h"
#include "framework/PauseMenu.h"
#include "framework/gui/Button.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "platform/os/VirtualKeys.h"
#include "tests/harness/ScreenHarness.h"

#include "HudTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace vk = platform::vk;

namespace
{
// Pauses both screens on the pause key the way the game's states do, asking
// for the cursor to be hidden again on resume.
class PauseTestState : public NDSGameState
{
public:
    void InitState() override { GameLoop::Instance()->SetCursorVisible(false); }
    void ExitState() override {}
    void UpdateState(float) override
    {
        ++updates;
        if (Input::WasPressed(NDSInputMapperPW::kPause))
        {
            GameLoop::Instance()->SetCursorVisible(true);
            // The third argument is the cursor wanted once the pause ends. The last one enables
            // the menu: with false there, the loop is paused but the menu is not drawn. What is
            // asked for on kRequestScreen is read back by the tests on kMainScreen.
            GameLoop::Instance()->SetPaused(true, GameLoop::kSubScreen, false, true);
            GameLoop::Instance()->SetPaused(true, GameLoop::kRequestScreen, false, true);
        }
    }
    // White, so the menu's dimming shows in the pixels around it.
    void RenderState() override
    {
        GraphicsManager::Instance()->DrawRect(NDSIntRect(0, 0, 1024, 768), 100, Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    const char* GetName() const override { return "PauseTestState"; }

    // Static because the harness creates the state by name and the tests hold no pointer to it;
    // SetUp puts it back to 0.
    static inline int updates = 0;
};

// A stand-in for the screens' options overlay: leaves on the pause key.
class TestOverlay : public OptionsOverlay
{
public:
    void Update(float) override
    {
        ++s_updates;
        if (Input::WasPressed(NDSInputMapperPW::kPause))
            Send("ReturnFromOptions", 0);
    }
    // Draws nothing itself, so the options box seen in the pixel test does not come from this
    // overlay.
    void Render() override { ++s_renders; }
    static inline int s_updates = 0;
    static inline int s_renders = 0;
};

// Differs from 127 and 100, the volumes the tests set by hand, so reading it back shows that the
// hook was asked.
constexpr int kCareerSfxVolume = 42;

// Entry texts: origin (360, 277 + 57 i), 400 x 32; the entries' icons:
// (320, 281 + 57 i), 32 x 32.
constexpr int kTextX = 400;
// The icons span x 320 to 351 and the texts begin at 360, so this and kTextX hit separate parts of
// an entry.
constexpr int kIconX = 330;
// Gives a height inside both the icon and the text of an entry. For entry 2 it is 290 + 114 = 404,
// where the icon covers 395 to 426 and the text 391 to 422.
int EntryY(int entry)
{
    return 290 + 57 * entry;
}

// The box pictures: a red top and a blue bottom of 512 x 32 with five green
// middle strips of 512 x 32 between them, from (256, 256) down to 479. The
// options box is magenta. The button strip has a row per entry and two
// frames in it: green 40 + 60 per row, red 0 in the first frame and 255 in
// the second.
RwRGBA IconColour(int entry, int frame)
{
    return RwRGBA{static_cast<RwUInt8>(frame == 0 ? 0 : 255), static_cast<RwUInt8>(40 + 60 * entry), 200, 255};
}

// Compares red, green and blue and leaves alpha out. The default tolerance of 6 forgives rounding
// and still separates the icon rows, whose green values lie 60 apart.
testing::AssertionResult Near(const RwRGBA& got, const RwRGBA& expected, int tolerance = 6)
{
    if (std::abs(got.red - expected.red) <= tolerance && std::abs(got.green - expected.green) <= tolerance &&
        std::abs(got.blue - expected.blue) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got (" << int(got.red) << ", " << int(got.green) << ", " << int(got.blue)
                                       << "), expected (" << int(expected.red) << ", " << int(expected.green)
                                       << ", " << int(expected.blue) << ")";
}

class PauseMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The counters are static and outlive a test, so the tests that expect exact counts need
        // them at 0 here.
        PauseTestState::updates = 0;
        TestOverlay::s_updates = 0;
        TestOverlay::s_renders = 0;
        PauseMenu::SetHooks(PauseMenu::Hooks{[]() -> std::unique_ptr<OptionsOverlay> {
                                                  return std::make_unique<TestOverlay>();
                                              },
                                              []() { return kCareerSfxVolume; }});
        // Two-frame buttons of 64 x 64 for the quit box, 32 x 32 for the entries.
        const auto white = [](int, int) { return RwRGBA{255, 255, 255, 255}; };
        m_harness.WriteProjectImage("HUD/okButton.tga", 128, 64, white);
        m_harness.WriteProjectImage("HUD/deleteButton.tga", 128, 64, white);
        // x / 32 gives the frame and y / 32 the entry: pixel (40, 70) belongs to frame 1 of entry
        // 2, so its red is 255 and its green 40 + 120 = 160.
        m_harness.WriteProjectImage("Pause/pause_menu_buttons.tga", 64, 128,
                                    [](int x, int y) { return IconColour(y / 32, x / 32); });
        const auto plain = [](RwRGBA colour) { return [colour](int, int) { return colour; }; };
        m_harness.WriteProjectImage("HUD/messageBox_bg_top_pause.tga", 512, 32, plain(RwRGBA{255, 0, 0, 255}));
        m_harness.WriteProjectImage("HUD/messageBox_bg_line.tga", 512, 32, plain(RwRGBA{0, 255, 0, 255}));
        m_harness.WriteProjectImage("HUD/messageBox_bg_bottom.tga", 512, 32, plain(RwRGBA{0, 0, 255, 255}));
        m_harness.WriteProjectImage("Options/options_box.tga", 512, 256, plain(RwRGBA{255, 0, 255, 255}));
        ASSERT_TRUE(m_harness.Start("PauseTestState"));
        NDSTextManager* texts = NDSTextManager::Instance();
        texts->AddText("PauseExitGame", "Exit game");
        texts->AddText("PauseLoadGame", "Load game");
        texts->AddText("PauseContinueGame", "Continue");
        texts->AddText("PauseOptions", "Options");
        texts->AddText("PauseExitQuery", "Really quit?");
        // The query's text is taken when the menu resets.
        Menu()->Reset();
        // Parks the stylus clear of the entries, so that nothing is highlighted until a test moves
        // it.
        m_harness.SetStylus(10, 10, false);
        m_harness.Step();
    }

    void TearDown() override
    {
        // The harness stops first, so the hooks stay in place as long as its menu may use them.
        // They are cleared because they belong to the PauseMenu class, not to one menu, and would
        // otherwise reach later tests.
        m_harness.Stop();
        PauseMenu::SetHooks(PauseMenu::Hooks{});
    }

    // Pauses with the pause key and lets it go again.
    void Pause()
    {
        m_harness.PressKey(vk::kEscape);
        // A failed ASSERT leaves this helper but not the test that called it. The released key
        // matters to the callers: until the menu has seen the key go up, a press of it does not
        // resume the game.
        ASSERT_TRUE(Loop()->IsPaused(GameLoop::kMainScreen));
        ASSERT_TRUE(Menu()->IsEscapeReleased());
    }

    static GameLoop* Loop() { return GameLoop::Instance(); }
    static PauseMenu* Menu() { return GameLoop::Instance()->GetPauseMenu(); }

    // No entry highlighted: every text plain at the plain scale and every
    // icon on its first frame.
    static void ExpectNothingHighlighted(const char* when)
    {
        for (int entry = 0; entry < PauseMenu::kEntryCount; ++entry)
        {
            const NDSTextBox& text = Menu()->GetEntryText(entry);
            EXPECT_EQ(text.GetText().find("<color"), std::string::npos) << when << ": " << text.GetText();
            EXPECT_FLOAT_EQ(text.GetScaleX(), 0.8f) << when << ", entry " << entry;
            EXPECT_EQ(Menu()->GetButton(entry)->GetSprite()->currentFrame, 0) << when << ", entry " << entry;
        }
    }

    ScreenHarness m_harness;
};
}

// Enters the state in the registry under its own name, the one SetUp passes to Start.
PW_REGISTER_CLASS(GameStateRegistry, GameState, PauseTestState)

TEST_F(PauseMenuTest, TheHeldPauseKeyIsIgnoredUntilReleasedAndASecondPressResumes)
{
    NDSSoundEngine::Instance()->SetSfxVolume(127);
    // Down without up: the press that pauses the game is still held when the menu begins to
    // update, and it must not count as the press that resumes.
    m_harness.KeyDown(vk::kEscape);
    m_harness.Step();
    ASSERT_TRUE(Loop()->IsPaused(GameLoop::kMainScreen));
    const int updates = PauseTestState::updates;
    m_harness.Steps(5);
    EXPECT_TRUE(Loop()->IsPaused(GameLoop::kMainScreen));
    EXPECT_FALSE(Menu()->IsEscapeReleased());
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kMenu);
    EXPECT_EQ(PauseTestState::updates, updates);
    EXPECT_TRUE(m_harness.TextDrawn("Continue"));
    ExpectNothingHighlighted("held");

    m_harness.KeyUp(vk::kEscape);
    m_harness.Step();
    EXPECT_TRUE(Menu()->IsEscapeReleased());
    EXPECT_TRUE(Loop()->IsPaused(GameLoop::kMainScreen));

    // Resuming takes two steps. The first turns the press into kResume; the second carries it out,
    // which lifts the pause from both screens, sets the volume and resets the menu.
    m_harness.KeyDown(vk::kEscape);
    m_harness.Step();
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kResume);
    m_harness.Step();
    EXPECT_FALSE(Loop()->IsPaused(GameLoop::kMainScreen));
    EXPECT_FALSE(Loop()->IsPaused(GameLoop::kSubScreen));
    // The cursor as the state asked for it, the effects volume from the career.
    EXPECT_FALSE(Loop()->IsCursorVisible());
    EXPECT_EQ(NDSSoundEngine::Instance()->GetSfxVolume(), kCareerSfxVolume);
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kJustReset);
    // Still held: the state pauses again only on a new press.
    m_harness.Step();
    EXPECT_FALSE(Loop()->IsPaused(GameLoop::kMainScreen));
    EXPECT_GT(PauseTestState::updates, updates);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

TEST_F(PauseMenuTest, TheStylusOverAnEntryHighlightsItAndAHeldTouchChoosesIt)
{
    Pause();
    // The false means that the stylus hovers without touching: this selects and highlights the
    // entry, but the menu stays in kMenu.
    m_harness.SetStylus(kTextX, EntryY(PauseMenu::kOptions), false);
    m_harness.Step();
    EXPECT_EQ(Menu()->GetSelected(), PauseMenu::kOptions);
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kMenu);
    EXPECT_EQ(Menu()->GetEntryText(PauseMenu::kOptions).GetText(), "<color 0 255 0>Options</color>");
    EXPECT_FLOAT_EQ(Menu()->GetEntryText(PauseMenu::kOptions).GetScaleX(), 1.0f);
    EXPECT_EQ(Menu()->GetButton(PauseMenu::kOptions)->GetSprite()->currentFrame, 1);
    for (int entry : {PauseMenu::kExitGame, PauseMenu::kLoadGame, PauseMenu::kContinueGame})
    {
        EXPECT_FLOAT_EQ(Menu()->GetEntryText(entry).GetScaleX(), 0.8f) << entry;
        EXPECT_EQ(Menu()->GetButton(entry)->GetSprite()->currentFrame, 0) << entry;
    }
    EXPECT_EQ(Menu()->GetEntryText(PauseMenu::kLoadGame).GetText(), "Load game");

    // A held touch there chooses the options, with the click.
    m_harness.SetStylus(kTextX, EntryY(PauseMenu::kOptions), true);
    m_harness.Step();
    // The choice is just a request at first. The next step moves the menu to kOptionsShown and,
    // within the same step, updates and draws the overlay for the first time.
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kOptionsRequested);
    SoundVoice* click = NDSSoundEngine::Instance()->GetSound(PauseMenu::kClickSound);
    ASSERT_NE(click, nullptr);
    EXPECT_TRUE(click->IsPlaying());
    m_harness.SetStylus(10, 10, false);
    m_harness.Step();
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kOptionsShown);
    EXPECT_EQ(TestOverlay::s_updates, 1);
    EXPECT_EQ(Menu()->GetEntryText(PauseMenu::kOptions).GetText(), "Options");
    // The overlay covers the menu: its entries are not drawn, it is.
    EXPECT_FALSE(m_harness.TextDrawn("Options"));
    EXPECT_EQ(TestOverlay::s_renders, 1);

    // The pause key leaves the options for the menu; the same press does
    // not also resume the game.
    m_harness.KeyDown(vk::kEscape);
    m_harness.Step();
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kJustReset);
    // Three steps with the key still down, then its release: a menu that was just reset has to see
    // the key go up before it takes a press, so the game stays paused throughout.
    m_harness.Steps(3);
    EXPECT_TRUE(Loop()->IsPaused(GameLoop::kMainScreen));
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kMenu);
    m_harness.KeyUp(vk::kEscape);
    m_harness.Step();
    EXPECT_TRUE(Loop()->IsPaused(GameLoop::kMainScreen));
}

TEST_F(PauseMenuTest, TheQuitQueryCancelsBackToTheMenuAndConfirmsIntoTheCredits)
{
    Pause();
    // The query waits hidden until the exit entry is chosen.
    EXPECT_TRUE(m_harness.TextDrawn("Exit game"));
    EXPECT_FALSE(m_harness.TextDrawn("Really quit?"));
    m_harness.Tap(kIconX, EntryY(PauseMenu::kExitGame));
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kQuitQueryRequested);
    m_harness.Step();
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kQuitQueryShown);
    EXPECT_TRUE(Menu()->GetQuitBox()->visible);
    // The query stands alone: neither the entries nor the options are drawn.
    EXPECT_TRUE(m_harness.TextDrawn("Really quit?"));
    EXPECT_FALSE(m_harness.TextDrawn("Exit game"));
    EXPECT_EQ(TestOverlay::s_renders, 0);
    EXPECT_EQ(Menu()->GetSelected(), -1);
    EXPECT_EQ(Menu()->GetQuitBox()->GetBodyText().GetText(), "Really quit?");

    // Cancel sits at (580, 420 - 132).
    m_harness.Tap(600, 300);
    EXPECT_FALSE(Menu()->GetQuitBox()->visible);
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kJustReset);
    // The cancel point also lies on the first entry's text, which covers 360 to 759 across and 277
    // to 308 down. If the stylus stayed there, that entry would be selected as soon as the menu is
    // back.
    m_harness.SetStylus(10, 10, false);
    m_harness.Step();
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kMenu);
    EXPECT_EQ(Menu()->GetSelected(), -1);
    EXPECT_TRUE(Loop()->IsPaused(GameLoop::kMainScreen));

    m_harness.Tap(kIconX, EntryY(PauseMenu::kExitGame));
    m_harness.Step();
    ASSERT_EQ(Menu()->GetMenuState(), PauseMenu::kQuitQueryShown);
    // OK sits at (380, 420 - 132).
    m_harness.SetStylus(400, 300, true);
    m_harness.Step();
    m_harness.SetStylus(400, 300, false);
    m_harness.Step();
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kToCredits);
    EXPECT_FALSE(Menu()->GetQuitBox()->visible);
    // Carries out kToCredits: this one update asks for the credits state, lifts the pause from
    // both screens and resets the menu.
    m_harness.Step();
    EXPECT_EQ(m_harness.PendingState(), "CreditsState");
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kJustReset);
    EXPECT_FALSE(Loop()->IsPaused(GameLoop::kMainScreen));
    EXPECT_FALSE(Loop()->IsPaused(GameLoop::kSubScreen));
    // The state asked for a hidden cursor when it paused; on the way to the credits that wish is
    // replaced by a visible one.
    EXPECT_TRUE(Menu()->GetCursorAfterPause());
}

TEST_F(PauseMenuTest, LoadingAGameGoesToTheCareerScreenUnlessASwitchIsPending)
{
    struct Case
    {
        const char* pending;
        const char* expected;
    };
    // With no switch pending the menu asks for CareerState. A name that is already pending is left
    // as it is, and the pause ends in both cases.
    for (const Case& c : {Case{nullptr, "CareerState"}, Case{"ElsewhereState", "ElsewhereState"}})
    {
        Pause();
        if (c.pending != nullptr)
            Loop()->SetPendingState(c.pending, GameLoop::kRequestScreen, 0);
        // Select and Update are called on the menu directly, without a harness step, so the loop
        // does not get to act on the pending name before it is read.
        Menu()->Select(PauseMenu::kLoadGame);
        EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kToCareer);
        Menu()->Update(0.0f);
        EXPECT_STREQ(Loop()->GetPendingStateName(GameLoop::kMainScreen), c.expected);
        EXPECT_FALSE(Loop()->IsPaused(GameLoop::kMainScreen));
        EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kJustReset);
        // Takes the pending name away, so that the steps of the next round's Pause find no switch
        // waiting.
        Loop()->SetPendingState("", GameLoop::kRequestScreen, 0);
    }
}

TEST_F(PauseMenuTest, TheMenuDrawsOverTheStateOnlyWhilePausedAndEnabled)
{
    m_harness.Step();
    EXPECT_FALSE(m_harness.TextDrawn("Continue"));
    Pause();
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn("Exit game"));
    // Pausing again with the last argument false keeps the pause and turns off the drawing of the
    // menu.
    Loop()->SetPaused(true, GameLoop::kRequestScreen, false, false);
    m_harness.Step();
    EXPECT_FALSE(m_harness.TextDrawn("Exit game"));
    EXPECT_FALSE(Loop()->IsPauseMenuEnabled());
}

TEST_F(PauseMenuTest, TappingAnEntrysIconChoosesThatEntry)
{
    struct Case
    {
        int entry;
        PauseMenu::MenuState chosen;
    };
    for (const Case& c : {Case{PauseMenu::kExitGame, PauseMenu::kQuitQueryRequested},
                          Case{PauseMenu::kLoadGame, PauseMenu::kToCareer},
                          Case{PauseMenu::kContinueGame, PauseMenu::kResume},
                          Case{PauseMenu::kOptions, PauseMenu::kOptionsRequested}})
    {
        // From the second round on the loop is already paused. The key press then meets a menu
        // that was just reset and ignores the key until it goes up, so the game is not resumed.
        // The Reset at the end of a round also drops the choice before an update can carry it out.
        Pause();
        m_harness.Tap(kIconX, EntryY(c.entry));
        EXPECT_EQ(Menu()->GetMenuState(), c.chosen) << c.entry;
        // Back to the menu, still paused, for the next entry.
        Menu()->Reset();
    }
}

TEST_F(PauseMenuTest, TheHighlightFollowsTheStylusAndIsGoneOnResumeAndAtTheNextPause)
{
    Pause();
    // Over an entry's icon as well as over its text.
    m_harness.SetStylus(kIconX, EntryY(PauseMenu::kLoadGame), false);
    m_harness.Step();
    EXPECT_EQ(Menu()->GetSelected(), PauseMenu::kLoadGame);
    EXPECT_EQ(Menu()->GetButton(PauseMenu::kLoadGame)->GetSprite()->currentFrame, 1);

    // Moving on to another entry puts the first one back to plain.
    m_harness.SetStylus(kTextX, EntryY(PauseMenu::kExitGame), false);
    m_harness.Step();
    EXPECT_EQ(Menu()->GetSelected(), PauseMenu::kExitGame);
    EXPECT_EQ(Menu()->GetEntryText(PauseMenu::kLoadGame).GetText(), "Load game");
    EXPECT_FLOAT_EQ(Menu()->GetEntryText(PauseMenu::kLoadGame).GetScaleX(), 0.8f);
    EXPECT_EQ(Menu()->GetButton(PauseMenu::kLoadGame)->GetSprite()->currentFrame, 0);
    EXPECT_EQ(Menu()->GetButton(PauseMenu::kExitGame)->GetSprite()->currentFrame, 1);

    // The pause key resumes; the highlighted entry goes back to plain.
    m_harness.SetStylus(10, 10, false);
    m_harness.KeyDown(vk::kEscape);
    m_harness.Steps(2);
    ASSERT_FALSE(Loop()->IsPaused(GameLoop::kMainScreen));
    ExpectNothingHighlighted("resumed");
    // The key has to go up and come down again, because the state pauses on a new press and not on
    // a held key.
    m_harness.KeyUp(vk::kEscape);
    m_harness.Step();

    // Paused again with the key still held, and once it is let go.
    m_harness.KeyDown(vk::kEscape);
    m_harness.Step();
    ASSERT_TRUE(Loop()->IsPaused(GameLoop::kMainScreen));
    EXPECT_EQ(Menu()->GetSelected(), -1);
    ExpectNothingHighlighted("paused again");
    m_harness.KeyUp(vk::kEscape);
    m_harness.Step();
    EXPECT_EQ(Menu()->GetSelected(), -1);
    ExpectNothingHighlighted("released");
}

TEST_F(PauseMenuTest, ChoicesOutsideTheEntriesAreIgnored)
{
    Pause();
    // The nearest values outside the valid range, which runs from 0 to kEntryCount - 1.
    // GetSelected also uses -1 when no entry is selected.
    for (int entry : {-1, static_cast<int>(PauseMenu::kEntryCount)})
    {
        Menu()->Select(entry);
        EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kMenu) << entry;
    }
}

TEST_F(PauseMenuTest, WithoutHooksTheOptionsFallBackToTheMenuAndResumeKeepsTheVolume)
{
    PauseMenu::SetHooks(PauseMenu::Hooks{});
    // A separate menu, built after the hooks were emptied, because the loop's own menu was set up
    // while they were in place. With no overlay to show, choosing the options leads straight back
    // to a reset menu.
    PauseMenu menu;
    EXPECT_EQ(menu.GetOptions(), nullptr);
    menu.Update(0.0f);
    menu.Select(PauseMenu::kOptions);
    menu.Update(0.0f);
    EXPECT_EQ(menu.GetMenuState(), PauseMenu::kJustReset);

    NDSSoundEngine::Instance()->SetSfxVolume(100);
    menu.Select(PauseMenu::kContinueGame);
    menu.Update(0.0f);
    EXPECT_EQ(menu.GetMenuState(), PauseMenu::kJustReset);
    EXPECT_EQ(NDSSoundEngine::Instance()->GetSfxVolume(), 100);
}

TEST_F(PauseMenuTest, OtherListenersHearTheMenusMessagesToo)
{
    Pause();
    // The logs are added beside the menu, which must go on reacting to the same messages, as the
    // checks of its state show. They are locals, while the loop's menu lives on until TearDown, so
    // they have to be unregistered before the test returns.
    HudMessageLog quitLog, buttonLog, optionsLog;
    Menu()->GetQuitBox()->RegisterListener(&quitLog);
    Menu()->GetButton(PauseMenu::kContinueGame)->RegisterListener(&buttonLog);
    Menu()->GetOptions()->RegisterListener(&optionsLog);

    m_harness.Tap(kIconX, EntryY(PauseMenu::kExitGame));
    m_harness.Step();
    ASSERT_EQ(Menu()->GetMenuState(), PauseMenu::kQuitQueryShown);
    m_harness.Tap(600, 300);
    EXPECT_EQ(quitLog.Names(), std::vector<std::string>{"CancelClicked"});

    Menu()->Select(PauseMenu::kOptions);
    m_harness.Step();
    ASSERT_EQ(Menu()->GetMenuState(), PauseMenu::kOptionsShown);
    m_harness.PressKey(vk::kEscape);
    EXPECT_EQ(optionsLog.Names(), std::vector<std::string>{"ReturnFromOptions"});

    m_harness.Tap(kIconX, EntryY(PauseMenu::kContinueGame));
    EXPECT_EQ(buttonLog.Names(), (std::vector<std::string>{"Pressed", "Clicked"}));
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kResume);

    Menu()->GetQuitBox()->UnregisterListener(&quitLog);
    Menu()->GetButton(PauseMenu::kContinueGame)->UnregisterListener(&buttonLog);
    Menu()->GetOptions()->UnregisterListener(&optionsLog);
}

// Paused, the state's picture is dimmed to 40 % and the box is drawn whole
// under the entries' icons; with the options shown their box replaces it.
TEST_F(PauseMenuTest, TheMenuDimsTheStateAndDrawsItsBoxAndIconsOrTheOptionsBox)
{
    m_harness.Step();
    EXPECT_TRUE(Near(m_harness.Pixel(100, 100), RwRGBA{255, 255, 255, 255}));
    Pause();
    m_harness.SetStylus(kTextX, EntryY(PauseMenu::kContinueGame), false);
    m_harness.Step();
    ASSERT_EQ(Menu()->GetSelected(), PauseMenu::kContinueGame);

    // The dimmed white of the state: 255 * 0.4 = 102.
    const RwRGBA dimmed{102, 102, 102, 255};
    const RwRGBA red{255, 0, 0, 255};
    const RwRGBA green{0, 255, 0, 255};
    const RwRGBA blue{0, 0, 255, 255};
    // The box covers x 256 to 767 and y 256 to 479: red down to 287, green from 288 to 447, then
    // blue. The heights 283, 292, 444 and 452 lie a few pixels to either side of the seams, while
    // x 250 and the heights 250 and 486 are just outside the box.
    const struct
    {
        int x, y;
        RwRGBA colour;
    } points[] = {
        {100, 100, dimmed}, {900, 700, dimmed}, {600, 250, dimmed}, {600, 486, dimmed}, {250, 300, dimmed},
        {600, 260, red},    {760, 283, red},    {600, 292, green},  {600, 340, green},  {600, 444, green},
        {600, 452, blue},   {760, 476, blue},
    };
    for (const auto& p : points)
        EXPECT_TRUE(Near(m_harness.Pixel(p.x, p.y), p.colour)) << p.x << ", " << p.y;
    // Each icon from its own row, the highlighted one from its second frame.
    for (int entry = 0; entry < PauseMenu::kEntryCount; ++entry)
    {
        const int frame = entry == PauseMenu::kContinueGame ? 1 : 0;
        // The middle of the icon: 320 + 16 = 336 across and 281 + 16 = 297 down, plus 57 for each
        // further entry.
        EXPECT_TRUE(Near(m_harness.Pixel(336, 297 + 57 * entry), IconColour(entry, frame))) << entry;
    }

    Menu()->Select(PauseMenu::kOptions);
    m_harness.Steps(2);
    ASSERT_EQ(Menu()->GetMenuState(), PauseMenu::kOptionsShown);
    // The options box is 256 high and ends at y 511, lower than the menu's box, so 508 is inside
    // it and 520 shows the dimmed state. The first entry's icon was at (336, 297) a moment ago;
    // magenta there shows that the icons are gone too.
    const RwRGBA magenta{255, 0, 255, 255};
    for (const auto& [x, y] : {std::pair{260, 260}, std::pair{336, 297}, std::pair{760, 508}})
        EXPECT_TRUE(Near(m_harness.Pixel(x, y), magenta)) << x << ", " << y;
    EXPECT_TRUE(Near(m_harness.Pixel(600, 520), dimmed));
    EXPECT_TRUE(Near(m_harness.Pixel(250, 300), dimmed));
}
