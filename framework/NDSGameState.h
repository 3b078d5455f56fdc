#pragma once

#include "core/GameState.h"

// A handheld-style game state: it implements only its own five slots, and
// Init, Exit, Update and Render wrap them in the game loop's services (the
// renderer's camera, font, world, cursor, pause menu, fade and pending
// switches). It takes no engine messages and ignores the developer shell's
// commands.
class NDSGameState : public GameState
{
public:
    void* HandleMessage(int messageId, void* parameter) override;
    ~NDSGameState() override = default;
    // GameLoop::Init, then InitState; the state counts as loaded.
    bool Init() override;
    // ExitState, then GameLoop::Shutdown.
    bool Exit() override;
    // The state's own update is held back while the main screen is paused
    // or a switch is pending on either screen; the cursor, the pause menu
    // and the fade run every frame.
    bool Update(float seconds) override;
    // False when the frame could not begin or the camera's update failed.
    bool Render() override;

    virtual void InitState() = 0;
    virtual void ExitState() = 0;
    virtual void UpdateState(float seconds) = 0;
    virtual void RenderState() = 0;
    // The name the state is registered under, such as "FeedingState".
    virtual const char* GetName() const = 0;

    // Byte for byte.
    bool IsNamed(const char* name) const;
};
