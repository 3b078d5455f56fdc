#pragma once

#include "states/PictureSequenceState.h"

// The five credit pictures, four seconds each, before the program ends.
class CreditsState : public PictureSequenceState
{
public:
    static constexpr int kPictureCount = 5;
    static constexpr float kHoldSeconds = 4.0f;

    CreditsState();
    const char* GetName() const override { return "CreditsState"; }
};
