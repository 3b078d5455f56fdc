#pragma once

#include "platform/gui/GuiDialog.h"

#include <functional>
#include <string>

namespace platform
{
struct Event;
}

// Shown by a long developer operation that runs on the main thread: a text
// line, a progress bar and Cancel. Between its steps the operation calls
// PumpMessages, which keeps the program answering and notices Escape and
// Cancel, and then asks IsCancelled.
class CProgressDialog : public platform::gui::Dialog
{
public:
    static constexpr int kCancelButton = 2;
    static constexpr int kProgressBar = 1050;
    static constexpr int kText = 1051;

    // Where the pump takes its events and sends them. The program's own
    // event queue and render window unless a test puts in its own.
    struct EventPort
    {
        std::function<bool(platform::Event&)> next;
        std::function<void(const platform::Event&)> dispatch;
        std::function<void(int exitCode)> postQuit;
        // Re-queues a close of the window for after the operation.
        std::function<void()> postClose;
        // Draws the developer windows once, so the dialog shows its state
        // and its Cancel button can be clicked.
        std::function<void()> present;
    };

    CProgressDialog();

    void PumpMessages();
    bool IsCancelled() const { return m_cancelled; }
    // Final for this dialog: the text reads "Cancelling..." and Cancel is
    // disabled.
    void Cancel();
    // The program is closing: the operation should stop; the quit stays
    // queued for the message loop.
    bool IsQuitting() const { return m_quitting; }

    void SetText(const std::string& text);
    const std::string& GetText() const;
    // Range 0 to 100 unless set otherwise.
    void SetRange(int minimum, int maximum);
    void SetPos(int position);
    int GetPos() const;

    void SetEventPort(EventPort port);

protected:
    void OnCommand(int id, int code) override;

private:
    bool m_cancelled = false;
    bool m_quitting = false;
    platform::gui::Label* m_text;
    platform::gui::ProgressBar* m_bar;
    platform::gui::PushButton* m_cancel;
    EventPort m_port;
};
