#include "tests/platform/gui/GuiTestSupport.h"

#include "platform/gui/WindowPosition.h"
#include "platform/os/KeyStore.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace platform::gui;

namespace
{
class RecordingDialog : public Dialog
{
public:
    RecordingDialog() : Dialog("Recorder", 400, 300) {}
    std::vector<std::pair<int, int>> commands;
    int activations = 0;
    bool destroyOnCommand = false;

protected:
    void OnCommand(int id, int code) override
    {
        commands.emplace_back(id, code);
        // Commands arrive after the drawing, so a control may go at once.
        if (destroyOnCommand)
            DestroyControl(FindControl(id));
    }
    void OnActivate() override { ++activations; }
};

class GuiDialogTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_dialog = std::make_unique<RecordingDialog>();
        m_dialog->SetPosition(100, 50);
        m_dialog->Show(true);
    }
    void TearDown() override
    {
        m_dialog.reset();
        GuiFixture::TearDown();
    }
    std::unique_ptr<RecordingDialog> m_dialog;
};
}

TEST_F(GuiDialogTest, ControlsSitAtTheirRectanglesInTheClientArea)
{
    PushButton* button = m_dialog->Add<PushButton>(7, Rect{20, 5, 100, 25}, "Go");
    Frames();
    EXPECT_EQ(m_dialog->ClientOriginX(), 100);
    EXPECT_EQ(m_dialog->ClientOriginY(), 50 + Dialog::TitleBarHeight());
    EXPECT_EQ(button->ScreenRect(), (Rect{120, 55 + Dialog::TitleBarHeight(), 200, 75 + Dialog::TitleBarHeight()}));
    EXPECT_EQ(m_dialog->ClientHeight(), 300 - Dialog::TitleBarHeight());
}

TEST_F(GuiDialogTest, ClicksReachTheDialogAsCommandsAfterTheFrame)
{
    PushButton* button = m_dialog->Add<PushButton>(7, Rect{20, 5, 100, 25}, "Go");
    CheckBox* box = m_dialog->Add<CheckBox>(8, Rect{20, 40, 200, 56}, "Tick", true);
    Frames();
    ClickControl(*button);
    ASSERT_EQ(m_dialog->commands.size(), 1u);
    EXPECT_EQ(m_dialog->commands[0], std::make_pair(7, int{kClicked}));

    // The box of a left-text check box sits at the right end.
    ClickControl(*box, box->ScreenRect().Width() - 6);
    EXPECT_TRUE(box->IsChecked());
    ASSERT_EQ(m_dialog->commands.size(), 2u);
    EXPECT_EQ(m_dialog->commands[1], std::make_pair(8, int{kClicked}));

    // A disabled control takes no click.
    button->Enable(false);
    ClickControl(*button);
    EXPECT_EQ(m_dialog->commands.size(), 2u);

    // The command handler may destroy the control that sent it.
    button->Enable(true);
    m_dialog->destroyOnCommand = true;
    ClickControl(*button);
    EXPECT_EQ(m_dialog->FindControl(7), nullptr);
}

TEST_F(GuiDialogTest, TypedTextReachesTheEditFieldWithinItsLimit)
{
    EditField* edit = m_dialog->Add<EditField>(9, Rect{10, 10, 120, 26}, "", 4);
    Frames();
    TypeInto(*edit, "123456");
    EXPECT_EQ(edit->Text(), "1234");
    EXPECT_FALSE(m_dialog->commands.empty());
    EXPECT_EQ(m_dialog->commands.back(), std::make_pair(9, int{kEditChanged}));
}

TEST_F(GuiDialogTest, ComboBoxChoiceChangesTheSelection)
{
    ComboBox* combo = m_dialog->Add<ComboBox>(10, Rect{10, 10, 170, 200});
    combo->AddString("Low");
    combo->AddString("Med");
    combo->AddString("High");
    EXPECT_EQ(combo->GetCurSel(), -1);
    Frames();
    const int closedHeight = 13 + 4;
    ClickControl(*combo, 20, 5);
    // A popup list is laid out in its first frame and shown in the next.
    Frames();
    // The list opens below the closed box, its lines 15 pixels apart after
    // an 8-pixel margin; the third line is "High".
    const Rect& r = combo->ScreenRect();
    m_gui->Click(static_cast<float>(r.left + 20), static_cast<float>(r.top + closedHeight + 8 + 2 * 15 + 6), kFrameSeconds);
    EXPECT_EQ(combo->GetCurSel(), 2);
    ASSERT_FALSE(m_dialog->commands.empty());
    EXPECT_EQ(m_dialog->commands.back(), std::make_pair(10, int{kSelectionChanged}));
    combo->SetCurSel(5);
    EXPECT_EQ(combo->GetCurSel(), -1);
}

TEST_F(GuiDialogTest, FocusGainedIsReportedOnce)
{
    Frames(2);
    const int before = m_dialog->activations;
    EXPECT_GE(before, 1);
    Frames(2);
    EXPECT_EQ(m_dialog->activations, before);

    RecordingDialog other;
    other.SetPosition(600, 50);
    other.Show(true);
    // The newly shown dialog takes the focus; the older one sees it a frame
    // later because it is drawn first.
    Frames(2);
    EXPECT_FALSE(m_dialog->HasFocus());
    m_gui->Click(150.0f, 200.0f, kFrameSeconds);
    EXPECT_TRUE(m_dialog->HasFocus());
    EXPECT_EQ(m_dialog->activations, before + 1);
}

TEST_F(GuiDialogTest, ClosingOnlyHidesTheDialog)
{
    Frames();
    // The close box sits at the right end of the title bar.
    m_gui->Click(static_cast<float>(100 + 400 - 10), static_cast<float>(50 + Dialog::TitleBarHeight() / 2), kFrameSeconds);
    EXPECT_FALSE(m_dialog->IsVisible());
    EXPECT_EQ(Dialog::All().size(), 1u);
}

TEST_F(GuiFixture, WindowPositionKeepsTwentyBytesWithACheck)
{
    WindowPosition stored("Control Panel");
    stored.Set(10, 20, 300, 200);
    ASSERT_TRUE(stored.Save());

    platform::KeyStore store(WindowPosition::kDialogKey);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(store.Read("Control Panel", bytes));
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[16] | bytes[17] << 8, 530);

    WindowPosition again("Control Panel");
    ASSERT_TRUE(again.Load());
    int x, y, w, h;
    again.Get(x, y, w, h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({10, 20, 300, 200}));

    // A value whose check does not add up, or of another size, is ignored.
    bytes[0] ^= 1;
    ASSERT_TRUE(store.Write("Control Panel", bytes.data(), bytes.size()));
    EXPECT_FALSE(WindowPosition("Control Panel").Load());
    ASSERT_TRUE(store.Write("Objects Browser", bytes.data(), 12));
    EXPECT_FALSE(WindowPosition("Objects Browser").Load());
    EXPECT_FALSE(WindowPosition("Never Stored").Load());
}

TEST_F(GuiFixture, DialogsTakeTheirStoredPlaceAndStoreEveryMove)
{
    {
        Dialog first("Control Panel", 200, 100);
        first.UseStoredPosition("Control Panel");
        // Nothing stored: centred on the display.
        EXPECT_EQ(first.X(), (kDisplayWidth - 200) / 2);
        EXPECT_EQ(first.Y(), (kDisplayHeight - 100) / 2);
        first.Show(true);
        Frames();
        // Dragged by its title bar to another place.
        m_gui->MouseMove(static_cast<float>(first.X() + 30), static_cast<float>(first.Y() + 5));
        m_gui->MouseButtonEvent(MouseButton::Left, true);
        Frames();
        m_gui->MouseMove(static_cast<float>(first.X() + 30 - 100), static_cast<float>(first.Y() + 5 - 50));
        Frames();
        m_gui->MouseButtonEvent(MouseButton::Left, false);
        Frames();
        EXPECT_EQ(first.X(), (kDisplayWidth - 200) / 2 - 100);
    }
    Dialog second("Control Panel", 250, 120);
    second.UseStoredPosition("Control Panel");
    EXPECT_EQ(second.X(), (kDisplayWidth - 200) / 2 - 100);
    EXPECT_EQ(second.Y(), (kDisplayHeight - 100) / 2 - 50);
    // The place only: the size stays the dialog's own.
    EXPECT_EQ(second.Width(), 250);
}
