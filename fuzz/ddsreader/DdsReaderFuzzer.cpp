#include "platform/rw/RwImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes arbitrary bytes as a DDS file, every mip level it accepts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<RwImage*> levels;
    RwUInt32 fourCC = 0;
    RwImageDecodeDDS(data, size, levels, &fourCC);
    for (RwImage* image : levels)
        RwImageDestroy(image);
    return 0;
}
