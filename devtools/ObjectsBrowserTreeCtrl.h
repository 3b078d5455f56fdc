#pragma once

#include "devtools/TreeCtrlX.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CObjectSettingsDialog;
class Object;

// The tree of the objects browser. Folder items carry no data; an object item
// carries its object. Moving items renames their objects after their new
// place, editing an object's label asks the game state to rename it, and the
// context menu sends the copy, paste, clone and delete commands for the
// selected item.
class ObjectsBrowserTreeCtrl : public CTreeCtrlX
{
public:
    // The context menu's commands; they arrive at the browser dialog, which
    // hands them on through OnContextCommand.
    enum ContextCommand : int
    {
        kCopySettings = 0x8000,
        kPasteSettings = 0x8001,
        kClone = 0x8002,
        kDelete = 0x8003,
    };

    static constexpr int kIconSize = 20;
    // One icon of the image list: kIconSize x kIconSize RGBA pixels, top row
    // first, the mask colour (pure green) transparent.
    struct Icon
    {
        std::string name;
        std::vector<uint8_t> pixels;
    };

    ObjectsBrowserTreeCtrl(int id, const platform::gui::Rect& rect);

    // The image list the items' image indices point into (not owned; null
    // for none), and the icon drawn over items with overlay 1 (-1: none).
    void SetIcons(const std::vector<Icon>* icons, int overlayIcon);
    // Draws the item's icon scaled to size pixels, its overlay over it.
    void PaintItemIcon(Item item, platform::gui::Painter& painter, int size) const;

    Object* GetItemObject(Item item) const;
    // The item's path: the texts from the top level down to it, joined by "|".
    std::string GetItemPath(Item item) const;

    // Overlay image 1 marks the objects a cast holds as dynamic members; 0 is
    // none.
    void SetItemOverlay(Item item, int overlay);
    int GetItemOverlay(Item item) const;
    void ClearOverlays() { m_overlays.clear(); }

    // A context-menu command for the selected item (not the one under the
    // mouse); false for ids that are not the menu's.
    bool OnContextCommand(int id);

protected:
    void OnItemMoved(Item oldItem, Item newItem) override;
    // The label edit of an object item: its rename goes to the game state
    // first. True when the new label is taken.
    bool OnLabelEdited(Item item, const std::string& label) override;
    void ShowContextMenu(Item item) override;

private:
    // Sends the command with the selected item's object and text.
    void SendForSelected(const char* command);

    std::unordered_map<Item, int> m_overlays;
    const std::vector<Icon>* m_icons = nullptr;
    int m_overlayIcon = -1;
};
