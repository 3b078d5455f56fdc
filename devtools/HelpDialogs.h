#pragma once

#include "platform/gui/GuiDialog.h"

#include <functional>
#include <string>

// The Help menu's two windows. Both are modal: in front of the other
// windows and holding the input until OK closes them.

// The developers' key reference, read-only.
class CHelpDialog : public platform::gui::Dialog
{
public:
    static constexpr int kOkButton = 1;
    static constexpr int kTextEdit = 1066;

    CHelpDialog();
    // Shows the dialog in front, its text set afresh.
    void Run();

protected:
    void OnCommand(int id, int code) override;
};

// The program's name, a line about it and the maker's web address from the
// configuration key "homePage", which opens in the browser when clicked.
// Without the key the dialog shows no address.
class CAboutDlg : public platform::gui::Dialog
{
public:
    static constexpr int kOkButton = 1;
    static constexpr int kLink = 1056;
    static constexpr const char* kAddressKey = "homePage";

    // Opens an address; the system's browser unless a test sets another.
    using Opener = std::function<bool(const std::string& address)>;

    CAboutDlg();
    // Shows the dialog in front with the address configured now.
    void Run();
    const std::string& GetAddress() const { return m_address; }
    void SetOpener(Opener opener) { m_opener = std::move(opener); }

protected:
    void OnCommand(int id, int code) override;

private:
    Opener m_opener;
    std::string m_address;
};
