#include "devtools/ScrollDialog.h"
#include "platform/os/Window.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using platform::gui::Rect;

namespace
{
// The GUI's own scroll requests reach the dialog through a protected hook;
// the tests hand them in directly.
class UserScrolledDialog : public CScrollDialog
{
public:
    using CScrollDialog::CScrollDialog;
    using CScrollDialog::OnUserScroll;
};

class ScrollDialogTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_dialog = std::make_unique<UserScrolledDialog>(132, "Scroll", 300, 200);
        m_dialog->Show(true);
        m_dialog->OnInitDialog();
    }
    void TearDown() override
    {
        m_dialog.reset();
        GuiFixture::TearDown();
    }
    // Content the given pixels wider and taller than the client area.
    void Overflow(int across, int down)
    {
        m_dialog->SetContentRect(Rect{0, 0, m_dialog->ClientWidth() + across, m_dialog->ClientHeight() + down});
        m_dialog->SetupScrollBars();
    }
    std::unique_ptr<UserScrolledDialog> m_dialog;
};
}

TEST_F(ScrollDialogTest, ContentWithinTheWindowDoesNotScroll)
{
    EXPECT_EQ(m_dialog->ContentRect(), (Rect{0, 0, m_dialog->ClientWidth(), m_dialog->ClientHeight()}));
    Overflow(-50, -10);
    EXPECT_EQ(m_dialog->HorizontalMaximum(), 0);
    EXPECT_EQ(m_dialog->VerticalMaximum(), 0);
    m_dialog->OnVScroll(CScrollDialog::kLineDown, 0);
    m_dialog->OnHScroll(CScrollDialog::kPageDown, 0);
    EXPECT_EQ(m_dialog->VerticalPosition(), 0);
    EXPECT_EQ(m_dialog->HorizontalPosition(), 0);
}

TEST_F(ScrollDialogTest, RequestsMoveByTheirStepsWithinTheMaximum)
{
    Overflow(100, 100);
    EXPECT_EQ(m_dialog->VerticalMaximum(), 25);
    EXPECT_EQ(m_dialog->HorizontalMaximum(), 12);

    struct Case
    {
        bool vertical;
        int code;
        int thumb;
        int expected;
    };
    const Case cases[] = {
        {true, CScrollDialog::kLineDown, 0, 1},
        {true, CScrollDialog::kPageDown, 0, 25},  // a page is the whole overflow
        {true, CScrollDialog::kLineDown, 0, 25},  // held at the maximum
        {true, CScrollDialog::kLineUp, 0, 24},
        {true, CScrollDialog::kThumbTrack, 7, 7},
        {true, CScrollDialog::kThumbPosition, 20, 7},  // only tracking moves
        {true, CScrollDialog::kTop, 0, 0},
        {true, CScrollDialog::kBottom, 0, 25},
        {true, CScrollDialog::kPageUp, 0, 0},
        {false, CScrollDialog::kPageDown, 0, 8},  // across, a page is 8 steps
        {false, CScrollDialog::kPageDown, 0, 12},
        {false, CScrollDialog::kLineUp, 0, 11},
        {false, CScrollDialog::kThumbTrack, 40, 12},
    };
    for (const Case& c : cases)
    {
        if (c.vertical)
            m_dialog->OnVScroll(c.code, c.thumb);
        else
            m_dialog->OnHScroll(c.code, c.thumb);
        EXPECT_EQ(c.vertical ? m_dialog->VerticalPosition() : m_dialog->HorizontalPosition(), c.expected)
            << (c.vertical ? "vertical" : "horizontal") << " code " << c.code;
    }
    // The contents move by 4 pixels a step down and 8 across.
    EXPECT_EQ(m_dialog->ScrollY(), 0);
    EXPECT_EQ(m_dialog->ScrollX(), 12 * 8);
    m_dialog->OnVScroll(CScrollDialog::kLineDown, 0);
    EXPECT_EQ(m_dialog->ScrollY(), 4);
}

TEST_F(ScrollDialogTest, ASmallPageStillMovesOneStep)
{
    Overflow(0, 3);  // less than one step over
    EXPECT_EQ(m_dialog->VerticalMaximum(), 0);
    Overflow(0, 4);
    m_dialog->OnVScroll(CScrollDialog::kPageDown, 0);
    EXPECT_EQ(m_dialog->VerticalPosition(), 1);
}

TEST_F(ScrollDialogTest, ResizingScrollsBackToTheOriginFirst)
{
    Overflow(100, 100);
    m_dialog->OnVScroll(CScrollDialog::kBottom, 0);
    m_dialog->OnHScroll(CScrollDialog::kBottom, 0);
    Frames();
    // The window is made 40 pixels taller: the overflow shrinks by 10 steps.
    m_dialog->SetSize(m_dialog->Width(), m_dialog->Height() + 40);
    Frames();
    EXPECT_EQ(m_dialog->VerticalPosition(), 0);
    EXPECT_EQ(m_dialog->HorizontalPosition(), 0);
    EXPECT_EQ(m_dialog->VerticalMaximum(), 15);
}

TEST_F(ScrollDialogTest, TheWheelMovesTheContentsInWholeSteps)
{
    Overflow(0, 100);
    Frames();
    m_gui->MouseMove(static_cast<float>(m_dialog->X() + 50), static_cast<float>(m_dialog->Y() + 60));
    m_gui->MouseWheel(-1.0f);
    Frames(2);
    EXPECT_GT(m_dialog->VerticalPosition(), 0);
    EXPECT_EQ(m_dialog->ScrollY(), m_dialog->VerticalPosition() * CScrollDialog::kVerticalStep);
}

// Scrolled to the far corner, then brought back: by a reset, by the dialog
// set up afresh, or by contents that shrank below the position.
TEST_F(ScrollDialogTest, ContentsComeBackWithinReachWhenTheScrollIsUndone)
{
    struct Case
    {
        const char* name;
        std::function<void()> undo;
        int horizontal;
        int vertical;
    };
    const Case cases[] = {
        {"reset", [this] { m_dialog->ResetScroll(); }, 0, 0},
        {"set up again", [this] { m_dialog->OnInitDialog(); }, 0, 0},
        // 16 pixels across and 40 down now overflow: 2 and 10 steps.
        {"contents shrunk", [this] { Overflow(16, 40); }, 2, 10},
        {"contents within the window", [this] { Overflow(0, 0); }, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Overflow(100, 100);
        m_dialog->OnVScroll(CScrollDialog::kBottom, 0);
        m_dialog->OnHScroll(CScrollDialog::kBottom, 0);
        ASSERT_EQ(m_dialog->VerticalPosition(), 25);
        ASSERT_EQ(m_dialog->HorizontalPosition(), 12);
        c.undo();
        EXPECT_EQ(m_dialog->HorizontalPosition(), c.horizontal);
        EXPECT_EQ(m_dialog->VerticalPosition(), c.vertical);
        EXPECT_EQ(m_dialog->ScrollX(), c.horizontal * CScrollDialog::kHorizontalStep);
        EXPECT_EQ(m_dialog->ScrollY(), c.vertical * CScrollDialog::kVerticalStep);
    }
}

// The GUI's scroll bars and wheel move the contents by pixels: taken as the
// thumbs dragged to the nearest whole step.
TEST_F(ScrollDialogTest, UserScrollsLandOnTheNearestStep)
{
    Overflow(100, 100);
    struct Case
    {
        int x;
        int y;
        int horizontal;
        int vertical;
    };
    const Case cases[] = {
        {20, 10, 3, 3},  // 2.5 and 2.5 steps round up
        {19, 9, 2, 2},   // 2.375 and 2.25 round down
        {11, 8, 1, 2},   // across only: down where it was
        {11, 0, 1, 0},   // down only
        {500, 500, 12, 25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        m_dialog->OnUserScroll(c.x, c.y);
        EXPECT_EQ(m_dialog->HorizontalPosition(), c.horizontal);
        EXPECT_EQ(m_dialog->VerticalPosition(), c.vertical);
        EXPECT_EQ(m_dialog->ScrollX(), c.horizontal * CScrollDialog::kHorizontalStep);
        EXPECT_EQ(m_dialog->ScrollY(), c.vertical * CScrollDialog::kVerticalStep);
    }
}

TEST(SectionSeparator, TheTriangleTogglesTheAttachedControls)
{
    platform::gui::EditField first(1, Rect{}, "");
    platform::gui::CheckBox second(2, Rect{}, "b");
    CSectionSeparator separator(3, Rect{0, 0, 200, 16}, "Section");
    separator.AddControl(&first);
    separator.AddControl(&second);
    separator.SetValue(42);
    EXPECT_EQ(separator.GetValue(), 42u);
    EXPECT_FALSE(separator.IsCollapsed());

    separator.OnLButtonDown(16, 5);  // on the caption: nothing
    EXPECT_FALSE(separator.IsCollapsed());
    separator.OnLButtonDown(15, 5);
    EXPECT_TRUE(separator.IsCollapsed());
    EXPECT_FALSE(first.IsEnabled());
    EXPECT_FALSE(second.IsEnabled());
    separator.OnLButtonDown(0, 5);
    EXPECT_FALSE(separator.IsCollapsed());
    EXPECT_TRUE(first.IsEnabled());
    EXPECT_TRUE(second.IsEnabled());
}

// Drawn for real: the triangle points down while the group is open and right
// once it is collapsed, and an etched line, dark over light, runs on from the
// caption to the right edge.
TEST(SectionSeparator, DrawsItsStateAndAnEtchedLine)
{
    constexpr int kWidth = 200;
    constexpr int kHeight = 100;
    platform::WindowDesc desc;
    desc.title = "separator";
    desc.width = kWidth;
    desc.height = kHeight;
    auto window = platform::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    auto gui = platform::gui::Context::CreateForWindow(*window);
    ASSERT_NE(gui, nullptr);
    platform::gui::Dialog dialog("", 190, 80);
    dialog.SetPosition(0, 0);
    auto* separator = dialog.Add<CSectionSeparator>(1, Rect{5, 5, 165, 21}, "Sec");
    dialog.Show(true);

    const auto pixel = [&](int x, int y) { return WindowRgb(*window, kHeight, x, y); };
    const std::vector<int> white = {255, 255, 255};
    for (const bool collapsed : {false, true})
    {
        SCOPED_TRACE(collapsed ? "collapsed" : "open");
        if (collapsed)
            separator->Collapse();
        else
            separator->Expand();
        for (int frame = 0; frame < 2; ++frame)
        {
            window->ClearBlack();
            gui->RunFrame(1.0f / 60.0f);
        }
        const int left = separator->ScreenRect().left;
        const int top = separator->ScreenRect().top;
        const int width = separator->ScreenRect().Width();
        // Between the triangle and the caption nothing is drawn.
        const std::vector<int> background = pixel(left + 12, top + 1);
        ASSERT_FALSE(RgbNear(background, white, 60));

        // Open: the wide top of the down-pointing triangle. Collapsed: the
        // left edge of the right-pointing one, halfway down.
        EXPECT_EQ(RgbNear(pixel(left + 6, top + 4), white, 60), !collapsed);
        EXPECT_EQ(RgbNear(pixel(left + 1, top + 7), white, 60), collapsed);

        // Half the control's height down, the dark line; the light one below
        // it; nothing above.
        EXPECT_TRUE(RgbNear(pixel(left + width - 10, top + 7), {128, 128, 128}, 30));
        EXPECT_TRUE(RgbNear(pixel(left + width - 10, top + 8), white, 30));
        EXPECT_TRUE(RgbNear(pixel(left + width - 10, top + 4), background, 10));
        // It stops short of the right edge.
        EXPECT_TRUE(RgbNear(pixel(left + width - 1, top + 7), background, 10));
    }
}
