#include "devtools/OrientationControl.h"

#include "core/MathUtil.h"
#include "core/Matrix3.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiDialog.h"
#include "platform/os/Window.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace platform::gui;

namespace
{
// Keeps what was drawn.
class RecordingPainter : public Painter
{
public:
    struct Stroke
    {
        int x0, y0, x1, y1;
        Colour colour;
        float width;
    };
    struct Caption
    {
        int x, y;
        std::string text;
        Colour colour;
    };
    std::vector<Stroke> lines;
    std::vector<Caption> texts;
    std::vector<Colour> rows;

    void FillRect(int, int, int, int, Colour colour) override { rows.push_back(colour); }
    void Line(int x0, int y0, int x1, int y1, Colour colour, float width) override
    {
        lines.push_back({x0, y0, x1, y1, colour, width});
    }
    void FillTriangle(int, int, int, int, int, int, Colour) override {}
    void Text(int x, int y, const std::string& text, Colour colour) override { texts.push_back({x, y, text, colour}); }
    int TextWidth(const std::string& text) override { return static_cast<int>(text.size()) * 7; }

    // The thick lines: one axis each, X, Y and Z.
    std::vector<Stroke> Axes() const
    {
        std::vector<Stroke> axes;
        for (const Stroke& s : lines)
            if (s.width == 2.0f)
                axes.push_back(s);
        return axes;
    }
};

class FieldsDialog : public Dialog
{
public:
    FieldsDialog() : Dialog("fields", 200, 200) {}
    int notifications = 0;
    int lastNotify = 0;

protected:
    void OnNotify(int id, int) override
    {
        ++notifications;
        lastNotify = id;
    }
};
}

TEST(OrientationControl, IdentityShowsXRightYDownAndZAtTheCentre)
{
    OrientationControl control(1, Rect{0, 0, 80, 80});
    RecordingPainter painter;
    control.DrawItem(painter, 80, 80);
    ASSERT_EQ(painter.rows.size(), 80u);
    EXPECT_EQ(painter.rows.front(), (Colour{0, 0, 64, 255}));
    EXPECT_EQ(painter.rows[40].b, 96);
    EXPECT_EQ(painter.rows.back().b, 127);

    const auto axes = painter.Axes();
    ASSERT_EQ(axes.size(), 3u);
    EXPECT_EQ((std::vector<int>{axes[0].x0, axes[0].y0, axes[0].x1, axes[0].y1}), (std::vector<int>{40, 40, 72, 40}));
    EXPECT_EQ(axes[0].colour, (Colour{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>{axes[1].x1, axes[1].y1}), (std::vector<int>{40, 72}));
    EXPECT_EQ((std::vector<int>{axes[2].x1, axes[2].y1}), (std::vector<int>{40, 40}));
    // Each axis has its circle of a hundred segments.
    EXPECT_EQ(painter.lines.size(), 3u + 300u);
    // Letters in black, then white two pixels up and left; Z's at the centre.
    ASSERT_EQ(painter.texts.size(), 6u);
    EXPECT_EQ(painter.texts[4].text, "Z");
    EXPECT_EQ((std::vector<int>{painter.texts[4].x, painter.texts[4].y}), (std::vector<int>{38, 34}));
    EXPECT_EQ(painter.texts[5].colour, (Colour{255, 255, 255, 255}));
    EXPECT_EQ((std::vector<int>{painter.texts[5].x, painter.texts[5].y}), (std::vector<int>{36, 32}));

    // Turned by -0.5 rad about Z, X points right and up: its end is the
    // centre plus 80 x (0.8776, -0.4794) x 0.4, truncated as a whole, as the
    // circles' points are: (68.08, 24.66) gives (68, 24), not (68, 25).
    OrientationControl turned(1, Rect{0, 0, 80, 80});
    turned.SetOrientation(QuaternionFromAxisAngle(-0.5f, Vector3(0, 0, 1)));
    RecordingPainter tilted;
    turned.DrawItem(tilted, 80, 80);
    const auto tiltedAxes = tilted.Axes();
    ASSERT_EQ(tiltedAxes.size(), 3u);
    EXPECT_EQ((std::vector<int>{tiltedAxes[0].x1, tiltedAxes[0].y1}), (std::vector<int>{68, 24}));
    EXPECT_EQ((std::vector<int>{tilted.texts[0].x, tilted.texts[0].y}), (std::vector<int>{66, 18}));

    // Turned by 0.5 rad about Y, Z comes out towards the right, X goes
    // into the screen (its end nearer the centre) and Y stays: the ends are
    // the centre plus 32 x (0.8776, 0), 32 x (0.4794, 0) and (0, 32).
    OrientationControl aboutY(1, Rect{0, 0, 80, 80});
    aboutY.SetOrientation(QuaternionFromAxisAngle(0.5f, Vector3(0, 1, 0)));
    RecordingPainter sideways;
    aboutY.DrawItem(sideways, 80, 80);
    const auto sidewaysAxes = sideways.Axes();
    ASSERT_EQ(sidewaysAxes.size(), 3u);
    EXPECT_EQ((std::vector<int>{sidewaysAxes[0].x1, sidewaysAxes[0].y1}), (std::vector<int>{68, 40})) << "X";
    EXPECT_EQ((std::vector<int>{sidewaysAxes[1].x1, sidewaysAxes[1].y1}), (std::vector<int>{40, 72})) << "Y";
    EXPECT_EQ((std::vector<int>{sidewaysAxes[2].x1, sidewaysAxes[2].y1}), (std::vector<int>{55, 40})) << "Z";

    // The background keeps the size of the first paint.
    RecordingPainter again;
    control.DrawItem(again, 40, 40);
    EXPECT_EQ(control.BufferWidth(), 80);
    EXPECT_EQ(again.rows.size(), 80u);
    EXPECT_EQ(control.BackgroundBlue(40), 96);
    EXPECT_EQ(control.BackgroundBlue(-1), 0) << "no row above the control";
    EXPECT_EQ(control.BackgroundBlue(80), 0) << "no row below it";
}

// An orientation that is no number (an angle field applied as "nan", a
// settings text holding one) shows the background only; one far from unit
// length stretches its axes beyond the control, drawn but not overflowing the
// pixel coordinates.
TEST(OrientationControl, AnOrientationThatIsNoRotationIsDrawnWithoutOverflow)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    OrientationControl control(1, Rect{0, 0, 80, 80});
    control.SetOrientation(Quaternion(nan, 0.0f, 0.0f, 0.0f));
    RecordingPainter painter;
    control.DrawItem(painter, 80, 80);
    EXPECT_EQ(painter.rows.size(), 80u);
    EXPECT_TRUE(painter.lines.empty());
    EXPECT_TRUE(painter.texts.empty());

    control.SetOrientation(Quaternion(1.0f, 1e5f, 0.0f, 0.0f));
    RecordingPainter stretched;
    control.DrawItem(stretched, 80, 80);
    EXPECT_EQ(stretched.Axes().size(), 3u);
    EXPECT_EQ(stretched.lines.size(), 3u + 300u);
}

// Each axis has a circle across it, of a quarter of the control's width as
// radius about the centre, turned with the orientation: a circle seen edge on
// is a line through the centre. The segments join end to end and close.
TEST(OrientationControl, EachAxisCircleLiesAcrossItsAxis)
{
    struct Extent
    {
        int minX, maxX, minY, maxY;
    };
    // 80 x 60: the centre is (40, 30), the radius 20.
    const Extent upright{40, 40, 10, 50};
    const Extent level{20, 60, 30, 30};
    const Extent facing{20, 60, 10, 50};
    const struct
    {
        const char* name;
        Quaternion orientation;
        Extent circles[3];  // X, Y, Z
    } cases[] = {
        {"identity", Quaternion(), {upright, level, facing}},
        {"quarter turn about Y", QuaternionFromAxisAngle(kHalfPi, Vector3(0, 1, 0)), {facing, level, upright}},
        {"quarter turn about X", QuaternionFromAxisAngle(kHalfPi, Vector3(1, 0, 0)), {upright, facing, level}},
    };
    const Colour colours[3] = {Colour{255, 0, 0, 255}, Colour{0, 255, 0, 255}, Colour{0, 0, 255, 255}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        OrientationControl control(1, Rect{0, 0, 80, 60});
        control.SetOrientation(c.orientation);
        RecordingPainter painter;
        control.DrawItem(painter, 80, 60);
        for (int axis = 0; axis < 3; ++axis)
        {
            SCOPED_TRACE(axis);
            std::vector<RecordingPainter::Stroke> circle;
            for (const auto& s : painter.lines)
                if (s.width == 1.0f && s.colour == colours[axis])
                    circle.push_back(s);
            ASSERT_EQ(circle.size(), 100u);
            Extent seen{circle[0].x0, circle[0].x0, circle[0].y0, circle[0].y0};
            for (size_t i = 0; i < circle.size(); ++i)
            {
                const auto& s = circle[i];
                const auto& next = circle[(i + 1) % circle.size()];
                EXPECT_LE(std::abs(s.x1 - next.x0), i + 1 < circle.size() ? 0 : 1) << i;
                EXPECT_LE(std::abs(s.y1 - next.y0), i + 1 < circle.size() ? 0 : 1) << i;
                seen = {std::min({seen.minX, s.x0, s.x1}), std::max({seen.maxX, s.x0, s.x1}),
                        std::min({seen.minY, s.y0, s.y1}), std::max({seen.maxY, s.y0, s.y1})};
            }
            // Points are truncated: a line seen edge on has its points on
            // both sides of the centre's pixel edge, or on it, so the
            // furthest reaches the centre and none goes more than a pixel
            // before it; a full sweep ends within a pixel of its bounds.
            const Extent& want = c.circles[axis];
            const auto expectSpan = [](int seenMin, int seenMax, int wantMin, int wantMax) {
                if (wantMin == wantMax)
                {
                    EXPECT_EQ(seenMax, wantMax);
                    EXPECT_GE(seenMin, wantMin - 1);
                    return;
                }
                EXPECT_NEAR(seenMin, wantMin, 1);
                EXPECT_NEAR(seenMax, wantMax, 1);
            };
            {
                SCOPED_TRACE("x");
                expectSpan(seen.minX, seen.maxX, want.minX, want.maxX);
            }
            {
                SCOPED_TRACE("y");
                expectSpan(seen.minY, seen.maxY, want.minY, want.maxY);
            }
        }
    }
}

TEST(OrientationControl, DraggingTurnsAboutTheScreenAxes)
{
    struct Case
    {
        int dx, dy;
        Vector3 axis;
        float angle;
    };
    const Case cases[] = {
        {10, 0, Vector3(0, 1, 0), 0.2f},
        {0, 10, Vector3(1, 0, 0), -0.2f},
    };
    for (const Case& c : cases)
    {
        OrientationControl control(1, Rect{0, 0, 80, 80});
        control.OnMouseMove(false, 40, 40);  // without the button: only remembered
        EXPECT_EQ(control.GetOrientation(), Quaternion());
        control.OnMouseMove(true, 40 + c.dx, 40 + c.dy);
        const Quaternion expected = QuaternionFromAxisAngle(c.angle, c.axis);
        const Quaternion& got = control.GetOrientation();
        EXPECT_NEAR(got.w, expected.w, 1e-5f) << c.dx << "," << c.dy;
        EXPECT_NEAR(got.x, expected.x, 1e-5f);
        EXPECT_NEAR(got.y, expected.y, 1e-5f);
        EXPECT_NEAR(got.z, expected.z, 1e-5f);
    }

    // After a turn about Y, a drag down still turns about the screen's
    // horizontal: the axis is taken back through the orientation.
    OrientationControl control(1, Rect{0, 0, 80, 80});
    control.SetOrientation(QuaternionFromAxisAngle(1.5707963f, Vector3(0, 1, 0)));
    control.OnMouseMove(true, 0, 0);
    control.OnMouseMove(true, 0, 10);
    const Vector3 turnedZ = QuaternionRotateVector(control.GetOrientation(), Vector3(0, 0, 1));
    // The quarter turn about Y took Z to +x, on the screen's horizontal, which
    // a turn about that axis leaves in place.
    EXPECT_NEAR(turnedZ.x, 1.0f, 1e-4f);
}

TEST(OrientationControl, DraggingTurnsAboutTheScreenAxesFromAnyOrientation)
{
    // Whatever the orientation already is, a drag turns it further about
    // the screen's vertical or horizontal as seen, not about its own axes.
    const Quaternion starts[] = {
        QuaternionFromAxisAngle(0.7f, Vector3(1, 0, 0)),
        QuaternionFromAxisAngle(-1.1f, Vector3(0, 0, 1)),
        QuaternionMultiply(QuaternionFromAxisAngle(0.9f, Vector3(0, 1, 0)),
                           QuaternionFromAxisAngle(0.5f, Vector3(1, 0, 0))),
    };
    struct Drag
    {
        int dx, dy;
        Vector3 axis;
        float angle;
    };
    const Drag drags[] = {{10, 0, Vector3(0, 1, 0), 0.2f}, {0, 10, Vector3(1, 0, 0), -0.2f}};
    for (const Quaternion& start : starts)
    {
        for (const Drag& d : drags)
        {
            OrientationControl control(1, Rect{0, 0, 80, 80});
            control.SetOrientation(start);
            control.OnMouseMove(false, 40, 40);
            control.OnMouseMove(true, 40 + d.dx, 40 + d.dy);
            const Quaternion expected = QuaternionMultiply(QuaternionFromAxisAngle(d.angle, d.axis), start);
            const Quaternion& got = control.GetOrientation();
            const std::string what = "start " + std::to_string(&start - starts) + ", drag " + std::to_string(d.dx) +
                                     "," + std::to_string(d.dy);
            EXPECT_NEAR(got.w, expected.w, 1e-5f) << what;
            EXPECT_NEAR(got.x, expected.x, 1e-5f) << what;
            EXPECT_NEAR(got.y, expected.y, 1e-5f) << what;
            EXPECT_NEAR(got.z, expected.z, 1e-5f) << what;
        }
    }
}

TEST(OrientationControl, ADragTellsTheDialogAndFillsTheChosenFields)
{
    FieldsDialog dialog;
    auto* fieldX = dialog.Add<EditField>(11, Rect{}, "x");
    auto* fieldY = dialog.Add<EditField>(12, Rect{}, "y");
    auto* fieldZ = dialog.Add<EditField>(13, Rect{}, "z");
    auto* control = dialog.Add<OrientationControl>(14, Rect{0, 0, 80, 80});

    control->OnMouseMove(true, 10, 0);
    EXPECT_EQ(dialog.notifications, 1);
    EXPECT_EQ(dialog.lastNotify, OrientationControl::kDragNotifyId);
    // No ids: no field changes.
    EXPECT_EQ(fieldX->Text(), "x");

    control->SetEditIds(11, 0, 13);
    control->OnMouseMove(true, 20, 0);
    // Written with "%f": a turn about Y only leaves X and Z at (signed) zero.
    EXPECT_EQ(fieldX->Text().find("0.000000") != std::string::npos, true) << fieldX->Text();
    EXPECT_EQ(fieldY->Text(), "y");
    EXPECT_EQ(fieldZ->Text().find("0.000000") != std::string::npos, true) << fieldZ->Text();
    control->SetEditIds(0, 12, 0);
    control->OnMouseMove(true, 30, 0);
    // Three drags of 10 pixels: 0.6 radians about Y.
    EXPECT_NEAR(std::atof(fieldY->Text().c_str()), 0.6 * 57.29578, 1e-3);
}

// Each field shows the angle about its own axis, in degrees, whatever the
// ids (1 and up) of the fields.
TEST(OrientationControl, FieldsShowTheAngleAboutEachAxis)
{
    struct Case
    {
        Vector3 axis;
        int field;
    };
    const Case cases[] = {{Vector3(1, 0, 0), 0}, {Vector3(0, 1, 0), 1}, {Vector3(0, 0, 1), 2}};
    for (const Case& c : cases)
    {
        FieldsDialog dialog;
        EditField* fields[3] = {dialog.Add<EditField>(1, Rect{}, "x"), dialog.Add<EditField>(2, Rect{}, "y"),
                                dialog.Add<EditField>(3, Rect{}, "z")};
        auto* control = dialog.Add<OrientationControl>(4, Rect{0, 0, 80, 80});
        control->SetEditIds(1, 2, 3);
        control->SetOrientation(QuaternionFromAxisAngle(0.3f, c.axis));
        // Pressed without moving: no turn, but the fields are filled.
        control->OnMouseMove(true, 0, 0);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(std::atof(fields[i]->Text().c_str()), i == c.field ? 0.3 * 57.29578 : 0.0, 1e-3)
                << "field " << i << " for a turn about axis " << c.field;
        }
    }
}

TEST(OrientationControl, DrawnOnScreenWithItsGradientAndAxes)
{
    constexpr int kWidth = 128;
    constexpr int kHeight = 128;
    platform::WindowDesc desc;
    desc.title = "orientation";
    desc.width = kWidth;
    desc.height = kHeight;
    auto window = platform::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    auto gui = Context::CreateForWindow(*window);
    ASSERT_NE(gui, nullptr);
    Dialog dialog("", 120, 120);
    dialog.SetPosition(0, 0);
    auto* control = dialog.Add<OrientationControl>(1, Rect{10, 10, 90, 90});
    dialog.Show(true);
    for (int frame = 0; frame < 2; ++frame)
    {
        window->ClearBlack();
        gui->RunFrame(1.0f / 60.0f);
    }
    const int top = control->ScreenRect().top;
    const int left = control->ScreenRect().left;
    // Placed where it was put, at the corner too.
    EXPECT_EQ(top, Dialog::TitleBarHeight() + 10);
    EXPECT_EQ(left, 10);
    const auto pixel = [&](int x, int y) { return WindowRgb(*window, kHeight, x, y); };
    // The gradient, away from the axes and circles: 64 blue at the top
    // towards 128 at the bottom.
    EXPECT_TRUE(RgbNear(pixel(left + 3, top + 1), {0, 0, 64}, 3));
    EXPECT_TRUE(RgbNear(pixel(left + 3, top + 78), {0, 0, 126}, 3));
    // The X axis in red, from the centre to the right.
    EXPECT_TRUE(RgbNear(pixel(left + 60, top + 40), {255, 0, 0}, 40));
}
