#pragma once

#include "framework/CameraController.h"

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
