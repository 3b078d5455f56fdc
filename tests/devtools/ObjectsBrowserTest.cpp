#include "devtools/ObjectSettingsDialog.h"

#include "core/FileSystem.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/Object.h"
#include "core/Serializer.h"
#include "core/Quaternion.h"
#include "devtools/CreateGameElementDialog.h"
#include "devtools/OrientationControl.h"
#include "devtools/ParameterInput.h"
#include "devtools/RenameDialog.h"
#include "graphics/Cast.h"
#include "platform/gui/WindowPosition.h"
#include "platform/os/MessageBox.h"
#include "platform/rw/RwImage.h"
#include "scene/GameElement.h"
#include "tests/core/LogCapture.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/common/LoadedGameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::gui::Dialog;
using platform::gui::EditField;
using Item = ObjectsBrowserTreeCtrl::Item;

namespace
{
// What the browser sent to the current state, with the extra argument read
// as the text it is for the commands that carry one; the create command's
// data is a class name.
struct BrowserSent
{
    std::string command;
    void* data = nullptr;
    std::string extra;
    std::string dataText;
    bool operator==(const BrowserSent&) const = default;
};

std::vector<BrowserSent> g_browserSent;
int g_browserRenameAnswer = 1;
// What the state does on "load settings" and "paste settings", as a level
// reading settings text back into its objects does.
std::function<void()> g_browserReadBack;

class BrowserRecordingState : public LoadedGameState
{
public:
    int SystemMessage(const char* command, void* data, void* extra) override
    {
        const bool textData = std::string(command) == "create game element" && data != nullptr;
        g_browserSent.push_back({command, data, extra != nullptr ? static_cast<const char*>(extra) : "",
                                 textData ? static_cast<const char*>(data) : ""});
        const std::string text = command;
        if ((text == "load settings" || text == "paste settings") && g_browserReadBack)
            g_browserReadBack();
        return std::string(command) == "rename object" ? g_browserRenameAnswer : 0;
    }
};

// Objects of three classes; the lamp and the shelf have icons of their
// names, the stone has none.
class BrowserLamp : public Object
{
public:
    float brightness = 1.0f;
    void Serialize(Serializer& serializer, const char*) override { serializer.Float("brightness", &brightness); }
};

class BrowserStone : public Object
{
};

// Holds a lamp that opens in a page of its own.
class BrowserShelf : public Object
{
public:
    BrowserLamp lamp;
    void Serialize(Serializer& serializer, const char*) override
    {
        serializer.Hint("popup", nullptr);
        serializer.SerializeObject("lamp", &lamp);
    }
};

// Its button opens its own page again.
class BrowserMirror : public Object
{
public:
    void Serialize(Serializer& serializer, const char*) override
    {
        serializer.Hint("popup", nullptr);
        serializer.SerializeObject("self", this);
    }
};

// Shows one field per row; a new row count asks for a new page.
class BrowserRows : public Object
{
public:
    int rows = 1;
    std::vector<float> values = std::vector<float>(8, 0.0f);
    void Serialize(Serializer& serializer, const char*) override
    {
        const int before = rows;
        serializer.Int("rows", &rows);
        rows = std::clamp(rows, 1, 8);
        if (serializer.IsReading() && rows != before)
            serializer.Hint("changed", nullptr);
        for (int i = 0; i < rows; ++i)
            serializer.Float(("value" + std::to_string(i)).c_str(), &values[static_cast<size_t>(i)]);
    }
};

// Rows under an orientation: a drag on the orientation's preview applies the
// page at once, from inside the page's own notification.
class BrowserTurnedRows : public BrowserRows
{
public:
    Quaternion turn;
    void Serialize(Serializer& serializer, const char* section) override
    {
        serializer.Quaternion("turn", &turn);
        BrowserRows::Serialize(serializer, section);
    }
};

// Two shelves, each a section with a field of the same name.
class BrowserCupboard : public Object
{
public:
    float top = 0.0f;
    float bottom = 0.0f;
    void Serialize(Serializer& serializer, const char* section) override
    {
        serializer.BeginSection("Top", section);
        serializer.Float("height", &top);
        serializer.EndSection();
        serializer.BeginSection("Bottom", section);
        serializer.Float("height", &bottom);
        serializer.EndSection();
    }
};

// Holds lamps that open in pages of their own; a "remove" number read back
// deletes that lamp (counting from 1) and asks for a new page.
class BrowserRack : public Object
{
public:
    std::vector<std::unique_ptr<BrowserLamp>> lamps;
    BrowserRack()
    {
        for (int i = 0; i < 2; ++i)
            lamps.push_back(std::make_unique<BrowserLamp>());
    }
    void Serialize(Serializer& serializer, const char*) override
    {
        int remove = 0;
        serializer.Int("remove", &remove);
        if (serializer.IsReading() && remove >= 1 && remove <= static_cast<int>(lamps.size()))
        {
            lamps.erase(lamps.begin() + (remove - 1));
            serializer.Hint("changed", nullptr);
        }
        for (size_t i = 0; i < lamps.size(); ++i)
        {
            serializer.Hint("popup", nullptr);
            serializer.SerializeObject(("lamp" + std::to_string(i)).c_str(), lamps[i].get());
        }
    }
};

// Holds shelves, each with its lamp on a page of its own; a "remove" number
// read back deletes that shelf (counting from 1), its lamp with it, and asks
// for a new page.
class BrowserCabinet : public Object
{
public:
    std::vector<std::unique_ptr<BrowserShelf>> shelves;
    BrowserCabinet()
    {
        for (int i = 0; i < 2; ++i)
            shelves.push_back(std::make_unique<BrowserShelf>());
    }
    void Serialize(Serializer& serializer, const char*) override
    {
        int remove = 0;
        serializer.Int("remove", &remove);
        if (serializer.IsReading() && remove >= 1 && remove <= static_cast<int>(shelves.size()))
        {
            shelves.erase(shelves.begin() + (remove - 1));
            serializer.Hint("changed", nullptr);
        }
        for (size_t i = 0; i < shelves.size(); ++i)
        {
            serializer.Hint("popup", nullptr);
            serializer.SerializeObject(("shelf" + std::to_string(i)).c_str(), shelves[i].get());
        }
    }
};

// A 20 x 20 bitmap of the mask colour with one red pixel at (3, 4) (or at
// the place given), or a 40 x 40 one whose top-left quarter is blue.
void WriteBrowserIcon(const std::string& path, bool large = false, int redX = 3, int redY = 4)
{
    const int side = large ? 40 : 20;
    RwImage* image = RwImageCreate(side, side, 32);
    RwImageAllocatePixels(image);
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            RwUInt8* p = image->cpPixels + y * image->stride + x * 4;
            const bool blue = large && x < 20 && y < 20;
            const bool red = !large && x == redX && y == redY;
            p[0] = red ? 255 : 0;
            p[1] = red || blue ? 0 : 255;
            p[2] = blue ? 255 : 0;
            p[3] = 255;
        }
    }
    ASSERT_NE(RwImageWriteBMP(image, path.c_str()), nullptr) << path;
    RwImageDestroy(image);
}

// The browser over a level of three casts, with its icons in a common data
// folder of its own and a state that records the commands.
class ObjectsBrowserTest : public GuiFixture
{
protected:
    // File names as written; their order by name is the icons' order.
    static std::vector<std::string> IconFiles()
    {
        std::vector<std::string> names = {"BrowserLamp.BMP", "browsershelf.bmp", "default.bmp", "folder.bmp",
                                          "large.bmp"};
        for (int i = 0; i < 13; ++i)
            names.push_back("x" + std::to_string(10 + i) + ".bmp");
        return names;
    }

    void SetUp() override
    {
        GuiFixture::SetUp();
        g_browserSent.clear();
        g_browserRenameAnswer = 1;
        g_browserReadBack = nullptr;
        platform::ClearRecordedMessageBoxes();
        std::filesystem::create_directories(m_common.Disk("icons"));
        // The 17th icon, the overlay, has its red pixel at (10, 10).
        for (const std::string& name : IconFiles())
            WriteBrowserIcon(m_common.Disk("icons/" + name), name == "large.bmp", name == "x21.bmp" ? 10 : 3,
                             name == "x21.bmp" ? 10 : 4);
        // Not an icon: the pattern asks for bitmaps only.
        m_common.Write("icons/readme.txt", "icons of the objects browser");
        FileSystem::Instance()->AddShortcut("<CP>", m_common.Path());
        MainProgram::DestroyInstance();
        MainProgram::Instance()->SetProject("BrowserRecordingState");
        MainProgram::Instance()->Update(0.0f);

        // Particles: a lamp in a folder of the branch, another named with
        // the branch already, a dynamic stone at the branch's top.
        m_particles.AddMember(&m_lamp, "Smoke|lamp", false);
        m_particles.AddMember(&m_otherLamp, "Particles|Smoke|other", false);
        m_particles.AddMember(&m_stone, "stone", true);
        m_objects.AddMember(&m_shelf, "Room|Wall|shelf", true);
        m_objects.AddMember(&m_rows, "rows", false);

        m_browser = std::make_unique<CObjectSettingsDialog>();
        m_tree = &m_browser->Tree();
        m_browser->AddCastToTree(&m_particles, "Particles");
        m_browser->AddCastToTree(&m_objects, "Objects");
    }

    void TearDown() override
    {
        m_browser.reset();
        MainProgram::DestroyInstance();
        FileSystem::Instance()->RemoveShortcut("<CP>");
        GuiFixture::TearDown();
    }

    // Every item as "path" (objects with "=" and their object's name).
    std::vector<std::string> Outline() const
    {
        std::vector<std::string> lines;
        for (Item item = m_tree->GetChildItem(0); item != 0; item = m_tree->GetNextItemPreOrder(item))
        {
            const Object* object = m_tree->GetItemObject(item);
            lines.push_back(m_tree->GetItemPath(item) + (object != nullptr ? std::string("=") + object->GetName() : ""));
        }
        return lines;
    }

    Item Find(const std::string& path) const
    {
        for (Item item = m_tree->GetChildItem(0); item != 0; item = m_tree->GetNextItemPreOrder(item))
        {
            if (m_tree->GetItemPath(item) == path)
                return item;
        }
        ADD_FAILURE() << "no item " << path;
        return 0;
    }

    // The browser shown at a known place, its folders open, drawn once.
    void ShowOpen()
    {
        m_browser->SetPosition(20, 20);
        m_browser->Show();
        for (Item item = m_tree->GetChildItem(0); item != 0; item = m_tree->GetNextItemPreOrder(item))
            m_tree->Expand(item, true);
        Frames(2);
    }

    // The middle of a visible row of the tree: rows of the built-in 13-pixel
    // font with 2 pixels between them, below the tree's inner margin.
    float RowY(int row) const { return static_cast<float>(m_tree->ScreenRect().top + 8 + 15 * row + 6); }
    float RowX() const { return static_cast<float>(m_tree->ScreenRect().left + 60); }

    BrowserSent Sent(const char* command, void* data = nullptr, const char* extra = "") const
    {
        return BrowserSent{command, data, extra, ""};
    }

    TempFolder m_common;
    Cast m_particles;
    Cast m_objects;
    BrowserLamp m_lamp;
    BrowserLamp m_otherLamp;
    BrowserStone m_stone;
    BrowserShelf m_shelf;
    BrowserRows m_rows;
    std::unique_ptr<CObjectSettingsDialog> m_browser;
    ObjectsBrowserTreeCtrl* m_tree = nullptr;
};
}

// Notes the rectangles filled, as "left,top,right,bottom r g b".
class BrowserRecordingPainter : public platform::gui::Painter
{
public:
    std::vector<std::string> fills;
    std::vector<int> alphas;
    void FillRect(int left, int top, int right, int bottom, platform::gui::Colour c) override
    {
        alphas.push_back(c.a);
        fills.push_back(std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
                        std::to_string(bottom) + " " + std::to_string(c.r) + " " + std::to_string(c.g) + " " +
                        std::to_string(c.b));
    }
    void Line(int, int, int, int, platform::gui::Colour, float) override {}
    void FillTriangle(int, int, int, int, int, int, platform::gui::Colour) override {}
    void Text(int, int, const std::string&, platform::gui::Colour) override {}
    int TextWidth(const std::string&) override { return 0; }
};

// Test-only state: it exists in this test program only.
PW_REGISTER_CLASS(GameStateRegistry, GameState, BrowserRecordingState)

TEST_F(ObjectsBrowserTest, CastsFillFoldersUnderTheirBranches)
{
    const std::vector<std::string> expected = {
        "Particles",
        "Particles|Smoke",
        "Particles|Smoke|lamp=Smoke|lamp",
        "Particles|Smoke|other=Particles|Smoke|other",
        "Particles|stone=stone",
        "Objects",
        "Objects|Room",
        "Objects|Room|Wall",
        "Objects|Room|Wall|shelf=Room|Wall|shelf",
        "Objects|rows=rows",
    };
    EXPECT_EQ(Outline(), expected);
    // Icons by class, the default for a class without one, the folder icon
    // for folders; the dynamic members carry overlay 1.
    const std::vector<std::string>& names = m_browser->IconNames();
    const auto index = [&](const char* name) {
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    EXPECT_EQ(m_tree->GetItemImage(Find("Particles|Smoke|lamp")), index("browserlamp"));
    EXPECT_EQ(m_tree->GetItemImage(Find("Objects|Room|Wall|shelf")), index("browsershelf"));
    EXPECT_EQ(m_tree->GetItemImage(Find("Particles|stone")), index("default"));
    EXPECT_EQ(m_tree->GetItemImage(Find("Objects|Room")), index("folder"));
    EXPECT_EQ(m_tree->GetItemOverlay(Find("Particles|stone")), 1);
    EXPECT_EQ(m_tree->GetItemOverlay(Find("Objects|Room|Wall|shelf")), 1);
    EXPECT_EQ(m_tree->GetItemOverlay(Find("Particles|Smoke|lamp")), 0);

    // Rebuilt by its owner: cleared, then filled again.
    m_browser->ClearTree();
    EXPECT_EQ(m_tree->GetCount(), 0);
    EXPECT_EQ(m_tree->GetItemOverlay(1), 0);
    m_browser->AddCastToTree(nullptr, "Nothing");
    EXPECT_EQ(m_tree->GetCount(), 0);
}

TEST_F(ObjectsBrowserTest, FindOrCreatePathFindsExactTextsAndCreatesTheRest)
{
    struct Case
    {
        const char* path;
        const char* found;  // path of the item returned; "" for the root
        int newItems;
    };
    const Case cases[] = {
        {"", "", 0},
        {"|||", "", 0},
        {"Objects|Room", "Objects|Room", 0},
        {"Objects||Room|", "Objects|Room", 0},
        {"objects|Room", "objects|Room", 2},
        {"Objects|Room|Door|Frame", "Objects|Room|Door|Frame", 2},
        // A name of an object counts like a folder's.
        {"Objects|rows|a", "Objects|rows|a", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const int before = m_tree->GetCount();
        const Item item = m_browser->FindOrCreatePath(c.path);
        EXPECT_EQ(m_tree->GetCount() - before, c.newItems);
        EXPECT_EQ(m_tree->GetItemPath(item), c.found);
        if (item != 0 && c.newItems > 0)
        {
            EXPECT_EQ(m_tree->GetItemImage(item), m_browser->FolderIcon());
            EXPECT_EQ(m_tree->GetItemObject(item), nullptr);
            EXPECT_EQ(m_tree->GetChildren(m_tree->GetParentItem(item)).back(), item);
        }
    }
}

TEST_F(ObjectsBrowserTest, SelectingAnObjectOpensItsFolders)
{
    EXPECT_EQ(m_browser->GetSelectedObject(), nullptr);
    m_browser->SelectObject(&m_shelf);
    EXPECT_EQ(m_tree->GetSelectedItem(), Find("Objects|Room|Wall|shelf"));
    EXPECT_EQ(m_browser->GetSelectedObject(), &m_shelf);
    EXPECT_TRUE(m_tree->IsExpanded(Find("Objects|Room|Wall")));
    EXPECT_TRUE(m_tree->IsExpanded(Find("Objects")));

    // The first of two items of one object, in pre-order.
    m_objects.AddMember(&m_lamp, "lamp", false);
    m_browser->AddCastToTree(&m_objects, "Objects");
    m_browser->SelectObject(&m_lamp);
    EXPECT_EQ(m_tree->GetSelectedItem(), Find("Particles|Smoke|lamp"));

    // An object without an item leaves the selection; a folder has no object.
    BrowserStone stranger;
    m_browser->SelectObject(&stranger);
    EXPECT_EQ(m_browser->GetSelectedObject(), &m_lamp);
    m_tree->SelectItem(Find("Particles|Smoke"));
    EXPECT_EQ(m_browser->GetSelectedObject(), nullptr);
}

TEST_F(ObjectsBrowserTest, SelectingAnObjectScrollsItIntoViewOnlyWhenHidden)
{
    // A folder of many stones, far longer than the window; the items drawn
    // on the screen are those whose icon gets painted.
    Cast pile;
    std::vector<std::unique_ptr<BrowserStone>> stones(80);
    for (size_t i = 0; i < stones.size(); ++i)
    {
        stones[i] = std::make_unique<BrowserStone>();
        pile.AddMember(stones[i].get(), ("stone" + std::to_string(i)).c_str(), false);
    }
    m_browser->AddCastToTree(&pile, "Pile");
    ShowOpen();
    std::vector<Item> painted;
    m_tree->SetImagePainter([&](Item item, platform::gui::Painter&, int) { painted.push_back(item); });
    // A scroll asked for in one frame shows in the next.
    const auto shown = [&]() {
        Frames();
        painted.clear();
        Frames();
        return painted;
    };
    const auto contains = [](const std::vector<Item>& items, Item item) {
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    const Item last = Find("Pile|stone79");
    const Item first = Find("Particles|Smoke|lamp");
    ASSERT_FALSE(contains(shown(), last));

    struct Case
    {
        Object* object;
        Item item;
    };
    const Case cases[] = {{stones[79].get(), last}, {stones[40].get(), Find("Pile|stone40")}, {&m_lamp, first}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(m_tree->GetItemPath(c.item));
        m_browser->SelectObject(c.object);
        const std::vector<Item> view = shown();
        EXPECT_EQ(m_tree->GetSelectedItem(), c.item);
        EXPECT_TRUE(contains(view, c.item));
        // The view stays put for an object already in sight.
        Object* neighbour = m_tree->GetItemObject(view[view.size() / 2]);
        ASSERT_NE(neighbour, nullptr);
        m_browser->SelectObject(neighbour);
        EXPECT_EQ(shown(), view);
    }
}

TEST_F(ObjectsBrowserTest, MenuCommandsGoToTheState)
{
    // The menu as the developer sees it.
    const std::vector<platform::gui::MenuItem>& menus = m_browser->Menu();
    ASSERT_EQ(menus.size(), 2u);
    std::vector<std::string> file;
    for (const auto& item : menus[0].children)
        file.push_back(item.separator ? "-" : item.text);
    EXPECT_EQ(file, (std::vector<std::string>{"Load", "&Save", "-", "Import", "Export", "-", "Save HUD", "-", "&Close"}));
    EXPECT_EQ(menus[0].text, "&File");
    EXPECT_EQ(menus[1].text, "&Edit");
    std::vector<std::string> edit;
    for (const auto& item : menus[1].children)
        edit.push_back(item.separator ? "-" : item.text);
    EXPECT_EQ(edit, (std::vector<std::string>{"Create Folder", "-", "Create Game Element", "Create Hud Element"}));

    // Import and Export want a selection.
    for (const int id : {CObjectSettingsDialog::kImport, CObjectSettingsDialog::kExport})
        m_browser->PostCommand(id, platform::gui::kClicked);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 2u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, "Nothing selected");
    EXPECT_TRUE(g_browserSent.empty());

    for (const int id : {CObjectSettingsDialog::kLoad, CObjectSettingsDialog::kSave, CObjectSettingsDialog::kSaveHud,
                         CObjectSettingsDialog::kClose, CObjectSettingsDialog::kCreateHudElement})
        m_browser->PostCommand(id, platform::gui::kClicked);
    m_tree->SelectItem(Find("Particles|Smoke"));
    m_browser->PostCommand(CObjectSettingsDialog::kImport, platform::gui::kClicked);
    m_tree->SelectItem(Find("Particles|Smoke|lamp"));
    m_browser->PostCommand(CObjectSettingsDialog::kExport, platform::gui::kClicked);
    const std::vector<BrowserSent> expected = {Sent("load settings"), Sent("save settings"),
                                               Sent("import settings", nullptr, "Smoke"),
                                               Sent("export settings", &m_lamp, "lamp")};
    EXPECT_EQ(g_browserSent, expected);
    EXPECT_EQ(platform::RecordedMessageBoxes().size(), 2u);
}

TEST_F(ObjectsBrowserTest, CreateFolderTwiceMakesOneAndTheCreateDialogShows)
{
    m_browser->PostCommand(CObjectSettingsDialog::kCreateFolder, platform::gui::kClicked);
    m_browser->PostCommand(CObjectSettingsDialog::kCreateFolder, platform::gui::kClicked);
    const std::vector<Item>& top = m_tree->GetChildren(0);
    EXPECT_EQ(std::count_if(top.begin(), top.end(), [&](Item i) { return m_tree->GetItemText(i) == "New Folder"; }), 1);
    EXPECT_EQ(m_tree->GetItemText(top.back()), "New Folder");

    CCreateGameElementDialog& create = m_browser->CreateDialog();
    EXPECT_FALSE(create.IsVisible());
    m_browser->PostCommand(CObjectSettingsDialog::kCreateGameElement, platform::gui::kClicked);
    EXPECT_TRUE(create.IsVisible());
    EXPECT_TRUE(g_browserSent.empty());
}

TEST_F(ObjectsBrowserTest, TheCreateDialogListsTheRegistryAndSendsTheChosenClass)
{
    CCreateGameElementDialog& create = m_browser->CreateDialog();
    std::vector<std::string> registry;
    for (const auto& entry : GameElementRegistry().Entries())
        registry.push_back(entry.first);
    ASSERT_GE(registry.size(), 2u);
    std::vector<std::string> listed;
    for (int i = 0; i < create.List().GetCount(); ++i)
        listed.push_back(create.List().GetItem(i));
    EXPECT_EQ(listed, registry);
    EXPECT_EQ(create.List().GetCurSel(), 0);

    create.Show(true);
    create.List().SetCurSel(1);
    create.PostCommand(CCreateGameElementDialog::kCreateId, platform::gui::kClicked);
    create.List().SetCurSel(-1);
    create.PostCommand(CCreateGameElementDialog::kCreateId, platform::gui::kClicked);
    ASSERT_EQ(g_browserSent.size(), 1u);
    EXPECT_EQ(g_browserSent[0].command, "create game element");
    EXPECT_EQ(g_browserSent[0].dataText, registry[1]);
    create.PostCommand(CCreateGameElementDialog::kOkId, platform::gui::kClicked);
    EXPECT_FALSE(create.IsVisible());
}

TEST_F(ObjectsBrowserTest, IconsLoadInNameOrderWithTheMaskTransparent)
{
    std::vector<std::string> expected;
    for (const std::string& file : IconFiles())
    {
        std::string name = file.substr(0, file.size() - 4);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        expected.push_back(name);
    }
    // By file name, byte by byte: "BrowserLamp.BMP" before the lower-case names.
    EXPECT_EQ(m_browser->IconNames(), expected);
    ASSERT_EQ(m_browser->Icons().size(), expected.size());
    EXPECT_EQ(m_browser->DefaultIcon(), 2);
    EXPECT_EQ(m_browser->FolderIcon(), 3);
    EXPECT_EQ(m_browser->OverlayIcon(), CObjectSettingsDialog::kOverlayIconIndex);

    // 20 x 20 RGBA, the mask colour transparent; a larger bitmap is scaled.
    const auto pixel = [&](int icon, int x, int y) {
        const std::vector<uint8_t>& p = m_browser->Icons()[static_cast<size_t>(icon)].pixels;
        const size_t at = static_cast<size_t>((y * CObjectSettingsDialog::kIconSize + x) * 4);
        return std::vector<int>{p[at], p[at + 1], p[at + 2], p[at + 3]};
    };
    EXPECT_EQ(m_browser->Icons()[2].pixels.size(), 20u * 20u * 4u);
    EXPECT_EQ(pixel(2, 3, 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(2, 0, 0)[3], 0);
    // The mask colour stays as it was, only transparent.
    EXPECT_EQ(pixel(2, 0, 0), (std::vector<int>{0, 255, 0, 0}));
    EXPECT_EQ(pixel(4, 5, 5), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(4, 15, 15)[3], 0);
}

TEST_F(ObjectsBrowserTest, AnIconThatDoesNotLoadEndsTheLoading)
{
    struct Case
    {
        std::vector<std::string> files;  // "!" first: not a bitmap
        std::vector<std::string> names;
        int defaultIcon;
        int folderIcon;
    };
    const std::vector<Case> cases = {
        {{"a.bmp", "!b.bmp", "default.bmp", "folder.bmp"}, {"a"}, 0, 0},
        {{"folder.bmp", "zebra.bmp"}, {"folder", "zebra"}, 0, 0},
        {{}, {}, 0, 0},
    };
    int run = 0;
    for (const Case& c : cases)
    {
        const std::string folder = "set" + std::to_string(run++);
        std::filesystem::create_directories(m_common.Disk(folder));
        std::string broken;
        for (const std::string& file : c.files)
        {
            if (file[0] == '!')
            {
                broken = file.substr(1);
                m_common.Write(folder + "/" + broken, "not a bitmap");
            }
            else
                WriteBrowserIcon(m_common.Disk(folder + "/" + file));
        }
        LogCapture log;
        m_browser->LoadIcons(m_common.Engine(folder + "/*.bmp"));
        SCOPED_TRACE(folder);
        EXPECT_EQ(m_browser->IconNames(), c.names);
        EXPECT_EQ(m_browser->DefaultIcon(), c.defaultIcon);
        EXPECT_EQ(m_browser->FolderIcon(), c.folderIcon);
        // Too few icons for the overlay.
        EXPECT_EQ(m_browser->OverlayIcon(), -1);
        for (const std::string& name : c.names)
            EXPECT_TRUE(log.Contains("INSERTING <" + name + ">\n")) << name;
        const bool logged = log.Contains("Could not load BMP file: " + m_common.Engine(folder + "/" + broken) + "\n");
        EXPECT_EQ(logged, !broken.empty());
        // A folder that loads whole reports no failure at all.
        EXPECT_EQ(log.Contains("Could not load BMP file"), !broken.empty());
    }
    // Objects of a class without an icon show the default one, here 0.
    EXPECT_EQ(m_browser->IconOf(&m_lamp), 0);
}

// The overlay drawn over dynamic items is the 17th icon: a set of 16 icons
// has none to give.
TEST_F(ObjectsBrowserTest, TheOverlayIconIsTheSeventeenth)
{
    const struct
    {
        int icons;
        int overlay;
    } cases[] = {{16, -1}, {17, 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.icons);
        const std::string folder = "count" + std::to_string(c.icons);
        std::filesystem::create_directories(m_common.Disk(folder));
        for (int i = 0; i < c.icons; ++i)
            WriteBrowserIcon(m_common.Disk(folder + "/i" + std::to_string(10 + i) + ".bmp"));
        m_browser->LoadIcons(m_common.Engine(folder + "/*.bmp"));
        ASSERT_EQ(m_browser->Icons().size(), static_cast<size_t>(c.icons));
        EXPECT_EQ(m_browser->OverlayIcon(), c.overlay);
    }
}

// Showing the browser while it is open behind one of its pages brings it in
// front again.
TEST_F(ObjectsBrowserTest, ShowingTheOpenBrowserBringsItInFrontOfItsPages)
{
    ShowOpen();
    m_browser->OpenObjectSettings(&m_lamp, "lamp");
    // Each window reads its focus as it is drawn: a second frame lets the
    // one drawn before the newly focused one see it has lost the focus.
    Frames(2);
    const CInputDialog* page = m_browser->Pages().front()->dialog.get();
    ASSERT_TRUE(page->HasFocus());
    EXPECT_FALSE(m_browser->HasFocus());
    m_browser->Show();
    Frames(2);
    EXPECT_TRUE(m_browser->HasFocus());
    EXPECT_FALSE(page->HasFocus());
}

TEST_F(ObjectsBrowserTest, TheContextMenuActsOnTheSelectedItemNotTheClickedOne)
{
    ShowOpen();
    // Rows: Particles, Smoke, lamp, other, stone, Objects, ...
    m_tree->SelectItem(Find("Particles|Smoke|lamp"));
    m_gui->MouseMove(RowX(), RowY(4));
    m_gui->MouseButtonEvent(platform::gui::MouseButton::Right, true);
    Frames();
    m_gui->MouseButtonEvent(platform::gui::MouseButton::Right, false);
    Frames(2);
    EXPECT_EQ(m_tree->RightClickedItem(), Find("Particles|stone"));
    EXPECT_TRUE(m_browser->PopupMenuOpen());
    EXPECT_EQ(m_tree->GetSelectedItem(), Find("Particles|Smoke|lamp"));

    const int commands[] = {ObjectsBrowserTreeCtrl::kDelete, ObjectsBrowserTreeCtrl::kCopySettings,
                            ObjectsBrowserTreeCtrl::kPasteSettings, ObjectsBrowserTreeCtrl::kClone};
    for (const int id : commands)
        m_browser->PostCommand(id, platform::gui::kClicked);
    const std::vector<BrowserSent> expected = {
        Sent("delete object", &m_lamp, "lamp"), Sent("copy settings", &m_lamp, "lamp"),
        Sent("paste settings", &m_lamp, "lamp"), Sent("clone object", &m_lamp, "lamp")};
    EXPECT_EQ(g_browserSent, expected);

    // The tree takes its own commands and no others, which the browser's
    // menu then handles.
    g_browserSent.clear();
    for (const int id : commands)
        EXPECT_TRUE(m_tree->OnContextCommand(id)) << id;
    EXPECT_FALSE(m_tree->OnContextCommand(CObjectSettingsDialog::kLoad));
    EXPECT_EQ(g_browserSent.size(), std::size(commands));
}

// Clone is offered but greyed out: picking it does nothing and the menu stays;
// Delete, below it, is taken.
TEST_F(ObjectsBrowserTest, TheContextMenuOffersCloneGreyedOut)
{
    ShowOpen();
    m_tree->SelectItem(Find("Particles|Smoke|lamp"));
    const float x = RowX();
    const float y = RowY(4);
    m_gui->MouseMove(x, y);
    m_gui->MouseButtonEvent(platform::gui::MouseButton::Right, true);
    Frames();
    m_gui->MouseButtonEvent(platform::gui::MouseButton::Right, false);
    Frames(2);
    ASSERT_TRUE(m_browser->PopupMenuOpen());
    // The menu opens at the mouse: lines of 15 pixels below an 8-pixel
    // margin, the separator 3 pixels between Paste Settings and Clone.
    const float cloneY = y + 8.0f + 2 * 15.0f + 3.0f + 6.0f;
    m_gui->Click(x + 20.0f, cloneY, kFrameSeconds);
    Frames(2);
    EXPECT_TRUE(g_browserSent.empty());
    EXPECT_TRUE(m_browser->PopupMenuOpen());
    m_gui->Click(x + 20.0f, cloneY + 15.0f, kFrameSeconds);
    Frames(2);
    EXPECT_EQ(g_browserSent, (std::vector<BrowserSent>{Sent("delete object", &m_lamp, "lamp")}));
    EXPECT_FALSE(m_browser->PopupMenuOpen());
}

TEST_F(ObjectsBrowserTest, EditedLabelsRenameObjectsWhenTheStateAgrees)
{
    ShowOpen();
    struct Case
    {
        const char* path;
        const char* typed;  // null: Escape
        int answer;
        const char* label;
        bool asked;
    };
    const Case cases[] = {
        {"Particles|Smoke|lamp", "bulb", 1, "bulb", true},
        {"Particles|stone", "pebble", 0, "stone", true},
        {"Particles|Smoke", "Fumes", 0, "Fumes", false},
        {"Particles|stone", nullptr, 1, "stone", false},
        // Emptied: an item no path could name is refused before the state is asked.
        {"Particles|stone", "", 1, "stone", false},
        {"Particles|Fumes", "", 1, "Fumes", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        g_browserSent.clear();
        g_browserRenameAnswer = c.answer;
        const Item item = Find(c.path);
        Object* object = m_tree->GetItemObject(item);
        m_tree->EditLabel(item);
        Frames(2);
        const platform::gui::Key end = c.typed != nullptr ? platform::gui::Key::Enter : platform::gui::Key::Escape;
        if (c.typed != nullptr && c.typed[0] == '\0')
        {
            // The label starts selected: Backspace takes it all away.
            m_gui->KeyEvent(platform::gui::Key::Backspace, true);
            Frames();
            m_gui->KeyEvent(platform::gui::Key::Backspace, false);
        }
        else if (c.typed != nullptr)
            m_gui->TextInput(c.typed);
        Frames();
        m_gui->KeyEvent(end, true);
        Frames();
        m_gui->KeyEvent(end, false);
        Frames();
        EXPECT_EQ(m_tree->EditingItem(), 0);
        EXPECT_EQ(m_tree->GetItemText(item), c.label);
        const std::vector<BrowserSent> asked = {Sent("rename object", object, c.typed != nullptr ? c.typed : "")};
        EXPECT_EQ(g_browserSent, c.asked ? asked : std::vector<BrowserSent>{});
    }
}

TEST_F(ObjectsBrowserTest, DraggedItemsNameTheirObjectsAfterTheirNewPlace)
{
    // The Smoke folder into Room: both lamps get their full new paths.
    m_tree->MoveItem(Find("Particles|Smoke"), Find("Objects|Room"));
    EXPECT_STREQ(m_lamp.GetName(), "Objects|Room|Smoke|lamp");
    EXPECT_STREQ(m_otherLamp.GetName(), "Objects|Room|Smoke|other");
    // Onto an object: into its folder; the dynamic mark goes along.
    const Item moved = m_tree->MoveItem(Find("Particles|stone"), Find("Objects|Room|Wall|shelf"));
    EXPECT_STREQ(m_stone.GetName(), "Objects|Room|Wall|stone");
    EXPECT_EQ(m_tree->GetItemOverlay(moved), 1);
    // A folder into its own subfolder stays where it is.
    EXPECT_EQ(m_tree->MoveItem(Find("Objects|Room"), Find("Objects|Room|Wall")), 0);
    EXPECT_STREQ(m_shelf.GetName(), "Room|Wall|shelf");
    EXPECT_TRUE(g_browserSent.empty());
}

TEST_F(ObjectsBrowserTest, PagesApplyToTheirObjectAndReplaceEarlierPagesInPlace)
{
    m_browser->OpenObjectSettings(&m_lamp, "lamp");
    ASSERT_EQ(m_browser->Pages().size(), 1u);
    CObjectSettingsDialog::Page& page = *m_browser->Pages().front();
    EXPECT_EQ(page.dialog->Title(), "lamp");
    EXPECT_TRUE(page.dialog->IsVisible());
    ASSERT_EQ(page.dialog->Widgets().size(), 1u);
    auto* field = dynamic_cast<EditField*>(page.dialog->Widgets()[0]->Controls()[1]);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Text(), "1");

    field->SetText("0.5");
    page.dialog->PostCommand(CInputDialog::kApplyId, platform::gui::kClicked);
    EXPECT_FLOAT_EQ(m_lamp.brightness, 0.5f);
    EXPECT_EQ(g_browserSent, std::vector<BrowserSent>{Sent("object updated", &m_lamp)});

    // Opened again: the new page takes the old one's place.
    page.dialog->SetPosition(123, 77);
    const CInputDialog* old = page.dialog.get();
    m_browser->OpenObjectSettings(&m_lamp, "lamp again");
    ASSERT_EQ(m_browser->Pages().size(), 1u);
    const CObjectSettingsDialog::Page& again = *m_browser->Pages().front();
    EXPECT_NE(again.dialog.get(), old);
    EXPECT_EQ(again.dialog->X(), 123);
    EXPECT_EQ(again.dialog->Y(), 77);
    EXPECT_EQ(again.title, "lamp again");
    const auto& live = Dialog::All();
    EXPECT_EQ(std::find(live.begin(), live.end(), old), live.end());

    // The shelf's lamp opens from its button in a page of its own.
    m_browser->OpenObjectSettings(&m_shelf, "shelf");
    ASSERT_EQ(m_browser->Pages().size(), 2u);
    const CInputDialog& shelfPage = *m_browser->Pages().back()->dialog;
    ASSERT_EQ(shelfPage.CommandTable().size(), 1u);
    m_browser->Pages().back()->dialog->PostCommand(shelfPage.CommandTable()[0].controlId, platform::gui::kClicked);
    ASSERT_EQ(m_browser->Pages().size(), 3u);
    EXPECT_EQ(m_browser->Pages().back()->object, &m_shelf.lamp);
    EXPECT_EQ(m_browser->Pages().back()->title, "lamp");
}

// Each apply reads the page from its start: every field goes back into its
// own value, however often the page is applied, also where two sections use
// one field name.
TEST_F(ObjectsBrowserTest, APageAppliedAgainReadsEachFieldIntoItsOwnValue)
{
    BrowserCupboard cupboard;
    m_browser->OpenObjectSettings(&cupboard, "cupboard");
    CInputDialog& page = *m_browser->Pages().front()->dialog;
    // A title and a field for each shelf.
    ASSERT_EQ(page.Widgets().size(), 4u);
    auto* top = dynamic_cast<EditField*>(page.Widgets()[1]->Controls()[1]);
    auto* bottom = dynamic_cast<EditField*>(page.Widgets()[3]->Controls()[1]);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    struct Case
    {
        const char* top;
        const char* bottom;
        float wantTop;
        float wantBottom;
    };
    for (const Case& c : {Case{"2", "1", 2.0f, 1.0f}, Case{"3", "5", 3.0f, 5.0f}, Case{"4", "6", 4.0f, 6.0f}})
    {
        SCOPED_TRACE(std::string(c.top) + " " + c.bottom);
        top->SetText(c.top);
        bottom->SetText(c.bottom);
        page.PostCommand(CInputDialog::kApplyId, platform::gui::kClicked);
        EXPECT_FLOAT_EQ(cupboard.top, c.wantTop);
        EXPECT_FLOAT_EQ(cupboard.bottom, c.wantBottom);
    }
    EXPECT_EQ(m_browser->Pages().front()->dialog.get(), &page);
}

TEST_F(ObjectsBrowserTest, APageWhoseParametersChangeIsRebuiltWhereItWas)
{
    ShowOpen();
    m_browser->OpenObjectSettings(&m_rows, "rows");
    CInputDialog* first = m_browser->Pages().front()->dialog.get();
    first->SetPosition(200, 150);
    Frames();
    ASSERT_EQ(first->Widgets().size(), 2u);
    dynamic_cast<EditField*>(first->Widgets()[0]->Controls()[1])->SetText("3");
    // Applied from its own button in a frame: the page is replaced while its
    // dialog is still at work.
    ClickControl(*first->FindControl(CInputDialog::kApplyId));
    EXPECT_EQ(m_rows.rows, 3);
    // Its own click is still being handled: it lives on, hidden, until the
    // frame is over.
    const auto& during = Dialog::All();
    ASSERT_NE(std::find(during.begin(), during.end(), first), during.end());
    EXPECT_FALSE(first->IsVisible());
    ASSERT_EQ(m_browser->Pages().size(), 1u);
    const CInputDialog& second = *m_browser->Pages().front()->dialog;
    EXPECT_NE(&second, first);
    EXPECT_EQ(second.Widgets().size(), 4u);
    EXPECT_EQ(second.X(), 200);
    EXPECT_EQ(second.Y(), 150);
    EXPECT_EQ(g_browserSent, std::vector<BrowserSent>{Sent("object updated", &m_rows)});
    // The old page goes once the frame is over.
    Frames();
    const auto& live = Dialog::All();
    EXPECT_EQ(std::find(live.begin(), live.end(), first), live.end());
}

// A drag on an orientation preview applies its page while the page is still
// handling the drag: a page rebuilt by it must outlive the notification and
// go with the frame, and the browser is idle again afterwards.
TEST_F(ObjectsBrowserTest, APageRebuiltByADragLivesUntilTheFrameIsOver)
{
    ShowOpen();
    BrowserTurnedRows turned;
    m_browser->OpenObjectSettings(&turned, "turned");
    CInputDialog* first = m_browser->Pages().front()->dialog.get();
    ASSERT_EQ(first->Widgets().size(), 3u);
    auto* preview = dynamic_cast<ParameterInputQuaternion*>(first->Widgets()[0].get());
    ASSERT_NE(preview, nullptr);
    dynamic_cast<EditField*>(first->Widgets()[1]->Controls()[1])->SetText("2");
    first->PostNotify(OrientationControl::kDragNotifyId, OrientationControl::kDragNotifyCode);
    EXPECT_EQ(turned.rows, 2);
    const auto& during = Dialog::All();
    ASSERT_NE(std::find(during.begin(), during.end(), first), during.end());
    EXPECT_FALSE(first->IsVisible());
    ASSERT_EQ(m_browser->Pages().size(), 1u);
    EXPECT_NE(m_browser->Pages().front()->dialog.get(), first);
    EXPECT_EQ(m_browser->Pages().front()->dialog->Widgets().size(), 4u);

    Frames();
    const auto& live = Dialog::All();
    EXPECT_EQ(std::find(live.begin(), live.end(), first), live.end());
    // A page opened from the tree now is no page's button page.
    m_browser->OpenObjectSettings(&m_lamp, "lamp");
    ASSERT_EQ(m_browser->Pages().size(), 2u);
    EXPECT_FALSE(m_browser->Pages().back()->fromButton);
}

// A page rebuilt because its object changed shape takes along the pages
// opened from its buttons: their objects may be gone, and applying one of
// them would reach into a deleted object.
TEST_F(ObjectsBrowserTest, ARebuiltPageClosesThePagesOpenedFromItsButtons)
{
    ShowOpen();
    BrowserRack rack;
    m_browser->OpenObjectSettings(&rack, "rack");
    CInputDialog* rackPage = m_browser->Pages().front()->dialog.get();
    ASSERT_EQ(rackPage->CommandTable().size(), 2u);
    rackPage->PostCommand(rackPage->CommandTable()[0].controlId, platform::gui::kClicked);
    ASSERT_EQ(m_browser->Pages().size(), 2u);
    CInputDialog* lampPage = m_browser->Pages().back()->dialog.get();
    EXPECT_EQ(m_browser->Pages().back()->object, rack.lamps[0].get());
    // A page of an object that is no lamp of the rack stays.
    m_browser->OpenObjectSettings(&m_lamp, "lamp");
    ASSERT_EQ(m_browser->Pages().size(), 3u);

    dynamic_cast<EditField*>(rackPage->Widgets()[0]->Controls()[1])->SetText("1");
    rackPage->PostCommand(CInputDialog::kApplyId, platform::gui::kClicked);
    ASSERT_EQ(rack.lamps.size(), 1u);
    Frames();
    ASSERT_EQ(m_browser->Pages().size(), 2u);
    EXPECT_EQ(m_browser->Pages().front()->object, &rack);
    EXPECT_EQ(m_browser->Pages().back()->object, &m_lamp);
    const auto& live = Dialog::All();
    EXPECT_EQ(std::find(live.begin(), live.end(), lampPage), live.end());
}

// Also the pages opened from those pages' buttons: a lamp goes with the
// shelf that holds it.
TEST_F(ObjectsBrowserTest, ARebuiltPageClosesThePagesOpenedFurtherDown)
{
    BrowserCabinet cabinet;
    m_browser->OpenObjectSettings(&cabinet, "cabinet");
    CInputDialog* cabinetPage = m_browser->Pages().front()->dialog.get();
    ASSERT_EQ(cabinetPage->CommandTable().size(), 2u);
    cabinetPage->PostCommand(cabinetPage->CommandTable()[0].controlId, platform::gui::kClicked);
    ASSERT_EQ(m_browser->Pages().size(), 2u);
    CInputDialog* shelfPage = m_browser->Pages().back()->dialog.get();
    ASSERT_EQ(shelfPage->CommandTable().size(), 1u);
    shelfPage->PostCommand(shelfPage->CommandTable()[0].controlId, platform::gui::kClicked);
    ASSERT_EQ(m_browser->Pages().size(), 3u);
    EXPECT_EQ(m_browser->Pages().back()->object, &cabinet.shelves[0]->lamp);

    dynamic_cast<EditField*>(cabinetPage->Widgets()[0]->Controls()[1])->SetText("1");
    cabinetPage->PostCommand(CInputDialog::kApplyId, platform::gui::kClicked);
    ASSERT_EQ(cabinet.shelves.size(), 1u);
    Frames();
    ASSERT_EQ(m_browser->Pages().size(), 1u);
    EXPECT_EQ(m_browser->Pages().front()->object, &cabinet);
}

// Settings read back into objects (the level's files, a pasted copy) may
// replace or delete what an object owns (a list of actions read shorter than
// it had become): the pages opened from buttons close after a load or a
// paste, while the pages of the listed objects stay.
TEST_F(ObjectsBrowserTest, ReadingSettingsBackClosesThePagesOpenedFromButtons)
{
    BrowserRack rack;
    m_objects.AddMember(&rack, "rack", false);
    m_browser->ClearTree();
    m_browser->AddCastToTree(&m_objects, "Objects");
    m_tree->SelectItem(Find("Objects|rack"));
    g_browserReadBack = [&rack] { rack.lamps.pop_back(); };
    for (const int command : {int{CObjectSettingsDialog::kLoad}, int{ObjectsBrowserTreeCtrl::kPasteSettings}})
    {
        SCOPED_TRACE(command);
        m_browser->OpenObjectSettings(&rack, "rack");
        CInputDialog* rackPage = m_browser->Pages().front()->dialog.get();
        ASSERT_EQ(rackPage->CommandTable().size(), rack.lamps.size());
        const size_t last = rack.lamps.size() - 1;
        rackPage->PostCommand(rackPage->CommandTable()[last].controlId, platform::gui::kClicked);
        m_browser->OpenObjectSettings(&m_rows, "rows");
        ASSERT_EQ(m_browser->Pages().size(), 3u);
        ASSERT_NE(m_browser->FindPage(rack.lamps[last].get()), nullptr);

        m_browser->PostCommand(command, platform::gui::kClicked);
        ASSERT_EQ(rack.lamps.size(), last);
        ASSERT_EQ(m_browser->Pages().size(), 2u);
        EXPECT_NE(m_browser->FindPage(&rack), nullptr);
        EXPECT_NE(m_browser->FindPage(&m_rows), nullptr);
    }
    m_objects.RemoveMember(&rack);
}

// The page of a listed object stays open through a read-back, but its
// buttons were made for the objects it owned before: they are made again,
// so that no button is left to open the page of a deleted object. The page
// keeps its place and whether it shows.
TEST_F(ObjectsBrowserTest, ReadingSettingsBackRebuildsTheButtonsOfTheOpenPages)
{
    BrowserRack rack;
    m_objects.AddMember(&rack, "rack", false);
    m_browser->ClearTree();
    m_browser->AddCastToTree(&m_objects, "Objects");
    m_tree->SelectItem(Find("Objects|rack"));
    g_browserReadBack = [&rack] { rack.lamps.erase(rack.lamps.begin()); };
    for (const bool shown : {true, false})
    {
        SCOPED_TRACE(shown);
        while (rack.lamps.size() < 2)
            rack.lamps.push_back(std::make_unique<BrowserLamp>());
        m_browser->OpenObjectSettings(&rack, "rack");
        m_browser->Pages().front()->dialog->SetPosition(210, 70);
        m_browser->Pages().front()->dialog->Show(shown);
        ASSERT_EQ(m_browser->Pages().front()->dialog->CommandTable().size(), 2u);

        m_browser->PostCommand(CObjectSettingsDialog::kLoad, platform::gui::kClicked);
        ASSERT_EQ(rack.lamps.size(), 1u);
        ASSERT_EQ(m_browser->Pages().size(), 1u);
        CInputDialog* rackPage = m_browser->Pages().front()->dialog.get();
        EXPECT_EQ(rackPage->X(), 210);
        EXPECT_EQ(rackPage->Y(), 70);
        EXPECT_EQ(rackPage->IsVisible(), shown);
        ASSERT_EQ(rackPage->CommandTable().size(), 1u);
        // The one button left opens the lamp that is left.
        rackPage->PostCommand(rackPage->CommandTable()[0].controlId, platform::gui::kClicked);
        ASSERT_EQ(m_browser->Pages().size(), 2u);
        EXPECT_NE(m_browser->FindPage(rack.lamps[0].get()), nullptr);
        m_browser->DestroyWindow();
    }
    m_objects.RemoveMember(&rack);
}

TEST_F(ObjectsBrowserTest, APageOpenedFromItsOwnButtonReplacesItWhenTheClickIsOver)
{
    ShowOpen();
    BrowserMirror mirror;
    m_browser->OpenObjectSettings(&mirror, "mirror");
    CInputDialog* first = m_browser->Pages().front()->dialog.get();
    first->SetPosition(300, 40);
    Frames();
    ASSERT_EQ(first->CommandTable().size(), 1u);
    ClickControl(*first->FindControl(first->CommandTable()[0].controlId));
    const auto& during = Dialog::All();
    ASSERT_NE(std::find(during.begin(), during.end(), first), during.end());
    EXPECT_FALSE(first->IsVisible());
    ASSERT_EQ(m_browser->Pages().size(), 1u);
    const CInputDialog* second = m_browser->Pages().front()->dialog.get();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->X(), 300);
    EXPECT_EQ(second->Title(), "self");
    Frames();
    const auto& live = Dialog::All();
    EXPECT_EQ(std::find(live.begin(), live.end(), first), live.end());
}

TEST_F(ObjectsBrowserTest, ADoubleClickOpensTheObjectsPageButNotAFolders)
{
    ShowOpen();
    const auto doubleClick = [&](int row) {
        m_gui->MouseMove(RowX(), RowY(row));
        for (int i = 0; i < 2; ++i)
        {
            m_gui->MouseButtonEvent(platform::gui::MouseButton::Left, true);
            Frames();
            m_gui->MouseButtonEvent(platform::gui::MouseButton::Left, false);
            Frames();
        }
    };
    doubleClick(3);  // other
    EXPECT_EQ(m_tree->GetSelectedItem(), Find("Particles|Smoke|other"));
    ASSERT_EQ(m_browser->Pages().size(), 1u);
    EXPECT_EQ(m_browser->Pages().front()->object, &m_otherLamp);
    // A double click on a folder opens or closes it, and opens no page.
    doubleClick(1);  // the Smoke folder
    EXPECT_EQ(m_tree->GetSelectedItem(), Find("Particles|Smoke"));
    EXPECT_EQ(m_browser->Pages().size(), 1u);
    EXPECT_EQ(m_browser->Pages().front()->title, "other");
}

TEST_F(ObjectsBrowserTest, ShowRestoresAMinimisedBrowserWithoutMovingIt)
{
    EXPECT_FALSE(m_browser->IsShown());
    ShowOpen();
    m_browser->Minimise(true);
    Frames();
    EXPECT_TRUE(m_browser->IsMinimised());
    m_browser->Show();
    Frames();
    EXPECT_TRUE(m_browser->IsShown());
    EXPECT_FALSE(m_browser->IsMinimised());
    EXPECT_EQ(m_browser->X(), 20);
    EXPECT_EQ(m_browser->Y(), 20);
    // The tree fills the window below the menu bar, also when it grows.
    EXPECT_EQ(m_tree->ScreenRect().top, m_browser->ClientOriginY());
    m_browser->SetSize(360, 600);
    Frames();
    EXPECT_EQ(m_tree->GetRect(), (platform::gui::Rect{0, 0, 360, 600 - 2 * Dialog::TitleBarHeight()}));
}

TEST_F(ObjectsBrowserTest, BothWindowsTakeTheirStoredPlaces)
{
    for (const char* name : {CObjectSettingsDialog::kPositionName, CCreateGameElementDialog::kPositionName})
    {
        platform::gui::WindowPosition stored(name);
        stored.Set(name[0] == 'O' ? 40 : 70, 50, 300, 400);
        ASSERT_TRUE(stored.Save());
    }
    CObjectSettingsDialog browser;
    EXPECT_EQ(browser.X(), 40);
    EXPECT_EQ(browser.Y(), 50);
    EXPECT_EQ(browser.CreateDialog().X(), 70);
    EXPECT_EQ(browser.CreateDialog().Y(), 50);
    EXPECT_EQ(browser.Title(), "Objects Browser");
    EXPECT_EQ(browser.CreateDialog().Title(), "Create Game Element");
}

TEST_F(ObjectsBrowserTest, DestroyingTheWindowDropsPagesIconsAndItems)
{
    m_browser->Show();
    m_browser->OpenObjectSettings(&m_lamp, "lamp");
    const CInputDialog* page = m_browser->Pages().front()->dialog.get();
    m_browser->DestroyWindow();
    EXPECT_FALSE(m_browser->IsShown());
    EXPECT_TRUE(m_browser->Pages().empty());
    EXPECT_TRUE(m_browser->Icons().empty());
    EXPECT_EQ(m_tree->GetCount(), 0);
    const auto& live = Dialog::All();
    EXPECT_EQ(std::find(live.begin(), live.end(), page), live.end());
    // The create dialog lives as long as the browser.
    EXPECT_NE(std::find(live.begin(), live.end(), &m_browser->CreateDialog()), live.end());
}

TEST_F(GuiFixture, TheRenameDialogOffersItsNameAndTakesTheNewOne)
{
    CRenameDialog dialog;
    EXPECT_EQ(dialog.Title(), "Rename");
    EXPECT_TRUE(dialog.GetName().empty());
    dialog.SetName("lamp");
    std::vector<std::string> results;
    dialog.Open([&](bool ok, const std::string& name) { results.push_back((ok ? "ok " : "cancel ") + name); });
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_TRUE(dialog.IsModal());
    auto* edit = dialog.Find<EditField>(CRenameDialog::kEditId);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), "lamp");
    edit->SetText("bulb");
    dialog.PostCommand(CRenameDialog::kCancelId, platform::gui::kClicked);
    EXPECT_EQ(dialog.GetName(), "lamp");
    dialog.Open([&](bool ok, const std::string& name) { results.push_back((ok ? "ok " : "cancel ") + name); });
    EXPECT_EQ(edit->Text(), "lamp");
    Frames();
    TypeInto(*edit, "bulb");
    dialog.PostCommand(CRenameDialog::kOkId, platform::gui::kClicked);
    EXPECT_FALSE(dialog.IsVisible());
    EXPECT_EQ(dialog.GetName(), "bulb");
    EXPECT_EQ(results, (std::vector<std::string>{"cancel lamp", "ok bulb"}));
}

TEST_F(ObjectsBrowserTest, ItemsPaintTheirIconWithTheDynamicMarkOverIt)
{
    struct Case
    {
        const char* path;
        int size;
        std::vector<std::string> fills;
    };
    const std::vector<Case> cases = {
        // Only the red pixel: the mask colour is not painted.
        {"Particles|Smoke|lamp", 20, {"3,4,4,5 255 0 0"}},
        // Scaled to twice the size: two lines of two pixels.
        {"Particles|Smoke|lamp", 40, {"6,8,8,9 255 0 0", "6,9,8,10 255 0 0"}},
        {"Particles|Smoke", 20, {"3,4,4,5 255 0 0"}},
        // A dynamic member: its icon, then the overlay icon's pixel.
        {"Particles|stone", 20, {"3,4,4,5 255 0 0", "10,10,11,11 255 0 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        BrowserRecordingPainter painter;
        m_tree->PaintItemIcon(Find(c.path), painter, c.size);
        EXPECT_EQ(painter.fills, c.fills);
        // What is painted of an icon is opaque.
        EXPECT_EQ(painter.alphas, std::vector<int>(c.fills.size(), 255));
    }
    // The blue quarter of the large icon is one run per line.
    BrowserRecordingPainter large;
    const Item item = m_tree->InsertItem("big", 0, 4);
    m_tree->PaintItemIcon(item, large, 20);
    ASSERT_EQ(large.fills.size(), 10u);
    EXPECT_EQ(large.fills[9], "0,9,10,10 0 0 255");

    // Without its image list the tree paints nothing.
    m_browser->DestroyWindow();
    BrowserRecordingPainter none;
    m_tree->PaintItemIcon(item, none, 20);
    EXPECT_TRUE(none.fills.empty());
}

// An image or overlay index the image list does not hold paints nothing of
// its own; a run of one colour that reaches the icon's right edge stops there.
TEST_F(ObjectsBrowserTest, IconsPaintOnlyFromTheImageListAndWithinTheirBox)
{
    // One icon of a single opaque colour; lives as long as the tree may use it.
    static const std::vector<ObjectsBrowserTreeCtrl::Icon> icons = [] {
        ObjectsBrowserTreeCtrl::Icon solid;
        solid.name = "solid";
        for (int i = 0; i < ObjectsBrowserTreeCtrl::kIconSize * ObjectsBrowserTreeCtrl::kIconSize; ++i)
            solid.pixels.insert(solid.pixels.end(), {10, 20, 30, 255});
        return std::vector<ObjectsBrowserTreeCtrl::Icon>{solid};
    }();
    std::vector<std::string> wholeIcon;
    for (int y = 0; y < 20; ++y)
        wholeIcon.push_back("0," + std::to_string(y) + ",20," + std::to_string(y + 1) + " 10 20 30");

    struct Case
    {
        const char* name;
        int image;
        int overlay;
        int overlayIcon;
        std::vector<std::string> fills;
    };
    const std::vector<Case> cases = {
        {"the icon", 0, 0, -1, wholeIcon},
        {"one past the list", 1, 0, -1, {}},
        {"no image", -1, 0, -1, {}},
        {"only the mark, the first icon", -1, 1, 0, wholeIcon},
        {"the mark one past the list", -1, 1, 1, {}},
        {"the mark cleared again", -1, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_tree->SetIcons(&icons, c.overlayIcon);
        const Item item = m_tree->InsertItem(c.name, 0, c.image);
        m_tree->SetItemOverlay(item, 1);
        m_tree->SetItemOverlay(item, c.overlay);
        EXPECT_EQ(m_tree->GetItemOverlay(item), c.overlay);
        BrowserRecordingPainter painter;
        m_tree->PaintItemIcon(item, painter, 20);
        EXPECT_EQ(painter.fills, c.fills);
    }
}

TEST_F(ObjectsBrowserTest, ASecondClickOnTheSelectedItemEditsItsLabel)
{
    ShowOpen();
    const auto click = [&](int row) {
        m_gui->MouseMove(RowX(), RowY(row));
        m_gui->MouseButtonEvent(platform::gui::MouseButton::Left, true);
        Frames();
        m_gui->MouseButtonEvent(platform::gui::MouseButton::Left, false);
        Frames();
    };
    click(2);
    EXPECT_EQ(m_tree->GetSelectedItem(), Find("Particles|Smoke|lamp"));
    m_gui->RunFrame(0.5f);
    EXPECT_EQ(m_tree->EditingItem(), 0);
    // A double click on it opens its page and edits nothing.
    click(2);
    click(2);
    m_gui->RunFrame(0.5f);
    m_gui->RunFrame(0.5f);
    EXPECT_EQ(m_tree->EditingItem(), 0);
    EXPECT_EQ(m_browser->Pages().size(), 1u);
    // A single click once it is selected starts the edit after a moment.
    click(2);
    EXPECT_EQ(m_tree->EditingItem(), 0);
    m_gui->RunFrame(0.5f);
    m_gui->RunFrame(0.5f);
    EXPECT_EQ(m_tree->EditingItem(), Find("Particles|Smoke|lamp"));
}
