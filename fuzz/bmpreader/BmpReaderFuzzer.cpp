#include "platform/rw/RwImage.h"

#include <cstddef>
#include <cstdint>

// Decodes arbitrary bytes as a bitmap file and touches every pixel it accepts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RwImage* image = RwImageDecodeBMP(data, size);
    if (image != nullptr)
    {
        unsigned sum = 0;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                sum += RwImageGetPixelColour(image, x, y).red;
        RwImageDestroy(image);
        return static_cast<int>(sum & 0);
    }
    return 0;
}
