#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

// The title picture in the career's language. It leaves after two seconds or
// at a touch, for the career slots when a career has been saved and for the
// avatar choice otherwise.
class TitleState : public BaseState
{
public:
    enum Phase
    {
        kShowing = 0,
        kLeaving = 1,
    };

    static constexpr const char* kGermanTitle = "<PP>\\StartUp\\title_de.tga";
    static constexpr const char* kEnglishTitle = "<PP>\\StartUp\\title_en.tga";
    static constexpr const char* kCareerState = "CareerState";
    static constexpr const char* kNewCareerState = "AvatarChooseState";
    static constexpr float kShowSeconds = 2.0f;

    void InitState() override;
    // The base's exit; the pictures are given back to the texture manager.
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "TitleState"; }

    int GetPhase() const { return m_phase; }
    const BackgroundImage& GetPicture() const { return m_picture; }

private:
    int m_phase = kShowing;
    float m_timer = kShowSeconds;
    BackgroundImage m_picture;
};
