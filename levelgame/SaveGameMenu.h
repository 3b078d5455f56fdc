#pragma once

#include "core/MessageListener.h"
#include "core/Singleton.h"

#include <memory>
#include <string>

class Menu;

// The driver of the profile screens. While it holds a screen the menu
// controller hands it its update and render; the screens' scripts answer it
// with "SetMenu" (a screen name, or "END" to close) and "Return".
class SaveGameMenu : public Singleton<SaveGameMenu>, public MessageListener
{
public:
    // The pending name that closes the driver instead of opening a screen.
    static constexpr const char* kCloseName = "END";
    static constexpr size_t kMaxNameLength = 127;

    SaveGameMenu();
    ~SaveGameMenu() override;

    // Opens the screen at once when none is shown; otherwise slides the
    // current one out (or hides it at once unless animated) and opens the
    // named one after.
    void RequestMenu(const char* name, bool animated);
    // Loads "<CP>\Menu\Screens\" + name + ".xml" in place of the current
    // screen and starts its fade-in; a missing file leaves an empty screen.
    // A screen whose "OnLoad" already names the next one is not shown: the
    // next update switches.
    void SetMenu(const char* name);
    // The return code a "Return" command set in this frame, 0 otherwise.
    int Update(float seconds);
    void Render();
    // The script commands; always 0 (not handled).
    void* HandleMessage(int messageId, void* data) override;
    void DeleteMenu();
    bool IsMenuShown() const { return m_menu != nullptr; }

    Menu* GetMenu() const { return m_menu.get(); }
    const std::string& GetMenuName() const { return m_menuName; }
    const std::string& GetPendingName() const { return m_pendingName; }

private:
    void SendInput();
    // The pending screen replaces the current one; false when the new
    // screen's "OnLoad" has already named the next one.
    bool SwitchToPending();
    // "END": the screen goes and the current profile's autosave flag is
    // taken over.
    void Close();

    std::unique_ptr<Menu> m_menu;
    bool m_animated = true;
    bool m_loading = false;
    bool m_switchAskedWhileLoading = false;
    std::string m_pendingName;
    std::string m_menuName;
    int m_returnCode = 0;
};
