#pragma once

// An object that wants the raw input of every frame (the free camera, the
// position editor). Listeners are called in a chain by InputController::Update.
class InputListener
{
public:
    virtual ~InputListener() = default;

    // Handles this frame's input; false stops the chain for this frame.
    virtual bool OnInput(float seconds) = 0;
};
