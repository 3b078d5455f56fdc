#pragma once

#include "core/Color.h"
#include "graphics/RenderObject.h"
#include "platform/rw/RwTypes.h"

class Spline;

// Draws a spline it is handed (not owned) as a chain of white debug lines
// and, on request, a small box at each control point, through the debug
// display.
class SplineObject : public RenderObject
{
public:
    // Segments drawn along the spline, whatever the line count says.
    static constexpr int kDrawnLines = 2000;
    // Size of a control-point box.
    static constexpr float kBoxSize = 0.2f;
    // Alpha 136, red 136, green 136, blue 255.
    static constexpr RwUInt32 kBoxColour = 0x888888FFu;
    static constexpr RwUInt32 kLineColour = 0xFFFFFFFFu;

    SplineObject() = default;
    explicit SplineObject(Spline* spline) : m_spline(spline) {}

    void Serialize(Serializer& serializer, const char* name) override;
    // Queues the lines (and the boxes, in the debug category "bla", which it
    // switches on and selects); nothing without a spline.
    void Render() override;
    void Update(float seconds) override;

    void SetSpline(Spline* spline) { m_spline = spline; }
    Spline* GetSpline() const { return m_spline; }
    void SetShowControlPoints(bool show) { m_showControlPoints = show; }
    void SetColor(const Color& colour) { m_colour = colour; }
    int GetLineCount() const { return m_lineCount; }
    void SetLineCount(int count) { m_lineCount = count; }

private:
    Spline* m_spline = nullptr;
    Color m_colour{1.0f, 1.0f, 1.0f};
    int m_lineCount = 50;
    bool m_showControlPoints = false;
};
