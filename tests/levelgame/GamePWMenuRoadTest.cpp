#include "app/RenderWindow.h"
#include "core/MainProgram.h"
#include "graphics/TextManager.h"
#include "levelgame/GamePW.h"
#include "levelgame/GameParameters.h"
#include "levelgame/GamePWMenu.h"
#include "levelgame/SaveGameMenu.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/PWMenu.h"
#include "platform/os/EventPump.h"
#include "platform/os/VirtualKeys.h"
#include "tests/harness/ScreenHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;
namespace vk = platform::vk;

bool GpmScreenShown(const char* name)
{
    const PWMenu* menu = PWMenu::Instance();
    return menu->GetMenuName() == name && menu->GetMenu() != nullptr &&
           menu->GetMenu()->GetTransitionState() == kMenuShown;
}

ScreenHarness::Options MenuFrontEndOptions()
{
    ScreenHarness::Options options;
    options.width = 160;
    options.height = 120;
    options.configLines = {"TextureSet pc"};
    return options;
}

// Starts the menu front end on the game's built data for the menu and the
// level, in a root of the test's own (whatever the states write stays
// there), with the short sound table of the scratch root.
bool StartMenuFrontEnd(ScreenHarness& harness)
{
    const fs::path game = fs::path(PW_GAME_ROOT) / "data";
    for (const char* folder : {"common", "pc/level01", "pc/Menu/Screens"})
    {
        fs::create_directories(harness.Disk("data/" + std::string(folder)));
        fs::copy(game / folder, harness.Disk("data/" + std::string(folder)),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    for (const char* file : {"pc/Menu/menuxml.dat", "pc/Menu/menu.dat", "pc/Menu/ingame_menu.dat",
                             "pc/Menu/pc/startup_ntsc.tga"})
    {
        fs::create_directories(fs::path(harness.Disk("data/" + std::string(file))).parent_path());
        fs::copy_file(game / file, harness.Disk("data/" + std::string(file)), fs::copy_options::overwrite_existing);
    }
    return harness.Start("GamePWMenu");
}

void ResetMenuSingletons()
{
    PWMenu::DestroyInstance();
    SaveGameMenu::DestroyInstance();
    GameParameters::DestroyInstance();
}

// The level game's road on the built game data: the menu front end's title
// and main screens and the start of level one by the player's keys, the
// level's pause menu, and the level's end back to the menu front end.
TEST(GamePWMenuRoadTest, FromTheTitleIntoLevelOneAndBackToTheMenu)
{
    ResetMenuSingletons();
    ScreenHarness harness(MenuFrontEndOptions());
    ASSERT_TRUE(StartMenuFrontEnd(harness));

    ASSERT_TRUE(harness.RunUntil([] { return GpmScreenShown("start"); }, 10, 0.5f));
    harness.PressKey(vk::kReturn);
    ASSERT_TRUE(harness.RunUntil([] { return GpmScreenShown("main"); }, 10, 0.5f));
    // The screens' texts come from the language table.
    EXPECT_EQ(TextManager::Instance()->GetText(3), "Start Game");
    EXPECT_FALSE(harness.LogContains("Could not find Text"));

    // "Start Game" picks level 1 and fades out into the level state.
    harness.PressKey(vk::kReturn);
    EXPECT_EQ(GameParameters::Instance()->currentLevel, 1);
    ASSERT_TRUE(harness.RunUntil([&] { return harness.CurrentState() == "GamePW"; }, 4, 1.0f));

    // Losing the window's focus pauses the level under its pause menu;
    // "Resume" hands the frame back to the level.
    auto* level = dynamic_cast<GamePW*>(MainProgram::Instance()->GetCurrentState());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLevelNumber(), 1);
    MainProgram::Instance()->SystemMessage("lost focus");
    EXPECT_EQ(PWMenu::Instance()->GetMenuName(), "ingame_menu");
    EXPECT_TRUE(level->IsPaused());
    ASSERT_TRUE(harness.RunUntil([] { return GpmScreenShown("ingame_menu"); }, 6, 0.5f));
    harness.PressKey(vk::kReturn);
    EXPECT_FALSE(level->IsPaused());

    // Escape pauses it again, and "Back to Menu" leads back to the menu front
    // end: the loading screen instead of the splash, and the title screen.
    harness.PressKey(vk::kEscape);
    EXPECT_TRUE(level->IsPaused());
    ASSERT_TRUE(harness.RunUntil([] { return GpmScreenShown("ingame_menu"); }, 6, 0.5f));
    harness.PressKey(vk::kDown);
    harness.PressKey(vk::kReturn);
    ASSERT_TRUE(harness.RunUntil([&] { return harness.CurrentState() == "GamePWMenu"; }, 4, 0.5f));
    auto* menu = dynamic_cast<GamePWMenu*>(MainProgram::Instance()->GetCurrentState());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetFlowState(), GamePWMenu::kFlowMenu);
    ASSERT_TRUE(harness.RunUntil([] { return GpmScreenShown("start"); }, 6, 0.5f));
    EXPECT_FALSE(harness.LogContains("!!! Memory leaks"));
    harness.Stop();
    ResetMenuSingletons();
}

// "Quit" on the main screen ends the program with the window's close code.
// The quit it posts holds for the rest of the process, so it is played in a
// process of its own; answers the code the event loop would end with, or -1.
int QuitFromTheMainScreen()
{
    ResetMenuSingletons();
    int exitCode = -1;
    {
        ScreenHarness harness(MenuFrontEndOptions());
        if (!StartMenuFrontEnd(harness) || !harness.RunUntil([] { return GpmScreenShown("start"); }, 10, 0.5f))
            return -1;
        harness.PressKey(vk::kReturn);
        if (!harness.RunUntil([] { return GpmScreenShown("main"); }, 10, 0.5f))
            return -1;
        platform::Event event;
        // Nothing asks to end the program before the player does.
        while (platform::PollEvent(event))
            if (event.type == platform::EventType::Quit || event.type == platform::EventType::Close)
                return -1;
        harness.PressKey(vk::kDown);
        harness.PressKey(vk::kDown);
        if (PWMenu::Instance()->GetMenu()->GetCurrentName() != "quit")
            return -1;
        harness.PressKey(vk::kReturn);
        while (exitCode < 0 && platform::PollEvent(event))
            if (event.type == platform::EventType::Quit)
                exitCode = event.exitCode;
        harness.Stop();
    }
    ResetMenuSingletons();
    return exitCode;
}

TEST(GamePWMenuRoadTest, QuitOnTheMainScreenEndsTheProgramWithTheWindowsCloseCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(QuitFromTheMainScreen()), testing::ExitedWithCode(RenderWindow::kCloseExitCode), "");
}
}
