#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The controls of the developer dialogs. A control is kept by its dialog
// (GuiDialog.h) and drawn by it every frame at a rectangle in pixels of the
// dialog's client area; what the user does reaches the dialog as a command
// (control id and notification code) after the frame's drawing.
namespace platform::gui
{
class Dialog;

struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;
};

// Notification codes of the commands a control sends to its dialog.
enum Notification : int
{
    kClicked = 0,          // push button, check box, menu item
    kSelectionChanged = 1, // combo box, list box, tree
    kEditChanged = 2,      // edit field text changed by the user
    kDoubleClicked = 3,    // list box line, tree item
    kValueChanged = 4,     // slider moved by the user
    kRightClicked = 5,     // tree item (for popup menus)
    kEndLabelEdit = 6,     // tree label edit finished (TreeControl::EditedLabel)
    kDrop = 7,             // tree item dropped (TreeControl::DragItem, DropTarget)
};

struct Colour
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
    bool operator==(const Colour&) const = default;
};

// What an owner-drawn control draws with; coordinates relative to the
// control's top-left corner.
class Painter
{
public:
    virtual ~Painter() = default;
    virtual void FillRect(int left, int top, int right, int bottom, Colour colour) = 0;
    virtual void Line(int x0, int y0, int x1, int y1, Colour colour, float width) = 0;
    virtual void FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Colour colour) = 0;
    virtual void Text(int x, int y, const std::string& text, Colour colour) = 0;
    // Width in pixels of the text in the GUI font.
    virtual int TextWidth(const std::string& text) = 0;
};

class Control
{
public:
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    int Id() const { return m_id; }
    const Rect& GetRect() const { return m_rect; }
    void Move(const Rect& rect) { m_rect = rect; }
    const std::string& Text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    bool IsEnabled() const { return m_enabled; }
    void Enable(bool enabled) { m_enabled = enabled; }
    bool IsVisible() const { return m_visible; }
    void Show(bool visible) { m_visible = visible; }
    Dialog* Parent() const { return m_parent; }
    // Where the control was drawn in the last frame, in display pixels.
    const Rect& ScreenRect() const { return m_screenRect; }

protected:
    Control(int id, const Rect& rect, std::string text) : m_id(id), m_rect(rect), m_text(std::move(text)) {}
    // Draws the control at its place in the current dialog window.
    virtual void Draw() = 0;
    // Sends a command to the dialog, delivered after the frame's drawing.
    void Command(int code);
    // Set by Draw: where the control is drawn in this frame.
    Rect& DrawnRect() { return m_screenRect; }

private:
    friend class Dialog;
    int m_id;
    Rect m_rect;
    std::string m_text;
    bool m_enabled = true;
    bool m_visible = true;
    Dialog* m_parent = nullptr;
    Rect m_screenRect;
};

// Static text, optionally centred; or, with frame, a white frame that shows
// no text.
class Label : public Control
{
public:
    enum class Align
    {
        Left,
        Centre,
    };
    Label(int id, const Rect& rect, std::string text, Align align = Align::Left, bool frame = false);
    Align GetAlign() const { return m_align; }
    bool HasFrame() const { return m_frame; }

protected:
    void Draw() override;

private:
    Align m_align;
    bool m_frame;
};

// A frame around a group of controls with its text at the top.
class GroupBox : public Control
{
public:
    GroupBox(int id, const Rect& rect, std::string text);

protected:
    void Draw() override;
};

// A one-line edit field; the text is the contents.
class EditField : public Control
{
public:
    // limit: the most characters the user can enter (0: no limit).
    EditField(int id, const Rect& rect, std::string text = {}, size_t limit = 0);
    void SetLimit(size_t limit) { m_limit = limit; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }
    // Several lines, with scroll bars when they do not fit.
    void SetMultiLine(bool multiLine) { m_multiLine = multiLine; }
    bool IsMultiLine() const { return m_multiLine; }
    // True while the user types in it.
    bool IsActive() const { return m_active; }

protected:
    void Draw() override;

private:
    size_t m_limit;
    bool m_readOnly = false;
    bool m_multiLine = false;
    bool m_active = false;
};

// Underlined text that sends kClicked when it is clicked: a web address
// shown in a dialog, which the dialog opens.
class Hyperlink : public Control
{
public:
    Hyperlink(int id, const Rect& rect, std::string text);

protected:
    void Draw() override;
};

class PushButton : public Control
{
public:
    PushButton(int id, const Rect& rect, std::string caption, bool isDefault = false);
    bool IsDefault() const { return m_default; }

protected:
    void Draw() override;

private:
    bool m_default;
};

class CheckBox : public Control
{
public:
    CheckBox(int id, const Rect& rect, std::string text, bool textLeft = false);
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool checked) { m_checked = checked; }
    bool TextOnLeft() const { return m_textLeft; }

protected:
    void Draw() override;

private:
    bool m_textLeft;
    bool m_checked = false;
};

// Lines of text with one selected line (-1: none); the base of the list box
// and the drop-down list.
class ItemList : public Control
{
public:
    void ResetContent();
    int AddString(std::string text);
    void DeleteString(int index);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    const std::string& GetItem(int index) const;
    int GetCurSel() const { return m_selection; }
    // An index out of range clears the selection.
    void SetCurSel(int index);
    int FindStringExact(const std::string& text) const;

protected:
    using Control::Control;
    std::vector<std::string> m_items;
    int m_selection = -1;
};

// A drop-down list; the rectangle's height is that of the opened list.
class ComboBox : public ItemList
{
public:
    ComboBox(int id, const Rect& rect);

protected:
    void Draw() override;
};

class ListBox : public ItemList
{
public:
    ListBox(int id, const Rect& rect);
    // Scrolls the list at the next frame so that the line shows.
    void EnsureVisible(int index) { m_scrollTo = index; }

protected:
    void Draw() override;

private:
    int m_scrollTo = -1;
};

class Slider : public Control
{
public:
    Slider(int id, const Rect& rect, bool ticks = false);
    void SetRange(int minimum, int maximum);
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    // Kept within the range.
    void SetPos(int position);
    int GetPos() const { return m_pos; }
    bool HasTicks() const { return m_ticks; }

protected:
    void Draw() override;

private:
    bool m_ticks;
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
};

class ProgressBar : public Control
{
public:
    ProgressBar(int id, const Rect& rect);
    void SetRange(int minimum, int maximum);
    void SetPos(int position);
    int GetPos() const { return m_pos; }
    // The filled part, 0 to 1.
    float Fraction() const;

protected:
    void Draw() override;

private:
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
};

// A control that draws itself through a Painter and sees the mouse over it.
class CustomControl : public Control
{
protected:
    using Control::Control;
    void Draw() override;
    virtual void Paint(Painter& painter, int width, int height) = 0;
    // Mouse positions relative to the control's top-left corner.
    virtual void OnMouseMove(bool leftDown, int x, int y);
    virtual void OnLeftButtonDown(int x, int y);

private:
    bool m_mouseSeen = false;
    int m_mouseX = 0;
    int m_mouseY = 0;
};

// A tree of labelled items. Items are numbered from 1; 0 is the invisible
// root (as a parent) and "no item" (as a result).
class TreeControl : public Control
{
public:
    using Item = int;
    static constexpr Item kRoot = 0;

    TreeControl(int id, const Rect& rect);

    // Appends an item as the last child of parent; 0 when parent is unknown.
    Item InsertItem(std::string text, Item parent = kRoot, int image = -1);
    // Removes the item and everything below it.
    bool DeleteItem(Item item);
    void DeleteAllItems();
    int GetCount() const;

    bool Exists(Item item) const;
    const std::string& GetItemText(Item item) const;
    void SetItemText(Item item, std::string text);
    uintptr_t GetItemData(Item item) const;
    void SetItemData(Item item, uintptr_t data);
    int GetItemImage(Item item) const;

    Item GetParentItem(Item item) const;
    Item GetChildItem(Item item) const;  // first child; kRoot gives the first top item
    Item GetNextSiblingItem(Item item) const;
    const std::vector<Item>& GetChildren(Item item) const;

    void Expand(Item item, bool expand);
    bool IsExpanded(Item item) const;
    // Selects without a notification.
    void SelectItem(Item item);
    Item GetSelectedItem() const { return m_selected; }

    // Label editing: the item's label becomes an edit field; Enter or a
    // click elsewhere ends the edit with kEndLabelEdit (the owner decides
    // with SetItemText), Escape cancels it.
    void EditLabel(Item item);
    Item EditingItem() const { return m_editing; }
    const std::string& EditedLabel() const { return m_editText; }
    void EndLabelEdit(bool keep);

    // Drag and drop inside the tree: the item the mouse last passed over
    // while dragging is the drop target (drawn highlighted), until another
    // takes its place; letting go of the button anywhere sends kDrop with
    // it (0 when the mouse passed over none).
    void EnableDragDrop(bool enable) { m_dragDrop = enable; }
    Item DragItem() const { return m_dragItem; }
    Item DropTarget() const { return m_dropTarget; }
    void SetDropTarget(Item item) { m_dropTarget = Exists(item) ? item : 0; }
    // The rows of the last frame in display order, and how many of them,
    // from the first whole one on, were shown whole.
    const std::vector<Item>& DrawnRows() const { return m_rows; }
    int FirstWholeRow() const { return m_firstWholeRow; }
    int WholeRowCount() const { return m_wholeRows; }

    // The item the right button was pressed on last.
    Item RightClickedItem() const { return m_rightClicked; }

    // The most characters a label edit takes (0: no limit).
    void SetLabelLimit(size_t limit) { m_labelLimit = limit; }
    // The item whose label edit ended last (the edit is over by the time
    // its kEndLabelEdit arrives).
    Item LastEditedItem() const { return m_lastEdited; }
    // While an item of this tree is being dragged, and where the mouse was
    // then in the last frame (display pixels).
    bool IsDragging() const { return m_dragging; }
    int MouseScreenY() const { return m_mouseY; }
    // Scrolls the list by whole lines (negative: up) at the next frame.
    void ScrollLines(int lines) { m_scrollLines += lines; }
    // Scrolls the list at the next frame so that the item shows, when it is
    // out of sight; its folders must be open.
    void EnsureVisible(Item item) { m_scrollTo = Exists(item) ? item : 0; }

    // Item images: the painter draws an item's image (an item with image -1
    // has none) in a square of the line's height before its text.
    using ImagePainter = std::function<void(Item item, Painter& painter, int size)>;
    void SetImagePainter(ImagePainter painter) { m_imagePainter = std::move(painter); }
    // With click edits on, a click on the item that is already selected
    // starts editing its label, unless it was the first of a double click.
    void EnableClickEdits(bool enable) { m_clickEdits = enable; }

protected:
    void Draw() override;

private:
    struct Node
    {
        std::string text;
        Item parent = kRoot;
        std::vector<Item> children;
        uintptr_t data = 0;
        int image = -1;
        bool expanded = false;
        bool alive = false;
    };

    const Node* Find(Item item) const;
    Node* Find(Item item);
    void DrawItem(Item item);
    void Forget(Item item);

    std::vector<Node> m_nodes;  // index 0 is the root
    Item m_selected = 0;
    Item m_editing = 0;
    std::string m_editText;
    bool m_focusEdit = false;
    bool m_dragDrop = false;
    Item m_dragItem = 0;
    Item m_dropTarget = 0;
    Item m_rightClicked = 0;
    size_t m_labelLimit = 0;
    Item m_lastEdited = 0;
    bool m_dragging = false;
    std::vector<Item> m_rows;
    int m_firstWholeRow = -1;
    int m_wholeRows = 0;
    int m_mouseY = 0;
    int m_scrollLines = 0;
    Item m_scrollTo = 0;
    ImagePainter m_imagePainter;
    bool m_clickEdits = false;
    Item m_pendingEdit = 0;
    double m_pendingEditTime = 0.0;
};
}
