/*
 * Turns a tree of menu items into ImGui menus and reports a pick by its id. Drawing recurses
 * through sub menus, and the picked id travels back up as a return value, with 0 meaning that
 * nothing was picked. The bar hands a nonzero id to its handler once its drawing has ended.
 */
#include "platform/gui/GuiMenu.h"

#include <imgui.h>

#include <algorithm>

namespace platform::gui
{
// Drops each single '&' and keeps the second of a pair: "&Open" gives "Open", "A && B" gives "A &
// B", and a lone '&' at the end vanishes.
std::string MenuLabel(const std::string& text)
{
    std::string label;
    label.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '&')
            label += text[i];
        else if (i + 1 < text.size() && text[i + 1] == '&')
            label += text[++i];
    }
    return label;
}

// Searches depth first and returns the first match. The pointer leads into the caller's vectors,
// so it holds only until they are changed.
MenuItem* FindMenuItem(std::vector<MenuItem>& items, int id)
{
    for (MenuItem& item : items)
    {
        if (!item.children.empty())
        {
            if (MenuItem* found = FindMenuItem(item.children, id))
                return found;
        }
        else if (!item.separator && item.id == id)
            return &item;
    }
    return nullptr;
}

int DrawMenuItems(const std::vector<MenuItem>& items)
{
    int picked = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const MenuItem& item = items[i];
        // The index keeps items with the same text apart for ImGui.
        ImGui::PushID(static_cast<int>(i));
        if (item.separator)
            ImGui::Separator();
        else if (!item.children.empty())
        {
            if (ImGui::BeginMenu(MenuLabel(item.text).c_str(), item.enabled))
            {
                const int inner = DrawMenuItems(item.children);
                if (inner != 0)
                    picked = inner;
                // EndMenu belongs only to a BeginMenu that returned true, so it stays inside the
                // branch.
                ImGui::EndMenu();
            }
        }
        else if (ImGui::MenuItem(MenuLabel(item.text).c_str(), nullptr, item.checked, item.enabled))
            picked = item.id;
        ImGui::PopID();
    }
    return picked;
}

int MenuBar::Height() const
{
    // The context is tested before any other ImGui call because those calls need one.
    if (!m_visible || ImGui::GetCurrentContext() == nullptr)
        return 0;
    float fontSize = ImGui::GetFontSize();
    if (fontSize <= 0.0f)
    {
        // No frame has begun: the bar will be drawn in the default font.
        const ImGuiIO& io = ImGui::GetIO();
        const ImFont* font = io.FontDefault;
        if (font == nullptr && !io.Fonts->Fonts.empty())
            font = io.Fonts->Fonts[0];
        if (font == nullptr)
            return 0;
        fontSize = std::max(1.0f, io.FontGlobalScale * font->FontSize);
    }
    // The bar is one line of framed text high.
    return static_cast<int>(fontSize + 2.0f * ImGui::GetStyle().FramePadding.y);
}

int DrawMenuBarItems(const std::vector<MenuItem>& menus)
{
    int picked = 0;
    for (size_t i = 0; i < menus.size(); ++i)
    {
        const MenuItem& menu = menus[i];
        ImGui::PushID(static_cast<int>(i));
        if (menu.children.empty())
        {
            // A command right on the bar.
            if (ImGui::MenuItem(MenuLabel(menu.text).c_str(), nullptr, menu.checked, menu.enabled))
                picked = menu.id;
        }
        else if (ImGui::BeginMenu(MenuLabel(menu.text).c_str(), menu.enabled))
        {
            const int inner = DrawMenuItems(menu.children);
            if (inner != 0)
                picked = inner;
            ImGui::EndMenu();
        }
        ImGui::PopID();
    }
    return picked;
}

void MenuBar::Draw()
{
    if (!m_visible || !ImGui::BeginMainMenuBar())
        return;
    const int picked = DrawMenuBarItems(m_menus);
    ImGui::EndMainMenuBar();
    // Picking waits until the loop over m_menus is done, so a handler may replace the menus.
    if (picked != 0)
        Pick(picked);
}

void MenuBar::Pick(int id)
{
    if (m_handler)
        m_handler(id);
}
}
