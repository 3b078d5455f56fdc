#pragma once

#include "core/Factory.h"

// A registry of its own for the registration test: its registrar lives in a
// source file that nothing refers to, like every registrar of the game.
class FixtureWidget
{
public:
    virtual ~FixtureWidget() = default;
    virtual const char* Kind() const = 0;
};

Factory<FixtureWidget>& FixtureWidgetRegistry();
