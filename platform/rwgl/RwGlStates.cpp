// Render states as GL state, and the immediate-mode draws that use them.
#include "platform/rwgl/RwGlBackendImpl.h"

#include "platform/os/PlatformLog.h"

#include <cstring>

using namespace rwgl;

namespace
{
using platform::Log;
using platform::LogLevel;

// Copies data into the bound buffer at the cursor (aligned); the offset.
GLintptr StreamPush(GLenum target, GLsizeiptr& capacity, GLsizeiptr& cursor, const void* data, GLsizeiptr size,
                    GLsizeiptr align)
{
    // Rounds up by division because the alignment is a vertex stride and need not be a power of
    // two. With the cursor at 100 and an alignment of 28, 127 / 28 gives 4 and the cursor moves to
    // 112.
    cursor = (cursor + align - 1) / align * align;
    if (cursor + size > capacity)
    {
        // The buffer grows only when a single push is larger than all of it. Otherwise it is
        // respecified at the same size, which gives it fresh storage while draws already issued
        // keep the old contents, so writing can restart at 0.
        capacity = std::max(capacity, size);
        glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
        cursor = 0;
    }
    // Unsynchronized mapping skips the wait for the GPU. That relies on the cursor only moving
    // forward between respecifications, so no range a pending draw may still read is written
    // again.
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
    // The offset returned is the aligned start, not the cursor the caller passed in; Draw derives
    // its base vertex and index pointer from it.
    const GLintptr offset = cursor;
    cursor += size;
    return offset;
}

// A factor outside the list becomes GL_ONE, so an unset or unknown state still gives a valid call.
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

// Triangle lists take the default branch, as does any type not named here.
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

// Used for the counters only. Seven list vertices make 2 triangles, since an incomplete one is not
// drawn; a strip or fan of five makes 3. The check for three keeps the unsigned subtraction from
// wrapping, and lines and points count as 0.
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

// The packed layout is alpha, red, green, blue from the top byte down, while the output is in red,
// green, blue, alpha order. 0x80FF0000 becomes 1, 0, 0 and about 0.5.
void UnpackColour(RwUInt32 packed, GLfloat out[4])
{
    out[0] = static_cast<GLfloat>((packed >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<GLfloat>((packed >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<GLfloat>(packed & 0xFF) / 255.0f;
    out[3] = static_cast<GLfloat>((packed >> 24) & 0xFF) / 255.0f;
}
}

// Translates a whole set of render states into GL state and program uniforms. BindTarget has to
// succeed first: rect.top decides the alpha mask and tells TextureFor whether the texture is the
// picture being drawn into, in which case it copies from the bound framebuffer.
void RwGlBackend::Impl::ApplyStates(const Program& program, const RwRenderStates& states, const TargetRect& rect,
                                    bool fog, const RwBackendView* view)
{
    // The glUniform calls below act on the current program, so it is selected before anything
    // else. Callers likewise set their own uniforms only after this method.
    glUseProgram(program.id);
    RwRaster* texture = states.TextureRaster();
    // This may upload pixels or copy the target, both of which change texture bindings, so the
    // texture is bound for drawing only further down. A result of 0 makes the draw untextured.
    GLuint textureId = texture != nullptr ? TextureFor(texture, rect) : 0;
    const bool vertexAlpha = states.Get(rwRENDERSTATEVERTEXALPHAENABLE) != 0;
    const bool textureAlpha = textureId != 0 && RwRasterHasAlpha(texture);

    // A texture with alpha is enough to turn blending on, even when the vertex alpha state is off.
    if (vertexAlpha || textureAlpha)
    {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(states.Get(rwRENDERSTATESRCBLEND)), BlendFactor(states.Get(rwRENDERSTATEDESTBLEND)));
    }
    else
    {
        glDisable(GL_BLEND);
    }
    // GL writes no depth while the depth test is disabled. The test therefore stays on and passes
    // everything with GL_ALWAYS, so that a draw with testing off can still write depth.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(states.Get(rwRENDERSTATEZTESTENABLE) != 0 ? GL_LEQUAL : GL_ALWAYS);
    glDepthMask(states.Get(rwRENDERSTATEZWRITEENABLE) != 0 ? GL_TRUE : GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, WritesAlpha(rect.top));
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
    // Only the low eight bits count: a reference of 0x1FF arrives as 255.
    glUniform1i(program.alphaRef, states.Get(rwRENDERSTATEALPHATESTFUNCTIONREF) & 0xFF);

    glActiveTexture(GL_TEXTURE0);
    if (textureId != 0)
    {
        glBindTexture(GL_TEXTURE_2D, textureId);
        const GLuint sampler = Sampler(states.Get(rwRENDERSTATETEXTUREFILTER), states.Get(rwRENDERSTATETEXTUREADDRESSU),
                                       states.Get(rwRENDERSTATETEXTUREADDRESSV), textureAnisotropy);
        // A bound sampler object overrides the texture's own filter and wrap settings. The alpha
        // swizzle and the highest mip level are not sampler state and still come from the texture.
        glBindSampler(0, sampler);
        if (states.Get(rwRENDERSTATETEXTUREADDRESSU) == rwTEXTUREADDRESSBORDER ||
            states.Get(rwRENDERSTATETEXTUREADDRESSV) == rwTEXTUREADDRESSBORDER)
        {
            // Samplers are cached by filter, address modes and anisotropy, not by border colour.
            // Draws with different borders can share one, so the colour is written again each
            // time.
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

    // Fog needs three things: a caller that allows it, a view to take the distances from, and the
    // state itself. The 2D paths pass false, so their fog type is 0 whatever the state says.
    const bool fogOn = fog && view != nullptr && states.Get(rwRENDERSTATEFOGENABLE) != 0;
    glUniform1i(program.fogType, fogOn ? states.Get(rwRENDERSTATEFOGTYPE) : 0);
    if (fogOn)
    {
        GLfloat colour[4];
        UnpackColour(static_cast<RwUInt32>(states.values[rwRENDERSTATEFOGCOLOR]), colour);
        glUniform4fv(program.fogColour, 1, colour);
        glUniform1f(program.fogDensity, states.fogDensity);
        // Fog distances come from the view, from its fog plane to its far plane; only the density
        // and colour are render states.
        glUniform1f(program.fogStart, view->fogPlane);
        glUniform1f(program.fogEnd, view->farPlane);
    }
}

// Streams the vertices, and the indices if there are any, then issues one draw call. The target,
// program and uniforms must already be set.
void RwGlBackend::Impl::Draw(Stream& stream, RwPrimitiveType type, const void* vertices, size_t vertexBytes,
                             size_t count, std::span<const RwImVertexIndex> indices)
{
    if (count == 0)
        return;
    // The vertex size is not passed in but follows from the totals: 112 bytes for 4 vertices is a
    // stride of 28. The check for zero above also protects this division.
    const GLsizeiptr stride = static_cast<GLsizeiptr>(vertexBytes / count);
    glBindVertexArray(stream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vertices);
    // Aligning to the stride makes the offset a whole number of vertices. An offset of 280 with a
    // stride of 28 is base vertex 10, so the attribute setup in the vertex array can stay as it is
    // from draw to draw.
    const GLintptr vertexOffset = StreamPush(GL_ARRAY_BUFFER, stream.vertexCapacity, stream.vertexCursor, vertices,
                                             static_cast<GLsizeiptr>(vertexBytes), stride);
    const GLint baseVertex = static_cast<GLint>(vertexOffset / stride);
    if (!indices.empty())
    {
        // The element buffer binding belongs to the vertex array bound above, which is why no bind
        // call precedes this push.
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
    // Triangles are counted from the indices when there are any, vertices from the vertex array: a
    // quad of 4 vertices and 6 indices adds 2 triangles and 4 vertices.
    const size_t drawn = indices.empty() ? count : indices.size();
    counters.triangles += TriangleCount(type, drawn);
    counters.processedTriangles += TriangleCount(type, drawn);
    counters.vertices += static_cast<RwUInt32>(count);
    // Unbound so that a later element buffer binding cannot change this stream's vertex array.
    glBindVertexArray(0);
}

// Draws the gathered triangle lists in one call. Entry points that change targets or rasters call
// it first, because the batch reads its target and texture only at this moment.
void RwGlBackend::Impl::FlushIm2D()
{
    if (!batch.open)
        return;
    // Closed before the work starts, so a flush reached from inside the binding or texture code
    // returns at the check above instead of drawing the batch a second time.
    batch.open = false;
    TargetRect rect;
    if (BindTarget(batch.target, batch.zRaster, rect))
    {
        ApplyStates(im2D, batch.states, rect, false, nullptr);
        glUniform2f(im2D.targetSize, static_cast<GLfloat>(rect.width), static_cast<GLfloat>(rect.height));
        Draw(stream2D, rwPRIMTYPETRILIST, batch.vertices.data(), batch.vertices.size() * sizeof(RwIm2DVertex),
             batch.vertices.size(), batch.indices);
    }
    // Emptied even when the target could not be bound: such a batch is dropped, not retried.
    batch.vertices.clear();
    batch.indices.clear();
}

// Gathers triangle lists that share target, depth raster and states into one batch, which
// FlushIm2D draws later. Other primitives, and lists too long for 16-bit indices, are drawn at
// once from the caller's arrays.
void RwGlBackend::DrawIm2D(const RwIm2DDraw& draw)
{
    Impl& impl = *m_impl;
    if (!impl.ready || draw.vertices.empty() || draw.states == nullptr || draw.target == nullptr)
        return;
    RwRaster* const zRaster = Impl::ZRasterFor(draw.view, draw.target);
    Impl::Im2DBatch& batch = impl.batch;
    // The combined vertex count must stay within 16-bit indices: 65000 gathered plus 600 new is
    // 65600, above 65535, so a new batch begins. The states are compared by value, and the texture
    // is one of those values.
    const bool sameBatch = batch.open && batch.target == draw.target && batch.zRaster == zRaster &&
                           batch.states.values == draw.states->values &&
                           batch.states.fogDensity == draw.states->fogDensity &&
                           batch.vertices.size() + draw.vertices.size() <= 0xFFFF;
    if (!sameBatch)
        impl.FlushIm2D();
    // The batch indexes its vertices with 16 bits: a list with more than
    // that reaches is drawn as it is, like the other primitives.
    if (draw.primitive != rwPRIMTYPETRILIST || draw.vertices.size() > 0xFFFF)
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
        // The states are copied because the caller may change its own before the flush. The
        // rasters are kept as pointers, which is why RasterDestroy flushes before it releases one.
        batch.states = *draw.states;
        batch.target = draw.target;
        batch.zRaster = zRaster;
    }
    // New indices are shifted past the vertices already gathered: with 4 in the batch, 0, 1, 2
    // become 4, 5, 6. The size check above keeps the sums within 16 bits for indices that lie
    // inside their own draw.
    const auto base = static_cast<RwImVertexIndex>(batch.vertices.size());
    batch.vertices.insert(batch.vertices.end(), draw.vertices.begin(), draw.vertices.end());
    if (draw.indices.empty())
    {
        // The batch is drawn with indices, so a draw without them gets consecutive ones: three
        // vertices added after six become 6, 7, 8.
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
    // Gathered 2D draws came earlier, so they go to the target before this one.
    m_impl->FlushIm2D();
    Impl& impl = *m_impl;
    if (!impl.ready || draw.vertices.empty() || draw.states == nullptr)
        return;
    // The view supplies the clip matrix and the depth row, so nothing can be projected without it.
    // The error is logged once, not for each draw.
    if (draw.view == nullptr)
    {
        if (!impl.warnedNoCamera)
            Log(LogLevel::Error, "RwGlBackend: 3D drawing needs a camera open for update\n");
        impl.warnedNoCamera = true;
        return;
    }
    TargetRect rect;
    if (!impl.BindViewTarget(draw.target, draw.view, rect))
        return;
    // Works on a copy, so dropping the texture leaves the caller's states alone. Vertices without
    // the UV flag are drawn untextured, whatever texture is current.
    RwRenderStates states = *draw.states;
    if ((draw.flags & rwIM3D_VERTEXUV) == 0)
        states.values[rwRENDERSTATETEXTURERASTER] = 0;
    impl.ApplyStates(impl.im3D, states, rect, true, draw.view);
    GLfloat clip[16];
    RwBackendViewClipMatrix(*draw.view, clip);
    glUniformMatrix4fv(impl.im3D.clip, 1, GL_FALSE, clip);
    const RwMatrix& m = draw.view->viewMatrix;
    // The z components of the view matrix: multiplied with (x, y, z, 1) and summed they give the
    // depth in view space. With no rotation and pos.z of 10, a point at z = 5 lies at 15.
    glUniform4f(impl.im3D.depthRow, m.right.z, m.up.z, m.at.z, m.pos.z);
    impl.Draw(impl.stream3D, draw.primitive, draw.vertices.data(), draw.vertices.size_bytes(), draw.vertices.size(),
              draw.indices);
}

// Draws the source into the rectangle as a textured quad through the 2D program, bypassing the
// batch. It starts from the current render states and overrides those that would alter a plain
// copy.
void RwGlBackend::DrawRaster(RwRaster* target, RwRaster* source, const RwRect& rect)
{
    m_impl->FlushIm2D();
    Impl& impl = *m_impl;
    if (!impl.ready || target == nullptr || source == nullptr)
        return;
    // A straight copy, scaled: no blending, no depth, the source's own pixels.
    RwRenderStates states = RwRenderStatesCurrent();
    // The texture state holds the raster's pointer as an integer; ApplyStates gets it back through
    // TextureRaster.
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
    // At equal size each texel meets one pixel, so nearest filtering copies it exactly. When
    // scaling, the current filter state stays in force.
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
        // A window 128 wide at offset 64 in a parent 256 wide spans u from 0.25 to 0.75. A source
        // that is its own parent keeps the full 0 to 1.
        u0 = static_cast<RwReal>(source->nOffsetX) / static_cast<RwReal>(top->baseWidth);
        v0 = static_cast<RwReal>(source->nOffsetY) / static_cast<RwReal>(top->baseHeight);
        u1 = u0 + static_cast<RwReal>(source->baseWidth) / static_cast<RwReal>(top->baseWidth);
        v1 = v0 + static_cast<RwReal>(source->baseHeight) / static_cast<RwReal>(top->baseHeight);
    }
    // Strip order: top left, top right, bottom left, bottom right, which gives two triangles
    // sharing a diagonal.
    const RwIm2DVertex vertices[4] = {{x0, y0, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v0},
                                      {x1, y0, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v0},
                                      {x0, y1, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v1},
                                      {x1, y1, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v1}};
    TargetRect targetRect;
    if (!impl.BindTarget(target, nullptr, targetRect))
        return;
    impl.ApplyStates(impl.im2D, states, targetRect, false, nullptr);
    // ApplyStates turns blending on for a source with alpha even though vertex alpha is off, so it
    // is switched off again here, after that call.
    glDisable(GL_BLEND);
    glUniform2f(impl.im2D.targetSize, static_cast<GLfloat>(targetRect.width), static_cast<GLfloat>(targetRect.height));
    impl.Draw(impl.stream2D, rwPRIMTYPETRISTRIP, vertices, sizeof(vertices), 4, {});
}
