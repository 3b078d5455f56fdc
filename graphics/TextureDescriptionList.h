#pragma once

#include <string>
#include <vector>

// The per-level list of textures that are drawn as road, one line a texture:
// "name" or "name,1" (road). Lines starting with "#" and lines of three
// characters or fewer are skipped. A texture listed twice takes the later line.
class TextureDescriptionList
{
public:
    static constexpr const char* kDefaultPath = "<LP>\\Textures\\TextureDescription.txt";
    // Longer names are cut to fit a record.
    static constexpr size_t kMaxNameLength = 127;
    static constexpr int kMaxLineLength = 255;

    struct Entry
    {
        std::string name;
        bool road = false;
    };

    // Replaces the list with the file's lines; a missing file leaves it empty.
    bool Read(const char* path = kDefaultPath);
    // Adds one line as the file would (newest first).
    void AddLine(const char* text);
    void Clear() { m_entries.clear(); }

    // Null when the name (letter case ignored) is not listed.
    const Entry* Find(const char* textureName) const;
    bool IsRoad(const char* textureName) const;
    // Newest first.
    const std::vector<Entry>& GetEntries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};
