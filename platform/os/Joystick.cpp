/*
 * Reads game controllers through SDL and can create virtual ones whose inputs the program sets.
 * Devices are named by SDL instance id, while several SDL calls want the current device index, so
 * ids are looked up when needed. Two tables hold the open handles: one for Joystick objects, one
 * for virtual devices. StartJoysticks comes first; then a Joystick is opened by id, Poll refreshes
 * the input, GetState copies it out, and Acquire finds a replacement after a disconnect.
 */
#include "platform/os/Joystick.h"

#include "platform/os/PlatformLog.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace platform
{
namespace
{
// SDL axis numbers of the four axes of a state record (see Joystick.h).
constexpr int kAxisX = 0;
constexpr int kAxisY = 1;
constexpr int kAxisRotationZ = 2;
constexpr int kAxisSlider = 3;

// One row pairs an SDL hat value with its angle in hundredths of a degree, clockwise from up:
// right is 9000, or 90 degrees. Both conversions search the same table, so they stay each other's
// inverse.
struct HatPosition
{
    Uint8 sdl;
    uint32_t position;
};

constexpr HatPosition kHatPositions[] = {
    {SDL_HAT_UP, 0},
    {SDL_HAT_RIGHTUP, 4500},
    {SDL_HAT_RIGHT, 9000},
    {SDL_HAT_RIGHTDOWN, 13500},
    {SDL_HAT_DOWN, 18000},
    {SDL_HAT_LEFTDOWN, 22500},
    {SDL_HAT_LEFT, 27000},
    {SDL_HAT_LEFTUP, 31500},
};

uint32_t HatPositionFromSdl(Uint8 value)
{
    for (const HatPosition& hat : kHatPositions)
    {
        if (hat.sdl == value)
            return hat.position;
    }
    return kHatCentred;
}

// Angles must match a row exactly: 4500 gives right-up, while 4400 counts as centred.
Uint8 SdlHatFromPosition(uint32_t position)
{
    for (const HatPosition& hat : kHatPositions)
    {
        if (hat.position == position)
            return hat.sdl;
    }
    return SDL_HAT_CENTERED;
}

// Indexes shift when devices come and go, but ids do not, so the result should be used at once and
// not stored. Gives -1 when the device is absent.
int DeviceIndexOf(int id)
{
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        if (SDL_JoystickGetDeviceInstanceID(index) == id)
            return index;
    }
    return -1;
}

// The handles through which the virtual joysticks are driven, by id.
std::map<int, SDL_Joystick*>& VirtualJoysticks()
{
    static std::map<int, SDL_Joystick*> joysticks;
    return joysticks;
}

SDL_Joystick* VirtualJoystick(int id)
{
    const auto it = VirtualJoysticks().find(id);
    if (it == VirtualJoysticks().end())
    {
        Log(LogLevel::Error, "Joystick: no virtual joystick with id %d\n", id);
        return nullptr;
    }
    return it->second;
}

// The devices held by Joystick objects, so that re-acquiring never takes a
// controller another Joystick already reads.
std::map<SDL_Joystick*, int>& HeldDevices()
{
    // Maps each open handle to its instance id. Handles of virtual joysticks are kept in the other
    // table, so creating one does not stop a Joystick from acquiring it.
    static std::map<SDL_Joystick*, int> held;
    return held;
}

bool IsHeld(int id)
{
    for (const auto& entry : HeldDevices())
    {
        if (entry.second == id)
            return true;
    }
    return false;
}
}

// The SDL side of a Joystick. After a disconnect the old handle stays here until Acquire replaces
// it, and guid is what a replacement must match.
struct Joystick::Device
{
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickGUID guid{};
    bool ranged = false;
    int minimum = -32768;
    int maximum = 32767;

    // A handle outlives its controller, so a non-null pointer alone does not prove that the device
    // is still connected.
    bool Attached() const { return joystick != nullptr && SDL_JoystickGetAttached(joystick) == SDL_TRUE; }

    int32_t Axis(int axis) const
    {
        // An axis the controller lacks reads as centred: 500 for a range of 0 to 1000, or 0
        // without a range.
        if (axis >= SDL_JoystickNumAxes(joystick))
            return ranged ? (minimum + maximum) / 2 : 0;
        const int raw = SDL_JoystickGetAxis(joystick, axis);
        if (!ranged)
            return raw;
        // Symmetric about the centre, so a stick at rest reads the middle of the range.
        const double centre = (minimum + maximum) * 0.5;
        const double half = (maximum - minimum) * 0.5;
        const double value = std::lround(centre + raw * half / 32767.0);
        // SDL's negative side is one step longer than its positive side. For a range of -100000 to
        // 100000, raw -32768 scales to about -100003 and is cut back to -100000.
        return static_cast<int32_t>(std::clamp(value, static_cast<double>(minimum), static_cast<double>(maximum)));
    }
};

bool StartJoysticks()
{
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
    {
        Log(LogLevel::Error, "Joystick: SDL joystick system failed to start: %s\n", SDL_GetError());
        return false;
    }
    // The engine polls once per frame; queued joystick events would only pile up.
    SDL_JoystickEventState(SDL_IGNORE);
    return true;
}

void StopJoysticks()
{
    // SDL counts the starts of a subsystem, so each successful StartJoysticks needs one matching
    // call.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

std::vector<int> EnumerateJoysticks()
{
    std::vector<int> ids;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0)
        return ids;
    // Lets SDL notice newly connected and removed devices before they are counted.
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        // A negative id is SDL's answer for an index that is no longer valid.
        if (id >= 0)
            ids.push_back(id);
    }
    // Ids grow with every connection, so sorting gives connection order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

Joystick::Joystick(std::unique_ptr<Device> device)
    : m_device(std::move(device))
{
}

Joystick::~Joystick()
{
    if (m_device->joystick != nullptr)
    {
        // The table entry goes before the handle is closed, so the table does not keep a dead
        // pointer as a key.
        HeldDevices().erase(m_device->joystick);
        SDL_JoystickClose(m_device->joystick);
    }
}

std::unique_ptr<Joystick> Joystick::Open(int id)
{
    const int index = DeviceIndexOf(id);
    if (index < 0)
    {
        Log(LogLevel::Error, "Joystick: no joystick with id %d\n", id);
        return nullptr;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr)
    {
        Log(LogLevel::Error, "Joystick: could not open joystick %d: %s\n", id, SDL_GetError());
        return nullptr;
    }
    auto device = std::make_unique<Device>();
    device->joystick = joystick;
    // Remembered now, because Acquire compares it with the devices present after this one has
    // gone.
    device->guid = SDL_JoystickGetGUID(joystick);
    HeldDevices()[joystick] = id;
    return std::unique_ptr<Joystick>(new Joystick(std::move(device)));
}

const char* Joystick::GetName() const
{
    const char* name = m_device->joystick != nullptr ? SDL_JoystickName(m_device->joystick) : nullptr;
    return name != nullptr ? name : "";
}

bool Joystick::GetCapabilities(JoystickCapabilities& capabilities) const
{
    capabilities = JoystickCapabilities();
    if (!m_device->Attached())
        return false;
    capabilities.axes = SDL_JoystickNumAxes(m_device->joystick);
    capabilities.buttons = SDL_JoystickNumButtons(m_device->joystick);
    capabilities.hats = SDL_JoystickNumHats(m_device->joystick);
    // SDL reports a failed count as a negative number, which must not pass for a capability.
    return capabilities.axes >= 0 && capabilities.buttons >= 0 && capabilities.hats >= 0;
}

bool Joystick::SetAxisRange(int minimum, int maximum)
{
    // An empty or reversed range is refused and the previous one stays; the clamp in Axis relies
    // on minimum being below maximum.
    if (minimum >= maximum)
        return false;
    m_device->ranged = true;
    m_device->minimum = minimum;
    m_device->maximum = maximum;
    return true;
}

// GetState reads what the last update left, so this has to run first in each frame to get fresh
// input.
bool Joystick::Poll()
{
    SDL_JoystickUpdate();
    return m_device->Attached();
}

bool Joystick::Acquire()
{
    if (m_device->Attached())
        return true;
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        // A reconnected controller gets a new id, so the stale entry of this object's old device
        // does not rule it out.
        if (IsHeld(id))
            continue;
        const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
        // The GUID describes the kind of device rather than the single unit, so another free
        // controller of the same model can be taken too.
        if (SDL_memcmp(&m_device->guid, &guid, sizeof(guid)) != 0)
            continue;
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        if (joystick == nullptr)
            return false;
        // The old handle is given up after the new one has opened; if opening fails, the object is
        // unchanged and Acquire can be tried again.
        HeldDevices().erase(m_device->joystick);
        SDL_JoystickClose(m_device->joystick);
        m_device->joystick = joystick;
        HeldDevices()[joystick] = id;
        return true;
    }
    return false;
}

bool Joystick::GetState(JoystickState& state) const
{
    state = JoystickState();
    if (!m_device->Attached())
        return false;
    SDL_Joystick* joystick = m_device->joystick;
    state.x = m_device->Axis(kAxisX);
    state.y = m_device->Axis(kAxisY);
    state.rotationZ = m_device->Axis(kAxisRotationZ);
    state.slider = m_device->Axis(kAxisSlider);
    // Bounded by the record's array size; further hats, like further buttons below, are ignored.
    const int hats = std::min(SDL_JoystickNumHats(joystick), kJoystickHats);
    for (int hat = 0; hat < hats; ++hat)
        state.hats[hat] = HatPositionFromSdl(SDL_JoystickGetHat(joystick, hat));
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), kJoystickButtons);
    // A pressed button is stored as 0x80, so callers should test for non-zero and not compare with
    // 1.
    for (int button = 0; button < buttons; ++button)
        state.buttons[button] = SDL_JoystickGetButton(joystick, button) != 0 ? 0x80 : 0;
    return true;
}

int AttachVirtualJoystick(int axes, int buttons, int hats)
{
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0)
    {
        Log(LogLevel::Error, "Joystick: virtual joystick needs the joystick system started\n");
        return -1;
    }
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, hats);
    if (index < 0)
    {
        Log(LogLevel::Error, "Joystick: could not attach a virtual joystick: %s\n", SDL_GetError());
        return -1;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr)
    {
        Log(LogLevel::Error, "Joystick: could not open the virtual joystick: %s\n", SDL_GetError());
        // Undoes the attach, so a device that cannot be driven is not left in SDL's list.
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    const int id = SDL_JoystickInstanceID(joystick);
    // This handle stays open until DetachVirtualJoystick, because the setters below work through
    // it.
    VirtualJoysticks()[id] = joystick;
    return id;
}

bool DetachVirtualJoystick(int id)
{
    SDL_Joystick* joystick = VirtualJoystick(id);
    if (joystick == nullptr)
        return false;
    // The id is forgotten first, so the setters reject it from here on even if SDL then refuses
    // the detach.
    VirtualJoysticks().erase(id);
    const int index = DeviceIndexOf(id);
    SDL_JoystickClose(joystick);
    return index >= 0 && SDL_JoystickDetachVirtual(index) == 0;
}

bool SetVirtualJoystickAxis(int id, int axis, int value)
{
    SDL_Joystick* joystick = VirtualJoystick(id);
    // Clamped before narrowing to 16 bits: 40000 becomes 32767 instead of wrapping to a negative
    // value. SDL applies virtual input at its next update, so a reader sees it after Poll.
    const Sint16 clamped = static_cast<Sint16>(std::clamp(value, -32768, 32767));
    return joystick != nullptr && SDL_JoystickSetVirtualAxis(joystick, axis, clamped) == 0;
}

bool SetVirtualJoystickButton(int id, int button, bool down)
{
    SDL_Joystick* joystick = VirtualJoystick(id);
    return joystick != nullptr &&
           SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool SetVirtualJoystickHat(int id, int hat, uint32_t position)
{
    SDL_Joystick* joystick = VirtualJoystick(id);
    return joystick != nullptr && SDL_JoystickSetVirtualHat(joystick, hat, SdlHatFromPosition(position)) == 0;
}
}
