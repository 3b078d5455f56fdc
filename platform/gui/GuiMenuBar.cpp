/*
 * Keeps titled menus whose items carry their own commands, and draws them as a bar that appears on
 * demand. Menus come into being when an item or separator is first added under their title. A
 * command runs either from a click in Draw or by name through Choose.
 */
#include "platform/gui/GuiMenuBar.h"

#include <imgui.h>

namespace platform::gui
{
// The reference holds only until another menu is added, since push_back can move the elements.
MenuBar::Menu& MenuBar::FindOrAdd(const std::string& title)
{
    for (Menu& menu : m_menus)
    {
        if (menu.title == title)
            return menu;
    }
    m_menus.push_back(Menu{title, {}});
    return m_menus.back();
}

void MenuBar::AddItem(const std::string& menu, const std::string& text, Command command)
{
    FindOrAdd(menu).items.push_back(Item{text, std::move(command)});
}

void MenuBar::AddSeparator(const std::string& menu)
{
    // The empty command is what marks a separator: Draw tests for it, and Choose skips such items.
    FindOrAdd(menu).items.push_back(Item{});
}

bool MenuBar::Choose(const std::string& menu, const std::string& text)
{
    for (const Menu& entry : m_menus)
    {
        if (entry.title != menu)
            continue;
        for (const Item& item : entry.items)
        {
            if (item.command && item.text == text)
            {
                // A copy: the command may change the menus.
                const Command command = item.command;
                command();
                return true;
            }
        }
    }
    return false;
}

void MenuBar::Draw()
{
    const ImGuiIO& io = ImGui::GetIO();
    const float barHeight = ImGui::GetFrameHeight();
    const bool atTop = ImGui::IsMousePosValid() && io.MousePos.y >= 0.0f && io.MousePos.y < barHeight;
    // m_open comes from the previous drawing. It keeps the bar up while the mouse is down in an
    // open menu, below the top edge.
    m_shown = m_alwaysShown || atTop || m_open;
    if (!m_shown)
        return;

    const Command* chosen = nullptr;
    bool open = false;
    if (ImGui::BeginMainMenuBar())
    {
        for (size_t m = 0; m < m_menus.size(); ++m)
        {
            ImGui::PushID(static_cast<int>(m));
            if (ImGui::BeginMenu(m_menus[m].title.c_str()))
            {
                open = true;
                for (size_t i = 0; i < m_menus[m].items.size(); ++i)
                {
                    const Item& item = m_menus[m].items[i];
                    ImGui::PushID(static_cast<int>(i));
                    if (!item.command)
                        ImGui::Separator();
                    else if (ImGui::MenuItem(item.text.c_str()))
                        chosen = &item.command;
                    ImGui::PopID();
                }
                ImGui::EndMenu();
            }
            ImGui::PopID();
        }
        ImGui::EndMainMenuBar();
    }
    // Recorded before the command runs, for the next call's decision to show the bar.
    m_open = open;
    if (chosen != nullptr)
    {
        // chosen points into m_menus, so a command that adds items could destroy the function
        // while it runs; the copy outlives that.
        const Command command = *chosen;
        command();
    }
}
}
