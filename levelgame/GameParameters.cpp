/*
 * Hands out and resets the current options, and links the process-wide parameter record to text,
 * loading-screen and game-element code through callbacks. Static initialisers install those
 * callbacks, which read the record when called, so a later change of language or quality needs no
 * new registration. Configured volumes arrive separately, through a registered start-up step.
 */
#include "levelgame/GameParameters.h"

#include "core/StartupHooks.h"
#include "framework/LoadingScreen.h"
#include "graphics/TextManager.h"
#include "scene/GameElementSettings.h"

OptionsBlock* GameParameters::GetOptionsBlock(bool primary)
{
    OptionsBlock* block = primary ? &m_primary : &m_backup;
    // Stamped on each call, so a later change of currentProfile reaches the block only when it is
    // fetched again.
    block->currentProfile = currentProfile;
    return block;
}

// Leaves both options blocks, the volume defaults and the difficulty alone. A master volume
// configured as 60 returns to 100.
void GameParameters::ResetOptions()
{
    audioOutput = 0;
    masterMusicVolume = 100;
    masterEffectsVolume = 100;
    for (int& value : vibration)
        value = 1;
    for (int& value : layout)
        value = 0;
    optionsFlag = 1;
    autosave = true;
}

namespace
{
// The configuration's volume keys replace the defaults they name; an absent
// key keeps its default.
void TakeConfiguredVolumes(const StartupContext& context)
{
    GameParameters* parameters = GameParameters::Instance();
    const VolumeDefaults& volumes = context.volumes;
    // Tests for presence, not for a non-zero value, so a configured 0 still replaces the default.
    const auto take = [](const std::optional<int>& configured, int& value) {
        if (configured.has_value())
            value = *configured;
    };
    take(volumes.masterMusic, parameters->masterMusicVolume);
    take(volumes.masterSfx, parameters->masterEffectsVolume);
    take(volumes.music, parameters->musicVolumeDefault);
    take(volumes.sfx, parameters->effectsVolumeDefault);
    take(volumes.voice, parameters->voiceVolumeDefault);
    take(volumes.levelSfx, parameters->levelEffectsVolumeDefault);
    take(volumes.synthSfx, parameters->synthEffectsVolumeDefault);
}

int ParameterLanguage()
{
    return GameParameters::Instance()->language;
}

void MarkLanguageLoaded()
{
    GameParameters::Instance()->languageLoaded = true;
}

int ParameterQualityLevel()
{
    return GameParameters::Instance()->qualityLevel;
}

bool FillLanguageHooks()
{
    TextLanguageHooks hooks;
    hooks.getLanguageIndex = &ParameterLanguage;
    hooks.setTextsLoaded = &MarkLanguageLoaded;
    TextManager::SetLanguageHooks(hooks);
    LoadingScreen::SetLanguageSource(&ParameterLanguage);
    return true;
}

// These constants exist for their initialisers, which do the registering.
const bool kLanguageHooks = FillLanguageHooks();
const bool kQualityLevelQuery = GameElementSettings::SetQualityLevelQuery(&ParameterQualityLevel);
}

PW_REGISTER_STARTUP_STEP(VolumeDefaults, &TakeConfiguredVolumes)
