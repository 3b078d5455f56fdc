#pragma once

#include "platform/rw/RwTypes.h"

#include <vector>

// Plain integers, so types and formats combine with | as flags.
using RwRasterType = RwInt32;
constexpr RwInt32 rwRASTERTYPENORMAL = 0x00;
constexpr RwInt32 rwRASTERTYPEZBUFFER = 0x01;
constexpr RwInt32 rwRASTERTYPECAMERA = 0x02;
constexpr RwInt32 rwRASTERTYPETEXTURE = 0x04;
constexpr RwInt32 rwRASTERTYPECAMERATEXTURE = 0x05;
constexpr RwInt32 rwRASTERTYPEMASK = 0x07;
constexpr RwInt32 rwRASTERDONTALLOCATE = 0x80; // for RwRasterSubRaster: no pixels of its own

using RwRasterFormat = RwInt32;
constexpr RwInt32 rwRASTERFORMATDEFAULT = 0x0000;
constexpr RwInt32 rwRASTERFORMAT1555 = 0x0100;
constexpr RwInt32 rwRASTERFORMAT565 = 0x0200;
constexpr RwInt32 rwRASTERFORMAT4444 = 0x0300;
constexpr RwInt32 rwRASTERFORMATLUM8 = 0x0400;
constexpr RwInt32 rwRASTERFORMAT8888 = 0x0500;
constexpr RwInt32 rwRASTERFORMAT888 = 0x0600;
constexpr RwInt32 rwRASTERFORMAT16 = 0x0700;
constexpr RwInt32 rwRASTERFORMAT24 = 0x0800;
constexpr RwInt32 rwRASTERFORMAT32 = 0x0900;
constexpr RwInt32 rwRASTERFORMAT555 = 0x0A00;
constexpr RwInt32 rwRASTERFORMATAUTOMIPMAP = 0x1000;
constexpr RwInt32 rwRASTERFORMATPAL8 = 0x2000;
constexpr RwInt32 rwRASTERFORMATPAL4 = 0x4000;
constexpr RwInt32 rwRASTERFORMATMIPMAP = 0x8000;
constexpr RwInt32 rwRASTERFORMATPIXELFORMATMASK = 0x0F00;
constexpr RwInt32 rwRASTERFORMATMASK = 0xFF00;

enum RwRasterLockMode : RwInt32
{
    rwRASTERLOCKWRITE = 0x01,
    rwRASTERLOCKREAD = 0x02,
    rwRASTERLOCKNOFETCH = 0x04, // the caller overwrites everything: no read-back
    rwRASTERLOCKREADWRITE = 0x03,
    rwRASTERLOCKRAW = 0x08,
};

// A raster's pixels live on the CPU in the raster's own format, one block per
// mip level; that copy is the truth, and the backend uploads it when a write
// lock ends. Memory layout per pixel format (little-endian words):
//   8888: bytes B, G, R, A      888: B, G, R, unused (4 bytes)
//   1555: A1 R5 G5 B5 (16 bit)  565: R5 G6 B5   4444: A4 R4 G4 B4   555: X1 R5 G5 B5
//   LUM8: one byte              PAL4 / PAL8: one index byte per pixel, palette
//   of 16 / 256 RwRGBA entries (red, green, blue, alpha).
// Camera rasters are drawn into by the backend; locking one for reading asks
// the backend for its pixels. Z rasters hold no CPU pixels.
struct RwRaster
{
    RwRaster* parent = nullptr; // the raster owning the pixels (itself unless a sub-raster)
    RwUInt8* cpPixels = nullptr; // the locked level's pixels while locked
    RwUInt8* palette = nullptr;  // while the palette is locked
    RwInt32 width = 0;           // while locked: of the locked level
    RwInt32 height = 0;
    RwInt32 depth = 0;
    RwInt32 stride = 0;
    RwInt16 nOffsetX = 0; // position inside the parent
    RwInt16 nOffsetY = 0;
    RwUInt8 cType = 0;
    RwUInt8 cFlags = 0;
    RwInt32 format = 0; // pixel format, palette and mipmap bits

    // Ours.
    std::vector<std::vector<RwUInt8>> levels;
    std::vector<RwRGBA> paletteEntries;
    RwInt32 baseWidth = 0;
    RwInt32 baseHeight = 0;
    RwInt32 lockedLevel = -1;
    RwUInt8 lockMode = 0;
    RwUInt8 paletteLockMode = 0;
    bool ownsPixels = true;
    void* backendData = nullptr; // the backend's handle (texture, render target)
    RwUInt32 sourceFourCC = 0;   // compression of the DDS file it was read from
};

// The largest raster side the kit accepts.
constexpr RwInt32 kRwRasterMaxSide = 8192;

// flags: a raster type ORed with format bits. A format of 0 picks one from
// depth (32: 8888, 24: 888, 16: 565, 8: PAL8|8888, 4: PAL4|8888).
RwRaster* RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags);
RwBool RwRasterDestroy(RwRaster* raster);
// Makes subRaster (created with rwRASTERDONTALLOCATE) a window on raster's pixels.
RwRaster* RwRasterSubRaster(RwRaster* subRaster, RwRaster* raster, const RwRect* rect);
RwRaster* RwRasterGetParent(const RwRaster* raster);
RwInt32 RwRasterGetWidth(const RwRaster* raster);
RwInt32 RwRasterGetHeight(const RwRaster* raster);
RwInt32 RwRasterGetDepth(const RwRaster* raster);
RwInt32 RwRasterGetStride(const RwRaster* raster);
RwInt32 RwRasterGetType(const RwRaster* raster);
RwInt32 RwRasterGetFormat(const RwRaster* raster);
RwInt32 RwRasterGetNumLevels(const RwRaster* raster);
RwBool RwRasterHasAlpha(const RwRaster* raster);
// Bytes per pixel of a format's storage (PAL4 and PAL8 take one byte).
RwInt32 RwRasterFormatBytesPerPixel(RwInt32 format);

// Pixels of one mip level; the raster's width, height and stride describe
// that level until RwRasterUnlock. Null when already locked, no such level, or
// a z raster.
RwUInt8* RwRasterLock(RwRaster* raster, RwUInt8 level, RwInt32 lockMode);
RwRaster* RwRasterUnlock(RwRaster* raster);
// 16 or 256 RwRGBA entries of a palettised raster.
RwUInt8* RwRasterLockPalette(RwRaster* raster, RwInt32 lockMode);
RwRaster* RwRasterUnlockPalette(RwRaster* raster);

// Render targets: drawing with no camera open goes to the top of this stack.
RwRaster* RwRasterPushContext(RwRaster* raster);
RwRaster* RwRasterPopContext();
RwRaster* RwRasterGetCurrentContext();
// Draws raster scaled into rect of the current context.
RwRaster* RwRasterRenderScaled(RwRaster* raster, const RwRect* rect);

// Pixel conversion between a raster format and RwRGBA (palettes excluded).
RwRGBA RwRasterDecodePixel(RwInt32 format, const RwUInt8* pixel);
void RwRasterEncodePixel(RwInt32 format, const RwRGBA& colour, RwUInt8* pixel);
