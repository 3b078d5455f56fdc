#pragma once

#include "platform/gui/GuiControls.h"
#include "platform/gui/GuiMenu.h"
#include "platform/gui/WindowPosition.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A modeless developer dialog: a window drawn over the game, holding its
// controls. It lives as long as its owner; closing it only hides it. Every
// live dialog is drawn by Context::DrawDialogs.
namespace platform::gui
{
class Dialog
{
public:
    // width and height: the whole window, title bar included.
    Dialog(std::string title, int width, int height);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Every live dialog, oldest first.
    static const std::vector<Dialog*>& All();

    template <class T, class... Args> T* Add(Args&&... args)
    {
        auto control = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = control.get();
        AddControl(std::move(control));
        return raw;
    }
    Control* AddControl(std::unique_ptr<Control> control);
    // The first control with the id, null when there is none.
    Control* FindControl(int id) const;
    template <class T> T* Find(int id) const { return dynamic_cast<T*>(FindControl(id)); }
    void DestroyControl(Control* control);
    const std::vector<std::unique_ptr<Control>>& Controls() const { return m_controls; }

    void Show(bool visible);
    bool IsVisible() const { return m_visible; }
    const std::string& Title() const { return m_title; }
    void SetTitle(std::string title) { m_title = std::move(title); }

    // A new size is reported to OnSize, as a resize by the user is.
    void SetSize(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetPosition(int x, int y);
    int X() const { return m_x; }
    int Y() const { return m_y; }
    // The client area: the window without its title bar.
    int ClientWidth() const;
    int ClientHeight() const;
    static int TitleBarHeight();
    // Centres the window on the display (of the current context).
    void Centre();
    // Draws the dialog above the others from the next frame on.
    void BringToFront();
    // With a minimise box the window can be folded down to its title bar;
    // Minimise(false) restores it. Neither moves nor resizes the window.
    void SetMinimiseBox(bool minimiseBox) { m_minimiseBox = minimiseBox; }
    void Minimise(bool minimised);
    bool IsMinimised() const { return m_minimised; }
    // A menu bar along the top of the window; a picked item arrives as a
    // command with its id and kClicked. No menus: no bar.
    void SetMenu(std::vector<MenuItem> menus) { m_menus = std::move(menus); }
    std::vector<MenuItem>& Menu() { return m_menus; }
    // A modal dialog keeps the focus and the other dialogs take no input
    // while it shows; the caller goes on and hears of its end by command.
    void SetModal(bool modal) { m_modal = modal; }
    bool IsModal() const { return m_modal; }
    // The window takes its place from the stored value of that name (centred
    // when nothing valid is stored) and stores it again whenever it moves.
    void UseStoredPosition(const std::string& valueName);

    // Scrolling of the client area: the contents can be moved by up to
    // (maxX, maxY) pixels; the offset is where they are now.
    void SetScrollLimits(int maxX, int maxY);
    void SetScrollOffset(int x, int y);
    int ScrollX() const { return m_scrollX; }
    int ScrollY() const { return m_scrollY; }

    // Queues a command or a notification for this dialog, delivered after
    // the drawing of the current frame (or at once outside a frame).
    void PostCommand(int id, int code);
    void PostNotify(int id, int code);

    // The colour picker over this dialog: the callback runs with true and
    // the chosen colour on OK, with false on Cancel.
    using ColourResult = std::function<void(bool ok, Colour colour)>;
    void OpenColourPicker(Colour start, ColourResult done);
    // The file picker: filter as "Label|*.a;*.b|Label|*.*||", starting in
    // folder; the callback gets true and the chosen full path on OK.
    using FileResult = std::function<void(bool ok, const std::string& path)>;
    void OpenFilePicker(const std::string& filter, const std::string& folder, FileResult done);
    bool PickerOpen() const;
    // The colour an open colour picker shows; black when none is open.
    Colour PickerColour() const;
    // A popup menu at the mouse; the picked item arrives as a command with
    // its id and kClicked.
    void OpenPopupMenu(std::vector<MenuItem> items);
    bool PopupMenuOpen() const { return !m_popupItems.empty(); }
    // Ends an open picker as its OK (with the value given) or Cancel button
    // would; for programs that drive the dialog without the mouse.
    void FinishColourPicker(bool ok, Colour colour);
    void FinishFilePicker(bool ok, const std::string& path);

    // Draws the dialog in the current frame; Context::DrawDialogs calls it.
    void Draw();
    // True when it had the keyboard focus in the last frame.
    bool HasFocus() const { return m_focused; }
    // Where the client area's origin was drawn in the last frame, in display
    // pixels (scrolling included), and a control's rectangle there.
    int ClientOriginX() const { return m_originX; }
    int ClientOriginY() const { return m_originY; }

protected:
    virtual void OnCommand(int id, int code);
    virtual void OnNotify(int id, int code);
    // The window became the one with the focus.
    virtual void OnActivate() {}
    virtual void OnSize(int width, int height);
    // The user moved the contents (scroll bar, wheel) to this offset; the
    // dialog keeps it unless this sets another.
    virtual void OnUserScroll(int x, int y);
    // The close box: hides the dialog.
    virtual void OnClose();
    // Extra drawing inside the client area, after the controls.
    virtual void OnDrawExtra() {}

private:
    struct Picker;
    void Dispatch();
    void SavePosition();
    void DrawPicker();
    void DrawPopupMenu();

    std::string m_title;
    std::vector<std::unique_ptr<Control>> m_controls;
    std::vector<std::pair<int, int>> m_commands;
    std::vector<std::pair<int, int>> m_notifications;
    int m_x = 0;
    int m_y = 0;
    int m_width;
    int m_height;
    bool m_visible = false;
    bool m_placeNext = true;
    bool m_sizeNext = true;
    bool m_front = false;
    bool m_modal = false;
    bool m_minimiseBox = false;
    bool m_minimised = false;
    bool m_minimiseNext = false;
    std::vector<MenuItem> m_menus;
    std::vector<MenuItem> m_popupItems;
    bool m_popupOpening = false;
    bool m_focused = false;
    bool m_drawing = false;
    int m_scrollMaxX = 0;
    int m_scrollMaxY = 0;
    int m_scrollX = 0;
    int m_scrollY = 0;
    bool m_scrollNext = false;
    int m_originX = 0;
    int m_originY = 0;
    std::optional<WindowPosition> m_stored;
    std::unique_ptr<Picker> m_picker;
};
}
