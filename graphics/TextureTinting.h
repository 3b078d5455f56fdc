#pragma once

#include "core/Color.h"

#include <cstdint>
#include <functional>

struct RwTexture;

// Tinting of a texture's palette entries (palettised rasters) or pixels
// (32-bit rasters); other formats are left alone with a logged warning.
// Channels reach the functions as byte / 256.
using TexturePixelFunction = std::function<uint8_t(const Color& channels)>;

// Each colour channel c (0..1) becomes c * factor, or with weighting
// c * (w * factor + 1 - w) with w = alpha / 256 - 1/64; limited to 1. Alpha stays.
bool ScaleTextureColours(RwTexture* texture, float red, float green, float blue, bool weighted);
// Each entry's or pixel's alpha becomes the function of its channels.
bool ApplyTexturePixelFunction(RwTexture* texture, const TexturePixelFunction& function);
