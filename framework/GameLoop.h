#pragma once

#include "core/Singleton.h"

#include <memory>
#include <string>

class AmbientLight;
class Font;
class PauseMenu;
class TextureSprite;
class World;

// The services every handheld-style state runs on: the renderer's camera,
// the font, an empty 3D world with an ambient light, the mouse cursor and
// the pause menu, built by a state's Init and dropped by its Exit. Across
// the states it keeps the per-screen pause flags, the current and pending
// state names and the fade between two states: a requested switch darkens
// the main screen at 480 units a second, has the program object switch at
// 256 (black) and brightens again until 512.
//
// Screen 1 is the sub-screen, 0 and 2 both mean the main screen; states ask
// for switches on screen 2. Only the main screen's slot switches states.
class GameLoop : public Singleton<GameLoop>
{
public:
    static constexpr int kMainScreen = 0;
    static constexpr int kSubScreen = 1;
    static constexpr int kRequestScreen = 2;
    static constexpr size_t kMaxNameLength = 255;
    static constexpr float kFadeSpeed = 480.0f;
    static constexpr float kFadeDark = 256.0f;
    static constexpr float kFadeEnd = 512.0f;
    // Brightness steps per fade unit: 256 units from full to black (-16).
    static constexpr float kFadeUnitsPerStep = 16.0f;
    static constexpr const char* kFontDictionaryPath = "<PP>\\Fonts\\PWfonts.dict";
    static constexpr const char* kFontImagePath = "<PP>\\Fonts\\Textures\\normalPW.tga";
    static constexpr const char* kCursorPath = "<PP>\\HUD\\generic_cursors.tga";
    static constexpr int kCursorFrames = 3;
    static constexpr int kCursorSize = 32;
    static constexpr int kCursorAnchor = 4;
    // The names the one game font is registered under, the first current.
    static constexpr const char* kFontNames[] = {"default", "comic", "sharp8", "sharp10", "sharp12", "sharp16"};

    GameLoop();
    ~GameLoop() override;

    // The per-state services; called by NDSGameState::Init and Exit only.
    bool Init();
    void Shutdown();
    // The font from its dictionary, or built from its image into a new one
    // that is then written for the next runs.
    void InitFonts();

    // Per frame, called by NDSGameState.
    void UpdateCursorAndPause(float seconds);
    void UpdateFade(float seconds);
    void DrawOverlay();

    // A second request overwrites the first; the name is cut to 255 characters.
    void SetPendingState(const char* name, int screen, int arg);
    bool HasPendingState(int screen) const;
    bool IsPaused(int screen) const;
    // menuEnabled and cursorAfterPause apply whatever the screen.
    void SetPaused(bool paused, int screen, bool cursorAfterPause, bool menuEnabled);
    int GetStateArg(int screen) const;
    const char* GetStateName(int screen) const;
    // Empty when no switch is pending on that screen.
    const char* GetPendingStateName(int screen) const;
    // The argument the pending switch will hand over; 0 when none is pending.
    int GetPendingStateArg(int screen) const;
    // Switches without a fade.
    void SetStateNow(const char* name, int screen, int arg);
    void SwitchToPendingNow();

    void SetCursorVisible(bool visible) { m_cursorVisible = visible; }
    bool IsCursorVisible() const { return m_cursorVisible; }
    void SetSaving(bool saving) { m_saving = saving; }
    bool IsSaving() const { return m_saving; }

    float GetFadePosition() const { return m_fadePosition; }
    bool IsSwitchDue(int screen) const { return screen == kSubScreen ? m_subSwitchDue : m_mainSwitchDue; }
    bool IsPauseMenuEnabled() const { return m_pauseMenuEnabled; }
    Font* GetFont() const { return m_font.get(); }
    World* GetWorld() const { return m_world.get(); }
    TextureSprite* GetCursor() const { return m_cursor.get(); }
    PauseMenu* GetPauseMenu() const { return m_pauseMenu.get(); }

private:
    struct Slot
    {
        std::string name;
        int arg = 0;
    };

    static bool IsSubScreen(int screen) { return screen == kSubScreen; }
    static bool IsMainScreen(int screen) { return screen == kMainScreen || screen == kRequestScreen; }
    static void Assign(Slot& slot, const char* name, int arg);
    void CreateWorld();
    void CreateCursor();
    void DestroyWorld();
    void CompleteMainSwitch();

    std::unique_ptr<Font> m_font;
    std::unique_ptr<World> m_world;
    std::unique_ptr<AmbientLight> m_ambientLight;
    bool m_cursorVisible = false;
    std::unique_ptr<TextureSprite> m_cursor;
    bool m_subSwitchDue = false;
    bool m_mainSwitchDue = false;
    bool m_subPaused = false;
    bool m_mainPaused = false;
    float m_fadePosition = 0.0f;
    Slot m_current[2];
    Slot m_pending[2];
    bool m_saving = false;
    std::unique_ptr<PauseMenu> m_pauseMenu;
    bool m_pauseMenuEnabled = true;
};
