/*
 * Gives WireframeShape a radius and a length to draw from; the setters store values unchecked, and
 * BuildLines reads them on each Render, so changes need no rebuild.
 */
#pragma once

#include "graphics/WireframeShape.h"

// A cylinder along its z axis, centred on the position.
class WireframeCylinder : public WireframeShape
{
public:
    void Serialize(Serializer& serializer, const char* name) override;
    void BuildLines(std::vector<Vector3>& points, std::vector<RwImVertexIndex>& indices) const override;

    void SetRadius(float radius) { m_radius = radius; }
    float GetRadius() const { return m_radius; }
    void SetLength(float length) { m_length = length; }
    float GetLength() const { return m_length; }

private:
    float m_radius = 1.0f;
    float m_length = 1.0f;
};
