#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <memory>
#include <string>
#include <vector>

// Full-screen pictures one after another, each held and faded out to black,
// the next faded in; after the last the program ends. The first picture
// starts held at full brightness and can be cut short by a touch or Enter
// only after its first two seconds, later ones at once.
class PictureSequenceState : public BaseState
{
public:
    enum FadePhase
    {
        kFadingIn = 0,
        kFadingOut = 1,
        kHolding = 2,
    };

    using CloseHook = void (*)();

    static constexpr float kFadeSpeed = 30.0f;
    static constexpr float kBlack = -16.0f;
    static constexpr float kFull = 0.0f;
    static constexpr float kFirstPictureGuard = 2.0f;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    bool OnMessage(NDSMessageServer*, int, int) override { return false; }

    // What ends the program; the render window's close unless a test sets
    // another. Null restores the default.
    static void SetCloseHook(CloseHook hook);

    int GetPictureIndex() const { return m_pictureIndex; }
    int GetFadePhase() const { return m_fadePhase; }
    float GetBrightness() const { return m_brightness; }
    const BackgroundImage* GetPicture(int index) const;

protected:
    PictureSequenceState(std::vector<std::string> paths, float holdSeconds);

private:
    std::vector<std::string> m_paths;
    std::vector<std::unique_ptr<BackgroundImage>> m_pictures;
    int m_pictureIndex = 0;
    float m_holdSeconds;
    float m_holdTimer;
    float m_brightness = kFull;
    int m_fadePhase = kHolding;
    bool m_closed = false;
};
