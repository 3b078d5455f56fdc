#include "levelgame/SaveGameMenu.h"

#include "app/input/InputController.h"
#include "app/input/InputMapperDefault.h"
#include "core/Debug.h"
#include "core/MessageServer.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "levelgame/GameParameters.h"
#include "levelgame/menu/Menu.h"

#include <cstdio>

namespace
{
// The 800 x 600 virtual screen of the menus in pixels of the camera.
constexpr float kProfileScaleX = 0.00125f;
constexpr float kProfileScaleY = 0.0016666667f;

// Input actions of player 0 and the menu message each sends, in the order
// they are asked; the back action goes to the screen, the rest to its
// current item.
struct ProfileInput
{
    int action;
    const char* message;
};
constexpr ProfileInput kProfileItemInput[] = {
    {21, "menu up"}, {22, "menu down"}, {25, "menu select"}, {23, "menu left"}, {24, "menu right"},
};
constexpr ProfileInput kProfileBackInput = {26, "menu back"};

std::string CutProfileScreenName(const char* name)
{
    std::string text = name != nullptr ? name : "";
    if (text.size() > SaveGameMenu::kMaxNameLength)
        text.resize(SaveGameMenu::kMaxNameLength);
    return text;
}
}

SaveGameMenu::SaveGameMenu() = default;

SaveGameMenu::~SaveGameMenu() = default;

void SaveGameMenu::SetMenu(const char* name)
{
    DebugPrintf("Calling SaveGameMenu::SetMenu %s.\n", name != nullptr ? name : "");
    m_menu.reset();
    m_menuName = CutProfileScreenName(name);
    // A switch the screen before asked for went with it: the new screen
    // never slides out by itself, and the wait would hold it without input.
    // Its own "OnLoad" may ask again.
    m_pendingName.clear();
    m_menu = std::make_unique<Menu>();
    m_menu->SetListener(this);

    m_loading = true;
    m_switchAskedWhileLoading = false;
    const bool loaded = m_menu->LoadScreen(m_menuName, "SaveGameMenu");
    m_loading = false;
    if (!loaded)
        return;
    // Faded in, a screen that has already asked to go would wait for a
    // slide-out that never comes, and the whole front end with it.
    m_menu->Transition(m_switchAskedWhileLoading ? kMenuHidden : kMenuFadingIn);
}

void SaveGameMenu::RequestMenu(const char* name, bool animated)
{
    if (m_menu == nullptr)
    {
        SetMenu(name);
        return;
    }
    m_animated = animated;
    m_pendingName = CutProfileScreenName(name);
    m_menu->Transition(animated ? kMenuFadingOut : kMenuHidden);
}

void* SaveGameMenu::HandleMessage(int messageId, void* data)
{
    const MenuCommand* command = static_cast<const MenuCommand*>(data);
    if (command == nullptr)
        return nullptr;
    MessageServer* server = MessageServer::Instance();
    const char* argument = command->argument != nullptr ? command->argument : "";
    if (messageId == server->GetMessageId("SetMenu"))
    {
        m_pendingName = CutProfileScreenName(argument);
        if (m_loading)
            m_switchAskedWhileLoading = true;
        if (m_menu != nullptr)
            m_menu->Transition(kMenuFadingOut);
    }
    else if (messageId == server->GetMessageId("Return"))
    {
        std::sscanf(argument, "%d", &m_returnCode);
    }
    return nullptr;
}

void SaveGameMenu::DeleteMenu()
{
    m_menu.reset();
}

bool SaveGameMenu::SwitchToPending()
{
    const std::string name = m_pendingName;
    m_pendingName.clear();
    SetMenu(name.c_str());
    return m_pendingName.empty();
}

void SaveGameMenu::Close()
{
    m_pendingName.clear();
    m_menu.reset();
    GameParameters* parameters = GameParameters::Instance();
    parameters->autosave = parameters->GetOptionsBlock(true)->GetAutosave();
}

int SaveGameMenu::Update(float seconds)
{
    m_returnCode = 0;
    if (m_menu == nullptr)
        return 0;
    m_menu->Update(seconds);

    if (!m_pendingName.empty())
    {
        // The next screen waits until the current one has gone.
        if (m_menu->GetTransitionState() != kMenuHidden)
            return m_returnCode;
        if (m_pendingName == kCloseName)
        {
            Close();
            return m_returnCode;
        }
        if (!SwitchToPending())
            return m_returnCode;
        if (m_animated)
        {
            m_menu->Transition(kMenuFadingIn);
            return m_returnCode;
        }
        m_menu->Transition(kMenuShown);
        m_menu->Update(seconds);
    }

    if (InputController::Instance()->GetValue(InputMapperDefault::kKeyPressed, 'R') != 0.0f)
        SetMenu(m_menuName.c_str());
    SendInput();
    DebugHudPrintf("Current Menu Name: %s", m_menuName.c_str());

    // A screen hidden at once by this frame's input is replaced in the same frame.
    if (!m_pendingName.empty() && !m_animated && m_menu->GetTransitionState() == kMenuHidden)
    {
        if (m_pendingName == kCloseName)
        {
            Close();
            return m_returnCode;
        }
        if (SwitchToPending())
        {
            m_menu->Transition(kMenuShown);
            m_menu->Update(seconds);
        }
    }
    return m_returnCode;
}

void SaveGameMenu::SendInput()
{
    InputController* input = InputController::Instance();
    MessageServer* server = MessageServer::Instance();
    for (const ProfileInput& entry : kProfileItemInput)
    {
        if (m_menu == nullptr || input->GetValue(entry.action, 0) == 0.0f)
            continue;
        if (MenuItem* item = m_menu->GetCurrentItem())
            server->SendMessageTo(item, server->GetMessageId(entry.message), nullptr);
    }
    if (m_menu != nullptr && input->GetValue(kProfileBackInput.action, 0) != 0.0f)
        server->SendMessageTo(m_menu.get(), server->GetMessageId(kProfileBackInput.message), nullptr);
}

void SaveGameMenu::Render()
{
    if (m_menu == nullptr)
        return;
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr)
        return;
    TextDisplay* display = TextDisplay::Instance();
    display->PushStyle();
    display->SetFont("heading");
    display->SetDefaultHAlign(kTextAlignLeft);
    const float scaleX = camera->GetWidth() * kProfileScaleX;
    const float scaleY = camera->GetHeight() * kProfileScaleY;
    m_menu->SetScale(scaleX, scaleY);
    display->SetDisplayScale(scaleX, scaleY);
    display->SetBatchMode(true);
    m_menu->Render();
    display->SetBatchMode(false);
    display->PopStyle();
}
