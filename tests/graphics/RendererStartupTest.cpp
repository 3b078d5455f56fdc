/*
 * Runs the registered start-up and shutdown steps against a real window and checks what they leave
 * in the shared RwGraphics instance. The settings step runs first, then the window step once the
 * context holds a window, and only then is the renderer initialised.
 */
#include "core/StartupHooks.h"
#include "graphics/RwGraphics.h"
#include "graphics/WorldPVS.h"
#include "platform/rw/RpWorld.h"
#include "platform/os/Window.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RendererStartup, TheApplicationsStepsHandOverTheScreenAndWindowAndStopTheRenderer)
{
    ASSERT_NE(StartupHooks::Get(StartupStep::RendererSettings), nullptr);
    ASSERT_NE(StartupHooks::Get(StartupStep::RendererWindow), nullptr);
    ASSERT_NE(StartupHooks::Get(ShutdownStep::Renderer), nullptr);
    // Drops any instance an earlier test left, so the values checked below come from these steps.
    RwGraphics::DestroyInstance();

    platform::WindowDesc desc;
    desc.width = 64;
    desc.height = 48;
    std::unique_ptr<platform::Window> window = platform::Window::Create(desc);
    ASSERT_NE(window, nullptr);

    StartupContext context;
    context.width = 64;
    context.height = 48;
    context.fullscreen = false;
    StartupHooks::Run(StartupStep::RendererSettings, context);
    context.window = window.get();
    StartupHooks::Run(StartupStep::RendererWindow, context);

    RwGraphics* graphics = RwGraphics::Instance();
    EXPECT_EQ(graphics->screenWidth, 64);
    EXPECT_EQ(graphics->screenHeight, 48);
    EXPECT_FALSE(graphics->fullscreen);
    EXPECT_EQ(graphics->GetWindow(), window.get());
    ASSERT_TRUE(graphics->Initialise());
    // Start-up attaches the world sectors' visibility masks.
    EXPECT_TRUE(WorldPVS::HasInstance());
    // A plugin that is not attached has a negative offset.
    EXPECT_GE(RpWorldSectorGetPluginOffset(WorldPVS::kPluginId), 0);

    StartupHooks::Run(ShutdownStep::Renderer);
    // The shutdown step stops the renderer but keeps the instance, so the pointer is still
    // readable until the next line.
    EXPECT_FALSE(graphics->IsStarted());
    RwGraphics::DestroyInstance();
}
