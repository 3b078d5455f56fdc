#pragma once

#include "core/Factory.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

// Everything the engine places in 3D and draws once per frame: a named object
// with a position and a rotation, rendered and updated by its owner.
class RenderObject : public Object
{
public:
    RenderObject() = default;
    RenderObject(const RenderObject&) = default;
    RenderObject& operator=(const RenderObject&) = default;
    ~RenderObject() override = default;

    virtual void SetPosition(const Vector3& position) { m_position = position; }
    virtual const Vector3* GetPosition() const { return &m_position; }
    virtual void SetRotation(const Quaternion& rotation) { m_rotation = rotation; }
    virtual const Quaternion* GetRotation() const { return &m_rotation; }
    // Distance from the current camera to the position.
    virtual float GetCameraDistance() const;
    virtual void Render() = 0;
    virtual void Update(float seconds) = 0;

protected:
    Vector3 m_position;
    Quaternion m_rotation;
};

// The registry of render objects, filled by
// PW_REGISTER_CLASS(RenderObjectRegistry, RenderObject, Class).
Factory<RenderObject>& RenderObjectRegistry();
