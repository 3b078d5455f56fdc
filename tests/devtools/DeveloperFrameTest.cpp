#include "devtools/DeveloperFrame.h"

#include "core/Debug.h"
#include "platform/os/EventPump.h"
#include "platform/os/Window.h"
#include "tests/core/LogCapture.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class DeveloperFrameTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        frame = std::make_unique<DeveloperFrame>(platform::gui::Context::CreateHeadless(800, 600), nullptr);
    }
    void TearDown() override
    {
        frame.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<DeveloperFrame> frame;
};

TEST_F(DeveloperFrameTest, TheFrameTickAsksTheControlPanel)
{
    EXPECT_EQ(DeveloperFrame::Current(), frame.get());
    EXPECT_FLOAT_EQ(frame->GetSpeed(), 1.0f);
    EXPECT_FALSE(frame->IsPaused());

    CControlPanel& panel = frame->GetControlPanel();
    EXPECT_FALSE(panel.IsVisible());
    ASSERT_TRUE(frame->GetMenuBar().Choose("Debug", "Control Panel"));
    EXPECT_TRUE(panel.IsVisible());

    panel.PostCommand(CControlPanel::kPauseButton, platform::gui::kClicked);
    panel.Find<platform::gui::EditField>(CControlPanel::kSpeedEdit)->SetText("0.25");
    EXPECT_TRUE(frame->IsPaused());
    EXPECT_FLOAT_EQ(frame->GetSpeed(), 0.25f);
    panel.PostCommand(CControlPanel::kStepButton, platform::gui::kClicked);
    EXPECT_FALSE(frame->IsPaused());
    EXPECT_TRUE(frame->IsPaused());
}

TEST_F(DeveloperFrameTest, MenusOpenTheWindowsAndShowOnlyAtTheTopEdge)
{
    LogCapture log;
    frame->GetContext().MouseMove(400.0f, 300.0f);
    frame->DrawWindows();
    EXPECT_FALSE(frame->GetMenuBar().IsShown());
    frame->GetContext().MouseMove(400.0f, 2.0f);
    frame->DrawWindows();
    EXPECT_TRUE(frame->GetMenuBar().IsShown());

    // Without the log's windows (a headless run) the commands do nothing.
    EXPECT_TRUE(frame->GetMenuBar().Choose("Debug", "Messages"));
    EXPECT_TRUE(frame->GetMenuBar().Choose("Debug", "Watches"));
    EXPECT_FALSE(frame->GetMenuBar().Choose("Debug", "Nothing"));

    EXPECT_TRUE(frame->GetMenuBar().Choose("Memory", "Alloc Breakpoint"));
    EXPECT_TRUE(frame->GetAllocBreakpointDialog().IsVisible());
    frame->GetAllocBreakpointDialog().Find<platform::gui::EditField>(AllocBreakpointDialog::kIdEdit)->SetText("12");
    frame->GetAllocBreakpointDialog().PostCommand(AllocBreakpointDialog::kOkButton, platform::gui::kClicked);
    EXPECT_TRUE(log.Contains("Setting Alloc Breakpoint on id 12 (14)\n"));
}

TEST_F(DeveloperFrameTest, GameKeepsInputTheWindowsDoNotWant)
{
    platform::Event move;
    move.type = platform::EventType::MouseMove;
    CControlPanel& panel = frame->GetControlPanel();
    panel.SetPosition(100, 100);
    panel.Show(true);
    frame->GetContext().MouseMove(500.0f, 500.0f);
    frame->DrawWindows();
    frame->DrawWindows();
    EXPECT_FALSE(frame->TakesEvent(move));
    frame->GetContext().MouseMove(150.0f, 150.0f);
    frame->DrawWindows();
    frame->DrawWindows();
    EXPECT_TRUE(frame->TakesEvent(move));
    platform::Event resize;
    resize.type = platform::EventType::Resized;
    EXPECT_FALSE(frame->TakesEvent(resize));
}

// Drawn for real: Mesa draws the frame's windows into an offscreen window.
TEST_F(DeveloperFrameTest, ControlPanelIsDrawnOverThePicture)
{
    frame.reset();
    platform::WindowDesc desc;
    desc.width = 320;
    desc.height = 240;
    std::unique_ptr<platform::Window> window = platform::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    std::unique_ptr<platform::gui::Context> gui = platform::gui::Context::CreateForWindow(*window);
    ASSERT_NE(gui, nullptr);
    {
        DeveloperFrame drawn(std::move(gui), window.get());
        CControlPanel& panel = drawn.GetControlPanel();
        panel.SetPosition(20, 20);
        panel.Show(true);
        // The first frame places the window, the second draws it there.
        for (int i = 0; i < 2; ++i)
        {
            window->ClearBlack();
            drawn.DrawWindows();
        }
        const auto pixelAt = [&](int x, int y) {
            unsigned char rgba[4] = {};
            EXPECT_TRUE(window->ReadPixels(x, desc.height - 1 - y, 1, 1, rgba));
            return (rgba[0] << 16) | (rgba[1] << 8) | rgba[2];
        };
        // The title bar and the Pause button are drawn; nothing well outside.
        const int bar = platform::gui::Dialog::TitleBarHeight();
        const platform::gui::Rect pause = panel.FindControl(CControlPanel::kPauseButton)->GetRect();
        EXPECT_NE(pixelAt(30, 20 + bar / 2), 0);
        EXPECT_NE(pixelAt(20 + (pause.left + pause.right) / 2, 20 + bar + (pause.top + pause.bottom) / 2), 0);
        EXPECT_EQ(pixelAt(300, 220), 0);

        // Closed, it leaves the picture alone.
        panel.Show(false);
        window->ClearBlack();
        drawn.DrawWindows();
        EXPECT_EQ(pixelAt(30, 20 + bar / 2), 0);
    }
}
}
