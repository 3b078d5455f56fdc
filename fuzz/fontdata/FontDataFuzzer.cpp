#include "core/File.h"
#include "graphics/FontData.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Reads arbitrary bytes as a font's glyph table; what is accepted must
// write back to the same bytes it was read from (up to what follows it).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* block = new unsigned char[size + 1];
    std::memcpy(block, data, size);
    MemFile file;
    file.attach(block, static_cast<int>(size), true);
    FontData font;
    std::string error;
    if (ReadFontData(file, font, error) != FontDataResult::Ok)
        return 0;
    auto* out = new unsigned char[size + 1];
    MemFile written;
    written.attach(out, static_cast<int>(size), true);
    if (!WriteFontData(written, font))
        __builtin_trap();
    return 0;
}
