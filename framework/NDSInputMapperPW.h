#pragma once

#include "app/input/InputMapper.h"

class KeyboardInput;

// The handheld's buttons and stylus from the PC's keyboard and mouse: the
// stylus is the mouse pointer scaled to the 1024 x 768 virtual screen,
// touching is the left button, the buttons are keys. Registered with the
// input controller by the Input singleton, after the default mouse mapper.
class NDSInputMapperPW : public InputMapper
{
public:
    // The handheld actions this mapper serves.
    enum Action
    {
        kStylusX = 1,
        kStylusY = 2,
        kTouchBegan = 3,
        kTouching = 4,
        kTouchEnded = 5,
        kNotTouching = 6,
        kFastDrag = 7,
        kUp = 8,
        kDown = 9,
        kLeft = 10,
        kRight = 11,
        kConfirm = 12,
        kNoButton = 13,
        kButtonX = 14,
        kButtonY = 15,
        kButtonSpace = 16,
        kButtonS = 17,
        kButtonL = 18,
        kButtonR = 19,
        kButtonC = 20,
        kPause = 21,
        kFirstAction = kStylusX,
        kLastAction = kPause,
    };

    static constexpr float kScreenWidth = 1024.0f;
    static constexpr float kScreenHeight = 768.0f;
    // The fast drag is decided once per interval: a path longer than
    // kFastDragLength within it sets the flag until the next decision.
    static constexpr float kFastDragInterval = 0.1f;
    static constexpr float kFastDragLength = 24.0f;
    // A mode (the controller's player argument) below this asks whether the
    // button went down in this frame instead of whether it is held.
    static constexpr int kPressedModeBelow = -1000;

    NDSInputMapperPW() = default;

    // No named mappings.
    bool StartMapping(const char* name) override;
    bool StopMapping(const char* name) override;
    float GetValue(int action, int mode) override;
    void Update(float seconds) override;
    bool AnyActive() override { return false; }
    // The first of 0-9 and A-Z pressed this frame, else Backspace (8),
    // Enter (13), Space (32), else the German letters by their keys as
    // Windows-1252 bytes (compare as unsigned char); 0 for none.
    char GetTypedChar() override;
    // Shift held.
    bool IsShiftDown() const;

    float GetStylusX() const { return m_stylusX; }
    float GetStylusY() const { return m_stylusY; }
    bool IsFastDrag() const { return m_fastDrag; }

private:
    float HeldValue(int action) const;
    float PressedValue(int action) const;
    bool KeyDown(int code) const;
    bool KeyPressed(int code) const;

    float m_stylusX = 0.0f;
    float m_stylusY = 0.0f;
    float m_prevStylusX = 0.0f;
    float m_prevStylusY = 0.0f;
    bool m_touch = false;
    bool m_prevTouch = false;
    bool m_fastDrag = false;
    float m_dragLength = 0.0f;
    float m_dragTimer = 0.0f;
    // Fetched by every update; none before the first.
    const KeyboardInput* m_keyboard = nullptr;
};
