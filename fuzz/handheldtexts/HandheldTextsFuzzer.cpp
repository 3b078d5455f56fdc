#include "framework/text/NDSTextManager.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads arbitrary bytes as a handheld language file, stores what it yields
// and formats every text with a few argument lists: the texts are formats,
// so this also drives the checked formatter with arbitrary formats.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<NDSTextManager::Entry> entries;
    NDSTextManager::ParseLanguageFile(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.csv", entries);

    NDSTextManager::DestroyInstance();
    NDSTextManager* texts = NDSTextManager::Instance();
    for (const NDSTextManager::Entry& entry : entries)
        texts->AddText(entry.key.c_str(), entry.text.c_str());

    std::string out;
    for (const NDSTextManager::Entry& entry : entries)
    {
        const char* key = entry.key.c_str();
        texts->GetText(out, key);
        texts->FormatText(out, key);
        texts->FormatText(out, key, 12, "name");
        texts->FormatText(out, key, 2.5f, -1, 'x', std::string(40, 'y'));
        texts->FormatText(out, key, 999, 999, 999, 999);
    }
    return 0;
}
