/*
 * Turns each backend call into data that can be inspected afterwards. The draw calls and Clear
 * each build one Draw, copy the caller's arrays and states into it and append it to draws in call
 * order, while the raster, geometry and sector calls append bare pointers to their lists.
 * BeginUpdate and EndUpdate switch a flag that each Draw copies, which ties a draw to the camera
 * update around it. Records pile up until ClearRecord.
 */
#include "platform/rw/RwRecordingBackend.h"

#include <algorithm>

bool RwRecordingBackend::RasterCreate(RwRaster* raster)
{
    // Success is reported without touching backendData, so the raster gets no handle from here.
    created.push_back(raster);
    return true;
}

void RwRecordingBackend::RasterUpload(RwRaster* raster)
{
    uploads.push_back(raster);
}

void RwRecordingBackend::RasterDestroy(RwRaster* raster)
{
    destroyed.push_back(raster);
    // The next raster may get this one's address; it starts with no uploads.
    uploads.erase(std::remove(uploads.begin(), uploads.end(), raster), uploads.end());
}

bool RwRecordingBackend::BeginUpdate(const RwBackendView&)
{
    // The flag is no depth count: two begins followed by one end leave it false, with the counters
    // at 2 and 1.
    ++beginUpdates;
    m_inUpdate = true;
    return true;
}

void RwRecordingBackend::EndUpdate(const RwBackendView&)
{
    ++endUpdates;
    m_inUpdate = false;
}

void RwRecordingBackend::Clear(const RwBackendView& view, const RwRGBA& colour, RwInt32 clearMode)
{
    Draw draw{};
    draw.kind = Kind::Clear;
    draw.flags = static_cast<RwUInt32>(clearMode);
    draw.colour = colour;
    draw.target = view.frameBuffer;
    // This call carries no states, so the global ones are copied as they stand now; a later
    // RwRenderStateSet does not alter the record.
    draw.states = RwRenderStatesCurrent();
    draw.inCameraUpdate = m_inUpdate;
    draw.view = view;
    draws.push_back(std::move(draw));
}

void RwRecordingBackend::ShowRaster(RwRaster* raster, RwUInt32)
{
    shown.push_back(raster);
}

void RwRecordingBackend::DrawIm2D(const RwIm2DDraw& d)
{
    Draw draw{};
    draw.kind = Kind::Im2D;
    draw.primitive = d.primitive;
    // Copied out, so the record stays whole when the caller reuses its buffers.
    draw.vertices2D.assign(d.vertices.begin(), d.vertices.end());
    draw.indices.assign(d.indices.begin(), d.indices.end());
    draw.states = *d.states;
    draw.target = d.target;
    draw.inCameraUpdate = m_inUpdate;
    // Without a view, draw.view stays as Draw{} made it.
    if (d.view != nullptr)
        draw.view = *d.view;
    draws.push_back(std::move(draw));
}

void RwRecordingBackend::DrawIm3D(const RwIm3DDraw& d)
{
    Draw draw{};
    draw.kind = Kind::Im3D;
    draw.primitive = d.primitive;
    draw.vertices3D.assign(d.vertices.begin(), d.vertices.end());
    draw.indices.assign(d.indices.begin(), d.indices.end());
    draw.flags = d.flags;
    draw.states = *d.states;
    draw.target = d.target;
    draw.inCameraUpdate = m_inUpdate;
    if (d.view != nullptr)
        draw.view = *d.view;
    draws.push_back(std::move(draw));
}

void RwRecordingBackend::DrawRaster(RwRaster* target, RwRaster* source, const RwRect& rect)
{
    Draw draw{};
    draw.kind = Kind::Raster;
    draw.target = target;
    draw.source = source;
    draw.rect = rect;
    draw.states = RwRenderStatesCurrent();
    draw.inCameraUpdate = m_inUpdate;
    draws.push_back(std::move(draw));
}

// Atomics and sectors carry their lights, states, target and view alike.
template <typename LitDraw>
void RwRecordingBackend::RecordLitDraw(Draw& draw, const LitDraw& d)
{
    // Callers fill in their own fields before calling this, because the last step moves draw into
    // the list and leaves nothing dependable behind.
    draw.ambient = d.lighting.ambient;
    draw.lights.assign(d.lighting.lights.begin(), d.lighting.lights.end());
    draw.states = *d.states;
    draw.target = d.target;
    draw.camera = d.view != nullptr ? d.view->camera : nullptr;
    if (d.view != nullptr)
        draw.view = *d.view;
    draw.inCameraUpdate = m_inUpdate;
    draws.push_back(std::move(draw));
}

void RwRecordingBackend::DrawAtomic(const RwAtomicDraw& d)
{
    Draw draw{};
    draw.kind = Kind::Atomic;
    draw.atomic = d.atomic;
    draw.geometry = d.geometry;
    draw.ltm = d.ltm;
    draw.boneMatrices.assign(d.boneMatrices.begin(), d.boneMatrices.end());
    RecordLitDraw(draw, d);
}

void RwRecordingBackend::DrawWorldSector(const RwSectorDraw& d)
{
    Draw draw{};
    draw.kind = Kind::Sector;
    draw.sector = d.sector;
    draw.world = d.world;
    draw.materialFilter.assign(d.materialFilter.begin(), d.materialFilter.end());
    RecordLitDraw(draw, d);
}

void RwRecordingBackend::GeometryDestroy(RpGeometry* geometry)
{
    geometriesDestroyed.push_back(geometry);
}

void RwRecordingBackend::WorldSectorDestroy(RpWorldSector* sector)
{
    sectorsDestroyed.push_back(sector);
}

void RwRecordingBackend::ClearRecord()
{
    geometriesDestroyed.clear();
    sectorsDestroyed.clear();
    draws.clear();
    created.clear();
    uploads.clear();
    destroyed.clear();
    shown.clear();
    // m_inUpdate is left alone: clearing the record in the middle of an update still marks the
    // draws that follow as inside it.
    beginUpdates = 0;
    endUpdates = 0;
}

int RwRecordingBackend::UploadsOf(const RwRaster* raster) const
{
    // With uploads a, b, a the answer for a is 2, and 0 once a has been destroyed.
    return static_cast<int>(std::count(uploads.begin(), uploads.end(), raster));
}
