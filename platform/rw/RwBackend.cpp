/*
 * Supplies the do-nothing drawing backend and keeps track of the installed one and the camera view
 * open on it. A successful begin stores a copy of the view, which serves as the current view and
 * the fallback draw target until the matching end or a change of backend.
 */
#include "platform/rw/RwBackend.h"

#include "platform/rw/RwRaster.h"

#include <vector>

bool RwBackend::RasterCreate(RwRaster*)
{
    return true;
}

void RwBackend::RasterWillWrite(RwRaster*)
{
}

void RwBackend::RasterUpload(RwRaster*)
{
}

void RwBackend::RasterDestroy(RwRaster*)
{
}

// False tells the caller that the CPU copy was not refreshed.
bool RwBackend::RasterReadBack(RwRaster*)
{
    return false;
}

// Accepting the view lets updates open, and targets resolve, without a real backend.
bool RwBackend::BeginUpdate(const RwBackendView&)
{
    return true;
}

void RwBackend::EndUpdate(const RwBackendView&)
{
}

void RwBackend::Clear(const RwBackendView&, const RwRGBA&, RwInt32)
{
}

void RwBackend::ShowRaster(RwRaster*, RwUInt32)
{
}

void RwBackend::DrawIm2D(const RwIm2DDraw&)
{
}

void RwBackend::DrawIm3D(const RwIm3DDraw&)
{
}

void RwBackend::DrawRaster(RwRaster*, RwRaster*, const RwRect&)
{
}

void RwBackend::DrawAtomic(const RwAtomicDraw&)
{
}

void RwBackend::DrawWorldSector(const RwSectorDraw&)
{
}

void RwBackend::GeometryDestroy(RpGeometry*)
{
}

void RwBackend::WorldSectorDestroy(RpWorldSector*)
{
}

namespace
{
// Created on first use, so it also works during static initialisation.
std::unique_ptr<RwBackend>& Backend()
{
    static std::unique_ptr<RwBackend> backend = std::make_unique<RwBackend>();
    return backend;
}

bool g_viewOpen = false;
RwBackendView g_view;
}

std::unique_ptr<RwBackend> RwSetBackend(std::unique_ptr<RwBackend> backend)
{
    std::unique_ptr<RwBackend> previous = std::move(Backend());
    Backend() = backend ? std::move(backend) : std::make_unique<RwBackend>();
    // An open view is dropped without EndUpdate being called on either backend.
    g_viewOpen = false;
    return previous;
}

RwBackend& RwGetBackend()
{
    return *Backend();
}

bool RwBackendBeginUpdate(const RwBackendView& view)
{
    if (!RwGetBackend().BeginUpdate(view))
        return false;
    // Stored only once the backend accepts; a refusal leaves the earlier state untouched.
    g_view = view;
    g_viewOpen = true;
    return true;
}

void RwBackendEndUpdate()
{
    if (!g_viewOpen)
        return;
    // The view stays current during this call, as the flag is cleared afterwards.
    RwGetBackend().EndUpdate(g_view);
    g_viewOpen = false;
}

const RwBackendView* RwBackendCurrentView()
{
    return g_viewOpen ? &g_view : nullptr;
}

RwRaster* RwBackendCurrentTarget()
{
    if (RwRaster* context = RwRasterGetCurrentContext())
        return context;
    return g_viewOpen ? g_view.frameBuffer : nullptr;
}
