#pragma once

#include "platform/gui/GuiDialog.h"

#include <functional>

// Asks for an allocation id. It is modal: in front of the other windows and
// holding the input until it is answered; OK hands the id to the caller.
class AllocBreakpointDialog : public platform::gui::Dialog
{
public:
    static constexpr int kIdEdit = 1031;
    static constexpr int kOkButton = 1;

    // Runs with the id entered on OK, with 0 when the dialog is closed
    // without OK.
    using Result = std::function<void(int id)>;

    AllocBreakpointDialog();

    // Shows the dialog in front with the last id entered (0 at first).
    void Run(Result done);
    int GetId() const { return m_id; }

protected:
    void OnCommand(int id, int code) override;
    void OnClose() override;

private:
    void Finish(int result);

    int m_id = 0;
    platform::gui::EditField* m_edit;
    Result m_done;
};

// The Memory menu's command: asks for the id and, for an id above 0, logs
// the breakpoint.
void RunAllocBreakpoint(AllocBreakpointDialog& dialog);
