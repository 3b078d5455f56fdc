#pragma once

#include "platform/gui/GuiDialog.h"

#include <functional>
#include <string>

// Asks for a new name: an edit field after "New name:", OK and Cancel. The
// field starts with the name held when the dialog opens; OK takes the field's
// text as the name.
class CRenameDialog : public platform::gui::Dialog
{
public:
    static constexpr int kTemplateId = 174;
    static constexpr int kEditId = 1057;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr const char* kCaption = "Rename";
    // The longest name the field takes.
    static constexpr size_t kMaxName = 127;

    using Done = std::function<void(bool ok, const std::string& name)>;

    CRenameDialog();

    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& GetName() const { return m_name; }

    // Shows the dialog modally with the held name in the field; done runs
    // when it closes (true and the new name on OK).
    void Open(Done done = {});

protected:
    void OnCommand(int id, int code) override;
    void OnClose() override;

private:
    void Finish(bool ok);

    std::string m_name;
    platform::gui::EditField* m_edit = nullptr;
    Done m_done;
};
