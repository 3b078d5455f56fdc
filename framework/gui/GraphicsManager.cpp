/*
 * Turns rectangles, textured quads and line bands given in virtual units into two immediate-mode
 * triangles each, and holds the brightness and the lights. The textured calls narrow step by step
 * to DrawTexturedQuad; it, DrawRect and DrawLine ask MapToCamera for scale and depth, set render
 * states and end in EmitQuad. Nothing is queued, so the camera current at the call decides where a
 * quad lands, and the order of calls matters for blending. The lights belong to the manager's
 * list, and callers get borrowed pointers.
 */
#include "framework/gui/GraphicsManager.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "graphics/Camera.h"
#include "graphics/DirectionalLight.h"
#include "graphics/Immediate3DCache.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureManager.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRaster.h"

#include <cmath>

namespace
{
// Where virtual units and depths land on the current camera.
struct ScreenMapping
{
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float screenZ = 0.0f;
    float recipZ = 1.0f;
};

// False when there is no camera to draw through or the depth lies outside
// 0..8192: such primitives are dropped silently.
bool MapToCamera(int depth, ScreenMapping& mapping)
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    RwCamera* rwCamera = camera != nullptr ? camera->GetRwCamera() : nullptr;
    if (rwCamera == nullptr || depth < GraphicsManager::kNearDepth || depth > GraphicsManager::kFarDepth)
        return false;
    const float nearPlane = RwCameraGetNearClipPlane(rwCamera);
    const float farPlane = RwCameraGetFarClipPlane(rwCamera);
    // Depth runs linearly between the clip planes: with planes at 1 and 101, depth 4096 gives 1 +
    // 100 * 4096 / 8192 = 51.
    const float z = nearPlane + (farPlane - nearPlane) * static_cast<float>(depth) / GraphicsManager::kFarDepth;
    if (z < nearPlane || z > farPlane)
        return false;
    const bool perspective = RwCameraGetProjection(rwCamera) == rwPERSPECTIVE;
    if (perspective && z <= 0.0f)
        return false;
    // A perspective depth buffer is linear in 1 / z and a parallel one in z; the camera's z scale
    // and shift expect the matching form.
    const float zs = perspective ? 1.0f / z : z;
    mapping.screenZ = zs * RwCameraGetZScale(rwCamera) + RwCameraGetZShift(rwCamera);
    mapping.recipZ = z > 0.0f ? 1.0f / z : 1.0f;
    // A 2048-wide raster gives scaleX 2, so virtual x 100 lands on pixel 200.
    mapping.scaleX = camera->GetWidth() / GraphicsManager::kScreenWidth;
    mapping.scaleY = camera->GetHeight() / GraphicsManager::kScreenHeight;
    return true;
}

// points: four corners in virtual units; uvs may be null.
void EmitQuad(const ScreenMapping& mapping, const float points[4][2], const float uvs[4][2], const Color& colour)
{
    const RwUInt32 packed = PackColour(colour);
    RwIm2DVertex vertices[4];
    for (int i = 0; i < 4; ++i)
    {
        vertices[i] = RwIm2DVertex{points[i][0] * mapping.scaleX,
                                   points[i][1] * mapping.scaleY,
                                   mapping.screenZ,
                                   mapping.recipZ,
                                   packed,
                                   uvs != nullptr ? uvs[i][0] : 0.0f,
                                   uvs != nullptr ? uvs[i][1] : 0.0f};
    }
    // Both triangles share the diagonal from corner 0 to corner 2 and wind the same way, so
    // culling keeps or drops the quad as a whole. The corners must come in order round the
    // outline; a crossed order would fold it.
    RwIm2DRenderTriangle(vertices, 4, 3, 2, 0);
    RwIm2DRenderTriangle(vertices, 4, 2, 1, 0);
}

void SetUntexturedStates(RenderStateStack& states)
{
    // Raster 0 unbinds the texture, so the vertex colour alone is drawn. The blend pair weighs it
    // by its alpha: 0.25 leaves three quarters of the background.
    states.Set(rwRENDERSTATETEXTURERASTER, static_cast<uintptr_t>(0));
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    states.Set(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
    states.Set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    states.Set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
}

bool IsScreen(int screen)
{
    return screen == GraphicsManager::kMainScreen || screen == GraphicsManager::kSubScreen;
}
}

GraphicsManager::GraphicsManager() = default;

// The lights go with the manager; each leaves its world as it is destroyed.
GraphicsManager::~GraphicsManager() = default;

// The pointer returned is borrowed: it stays good while the list grows, since only the unique_ptrs
// move, and ends with RemoveAllLights or the manager. Null means that Init failed and nothing was
// kept.
Light* GraphicsManager::AddDirectionalLight(const Quaternion& orientation, const Color& colour)
{
    auto light = std::make_unique<DirectionalLight>();
    if (!light->Init())
        return nullptr;
    light->SetFlags(Light::kLightAtomics | Light::kLightWorld | Light::kDynamicLighting);
    light->SetRotation(orientation);
    light->SetColor(colour, 1.0f);
    if (RpWorld* world = RwGraphics::Instance()->GetWorld())
        RpWorldAddLight(world, light->GetRpLight());
    else
        light->SetInWorld(false);
    m_lights.push_back(std::move(light));
    return m_lights.back().get();
}

void GraphicsManager::RemoveAllLights()
{
    for (std::unique_ptr<Light>& light : m_lights)
    {
        RpLight* rpLight = light->GetRpLight();
        // The light is taken out of the world it reports, which need not be the current one, and
        // before clear() deletes it.
        if (rpLight != nullptr && RpLightGetWorld(rpLight) != nullptr)
            RpWorldRemoveLight(RpLightGetWorld(rpLight), rpLight);
        light->SetInWorld(false);
    }
    m_lights.clear();
}

// Indices follow the order of adding and do not shift, as lights leave the list only all together.
Light* GraphicsManager::GetLight(int index) const
{
    if (index < 0 || index >= GetLightCount())
    {
        DebugError("GraphicsManager::GetLight: no light %d of %d\n", index, GetLightCount());
        return nullptr;
    }
    return m_lights[static_cast<size_t>(index)].get();
}

void GraphicsManager::DrawRect(const NDSIntRect& rect, int depth, const Color& colour)
{
    ScreenMapping mapping;
    if (!MapToCamera(depth, mapping))
        return;
    const auto x = static_cast<float>(rect.x);
    const auto y = static_cast<float>(rect.y);
    const auto right = static_cast<float>(rect.x + rect.w);
    const auto bottom = static_cast<float>(rect.y + rect.h);
    const float points[4][2] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}};
    RenderStateStack states;
    // When GetImmediate2DStates() answers false, the quad goes out under whatever states are
    // current.
    if (GetImmediate2DStates())
        SetUntexturedStates(states);
    EmitQuad(mapping, points, nullptr, colour);
}

void GraphicsManager::DrawTexturedQuad(Texture* texture, const int corners[4][2], int depth, const int texels[4][2],
                                       const Color& colour)
{
    RwRaster* raster = texture != nullptr ? texture->GetRaster() : nullptr;
    if (raster == nullptr)
        return;
    const int rasterWidth = RwRasterGetWidth(raster);
    const int rasterHeight = RwRasterGetHeight(raster);
    ScreenMapping mapping;
    if (rasterWidth <= 0 || rasterHeight <= 0 || !MapToCamera(depth, mapping))
        return;
    float points[4][2];
    float uvs[4][2];
    // Corners lose their sixteenths and texels become fractions of the raster: corner 24 is 1.5
    // units, and texel 64 of a 256-wide raster is u 0.25.
    for (int i = 0; i < 4; ++i)
    {
        points[i][0] = static_cast<float>(corners[i][0]) / kSubUnits;
        points[i][1] = static_cast<float>(corners[i][1]) / kSubUnits;
        uvs[i][0] = static_cast<float>(texels[i][0]) / static_cast<float>(rasterWidth);
        uvs[i][1] = static_cast<float>(texels[i][1]) / static_cast<float>(rasterHeight);
    }
    RenderStateStack states;
    if (GetImmediate2DStates())
    {
        states.Set(rwRENDERSTATETEXTURERASTER, raster);
        // Vertex alpha is switched on only for a colour that is not fully opaque. All corners
        // carry one colour, so flat shading is enough.
        states.Set(rwRENDERSTATEVERTEXALPHAENABLE, colour.a != 1.0f ? 1 : 0);
        states.Set(rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT);
        states.Set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
        states.Set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
        states.Set(rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR);
        states.Set(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSCLAMP);
        states.Set(rwRENDERSTATEZWRITEENABLE, 1);
        states.Set(rwRENDERSTATEZTESTENABLE, 1);
    }
    EmitQuad(mapping, points, uvs, colour);
}

void GraphicsManager::DrawTextureQuad(Texture* texture, const int corners[4][2], int depth, const NDSIntRect& source,
                                      const Color& colour)
{
    const int texels[4][2] = {{source.x, source.y},
                              {source.x + source.w, source.y},
                              {source.x + source.w, source.y + source.h},
                              {source.x, source.y + source.h}};
    DrawTexturedQuad(texture, corners, depth, texels, colour);
}

void GraphicsManager::DrawTextureRect(Texture* texture, const NDSIntRect& dest, int depth, const NDSIntRect& source,
                                      const Color& colour)
{
    // Whole units are scaled up by 16, which DrawTexturedQuad divides out again.
    const int corners[4][2] = {{dest.x * kSubUnits, dest.y * kSubUnits},
                               {(dest.x + dest.w) * kSubUnits, dest.y * kSubUnits},
                               {(dest.x + dest.w) * kSubUnits, (dest.y + dest.h) * kSubUnits},
                               {dest.x * kSubUnits, (dest.y + dest.h) * kSubUnits}};
    DrawTextureQuad(texture, corners, depth, source, colour);
}

void GraphicsManager::DrawTexture(Texture* texture, int x, int y, int depth)
{
    RwRaster* raster = texture != nullptr ? texture->GetRaster() : nullptr;
    if (raster == nullptr)
        return;
    const int width = RwRasterGetWidth(raster);
    const int height = RwRasterGetHeight(raster);
    // One texel covers one virtual unit, not one pixel: on a 2048-wide raster a 256-wide texture
    // spans 512 pixels.
    DrawTextureRect(texture, NDSIntRect(x, y, width, height), depth, NDSIntRect(0, 0, width, height),
                    Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void GraphicsManager::DrawLine(const float from[2], const float to[2], int depth, int width, const Color& colour)
{
    const float dx = to[0] - from[0];
    const float dy = to[1] - from[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    ScreenMapping mapping;
    // The negated test drops a NaN length together with a zero one, before the divisions below.
    if (!(length > 0.0f) || !MapToCamera(depth, mapping))
        return;
    // (ox, oy) is the segment's direction turned a quarter and stretched to the width: from (0, 0)
    // to (30, 40) with width 5 the length is 50 and the offset (4, -3).
    const float ox = static_cast<float>(width) * dy / length;
    const float oy = -static_cast<float>(width) * dx / length;
    const float points[4][2] = {{from[0], from[1]}, {to[0], to[1]}, {to[0] + ox, to[1] + oy}, {from[0] + ox, from[1] + oy}};
    RenderStateStack states;
    if (GetImmediate2DStates())
    {
        SetUntexturedStates(states);
        // For a positive width the band's corners wind the opposite way to a rectangle's, so
        // culling that keeps rectangles would drop it.
        states.Set(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    }
    EmitQuad(mapping, points, nullptr, colour);
}

void GraphicsManager::DrawLine(const int from[2], const int to[2], int depth, int width, const Color& colour)
{
    const float fromF[2] = {static_cast<float>(from[0]), static_cast<float>(from[1])};
    const float toF[2] = {static_cast<float>(to[0]), static_cast<float>(to[1])};
    DrawLine(fromF, toF, depth, width, colour);
}

void GraphicsManager::SetBrightness(float value, int screen)
{
    if (!IsScreen(screen))
    {
        DebugError("GraphicsManager::SetBrightness: no screen %d\n", screen);
        return;
    }
    m_brightness[screen] = value;
}

float GraphicsManager::GetBrightness(int screen) const
{
    return IsScreen(screen) ? m_brightness[screen] : 0.0f;
}

float GraphicsManager::GetDimming() const
{
    // -kBlack is 16, so brightness -8 gives 0.5 and -16 gives 1. Brightness 4 gives -0.25 and -20
    // gives 1.25; both fail the test below and end as 0.
    const float alpha = -m_brightness[kMainScreen] / -kBlack;
    return alpha > 0.0f && alpha <= 1.0f ? alpha : 0.0f;
}

void GraphicsManager::DrawDimming()
{
    // The rectangle lies on the near plane and blends over what is already drawn, so this has to
    // come after the frame's other drawing.
    const float alpha = GetDimming();
    if (alpha > 0.0f)
        DrawRect(NDSIntRect(0, 0, kScreenWidth, kScreenHeight), kNearDepth, Color(0.0f, 0.0f, 0.0f, alpha));
}
