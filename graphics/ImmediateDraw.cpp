/*
 * Draws simple 2D and 3D shapes through RenderWare's immediate mode. The 2D functions build
 * screen-space vertices on the stack, set render states if the 2D switch is on, and render
 * directly. The 3D functions open a batch in the shared Immediate3DCache, fill its vertices, set
 * their states and flush. Each 3D shape is flushed before its function returns, so the cache must
 * hold no unfinished batch when one is called. States are set through a local RenderStateStack
 * that stays in scope until the draw call is done.
 */
#include "graphics/ImmediateDraw.h"

#include "graphics/Immediate3DCache.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "platform/rw/RwCamera.h"

#include <cmath>

namespace
{
// While this is false, the 2D functions set no states at all, not even the raster, so the caller
// must have bound the texture and blending beforehand.
bool g_apply2DStates = true;
const bool g_apply3DStates = true;

// The reciprocal depth for vertices on the near plane: a near distance of 0.5 gives 2. With no
// camera, or a near distance that is not positive, it is 1, which also avoids dividing by zero.
RwReal RecipNearZ()
{
    Camera* current = RwGraphics::Instance()->GetCamera();
    RwCamera* camera = current != nullptr ? current->GetRwCamera() : nullptr;
    const RwReal nearPlane = camera != nullptr ? RwCameraGetNearClipPlane(camera) : 0.0f;
    return nearPlane > 0.0f ? 1.0f / nearPlane : 1.0f;
}

void DrawQuad(RwIm2DVertex vertices[4])
{
    // Corners run around the edge as 0 top left, 1 top right, 2 bottom right, 3 bottom left. The
    // two triangles share the diagonal from 0 to 2 and wind the same way, so culling treats both
    // halves alike.
    RwIm2DRenderTriangle(vertices, 4, 3, 2, 0);
    RwIm2DRenderTriangle(vertices, 4, 2, 1, 0);
}

// Flat shading is enough because the callers give all four vertices the same colour. The depth
// flag switches depth test and depth write together.
void SetTexturedStates(RenderStateStack& states, RwRaster* raster, bool vertexAlpha, bool depth)
{
    states.Set(rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT);
    states.Set(rwRENDERSTATETEXTURERASTER, raster);
    states.Set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    states.Set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, vertexAlpha ? 1 : 0);
    states.Set(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSCLAMP);
    states.Set(rwRENDERSTATEZWRITEENABLE, depth ? 1 : 0);
    states.Set(rwRENDERSTATEZTESTENABLE, depth ? 1 : 0);
}

void FillTexturedQuad(RwIm2DVertex vertices[4], const Rect& rect, const Rect& uvRect, const Color& colour)
{
    SetQuadPositions2D(vertices, rect);
    SetQuadUVs2D(vertices, uvRect);
    SetVertexColour2D(vertices, 4, colour);
}

// Starts a batch without indices and returns its n vertices. They are cleared first because the
// storage is reused: fields a shape does not fill, such as u and v on an untextured one, would
// otherwise keep values from an earlier batch.
RwIm3DVertex* Open3D(RwPrimitiveType type, int n)
{
    Immediate3DCache* cache = Immediate3DCache::Instance();
    cache->Begin(type, false);
    RwIm3DVertex* vertices = cache->AllocVertices(n);
    for (int i = 0; i < n; ++i)
        vertices[i] = RwIm3DVertex{{0, 0, 0}, {0, 0, 0}, 0, 0.0f, 0.0f};
    return vertices;
}

void SetLineStates(RenderStateStack& states)
{
    states.Set(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    states.Set(rwRENDERSTATETEXTURERASTER, static_cast<uintptr_t>(0));
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    states.Set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    states.Set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    // With neither depth test nor depth write, lines show through whatever was drawn before them
    // and hide nothing drawn later.
    states.Set(rwRENDERSTATEZWRITEENABLE, static_cast<uintptr_t>(0));
    states.Set(rwRENDERSTATEZTESTENABLE, static_cast<uintptr_t>(0));
}

// Leaves depth and cull states as they are, so triangles follow whatever the caller has set for
// those.
void SetTriangleStates(RenderStateStack& states)
{
    states.Set(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    states.Set(rwRENDERSTATETEXTURERASTER, static_cast<uintptr_t>(0));
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    states.Set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    states.Set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
}

void SetStripStates(RenderStateStack& states, RwRaster* raster)
{
    states.Set(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    states.Set(rwRENDERSTATETEXTURERASTER, raster);
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    states.Set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    // Additive blending: the strip's colour times its alpha is added to the picture, so it can
    // only brighten it. Depth is tested but not written, so nearer geometry hides a strip while
    // strips do not hide each other.
    states.Set(rwRENDERSTATEDESTBLEND, rwBLENDONE);
    states.Set(rwRENDERSTATEZWRITEENABLE, static_cast<uintptr_t>(0));
    states.Set(rwRENDERSTATEZTESTENABLE, 1);
    states.Set(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
}

Vector3 RingPoint(const Vector3& centre, const Quaternion& rotation, float radius, float angle)
{
    // The unrotated circle lies in the XZ plane: angle 0 points along +X and a quarter turn, in
    // radians, along +Z. The rotation is applied before the centre is added, so the ring turns
    // about its own centre.
    const Vector3 onCircle(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
    const Vector3 turned = QuaternionRotateVector(rotation, onCircle);
    return Vector3(centre.x + turned.x, centre.y + turned.y, centre.z + turned.z);
}

// Writes 2 * segments + 2 vertices as pairs, the even one at evenRadius and the odd one at
// oddRadius, both at the same angle. With 4 segments that is 10 vertices: 0 and 1 lie at
// startAngle, 8 and 9 at endAngle. Including both ends lets a full turn close. The callers reject
// segments of 0 or less before the division here.
void FillRing(RwIm3DVertex* vertices, const Vector3& centre, const Quaternion& rotation, float oddRadius,
              float evenRadius, float startAngle, float endAngle, int segments)
{
    const float step = (endAngle - startAngle) / static_cast<float>(segments);
    for (int i = 0; i < 2 * segments + 2; ++i)
    {
        const float angle = startAngle + static_cast<float>(i / 2) * step;
        const Vector3 p = RingPoint(centre, rotation, (i % 2) != 0 ? oddRadius : evenRadius, angle);
        vertices[i].objVertex = RwV3d{p.x, p.y, p.z};
    }
}

Color Scaled(const Color& colour, const Color& factor)
{
    return Color(colour.r * factor.r, colour.g * factor.g, colour.b * factor.b, colour.a * factor.a);
}

Color Blend(const Color& a, const Color& b, float t)
{
    return Color(Lerp(t, a.r, b.r), Lerp(t, a.g, b.g), Lerp(t, a.b, b.b), Lerp(t, a.a, b.a));
}
}

void SetImmediate2DStates(bool apply)
{
    g_apply2DStates = apply;
}

bool GetImmediate2DStates()
{
    return g_apply2DStates;
}

bool GetImmediate3DStates()
{
    return g_apply3DStates;
}

float Lerp(float t, float a, float b)
{
    // t is not clamped, so values outside 0 to 1 extrapolate. Lerp(0.25, 10, 20) gives 12.5.
    return a + (b - a) * t;
}

// Places the vertex on the near plane, opaque white and with zero texture coordinates, until the
// other setters overwrite those.
RwIm2DVertex MakeVertex2D(float x, float y)
{
    return RwIm2DVertex{x, y, RwIm2DGetNearScreenZ(), RecipNearZ(), 0xFFFFFFFFu, 0.0f, 0.0f};
}

// Replaces whole vertices, so it has to run before the UV and colour setters or their work is
// lost. A rect at (10, 20) sized 30 by 40 gives (10, 20), (40, 20), (40, 60) and (10, 60).
void SetQuadPositions2D(RwIm2DVertex* vertices, const Rect& rect)
{
    const float xs[4] = {rect.x, rect.x + rect.width, rect.x + rect.width, rect.x};
    const float ys[4] = {rect.y, rect.y, rect.y + rect.height, rect.y + rect.height};
    for (int i = 0; i < 4; ++i)
        vertices[i] = MakeVertex2D(xs[i], ys[i]);
}

// Uses the same corner order as the positions. A negative width mirrors the image: x = 1 with
// width -1 gives u values 1, 0, 0, 1.
void SetQuadUVs2D(RwIm2DVertex* vertices, const Rect& uvRect)
{
    const float us[4] = {uvRect.x, uvRect.x + uvRect.width, uvRect.x + uvRect.width, uvRect.x};
    const float vs[4] = {uvRect.y, uvRect.y, uvRect.y + uvRect.height, uvRect.y + uvRect.height};
    for (int i = 0; i < 4; ++i)
    {
        vertices[i].u = us[i];
        vertices[i].v = vs[i];
    }
}

void SetVertexColour2D(RwIm2DVertex* vertices, int n, const Color& colour)
{
    const RwUInt32 packed = PackColour(colour);
    for (int i = 0; i < n; ++i)
        vertices[i].emissiveColor = packed;
}

// Does not set the blend factors, so a translucent colour mixes by whichever factors are current;
// DrawBlendedQuad2D sets them itself.
void DrawQuad2D(const Rect& rect, const Color& colour)
{
    RenderStateStack states;
    if (g_apply2DStates)
    {
        states.Set(rwRENDERSTATEFOGENABLE, static_cast<uintptr_t>(0));
        states.Set(rwRENDERSTATETEXTURERASTER, static_cast<uintptr_t>(0));
        states.Set(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    }
    RwIm2DVertex vertices[4];
    SetQuadPositions2D(vertices, rect);
    SetVertexColour2D(vertices, 4, colour);
    DrawQuad(vertices);
}

void DrawGradientQuad2D(const Rect& rect, const Color colours[4])
{
    RenderStateStack states;
    if (g_apply2DStates)
    {
        states.Set(rwRENDERSTATETEXTURERASTER, static_cast<uintptr_t>(0));
        states.Set(rwRENDERSTATEVERTEXALPHAENABLE, 1);
        // Gouraud shading is needed for the corner colours to run into each other. As the quad is
        // split from corner 0 to corner 2, its centre is the mean of those two colours alone.
        states.Set(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
        states.Set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
        states.Set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    }
    RwIm2DVertex vertices[4];
    SetQuadPositions2D(vertices, rect);
    for (int i = 0; i < 4; ++i)
        vertices[i].emissiveColor = PackColour(colours[i]);
    DrawQuad(vertices);
}

void DrawLine2D(float x1, float y1, float x2, float y2, const Color& colour)
{
    RenderStateStack states;
    if (g_apply2DStates)
    {
        states.Set(rwRENDERSTATETEXTURERASTER, static_cast<uintptr_t>(0));
        states.Set(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    }
    RwIm2DVertex vertices[2] = {MakeVertex2D(x1, y1), MakeVertex2D(x2, y2)};
    SetVertexColour2D(vertices, 2, colour);
    RwIm2DRenderLine(vertices, 2, 0, 1);
}

void DrawTriangle2D(float x1, float y1, float x2, float y2, float x3, float y3, const Color& colour)
{
    RenderStateStack states;
    if (g_apply2DStates)
    {
        states.Set(rwRENDERSTATETEXTURERASTER, static_cast<uintptr_t>(0));
        states.Set(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    }
    RwIm2DVertex vertices[3] = {MakeVertex2D(x1, y1), MakeVertex2D(x2, y2), MakeVertex2D(x3, y3)};
    SetVertexColour2D(vertices, 3, colour);
    RwIm2DRenderTriangle(vertices, 3, 2, 1, 0);
}

void DrawTexturedQuad2D(RwRaster* raster, const Rect& rect, const Rect& uvRect, const Color& colour)
{
    RenderStateStack states;
    if (g_apply2DStates)
        SetTexturedStates(states, raster, colour.a != 1.0f, false);
    RwIm2DVertex vertices[4];
    FillTexturedQuad(vertices, rect, uvRect, colour);
    DrawQuad(vertices);
}

void DrawTexturedQuadAtDepth(float depth, RwRaster* raster, const Rect& rect, const Rect& uvRect, const Color& colour)
{
    Camera* current = RwGraphics::Instance()->GetCamera();
    RwCamera* camera = current != nullptr ? current->GetRwCamera() : nullptr;
    // Nothing is drawn without a camera or outside its clip range. The test for 0 or less protects
    // the divisions by depth below.
    if (camera == nullptr || depth < RwCameraGetNearClipPlane(camera) || depth > RwCameraGetFarClipPlane(camera) ||
        depth <= 0.0f)
        return;
    // A parallel camera's screen z grows with the depth too, or every such
    // quad would land on one depth whatever was asked.
    const float zs = RwCameraGetProjection(camera) == rwPARALLEL ? depth : 1.0f / depth;
    // For a perspective camera at depth 4, zs is 0.25; with a shift of 1 and a scale of -1 the
    // screen z would be 0.75.
    const float screenZ = RwCameraGetZShift(camera) + RwCameraGetZScale(camera) * zs;
    RenderStateStack states;
    if (g_apply2DStates)
        SetTexturedStates(states, raster, colour.a != 1.0f, true);
    RwIm2DVertex vertices[4];
    FillTexturedQuad(vertices, rect, uvRect, colour);
    // Must follow FillTexturedQuad, which has just put the near plane's z and reciprocal depth
    // into every vertex.
    for (RwIm2DVertex& vertex : vertices)
    {
        vertex.z = screenZ;
        vertex.rhw = 1.0f / depth;
    }
    DrawQuad(vertices);
}

void DrawBlendedQuad2D(const Rect& rect, const Color& colour)
{
    RenderStateStack states;
    if (g_apply2DStates)
    {
        states.Set(rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT);
        states.Set(rwRENDERSTATETEXTURERASTER, static_cast<uintptr_t>(0));
        states.Set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
        states.Set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
        states.Set(rwRENDERSTATEVERTEXALPHAENABLE, colour.a != 1.0f ? 1 : 0);
        states.Set(rwRENDERSTATEZWRITEENABLE, static_cast<uintptr_t>(0));
        states.Set(rwRENDERSTATEZTESTENABLE, static_cast<uintptr_t>(0));
    }
    RwIm2DVertex vertices[4];
    SetQuadPositions2D(vertices, rect);
    SetVertexColour2D(vertices, 4, colour);
    DrawQuad(vertices);
}

// The pivot is in screen coordinates like the rect, not relative to the rect's corner. Only
// positions turn; the UVs stay with their corners.
void DrawRotatedTexturedQuad2D(RwRaster* raster, const Rect& rect, const Rect& uvRect, float pivotX, float pivotY,
                               float angle, const Color& colour)
{
    RenderStateStack states;
    if (g_apply2DStates)
        SetTexturedStates(states, raster, colour.HasAlpha(), false);
    RwIm2DVertex vertices[4];
    FillTexturedQuad(vertices, rect, uvRect, colour);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (RwIm2DVertex& vertex : vertices)
    {
        // Both offsets are taken before x is overwritten, since the new y needs the old x. At a
        // quarter turn, a point 1 to the right of the pivot moves to 1 above it, so positive
        // angles turn counter-clockwise with y pointing down.
        const float dx = vertex.x - pivotX;
        const float dy = vertex.y - pivotY;
        vertex.x = pivotX + c * dx + s * dy;
        vertex.y = pivotY + c * dy - s * dx;
    }
    DrawQuad(vertices);
}

void DrawLine3D(const Vector3& from, const Vector3& to, const Color& colour)
{
    DrawGradientLine3D(from, to, colour, colour);
}

void DrawGradientLine3D(const Vector3& from, const Vector3& to, const Color& fromColour, const Color& toColour)
{
    RwIm3DVertex* vertices = Open3D(rwPRIMTYPEPOLYLINE, 2);
    const Vector3 points[2] = {from, to};
    const Color colours[2] = {fromColour, toColour};
    SetIm3DPositions(vertices, points, 2);
    SetIm3DColours(vertices, colours, 2);
    RenderStateStack states;
    if (g_apply3DStates)
        SetLineStates(states);
    Immediate3DCache::Instance()->Flush();
}

void DrawTriangleOutline3D(const Vector3& a, const Vector3& b, const Vector3& c, const Color& colour)
{
    RwIm3DVertex* vertices = Open3D(rwPRIMTYPEPOLYLINE, 4);
    // The first corner is repeated because a polyline does not close itself: three edges take four
    // points.
    const Vector3 points[4] = {a, b, c, a};
    SetIm3DPositions(vertices, points, 4);
    SetIm3DColour(vertices, colour, 4);
    RenderStateStack states;
    if (g_apply3DStates)
        SetLineStates(states);
    Immediate3DCache::Instance()->Flush();
}

void DrawTriangle3D(const Vector3& a, const Vector3& b, const Vector3& c, const Color& colour)
{
    DrawGradientTriangle3D(a, b, c, colour, colour, colour);
}

void DrawGradientTriangle3D(const Vector3& a, const Vector3& b, const Vector3& c, const Color& colourA,
                            const Color& colourB, const Color& colourC)
{
    RwIm3DVertex* vertices = Open3D(rwPRIMTYPETRILIST, 3);
    const Vector3 points[3] = {a, b, c};
    const Color colours[3] = {colourA, colourB, colourC};
    SetIm3DPositions(vertices, points, 3);
    SetIm3DColours(vertices, colours, 3);
    RenderStateStack states;
    if (g_apply3DStates)
        SetTriangleStates(states);
    Immediate3DCache::Instance()->Flush();
}

// Sets its states regardless of the 3D switch, and the null raster makes it untextured. Each point
// after the second adds a triangle with the two before it.
void DrawColouredStrip3D(const Vector3* points, const Color* colours, int n)
{
    if (n <= 0)
        return;
    RwIm3DVertex* vertices = Open3D(rwPRIMTYPETRISTRIP, n);
    SetIm3DPositions(vertices, points, n);
    SetIm3DColours(vertices, colours, n);
    RenderStateStack states;
    SetStripStates(states, nullptr);
    Immediate3DCache::Instance()->Flush();
}

void DrawTexturedStrip3D(const Vector3* points, const Color* colours, RwRaster* raster, const float* uvs, int n,
                         RwTextureAddressMode addressMode)
{
    if (n <= 0)
        return;
    RwIm3DVertex* vertices = Open3D(rwPRIMTYPETRISTRIP, n);
    SetIm3DPositions(vertices, points, n);
    SetIm3DColours(vertices, colours, n);
    // uvs holds u and v interleaved, so it needs 2 * n floats: vertex 3 reads elements 6 and 7.
    for (int i = 0; i < n; ++i)
    {
        vertices[i].u = uvs[2 * i];
        vertices[i].v = uvs[2 * i + 1];
    }
    RenderStateStack states;
    SetStripStates(states, raster);
    states.Set(rwRENDERSTATETEXTUREADDRESS, static_cast<uintptr_t>(addressMode));
    Immediate3DCache::Instance()->Flush();
}

// Corners come in strip order, not around the edge as in 2D: the UVs expect top left, top right,
// bottom left, bottom right. Corners listed around the edge would give a crossed shape.
void DrawTexturedQuad3D(const Vector3 corners[4], RwRaster* raster, const Rect& uvRect, const Color& colour)
{
    RwIm3DVertex* vertices = Open3D(rwPRIMTYPETRISTRIP, 4);
    SetIm3DPositions(vertices, corners, 4);
    SetIm3DColour(vertices, colour, 4);
    const float us[4] = {uvRect.x, uvRect.x + uvRect.width, uvRect.x, uvRect.x + uvRect.width};
    const float vs[4] = {uvRect.y, uvRect.y, uvRect.y + uvRect.height, uvRect.y + uvRect.height};
    for (int i = 0; i < 4; ++i)
    {
        vertices[i].u = us[i];
        vertices[i].v = vs[i];
    }
    RenderStateStack states;
    if (g_apply3DStates)
        SetTexturedStates(states, raster, colour.a != 1.0f, false);
    Immediate3DCache::Instance()->Flush();
}

// A flat band between the two radii, or a filled disc or sector if one of them is 0. It ignores
// depth and is visible from both sides, as culling is off.
void DrawRing3D(const Vector3& centre, const Quaternion& rotation, float oddRadius, float evenRadius, float startAngle,
                float endAngle, int segments, const Color& colour)
{
    if (segments <= 0)
        return;
    const int count = 2 * segments + 2;
    RwIm3DVertex* vertices = Open3D(rwPRIMTYPETRISTRIP, count);
    FillRing(vertices, centre, rotation, oddRadius, evenRadius, startAngle, endAngle, segments);
    SetIm3DColour(vertices, colour, count);
    RenderStateStack states;
    if (g_apply3DStates)
    {
        states.Set(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSCLAMP);
        states.Set(rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT);
        states.Set(rwRENDERSTATETEXTURERASTER, static_cast<uintptr_t>(0));
        states.Set(rwRENDERSTATEVERTEXALPHAENABLE, 1);
        states.Set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
        states.Set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
        states.Set(rwRENDERSTATEZWRITEENABLE, static_cast<uintptr_t>(0));
        states.Set(rwRENDERSTATEZTESTENABLE, static_cast<uintptr_t>(0));
        states.Set(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    }
    Immediate3DCache::Instance()->Flush();
}

void DrawGaugeRing3D(const Vector3& centre, const Quaternion& rotation, float oddRadius, float evenRadius,
                     float startAngle, float endAngle, int segments, const Color& startColour,
                     const Color& middleColour, const Color& endColour, const Color& oddFactor,
                     const Color& evenFactor, int highlight)
{
    if (segments <= 0)
        return;
    const int count = 2 * segments + 2;
    RwIm3DVertex* vertices = Open3D(rwPRIMTYPETRISTRIP, count);
    FillRing(vertices, centre, rotation, oddRadius, evenRadius, startAngle, endAngle, segments);
    // Folds any highlight number into 0 to segments, so a steadily rising one sweeps forth and
    // back. With 4 segments, 0 to 7 become 0, 1, 2, 3, 4, 3, 2, 1. C++ gives a negative remainder
    // for a negative number, hence the correction: -1 becomes 7, then 1.
    int h = highlight % (2 * segments);
    if (h < 0)
        h += 2 * segments;
    if (h >= segments)
        h = 2 * segments - h;
    for (int i = 0; i < count; ++i)
    {
        const int k = i / 2;
        // The first half of the range blends start to middle, the second middle to end. With 4
        // segments the pairs get t = 0, 0.4, 0.8, 1.2 and 1.6, so the last pair is 0.6 of the way
        // from middle to end.
        const float t = 2.0f * static_cast<float>(k) / static_cast<float>(segments + 1);
        Color colour = t < 1.0f ? Blend(startColour, middleColour, t) : Blend(middleColour, endColour, t - 1.0f);
        colour = Scaled(colour, (i % 2) != 0 ? oddFactor : evenFactor);
        // Lights pair h and its mirror image; when both are the same pair, the boost is still
        // added once. It comes after the scaling, so the factors do not weaken it. PackColour does
        // not clamp, so scaled alphas are expected to leave room for the extra 0.2.
        if (k == h || k == segments - h)
            colour.a += 0.2f;
        vertices[i].color = PackColour(colour);
    }
    RenderStateStack states;
    if (g_apply3DStates)
    {
        states.Set(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
        states.Set(rwRENDERSTATETEXTURERASTER, static_cast<uintptr_t>(0));
        states.Set(rwRENDERSTATEVERTEXALPHAENABLE, 1);
        states.Set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
        // Additive like the strips, so the raised alpha of the highlighted pairs shows as extra
        // brightness.
        states.Set(rwRENDERSTATEDESTBLEND, rwBLENDONE);
        states.Set(rwRENDERSTATEZWRITEENABLE, static_cast<uintptr_t>(0));
        states.Set(rwRENDERSTATEZTESTENABLE, 1);
        states.Set(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    }
    Immediate3DCache::Instance()->Flush();
}
