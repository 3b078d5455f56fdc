#pragma once

struct RwCamera;
struct RwImage;
struct RwRaster;

namespace RenderWareUtil
{
// A new 32-bit image of what the camera's frame buffer holds (for
// screenshots), or null when the camera has no frame buffer or its pixels
// cannot be read. The caller destroys it.
RwImage* GrabCameraImage(RwCamera* camera);
// Writes the image as a 24-bit TGA through the engine's file system.
bool SaveImage(RwImage* image, const char* path);
}

// A new texture raster of the same size holding the raster's pixels at
// depth 4 or 8 (palettised through the palette quantiser) or 32; the source
// is untouched.
RwRaster* ConvertRasterDepth(RwRaster* raster, int depth);
