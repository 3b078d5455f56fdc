#pragma once

#include "core/Singleton.h"

#include <string>

// The start-up choices of "<PP>\Config.xml": the language file to load and
// the breed and avatar character the career data starts with.
class Config : public Singleton<Config>
{
public:
    static constexpr const char* kPath = "<PP>\\Config.xml";

    Config() = default;
    ~Config() override = default;

    // Reads the file; a missing or unreadable file leaves the defaults.
    void Load();

    int breedIndex = 0;
    int characterIndex = 0;
    // Relative to "<PP>\"; empty when none is named.
    std::string languageFile;
};
