#pragma once

#include "platform/gui/GuiDialog.h"

// Lists every class of the game-element registry; "Create" asks the game
// state to create one of the chosen class ("create game element" with the
// class name as a const char*). Modeless: OK only hides it.
class CCreateGameElementDialog : public platform::gui::Dialog
{
public:
    static constexpr int kTemplateId = 175;
    static constexpr int kListId = 1059;
    static constexpr int kCreateId = 1060;
    static constexpr int kOkId = 1;
    static constexpr const char* kCaption = "Create Game Element";
    static constexpr const char* kPositionName = "Create Game Element";

    // Hidden, with the list filled and the stored place taken.
    CCreateGameElementDialog();

    // Fills the list in registry order, each line's item data its position,
    // and selects the first line.
    bool OnInitDialog();
    // Sends the create command for the selected class; false with none.
    bool CreateSelected();

    platform::gui::ComboBox& List() { return *m_list; }

protected:
    void OnCommand(int id, int code) override;

private:
    platform::gui::ComboBox* m_list = nullptr;
};
