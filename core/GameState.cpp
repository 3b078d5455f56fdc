/*
 * Supplies the default message reply and the registry, built on first use.
 */
#include "core/GameState.h"

int GameState::SystemMessage(const char*, void*, void*)
{
    return 0;
}

Factory<GameState>& GameStateRegistry()
{
    static Factory<GameState> registry;
    return registry;
}
