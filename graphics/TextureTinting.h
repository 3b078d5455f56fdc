#pragma once

#include "core/Color.h"

#include <cstdint>
#include <functional>

struct RwTexture;

struct RwRaster;

// Tinting of a texture's palette entries (palettised rasters) or pixels;
// a texture of another pixel format than 32-bit is first given a 32-bit
// raster (ConvertTextureTo32Bit). Channels reach the functions as byte / 256.
using TexturePixelFunction = std::function<uint8_t(const Color& channels)>;

// Each colour channel c (byte / 256) becomes c * factor, or with weighting
// c * (w * factor + 1 - w) with w = alpha / 256 - 1/64; limited to 1 and
// stored * 255, truncated. Alpha stays.
bool ScaleTextureColours(RwTexture* texture, float red, float green, float blue, bool weighted);
// Each entry's or pixel's alpha becomes the function of its channels.
bool ApplyTexturePixelFunction(RwTexture* texture, const TexturePixelFunction& function);
// Gives the texture a 32-bit raster of the same size and pixels, with
// mipmaps made automatically and the device's largest anisotropy; the old
// raster is destroyed. Null, with the texture unchanged, when it has no
// raster or its pixels cannot be read.
RwRaster* ConvertTextureTo32Bit(RwTexture* texture);
