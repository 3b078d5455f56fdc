#pragma once

#include "core/Vector3.h"
#include "framework/CameraController.h"

// The pose of a handheld camera: three angles in degrees and a position.
// With all angles 0 the camera looks down the world's -z axis with +x to the
// right of the screen and +y up.
class OrientationController : public CameraController
{
public:
    OrientationController() = default;

    void SetAngles(float x, float y, float z);
    void SetPosition(float x, float y, float z);
    float GetAngleX() const { return m_angleX; }
    float GetAngleY() const { return m_angleY; }
    float GetAngleZ() const { return m_angleZ; }
    const Vector3& GetPosition() const { return m_position; }

    // Rebuilds the renderer camera's frame: a half turn about y, then the
    // turns about z, y and x, then the position, each applied after the last.
    void Apply(NDSCamera* camera, float seconds) override;

private:
    float m_angleX = 0.0f;
    float m_angleY = 0.0f;
    float m_angleZ = 0.0f;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
};
