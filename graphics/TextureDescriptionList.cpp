/*
 * Parses a text table of texture names with a road flag and answers lookups on it. Read empties
 * the list and feeds each line to AddLine, which puts every accepted entry at the front. Find
 * walks from the front, so the later of two lines for one name wins, and IsRoad rests on Find.
 */
#include "graphics/TextureDescriptionList.h"

#include "core/File.h"
#include "core/FileSystem.h"
#include "core/String.h"


namespace
{
constexpr size_t kMinLineLength = 4;
}

bool TextureDescriptionList::Read(const char* path)
{
    Clear();
    File* file = FileSystem::Instance()->OpenRead(path != nullptr ? path : "");
    if (file == nullptr)
        return false;
    char line[kMaxLineLength + 1];
    while (!file->eof())
    {
        file->readLine(line, sizeof(line));
        AddLine(line);
    }
    FileSystem::Instance()->Close(file);
    return true;
}

void TextureDescriptionList::AddLine(const char* text)
{
    std::string line = text != nullptr ? text : "";
    // A line is long enough counted as read, with its line end: "a,1" on a
    // line of its own names a road.
    const size_t readLength = line.size();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // AddLine("a,1\n") counts 4 characters and is kept, while AddLine("a,1") counts 3 and is
    // dropped.
    if (readLength < kMinLineLength || line.empty() || line[0] == '#')
        return;
    Entry entry;
    const size_t comma = line.find(',');
    entry.name = line.substr(0, comma);
    if (entry.name.size() > kMaxNameLength)
        entry.name.resize(kMaxNameLength);
    // The one character after the first comma decides: "a,1" and "a,12" are road, "a, 1" is not.
    entry.road = comma != std::string::npos && comma + 1 < line.size() && line[comma + 1] == '1';
    m_entries.insert(m_entries.begin(), std::move(entry));
}

const TextureDescriptionList::Entry* TextureDescriptionList::Find(const char* textureName) const
{
    const std::string name = textureName != nullptr ? textureName : "";
    for (const Entry& entry : m_entries)
        if (String::EqualsNoCase(entry.name, name))
            return &entry;
    return nullptr;
}

bool TextureDescriptionList::IsRoad(const char* textureName) const
{
    const Entry* entry = Find(textureName);
    return entry != nullptr && entry->road;
}
