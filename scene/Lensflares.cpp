/*
 * Draws a chain of textured quads along the line from a light's screen position through the screen
 * centre. Serialize sizes the flare list and fetches textures on reading. Render projects the
 * light once, then has PlaceFlare work out position, fade, angle and size for each flare before
 * drawing it without depth testing.
 */
#include "scene/Lensflares.h"

#include "core/Rect.h"
#include "core/Serializer.h"
#include "graphics/Camera.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureManager.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwMatrix.h"
#include "scene/ElementSerialize.h"

#include <algorithm>
#include <cmath>

PW_REGISTER_CLASS(GameElementRegistry, GameElement, Lensflares)

void Lensflares::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("Lensflares", section);
    GameElement::Serialize(serializer, section);
    serializer.Vector("Light Position", &m_position);
    const int held = static_cast<int>(m_flares.size());
    int count = held;
    serializer.Int("count", &count);
    // The bounded count, not the number read, sizes the list.
    count = BoundCount("Lensflares::Serialize", "count", count, kMaxFlares);
    if (count != held)
    {
        // Flares that remain keep their values; a smaller count drops them from the end.
        m_flares.resize(static_cast<size_t>(count));
        serializer.Hint("changed", nullptr);
    }
    for (LensFlare& flare : m_flares)
    {
        serializer.Hint("filename", nullptr);
        serializer.String("Texture", &flare.textureName);
        serializer.Float("Distance", &flare.distance);
        serializer.Float("Size", &flare.size);
        serializer.Float("Offset", &flare.offset);
        serializer.Hint("angle", nullptr);
        serializer.Float("Rotation", &flare.rotation);
        serializer.Bool("Do Rotate", &flare.doRotate);
        serializer.Bool("Do Scale", &flare.doScale);
        serializer.Color("Color", &flare.color);
        SerializeBlend(serializer, "Blend Src", &flare.blendSource);
        SerializeBlend(serializer, "Blend Dest", &flare.blendDestination);
        // An empty name leaves the texture null, and Render passes over such a flare.
        if (serializer.IsReading())
            flare.texture = flare.textureName.empty()
                                ? nullptr
                                : TextureManager::Instance()->GetTexture(flare.textureName.c_str(), nullptr, false);
    }
    serializer.EndSection();
}

bool Lensflares::ProjectToScreen(const Vector3& point, Vector3* projected)
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    RwCamera* rwCamera = camera != nullptr ? camera->GetRwCamera() : nullptr;
    if (rwCamera == nullptr)
        return false;
    const RwV3d in{point.x, point.y, point.z};
    RwV3d out{};
    // The view matrix leaves x and y still to be divided by depth: (2, 1, 4) becomes (0.5, 0.25),
    // where 0 to 1 spans the screen.
    RwV3dTransformPoints(&out, &in, 1, RwCameraGetViewMatrix(rwCamera));
    // At depth zero the division is skipped, yet the point still counts as in front.
    if (out.z != 0.0f)
    {
        out.x /= out.z;
        out.y /= out.z;
    }
    *projected = Vector3(out.x, out.y, 0.0f);
    return out.z >= 0.0f;
}

FlarePlacement Lensflares::PlaceFlare(const LensFlare& flare, float px, float py, float width, float height,
                                      float fadeRadius)
{
    // Vector from the light to the screen centre, in fractions of the screen.
    const float dx = 0.5f - px;
    const float dy = 0.5f - py;
    const float length = std::sqrt(dx * dx + dy * dy);
    FlarePlacement placement;
    // Distance 0 lies on the light, 1 on the centre and 2 mirrored beyond it; the offset shifts at
    // right angles to that line. A light at (0.25, 0.5) on a 640 by 480 screen with distance 2 and
    // offset 0.1 puts the flare at (480, 252).
    placement.x = (px + flare.distance * dx - flare.offset * dy) * width;
    placement.y = (py + flare.distance * dy + flare.offset * dx) * height;
    // With a fade radius of 1 and a length of 0.25 the flare keeps 0.75 of its alpha; from the
    // radius outwards it is fully transparent.
    const float fade = std::clamp(fadeRadius - length, 0.0f, 1.0f);
    placement.colour = flare.color;
    placement.colour.SetAlpha(flare.color.a * fade);
    placement.angle = flare.rotation + (flare.doRotate ? std::atan2(dx, dy) : 0.0f);
    // Scaled flares grow as the light nears the centre: a length of 0.25 gives four times the
    // size. Exactly at the centre the plain size is used, which avoids dividing by zero.
    placement.size = flare.doScale && length != 0.0f ? flare.size / length : flare.size;
    return placement;
}

void Lensflares::Render()
{
    if (!IsInDisplayDistance())
        return;
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr)
        return;
    const float width = camera->GetWidth();
    const float height = camera->GetHeight();
    Vector3 light;
    if (!ProjectToScreen(m_position, &light))
        return;

    // The early returns all come before this call, so it is always matched by the one at the end.
    SetImmediate2DStates(false);
    {
        // The inner block ends the life of this stack before the closing SetImmediate2DStates
        // call.
        RenderStateStack states;
        states.Set(rwRENDERSTATESHADEMODE, uintptr_t{rwSHADEMODEFLAT});
        states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
        states.Set(rwRENDERSTATETEXTUREADDRESS, uintptr_t{rwTEXTUREADDRESSCLAMP});
        states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
        // Without a depth test, scenery in front of the light does not hide the flares.
        states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{0});
        states.Set(rwRENDERSTATEFOGENABLE, uintptr_t{0});
        for (const LensFlare& flare : m_flares)
        {
            if (flare.texture == nullptr)
                continue;
            states.Set(rwRENDERSTATETEXTURERASTER, flare.texture->GetRaster());
            states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(flare.blendSource));
            states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(flare.blendDestination));
            const FlarePlacement placement = PlaceFlare(flare, light.x, light.y, width, height, m_fadeRadius);
            // The size is not multiplied by the screen's width or height, unlike the position.
            // Half of it centres the quad on the point it also rotates about.
            const float half = placement.size / 2.0f;
            DrawRotatedTexturedQuad2D(nullptr, Rect(placement.x - half, placement.y - half, placement.size, placement.size),
                                      Rect(0.0f, 0.0f, 1.0f, 1.0f), placement.x, placement.y, placement.angle,
                                      placement.colour);
        }
    }
    SetImmediate2DStates(true);
}
