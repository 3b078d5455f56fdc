#pragma once

#include "core/Debug.h"
#include "platform/gui/GuiDialog.h"

// The developer Messages window: every line the log writes, newest last.
class CMessageWindow : public platform::gui::Dialog, public DebugMessageWindow
{
public:
    static constexpr int kClearButton = 1005;
    static constexpr int kList = 1006;
    // Characters of a line that are kept.
    static constexpr size_t kMaxLineLength = 4095;
    // The oldest lines go beyond this many, so a long run cannot fill memory.
    static constexpr int kMaxLines = 20000;

    CMessageWindow();

    void AddLine(const char* text) override;

    platform::gui::ListBox& List() { return *m_list; }

protected:
    void OnCommand(int id, int code) override;
    void OnSize(int width, int height) override;

private:
    platform::gui::ListBox* m_list;
    platform::gui::PushButton* m_clear;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
};
