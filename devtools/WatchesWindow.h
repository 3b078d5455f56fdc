#pragma once

#include "core/Debug.h"
#include "platform/gui/GuiDialog.h"

#include <string>
#include <vector>

// The developer Watches window: the current lines of the watches of one
// group. The log refreshes it every frame unless it is locked; "Update"
// refreshes it by hand. Its lines are drawn in the GUI's fixed-width font.
class CWatchesWindow : public platform::gui::Dialog, public DebugWatchesWindow
{
public:
    static constexpr int kGroupList = 1007;
    static constexpr int kLineList = 1008;
    static constexpr int kUpdateButton = 1009;
    static constexpr int kLockButton = 1010;
    static constexpr int kHudCheck = 1052;

    CWatchesWindow();

    // The id of the group of that exact name, added when missing.
    int FindOrAddGroup(const char* name);
    // The automatic refresh: nothing while the watches are locked.
    void Refresh(bool full) override;
    bool IsLocked() const { return m_locked; }
    int GetCurrentGroup() const { return m_currentGroup; }

    platform::gui::ListBox& Lines() { return *m_lines; }
    platform::gui::ComboBox& Groups() { return *m_groups; }

protected:
    void OnCommand(int id, int code) override;
    void OnSize(int width, int height) override;

private:
    void RefreshLines(bool full);
    void SyncGroups();
    void ShowLines();

    platform::gui::ComboBox* m_groups;
    platform::gui::ListBox* m_lines;
    platform::gui::PushButton* m_update;
    platform::gui::PushButton* m_lock;
    platform::gui::CheckBox* m_hud;
    // What the line list shows, kept here so single lines can be replaced.
    std::vector<std::string> m_shown;
    int m_currentGroup = 0;
    bool m_locked = false;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
};
