#include "devtools/AllocBreakpointDialog.h"
#include "devtools/ControlPanel.h"
#include "devtools/DeveloperFrame.h"

#include "tests/core/LogCapture.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <string>

using platform::gui::CheckBox;
using platform::gui::EditField;
using platform::gui::PushButton;

namespace
{
class ControlPanelTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_panel = std::make_unique<CControlPanel>();
        m_panel->Show(true);
        Frames();
    }
    void TearDown() override
    {
        m_panel.reset();
        GuiFixture::TearDown();
    }

    PushButton& Button(int id) { return *m_panel->Find<PushButton>(id); }
    void Click(int id) { ClickControl(*m_panel->FindControl(id)); }

    std::unique_ptr<CControlPanel> m_panel;
};

TEST_F(ControlPanelTest, StartsRunningAtSpeedOneWithPhysicsOn)
{
    EXPECT_EQ(m_panel->Title(), "Control Panel");
    EXPECT_EQ(Button(CControlPanel::kPauseButton).Text(), "Pause");
    EXPECT_FALSE(Button(CControlPanel::kStepButton).IsEnabled());
    EXPECT_EQ(m_panel->Find<EditField>(CControlPanel::kSpeedEdit)->Text(), "1.0");
    EXPECT_TRUE(m_panel->IsPhysicsSimulationOn());
    EXPECT_FALSE(m_panel->IsPaused());
    EXPECT_FLOAT_EQ(m_panel->GetSpeed(), 1.0f);

    Click(CControlPanel::kPhysicsCheck);
    EXPECT_FALSE(m_panel->IsPhysicsSimulationOn());
}

TEST_F(ControlPanelTest, PauseStepAndPlay)
{
    // Step while running: the button is disabled and nothing is queued.
    Click(CControlPanel::kStepButton);
    EXPECT_FALSE(m_panel->IsPaused());

    Click(CControlPanel::kPauseButton);
    EXPECT_EQ(Button(CControlPanel::kPauseButton).Text(), "Play");
    EXPECT_TRUE(Button(CControlPanel::kStepButton).IsEnabled());
    EXPECT_TRUE(m_panel->IsPaused());
    EXPECT_TRUE(m_panel->IsPaused());

    // One step lets exactly one frame through.
    Click(CControlPanel::kStepButton);
    EXPECT_FALSE(m_panel->IsPaused());
    EXPECT_TRUE(m_panel->IsPaused());

    Click(CControlPanel::kPauseButton);
    EXPECT_EQ(Button(CControlPanel::kPauseButton).Text(), "Pause");
    EXPECT_FALSE(Button(CControlPanel::kStepButton).IsEnabled());
    EXPECT_FALSE(m_panel->IsPaused());
}

// Only Step lets a paused game run a frame: the panel's other controls leave
// it paused, and a step not taken before Play is gone when paused again.
TEST_F(ControlPanelTest, NothingButStepRunsAPausedFrame)
{
    Click(CControlPanel::kPauseButton);
    ASSERT_TRUE(m_panel->IsPaused());

    Click(CControlPanel::kPhysicsCheck);
    EXPECT_FALSE(m_panel->IsPhysicsSimulationOn());
    EXPECT_TRUE(m_panel->IsPaused());
    TypeInto(*m_panel->FindControl(CControlPanel::kSpeedEdit), "2");
    EXPECT_TRUE(m_panel->IsPaused());

    Click(CControlPanel::kStepButton);
    Click(CControlPanel::kPauseButton);
    Click(CControlPanel::kPauseButton);
    EXPECT_TRUE(m_panel->IsPaused());
}

TEST_F(ControlPanelTest, SpeedKeepsTheLastUsableNumber)
{
    struct Case
    {
        const char* typed;
        float speed;
    };
    // In order: each case starts from the speed the previous one left.
    const Case cases[] = {
        {"2.5", 2.5f}, {"abc", 2.5f}, {"", 2.5f},   {"0.5x", 0.5f}, {"-1", 0.5f},
        {"nan", 0.5f}, {"inf", 0.5f}, {"0", 0.0f}, {" 3", 3.0f},
    };
    EditField& edit = *m_panel->Find<EditField>(CControlPanel::kSpeedEdit);
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.typed);
        edit.SetText(entry.typed);
        EXPECT_FLOAT_EQ(m_panel->GetSpeed(), entry.speed);
    }

    // Typed through the GUI like a person does.
    TypeInto(edit, "4.25");
    EXPECT_EQ(edit.Text(), "4.25");
    EXPECT_FLOAT_EQ(m_panel->GetSpeed(), 4.25f);

    // Only the first 98 characters are read.
    edit.SetText(std::string(98, ' ') + "7");
    EXPECT_FLOAT_EQ(m_panel->GetSpeed(), 4.25f);
}

TEST_F(ControlPanelTest, RemembersWhereItWasMoved)
{
    // Dragged by its title bar, as a person moves it.
    const float x = static_cast<float>(m_panel->X() + 20);
    const float y = static_cast<float>(m_panel->Y() + platform::gui::Dialog::TitleBarHeight() / 2);
    m_gui->MouseMove(x, y);
    Frames();
    m_gui->MouseButtonEvent(platform::gui::MouseButton::Left, true);
    Frames();
    m_gui->MouseMove(x - 60.0f, y + 45.0f);
    Frames();
    m_gui->MouseButtonEvent(platform::gui::MouseButton::Left, false);
    Frames();
    const int movedX = m_panel->X();
    const int movedY = m_panel->Y();
    m_panel.reset();
    CControlPanel reopened;
    EXPECT_EQ(reopened.X(), movedX);
    EXPECT_EQ(reopened.Y(), movedY);
    EXPECT_NE(movedY, (kDisplayHeight - reopened.Height()) / 2);
}

class AllocBreakpointTest : public GuiFixture
{
protected:
    // Clicks the close box at the right end of the title bar.
    void CloseDialog(const platform::gui::Dialog& dialog)
    {
        const int bar = platform::gui::Dialog::TitleBarHeight();
        m_gui->Click(static_cast<float>(dialog.X() + dialog.Width() - 9), static_cast<float>(dialog.Y() + bar / 2));
    }

    LogCapture log;
};

TEST_F(AllocBreakpointTest, OkGivesTheIdAndTheMenuLogsIt)
{
    AllocBreakpointDialog dialog;
    RunAllocBreakpoint(dialog);
    Frames();
    EXPECT_TRUE(dialog.IsVisible());
    EditField& edit = *dialog.Find<EditField>(AllocBreakpointDialog::kIdEdit);
    EXPECT_EQ(edit.Text(), "0");
    TypeInto(edit, "42");
    ClickControl(*dialog.FindControl(AllocBreakpointDialog::kOkButton));
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_EQ(dialog.GetId(), 42);
    EXPECT_TRUE(log.Contains("Setting Alloc Breakpoint on id 42 (44)\n"));
}

// Only an id above 0 sets a breakpoint: closing the dialog, 0 and below log
// nothing.
TEST_F(AllocBreakpointTest, TheMenuLogsOnlyIdsAboveZero)
{
    struct Case
    {
        const char* typed; // null: closed with the close box
        const char* logged;
    };
    const Case cases[] = {
        {"1", "Setting Alloc Breakpoint on id 1 (3)\n"},
        {nullptr, nullptr},
        {"0", nullptr},
        {"-5", nullptr},
    };
    AllocBreakpointDialog dialog;
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.typed != nullptr ? entry.typed : "closed");
        const size_t before = log.Text().size();
        RunAllocBreakpoint(dialog);
        if (entry.typed == nullptr)
        {
            Frames();
            CloseDialog(dialog);
            ASSERT_FALSE(dialog.IsVisible());
        }
        else
        {
            dialog.Find<EditField>(AllocBreakpointDialog::kIdEdit)->SetText(entry.typed);
            dialog.PostCommand(AllocBreakpointDialog::kOkButton, platform::gui::kClicked);
        }
        const std::string heard = log.Text().substr(before);
        if (entry.logged != nullptr)
            EXPECT_NE(heard.find(entry.logged), std::string::npos) << heard;
        else
            EXPECT_EQ(heard.find("Setting Alloc Breakpoint"), std::string::npos) << heard;
    }
}

// Opened again, the field shows the id the dialog holds, not whatever was
// typed and then refused or closed away.
TEST_F(AllocBreakpointTest, ReopensWithTheIdItHolds)
{
    AllocBreakpointDialog dialog;
    EditField& edit = *dialog.Find<EditField>(AllocBreakpointDialog::kIdEdit);
    dialog.Run(nullptr);
    edit.SetText("21");
    dialog.PostCommand(AllocBreakpointDialog::kOkButton, platform::gui::kClicked);
    dialog.Run(nullptr);
    edit.SetText("oops");
    dialog.PostCommand(AllocBreakpointDialog::kOkButton, platform::gui::kClicked);
    dialog.Run(nullptr);
    EXPECT_EQ(edit.Text(), "21");

    edit.SetText("30");
    Frames();
    CloseDialog(dialog);
    ASSERT_FALSE(dialog.IsVisible());
    dialog.Run(nullptr);
    EXPECT_EQ(edit.Text(), "21");
    EXPECT_EQ(dialog.GetId(), 21);
}

// The largest id the dialog takes is logged with the id two above it, which
// lies past the int range.
TEST_F(AllocBreakpointTest, TheLargestIdLogsTheIdTwoAbove)
{
    AllocBreakpointDialog dialog;
    RunAllocBreakpoint(dialog);
    dialog.Find<EditField>(AllocBreakpointDialog::kIdEdit)->SetText("2147483647");
    dialog.PostCommand(AllocBreakpointDialog::kOkButton, platform::gui::kClicked);
    EXPECT_EQ(dialog.GetId(), 2147483647);
    EXPECT_TRUE(log.Contains("Setting Alloc Breakpoint on id 2147483647 (2147483649)\n"));
}

TEST_F(AllocBreakpointTest, ResultsOfEachWayOut)
{
    struct Case
    {
        const char* typed;  // null: closed with the close box
        int result;
    };
    const Case cases[] = {
        {"17", 17},
        {"x9", 17},   // not a number: the last id stays
        {" 5 ", 5},
        {"99999999999", 5},
        {"8", 8},
        {"12abc", 8}, // a number with more after it is not one
        {"\t9\t", 9},
        {"-2147483648", INT_MIN},
        {nullptr, 0}, // closed: no breakpoint
        {"-3", -3},
    };
    AllocBreakpointDialog dialog;
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.typed != nullptr ? entry.typed : "closed");
        int result = 1234;
        dialog.Run([&result](int id) { result = id; });
        if (entry.typed == nullptr)
        {
            Frames();
            CloseDialog(dialog);
        }
        else
        {
            dialog.Find<EditField>(AllocBreakpointDialog::kIdEdit)->SetText(entry.typed);
            // An out-of-range error left behind by other code turns no
            // number away.
            errno = ERANGE;
            dialog.PostCommand(AllocBreakpointDialog::kOkButton, platform::gui::kClicked);
        }
        EXPECT_EQ(result, entry.result);
        EXPECT_FALSE(dialog.IsVisible());
    }
    EXPECT_EQ(log.Warnings(), 3);
}
}
