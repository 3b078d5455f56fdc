/*
 * Keeps a capped list of text lines above a button that empties it, scrolls to each new line and
 * refits both controls when the window changes size.
 */
#include "devtools/MessageWindow.h"

#include "devtools/WindowLayout.h"

#include <cstring>
#include <string>

using platform::gui::ListBox;
using platform::gui::PushButton;
using platform::gui::Rect;

namespace
{
constexpr int kMessagesWidth = 480;
constexpr int kMessagesHeight = 300;
}

CMessageWindow::CMessageWindow() : Dialog("Messages", kMessagesWidth, kMessagesHeight)
{
    const int clientHeight = ClientHeight();
    // With a client height of 280 the list ends at 250 and the button spans 254 to 274.
    m_list = Add<ListBox>(kList, Rect{4, 4, kMessagesWidth - 4, clientHeight - 30});
    m_clear = Add<PushButton>(kClearButton, Rect{4, clientHeight - 26, 84, clientHeight - 6}, "Clear");
    m_lastWidth = kMessagesWidth;
    m_lastHeight = kMessagesHeight;
    Centre();
}

void CMessageWindow::AddLine(const char* text)
{
    if (text == nullptr)
        return;
    // strnlen stops at the limit, so the rest of a longer text is neither read nor kept.
    std::string line(text, strnlen(text, kMaxLineLength));
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    // Dropping the oldest line before adding keeps the count at kMaxLines at most.
    if (m_list->GetCount() >= kMaxLines)
        m_list->DeleteString(0);
    const int index = m_list->AddString(std::move(line));
    m_list->SetCurSel(index);
    m_list->EnsureVisible(index);
}

void CMessageWindow::OnCommand(int id, int code)
{
    if (id == kClearButton && code == platform::gui::kClicked)
        m_list->ResetContent();
}

void CMessageWindow::OnSize(int width, int height)
{
    const SizeChange change = TakeSizeChange(width, height, m_lastWidth, m_lastHeight);
    GrowControl(*m_list, change.dx, change.dy);
    MoveControl(*m_clear, 0, change.dy);
}
