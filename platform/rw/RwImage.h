#pragma once

#include "platform/rw/RwTypes.h"

#include <string>
#include <vector>

struct RwRaster;

// An image in memory: depth 32 holds red, green, blue, alpha bytes per pixel;
// depth 4 and 8 hold one palette index byte per pixel and a palette of 16 or
// 256 RwRGBA entries. Rows are stride bytes apart, top row first.
struct RwImage
{
    RwInt32 flags = 0;
    RwInt32 width = 0;
    RwInt32 height = 0;
    RwInt32 depth = 0;
    RwInt32 stride = 0;
    RwUInt8* cpPixels = nullptr;
    RwRGBA* palette = nullptr;

    // Ours: storage when the image allocated its own pixels.
    std::vector<RwUInt8> pixelStore;
    std::vector<RwRGBA> paletteStore;
};

// The largest image side the kit accepts; larger sizes from files are refused.
constexpr RwInt32 kRwImageMaxSide = 16384;

RwImage* RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth);
RwBool RwImageDestroy(RwImage* image);
// Pixels (zeroed) and, for depth 4 and 8, the palette (opaque black).
RwImage* RwImageAllocatePixels(RwImage* image);
inline RwInt32 RwImageGetWidth(const RwImage* image) { return image->width; }
inline RwInt32 RwImageGetHeight(const RwImage* image) { return image->height; }
inline RwInt32 RwImageGetDepth(const RwImage* image) { return image->depth; }
inline RwInt32 RwImageGetStride(const RwImage* image) { return image->stride; }
inline RwUInt8* RwImageGetPixels(const RwImage* image) { return image->cpPixels; }
inline RwRGBA* RwImageGetPalette(const RwImage* image) { return image->palette; }
// New size; the overlapping top-left part is kept and the rest is zero.
RwImage* RwImageResize(RwImage* image, RwInt32 width, RwInt32 height);
// The colour of a pixel whatever the depth.
RwRGBA RwImageGetPixelColour(const RwImage* image, RwInt32 x, RwInt32 y);
// A 32-bit copy of any image.
RwImage* RwImageConvertTo32(const RwImage* image);
RwBool RwImageHasAlpha(const RwImage* image);
// image (made 32-bit when it is not) takes its alpha from the mask image's intensity.
RwImage* RwImageApplyMask(RwImage* image, const RwImage* mask);

// The search path for image reads: folders separated by ';'.
const RwChar* RwImageSetPath(const RwChar* path);

using RwImageCallBackRead = RwImage* (*)(const RwChar* imageName);
using RwImageCallBackWrite = RwImage* (*)(RwImage* image, const RwChar* imageName);
// extension without the dot, compared without regard to letter case.
RwBool RwImageRegisterImageFormat(const RwChar* extension, RwImageCallBackRead read, RwImageCallBackWrite write);
// Drops every registered format (engine shutdown, tests).
void RwImageUnregisterImageFormats();
// The first of the image path's folders (then the name as given) where the
// file exists.
bool RwImageFindFile(const RwChar* fileName, std::string* found);
// Tries each folder of the path (and the name as given) with the reader of the
// name's extension; a name without extension tries each registered extension.
RwImage* RwImageRead(const RwChar* imageName);
RwImage* RwImageReadMaskedImage(const RwChar* imageName, const RwChar* maskName);
RwImage* RwImageWrite(RwImage* image, const RwChar* imageName);

// Raster conversions. The image gets the raster's size; for a 32-bit image
// every raster format converts, a palettised image needs a palettised raster.
RwImage* RwImageSetFromRaster(RwImage* image, RwRaster* raster);
// A 32-bit image into a palettised raster is quantised to its palette.
RwRaster* RwRasterSetFromImage(RwRaster* raster, RwImage* image);
// The raster size and format the kit would make for the image.
RwImage* RwImageFindRasterFormat(RwImage* image, RwInt32 rasterType, RwInt32* width, RwInt32* height,
                                 RwInt32* depth, RwInt32* format);

// The palette quantiser: colours of one or more images, weighted, reduced to
// a palette by median cut; images are then matched to the palette.
struct RwPalQuant
{
    std::vector<std::pair<RwUInt32, double>> colours; // packed RGBA and weight
    std::vector<RwRGBA> palette;
};
RwBool RwPalQuantSetMaxDepth(RwInt32 depth);
RwBool RwPalQuantInit(RwPalQuant* pq);
void RwPalQuantTerm(RwPalQuant* pq);
void RwPalQuantAddImage(RwPalQuant* pq, const RwImage* image, RwReal weight);
// Fills palette with at most maxColours entries; returns how many.
RwInt32 RwPalQuantResolvePalette(RwRGBA* palette, RwInt32 maxColours, RwPalQuant* pq);
// Writes the image as palette indices (one byte per pixel; dstPacked puts two
// 4-bit indices in a byte, the left one high).
void RwPalQuantMatchImage(RwUInt8* dstPixels, RwInt32 dstStride, RwInt32 dstDepth, RwBool dstPacked, RwPalQuant* pq,
                          const RwImage* image);

// Built-in formats.
RwImage* RwImageReadBMP(const RwChar* imageName);
RwImage* RwImageWriteBMP(RwImage* image, const RwChar* imageName);
// Decoders over bytes in memory (the file readers use them; fuzzing too).
RwImage* RwImageDecodeBMP(const RwUInt8* data, size_t size);
// All mip levels of a DDS file as 32-bit images (caller destroys them);
// fourCC receives the file's compression ('DXT1' .. 'DXT5', 0 uncompressed).
bool RwImageDecodeDDS(const RwUInt8* data, size_t size, std::vector<RwImage*>& levels, RwUInt32* fourCC);

// Whole file through the open hook; false when it cannot be opened or read.
bool RwReadWholeFile(const RwChar* path, std::vector<RwUInt8>& out);
