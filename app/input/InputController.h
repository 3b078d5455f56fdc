#pragma once

#include "core/Singleton.h"

#include <cstddef>
#include <vector>

class InputListener;
class InputMapper;

// The one place game code asks for input: the value of an action for a
// player. The earliest-registered mapper that serves an action answers it.
// Mappers and listeners are not owned.
class InputController : public Singleton<InputController>
{
public:
    InputController();

    bool Init();
    bool Exit();

    // At the front of the chain: called last.
    void RegisterInputListener(InputListener* listener);
    // At the end of the chain: called first, and can stop the others.
    void PushInputListener(InputListener* listener);
    void UnregisterInputListener(InputListener* listener);

    void RegisterInputMapper(InputMapper* mapper);
    void UnregisterInputMapper(InputMapper* mapper);

    // Once per frame, after the devices.
    void Update(float seconds);

    // 0.0 when no registered mapper serves the action.
    float GetValue(int action, int player);
    bool StartMapping(const char* name);
    bool StopMapping(const char* name);
    // A Windows-1252 byte: compare as unsigned char.
    char GetTypedChar();
    bool AnyMapperActive();

private:
    std::vector<InputListener*> m_listeners;
    // The listener walk of Update: running, and one past the next to call.
    bool m_walking = false;
    std::size_t m_walkNext = 0;
    std::vector<InputMapper*> m_mappers;
};
