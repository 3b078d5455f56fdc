#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

// The two company logos at program start: each fades in from black, stays
// three seconds (shortened by a touch or Enter) and the first fades out; then
// the title follows.
class StartUpState : public BaseState
{
public:
    enum FadePhase
    {
        kFadingIn = 0,
        kFadingOut = 1,
        kHolding = 2,
    };

    static constexpr const char* kFirstLogo = "<PP>\\StartUp\\logo_zol.tga";
    static constexpr const char* kSecondLogo = "<PP>\\StartUp\\logo_tarnwick.tga";
    static constexpr const char* kNextState = "TitleState";
    static constexpr float kHoldSeconds = 3.0f;
    // Brightness units per second.
    static constexpr float kFadeSpeed = 30.0f;
    static constexpr float kBlack = -16.0f;
    static constexpr float kFull = 0.0f;
    static constexpr int kDone = 2;

    void InitState() override;
    // The base's exit; the pictures are given back to the texture manager.
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "StartUpState"; }
    void LoadScene(const XmlNode*) override {}

    int GetLogoIndex() const { return m_logoIndex; }
    int GetFadePhase() const { return m_fadePhase; }
    float GetBrightness() const { return m_brightness; }

private:
    void EndLogo();

    BackgroundImage m_firstLogo;
    BackgroundImage m_secondLogo;
    int m_logoIndex = 0;
    float m_holdTimer = kHoldSeconds;
    float m_brightness = kBlack;
    int m_fadePhase = kFadingIn;
};
