// Texture storage of rasters: uploads, samplers, read-backs and release.
#include "platform/rwgl/RwGlBackendImpl.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwTexture.h"

#include <cstring>

using namespace rwgl;

namespace
{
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
}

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
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, SampledAlpha(top));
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
        // Its pixels go to GL when it is first drawn: a texture is usually
        // filled right after it is made, and some are never drawn at all.
        gl->dirty = true;
    }
    return gl;
}

void RwGlBackend::Impl::UploadPixels(RwRaster* top, GlRaster* gl)
{
    gl->dirty = false;
    if (top->levels.empty())
        return;
    const bool camera = IsCameraType(top);
    const bool palettised = (top->format & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) != 0;
    const RwInt32 bpp = RwRasterFormatBytesPerPixel(top->format);
    const RwInt32 pixelFormat = top->format & rwRASTERFORMATPIXELFORMATMASK;
    // Four bytes a pixel are stored blue, green, red, alpha: GL takes them as
    // they are, and the sampler gives 1 for the alpha of formats without one.
    // A camera's texture is also its frame buffer, whose stored alpha blending
    // reads, so it gets the decoded pixels.
    const bool direct = !camera && !palettised && bpp == 4;
    const int levelCount = camera ? 1 : static_cast<int>(top->levels.size());
    std::vector<RwRGBA> rgba;
    glBindTexture(GL_TEXTURE_2D, gl->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (direct)
    {
        const bool opaque = pixelFormat == rwRASTERFORMAT888 || pixelFormat == rwRASTERFORMAT24;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, opaque ? GL_ONE : GL_ALPHA);
    }
    for (int level = 0; level < levelCount; ++level)
    {
        const GLint w = LevelSide(gl->width, level);
        const GLint h = LevelSide(gl->height, level);
        const std::vector<RwUInt8>& pixels = top->levels[static_cast<size_t>(level)];
        const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
        if (pixels.size() < count * static_cast<size_t>(bpp))
            break;
        if (direct)
        {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        }
        else
        {
            rgba.resize(count);
            for (size_t i = 0; i < count; ++i)
            {
                if (palettised)
                {
                    const size_t index = pixels[i];
                    rgba[i] =
                        index < top->paletteEntries.size() ? top->paletteEntries[index] : RwRGBA{0, 0, 0, 255};
                }
                else
                {
                    rgba[i] = RwRasterDecodePixel(top->format, pixels.data() + i * static_cast<size_t>(bpp));
                }
            }
            if (camera)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            else
                glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        }
        ++counters.textureUploads;
        counters.textureUploadBytes += static_cast<RwUInt32>(count * 4);
    }
    if (!camera)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(0, levelCount - 1));
    gl->uploaded = true;
}

GLuint RwGlBackend::Impl::Sampler(RwInt32 filter, RwInt32 addressU, RwInt32 addressV, RwInt32 textureAnisotropy)
{
    // A texture's own anisotropy (1 or less: none).
    const RwInt32 level = std::clamp(textureAnisotropy, 1, 255);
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
    if (gl->dirty)
        UploadPixels(top, gl);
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, SampledAlpha(top));
    return scratchTexture;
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

bool RwGlBackend::RasterCreate(RwRaster* raster)
{
    m_impl->FlushIm2D();
    if (!m_impl->ready)
        return true;
    m_impl->Storage(raster);
    return true;
}

void RwGlBackend::RasterWillWrite(RwRaster*)
{
    // Batched draws sample textures when they are flushed, and a texture
    // changed since its last upload is sent then from its CPU copy: they
    // must go before that copy changes under them.
    m_impl->FlushIm2D();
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
    // A camera's picture is drawn into on the GPU, so its CPU copy goes up
    // now, before any later draw; a texture goes up when it is next drawn,
    // once however often it changed in between. The draws batched so far
    // were flushed above and sampled its earlier pixels.
    if (IsCameraType(top))
        m_impl->UploadPixels(top, gl);
    else
        gl->dirty = true;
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
