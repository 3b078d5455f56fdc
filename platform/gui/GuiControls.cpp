/*
 * Draws the controls of a dialog with Dear ImGui at fixed pixel rectangles and turns user actions
 * into commands for the parent dialog. Text, selection and position live in the control objects; a
 * Draw hands them to an ImGui widget, stores what the user changed and then calls Command, so the
 * new state is in place before the dialog hears of it. Draw methods share one pattern:
 * ControlScope computes the display rectangle, places the ImGui cursor and opens an ID scope for
 * the widget. They must run inside a GUI frame with the dialog's window open. The tree control
 * keeps its items as indices into one vector of nodes, with slot 0 as an undrawn root.
 */
#include "platform/gui/GuiControls.h"

#include "platform/gui/GuiDialog.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gui
{
namespace
{
ImU32 ToImColour(Colour colour)
{
    return IM_COL32(colour.r, colour.g, colour.b, colour.a);
}

// The control's rectangle on the display, from its dialog's client origin.
Rect ScreenRectOf(const Control& control)
{
    // A control without a dialog is placed from the display's corner. With a client origin of
    // (100, 50), a rectangle 10, 20, 60, 40 becomes 110, 70, 160, 90.
    const Dialog* dialog = control.Parent();
    const int originX = dialog != nullptr ? dialog->ClientOriginX() : 0;
    const int originY = dialog != nullptr ? dialog->ClientOriginY() : 0;
    const Rect& r = control.GetRect();
    return Rect{originX + r.left, originY + r.top, originX + r.right, originY + r.bottom};
}

ImVec2 TopLeft(const Rect& r)
{
    return ImVec2(static_cast<float>(r.left), static_cast<float>(r.top));
}

ImVec2 SizeOf(const Rect& r)
{
    // ImGui reads zero and negative sizes as automatic ones, so both sides are at least 1.
    return ImVec2(static_cast<float>(std::max(r.Width(), 1)), static_cast<float>(std::max(r.Height(), 1)));
}

// Frame padding that makes a framed control exactly `height` pixels tall.
ImVec2 PaddingFor(int height)
{
    // ImGui makes a frame as tall as the font plus twice this padding. Height 21 with a 13 pixel
    // font gives 4; height 10 gives 0, and the frame stays 13 tall.
    const float vertical = std::max(0.0f, (static_cast<float>(height) - ImGui::GetFontSize()) * 0.5f);
    return ImVec2(3.0f, vertical);
}

// Lets Paint code draw in pixels counted from a corner given at construction; At adds that corner
// to every point. The draw list is borrowed and belongs to the current frame.
class DrawListPainter : public Painter
{
public:
    DrawListPainter(ImDrawList* list, ImVec2 origin) : m_list(list), m_origin(origin) {}

    void FillRect(int left, int top, int right, int bottom, Colour colour) override
    {
        m_list->AddRectFilled(At(left, top), At(right, bottom), ToImColour(colour));
    }
    void Line(int x0, int y0, int x1, int y1, Colour colour, float width) override
    {
        m_list->AddLine(At(x0, y0), At(x1, y1), ToImColour(colour), width);
    }
    void FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Colour colour) override
    {
        m_list->AddTriangleFilled(At(x0, y0), At(x1, y1), At(x2, y2), ToImColour(colour));
    }
    void Text(int x, int y, const std::string& text, Colour colour) override
    {
        m_list->AddText(At(x, y), ToImColour(colour), text.c_str(), text.c_str() + text.size());
    }
    int TextWidth(const std::string& text) override
    {
        // Measured in the current ImGui font, with the fraction of a pixel cut off.
        return static_cast<int>(ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size()).x);
    }

private:
    ImVec2 At(int x, int y) const { return ImVec2(m_origin.x + static_cast<float>(x), m_origin.y + static_cast<float>(y)); }
    ImDrawList* m_list;
    ImVec2 m_origin;
};

// Places the next item at the control's rectangle and disables it when the
// control is; the destructor undoes both.
class ControlScope
{
public:
    // Writes the display rectangle through `screen`, so a Draw may read it only after this
    // constructor. The enabled state is taken once, which keeps BeginDisabled and EndDisabled
    // paired even if the control is switched while it draws.
    explicit ControlScope(const Control& control, Rect& screen) : m_disabled(!control.IsEnabled())
    {
        screen = ScreenRectOf(control);
        ImGui::SetCursorScreenPos(TopLeft(screen));
        // The control's address as ID keeps two fields that both use "##edit" apart within one
        // dialog.
        ImGui::PushID(&control);
        if (m_disabled)
            ImGui::BeginDisabled();
    }
    ~ControlScope()
    {
        if (m_disabled)
            ImGui::EndDisabled();
        ImGui::PopID();
    }
    ControlScope(const ControlScope&) = delete;
    ControlScope& operator=(const ControlScope&) = delete;

private:
    bool m_disabled;
};

void ClippedText(const Rect& screen, const std::string& text, bool centre)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 size = ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size());
    float x = static_cast<float>(screen.left);
    // Text 40 wide in a rectangle of 100 starts 30 pixels in. Text wider than the rectangle starts
    // at the left edge and is cut on the right.
    if (centre)
        x += std::max(0.0f, (static_cast<float>(screen.Width()) - size.x) * 0.5f);
    const ImVec4 clip(static_cast<float>(screen.left), static_cast<float>(screen.top), static_cast<float>(screen.right),
                      static_cast<float>(screen.bottom));
    // The wrap width of 0 keeps the text on one line unless it holds line breaks; the clip
    // rectangle cuts it to the pixel.
    list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(x, static_cast<float>(screen.top)),
                  ImGui::GetColorU32(ImGuiCol_Text), text.c_str(), text.c_str() + text.size(), 0.0f, &clip);
}
}

void Control::Command(int code)
{
    // The dialog gets the control's id with the code. Without a parent the command is dropped.
    if (m_parent != nullptr)
        m_parent->PostCommand(m_id, code);
}

Label::Label(int id, const Rect& rect, std::string text, Align align, bool frame)
    : Control(id, rect, std::move(text)), m_align(align), m_frame(frame)
{
}

void Label::Draw()
{
    Rect& screen = DrawnRect();
    ControlScope scope(*this, screen);
    // A framed label is a white outline only; its text is not drawn.
    if (m_frame)
        ImGui::GetWindowDrawList()->AddRect(TopLeft(screen), ImVec2(static_cast<float>(screen.right), static_cast<float>(screen.bottom)),
                                            IM_COL32(255, 255, 255, 255));
    else
        ClippedText(screen, Text(), m_align == Align::Centre);
    // Draw-list calls take no room in the layout, so Dummy submits the rectangle as an item.
    ImGui::Dummy(SizeOf(screen));
}

GroupBox::GroupBox(int id, const Rect& rect, std::string text) : Control(id, rect, std::move(text)) {}

void GroupBox::Draw()
{
    Rect& screen = DrawnRect();
    ControlScope scope(*this, screen);
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The top line sits half a font height down so that it runs through the middle of the caption.
    const float half = ImGui::GetFontSize() * 0.5f;
    list->AddRect(ImVec2(static_cast<float>(screen.left), static_cast<float>(screen.top) + half),
                  ImVec2(static_cast<float>(screen.right), static_cast<float>(screen.bottom)), ImGui::GetColorU32(ImGuiCol_Border));
    const ImVec2 size = ImGui::CalcTextSize(Text().c_str());
    const ImVec2 at(static_cast<float>(screen.left) + 8.0f, static_cast<float>(screen.top));
    // Painting the window's background behind the caption, 2 pixels wider on each side, breaks the
    // border line there. No ImGui item is submitted, so the box takes no mouse input from the
    // controls inside it.
    list->AddRectFilled(ImVec2(at.x - 2.0f, at.y), ImVec2(at.x + size.x + 2.0f, at.y + size.y), ImGui::GetColorU32(ImGuiCol_WindowBg));
    list->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), Text().c_str());
}

EditField::EditField(int id, const Rect& rect, std::string text, size_t limit)
    : Control(id, rect, std::move(text)), m_limit(limit)
{
}

void EditField::Draw()
{
    Rect& screen = DrawnRect();
    ControlScope scope(*this, screen);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, PaddingFor(screen.Height()));
    ImGui::SetNextItemWidth(static_cast<float>(screen.Width()));
    // Selecting everything on focus is for the single-line forms; the multi-line one passes only
    // the read-only flag.
    const ImGuiInputTextFlags flags = (m_readOnly ? ImGuiInputTextFlags_ReadOnly : 0) | ImGuiInputTextFlags_AutoSelectAll;
    bool changed = false;
    if (m_multiLine)
    {
        std::string text = Text();
        changed = ImGui::InputTextMultiline("##edit", &text, SizeOf(screen), m_readOnly ? ImGuiInputTextFlags_ReadOnly : 0);
        if (changed)
            SetText(std::move(text));
    }
    else if (m_limit > 0)
    {
        // One byte more than the limit holds the terminator: a limit of 3 gives 4 bytes, and ImGui
        // refuses what does not fit. The limit counts UTF-8 bytes. A longer stored text is shown
        // cut, but stays whole until the user edits it.
        std::vector<char> buffer(m_limit + 1, '\0');
        const std::string& text = Text();
        std::memcpy(buffer.data(), text.data(), std::min(text.size(), m_limit));
        changed = ImGui::InputText("##edit", buffer.data(), buffer.size(), flags);
        if (changed)
            SetText(buffer.data());
    }
    else
    {
        std::string text = Text();
        // This overload from imgui_stdlib grows the string as needed, so there is no limit.
        changed = ImGui::InputText("##edit", &text, flags);
        if (changed)
            SetText(std::move(text));
    }
    // Asks about the item submitted last, so it must directly follow the input field.
    m_active = ImGui::IsItemActive();
    ImGui::PopStyleVar();
    if (changed)
        Command(kEditChanged);
}

Hyperlink::Hyperlink(int id, const Rect& rect, std::string text) : Control(id, rect, std::move(text)) {}

void Hyperlink::Draw()
{
    Rect& screen = DrawnRect();
    ControlScope scope(*this, screen);
    const ImVec2 size = ImGui::CalcTextSize(Text().c_str());
    const ImVec2 at = TopLeft(screen);
    const ImU32 colour = IM_COL32(80, 150, 255, 255);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddText(at, colour, Text().c_str());
    list->AddLine(ImVec2(at.x, at.y + size.y), ImVec2(at.x + size.x, at.y + size.y), colour);
    // The clickable area is the text's size, not the whole rectangle. The cursor still stands at
    // the top left, as the draw-list calls above do not move it.
    if (ImGui::InvisibleButton("##link", ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f))) && IsEnabled())
        Command(kClicked);
    // ImGui reports no hover for a disabled item, so a disabled link keeps the normal pointer.
    if (ImGui::IsItemHovered())
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

PushButton::PushButton(int id, const Rect& rect, std::string caption, bool isDefault)
    : Control(id, rect, std::move(caption)), m_default(isDefault)
{
}

void PushButton::Draw()
{
    Rect& screen = DrawnRect();
    ControlScope scope(*this, screen);
    // The default button is marked by a border; Enter is not handled here.
    if (m_default)
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    // ImGui hides what follows "##" but hashes the whole label: an empty caption still gets an ID,
    // and a changed caption makes a different button for ImGui.
    if (ImGui::Button((Text() + "##button").c_str(), SizeOf(screen)))
        Command(kClicked);
    if (m_default)
        ImGui::PopStyleVar();
}

CheckBox::CheckBox(int id, const Rect& rect, std::string text, bool textLeft)
    : Control(id, rect, std::move(text)), m_textLeft(textLeft)
{
}

void CheckBox::Draw()
{
    Rect& screen = DrawnRect();
    ControlScope scope(*this, screen);
    // Font height plus the 1 pixel padding on both sides, which is the size ImGui gives the box:
    // 15 for a 13 pixel font.
    const float box = ImGui::GetFontSize() + 2.0f;
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(1.0f, 1.0f));
    bool clicked = false;
    if (m_textLeft)
    {
        // The label on the left and the box at the right end, clicked as one.
        Rect textRect{screen.left, screen.top, screen.right - static_cast<int>(box) - 4, screen.bottom};
        ClippedText(textRect, Text(), false);
        // With the right edge at 200 and a box of 15, the text ends at 181 and the box begins at
        // 185, a gap of 4.
        ImGui::SetCursorScreenPos(ImVec2(static_cast<float>(screen.right) - box, static_cast<float>(screen.top)));
        clicked = ImGui::Checkbox("##check", &m_checked);
    }
    else
    {
        clicked = ImGui::Checkbox((Text() + "##check").c_str(), &m_checked);
    }
    ImGui::PopStyleVar();
    // Checkbox has already flipped m_checked, so the dialog reads the new state.
    if (clicked)
        Command(kClicked);
}

// A selection of -1 means none, here and in the methods below. These methods change the list
// without posting a command.
void ItemList::ResetContent()
{
    m_items.clear();
    m_selection = -1;
}

int ItemList::AddString(std::string text)
{
    m_items.push_back(std::move(text));
    return static_cast<int>(m_items.size()) - 1;
}

void ItemList::DeleteString(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_items.erase(m_items.begin() + index);
    // Keeps the selection on the same string. With 3 selected, deleting 1 moves it to 2, deleting
    // 3 clears it and deleting 5 leaves it.
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection;
}

const std::string& ItemList::GetItem(int index) const
{
    // An index out of range, such as the -1 of no selection, yields this shared empty string. A
    // reference to a real item lasts only until the list changes.
    static const std::string kNone;
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)] : kNone;
}

void ItemList::SetCurSel(int index)
{
    // An index out of range clears the selection.
    m_selection = index >= 0 && index < GetCount() ? index : -1;
}

int ItemList::FindStringExact(const std::string& text) const
{
    // Compares case and all, and the first of several equal strings wins.
    const auto found = std::find(m_items.begin(), m_items.end(), text);
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

ComboBox::ComboBox(int id, const Rect& rect) : ItemList(id, rect, {}) {}

void ComboBox::Draw()
{
    Rect& screen = DrawnRect();
    ControlScope scope(*this, screen);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3.0f, 2.0f));
    ImGui::SetNextItemWidth(static_cast<float>(screen.Width()));
    // The rectangle's height is the opened list's, as for a drop-down list.
    const float listHeight = static_cast<float>(std::max(screen.Height(), 40));
    // Applies to the next window, the popup that BeginCombo opens: up to listHeight tall, and at
    // least 40 is allowed so that a flat rectangle still shows some rows.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(10000.0f, listHeight));
    int chosen = -1;
    if (ImGui::BeginCombo("##combo", GetItem(m_selection).c_str()))
    {
        for (int i = 0; i < GetCount(); ++i)
        {
            // The row number as ID keeps equal strings apart.
            ImGui::PushID(i);
            if (ImGui::Selectable(m_items[static_cast<size_t>(i)].c_str(), i == m_selection))
                chosen = i;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::PopStyleVar();
    // Applied after the loop, so the rows of one frame are drawn against one selection. Picking
    // the current item again posts nothing.
    if (chosen >= 0 && chosen != m_selection)
    {
        m_selection = chosen;
        Command(kSelectionChanged);
    }
}

ListBox::ListBox(int id, const Rect& rect) : ItemList(id, rect, {}) {}

void ListBox::Draw()
{
    Rect& screen = DrawnRect();
    ControlScope scope(*this, screen);
    int chosen = -1;
    bool doubleClicked = false;
    if (ImGui::BeginListBox("##list", SizeOf(screen)))
    {
        for (int i = 0; i < GetCount(); ++i)
        {
            ImGui::PushID(i);
            // With this flag the row also reports the second click of a double click, which is
            // then told apart below.
            if (ImGui::Selectable(m_items[static_cast<size_t>(i)].c_str(), i == m_selection,
                                  ImGuiSelectableFlags_AllowDoubleClick))
            {
                chosen = i;
                doubleClicked = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            }
            // Asked right after the row is submitted, since ImGui scrolls to the last item; 1.0
            // puts the row at the bottom edge.
            if (i == m_scrollTo)
                ImGui::SetScrollHereY(1.0f);
            ImGui::PopID();
        }
        // Cleared only when the list was drawn, so a request made while it is clipped away waits.
        m_scrollTo = -1;
        ImGui::EndListBox();
    }
    if (chosen >= 0 && chosen != m_selection)
    {
        m_selection = chosen;
        Command(kSelectionChanged);
    }
    // Posted after any selection change, so the double-clicked row is already the selected one.
    if (doubleClicked)
        Command(kDoubleClicked);
}

Slider::Slider(int id, const Rect& rect, bool ticks) : Control(id, rect, {}), m_ticks(ticks) {}

void Slider::SetRange(int minimum, int maximum)
{
    m_min = minimum;
    // A maximum below the minimum collapses the range: SetRange(10, 5) gives 10 to 10. The
    // position is then pulled into the new range without a command.
    m_max = std::max(minimum, maximum);
    SetPos(m_pos);
}

void Slider::SetPos(int position)
{
    // std::clamp needs m_min not above m_max, which SetRange ensures.
    m_pos = std::clamp(position, m_min, m_max);
}

void Slider::Draw()
{
    Rect& screen = DrawnRect();
    ControlScope scope(*this, screen);
    // Ticks get the lowest 6 pixels of the rectangle, and the frame below is sized for 20 pixels
    // at most.
    const int height = m_ticks ? screen.Height() - 6 : screen.Height();
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, PaddingFor(std::min(height, 20)));
    ImGui::SetNextItemWidth(static_cast<float>(screen.Width()));
    int position = m_pos;
    // Works on a copy so that a real change can be told afterwards. The empty format hides the
    // number, and the flag also clamps values typed in.
    const bool moved = ImGui::SliderInt("##slider", &position, m_min, m_max, "", ImGuiSliderFlags_AlwaysClamp);
    ImGui::PopStyleVar();
    // An empty range has no ticks, and the division by range below needs it above zero.
    if (m_ticks && m_max > m_min)
    {
        // A tick per step when there are few, otherwise at every tenth.
        const int range = m_max - m_min;
        // Rounded up to keep the ticks few. A range of 20 gives step 1 and 21 ticks, 25 gives step
        // 3 and 9 ticks, 100 gives step 10 and 11 ticks.
        const int step = range <= 20 ? 1 : (range + 9) / 10;
        ImDrawList* list = ImGui::GetWindowDrawList();
        const float y = static_cast<float>(screen.bottom) - 4.0f;
        for (int value = m_min; value <= m_max; value += step)
        {
            // Ticks span the width less 6 pixels at each end. With a width of 112 and a range of 0
            // to 100, value 50 falls 56 pixels from the left.
            const float x = static_cast<float>(screen.left) + 6.0f +
                            (static_cast<float>(screen.Width()) - 12.0f) * static_cast<float>(value - m_min) / static_cast<float>(range);
            list->AddLine(ImVec2(x, y), ImVec2(x, y + 3.0f), ImGui::GetColorU32(ImGuiCol_Text));
        }
    }
    if (moved && position != m_pos)
    {
        m_pos = position;
        Command(kValueChanged);
    }
}

ProgressBar::ProgressBar(int id, const Rect& rect) : Control(id, rect, {}) {}

void ProgressBar::SetRange(int minimum, int maximum)
{
    m_min = minimum;
    // As for the slider, an inverted range collapses to its minimum, which keeps the clamp in
    // SetPos valid.
    m_max = std::max(minimum, maximum);
    SetPos(m_pos);
}

void ProgressBar::SetPos(int position)
{
    m_pos = std::clamp(position, m_min, m_max);
}

float ProgressBar::Fraction() const
{
    // An empty range counts as no progress and avoids dividing by zero. In a range of 0 to 200,
    // position 50 gives 0.25.
    if (m_max <= m_min)
        return 0.0f;
    return static_cast<float>(m_pos - m_min) / static_cast<float>(m_max - m_min);
}

void ProgressBar::Draw()
{
    Rect& screen = DrawnRect();
    ControlScope scope(*this, screen);
    // The empty overlay text replaces the percentage ImGui would print.
    ImGui::ProgressBar(Fraction(), SizeOf(screen), "");
}

// The mouse handlers do nothing by default, so a derived control overrides just the ones it needs.
void CustomControl::OnMouseMove(bool, int, int) {}

void CustomControl::OnLeftButtonDown(int, int) {}

void CustomControl::Draw()
{
    Rect& screen = DrawnRect();
    ControlScope scope(*this, screen);
    // Claims the mouse over the rectangle, so a press here does not reach the window behind. The
    // item queries further down refer to this button.
    ImGui::InvisibleButton("##custom", SizeOf(screen));
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Cut to the rectangle and, through the last argument, to the dialog's own clipping, whatever
    // Paint draws.
    list->PushClipRect(TopLeft(screen), ImVec2(static_cast<float>(screen.right), static_cast<float>(screen.bottom)), true);
    DrawListPainter painter(list, TopLeft(screen));
    Paint(painter, screen.Width(), screen.Height());
    list->PopClipRect();

    // Like a pressed button, the control keeps the mouse while it is dragged.
    const ImGuiIO& io = ImGui::GetIO();
    if (!ImGui::IsMousePosValid())
        return;  // no mouse over the window
    // Counted from the control's corner. During a drag outside it they can be negative or exceed
    // its size.
    const int x = static_cast<int>(io.MousePos.x) - screen.left;
    const int y = static_cast<int>(io.MousePos.y) - screen.top;
    // A press is reported before the move of the same frame.
    if (ImGui::IsItemActivated())
        OnLeftButtonDown(x, y);
    // Every new mouse position over the control is reported, the first one
    // too, as the window system reports the mouse entering.
    const bool over = ImGui::IsItemHovered() || ImGui::IsItemActive();
    if (over && (!m_mouseSeen || x != m_mouseX || y != m_mouseY))
        OnMouseMove(ImGui::IsItemActive() && io.MouseDown[0], x, y);
    // Cleared when the mouse leaves, so its return is reported even at the same pixel.
    m_mouseSeen = over;
    m_mouseX = x;
    m_mouseY = y;
}

// Creates the root in slot 0, which is not drawn itself. An Item is an index into m_nodes, and
// because 0 is the root it also serves as "none" for the selection, the edit and the scroll
// request.
TreeControl::TreeControl(int id, const Rect& rect) : Control(id, rect, {})
{
    m_nodes.emplace_back();
    m_nodes[0].alive = true;
    m_nodes[0].expanded = true;
}

const TreeControl::Node* TreeControl::Find(Item item) const
{
    // Deleted items keep their slot, so a valid index is not enough and the alive flag decides.
    // The pointer returned holds only until m_nodes grows.
    if (item < 0 || item >= static_cast<int>(m_nodes.size()) || !m_nodes[static_cast<size_t>(item)].alive)
        return nullptr;
    return &m_nodes[static_cast<size_t>(item)];
}

TreeControl::Node* TreeControl::Find(Item item)
{
    // The cast is sound because this overload runs on a tree that is not const.
    return const_cast<Node*>(static_cast<const TreeControl*>(this)->Find(item));
}

TreeControl::Item TreeControl::InsertItem(std::string text, Item parent, int image)
{
    // An unknown or deleted parent adds nothing and returns 0.
    if (Find(parent) == nullptr)
        return 0;
    Node node;
    node.text = std::move(text);
    node.parent = parent;
    node.image = image;
    node.alive = true;
    m_nodes.push_back(std::move(node));
    const Item item = static_cast<Item>(m_nodes.size()) - 1;
    // The parent is looked up by index after push_back, which may have moved the nodes. New items
    // go at the end, so a slot freed by DeleteItem is not used again.
    m_nodes[static_cast<size_t>(parent)].children.push_back(item);
    return item;
}

// Clears an item and everything below it, children first because the reset empties the child list.
// The slot stays in the vector so the indices of other items remain valid.
void TreeControl::Forget(Item item)
{
    Node& node = m_nodes[static_cast<size_t>(item)];
    for (const Item child : node.children)
        Forget(child);
    node = Node();
    if (m_selected == item)
        m_selected = 0;
    if (m_editing == item)
        m_editing = 0;
    if (m_pendingEdit == item)
        m_pendingEdit = 0;
    if (m_scrollTo == item)
        m_scrollTo = 0;
}

bool TreeControl::DeleteItem(Item item)
{
    Node* node = Find(item);
    if (node == nullptr || item == kRoot)
        return false;
    // The item leaves its parent's list before Forget wipes the link to that parent.
    std::vector<Item>& siblings = m_nodes[static_cast<size_t>(node->parent)].children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    Forget(item);
    return true;
}

void TreeControl::DeleteAllItems()
{
    // Keeps only the root, so numbering starts again at 1: an Item held from before may later name
    // a different node.
    m_nodes.resize(1);
    m_nodes[0].children.clear();
    m_selected = 0;
    m_editing = 0;
    m_pendingEdit = 0;
    m_scrollTo = 0;
}

int TreeControl::GetCount() const
{
    // Skips the root and the slots of deleted items.
    return static_cast<int>(std::count_if(m_nodes.begin() + 1, m_nodes.end(), [](const Node& n) { return n.alive; }));
}

bool TreeControl::Exists(Item item) const
{
    // The root does not count, so SelectItem and EditLabel treat it like an unknown item.
    return item != kRoot && Find(item) != nullptr;
}

const std::string& TreeControl::GetItemText(Item item) const
{
    static const std::string kNone;
    const Node* node = Find(item);
    return node != nullptr ? node->text : kNone;
}

void TreeControl::SetItemText(Item item, std::string text)
{
    if (Node* node = Find(item))
        node->text = std::move(text);
}

uintptr_t TreeControl::GetItemData(Item item) const
{
    const Node* node = Find(item);
    return node != nullptr ? node->data : 0;
}

void TreeControl::SetItemData(Item item, uintptr_t data)
{
    if (Node* node = Find(item))
        node->data = data;
}

int TreeControl::GetItemImage(Item item) const
{
    const Node* node = Find(item);
    // For an unknown item, -1 is returned, the range DrawItem takes as having no image.
    return node != nullptr ? node->image : -1;
}

TreeControl::Item TreeControl::GetParentItem(Item item) const
{
    const Node* node = Find(item);
    return node != nullptr ? node->parent : 0;
}

const std::vector<TreeControl::Item>& TreeControl::GetChildren(Item item) const
{
    // Unknown items share this empty list. A real list is returned by reference, so inserting or
    // deleting while walking it needs a copy.
    static const std::vector<Item> kNone;
    const Node* node = Find(item);
    return node != nullptr ? node->children : kNone;
}

TreeControl::Item TreeControl::GetChildItem(Item item) const
{
    const std::vector<Item>& children = GetChildren(item);
    return children.empty() ? 0 : children.front();
}

TreeControl::Item TreeControl::GetNextSiblingItem(Item item) const
{
    const Node* node = Find(item);
    if (node == nullptr || item == kRoot)
        return 0;
    const std::vector<Item>& siblings = m_nodes[static_cast<size_t>(node->parent)].children;
    const auto at = std::find(siblings.begin(), siblings.end(), item);
    // With children 3, 5 and 8, the one after 5 is 8, and after 8 comes 0. Starting from
    // GetChildItem, a loop until 0 visits them all.
    return at == siblings.end() || at + 1 == siblings.end() ? 0 : *(at + 1);
}

void TreeControl::Expand(Item item, bool expand)
{
    if (Node* node = Find(item))
        node->expanded = expand;
}

bool TreeControl::IsExpanded(Item item) const
{
    const Node* node = Find(item);
    return node != nullptr && node->expanded;
}

void TreeControl::SelectItem(Item item)
{
    // The root, a deleted or an unknown item clears the selection. No command is posted, unlike
    // for a click.
    m_selected = Exists(item) ? item : 0;
}

void TreeControl::EditLabel(Item item)
{
    if (!Exists(item))
        return;
    m_editing = item;
    // The edit runs on a copy, so the node keeps its text meanwhile. DrawItem shows the field and
    // takes the focus at the next drawing.
    m_editText = GetItemText(item);
    m_focusEdit = true;
}

void TreeControl::EndLabelEdit(bool keep)
{
    if (m_editing == 0)
        return;
    // The command is delivered after m_editing is cleared, so the item is remembered here. The
    // typed text stays in m_editText; the node's own text is not changed by this method.
    m_lastEdited = m_editing;
    if (keep)
        Command(kEndLabelEdit);
    m_editing = 0;
}

// Draws one row, handles its mouse input and its label edit, then recurses into the children when
// it is open.
void TreeControl::DrawItem(Item item)
{
    Node& node = m_nodes[static_cast<size_t>(item)];
    ImGui::PushID(item);
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick |
                               ImGuiTreeNodeFlags_SpanAvailWidth;
    // ImGui reports a leaf as open, and that is stored below: a drawn item without children counts
    // as expanded, and children added later show at once unless Expand closes it.
    if (node.children.empty())
        flags |= ImGuiTreeNodeFlags_Leaf;
    // During a drag the row under the mouse is highlighted like the selected one.
    if (item == m_selected || (m_dragging && item == m_dropTarget))
        flags |= ImGuiTreeNodeFlags_Selected;
    // The node's own flag decides, so Expand takes effect here; a click on the arrow comes back
    // through the result of TreeNodeEx.
    ImGui::SetNextItemOpen(node.expanded);
    const bool editing = item == m_editing;
    // Room for the image before the text: spaces of the GUI font.
    const bool image = m_imagePainter && node.image >= 0;
    const int imageSize = static_cast<int>(ImGui::GetFontSize());
    std::string label;
    if (image)
    {
        const float space = std::max(1.0f, ImGui::CalcTextSize(" ").x);
        // Rounded up to whole spaces. An image of 13 plus a gap of 3 with spaces 7 wide needs 3 of
        // them, 21 pixels.
        label.assign(static_cast<size_t>(std::ceil(static_cast<float>(imageSize + 3) / space)), ' ');
    }
    // While editing, the text is left out because the input field takes its place.
    if (!editing)
        label += node.text;
    // "%s" keeps a percent sign in the text from being read as a format. The fixed "##item" under
    // PushID keeps the row's identity when its text changes.
    const bool open = ImGui::TreeNodeEx("##item", flags, "%s", label.c_str());
    {
        const ImDrawList* drawList = ImGui::GetWindowDrawList();
        // Counts rows that are neither cut at the top nor at the bottom. m_firstWholeRow is an
        // index into m_rows, so it is taken before this row is added.
        const bool whole = ImGui::GetItemRectMin().y >= drawList->GetClipRectMin().y &&
                           ImGui::GetItemRectMax().y <= drawList->GetClipRectMax().y;
        if (whole)
        {
            if (m_firstWholeRow < 0)
                m_firstWholeRow = static_cast<int>(m_rows.size());
            ++m_wholeRows;
        }
        m_rows.push_back(item);
    }
    if (image)
    {
        // The corner is where the label's text begins, over the spaces reserved above, centred in
        // the row's height.
        const ImVec2 corner(ImGui::GetItemRectMin().x + ImGui::GetTreeNodeToLabelSpacing(),
                            ImGui::GetItemRectMin().y + std::max(0.0f, (ImGui::GetItemRectSize().y - imageSize) * 0.5f));
        if (ImGui::IsRectVisible(corner, ImVec2(corner.x + imageSize, corner.y + imageSize)))
        {
            DrawListPainter painter(ImGui::GetWindowDrawList(), corner);
            m_imagePainter(item, painter, imageSize);
        }
    }
    if (item == m_scrollTo)
    {
        // A row already in view is left where it is; otherwise it is brought to the middle.
        if (!ImGui::IsItemVisible())
            ImGui::SetScrollHereY(0.5f);
        m_scrollTo = 0;
    }
    // The node may have been toggled by its arrow.
    m_nodes[static_cast<size_t>(item)].expanded = open;
    // A click on the arrow opens or closes the row and must not select it.
    const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left) && !ImGui::IsItemToggledOpen();
    if (clicked && item == m_selected && m_clickEdits && !editing && !ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
    {
        // The edit waits to see whether a second click makes this a double
        // click, which opens the item instead.
        m_pendingEdit = item;
        m_pendingEditTime = ImGui::GetTime();
    }
    // Clicking another row selects it and drops a waiting edit. Only a later click on the selected
    // row can start one.
    if (clicked && item != m_selected)
    {
        m_selected = item;
        m_pendingEdit = 0;
        Command(kSelectionChanged);
    }
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
    {
        // The first click of the pair may have started the wait for an edit.
        m_pendingEdit = 0;
        Command(kDoubleClicked);
    }
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right))
    {
        // The item is recorded for the command's receiver; the selection stays as it was.
        m_rightClicked = item;
        Command(kRightClicked);
    }
    if (m_dragDrop && !editing)
    {
        if (ImGui::BeginDragDropSource())
        {
            // Runs once at the start of a drag, so the source is fixed while the target follows
            // the mouse.
            if (!m_dragging)
            {
                m_dragging = true;
                m_dragItem = item;
                m_dropTarget = 0;
            }
            ImGui::SetDragDropPayload("TREEITEM", &item, sizeof(item));
            ImGui::TextUnformatted(m_nodes[static_cast<size_t>(item)].text.c_str());
            ImGui::EndDragDropSource();
        }
        // The pressed source row is ImGui's active item and would block hovering on the other rows
        // without this flag.
        if (m_dragging && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
            m_dropTarget = item;
    }
    if (editing)
    {
        ImGui::SameLine();
        // Focus is taken once: asking again in every frame would pull it back after a click
        // elsewhere, and that click could not end the edit.
        if (m_focusEdit)
        {
            ImGui::SetKeyboardFocusHere();
            m_focusEdit = false;
        }
        ImGui::SetNextItemWidth(-1.0f);
        const ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll;
        bool entered = false;
        if (m_labelLimit > 0)
        {
            // A buffer of the limit's size refuses the characters past it.
            std::vector<char> buffer(m_labelLimit + 1, '\0');
            std::memcpy(buffer.data(), m_editText.data(), std::min(m_editText.size(), m_labelLimit));
            entered = ImGui::InputText("##label", buffer.data(), buffer.size(), flags);
            // The buffer is built anew in each frame, so the typed text has to be carried over in
            // m_editText.
            m_editText = buffer.data();
        }
        else
            entered = ImGui::InputText("##label", &m_editText, flags);
        // Enter, and a click elsewhere that takes the focus away, end the
        // edit with its text, as the system's tree control does; Escape
        // cancels it (the field has put the old text back by then).
        if (entered)
            EndLabelEdit(true);
        else if (ImGui::IsItemDeactivated())
            EndLabelEdit(!ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false));
    }
    if (open)
    {
        // Children are drawn by index: the vector may not change while drawn,
        // commands are only delivered after the frame.
        const std::vector<Item> children = m_nodes[static_cast<size_t>(item)].children;
        for (const Item child : children)
            DrawItem(child);
        // Needed exactly when TreeNodeEx returned true, to undo its indentation.
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void TreeControl::Draw()
{
    // A drag of this tree's items starts at its source below and ends when
    // the button is let go, wherever the mouse is: the drop goes to the
    // last item it passed over.
    if (m_dragging && !ImGui::IsMouseDown(ImGuiMouseButton_Left))
    {
        // The command goes out even when the mouse passed over no row; m_dropTarget is then 0.
        m_dragging = false;
        Command(kDrop);
    }
    else if (ImGui::GetDragDropPayload() == nullptr)
        m_dragging = false;
    // Without a mouse the GUI's position is the float minimum, no pixel.
    if (ImGui::IsMousePosValid())
        m_mouseY = static_cast<int>(ImGui::GetIO().MousePos.y);
    // With ImGui's default of 0.3 seconds, a click at 10.0 opens the edit in the first frame after
    // 10.3, provided the item is still selected.
    if (m_pendingEdit != 0 && ImGui::GetTime() - m_pendingEditTime > ImGui::GetIO().MouseDoubleClickTime)
    {
        if (m_pendingEdit == m_selected)
            EditLabel(m_pendingEdit);
        m_pendingEdit = 0;
    }
    Rect& screen = DrawnRect();
    ControlScope scope(*this, screen);
    if (ImGui::BeginChild("##tree", SizeOf(screen), true, ImGuiWindowFlags_HorizontalScrollbar))
    {
        // A line is one frame height with spacing: for a 13 pixel font with padding 1 and spacing
        // 2 that is 17, so 3 lines scroll 51 pixels.
        if (m_scrollLines != 0)
            ImGui::SetScrollY(ImGui::GetScrollY() + static_cast<float>(m_scrollLines) * ImGui::GetFrameHeightWithSpacing());
        m_scrollLines = 0;
        // The row list is rebuilt with each drawing, in display order and without the children of
        // closed items. A tree that is clipped away keeps its last one.
        m_rows.clear();
        m_firstWholeRow = -1;
        m_wholeRows = 0;
        const std::vector<Item> top = m_nodes[0].children;
        for (const Item item : top)
            DrawItem(item);
    }
    // ImGui wants EndChild even when BeginChild returned false.
    ImGui::EndChild();
}
}
