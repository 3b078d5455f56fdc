/*
 * Keeps a progress window alive from inside a long operation. The operation calls PumpMessages
 * between its steps; that takes events from a replaceable port, turns quit, close and Escape into
 * flags, passes other events on and draws once. Neither flag is ever reset, so each operation
 * needs a dialog of its own.
 */
#include "devtools/ProgressDialog.h"

#include "app/RenderWindow.h"
#include "devtools/DeveloperFrame.h"
#include "platform/os/EventPump.h"
#include "platform/os/VirtualKeys.h"

using platform::gui::Label;
using platform::gui::ProgressBar;
using platform::gui::PushButton;
using platform::gui::Rect;

namespace
{
constexpr int kProgressWidth = 300;
constexpr int kProgressHeight = 100;

CProgressDialog::EventPort ProgramEventPort()
{
    CProgressDialog::EventPort port;
    port.next = [](platform::Event& event) { return platform::PollEvent(event); };
    port.dispatch = [](const platform::Event& event) { RenderWindow::Get().HandleEvent(event); };
    port.postQuit = [](int exitCode) { platform::PostQuit(exitCode); };
    port.postClose = [] {
        // The window is looked up when the close is posted, not when the port is built, and it may
        // be null.
        if (const platform::Window* window = RenderWindow::Get().GetWindow())
            platform::PostClose(*window);
    };
    port.present = [] { DeveloperFrame::PresentDialogs(); };
    return port;
}
}

CProgressDialog::CProgressDialog() : Dialog("", kProgressWidth, kProgressHeight), m_port(ProgramEventPort())
{
    m_text = Add<Label>(kText, Rect{8, 6, kProgressWidth - 8, 22}, "Working...");
    m_bar = Add<ProgressBar>(kProgressBar, Rect{8, 28, kProgressWidth - 8, 46});
    m_bar->SetRange(0, 100);
    // Centred in the width: 300 / 2 - 40 and + 40 put the button from 110 to 190.
    m_cancel = Add<PushButton>(kCancelButton, Rect{kProgressWidth / 2 - 40, 54, kProgressWidth / 2 + 40, 74}, "Cancel");
    Centre();
}

void CProgressDialog::SetEventPort(EventPort port)
{
    m_port = std::move(port);
}

void CProgressDialog::Cancel()
{
    m_cancelled = true;
    m_text->SetText("Cancelling...");
    m_cancel->Enable(false);
}

void CProgressDialog::OnCommand(int id, int code)
{
    if (id == kCancelButton && code == platform::gui::kClicked && !m_cancelled)
        Cancel();
}

void CProgressDialog::PumpMessages()
{
    // Both flags are tested before each event, so whatever follows a cancel stays queued. Later
    // calls after a cancel take no events and only draw.
    while (!m_cancelled && !m_quitting)
    {
        platform::Event event;
        // Calling an empty std::function throws, so each port entry is tested before use.
        if (!m_port.next || !m_port.next(event))
            break;
        if (event.type == platform::EventType::Quit)
        {
            // The message loop must still see it once the operation is over.
            m_quitting = true;
            if (m_port.postQuit)
                m_port.postQuit(event.exitCode);
            break;
        }
        if (event.type == platform::EventType::Close)
        {
            // Shutting down in the middle of the operation would pull the
            // program away under it: the operation stops and the close
            // waits for the message loop.
            Cancel();
            if (m_port.postClose)
                m_port.postClose();
            // Leaving here keeps the close from being dispatched while the operation still runs.
            break;
        }
        if (event.type == platform::EventType::KeyDown && event.virtualKey == platform::vk::kEscape)
            Cancel();
        // The Escape that cancelled is still passed on; the loop then ends at its condition.
        if (m_port.dispatch)
            m_port.dispatch(event);
    }
    // A cancel or close still gets its frame, which shows "Cancelling..."; after a quit nothing
    // more is drawn.
    if (!m_quitting && m_port.present)
        m_port.present();
}

void CProgressDialog::SetText(const std::string& text)
{
    m_text->SetText(text);
}

const std::string& CProgressDialog::GetText() const
{
    return m_text->Text();
}

void CProgressDialog::SetRange(int minimum, int maximum)
{
    m_bar->SetRange(minimum, maximum);
}

void CProgressDialog::SetPos(int position)
{
    m_bar->SetPos(position);
}

int CProgressDialog::GetPos() const
{
    return m_bar->GetPos();
}
