#pragma once

#include "core/Singleton.h"
#include "levelgame/SaveData.h"

#include <string>

// The process-wide record of run-time parameters: volume defaults, the
// current options, the player's language and particle quality and the
// start-up flags of the level and menu front end. The fields are public
// because the menu screens bind their values by address.
class GameParameters : public Singleton<GameParameters>
{
public:
    static constexpr int kControllers = ProfileRecord::kControllers;
    static constexpr int kPlayers = ProfileRecord::kPlayers;

    enum Language
    {
        kEnglish = 0,
        kGerman = 1,
        kFrench = 2,
        kSpanish = 3,
        kItalian = 4,
    };

    GameParameters() = default;

    // The primary (true) or backup (false) options block, its current
    // profile index set to this record's first.
    OptionsBlock* GetOptionsBlock(bool primary);
    void BackupOptions() { m_backup = m_primary; }
    void RestoreOptions() { m_primary = m_backup; }
    // The current options back to their defaults.
    void ResetOptions();

    int currentProfile = 0;
    int audioOutput = 0;
    int musicVolumeDefault = 100;
    int effectsVolumeDefault = 80;
    int voiceVolumeDefault = 80;
    int levelEffectsVolumeDefault = 80;
    int synthEffectsVolumeDefault = 80;
    int masterMusicVolume = 100;
    int masterEffectsVolume = 100;
    int vibration[kControllers] = {1, 1, 1, 1};
    int layout[kPlayers] = {0, 0};
    int difficulty = 0;
    int optionsFlag = 1;
    // Particle systems whose own quality is above it neither update nor draw
    // (0 low, 1 medium, 2 high).
    int qualityLevel = 2;
    int language = kEnglish;
    bool languageLoaded = false;
    // While on, the level state takes its level from the configuration key
    // "level"; the menu front end switches it off and sets currentLevel.
    bool useConfiguredLevel = true;
    int currentLevel = 0;
    // With the batch text, lets the level state return to batch mode.
    bool batchFlag = false;
    std::string batchText;
    // The menu front end shows its start-up splash only while this is on.
    bool firstStart = true;
    bool autosave = true;
    // Counts every start of the level and menu states (the memory
    // tracker's section number).
    int levelLoadCount = 0;

private:
    OptionsBlock m_primary;
    OptionsBlock m_backup;
};
