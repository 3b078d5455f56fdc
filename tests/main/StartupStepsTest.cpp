#include "app/input/Input.h"
#include "core/StartupHooks.h"

#include <gtest/gtest.h>

// The start-up steps that the folders above the program object fill; a step
// missing here means its registrar did not reach the program.
TEST(StartupStepsTest, FilledStepsReachTheProgram)
{
    const StartupStep filled[] = {
        StartupStep::RendererSettings,
        StartupStep::RendererWindow,
        StartupStep::TextDisplay,
        StartupStep::Hud,
        StartupStep::CastManager,
        StartupStep::DebugDisplay,
        StartupStep::KeyboardInput,
        StartupStep::MouseInput,
        StartupStep::DXInput,
        StartupStep::InputController,
        StartupStep::GameConfig,
        StartupStep::TextTable,
        StartupStep::SoundEngine,
        StartupStep::CareerData,
    };
    for (const StartupStep step : filled)
        EXPECT_NE(StartupHooks::Get(step), nullptr) << StartupHooks::Name(step);
    EXPECT_NE(StartupHooks::Get(ShutdownStep::SoundEngine), nullptr);
    EXPECT_NE(StartupHooks::Get(ShutdownStep::Renderer), nullptr);
}

// The handheld layer hands its input mapper to the Input singleton at static
// registration; without it the program would log "no handheld input mapper".
TEST(StartupStepsTest, TheHandheldInputMapperReachesTheProgram)
{
    EXPECT_NE(Input::Instance()->GetHandheldMapper(), nullptr);
}
