#include "platform/rwgl/RwGlBackend.h"

#include "platform/os/PlatformLog.h"
#include "platform/os/Window.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"
#include "platform/rwgl/RwGlShaders.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
using platform::Log;
using platform::LogLevel;

// The triangles of a geometry or sector as (material, vertices), leaving out
// any that name a vertex the mesh does not have.
template <typename Triangles>
std::vector<std::pair<RwInt32, std::array<RwUInt16, 3>>> MeshTriangles(const Triangles& source, size_t vertexCount)
{
    std::vector<std::pair<RwInt32, std::array<RwUInt16, 3>>> triangles;
    triangles.reserve(source.size());
    for (const auto& t : source)
    {
        if (t.vertIndex[0] >= vertexCount || t.vertIndex[1] >= vertexCount || t.vertIndex[2] >= vertexCount)
            continue;
        triangles.push_back({t.matIndex, {t.vertIndex[0], t.vertIndex[1], t.vertIndex[2]}});
    }
    return triangles;
}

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

// Copies data into the bound buffer at the cursor (aligned); the offset.
GLintptr StreamPush(GLenum target, GLsizeiptr& capacity, GLsizeiptr& cursor, const void* data, GLsizeiptr size,
                    GLsizeiptr align)
{
    cursor = (cursor + align - 1) / align * align;
    if (cursor + size > capacity)
    {
        capacity = std::max(capacity, size);
        glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
        cursor = 0;
    }
    void* mapped = glMapBufferRange(target, cursor, size,
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (mapped == nullptr)
    {
        glBufferSubData(target, cursor, size, data);
    }
    else
    {
        std::memcpy(mapped, data, static_cast<size_t>(size));
        glUnmapBuffer(target);
    }
    const GLintptr offset = cursor;
    cursor += size;
    return offset;
}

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

RwInt32 RasterType(const RwRaster* raster)
{
    return raster->cType & rwRASTERTYPEMASK;
}

bool IsCameraType(const RwRaster* raster)
{
    const RwInt32 type = RasterType(raster);
    return type == rwRASTERTYPECAMERA || type == rwRASTERTYPECAMERATEXTURE;
}

GLint LevelSide(GLint side, int level)
{
    return std::max(1, side >> level);
}

GLenum BlendFactor(RwInt32 factor)
{
    switch (factor)
    {
    case rwBLENDZERO:
        return GL_ZERO;
    case rwBLENDONE:
        return GL_ONE;
    case rwBLENDSRCCOLOR:
        return GL_SRC_COLOR;
    case rwBLENDINVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case rwBLENDSRCALPHA:
        return GL_SRC_ALPHA;
    case rwBLENDINVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case rwBLENDDESTALPHA:
        return GL_DST_ALPHA;
    case rwBLENDINVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case rwBLENDDESTCOLOR:
        return GL_DST_COLOR;
    case rwBLENDINVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case rwBLENDSRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum Primitive(RwPrimitiveType type)
{
    switch (type)
    {
    case rwPRIMTYPELINELIST:
        return GL_LINES;
    case rwPRIMTYPEPOLYLINE:
        return GL_LINE_STRIP;
    case rwPRIMTYPETRISTRIP:
        return GL_TRIANGLE_STRIP;
    case rwPRIMTYPETRIFAN:
        return GL_TRIANGLE_FAN;
    case rwPRIMTYPEPOINTLIST:
        return GL_POINTS;
    default:
        return GL_TRIANGLES;
    }
}

RwUInt32 TriangleCount(RwPrimitiveType type, size_t count)
{
    switch (type)
    {
    case rwPRIMTYPETRILIST:
        return static_cast<RwUInt32>(count / 3);
    case rwPRIMTYPETRISTRIP:
    case rwPRIMTYPETRIFAN:
        return count >= 3 ? static_cast<RwUInt32>(count - 2) : 0;
    default:
        return 0;
    }
}

GLint AddressMode(RwInt32 mode)
{
    switch (mode)
    {
    case rwTEXTUREADDRESSMIRROR:
        return GL_MIRRORED_REPEAT;
    case rwTEXTUREADDRESSCLAMP:
        return GL_CLAMP_TO_EDGE;
    case rwTEXTUREADDRESSBORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

void FilterModes(RwInt32 filter, GLint& minFilter, GLint& magFilter)
{
    switch (filter)
    {
    case rwFILTERNEAREST:
        minFilter = GL_NEAREST;
        magFilter = GL_NEAREST;
        break;
    case rwFILTERMIPNEAREST:
        minFilter = GL_NEAREST_MIPMAP_NEAREST;
        magFilter = GL_NEAREST;
        break;
    case rwFILTERMIPLINEAR:
        minFilter = GL_NEAREST_MIPMAP_LINEAR;
        magFilter = GL_NEAREST;
        break;
    case rwFILTERLINEARMIPNEAREST:
        minFilter = GL_LINEAR_MIPMAP_NEAREST;
        magFilter = GL_LINEAR;
        break;
    case rwFILTERLINEARMIPLINEAR:
        minFilter = GL_LINEAR_MIPMAP_LINEAR;
        magFilter = GL_LINEAR;
        break;
    default:
        minFilter = GL_LINEAR;
        magFilter = GL_LINEAR;
        break;
    }
}

GLuint CompileShader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof(text), nullptr, text);
        Log(LogLevel::Error, "RwGlBackend: shader does not compile: %s\n", text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

Program LinkProgram(const char* vertexSource)
{
    Program program;
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, rwgl::kFragmentShader);
    if (vertex == 0 || fragment == 0)
    {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return program;
    }
    const GLuint id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    glLinkProgram(id);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        char text[1024] = {};
        glGetProgramInfoLog(id, sizeof(text), nullptr, text);
        Log(LogLevel::Error, "RwGlBackend: program does not link: %s\n", text);
        glDeleteProgram(id);
        return program;
    }
    program.id = id;
    program.targetSize = glGetUniformLocation(id, "uTargetSize");
    program.clip = glGetUniformLocation(id, "uClip");
    program.depthRow = glGetUniformLocation(id, "uDepthRow");
    program.flat = glGetUniformLocation(id, "uFlat");
    program.textured = glGetUniformLocation(id, "uTextured");
    program.texture = glGetUniformLocation(id, "uTexture");
    program.vertexAlpha = glGetUniformLocation(id, "uVertexAlpha");
    program.alphaFunc = glGetUniformLocation(id, "uAlphaFunc");
    program.alphaRef = glGetUniformLocation(id, "uAlphaRef");
    program.fogType = glGetUniformLocation(id, "uFogType");
    program.fogColour = glGetUniformLocation(id, "uFogColour");
    program.fogDensity = glGetUniformLocation(id, "uFogDensity");
    program.fogStart = glGetUniformLocation(id, "uFogStart");
    program.fogEnd = glGetUniformLocation(id, "uFogEnd");
    program.world = glGetUniformLocation(id, "uWorld");
    program.skinned = glGetUniformLocation(id, "uSkinned");
    program.bones = glGetUniformLocation(id, "uBones");
    program.lighting = glGetUniformLocation(id, "uLighting");
    program.prelit = glGetUniformLocation(id, "uPrelit");
    program.ambient = glGetUniformLocation(id, "uAmbient");
    program.numLights = glGetUniformLocation(id, "uNumLights");
    program.lightType = glGetUniformLocation(id, "uLightType");
    program.lightColour = glGetUniformLocation(id, "uLightColour");
    program.lightPosition = glGetUniformLocation(id, "uLightPosition");
    program.lightDirection = glGetUniformLocation(id, "uLightDirection");
    program.lightRadius = glGetUniformLocation(id, "uLightRadius");
    program.lightCosCone = glGetUniformLocation(id, "uLightCosCone");
    program.materialColour = glGetUniformLocation(id, "uMaterialColour");
    program.modulate = glGetUniformLocation(id, "uModulate");
    program.surfaceAmbient = glGetUniformLocation(id, "uSurfaceAmbient");
    program.surfaceDiffuse = glGetUniformLocation(id, "uSurfaceDiffuse");
    glUseProgram(id);
    glUniform1i(program.texture, 0);
    return program;
}

void UnpackColour(RwUInt32 packed, GLfloat out[4])
{
    out[0] = static_cast<GLfloat>((packed >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<GLfloat>((packed >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<GLfloat>(packed & 0xFF) / 255.0f;
    out[3] = static_cast<GLfloat>((packed >> 24) & 0xFF) / 255.0f;
}
}

struct RwGlBackend::Impl
{
    platform::Window* window = nullptr;
    bool ready = false;
    Program im2D;
    Program im3D;
    Program mesh;
    std::unordered_set<RpGeometry*> geometries; // holding a GlMesh
    std::unordered_set<RpWorldSector*> sectors;
    bool warnedBones = false;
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
    Stream stream2D;
    Stream stream3D;
    std::unordered_map<RwUInt32, GLuint> samplers;
    std::unordered_set<RwRaster*> rasters; // every raster holding GL storage
    GLuint scratchTexture = 0;
    GLint scratchWidth = 0;
    GLint scratchHeight = 0;
    RwGlFrameCounters counters;
    GLfloat maxAnisotropy = 1.0f;
    RwInt32 anisotropy = 1;
    bool warnedTarget = false;
    bool warnedNoCamera = false;

    GlRaster* Data(RwRaster* top) { return static_cast<GlRaster*>(top->backendData); }
    GlRaster* Storage(RwRaster* top);
    void UploadPixels(RwRaster* top, GlRaster* gl);
    GLuint OwnDepth(GlRaster* gl);
    bool BindTarget(RwRaster* target, RwRaster* zRaster, TargetRect& rect);
    GLuint Sampler(RwInt32 filter, RwInt32 addressU, RwInt32 addressV, RwInt32 textureAnisotropy);
    GLuint TextureFor(RwRaster* texture, const TargetRect& rect);
    void ApplyStates(const Program& program, const RwRenderStates& states, const TargetRect& rect, bool fog,
                     const RwBackendView* view);
    void Draw(Stream& stream, RwPrimitiveType type, const void* vertices, size_t vertexBytes, size_t count,
              std::span<const RwImVertexIndex> indices);
    void Release(RwRaster* top);
    void ReleaseMesh(void*& backendData);
    GlMesh* MeshFor(void*& backendData, RwUInt32 revision, const std::vector<MeshVertex>& vertices,
                    const std::vector<std::pair<RwInt32, std::array<RwUInt16, 3>>>& triangles, bool prelitAlpha);
    void SetView(const Program& program, const RwBackendView& view);
    void SetLighting(const RwBackendLighting& lighting, bool lit, bool prelit);
    void DrawMeshRuns(const GlMesh& mesh, const RpMaterialList& materials, const RwRenderStates& states,
                      const TargetRect& rect, const RwBackendView& view, bool modulate, bool prelitAlpha,
                      std::span<const RwUInt8> materialFilter);
};

GlRaster* RwGlBackend::Impl::Storage(RwRaster* top)
{
    const GLint width = top->baseWidth;
    const GLint height = top->baseHeight;
    if (width <= 0 || height <= 0 || !top->ownsPixels)
        return nullptr;
    // A camera whose size fields were written directly (a window resize) gets
    // its CPU copy and storage at the new size before anything draws.
    if (top->lockedLevel < 0 && (top->width != top->baseWidth || top->height != top->baseHeight) &&
        (IsCameraType(top) || RasterType(top) == rwRASTERTYPEZBUFFER))
    {
        RwRasterResize(top, top->width, top->height);
        return Data(top);
    }
    GlRaster* gl = Data(top);
    if (gl == nullptr)
    {
        gl = new GlRaster;
        top->backendData = gl;
        rasters.insert(top);
        ++counters.resourceAllocations;
    }
    if (gl->width == width && gl->height == height && (gl->texture != 0 || gl->depthBuffer != 0))
        return gl;
    // First use or a new size: the storage follows the raster's size.
    gl->width = width;
    gl->height = height;
    if (RasterType(top) == rwRASTERTYPEZBUFFER)
    {
        if (gl->depthBuffer == 0)
            glGenRenderbuffers(1, &gl->depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, gl->depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        return gl;
    }
    if (gl->texture == 0)
        glGenTextures(1, &gl->texture);
    glBindTexture(GL_TEXTURE_2D, gl->texture);
    if (IsCameraType(top))
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        if (gl->fbo == 0)
            glGenFramebuffers(1, &gl->fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, gl->fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl->texture, 0);
        gl->attachedDepth = 0;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        // A fresh target starts opaque black rather than with undefined contents.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    else
    {
        UploadPixels(top, gl);
    }
    return gl;
}

void RwGlBackend::Impl::UploadPixels(RwRaster* top, GlRaster* gl)
{
    if (top->levels.empty())
        return;
    const bool palettised = (top->format & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) != 0;
    const RwInt32 bpp = RwRasterFormatBytesPerPixel(top->format);
    const int levelCount = IsCameraType(top) ? 1 : static_cast<int>(top->levels.size());
    std::vector<RwRGBA> rgba;
    glBindTexture(GL_TEXTURE_2D, gl->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int level = 0; level < levelCount; ++level)
    {
        const GLint w = LevelSide(gl->width, level);
        const GLint h = LevelSide(gl->height, level);
        const std::vector<RwUInt8>& pixels = top->levels[static_cast<size_t>(level)];
        const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
        if (pixels.size() < count * static_cast<size_t>(bpp))
            break;
        rgba.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            if (palettised)
            {
                const size_t index = pixels[i];
                rgba[i] = index < top->paletteEntries.size() ? top->paletteEntries[index] : RwRGBA{0, 0, 0, 255};
            }
            else
            {
                rgba[i] = RwRasterDecodePixel(top->format, pixels.data() + i * static_cast<size_t>(bpp));
            }
        }
        if (IsCameraType(top))
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        else
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        ++counters.textureUploads;
        counters.textureUploadBytes += static_cast<RwUInt32>(count * 4);
    }
    if (!IsCameraType(top))
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(0, levelCount - 1));
    gl->uploaded = true;
}

GLuint RwGlBackend::Impl::OwnDepth(GlRaster* gl)
{
    if (gl->depthBuffer == 0)
        glGenRenderbuffers(1, &gl->depthBuffer);
    if (gl->ownDepthWidth != gl->width || gl->ownDepthHeight != gl->height)
    {
        glBindRenderbuffer(GL_RENDERBUFFER, gl->depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, gl->width, gl->height);
        gl->ownDepthWidth = gl->width;
        gl->ownDepthHeight = gl->height;
        // The contents are undefined after the storage changes: start cleared.
        gl->attachedDepth = 0;
    }
    return gl->depthBuffer;
}

bool RwGlBackend::Impl::BindTarget(RwRaster* target, RwRaster* zRaster, TargetRect& rect)
{
    if (target == nullptr)
        return false;
    RwRaster* top = target->parent;
    if (!IsCameraType(top))
    {
        if (!warnedTarget)
            Log(LogLevel::Error, "RwGlBackend: cannot draw into a raster of type %d\n", RasterType(top));
        warnedTarget = true;
        return false;
    }
    GlRaster* gl = Storage(top);
    if (gl == nullptr || gl->fbo == 0)
        return false;
    GLuint depth = 0;
    if (zRaster != nullptr && zRaster->parent->ownsPixels && RasterType(zRaster->parent) == rwRASTERTYPEZBUFFER)
    {
        if (GlRaster* z = Storage(zRaster->parent))
            depth = z->depthBuffer;
    }
    const bool fresh = depth == 0 && (gl->ownDepthWidth != gl->width || gl->ownDepthHeight != gl->height);
    if (depth == 0)
        depth = OwnDepth(gl);
    glBindFramebuffer(GL_FRAMEBUFFER, gl->fbo);
    if (gl->attachedDepth != depth)
    {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        gl->attachedDepth = depth;
    }
    if (fresh)
    {
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearDepth(1.0);
        glClearStencil(0);
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    rect.top = top;
    rect.gl = gl;
    if (target == top)
    {
        rect.x = 0;
        rect.y = 0;
        rect.width = gl->width;
        rect.height = gl->height;
    }
    else
    {
        rect.x = target->nOffsetX;
        rect.y = target->nOffsetY;
        rect.width = target->baseWidth;
        rect.height = target->baseHeight;
    }
    glViewport(rect.x, rect.y, rect.width, rect.height);
    glScissor(rect.x, rect.y, rect.width, rect.height);
    glEnable(GL_SCISSOR_TEST);
    return rect.width > 0 && rect.height > 0;
}

GLuint RwGlBackend::Impl::Sampler(RwInt32 filter, RwInt32 addressU, RwInt32 addressV, RwInt32 textureAnisotropy)
{
    // A texture's own anisotropy wins over the renderer-wide one.
    const RwInt32 level = std::clamp(textureAnisotropy > 1 ? textureAnisotropy : anisotropy, 1, 255);
    const RwUInt32 key = (static_cast<RwUInt32>(level) << 24) | (static_cast<RwUInt32>(filter & 0xFF) << 16) |
                         (static_cast<RwUInt32>(addressU & 0xFF) << 8) | static_cast<RwUInt32>(addressV & 0xFF);
    auto found = samplers.find(key);
    if (found != samplers.end())
        return found->second;
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    GLint minFilter = GL_LINEAR;
    GLint magFilter = GL_LINEAR;
    FilterModes(filter, minFilter, magFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(addressU));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(addressV));
    if (level > 1 && magFilter == GL_LINEAR && maxAnisotropy > 1.0f)
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(static_cast<GLfloat>(level), maxAnisotropy));
    samplers.emplace(key, sampler);
    return sampler;
}

GLuint RwGlBackend::Impl::TextureFor(RwRaster* texture, const TargetRect& rect)
{
    RwRaster* top = texture->parent;
    GlRaster* gl = Storage(top);
    if (gl == nullptr || gl->texture == 0)
        return 0;
    if (top != rect.top)
        return gl->texture;
    // Sampling the picture being drawn into is undefined: sample a copy.
    if (scratchTexture == 0)
    {
        glGenTextures(1, &scratchTexture);
        glBindTexture(GL_TEXTURE_2D, scratchTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glBindTexture(GL_TEXTURE_2D, scratchTexture);
    if (scratchWidth != gl->width || scratchHeight != gl->height)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, gl->width, gl->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        scratchWidth = gl->width;
        scratchHeight = gl->height;
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, gl->width, gl->height);
    return scratchTexture;
}

void RwGlBackend::Impl::ApplyStates(const Program& program, const RwRenderStates& states, const TargetRect& rect,
                                    bool fog, const RwBackendView* view)
{
    glUseProgram(program.id);
    RwRaster* texture = states.TextureRaster();
    GLuint textureId = texture != nullptr ? TextureFor(texture, rect) : 0;
    const bool vertexAlpha = states.Get(rwRENDERSTATEVERTEXALPHAENABLE) != 0;
    const bool textureAlpha = textureId != 0 && RwRasterHasAlpha(texture);

    if (vertexAlpha || textureAlpha)
    {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(states.Get(rwRENDERSTATESRCBLEND)), BlendFactor(states.Get(rwRENDERSTATEDESTBLEND)));
    }
    else
    {
        glDisable(GL_BLEND);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(states.Get(rwRENDERSTATEZTESTENABLE) != 0 ? GL_LEQUAL : GL_ALWAYS);
    glDepthMask(states.Get(rwRENDERSTATEZWRITEENABLE) != 0 ? GL_TRUE : GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Targets are stored upside down, which turns the picture's
    // counter-clockwise (the front) into GL's clockwise.
    glFrontFace(GL_CW);
    switch (states.Get(rwRENDERSTATECULLMODE))
    {
    case rwCULLMODECULLBACK:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    case rwCULLMODECULLFRONT:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
    glUniform1i(program.flat, states.Get(rwRENDERSTATESHADEMODE) == rwSHADEMODEFLAT ? 1 : 0);
    glUniform1i(program.vertexAlpha, vertexAlpha ? 1 : 0);
    glUniform1i(program.alphaFunc, states.Get(rwRENDERSTATEALPHATESTFUNCTION));
    glUniform1i(program.alphaRef, states.Get(rwRENDERSTATEALPHATESTFUNCTIONREF) & 0xFF);

    glActiveTexture(GL_TEXTURE0);
    if (textureId != 0)
    {
        glBindTexture(GL_TEXTURE_2D, textureId);
        const GLuint sampler = Sampler(states.Get(rwRENDERSTATETEXTUREFILTER), states.Get(rwRENDERSTATETEXTUREADDRESSU),
                                       states.Get(rwRENDERSTATETEXTUREADDRESSV), textureAnisotropy);
        glBindSampler(0, sampler);
        if (states.Get(rwRENDERSTATETEXTUREADDRESSU) == rwTEXTUREADDRESSBORDER ||
            states.Get(rwRENDERSTATETEXTUREADDRESSV) == rwTEXTUREADDRESSBORDER)
        {
            GLfloat border[4];
            UnpackColour(static_cast<RwUInt32>(states.values[rwRENDERSTATEBORDERCOLOR]), border);
            glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        }
        glUniform1i(program.textured, 1);
    }
    else
    {
        glUniform1i(program.textured, 0);
    }

    const bool fogOn = fog && view != nullptr && states.Get(rwRENDERSTATEFOGENABLE) != 0;
    glUniform1i(program.fogType, fogOn ? states.Get(rwRENDERSTATEFOGTYPE) : 0);
    if (fogOn)
    {
        GLfloat colour[4];
        UnpackColour(static_cast<RwUInt32>(states.values[rwRENDERSTATEFOGCOLOR]), colour);
        glUniform4fv(program.fogColour, 1, colour);
        glUniform1f(program.fogDensity, states.fogDensity);
        glUniform1f(program.fogStart, view->fogPlane);
        glUniform1f(program.fogEnd, view->farPlane);
    }
}

void RwGlBackend::Impl::Draw(Stream& stream, RwPrimitiveType type, const void* vertices, size_t vertexBytes,
                             size_t count, std::span<const RwImVertexIndex> indices)
{
    if (count == 0)
        return;
    const GLsizeiptr stride = static_cast<GLsizeiptr>(vertexBytes / count);
    glBindVertexArray(stream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vertices);
    const GLintptr vertexOffset = StreamPush(GL_ARRAY_BUFFER, stream.vertexCapacity, stream.vertexCursor, vertices,
                                             static_cast<GLsizeiptr>(vertexBytes), stride);
    const GLint baseVertex = static_cast<GLint>(vertexOffset / stride);
    if (!indices.empty())
    {
        const GLintptr indexOffset =
            StreamPush(GL_ELEMENT_ARRAY_BUFFER, stream.indexCapacity, stream.indexCursor, indices.data(),
                       static_cast<GLsizeiptr>(indices.size_bytes()), sizeof(RwImVertexIndex));
        glDrawElementsBaseVertex(Primitive(type), static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                                 reinterpret_cast<void*>(indexOffset), baseVertex);
    }
    else
    {
        glDrawArrays(Primitive(type), baseVertex, static_cast<GLsizei>(count));
    }
    const size_t drawn = indices.empty() ? count : indices.size();
    counters.triangles += TriangleCount(type, drawn);
    counters.processedTriangles += TriangleCount(type, drawn);
    counters.vertices += static_cast<RwUInt32>(count);
    glBindVertexArray(0);
}

void RwGlBackend::Impl::FlushIm2D()
{
    if (!batch.open)
        return;
    batch.open = false;
    TargetRect rect;
    if (BindTarget(batch.target, batch.zRaster, rect))
    {
        ApplyStates(im2D, batch.states, rect, false, nullptr);
        glUniform2f(im2D.targetSize, static_cast<GLfloat>(rect.width), static_cast<GLfloat>(rect.height));
        Draw(stream2D, rwPRIMTYPETRILIST, batch.vertices.data(), batch.vertices.size() * sizeof(RwIm2DVertex),
             batch.vertices.size(), batch.indices);
    }
    batch.vertices.clear();
    batch.indices.clear();
}

void RwGlBackend::Impl::Release(RwRaster* top)
{
    GlRaster* gl = Data(top);
    if (gl == nullptr)
        return;
    if (gl->fbo != 0)
        glDeleteFramebuffers(1, &gl->fbo);
    if (gl->texture != 0)
        glDeleteTextures(1, &gl->texture);
    if (gl->depthBuffer != 0)
        glDeleteRenderbuffers(1, &gl->depthBuffer);
    delete gl;
    top->backendData = nullptr;
    rasters.erase(top);
}

RwGlBackend::RwGlBackend(platform::Window* window) : m_impl(std::make_unique<Impl>())
{
    Impl& impl = *m_impl;
    impl.window = window;
    if (window != nullptr)
        window->MakeCurrent();
    impl.im2D = LinkProgram(rwgl::kIm2DVertexShader);
    impl.im3D = LinkProgram(rwgl::kIm3DVertexShader);
    impl.mesh = LinkProgram(rwgl::kMeshVertexShader);
    if (impl.im2D.id == 0 || impl.im3D.id == 0 || impl.mesh.id == 0)
        return;

    Stream* streams[2] = {&impl.stream2D, &impl.stream3D};
    for (Stream* stream : streams)
    {
        glGenVertexArrays(1, &stream->vao);
        glGenBuffers(1, &stream->vertices);
        glGenBuffers(1, &stream->indices);
        glBindVertexArray(stream->vao);
        glBindBuffer(GL_ARRAY_BUFFER, stream->vertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream->indices);
        stream->vertexCapacity = kStreamVertexBytes;
        stream->indexCapacity = kStreamIndexBytes;
        glBufferData(GL_ARRAY_BUFFER, stream->vertexCapacity, nullptr, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, stream->indexCapacity, nullptr, GL_STREAM_DRAW);
        // Packed 0xAARRGGBB colours are B, G, R, A in memory.
        if (stream == &impl.stream2D)
        {
            const GLsizei stride = sizeof(RwIm2DVertex);
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RwIm2DVertex, x)));
            glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<void*>(offsetof(RwIm2DVertex, emissiveColor)));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RwIm2DVertex, u)));
        }
        else
        {
            const GLsizei stride = sizeof(RwIm3DVertex);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(RwIm3DVertex, objVertex)));
            glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<void*>(offsetof(RwIm3DVertex, color)));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RwIm3DVertex, u)));
        }
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glBindVertexArray(0);
    }
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &impl.maxAnisotropy);
    // The first vertex carries a flat-shaded primitive's colour.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    impl.ready = CheckErrors("start-up");
}

RwGlBackend::~RwGlBackend()
{
    Impl& impl = *m_impl;
    if (impl.window != nullptr)
        impl.window->MakeCurrent();
    std::vector<RwRaster*> rasters(impl.rasters.begin(), impl.rasters.end());
    for (RwRaster* raster : rasters)
        impl.Release(raster);
    for (RpGeometry* geometry : impl.geometries)
        impl.ReleaseMesh(geometry->backendData);
    for (RpWorldSector* sector : impl.sectors)
        impl.ReleaseMesh(sector->backendData);
    for (auto& [key, sampler] : impl.samplers)
        glDeleteSamplers(1, &sampler);
    if (impl.scratchTexture != 0)
        glDeleteTextures(1, &impl.scratchTexture);
    Stream* streams[2] = {&impl.stream2D, &impl.stream3D};
    for (Stream* stream : streams)
    {
        if (stream->vao == 0)
            continue;
        glDeleteVertexArrays(1, &stream->vao);
        glDeleteBuffers(1, &stream->vertices);
        glDeleteBuffers(1, &stream->indices);
    }
    if (impl.im2D.id != 0)
        glDeleteProgram(impl.im2D.id);
    if (impl.im3D.id != 0)
        glDeleteProgram(impl.im3D.id);
    if (impl.mesh.id != 0)
        glDeleteProgram(impl.mesh.id);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckErrors("shut-down");
}

bool RwGlBackend::IsReady() const
{
    return m_impl->ready;
}

const RwGlFrameCounters& RwGlBackend::FrameCounters() const
{
    return m_impl->counters;
}

RwInt32 RwGlBackend::MaxAnisotropy() const
{
    return static_cast<RwInt32>(m_impl->maxAnisotropy);
}

void RwGlBackend::SetAnisotropy(RwInt32 level)
{
    const RwInt32 clamped = std::clamp(level, 1, std::max(1, MaxAnisotropy()));
    if (clamped == m_impl->anisotropy)
        return;
    m_impl->anisotropy = clamped;
    for (auto& [key, sampler] : m_impl->samplers)
        glDeleteSamplers(1, &sampler);
    m_impl->samplers.clear();
}

bool RwGlBackend::CheckErrors(const char* where)
{
    bool clean = true;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
    {
        Log(LogLevel::Error, "RwGlBackend: OpenGL error 0x%x in %s\n", error, where);
        clean = false;
    }
    return clean;
}

bool RwGlBackend::RasterCreate(RwRaster* raster)
{
    m_impl->FlushIm2D();
    if (!m_impl->ready)
        return true;
    m_impl->Storage(raster);
    return true;
}

void RwGlBackend::RasterUpload(RwRaster* raster)
{
    m_impl->FlushIm2D();
    if (!m_impl->ready || raster == nullptr)
        return;
    RwRaster* top = raster->parent;
    GlRaster* gl = m_impl->Storage(top);
    if (gl == nullptr || gl->texture == 0)
        return;
    m_impl->UploadPixels(top, gl);
}

void RwGlBackend::RasterDestroy(RwRaster* raster)
{
    m_impl->FlushIm2D();
    if (raster != nullptr && raster->parent == raster)
        m_impl->Release(raster);
}

bool RwGlBackend::RasterReadBack(RwRaster* raster)
{
    m_impl->FlushIm2D();
    if (!m_impl->ready || raster == nullptr)
        return false;
    RwRaster* top = raster->parent;
    if (!IsCameraType(top) || top->levels.empty())
        return false;
    GlRaster* gl = m_impl->Storage(top);
    if (gl == nullptr || gl->fbo == 0)
        return false;
    const size_t count = static_cast<size_t>(gl->width) * static_cast<size_t>(gl->height);
    std::vector<RwRGBA> rgba(count);
    glBindFramebuffer(GL_FRAMEBUFFER, gl->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, gl->width, gl->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const RwInt32 bpp = RwRasterFormatBytesPerPixel(top->format);
    std::vector<RwUInt8>& pixels = top->levels[0];
    if (pixels.size() < count * static_cast<size_t>(bpp))
        return false;
    for (size_t i = 0; i < count; ++i)
        RwRasterEncodePixel(top->format, rgba[i], pixels.data() + i * static_cast<size_t>(bpp));
    return CheckErrors("RasterReadBack");
}

bool RwGlBackend::BeginUpdate(const RwBackendView& view)
{
    m_impl->FlushIm2D();
    if (!m_impl->ready)
        return false;
    TargetRect rect;
    return m_impl->BindTarget(view.frameBuffer, view.zBuffer, rect);
}

void RwGlBackend::EndUpdate(const RwBackendView&)
{
    m_impl->FlushIm2D();
}

void RwGlBackend::Clear(const RwBackendView& view, const RwRGBA& colour, RwInt32 clearMode)
{
    m_impl->FlushIm2D();
    TargetRect rect;
    if (!m_impl->ready || !m_impl->BindTarget(view.frameBuffer, view.zBuffer, rect))
        return;
    GLbitfield bits = 0;
    if (clearMode & rwCAMERACLEARIMAGE)
    {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, colour.alpha / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearMode & rwCAMERACLEARZ)
    {
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearMode & rwCAMERACLEARSTENCIL)
    {
        glStencilMask(0xFF);
        glClearStencil(0);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits != 0)
        glClear(bits);
}

void RwGlBackend::ShowRaster(RwRaster* raster, RwUInt32)
{
    m_impl->FlushIm2D();
    Impl& impl = *m_impl;
    if (!impl.ready || raster == nullptr || impl.window == nullptr)
        return;
    RwRaster* top = raster->parent;
    GlRaster* gl = IsCameraType(top) ? impl.Storage(top) : nullptr;
    if (gl == nullptr || gl->fbo == 0)
        return;
    const GLint x = raster == top ? 0 : raster->nOffsetX;
    const GLint y = raster == top ? 0 : raster->nOffsetY;
    const GLint width = raster == top ? gl->width : raster->baseWidth;
    const GLint height = raster == top ? gl->height : raster->baseHeight;
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(impl.window->NativeHandle()), &windowWidth, &windowHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // The stored picture is top row first; the window's rows run bottom up.
    const GLenum filter = (width == windowWidth && height == windowHeight) ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(x, y, x + width, y + height, 0, windowHeight, windowWidth, 0, GL_COLOR_BUFFER_BIT, filter);
    impl.window->SwapBuffers();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    impl.counters = RwGlFrameCounters{};
    CheckErrors("ShowRaster");
}

void RwGlBackend::DrawIm2D(const RwIm2DDraw& draw)
{
    Impl& impl = *m_impl;
    if (!impl.ready || draw.vertices.empty() || draw.states == nullptr || draw.target == nullptr)
        return;
    RwRaster* zRaster = nullptr;
    if (draw.view != nullptr && draw.view->frameBuffer != nullptr &&
        draw.view->frameBuffer->parent == draw.target->parent)
        zRaster = draw.view->zBuffer;
    Impl::Im2DBatch& batch = impl.batch;
    const bool sameBatch = batch.open && batch.target == draw.target && batch.zRaster == zRaster &&
                           batch.states.values == draw.states->values &&
                           batch.states.fogDensity == draw.states->fogDensity &&
                           batch.vertices.size() + draw.vertices.size() <= 0xFFFF;
    if (!sameBatch)
        impl.FlushIm2D();
    if (draw.primitive != rwPRIMTYPETRILIST)
    {
        TargetRect rect;
        if (!impl.BindTarget(draw.target, zRaster, rect))
            return;
        impl.ApplyStates(impl.im2D, *draw.states, rect, false, draw.view);
        glUniform2f(impl.im2D.targetSize, static_cast<GLfloat>(rect.width), static_cast<GLfloat>(rect.height));
        impl.Draw(impl.stream2D, draw.primitive, draw.vertices.data(), draw.vertices.size_bytes(),
                  draw.vertices.size(), draw.indices);
        return;
    }
    if (!batch.open)
    {
        batch.open = true;
        batch.states = *draw.states;
        batch.target = draw.target;
        batch.zRaster = zRaster;
    }
    const auto base = static_cast<RwImVertexIndex>(batch.vertices.size());
    batch.vertices.insert(batch.vertices.end(), draw.vertices.begin(), draw.vertices.end());
    if (draw.indices.empty())
    {
        for (size_t i = 0; i < draw.vertices.size(); ++i)
            batch.indices.push_back(static_cast<RwImVertexIndex>(base + i));
    }
    else
    {
        for (RwImVertexIndex index : draw.indices)
            batch.indices.push_back(static_cast<RwImVertexIndex>(base + index));
    }
}

void RwGlBackend::DrawIm3D(const RwIm3DDraw& draw)
{
    m_impl->FlushIm2D();
    Impl& impl = *m_impl;
    if (!impl.ready || draw.vertices.empty() || draw.states == nullptr)
        return;
    if (draw.view == nullptr)
    {
        if (!impl.warnedNoCamera)
            Log(LogLevel::Error, "RwGlBackend: 3D drawing needs a camera open for update\n");
        impl.warnedNoCamera = true;
        return;
    }
    RwRaster* zRaster = nullptr;
    if (draw.view->frameBuffer != nullptr && draw.target != nullptr &&
        draw.view->frameBuffer->parent == draw.target->parent)
        zRaster = draw.view->zBuffer;
    TargetRect rect;
    if (!impl.BindTarget(draw.target, zRaster, rect))
        return;
    RwRenderStates states = *draw.states;
    if ((draw.flags & rwIM3D_VERTEXUV) == 0)
        states.values[rwRENDERSTATETEXTURERASTER] = 0;
    impl.ApplyStates(impl.im3D, states, rect, true, draw.view);
    GLfloat clip[16];
    RwBackendViewClipMatrix(*draw.view, clip);
    glUniformMatrix4fv(impl.im3D.clip, 1, GL_FALSE, clip);
    const RwMatrix& m = draw.view->viewMatrix;
    glUniform4f(impl.im3D.depthRow, m.right.z, m.up.z, m.at.z, m.pos.z);
    impl.Draw(impl.stream3D, draw.primitive, draw.vertices.data(), draw.vertices.size_bytes(), draw.vertices.size(),
              draw.indices);
}

void RwGlBackend::DrawRaster(RwRaster* target, RwRaster* source, const RwRect& rect)
{
    m_impl->FlushIm2D();
    Impl& impl = *m_impl;
    if (!impl.ready || target == nullptr || source == nullptr)
        return;
    // A straight copy, scaled: no blending, no depth, the source's own pixels.
    RwRenderStates states = RwRenderStatesCurrent();
    states.values[rwRENDERSTATETEXTURERASTER] = reinterpret_cast<uintptr_t>(source);
    states.values[rwRENDERSTATEVERTEXALPHAENABLE] = 0;
    states.values[rwRENDERSTATESRCBLEND] = rwBLENDONE;
    states.values[rwRENDERSTATEDESTBLEND] = rwBLENDZERO;
    states.values[rwRENDERSTATEZTESTENABLE] = 0;
    states.values[rwRENDERSTATEZWRITEENABLE] = 0;
    states.values[rwRENDERSTATECULLMODE] = rwCULLMODECULLNONE;
    states.values[rwRENDERSTATEALPHATESTFUNCTION] = rwALPHATESTFUNCTIONALWAYS;
    states.values[rwRENDERSTATESHADEMODE] = rwSHADEMODEGOURAUD;
    states.values[rwRENDERSTATETEXTUREADDRESSU] = rwTEXTUREADDRESSCLAMP;
    states.values[rwRENDERSTATETEXTUREADDRESSV] = rwTEXTUREADDRESSCLAMP;
    if (source->width == rect.w && source->height == rect.h)
        states.values[rwRENDERSTATETEXTUREFILTER] = rwFILTERNEAREST;
    const RwReal x0 = static_cast<RwReal>(rect.x);
    const RwReal y0 = static_cast<RwReal>(rect.y);
    const RwReal x1 = x0 + static_cast<RwReal>(rect.w);
    const RwReal y1 = y0 + static_cast<RwReal>(rect.h);
    // A sub-raster source shows its own window of the parent.
    const RwRaster* top = source->parent;
    RwReal u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    if (top != source && top->baseWidth > 0 && top->baseHeight > 0)
    {
        u0 = static_cast<RwReal>(source->nOffsetX) / static_cast<RwReal>(top->baseWidth);
        v0 = static_cast<RwReal>(source->nOffsetY) / static_cast<RwReal>(top->baseHeight);
        u1 = u0 + static_cast<RwReal>(source->baseWidth) / static_cast<RwReal>(top->baseWidth);
        v1 = v0 + static_cast<RwReal>(source->baseHeight) / static_cast<RwReal>(top->baseHeight);
    }
    const RwIm2DVertex vertices[4] = {{x0, y0, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v0},
                                      {x1, y0, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v0},
                                      {x0, y1, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v1},
                                      {x1, y1, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v1}};
    TargetRect targetRect;
    if (!impl.BindTarget(target, nullptr, targetRect))
        return;
    impl.ApplyStates(impl.im2D, states, targetRect, false, nullptr);
    glDisable(GL_BLEND);
    glUniform2f(impl.im2D.targetSize, static_cast<GLfloat>(targetRect.width), static_cast<GLfloat>(targetRect.height));
    impl.Draw(impl.stream2D, rwPRIMTYPETRISTRIP, vertices, sizeof(vertices), 4, {});
}

void RwGlBackend::Impl::ReleaseMesh(void*& backendData)
{
    auto* mesh = static_cast<GlMesh*>(backendData);
    if (mesh == nullptr)
        return;
    glDeleteVertexArrays(1, &mesh->vao);
    glDeleteBuffers(1, &mesh->vertices);
    glDeleteBuffers(1, &mesh->indices);
    delete mesh;
    backendData = nullptr;
}

GlMesh* RwGlBackend::Impl::MeshFor(void*& backendData, RwUInt32 revision, const std::vector<MeshVertex>& vertices,
                                   const std::vector<std::pair<RwInt32, std::array<RwUInt16, 3>>>& triangles,
                                   bool prelitAlpha)
{
    auto* mesh = static_cast<GlMesh*>(backendData);
    if (mesh == nullptr)
    {
        mesh = new GlMesh;
        backendData = mesh;
        glGenVertexArrays(1, &mesh->vao);
        glGenBuffers(1, &mesh->vertices);
        glGenBuffers(1, &mesh->indices);
        glBindVertexArray(mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh->vertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indices);
        const GLsizei stride = sizeof(MeshVertex);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, prelit)));
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, bones)));
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, weights)));
        for (GLuint i = 0; i < 6; ++i)
            glEnableVertexAttribArray(i);
        glBindVertexArray(0);
        ++counters.resourceAllocations;
    }
    else if (mesh->revision == revision)
    {
        return mesh;
    }
    mesh->revision = revision;
    mesh->prelitAlpha = prelitAlpha;
    // Triangles grouped by material so each material draws in one run.
    std::vector<std::pair<RwInt32, std::array<RwUInt16, 3>>> sorted = triangles;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<RwUInt16> indices;
    indices.reserve(sorted.size() * 3);
    mesh->runs.clear();
    for (const auto& [material, corners] : sorted)
    {
        if (mesh->runs.empty() || mesh->runs.back().material != material)
            mesh->runs.push_back(MeshRun{material, static_cast<GLsizei>(indices.size()), 0});
        indices.insert(indices.end(), corners.begin(), corners.end());
        mesh->runs.back().count += 3;
    }
    glBindVertexArray(mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh->vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(RwUInt16)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    return mesh;
}

void RwGlBackend::Impl::SetView(const Program& program, const RwBackendView& view)
{
    GLfloat clip[16];
    RwBackendViewClipMatrix(view, clip);
    glUniformMatrix4fv(program.clip, 1, GL_FALSE, clip);
    const RwMatrix& m = view.viewMatrix;
    glUniform4f(program.depthRow, m.right.z, m.up.z, m.at.z, m.pos.z);
}

void RwGlBackend::Impl::SetLighting(const RwBackendLighting& lighting, bool lit, bool prelit)
{
    glUniform1i(mesh.lighting, lit ? 1 : 0);
    glUniform1i(mesh.prelit, prelit ? 1 : 0);
    glUniform3f(mesh.ambient, lighting.ambient.red, lighting.ambient.green, lighting.ambient.blue);
    const int count = std::min<int>(static_cast<int>(lighting.lights.size()), rwgl::kMaxLights);
    GLint types[rwgl::kMaxLights] = {};
    GLfloat colours[rwgl::kMaxLights * 3] = {};
    GLfloat positions[rwgl::kMaxLights * 3] = {};
    GLfloat directions[rwgl::kMaxLights * 3] = {};
    GLfloat radii[rwgl::kMaxLights] = {};
    GLfloat cones[rwgl::kMaxLights] = {};
    for (int i = 0; i < count; ++i)
    {
        const RwBackendLight& light = lighting.lights[static_cast<size_t>(i)];
        types[i] = light.type;
        colours[i * 3 + 0] = light.color.red;
        colours[i * 3 + 1] = light.color.green;
        colours[i * 3 + 2] = light.color.blue;
        positions[i * 3 + 0] = light.position.x;
        positions[i * 3 + 1] = light.position.y;
        positions[i * 3 + 2] = light.position.z;
        directions[i * 3 + 0] = light.direction.x;
        directions[i * 3 + 1] = light.direction.y;
        directions[i * 3 + 2] = light.direction.z;
        radii[i] = light.radius;
        cones[i] = std::cos(light.coneAngle);
    }
    glUniform1i(mesh.numLights, count);
    glUniform1iv(mesh.lightType, rwgl::kMaxLights, types);
    glUniform3fv(mesh.lightColour, rwgl::kMaxLights, colours);
    glUniform3fv(mesh.lightPosition, rwgl::kMaxLights, positions);
    glUniform3fv(mesh.lightDirection, rwgl::kMaxLights, directions);
    glUniform1fv(mesh.lightRadius, rwgl::kMaxLights, radii);
    glUniform1fv(mesh.lightCosCone, rwgl::kMaxLights, cones);
}

void RwGlBackend::Impl::DrawMeshRuns(const GlMesh& glMesh, const RpMaterialList& materials,
                                     const RwRenderStates& states, const TargetRect& rect, const RwBackendView& view,
                                     bool modulate, bool prelitAlpha, std::span<const RwUInt8> materialFilter)
{
    for (const MeshRun& run : glMesh.runs)
    {
        if (run.material >= 0 && static_cast<size_t>(run.material) < materialFilter.size() &&
            materialFilter[static_cast<size_t>(run.material)] == 0)
            continue;
        const RpMaterial* material = run.material >= 0 && static_cast<size_t>(run.material) < materials.materials.size()
                                         ? materials.materials[static_cast<size_t>(run.material)]
                                         : nullptr;
        RwRenderStates runStates = states;
        RwRaster* texture = nullptr;
        RwRGBA colour = {255, 255, 255, 255};
        RwSurfaceProperties surface = {1.0f, 1.0f, 1.0f};
        if (material != nullptr)
        {
            colour = material->color;
            surface = material->surfaceProps;
            if (material->texture != nullptr && material->texture->raster != nullptr)
            {
                texture = material->texture->raster;
                const RwUInt32 fa = material->texture->filterAddressing;
                runStates.values[rwRENDERSTATETEXTUREFILTER] = fa & 0xFF;
                runStates.values[rwRENDERSTATETEXTUREADDRESSU] = (fa >> 8) & 0xF;
                runStates.values[rwRENDERSTATETEXTUREADDRESSV] = (fa >> 12) & 0xF;
            }
        }
        runStates.values[rwRENDERSTATETEXTURERASTER] = reinterpret_cast<uintptr_t>(texture);
        const bool translucent = (modulate && colour.alpha != 255) || prelitAlpha;
        runStates.values[rwRENDERSTATEVERTEXALPHAENABLE] = translucent ? 1 : 0;
        textureAnisotropy = material != nullptr && material->texture != nullptr ? material->texture->maxAnisotropy : 0;
        ApplyStates(mesh, runStates, rect, true, &view);
        textureAnisotropy = 0;
        if (texture != nullptr)
            glUniform1i(mesh.vertexAlpha, 1);
        glUniform4f(mesh.materialColour, colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f,
                    colour.alpha / 255.0f);
        glUniform1i(mesh.modulate, modulate ? 1 : 0);
        glUniform1f(mesh.surfaceAmbient, surface.ambient);
        glUniform1f(mesh.surfaceDiffuse, surface.diffuse);
        glBindVertexArray(glMesh.vao);
        glDrawElements(GL_TRIANGLES, run.count, GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(run.first) * sizeof(RwUInt16)));
        counters.triangles += static_cast<RwUInt32>(run.count / 3);
        counters.processedTriangles += static_cast<RwUInt32>(run.count / 3);
    }
    glBindVertexArray(0);
}

void RwGlBackend::DrawAtomic(const RwAtomicDraw& draw)
{
    m_impl->FlushIm2D();
    Impl& impl = *m_impl;
    if (!impl.ready || draw.geometry == nullptr || draw.view == nullptr || draw.states == nullptr)
        return;
    auto* geometry = const_cast<RpGeometry*>(draw.geometry);
    if (geometry->morphTargets.empty() || geometry->morphTargets[0].verts.size() < static_cast<size_t>(geometry->numVertices) ||
        geometry->triangles.empty())
        return;
    RwRaster* zRaster = nullptr;
    if (draw.view->frameBuffer != nullptr && draw.target != nullptr &&
        draw.view->frameBuffer->parent == draw.target->parent)
        zRaster = draw.view->zBuffer;
    TargetRect rect;
    if (!impl.BindTarget(draw.target, zRaster, rect))
        return;

    const RwUInt32 flags = geometry->flags;
    const bool hasNormals = (flags & rpGEOMETRYNORMALS) != 0 &&
                            geometry->morphTargets[0].normals.size() >= static_cast<size_t>(geometry->numVertices);
    const bool prelit = (flags & rpGEOMETRYPRELIT) != 0 &&
                        geometry->preLitLum.size() >= static_cast<size_t>(geometry->numVertices);
    const bool skinned = !draw.boneMatrices.empty() && geometry->skin != nullptr;
    GlMesh* mesh = static_cast<GlMesh*>(geometry->backendData);
    if (mesh == nullptr || mesh->revision != geometry->revision + 1)
    {
        const size_t count = static_cast<size_t>(geometry->numVertices);
        std::vector<MeshVertex> vertices(count);
        bool prelitAlpha = false;
        const RpSkin* skin = geometry->skin;
        for (size_t i = 0; i < count; ++i)
        {
            MeshVertex& v = vertices[i];
            const RwV3d& p = geometry->morphTargets[0].verts[i];
            v = MeshVertex{{p.x, p.y, p.z}, {0, 0, 0}, {255, 255, 255, 255}, {0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
            if (hasNormals)
            {
                const RwV3d& n = geometry->morphTargets[0].normals[i];
                v.normal[0] = n.x;
                v.normal[1] = n.y;
                v.normal[2] = n.z;
            }
            if (prelit)
            {
                const RwRGBA& c = geometry->preLitLum[i];
                v.prelit[0] = c.red;
                v.prelit[1] = c.green;
                v.prelit[2] = c.blue;
                v.prelit[3] = c.alpha;
                prelitAlpha = prelitAlpha || c.alpha != 255;
            }
            if (geometry->numTexCoordSets > 0 && geometry->texCoords[0].size() > i)
            {
                v.uv[0] = geometry->texCoords[0][i].u;
                v.uv[1] = geometry->texCoords[0][i].v;
            }
            if (skin != nullptr && skin->vertexBoneIndices.size() > i && skin->vertexBoneWeights.size() >= (i + 1) * 4)
            {
                const RwUInt32 packed = skin->vertexBoneIndices[i];
                for (int k = 0; k < 4; ++k)
                {
                    v.bones[k] = static_cast<GLubyte>(std::min<RwUInt32>((packed >> (8 * k)) & 0xFF, rwgl::kMaxBones - 1));
                    v.weights[k] = skin->vertexBoneWeights[i * 4 + static_cast<size_t>(k)];
                }
            }
        }
        const auto triangles = MeshTriangles(geometry->triangles, count);
        // Revision 0 is a real revision: keep one more so a fresh mesh is never taken as current.
        mesh = impl.MeshFor(geometry->backendData, geometry->revision + 1, vertices, triangles, prelitAlpha);
        impl.geometries.insert(geometry);
    }

    glUseProgram(impl.mesh.id);
    impl.SetView(impl.mesh, *draw.view);
    GLfloat world[16] = {draw.ltm.right.x, draw.ltm.right.y, draw.ltm.right.z, 0.0f,
                         draw.ltm.up.x,    draw.ltm.up.y,    draw.ltm.up.z,    0.0f,
                         draw.ltm.at.x,    draw.ltm.at.y,    draw.ltm.at.z,    0.0f,
                         draw.ltm.pos.x,   draw.ltm.pos.y,   draw.ltm.pos.z,   1.0f};
    glUniformMatrix4fv(impl.mesh.world, 1, GL_FALSE, world);
    glUniform1i(impl.mesh.skinned, skinned ? 1 : 0);
    if (skinned)
    {
        if (draw.boneMatrices.size() > static_cast<size_t>(rwgl::kMaxBones) && !impl.warnedBones)
        {
            Log(LogLevel::Error, "RwGlBackend: a skin with %zu bones; the first %d are used\n",
                draw.boneMatrices.size(), rwgl::kMaxBones);
            impl.warnedBones = true;
        }
        const size_t bones = std::min<size_t>(draw.boneMatrices.size(), rwgl::kMaxBones);
        std::vector<GLfloat> matrices(bones * 16);
        for (size_t b = 0; b < bones; ++b)
        {
            const RwMatrix& m = draw.boneMatrices[b];
            const GLfloat column[16] = {m.right.x, m.right.y, m.right.z, 0.0f, m.up.x,  m.up.y,  m.up.z,  0.0f,
                                        m.at.x,    m.at.y,    m.at.z,    0.0f, m.pos.x, m.pos.y, m.pos.z, 1.0f};
            std::copy(column, column + 16, matrices.begin() + static_cast<std::ptrdiff_t>(b * 16));
        }
        glUniformMatrix4fv(impl.mesh.bones, static_cast<GLsizei>(bones), GL_FALSE, matrices.data());
    }
    impl.SetLighting(draw.lighting, (flags & rpGEOMETRYLIGHT) != 0 && hasNormals, prelit);
    impl.DrawMeshRuns(*mesh, geometry->matList, *draw.states, rect, *draw.view,
                      (flags & rpGEOMETRYMODULATEMATERIALCOLOR) != 0, mesh->prelitAlpha, {});
    impl.counters.vertices += static_cast<RwUInt32>(geometry->numVertices);
}

void RwGlBackend::DrawWorldSector(const RwSectorDraw& draw)
{
    m_impl->FlushIm2D();
    Impl& impl = *m_impl;
    if (!impl.ready || draw.sector == nullptr || draw.world == nullptr || draw.view == nullptr ||
        draw.states == nullptr)
        return;
    auto* sector = const_cast<RpWorldSector*>(draw.sector);
    if (sector->vertices.empty() || sector->polygons.empty())
        return;
    RwRaster* zRaster = nullptr;
    if (draw.view->frameBuffer != nullptr && draw.target != nullptr &&
        draw.view->frameBuffer->parent == draw.target->parent)
        zRaster = draw.view->zBuffer;
    TargetRect rect;
    if (!impl.BindTarget(draw.target, zRaster, rect))
        return;
    const RwUInt32 flags = draw.world->flags;
    const size_t count = sector->vertices.size();
    const bool hasNormals = (flags & rpWORLDNORMALS) != 0 && sector->normals.size() >= count;
    const bool prelit = (flags & rpWORLDPRELIT) != 0 && sector->preLitLum.size() >= count;
    GlMesh* mesh = static_cast<GlMesh*>(sector->backendData);
    if (mesh == nullptr || mesh->revision != sector->revision + 1)
    {
        std::vector<MeshVertex> vertices(count);
        bool prelitAlpha = false;
        for (size_t i = 0; i < count; ++i)
        {
            const RwV3d& p = sector->vertices[i];
            MeshVertex& v = vertices[i];
            v = MeshVertex{{p.x, p.y, p.z}, {0, 0, 0}, {255, 255, 255, 255}, {0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
            if (hasNormals)
            {
                v.normal[0] = sector->normals[i].x;
                v.normal[1] = sector->normals[i].y;
                v.normal[2] = sector->normals[i].z;
            }
            if (prelit)
            {
                const RwRGBA& c = sector->preLitLum[i];
                v.prelit[0] = c.red;
                v.prelit[1] = c.green;
                v.prelit[2] = c.blue;
                v.prelit[3] = c.alpha;
                prelitAlpha = prelitAlpha || c.alpha != 255;
            }
            if (sector->texCoords[0].size() > i)
            {
                v.uv[0] = sector->texCoords[0][i].u;
                v.uv[1] = sector->texCoords[0][i].v;
            }
        }
        const auto triangles = MeshTriangles(sector->polygons, count);
        mesh = impl.MeshFor(sector->backendData, sector->revision + 1, vertices, triangles, prelitAlpha);
        impl.sectors.insert(sector);
    }
    glUseProgram(impl.mesh.id);
    impl.SetView(impl.mesh, *draw.view);
    const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(impl.mesh.world, 1, GL_FALSE, identity);
    glUniform1i(impl.mesh.skinned, 0);
    impl.SetLighting(draw.lighting, (flags & rpWORLDLIGHT) != 0 && hasNormals, prelit);
    impl.DrawMeshRuns(*mesh, draw.world->matList, *draw.states, rect, *draw.view,
                      (flags & rpWORLDMODULATEMATERIALCOLOR) != 0, mesh->prelitAlpha, draw.materialFilter);
    impl.counters.vertices += static_cast<RwUInt32>(count);
}

void RwGlBackend::GeometryDestroy(RpGeometry* geometry)
{
    if (geometry == nullptr)
        return;
    m_impl->ReleaseMesh(geometry->backendData);
    m_impl->geometries.erase(geometry);
}

void RwGlBackend::WorldSectorDestroy(RpWorldSector* sector)
{
    if (sector == nullptr)
        return;
    m_impl->ReleaseMesh(sector->backendData);
    m_impl->sectors.erase(sector);
}
