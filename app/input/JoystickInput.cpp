/*
 * Turns one controller's device state into the per-frame values the getters hand out. Update
 * shifts the current axes, buttons and direction bits into their previous copies before computing
 * new ones, and the pressed and released masks come from comparing the two. It therefore has to
 * run exactly once per frame: a second call would make both copies equal and lose the edges.
 */
#include "app/input/JoystickInput.h"

#include "core/Debug.h"

JoystickInput::JoystickInput(int index)
    : m_index(index)
{
}

JoystickInput::~JoystickInput() = default;

bool JoystickInput::Init(std::unique_ptr<platform::Joystick> device)
{
    m_device = std::move(device);
    if (m_device == nullptr)
        return false;
    if (!m_device->GetCapabilities(m_capabilities))
    {
        DebugError("joystick->GetCapabilities failed\n");
        return false;
    }
    if (!m_device->SetAxisRange(-kAxisRange, kAxisRange))
    {
        DebugError("joystick->EnumObjects failed\n");
        return false;
    }
    return true;
}

void JoystickInput::Update()
{
    if (m_device != nullptr && !m_device->Poll())
    {
        // One attempt per frame: the frame never waits for a lost device.
        m_device->Acquire();
    }

    m_previousState = m_state;
    // A missing device or a failed read yields a default state, so buttons held before the loss
    // show up as released instead of sticking.
    if (m_device == nullptr || !m_device->GetState(m_state))
        m_state = platform::JoystickState();

    for (int axis = 0; axis < kAxisCount; ++axis)
        m_previousAxes[axis] = m_axes[axis];
    m_previousDirectionBits = m_directionBits;
    m_previousButtons = m_buttons;

    m_buttons = 0;
    for (int button = 0; button < 32; ++button)
    {
        if (m_state.buttons[button] != 0)
            m_buttons |= 1u << button;
    }

    const float scale = 1.0f / kAxisRange;
    m_axes[0] = static_cast<float>(m_state.x) * scale;
    m_axes[1] = static_cast<float>(m_state.y) * scale;
    m_axes[2] = static_cast<float>(m_state.rotationZ) * scale;
    m_axes[3] = static_cast<float>(m_state.slider) * scale;

    m_directionBits = 0;
    for (int axis = 0; axis < kAxisCount; ++axis)
    {
        // Each axis owns two adjacent bits, below then above. Axis 2 shifts 0x10000 by 4 to
        // 0x100000, which is kRotationZBelow.
        const uint32_t below = kXBelow << (2 * axis);
        if (m_axes[axis] < -0.5f)
            m_directionBits |= below;
        else if (m_axes[axis] > 0.5f)
            m_directionBits |= below << 1;
    }
}

float JoystickInput::GetAxis(int axis) const
{
    return axis >= 0 && axis < kAxisCount ? m_axes[axis] : 0.0f;
}

float JoystickInput::GetPreviousAxis(int axis) const
{
    return axis >= 0 && axis < kAxisCount ? m_previousAxes[axis] : 0.0f;
}

bool JoystickInput::IsButtonDown(int button) const
{
    return button >= 0 && button < platform::kJoystickButtons && m_state.buttons[button] != 0;
}
