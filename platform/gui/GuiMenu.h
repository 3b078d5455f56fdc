#pragma once

#include <functional>
#include <string>
#include <vector>

// Menus of the developer GUI: the menu bar along the top of the render window
// and popup menus over a dialog. A picked item reaches its owner by its id.
namespace platform::gui
{
struct MenuItem
{
    int id = 0;
    std::string text;
    // Items with children open a sub menu; their own id is not picked.
    std::vector<MenuItem> children;
    bool separator = false;
    bool enabled = true;
    bool checked = false;

    static MenuItem Command(int id, std::string text) { return MenuItem{id, std::move(text), {}, false, true, false}; }
    static MenuItem Separator() { return MenuItem{0, {}, {}, true, true, false}; }
    static MenuItem Submenu(std::string text, std::vector<MenuItem> children)
    {
        return MenuItem{0, std::move(text), std::move(children), false, true, false};
    }
};

// The text an item shows: as in the texts of Windows menus, a single '&'
// marks the key letter after it and is not shown, and "&&" shows one '&'.
// The item's own text, mark and all, stays what its picks are known by.
std::string MenuLabel(const std::string& text);

// Finds the item with the id among the items and their sub menus.
MenuItem* FindMenuItem(std::vector<MenuItem>& items, int id);

class MenuBar
{
public:
    using Handler = std::function<void(int id)>;

    void SetMenus(std::vector<MenuItem> menus) { m_menus = std::move(menus); }
    std::vector<MenuItem>& Menus() { return m_menus; }
    MenuItem* FindItem(int id) { return FindMenuItem(m_menus, id); }
    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    void Show(bool visible) { m_visible = visible; }
    bool IsVisible() const { return m_visible; }
    // The height the bar takes at the top of the display (0 when hidden).
    int Height() const;

    // Draws the bar in the current frame; the picked item goes to the handler
    // after the drawing.
    void Draw();
    // Picks an item as a click on it would.
    void Pick(int id);

private:
    std::vector<MenuItem> m_menus;
    Handler m_handler;
    bool m_visible = true;
};

// Draws the items of an open menu; the id of the item picked, 0 for none.
int DrawMenuItems(const std::vector<MenuItem>& items);
// Draws the menus of an open menu bar, each opening its items; the id of the
// item picked, 0 for none.
int DrawMenuBarItems(const std::vector<MenuItem>& menus);
}
