#include "graphics/FullscreenStrips.h"

#include "core/MathUtil.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "platform/rw/RwBackend.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRaster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float kColumnWidth = 16.0f;
constexpr float kStripScreenZ = 0.5f;

struct StripSize
{
    float width = 0.0f;
    float height = 0.0f;
};

StripSize CurrentSize()
{
    if (RwRaster* target = RwBackendCurrentTarget())
        return {static_cast<float>(RwRasterGetWidth(target)), static_cast<float>(RwRasterGetHeight(target))};
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr)
        return {};
    return {camera->GetWidth(), camera->GetHeight()};
}

RwUInt8 ByteOf(int value)
{
    return static_cast<RwUInt8>(std::clamp(value, 0, 255));
}

// Columns every 16 pixels; the last one stands on the right edge even when
// the width is no multiple of 16, so the strips always cover the screen.
void DrawStrips(float z, float rhw, RwUInt32 colour)
{
    const StripSize size = CurrentSize();
    if (size.width <= 0.0f || size.height <= 0.0f)
        return;
    const int pairs = static_cast<int>(std::ceil(size.width / kColumnWidth)) + 1;
    std::vector<RwIm2DVertex> vertices;
    vertices.reserve(static_cast<size_t>(pairs) * 2);
    for (int i = 0; i < pairs; ++i)
    {
        const float x = std::min(kColumnWidth * static_cast<float>(i), size.width);
        const float u = x / size.width;
        vertices.push_back(RwIm2DVertex{x, 0.0f, z, rhw, colour, u, 0.0f});
        vertices.push_back(RwIm2DVertex{x, size.height, z, rhw, colour, u, 1.0f});
    }
    RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, vertices.data(), static_cast<RwInt32>(vertices.size()));
}
}

void DrawFullscreenStrips(float level)
{
    // A level past 255 stays full grey rather than wrapping to a dark one;
    // one that is no number (a brightness of "nan" on the effects page) adds
    // nothing.
    const RwUInt8 grey = ByteOf(TruncateClamped(level, 0, 255));
    DrawStrips(kStripScreenZ, 1.0f, RwIm2DPackColor(grey, grey, grey, 255));
}

void DrawDepthStrips(float distance, int alpha, int red, int green, int blue)
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    RwCamera* rwCamera = camera != nullptr ? camera->GetRwCamera() : nullptr;
    if (rwCamera == nullptr)
        return;
    const float nearPlane = RwCameraGetNearClipPlane(rwCamera);
    const float farPlane = RwCameraGetFarClipPlane(rwCamera);
    if (!(farPlane > nearPlane) || nearPlane <= 0.0f)
        return;
    const float clamped = std::clamp(distance, nearPlane, farPlane);
    const float t = (clamped - nearPlane) / (farPlane - nearPlane);
    const float z = RwIm2DGetNearScreenZ() + t * (RwIm2DGetFarScreenZ() - RwIm2DGetNearScreenZ());
    DrawStrips(z, 1.0f / clamped, RwIm2DPackColor(ByteOf(red), ByteOf(green), ByteOf(blue), ByteOf(alpha)));
}
