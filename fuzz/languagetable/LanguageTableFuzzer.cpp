#include "graphics/TextManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads arbitrary bytes as an engine language table (8-bit or UTF-16) and
// looks up the first lines of the ids it could hold.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextManager* texts = TextManager::Instance();
    texts->Clear();
    texts->LoadBuffer(std::vector<unsigned char>(data, data + size), "fuzz.csv");
    for (int id = -2; id < 16; ++id)
    {
        for (int line = 0; line < 3; ++line)
        {
            if (texts->HasText(id, line))
                texts->GetText(id, line);
        }
    }
    return 0;
}
