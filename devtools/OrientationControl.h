#pragma once

#include "core/Quaternion.h"
#include "platform/gui/GuiControls.h"

#include <cstdint>
#include <vector>

// A preview of an orientation: the three axes, each with its circle, on a
// blue background; dragging it with the left button turns the orientation
// about the screen's vertical and horizontal axes and tells the dialog.
class OrientationControl : public platform::gui::CustomControl
{
public:
    // What the dialog receives while the control is dragged.
    static constexpr int kDragNotifyId = 1092;
    static constexpr int kDragNotifyCode = 456;
    // Radians the orientation turns per pixel dragged.
    static constexpr float kRadiansPerPixel = 0.02f;

    OrientationControl(int id, const platform::gui::Rect& rect);

    void SetOrientation(const Quaternion& orientation) { m_orientation = orientation; }
    const Quaternion& GetOrientation() const { return m_orientation; }
    // The dialog's edit fields that receive the angles (degrees about Y, X
    // and Z) while the control is dragged; 0 leaves one out.
    void SetEditIds(int idX, int idY, int idZ);

    // Mouse movement relative to the control's corner.
    void OnMouseMove(bool leftDown, int x, int y) override;
    // Draws the control, sizing its background on the first call.
    void DrawItem(platform::gui::Painter& painter, int width, int height);

    int BufferWidth() const { return m_width; }
    int BufferHeight() const { return m_height; }
    // The background's blue for a row, 64 at the top towards 128 at the bottom.
    int BackgroundBlue(int row) const;

protected:
    void Paint(platform::gui::Painter& painter, int width, int height) override;

private:
    void CreateBuffers(int width, int height);
    void DrawCircle(platform::gui::Painter& painter, int axis, platform::gui::Colour colour) const;

    Quaternion m_orientation;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_background;  // the blue of each row
    int m_lastX = 0;
    int m_lastY = 0;
    int m_editIds[3] = {0, 0, 0};
};
