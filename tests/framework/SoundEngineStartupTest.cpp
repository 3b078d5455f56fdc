/*
 * Checks that the hooks registered for program start and exit bring the sound engine up at full
 * volume and shut it down again.
 */
#include "core/StartupHooks.h"
#include "framework/StreamingSample.h"

#include "SoundTestSupport.h"

using SoundEngineStartupTest = SoundTest;

TEST_F(SoundEngineStartupTest, ProgramStartStartsTheEngineAtFullVolumeAndExitStopsIt)
{
    ASSERT_NE(StartupHooks::Get(StartupStep::SoundEngine), nullptr);
    ASSERT_NE(StartupHooks::Get(ShutdownStep::SoundEngine), nullptr);
    WriteSoundsXml("<Sounds>\n</Sounds>\n");
    NDSSoundEngine* engine = NDSSoundEngine::Instance();
    // Both volumes start away from 127, so the startup step itself has to raise them.
    engine->SetMusicVolume(10);
    engine->SetSfxVolume(20);

    StartupHooks::Run(StartupStep::SoundEngine, StartupContext());
    EXPECT_TRUE(engine->IsInitialised());
    EXPECT_EQ(engine->GetMusicVolume(), 127);
    EXPECT_EQ(engine->GetSfxVolume(), 127);

    StartupHooks::Run(ShutdownStep::SoundEngine);
    EXPECT_FALSE(engine->IsInitialised());
}
