/*
 * Keeps one function pointer per start-up or shutdown step in two tables indexed by the enum
 * values. Register fills a slot, Get reads it, and Run calls what it finds or returns false for an
 * empty slot. Nothing here enforces an order of steps: that is up to whoever calls Run.
 */
#include "core/StartupHooks.h"

#include <array>

namespace
{
constexpr size_t kStartupCount = static_cast<size_t>(StartupStep::Count);
constexpr size_t kShutdownCount = static_cast<size_t>(ShutdownStep::Count);

// Built on first use, so registrars in modules initialised earlier find them.
std::array<StartupFunction, kStartupCount>& StartupTable()
{
    // The braces set every slot to null, which is how Get and Run recognise a step nobody filled.
    static std::array<StartupFunction, kStartupCount> table{};
    return table;
}

std::array<ShutdownFunction, kShutdownCount>& ShutdownTable()
{
    static std::array<ShutdownFunction, kShutdownCount> table{};
    return table;
}

// Must follow the order of StartupStep, as Name indexes it by value: KeyboardInput is 6 and so is
// its text. A missing entry still compiles and leaves a null pointer at the end.
constexpr std::array<const char*, kStartupCount> kStartupNames = {
    "RendererSettings", "RendererWindow", "TextDisplay",     "Hud",
    "CastManager",      "DebugDisplay",   "KeyboardInput",   "MouseInput",
    "DXInput",          "InputController", "VolumeDefaults", "GameConfig",
    "TextTable",        "SoundEngine",    "CareerData",
};

constexpr std::array<const char*, kShutdownCount> kShutdownNames = {"SoundEngine", "Renderer"};
}

namespace StartupHooks
{
bool Register(StartupStep step, StartupFunction function)
{
    const size_t index = static_cast<size_t>(step);
    // The index is unsigned, so this one test rejects Count itself and negative values, which wrap
    // to huge ones.
    if (index >= kStartupCount)
        return false;
    // Storing null empties the step again.
    StartupTable()[index] = function;
    return true;
}

bool Register(ShutdownStep step, ShutdownFunction function)
{
    const size_t index = static_cast<size_t>(step);
    if (index >= kShutdownCount)
        return false;
    ShutdownTable()[index] = function;
    return true;
}

StartupFunction Get(StartupStep step)
{
    const size_t index = static_cast<size_t>(step);
    return index < kStartupCount ? StartupTable()[index] : nullptr;
}

ShutdownFunction Get(ShutdownStep step)
{
    const size_t index = static_cast<size_t>(step);
    return index < kShutdownCount ? ShutdownTable()[index] : nullptr;
}

bool Run(StartupStep step, const StartupContext& context)
{
    const StartupFunction function = Get(step);
    if (function == nullptr)
        return false;
    function(context);
    return true;
}

bool Run(ShutdownStep step)
{
    const ShutdownFunction function = Get(step);
    if (function == nullptr)
        return false;
    function();
    return true;
}

const char* Name(StartupStep step)
{
    const size_t index = static_cast<size_t>(step);
    return index < kStartupCount ? kStartupNames[index] : "";
}

const char* Name(ShutdownStep step)
{
    const size_t index = static_cast<size_t>(step);
    return index < kShutdownCount ? kShutdownNames[index] : "";
}
}
