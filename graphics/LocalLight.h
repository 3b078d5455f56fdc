#pragma once

#include "graphics/Light.h"

// A light that sits somewhere and reaches a radius: the base of point and
// spot lights. Its frame is placed from both the rotation and the position.
class LocalLight : public Light
{
public:
    void SetPosition(const Vector3& position) override;
    void SetRotation(const Quaternion& rotation) override;
    void SetRadius(float radius);
    float GetRadius() const { return m_radius; }

protected:
    // Position and rotation back to the start, radius 0, then the renderer
    // light of the type.
    bool InitLocal(int type);
    // The rotation replaces the frame's matrix, then the position moves it.
    void PlaceFrame();

    float m_radius = 0.0f;
};
