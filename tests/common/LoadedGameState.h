#pragma once

#include "core/GameState.h"

// A game state for tests of the program shell: loaded as soon as it is
// initialised, doing nothing each frame and answering no message. A test
// derives from it and overrides what it watches.
class LoadedGameState : public GameState
{
public:
    void* HandleMessage(int, void*) override { return nullptr; }
    bool Init() override
    {
        m_loaded = true;
        return true;
    }
    bool Exit() override { return true; }
    bool Update(float) override { return true; }
    bool Render() override { return true; }
};
