#include "core/StartupHooks.h"
#include "pet/Config.h"
#include "pet/GameData.h"

// The program object reads the game configuration at start-up and starts
// the career data with the breed and character it names.
namespace
{
void LoadGameConfig(const StartupContext&)
{
    Config::Instance()->Load();
}

void StartCareerData(const StartupContext&)
{
    const Config* config = Config::Instance();
    GameData::Instance()->SetBreedAndCharacter(config->breedIndex, config->characterIndex);
}
}

PW_REGISTER_STARTUP_STEP(GameConfig, LoadGameConfig)
PW_REGISTER_STARTUP_STEP(CareerData, StartCareerData)
