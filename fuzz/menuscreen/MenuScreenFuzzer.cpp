#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "fuzz/common/FatalStop.h"
#include "fuzz/common/ScratchFolder.h"
#include "graphics/TextureManager.h"
#include "levelgame/GameParameters.h"
#include "levelgame/SaveGameMenu.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuClump.h"
#include "levelgame/menu/MenuGridButton.h"
#include "levelgame/menu/MenuStaticText.h"
#include "levelgame/menu/MenuTextButton.h"
#include "levelgame/menu/MenuToggleButton.h"
#include "levelgame/menu/MenuTwoWayButton.h"
#include "levelgame/menu/PWMenu.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
struct MenuRoot
{
    // Where the screen files are written.
    std::filesystem::path screens;
    // The root as the file system's shortcuts name it.
    std::string shortcut;
};

// A common data folder of its own: the input becomes the screen "fuzz" and
// also the macro "fuzz", so a screen can include itself; one small macro
// and a second screen give the input's macros and screen switches something
// real to reach. Pictures and models are looked for there too and are not
// found.
MenuRoot PrepareMenuRoot()
{
    const std::filesystem::path root = FuzzScratchFolder("menuscreen");
    const std::filesystem::path screens = root / "Menu" / "Screens";
    std::filesystem::create_directories(screens);
    std::ofstream(screens / "macro_row.xml")
        << "<Row selected=\"NAME\"><TextButton name=\"NAME\" text=\"TEXT\" position=\"POS\" OnSelect=\"ACTION\"/>"
           "<Group OnCreate=\"Return 1\"><StaticText name=\"label\" text=\"TEXT\"/></Group></Row>\n";
    std::ofstream(screens / "main.xml")
        << "<Screen selected=\"play\" OnBack=\"SetMenu fuzz\"><TextButton name=\"play\" text=\"%3%\" "
           "position=\"480,240\" OnSelect=\"SetMenu fuzz\"/></Screen>\n";
    std::string shortcut = root.string();
    for (char& c : shortcut)
    {
        if (c == '/')
            c = '\\';
    }
    return {screens, shortcut};
}

void WriteScreen(const MenuRoot& root, const uint8_t* data, size_t size)
{
    for (const char* name : {"fuzz.xml", "macro_fuzz.xml"})
    {
        std::ofstream file(root.screens / name, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
}

// What a player can do on a screen: the five menu keys and a typed letter
// go to the current item, the back key to the screen; the text items' markup
// runs the screen's text expansion.
void PlayScreen(Menu* menu)
{
    if (menu == nullptr)
        return;
    MessageServer* server = MessageServer::Instance();
    for (const char* message : {"menu down", "menu right", "menu select", "menu up", "menu left", "key press"})
    {
        MenuItem* item = menu->GetCurrentItem();
        if (item == nullptr)
            break;
        char typed = 'A';
        server->SendMessageTo(item, server->GetMessageId(message), &typed);
    }
    server->SendMessageTo(menu, server->GetMessageId("menu back"), nullptr);
    for (int i = 0; i < menu->GetItemCount(); ++i)
    {
        MenuItem* item = menu->GetItemAt(i);
        menu->ExpandText(item->GetText());
        if (auto* text = dynamic_cast<MenuStaticText*>(item))
            text->ComposeText();
        else if (auto* button = dynamic_cast<MenuTextButton*>(item))
            button->ComposeText();
        else if (auto* toggle = dynamic_cast<MenuToggleButton*>(item))
            toggle->ComposeText();
        else if (auto* grid = dynamic_cast<MenuGridButton*>(item))
            grid->ComposeText();
    }
}

// Every item of a sliding screen waits between 0 and 0.3 s, or the screen
// would never settle or leave.
void CheckFadeDelays(Menu* menu)
{
    if (menu == nullptr)
        return;
    for (const int transition : {kMenuFadingIn, kMenuFadingOut})
    {
        menu->Transition(transition);
        for (int i = 0; i < menu->GetItemCount(); ++i)
        {
            const float delay = menu->GetItemAt(i)->GetFadeDelay();
            if (!(delay >= 0.0f && delay <= 0.3f))
                std::abort();
        }
    }
}

void ResetMenuScreen()
{
    PWMenu::DestroyInstance();
    SaveGameMenu::DestroyInstance();
    GameParameters::DestroyInstance();
    MenuClump::ShutdownSystem();
    TextureManager::Instance()->DeleteAll();
}
}

// Reads arbitrary bytes as a menu screen file and runs it the way the menu
// front end does: the menu controller loads it and runs a few frames of its
// update with the player's keys in between, then the profile screens' driver
// does the same. A mismatched closing tag is the XML reader's fatal stop;
// here it unwinds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const MenuRoot root = PrepareMenuRoot();
    TrapFatalStops();
    if (size > 1 << 16)
        return 0;
    WriteScreen(root, data, size);
    FileSystem::Instance()->RemoveShortcut("<CP>");
    FileSystem::Instance()->AddShortcut("<CP>", root.shortcut);
    FileSystem::Instance()->RemoveShortcut("<PP>");
    FileSystem::Instance()->AddShortcut("<PP>", root.shortcut);
    if (!MessageServer::Instance()->IsCreated())
        MessageServer::Instance()->Create();

    try
    {
        MenuClump::InitSystem(false);
        PWMenu* controller = PWMenu::Instance();
        controller->Init(false);
        controller->SetMenu("fuzz");
        for (int frame = 0; frame < 4; ++frame)
        {
            controller->Update(0.5f);
            PlayScreen(controller->GetMenu());
        }
        CheckFadeDelays(controller->GetMenu());
        controller->Exit();

        SaveGameMenu* profiles = SaveGameMenu::Instance();
        profiles->RequestMenu("fuzz", false);
        for (int frame = 0; frame < 4 && profiles->IsMenuShown(); ++frame)
        {
            profiles->Update(0.5f);
            PlayScreen(profiles->GetMenu());
        }
        CheckFadeDelays(profiles->GetMenu());
        profiles->DeleteMenu();
    }
    catch (const FuzzFatalStop&)
    {
    }
    ResetMenuScreen();
    return 0;
}
