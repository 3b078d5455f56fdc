#pragma once

#include "devtools/InputDialog.h"
#include "devtools/InputDialogSerializer.h"
#include "devtools/ObjectsBrowserTreeCtrl.h"
#include "platform/gui/GuiDialog.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class Cast;
class CCreateGameElementDialog;
class Object;

// The objects browser: every object of the running level in a tree of
// folders. A double click opens an object's parameter page; names change by
// editing labels and dragging items. Everything else goes as a command text
// to the current game state (MainProgram::SystemMessage), which answers:
//
//   command            data                     extra
//   "load settings"    -                        -
//   "save settings"    -                        -
//   "import settings"  selected Object* (null for a folder)  item text (const char*)
//   "export settings"  selected Object*         item text (const char*)
//   "copy settings"    selected Object*         item text (const char*)
//   "paste settings"   selected Object*         item text (const char*)
//   "clone object"     selected Object*         item text (const char*)
//   "delete object"    selected Object*         item text (const char*)
//   "rename object"    Object*                  the new label (const char*); non-zero accepts it
//   "object updated"   Object*                  -
//   "create game element"  class name (const char*)  -
//
// The texts live only for the call.
class CObjectSettingsDialog : public platform::gui::Dialog, public InputDialogOwner
{
public:
    static constexpr int kTemplateId = 135;
    static constexpr int kTreeId = 1017;
    static constexpr const char* kCaption = "Objects Browser";
    static constexpr const char* kPositionName = "Objects Browser";
    // The menu's commands.
    enum MenuCommand : int
    {
        kLoad = 167,
        kSave = 57603,
        kImport = 170,
        kExport = 171,
        kSaveHud = 32780,
        kClose = 57602,
        kCreateFolder = 175,
        kCreateGameElement = 32779,
        kCreateHudElement = 32778,
    };
    static constexpr int kIconSize = ObjectsBrowserTreeCtrl::kIconSize;
    // The icon that marks dynamic cast members as overlay image 1.
    static constexpr int kOverlayIconIndex = 16;
    static constexpr const char* kIconPattern = "<CP>\\icons\\*.bmp";
    static constexpr const char* kNewFolderName = "New Folder";

    using Icon = ObjectsBrowserTreeCtrl::Icon;

    // A parameter page of one object.
    struct Page
    {
        CObjectSettingsDialog* browser = nullptr;
        // The widgets point into the serializer's entries: the dialog is
        // declared after it so that it goes first.
        std::unique_ptr<InputDialogSerializer> serializer;
        std::unique_ptr<CInputDialog> dialog;
        Object* object = nullptr;
        std::string title;
        // Opened from another page's button (a page rebuilt in its place
        // keeps the mark).
        bool fromButton = false;
    };

    // A window on the desktop, hidden until shown, with its icons loaded and
    // its stored place taken; the create-game-element dialog is made with it.
    CObjectSettingsDialog();
    ~CObjectSettingsDialog() override;

    // Shows the window, restores it when minimised and brings it to the
    // front; it keeps its place and size.
    using platform::gui::Dialog::Show;
    void Show();
    bool IsShown() const { return IsVisible(); }
    // The end of the window: icons and open pages go, the tree is emptied
    // and the window hidden.
    void DestroyWindow();

    void ClearTree();
    // Every member of the cast under the top-level folder named by branch,
    // in cast order.
    void AddCastToTree(Cast* cast, const char* branch);
    // The selected item's object; null with nothing selected or a folder.
    Object* GetSelectedObject() const;
    // Selects the first item (in pre-order) of the object, opens its
    // folders and scrolls it into sight; nothing when it has none.
    void SelectObject(Object* object);
    void OpenObjectSettings(Object* object, const char* title) override;
    // The item at the end of a "|"-separated folder path, missing folders
    // created; the root (0) for a path without components.
    ObjectsBrowserTreeCtrl::Item FindOrCreatePath(const char* path);

    // The icon list of the tree.
    const std::vector<Icon>& Icons() const { return m_icons; }
    const std::vector<std::string>& IconNames() const { return m_iconNames; }
    int DefaultIcon() const { return m_defaultIcon; }
    int FolderIcon() const { return m_folderIcon; }
    // The icon drawn over the items with overlay 1; -1 when there are too
    // few icons for one.
    int OverlayIcon() const { return m_overlayIcon; }
    // The icon of an object's class (its type name lower-cased, without
    // namespaces), else the default icon.
    int IconOf(const Object* object) const;

    ObjectsBrowserTreeCtrl& Tree() { return *m_tree; }
    CCreateGameElementDialog& CreateDialog() { return *m_createDialog; }
    const std::list<std::unique_ptr<Page>>& Pages() const { return m_pages; }
    // The page of the object; null when it has none open.
    Page* FindPage(const Object* object) const;

    // A menu command, as picking its item does.
    void OnMenuCommand(int id);

    // Reloads the icons from files matching the pattern (in name order); the
    // tree keeps its items. Used at start and by tools that keep icons
    // elsewhere.
    void LoadIcons(const std::string& pattern);

protected:
    void OnCommand(int id, int code) override;
    void OnDrawExtra() override;
    // The tree fills the window.
    void OnSize(int width, int height) override;

private:
    friend class BrowserPageDialog;
    static void OnPageApplied(void* userData);
    void ImportOrExport(const char* command);
    void ClosePage(Page& page);
    // Closes the pages of the objects behind the page's buttons, and theirs
    // in turn; the pages of keep stay.
    void CloseNestedPages(const Page& page, const Object* keep);
    // After settings were read back into the objects: closes the pages
    // opened from other pages' buttons, for objects that other objects own,
    // and makes the buttons of the other pages again.
    void CloseButtonPages();
    // Deletes the pages replaced while their own dialog was still busy.
    void DeleteRetiredPages();

    ObjectsBrowserTreeCtrl* m_tree = nullptr;
    std::vector<Icon> m_icons;
    std::vector<std::string> m_iconNames;
    int m_defaultIcon = 0;
    int m_folderIcon = 0;
    int m_overlayIcon = -1;
    std::list<std::unique_ptr<Page>> m_pages;
    // A page replaced while a page's command is at work (its apply, its
    // button for a nested object) is deleted once no page is busy.
    std::vector<std::unique_ptr<Page>> m_retired;
    int m_busy = 0;
    std::unique_ptr<CCreateGameElementDialog> m_createDialog;
};
