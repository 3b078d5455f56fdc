#pragma once

#include "states/PictureSequenceState.h"

// The end picture of the demonstration in the career's language, a minute at
// most, before the program ends.
class DemoEndState : public PictureSequenceState
{
public:
    static constexpr float kHoldSeconds = 60.0f;

    DemoEndState();
    const char* GetName() const override { return "DemoEndState"; }
};
