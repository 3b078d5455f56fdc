/*
 * Loads and saves the fog settings and, on Render, hands them to the renderer's states and the
 * current camera. The setters and Serialize change members only, so a new value shows from the
 * next Render on.
 */
#include "graphics/Fog.h"

#include "core/Serializer.h"
#include "graphics/RwGraphics.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRenderState.h"

#include <cstdint>

PW_REGISTER_CLASS(RenderObjectRegistry, RenderObject, Fog)

void Fog::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Fog", name);
    serializer.Bool("enable", &m_enable);
    // The labels stand in the order of Fog::Type, so the third, Exponential2, is number 2. Keep
    // the two in step.
    serializer.Hint("combobox [Linear][Exponential][Exponential2][GC Reversed Exp][GC Reversed Exp2]", "");
    serializer.Int("type", &m_type);
    serializer.Color("color", &m_colour);
    serializer.Float("density", &m_density);
    serializer.Float("distance", &m_distance);
    serializer.Float("ps2 end distance", &m_ps2EndDistance);
    serializer.Float("gc start distance", &m_gcStartDistance);
    serializer.Float("gc end distance", &m_gcEndDistance);
    serializer.EndSection();
}

int Fog::RendererFogType(int type)
{
    switch (type)
    {
    case kExponential:
        return rwFOGTYPEEXPONENTIAL;
    case kExponential2:
        return rwFOGTYPEEXPONENTIAL2;
    default:
        return rwFOGTYPELINEAR;
    }
}

void Fog::Render()
{
    const auto value = [](uintptr_t v) { return reinterpret_cast<void*>(v); };
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, value(m_enable ? 1u : 0u));
    RwRenderStateSet(rwRENDERSTATEFOGTYPE, value(static_cast<uintptr_t>(RendererFogType(m_type))));
    // Opaque whatever the colour's alpha; channels beyond 0 .. 1 are held
    // to it rather than spilling into their neighbours.
    const ColorBytes bytes = m_colour.ToRwRGBA();
    RwRenderStateSet(rwRENDERSTATEFOGCOLOR, value(RwIm2DPackColor(bytes.red, bytes.green, bytes.blue, 255)));
    float density = m_density;
    // Density is passed by address, unlike the states above, whose values travel in the pointer
    // itself.
    RwRenderStateSet(rwRENDERSTATEFOGDENSITY, &density);
    Camera* camera = RwGraphics::Instance()->GetCamera();
    // The distance belongs to a camera rather than to the render states, so without a current
    // camera it is skipped.
    if (camera != nullptr && camera->GetRwCamera() != nullptr)
        RwCameraSetFogDistance(camera->GetRwCamera(), m_distance);
}

void Fog::Update(float /*seconds*/)
{
}
