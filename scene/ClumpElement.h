#pragma once

#include "core/Color.h"
#include "graphics/Clump.h"
#include "scene/ElementAction.h"
#include "scene/GameElement.h"

#include <memory>

// A static model placed in a level, with optional overrides of blending,
// culling, alpha testing, depth writing and material colour.
class ClumpElement : public GameElement
{
public:
    enum CullMode
    {
        kCullDefault = 0,
        kCullBackface = 1,
        kCullFrontface = 2,
        kCullNone = 3,
    };

    ClumpElement();
    ~ClumpElement() override;

    const char* GetClassName() const override { return "ClumpElement"; }
    void Serialize(Serializer& serializer, const char* section) override;
    // The clump holds the placement; the element keeps a copy.
    void SetPosition(const Vector3& position) override;
    const Vector3* GetPosition() const override;
    void SetRotation(const Quaternion& rotation) override;
    const Quaternion* GetRotation() const override;
    void Render() override;
    void Update(float seconds) override;

    Clump* GetClump() const { return m_clump.get(); }
    const ActionList& GetActions() const { return m_actions; }
    int GetAlphaClip() const { return m_alphaClip; }
    bool GetZWrite() const { return m_zWrite; }
    bool GetOverrideBlend() const { return m_overrideBlend; }
    int GetBlendSource() const { return m_blendSource; }
    int GetBlendDestination() const { return m_blendDestination; }
    int GetCullMode() const { return m_cullMode; }
    bool GetModifyColor() const { return m_modifyColor; }
    const Color& GetColor() const { return m_color; }

    // Sets every material of the clump to the colour and makes the
    // geometries modulate by it.
    void ApplyColor();

private:
    std::unique_ptr<Clump> m_clump;
    int m_alphaClip = 0;
    bool m_zWrite = true;
    bool m_overrideBlend = false;
    int m_blendSource = 5;
    int m_blendDestination = 6;
    int m_cullMode = kCullDefault;
    bool m_modifyColor = false;
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    ActionList m_actions;
};
