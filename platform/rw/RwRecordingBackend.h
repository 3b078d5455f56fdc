#pragma once

#include "platform/rw/RwBackend.h"

#include <vector>

// A backend that draws nothing and remembers everything it was asked to do,
// so engine code that draws can be tested without a GL context.
class RwRecordingBackend : public RwBackend
{
public:
    enum class Kind
    {
        Im2D,
        Im3D,
        Raster, // DrawRaster
        Clear,
        Atomic,
        Sector,
    };

    struct Draw
    {
        Kind kind;
        RwPrimitiveType primitive = rwPRIMTYPENAPRIMTYPE;
        std::vector<RwIm2DVertex> vertices2D;
        std::vector<RwIm3DVertex> vertices3D;
        std::vector<RwImVertexIndex> indices;
        RwUInt32 flags = 0; // Im3D transform flags, or the clear mode
        RwRenderStates states;
        RwRaster* target = nullptr;
        RwRaster* source = nullptr; // Raster draws
        RwRect rect{};              // Raster draws
        RwRGBA colour{};            // Clear
        bool inCameraUpdate = false;
        RwBackendView view; // the camera open for update (Im2D, Im3D, Clear), when inCameraUpdate
        // Atomic and Sector draws.
        const RpAtomic* atomic = nullptr;
        const RpGeometry* geometry = nullptr;
        RwMatrix ltm{};
        std::vector<RwMatrix> boneMatrices;
        RwRGBAReal ambient{};
        std::vector<RwBackendLight> lights;
        const RpWorldSector* sector = nullptr;
        const RpWorld* world = nullptr;
        std::vector<RwUInt8> materialFilter; // Sector draws: empty draws every triangle
        RwCamera* camera = nullptr; // of the view drawn through
    };

    bool RasterCreate(RwRaster* raster) override;
    void RasterUpload(RwRaster* raster) override;
    void RasterDestroy(RwRaster* raster) override;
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

    std::vector<Draw> draws;
    std::vector<RwRaster*> created;
    // One entry per upload, in order, of the rasters still alive.
    std::vector<RwRaster*> uploads;
    std::vector<RwRaster*> destroyed;
    std::vector<RwRaster*> shown;
    std::vector<RpGeometry*> geometriesDestroyed;
    std::vector<RpWorldSector*> sectorsDestroyed;
    int beginUpdates = 0;
    int endUpdates = 0;

    void ClearRecord();
    int UploadsOf(const RwRaster* raster) const;

private:
    template <typename LitDraw>
    void RecordLitDraw(Draw& draw, const LitDraw& d);

    bool m_inUpdate = false;
};
