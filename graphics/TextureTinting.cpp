/*
 * Changes the texels of a texture in place, either scaling the colours or computing a new alpha.
 * Both operations hand a visitor to ForAllTexels, which calls it for each palette entry or each
 * pixel, together with the byte layout that applies. A raster that is neither paletted nor 8888 is
 * first replaced through ConvertTextureTo32Bit, so a raster pointer taken from the texture earlier
 * may no longer be its raster afterwards.
 */
#include "graphics/TextureTinting.h"

#include "core/Debug.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"

#include <algorithm>

namespace
{
constexpr float kTintByteScale = 255.0f;
constexpr float kChannelDivisor = 256.0f;
constexpr float kWeightBias = 0.015625f;
constexpr int kPaletteEntries4 = 16;
constexpr int kPaletteEntries8 = 256;
constexpr int kBytesPerTexel = 4;

// Byte positions of a texel: palette entries are R, G, B, A; 32-bit pixels B, G, R, A.
struct TexelLayout
{
    int red, green, blue, alpha;
};
constexpr TexelLayout kPaletteLayout{0, 1, 2, 3};
constexpr TexelLayout kPixelLayout{2, 1, 0, 3};

using TexelVisitor = std::function<void(RwUInt8* texel, const TexelLayout& layout)>;

bool ForAllTexels(RwTexture* texture, const TexelVisitor& visit)
{
    RwRaster* raster = texture != nullptr ? RwTextureGetRaster(texture) : nullptr;
    if (raster == nullptr)
        return false;
    const RwInt32 format = RwRasterGetFormat(raster);
    // With a palette the 16 or 256 entries are changed instead of the pixels, so each change shows
    // in every pixel that uses the entry.
    if ((format & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) != 0)
    {
        const int entries = (format & rwRASTERFORMATPAL4) != 0 ? kPaletteEntries4 : kPaletteEntries8;
        RwUInt8* palette = RwRasterLockPalette(raster, rwRASTERLOCKREADWRITE);
        if (palette == nullptr)
            return false;
        for (int i = 0; i < entries; ++i)
            visit(palette + i * kBytesPerTexel, kPaletteLayout);
        RwRasterUnlockPalette(raster);
        return true;
    }
    DebugPrintf("NotPal\n");
    if ((format & rwRASTERFORMATPIXELFORMATMASK) != rwRASTERFORMAT8888)
    {
        // The texture now has a new raster, and the lock and the sizes below must come from that
        // one.
        raster = ConvertTextureTo32Bit(texture);
        if (raster == nullptr)
            return false;
    }
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREADWRITE);
    if (pixels == nullptr)
        return false;
    const RwInt32 width = RwRasterGetWidth(raster);
    const RwInt32 height = RwRasterGetHeight(raster);
    const RwInt32 stride = RwRasterGetStride(raster);
    // Rows start stride bytes apart, which can be more than width * 4. Only mipmap level 0 is
    // visited.
    for (RwInt32 y = 0; y < height; ++y)
        for (RwInt32 x = 0; x < width; ++x)
            visit(pixels + y * stride + x * kBytesPerTexel, kPixelLayout);
    RwRasterUnlock(raster);
    return true;
}

// Read as byte / 256, like the channels the alpha functions get, and stored
// as value x 255: even a factor of 1 takes most channels one step down.
// A factor from the effects page may be past any float; a channel it leaves
// no number (0 times infinity) counts as 0, where the conversion to a byte
// would be undefined.
RwUInt8 Scaled(RwUInt8 channel, float factor)
{
    // Channel 128 with factor 1 gives 0.5 and is stored as 127; channel 200 with factor 2 gives
    // 1.5625, is held at 1 and stored as 255. The order of the arguments matters: std::min returns
    // its first one when that is not a number, so the next line can turn it into 0. Swapped, it
    // would give 1.
    const float value = std::min(channel / kChannelDivisor * factor, 1.0f);
    return static_cast<RwUInt8>((value > 0.0f ? value : 0.0f) * kTintByteScale);
}
}

bool ScaleTextureColours(RwTexture* texture, float red, float green, float blue, bool weighted)
{
    return ForAllTexels(texture, [=](RwUInt8* texel, const TexelLayout& layout) {
        float r = red, g = green, b = blue;
        if (weighted)
        {
            // Alpha sets how far the tint applies. Alpha 132 gives w = 0.5, so a red factor of 0.5
            // becomes 0.75; alpha 4 gives w = 0 and a factor of 1. Full alpha, 255, reaches only
            // about 0.98.
            const float w = texel[layout.alpha] / kChannelDivisor - kWeightBias;
            r = w * red + 1.0f - w;
            g = w * green + 1.0f - w;
            b = w * blue + 1.0f - w;
        }
        texel[layout.red] = Scaled(texel[layout.red], r);
        texel[layout.green] = Scaled(texel[layout.green], g);
        texel[layout.blue] = Scaled(texel[layout.blue], b);
    });
}

bool ApplyTexturePixelFunction(RwTexture* texture, const TexturePixelFunction& function)
{
    return ForAllTexels(texture, [&](RwUInt8* texel, const TexelLayout& layout) {
        // The function sees channels from 0 to 255/256, so a full channel is not quite 1. Its
        // result replaces the alpha byte and the colours stay.
        const Color channels(texel[layout.red] / kChannelDivisor, texel[layout.green] / kChannelDivisor,
                             texel[layout.blue] / kChannelDivisor, texel[layout.alpha] / kChannelDivisor);
        texel[layout.alpha] = function(channels);
    });
}

RwRaster* ConvertTextureTo32Bit(RwTexture* texture)
{
    RwRaster* old = texture != nullptr ? RwTextureGetRaster(texture) : nullptr;
    if (old == nullptr)
        return nullptr;
    const RwInt32 width = RwRasterGetWidth(old);
    const RwInt32 height = RwRasterGetHeight(old);
    RwImage* image = RwImageCreate(width, height, 32);
    // The checks run in order and stop at the first failure. Until RwTextureSetRaster below, a
    // failure leaves the texture with its old raster.
    if (image == nullptr || RwImageAllocatePixels(image) == nullptr || RwImageSetFromRaster(image, old) == nullptr)
    {
        DebugError("ConvertTextureTo32Bit: cannot read the pixels of texture %s\n", RwTextureGetName(texture));
        if (image != nullptr)
            RwImageDestroy(image);
        return nullptr;
    }
    RwRaster* raster = RwRasterCreate(width, height, 32,
                                      rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATMIPMAP |
                                          rwRASTERFORMATAUTOMIPMAP);
    if (raster == nullptr || RwRasterSetFromImage(raster, image) == nullptr)
    {
        DebugError("ConvertTextureTo32Bit: cannot make a 32-bit raster for texture %s\n", RwTextureGetName(texture));
        if (raster != nullptr)
            RwRasterDestroy(raster);
        RwImageDestroy(image);
        return nullptr;
    }
    // From here the texture holds the new raster; the image was only the step between the two
    // formats and is released.
    RwTextureSetRaster(texture, raster);
    RwImageDestroy(image);
    // A converted texture also gets the strongest anisotropic filtering the device supports.
    RpAnisotTextureSetMaxAnisotropy(texture, RpAnisotGetMaxSupportedMaxAnisotropy());
    return raster;
}
