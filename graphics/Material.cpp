/*
 * Copies a renderer material's colour, surface values and texture name into members once, on
 * construction, lets a serializer show or change the copies, and writes colour and surface back
 * after a read. A change made to the renderer material elsewhere does not show in the copies,
 * while GetTexture asks the material itself.
 */
#include "graphics/Material.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RwTexture.h"

namespace
{
constexpr float kByteScale = 255.0f;
}

Material::Material(RpMaterial* material) : m_material(material)
{
    if (material == nullptr)
    {
        DebugWarning("Material::Material: Material-Ptr is null!\n");
        return;
    }
    const RwRGBA* bytes = RpMaterialGetColor(material);
    // Bytes become fractions of 1: 51 gives 0.2.
    m_colour = Color(bytes->red / kByteScale, bytes->green / kByteScale, bytes->blue / kByteScale,
                     bytes->alpha / kByteScale);
    const RwSurfaceProperties* surface = RpMaterialGetSurfaceProperties(material);
    m_ambient = surface->ambient;
    m_diffuse = surface->diffuse;
    m_specular = surface->specular;
    if (RwTexture* texture = RpMaterialGetTexture(material))
        m_textureName = RwTextureGetName(texture);
}

void Material::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Material", name);
    serializer.Color("Color", &m_colour);
    serializer.Float("Ambient Reflection", &m_ambient);
    serializer.Float("Diffuse Reflection", &m_diffuse);
    serializer.Float("Specular Reflection", &m_specular);
    // Shown, not applied: the texture comes from the model's dictionary.
    serializer.String("Texture Name", &m_textureName);
    if (serializer.IsReading())
        WriteBack();
    serializer.EndSection();
}

RwTexture* Material::GetTexture() const
{
    return m_material != nullptr ? RpMaterialGetTexture(m_material) : nullptr;
}

// m_textureName is not updated here, so it can differ from the name of the texture now set.
void Material::SetTexture(RwTexture* texture)
{
    if (m_material != nullptr)
        RpMaterialSetTexture(m_material, texture);
}

void Material::SetColor(const Color& colour)
{
    m_colour = colour;
    if (m_material == nullptr)
        return;
    const ColorBytes bytes = colour.ToRwRGBA();
    const RwRGBA packed{bytes.red, bytes.green, bytes.blue, bytes.alpha};
    RpMaterialSetColor(m_material, &packed);
}

void Material::WriteBack()
{
    if (m_material == nullptr)
        return;
    SetColor(m_colour);
    // RwSurfaceProperties holds specular before diffuse, unlike the order of the members and of
    // Serialize.
    const RwSurfaceProperties surface{m_ambient, m_specular, m_diffuse};
    RpMaterialSetSurfaceProperties(m_material, &surface);
}
