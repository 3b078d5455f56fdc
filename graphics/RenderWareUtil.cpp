/*
 * Moves pictures between rasters, images and files, with a 32-bit image as the middle form. A
 * screenshot is read from the camera's raster into an image that SaveImage can then write out.
 * Depth conversion passes through such an image too, adding a quantised copy when the result needs
 * a palette.
 */
#include "graphics/RenderWareUtil.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"

#include <string>
#include <vector>

RwImage* RenderWareUtil::GrabCameraImage(RwCamera* camera)
{
    RwRaster* frameBuffer = camera != nullptr ? RwCameraGetRaster(camera) : nullptr;
    if (frameBuffer == nullptr)
        return nullptr;
    RwImage* image = RwImageCreate(RwRasterGetWidth(frameBuffer), RwRasterGetHeight(frameBuffer), 32);
    if (image == nullptr)
        return nullptr;
    // An image whose pixels could not be read back is no picture of the camera.
    if (RwImageAllocatePixels(image) == nullptr || RwImageSetFromRaster(image, frameBuffer) == nullptr)
    {
        RwImageDestroy(image);
        return nullptr;
    }
    return image;
}

bool RenderWareUtil::SaveImage(RwImage* image, const char* path)
{
    // Written beside its place and moved there once complete, so a full disk
    // leaves no cut picture and spares one already under the name.
    if (RwImageGetPixels(image) == nullptr)
    {
        DebugPrintf("RwImageGetPixels failed!\n");
        return false;
    }
    // Returns true only when both writes took their full length, so a short write reaches
    // WriteReplacing as a failure.
    const auto writePicture = [image](File& file) {
        unsigned char header[18] = {};
        // TGA type 2 is uncompressed true colour. Sizes are stored low byte first, so a width of
        // 800 (0x320) becomes 0x20, 0x03.
        header[2] = 2;
        header[12] = static_cast<unsigned char>(image->width);
        header[13] = static_cast<unsigned char>(image->width >> 8);
        header[14] = static_cast<unsigned char>(image->height);
        header[15] = static_cast<unsigned char>(image->height >> 8);
        header[16] = 24;
        const bool headerWritten = file.write(header, sizeof(header)) == static_cast<int>(sizeof(header));
        std::vector<unsigned char> pixels;
        pixels.reserve(static_cast<size_t>(image->width) * image->height * 3);
        // With the descriptor byte left at zero a TGA starts at the bottom left, so rows go out
        // last to first.
        for (int y = image->height - 1; y >= 0; --y)
        {
            const unsigned char* row = image->cpPixels + static_cast<size_t>(y) * image->stride;
            for (int x = 0; x < image->width; ++x)
            {
                // 32-bit pixels are read directly as red, green, blue, alpha; other depths go
                // through the lookup. TGA wants blue first, and alpha is dropped.
                const RwRGBA c = image->depth == 32
                                     ? RwRGBA{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]}
                                     : RwImageGetPixelColour(image, x, y);
                pixels.push_back(c.blue);
                pixels.push_back(c.green);
                pixels.push_back(c.red);
            }
        }
        return headerWritten &&
               file.write(pixels.data(), static_cast<int>(pixels.size())) == static_cast<int>(pixels.size());
    };
    const FileSystem::WriteResult result = FileSystem::Instance()->WriteReplacing(path, "wb", writePicture);
    if (result == FileSystem::WriteResult::kWritten)
        return true;
    if (result == FileSystem::WriteResult::kNotCreated)
        DebugError("RenderWareUtil::SaveImage could not create file: %s\n", path);
    else
        DebugError("RenderWareUtil::SaveImage could not write file: %s\n", path);
    return false;
}

RwRaster* ConvertRasterDepth(RwRaster* raster, int depth)
{
    DebugPrintf("Converting raster 0x%p to bitdept %d\n", static_cast<void*>(raster), depth);
    const int width = RwRasterGetWidth(raster);
    const int height = RwRasterGetHeight(raster);
    // The palette flag is added to the 8888 format; a depth other than 4 or 8 gets no palette.
    int format = rwRASTERTYPETEXTURE | rwRASTERFORMAT8888;
    if (depth == 4)
        format |= rwRASTERFORMATPAL4;
    else if (depth == 8)
        format |= rwRASTERFORMATPAL8;
    RwRaster* converted = RwRasterCreate(width, height, depth, format);
    if (converted == nullptr)
        return nullptr;
    RwImage* full = RwImageCreate(width, height, 32);
    RwImageAllocatePixels(full);
    RwImageSetFromRaster(full, raster);
    RwImage* target = full;
    if (depth == 4 || depth == 8)
    {
        target = RwImageCreate(width, height, depth);
        RwImageAllocatePixels(target);
        // The quantiser gathers the colours of the full image, resolves them into at most 16 (1 <<
        // 4) or 256 (1 << 8) entries, then writes a palette index per pixel into target. The
        // palette must be resolved before matching.
        RwPalQuant quantiser;
        RwPalQuantInit(&quantiser);
        RwPalQuantAddImage(&quantiser, full, 1.0f);
        RwPalQuantResolvePalette(RwImageGetPalette(target), 1 << depth, &quantiser);
        RwPalQuantMatchImage(RwImageGetPixels(target), RwImageGetStride(target), depth, false, &quantiser, full);
        RwPalQuantTerm(&quantiser);
    }
    RwRasterSetFromImage(converted, target);
    // At depth 32 target is full itself, and destroying both would free one image twice.
    if (target != full)
        RwImageDestroy(target);
    RwImageDestroy(full);
    return converted;
}
