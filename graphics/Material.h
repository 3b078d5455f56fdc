#pragma once

#include "core/Color.h"
#include "core/Object.h"

#include <string>

struct RpMaterial;
struct RwTexture;

// An editor's view of one renderer material (not owned): what it reads back
// it writes into the material.
class Material : public Object
{
public:
    // A null material logs a warning and keeps the defaults.
    explicit Material(RpMaterial* material);

    void Serialize(Serializer& serializer, const char* name) override;

    RpMaterial* GetRpMaterial() const { return m_material; }
    const Color& GetColor() const { return m_colour; }
    RwTexture* GetTexture() const;
    const std::string& GetTextureName() const { return m_textureName; }
    void SetTexture(RwTexture* texture);
    // Also into the material, each channel times 255.
    void SetColor(const Color& colour);
    float GetAmbient() const { return m_ambient; }
    float GetDiffuse() const { return m_diffuse; }
    float GetSpecular() const { return m_specular; }

private:
    void WriteBack();

    RpMaterial* m_material = nullptr;
    Color m_colour{0.0f, 0.0f, 0.0f, 1.0f};
    float m_ambient = 0.0f;
    float m_diffuse = 0.0f;
    float m_specular = 0.0f;
    std::string m_textureName;
};
