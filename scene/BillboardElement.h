#pragma once

#include "core/Color.h"
#include "graphics/Billboard.h"
#include "scene/ElementAction.h"
#include "scene/GameElement.h"

#include <memory>
#include <string>

class Texture;

// A camera-facing textured square placed in a level, which can blink: after
// a start delay it shows for the on time and hides for the off time.
class BillboardElement : public GameElement
{
public:
    // The square is turned a quarter of a right angle so it stands on a side.
    static constexpr float kAngle = 0.785398f;

    BillboardElement();
    ~BillboardElement() override;

    const char* GetClassName() const override { return "BillboardElement"; }
    void Serialize(Serializer& serializer, const char* section) override;
    void SetPosition(const Vector3& position) override;
    void Render() override;
    void Update(float seconds) override;
    // Restarts the blinking; the flags stay as they are.
    void Reset() override;

    Billboard* GetBillboard() const { return m_billboard.get(); }
    Texture* GetTexture() const { return m_texture; }
    float GetBlinkTimer() const { return m_blinkTimer; }
    const std::string& GetTextureName() const { return m_textureName; }
    const std::string& GetTextureAlphaName() const { return m_textureAlphaName; }
    float GetSize() const { return m_size; }
    bool GetOnlyYAxis() const { return m_onlyYAxis; }
    bool GetWriteZ() const { return m_writeZ; }
    int GetAlphaClip() const { return m_alphaClip; }
    int GetBlendSource() const { return m_blendSource; }
    int GetBlendDestination() const { return m_blendDestination; }
    const Color& GetColor() const { return m_color; }
    float GetBlinkStartDelay() const { return m_blinkStartDelay; }
    float GetBlinkOnTime() const { return m_blinkOnTime; }
    float GetBlinkOffTime() const { return m_blinkOffTime; }
    bool GetDisableMipMapping() const { return m_disableMipMapping; }
    const ActionList& GetActions() const { return m_actions; }

private:
    // A new billboard from the parameters, with the texture they name.
    void Rebuild();

    std::unique_ptr<Billboard> m_billboard;
    std::string m_textureName;
    std::string m_textureAlphaName;
    float m_size = 1.0f;
    bool m_onlyYAxis = true;
    bool m_writeZ = true;
    int m_alphaClip = 128;
    int m_blendSource = 5;
    int m_blendDestination = 6;
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    Texture* m_texture = nullptr;
    float m_blinkTimer = 0.0f;
    float m_blinkStartDelay = 0.0f;
    float m_blinkOnTime = 1.0f;
    float m_blinkOffTime = 0.0f;
    bool m_disableMipMapping = true;
    ActionList m_actions;
};
