#pragma once

#include "platform/gui/GuiControls.h"

#include <chrono>
#include <string>

// The tree of the developer dialogs: items move with their whole subtree by
// drag and drop (the list scrolls while an item is held near its top or
// bottom edge), labels are edited in place up to 127 characters, and a right
// click asks for a context menu. It knows nothing of what the items stand
// for: a subclass reacts through the three hooks. The dialog that holds the
// tree hands it the tree's notifications through OnNotification.
class CTreeCtrlX : public platform::gui::TreeControl
{
public:
    static constexpr size_t kMaxLabelLength = 127;
    // The drag timer's period, and the band along the edges where it scrolls.
    static constexpr int kDragTimerMilliseconds = 75;
    static constexpr int kScrollEdge = 10;
    static constexpr int kScrollStepPixels = 20;
    static constexpr int kSlowestScrollPeriod = 6;

    CTreeCtrlX(int id, const platform::gui::Rect& rect);

    // From the holding dialog's OnCommand for this tree's id; true when the
    // notification was the tree's own business.
    bool OnNotification(int code);

    // Copies the item (text, image, data) as the last child of newParent
    // (kRoot: the top level) and reports the move; 0 when either is unknown.
    Item CopyItem(Item item, Item newParent);
    // The item and, below the copy, all its children in order, recursively.
    Item CopySubtree(Item item, Item newParent);
    Item GetNextItemPreOrder(Item item) const;
    // Whether item lies below ancestor (or is it).
    bool IsWithin(Item item, Item ancestor) const;

    // The drop of dragged onto target: refused onto the item itself or what
    // lies below it; onto an item with data (an object, not a folder) it
    // goes into that item's folder. Returns the moved item, 0 when nothing
    // moved.
    Item MoveItem(Item dragged, Item target);

    // One tick of the drag timer with the cursor at screenY: -1 when the list
    // scrolls a line up, 1 down, 0 not this tick.
    int DragTimerTick(int screenY);
    int GetTimerTicks() const { return m_timerTicks; }
    // How many ticks pass between two scrolled lines with the cursor that
    // far inside the edge band or beyond it (distance >= 1).
    static int ScrollPeriod(int distance);
    // After the drag timer scrolled the list by lines: the row that was
    // first shown whole (up), or the one coming into sight below (down, none
    // at the end), becomes the drop target.
    void TargetAfterScroll(int lines);

protected:
    virtual void OnItemMoved(Item /*oldItem*/, Item /*newItem*/) {}
    virtual void ShowContextMenu(Item /*item*/) {}
    // True accepts the edited label.
    virtual bool OnLabelEdited(Item /*item*/, const std::string& /*label*/) { return true; }

    void Draw() override;

private:
    int m_timerTicks = 0;
    std::chrono::steady_clock::duration m_timerElapsed{};
    std::chrono::steady_clock::time_point m_lastDraw{};
    bool m_timerRunning = false;
};
