/*
 * Stands a wire shape in for a light and keeps the two in step. Attach takes the light, has
 * ShapeForLight make the shape for its kind and copies the light's state into it through
 * FollowLight; Update repeats that copy, so changes made to the light elsewhere show up.
 * SetPosition and SetRotation go the other way, writing to shape and light together.
 */
#include "devtools/LightProxyObject.h"

#include "graphics/AmbientLight.h"
#include "graphics/DirectionalLight.h"
#include "graphics/PointLight.h"
#include "graphics/SpotLight.h"
#include "graphics/WireframeCone.h"
#include "graphics/WireframeCylinder.h"
#include "graphics/WireframeSphere.h"

PW_REGISTER_CLASS(PositionEditorProxyRegistry, PositionEditorProxy, LightProxyObject)

LightProxyObject::LightProxyObject() = default;

// Defaulted here, where the wire shapes are complete types: the unique_ptr members cannot delete
// classes that the header only declares.
LightProxyObject::~LightProxyObject() = default;

bool LightProxyObject::CanHandle(Object* object)
{
    // A light of some other kind without a shape passes this test as well; Attach is what turns it
    // down.
    return dynamic_cast<Light*>(object) != nullptr && dynamic_cast<AmbientLight*>(object) == nullptr;
}

bool LightProxyObject::Attach(Object* object)
{
    // m_shown borrows from one of the three owners, so it is cleared before they are. Dropping all
    // three leaves no shape of an earlier light for Render to draw.
    m_shown = nullptr;
    m_sphere.reset();
    m_cone.reset();
    m_cylinder.reset();
    m_light = dynamic_cast<Light*>(object);
    if (m_light == nullptr)
        return false;
    m_position = m_light->GetPosition();
    m_rotation = m_light->GetRotation();
    m_shown = ShapeForLight();
    if (m_shown == nullptr)
        return false;
    // The first frame is drawn before the next update: show the light as it
    // stands now rather than a shape of default size.
    FollowLight();
    return true;
}

WireframeShape* LightProxyObject::ShapeForLight()
{
    if (dynamic_cast<DirectionalLight*>(m_light) != nullptr)
    {
        if (!m_cylinder)
            m_cylinder = std::make_unique<WireframeCylinder>();
        return m_cylinder.get();
    }
    if (dynamic_cast<PointLight*>(m_light) != nullptr)
    {
        if (!m_sphere)
            m_sphere = std::make_unique<WireframeSphere>();
        return m_sphere.get();
    }
    if (dynamic_cast<SpotLight*>(m_light) != nullptr)
    {
        if (!m_cone)
            m_cone = std::make_unique<WireframeCone>();
        return m_cone.get();
    }
    return nullptr;
}

void LightProxyObject::FollowLight()
{
    if (m_light == nullptr)
        return;
    WireframeShape* shape = ShapeForLight();
    if (shape == nullptr)
        return;
    // Which shape came back tells the light's kind: ShapeForLight chose it by a successful
    // dynamic_cast, which makes the static_casts below valid.
    if (m_cylinder && shape == m_cylinder.get())
    {
        m_cylinder->SetRadius(kDirectionalRadius);
        m_cylinder->SetLength(kDirectionalLength);
    }
    else if (m_sphere && shape == m_sphere.get())
    {
        m_sphere->SetRadius(static_cast<PointLight*>(m_light)->GetRadius());
    }
    else if (m_cone && shape == m_cone.get())
    {
        const auto* spot = static_cast<SpotLight*>(m_light);
        m_cone->SetLength(spot->GetRadius());
        m_cone->SetAngle(spot->GetConeAngle());
    }
    m_position = m_light->GetPosition();
    m_rotation = m_light->GetRotation();
    shape->SetPosition(m_position);
    shape->SetRotation(m_rotation);
    shape->SetColor(m_light->GetColor());
}

void LightProxyObject::Update(float /*seconds*/)
{
    FollowLight();
}

void LightProxyObject::Render()
{
    if (m_sphere)
        m_sphere->Render();
    if (m_cone)
        m_cone->Render();
    if (m_cylinder)
        m_cylinder->Render();
}

void LightProxyObject::SetPosition(const Vector3& position)
{
    m_position = position;
    if (m_shown != nullptr)
        m_shown->SetPosition(position);
    // Without this write the next Update would copy the light's old position back over the shape.
    if (m_light != nullptr)
        m_light->SetPosition(position);
}

const Vector3* LightProxyObject::GetPosition() const
{
    return m_shown != nullptr ? m_shown->GetPosition() : &m_position;
}

void LightProxyObject::SetRotation(const Quaternion& rotation)
{
    m_rotation = rotation;
    if (m_shown != nullptr)
        m_shown->SetRotation(rotation);
    if (m_light != nullptr)
        m_light->SetRotation(rotation);
}

const Quaternion* LightProxyObject::GetRotation() const
{
    // With no shape to ask, the last stored rotation answers.
    return m_shown != nullptr ? m_shown->GetRotation() : &m_rotation;
}
