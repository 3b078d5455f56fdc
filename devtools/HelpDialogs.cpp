/*
 * Builds the two modal windows of the Help menu, one with a fixed text and one with a clickable
 * web address. Each constructor only makes the controls; Run fills them, centres the window and
 * shows it, so the same object can be run again. A click on OK hides the window and leaves its
 * controls in place.
 */
#include "devtools/HelpDialogs.h"

#include "core/Debug.h"
#include "core/SettingsManager.h"
#include "platform/os/WebBrowser.h"

using platform::gui::EditField;
using platform::gui::Hyperlink;
using platform::gui::Label;
using platform::gui::PushButton;
using platform::gui::Rect;

namespace
{
const char* const kHelpText =
    "Help........\r\n\r\n\r\nEnemy placement:\r\n  1 move enemy+complete path mode\r\n  2 move path point mode\r\n"
    "  3 display areas mode\r\n\r\n  edit path\r\n    insert: new path point\r\n    delete: delete path point\r\n"
    "    pg.up: next path point\r\n    pg.down: prev. path point\r\n\r\n\r\n\r\n";
}

CHelpDialog::CHelpDialog() : Dialog("Help", 320, 300)
{
    EditField* text = Add<EditField>(kTextEdit, Rect{8, 8, 304, 232});
    text->SetMultiLine(true);
    text->SetReadOnly(true);
    Add<PushButton>(kOkButton, Rect{232, 240, 304, 262}, "OK", true);
    SetModal(true);
}

void CHelpDialog::Run()
{
    Find<EditField>(kTextEdit)->SetText(kHelpText);
    Centre();
    Show(true);
    BringToFront();
}

void CHelpDialog::OnCommand(int id, int code)
{
    if (id == kOkButton && code == platform::gui::kClicked)
        Show(false);
}

CAboutDlg::CAboutDlg() : Dialog("About Purrwoof", 300, 130), m_opener(&platform::OpenWebAddress)
{
    Add<Label>(-1, Rect{8, 8, 292, 26}, "Purrwoof: look after your own dog or cat, day by day.");
    Add<Hyperlink>(kLink, Rect{8, 32, 292, 50}, std::string());
    Add<PushButton>(kOkButton, Rect{220, 70, 292, 92}, "OK", true);
    SetModal(true);
}

void CAboutDlg::Run()
{
    SettingsManager* settings = SettingsManager::Instance();
    // Read anew on each run, so a setting changed since the last run counts.
    m_address = settings->HasKey(kAddressKey) ? settings->GetString(kAddressKey) : std::string();
    // Only a web page: the browser would also open files and start programs
    // for other schemes.
    if (!m_address.empty() && m_address.rfind("http://", 0) != 0 && m_address.rfind("https://", 0) != 0)
    {
        DebugError("About: \"%s\" of \"%s\" is not a web address\n", m_address.c_str(), kAddressKey);
        m_address.clear();
    }
    Hyperlink* link = Find<Hyperlink>(kLink);
    link->SetText(m_address);
    link->Show(!m_address.empty());
    Centre();
    Show(true);
    BringToFront();
}

void CAboutDlg::OnCommand(int id, int code)
{
    // Other notifications from the link or button must not open the browser or close the window.
    if (code != platform::gui::kClicked)
        return;
    if (id == kOkButton)
        Show(false);
    else if (id == kLink && !m_address.empty() && m_opener && !m_opener(m_address))
        DebugWarning("About: could not open %s in a web browser\n", m_address.c_str());
}
