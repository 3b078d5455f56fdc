#include "tests/devtools/DialogTestSupport.h"

#include "core/Matrix3.h"
#include "core/Object.h"
#include "devtools/OrientationControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

using namespace platform::gui;

namespace
{
class InputDialogTest : public InputDialogFixture
{
protected:
    Rect RectOf(int id) { return m_dialog->FindControl(id)->GetRect(); }
    // The top of the row of buttons.
    int ButtonsTop() { return RectOf(CInputDialog::kOkId).top; }

    // Drags the first widget's quaternion preview from 40 pixels into it by
    // (dx, dy), a frame between each step as a user's hand would give.
    void DragPreview(int dx, int dy)
    {
        const Control& preview = *m_dialog->Widgets()[0]->Controls()[5];
        const Rect r = preview.ScreenRect();
        m_gui->MouseMove(static_cast<float>(r.left + 40), static_cast<float>(r.top + 40));
        Frames();
        m_gui->MouseButtonEvent(MouseButton::Left, true);
        Frames();
        m_gui->MouseMove(static_cast<float>(r.left + 40 + dx), static_cast<float>(r.top + 40 + dy));
        Frames();
        m_gui->MouseButtonEvent(MouseButton::Left, false);
        Frames();
    }
};

struct OpenRequest : InputDialogOwner
{
    Object* object = nullptr;
    std::string name;
    int calls = 0;
    void OpenObjectSettings(Object* o, const char* n) override
    {
        object = o;
        name = n;
        ++calls;
    }
};

void CountApply(void* data)
{
    ++*static_cast<int*>(data);
}
}

TEST_F(InputDialogTest, OneFloatMakesTheSmallestWindow)
{
    float f = 0.0f;
    m_dialog->AddFloat("f", &f, "%f");
    EXPECT_EQ(m_dialog->Widgets()[0]->Controls()[0]->GetRect().left, 20);
    EXPECT_EQ(m_dialog->LayoutY(), 25);
    EXPECT_EQ(m_dialog->Width(), 312);
    EXPECT_EQ(m_dialog->Height(), 137);
    EXPECT_EQ(ButtonsTop(), 45);
    EXPECT_EQ(RectOf(CInputDialog::kAutoUpdateId).left, 10);
    EXPECT_EQ(RectOf(CInputDialog::kAutoUpdateId).top, 45);
    EXPECT_EQ(RectOf(CInputDialog::kOkId).left, 180);
    EXPECT_EQ(RectOf(CInputDialog::kApplyId).left, 100);
    // The buttons keep their size.
    EXPECT_EQ(RectOf(CInputDialog::kOkId).Width(), 75);

    // The window has a minimise box: it folds to its title bar and comes
    // back at its place and size.
    Frames();
    m_dialog->Minimise(true);
    Frames();
    EXPECT_TRUE(m_dialog->IsMinimised());
    m_dialog->Minimise(false);
    Frames();
    EXPECT_FALSE(m_dialog->IsMinimised());
    EXPECT_EQ((std::vector<int>{m_dialog->X(), m_dialog->Y(), m_dialog->Width(), m_dialog->Height()}),
              (std::vector<int>{10, 10, 312, 137}));
}

TEST_F(InputDialogTest, ColumnsBreakPastEightHundredAndTheWindowScrolls)
{
    std::vector<float> values(41, 0.0f);
    for (int i = 0; i < 40; ++i)
        m_dialog->AddFloat("f", &values[static_cast<size_t>(i)], "%f");
    // 40 rows of 20 end at y 805: that widget stays in the first column and
    // the next column opens at once.
    EXPECT_EQ(m_dialog->Widgets().back()->Controls()[0]->GetRect().top, 785);
    EXPECT_EQ(m_dialog->LayoutX(), 300);
    EXPECT_EQ(m_dialog->LayoutY(), 5);
    EXPECT_EQ(m_dialog->LayoutWidth(), 560);
    EXPECT_EQ(m_dialog->Width(), 592);
    EXPECT_EQ(m_dialog->Height(), 600);
    EXPECT_EQ(ButtonsTop(), 805 + 80 - 60);
    // The content is taller than the window: it scrolls.
    EXPECT_GT(m_dialog->VerticalMaximum(), 0);

    m_dialog->AddFloat("f", &values[40], "%f");
    EXPECT_EQ(m_dialog->Widgets().back()->Controls()[0]->GetRect(), (Rect{300, 5, 470, 21}));
    EXPECT_EQ(m_dialog->Width(), 592);
    EXPECT_EQ(m_dialog->LargestY(), 805);
}

TEST_F(InputDialogTest, TheWindowStopsGrowingAtSixHundred)
{
    std::vector<float> values(26, 0.0f);
    for (int i = 0; i < 25; ++i)
        m_dialog->AddFloat("f", &values[static_cast<size_t>(i)], "%f");
    // y 505, h 585: still grows.
    EXPECT_EQ(m_dialog->Height(), 617);
    m_dialog->AddFloat("f", &values[25], "%f");
    // y 525, h 605: held at 600, and the content scrolls.
    EXPECT_EQ(m_dialog->Height(), 600);
    EXPECT_EQ(m_dialog->ContentRect(), (Rect{0, 0, 280, 605}));
    EXPECT_EQ(m_dialog->VerticalMaximum(), (605 - m_dialog->ClientHeight()) / 4);
}

TEST_F(InputDialogTest, SectionTitles)
{
    m_dialog->AddSectionTitle("first");
    // At the top of a column: no gap.
    EXPECT_EQ(m_dialog->Widgets()[0]->Controls()[0]->GetRect(), (Rect{20, 5, 260, 25}));
    EXPECT_EQ(m_dialog->Widgets()[0]->Controls()[1]->GetRect(), (Rect{21, 6, 258, 23}));
    EXPECT_EQ(m_dialog->Widgets()[0]->Controls()[1]->Text(), "first");
    EXPECT_EQ(m_dialog->LayoutY(), 31);
    m_dialog->AddSectionTitle("second");
    EXPECT_EQ(m_dialog->Widgets()[1]->Controls()[0]->GetRect().top, 41);
    EXPECT_EQ(m_dialog->LayoutY(), 67);

    // Asked for below 500: a new column, at its top.
    std::vector<float> values(22, 0.0f);
    for (float& v : values)
        m_dialog->AddFloat("f", &v, "%f");
    ASSERT_EQ(m_dialog->LayoutY(), 507);
    m_dialog->AddSectionTitle("third");
    EXPECT_EQ(m_dialog->Widgets().back()->Controls()[0]->GetRect(), (Rect{300, 5, 540, 25}));
}

TEST_F(InputDialogTest, CommandTableNamesEachWidgetsButton)
{
    Color colour(1.0f, 0.0f, 0.0f);
    Vector3 vector;
    Quaternion turn;
    std::string file;
    m_dialog->AddColor("c", &colour);
    m_dialog->AddVector("v", &vector);
    m_dialog->AddQuaternion("q", &turn);
    m_dialog->AddFilename("f", &file, "All|*.*||");
    m_dialog->AddObjectButton("o", "Settings", nullptr, "o");
    const auto& table = m_dialog->CommandTable();
    ASSERT_EQ(table.size(), 5u);
    const int expected[][2] = {{20004, 1}, {20009, 2}, {20015, 5}, {20018, 3}, {20020, 4}};
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(table[i].controlId, expected[i][0]) << i;
        EXPECT_EQ(table[i].action, expected[i][1]) << i;
    }
    EXPECT_EQ(m_dialog->FindControl(20004)->Text(), ">");
    EXPECT_EQ(m_dialog->FindControl(20018)->Text(), ">");
    EXPECT_EQ(m_dialog->FindControl(20020)->Text(), "Settings");
    EXPECT_EQ(m_dialog->NextControlId(), 20021);
}

TEST_F(InputDialogTest, ApplyRunsTheCallbackAndOkOnlyHides)
{
    int value = 5;
    int applied = 0;
    m_dialog->AddInt("n", &value, "%d");
    m_dialog->SetApplyCallback(&CountApply, &applied);
    Frames();
    Edit(20001).SetText("9");
    ClickControl(*m_dialog->FindControl(CInputDialog::kOkId));
    EXPECT_FALSE(m_dialog->IsVisible());
    EXPECT_EQ(value, 5);
    EXPECT_EQ(applied, 0);
    // The unapplied edit stays until the dialog gains the focus again.
    EXPECT_EQ(Edit(20001).Text(), "9");
    m_dialog->Show(true);
    Frames(2);
    EXPECT_EQ(Edit(20001).Text(), "5");

    Edit(20001).SetText("9");
    ClickControl(*m_dialog->FindControl(CInputDialog::kApplyId));
    EXPECT_EQ(value, 9);
    EXPECT_EQ(applied, 1);
}

TEST_F(InputDialogTest, ObjectButtonsOpenTheirObjectThroughTheOwner)
{
    Object child;
    OpenRequest owner;
    m_dialog->SetOwner(&owner);
    m_dialog->AddObjectButton("child", "Settings", &child, "child");
    Frames();
    ClickControl(*m_dialog->FindControl(20001));
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(owner.object, &child);
    EXPECT_EQ(owner.name, "child");
}

TEST_F(InputDialogTest, ColourPickerStartsFromTheFieldsAndKeepsAlpha)
{
    Color colour(0.5f, 0.25f, 1.0f, 0.4f);
    m_dialog->AddColor("c", &colour);
    Frames();
    Edit(20001).SetText("0,2");
    ClickControl(*m_dialog->FindControl(20004));
    ASSERT_TRUE(m_dialog->PickerOpen());
    Frames();
    m_dialog->FinishColourPicker(true, Colour{51, 102, 255, 255});
    EXPECT_FALSE(m_dialog->PickerOpen());
    // The picked bytes only reach the value shown; nothing is applied.
    EXPECT_EQ(Edit(20001).Text(), "0.2");
    EXPECT_EQ(Edit(20002).Text(), "0.4");
    m_dialog->Apply();
    EXPECT_FLOAT_EQ(colour.r, 0.2f);
    EXPECT_FLOAT_EQ(colour.b, 1.0f);
    EXPECT_FLOAT_EQ(colour.a, 0.4f);

    // A cancelled picker leaves the value as the fields had it.
    Edit(20001).SetText("0,6");
    ClickControl(*m_dialog->FindControl(20004));
    m_dialog->FinishColourPicker(false, Colour{});
    m_dialog->Apply();
    EXPECT_FLOAT_EQ(colour.r, 0.6f);
}

TEST_F(InputDialogTest, ColourPickerStartsAtTheFieldsInBytesHeldToTheirRange)
{
    // Fields as typed, and the picker's start: channels times 255, truncated,
    // and channels outside 0 to 1 (or not numbers) at the nearer end.
    struct Case
    {
        const char* red;
        const char* green;
        const char* blue;
        Colour start;
    };
    const Case cases[] = {{"0,5", "0,2", "1", Colour{127, 51, 255, 255}},
                          {"1,5", "-0,5", "nan", Colour{255, 0, 0, 255}},
                          {"300", "-1e30", "0", Colour{255, 0, 0, 255}}};
    Color colour(0.0f, 0.0f, 0.0f);
    m_dialog->AddColor("c", &colour);
    Frames();
    for (const Case& c : cases)
    {
        Edit(20001).SetText(c.red);
        Edit(20002).SetText(c.green);
        Edit(20003).SetText(c.blue);
        ClickControl(*m_dialog->FindControl(20004));
        ASSERT_TRUE(m_dialog->PickerOpen()) << c.red;
        EXPECT_EQ(m_dialog->PickerColour(), c.start) << c.red << " " << c.green << " " << c.blue;
        m_dialog->FinishColourPicker(false, Colour{});
    }
}

TEST_F(InputDialogTest, PickedFilesInsideTheStartupFolderAreKeptRelative)
{
    std::string file;
    m_dialog->AddFilename("file", &file, "Geometry|*.dff||");
    auto& widget = static_cast<ParameterInputFilename&>(*m_dialog->Widgets()[0]);
    const std::string saved = CInputDialog::StartupFolder();
    CInputDialog::SetStartupFolder("/home/dev/Game/");

    m_dialog->FilePicked(widget, true, "/HOME/dev/game/data/pc/dog.dff");
    EXPECT_EQ(file, "data\\pc\\dog.dff");
    EXPECT_EQ(Edit(20001).Text(), "data\\pc\\dog.dff");
    EXPECT_EQ(CInputDialog::LastFolder(), "/HOME/dev/game/data/pc/");
    m_dialog->FilePicked(widget, true, "/opt/models/cat.dff");
    EXPECT_EQ(Edit(20001).Text(), "/opt/models/cat.dff");
    m_dialog->FilePicked(widget, false, "/home/dev/Game/x.dff");
    EXPECT_EQ(Edit(20001).Text(), "/opt/models/cat.dff");
    EXPECT_EQ(CInputDialog::LastFolder(), "/opt/models/");

    // The picker opens in the last folder with the widget's filter.
    Frames();
    ClickControl(*m_dialog->FindControl(20002));
    EXPECT_TRUE(m_dialog->PickerOpen());
    m_dialog->FinishFilePicker(true, "/home/dev/Game/dogs/rex.dff");
    EXPECT_EQ(Edit(20001).Text(), "dogs\\rex.dff");
    CInputDialog::SetStartupFolder(saved);
}

TEST_F(InputDialogTest, DraggingThePreviewAppliesWhatItShows)
{
    Quaternion turn;
    int applied = 0;
    m_dialog->AddQuaternion("turn", &turn);
    m_dialog->SetApplyCallback(&CountApply, &applied);
    Frames();
    DragPreview(10, 0);
    EXPECT_GE(applied, 1);
    // Ten pixels across turn it 0.2 radians about the vertical.
    const Quaternion expected = QuaternionFromAxisAngle(0.2f, Vector3(0, 1, 0));
    EXPECT_NEAR(std::fabs(turn.w), std::fabs(expected.w), 1e-4f);
    EXPECT_NEAR(std::fabs(turn.y), std::fabs(expected.y), 1e-4f);
    float shown = 0.0f;
    ASSERT_TRUE(ParameterText::ReadFloat(Edit(20001).Text(), shown));
    EXPECT_NEAR(std::fabs(shown), 0.2f * 57.29578f, 1e-2f);
}

// A drag across and down turns about both screen axes: the angle about X
// lands in the second field, so the apply that follows keeps it.
TEST_F(InputDialogTest, ADiagonalDragKeepsTheTurnAboutXInItsOwnField)
{
    Quaternion turn;
    m_dialog->AddQuaternion("turn", &turn);
    Frames();
    DragPreview(10, 10);
    float angles[3] = {0.0f, 0.0f, 0.0f};
    QuaternionToMatrix(turn).ToEulerAnglesYXZ(angles[0], angles[1], angles[2]);
    // Ten pixels down turn it about 0.2 radians about the across axis.
    EXPECT_NEAR(std::fabs(angles[1]), 0.2f, 0.02f);
    for (int i = 0; i < 3; ++i)
    {
        float shown = 0.0f;
        ASSERT_TRUE(ParameterText::ReadFloat(Edit(20001 + i).Text(), shown)) << i;
        EXPECT_NEAR(shown, angles[i] * 57.29578f, 1e-2f) << i;
    }
}

// Each kind of field takes its own height of the column: the layout goes on
// that far below it.
TEST_F(InputDialogTest, EachKindOfFieldTakesItsOwnRowHeight)
{
    float f = 0.0f;
    int n = 0;
    bool b = false;
    std::string s;
    std::string file;
    Color opaque(1.0f, 0.0f, 0.0f);
    Color translucent(1.0f, 0.0f, 0.0f, 0.5f);
    Vector3 v;
    Quaternion q;
    Object child;
    struct Case
    {
        const char* name;
        std::function<void()> add;
        int height;
    };
    const Case cases[] = {
        {"int", [&] { m_dialog->AddInt("n", &n, "%d"); }, 20},
        {"bool", [&] { m_dialog->AddBool("b", &b); }, 20},
        {"string", [&] { m_dialog->AddString("s", &s); }, 24},
        {"float slider", [&] { m_dialog->AddFloatSlider("f", &f, 0.0f, 1.0f); }, 30},
        {"int slider", [&] { m_dialog->AddIntSlider("n", &n, 0, 10); }, 40},
        {"combo box", [&] { m_dialog->AddComboBox("n", &n, {"a", "b"}); }, 30},
        {"colour", [&] { m_dialog->AddColor("c", &opaque); }, 60},
        {"colour with alpha", [&] { m_dialog->AddColor("c", &translucent); }, 80},
        {"vector", [&] { m_dialog->AddVector("v", &v); }, 60},
        {"quaternion", [&] { m_dialog->AddQuaternion("q", &q); }, 110},
        {"file name", [&] { m_dialog->AddFilename("file", &file, "All|*.*||"); }, 54},
        {"button", [&] { m_dialog->AddButton("o", "Open", 1, &child, "child", 2); }, 24},
        {"object button", [&] { m_dialog->AddObjectButton("o", "Open", &child, "child"); }, 24},
    };
    int y = CInputDialog::kColumnTop;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.add();
        y += c.height;
        EXPECT_EQ(m_dialog->LayoutY(), y);
        EXPECT_EQ(m_dialog->LayoutX(), 20);
    }
    // All in one column: the scrolled contents end below the lowest row.
    EXPECT_EQ(m_dialog->ContentRect(), (Rect{0, 0, 280, y + 80}));
}

// Picked files are kept relative to the start-up folder, whatever the case of
// its letters; a path shorter than the folder is kept whole.
TEST_F(InputDialogTest, PickedPathsShorterThanTheStartupFolderAreKeptWhole)
{
    std::string file;
    m_dialog->AddFilename("file", &file, "All|*.*||");
    auto& widget = static_cast<ParameterInputFilename&>(*m_dialog->Widgets()[0]);
    const std::string saved = CInputDialog::StartupFolder();
    CInputDialog::SetStartupFolder("/home/dev/Game/");
    struct Case
    {
        const char* picked;
        const char* stored;
    };
    const Case cases[] = {
        {"/home/dev/Game/a.dff", "a.dff"},
        {"/HOME/DEV/GAME/sub/b.dff", "sub\\b.dff"},
        {"/c.dff", "/c.dff"},
        {"/home/dev/Gam", "/home/dev/Gam"},
    };
    for (const Case& c : cases)
    {
        m_dialog->FilePicked(widget, true, c.picked);
        EXPECT_EQ(file, c.stored) << c.picked;
    }
    CInputDialog::SetStartupFolder(saved);
}

// Unless told otherwise the start-up folder is the working folder the program
// started in, and every new page's picker opens there, not where another
// page picked last.
TEST_F(InputDialogTest, TheStartupFolderIsTheWorkingFolderAndNewPagesPickFromIt)
{
    const std::string here = std::filesystem::current_path().string() + "/";
    EXPECT_EQ(CInputDialog::StartupFolder(), here);
    std::string file;
    m_dialog->AddFilename("file", &file, "All|*.*||");
    auto& widget = static_cast<ParameterInputFilename&>(*m_dialog->Widgets()[0]);
    m_dialog->FilePicked(widget, true, here + "data/pc/dog.dff");
    EXPECT_EQ(file, "data\\pc\\dog.dff");
    m_dialog->FilePicked(widget, true, "/opt/models/cat.dff");
    EXPECT_EQ(file, "/opt/models/cat.dff");
    ASSERT_EQ(CInputDialog::LastFolder(), "/opt/models/");

    CInputDialog next;
    ASSERT_TRUE(next.Create());
    EXPECT_EQ(CInputDialog::LastFolder(), here);
}

// A page taller than its window, resized by hand, scrolls back to its top and
// sets its bar for the new size.
TEST_F(InputDialogTest, ResizingAScrollingPageScrollsBackAndRefitsTheBar)
{
    std::vector<float> values(26, 0.0f);
    for (float& v : values)
        m_dialog->AddFloat("f", &v, "%f");
    ASSERT_EQ(m_dialog->Height(), 600);
    Frames();
    m_dialog->OnVScroll(CScrollDialog::kBottom, 0);
    Frames();
    const int before = m_dialog->VerticalMaximum();
    ASSERT_EQ(m_dialog->VerticalPosition(), before);
    ASSERT_GT(before, 0);
    // 40 pixels shorter: ten more steps to scroll.
    m_dialog->SetSize(m_dialog->Width(), m_dialog->Height() - 40);
    Frames();
    EXPECT_EQ(m_dialog->VerticalPosition(), 0);
    EXPECT_EQ(m_dialog->VerticalMaximum(), before + 10);
}
