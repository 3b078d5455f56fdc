#pragma once

#include "core/Singleton.h"

// Where states ask for a switch to another state by name. The game loop
// carries the request out with its fade (GameLoop::SetPendingState).
class SwitchManager : public Singleton<SwitchManager>
{
public:
    // screen 2 (the main screen) for every state; arg reaches the new state
    // through GameLoop::GetStateArg. A pending request is overwritten.
    void RequestSwitch(const char* stateName, int screen, int arg);
    // No switch pending on either screen; callers ask before requesting.
    bool CanSwitch() const;
    bool IsScreenFree(int screen) const;
    // A request, once made, runs its course; states still call these where
    // they withdraw one and once per update.
    void CancelSwitch() {}
    void Update(float) {}
};
