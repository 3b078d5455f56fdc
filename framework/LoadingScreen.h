#pragma once

#include "core/Singleton.h"

#include <cstdint>
#include <memory>

class RenderStateStack;
struct RwRaster;
struct RwTexture;

// What the engine-level states show while a level or the menu front end
// loads: a picture in the player's language over the middle half of the
// window and a row of progress pips, drawn as whole frames of their own
// outside the game loop while the caller loads. The layout is made for an
// 800 x 600 window and scaled to the window's camera.
class LoadingScreen : public Singleton<LoadingScreen>
{
public:
    // The language index of the run-time parameters (0 English, 1 German,
    // 2 French, 3 Spanish, 4 Italian); the engine-level states fill it.
    using LanguageSource = int (*)();
    static void SetLanguageSource(LanguageSource source);
    // The performance counter the timed bar reads; tests pass a fixed clock.
    using CounterSource = int64_t (*)();
    static void SetCounterSource(CounterSource source, int64_t frequency);

    static constexpr const char* kPictureFolder = "<PP>\\Menu\\<TP>\\";
    static constexpr const char* kBarPicture = "loading_bar.tga";
    static constexpr int kFramesPerStep = 3;
    static constexpr int kPipWidth = 20;
    static constexpr int kPipHeight = 4;
    static constexpr int kPipSpacing = 25;
    static constexpr int kFull = 1 << 16;
    static constexpr int kEndPauseMilliseconds = 30;

    LoadingScreen();
    ~LoadingScreen() override;

    // Draws the picture into three frames; the screen is shown once the
    // bar's raster exists. keep is remembered only.
    void Begin(float expectedSeconds, bool keep);
    // steps pips in each of three frames, presented when asked to; the
    // frames drawn (3), or 0 while not shown.
    int ShowStep(int steps, bool present);
    // Releases the pictures and restores the render states; with
    // clearScreen, three black frames follow.
    void End(bool clearScreen);
    // The timed bar: progress by the time since Begin against the expected time.
    void UpdateProgress();
    void DrawProgress();

    // The picture's file for a language index (English for unknown ones).
    static const char* PictureName(int language);

    bool IsShown() const { return m_shown; }
    int GetProgress() const { return m_progress; }
    int GetBarX() const { return m_barX; }
    int GetBarY() const { return m_barY; }
    int GetBarWidth() const { return m_barWidth; }
    int GetBarHeight() const { return m_barHeight; }

private:
    void DrawBackground(float width, float height);

    float m_expectedSeconds = 0.0f;
    int64_t m_startCount = 0;
    int64_t m_frequency = 0;
    int64_t m_elapsed = 0;
    int m_progress = 0;
    RwTexture* m_background = nullptr;
    RwTexture* m_bar = nullptr;
    RwRaster* m_barRaster = nullptr;
    bool m_shown = false;
    int m_barX = 0;
    int m_barY = 0;
    int m_barWidth = 0;
    int m_barHeight = 0;
    int m_scaleX = 0;
    int m_scaleY = 0;
    bool m_suspended = false;
    bool m_keep = false;
    std::unique_ptr<RenderStateStack> m_renderStates;
};
