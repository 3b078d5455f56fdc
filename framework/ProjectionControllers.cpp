#include "framework/ProjectionControllers.h"

#include "core/MathUtil.h"
#include "graphics/Camera.h"

#include <cmath>

void OrthoController::SetTopBottom(float top, float bottom)
{
    m_top = top;
    m_bottom = bottom;
}

void OrthoController::SetLeftRight(float left, float right)
{
    m_left = left;
    m_right = right;
}

void OrthoController::SetClipPlanes(float nearPlane, float farPlane)
{
    m_near = nearPlane;
    m_far = farPlane;
}

void OrthoController::Apply(NDSCamera* /*camera*/, float /*seconds*/)
{
    Camera* camera = PrepareRendererCamera(rwPARALLEL);
    if (camera == nullptr)
        return;
    // The camera divides the height by the raster's aspect; multiplying first
    // hands the renderer the box's own half-extents.
    const float aspect = RasterAspect(*camera);
    camera->SetViewWindow((m_right - m_left) * 0.5f, aspect * (m_top - m_bottom) * 0.5f);
    camera->SetClipPlanes(m_near, m_far);
}

PerspectiveController::PerspectiveController()
{
    SetFieldOfView(kDefaultHalfAngle);
}

void PerspectiveController::SetFieldOfView(float degrees)
{
    const float radians = std::fmod(degrees, 360.0f) * kDegToRad;
    m_sine = std::sin(radians);
    m_cosine = std::cos(radians);
}

void PerspectiveController::SetClipPlanes(float nearPlane, float farPlane)
{
    m_near = nearPlane;
    m_far = farPlane;
}

void PerspectiveController::Apply(NDSCamera* /*camera*/, float /*seconds*/)
{
    Camera* camera = PrepareRendererCamera(rwPERSPECTIVE);
    if (camera == nullptr)
        return;
    // The camera divides the height by the raster's aspect, so the renderer
    // gets tan(angle) as the half-height and aspect x tan(angle) as the
    // half-width.
    const float aspect = RasterAspect(*camera);
    const float halfWidth = m_cosine != 0.0f ? aspect * m_sine / m_cosine : 1.0f;
    camera->SetViewWindow(halfWidth, halfWidth);
    camera->SetClipPlanes(m_near, m_far);
}
