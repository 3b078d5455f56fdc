#pragma once

#include "graphics/WireframeShape.h"

// A cone from its apex at the position along its z axis to a ring "length"
// away, opening by "angle" (radians) from the axis.
class WireframeCone : public WireframeShape
{
public:
    // Radius 1 stands in for a right angle (and for the angles so close to
    // it that single precision cannot tell them apart); the drawn radius
    // stays within kMaxRadiusPerLength times the length.
    static constexpr float kRightAngleCosine = 1e-6f;
    static constexpr float kMaxRadiusPerLength = 1000.0f;

    WireframeCone() { SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f)); }

    void Serialize(Serializer& serializer, const char* name) override;
    void BuildLines(std::vector<Vector3>& points, std::vector<RwImVertexIndex>& indices) const override;

    void SetLength(float length) { m_length = length; }
    float GetLength() const { return m_length; }
    void SetAngle(float radians) { m_angle = radians; }
    float GetAngle() const { return m_angle; }
    float GetBaseRadius() const;

private:
    float m_length = 1.0f;
    float m_angle = 1.5707963f;
};
