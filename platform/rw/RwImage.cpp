/*
 * Holds images as rows of RGBA bytes or palette indices and moves them between files, rasters and
 * a colour quantiser. File reads turn the search path into candidate names and pick a reader from
 * the registered formats by extension; writes pick a writer the same way. Code that needs colours
 * gets them from RwImageGetPixelColour, which hides the depth. The quantiser works in steps: init,
 * add one or more images, resolve the palette, then match images to it; RwRasterSetFromImage runs
 * that sequence when an image does not fit a raster's palette. The format list and the search path
 * are process-wide state.
 */
#include "platform/rw/RwImage.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwStream.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

namespace
{
// Either callback may be null: reads skip or refuse a format without a reader, and RwImageWrite
// refuses one without a writer.
struct ImageFormat
{
    std::string extension; // lower case
    RwImageCallBackRead read;
    RwImageCallBackWrite write;
};

std::vector<ImageFormat>& Formats()
{
    // Built on the first call, so a format can be registered during static initialisation without
    // depending on the order in which source files are initialised.
    static std::vector<ImageFormat> formats;
    return formats;
}

std::string g_imagePath;
RwInt32 g_palQuantMaxDepth = 8;

std::string Lower(std::string text)
{
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // plain char can give for bytes above 127.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The result points into the format list, so it must not be kept across a registration or
// RwImageUnregisterImageFormats.
const ImageFormat* FindFormat(const std::string& extension)
{
    const std::string lower = Lower(extension);
    for (const ImageFormat& format : Formats())
        if (format.extension == lower)
            return &format;
    return nullptr;
}

// The extension of the file name part, without the dot; empty when none.
std::string ExtensionOf(const std::string& name)
{
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder: "maps.v2/wall" has no extension, while
    // "maps/wall.old.bmp" gives "bmp".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return name.substr(dot + 1);
}

// Splits the path afresh on each call, so a new path takes effect at the next read. Empty parts
// are dropped: "a;;b;" gives "a" and "b", and an empty path gives no folders.
std::vector<std::string> PathFolders()
{
    std::vector<std::string> folders;
    size_t start = 0;
    // The bound includes size() so that a path ending in ';' still gets one last pass; substr
    // accepts a start equal to the length and returns an empty string.
    while (start <= g_imagePath.size())
    {
        const size_t end = g_imagePath.find(';', start);
        const std::string folder = g_imagePath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty())
            folders.push_back(folder);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return folders;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    const char last = folder.back();
    // A folder that already ends in a separator, or in a drive colon such as "d:", takes the name
    // directly; a further backslash after the colon would turn a drive-relative path into one from
    // the root.
    if (last == '\\' || last == '/' || last == ':')
        return folder + name;
    return folder + "\\" + name;
}

// Picks one file and one reader. The first existing candidate decides the result: if its reader
// fails, later folders and formats are not tried.
RwImage* TryRead(const std::string& name)
{
    std::vector<std::string> candidates;
    for (const std::string& folder : PathFolders())
        candidates.push_back(Join(folder, name));
    // The plain name goes last, so a file in a search folder wins over one of the same name
    // relative to the current directory.
    candidates.push_back(name);
    const std::string extension = ExtensionOf(name);
    for (const std::string& candidate : candidates)
    {
        if (!extension.empty())
        {
            // The extension is the same for each candidate, so an unknown one ends the search
            // before any file is looked up.
            const ImageFormat* format = FindFormat(extension);
            if (format == nullptr || format->read == nullptr)
                return nullptr;
            if (!RwFileExists(candidate.c_str()))
                continue;
            return format->read(candidate.c_str());
        }
        // Without an extension, a folder is tried with the formats in registration order before
        // the next folder. With path "a;b" and formats bmp and dds the order is a\wall.bmp,
        // a\wall.dds, b\wall.bmp, b\wall.dds, wall.bmp, wall.dds.
        for (const ImageFormat& format : Formats())
        {
            if (format.read == nullptr)
                continue;
            const std::string full = candidate + "." + format.extension;
            if (RwFileExists(full.c_str()))
                return format.read(full.c_str());
        }
    }
    return nullptr;
}

// Red sits in the low byte, so {1, 2, 3, 4} packs to 0x04030201. Channel numbers 0 to 3 then mean
// red, green, blue and alpha.
RwUInt32 Pack(const RwRGBA& c)
{
    return RwUInt32(c.red) | (RwUInt32(c.green) << 8) | (RwUInt32(c.blue) << 16) | (RwUInt32(c.alpha) << 24);
}

RwUInt8 Channel(RwUInt32 v, int channel)
{
    return static_cast<RwUInt8>(v >> (8 * channel));
}

bool ValidDepth(RwInt32 depth)
{
    return depth == 4 || depth == 8 || depth == 32;
}
}

bool RwReadWholeFile(const RwChar* path, std::vector<RwUInt8>& out)
{
    std::unique_ptr<RwFile> file = RwFileOpen(path, "rb");
    if (!file)
        return false;
    out.clear();
    const long size = file->Size();
    // A negative size means the length is not known up front; the file is then read in blocks
    // until a read returns nothing.
    if (size >= 0)
    {
        out.resize(static_cast<size_t>(size));
        // A short read counts as failure, but out keeps its full size then, so callers must go by
        // the return value.
        return file->Read(out.data(), out.size()) == out.size();
    }
    RwUInt8 buffer[65536];
    size_t n;
    while ((n = file->Read(buffer, sizeof(buffer))) > 0)
        out.insert(out.end(), buffer, buffer + n);
    return true;
}

// Sets up only the description; cpPixels stays null until RwImageAllocatePixels is called. The
// caller owns the image and ends it with RwImageDestroy.
RwImage* RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth)
{
    // The side limit also bounds the memory: 16384 x 16384 pixels of four bytes are 2^30 bytes.
    if (width <= 0 || height <= 0 || width > kRwImageMaxSide || height > kRwImageMaxSide || !ValidDepth(depth))
    {
        platform::Log(platform::LogLevel::Error, "RwImageCreate: invalid image %d x %d x %d\n", width, height, depth);
        return nullptr;
    }
    RwImage* image = new RwImage;
    image->width = width;
    image->height = height;
    image->depth = depth;
    // Depth 4 still takes a whole byte per pixel, so a row 10 pixels wide is 10 bytes at depth 4
    // or 8 and 40 bytes at depth 32.
    image->stride = depth == 32 ? width * 4 : width;
    return image;
}

// Null is accepted and gives false, which lets callers pass an optional image without a test. Only
// pixelStore and paletteStore are freed with the image; memory that cpPixels or palette points to
// elsewhere stays with its owner.
RwBool RwImageDestroy(RwImage* image)
{
    delete image;
    return image != nullptr;
}

RwImage* RwImageAllocatePixels(RwImage* image)
{
    // The stride is computed again from width and depth, so a value the caller put there is lost.
    // Calling this on an image that has pixels replaces them with zeros.
    image->stride = image->depth == 32 ? image->width * 4 : image->width;
    image->pixelStore.assign(static_cast<size_t>(image->stride) * image->height, 0);
    image->cpPixels = image->pixelStore.data();
    if (image->depth == 4 || image->depth == 8)
    {
        image->paletteStore.assign(image->depth == 4 ? 16 : 256, RwRGBA{0, 0, 0, 255});
        image->palette = image->paletteStore.data();
    }
    return image;
}

// Makes no check of x, y or cpPixels; callers keep the position inside the image and make sure it
// has pixels.
RwRGBA RwImageGetPixelColour(const RwImage* image, RwInt32 x, RwInt32 y)
{
    const RwUInt8* row = image->cpPixels + static_cast<size_t>(y) * image->stride;
    if (image->depth == 32)
        return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
    const RwUInt8 index = row[x];
    const RwInt32 entries = image->depth == 4 ? 16 : 256;
    // Depth 4 indices are stored in whole bytes and can hold 16 or more; those, and images without
    // a palette, read as opaque black instead of running past the entries.
    if (image->palette == nullptr || index >= entries)
        return {0, 0, 0, 255};
    return image->palette[index];
}

// Returns a new image that the caller must destroy; the source is left as it was.
RwImage* RwImageConvertTo32(const RwImage* image)
{
    if (image == nullptr || image->cpPixels == nullptr)
        return nullptr;
    RwImage* out = RwImageCreate(image->width, image->height, 32);
    if (out == nullptr)
        return nullptr;
    RwImageAllocatePixels(out);
    for (RwInt32 y = 0; y < image->height; ++y)
        for (RwInt32 x = 0; x < image->width; ++x)
        {
            const RwRGBA c = RwImageGetPixelColour(image, x, y);
            // Copying the struct as a whole relies on RwRGBA being four bytes in the order red,
            // green, blue, alpha, the order of a 32-bit row.
            std::memcpy(out->cpPixels + static_cast<size_t>(y) * out->stride + x * 4, &c, 4);
        }
    return out;
}

RwImage* RwImageResize(RwImage* image, RwInt32 width, RwInt32 height)
{
    if (image == nullptr || width <= 0 || height <= 0 || width > kRwImageMaxSide || height > kRwImageMaxSide)
        return nullptr;
    // With no pixels yet, only the description changes, and a later RwImageAllocatePixels uses the
    // new size.
    if (image->cpPixels == nullptr)
    {
        image->width = width;
        image->height = height;
        image->stride = image->depth == 32 ? width * 4 : width;
        return image;
    }
    const RwInt32 bpp = image->depth == 32 ? 4 : 1;
    std::vector<RwUInt8> pixels(static_cast<size_t>(width) * bpp * height, 0);
    const RwInt32 rows = std::min(height, image->height);
    // Only the part both sizes share is copied: going from 4 x 4 to 6 x 2 keeps two rows of four
    // pixels. The added pixels are zero, which is transparent black at depth 32 and palette entry
    // 0 otherwise.
    const RwInt32 rowBytes = std::min(width, image->width) * bpp;
    for (RwInt32 y = 0; y < rows; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * width * bpp,
                    image->cpPixels + static_cast<size_t>(y) * image->stride, rowBytes);
    // From here the image uses its own storage even if cpPixels pointed elsewhere before, and
    // pixel pointers fetched earlier must not be used any more. The palette is kept.
    image->pixelStore = std::move(pixels);
    image->cpPixels = image->pixelStore.data();
    image->width = width;
    image->height = height;
    image->stride = width * bpp;
    return image;
}

// Stops at the first pixel whose alpha is not 255. In a palettised image only entries that pixels
// use count, so an unused transparent entry does not matter.
RwBool RwImageHasAlpha(const RwImage* image)
{
    if (image == nullptr || image->cpPixels == nullptr)
        return false;
    for (RwInt32 y = 0; y < image->height; ++y)
        for (RwInt32 x = 0; x < image->width; ++x)
            if (RwImageGetPixelColour(image, x, y).alpha != 255)
                return true;
    return false;
}

// Works in place and returns the same image. On failure it returns null and the image still
// belongs to the caller; the mask is only read.
RwImage* RwImageApplyMask(RwImage* image, const RwImage* mask)
{
    if (image == nullptr || mask == nullptr || image->cpPixels == nullptr || mask->cpPixels == nullptr)
        return nullptr;
    if (image->width != mask->width || image->height != mask->height)
    {
        platform::Log(platform::LogLevel::Error, "RwImageApplyMask: mask %d x %d does not fit image %d x %d\n",
                      mask->width, mask->height, image->width, image->height);
        return nullptr;
    }
    // Alpha per pixel needs depth 32. The converted pixels are moved into the existing object, so
    // the caller's pointer stays valid.
    if (image->depth != 32)
    {
        RwImage* full = RwImageConvertTo32(image);
        if (full == nullptr)
            return nullptr;
        image->depth = 32;
        image->pixelStore = std::move(full->pixelStore);
        // The moved vector keeps its buffer, so the pointer has to be taken from the new owner
        // before the emptied temporary is destroyed.
        image->cpPixels = image->pixelStore.data();
        image->stride = full->stride;
        image->paletteStore.clear();
        image->palette = nullptr;
        RwImageDestroy(full);
    }
    for (RwInt32 y = 0; y < image->height; ++y)
    {
        RwUInt8* p = image->cpPixels + static_cast<size_t>(y) * image->stride;
        for (RwInt32 x = 0; x < image->width; ++x)
        {
            const RwRGBA m = RwImageGetPixelColour(mask, x, y);
            // The channels are added as ints, so the sum, at most 765, does not wrap: a mask
            // colour of 200, 100, 0 gives alpha 100. The mask's own alpha has no effect, and the
            // image's former alpha is replaced.
            p[x * 4 + 3] = static_cast<RwUInt8>((m.red + m.green + m.blue) / 3);
        }
    }
    return image;
}

// Null clears the path. The returned text belongs to the stored path and holds only until the next
// call.
const RwChar* RwImageSetPath(const RwChar* path)
{
    g_imagePath = path != nullptr ? path : "";
    return g_imagePath.c_str();
}

RwBool RwImageRegisterImageFormat(const RwChar* extension, RwImageCallBackRead read, RwImageCallBackWrite write)
{
    if (extension == nullptr || *extension == '\0')
        return false;
    const std::string lower = Lower(extension);
    for (ImageFormat& format : Formats())
    {
        if (format.extension == lower)
        {
            // Registering an extension again swaps its callbacks but keeps its place in the list,
            // and so its rank when a name without extension is read.
            format.read = read;
            format.write = write;
            return true;
        }
    }
    Formats().push_back({lower, read, write});
    return true;
}

void RwImageUnregisterImageFormats()
{
    Formats().clear();
}

// Looks in the same order as RwImageRead but adds no extension. found is written only on success
// and must not be null.
bool RwImageFindFile(const RwChar* fileName, std::string* found)
{
    if (fileName == nullptr || *fileName == '\0')
        return false;
    std::vector<std::string> candidates;
    for (const std::string& folder : PathFolders())
        candidates.push_back(Join(folder, fileName));
    candidates.push_back(fileName);
    for (const std::string& candidate : candidates)
    {
        if (RwFileExists(candidate.c_str()))
        {
            *found = candidate;
            return true;
        }
    }
    return false;
}

RwImage* RwImageRead(const RwChar* imageName)
{
    if (imageName == nullptr || *imageName == '\0')
        return nullptr;
    return TryRead(imageName);
}

RwImage* RwImageReadMaskedImage(const RwChar* imageName, const RwChar* maskName)
{
    RwImage* image = RwImageRead(imageName);
    // No mask name means the plain image is wanted; a failed image read also ends here, before the
    // mask is looked for.
    if (image == nullptr || maskName == nullptr || *maskName == '\0')
        return image;
    RwImage* mask = RwImageRead(maskName);
    if (mask == nullptr)
        return image; // an image without its mask is still drawn
    RwImage* masked = RwImageApplyMask(image, mask);
    // The mask can go at once, because RwImageApplyMask has copied its intensities into the image.
    RwImageDestroy(mask);
    // A mask that was read but does not fit, for example by its size, fails the whole call, unlike
    // a mask that could not be read.
    if (masked == nullptr)
    {
        RwImageDestroy(image);
        return nullptr;
    }
    return image;
}

RwImage* RwImageWrite(RwImage* image, const RwChar* imageName)
{
    if (image == nullptr || imageName == nullptr)
        return nullptr;
    // A name without extension finds no writer, since RwImageRegisterImageFormat refuses an empty
    // extension.
    const ImageFormat* format = FindFormat(ExtensionOf(imageName));
    if (format == nullptr || format->write == nullptr)
    {
        platform::Log(platform::LogLevel::Error, "RwImageWrite: no writer for %s\n", imageName);
        return nullptr;
    }
    return format->write(image, imageName);
}

// Gives the image's own size unchanged. The output pointers are written without a check, and stay
// untouched when image is null.
RwImage* RwImageFindRasterFormat(RwImage* image, RwInt32 rasterType, RwInt32* width, RwInt32* height,
                                 RwInt32* depth, RwInt32* format)
{
    if (image == nullptr)
        return nullptr;
    *width = image->width;
    *height = image->height;
    RwInt32 f = 0;
    switch (image->depth)
    {
    case 4:
        f = rwRASTERFORMATPAL4 | rwRASTERFORMAT8888;
        *depth = 4;
        break;
    case 8:
        f = rwRASTERFORMATPAL8 | rwRASTERFORMAT8888;
        *depth = 8;
        break;
    default:
        // Alpha is reported only when a pixel uses it, so an opaque 32-bit image gets the format
        // without alpha; that costs a scan of all its pixels.
        f = RwImageHasAlpha(image) ? rwRASTERFORMAT8888 : rwRASTERFORMAT888;
        *depth = 32;
        break;
    }
    *format = f | (rasterType & rwRASTERTYPEMASK);
    return image;
}

RwImage* RwImageSetFromRaster(RwImage* image, RwRaster* raster)
{
    if (image == nullptr || raster == nullptr)
        return nullptr;
    const RwInt32 format = RwRasterGetFormat(raster);
    const bool palettised = (format & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) != 0;
    if (image->width != raster->width || image->height != raster->height || image->cpPixels == nullptr)
        return nullptr;
    // There is no quantising in this direction, so a true-colour raster needs a 32-bit image.
    if (!palettised && image->depth != 32)
        return nullptr;
    // The checks above return before the lock is taken; from here on the function runs through to
    // the unlock.
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
    if (pixels == nullptr)
        return nullptr;
    std::vector<RwRGBA> palette = raster->parent->paletteEntries;
    const RwInt32 bpp = RwRasterFormatBytesPerPixel(format);
    for (RwInt32 y = 0; y < image->height; ++y)
    {
        const RwUInt8* in = pixels + static_cast<size_t>(y) * raster->stride;
        RwUInt8* out = image->cpPixels + static_cast<size_t>(y) * image->stride;
        for (RwInt32 x = 0; x < image->width; ++x, in += bpp)
        {
            // Between palettised formats the indices are copied as they are and the colours follow
            // after the loop; otherwise each pixel is decoded to RGBA.
            if (palettised && image->depth != 32)
            {
                out[x] = *in;
                continue;
            }
            RwRGBA c;
            if (palettised)
                c = *in < palette.size() ? palette[*in] : RwRGBA{0, 0, 0, 255};
            else
                c = RwRasterDecodePixel(format, in);
            std::memcpy(out + x * 4, &c, 4);
        }
    }
    RwRasterUnlock(raster);
    if (palettised && image->depth != 32 && image->palette != nullptr)
    {
        // Limits the copy to what both palettes hold: 256 raster entries going to a depth 4 image
        // copy 16.
        const size_t entries = std::min<size_t>(palette.size(), image->depth == 4 ? 16 : 256);
        std::copy(palette.begin(), palette.begin() + entries, image->palette);
    }
    return image;
}

RwRaster* RwRasterSetFromImage(RwRaster* raster, RwImage* image)
{
    if (raster == nullptr || image == nullptr || image->cpPixels == nullptr)
        return nullptr;
    const RwInt32 format = RwRasterGetFormat(raster);
    const bool palettised = (format & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) != 0;
    if (image->width != raster->width || image->height != raster->height)
    {
        platform::Log(platform::LogLevel::Error, "RwRasterSetFromImage: image %d x %d, raster %d x %d\n", image->width,
                      image->height, raster->width, raster->height);
        return nullptr;
    }
    const RwInt32 paletteSize = (format & rwRASTERFORMATPAL4) ? 16 : 256;
    RwImage* source = image;
    RwImage* quantised = nullptr;
    // An image whose indices fit keeps them and its palette: depth 4 for either raster kind, depth
    // 8 for 256 entries. A 32-bit image, or depth 8 going to 16 entries, is reduced first.
    if (palettised && (image->depth == 32 || (image->depth == 8 && paletteSize == 16)))
    {
        // Colours that do not fit the raster's palette go through the quantiser.
        quantised = RwImageCreate(image->width, image->height, paletteSize == 16 ? 4 : 8);
        RwImageAllocatePixels(quantised);
        RwPalQuant pq;
        RwPalQuantInit(&pq);
        RwPalQuantAddImage(&pq, image, 1.0f);
        // With fewer colours than entries, the rest of the palette stays opaque black from
        // RwImageAllocatePixels.
        RwPalQuantResolvePalette(quantised->palette, paletteSize, &pq);
        // Not packed, since an RwImage keeps one index per byte even at depth 4.
        RwPalQuantMatchImage(quantised->cpPixels, quantised->stride, quantised->depth, false, &pq, image);
        RwPalQuantTerm(&pq);
        source = quantised;
    }
    // The loop below writes the pixels of each row in full and reads none back, so the old
    // contents are not needed.
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE | rwRASTERLOCKNOFETCH);
    if (pixels == nullptr)
    {
        RwImageDestroy(quantised);
        return nullptr;
    }
    const RwInt32 bpp = RwRasterFormatBytesPerPixel(format);
    // Strips the palette and type flags so that the comparisons below see the pixel layout alone.
    const RwInt32 pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;
    // Most textures are true-colour pictures going into four-byte rasters,
    // which store blue, green, red, alpha (255 where the format has none):
    // a byte swap per pixel, done without the general encoder.
    const bool swapOnly = !palettised && source->depth == 32 && bpp == 4;
    const bool opaque = pixelFormat == rwRASTERFORMAT888 || pixelFormat == rwRASTERFORMAT24;
    for (RwInt32 y = 0; y < source->height; ++y)
    {
        RwUInt8* out = pixels + static_cast<size_t>(y) * raster->stride;
        const RwUInt8* in = source->cpPixels + static_cast<size_t>(y) * source->stride;
        if (swapOnly)
        {
            for (RwInt32 x = 0; x < source->width; ++x, out += 4, in += 4)
            {
                // Image bytes 10, 20, 30, 40 are stored as 30, 20, 10, 40, or with 255 last when
                // the format has no alpha.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = opaque ? RwUInt8{255} : in[3];
            }
            continue;
        }
        for (RwInt32 x = 0; x < source->width; ++x, out += bpp)
        {
            if (palettised)
                *out = in[x];
            else
                RwRasterEncodePixel(format, RwImageGetPixelColour(source, x, y), out);
        }
    }
    if (palettised && source->palette != nullptr)
    {
        std::vector<RwRGBA>& entries = raster->parent->paletteEntries;
        // A 16-colour image in a 256-entry raster replaces the first 16 entries and leaves the
        // others as they were; its indices do not reach those.
        const size_t n = std::min<size_t>(entries.size(), source->depth == 4 ? 16 : 256);
        std::copy(source->palette, source->palette + n, entries.begin());
    }
    RwRasterUnlock(raster);
    // quantised is null when the image was used directly, which RwImageDestroy accepts.
    RwImageDestroy(quantised);
    return raster;
}

RwBool RwPalQuantSetMaxDepth(RwInt32 depth)
{
    if (depth != 4 && depth != 8)
        return false;
    g_palQuantMaxDepth = depth;
    return true;
}

// Must come before the first RwPalQuantAddImage when a quantiser is reused, because adding builds
// on the colours already there.
RwBool RwPalQuantInit(RwPalQuant* pq)
{
    pq->colours.clear();
    pq->palette.clear();
    return true;
}

void RwPalQuantTerm(RwPalQuant* pq)
{
    pq->colours.clear();
    pq->palette.clear();
}

void RwPalQuantAddImage(RwPalQuant* pq, const RwImage* image, RwReal weight)
{
    if (image == nullptr || image->cpPixels == nullptr)
        return;
    // Starts from the earlier totals so that several images can share a palette. A colour on 3
    // pixels at weight 1.0 and on 2 pixels of a second image at weight 0.5 ends with 4.0.
    std::unordered_map<RwUInt32, double> counts;
    for (const auto& [colour, w] : pq->colours)
        counts[colour] += w;
    for (RwInt32 y = 0; y < image->height; ++y)
        for (RwInt32 x = 0; x < image->width; ++x)
            counts[Pack(RwImageGetPixelColour(image, x, y))] += weight;
    pq->colours.assign(counts.begin(), counts.end());
    // A fixed order keeps the palette the same from run to run.
    std::sort(pq->colours.begin(), pq->colours.end());
}

// The caller's palette needs room for maxColours entries. The result is also kept in pq->palette,
// which RwPalQuantMatchImage needs.
RwInt32 RwPalQuantResolvePalette(RwRGBA* palette, RwInt32 maxColours, RwPalQuant* pq)
{
    pq->palette.clear();
    if (maxColours <= 0 || pq->colours.empty())
        return 0;
    using Entry = std::pair<RwUInt32, double>;
    // A half-open range of the colours array. The boxes cover the array without overlap, so
    // sorting inside one leaves the others alone.
    struct Box
    {
        size_t begin;
        size_t end;
    };
    // Works on a copy, because the splitting reorders the colours while pq->colours must stay as
    // added.
    std::vector<Entry> colours = pq->colours;
    std::vector<Box> boxes = {{0, colours.size()}};
    // Median cut: split the box with the widest channel range at its weighted median.
    while (static_cast<RwInt32>(boxes.size()) < maxColours)
    {
        int bestBox = -1;
        int bestChannel = 0;
        int bestRange = 0;
        for (size_t b = 0; b < boxes.size(); ++b)
        {
            if (boxes[b].end - boxes[b].begin < 2)
                continue;
            for (int channel = 0; channel < 4; ++channel)
            {
                int lo = 255;
                int hi = 0;
                for (size_t i = boxes[b].begin; i < boxes[b].end; ++i)
                {
                    lo = std::min<int>(lo, Channel(colours[i].first, channel));
                    hi = std::max<int>(hi, Channel(colours[i].first, channel));
                }
                // Only a strictly wider range wins, so ties go to the earlier box and the lower
                // channel and the result is repeatable.
                if (hi - lo > bestRange)
                {
                    bestRange = hi - lo;
                    bestBox = static_cast<int>(b);
                    bestChannel = channel;
                }
            }
        }
        // The added colours are distinct, so a box of two or more has some range. No candidate
        // means one colour per box: an image with no more than maxColours colours keeps them
        // exactly.
        if (bestBox < 0)
            break;
        Box box = boxes[bestBox];
        std::sort(colours.begin() + box.begin, colours.begin() + box.end, [&](const Entry& a, const Entry& b) {
            return Channel(a.first, bestChannel) < Channel(b.first, bestChannel);
        });
        double total = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += colours[i].second;
        double running = 0;
        size_t split = box.begin + 1;
        // Stopping before the last colour leaves at least one on each side. Weights 1, 1, 6, 2
        // total 10; the running sums 1, 2, 8 reach 5 at the third colour, so the split is three
        // against one.
        for (size_t i = box.begin; i < box.end - 1; ++i)
        {
            running += colours[i].second;
            split = i + 1;
            if (running >= total / 2)
                break;
        }
        // The lower part keeps its place and the upper one goes to the end; the final order of the
        // boxes is the order of the palette entries.
        boxes[bestBox] = {box.begin, split};
        boxes.push_back({split, box.end});
    }
    for (const Box& box : boxes)
    {
        double sum[4] = {0, 0, 0, 0};
        double total = 0;
        for (size_t i = box.begin; i < box.end; ++i)
        {
            // The small floor keeps total above zero when images were added with weight 0, so the
            // divisions below stay defined.
            const double w = std::max(colours[i].second, 1e-9);
            for (int c = 0; c < 4; ++c)
                sum[c] += Channel(colours[i].first, c) * w;
            total += w;
        }
        RwRGBA entry;
        // Adding 0.5 rounds the weighted mean to the nearest value: red 10 at weight 3 and red 20
        // at weight 1 average 12.5 and give 13.
        entry.red = static_cast<RwUInt8>(sum[0] / total + 0.5);
        entry.green = static_cast<RwUInt8>(sum[1] / total + 0.5);
        entry.blue = static_cast<RwUInt8>(sum[2] / total + 0.5);
        entry.alpha = static_cast<RwUInt8>(sum[3] / total + 0.5);
        pq->palette.push_back(entry);
    }
    std::copy(pq->palette.begin(), pq->palette.end(), palette);
    return static_cast<RwInt32>(pq->palette.size());
}

// Needs a palette from RwPalQuantResolvePalette; without one the destination is left untouched.
// The image need not be one of those added, since each colour takes its nearest entry.
void RwPalQuantMatchImage(RwUInt8* dstPixels, RwInt32 dstStride, RwInt32 dstDepth, RwBool dstPacked, RwPalQuant* pq,
                          const RwImage* image)
{
    if (pq->palette.empty() || image == nullptr || image->cpPixels == nullptr)
        return;
    // Remembers the answer per packed colour, so the palette is searched once for each distinct
    // colour and not for each pixel.
    std::unordered_map<RwUInt32, RwUInt8> cache;
    auto nearest = [&](const RwRGBA& c) {
        const RwUInt32 key = Pack(c);
        auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
        int best = 0;
        // Larger than any possible distance, 4 x 255 x 255 = 260100, so the first entry always
        // replaces it. Later ties keep the lower index.
        int bestDistance = 1 << 30;
        for (size_t i = 0; i < pq->palette.size(); ++i)
        {
            const RwRGBA& p = pq->palette[i];
            const int dr = p.red - c.red, dg = p.green - c.green, db = p.blue - c.blue, da = p.alpha - c.alpha;
            const int distance = dr * dr + dg * dg + db * db + da * da;
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = static_cast<int>(i);
            }
        }
        cache.emplace(key, static_cast<RwUInt8>(best));
        return static_cast<RwUInt8>(best);
    };
    for (RwInt32 y = 0; y < image->height; ++y)
    {
        RwUInt8* row = dstPixels + static_cast<size_t>(y) * dstStride;
        for (RwInt32 x = 0; x < image->width; ++x)
        {
            const RwUInt8 index = nearest(RwImageGetPixelColour(image, x, y));
            if (dstDepth == 4 && dstPacked)
            {
                RwUInt8& byte = row[x / 2];
                // Each write keeps the other half of the byte: indices 3 and 10 side by side
                // become 0x3A. With an odd width the low half of the last byte keeps what it held
                // before.
                byte = (x & 1) ? static_cast<RwUInt8>((byte & 0xF0) | (index & 0x0F))
                               : static_cast<RwUInt8>((byte & 0x0F) | (index << 4));
            }
            else
                row[x] = index;
        }
    }
}
