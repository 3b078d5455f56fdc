#pragma once

struct RwImage;
struct RwRaster;

namespace RenderWareUtil
{
// Writes the image as a 24-bit TGA through the engine's file system.
bool SaveImage(RwImage* image, const char* path);
}

// A new texture raster of the same size holding the raster's pixels at
// depth 4 or 8 (palettised through the palette quantiser) or 32; the source
// is untouched.
RwRaster* ConvertRasterDepth(RwRaster* raster, int depth);
