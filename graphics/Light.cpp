/*
 * Keeps a light's enabled state, flags, colour and intensity beside the renderer light they drive.
 * The setters for these store the value first and pass it on only if a renderer light exists, so
 * CreateRpLight can replay the stored colour and flags into a new one. Serialize reads straight
 * into the stored values and, after a read, runs them through the same setters.
 */
#include "graphics/Light.h"

#include "core/Serializer.h"
#include "graphics/RenderWareLight.h"
#include "platform/rw/RpLight.h"

namespace
{
// The renderer's lights take the alpha as it came, on the byte scale.
constexpr float kRendererLightAlpha = 255.0f;
}

Light::~Light()
{
    // A virtual call from a destructor reaches Light::Destroy, even when a derived class overrides
    // it.
    Destroy();
}

bool Light::CreateRpLight(int type)
{
    Destroy();
    if (!RenderWare::CreateLight(type, m_light))
        return false;
    SetColor(m_colour, m_intensity);
    SetFlags(m_flags);
    return true;
}

bool Light::Destroy()
{
    RenderWare::DestroyLight(m_light);
    return true;
}

void Light::Enable(bool on)
{
    // Disabling sends the renderer 0 but leaves m_flags as it was, so enabling again brings the
    // same bits back.
    m_enabled = on;
    SetFlags(m_flags);
}

void Light::Disable()
{
    m_enabled = false;
    SetFlags(m_flags);
}

void Light::SetFlags(int flags)
{
    m_flags = flags;
    if (m_light != nullptr)
        RpLightSetFlags(m_light, m_enabled ? static_cast<RwUInt32>(flags & kRendererFlags) : 0u);
}

void Light::SetColor(const Color& colour, float intensity)
{
    m_colour = colour;
    m_intensity = intensity;
    if (m_light == nullptr)
        return;
    // The stored colour stays unscaled, so changing the intensity later starts from the plain
    // colour and does not compound.
    const RwRGBAReal scaled{colour.r * intensity, colour.g * intensity, colour.b * intensity, kRendererLightAlpha};
    RpLightSetColor(m_light, &scaled);
}

void Light::SetIntensity(float intensity)
{
    SetColor(m_colour, intensity);
}

void Light::SetPosition(const Vector3& position)
{
    if (RwFrame* frame = GetFrame())
    {
        const RwV3d v{position.x, position.y, position.z};
        RwFrameTranslate(frame, &v, rwCOMBINEREPLACE);
    }
    m_position = position;
}

void Light::SetRotation(const Quaternion& /*rotation*/)
{
}

RwFrame* Light::GetFrame() const
{
    return m_light != nullptr ? RpLightGetFrame(m_light) : nullptr;
}

void Light::Serialize(Serializer& serializer, const char* /*name*/)
{
    serializer.Bool("Enabled", &m_enabled);
    struct FlagEntry
    {
        const char* key;
        int bit;
    };
    static const FlagEntry kFlagEntries[] = {
        {"Static Lighting", kStaticLighting},
        {"Dynamic Lighting", kDynamicLighting},
        {"Light World", kLightWorld},
        {"Light Atomics", kLightAtomics},
    };
    // Bits without an entry are not kept.
    int flags = 0;
    for (const FlagEntry& entry : kFlagEntries)
    {
        bool on = (m_flags & entry.bit) != 0;
        serializer.Bool(entry.key, &on);
        if (on)
            flags |= entry.bit;
    }
    m_flags = flags;
    serializer.Color("Color", &m_colour);
    serializer.Float("Intensity", &m_intensity);
    if (serializer.IsReading())
    {
        SetColor(m_colour, m_intensity);
        SetFlags(m_flags);
    }
}
