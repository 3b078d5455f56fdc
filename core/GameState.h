#pragma once

#include "core/Factory.h"
#include "core/MessageListener.h"

// A top-level game state run by the program object. Engine-level states
// derive from it directly, the handheld-layer states through NDSGameState.
class GameState : public MessageListener
{
public:
    ~GameState() override = default;

    // Loads everything the state needs; a concrete state sets loaded when done.
    virtual bool Init() = 0;
    virtual bool Exit() = 0;
    virtual bool Update(float seconds) = 0;
    virtual bool Render() = 0;
    // Developer-shell commands ("reset", "got focus", ...); ignored by default.
    virtual int SystemMessage(const char* command, void* data, void* extra);
    virtual bool IsLoaded() const { return m_loaded; }

protected:
    bool m_loaded = false;
};

// The registry of game states, filled by PW_REGISTER_CLASS(GameStateRegistry,
// GameState, Class) in the module of each state.
Factory<GameState>& GameStateRegistry();
