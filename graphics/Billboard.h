#pragma once

#include "core/Color.h"
#include "core/Matrix3.h"
#include "graphics/RenderObject.h"
#include "platform/rw/RwBackend.h"

#include <array>
#include <cstdint>

class Texture;

// One textured square that always faces the camera, drawn through immediate
// 3D. It draws nothing until Init gives it a texture.
class Billboard : public RenderObject
{
public:
    static constexpr int kNumCorners = 4;

    // The texture is not owned. Depth test on, depth write, upright and
    // mipmapping off, the whole texture, size 1, angle 0, opaque white.
    bool Init(Texture* texture, int sourceBlend, int destinationBlend);

    void Render() override;
    void Update(float seconds) override;

    // Half the square's diagonal, in world units.
    void SetSize(float size) { m_size = size; }
    float GetSize() const { return m_size; }
    void SetColor(const Color& colour) { m_colour = colour; }
    const Color& GetColor() const { return m_colour; }
    void SetAlpha(float alpha) { m_colour.SetAlpha(alpha); }
    void SetTextureRect(float uMin, float vMin, float uMax, float vMax);
    // uMin, vMin, uMax, vMax.
    const std::array<float, 4>& GetTextureRect() const { return m_textureRect; }
    // Radians in the view plane; at 0 the square stands on a corner.
    void SetAngle(float radians) { m_angle = radians; }
    float GetAngle() const { return m_angle; }
    // Turns only about the vertical axis.
    void SetUpright(bool upright) { m_upright = upright; }
    bool IsUpright() const { return m_upright; }
    void SetMipmapped(bool mipmapped) { m_mipmapped = mipmapped; }
    void SetDepthWrite(bool on) { m_depthWrite = on; }
    void SetDepthTest(bool on) { m_depthTest = on; }
    void SetBlend(int sourceBlend, int destinationBlend);
    Texture* GetTexture() const { return m_texture; }
    // Blending of another console, kept for the particle settings and not
    // used in drawing here.
    void SetConsoleBlend(bool enable, uint32_t word);

    // The corners as drawn: P + A, P + B, P - A, P - B for the camera's
    // rotation (columns right, up, at).
    void ComputeCorners(const Matrix3& cameraRotation, RwIm3DVertex corners[kNumCorners]) const;

private:
    Texture* m_texture = nullptr;
    bool m_upright = false;
    bool m_mipmapped = false;
    std::array<float, 4> m_textureRect{0.0f, 0.0f, 1.0f, 1.0f};
    int m_sourceBlend = 0;
    int m_destinationBlend = 0;
    bool m_depthWrite = false;
    bool m_depthTest = true;
    float m_size = 1.0f;
    float m_angle = 0.0f;
    Color m_colour{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_consoleBlend = false;
    uint32_t m_consoleBlendWord = 0;
};
