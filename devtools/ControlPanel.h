#pragma once

#include "platform/gui/GuiDialog.h"

// The developer's control over game time: pause, single frames and a time
// factor, asked by the frame tick once per frame. Lives as long as the
// developer frame; closing it only hides it.
class CControlPanel : public platform::gui::Dialog
{
public:
    static constexpr int kStepButton = 1040;
    static constexpr int kPauseButton = 1041;
    static constexpr int kSpeedEdit = 1037;
    static constexpr int kPhysicsCheck = 1058;
    static constexpr const char* kPositionName = "Control Panel";
    // The speed field is read into a buffer of this many characters.
    static constexpr size_t kSpeedTextSize = 99;

    CControlPanel();

    // Paused, except once after each "Step": exactly one frame runs.
    bool IsPaused();
    // The last speed typed that reads as a number of at least 0; 1.0 until
    // then.
    float GetSpeed();
    bool IsPhysicsSimulationOn() const;

protected:
    void OnCommand(int id, int code) override;

private:
    void TogglePause();

    bool m_paused = false;
    float m_speed = 1.0f;
    bool m_stepPending = false;
    platform::gui::PushButton* m_pauseButton;
    platform::gui::PushButton* m_stepButton;
    platform::gui::EditField* m_speedEdit;
    platform::gui::CheckBox* m_physicsCheck;
};
