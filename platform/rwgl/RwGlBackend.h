#pragma once

#include "platform/rw/RwBackend.h"

#include <memory>

namespace platform
{
class Window;
}

// Counters of the frame being drawn (since the last present), for the engine metrics.
struct RwGlFrameCounters
{
    RwUInt32 triangles = 0;
    RwUInt32 processedTriangles = 0;
    RwUInt32 vertices = 0;
    RwUInt32 textureUploads = 0;
    RwUInt32 textureUploadBytes = 0;
    RwUInt32 resourceAllocations = 0;
};

// The OpenGL 3.3 core backend of the renderer kit, drawing through the
// window's context.
//
// Every raster's GL storage holds its picture top row first, as the CPU copy
// does: drawing into a target flips clip space vertically, so textures made
// from pictures and render targets sample the same way and a read-back needs
// no flip. Only presenting on the window flips the picture back.
// Camera rasters are framebuffer objects with an RGBA8 texture; the depth
// comes from the camera's z raster (a depth-stencil renderbuffer) or, without
// one, from a depth buffer of the camera raster's own.
class RwGlBackend : public RwBackend
{
public:
    // The window's context must be current; false from IsReady when the
    // shaders could not be built (logged).
    explicit RwGlBackend(platform::Window* window);
    ~RwGlBackend() override;

    bool IsReady() const;
    const RwGlFrameCounters& FrameCounters() const;

    bool RasterCreate(RwRaster* raster) override;
    void RasterWillWrite(RwRaster* raster) override;
    void RasterUpload(RwRaster* raster) override;
    void RasterDestroy(RwRaster* raster) override;
    bool RasterReadBack(RwRaster* raster) override;

    bool BeginUpdate(const RwBackendView& view) override;
    void EndUpdate(const RwBackendView& view) override;
    void Clear(const RwBackendView& view, const RwRGBA& colour, RwInt32 clearMode) override;
    void ShowRaster(RwRaster* raster, RwUInt32 flags) override;

    void DrawIm2D(const RwIm2DDraw& draw) override;
    void DrawIm3D(const RwIm3DDraw& draw) override;
    void DrawRaster(RwRaster* target, RwRaster* source, const RwRect& rect) override;
    void DrawAtomic(const RwAtomicDraw& draw) override;
    void DrawWorldSector(const RwSectorDraw& draw) override;
    void GeometryDestroy(RpGeometry* geometry) override;
    void WorldSectorDestroy(RpWorldSector* sector) override;

    // Logs any pending GL error with where it was noticed; true when none.
    bool CheckErrors(const char* where);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
