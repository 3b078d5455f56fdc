/*
 * Evaluates the spline at evenly spaced parameters and queues the lines between neighbouring
 * points, then a box for each control point if asked. The steps are even in the parameter, not in
 * length, so the lines can differ in length.
 */
#include "graphics/SplineObject.h"

#include "core/Serializer.h"
#include "graphics/DebugDisplay.h"
#include "graphics/Spline.h"

namespace
{
// The debug category of the control-point boxes.
constexpr const char* kControlPointCategory = "bla";
}

void SplineObject::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Spline Object", name);
    serializer.Color("Color", &m_colour);
    serializer.Int("Line count", &m_lineCount);
    serializer.EndSection();
}

void SplineObject::Update(float /*seconds*/)
{
}

void SplineObject::Render()
{
    // Overwrites a count that was set or loaded, even when there is no spline to draw.
    m_lineCount = kDrawnLines;
    if (m_spline == nullptr || m_spline->GetRpSpline() == nullptr)
        return;
    DebugDisplay* display = DebugDisplay::Instance();
    // Each line starts exactly where the one before ended.
    Vector3 from = m_spline->GetPosition(0.0f);
    for (int k = 1; k <= kDrawnLines; ++k)
    {
        // The last k gives exactly 1, which the spline does not wrap, so the chain finishes on the
        // end of the path.
        const Vector3 to = m_spline->GetPosition(static_cast<float>(k) / static_cast<float>(kDrawnLines));
        display->AddLine(from, to, kLineColour);
        from = to;
    }
    if (!m_showControlPoints)
        return;
    // Done after the lines are queued, so the switch concerns only the boxes.
    display->SetCategoryEnabled(kControlPointCategory, true);
    if (!display->SetCategory(kControlPointCategory))
        return;
    for (int i = 0; i < m_spline->GetNumControlPoints(); ++i)
        display->AddBox(m_spline->GetControlPoint(i), Vector3(kBoxSize, kBoxSize, kBoxSize), kBoxColour, Quaternion());
}
