/*
 * Draws one camera's picture over another camera's, as an iris, an enlarged quad or a motion blur.
 * Each drawing opens the target's update, sets its blend states through a RenderStateStack,
 * submits 2D vertices in screen coordinates, restores the states and closes the update. Without
 * m_target nothing is drawn. MotionBlurCamera draws by itself at the end of its own update, while
 * the iris and the scaled picture wait for a caller.
 */
#include "graphics/Camera.h"

#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRenderState.h"

#include <algorithm>
#include <cmath>

namespace
{
// The single-precision step nearest 2 pi / 62.
constexpr float kIrisStep = 0.10134169f;

RwUInt32 White(int alpha)
{
    // Held to a byte's range before the cast, which would otherwise wrap: 300 would come out as
    // 44.
    return RwIm2DPackColor(255, 255, 255, static_cast<RwUInt8>(std::clamp(alpha, 0, 255)));
}

// How one camera's picture is laid over another's: its raster blended by
// the vertices' alpha, sampled linearly and clamped, without fog or depth.
void SetPictureStates(RenderStateStack& states, RwRaster* picture, RwShadeMode shading)
{
    states.Set(rwRENDERSTATETEXTURERASTER, picture);
    states.Set(rwRENDERSTATEFOGENABLE, uintptr_t{false});
    states.Set(rwRENDERSTATETEXTUREFILTER, static_cast<uintptr_t>(rwFILTERLINEAR));
    states.Set(rwRENDERSTATESHADEMODE, static_cast<uintptr_t>(shading));
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{true});
    states.Set(rwRENDERSTATETEXTUREADDRESS, static_cast<uintptr_t>(rwTEXTUREADDRESSCLAMP));
    states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{false});
    states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{false});
    states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDSRCALPHA));
    states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDINVSRCALPHA));
}

// The reciprocal of the current camera's near plane, used as the vertices' rhw: a near plane of
// 0.5 gives 2. With no current camera, or a plane at or below zero, the answer is 1, so nothing
// divides by zero.
float CurrentRecipNearZ()
{
    Camera* current = RwGraphics::Instance()->GetCamera();
    RwCamera* camera = current != nullptr ? current->GetRwCamera() : nullptr;
    const float nearPlane = camera != nullptr ? RwCameraGetNearClipPlane(camera) : 0.0f;
    return nearPlane > 0.0f ? 1.0f / nearPlane : 1.0f;
}

// The source camera's picture as one quad over the target, enlarged about the
// screen centre by scale.
void DrawScaled(Camera& source, Camera& target, float scale, int alpha)
{
    target.BeginUpdate();
    RenderStateStack states;
    SetPictureStates(states, source.GetFrameRaster(), rwSHADEMODEFLAT);
    const float width = target.GetWidth();
    const float height = target.GetHeight();
    // Each edge moves out by (scale - 1) times the full size, not half of it: at scale 1.02 and
    // width 640, e is 12.8, so the quad runs from -12.8 to 652.8.
    const float e = (scale - 1.0f) * width;
    const float f = (scale - 1.0f) * height;
    float nearPlane = 0.0f, farPlane = 0.0f;
    source.GetClipPlanes(nearPlane, farPlane);
    const float rhw = nearPlane > 0.0f ? 1.0f / nearPlane : 1.0f;
    const RwUInt32 colour = White(alpha);
    RwIm2DVertex quad[4] = {{-e, -f, 0.5f, rhw, colour, 0.0f, 0.0f},
                            {width + e, -f, 0.5f, rhw, colour, 1.0f, 0.0f},
                            {width + e, height + f, 0.5f, rhw, colour, 1.0f, 1.0f},
                            {-e, height + f, 0.5f, rhw, colour, 0.0f, 1.0f}};
    RwImVertexIndex indices[6] = {3, 2, 0, 2, 1, 0};
    RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, quad, 4, indices, 6);
    states.Restore();
    target.EndUpdate();
}
}

bool EffectsCamera::EndUpdate()
{
    return Camera::EndUpdate();
}

// Kinds 2 and 3 fade the whole picture evenly; other kinds keep an opaque centre and fade towards
// the rim. The larger the amount, the clearer the faded part, until at 255 its alpha is 0.
void EffectsCamera::RenderIris(int kind, float amount)
{
    if (m_target == nullptr)
        return;
    m_target->BeginUpdate();
    RenderStateStack states;
    SetPictureStates(states, GetFrameRaster(), rwSHADEMODEGOURAUD);
    states.Set(rwRENDERSTATECULLMODE, static_cast<uintptr_t>(rwCULLMODECULLNONE));

    // Measured on the window camera; the target stands in when there is none.
    Camera* screen = RwGraphics::Instance()->GetPrimaryCamera();
    if (screen == nullptr || screen->GetRwCamera() == nullptr)
        screen = m_target;
    const float width = screen->GetWidth();
    const float height = screen->GetHeight();
    const float cx = width / 2.0f;
    const float cy = height / 2.0f;
    // Radius in pixels of the central disc. At 0 the disc has no area and the ring alone covers
    // the screen.
    float inner = 50.0f;
    if (kind == 1)
        inner = 25.0f;
    else if (kind == 2 || kind == 3)
        inner = 0.0f;
    // Half the screen's diagonal plus a margin, so the ring reaches past the corners: 640 by 480
    // gives 400 + 4 = 404. For kind 1 the texture radius is then 394, which stretches the picture
    // slightly towards the rim.
    const float outer = std::sqrt(cx * cx + cy * cy) + 4.0f;
    const float textureOuter = kind == 1 ? outer - 10.0f : outer;
    // Amounts outside 0..255 are held to it.
    const int a = static_cast<int>(std::clamp(amount, 0.0f, 255.0f));
    const int innerAlpha = (kind == 2 || kind == 3) ? 255 - a : 255;
    const int outerAlpha = 255 - a;
    const float z = RwIm2DGetNearScreenZ();
    const float rhw = CurrentRecipNearZ();
    // A screen without size would otherwise make the texture coordinates divide by zero.
    const float safeWidth = width != 0.0f ? width : 1.0f;
    const float safeHeight = height != 0.0f ? height : 1.0f;

    // With equal radii a vertex samples the picture at its own screen position, so the picture
    // stays in place; a smaller texture radius samples nearer the centre and so enlarges it.
    auto vertex = [&](float angle, float radius, float textureRadius, int alpha) {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        return RwIm2DVertex{cx + c * radius,
                            cy + s * radius,
                            z,
                            rhw,
                            White(alpha),
                            0.5f + c * textureRadius / safeWidth,
                            0.5f + s * textureRadius / safeHeight};
    };

    RwIm2DVertex ring[128];
    RwIm2DVertex disc[65];
    disc[0] = RwIm2DVertex{cx, cy, z, rhw, White(innerAlpha), 0.5f, 0.5f};
    int index = 0;
    // The 32 turns write four ring vertices each, 128 in all, and two disc vertices each, 65 with
    // the centre. A change to the loop's bounds or step needs both arrays resized.
    for (int k = 0; k <= 62; k += 2, ++index)
    {
        const float from = static_cast<float>(k) * kIrisStep;
        const float to = static_cast<float>(k + 2) * kIrisStep;
        ring[index * 4 + 0] = vertex(from, inner, inner, innerAlpha);
        ring[index * 4 + 1] = vertex(to, inner, inner, innerAlpha);
        ring[index * 4 + 2] = vertex(from, outer, textureOuter, outerAlpha);
        ring[index * 4 + 3] = vertex(to, outer, textureOuter, outerAlpha);
        disc[1 + index * 2] = ring[index * 4 + 0];
        disc[2 + index * 2] = ring[index * 4 + 1];
    }
    RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, ring, 128);
    RwIm2DRenderPrimitive(rwPRIMTYPETRIFAN, disc, 65);
    states.Restore();
    m_target->EndUpdate();
}

void EffectsCamera::RenderScaled(float scale)
{
    if (m_target == nullptr)
        return;
    // A fadeAlpha of 0.5 becomes an alpha of 127; values outside 0 to 1 are held to that range
    // first.
    DrawScaled(*this, *m_target, scale, static_cast<int>(std::clamp(fadeAlpha, 0.0f, 1.0f) * 255.0f));
}

bool MotionBlurCamera::EndUpdate()
{
    // This camera's own update is closed first, because its raster is read as a texture below. If
    // closing fails, nothing is drawn.
    if (!Camera::EndUpdate())
        return false;
    if (m_target == nullptr)
        return true;
    const float width = m_target->GetWidth();
    const float height = m_target->GetHeight();
    const float amount = std::clamp(blur, 0.0f, 1.0f);
    // Radial pass: the picture fanned about the centre, clear at the centre
    // and stronger towards the rim where motion shows most.
    {
        m_target->BeginUpdate();
        RenderStateStack states;
        SetPictureStates(states, GetFrameRaster(), rwSHADEMODEGOURAUD);
        float nearPlane = 0.0f, farPlane = 0.0f;
        GetClipPlanes(nearPlane, farPlane);
        const float rhw = nearPlane > 0.0f ? 1.0f / nearPlane : 1.0f;
        constexpr int kTriangles = 50;
        RwIm2DVertex fan[kTriangles + 2];
        fan[0] = RwIm2DVertex{width / 2.0f, height / 2.0f, 0.5f, rhw, White(0), 0.5f, 0.5f};
        const int rimAlpha = static_cast<int>(amount * 255.0f);
        for (int i = 0; i <= kTriangles; ++i)
        {
            // The last rim point, at i = 50, falls on the first one again and closes the fan,
            // hence kTriangles + 2 vertices with the centre.
            const float angle = static_cast<float>(i) * 6.2831853f / kTriangles;
            // Measured in shares of width and height, a corner lies 0.7071 from the centre, so the
            // rim passes through the corners. The texture coordinates use the same offsets, which
            // keeps the picture at its own size.
            const float c = std::cos(angle) * 0.7071f;
            const float s = std::sin(angle) * 0.7071f;
            fan[i + 1] = RwIm2DVertex{
                width / 2.0f + c * width, height / 2.0f + s * height, 0.5f, rhw, White(rimAlpha), 0.5f + c, 0.5f + s};
        }
        RwIm2DRenderPrimitive(rwPRIMTYPETRIFAN, fan, kTriangles + 2);
        states.Restore();
        m_target->EndUpdate();
    }
    // A blur of 1 lays three copies at alpha 40, with scales 1, 1.01 and 1.02. A blur of 0 lays
    // three opaque copies of equal size.
    const int alpha = 255 - static_cast<int>(amount * 215.0f);
    for (const float scale : {1.0f, 1.0f + 0.01f * blur, 1.0f + 0.02f * blur})
        DrawScaled(*this, *m_target, scale, alpha);
    return true;
}
