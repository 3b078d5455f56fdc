/*
 * Asks for a whole number in a modal dialog and passes it to a callback. Run stores the callback
 * and shows the last number accepted; OnCommand or OnClose then answers through Finish, which
 * hides the dialog and calls back.
 */
#include "devtools/AllocBreakpointDialog.h"

#include "core/Debug.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

using platform::gui::EditField;
using platform::gui::Label;
using platform::gui::PushButton;
using platform::gui::Rect;

namespace
{
// A whole number in int range, blanks around it allowed.
bool ParseWholeNumber(const std::string& text, int& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // strtol sets errno only on failure, so an old ERANGE would reject a good number.
    errno = 0;
    const long parsed = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Anything but blanks after the digits fails: "12 " gives 12, "12a" is refused.
    if (*end != '\0')
        return false;
    value = static_cast<int>(parsed);
    return true;
}
}

AllocBreakpointDialog::AllocBreakpointDialog() : Dialog("Alloc Breakpoint", 220, 90)
{
    Add<Label>(-1, Rect{8, 8, 200, 24}, "Alloc Breakpoint ID");
    m_edit = Add<EditField>(kIdEdit, Rect{8, 28, 120, 46}, "0");
    Add<PushButton>(kOkButton, Rect{128, 28, 200, 48}, "OK", true);
    // In front of the others and holding the input until it is answered.
    SetModal(true);
}

void AllocBreakpointDialog::Run(Result done)
{
    m_done = std::move(done);
    m_edit->SetText(std::to_string(m_id));
    Centre();
    Show(true);
    BringToFront();
}

void AllocBreakpointDialog::OnCommand(int id, int code)
{
    if (id != kOkButton || code != platform::gui::kClicked)
        return;
    int value = m_id;
    if (ParseWholeNumber(m_edit->Text(), value))
        m_id = value;
    else
        DebugWarning("Alloc Breakpoint: \"%s\" is not a whole number; the id stays %d\n", m_edit->Text().c_str(), m_id);
    // Unreadable text still answers, with the number kept from before.
    Finish(m_id);
}

void AllocBreakpointDialog::OnClose()
{
    // Closed without OK: no breakpoint.
    Finish(0);
}

void AllocBreakpointDialog::Finish(int result)
{
    Show(false);
    // The callback is taken out first, so it may call Run again without its new callback being
    // cleared here.
    Result done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(result);
}

void RunAllocBreakpoint(AllocBreakpointDialog& dialog)
{
    dialog.Run([](int id) {
        if (id > 0)
            // Two above the largest id lies past the int range.
            DebugPrintf("Setting Alloc Breakpoint on id %d (%lld)\n", id, static_cast<long long>(id) + 2);
    });
}
