#include "devtools/TreeCtrlX.h"

CTreeCtrlX::CTreeCtrlX(int id, const platform::gui::Rect& rect) : TreeControl(id, rect)
{
    EnableDragDrop(true);
    SetLabelLimit(kMaxLabelLength);
}

bool CTreeCtrlX::OnNotification(int code)
{
    switch (code)
    {
    case platform::gui::kDrop:
        MoveItem(DragItem(), DropTarget());
        return true;
    case platform::gui::kEndLabelEdit:
    {
        const Item item = LastEditedItem();
        std::string label = EditedLabel();
        if (label.size() > kMaxLabelLength)
            label.resize(kMaxLabelLength);
        if (Exists(item) && OnLabelEdited(item, label))
            SetItemText(item, label);
        return true;
    }
    case platform::gui::kRightClicked:
    {
        // The context menu does not move the selection.
        const Item selected = GetSelectedItem();
        if (Exists(RightClickedItem()))
            ShowContextMenu(RightClickedItem());
        SelectItem(selected);
        return true;
    }
    default:
        return false;
    }
}

CTreeCtrlX::Item CTreeCtrlX::CopyItem(Item item, Item newParent)
{
    if (!Exists(item) || (newParent != kRoot && !Exists(newParent)))
        return 0;
    const Item copy = InsertItem(GetItemText(item), newParent, GetItemImage(item));
    SetItemData(copy, GetItemData(item));
    OnItemMoved(item, copy);
    return copy;
}

CTreeCtrlX::Item CTreeCtrlX::CopySubtree(Item item, Item newParent)
{
    const Item copy = CopyItem(item, newParent);
    if (copy == 0)
        return 0;
    // A copy of the list: the copies join the tree while it is walked.
    const std::vector<Item> children = GetChildren(item);
    for (const Item child : children)
        CopySubtree(child, copy);
    return copy;
}

CTreeCtrlX::Item CTreeCtrlX::GetNextItemPreOrder(Item item) const
{
    if (const Item child = GetChildItem(item))
        return child;
    for (Item at = item; at != kRoot; at = GetParentItem(at))
    {
        if (const Item sibling = GetNextSiblingItem(at))
            return sibling;
    }
    return 0;
}

bool CTreeCtrlX::IsWithin(Item item, Item ancestor) const
{
    for (Item at = item; at != kRoot; at = GetParentItem(at))
    {
        if (at == ancestor)
            return true;
    }
    return false;
}

CTreeCtrlX::Item CTreeCtrlX::MoveItem(Item dragged, Item target)
{
    if (!Exists(dragged))
        return 0;
    if (target != kRoot && (!Exists(target) || IsWithin(target, dragged)))
        return 0;
    // An object is no folder: what is dropped on it joins the object's folder.
    if (target != kRoot && GetItemData(target) != 0)
        target = GetParentItem(target);
    if (target != kRoot)
        Expand(target, true);
    const Item copy = CopySubtree(dragged, target);
    if (copy == 0)
        return 0;
    DeleteItem(dragged);
    SelectItem(copy);
    return copy;
}

int CTreeCtrlX::ScrollPeriod(int distance)
{
    const int steps = distance / kScrollStepPixels;
    return steps < kSlowestScrollPeriod ? kSlowestScrollPeriod - steps : 1;
}

// Scrolling up, the row that was first shown whole becomes the drop target;
// scrolling down, the row that comes into sight at the bottom, or none.
void CTreeCtrlX::TargetAfterScroll(int lines)
{
    const std::vector<Item>& rows = DrawnRows();
    const int first = FirstWholeRow();
    if (first < 0)
        return;
    const size_t index = lines < 0 ? static_cast<size_t>(first) : static_cast<size_t>(first + WholeRowCount());
    SetDropTarget(index < rows.size() ? rows[index] : 0);
}

int CTreeCtrlX::DragTimerTick(int screenY)
{
    ++m_timerTicks;
    const platform::gui::Rect& area = ScreenRect();
    int direction = 0;
    int distance = 0;
    if (screenY < area.top + kScrollEdge)
    {
        direction = -1;
        distance = area.top + kScrollEdge - screenY;
    }
    else if (screenY > area.bottom - kScrollEdge)
    {
        direction = 1;
        distance = screenY - (area.bottom - kScrollEdge);
    }
    if (direction == 0 || m_timerTicks % ScrollPeriod(distance) != 0)
        return 0;
    return direction;
}

void CTreeCtrlX::Draw()
{
    TreeControl::Draw();
    const auto now = std::chrono::steady_clock::now();
    if (!IsDragging())
    {
        m_timerRunning = false;
        return;
    }
    // The timer starts with the drag and ticks every 75 ms of it.
    if (!m_timerRunning)
    {
        m_timerRunning = true;
        m_timerTicks = 0;
        m_timerElapsed = {};
        m_lastDraw = now;
    }
    m_timerElapsed += now - m_lastDraw;
    m_lastDraw = now;
    const auto period = std::chrono::milliseconds(kDragTimerMilliseconds);
    while (m_timerElapsed >= period)
    {
        m_timerElapsed -= period;
        if (const int lines = DragTimerTick(MouseScreenY()))
        {
            ScrollLines(lines);
            TargetAfterScroll(lines);
        }
    }
}
