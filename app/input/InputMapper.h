#pragma once

#include "core/Object.h"

// The answer of a mapper for an action it does not serve.
constexpr float kActionNotServed = -999999.0f;

// Turns device state into action values. Several mappers are registered with
// the InputController at once, each serving its own set of actions.
class InputMapper : public Object
{
public:
    // Switches a named mapping on; true when this mapper knows the name.
    virtual bool StartMapping(const char* name) = 0;
    virtual bool StopMapping(const char* name) = 0;
    // The action's value for a player, kActionNotServed when not served.
    virtual float GetValue(int action, int player) = 0;
    virtual void Update(float seconds) = 0;
    virtual bool AnyActive() = 0;
    // The character typed this frame, 0 for none. Characters above 0x7F are
    // Windows-1252 bytes (0xC4 is A umlaut): compare them as unsigned char.
    virtual char GetTypedChar();
};
