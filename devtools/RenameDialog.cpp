/*
 * Edits a held name in a modal dialog. Open fills the field and keeps the callback; OK, Cancel and
 * closing the window all end in Finish, which hides the dialog and reports the result.
 */
#include "devtools/RenameDialog.h"

using platform::gui::Rect;

namespace
{
constexpr int kRenameDialogWidth = 260;
constexpr int kRenameDialogHeight = 90;
}

CRenameDialog::CRenameDialog() : Dialog(kCaption, kRenameDialogWidth, kRenameDialogHeight)
{
    Add<platform::gui::Label>(-1, Rect{10, 12, 75, 28}, "New name:");
    m_edit = Add<platform::gui::EditField>(kEditId, Rect{80, 10, 250, 28}, std::string(), kMaxName);
    Add<platform::gui::PushButton>(kOkId, Rect{90, 40, 165, 62}, "OK", true);
    Add<platform::gui::PushButton>(kCancelId, Rect{175, 40, 250, 62}, "Cancel");
}

void CRenameDialog::Open(Done done)
{
    m_done = std::move(done);
    // A longer held name is cut to 127 characters in the field only; Cancel keeps it whole.
    m_edit->SetText(m_name.substr(0, kMaxName));
    SetModal(true);
    Centre();
    Show(true);
    BringToFront();
}

void CRenameDialog::Finish(bool ok)
{
    // A second close finds the dialog hidden and reports nothing.
    if (!IsVisible())
        return;
    if (ok)
        m_name = m_edit->Text();
    Show(false);
    SetModal(false);
    // The callback goes first: it may open the dialog again.
    const Done done = std::move(m_done);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    m_done = {};
    if (done)
        done(ok, m_name);
}

void CRenameDialog::OnCommand(int id, int code)
{
    if (code != platform::gui::kClicked)
        return;
    if (id == kOkId)
        Finish(true);
    else if (id == kCancelId)
        Finish(false);
}

void CRenameDialog::OnClose()
{
    Finish(false);
}
