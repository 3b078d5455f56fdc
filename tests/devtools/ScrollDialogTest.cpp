#include "devtools/ScrollDialog.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

using platform::gui::Rect;

namespace
{
class ScrollDialogTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_dialog = std::make_unique<CScrollDialog>(132, "Scroll", 300, 200);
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
    std::unique_ptr<CScrollDialog> m_dialog;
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
