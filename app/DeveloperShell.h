#pragma once

#include <memory>

namespace platform
{
class Window;
struct Event;
}

// The developer frame around the windowed render window: its menus, the
// control panel and the other developer windows. The developer tools provide
// it at static registration; without them, in full-screen mode and in runs
// where no person can use it (headless), there is none and the game runs at
// speed 1.
class DeveloperShell
{
public:
    virtual ~DeveloperShell() = default;

    // The control panel's answers, asked once per idle frame.
    virtual float GetSpeed() = 0;
    virtual bool IsPaused() = 0;
    // True when the event is meant for the developer windows (the mouse or
    // keyboard is over them): the game does not see it.
    virtual bool TakesEvent(const platform::Event& event) = 0;
};

// Asked in windowed mode once the render window exists; may give none (no
// person to use it in a headless run).
using DeveloperShellCreator = std::unique_ptr<DeveloperShell> (*)(platform::Window& window);

namespace DeveloperShellHook
{
// Returns true so it can initialise a static.
bool Register(DeveloperShellCreator creator);
DeveloperShellCreator Get();
}
