/*
 * Brings the OpenGL backend up and tears it down. The constructor links three programs that share
 * one fragment shader, then sets up two vertex streams for immediate 2D and 3D drawing, and
 * reports ready only if no GL error is pending at the end. The destructor frees the GL objects
 * held in the shared Impl state and copes with a constructor that stopped early. CheckErrors ends
 * both phases, and its result becomes the ready flag.
 */
#include "platform/rwgl/RwGlBackendImpl.h"

#include "platform/os/PlatformLog.h"
#include "platform/os/Window.h"
#include "platform/rwgl/RwGlShaders.h"

using namespace rwgl;

namespace
{
using platform::Log;
using platform::LogLevel;

// Returns 0 on failure, after logging at most 1023 characters of the driver's message.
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

// The result has id 0 when compiling or linking failed, which the constructor tests for. On
// success the new program is left in use.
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
    // A name the linked program does not use gives -1, and GL ignores uniform writes to -1. The 2D
    // and 3D programs can therefore go through the same list as the mesh program.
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
    program.lightMapStyle = glGetUniformLocation(id, "uLightMapStyle");
    program.lightMap = glGetUniformLocation(id, "uLightMap");
    // glUniform1i writes to the program in use, so this has to come first. The texture units stay
    // with the program and are set just once.
    glUseProgram(id);
    glUniform1i(program.texture, 0);
    // The light map has a unit of its own so a material's texture and it can be sampled together.
    glUniform1i(program.lightMap, 1);
    return program;
}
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
    // Leaves ready false and the stream objects at 0, and the destructor skips what is 0.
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
        // The element buffer binding is stored in the vertex array, so the array must already be
        // bound. The GL_ARRAY_BUFFER binding is not; glVertexAttribPointer records it for each
        // attribute below.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream->indices);
        stream->vertexCapacity = kStreamVertexBytes;
        stream->indexCapacity = kStreamIndexBytes;
        // A null source reserves the 4 MiB (1 << 22 bytes) without filling them; the index buffer
        // gets 1 MiB.
        glBufferData(GL_ARRAY_BUFFER, stream->vertexCapacity, nullptr, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, stream->indexCapacity, nullptr, GL_STREAM_DRAW);
        // Packed 0xAARRGGBB colours are B, G, R, A in memory.
        if (stream == &impl.stream2D)
        {
            const GLsizei stride = sizeof(RwIm2DVertex);
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RwIm2DVertex, x)));
            // GL_BGRA puts the bytes back in red, green, blue, alpha order and GL_TRUE scales them
            // to 0..1. The colour 0x80FF0000 lies in memory as 00 00 FF 80 and reaches the shader
            // as red 1, green 0, blue 0 and alpha 128/255, about 0.5.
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
    // An error left pending in the context by earlier calls counts too and leaves the backend not
    // ready.
    impl.ready = CheckErrors("start-up");
}

// GL deletes act on the current context, so the window's is made current first. The destructor is
// defined here, where Impl is complete, because the unique_ptr has to be able to delete it.
RwGlBackend::~RwGlBackend()
{
    Impl& impl = *m_impl;
    if (impl.window != nullptr)
        impl.window->MakeCurrent();
    // Walks a copy, so Release may take rasters out of the set without upsetting the loop.
    std::vector<RwRaster*> rasters(impl.rasters.begin(), impl.rasters.end());
    for (RwRaster* raster : rasters)
        impl.Release(raster);
    // This loop walks the set itself, so ReleaseMesh must not add to it or erase from it. It gets
    // backendData by reference and can reset the pointer the geometry holds.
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

// Refers to the live counters: the values change as drawing goes on, and the reference is valid
// only as long as the backend.
const RwGlFrameCounters& RwGlBackend::FrameCounters() const
{
    return m_impl->counters;
}

// glGetError returns and clears one error per call, so the loop runs until none is left. Otherwise
// an old error would be blamed on the next place that checks.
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
