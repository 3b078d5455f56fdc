#include "platform/rw/RwCameraUpdate.h"

#include "platform/os/PlatformLog.h"

namespace
{
RwCamera* g_updating = nullptr;
}

RwCamera* RwCameraBeginUpdate(RwCamera* camera)
{
    if (camera == nullptr || camera->frameBuffer == nullptr)
        return nullptr;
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
