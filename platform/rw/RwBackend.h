#pragma once

#include "platform/rw/RwMatrix.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwTypes.h"

#include <memory>
#include <span>

struct RwRaster;
struct RwCamera;
struct RpAtomic;
struct RpGeometry;
struct RpWorld;
struct RpWorldSector;

enum RwPrimitiveType : RwInt32
{
    rwPRIMTYPENAPRIMTYPE = 0,
    rwPRIMTYPELINELIST = 1,
    rwPRIMTYPEPOLYLINE = 2,
    rwPRIMTYPETRILIST = 3,
    rwPRIMTYPETRISTRIP = 4,
    rwPRIMTYPETRIFAN = 5,
    rwPRIMTYPEPOINTLIST = 6,
};

// Screen-space vertex: x, y in pixels from the target raster's top-left
// corner, screen z from RwIm2DGetNearScreenZ (0) to RwIm2DGetFarScreenZ (1),
// and 1 / camera z (for perspective-correct texturing).
struct RwIm2DVertex
{
    RwReal x;
    RwReal y;
    RwReal z;
    RwReal rhw;
    RwUInt32 emissiveColor; // 0xAARRGGBB
    RwReal u;
    RwReal v;
};

// World-space vertex (object space before RwIm3DTransform applies its matrix).
struct RwIm3DVertex
{
    RwV3d objVertex;
    RwV3d objNormal;
    RwUInt32 color; // 0xAARRGGBB
    RwReal u;
    RwReal v;
};

using RwImVertexIndex = RwUInt16;

enum RwCameraClearMode : RwInt32
{
    rwCAMERACLEARIMAGE = 0x1,
    rwCAMERACLEARZ = 0x2,
    rwCAMERACLEARSTENCIL = 0x4,
};

enum RwCameraProjection : RwInt32
{
    rwNACAMERAPROJECTION = 0,
    rwPERSPECTIVE = 1,
    rwPARALLEL = 2,
};

// What a backend needs of the camera being drawn through. The camera code
// fills it for RwBackendBeginUpdate.
struct RwBackendView
{
    RwRaster* frameBuffer = nullptr; // may be a sub-raster: draw into its window of the parent
    RwRaster* zBuffer = nullptr;
    RwMatrix cameraLTM{};            // camera to world
    RwMatrix viewMatrix{};           // world to camera (x right, y up, z forward)
    RwV2d viewWindow{1.0f, 1.0f};    // half-extent of the view window at distance 1
    RwV2d viewOffset{0.0f, 0.0f};
    RwReal nearPlane = 0.05f;
    RwReal farPlane = 10.0f;
    RwReal fogPlane = 5.0f;
    RwInt32 projection = rwPERSPECTIVE;
    RwCamera* camera = nullptr; // the camera this view was made from, when there is one
};

struct RwIm2DDraw
{
    RwPrimitiveType primitive;
    std::span<const RwIm2DVertex> vertices;
    std::span<const RwImVertexIndex> indices; // empty: draw the vertices in order
    const RwRenderStates* states;
    RwRaster* target; // the raster drawn into (camera frame buffer or pushed context)
    const RwBackendView* view; // the camera open for update, or null
};

struct RwIm3DDraw
{
    RwPrimitiveType primitive;
    std::span<const RwIm3DVertex> vertices; // already in world space
    std::span<const RwImVertexIndex> indices;
    RwUInt32 flags; // RwIm3DTransformFlags of the transform
    const RwRenderStates* states;
    RwRaster* target;
    const RwBackendView* view;
};

// Lights as the backend applies them, already in world space.
struct RwBackendLight
{
    RwInt32 type;       // RpLightType: 1 directional, 0x80 point, 0x81 spot, 0x82 soft spot
    RwRGBAReal color;
    RwV3d position;     // of the light's frame
    RwV3d direction;    // the frame's at vector: where a directional or spot light shines
    RwReal radius;      // point and spot lights reach this far
    RwReal coneAngle;   // spot lights: half-angle in radians
};

// Lighting model (per vertex, colours 0..1, clamped at the end):
//   lit = prelit (when the geometry is prelit, else 0)
//         + ambient x material ambient
//         + sum over lights of max(0, N.L) x light colour x material diffuse
//   (L = -direction for directional lights; for point and spot lights L points
//   from the vertex to the light, scaled by 1 - distance / radius and zero past
//   the radius or outside a spot's cone); N is the vertex normal in world space.
//   Geometry without the light flag (or without normals) takes lit = prelit, or
//   white when not prelit either.
//   colour = lit x material colour (only when the geometry has the modulate-
//   material-colour flag) x texture (when the material has one; the sampler
//   from the texture's filter and addressing).
// Alpha: prelit alpha (when prelit) x material alpha (when modulating) x
// texture alpha. Render states (blending, z test and write, culling, fog) come
// from the draw's states as for immediate mode.
struct RwBackendLighting
{
    RwRGBAReal ambient{0.0f, 0.0f, 0.0f, 1.0f}; // sum of the ambient lights
    std::span<const RwBackendLight> lights;     // directional, point and spot
};

// One atomic to draw. The backend reads the geometry directly: flags,
// triangles (with material index), morph target 0's positions and normals,
// prelit colours, texture coordinate sets, the material list (colour,
// surface properties, texture) and, when boneMatrices is not empty, the skin
// (four bone indices and weights per vertex). geometry->revision changes
// whenever the vertex data changed (unlock), so the backend may keep buffers
// per geometry and rebuild them then; GeometryDestroy tells it to let go.
struct RwAtomicDraw
{
    const RpAtomic* atomic;
    const RpGeometry* geometry;
    RwMatrix ltm; // object space to world space
    // Skinned: bone i maps a skin-space vertex to object space; the vertex is
    // sum(weight_k x vertex x bone[index_k]) and ltm applies after.
    std::span<const RwMatrix> boneMatrices;
    RwBackendLighting lighting;
    const RwRenderStates* states;
    RwRaster* target;
    const RwBackendView* view;
};

// One world sector to draw: its vertices are already in world space; the
// triangles index the world's material list (sector->matListWindowBase is
// already applied); prelit colours, normals and texture coordinates follow the
// world's geometry flags (world->flags), lit with the same model as atomics.
struct RwSectorDraw
{
    const RpWorldSector* sector;
    const RpWorld* world;
    // Empty: every triangle. Otherwise one entry per world material: only
    // triangles whose material's entry is not zero are drawn.
    std::span<const RwUInt8> materialFilter;
    RwBackendLighting lighting;
    const RwRenderStates* states;
    RwRaster* target;
    const RwBackendView* view;
    // The sector's light map, or null: its coordinates are three per polygon
    // (each triangle corner its own), and the world's light-map render style
    // says what to show (RpLtMap.h). A sector without one draws as ever.
    RwRaster* lightMap = nullptr;
    std::span<const RwTexCoords> lightMapTexCoords = {};
    RwInt32 lightMapStyle = 0;
};

// The drawing side of the kit. The core keeps every object, matrix and pixel
// on the CPU and hands the backend only what it must turn into pixels: raster
// contents after a write lock, camera updates, clears and immediate-mode draws
// with a copy of the render states. Each method has a do-nothing default, so
// this base class is itself the null backend.
class RwBackend
{
public:
    virtual ~RwBackend() = default;

    virtual bool RasterCreate(RwRaster* raster);
    // The raster's CPU copy is about to be written: whatever the backend
    // still holds back that samples it must take its present pixels.
    virtual void RasterWillWrite(RwRaster* raster);
    // The raster's CPU copy (every level and the palette) changed.
    virtual void RasterUpload(RwRaster* raster);
    virtual void RasterDestroy(RwRaster* raster);
    // A camera raster's pixels into its CPU copy (level 0); false when it cannot.
    virtual bool RasterReadBack(RwRaster* raster);

    virtual bool BeginUpdate(const RwBackendView& view);
    virtual void EndUpdate(const RwBackendView& view);
    virtual void Clear(const RwBackendView& view, const RwRGBA& colour, RwInt32 clearMode);
    virtual void ShowRaster(RwRaster* raster, RwUInt32 flags);

    // A draw that samples its own target reads a copy of the target, taken
    // before the first of the consecutive draws into that target with the
    // same states, so such a run of draws sees the picture as it was before it.
    virtual void DrawIm2D(const RwIm2DDraw& draw);
    virtual void DrawIm3D(const RwIm3DDraw& draw);
    // source scaled into rect of a camera raster target.
    virtual void DrawRaster(RwRaster* target, RwRaster* source, const RwRect& rect);

    virtual void DrawAtomic(const RwAtomicDraw& draw);
    virtual void DrawWorldSector(const RwSectorDraw& draw);
    // The object is going away: free whatever the backend keeps for it.
    virtual void GeometryDestroy(RpGeometry* geometry);
    virtual void WorldSectorDestroy(RpWorldSector* sector);
};

// Installs a backend (null: the do-nothing one) and returns the previous.
// Change it only while no raster exists.
std::unique_ptr<RwBackend> RwSetBackend(std::unique_ptr<RwBackend> backend);
RwBackend& RwGetBackend();

// Camera updates: between these the camera's frame buffer is the draw target.
bool RwBackendBeginUpdate(const RwBackendView& view);
void RwBackendEndUpdate();
const RwBackendView* RwBackendCurrentView();
// Where a draw goes now: the pushed context, else the open camera's frame buffer.
RwRaster* RwBackendCurrentTarget();
