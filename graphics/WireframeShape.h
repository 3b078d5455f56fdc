#pragma once

#include "core/Color.h"
#include "graphics/RenderObject.h"
#include "platform/rw/RwBackend.h"

#include <vector>

// A shape drawn as lines for editing and debugging: its points are worked
// out in its own space, then placed by the position and orientation and
// drawn in one colour as an indexed line list.
class WireframeShape : public RenderObject
{
public:
    // Vertices of one line list at the most: indices are 16 bits.
    static constexpr int kMaxVertices = 65535;
    static constexpr int kMinLongitudes = 3;

    void Render() override;
    void Update(float seconds) override;

    void SetColor(const Color& colour) { m_colour = colour; }
    const Color& GetColor() const { return m_colour; }
    void SetLongitudeCount(int count) { m_longitudeCount = count; }
    int GetLongitudeCount() const { return m_longitudeCount; }

    // The shape's lines in its own space.
    virtual void BuildLines(std::vector<Vector3>& points, std::vector<RwImVertexIndex>& indices) const = 0;

protected:
    // Rings of n points at the two ends of a shape of 2n vertices (even and
    // odd): per i the side line and one line on each ring.
    static void AddSideAndRingLines(int n, std::vector<RwImVertexIndex>& indices);
    // The longitude count drawn: at least three, and no more than the
    // vertices fit when each longitude has perLongitude of them.
    int DrawnLongitudes(int perLongitude) const;

    int m_longitudeCount = 40;
    // White; the cone's white carries its alpha, the others' does not, so
    // only the cone's page offers the alpha before a colour is set.
    Color m_colour{1.0f, 1.0f, 1.0f};
};
