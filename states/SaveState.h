#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <memory>

class NDSTextBox;

// The night: the pet sleeps ten hours, the career moves to the next day and
// is written into its slot while "Saving" blinks for at least three
// seconds; then the result shows and the dimmed screen brightens.
class SaveState : public BaseState
{
public:
    static constexpr int kNightMinutes = 600;
    static constexpr float kMinimumSeconds = 3.0f;
    static constexpr float kDark = 16.0f;
    static constexpr float kBrightenStep = 0.5f;
    static constexpr int kBlinkTicks = 10;
    static constexpr int kResultSound = 18;
    static constexpr int kAlphaLevels = 31;

    enum Phase
    {
        kSaving = 0,
        kBrightening = 1,
    };

    SaveState();
    ~SaveState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "SaveState"; }

    int GetPhase() const { return m_phase; }
    bool IsSaving() const { return m_saving; }
    float GetDimLevel() const { return m_dimLevel; }
    bool Succeeded() const { return m_succeeded; }
    const NDSTextBox& GetStatusText() const { return *m_statusText; }
    const NDSTextBox& GetResultText() const { return *m_resultText; }

private:
    void Finish();

    bool m_saving = true;
    BackgroundImage m_background;
    std::unique_ptr<NDSTextBox> m_statusText;
    std::unique_ptr<NDSTextBox> m_resultText;
    float m_minimumTime = kMinimumSeconds;
    float m_dimLevel = kDark;
    int m_phase = kSaving;
    // What the save memory answered when the slot was written.
    bool m_written = false;
    bool m_succeeded = false;
};
