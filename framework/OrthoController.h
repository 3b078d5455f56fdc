#pragma once

#include "framework/CameraController.h"

// A parallel projection showing the world box left..right by bottom..top
// (world units) between the near and far planes.
class OrthoController : public CameraController
{
public:
    static constexpr float kDefaultTop = 12.0f;
    static constexpr float kDefaultBottom = -12.0f;
    static constexpr float kDefaultLeft = -16.0f;
    static constexpr float kDefaultRight = 16.0f;
    static constexpr float kDefaultNear = 1.0f;
    static constexpr float kDefaultFar = 256.0f;

    OrthoController() = default;

    void SetTopBottom(float top, float bottom);
    void SetLeftRight(float left, float right);
    void SetClipPlanes(float nearPlane, float farPlane);
    float GetTop() const { return m_top; }
    float GetBottom() const { return m_bottom; }
    float GetLeft() const { return m_left; }
    float GetRight() const { return m_right; }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }

    // Makes the renderer's current camera parallel with this box.
    void Apply(NDSCamera* camera, float seconds) override;

private:
    float m_top = kDefaultTop;
    float m_bottom = kDefaultBottom;
    float m_left = kDefaultLeft;
    float m_right = kDefaultRight;
    float m_near = kDefaultNear;
    float m_far = kDefaultFar;
};
