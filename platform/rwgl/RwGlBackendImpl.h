#pragma once

// What the parts of the GL backend share: the GL side of rasters, meshes,
// programs and the immediate-mode streams, and the backend's state. Only the
// backend's own sources include this.

#include "platform/rw/RpWorld.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRaster.h"
#include "platform/rwgl/RwGlBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform
{
class Window;
}

namespace rwgl
{
struct GlRaster
{
    GLuint texture = 0;
    GLuint fbo = 0;
    GLuint depthBuffer = 0; // z rasters: their storage; camera rasters: the depth used without a z raster
    GLuint attachedDepth = 0;
    GLint width = 0;
    GLint height = 0;
    GLint ownDepthWidth = 0;
    GLint ownDepthHeight = 0;
    bool uploaded = false;
    bool dirty = false; // a texture whose CPU pixels changed since they last went to GL
};

struct Program
{
    GLuint id = 0;
    GLint targetSize = -1;
    GLint clip = -1;
    GLint depthRow = -1;
    GLint flat = -1;
    GLint textured = -1;
    GLint texture = -1;
    GLint vertexAlpha = -1;
    GLint alphaFunc = -1;
    GLint alphaRef = -1;
    GLint fogType = -1;
    GLint fogColour = -1;
    GLint fogDensity = -1;
    GLint fogStart = -1;
    GLint fogEnd = -1;
    // Meshes only.
    GLint world = -1;
    GLint skinned = -1;
    GLint bones = -1;
    GLint lighting = -1;
    GLint prelit = -1;
    GLint ambient = -1;
    GLint numLights = -1;
    GLint lightType = -1;
    GLint lightColour = -1;
    GLint lightPosition = -1;
    GLint lightDirection = -1;
    GLint lightRadius = -1;
    GLint lightCosCone = -1;
    GLint materialColour = -1;
    GLint modulate = -1;
    GLint surfaceAmbient = -1;
    GLint surfaceDiffuse = -1;
    GLint lightMapStyle = -1; // world sectors with a light map: the world's render style, else 0
    GLint lightMap = -1;
};

// Vertex data of a geometry or world sector as the mesh program reads it.
struct MeshVertex
{
    GLfloat position[3];
    GLfloat normal[3];
    GLubyte prelit[4];
    GLfloat uv[2];
    GLubyte bones[4];
    GLfloat weights[4];
    GLfloat lightMapUv[2];
};

// Triangles of one material, a run of the index buffer.
struct MeshRun
{
    RwInt32 material;
    GLsizei first;
    GLsizei count;
};

struct GlMesh
{
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    RwUInt32 revision = 0;
    bool prelitAlpha = false; // some prelit colour is not opaque
    bool lightMapped = false; // a vertex per triangle corner, with light-map coordinates
    std::vector<MeshRun> runs;
};

// Immediate-mode data goes into one large buffer per kind, written
// unsynchronised at a moving offset and orphaned only when full, so a draw
// never waits for the ones before it.
struct Stream
{
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizeiptr vertexCapacity = 0;
    GLsizeiptr vertexCursor = 0;
    GLsizeiptr indexCapacity = 0;
    GLsizeiptr indexCursor = 0;
};

constexpr GLsizeiptr kStreamVertexBytes = GLsizeiptr(1) << 22;
constexpr GLsizeiptr kStreamIndexBytes = GLsizeiptr(1) << 20;

// The part of a target that a draw covers.
struct TargetRect
{
    RwRaster* top = nullptr;
    GlRaster* gl = nullptr;
    GLint x = 0;
    GLint y = 0;
    GLint width = 0;
    GLint height = 0;
};

inline RwInt32 RasterType(const RwRaster* raster)
{
    return raster->cType & rwRASTERTYPEMASK;
}

inline bool IsCameraType(const RwRaster* raster)
{
    const RwInt32 type = RasterType(raster);
    return type == rwRASTERTYPECAMERA || type == rwRASTERTYPECAMERATEXTURE;
}

// A camera raster whose format has no alpha (888, 565) stores its alpha as 1:
// it is sampled as 1 and never written, as a display target without alpha
// behaves, so blending by its alpha stays opaque.
inline GLint SampledAlpha(const RwRaster* top)
{
    return RwRasterHasAlpha(top) ? GL_ALPHA : GL_ONE;
}
inline GLboolean WritesAlpha(const RwRaster* top)
{
    return RwRasterHasAlpha(top) ? GL_TRUE : GL_FALSE;
}

inline GLint LevelSide(GLint side, int level)
{
    return std::max(1, side >> level);
}
}

struct RwGlBackend::Impl
{
    platform::Window* window = nullptr;
    bool ready = false;
    rwgl::Program im2D;
    rwgl::Program im3D;
    rwgl::Program mesh;
    std::unordered_set<RpGeometry*> geometries; // holding a GlMesh
    std::unordered_set<RpWorldSector*> sectors;
    bool warnedBones = false;
    bool warnedLightMapSize = false;
    RwInt32 textureAnisotropy = 0; // of the material texture being drawn

    // Consecutive 2D triangle lists with the same states and target are
    // drawn as one: the 2D helpers draw every quad as two calls.
    struct Im2DBatch
    {
        bool open = false;
        RwRenderStates states;
        RwRaster* target = nullptr;
        RwRaster* zRaster = nullptr;
        std::vector<RwIm2DVertex> vertices;
        std::vector<RwImVertexIndex> indices;
    } batch;
    void FlushIm2D();
    rwgl::Stream stream2D;
    rwgl::Stream stream3D;
    std::unordered_map<RwUInt32, GLuint> samplers;
    std::unordered_set<RwRaster*> rasters; // every raster holding GL storage
    GLuint scratchTexture = 0;
    GLint scratchWidth = 0;
    GLint scratchHeight = 0;
    RwGlFrameCounters counters;
    GLfloat maxAnisotropy = 1.0f;
    bool warnedTarget = false;
    bool warnedNoCamera = false;

    rwgl::GlRaster* Data(RwRaster* top) { return static_cast<rwgl::GlRaster*>(top->backendData); }
    rwgl::GlRaster* Storage(RwRaster* top);
    void UploadPixels(RwRaster* top, rwgl::GlRaster* gl);
    GLuint OwnDepth(rwgl::GlRaster* gl);
    bool BindTarget(RwRaster* target, RwRaster* zRaster, rwgl::TargetRect& rect);
    // The camera's z raster serves a draw only when the draw goes into that camera's frame buffer.
    static RwRaster* ZRasterFor(const RwBackendView* view, const RwRaster* target);
    bool BindViewTarget(RwRaster* target, const RwBackendView* view, rwgl::TargetRect& rect);
    GLuint Sampler(RwInt32 filter, RwInt32 addressU, RwInt32 addressV, RwInt32 textureAnisotropy);
    GLuint TextureFor(RwRaster* texture, const rwgl::TargetRect& rect);
    void ApplyStates(const rwgl::Program& program, const RwRenderStates& states, const rwgl::TargetRect& rect,
                     bool fog, const RwBackendView* view);
    void Draw(rwgl::Stream& stream, RwPrimitiveType type, const void* vertices, size_t vertexBytes, size_t count,
              std::span<const RwImVertexIndex> indices);
    void Release(RwRaster* top);
    void ReleaseMesh(void*& backendData);
    rwgl::GlMesh* MeshFor(void*& backendData, RwUInt32 revision, const std::vector<rwgl::MeshVertex>& vertices,
                          const std::vector<std::pair<RwInt32, std::array<RwUInt16, 3>>>& triangles,
                          bool prelitAlpha);
    void SetView(const rwgl::Program& program, const RwBackendView& view);
    void SetLighting(const RwBackendLighting& lighting, bool lit, bool prelit);
    void DrawMeshRuns(const rwgl::GlMesh& mesh, const RpMaterialList& materials, const RwRenderStates& states,
                      const rwgl::TargetRect& rect, const RwBackendView& view, bool modulate, bool prelitAlpha,
                      std::span<const RwUInt8> materialFilter);
};
