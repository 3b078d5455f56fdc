#include "devtools/TreeCtrlX.h"

#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using platform::gui::Dialog;
using platform::gui::Rect;

namespace
{
constexpr int kTreeId = 300;

// Records what the tree tells its subclass.
class RecordingTree : public CTreeCtrlX
{
public:
    using CTreeCtrlX::CTreeCtrlX;

    std::vector<std::pair<Item, Item>> moves;
    std::vector<Item> contextMenus;
    std::vector<std::string> editedLabels;
    bool acceptLabels = true;

protected:
    void OnItemMoved(Item oldItem, Item newItem) override { moves.emplace_back(oldItem, newItem); }
    void ShowContextMenu(Item item) override { contextMenus.push_back(item); }
    bool OnLabelEdited(Item, const std::string& label) override
    {
        editedLabels.push_back(label);
        return acceptLabels;
    }
};

// The dialog around the tree hands it its notifications.
class TreeDialog : public Dialog
{
public:
    TreeDialog() : Dialog("Objects", 300, 400)
    {
        tree = Add<RecordingTree>(kTreeId, Rect{0, 0, 300, 300});
    }
    RecordingTree* tree;

protected:
    void OnCommand(int id, int code) override
    {
        if (id == kTreeId)
            tree->OnNotification(code);
    }
};

// Folders hold no data; objects carry theirs.
class TreeCtrlXTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        dialog = std::make_unique<TreeDialog>();
        dialog->SetPosition(10, 10);
        dialog->Show(true);
        tree = dialog->tree;
        a = tree->InsertItem("A");
        a1 = Object("a1", a, 1);
        b = tree->InsertItem("B", a);
        b1 = Object("b1", b, 2);
        c = tree->InsertItem("C");
        c1 = Object("c1", c, 3);
        top = Object("top", 0, 4);
        for (const int folder : {a, b, c})
            tree->Expand(folder, true);
        Frames();
    }
    void TearDown() override
    {
        dialog.reset();
        GuiFixture::TearDown();
    }

    int Object(const char* name, int parent, uintptr_t data)
    {
        const int item = tree->InsertItem(name, parent, static_cast<int>(data) + 10);
        tree->SetItemData(item, data);
        return item;
    }

    // Every item in the order a person reads the tree, as "parent/name".
    std::vector<std::string> Outline()
    {
        std::vector<std::string> lines;
        for (int item = tree->GetChildItem(0); item != 0; item = tree->GetNextItemPreOrder(item))
        {
            const int parent = tree->GetParentItem(item);
            lines.push_back((parent != 0 ? tree->GetItemText(parent) : std::string()) + "/" + tree->GetItemText(item));
        }
        return lines;
    }

    int Find(const std::string& name)
    {
        for (int item = tree->GetChildItem(0); item != 0; item = tree->GetNextItemPreOrder(item))
        {
            if (tree->GetItemText(item) == name)
                return item;
        }
        return 0;
    }

    // Rows of the built-in 13-pixel font with 2 pixels between them, below
    // the tree's inner margin.
    float RowCentre(int row) const { return static_cast<float>(tree->ScreenRect().top + 8 + 15 * row + 6); }
    float RowX() const { return static_cast<float>(tree->ScreenRect().left + 40); }
    // Presses on the row and moves down to row 3: the drag begins.
    void BeginDrag(int row)
    {
        m_gui->MouseMove(RowX(), RowCentre(row));
        Frames();
        m_gui->MouseButtonEvent(platform::gui::MouseButton::Left, true);
        Frames();
        m_gui->MouseMove(RowX() + 5.0f, RowCentre(3));
        Frames();
    }
    // Moves to the row and lets go of the button there.
    void DropAt(int row)
    {
        m_gui->MouseMove(RowX(), RowCentre(row));
        Frames(2);
        m_gui->MouseButtonEvent(platform::gui::MouseButton::Left, false);
        Frames(2);
    }

    std::unique_ptr<TreeDialog> dialog;
    RecordingTree* tree = nullptr;
    int a = 0, a1 = 0, b = 0, b1 = 0, c = 0, c1 = 0, top = 0;
};

TEST_F(TreeCtrlXTest, PreOrderWalksDownThenAcrossThenBackUp)
{
    const std::vector<std::string> expected = {"/A", "A/a1", "A/B", "B/b1", "/C", "C/c1", "/top"};
    EXPECT_EQ(Outline(), expected);
    EXPECT_EQ(tree->GetNextItemPreOrder(top), 0);
    EXPECT_EQ(tree->GetNextItemPreOrder(b1), c);
}

TEST_F(TreeCtrlXTest, CopySubtreeKeepsTextImageDataAndOrder)
{
    const int copy = tree->CopySubtree(a, c);
    ASSERT_NE(copy, 0);
    EXPECT_EQ(tree->GetParentItem(copy), c);
    EXPECT_EQ(tree->GetChildren(c).back(), copy);
    const std::vector<std::string> expected = {"/A", "A/a1", "A/B", "B/b1", "/C", "C/c1", "C/A", "A/a1",
                                               "A/B",  "B/b1", "/top"};
    EXPECT_EQ(Outline(), expected);
    const int copiedB1 = tree->GetChildItem(tree->GetChildren(copy)[1]);
    EXPECT_EQ(tree->GetItemData(copiedB1), 2u);
    EXPECT_EQ(tree->GetItemImage(copiedB1), 12);
    // Each copy is reported, parents before their children.
    ASSERT_EQ(tree->moves.size(), 4u);
    EXPECT_EQ(tree->moves[0], std::make_pair(a, copy));
    EXPECT_EQ(tree->moves[3].first, b1);
    EXPECT_EQ(tree->moves[3].second, copiedB1);

    EXPECT_EQ(tree->CopyItem(a, 999), 0);
    EXPECT_EQ(tree->CopyItem(999, c), 0);
    // A subtree with nowhere to go is not copied at all: its children do not
    // turn up at the top level in its place.
    const std::vector<std::string> before = Outline();
    EXPECT_EQ(tree->CopySubtree(a, 999), 0);
    EXPECT_EQ(tree->CopySubtree(999, c), 0);
    EXPECT_EQ(Outline(), before);
    EXPECT_EQ(tree->moves.size(), 4u);
}

TEST_F(TreeCtrlXTest, DropsMoveSubtreesIntoFolders)
{
    struct Case
    {
        const char* dragged;
        const char* target;  // empty: the top level
        bool moves;
        std::vector<std::string> outline;
    };
    const std::vector<Case> cases = {
        {"A", "A", false, {"/A", "A/a1", "A/B", "B/b1", "/C", "C/c1", "/top"}},
        {"A", "b1", false, {"/A", "A/a1", "A/B", "B/b1", "/C", "C/c1", "/top"}},
        {"A", "B", false, {"/A", "A/a1", "A/B", "B/b1", "/C", "C/c1", "/top"}},
        // Onto an object: into that object's folder, at the end.
        {"B", "c1", true, {"/A", "A/a1", "/C", "C/c1", "C/B", "B/b1", "/top"}},
        {"top", "b1", true, {"/A", "A/a1", "/C", "C/c1", "C/B", "B/b1", "B/top"}},
        {"a1", "C", true, {"/A", "/C", "C/c1", "C/B", "B/b1", "B/top", "C/a1"}},
        {"B", "", true, {"/A", "/C", "C/c1", "C/a1", "/B", "B/b1", "B/top"}},
        {"gone", "C", false, {"/A", "/C", "C/c1", "C/a1", "/B", "B/b1", "B/top"}},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(std::string(entry.dragged) + " onto " + entry.target);
        const int dragged = Find(entry.dragged);
        const int target = entry.target[0] != '\0' ? Find(entry.target) : 0;
        const int moved = tree->MoveItem(dragged, target);
        EXPECT_EQ(moved != 0, entry.moves);
        EXPECT_EQ(Outline(), entry.outline);
        if (moved != 0)
        {
            EXPECT_FALSE(tree->Exists(dragged));
            EXPECT_EQ(tree->GetSelectedItem(), moved);
            const int parent = tree->GetParentItem(moved);
            EXPECT_TRUE(parent == 0 || tree->IsExpanded(parent));
        }
    }
}

TEST_F(TreeCtrlXTest, DraggedWithTheMouseOntoAnObject)
{
    // a1 (row 1) onto c1 (row 5).
    BeginDrag(1);
    EXPECT_TRUE(tree->IsDragging());
    DropAt(5);
    EXPECT_FALSE(tree->IsDragging());
    const std::vector<std::string> expected = {"/A", "A/B", "B/b1", "/C", "C/c1", "C/a1", "/top"};
    EXPECT_EQ(Outline(), expected);
}

// The drop goes to the item the mouse passed over last, wherever the button
// is let go; a drag that passed over no item drops at the top level.
TEST_F(TreeCtrlXTest, TheLastItemPassedOverTakesTheDropWhereverTheButtonGoesUp)
{
    // a1 (row 1) over c1 (row 5), then let go in the empty part of the tree.
    BeginDrag(1);
    ASSERT_TRUE(tree->IsDragging());
    m_gui->MouseMove(RowX(), RowCentre(5));
    Frames(2);
    EXPECT_EQ(tree->DropTarget(), c1);
    DropAt(14);
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(Outline(), (std::vector<std::string>{"/A", "A/B", "B/b1", "/C", "C/c1", "C/a1", "/top"}));

    // Scrolled by the drag timer: up, the row first shown whole becomes the
    // target; down, the row coming into sight, none when all rows show.
    ASSERT_FALSE(tree->DrawnRows().empty());
    ASSERT_EQ(tree->FirstWholeRow(), 0);
    tree->TargetAfterScroll(-1);
    EXPECT_EQ(tree->DropTarget(), tree->DrawnRows()[0]);
    ASSERT_EQ(tree->WholeRowCount(), static_cast<int>(tree->DrawnRows().size()));
    tree->TargetAfterScroll(1);
    EXPECT_EQ(tree->DropTarget(), 0);

    // A list longer than the tree: down, the row just below the last one
    // shown whole takes the drop.
    for (int i = 0; i < 30; ++i)
        tree->InsertItem("more" + std::to_string(i));
    Frames();
    const std::vector<int>& rows = tree->DrawnRows();
    const int whole = tree->WholeRowCount();
    ASSERT_EQ(tree->FirstWholeRow(), 0);
    ASSERT_LT(whole, static_cast<int>(rows.size()));
    tree->TargetAfterScroll(1);
    EXPECT_NE(tree->DropTarget(), 0);
    EXPECT_EQ(tree->DropTarget(), rows[static_cast<size_t>(whole)]);
}

// The drag timer runs on the clock while an item is held: below the tree it
// scrolls the list a line a tick and hands the drop to the row coming into
// sight; a later drag starts its timer afresh.
TEST_F(TreeCtrlXTest, HoldingAnItemBelowTheTreeScrollsItOnTheClock)
{
    for (int i = 0; i < 30; ++i)
        tree->InsertItem("more" + std::to_string(i));
    Frames();
    const int shownWhole = tree->WholeRowCount();
    ASSERT_LT(shownWhole, static_cast<int>(tree->DrawnRows().size()));
    const float below = static_cast<float>(tree->ScreenRect().bottom + 150);

    // Runs frames for about the given time with the mouse at y.
    const auto hold = [&](float y, std::chrono::milliseconds time) {
        m_gui->MouseMove(RowX(), y);
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end)
        {
            Frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    BeginDrag(1);
    ASSERT_TRUE(tree->IsDragging());
    const auto start = std::chrono::steady_clock::now();
    hold(below, std::chrono::milliseconds(500));
    const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // 150 pixels out is the fastest speed: a line every 75 ms tick.
    const int ticks = tree->GetTimerTicks();
    EXPECT_GE(ticks, 3);
    EXPECT_LE(ticks, held.count() / CTreeCtrlX::kDragTimerMilliseconds + 1);
    EXPECT_GT(tree->FirstWholeRow(), 0);
    const std::vector<int>& rows = tree->DrawnRows();
    const auto target = std::find(rows.begin(), rows.end(), tree->DropTarget());
    ASSERT_NE(target, rows.end());
    EXPECT_GE(target - rows.begin(), shownWhole) << "a row that was out of sight at the start";

    DropAt(14);
    ASSERT_FALSE(tree->IsDragging());
    // Without a drag the timer stands still, and the next drag's timer
    // counts from nothing rather than catching up on the time between.
    hold(below, std::chrono::milliseconds(300));
    EXPECT_EQ(tree->GetTimerTicks(), ticks);
    BeginDrag(1);
    ASSERT_TRUE(tree->IsDragging());
    EXPECT_LE(tree->GetTimerTicks(), 1);
    DropAt(3);
}

TEST_F(TreeCtrlXTest, LabelEditsAreLimitedAndAskTheSubclass)
{
    // The edit field takes the keyboard one frame after it is asked to.
    tree->EditLabel(b1);
    Frames(2);
    m_gui->TextInput(std::string(200, 'q').c_str());
    Frames();
    m_gui->KeyEvent(platform::gui::Key::Enter, true);
    Frames();
    m_gui->KeyEvent(platform::gui::Key::Enter, false);
    Frames();
    ASSERT_EQ(tree->editedLabels.size(), 1u);
    EXPECT_EQ(tree->editedLabels[0], std::string(CTreeCtrlX::kMaxLabelLength, 'q'));
    EXPECT_EQ(tree->GetItemText(b1), std::string(CTreeCtrlX::kMaxLabelLength, 'q'));
    EXPECT_EQ(tree->EditingItem(), 0);

    tree->acceptLabels = false;
    tree->EditLabel(c1);
    Frames(2);
    m_gui->TextInput("renamed");
    Frames();
    m_gui->KeyEvent(platform::gui::Key::Enter, true);
    Frames();
    m_gui->KeyEvent(platform::gui::Key::Enter, false);
    Frames();
    ASSERT_EQ(tree->editedLabels.size(), 2u);
    EXPECT_EQ(tree->editedLabels[1], "renamed");
    EXPECT_EQ(tree->GetItemText(c1), "c1");
}

// Enter and a click elsewhere end an edit with the typed text, as the
// system's tree control does; Escape ends it with nothing to report.
TEST_F(TreeCtrlXTest, AnEditEndsWithItsTextUnlessEscapeCancelsIt)
{
    enum class Ending
    {
        Enter,
        Escape,
        ClickElsewhere
    };
    const struct
    {
        Ending ending;
        bool reported;
    } cases[] = {{Ending::Enter, true}, {Ending::Escape, false}, {Ending::ClickElsewhere, true}};
    const Rect area = tree->ScreenRect();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.ending));
        tree->editedLabels.clear();
        tree->EditLabel(c1);
        Frames(2);
        m_gui->TextInput("renamed");
        Frames();
        switch (c.ending)
        {
        case Ending::Enter:
        case Ending::Escape:
        {
            const auto key = c.ending == Ending::Enter ? platform::gui::Key::Enter : platform::gui::Key::Escape;
            m_gui->KeyEvent(key, true);
            Frames();
            m_gui->KeyEvent(key, false);
            break;
        }
        case Ending::ClickElsewhere:
            // The dialog's empty space below the tree.
            m_gui->MouseMove(static_cast<float>(area.left + 40), static_cast<float>(area.bottom + 40));
            Frames();
            m_gui->MouseButtonEvent(platform::gui::MouseButton::Left, true);
            Frames();
            m_gui->MouseButtonEvent(platform::gui::MouseButton::Left, false);
            break;
        }
        Frames(2);
        EXPECT_EQ(tree->EditingItem(), 0);
        if (c.reported)
        {
            EXPECT_EQ(tree->editedLabels, std::vector<std::string>{"renamed"});
            EXPECT_EQ(tree->GetItemText(c1), "renamed");
        }
        else
        {
            EXPECT_TRUE(tree->editedLabels.empty());
            EXPECT_EQ(tree->GetItemText(c1), "c1");
        }
        tree->SetItemText(c1, "c1");
    }
}

TEST_F(TreeCtrlXTest, RightClickAsksForTheMenuAndKeepsTheSelection)
{
    tree->SelectItem(a1);
    m_gui->MouseMove(RowX(), RowCentre(5));
    Frames();
    m_gui->MouseButtonEvent(platform::gui::MouseButton::Right, true);
    Frames();
    m_gui->MouseButtonEvent(platform::gui::MouseButton::Right, false);
    Frames();
    EXPECT_EQ(tree->contextMenus, std::vector<int>{c1});
    EXPECT_EQ(tree->GetSelectedItem(), a1);
}

TEST_F(TreeCtrlXTest, DragTimerScrollsFasterTheFartherBeyondTheEdge)
{
    struct Period
    {
        int distance;
        int period;
    };
    for (const Period& entry : {Period{1, 6}, Period{19, 6}, Period{20, 5}, Period{60, 3}, Period{99, 2}, Period{100, 1},
                                Period{119, 1}, Period{120, 1}, Period{500, 1}})
        EXPECT_EQ(CTreeCtrlX::ScrollPeriod(entry.distance), entry.period) << entry.distance;

    const Rect area = tree->ScreenRect();
    struct Case
    {
        const char* name;
        int y;
        int direction;
        int everyTicks;  // 0: never
    };
    const Case cases[] = {
        {"just inside the top edge", area.top + 5, -1, 6},
        {"on the top edge", area.top, -1, 6},
        {"90 pixels above the top", area.top - 90, -1, 1},
        {"in the middle", (area.top + area.bottom) / 2, 0, 0},
        {"just past the top band", area.top + CTreeCtrlX::kScrollEdge, 0, 0},
        {"just past the bottom band", area.bottom - CTreeCtrlX::kScrollEdge, 0, 0},
        {"just inside the bottom edge", area.bottom - 5, 1, 6},
        {"30 pixels below the bottom", area.bottom + 30, 1, 4},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        std::vector<int> scrolledAt;
        const int first = tree->GetTimerTicks() + 1;
        for (int tick = 0; tick < 12; ++tick)
        {
            if (const int direction = tree->DragTimerTick(entry.y))
            {
                EXPECT_EQ(direction, entry.direction);
                scrolledAt.push_back(tree->GetTimerTicks());
            }
        }
        EXPECT_EQ(tree->GetTimerTicks(), first + 11);
        if (entry.everyTicks == 0)
        {
            EXPECT_TRUE(scrolledAt.empty());
            continue;
        }
        ASSERT_FALSE(scrolledAt.empty());
        for (const int at : scrolledAt)
            EXPECT_EQ(at % entry.everyTicks, 0);
        EXPECT_EQ(static_cast<int>(scrolledAt.size()), (first + 11) / entry.everyTicks - (first - 1) / entry.everyTicks);
    }
}
}
