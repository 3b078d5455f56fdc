/*
 * Keeps a list of loaded settings files and passes each query to the first one that has the key.
 * The typed getters ask Find for that file and repeat the query on it, so the key is searched for
 * again there. When Find returns null, it has already logged the miss and the getter supplies the
 * default.
 */
#include "core/SettingsManager.h"

#include "core/Debug.h"

SettingsManager::~SettingsManager() = default;

bool SettingsManager::LoadSettings(const char* path)
{
    // Built aside and added only after a successful load, so a failure leaves the list as it was.
    // Loading a path twice adds a second copy, which the first one hides.
    auto settings = std::make_unique<Settings>();
    if (!settings->Load(path))
    {
        DebugError("SettingsManager::LoadSettings: could not load settings <%s>\n", path);
        return false;
    }
    m_settings.push_back(std::move(settings));
    return true;
}

void SettingsManager::Clear()
{
    m_settings.clear();
}

bool SettingsManager::HasKey(const char* key, const char* section) const
{
    for (const auto& settings : m_settings)
    {
        if (settings->HasKey(key, section))
            return true;
    }
    return false;
}

// The result still belongs to m_settings and is invalid after Clear. Key and section must match in
// the same file.
const Settings* SettingsManager::Find(const char* key, const char* section) const
{
    for (const auto& settings : m_settings)
    {
        if (settings->HasKey(key, section))
            return settings.get();
    }
    DebugWarning("SettingsManager: Could not find setting <%s> in section <%s>\n", key,
                 section != nullptr ? section : "(null)");
    return nullptr;
}

Tokenizer SettingsManager::GetTokens(const char* key, const char* section) const
{
    const Settings* settings = Find(key, section);
    return settings != nullptr ? settings->GetTokens(key, section) : Tokenizer(std::string(), " \t");
}

std::string SettingsManager::GetString(const char* key, const char* section) const
{
    const Settings* settings = Find(key, section);
    return settings != nullptr ? settings->GetString(key, section) : std::string();
}

int SettingsManager::GetInt(const char* key, const char* section) const
{
    const Settings* settings = Find(key, section);
    return settings != nullptr ? settings->GetInt(key, section) : 0;
}

float SettingsManager::GetFloat(const char* key, const char* section) const
{
    const Settings* settings = Find(key, section);
    return settings != nullptr ? settings->GetFloat(key, section) : 0.0f;
}

bool SettingsManager::GetBool(const char* key, const char* section) const
{
    const Settings* settings = Find(key, section);
    return settings != nullptr && settings->GetBool(key, section);
}

Vector3 SettingsManager::GetVector(const char* key, const char* section) const
{
    if (const Settings* settings = Find(key, section))
        return settings->GetVector(key, section);
    // With no tokens, VectorFromTokens gives zeros and logs its own warning, so an absent vector
    // is reported twice.
    Tokenizer none(std::string(), " \t");
    return Settings::VectorFromTokens(none, key, section);
}

Color SettingsManager::GetColor(const char* key, const char* section) const
{
    if (const Settings* settings = Find(key, section))
        return settings->GetColor(key, section);
    // Also logs a second warning; with no fourth token the alpha stays as the Color constructor
    // set it.
    Tokenizer none(std::string(), " \t");
    return Settings::ColorFromTokens(none, key, section);
}
