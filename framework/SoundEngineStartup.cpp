#include "core/StartupHooks.h"
#include "framework/NDSSoundEngine.h"
#include "framework/StreamingSample.h"

// The program object starts the sound engine at start-up, with both volumes
// full, and shuts it down when it exits.
namespace
{
void StartSoundEngine(const StartupContext&)
{
    NDSSoundEngine* engine = NDSSoundEngine::Instance();
    engine->Init();
    engine->SetMusicVolume(127);
    engine->SetSfxVolume(127);
}

void StopSoundEngine()
{
    NDSSoundEngine::Instance()->Shutdown();
}
}

PW_REGISTER_STARTUP_STEP(SoundEngine, StartSoundEngine)
PW_REGISTER_SHUTDOWN_STEP(SoundEngine, StopSoundEngine)
