#pragma once

#include "core/FileList.h"
#include "core/MessageListener.h"
#include "core/Singleton.h"

#include <memory>
#include <string>

class Menu;

// The controller of the data-driven menus of the engine-level states: it
// owns the current screen, loads screens by name, answers their script
// commands, turns input actions into the menu messages, switches screens
// once the old one has slid out, fades to black and starts the level game on
// "StartGame", scrolls the credits, and offers developer keys to reload and
// browse screens. While the profile screens are open it hands them the frame.
class PWMenu : public Singleton<PWMenu>, public MessageListener
{
public:
    // Screen names are cut to this many characters.
    static constexpr size_t kMaxNameLength = 127;
    static constexpr float kStartFadeSeconds = 1.0f;
    // Virtual-screen units per second.
    static constexpr float kCreditsSpeed = 50.0f;
    static constexpr int kCreditsTextId = 99999;
    static constexpr int kInputRingSize = 6;

    using InputHookCallback = void (*)(void* argument);

    // Both are defined where the screen's type is complete.
    PWMenu();
    ~PWMenu() override;

    // Drops a screen left from an earlier run and any switch, start fade or
    // credits position pending from it. The argument is not used.
    void Init(bool inGame);
    void Exit();
    bool IsInitialised() const { return m_initialised; }

    // Loads the screen "<CP>\Menu\Screens\" + name + ".xml" at once and
    // starts its fade-in; a missing file leaves an empty screen. A switch
    // still pending from the screen before is dropped.
    void SetMenu(const char* name);
    // Slides the current screen out and loads the named one after it.
    void RequestMenu(const char* name);
    std::string GetMenuName() const { return m_currentName; }
    const std::string& GetNextMenuName() const { return m_nextName; }
    Menu* GetMenu() const { return m_menu.get(); }

    // Once per frame: the screen's update and switch, the developer keys and
    // the input. Returns the code of this frame's "Return" command (0 for
    // none), or the profile screens' answer while they are open.
    int Update(float seconds);
    void Render();
    // The screens' script commands; the answer is always 0.
    void* HandleMessage(int messageId, void* data) override;

    // Binds "audio_output", "audio_music_volume", "audio_sfx_volume",
    // "difficulty" and "level" on the current screen to the game parameters.
    void BindVariables();
    // name with its percent signs, as the screen's texts write it.
    void SetStringVariable(const char* name, const char* value);
    bool IsInputEnabled() const { return true; }

    bool IsStartingGame() const { return m_startingGame; }
    float GetStartTimer() const { return m_startTimer; }
    float GetCreditsScroll() const { return m_creditsScroll; }
    bool IsBrowserOn() const { return m_browserOn; }
    int GetBrowserIndex() const { return m_browserIndex; }

    // The hidden input hook: the last six recorded inputs, oldest first,
    // equal to the sequence (values 0 to 3) call the callback.
    void SetInputHook(const int sequence[kInputRingSize], InputHookCallback callback, void* argument);
    void RecordInput(int value);
    void ResetInputRing();

private:
    bool IsTextEntryScreen() const;
    void CheckDeveloperKeys();
    void HandleInput();
    void SendToCurrentItem(const char* message, void* data);
    void RenderCredits();
    void SetTextLayout();

    bool m_startingGame = false;
    float m_startTimer = 0.0f;
    std::unique_ptr<Menu> m_menu;
    // A switch is pending while it is not empty.
    std::string m_nextName;
    std::string m_currentName;
    int m_returnCode = 0;
    int m_inputRing[kInputRingSize] = {};
    int m_ringIndex = 0;
    float m_creditsScroll = 0.0f;
    bool m_initialised = false;

    // Set while SetMenu builds a screen, whose "OnLoad" may ask for another.
    bool m_loading = false;
    bool m_switchAskedWhileLoading = false;

    // The developer's screen browser.
    bool m_browserOn = false;
    int m_browserIndex = 0;
    FileList m_browserList;
    // Of the text-entry screens: a held key is sent once.
    char m_lastTypedChar = 0;

    int m_hookSequence[kInputRingSize] = {0, 0, 1, 1, 2, 3};
    InputHookCallback m_hookCallback = nullptr;
    void* m_hookArgument = nullptr;
};
