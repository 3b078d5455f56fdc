/*
 * Creates an input dialog for each test, places and shows it, and finds its controls by id; the
 * dialog is destroyed before the base fixture is torn down.
 */
#pragma once

#include "devtools/InputDialog.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <memory>

// A parameter dialog, created and shown, in a GUI context without a window.
class InputDialogFixture : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_dialog = std::make_unique<CInputDialog>();
        ASSERT_TRUE(m_dialog->Create());
        m_dialog->SetPosition(10, 10);
        m_dialog->Show(true);
    }
    void TearDown() override
    {
        m_dialog.reset();
        GuiFixture::TearDown();
    }

    // The id must belong to an existing edit field, because the result is dereferenced unchecked.
    platform::gui::EditField& Edit(int id) { return *Find<platform::gui::EditField>(id); }

    template <class T> T* Find(int id)
    {
        T* control = m_dialog->Find<T>(id);
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }

    std::unique_ptr<CInputDialog> m_dialog;
};
