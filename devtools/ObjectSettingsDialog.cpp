#include "devtools/ObjectSettingsDialog.h"

#include "core/Debug.h"
#include "core/FileList.h"
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/Object.h"
#include "devtools/CreateGameElementDialog.h"
#include "devtools/InputDialogSerializer.h"
#include "devtools/ParameterInput.h"
#include "graphics/Cast.h"
#include "platform/rw/RwImage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <utility>

using platform::gui::MenuItem;
using platform::gui::Rect;
using Item = ObjectsBrowserTreeCtrl::Item;

namespace
{
constexpr int kBrowserWidth = 300;
constexpr int kBrowserHeight = 500;
constexpr const char* kReadingSection = "Unknown";

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The class of an object as its icon is named: the type name without
// namespaces, lower-cased.
std::string BrowserClassName(const Object& object)
{
    const char* mangled = typeid(object).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    const size_t scope = name.rfind("::");
    if (scope != std::string::npos)
        name.erase(0, scope + 2);
    return LowerCase(name);
}

// A bitmap of any size as the 20 x 20 icon, nearest pixel; the mask colour
// becomes transparent.
std::vector<uint8_t> BrowserIconPixels(const RwImage& image)
{
    constexpr int size = CObjectSettingsDialog::kIconSize;
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const RwRGBA c = RwImageGetPixelColour(&image, x * image.width / size, y * image.height / size);
            uint8_t* out = &pixels[static_cast<size_t>((y * size + x) * 4)];
            const bool mask = c.red == 0 && c.green == 255 && c.blue == 0;
            out[0] = c.red;
            out[1] = c.green;
            out[2] = c.blue;
            out[3] = mask ? 0 : 255;
        }
    }
    return pixels;
}

// Whether the page has buttons that open the pages of the objects its object
// owns.
bool HasObjectButtons(const CInputDialog& dialog)
{
    const auto& commands = dialog.CommandTable();
    return std::any_of(commands.begin(), commands.end(), [](const CInputDialog::CommandRecord& record) {
        return record.action == CInputDialog::kOpenObject;
    });
}

std::vector<MenuItem> BrowserMenus()
{
    using Dialog = CObjectSettingsDialog;
    return {
        MenuItem::Submenu("&File",
                          {MenuItem::Command(Dialog::kLoad, "Load"), MenuItem::Command(Dialog::kSave, "&Save"),
                           MenuItem::Separator(), MenuItem::Command(Dialog::kImport, "Import"),
                           MenuItem::Command(Dialog::kExport, "Export"), MenuItem::Separator(),
                           MenuItem::Command(Dialog::kSaveHud, "Save HUD"), MenuItem::Separator(),
                           MenuItem::Command(Dialog::kClose, "&Close")}),
        MenuItem::Submenu("&Edit", {MenuItem::Command(Dialog::kCreateFolder, "Create Folder"), MenuItem::Separator(),
                                   MenuItem::Command(Dialog::kCreateGameElement, "Create Game Element"),
                                   MenuItem::Command(Dialog::kCreateHudElement, "Create Hud Element")}),
    };
}
}

// A parameter page that tells its browser while one of its commands runs:
// what the command does may replace the page itself, which must then live
// until the command is over; the browser deletes it later.
class BrowserPageDialog : public CInputDialog
{
public:
    explicit BrowserPageDialog(CObjectSettingsDialog& browser) : m_browser(browser) {}

protected:
    void OnCommand(int id, int code) override
    {
        ++m_browser.m_busy;
        CInputDialog::OnCommand(id, code);
        --m_browser.m_busy;
    }
    void OnNotify(int id, int code) override
    {
        ++m_browser.m_busy;
        CInputDialog::OnNotify(id, code);
        --m_browser.m_busy;
    }

private:
    CObjectSettingsDialog& m_browser;
};

CObjectSettingsDialog::CObjectSettingsDialog() : Dialog(kCaption, kBrowserWidth, kBrowserHeight)
{
    SetMinimiseBox(true);
    SetMenu(BrowserMenus());
    m_tree = Add<ObjectsBrowserTreeCtrl>(kTreeId, Rect{0, 0, ClientWidth(), ClientHeight()});
    m_createDialog = std::make_unique<CCreateGameElementDialog>();
    LoadIcons(kIconPattern);
    // At the top left until the stored place (or the centre) is taken.
    SetPosition(0, 0);
    BringToFront();
    UseStoredPosition(kPositionName);
}

CObjectSettingsDialog::~CObjectSettingsDialog()
{
    DestroyWindow();
    m_retired.clear();
    m_createDialog.reset();
}

void CObjectSettingsDialog::LoadIcons(const std::string& pattern)
{
    m_icons.clear();
    m_iconNames.clear();
    m_defaultIcon = 0;
    m_folderIcon = 0;
    m_overlayIcon = -1;
    // In name order, so that the indices are the same on every machine.
    FileList files;
    files.List(FileSystem::Instance()->ResolvePath(pattern));
    for (int i = 0; i < files.Count(); ++i)
    {
        const std::string path = files.GetPath(i);
        RwImage* image = RwImageReadBMP(path.c_str());
        if (image == nullptr)
        {
            DebugPrintf("Could not load BMP file: %s\n", path.c_str());
            break;
        }
        std::string name = LowerCase(files.GetName(i));
        name.resize(name.size() - 4);
        m_icons.push_back(Icon{name, BrowserIconPixels(*image)});
        RwImageDestroy(image);
        const int index = static_cast<int>(m_iconNames.size());
        m_iconNames.push_back(name);
        if (name == "default")
            m_defaultIcon = index;
        if (name == "folder")
            m_folderIcon = index;
        DebugPrintf("INSERTING <%s>\n", name.c_str());
    }
    if (static_cast<int>(m_icons.size()) > kOverlayIconIndex)
        m_overlayIcon = kOverlayIconIndex;
    m_tree->SetIcons(&m_icons, m_overlayIcon);
}

int CObjectSettingsDialog::IconOf(const Object* object) const
{
    if (object == nullptr)
        return m_defaultIcon;
    const std::string name = BrowserClassName(*object);
    const auto it = std::find(m_iconNames.begin(), m_iconNames.end(), name);
    return it == m_iconNames.end() ? m_defaultIcon : static_cast<int>(it - m_iconNames.begin());
}

void CObjectSettingsDialog::Show()
{
    Minimise(false);
    Show(true);
    BringToFront();
}

void CObjectSettingsDialog::DestroyWindow()
{
    m_tree->SetIcons(nullptr, -1);
    m_icons.clear();
    m_iconNames.clear();
    m_overlayIcon = -1;
    while (!m_pages.empty())
    {
        ClosePage(*m_pages.front());
        m_pages.pop_front();
    }
    if (m_busy == 0)
        m_retired.clear();
    ClearTree();
    Show(false);
}

void CObjectSettingsDialog::ClosePage(Page& page)
{
    if (page.dialog == nullptr)
        return;
    page.dialog->Show(false);
    // The page's own apply may be what closes it: its dialog is then still
    // at work and is deleted later.
    if (m_busy > 0)
    {
        auto retired = std::make_unique<Page>();
        retired->dialog = std::move(page.dialog);
        retired->serializer = std::move(page.serializer);
        m_retired.push_back(std::move(retired));
        return;
    }
    // The widgets point into the serializer: the dialog goes first.
    page.dialog.reset();
    page.serializer.reset();
}

void CObjectSettingsDialog::CloseNestedPages(const Page& page, const Object* keep)
{
    if (page.dialog == nullptr)
        return;
    std::vector<Object*> nested;
    for (const CInputDialog::CommandRecord& record : page.dialog->CommandTable())
    {
        if (record.action == CInputDialog::kOpenObject && record.widget != nullptr)
            nested.push_back(static_cast<const ParameterInputButton*>(record.widget)->GetObject());
    }
    for (Object* object : nested)
    {
        if (object == keep)
            continue;
        const auto found = std::find_if(m_pages.begin(), m_pages.end(),
                                        [object](const std::unique_ptr<Page>& p) { return p->object == object; });
        if (found == m_pages.end())
            continue;
        // Out of the list first: a page that leads back to it is not met again.
        std::unique_ptr<Page> closing = std::move(*found);
        m_pages.erase(found);
        CloseNestedPages(*closing, keep);
        ClosePage(*closing);
    }
}

void CObjectSettingsDialog::CloseButtonPages()
{
    for (auto it = m_pages.begin(); it != m_pages.end();)
    {
        if (!(*it)->fromButton)
        {
            ++it;
            continue;
        }
        ClosePage(**it);
        it = m_pages.erase(it);
    }
    // The pages left have buttons made for what their objects owned before
    // the read-back: a click would open the page of an object that may be
    // gone. They are made again, in place, showing as they did.
    std::vector<std::pair<Object*, std::string>> rebuilt;
    for (const auto& page : m_pages)
    {
        if (page->dialog != nullptr && HasObjectButtons(*page->dialog))
            rebuilt.emplace_back(page->object, page->title);
    }
    for (const auto& [object, title] : rebuilt)
    {
        const Page* earlier = FindPage(object);
        if (earlier == nullptr || earlier->dialog == nullptr)
            continue;
        const bool shown = earlier->dialog->IsVisible();
        const bool minimised = earlier->dialog->IsMinimised();
        OpenObjectSettings(object, title.c_str());
        if (const Page* page = FindPage(object); page != nullptr && page->dialog != nullptr)
        {
            page->dialog->Minimise(minimised);
            page->dialog->Show(shown);
        }
    }
}

void CObjectSettingsDialog::DeleteRetiredPages()
{
    if (m_busy > 0)
        return;
    for (auto& page : m_retired)
        page->dialog.reset();
    m_retired.clear();
}

void CObjectSettingsDialog::OnDrawExtra()
{
    DeleteRetiredPages();
}

void CObjectSettingsDialog::OnSize(int width, int height)
{
    Dialog::OnSize(width, height);
    m_tree->Move(Rect{0, 0, ClientWidth(), ClientHeight()});
}

void CObjectSettingsDialog::ClearTree()
{
    m_tree->DeleteAllItems();
    m_tree->ClearOverlays();
}

Item CObjectSettingsDialog::FindOrCreatePath(const char* path)
{
    const std::string text = path != nullptr ? path : "";
    Item parent = ObjectsBrowserTreeCtrl::kRoot;
    bool searching = true;
    size_t start = 0;
    while (start < text.size())
    {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos)
            bar = text.size();
        const std::string component = text.substr(start, bar - start);
        start = bar + 1;
        // Runs of "|" count as one separator.
        if (component.empty())
            continue;
        if (searching)
        {
            const std::vector<Item>& level = m_tree->GetChildren(parent);
            const auto found = std::find_if(level.begin(), level.end(),
                                            [&](Item item) { return m_tree->GetItemText(item) == component; });
            if (found != level.end())
            {
                parent = *found;
                continue;
            }
            // Below a new folder nothing can exist yet.
            searching = false;
        }
        parent = m_tree->InsertItem(component, parent, m_folderIcon);
    }
    return parent;
}

void CObjectSettingsDialog::AddCastToTree(Cast* cast, const char* branch)
{
    if (cast == nullptr)
    {
        DebugError("CObjectSettingsDialog::AddCastToTree: no cast for branch %s\n", branch != nullptr ? branch : "");
        return;
    }
    const std::string prefix = std::string(branch != nullptr ? branch : "") + "|";
    for (int i = 0; i < cast->GetMemberCount(); ++i)
    {
        const CastMember* member = cast->GetMember(i);
        Object* object = member->GetObject();
        // An item without an object would pass for a folder.
        if (object == nullptr)
            continue;
        std::string name = member->GetName();
        if (name.compare(0, prefix.size(), prefix) != 0)
            name = prefix + name;
        const size_t bar = name.rfind('|');
        Item parent = ObjectsBrowserTreeCtrl::kRoot;
        std::string text = name;
        if (bar != std::string::npos)
        {
            parent = FindOrCreatePath(name.substr(0, bar).c_str());
            text = name.substr(bar + 1);
        }
        const Item item = m_tree->InsertItem(text, parent, IconOf(object));
        m_tree->SetItemData(item, reinterpret_cast<uintptr_t>(object));
        if (member->GetFlag())
            m_tree->SetItemOverlay(item, 1);
    }
}

Object* CObjectSettingsDialog::GetSelectedObject() const
{
    return m_tree->GetItemObject(m_tree->GetSelectedItem());
}

void CObjectSettingsDialog::SelectObject(Object* object)
{
    if (object == nullptr)
        return;
    for (Item item = m_tree->GetChildItem(ObjectsBrowserTreeCtrl::kRoot); item != 0;
         item = m_tree->GetNextItemPreOrder(item))
    {
        if (m_tree->GetItemObject(item) != object)
            continue;
        m_tree->SelectItem(item);
        // Its folders open and the list scrolls so that it shows: an object
        // picked in the level may lie far down a long list.
        for (Item parent = m_tree->GetParentItem(item); parent != ObjectsBrowserTreeCtrl::kRoot;
             parent = m_tree->GetParentItem(parent))
            m_tree->Expand(parent, true);
        m_tree->EnsureVisible(item);
        return;
    }
}

CObjectSettingsDialog::Page* CObjectSettingsDialog::FindPage(const Object* object) const
{
    for (const auto& page : m_pages)
    {
        if (page->object == object)
            return page.get();
    }
    return nullptr;
}

void CObjectSettingsDialog::OpenObjectSettings(Object* object, const char* title)
{
    if (object == nullptr)
        return;
    DeleteRetiredPages();
    const std::string caption = title != nullptr ? title : "";

    auto page = std::make_unique<Page>();
    page->browser = this;
    page->object = object;
    page->title = caption;
    page->dialog = std::make_unique<BrowserPageDialog>(*this);
    page->dialog->Create();
    page->dialog->SetTitle(caption);
    page->serializer = std::make_unique<InputDialogSerializer>(page->dialog.get());
    page->serializer->SetWriting(true);
    object->Serialize(*page->serializer, caption.c_str());
    page->dialog->SetApplyCallback(&CObjectSettingsDialog::OnPageApplied, page.get());
    page->dialog->SetOwner(this);

    const auto earlier = std::find_if(m_pages.begin(), m_pages.end(),
                                      [object](const std::unique_ptr<Page>& p) { return p->object == object; });
    // Only a page's command opens a page while a page is busy.
    page->fromButton = earlier != m_pages.end() ? (*earlier)->fromButton : m_busy > 0;
    if (earlier == m_pages.end())
        page->dialog->Centre();
    else
        page->dialog->SetPosition((*earlier)->dialog->X(), (*earlier)->dialog->Y());
    page->dialog->Show(true);
    page->dialog->BringToFront();

    if (earlier == m_pages.end())
    {
        m_pages.push_back(std::move(page));
        return;
    }
    ClosePage(**earlier);
    *earlier = std::move(page);
}

void CObjectSettingsDialog::OnPageApplied(void* userData)
{
    Page* page = static_cast<Page*>(userData);
    CObjectSettingsDialog* browser = page->browser;
    Object* object = page->object;
    ++browser->m_busy;
    page->serializer->SetWriting(false);
    page->serializer->Rewind();
    object->Serialize(*page->serializer, kReadingSection);
    MainProgram::Instance()->SystemMessage("object updated", object);
    // The object's parameters changed shape: a new page in the old one's
    // place.
    if (page->serializer->WasChanged())
    {
        // The pages opened from this page's buttons go with it: the object
        // may have replaced or deleted what they edit.
        browser->CloseNestedPages(*page, object);
        const std::string title = page->title;
        browser->OpenObjectSettings(object, title.c_str());
    }
    --browser->m_busy;
}

void CObjectSettingsDialog::ImportOrExport(const char* command)
{
    const Item selected = m_tree->GetSelectedItem();
    if (selected == 0)
    {
        DebugAlert("Nothing selected");
        return;
    }
    std::string text = m_tree->GetItemText(selected);
    MainProgram::Instance()->SystemMessage(command, m_tree->GetItemObject(selected), text.data());
}

void CObjectSettingsDialog::OnMenuCommand(int id)
{
    switch (id)
    {
    case kLoad:
        MainProgram::Instance()->SystemMessage("load settings");
        // What an object owns may have been read back replaced or gone (a
        // list of actions shorter in its file than in the level).
        CloseButtonPages();
        break;
    case kSave: MainProgram::Instance()->SystemMessage("save settings"); break;
    case kImport: ImportOrExport("import settings"); break;
    case kExport: ImportOrExport("export settings"); break;
    case kCreateFolder: FindOrCreatePath(kNewFolderName); break;
    case kCreateGameElement:
        m_createDialog->Show(true);
        m_createDialog->BringToFront();
        break;
    default:
        // "Save HUD", "Close" and "Create Hud Element" do nothing.
        break;
    }
}

void CObjectSettingsDialog::OnCommand(int id, int code)
{
    if (id == kTreeId)
    {
        if (code == platform::gui::kDoubleClicked)
        {
            const Item selected = m_tree->GetSelectedItem();
            if (Object* object = m_tree->GetItemObject(selected))
            {
                const std::string title = m_tree->GetItemText(selected);
                OpenObjectSettings(object, title.c_str());
            }
            return;
        }
        m_tree->OnNotification(code);
        return;
    }
    if (code != platform::gui::kClicked)
        return;
    if (m_tree->OnContextCommand(id))
    {
        // A pasted copy is read back as the files are.
        if (id == ObjectsBrowserTreeCtrl::kPasteSettings)
            CloseButtonPages();
        return;
    }
    OnMenuCommand(id);
}
