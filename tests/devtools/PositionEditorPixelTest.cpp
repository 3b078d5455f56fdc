#include "devtools/PositionEditor.h"

#include "PositionEditorTestSupport.h"
#include "core/Color.h"
#include "graphics/Camera.h"
#include "graphics/Immediate3DCache.h"
#include "graphics/RenderObject.h"
#include "graphics/RwGraphics.h"
#include "tests/levelgame/MenuGlSuite.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kGizmoView = 100;
// 0.7 and 0.5 of full brightness, as the renderer stores them.
constexpr int kDim = 178;
constexpr int kTint = 127;
constexpr int kFull = 255;
using platform::vk::Letter;

class GizmoTarget : public RenderObject
{
public:
    void Render() override {}
    void Update(float) override {}
};

struct Rgb
{
    int r;
    int g;
    int b;
};

// The gizmo drawn off screen through a square camera of 100 pixels at the
// origin looking along +z, seeing 1 unit either side at distance 1: a point
// (x, y, z) shows at pixel (50 - 50 x / z, 50 - 50 y / z).
class PositionEditorPixelTest : public MenuGlSuite
{
protected:
    void SetUp() override
    {
        MenuGlSuite::SetUp();
        Immediate3DCache::Instance()->Init();
        ASSERT_TRUE(m_view.Create(kGizmoView, kGizmoView, true, false, 0, 0));
        m_view.SetViewWindow(1.0f, 1.0f);
        m_view.SetClipPlanes(1.0f, 1000.0f);
        RwGraphics::Instance()->SetCamera(&m_view, false);
        m_input = std::make_unique<EditorInput>();
        m_editor = std::make_unique<PositionEditor>();
        m_editor->SetTarget(&m_target);
    }

    void TearDown() override
    {
        m_editor.reset();
        m_input.reset();
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_view.Destroy();
        Immediate3DCache::Instance()->Exit();
        MenuGlSuite::TearDown();
    }

    void Step(const EditorFrame& frame) { m_input->Step(frame, 0.1f); }

    // One frame of the gizmo on black; with a wall, the depth buffer is
    // first filled at the near plane, as if something stood right before
    // the camera.
    void Draw(bool wall = false)
    {
        m_view.Clear(Color(0.0f, 0.0f, 0.0f, 1.0f), 3);
        ASSERT_TRUE(m_view.BeginUpdate());
        if (wall)
        {
            SetState(rwRENDERSTATEZTESTENABLE, 1);
            SetState(rwRENDERSTATEZWRITEENABLE, 1);
            Quad2D(0, 0, kGizmoView, kGizmoView, 0xFF000000u, 0.0f, 1.0f);
        }
        m_editor->Render();
        m_view.EndUpdate();
        m_pixels = ReadBack(m_view.GetFrameRaster());
    }

    // Whether the colour shows within two pixels of (x, y): a one-pixel
    // line through a point may land on either side of it.
    ::testing::AssertionResult Shows(float x, float y, const Rgb& colour) const
    {
        std::ostringstream seen;
        for (int dy = -2; dy <= 2; ++dy)
        {
            for (int dx = -2; dx <= 2; ++dx)
            {
                const int px = static_cast<int>(x) + dx;
                const int py = static_cast<int>(y) + dy;
                if (px < 0 || py < 0 || px >= kGizmoView || py >= kGizmoView)
                    continue;
                const RwRGBA& p = m_pixels[static_cast<size_t>(py * kGizmoView + px)];
                if (std::abs(p.red - colour.r) <= 2 && std::abs(p.green - colour.g) <= 2 &&
                    std::abs(p.blue - colour.b) <= 2)
                    return ::testing::AssertionSuccess();
                if (p.red + p.green + p.blue > 0)
                    seen << " (" << int(p.red) << ", " << int(p.green) << ", " << int(p.blue) << ")";
            }
        }
        return ::testing::AssertionFailure() << "(" << colour.r << ", " << colour.g << ", " << colour.b
                                             << ") not near (" << x << ", " << y << "); seen:" << seen.str();
    }

    ::testing::AssertionResult Dark(float x, float y) const
    {
        for (int dy = -2; dy <= 2; ++dy)
        {
            for (int dx = -2; dx <= 2; ++dx)
            {
                const RwRGBA& p =
                    m_pixels[static_cast<size_t>((static_cast<int>(y) + dy) * kGizmoView + static_cast<int>(x) + dx)];
                if (p.red + p.green + p.blue > 6)
                    return ::testing::AssertionFailure() << "something drawn near (" << x << ", " << y << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    Camera m_view;
    GizmoTarget m_target;
    std::unique_ptr<EditorInput> m_input;
    std::unique_ptr<PositionEditor> m_editor;
    std::vector<RwRGBA> m_pixels;
};

// Arrows 3 long from (6, 0, 8): X runs left from pixel (12.5, 50) off the
// screen, Y down to (12.5, 68.75) and Z, pointing away, right to (22.7, 50).
constexpr float kArrowX[2] = {5.0f, 50.0f};
constexpr float kArrowY[2] = {12.5f, 59.0f};
constexpr float kArrowZ[2] = {18.0f, 50.0f};
}

TEST_F(PositionEditorPixelTest, ArrowsShowInTheirColoursAndTheOneUnderTheMouseOrHeldLightsUp)
{
    m_target.SetPosition({6, 0, 8});
    struct Case
    {
        const char* name;
        std::vector<EditorFrame> frames;
        Rgb x;
        Rgb y;
        Rgb z;
    };
    const Case cases[] = {
        {"mouse away", {{{}, 90, 90, 0, 0, 0}}, {0, 0, kDim}, {0, kDim, 0}, {kDim, 0, 0}},
        {"mouse over X", {{{}, 5, 50, 0, 0, 0}}, {0, 0, kFull}, {0, kDim, 0}, {kDim, 0, 0}},
        {"mouse over Z", {{{}, 18, 50, 0, 0, 0}}, {0, 0, kDim}, {0, kDim, 0}, {kFull, 0, 0}},
        // Y grabbed, then the mouse moved over X with the button held: the
        // grabbed handle stays lit and no other.
        {"Y held, mouse over X",
         {{{kCtrlKey}, 12, 58, 0, 0, kLeftMouse}, {{kCtrlKey}, 5, 50, 0, 0, kLeftMouse}},
         {0, 0, kDim},
         {0, kFull, 0},
         {kDim, 0, 0}},
    };
    for (const Case& c : cases)
    {
        for (const EditorFrame& frame : c.frames)
            Step(frame);
        // Each drag above moved the mouse by nothing, so the object stays.
        Draw();
        EXPECT_TRUE(Shows(kArrowX[0], kArrowX[1], c.x)) << c.name << ": X";
        EXPECT_TRUE(Shows(kArrowY[0], kArrowY[1], c.y)) << c.name << ": Y";
        EXPECT_TRUE(Shows(kArrowZ[0], kArrowZ[1], c.z)) << c.name << ": Z";
        EXPECT_TRUE(Dark(80, 20)) << c.name;
        Step({{}, 90, 90, 0, 0, 0});
    }
}

TEST_F(PositionEditorPixelTest, ObjectAxesTurnTheArrowsAndTintThem)
{
    // Turned a quarter about Z, the object's X axis is the world's Y: its
    // arrow from (6, 0, 8) runs up to pixel (12.5, 31.25) and its Y arrow
    // (along the object's -Y, the world's +X) left off the screen.
    m_target.SetPosition({6, 0, 8});
    m_target.SetRotation(QuaternionFromAxisAngle(1.5707963f, {0, 0, 1}));
    Step({{kCtrlKey, Letter('Q')}, 90, 90, 0, 0, 0});
    ASSERT_FALSE(m_editor->UsesWorldAxes());
    Draw();
    EXPECT_TRUE(Shows(12.5f, 40.0f, {kTint, kTint, kDim})) << "X";
    EXPECT_TRUE(Shows(5.0f, 50.0f, {kTint, kDim, kTint})) << "Y";
    EXPECT_TRUE(Shows(kArrowZ[0], kArrowZ[1], {kDim, kTint, kTint})) << "Z";
    EXPECT_TRUE(Dark(12.5f, kArrowY[1])) << "nothing left where world Y would point";
}

TEST_F(PositionEditorPixelTest, RingsShowAroundTheObjectAndHideBehindTheScene)
{
    // Rings of radius 2 about (0, 0, 10): Z a circle of 10 pixels about the
    // centre, Y seen edge on as a level line through it, X an upright one.
    m_target.SetPosition({0, 0, 10});
    Step({{kCtrlKey, Letter('E')}, 90, 90, 0, 0, 0});
    ASSERT_EQ(m_editor->GetMode(), PositionEditor::kRotateMode);
    Draw();
    EXPECT_TRUE(Shows(57.07f, 57.07f, {kDim, 0, 0})) << "Z";
    EXPECT_TRUE(Shows(44.0f, 50.0f, {0, kDim, 0})) << "Y";
    EXPECT_TRUE(Shows(50.0f, 44.0f, {0, 0, kDim})) << "X";
    EXPECT_TRUE(Dark(35.0f, 35.0f));

    Step({{}, 45, 50, 0, 0, 0});
    Draw();
    EXPECT_TRUE(Shows(44.0f, 50.0f, {0, kFull, 0})) << "Y under the mouse";
    EXPECT_TRUE(Shows(50.0f, 44.0f, {0, 0, kDim})) << "X";
    EXPECT_TRUE(Shows(57.07f, 57.07f, {kDim, 0, 0})) << "Z";

    // Rings are depth tested like the scene: a wall before them hides them.
    Draw(true);
    EXPECT_TRUE(Dark(57.07f, 57.07f));
    EXPECT_TRUE(Dark(44.0f, 50.0f));
}

TEST_F(PositionEditorPixelTest, ArrowsShowThroughTheScene)
{
    m_target.SetPosition({6, 0, 8});
    Step({{}, 90, 90, 0, 0, 0});
    Draw(true);
    EXPECT_TRUE(Shows(kArrowX[0], kArrowX[1], {0, 0, kDim}));
    EXPECT_TRUE(Shows(kArrowY[0], kArrowY[1], {0, kDim, 0}));
    EXPECT_TRUE(Shows(kArrowZ[0], kArrowZ[1], {kDim, 0, 0}));
}
