#pragma once

#include "core/CheckedFormat.h"
#include "core/Singleton.h"
#include "framework/NDSIntRect.h"

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class XmlNode;

// The texts the game shows, by key, from a language file
// ("<PP>\Texts\English.csv"): a fixed hash table of 512 slots filled at
// start-up and refilled when the player changes the language. A key the
// table does not hold comes back as "<key>", so a missing text shows on
// screen. Texts carry the text display's markup; layout is the display's.
class NDSTextManager : public Singleton<NDSTextManager>
{
public:
    static constexpr int kSlotCount = 512;
    static constexpr int kMaxLineLength = 1023;
    static constexpr int kMaxKeyLength = 127;
    static constexpr int kMaxTextLength = 895;
    // FormatText's result is cut to this many characters.
    static constexpr int kMaxFormattedLength = 1023;
    // Far more than 512 lines of 1023 characters: a larger file is no
    // language file.
    static constexpr int kMaxFileSize = 4 * 1024 * 1024;

    struct Entry
    {
        std::string key;
        std::string text;
    };

    NDSTextManager();
    ~NDSTextManager() override;

    // Adds the file's entries to what the table holds; false (nothing
    // added) when the file cannot be read or is not a complete language file.
    bool ReadLanguageFile(const char* path);
    // Empties the table, then reads the file.
    bool LoadLanguage(const char* path);

    bool HasText(const char* key) const;
    // The key's text, or "<key>".
    void GetText(std::string& out, const char* key) const;
    std::string GetText(const char* key) const;

    // The key's text used as a printf format with the arguments, cut to
    // kMaxFormattedLength; "<key>" when the table does not hold the key. A
    // text whose conversions do not fit the arguments is shown as it stands
    // (and logged once per key), never formatted.
    template <typename... Args>
    void FormatText(std::string& out, const char* key, const Args&... args) const
    {
        const std::array<FormatArg, sizeof...(Args)> list = {FormatArg(args)...};
        FormatTextArgs(out, key, list);
    }
    template <typename... Args>
    std::string FormatText(const char* key, const Args&... args) const
    {
        std::string out;
        FormatText(out, key, args...);
        return out;
    }
    void FormatTextArgs(std::string& out, const char* key, std::span<const FormatArg> args) const;

    // One pair; false when the table has no free slot left.
    bool AddText(const char* key, const char* text);
    // One pair per child element of list, from its "id" and "value".
    void AddTexts(const XmlNode& list);

    int GetEntryCount() const { return m_entryCount; }

    // The handheld's own text layout has no counterpart here: each of these
    // logs that and does nothing.
    bool HasFont(const char* fontName) const;
    void RemoveFile(const char* path);
    void ParseText(const char* text);
    void PushStyle(const char* style);
    void PopStyle();
    void DoLayout();
    NDSIntRect GetTextArea() const;

    // Splits a language file into its entries (see the .cpp for the format).
    // False, with entries empty, when the file is not complete; source names
    // it in the log.
    static bool ParseLanguageFile(std::string_view data, const char* source, std::vector<Entry>& entries);

    // The bucket of a key: the sum of its characters as signed bytes, AND 511.
    static int Bucket(const char* key);

private:
    struct Slot
    {
        std::string text;
        std::string key;
        int16_t home = kFreeSlot;  // the bucket of the key stored here
        uint16_t chainCount = 0;   // how many stored keys have this slot as bucket
    };
    static constexpr int16_t kFreeSlot = -1;
    static constexpr int kSlotMask = kSlotCount - 1;

    void Clear();
    bool Insert(const std::string& key, const std::string& text);
    // The slot holding key, or -1.
    int Lookup(const char* key) const;

    std::array<Slot, kSlotCount> m_slots;
    int m_entryCount = 0;
    // Keys whose text did not fit its arguments, logged once each.
    mutable std::set<std::string> m_reportedKeys;
};
