#include "devtools/ObjectsBrowserTreeCtrl.h"

#include "core/MainProgram.h"
#include "core/Object.h"
#include "platform/gui/GuiDialog.h"

#include <algorithm>
#include <vector>

namespace
{
// Draws an icon scaled to size pixels, nearest pixel, as runs of one colour
// per line; transparent pixels are left alone.
void PaintBrowserIcon(const ObjectsBrowserTreeCtrl::Icon& icon, platform::gui::Painter& painter, int size)
{
    constexpr int side = ObjectsBrowserTreeCtrl::kIconSize;
    if (size <= 0 || icon.pixels.size() != static_cast<size_t>(side * side * 4))
        return;
    for (int y = 0; y < size; ++y)
    {
        const int sourceY = y * side / size;
        int x = 0;
        while (x < size)
        {
            const uint8_t* p = &icon.pixels[static_cast<size_t>((sourceY * side + x * side / size) * 4)];
            int end = x + 1;
            while (end < size && std::equal(p, p + 4, &icon.pixels[static_cast<size_t>((sourceY * side + end * side / size) * 4)]))
                ++end;
            if (p[3] != 0)
                painter.FillRect(x, y, end, y + 1, platform::gui::Colour{p[0], p[1], p[2], p[3]});
            x = end;
        }
    }
}
}

ObjectsBrowserTreeCtrl::ObjectsBrowserTreeCtrl(int id, const platform::gui::Rect& rect) : CTreeCtrlX(id, rect)
{
    SetImagePainter([this](Item item, platform::gui::Painter& painter, int size) { PaintItemIcon(item, painter, size); });
    // Labels are edited in place: that is how objects get new names.
    EnableClickEdits(true);
}

void ObjectsBrowserTreeCtrl::SetIcons(const std::vector<Icon>* icons, int overlayIcon)
{
    m_icons = icons;
    m_overlayIcon = overlayIcon;
}

void ObjectsBrowserTreeCtrl::PaintItemIcon(Item item, platform::gui::Painter& painter, int size) const
{
    if (m_icons == nullptr)
        return;
    const int count = static_cast<int>(m_icons->size());
    const int image = GetItemImage(item);
    if (image >= 0 && image < count)
        PaintBrowserIcon((*m_icons)[static_cast<size_t>(image)], painter, size);
    if (GetItemOverlay(item) == 1 && m_overlayIcon >= 0 && m_overlayIcon < count)
        PaintBrowserIcon((*m_icons)[static_cast<size_t>(m_overlayIcon)], painter, size);
}

Object* ObjectsBrowserTreeCtrl::GetItemObject(Item item) const
{
    return reinterpret_cast<Object*>(GetItemData(item));
}

std::string ObjectsBrowserTreeCtrl::GetItemPath(Item item) const
{
    std::vector<Item> chain;
    for (Item at = item; Exists(at); at = GetParentItem(at))
        chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (it != chain.rbegin())
            path += '|';
        path += GetItemText(*it);
    }
    return path;
}

void ObjectsBrowserTreeCtrl::SetItemOverlay(Item item, int overlay)
{
    if (overlay == 0)
        m_overlays.erase(item);
    else if (Exists(item))
        m_overlays[item] = overlay;
}

int ObjectsBrowserTreeCtrl::GetItemOverlay(Item item) const
{
    if (!Exists(item))
        return 0;
    const auto it = m_overlays.find(item);
    return it == m_overlays.end() ? 0 : it->second;
}

void ObjectsBrowserTreeCtrl::OnItemMoved(Item oldItem, Item newItem)
{
    // The copy keeps the mark of a dynamic member: it is still the same one.
    SetItemOverlay(newItem, GetItemOverlay(oldItem));
    m_overlays.erase(oldItem);
    // Folders are part of the name: a moved object is named after its new
    // place. The children of a moved folder are copied one by one, so each
    // of them comes through here too.
    if (Object* object = GetItemObject(newItem))
        object->SetName(GetItemPath(newItem).c_str());
}

void ObjectsBrowserTreeCtrl::ShowContextMenu(Item)
{
    platform::gui::Dialog* dialog = Parent();
    if (dialog == nullptr)
        return;
    using platform::gui::MenuItem;
    MenuItem clone = MenuItem::Command(kClone, "Clone");
    clone.enabled = false;
    dialog->OpenPopupMenu({MenuItem::Command(kCopySettings, "Copy Settings"),
                           MenuItem::Command(kPasteSettings, "Paste Settings"), MenuItem::Separator(), clone,
                           MenuItem::Command(kDelete, "Delete")});
}

void ObjectsBrowserTreeCtrl::SendForSelected(const char* command)
{
    const Item selected = GetSelectedItem();
    // The text is copied: the state's answer may rebuild the tree.
    std::string text = GetItemText(selected);
    MainProgram::Instance()->SystemMessage(command, GetItemObject(selected), text.data());
}

bool ObjectsBrowserTreeCtrl::OnContextCommand(int id)
{
    switch (id)
    {
    case kCopySettings: SendForSelected("copy settings"); return true;
    case kPasteSettings: SendForSelected("paste settings"); return true;
    case kClone: SendForSelected("clone object"); return true;
    case kDelete: SendForSelected("delete object"); return true;
    default: return false;
    }
}

bool ObjectsBrowserTreeCtrl::OnLabelEdited(Item item, const std::string& label)
{
    // An empty label would leave an item that no path can name.
    if (label.empty())
        return false;
    // The edited item decides, not the selection: an edit may have been
    // started on an item that is not selected.
    Object* object = GetItemObject(item);
    if (object == nullptr)
        return true;
    std::string text = label;
    return MainProgram::Instance()->SystemMessage("rename object", object, text.data()) != 0;
}
