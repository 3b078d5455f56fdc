#pragma once

#include <functional>
#include <string>
#include <vector>

// The menu bar of the developer frame along the top of the display. It lies
// over the game, so it shows only while the mouse is at the top edge or one
// of its menus is open.
namespace platform::gui
{
class MenuBar
{
public:
    using Command = std::function<void()>;

    struct Item
    {
        std::string text;
        Command command;  // empty for a separator
    };
    struct Menu
    {
        std::string title;
        std::vector<Item> items;
    };

    // Appends a menu (or finds the one of that title) and an item to it.
    void AddItem(const std::string& menu, const std::string& text, Command command);
    void AddSeparator(const std::string& menu);
    const std::vector<Menu>& Menus() const { return m_menus; }

    // Runs the item's command as a click on it would; false when there is
    // no such item.
    bool Choose(const std::string& menu, const std::string& text);

    // Inside a GUI frame of the current context. Commands run after the
    // bar is drawn.
    void Draw();
    // Shown whatever the mouse does (a person who asked for it, a test).
    void SetAlwaysShown(bool shown) { m_alwaysShown = shown; }
    // Whether it was drawn in the last frame.
    bool IsShown() const { return m_shown; }

private:
    Menu& FindOrAdd(const std::string& title);

    std::vector<Menu> m_menus;
    bool m_alwaysShown = false;
    bool m_shown = false;
    bool m_open = false;
};
}
