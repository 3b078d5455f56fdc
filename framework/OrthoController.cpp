#include "framework/OrthoController.h"

#include "graphics/Camera.h"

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
