/*
 * Collects words from the parsed lines, then tries each collected key against each collected
 * section. A line's first word becomes a key and its second a possible section name, so the
 * lookups follow the input's own words. Caps on both lists bound the work: at most 65 keys times 8
 * sections, with seven lookups for each pair.
 */
#include "core/File.h"
#include "core/Settings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads arbitrary bytes as a settings text and asks for every key it holds,
// in and out of every section it names, with each typed getter.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    MemFile file;
    file.attach(bytes.data(), static_cast<int>(bytes.size()), false);
    Settings settings;
    settings.Read(&file);

    std::vector<std::string> keys;
    // The empty name stands for no section and is passed as null below; it takes one of the eight
    // places, leaving seven for names from the text.
    std::vector<std::string> sections = {""};
    for (int i = 0; i < settings.GetLineCount() && keys.size() < 64; ++i)
    {
        Tokenizer tokens(settings.GetLine(i), " \t");
        const std::string first = tokens.NextString();
        if (first.empty())
            continue;
        keys.push_back(first);
        const std::string second = tokens.NextString();
        if (!second.empty() && sections.size() < 8)
            sections.push_back(second);
    }
    // Added after the cap, so there is a key to ask for even when the text is empty.
    keys.push_back("absent");

    std::string line;
    for (const std::string& section : sections)
    {
        const char* sectionName = section.empty() ? nullptr : section.c_str();
        for (const std::string& key : keys)
        {
            settings.FindLine(&line, key.c_str(), sectionName);
            settings.GetString(key.c_str(), sectionName);
            settings.GetInt(key.c_str(), sectionName);
            settings.GetFloat(key.c_str(), sectionName);
            settings.GetBool(key.c_str(), sectionName);
            settings.GetVector(key.c_str(), sectionName);
            settings.GetColor(key.c_str(), sectionName);
        }
        if (sectionName != nullptr)
        {
            for (int index = 0; settings.GetSectionLine(&line, sectionName, index) && index < 1000; ++index)
            {
            }
        }
    }
    return 0;
}
