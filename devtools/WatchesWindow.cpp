#include "devtools/WatchesWindow.h"

#include "devtools/WindowLayout.h"

using platform::gui::CheckBox;
using platform::gui::ComboBox;
using platform::gui::ListBox;
using platform::gui::PushButton;
using platform::gui::Rect;

namespace
{
constexpr int kWatchesWidth = 360;
constexpr int kWatchesHeight = 280;
constexpr int kGroupListWidth = 160;
// The group list's rectangle is the height of its opened list.
constexpr int kGroupListDropHeight = 160;
}

CWatchesWindow::CWatchesWindow() : Dialog("Watches", kWatchesWidth, kWatchesHeight)
{
    const int w = kWatchesWidth;
    const int h = ClientHeight();
    m_hud = Add<CheckBox>(kHudCheck, Rect{4, 4, 80, 22}, "HUD");
    m_groups = Add<ComboBox>(kGroupList, Rect{w - 4 - kGroupListWidth, 4, w - 4, 4 + kGroupListDropHeight});
    m_lines = Add<ListBox>(kLineList, Rect{4, 28, w - 4, h - 30});
    m_update = Add<PushButton>(kUpdateButton, Rect{4, h - 26, 84, h - 6}, "Update");
    m_lock = Add<PushButton>(kLockButton, Rect{90, h - 26, 170, h - 6}, "Lock");
    m_lastWidth = kWatchesWidth;
    m_lastHeight = kWatchesHeight;
    Centre();
}

void CWatchesWindow::SyncGroups()
{
    const std::vector<std::string>& groups = Debug::Instance()->GetWatchGroups();
    for (size_t i = static_cast<size_t>(m_groups->GetCount()); i < groups.size(); ++i)
        m_groups->AddString(groups[i]);
    if (m_groups->GetCurSel() < 0 && m_groups->GetCount() > 0)
        m_groups->SetCurSel(m_currentGroup < m_groups->GetCount() ? m_currentGroup : 0);
}

int CWatchesWindow::FindOrAddGroup(const char* name)
{
    // The log keeps the groups; the id is the group's place in its list.
    const int id = Debug::Instance()->FindOrAddGroup(name);
    SyncGroups();
    return id;
}

void CWatchesWindow::Refresh(bool full)
{
    if (!m_locked)
        RefreshLines(full);
}

void CWatchesWindow::RefreshLines(bool full)
{
    SyncGroups();
    if (full)
        m_shown.clear();
    const bool toHud = m_hud->IsChecked();
    bool anyChanged = full;
    size_t position = 0;
    for (const std::unique_ptr<Watch>& watch : Debug::Instance()->GetWatches())
    {
        if (watch->GetGroup() != m_currentGroup)
            continue;
        const bool changed = watch->Update();
        const char* text = watch->GetText();
        if (full || position >= m_shown.size())
        {
            // A watch added since the last full refresh is shown as well.
            m_shown.insert(m_shown.begin() + static_cast<std::ptrdiff_t>(std::min(position, m_shown.size())), text);
            anyChanged = true;
        }
        else if (changed)
        {
            m_shown[position] = text;
            anyChanged = true;
        }
        if (toHud)
            DebugHudPrintf("%s\n", text);
        ++position;
    }
    if (anyChanged)
        ShowLines();
}

void CWatchesWindow::ShowLines()
{
    const int selected = m_lines->GetCurSel();
    m_lines->ResetContent();
    for (const std::string& line : m_shown)
        m_lines->AddString(line);
    m_lines->SetCurSel(selected);
}

void CWatchesWindow::OnCommand(int id, int code)
{
    if (id == kGroupList && code == platform::gui::kSelectionChanged)
    {
        m_currentGroup = m_groups->GetCurSel() >= 0 ? m_groups->GetCurSel() : 0;
        RefreshLines(true);
    }
    else if (id == kUpdateButton && code == platform::gui::kClicked)
    {
        // By hand, so also while locked.
        RefreshLines(false);
    }
    else if (id == kLockButton && code == platform::gui::kClicked)
    {
        m_locked = !m_locked;
        m_lock->SetText(m_locked ? "Unlock" : "Lock");
    }
}

void CWatchesWindow::OnSize(int width, int height)
{
    const SizeChange change = TakeSizeChange(width, height, m_lastWidth, m_lastHeight);
    GrowControl(*m_lines, change.dx, change.dy);
    MoveControl(*m_update, 0, change.dy);
    MoveControl(*m_lock, 0, change.dy);
    MoveControl(*m_groups, change.dx, 0);
}
