#include "PWMenuTestSupport.h"

#include "core/Debug.h"
#include "core/FileList.h"
#include "core/String.h"

#include <initializer_list>
#include <string>

namespace
{
class PWMenuTest : public PWMenuFixture
{
};

std::vector<std::string> Received(Menu* menu, const char* name)
{
    auto* probe = dynamic_cast<MenuProbe*>(menu->GetItem(name, 0));
    return probe != nullptr ? probe->received : std::vector<std::string>{"(no probe)"};
}
}

TEST_F(PWMenuTest, SetMenuLoadsTheNamedScreenAndAMissingOneLeavesAnEmptyScreen)
{
    m_controller->SetMenu("start");
    EXPECT_EQ(m_controller->GetMenuName(), "start");
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->GetItemCount(), 3);
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuFadingIn);
    EXPECT_EQ(Screen()->GetListener(), m_controller);
    EXPECT_TRUE(m_log.Contains("Calling PWMenu::SetMenu start.\n"));
    EXPECT_EQ(m_log.Errors(), 0);

    m_controller->SetMenu("nosuch");
    EXPECT_EQ(m_controller->GetMenuName(), "nosuch");
    EXPECT_TRUE(m_log.Contains("PWMenu::SetMenu could not find menu <nosuch>"));
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->GetItemCount(), 0);
    // It answers no input and switches nowhere.
    EXPECT_EQ(Frame({vk::kReturn}), 0);
    EXPECT_EQ(Frame({vk::kEscape}), 0);
    EXPECT_EQ(m_controller->GetMenuName(), "nosuch");

    // A file that holds no element is logged the same way.
    const int errors = m_log.Errors();
    m_controller->SetMenu("garbled");
    EXPECT_TRUE(m_log.Contains("PWMenu::SetMenu: menu <garbled> holds no XML element"));
    EXPECT_EQ(m_log.Errors(), errors + 1);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->GetItemCount(), 0);
    EXPECT_EQ(Frame({vk::kReturn}), 0);

    // Names are cut to the buffer's length.
    m_controller->SetMenu(std::string(200, 'x').c_str());
    EXPECT_EQ(m_controller->GetMenuName(), std::string(PWMenu::kMaxNameLength, 'x'));

    // Before Init the screen is still loaded, with a complaint.
    m_controller->Exit();
    EXPECT_EQ(Screen(), nullptr);
    m_controller->SetMenu("main");
    EXPECT_TRUE(m_log.Contains("ERROR! PWMenu::Init not called before PWMenu::SetMenu.\n"));
    EXPECT_EQ(Screen()->GetItemCount(), 1);
    // A first Init keeps it; a second one, as a state's start-up after an
    // earlier run, drops it.
    m_controller->Init(false);
    EXPECT_EQ(Screen()->GetItemCount(), 1);
    m_controller->Init(true);
    EXPECT_EQ(Screen(), nullptr);
    EXPECT_EQ(Frame(), 0);
}

TEST_F(PWMenuTest, SetMenuFromAScreenWaitsForTheSlideOutExceptFromStartToMain)
{
    Show("start");
    EXPECT_EQ(Screen()->GetCurrentName(), "play");
    Frame({vk::kReturn});
    EXPECT_EQ(m_controller->GetNextMenuName(), "options");
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuFadingOut);
    // While the screen slides out nothing changes, whatever is pressed.
    Frame({}, 0.5f);
    EXPECT_EQ(m_controller->GetMenuName(), "start");
    Frame({vk::kDown});
    EXPECT_EQ(m_controller->GetMenuName(), "start");
    EXPECT_EQ(Screen()->GetCurrentName(), "play");
    // The update in which the last item is gone switches.
    Frame({}, 0.5f);
    EXPECT_EQ(m_controller->GetMenuName(), "options");
    EXPECT_EQ(m_controller->GetNextMenuName(), "");
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuFadingIn);

    // "main" from "start" goes without the slide.
    Show("start");
    Frame({vk::kDown});
    EXPECT_EQ(Screen()->GetCurrentName(), "main");
    Frame({}, 0.5f);
    Frame({vk::kReturn});
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuHidden);
    Frame();
    EXPECT_EQ(m_controller->GetMenuName(), "main");
}

TEST_F(PWMenuTest, ARequestedScreenFollowsTheSlideOut)
{
    Show("main");
    m_controller->RequestMenu("options");
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuFadingOut);
    Frame({}, 0.5f);
    EXPECT_EQ(m_controller->GetMenuName(), "main");
    Frame({}, 0.5f);
    EXPECT_EQ(m_controller->GetMenuName(), "options");
}

TEST_F(PWMenuTest, AScreenWhoseOnLoadMovesOnIsSkipped)
{
    m_controller->SetMenu("redirect");
    EXPECT_EQ(m_controller->GetNextMenuName(), "main");
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuHidden);
    Frame();
    EXPECT_EQ(m_controller->GetMenuName(), "main");
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuFadingIn);
}

// A screen loaded at once replaces whatever the screen before had asked for:
// the new screen never slides out by itself, so a switch still waiting for
// that would hold it without input for good.
TEST_F(PWMenuTest, ASetMenuDropsTheSwitchTheScreenBeforeLeftWaiting)
{
    const struct
    {
        const char* what;
        void (*leave)(PWMenu* controller, Menu* screen);
    } cases[] = {
        // The menu front end loads "preload" and then "start" in one go.
        {"asked by the screen's OnLoad", [](PWMenu* controller, Menu*) { controller->SetMenu("redirect"); }},
        // The pause menu resumed the level in the script that asked for the
        // switch; the next pause loads its screen at once.
        {"asked with the resume",
         [](PWMenu*, Menu* screen) { screen->RunScript(nullptr, "SetMenu options;Return 1", nullptr); }},
        {"requested by the program", [](PWMenu* controller, Menu*) { controller->RequestMenu("options"); }},
    };
    for (const auto& leaving : cases)
    {
        SCOPED_TRACE(leaving.what);
        Show("main");
        leaving.leave(m_controller, Screen());
        ASSERT_FALSE(m_controller->GetNextMenuName().empty());

        m_controller->SetMenu("start");
        EXPECT_EQ(m_controller->GetNextMenuName(), "");
        Frame({}, 0.5f);
        Frame({}, 0.5f);
        EXPECT_EQ(Screen()->GetTransitionState(), kMenuShown);
        EXPECT_EQ(m_controller->GetMenuName(), "start");
        Tap(vk::kDown);
        EXPECT_EQ(Screen()->GetCurrentName(), "main");
    }
}

TEST_F(PWMenuTest, InputActionsBecomeMenuMessagesOnePerFrame)
{
    Show("probes");
    const struct
    {
        std::vector<int> keys;
        std::vector<std::string> received;
    } cases[] = {
        {{vk::kUp}, {"menu up"}},
        {{vk::kDown}, {"menu down"}},
        {{vk::kLeft}, {"menu left"}},
        {{vk::kRight}, {"menu right"}},
        {{vk::kReturn}, {"menu select"}},
        {{vk::kSpace}, {"menu select"}},
        // The first active action in the order up, down, select, left, right.
        {{vk::kUp, vk::kReturn}, {"menu up"}},
        {{vk::kReturn, vk::kLeft}, {"menu select"}},
        {{vk::kLeft, vk::kRight}, {"menu left"}},
        {{}, {}},
    };
    auto* probe = dynamic_cast<MenuProbe*>(Screen()->GetItem("p", 0));
    ASSERT_NE(probe, nullptr);
    for (const auto& c : cases)
    {
        probe->received.clear();
        Frame(c.keys);
        Frame();
        EXPECT_EQ(probe->received, c.received) << c.keys.size() << " keys, first " << (c.keys.empty() ? 0 : c.keys[0]);
    }
    // Only the current item hears them.
    EXPECT_TRUE(Received(Screen(), "q").empty());
    Screen()->Select("q");
    Tap(vk::kUp);
    EXPECT_EQ(Received(Screen(), "q"), (std::vector<std::string>{"menu up"}));

    // "menu back" goes to the screen, whose "OnBack" answers.
    EXPECT_EQ(Frame({vk::kEscape}), 7);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Received(Screen(), "q"), (std::vector<std::string>{"menu up"}));
}

TEST_F(PWMenuTest, TextEntryScreensSendEachTypedCharacterOnceWithASelect)
{
    Show("profile_enter_name");
    Frame({'A'});
    Frame({'A'});
    Frame({'A'});
    EXPECT_EQ(Received(Screen(), "p"), (std::vector<std::string>{"key press A", "menu select"}));
    // The same character again needs a frame without it in between.
    Frame({'B'});
    Frame({'A'});
    Frame({});
    Frame({'A'});
    EXPECT_EQ(Received(Screen(), "p"),
              (std::vector<std::string>{"key press A", "menu select", "key press B", "menu select", "key press A",
                                        "menu select", "key press A", "menu select"}));

    // Return is typed as a character; the select action adds nothing here.
    auto* probe = dynamic_cast<MenuProbe*>(Screen()->GetItem("p", 0));
    probe->received.clear();
    Frame({vk::kReturn});
    EXPECT_EQ(probe->received, (std::vector<std::string>{"key press \r", "menu select"}));
    // The developer key R does not reload a text-entry screen.
    Screen()->Select("q");
    Tap('R');
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuShown);
    EXPECT_EQ(Screen()->GetCurrentName(), "q");
}

TEST_F(PWMenuTest, SetVariableStoresThroughTheBoundParameterOnlyFromTheSelectedItem)
{
    GameParameters* parameters = GameParameters::Instance();
    Show("options");
    EXPECT_EQ(Screen()->GetIntVariable("audio_output"), &parameters->audioOutput);
    EXPECT_EQ(Screen()->GetIntVariable("audio_music_volume"), &parameters->masterMusicVolume);
    EXPECT_EQ(Screen()->GetIntVariable("audio_sfx_volume"), &parameters->masterEffectsVolume);
    EXPECT_EQ(Screen()->GetIntVariable("difficulty"), &parameters->difficulty);

    // The selected button runs "SetVariable 3 audio_sfx_volume;Return 2":
    // the code is this frame's answer only.
    EXPECT_EQ(Frame({vk::kReturn}), 2);
    EXPECT_EQ(parameters->masterEffectsVolume, 3);
    EXPECT_EQ(Frame(), 0);

    // From an item that is not selected nothing is stored.
    MenuItem* harder = Screen()->GetItem("harder", 0);
    Screen()->RunScript(harder, "SetVariable 2 difficulty", nullptr);
    EXPECT_EQ(parameters->difficulty, 0);
    Screen()->RunScript(nullptr, "SetVariable 2 difficulty", nullptr);
    EXPECT_EQ(parameters->difficulty, 0);
    Frame({vk::kDown});
    Frame({vk::kReturn});
    EXPECT_EQ(parameters->difficulty, 2);
    // An unbound name or a missing number changes nothing but is logged.
    EXPECT_EQ(m_log.Warnings(), 0);
    Frame({vk::kDown});
    Frame({vk::kReturn});
    EXPECT_EQ(parameters->difficulty, 2);
    EXPECT_EQ(parameters->masterEffectsVolume, 3);
    EXPECT_EQ(m_log.Warnings(), 2);
    EXPECT_TRUE(m_log.Contains("SetVariable <9 nothing> names no bound variable"));
    EXPECT_EQ(m_log.Errors(), 0);

    // Commands the controller does not know are answered 0 and logged.
    EXPECT_EQ(Screen()->RunScript(nullptr, "PlaySfxSound 3;UpdateVolume;Jump 2;InitCredits", nullptr), 0);
    EXPECT_EQ(m_log.Warnings(), 3);
    EXPECT_TRUE(m_log.Contains("PWMenu: unknown menu command <Jump>"));
}

TEST_F(PWMenuTest, StartGameLocksTheInputForASecondThenStartsTheLevelGame)
{
    Show("start");
    Tap(vk::kDown);
    Tap(vk::kDown);
    ASSERT_EQ(Screen()->GetCurrentName(), "begin");
    Frame({vk::kReturn});
    EXPECT_TRUE(m_controller->IsStartingGame());
    EXPECT_FLOAT_EQ(m_controller->GetStartTimer(), 1.0f);

    Frame({vk::kUp}, 0.6f);
    EXPECT_NEAR(m_controller->GetStartTimer(), 0.4f, 1e-6f);
    EXPECT_EQ(Screen()->GetCurrentName(), "begin");
    Frame({}, 0.6f);
    EXPECT_EQ(m_controller->GetStartTimer(), 0.0f);
    EXPECT_EQ(MainProgram::Instance()->GetPendingProject(), "");
    // The next update switches.
    Frame();
    EXPECT_FALSE(m_controller->IsStartingGame());
    EXPECT_EQ(MainProgram::Instance()->GetPendingProject(), "GamePW");
}

TEST_F(PWMenuTest, AStateStartUpDropsWhatTheStateBeforeLeftPending)
{
    // The state before leaves the credits part-way, a switch waiting for a
    // slide-out and the start fade running when it exits.
    Show("credits");
    Frame({}, 2.0f);
    EXPECT_GT(m_controller->GetCreditsScroll(), 0.0f);
    Screen()->RunScript(nullptr, "SetMenu options;StartGame", nullptr);
    ASSERT_EQ(m_controller->GetNextMenuName(), "options");
    ASSERT_TRUE(m_controller->IsStartingGame());
    m_controller->Exit();
    EXPECT_EQ(Screen(), nullptr);

    m_controller->Init(true);
    EXPECT_FALSE(m_controller->IsStartingGame());
    EXPECT_EQ(m_controller->GetStartTimer(), 0.0f);
    EXPECT_EQ(m_controller->GetNextMenuName(), "");
    EXPECT_EQ(m_controller->GetCreditsScroll(), 0.0f);
    EXPECT_EQ(m_controller->GetMenuName(), "");

    // The new state's first screen neither waits for the old switch nor is
    // switched away by the old fade, and it hears the input.
    Show("start");
    Frame({}, 1.0f);
    EXPECT_EQ(MainProgram::Instance()->GetPendingProject(), "");
    EXPECT_EQ(m_controller->GetMenuName(), "start");
    Tap(vk::kDown);
    EXPECT_EQ(Screen()->GetCurrentName(), "main");
}

TEST_F(PWMenuTest, DeveloperKeysReloadAndBrowseTheScreens)
{
    Show("start");
    // A reloaded screen starts over: fading in, with the file's selection.
    Screen()->Select("main");
    Tap('R');
    EXPECT_EQ(m_controller->GetMenuName(), "start");
    EXPECT_EQ(Screen()->GetTransitionState(), kMenuFadingIn);
    EXPECT_EQ(Screen()->GetCurrentName(), "play");

    // The browser lists the screen folder in name order.
    FileList screens;
    ASSERT_TRUE(screens.List(FixtureFolder() + "\\Menu\\Screens\\*.xml"));
    const int count = screens.Count();
    int mainIndex = 0;
    while (mainIndex < count && screens.GetName(mainIndex) != "main.xml")
        ++mainIndex;
    ASSERT_LT(mainIndex, count);
    ASSERT_EQ(screens.GetName(0), "credits.xml");

    Debug::Instance()->ClearHudText();
    Tap('M');
    EXPECT_TRUE(m_controller->IsBrowserOn());
    std::string hud = Debug::Instance()->GetHudText();
    EXPECT_NE(hud.find(StringFromFormat("Menu Selected: (  0/%3d) credits.xml\n", count)), std::string::npos) << hud;
    EXPECT_NE(hud.find("Current Menu Name: start"), std::string::npos) << hud;
    Tap('F');
    EXPECT_EQ(m_controller->GetBrowserIndex(), 1);
    Tap('D');
    Tap('D');
    EXPECT_EQ(m_controller->GetBrowserIndex(), count - 1);
    Tap('F');
    EXPECT_EQ(m_controller->GetBrowserIndex(), 0);
    for (int step = 0; step < mainIndex; ++step)
        Tap('F');
    Tap('G');
    EXPECT_EQ(m_controller->GetMenuName(), "main");
    Tap('M');
    EXPECT_FALSE(m_controller->IsBrowserOn());
    Debug::Instance()->ClearHudText();
    Tap('G');
    EXPECT_EQ(m_controller->GetMenuName(), "main");
    hud = Debug::Instance()->GetHudText();
    EXPECT_EQ(hud.find("Menu Selected"), std::string::npos) << hud;
}

TEST_F(PWMenuTest, TheHiddenInputHookWatchesTheLastSixShiftedArrows)
{
    static int calls = 0;
    static void* seen = nullptr;
    calls = 0;
    int argument = 0;
    // Up 0, down 1, left 2, right 3: an order that tells every arrow apart.
    const int sequence[PWMenu::kInputRingSize] = {1, 0, 3, 2, 2, 0};
    m_controller->SetInputHook(sequence, [](void* value) {
        ++calls;
        seen = value;
    }, &argument);
    const auto enter = [this](std::initializer_list<int> keys) {
        for (int key : keys)
        {
            Frame({vk::kLeftShift, key});
            Frame({vk::kLeftShift});
        }
    };
    Show("probes");
    enter({vk::kDown, vk::kUp, vk::kRight, vk::kLeft, vk::kLeft});
    EXPECT_EQ(calls, 0);
    enter({vk::kUp});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &argument);

    // All six count: the last five after a wrong first are not enough.
    enter({vk::kRight, vk::kUp, vk::kRight, vk::kLeft, vk::kLeft, vk::kUp});
    EXPECT_EQ(calls, 1);

    // Select empties the ring: the sequence must be entered whole again.
    enter({vk::kDown, vk::kUp, vk::kRight});
    Frame({vk::kReturn});
    enter({vk::kLeft, vk::kLeft, vk::kUp});
    EXPECT_EQ(calls, 1);

    // A new state's start empties the ring too: the arrows entered in the
    // state before do not count towards the sequence.
    enter({vk::kDown, vk::kUp, vk::kRight, vk::kLeft, vk::kLeft});
    m_controller->Exit();
    m_controller->Init(true);
    Show("probes");
    enter({vk::kUp});
    EXPECT_EQ(calls, 1);

    // Entered whole in the new state, it calls again.
    enter({vk::kDown, vk::kUp, vk::kRight, vk::kLeft, vk::kLeft, vk::kUp});
    EXPECT_EQ(calls, 2);
}

TEST_F(PWMenuTest, TheCreditsRollWhileShownAndInitCreditsStartsThemOver)
{
    Show("credits");
    const float shown = m_controller->GetCreditsScroll();
    Frame({}, 1.0f);
    const float second = m_controller->GetCreditsScroll() - shown;
    EXPECT_GT(second, 0.0f);
    // At a steady speed: two seconds roll twice as far.
    Frame({}, 2.0f);
    EXPECT_NEAR(m_controller->GetCreditsScroll(), shown + 3.0f * second, 1e-3f);
    EXPECT_EQ(Screen()->RunScript(nullptr, "InitCredits", nullptr), 0);
    EXPECT_EQ(m_controller->GetCreditsScroll(), 0.0f);
}

TEST_F(PWMenuTest, StringVariablesReachTheShownScreenAndCommandsWithoutDataAreSafe)
{
    // Before any screen there is nothing to set.
    m_controller->Exit();
    m_controller->Init(false);
    m_controller->SetStringVariable("%player%", "Rex");
    Show("start");
    EXPECT_EQ(Screen()->ExpandText("hi %player%"), "hi %player%");
    m_controller->SetStringVariable("%player%", "Tom");
    EXPECT_EQ(Screen()->ExpandText("hi %player%"), "hi Tom");

    // A command sent with no data reads as one without an argument.
    MessageServer* server = MessageServer::Instance();
    EXPECT_EQ(m_controller->HandleMessage(server->GetMessageId("Return"), nullptr), MenuCommandAnswer(0));
    EXPECT_EQ(m_controller->HandleMessage(server->GetMessageId("SetVariable"), nullptr), MenuCommandAnswer(0));
    EXPECT_EQ(m_controller->GetMenuName(), "start");
}

TEST_F(PWMenuTest, TheProfileScreensTakeTheFrameWhileTheyAreOpen)
{
    Show("options");
    SaveGameMenu::Instance()->SetMenu("profile");
    ASSERT_TRUE(SaveGameMenu::Instance()->IsMenuShown());
    // The profile screen's "OnUpdate" answers; the controller's own screen
    // hears nothing.
    EXPECT_EQ(Frame({vk::kReturn}), 5);
    EXPECT_EQ(GameParameters::Instance()->masterEffectsVolume, 100);
    SaveGameMenu::Instance()->DeleteMenu();
    Frame();
    EXPECT_EQ(Frame({vk::kReturn}), 2);
}
