/*
 * Draws an orientation as three coloured axes with circles over a blue gradient, and turns it when
 * dragged. DrawItem turns m_orientation into a matrix and flattens the turned axes onto the
 * control by leaving out their z, and DrawCircle does the same for the circles. OnMouseMove
 * multiplies small turns into that same m_orientation, notifies the dialog and writes the new
 * angles into the edit fields chosen with SetEditIds.
 */
#include "devtools/OrientationControl.h"

#include "core/MathUtil.h"
#include "core/Matrix3.h"
#include "core/Vector3.h"
#include "platform/gui/GuiDialog.h"

#include <cmath>
#include <cstdio>

using platform::gui::Colour;
using platform::gui::Painter;

namespace
{
constexpr float kRadiansToDegrees = 180.0f * 0.3183099f;
// One step of the hundred segments of an axis circle.
constexpr float kCircleStep = 0.06283185f;

// The inverse of the rotation: the conjugate over the squared length.
Quaternion QuaternionConjugateNormalized(const Quaternion& q)
{
    const float lengthSquared = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    // A zero quaternion has no inverse, so the default one is returned and nothing is divided by
    // 0. For (2, 0, 0, 0) the squared length is 4 and the result is (0.5, 0, 0, 0).
    if (lengthSquared == 0.0f)
        return Quaternion();
    return Quaternion(q.w / lengthSquared, -q.x / lengthSquared, -q.y / lengthSquared, -q.z / lengthSquared);
}

// A pixel coordinate of a place on the control. An orientation far from unit
// length stretches the axes far beyond the control: such places stand at a
// bound instead of overflowing the conversion.
constexpr int kFarPixel = 1 << 20;

int Pixel(float place)
{
    return TruncateClamped(place, -kFarPixel, kFarPixel);
}

bool IsFinite(const Matrix3& m)
{
    for (int column = 0; column < 3; ++column)
    {
        const Vector3 v = m.GetColumn(column);
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return false;
    }
    return true;
}

// A quaternion holds half the angle of its turn, so callers pass the half. The axis must have
// length 1, or the result is not a pure rotation.
Quaternion TurnAbout(const Vector3& axis, float halfAngle)
{
    const float s = std::sin(halfAngle);
    return Quaternion(std::cos(halfAngle), axis.x * s, axis.y * s, axis.z * s);
}
}

OrientationControl::OrientationControl(int id, const platform::gui::Rect& rect) : CustomControl(id, rect, {}) {}

void OrientationControl::SetEditIds(int idX, int idY, int idZ)
{
    m_editIds[0] = idX;
    m_editIds[1] = idY;
    m_editIds[2] = idZ;
}

void OrientationControl::CreateBuffers(int width, int height)
{
    m_width = width;
    m_height = height;
    m_background.assign(static_cast<size_t>(std::max(height, 0)), 0);
    // Height 80 gives 64 for row 0, 96 for row 40 and 127 for row 79; the sum stays below 2, so
    // the result fits a byte.
    for (int j = 0; j < height; ++j)
        m_background[static_cast<size_t>(j)] =
            static_cast<uint8_t>((static_cast<float>(j) / static_cast<float>(height) + 1.0f) * 64.0f);
}

// Gives 0 for rows outside the buffer, and for any row before the first draw has filled it.
int OrientationControl::BackgroundBlue(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_background.size()))
        return 0;
    return m_background[static_cast<size_t>(row)];
}

void OrientationControl::Paint(Painter& painter, int width, int height)
{
    DrawItem(painter, width, height);
}

void OrientationControl::DrawItem(Painter& painter, int width, int height)
{
    // Later calls keep this first size even when width and height differ; everything below works
    // from m_width and m_height.
    if (m_width == 0 && m_height == 0)
        CreateBuffers(width, height);

    for (int j = 0; j < m_height; ++j)
        painter.FillRect(0, j, m_width, j + 1, Colour{0, 0, m_background[static_cast<size_t>(j)], 255});

    const int centreX = m_width / 2;
    const int centreY = m_height / 2;
    const Matrix3 rotation = QuaternionToMatrix(m_orientation);
    // An orientation that is no number has no axes to show.
    if (!IsFinite(rotation))
        return;
    const Vector3 axes[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    const Colour colours[3] = {Colour{255, 0, 0, 255}, Colour{0, 255, 0, 255}, Colour{0, 0, 255, 255}};
    const char* const letters[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis)
    {
        // Unrotated on a width of 80, X ends at 40 + 80 * 0.4 = 72, while Z has no x or y and
        // stays at the centre.
        const Vector3 v = rotation.MultiplyVector(axes[axis]);
        // The end point is truncated as a whole, as the circles' points are.
        const int endX = Pixel(static_cast<float>(centreX) + static_cast<float>(m_width) * v.x * 0.4f);
        const int endY = Pixel(static_cast<float>(centreY) + static_cast<float>(m_height) * v.y * 0.4f);
        painter.Line(centreX, centreY, endX, endY, colours[axis], 2.0f);
        DrawCircle(painter, axis, colours[axis]);
        // The black letter goes first, so that the white one, two pixels up and left, lies over it
        // as over a shadow.
        painter.Text(endX - 2, endY - 6, letters[axis], Colour{0, 0, 0, 255});
        painter.Text(endX - 4, endY - 8, letters[axis], Colour{255, 255, 255, 255});
    }
}

void OrientationControl::DrawCircle(Painter& painter, int axis, Colour colour) const
{
    const float r = static_cast<float>(m_width / 4);
    const Matrix3 rotation = QuaternionToMatrix(m_orientation);
    const int centreX = m_width / 2;
    const int centreY = m_height / 2;
    // The circle lies at right angles to its axis, so that axis's own component is 0. The radius
    // comes from the width alone: 20 for a width of 80.
    const auto point = [axis, r](float angle) {
        const float s = r * std::sin(angle);
        const float c = r * std::cos(angle);
        switch (axis)
        {
        case 0: return Vector3(0.0f, s, c);
        case 1: return Vector3(s, 0.0f, c);
        default: return Vector3(s, c, 0.0f);
        }
    };
    for (int i = 1; i <= 100; ++i)
    {
        const Vector3 first = rotation.MultiplyVector(point(static_cast<float>(i - 1) * kCircleStep));
        const Vector3 second = rotation.MultiplyVector(point(static_cast<float>(i) * kCircleStep));
        painter.Line(Pixel(static_cast<float>(centreX) + first.x), Pixel(static_cast<float>(centreY) + first.y),
                     Pixel(static_cast<float>(centreX) + second.x), Pixel(static_cast<float>(centreY) + second.y),
                     colour, 1.0f);
    }
}

void OrientationControl::OnMouseMove(bool leftDown, int x, int y)
{
    if (leftDown)
    {
        const int dx = x - m_lastX;
        const int dy = y - m_lastY;
        // The turns are multiplied in on the right and so act in the orientation's own frame; the
        // inverse takes the screen's axes into it. Both axes are worked out before the first turn
        // changes m_orientation.
        const Matrix3 inverse = QuaternionToMatrix(QuaternionConjugateNormalized(m_orientation));
        const Vector3 up = inverse.MultiplyVector(Vector3(0, 1, 0));
        const Vector3 across = inverse.MultiplyVector(Vector3(1, 0, 0));
        // Ten pixels are 0.2 radians, passed as the half angle 0.1.
        m_orientation = QuaternionMultiply(m_orientation, TurnAbout(up, static_cast<float>(dx) * kRadiansPerPixel * 0.5f));
        m_orientation = QuaternionMultiply(m_orientation, TurnAbout(across, static_cast<float>(-dy) * kRadiansPerPixel * 0.5f));

        platform::gui::Dialog* dialog = Parent();
        if (dialog != nullptr)
        {
            dialog->PostNotify(kDragNotifyId, kDragNotifyCode);
            // In the order of the ids: about X, Y and Z.
            float angles[3] = {0.0f, 0.0f, 0.0f};
            // The call fills the angles about Y, X and Z, but the array runs X, Y, Z to match
            // m_editIds.
            QuaternionToMatrix(m_orientation).ToEulerAnglesYXZ(angles[1], angles[0], angles[2]);
            for (int i = 0; i < 3; ++i)
            {
                platform::gui::Control* field = m_editIds[i] != 0 ? dialog->FindControl(m_editIds[i]) : nullptr;
                if (field == nullptr)
                    continue;
                char text[64];
                std::snprintf(text, sizeof(text), "%f", angles[i] * kRadiansToDegrees);
                field->SetText(text);
            }
        }
    }
    // Moves without the button are recorded too; otherwise a drag would start with a jump from
    // where the last one ended.
    m_lastX = x;
    m_lastY = y;
}
