/*
 * Runs the front end's screens one at a time. A switch normally takes two steps: a request stores
 * m_nextName and fades the current Menu out, then Update loads the next screen through SetMenu
 * once the old one is hidden. Script commands come back from the Menu to HandleMessage, and
 * BindVariables gives its items the integers of GameParameters to edit. Update passes input on to
 * the current item, and Render draws the screen, the credits and the start fade. SetMenu expects
 * Init to have run, and the profile menu takes over Update and Render while it is shown.
 */
#include "levelgame/menu/PWMenu.h"

#include "app/RenderWindow.h"
#include "app/input/InputController.h"
#include "app/input/InputMapperDefault.h"
#include "core/Color.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/MessageServer.h"
#include "graphics/Camera.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "graphics/TextManager.h"
#include "levelgame/GameParameters.h"
#include "levelgame/SaveData.h"
#include "levelgame/SaveGameMenu.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{
// The 800 x 600 virtual screen mapped to a camera.
constexpr float kControllerScaleX = 0.00125f;
constexpr float kControllerScaleY = 0.0016666667f;
constexpr float kCreditsScreenHeight = 600.0f;

// The game state that "StartGame" leads to.
constexpr const char* kLevelGameState = "GamePW";

// Input actions of the game's mapper, asked for player 0.
constexpr int kActionMenuUp = 21;
constexpr int kActionMenuDown = 22;
constexpr int kActionMenuLeft = 23;
constexpr int kActionMenuRight = 24;
constexpr int kActionMenuSelect = 25;
constexpr int kActionMenuBack = 26;

// Developer keys, asked as "key pressed" with the key's code.
constexpr int kKeyReload = 'R';
constexpr int kKeyBrowser = 'M';
constexpr int kKeyBrowserPrevious = 'D';
constexpr int kKeyBrowserNext = 'F';
constexpr int kKeyBrowserGo = 'G';

// The credits: where the first line starts below the screen, the line
// spacing, the shadow's offset, and the band in which lines are drawn.
constexpr float kCreditsStartBelow = 100.0f;
constexpr float kCreditsLineSpacing = 35.0f;
constexpr float kCreditsShadowOffset = 8.0f;
constexpr float kCreditsTopLimit = -160.0f;
constexpr float kCreditsEndLimit = -100.0f;
const Color kCreditsBackground(0.0f, 0.0f, 0.0f, 0.6f);

// Letters are input on these screens, so R does not reload them, and a typed character rather than
// the select action sends "menu select".
const char* const kTextEntryScreens[] = {"profile_enter_name", "debriefing_mp", "debriefing"};
// Screens that lay their text out themselves.
const char* const kOwnLayoutScreens[] = {"ps2_controller_unplugged", "ps2_boot_controller_unplugged",
                                         "ps2_controller_mp_enter"};

// Null becomes an empty name, which in m_nextName means that no switch is pending. Current and
// requested names are both cut here, so they have the same form.
std::string CutScreenName(const char* name)
{
    std::string text = name != nullptr ? name : "";
    if (text.size() > PWMenu::kMaxNameLength)
        text.resize(PWMenu::kMaxNameLength);
    return text;
}

bool NameIsOneOf(const std::string& name, const char* const* names, size_t count)
{
    return std::any_of(names, names + count, [&name](const char* entry) { return name == entry; });
}

bool ControllerActionActive(int action, int player)
{
    return InputController::Instance()->GetValue(action, player) != 0.0f;
}

bool DeveloperKeyPressed(int key)
{
    // For this action the key's code travels in the player argument.
    return ControllerActionActive(InputMapperDefault::kKeyPressed, key);
}

// The size of the window's camera, or of the current one where there is no
// window camera (drawing into a target of one's own).
bool PrimaryCameraSize(float& width, float& height)
{
    RwGraphics* graphics = RwGraphics::Instance();
    Camera* camera = graphics->GetPrimaryCamera();
    if (camera == nullptr)
        camera = graphics->GetCamera();
    // On false the outputs are left untouched, so callers have to stop there.
    if (camera == nullptr)
        return false;
    width = camera->GetWidth();
    height = camera->GetHeight();
    return true;
}

// The order of preference is the reverse of PrimaryCameraSize, so a screen drawn into a target of
// its own is scaled to that target.
bool CurrentCameraSize(float& width, float& height)
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr)
        return PrimaryCameraSize(width, height);
    width = camera->GetWidth();
    height = camera->GetHeight();
    return true;
}
}

PWMenu::PWMenu() = default;
PWMenu::~PWMenu() = default;

void PWMenu::Init(bool /*inGame*/)
{
    // Only a repeated Init drops the screen; one set before the first Init survives, and its name
    // is then kept below.
    if (m_initialised)
        m_menu.reset();
    // Every engine-level state starts the controller afresh: a switch, a
    // start fade or a credits position left over from the state before would
    // otherwise block the new state's screens or switch it away. The
    // developer's browser, the typed key and the input hook's set-up stay.
    m_startingGame = false;
    m_startTimer = 0.0f;
    m_nextName.clear();
    if (m_menu == nullptr)
        m_currentName.clear();
    m_returnCode = 0;
    std::fill(std::begin(m_inputRing), std::end(m_inputRing), 0);
    m_ringIndex = 0;
    m_creditsScroll = 0.0f;
    m_initialised = true;
}

void PWMenu::Exit()
{
    if (!m_initialised)
        return;
    m_menu.reset();
    m_initialised = false;
}

void PWMenu::SetMenu(const char* name)
{
    DebugPrintf("Calling PWMenu::SetMenu %s.\n", name != nullptr ? name : "");
    if (!m_initialised)
        DebugPrintf("ERROR! PWMenu::Init not called before PWMenu::SetMenu.\n");
    // Copied first: the name may be this controller's own.
    const std::string wanted = CutScreenName(name);
    m_menu.reset();
    m_currentName = wanted;
    // A switch the screen before asked for went with it: the new screen
    // never slides out by itself, and the wait would hold it without input.
    // Its own "OnLoad" may ask again.
    m_nextName.clear();
    m_menu = std::make_unique<Menu>();
    m_menu->SetListener(this);
    // This and the listener have to be in place before LoadScreen: a MenuTwoWayButton looks up its
    // variables as it is created, and "OnLoad" may send commands at once.
    BindVariables();

    // While this is set, a "SetMenu" command only records the name and raises the second flag,
    // leaving the choice of transition to the end of this method.
    m_loading = true;
    m_switchAskedWhileLoading = false;
    const bool loaded = m_menu->LoadScreen(m_currentName, "PWMenu");
    m_loading = false;
    // After a failed load the new Menu object stays, so m_menu is not null and Update can go on
    // using it after a developer key has switched screens.
    if (!loaded)
        return;
    // A screen whose "OnLoad" sends the player on is not shown at all: the
    // next update switches.
    m_menu->Transition(m_switchAskedWhileLoading ? kMenuHidden : kMenuFadingIn);
}

void PWMenu::RequestMenu(const char* name)
{
    // Nothing is loaded yet; Update switches when the fade is over. Another request before then
    // replaces this name.
    m_nextName = CutScreenName(name);
    if (m_menu != nullptr)
        m_menu->Transition(kMenuFadingOut);
}

void PWMenu::BindVariables()
{
    if (m_menu == nullptr)
        return;
    GameParameters* parameters = GameParameters::Instance();
    // Buttons find these integers by name, so the keys have to match the value names in the screen
    // files.
    m_menu->SetIntVariable("audio_output", &parameters->audioOutput);
    m_menu->SetIntVariable("audio_music_volume", &parameters->masterMusicVolume);
    m_menu->SetIntVariable("audio_sfx_volume", &parameters->masterEffectsVolume);
    m_menu->SetIntVariable("difficulty", &parameters->difficulty);
    // The level a "StartGame" plays: the level state takes it from here once
    // the menu front end has switched the configured level off.
    m_menu->SetIntVariable("level", &parameters->currentLevel);
}

void PWMenu::SetStringVariable(const char* name, const char* value)
{
    if (m_menu != nullptr)
        m_menu->SetStringVariable(name, value);
}

void* PWMenu::HandleMessage(int messageId, void* data)
{
    const MenuCommand* command = static_cast<const MenuCommand*>(data);
    // Missing data or a missing argument reads as "", so the parsing below needs no null test.
    const char* argument = command != nullptr && command->argument != nullptr ? command->argument : "";
    MessageServer* server = MessageServer::Instance();

    if (messageId == server->GetMessageId("SetMenu"))
    {
        m_nextName = CutScreenName(argument);
        // During a load SetMenu picks the transition itself afterwards. Otherwise the screen fades
        // out, except from "start" to "main", where it is hidden at once and the next Update can
        // switch without a wait.
        if (m_loading)
            m_switchAskedWhileLoading = true;
        else if (m_menu != nullptr)
            m_menu->Transition(m_nextName == "main" && m_currentName == "start" ? kMenuHidden : kMenuFadingOut);
    }
    else if (messageId == server->GetMessageId("SetVariable"))
    {
        // Only the selected item may write; a command from another item is dropped without a
        // warning.
        if (command != nullptr && command->item != nullptr && command->item->IsSelected() && m_menu != nullptr)
        {
            int value = 0;
            char name[100] = {};
            int* storage = nullptr;
            // The width of 99 leaves room for the terminator in name. "2 difficulty" stores 2 in
            // the difficulty; if either part is missing, storage stays null and the warning
            // follows.
            if (std::sscanf(argument, "%d %99s", &value, name) == 2)
                storage = m_menu->GetIntVariable(name);
            if (storage != nullptr)
                *storage = value;
            else
                DebugWarning("PWMenu: SetVariable <%s> names no bound variable after its number\n", argument);
        }
    }
    else if (messageId == server->GetMessageId("StartGame"))
    {
        // Only arms the countdown; Update runs it down and then changes the state.
        m_startingGame = true;
        m_startTimer = kStartFadeSeconds;
    }
    else if (messageId == server->GetMessageId("Return"))
        std::sscanf(argument, "%d", &m_returnCode);
    else if (messageId == server->GetMessageId("QuitGame"))
        CloseRenderWindow();
    else if (messageId == server->GetMessageId("InitCredits"))
        m_creditsScroll = 0.0f;
    // The options screens keep the profiles' block through the current state,
    // which stores it as a settings file.
    else if (messageId == server->GetMessageId("SaveOptions"))
        SaveOptions();
    else if (messageId == server->GetMessageId("LoadOptions"))
        LoadOptions();
    else if (messageId != server->GetMessageId("PlaySfxSound") && messageId != server->GetMessageId("UpdateVolume"))
    {
        // Answered like the others, so the script goes on, but a screen
        // author wants to hear of a misspelt command.
        std::string name;
        server->GetMessageName(messageId, &name);
        DebugWarning("PWMenu: unknown menu command <%s>\n", name.c_str());
    }
    return MenuCommandAnswer(0);
}

bool PWMenu::IsTextEntryScreen() const
{
    return NameIsOneOf(m_currentName, kTextEntryScreens, std::size(kTextEntryScreens));
}

int PWMenu::Update(float seconds)
{
    // A "Return" command that arrives during the work below reaches the caller from this same
    // call. A code set earlier is cleared here.
    m_returnCode = 0;
    if (m_startingGame)
    {
        // Tested before the countdown, so the Update that reaches 0 still runs on and Render can
        // draw the full black once. The state changes on the following Update.
        if (m_startTimer <= 0.0f)
        {
            m_startingGame = false;
            MainProgram::Instance()->SetProject(kLevelGameState);
            return m_returnCode;
        }
        // Held at 0, so a long frame cannot push the overlay's alpha of 1 - m_startTimer above 1.
        m_startTimer = std::max(0.0f, m_startTimer - seconds);
    }

    SaveGameMenu* profiles = SaveGameMenu::Instance();
    // The profile menu supplies the return code as well; the screen underneath gets neither time
    // nor input.
    if (profiles->IsMenuShown())
        return profiles->Update(seconds);
    if (m_menu == nullptr)
        return m_returnCode;

    m_menu->Update(seconds);
    if (!m_nextName.empty())
    {
        // Until the old screen is hidden, input and developer keys are not handled, so nothing new
        // is started from it while it fades.
        if (m_menu->GetTransitionState() != kMenuHidden)
            return m_returnCode;
        m_currentName = m_nextName;
        m_nextName.clear();
        SetMenu(m_currentName.c_str());
        // A name found here again was asked for by the new screen's "OnLoad". That screen stays
        // hidden, and the next Update moves on to the one it named.
        if (m_nextName.empty())
        {
            m_menu->Transition(kMenuFadingIn);
            // The old screen's update is already spent, so the new one gets its own and begins its
            // fade in this frame.
            m_menu->Update(seconds);
        }
        return m_returnCode;
    }

    CheckDeveloperKeys();
    // During the start fade the screen goes on updating but takes no more menu input.
    if (!m_startingGame)
        HandleInput();
    if (m_menu->HasItem("creditsText", 0))
        m_creditsScroll += kCreditsSpeed * seconds;
    return m_returnCode;
}

void PWMenu::CheckDeveloperKeys()
{
    if (DeveloperKeyPressed(kKeyReload) && !IsTextEntryScreen())
    {
        const std::string name = m_currentName;
        SetMenu(name.c_str());
    }
    if (DeveloperKeyPressed(kKeyBrowser))
    {
        // The folder is listed only as the browser opens, so files added later appear after it is
        // closed and opened again.
        m_browserOn = !m_browserOn;
        if (m_browserOn)
            m_browserList.List(FileSystem::Instance()->ResolvePath(std::string(Menu::kScreenFolder) + "*.xml"));
    }
    if (m_browserOn)
    {
        const int count = m_browserList.Count();
        if (DeveloperKeyPressed(kKeyBrowserPrevious))
            --m_browserIndex;
        if (DeveloperKeyPressed(kKeyBrowserNext))
            ++m_browserIndex;
        // Brings the index into 0 to count - 1 from either side: with 5 files, -1 gives (5 - 1) %
        // 5 = 4, and 5 gives 0. The test on count avoids a division by zero.
        if (count > 0)
            m_browserIndex = (count + m_browserIndex % count) % count;
        const std::string file = m_browserList.GetName(m_browserIndex);
        // The four characters are the ".xml" ending: "main.xml" becomes "main", and a name with
        // nothing before the ending is passed over.
        if (DeveloperKeyPressed(kKeyBrowserGo) && file.size() > 4)
        {
            const std::string name = file.substr(0, file.size() - 4);
            SetMenu(name.c_str());
        }
        DebugHudPrintf("Next Menu: (F)\nPrevious Menu: (D)\nGo to Menu (G)\n");
        DebugHudPrintf("Menu Selected: (%3d/%3d) %s\n", m_browserIndex, count, file.c_str());
    }
    DebugHudPrintf("Current Menu Name: %s", m_currentName.c_str());
}

void PWMenu::SendToCurrentItem(const char* message, void* data)
{
    MenuItem* item = m_menu->GetCurrentItem();
    if (item != nullptr)
        MessageServer::Instance()->SendMessageTo(item, MessageServer::Instance()->GetMessageId(message), data);
}

void PWMenu::HandleInput()
{
    constexpr int kPlayer = 0;
    const bool textEntry = IsTextEntryScreen();
    if (textEntry)
    {
        char typed = InputController::Instance()->GetTypedChar();
        // Only a change counts, so a held key types once. The 0 on release has to be stored too,
        // or the same letter typed twice in a row would count once.
        if (typed != m_lastTypedChar)
        {
            m_lastTypedChar = typed;
            if (typed != 0)
            {
                // The first message picks the key and the second runs its handler, so the order
                // matters. typed is a local variable, so the receiver has to read it during the
                // call.
                SendToCurrentItem("key press", &typed);
                SendToCurrentItem("menu select", nullptr);
            }
        }
    }

    // At most one message leaves this chain per update; when several actions are active, the
    // earlier branch wins. Back goes to the menu itself, not to its current item.
    if (ControllerActionActive(kActionMenuUp, kPlayer))
        SendToCurrentItem("menu up", nullptr);
    else if (ControllerActionActive(kActionMenuDown, kPlayer))
        SendToCurrentItem("menu down", nullptr);
    else if (ControllerActionActive(kActionMenuSelect, kPlayer))
    {
        // Select breaks off a partly entered hook sequence. On a text entry screen the typed
        // character has sent its own "menu select" above, and a second one would run the handler
        // twice.
        ResetInputRing();
        if (!textEntry)
            SendToCurrentItem("menu select", nullptr);
    }
    else if (ControllerActionActive(kActionMenuLeft, kPlayer))
        SendToCurrentItem("menu left", nullptr);
    else if (ControllerActionActive(kActionMenuRight, kPlayer))
        SendToCurrentItem("menu right", nullptr);
    else if (ControllerActionActive(kActionMenuBack, kPlayer))
        MessageServer::Instance()->SendMessageTo(m_menu.get(), MessageServer::Instance()->GetMessageId("menu back"),
                                                 nullptr);

    // Shift with the arrow keys, for any player.
    constexpr int kAnyPlayer = -1;
    constexpr struct
    {
        int action;
        int value;
    } kHookInputs[] = {{72, 0}, {73, 1}, {70, 2}, {71, 3}};
    // Separate from the chain above: several inputs active in one update are all recorded, in the
    // order of the table.
    for (const auto& input : kHookInputs)
    {
        if (ControllerActionActive(input.action, kAnyPlayer))
            RecordInput(input.value);
    }
}

void PWMenu::SetInputHook(const int sequence[kInputRingSize], InputHookCallback callback, void* argument)
{
    // The sequence is copied, but the argument is kept as a pointer and has to stay valid for as
    // long as the hook may fire.
    std::copy(sequence, sequence + kInputRingSize, m_hookSequence);
    m_hookCallback = callback;
    m_hookArgument = argument;
}

void PWMenu::RecordInput(int value)
{
    m_inputRing[m_ringIndex] = value;
    bool matches = true;
    // The slot after the newest entry holds the oldest, so the comparison runs from oldest to
    // newest. In a ring of 4 with the newest entry in slot 1, the order would be 2, 3, 0, 1.
    for (int i = 0; i < kInputRingSize && matches; ++i)
        matches = m_inputRing[(m_ringIndex + 1 + i) % kInputRingSize] == m_hookSequence[i];
    if (matches && m_hookCallback != nullptr)
        m_hookCallback(m_hookArgument);
    m_ringIndex = (m_ringIndex + 1) % kInputRingSize;
}

void PWMenu::ResetInputRing()
{
    // Recorded inputs are 0 to 3, so -1 matches none of them, and a sequence of such values has to
    // be entered again in full.
    std::fill(std::begin(m_inputRing), std::end(m_inputRing), -1);
}

void PWMenu::Render()
{
    SaveGameMenu* profiles = SaveGameMenu::Instance();
    if (profiles->IsMenuShown())
    {
        profiles->Render();
        SetTextLayout();
        return;
    }
    float width = 0.0f;
    float height = 0.0f;
    if (m_menu == nullptr || !CurrentCameraSize(width, height))
        return;

    TextDisplay* display = TextDisplay::Instance();
    display->PushStyle();
    display->SetFont("heading");
    display->SetDefaultHAlign(kTextAlignLeft);
    const float scaleX = width * kControllerScaleX;
    const float scaleY = height * kControllerScaleY;
    // This scale follows the current camera, which may be a separate target. SetTextLayout, called
    // below, sets the window camera's scale again, except on screens that lay out their own text.
    m_menu->SetScale(scaleX, scaleY);
    display->SetDisplayScale(scaleX, scaleY);

    display->SetBatchMode(true);
    m_menu->Render();
    display->SetBatchMode(false);
    if (m_menu->HasItem("creditsText", 0))
        RenderCredits();
    SetTextLayout();
    display->PopStyle();

    // Drawn last so that it covers the screen and the credits; it is fully black when the timer
    // stands at 0.
    if (m_startingGame)
        DrawBlendedQuad2D(Rect(0.0f, 0.0f, width, height), Color(0.0f, 0.0f, 0.0f, 1.0f - m_startTimer));
}

void PWMenu::RenderCredits()
{
    float width = 0.0f;
    float height = 0.0f;
    if (!PrimaryCameraSize(width, height))
        return;
    const float scaleY = height * kControllerScaleY;
    TextDisplay* display = TextDisplay::Instance();
    TextManager* texts = TextManager::Instance();

    // The item is used without a null test, so this method may be called only after HasItem has
    // found it, as Render does.
    const Rect bounds = m_menu->GetItem("creditsText", 0)->GetBounds();
    const Rect area(bounds.x, bounds.y, width, height);
    DrawBlendedQuad2D(area, kCreditsBackground);
    display->SetViewport(area);

    display->PushStyle();
    display->SetDefaultHAlign(kTextAlignCentre);
    display->SetFont("normal");
    display->SetTextScale(1.0f, 1.0f);
    // At scroll 0 the first line stands at 700, which is 100 below the 600-unit screen. Line n,
    // counted from 0, comes into view once the scroll passes 100 + 35n.
    float y = kCreditsScreenHeight - m_creditsScroll + kCreditsStartBelow;
    for (int line = 0; texts->HasText(kCreditsTextId, line); ++line)
    {
        // Lines outside the band are not printed but still advance y, which the end test after the
        // loop needs.
        if (y > kCreditsTopLimit && y < kCreditsScreenHeight)
        {
            const std::string text = texts->GetText(kCreditsTextId, line);
            // The shadow goes first so that the bright text, printed up and to the left of it,
            // lies on top.
            display->PrintAt(("<color 0 0 0 200>" + text + "</color>").c_str(), kCreditsShadowOffset,
                             (y + kCreditsShadowOffset) * scaleY);
            display->PrintAt(("<gradient 150 150 150 192 255 255 255 192>" + text + "</color>").c_str(), 0.0f,
                             y * scaleY);
        }
        // After the loop y is one spacing past the last line. Ten lines give 1050 - scroll, so at
        // scale 1 the return to "main" comes once the scroll passes 1150. Asking for a fully shown
        // screen keeps the request from repeating during the fade out.
        y += kCreditsLineSpacing;
    }
    // Compared with a scaled limit, so the end comes later on a taller window.
    if (y < kCreditsEndLimit * scaleY && m_menu->GetTransitionState() == kMenuShown)
        RequestMenu("main");
    display->PopStyle();
    display->SetDefaultHAlign(kTextAlignLeft);
}

void PWMenu::SetTextLayout()
{
    if (NameIsOneOf(m_currentName, kOwnLayoutScreens, std::size(kOwnLayoutScreens)))
        return;
    float width = 0.0f;
    float height = 0.0f;
    if (!PrimaryCameraSize(width, height))
        return;
    TextDisplay* display = TextDisplay::Instance();
    display->PushStyle();
    display->SetFont("heading");
    display->SetDefaultHAlign(kTextAlignCentre);
    // The middle 80 percent of the window: at 1000 x 500 the box starts at (100, 50) and measures
    // 800 x 400.
    display->SetViewport(0.1f * width, 0.1f * height, 0.8f * width, 0.8f * height);
    const float scaleX = width * kControllerScaleX;
    const float scaleY = height * kControllerScaleY;
    // Render also comes here while the profile menu is shown, when there may be no screen to
    // scale.
    if (m_menu != nullptr)
        m_menu->SetScale(scaleX, scaleY);
    display->SetDisplayScale(scaleX, scaleY);
    display->PopStyle();
}
