#include "pet/ProgramStartup.h"

#include "core/Debug.h"
#include "core/MainProgram.h"
#include "core/StartupHooks.h"
#include "framework/GameLoop.h"
#include "framework/text/NDSTextManager.h"
#include "pet/Config.h"

#include <string>

// The program object reads the game configuration at start-up, loads the
// language file it names and starts the career data with the breed and
// character it names.
namespace
{
void LoadGameConfig(const StartupContext&)
{
    Config::Instance()->Load();
}

void LoadTextTable(const StartupContext&)
{
    const std::string& file = Config::Instance()->languageFile;
    if (file.empty())
    {
        DebugError("The game configuration %s names no language file; the game has no texts\n", Config::kPath);
        return;
    }
    NDSTextManager::Instance()->LoadLanguage(("<PP>\\" + file).c_str());
}

void StartCareerData(const StartupContext&)
{
    const Config* config = Config::Instance();
    GameData::Instance()->SetBreedAndCharacter(config->breedIndex, config->characterIndex);
}

void LoadLanguageFile(const char* path)
{
    NDSTextManager::Instance()->LoadLanguage(path);
}

// Handheld states are created by the program object under their registry
// names, so its current state is the game's current location.
const char* CurrentStateName()
{
    const std::string& name = MainProgram::Instance()->GetCurrentName();
    return name.empty() ? nullptr : name.c_str();
}

const bool kCareerHooksSet = (GameData::SetHooks(ProgramCareerHooks()), true);
}

GameData::Hooks ProgramCareerHooks()
{
    GameData::Hooks hooks;
    hooks.loadTextTable = LoadLanguageFile;
    hooks.currentStateName = CurrentStateName;
    hooks.setSavingFlag = [](bool saving) { GameLoop::Instance()->SetSaving(saving); };
    return hooks;
}

PW_REGISTER_STARTUP_STEP(GameConfig, LoadGameConfig)
PW_REGISTER_STARTUP_STEP(TextTable, LoadTextTable)
PW_REGISTER_STARTUP_STEP(CareerData, StartCareerData)
