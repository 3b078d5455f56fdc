#pragma once

#include "app/input/InputListener.h"
#include "graphics/CameraControl.h"

class RenderObject;

// A fly camera steered with the mouse: the right button moves along the view,
// the left turns, the middle slides sideways and up. With an orbit target set
// and Shift not pressed this frame, it circles the target instead.
class FreeCameraControl : public CameraControl, public InputListener
{
public:
    static constexpr float kDefaultMoveSpeed = 100.0f;
    static constexpr float kDefaultRotationSpeed = 0.5f;

    FreeCameraControl() = default;
    ~FreeCameraControl() override;

    void Serialize(Serializer& serializer, const char* name) override;
    void Update(float seconds) override;
    // Registers with the input controller, so OnInput runs every frame.
    bool Activate() override;
    bool Deactivate() override;
    Vector3* GetPosition() override { return &m_position; }
    Quaternion* GetRotation() override;
    void Apply(Frame& frame) override;
    virtual void SetPosition(const Vector3& position) { m_position = position; }
    bool OnInput(float seconds) override;

    float GetAngleX() const { return m_angleX; }
    float GetAngleY() const { return m_angleY; }
    float GetAngleZ() const { return m_angleZ; }
    void SetAngles(float x, float y, float z);
    // Shared by every free camera; not owned.
    static void SetOrbitTarget(RenderObject* target) { s_orbitTarget = target; }
    static RenderObject* GetOrbitTarget() { return s_orbitTarget; }

private:
    Vector3 m_position{0.0f, 2.0f, 0.0f};
    float m_angleX = 0.0f;
    float m_angleY = 0.0f;
    float m_angleZ = 0.0f;
    float m_moveSpeed = kDefaultMoveSpeed;
    float m_rotationSpeed = kDefaultRotationSpeed;
    Quaternion m_rotation;
    bool m_active = false;
    static RenderObject* s_orbitTarget;
};
