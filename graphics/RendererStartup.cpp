#include "core/StartupHooks.h"
#include "graphics/RwGraphics.h"

// The application hands the renderer the screen settings and the render
// window at start-up and stops it when the render window goes; the renderer
// itself starts with the first game state.
namespace
{
void TakeScreenSettings(const StartupContext& context)
{
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->screenWidth = context.width;
    graphics->screenHeight = context.height;
    graphics->fullscreen = context.fullscreen;
}

void TakeWindow(const StartupContext& context)
{
    RwGraphics::Instance()->SetWindow(static_cast<platform::Window*>(context.window), -1);
}

void StopRenderer()
{
    RwGraphics::Instance()->Exit();
}
}

PW_REGISTER_STARTUP_STEP(RendererSettings, TakeScreenSettings)
PW_REGISTER_STARTUP_STEP(RendererWindow, TakeWindow)
PW_REGISTER_SHUTDOWN_STEP(Renderer, StopRenderer)
