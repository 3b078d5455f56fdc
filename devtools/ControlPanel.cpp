#include "devtools/ControlPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using platform::gui::CheckBox;
using platform::gui::EditField;
using platform::gui::Label;
using platform::gui::PushButton;
using platform::gui::Rect;

namespace
{
constexpr int kPanelWidth = 200;
constexpr int kPanelHeight = 100;
}

CControlPanel::CControlPanel() : Dialog("Control Panel", kPanelWidth, kPanelHeight)
{
    m_pauseButton = Add<PushButton>(kPauseButton, Rect{8, 6, 92, 26}, "Pause");
    m_stepButton = Add<PushButton>(kStepButton, Rect{100, 6, 184, 26}, "Step");
    m_stepButton->Enable(false);
    Add<Label>(-1, Rect{8, 34, 56, 50}, "Speed:");
    m_speedEdit = Add<EditField>(kSpeedEdit, Rect{60, 32, 184, 50}, "1.0", kSpeedTextSize - 1);
    m_physicsCheck = Add<CheckBox>(kPhysicsCheck, Rect{8, 58, 184, 76}, "Physics Simulation");
    m_physicsCheck->SetChecked(true);
    UseStoredPosition(kPositionName);
}

void CControlPanel::OnCommand(int id, int code)
{
    if (code != platform::gui::kClicked)
        return;
    if (id == kPauseButton)
        TogglePause();
    // The button is disabled while running; a step is only ever asked for
    // a paused game.
    else if (id == kStepButton && m_paused)
        m_stepPending = true;
}

void CControlPanel::TogglePause()
{
    m_paused = !m_paused;
    m_stepPending = false;
    m_pauseButton->SetText(m_paused ? "Play" : "Pause");
    m_stepButton->Enable(m_paused);
}

bool CControlPanel::IsPaused()
{
    if (m_stepPending)
    {
        m_stepPending = false;
        return false;
    }
    return m_paused;
}

float CControlPanel::GetSpeed()
{
    char text[kSpeedTextSize] = {};
    const std::string& typed = m_speedEdit->Text();
    std::memcpy(text, typed.data(), std::min(typed.size(), sizeof(text) - 1));
    float speed = 0.0f;
    // A negative or endless factor would run game time backwards or blow it
    // up: such text is treated like text that does not read as a number.
    if (std::sscanf(text, "%f", &speed) == 1 && std::isfinite(speed) && speed >= 0.0f)
        m_speed = speed;
    return m_speed;
}

bool CControlPanel::IsPhysicsSimulationOn() const
{
    return m_physicsCheck->IsChecked();
}
