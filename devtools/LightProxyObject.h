#pragma once

#include "devtools/PositionEditorProxy.h"

#include <memory>

class Light;
class WireframeCone;
class WireframeCylinder;
class WireframeShape;
class WireframeSphere;

// Shows a light as a wire shape the position editor can grab: a cylinder for
// a directional light, a sphere of its radius for a point light and a cone of
// its reach and angle for a spot light, all in the light's colour. Ambient
// light has no place in the level, so it gets no proxy.
class LightProxyObject : public PositionEditorProxy
{
public:
    // The size of the cylinder that stands for a directional light, which
    // reaches everywhere.
    static constexpr float kDirectionalRadius = 7.0f;
    static constexpr float kDirectionalLength = 20.0f;

    LightProxyObject();
    ~LightProxyObject() override;
    LightProxyObject(const LightProxyObject&) = delete;
    LightProxyObject& operator=(const LightProxyObject&) = delete;

    bool CanHandle(Object* object) override;
    bool Attach(Object* object) override;

    // Follows the light: its size, colour, position and rotation.
    void Update(float seconds) override;
    void Render() override;

    // Placing the proxy places the shape and the light; the shape is what
    // is read back.
    void SetPosition(const Vector3& position) override;
    const Vector3* GetPosition() const override;
    void SetRotation(const Quaternion& rotation) override;
    const Quaternion* GetRotation() const override;

    Light* GetLight() const { return m_light; }
    // The shape now shown; null before a successful Attach.
    WireframeShape* GetShownShape() const { return m_shown; }

private:
    // Makes the shape of the light's kind if it is missing; null for a
    // kind without one.
    WireframeShape* ShapeForLight();
    void FollowLight();

    std::unique_ptr<WireframeSphere> m_sphere;
    std::unique_ptr<WireframeCone> m_cone;
    std::unique_ptr<WireframeCylinder> m_cylinder;
    WireframeShape* m_shown = nullptr;
    Light* m_light = nullptr;
};
