/*
 * Passes switch requests and queries straight to the game loop and keeps no state of its own, so
 * its answers reflect what is pending there at that moment.
 */
#include "framework/SwitchManager.h"

#include "framework/GameLoop.h"

void SwitchManager::RequestSwitch(const char* stateName, int screen, int arg)
{
    GameLoop::Instance()->SetPendingState(stateName, screen, arg);
}

bool SwitchManager::CanSwitch() const
{
    const GameLoop* loop = GameLoop::Instance();
    return !loop->HasPendingState(GameLoop::kMainScreen) && !loop->HasPendingState(GameLoop::kSubScreen);
}

bool SwitchManager::IsScreenFree(int screen) const
{
    return !GameLoop::Instance()->HasPendingState(screen);
}
