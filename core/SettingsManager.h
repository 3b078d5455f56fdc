#pragma once

#include "core/Settings.h"
#include "core/Singleton.h"

#include <memory>
#include <vector>

// The settings files the program keeps loaded (in practice only
// "data\pc\config.txt"). A query is answered by the first file, in load
// order, that has the key; when none has it a warning is logged and the
// answer is "", 0, 0.0, false, (0, 0, 0) or (0, 0, 0, 1).
class SettingsManager : public Singleton<SettingsManager>
{
public:
    SettingsManager() = default;
    ~SettingsManager() override;

    bool LoadSettings(const char* path);
    // Destroys every loaded file.
    void Clear();
    int GetSettingsCount() const { return static_cast<int>(m_settings.size()); }

    // Logs nothing.
    bool HasKey(const char* key, const char* section = nullptr) const;

    Tokenizer GetTokens(const char* key, const char* section = nullptr) const;
    std::string GetString(const char* key, const char* section = nullptr) const;
    int GetInt(const char* key, const char* section = nullptr) const;
    float GetFloat(const char* key, const char* section = nullptr) const;
    bool GetBool(const char* key, const char* section = nullptr) const;
    Vector3 GetVector(const char* key, const char* section = nullptr) const;
    Color GetColor(const char* key, const char* section = nullptr) const;

private:
    // The first file with the key; none (and the warning) when no file has it.
    const Settings* Find(const char* key, const char* section) const;

    std::vector<std::unique_ptr<Settings>> m_settings;
};
