#pragma once

#include "core/Singleton.h"

#include <bitset>
#include <cstdint>

// The keyboard, by Windows virtual-key code (platform/os/VirtualKeys.h). The
// window's key messages fill the message state; Update turns it into this
// frame's held keys with their edges. Code 0 (a key without a code) and
// codes outside 0..255 are never down.
class KeyboardInput : public Singleton<KeyboardInput>
{
public:
    static constexpr int kKeyCount = 256;
    static constexpr int kHistoryLength = 100;

    // From the window's key-down and key-up messages.
    void OnKeyDown(int code);
    void OnKeyUp(int code);

    // Once per frame, before the other devices.
    void Update(float seconds);

    bool IsDown(int code) const;
    bool WasPressed(int code) const;
    bool WasReleased(int code) const;

    // Whether the last keys released spell text (case ignored), the last
    // character being the last key released; only the highest code released
    // in a frame is remembered. Longer texts than the history holds, false.
    bool TypedSequenceMatches(const char* text) const;

    int GetLastKey() const { return m_lastKey; }
    int GetLastReleased() const { return m_lastReleased; }

private:
    using KeySet = std::bitset<kKeyCount>;

    KeySet m_previous;
    KeySet m_current;
    KeySet m_messageState;
    KeySet m_pressed;
    KeySet m_released;
    int m_lastReleased = 0;
    int m_lastKey = 0;
    // Released codes, newest first; the last byte stays 0.
    uint8_t m_history[kHistoryLength] = {};
};
