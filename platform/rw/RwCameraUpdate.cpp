/*
 * Opens and closes drawing into a camera's frame buffer, and clears, presents and resizes rasters
 * through the backend. g_updating remembers the one camera whose update is open: begin sets it
 * once the backend has accepted the view, and end clears it.
 */
#include "platform/rw/RwCameraUpdate.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RwRaster.h"

namespace
{
RwCamera* g_updating = nullptr;
}

RwCamera* RwCameraBeginUpdate(RwCamera* camera)
{
    if (camera == nullptr || camera->frameBuffer == nullptr)
        return nullptr;
    // An update still open, even this camera's own, is closed first, so begins do not nest in the
    // backend.
    if (g_updating != nullptr)
        RwBackendEndUpdate();
    RwCameraUpdateView(camera);
    if (!RwBackendBeginUpdate(RwCameraGetBackendView(camera)))
    {
        g_updating = nullptr;
        return nullptr;
    }
    g_updating = camera;
    return camera;
}

RwCamera* RwCameraEndUpdate(RwCamera* camera)
{
    if (camera == nullptr)
        return nullptr;
    // Ending a camera that is not the open one leaves the other's update running and still returns
    // the camera.
    if (g_updating == camera)
    {
        RwBackendEndUpdate();
        g_updating = nullptr;
    }
    return camera;
}

RwCamera* RwCameraClear(RwCamera* camera, const RwRGBA* colour, RwInt32 clearMode)
{
    if (camera == nullptr || camera->frameBuffer == nullptr)
        return nullptr;
    const RwRGBA black = {0, 0, 0, 255};
    RwGetBackend().Clear(RwCameraGetBackendView(camera), colour != nullptr ? *colour : black, clearMode);
    return camera;
}

RwCamera* RwCameraShowRaster(RwCamera* camera, void*, RwUInt32 flags)
{
    if (camera == nullptr || camera->frameBuffer == nullptr)
        return nullptr;
    RwGetBackend().ShowRaster(camera->frameBuffer, flags);
    return camera;
}

RwRaster* RwRasterResize(RwRaster* raster, RwInt32 width, RwInt32 height)
{
    if (raster == nullptr || raster->parent != raster || !raster->ownsPixels || raster->lockedLevel >= 0)
        return nullptr;
    const RwInt32 type = raster->cType & rwRASTERTYPEMASK;
    if (type != rwRASTERTYPECAMERA && type != rwRASTERTYPECAMERATEXTURE && type != rwRASTERTYPEZBUFFER)
        return nullptr;
    if (width <= 0 || height <= 0 || width > kRwRasterMaxSide || height > kRwRasterMaxSide)
    {
        platform::Log(platform::LogLevel::Error, "RwRasterResize: %d x %d is no raster size\n", width, height);
        return nullptr;
    }
    const RwInt32 bpp = RwRasterFormatBytesPerPixel(raster->format);
    raster->width = raster->baseWidth = width;
    raster->height = raster->baseHeight = height;
    raster->stride = width * bpp;
    // A z raster gets new dimensions but no CPU pixels here. Other types keep a single zeroed
    // level, because smaller levels would no longer match the new size.
    if (type != rwRASTERTYPEZBUFFER)
    {
        raster->levels.resize(1);
        raster->levels[0].assign(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bpp), 0);
    }
    // Comes last because the backend is handed the raster itself, which by now describes the new
    // size.
    if (!RwGetBackend().RasterCreate(raster))
        return nullptr;
    return raster;
}
