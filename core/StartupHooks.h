#pragma once

#include <optional>

// Start-up and shutdown steps that the application and the program object
// run but that belong to folders above them (renderer, HUD, sound engine,
// career data, ...). The owning folder fills its step at static registration
// with PW_REGISTER_STARTUP_STEP / PW_REGISTER_SHUTDOWN_STEP; a step nobody
// filled is skipped.

// In the order the steps run.
enum class StartupStep
{
    // The application, before the program object exists.
    RendererSettings,  // the renderer takes the window size and full-screen flag
    RendererWindow,    // the renderer takes the render window
    // MainProgram::Init: managers made sure of before the configuration.
    TextDisplay,
    Hud,
    CastManager,
    DebugDisplay,
    KeyboardInput,
    MouseInput,
    DXInput,
    InputController,
    // MainProgram::Init after reading the configuration.
    VolumeDefaults,    // the run-time parameters take the configured volumes
    GameConfig,        // reads "<PP>\Config.xml"
    TextTable,         // the handheld text table named by the game configuration
    SoundEngine,       // starts with the window handle, both volumes 127
    CareerData,        // breed and character from the game configuration
    Count
};

enum class ShutdownStep
{
    SoundEngine,  // MainProgram::Exit
    Renderer,     // RenderWindow::Destroy
    Count
};

// The volume keys of the configuration; a key that is absent stays empty.
struct VolumeDefaults
{
    std::optional<int> masterMusic;
    std::optional<int> masterSfx;
    std::optional<int> music;
    std::optional<int> sfx;
    std::optional<int> voice;
    std::optional<int> levelSfx;
    std::optional<int> synthSfx;
};

struct StartupContext
{
    void* window = nullptr;  // the render window's handle: its platform::Window
    int width = 0;           // RendererSettings
    int height = 0;
    bool fullscreen = false;
    VolumeDefaults volumes;  // VolumeDefaults
};

using StartupFunction = void (*)(const StartupContext& context);
using ShutdownFunction = void (*)();

namespace StartupHooks
{
// Fills a step; a second registration replaces the first. Returns true so it
// can initialise a static.
bool Register(StartupStep step, StartupFunction function);
bool Register(ShutdownStep step, ShutdownFunction function);

StartupFunction Get(StartupStep step);
ShutdownFunction Get(ShutdownStep step);

// Runs the step when it is filled; false when nothing was registered.
bool Run(StartupStep step, const StartupContext& context);
bool Run(ShutdownStep step);

const char* Name(StartupStep step);
const char* Name(ShutdownStep step);
}

#define PW_STARTUP_CONCAT2(a, b) a##b
#define PW_STARTUP_CONCAT(a, b) PW_STARTUP_CONCAT2(a, b)

#define PW_REGISTER_STARTUP_STEP(step, function)                                                  \
    namespace                                                                                     \
    {                                                                                             \
    const bool PW_STARTUP_CONCAT(kStartupStep, __LINE__) = StartupHooks::Register(StartupStep::step, function); \
    }

#define PW_REGISTER_SHUTDOWN_STEP(step, function)                                                   \
    namespace                                                                                       \
    {                                                                                               \
    const bool PW_STARTUP_CONCAT(kShutdownStep, __LINE__) = StartupHooks::Register(ShutdownStep::step, function); \
    }
