/*
 * Keeps each raster's pixels as a CPU copy, level by level, and tells the renderer backend before
 * that copy changes and again when it should take the result. Creation settles format, depth and
 * mip chain, fills the levels, then has the backend make its side. A lock hands out a pointer into
 * one level; the unlock after a write rebuilds automatic mips and uploads. A sub-raster holds no
 * pixels and points at a top-level parent plus an offset, so pixel work goes through the parent
 * pointer. Locks and unlocks must come in pairs, because a raster that is still locked refuses
 * another lock.
 */
#include "platform/rw/RwRaster.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RwBackend.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The last entry is the current context. The pointers are not owned, and the same raster may be in
// here more than once; RwRasterDestroy takes out each of its entries.
std::vector<RwRaster*> g_contexts;

RwInt32 PixelFormat(RwInt32 format)
{
    return format & rwRASTERFORMATPIXELFORMATMASK;
}

// Has to be asked before PixelFormat is used to read pixels: a palettised raster also carries a
// pixel format, but its levels hold one-byte indices.
bool IsPalettised(RwInt32 format)
{
    return (format & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) != 0;
}

// Counts the halvings down to 1 x 1, the first level included; a side that reaches 1 stays there.
// 8 x 2 gives 8x2, 4x1, 2x1, 1x1, so 4 levels.
RwInt32 LevelCount(RwInt32 width, RwInt32 height)
{
    RwInt32 count = 1;
    while (width > 1 || height > 1)
    {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++count;
    }
    return count;
}

// The shift rounds down just as the repeated halving in LevelCount does, so both agree on each
// level's size. A side of 5 gives 5, 2, 1, and stays at 1 from there on.
RwInt32 LevelSide(RwInt32 side, RwInt32 level)
{
    return std::max(1, side >> level);
}

// Used when the creation flags name neither a pixel format nor a palette. A z-buffer gets 0, as it
// has no colour pixels to describe.
RwInt32 DefaultFormat(RwInt32 depth, RwInt32 type)
{
    if (type == rwRASTERTYPEZBUFFER)
        return 0;
    switch (depth)
    {
    case 4:
        return rwRASTERFORMATPAL4 | rwRASTERFORMAT8888;
    case 8:
        return rwRASTERFORMATPAL8 | rwRASTERFORMAT8888;
    case 16:
        return rwRASTERFORMAT565;
    case 24:
        return rwRASTERFORMAT888;
    default:
        return rwRASTERFORMAT8888;
    }
}

// The depth follows the format, and the asked depth counts for z-buffers alone. Asking for 24 bits
// leads to the 888 format, which is stored in four bytes and so reports 32.
RwInt32 DepthOf(RwInt32 format, RwInt32 askedDepth, RwInt32 type)
{
    if (type == rwRASTERTYPEZBUFFER)
        return askedDepth > 0 ? askedDepth : 24;
    if (format & rwRASTERFORMATPAL4)
        return 4;
    if (format & rwRASTERFORMATPAL8)
        return 8;
    switch (PixelFormat(format))
    {
    case rwRASTERFORMATLUM8:
        return 8;
    case rwRASTERFORMAT1555:
    case rwRASTERFORMAT565:
    case rwRASTERFORMAT4444:
    case rwRASTERFORMAT555:
    case rwRASTERFORMAT16:
        return 16;
    default:
        return 32;
    }
}

// Z-buffers get no levels, so locking them is refused; their contents are left to the backend.
bool HasCpuPixels(const RwRaster* raster)
{
    return raster->cType != rwRASTERTYPEZBUFFER;
}

// Scales to 0..255 with rounding, so that 0 stays 0 and the largest value becomes exactly 255.
// With 5 bits, 16 gives (4080 + 15) / 31 = 132.
RwUInt8 Expand(RwUInt32 value, int bits)
{
    const RwUInt32 max = (1u << bits) - 1;
    return static_cast<RwUInt8>((value * 255 + max / 2) / max);
}

// The inverse of Expand, rounded as well so that a decoded value encodes back to itself: 132 at 5
// bits gives (4092 + 127) / 255 = 16.
RwUInt32 Reduce(RwUInt8 value, int bits)
{
    const RwUInt32 max = (1u << bits) - 1;
    return (static_cast<RwUInt32>(value) * max + 127) / 255;
}

// Averages 2 x 2 blocks of the level above (1 x 2 or 2 x 1 at the edges).
void BuildMipLevel(RwRaster* raster, RwInt32 level)
{
    // The level must be 1 or more, and the one above it must already be up to date, since it is
    // the source here.
    const RwInt32 format = raster->format;
    const RwInt32 bpp = RwRasterFormatBytesPerPixel(format);
    const RwInt32 srcW = LevelSide(raster->baseWidth, level - 1);
    const RwInt32 srcH = LevelSide(raster->baseHeight, level - 1);
    const RwInt32 dstW = LevelSide(raster->baseWidth, level);
    const RwInt32 dstH = LevelSide(raster->baseHeight, level);
    const std::vector<RwUInt8>& src = raster->levels[level - 1];
    std::vector<RwUInt8>& dst = raster->levels[level];
    for (RwInt32 y = 0; y < dstH; ++y)
    {
        for (RwInt32 x = 0; x < dstW; ++x)
        {
            // Top left pixel of the source block. The clamps keep the index inside the level above
            // when one of its sides is already 1.
            const RwUInt8* corner = &src[(static_cast<size_t>(std::min(2 * y, srcH - 1)) * srcW +
                                          std::min(2 * x, srcW - 1)) *
                                         bpp];
            RwUInt8* out = &dst[(static_cast<size_t>(y) * dstW + x) * bpp];
            if (IsPalettised(format))
            {
                *out = *corner; // indices cannot be averaged
                continue;
            }
            RwUInt32 sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int dy = 0; dy < 2; ++dy)
            {
                for (int dx = 0; dx < 2; ++dx)
                {
                    // Clamping repeats the last row or column instead of leaving it out, so n is 4
                    // for each block. In a source one pixel wide both columns are the same one,
                    // and the result is still the mean of the two rows. With an odd side above 1
                    // the last row or column is not sampled: 3 pixels shrink to 1, made from the
                    // first two.
                    const RwInt32 sx = std::min(2 * x + dx, srcW - 1);
                    const RwInt32 sy = std::min(2 * y + dy, srcH - 1);
                    const RwRGBA c = RwRasterDecodePixel(format, &src[(static_cast<size_t>(sy) * srcW + sx) * bpp]);
                    sum[0] += c.red;
                    sum[1] += c.green;
                    sum[2] += c.blue;
                    sum[3] += c.alpha;
                    ++n;
                }
            }
            const RwRGBA avg = {static_cast<RwUInt8>(sum[0] / n), static_cast<RwUInt8>(sum[1] / n),
                                static_cast<RwUInt8>(sum[2] / n), static_cast<RwUInt8>(sum[3] / n)};
            RwRasterEncodePixel(format, avg, out);
        }
    }
}

// Works from the base size, not the current one, so it can move to a level when locking and back
// to level 0 when unlocking.
void SetLevelGeometry(RwRaster* raster, RwInt32 level)
{
    raster->width = LevelSide(raster->baseWidth, level);
    raster->height = LevelSide(raster->baseHeight, level);
    raster->stride = raster->width * RwRasterFormatBytesPerPixel(raster->format);
}

// Nearest-pixel scaled copy into a raster whose CPU copy is the truth.
void CpuRenderScaled(RwRaster* target, RwRaster* source, const RwRect& rect)
{
    RwRaster* dst = target->parent;
    RwRaster* src = source->parent;
    // Both sides are read through their parents, which hold the pixels. One without levels, such
    // as a z-buffer, leaves nothing to copy.
    if (dst->levels.empty() || src->levels.empty() || rect.w <= 0 || rect.h <= 0)
        return;
    // Colours are written straight as pixels; there is no search for the nearest palette index, so
    // a palettised target is left as it is.
    if (IsPalettised(dst->format))
        return;
    const RwInt32 dstBpp = RwRasterFormatBytesPerPixel(dst->format);
    const RwInt32 srcBpp = RwRasterFormatBytesPerPixel(src->format);
    // The backend hears of the write before the first pixel changes, and gets the upload after the
    // last one.
    RwGetBackend().RasterWillWrite(dst);
    for (RwInt32 y = 0; y < rect.h; ++y)
    {
        // Clipped to the target, which may be a window on its parent.
        const RwInt32 localY = rect.y + y;
        // Two bounds are checked: the row within the target window, then the same row within the
        // parent. The first keeps a sub-raster's drawing from spilling onto its neighbours in the
        // parent.
        const RwInt32 ty = target->nOffsetY + localY;
        if (localY < 0 || localY >= target->height || ty < 0 || ty >= dst->baseHeight)
            continue;
        // The product is taken in 64 bits so that large sizes cannot overflow it. As y stays below
        // rect.h, the result stays below the source height: a 64 pixel source drawn 128 high reads
        // row 127 * 64 / 128 = 63 last.
        const RwInt32 sy = source->nOffsetY + static_cast<RwInt32>((static_cast<int64_t>(y) * source->height) / rect.h);
        for (RwInt32 x = 0; x < rect.w; ++x)
        {
            const RwInt32 localX = rect.x + x;
            const RwInt32 tx = target->nOffsetX + localX;
            if (localX < 0 || localX >= target->width || tx < 0 || tx >= dst->baseWidth)
                continue;
            const RwInt32 sx =
                source->nOffsetX + static_cast<RwInt32>((static_cast<int64_t>(x) * source->width) / rect.w);
            const RwUInt8* in = &src->levels[0][(static_cast<size_t>(sy) * src->baseWidth + sx) * srcBpp];
            RwRGBA colour;
            // An index is a whole byte even with a 16-entry palette, so it can point past the end;
            // such pixels come out opaque black.
            if (IsPalettised(src->format))
                colour = *in < src->paletteEntries.size() ? src->paletteEntries[*in] : RwRGBA{0, 0, 0, 255};
            else
                colour = RwRasterDecodePixel(src->format, in);
            RwRasterEncodePixel(dst->format, colour,
                                &dst->levels[0][(static_cast<size_t>(ty) * dst->baseWidth + tx) * dstBpp]);
        }
    }
    RwGetBackend().RasterUpload(dst);
}
}

// Storage size, not colour depth: 4-bit palettised pixels still take a whole byte each, and 888
// takes four. Level allocation, strides and the pixel encoder and decoder all rest on these sizes,
// so they have to change together.
RwInt32 RwRasterFormatBytesPerPixel(RwInt32 format)
{
    if (IsPalettised(format))
        return 1;
    switch (PixelFormat(format))
    {
    case rwRASTERFORMATLUM8:
        return 1;
    case rwRASTERFORMAT1555:
    case rwRASTERFORMAT565:
    case rwRASTERFORMAT4444:
    case rwRASTERFORMAT555:
    case rwRASTERFORMAT16:
        return 2;
    default:
        return 4;
    }
}

// Expects a colour pixel: for a palettised format this would read the index bytes as if they were
// colours, so callers look up the palette first. Formats without alpha come back with alpha 255.
RwRGBA RwRasterDecodePixel(RwInt32 format, const RwUInt8* p)
{
    RwUInt16 w16 = 0;
    switch (PixelFormat(format))
    {
    case rwRASTERFORMATLUM8:
        return {p[0], p[0], p[0], 255};
    case rwRASTERFORMAT1555:
        // Copied out rather than read through a cast pointer, which would need p to be aligned for
        // 16 bits.
        std::memcpy(&w16, p, 2);
        return {Expand((w16 >> 10) & 31, 5), Expand((w16 >> 5) & 31, 5), Expand(w16 & 31, 5),
                static_cast<RwUInt8>((w16 & 0x8000) ? 255 : 0)};
    case rwRASTERFORMAT555:
        std::memcpy(&w16, p, 2);
        return {Expand((w16 >> 10) & 31, 5), Expand((w16 >> 5) & 31, 5), Expand(w16 & 31, 5), 255};
    case rwRASTERFORMAT565:
    case rwRASTERFORMAT16:
        std::memcpy(&w16, p, 2);
        return {Expand((w16 >> 11) & 31, 5), Expand((w16 >> 5) & 63, 6), Expand(w16 & 31, 5), 255};
    case rwRASTERFORMAT4444:
        std::memcpy(&w16, p, 2);
        return {Expand((w16 >> 8) & 15, 4), Expand((w16 >> 4) & 15, 4), Expand(w16 & 15, 4),
                Expand((w16 >> 12) & 15, 4)};
    case rwRASTERFORMAT888:
    case rwRASTERFORMAT24:
        // Bytes lie in memory as blue, green, red; the fourth is padding here and alpha in the
        // default case.
        return {p[2], p[1], p[0], 255};
    default:
        return {p[2], p[1], p[0], p[3]};
    }
}

// Writes the layouts RwRasterDecodePixel reads, and as many bytes as RwRasterFormatBytesPerPixel
// reports. Palettised formats are for the caller to keep out.
void RwRasterEncodePixel(RwInt32 format, const RwRGBA& c, RwUInt8* p)
{
    RwUInt16 w16 = 0;
    switch (PixelFormat(format))
    {
    case rwRASTERFORMATLUM8:
        // The weights add up to 256, so the shift by 8 brings the sum back to a byte: white gives
        // (255 * 256 + 128) >> 8 = 255.
        p[0] = static_cast<RwUInt8>((c.red * 77 + c.green * 150 + c.blue * 29 + 128) >> 8);
        return;
    case rwRASTERFORMAT1555:
        // One bit of alpha: 128 and above becomes opaque, anything lower fully transparent.
        w16 = static_cast<RwUInt16>((c.alpha >= 128 ? 0x8000 : 0) | (Reduce(c.red, 5) << 10) |
                                    (Reduce(c.green, 5) << 5) | Reduce(c.blue, 5));
        std::memcpy(p, &w16, 2);
        return;
    case rwRASTERFORMAT555:
        // The spare top bit is set, so the word also reads as opaque if taken as 1555.
        w16 = static_cast<RwUInt16>(0x8000 | (Reduce(c.red, 5) << 10) | (Reduce(c.green, 5) << 5) | Reduce(c.blue, 5));
        std::memcpy(p, &w16, 2);
        return;
    case rwRASTERFORMAT565:
    case rwRASTERFORMAT16:
        w16 = static_cast<RwUInt16>((Reduce(c.red, 5) << 11) | (Reduce(c.green, 6) << 5) | Reduce(c.blue, 5));
        std::memcpy(p, &w16, 2);
        return;
    case rwRASTERFORMAT4444:
        w16 = static_cast<RwUInt16>((Reduce(c.alpha, 4) << 12) | (Reduce(c.red, 4) << 8) | (Reduce(c.green, 4) << 4) |
                                    Reduce(c.blue, 4));
        std::memcpy(p, &w16, 2);
        return;
    case rwRASTERFORMAT888:
    case rwRASTERFORMAT24:
        p[0] = c.blue;
        p[1] = c.green;
        p[2] = c.red;
        p[3] = 255;
        return;
    default:
        p[0] = c.blue;
        p[1] = c.green;
        p[2] = c.red;
        p[3] = c.alpha;
        return;
    }
}

// The caller owns the result and releases it with RwRasterDestroy. Null means a bad size,
// conflicting palette flags or a refusal by the backend.
RwRaster* RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags)
{
    const RwInt32 type = flags & rwRASTERTYPEMASK;
    const bool dontAllocate = (flags & rwRASTERDONTALLOCATE) != 0;
    // A raster made with rwRASTERDONTALLOCATE may have no size yet, as RwRasterSubRaster sets it
    // later.
    if (!dontAllocate && (width <= 0 || height <= 0 || width > kRwRasterMaxSide || height > kRwRasterMaxSide))
    {
        platform::Log(platform::LogLevel::Error, "RwRasterCreate: invalid size %d x %d\n", width, height);
        return nullptr;
    }
    RwInt32 format = flags & rwRASTERFORMATMASK;
    // Fills in what the flags leave open. Nothing named takes the default for the depth; a palette
    // flag without a pixel format gets 8888, while a named pixel format is kept.
    if ((format & (rwRASTERFORMATPIXELFORMATMASK | rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) == 0)
        format |= DefaultFormat(depth, type);
    else if (IsPalettised(format) && PixelFormat(format) == 0)
        format |= rwRASTERFORMAT8888;
    if ((format & rwRASTERFORMATPAL4) && (format & rwRASTERFORMATPAL8))
    {
        platform::Log(platform::LogLevel::Error, "RwRasterCreate: both palette sizes asked for\n");
        return nullptr;
    }
    // Automatic mips need a chain to write into, so this has to come before the levels are
    // allocated.
    if (format & rwRASTERFORMATAUTOMIPMAP)
        format |= rwRASTERFORMATMIPMAP;

    auto raster = new RwRaster;
    // A raster that is its own parent is a top-level one; locking and unlocking tell sub-rasters
    // apart by this.
    raster->parent = raster;
    raster->cType = static_cast<RwUInt8>(type);
    raster->cFlags = static_cast<RwUInt8>(flags & rwRASTERDONTALLOCATE);
    raster->format = format;
    raster->depth = DepthOf(format, depth, type);
    raster->baseWidth = std::max(0, width);
    raster->baseHeight = std::max(0, height);
    raster->width = raster->baseWidth;
    raster->height = raster->baseHeight;
    raster->ownsPixels = !dontAllocate;
    raster->stride = raster->width * RwRasterFormatBytesPerPixel(format);
    if (raster->ownsPixels && HasCpuPixels(raster))
    {
        // Without the mipmap flag there is a single level. With it, a 4 x 4 raster of four-byte
        // pixels gets levels of 64, 16 and 4 bytes, all zeroed.
        const RwInt32 levels = (format & rwRASTERFORMATMIPMAP) ? LevelCount(width, height) : 1;
        raster->levels.resize(static_cast<size_t>(levels));
        for (RwInt32 level = 0; level < levels; ++level)
            raster->levels[level].assign(static_cast<size_t>(LevelSide(width, level)) * LevelSide(height, level) *
                                             RwRasterFormatBytesPerPixel(format),
                                         0);
        // Entries start as opaque black, so a raster whose palette has not been filled yet reports
        // no alpha.
        if (format & rwRASTERFORMATPAL4)
            raster->paletteEntries.assign(16, RwRGBA{0, 0, 0, 255});
        else if (format & rwRASTERFORMATPAL8)
            raster->paletteEntries.assign(256, RwRGBA{0, 0, 0, 255});
    }
    // Comes last, so the backend sees the raster with its format, levels and palette in place. On
    // refusal the raster is deleted without a RasterDestroy call.
    if (raster->ownsPixels && !RwGetBackend().RasterCreate(raster))
    {
        platform::Log(platform::LogLevel::Error, "RwRasterCreate: the renderer refused a %d x %d raster\n", width,
                      height);
        delete raster;
        return nullptr;
    }
    return raster;
}

// Sub-rasters keep a plain pointer to their parent, so they must no longer be used once it is
// destroyed. Destroying a sub-raster leaves the parent untouched.
RwBool RwRasterDestroy(RwRaster* raster)
{
    if (raster == nullptr)
        return false;
    // Otherwise the context stack would keep a dangling pointer and hand it out later.
    g_contexts.erase(std::remove(g_contexts.begin(), g_contexts.end(), raster), g_contexts.end());
    // Matches RwRasterCreate, which announces a raster to the backend just when it owns its
    // pixels.
    if (raster->ownsPixels)
        RwGetBackend().RasterDestroy(raster);
    delete raster;
    return true;
}

// Turns subRaster, made with rwRASTERDONTALLOCATE, into a window on raster. Returns null and
// leaves it unchanged when an argument is null, it owns pixels, or the rectangle is empty or
// reaches outside raster.
RwRaster* RwRasterSubRaster(RwRaster* subRaster, RwRaster* raster, const RwRect* rect)
{
    if (subRaster == nullptr || raster == nullptr || rect == nullptr || subRaster->ownsPixels)
        return nullptr;
    RwRaster* top = raster->parent;
    // Offsets add up, so a window on a window points straight at the top raster: one at x 10
    // inside another at x 20 gets offset 30.
    const RwInt32 x = raster->nOffsetX + rect->x;
    const RwInt32 y = raster->nOffsetY + rect->y;
    if (rect->x < 0 || rect->y < 0 || rect->w <= 0 || rect->h <= 0 || rect->x + rect->w > raster->width ||
        rect->y + rect->h > raster->height)
    {
        platform::Log(platform::LogLevel::Error, "RwRasterSubRaster: rectangle %d,%d %dx%d outside the raster\n",
                      rect->x, rect->y, rect->w, rect->h);
        return nullptr;
    }
    subRaster->parent = top;
    subRaster->nOffsetX = static_cast<RwInt16>(x);
    subRaster->nOffsetY = static_cast<RwInt16>(y);
    subRaster->width = subRaster->baseWidth = rect->w;
    subRaster->height = subRaster->baseHeight = rect->h;
    subRaster->depth = top->depth;
    // The window covers the first level alone, so it does not claim a mip chain.
    subRaster->format = top->format & ~(rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP);
    subRaster->cType = top->cType;
    // Rows lie in the parent's memory, so stepping down one row takes the parent's full width, not
    // the window's.
    subRaster->stride = top->baseWidth * RwRasterFormatBytesPerPixel(top->format);
    return subRaster;
}

RwRaster* RwRasterGetParent(const RwRaster* raster)
{
    return raster->parent;
}

RwInt32 RwRasterGetWidth(const RwRaster* raster)
{
    return raster->width;
}

RwInt32 RwRasterGetHeight(const RwRaster* raster)
{
    return raster->height;
}

RwInt32 RwRasterGetDepth(const RwRaster* raster)
{
    return raster->depth;
}

RwInt32 RwRasterGetStride(const RwRaster* raster)
{
    return raster->stride;
}

RwInt32 RwRasterGetType(const RwRaster* raster)
{
    return raster->cType;
}

RwInt32 RwRasterGetFormat(const RwRaster* raster)
{
    return raster->format;
}

// A raster without CPU levels, such as a z-buffer, still reports one.
RwInt32 RwRasterGetNumLevels(const RwRaster* raster)
{
    return std::max<RwInt32>(1, static_cast<RwInt32>(raster->parent->levels.size()));
}

// A palettised raster is judged by its present entries, so the answer can change after a palette
// write. Other formats are judged by whether they can store alpha: an 8888 raster says true even
// if each pixel is opaque.
RwBool RwRasterHasAlpha(const RwRaster* raster)
{
    const RwRaster* top = raster->parent;
    if (IsPalettised(top->format))
    {
        for (const RwRGBA& entry : top->paletteEntries)
            if (entry.alpha != 255)
                return true;
        return false;
    }
    switch (PixelFormat(top->format))
    {
    case rwRASTERFORMAT1555:
    case rwRASTERFORMAT4444:
    case rwRASTERFORMAT8888:
        return true;
    default:
        return false;
    }
}

// Returns the first pixel of the level, or null if the raster is already locked, is a z-buffer or
// lacks that level. While a top-level raster is locked, its width, height and stride are those of
// the level: level 2 of a 64 x 32 raster with four-byte pixels shows 16 x 8 and stride 64.
RwUInt8* RwRasterLock(RwRaster* raster, RwUInt8 level, RwInt32 lockMode)
{
    if (raster == nullptr || raster->lockedLevel >= 0 || !HasCpuPixels(raster))
        return nullptr;
    RwRaster* top = raster->parent;
    if (top != raster)
    {
        // A sub-raster: a window on its parent's first level, with the parent's stride.
        if (level != 0 || top->lockedLevel >= 0 || top->levels.empty())
            return nullptr;
        // Camera rasters are drawn to by the renderer, so the CPU copy may be behind and is
        // fetched before reading. rwRASTERLOCKNOFETCH skips that for callers who can do without
        // it.
        if ((lockMode & rwRASTERLOCKREAD) && !(lockMode & rwRASTERLOCKNOFETCH) &&
            (top->cType == rwRASTERTYPECAMERA || top->cType == rwRASTERTYPECAMERATEXTURE))
            RwGetBackend().RasterReadBack(top);
        if (lockMode & rwRASTERLOCKWRITE)
            RwGetBackend().RasterWillWrite(top);
        const RwInt32 bpp = RwRasterFormatBytesPerPixel(top->format);
        raster->lockedLevel = 0;
        raster->lockMode = static_cast<RwUInt8>(lockMode);
        raster->stride = top->baseWidth * bpp;
        // Start of the window: with a parent 256 wide at four bytes a pixel the stride is 1024, so
        // offset 8,4 lies 4 * 1024 + 8 * 4 = 4128 bytes in.
        raster->cpPixels = top->levels[0].data() + static_cast<size_t>(raster->nOffsetY) * raster->stride +
                           static_cast<size_t>(raster->nOffsetX) * bpp;
        return raster->cpPixels;
    }
    // Also turns away a raster with no levels at all, for which even level 0 is out of range.
    if (level >= raster->levels.size())
        return nullptr;
    if ((lockMode & rwRASTERLOCKREAD) && !(lockMode & rwRASTERLOCKNOFETCH) &&
        (raster->cType == rwRASTERTYPECAMERA || raster->cType == rwRASTERTYPECAMERATEXTURE))
        RwGetBackend().RasterReadBack(raster);
    if (lockMode & rwRASTERLOCKWRITE)
        RwGetBackend().RasterWillWrite(raster);
    raster->lockedLevel = level;
    raster->lockMode = static_cast<RwUInt8>(lockMode);
    SetLevelGeometry(raster, level);
    raster->cpPixels = raster->levels[level].data();
    return raster->cpPixels;
}

// Ends the lock and, if it allowed writing, passes the pixels on. Null when the raster was not
// locked.
RwRaster* RwRasterUnlock(RwRaster* raster)
{
    if (raster == nullptr || raster->lockedLevel < 0)
        return nullptr;
    // Level and mode are read before they are cleared, as the mip and upload steps below depend on
    // them.
    const RwInt32 level = raster->lockedLevel;
    const bool wrote = (raster->lockMode & rwRASTERLOCKWRITE) != 0;
    raster->lockedLevel = -1;
    raster->lockMode = 0;
    raster->cpPixels = nullptr;
    RwRaster* top = raster->parent;
    // Puts the size back to level 0. A sub-raster keeps its own size and the parent's stride.
    if (top == raster)
        SetLevelGeometry(raster, 0);
    if (!wrote)
        return raster;
    // Runs upwards because each level is made from the one before. A write through a sub-raster
    // counts as level 0 and rebuilds the parent's whole chain. Levels written by hand do not
    // trigger this.
    if (level == 0 && (top->format & rwRASTERFORMATAUTOMIPMAP))
        for (size_t l = 1; l < top->levels.size(); ++l)
            BuildMipLevel(top, static_cast<RwInt32>(l));
    RwGetBackend().RasterUpload(top);
    return raster;
}

// The lock is held on the parent, so a raster and its sub-rasters share one palette lock. Null
// when there is no palette or it is already locked.
RwUInt8* RwRasterLockPalette(RwRaster* raster, RwInt32 lockMode)
{
    if (raster == nullptr)
        return nullptr;
    RwRaster* top = raster->parent;
    if (top->paletteEntries.empty() || top->paletteLockMode != 0)
        return nullptr;
    // A stored mode of 0 means unlocked, so a caller's 0 is turned into read and write; otherwise
    // the lock would not be seen.
    top->paletteLockMode = static_cast<RwUInt8>(lockMode == 0 ? rwRASTERLOCKREADWRITE : lockMode);
    if (top->paletteLockMode & rwRASTERLOCKWRITE)
        RwGetBackend().RasterWillWrite(top);
    // Points straight into the entries, so writes take effect at once on the CPU side; the backend
    // gets them at unlock.
    top->palette = reinterpret_cast<RwUInt8*>(top->paletteEntries.data());
    raster->palette = top->palette;
    return top->palette;
}

// Pass the same raster that was locked: the palette pointer is cleared on it and on its parent,
// not on other sub-rasters.
RwRaster* RwRasterUnlockPalette(RwRaster* raster)
{
    if (raster == nullptr)
        return nullptr;
    RwRaster* top = raster->parent;
    if (top->paletteLockMode == 0)
        return nullptr;
    const bool wrote = (top->paletteLockMode & rwRASTERLOCKWRITE) != 0;
    top->paletteLockMode = 0;
    top->palette = nullptr;
    raster->palette = nullptr;
    if (wrote)
        RwGetBackend().RasterUpload(top);
    return raster;
}

// Makes the raster current without taking ownership; a null one is refused and leaves the stack as
// it was.
RwRaster* RwRasterPushContext(RwRaster* raster)
{
    if (raster == nullptr)
        return nullptr;
    g_contexts.push_back(raster);
    return raster;
}

// Returns the raster taken off, not the one that is current afterwards; null on an empty stack.
RwRaster* RwRasterPopContext()
{
    if (g_contexts.empty())
        return nullptr;
    RwRaster* raster = g_contexts.back();
    g_contexts.pop_back();
    return raster;
}

RwRaster* RwRasterGetCurrentContext()
{
    return g_contexts.empty() ? nullptr : g_contexts.back();
}

// Draws raster, scaled to rect, onto the backend's current target; the context stack plays no
// part. Returns the source raster, or null when an argument or the target is missing.
RwRaster* RwRasterRenderScaled(RwRaster* raster, const RwRect* rect)
{
    RwRaster* target = RwBackendCurrentTarget();
    if (raster == nullptr || rect == nullptr || target == nullptr)
        return nullptr;
    // The parent's type decides: camera targets are drawn by the backend, while others are written
    // in their CPU copy and uploaded.
    const RwInt32 type = target->parent->cType;
    if (type == rwRASTERTYPECAMERA || type == rwRASTERTYPECAMERATEXTURE)
        RwGetBackend().DrawRaster(target, raster, *rect);
    else
        CpuRenderScaled(target, raster, *rect);
    return raster;
}
