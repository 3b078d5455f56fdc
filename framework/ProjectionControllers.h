#pragma once

#include "framework/CameraController.h"

// The two projections a scene file can ask for; each makes the renderer's
// current camera project its way.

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

// A perspective projection given by half its vertical field of view.
class PerspectiveController : public CameraController
{
public:
    static constexpr float kDefaultHalfAngle = 30.0f;
    static constexpr float kDefaultAspect = 4.0f / 3.0f;
    static constexpr float kDefaultNear = 1.0f;
    static constexpr float kDefaultFar = 256.0f;

    PerspectiveController();

    // degrees: the half angle between the view's centre and its top edge,
    // taken modulo 360.
    void SetFieldOfView(float degrees);
    // Kept for the scene files; the renderer camera's own raster decides the
    // aspect of the view.
    void SetAspect(float aspect) { m_aspect = aspect; }
    void SetClipPlanes(float nearPlane, float farPlane);
    float GetSine() const { return m_sine; }
    float GetCosine() const { return m_cosine; }
    float GetAspect() const { return m_aspect; }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }

    // Makes the renderer's current camera perspective with this view.
    void Apply(NDSCamera* camera, float seconds) override;

private:
    float m_sine = 0.0f;
    float m_cosine = 1.0f;
    float m_aspect = kDefaultAspect;
    float m_near = kDefaultNear;
    float m_far = kDefaultFar;
};
