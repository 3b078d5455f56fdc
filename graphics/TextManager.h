#pragma once

#include "core/Singleton.h"

#include <map>
#include <string>
#include <vector>

// What the text manager needs of the game parameters, which the level game
// keeps: the chosen language and the flag that says the texts are in. The
// level game fills these at static registration; until it does, the language
// is English and no flag is set.
struct TextLanguageHooks
{
    // 1 german, 2 french, 3 spanish, 4 italian, any other value english.
    int (*getLanguageIndex)() = nullptr;
    // Called once the common table of a language has been read.
    void (*setTextsLoaded)() = nullptr;
};

// The texts of the engine's level and menu states, read from semicolon-
// separated language tables. A text has an integer id and one or more lines;
// a later file replaces whole ids of the earlier ones.
class TextManager : public Singleton<TextManager>
{
public:
    static constexpr int kLineLimit = 9999;
    static constexpr int kFieldLimit = 9999;

    TextManager() = default;
    ~TextManager() override = default;

    static void SetLanguageHooks(const TextLanguageHooks& hooks);
    static const char* GetLanguageName(int languageIndex);

    // Reads "<CP>\text_<language>.csv", then "<PP>\text_pc_<language>.csv"
    // and "<PP>\text_extra_<language>.csv" (either may be missing). False,
    // with the texts unchanged, when the common table cannot be read.
    bool LoadLanguage();
    // Reads one table and merges it in; false when it is missing or empty.
    bool LoadFile(const std::string& path);
    // Parses a table already in memory and merges it in; path names it in
    // the log.
    void LoadBuffer(const std::vector<unsigned char>& bytes, const std::string& path);

    // Line `line` of text `id`; a missing one logs an error and gives
    // "**TEXT*NOT*FOUND***(#id)". A negative line counts as 0.
    std::string GetText(int id, int line = 0) const;
    bool HasText(int id, int line = 0) const;

    // How many lines text `id` has.
    int GetLineCount(int id) const { return static_cast<int>(m_texts.count(id)); }
    void Clear() { m_texts.clear(); }

private:
    // The entry of that line, or end() when there is none.
    std::multimap<int, std::string>::const_iterator Find(int id, int line) const;

    std::multimap<int, std::string> m_texts;
};
