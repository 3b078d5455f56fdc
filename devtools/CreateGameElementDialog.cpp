/*
 * Offers the registry's classes in a combo box and sends the chosen line's text on as a system
 * message. The constructor adds the controls before it calls OnInitDialog, which fills the list
 * through m_list.
 */
#include "devtools/CreateGameElementDialog.h"

#include "core/MainProgram.h"
#include "scene/GameElement.h"

#include <string>

using platform::gui::Rect;

namespace
{
constexpr int kCreateDialogWidth = 260;
constexpr int kCreateDialogHeight = 110;
}

CCreateGameElementDialog::CCreateGameElementDialog() : Dialog(kCaption, kCreateDialogWidth, kCreateDialogHeight)
{
    m_list = Add<platform::gui::ComboBox>(kListId, Rect{10, 10, 240, 200});
    Add<platform::gui::PushButton>(kCreateId, Rect{10, 40, 90, 62}, "Create");
    Add<platform::gui::PushButton>(kOkId, Rect{160, 40, 240, 62}, "OK", true);
    OnInitDialog();
}

bool CCreateGameElementDialog::OnInitDialog()
{
    m_list->ResetContent();
    // The registry keeps its classes in name order.
    for (const auto& entry : GameElementRegistry().Entries())
        m_list->AddString(entry.first);
    m_list->SetCurSel(0);
    UseStoredPosition(kPositionName);
    return true;
}

bool CCreateGameElementDialog::CreateSelected()
{
    const int selected = m_list->GetCurSel();
    // A negative index means no line is selected, and then no message goes out.
    if (selected < 0)
        return false;
    // The message carries a bare pointer, so this local string keeps the characters alive until
    // SystemMessage returns.
    std::string name = m_list->GetItem(selected);
    MainProgram::Instance()->SystemMessage("create game element", name.data());
    return true;
}

void CCreateGameElementDialog::OnCommand(int id, int code)
{
    if (code != platform::gui::kClicked)
        return;
    if (id == kCreateId)
        CreateSelected();
    else if (id == kOkId)
        Show(false);
}
