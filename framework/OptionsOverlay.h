#pragma once

#include "framework/gui/NDSMessageServer.h"

// What the pause menu needs of its options overlay: an update, a drawing
// and the message "ReturnFromOptions" when the player leaves it. The overlay
// itself changes the career's volumes, so it lives with the screens and
// hands its creator to the pause menu at static registration
// (PauseMenu::SetHooks).
class OptionsOverlay : public NDSMessageServer
{
public:
    ~OptionsOverlay() override = default;
    virtual void Update(float seconds) = 0;
    virtual void Render() = 0;
};
