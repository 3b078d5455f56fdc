#pragma once

#include "core/Singleton.h"

// The mouse. The window's mouse messages write the raw values; Update makes
// them this frame's position, movement, buttons and wheel. Button flags are
// the window messages' key-state flags (platform/os/Cursor.h: 1 left,
// 2 right, 4 Shift, 8 Control, 16 middle).
class MouseInput : public Singleton<MouseInput>
{
public:
    // Each argument other than -1 replaces the raw value.
    void SetFromWindow(int x, int y, int flags);
    void SetWheel(int notches);

    // Once per frame, after the keyboard.
    void Update(float seconds);

    void GetPosition(int& x, int& y) const;
    void GetDelta(int& dx, int& dy) const;
    void GetButtons(int& flags) const;
    // The flags set this frame and not in the previous one.
    void GetPressedButtons(int& flags) const;
    int GetWheel() const { return m_wheel; }

    // Makes (x, y) the position of this frame and of the previous one, so
    // the next frame's movement is measured from there.
    void Recenter(int x, int y);

    // While captured the cursor is hidden and the frame tick keeps it at the
    // window's centre, so the movement is relative.
    void SetCaptured(bool captured);
    bool IsCaptured() const { return m_captured; }

private:
    int m_rawButtons = 0;
    int m_rawX = 0;
    int m_rawY = 0;
    int m_rawWheel = 0;
    int m_previousX = -1;
    int m_previousY = -1;
    int m_x = 0;
    int m_y = 0;
    int m_dx = 0;
    int m_dy = 0;
    int m_previousButtons = 0;
    int m_buttons = 0;
    int m_wheel = 0;
    bool m_captured = false;
};
