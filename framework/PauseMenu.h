#pragma once

#include "framework/gui/NDSMessageListener.h"

#include <array>
#include <memory>

class Button;
class ImageSprite;
class NDSMessageBox;
class NDSTextBox;
class OptionsOverlay;
class TextureSprite;
struct NDSImage;

// The overlay over a paused handheld-style state: four entries (exit the
// game, load a game, continue, options), the quit query and the options
// overlay. The game loop owns it, updates and draws it while the main screen
// is paused and the menu is enabled. It reacts to nothing until the pause key
// has been seen up after a reset, so the press that paused the game, or that
// left the options, does not also close the menu.
class PauseMenu : public NDSMessageListener
{
public:
    enum Entry
    {
        kExitGame = 0,
        kLoadGame = 1,
        kContinueGame = 2,
        kOptions = 3,
        kEntryCount = 4,
    };

    enum MenuState
    {
        kMenu = 0,
        kJustReset = 1,
        kQuitQueryShown = 2,
        kQuitQueryRequested = 3,
        kOptionsShown = 4,
        kOptionsRequested = 5,
        kToCareerByLoad = 6,
        kToCareer = 7,
        kResume = 8,
        kToCredits = 9,
    };

    // Services above the framework: both may stay unset (no options overlay;
    // the effects volume is left alone on resume).
    struct Hooks
    {
        std::unique_ptr<OptionsOverlay> (*createOptions)() = nullptr;
        // The career's effects volume (0..127), restored on resume.
        int (*careerSfxVolume)() = nullptr;
    };
    static void SetHooks(const Hooks& hooks);

    static constexpr const char* kButtonsPath = "<PP>\\Pause\\pause_menu_buttons.tga";
    static constexpr const char* kBackgroundTopPath = "<PP>\\HUD\\messageBox_bg_top_pause.tga";
    static constexpr const char* kBackgroundLinePath = "<PP>\\HUD\\messageBox_bg_line.tga";
    static constexpr const char* kBackgroundBottomPath = "<PP>\\HUD\\messageBox_bg_bottom.tga";
    static constexpr const char* kOptionsBoxPath = "<PP>\\Options\\options_box.tga";
    static constexpr const char* kQuitQueryKey = "PauseExitQuery";
    static constexpr const char* kCreditsState = "CreditsState";
    static constexpr const char* kCareerState = "CareerState";
    static constexpr int kBackgroundX = 256;
    static constexpr int kBackgroundY = 256;
    static constexpr int kBackgroundLines = 5;
    static constexpr int kButtonOffsetX = 64;
    static constexpr int kButtonOffsetY = 25;
    static constexpr int kButtonSpacing = 57;
    static constexpr int kButtonSize = 32;
    static constexpr int kTextWidth = 400;
    static constexpr int kTextHeight = 32;
    static constexpr int kTextOffsetX = 40;
    static constexpr int kTextOffsetY = -4;
    static constexpr float kSelectedScale = 1.0f;
    static constexpr float kPlainScale = 0.8f;
    static constexpr int kClickSound = 3;

    PauseMenu();
    ~PauseMenu() override;
    PauseMenu(const PauseMenu&) = delete;
    PauseMenu& operator=(const PauseMenu&) = delete;

    void Update(float seconds);
    void Render();
    // Always false, so the other listeners hear the message too.
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;
    // Back to the freshly paused menu, nothing highlighted.
    void Reset();
    // The state the entry's choice leads to.
    void Select(int entry);
    void SetCursorAfterPause(bool visible) { m_cursorAfterPause = visible; }

    int GetMenuState() const { return m_menuState; }
    int GetSelected() const { return m_selected; }
    bool GetCursorAfterPause() const { return m_cursorAfterPause; }
    bool IsEscapeReleased() const { return m_escapeReleased; }
    NDSMessageBox* GetQuitBox() const { return m_quitBox.get(); }
    OptionsOverlay* GetOptions() const { return m_options.get(); }
    const NDSTextBox& GetEntryText(int entry) const { return *m_entryTexts[static_cast<size_t>(entry)]; }
    Button* GetButton(int entry) const { return m_buttons[static_cast<size_t>(entry)].get(); }

private:
    void Build();
    void BuildBackground();
    void RenderBackground();
    // Plain text at the plain scale on frame 0, or green at full scale on frame 1.
    void ShowEntry(int entry, bool highlighted);
    void UpdateMenu(int stylusX, int stylusY);
    void Resume();
    void SwitchTo(const char* target);

    std::array<std::unique_ptr<NDSTextBox>, kEntryCount> m_entryTexts;
    std::unique_ptr<NDSImage> m_buttonImage;
    std::array<std::unique_ptr<Button>, kEntryCount> m_buttons;
    std::unique_ptr<ImageSprite> m_backgroundTop;
    std::unique_ptr<ImageSprite> m_backgroundLine;
    std::unique_ptr<ImageSprite> m_backgroundBottom;
    std::unique_ptr<NDSMessageBox> m_quitBox;
    std::unique_ptr<TextureSprite> m_optionsBox;
    int m_menuState = kJustReset;
    int m_selected = -1;
    std::unique_ptr<OptionsOverlay> m_options;
    bool m_cursorAfterPause = true;
    bool m_escapeReleased = false;
};
