/*
 * Runs the life cycle of the renderer kit as a small state machine held in one shared global,
 * g_engine. Init, Open and Start, and their opposites Stop, Close and Term, check the current
 * stage first and return false when called out of order. Open adopts the window and lists its
 * video modes, Start applies the chosen mode and hands a GL backend to the kit, and Stop takes
 * that backend away again. The queries and mode switches work on the same state.
 */
#include "platform/rwgl/RwEngine.h"

#include "platform/os/PlatformLog.h"
#include "platform/os/Window.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rwgl/RwGlBackend.h"

#include <SDL.h>

#include <vector>

namespace
{
using platform::Log;
using platform::LogLevel;

// The order of the values matters: the mode queries compare against Stage::Open, so Started has to
// stay above Open.
enum class Stage
{
    Off,
    Initialised,
    Open,
    Started,
};

// modes and displayModes run in parallel and share one index. backend is a borrowed pointer: the
// ownership goes to RwSetBackend, and the pointer is set only between Start and Stop.
struct Engine
{
    Stage stage = Stage::Off;
    RwUInt32 arenaSize = 0;
    platform::Window* window = nullptr;
    std::vector<RwVideoMode> modes;
    std::vector<SDL_DisplayMode> displayModes; // behind modes 1..n
    RwInt32 currentMode = 0;
    RwUInt32 refreshRate = 0;
    RwGlBackend* backend = nullptr;
    RwMetrics metrics{};
};

Engine g_engine;

// The depth comes out through the reference. 16 and 24 bits are kept; any other depth, 15 for
// example, is reported as 32 with format 8888.
RwInt32 FormatOf(Uint32 pixelFormat, RwInt32& depth)
{
    depth = static_cast<RwInt32>(SDL_BITSPERPIXEL(pixelFormat));
    if (depth == 16)
        return rwRASTERFORMAT565;
    if (depth == 24)
        return rwRASTERFORMAT888;
    depth = 32;
    return rwRASTERFORMAT8888;
}

void ListModes()
{
    g_engine.modes.clear();
    g_engine.displayModes.clear();
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(g_engine.window->NativeHandle());
    int display = SDL_GetWindowDisplayIndex(sdlWindow);
    if (display < 0)
        display = 0;
    SDL_DisplayMode desktop{};
    RwVideoMode windowed{};
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0)
    {
        windowed.width = desktop.w;
        windowed.height = desktop.h;
        windowed.refRate = desktop.refresh_rate;
        windowed.format = FormatOf(desktop.format, windowed.depth);
    }
    else
    {
        g_engine.window->GetClientSize(windowed.width, windowed.height);
        windowed.depth = 32;
        windowed.format = rwRASTERFORMAT8888;
    }
    g_engine.modes.push_back(windowed);
    // Pushed even when the desktop query failed and the entry is all zero, because both lists must
    // keep equal indices. ApplyMode returns before it would read entry 0.
    g_engine.displayModes.push_back(desktop);
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode{};
        // A mode that cannot be read is left out of both lists, so an index still means the same
        // mode in each. If SDL returned a negative count, the loop does not run and only mode 0 is
        // offered.
        if (SDL_GetDisplayMode(display, i, &mode) != 0)
            continue;
        RwVideoMode info{};
        info.width = mode.w;
        info.height = mode.h;
        info.refRate = mode.refresh_rate;
        info.format = FormatOf(mode.format, info.depth);
        info.flags = rwVIDEOMODEEXCLUSIVE;
        g_engine.modes.push_back(info);
        g_engine.displayModes.push_back(mode);
    }
}

bool ApplyMode(RwInt32 index)
{
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(g_engine.window->NativeHandle());
    if (index == 0)
        return SDL_SetWindowFullscreen(sdlWindow, 0) == 0;
    SDL_DisplayMode mode = g_engine.displayModes[static_cast<size_t>(index)];
    // The override goes into a local copy, so the listed mode keeps the rate the display reported.
    // With a setting of 0 a 60 Hz mode stays at 60; a setting of 75 asks for 75.
    if (g_engine.refreshRate != 0)
        mode.refresh_rate = static_cast<int>(g_engine.refreshRate);
    if (SDL_SetWindowDisplayMode(sdlWindow, &mode) != 0 || SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) != 0)
    {
        Log(LogLevel::Error, "RwEngine: the video mode %d could not be set: %s\n", index, SDL_GetError());
        return false;
    }
    return true;
}
}

RwBool RwEngineInit(RwUInt32 resourceArenaSize)
{
    if (g_engine.stage != Stage::Off)
        return false;
    g_engine = Engine{};
    g_engine.arenaSize = resourceArenaSize;
    g_engine.stage = Stage::Initialised;
    return true;
}

RwBool RwEngineOpen(const RwEngineOpenParams* params)
{
    if (g_engine.stage != Stage::Initialised || params == nullptr || params->displayID == nullptr)
        return false;
    g_engine.window = static_cast<platform::Window*>(params->displayID);
    if (g_engine.window->GLContext() == nullptr || !g_engine.window->MakeCurrent())
    {
        Log(LogLevel::Error, "RwEngineOpen: the window has no usable OpenGL context\n");
        g_engine.window = nullptr;
        return false;
    }
    ListModes();
    g_engine.currentMode = 0;
    g_engine.stage = Stage::Open;
    return true;
}

RwBool RwEngineStart()
{
    if (g_engine.stage != Stage::Open)
        return false;
    // Mode 0 takes the window as it stands. If the backend fails afterwards, the stage stays Open,
    // and Close still leaves full screen because currentMode is not 0.
    if (g_engine.currentMode != 0 && !ApplyMode(g_engine.currentMode))
        return false;
    auto backend = std::make_unique<RwGlBackend>(g_engine.window);
    if (!backend->IsReady())
    {
        Log(LogLevel::Error, "RwEngineStart: the OpenGL renderer could not start\n");
        return false;
    }
    // Taken before the move, which leaves the unique_ptr empty.
    g_engine.backend = backend.get();
    RwSetBackend(std::move(backend));
    RwRenderStatesReset();
    g_engine.stage = Stage::Started;
    return true;
}

RwBool RwEngineStop()
{
    if (g_engine.stage != Stage::Started)
        return false;
    // The backend's GL objects are deleted through the current context, so it must be this
    // window's.
    g_engine.window->MakeCurrent();
    // Rasters still alive lose their GL storage here and keep their CPU copy.
    RwSetBackend(nullptr);
    g_engine.backend = nullptr;
    g_engine.stage = Stage::Open;
    return true;
}

RwBool RwEngineClose()
{
    if (g_engine.stage != Stage::Open)
        return false;
    if (g_engine.currentMode != 0)
        SDL_SetWindowFullscreen(static_cast<SDL_Window*>(g_engine.window->NativeHandle()), 0);
    g_engine.window = nullptr;
    g_engine.modes.clear();
    g_engine.displayModes.clear();
    g_engine.stage = Stage::Initialised;
    return true;
}

RwBool RwEngineTerm()
{
    if (g_engine.stage != Stage::Initialised)
        return false;
    g_engine = Engine{};
    return true;
}

RwInt32 RwEngineGetNumVideoModes()
{
    return g_engine.stage >= Stage::Open ? static_cast<RwInt32>(g_engine.modes.size()) : -1;
}

RwVideoMode* RwEngineGetVideoModeInfo(RwVideoMode* modeInfo, RwInt32 modeIndex)
{
    if (modeInfo == nullptr || g_engine.stage < Stage::Open || modeIndex < 0 ||
        modeIndex >= static_cast<RwInt32>(g_engine.modes.size()))
        return nullptr;
    *modeInfo = g_engine.modes[static_cast<size_t>(modeIndex)];
    return modeInfo;
}

RwBool RwEngineSetVideoMode(RwInt32 modeIndex)
{
    if (g_engine.stage != Stage::Open || modeIndex < 0 || modeIndex >= static_cast<RwInt32>(g_engine.modes.size()))
        return false;
    g_engine.currentMode = modeIndex;
    return true;
}

RwInt32 RwEngineGetVersion()
{
    return static_cast<RwInt32>(kRwLibraryVersion);
}

// Copies the live counters into one shared struct and returns its address, so the next call
// overwrites the values a caller still points to.
RwMetrics* RwEngineGetMetrics()
{
    if (g_engine.backend == nullptr)
        return nullptr;
    const RwGlFrameCounters& counters = g_engine.backend->FrameCounters();
    g_engine.metrics.numTriangles = counters.triangles;
    g_engine.metrics.numProcTriangles = counters.processedTriangles;
    g_engine.metrics.numVertices = counters.vertices;
    g_engine.metrics.numTextureUploads = counters.textureUploads;
    g_engine.metrics.sizeTextureUploads = counters.textureUploadBytes;
    g_engine.metrics.numResourceAllocs = counters.resourceAllocations;
    g_engine.metrics.devSpecificMetrics = nullptr;
    return &g_engine.metrics;
}

RwUInt32 RwResourcesGetArenaSize()
{
    return g_engine.arenaSize;
}

// Read the next time an exclusive mode is applied; a mode already showing does not change. Init
// and Term reset it to 0, so it has to be set after Init.
void RwD3D9EngineSetRefreshRate(RwUInt32 refreshRate)
{
    g_engine.refreshRate = refreshRate;
}

RwBool RwD3D9EngineSetMultiThreadSafe(RwBool)
{
    // The GL context is only ever used from the main thread.
    return true;
}

RwBool RwD3D9ChangeVideoMode(RwInt32 modeIndex)
{
    if (g_engine.stage != Stage::Started || modeIndex < 0 || modeIndex >= static_cast<RwInt32>(g_engine.modes.size()))
        return false;
    if (!ApplyMode(modeIndex))
        return false;
    // Recorded only once the switch has worked, as Close uses it to decide whether to leave full
    // screen.
    g_engine.currentMode = modeIndex;
    return true;
}
