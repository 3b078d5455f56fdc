#pragma once

#include "graphics/WireframeShape.h"

// A sphere of meridians and parallels about the position, its poles on the
// x axis.
class WireframeSphere : public WireframeShape
{
public:
    // Fewer latitudes than this give no parallels to draw between the poles.
    static constexpr int kMinLatitudes = 2;

    void Serialize(Serializer& serializer, const char* name) override;
    void BuildLines(std::vector<Vector3>& points, std::vector<RwImVertexIndex>& indices) const override;

    void SetRadius(float radius) { m_radius = radius; }
    float GetRadius() const { return m_radius; }
    void SetLatitudeCount(int count) { m_latitudeCount = count; }
    int GetLatitudeCount() const { return m_latitudeCount; }

private:
    float m_radius = 1.0f;
    int m_latitudeCount = 20;
};
