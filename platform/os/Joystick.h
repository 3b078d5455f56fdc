#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Game controllers on SDL's joystick API, shaped like the device interface
// the engine's joystick code was written for: enumerate, open, give the axes
// a range, poll, re-acquire a lost device, read a state record.
//
// Axis mapping: SDL axis 0 becomes X, axis 1 Y, axis 2 the Z rotation and
// axis 3 the slider. On Linux that is the order of the kernel's absolute axes,
// so a flight stick reads X, Y, twist and throttle, and a twin-stick pad reads
// its left stick as X/Y and its right stick as Z rotation/slider. Axes a
// device does not have read 0.
namespace platform
{
// Hat positions are in hundredths of a degree clockwise from up (0 up,
// 9000 right, 18000 down, 27000 left); a centred hat reads kHatCentred.
constexpr uint32_t kHatCentred = 0xFFFFFFFFu;
constexpr int kJoystickHats = 4;
constexpr int kJoystickButtons = 128;

struct JoystickState
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t rotationZ = 0;
    int32_t slider = 0;
    uint32_t hats[kJoystickHats] = {kHatCentred, kHatCentred, kHatCentred, kHatCentred};
    uint8_t buttons[kJoystickButtons] = {}; // 0x80 when down, 0 when up
};

struct JoystickCapabilities
{
    int axes = 0;
    int buttons = 0;
    int hats = 0;
};

// Starts and stops the joystick system (counted: every successful start
// needs one stop). Joystick input is polled, never queued as events.
bool StartJoysticks();
void StopJoysticks();

// The attached joysticks as ids for Joystick::Open, in the order they were
// connected, which stays the same however often it is asked.
std::vector<int> EnumerateJoysticks();

class Joystick
{
public:
    // Null when the id names no attached joystick (the reason is logged).
    static std::unique_ptr<Joystick> Open(int id);
    ~Joystick();

    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    const char* GetName() const;
    bool GetCapabilities(JoystickCapabilities& capabilities) const;
    // Every axis reports from minimum (full left/up) to maximum.
    bool SetAxisRange(int minimum, int maximum);

    // Brings the state up to date; false when the device is lost.
    bool Poll();
    // One attempt to get a lost device back: the same controller, plugged in
    // again. Never waits.
    bool Acquire();
    // The state of the last Poll; false and a neutral state when lost.
    bool GetState(JoystickState& state) const;

private:
    struct Device;
    explicit Joystick(std::unique_ptr<Device> device);
    std::unique_ptr<Device> m_device;
};

// Joysticks made of software, for driving input without hardware (tests,
// demos). Each answers like a real one to everything above. Needs the
// joystick system started; returns the id, or -1 on failure.
int AttachVirtualJoystick(int axes, int buttons, int hats);
bool DetachVirtualJoystick(int id);
// Raw SDL axis value, -32768..32767.
bool SetVirtualJoystickAxis(int id, int axis, int value);
bool SetVirtualJoystickButton(int id, int button, bool down);
// position in hundredths of a degree (multiples of 4500) or kHatCentred.
bool SetVirtualJoystickHat(int id, int hat, uint32_t position);
}
