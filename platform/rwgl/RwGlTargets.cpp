// Drawing targets: camera rasters as framebuffers with their depth, clearing and presenting.
#include "platform/rwgl/RwGlBackendImpl.h"

#include "platform/os/PlatformLog.h"
#include "platform/os/Window.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwCameraUpdate.h"

using namespace rwgl;

using platform::Log;
using platform::LogLevel;

// Gives a camera raster a depth buffer of its own, for when no usable z raster comes with it. It
// is made on first use and always matches the colour storage in size, as GlRaster keeps the size
// it was last allocated with.
GLuint RwGlBackend::Impl::OwnDepth(GlRaster* gl)
{
    if (gl->depthBuffer == 0)
        glGenRenderbuffers(1, &gl->depthBuffer);
    // Resetting attachedDepth in here makes BindTarget attach the buffer again, although its name
    // has not changed.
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

// The view's z buffer goes with the view's own picture only. Parents are compared, so a sub-raster
// of the same picture still matches; for any other target the result is null and BindTarget uses
// the target's own depth.
RwRaster* RwGlBackend::Impl::ZRasterFor(const RwBackendView* view, const RwRaster* target)
{
    if (view != nullptr && view->frameBuffer != nullptr && target != nullptr && view->frameBuffer->parent == target->parent)
        return view->zBuffer;
    return nullptr;
}

bool RwGlBackend::Impl::BindViewTarget(RwRaster* target, const RwBackendView* view, TargetRect& rect)
{
    return BindTarget(target, ZRasterFor(view, target), rect);
}

// Makes the raster the current framebuffer, with depth, viewport and scissor set, and describes it
// in rect. On false the caller must not draw, and rect may not have been filled in.
bool RwGlBackend::Impl::BindTarget(RwRaster* target, RwRaster* zRaster, TargetRect& rect)
{
    if (target == nullptr)
        return false;
    RwRaster* top = target->parent;
    // Storage makes framebuffers for camera rasters only. The error is logged once, not on each
    // attempt.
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
    // A z raster that is unsuitable or has no storage leaves depth at 0, which selects the
    // target's own buffer below.
    if (zRaster != nullptr && zRaster->parent->ownsPixels && RasterType(zRaster->parent) == rwRASTERTYPEZBUFFER)
    {
        if (GlRaster* z = Storage(zRaster->parent))
            depth = z->depthBuffer;
    }
    // Decided before OwnDepth runs, because that call updates the recorded size and the comparison
    // would then never find a difference.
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
        // glClear obeys the scissor and the write masks, so a leftover scissor or a disabled depth
        // mask would leave part of the new buffer undefined. The clear also has to follow the
        // attachment above.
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
        // The offsets are used without flipping y, since pictures are stored top row first: a
        // sub-raster 32 rows down starts at viewport y 32.
        rect.x = target->nOffsetX;
        rect.y = target->nOffsetY;
        rect.width = target->baseWidth;
        rect.height = target->baseHeight;
    }
    glViewport(rect.x, rect.y, rect.width, rect.height);
    glScissor(rect.x, rect.y, rect.width, rect.height);
    // glClear ignores the viewport, so it is the scissor that keeps Clear inside a sub-raster.
    glEnable(GL_SCISSOR_TEST);
    return rect.width > 0 && rect.height > 0;
}

// Binding here also creates any missing storage. The result tells whether the camera's picture can
// be drawn into.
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
    // The binding sets the scissor to the view's own window, so the clear leaves the rest of a
    // shared parent picture alone.
    if (!m_impl->ready || !m_impl->BindTarget(view.frameBuffer, view.zBuffer, rect))
        return;
    GLbitfield bits = 0;
    if (clearMode & rwCAMERACLEARIMAGE)
    {
        // Clears go through the write masks, and the last draw may have left them off; each mask
        // is set before its buffer is cleared.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, WritesAlpha(rect.top));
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

// Copies a camera raster, or a window of one, to the screen and swaps. Rasters of other types are
// ignored.
void RwGlBackend::ShowRaster(RwRaster* raster, RwUInt32 flags)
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
    // The picture fills the window's client area, below any bar the window
    // keeps at its top.
    int barRows = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    impl.window->GetClientPixels(barRows, clientWidth, clientHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (barRows > 0)
    {
        // The bar is drawn over these rows later and lets some of them show
        // through: black, not whatever an older frame left there.
        glEnable(GL_SCISSOR_TEST);
        // Window rows count from the bottom, so the bar starts where the client area ends: with
        // 720 client rows and 30 bar rows it covers rows 720 to 749.
        glScissor(0, clientHeight, clientWidth, barRows);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The scissor also limits blits, so one left from drawing would cut off the picture.
    glDisable(GL_SCISSOR_TEST);
    // The stored picture is top row first; the window's rows run bottom up,
    // so the client area is the window's lowest rows.
    const GLenum filter = (width == clientWidth && height == clientHeight) ? GL_NEAREST : GL_LINEAR;
    // The destination's y runs from clientHeight down to 0, which flips the picture upright.
    glBlitFramebuffer(x, y, x + width, y + height, 0, clientHeight, clientWidth, 0, GL_COLOR_BUFFER_BIT, filter);
    // Set before the swap so that it applies to this frame.
    impl.window->SetVerticalSync((flags & rwRASTERFLIPWAITVSYNC) != 0);
    impl.window->SwapBuffers();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The counters cover one shown frame and start again from zero here.
    impl.counters = RwGlFrameCounters{};
    CheckErrors("ShowRaster");
}
