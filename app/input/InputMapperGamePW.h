#pragma once

#include "app/input/InputMapper.h"

#include <cstdint>

class KeyboardInput;

// The mapper of the engine-level game states: actions 0-73 for two players,
// from fixed keys and one joystick per player (joystick i plays for player i).
class InputMapperGamePW : public InputMapper
{
public:
    static constexpr int kPlayers = 2;
    static constexpr int kStickHistoryLength = 30;
    static constexpr float kNoSample = -9999.0f;
    static constexpr float kDeadZone = 0.2f;
    // Actions the engine-level states ask for themselves.
    static constexpr int kActionPause = 18;
    static constexpr int kActionNextCameraControl = 19;
    static constexpr int kActionObjectSettings = 28;
    static constexpr int kActionMessagesWindow = 29;
    static constexpr int kActionWatchesWindow = 30;
    // Whether the virtual key given as the player was pressed this frame.
    static constexpr int kActionKeyPressed = 64;
    // Asked of every player at once.
    static constexpr int kAnyPlayer = -1;

    InputMapperGamePW();

    // "bike controls", optionally followed by a separator and the player
    // number 1 or 2, switches that player's steering actions (0-8) on or off.
    // Both answer false, so the controller asks the other mappers too.
    bool StartMapping(const char* name) override;
    bool StopMapping(const char* name) override;
    float GetValue(int action, int player) override;
    void Update(float seconds) override;
    bool AnyActive() override;
    // The first held key of 0-9, A-Z and the extra letter keys, then
    // Backspace (8), Return (13) and Space (32); repeats while held.
    // Windows-1252 bytes: compare as unsigned char.
    char GetTypedChar() override;

    // The dead zone: 0 within kDeadZone of the centre, then rising to +-1.
    static float ApplyDeadZone(float value);

private:
    struct PlayerState
    {
        float axes[4] = {};
        uint32_t buttons = 0;
        uint32_t previousButtons = 0;
        uint32_t pressedButtons = 0;
        uint32_t releasedButtons = 0;
        uint32_t directionBits = 0;
        uint32_t newDirectionBits = 0;
        // Hat directions (kHatUp...) the first hat reached this frame.
        uint32_t newHatDirections = 0;
        bool mappingOn = true;
        bool turnedAgainstClock = false;
        bool turnedWithClock = false;
        // Stick angles, newest first.
        float stickHistory[kStickHistoryLength];
    };

    bool SetMapping(const char* name, bool on);
    bool StickGesture(PlayerState& player, int direction);
    float PlayerValue(int action, int index) const;
    float SharedValue(int action) const;

    const KeyboardInput* m_keyboard = nullptr;
    PlayerState m_players[kPlayers];
};
