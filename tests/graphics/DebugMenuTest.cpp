/*
 * Drives a DebugMenu through scripted or real key input and checks its visibility, selection,
 * drawn quads and written files. Frame puts actions into m_keys, which is registered with the
 * InputController, and runs one menu update; Render's output lands in m_backend, where DrawnLines
 * sorts it into text lines. The fixture makes the TextDisplay, MemTrack and DebugMenu singletons
 * anew for each test, because the tests count on a hidden menu at entry 0 and an empty tracker.
 */
#include "graphics/DebugMenu.h"

#include "app/input/InputController.h"
#include "app/input/InputMapper.h"
#include "app/input/InputMapperGamePW.h"
#include "app/input/KeyboardInput.h"
#include "core/MemTrack.h"
#include "graphics/Camera.h"
#include "graphics/Font.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "platform/os/VirtualKeys.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRecordingBackend.h"

#include "FontTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// Answers the menu's actions from a set the test fills for each frame.
class ScriptedKeys : public InputMapper
{
public:
    bool StartMapping(const char*) override { return false; }
    bool StopMapping(const char*) override { return false; }
    float GetValue(int action, int) override
    {
        // The range check needs the up and down actions numbered between toggle and execute;
        // outside it they would come back as not served and the selection would never move.
        if (action < DebugMenu::kToggleAction || action > DebugMenu::kExecuteAction)
            return kActionNotServed;
        return pressed.count(action) != 0 ? 1.0f : 0.0f;
    }
    void Update(float) override {}
    bool AnyActive() override { return false; }

    std::set<int> pressed;
};

constexpr int kToggle = DebugMenu::kToggleAction;
constexpr int kUp = DebugMenu::kUpAction;
constexpr int kDown = DebugMenu::kDownAction;
constexpr int kReturn = DebugMenu::kExecuteAction;
constexpr int kScreenHeight = 480;
// Holds every character of the entry names but the space, so each one is drawn as a quad and
// Glyphs can predict the quad count by leaving out spaces.
const char* const kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789()";

// The menu drawn through the recording backend with a block font as
// "HUDwhite", over a 640 x 480 camera; its files go to "<PP>".
class DebugMenuTest : public FontDrawFixture
{
protected:
    void SetUp() override
    {
        FontDrawFixture::SetUp();
        // The two fonts differ in glyph size, 5 against 3, so the widths checked later would not
        // fit if the menu drew with the default font.
        ASSERT_TRUE(MakeBlockFont(m_font, m_folder, "hud", kLetters, 5, 1.0f));
        ASSERT_TRUE(MakeBlockFont(m_plain, m_folder, "plain", kLetters, 3, 1.0f));
        TextDisplay::DestroyInstance();
        m_text = TextDisplay::Instance();
        m_text->AddFont("default", &m_plain);
        m_text->AddFont("HUDwhite", &m_font);
        m_text->Init();
        m_text->SetViewport(Rect(0, 0, 640, 480));
        ASSERT_TRUE(m_camera.Create(640, kScreenHeight, true, false, 0, 0));
        RwGraphics::Instance()->SetCamera(&m_camera, false);

        // The folder must exist even when nothing is written to it, since
        // std::filesystem::is_empty throws for a missing path.
        std::filesystem::create_directories(m_folder.Disk("proj"));
        FileSystem::Instance()->AddShortcut("<PP>", m_folder.Engine("proj"));
        MemTrack::DestroyInstance();
        DebugMenu::DestroyInstance();
        m_menu = DebugMenu::Instance();
        InputController::Instance()->RegisterInputMapper(&m_keys);
        // Drops whatever the setup itself drew; the drawing test expects an empty record while the
        // menu is hidden.
        m_backend->ClearRecord();
    }
    void TearDown() override
    {
        // m_keys dies with the fixture, so the controller must let go of its address first.
        InputController::Instance()->UnregisterInputMapper(&m_keys);
        DebugMenu::DestroyInstance();
        MemTrack::DestroyInstance();
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_camera.Destroy();
        TextDisplay::DestroyInstance();
        // The fonts go after the TextDisplay that was given their addresses and before the base
        // fixture tears down. m_font and m_plain dangle from here on.
        m_fonts.clear();
        FontDrawFixture::TearDown();
    }

    void Frame(std::set<int> pressed)
    {
        // The actions count for a single update: the set is emptied afterwards, so nothing carries
        // over into the next frame.
        m_keys.pressed = std::move(pressed);
        m_menu->Update(0.02f);
        m_keys.pressed.clear();
    }

    // One drawn line: its glyph quads' colour and horizontal extent.
    struct Line
    {
        int quads = 0;
        RwUInt32 colour = 0;
        // The extents start inside out, so the first quad replaces them whatever its position.
        float left = 1e9f;
        float right = -1e9f;
        float bottom = -1e9f;
    };
    // The drawn quads by the y of their top edge.
    std::map<float, Line> DrawnLines() const
    {
        std::map<float, Line> lines;
        for (const auto& draw : m_backend->draws)
        {
            if (draw.kind != RwRecordingBackend::Kind::Im2D)
                continue;
            // Four vertices make a quad: corner 0 gives the left and top, corner 1 the right,
            // corner 2 the bottom. Adding 3 on the left side, rather than subtracting from the
            // size, keeps an empty draw from wrapping round.
            for (size_t quad = 0; quad + 3 < draw.vertices2D.size(); quad += 4)
            {
                const RwIm2DVertex* corner = &draw.vertices2D[quad];
                // The key is the exact float, which works as long as all glyphs of a line share
                // the same top edge.
                Line& line = lines[corner[0].y];
                ++line.quads;
                line.colour = corner[0].emissiveColor;
                EXPECT_EQ(corner[2].emissiveColor, corner[0].emissiveColor) << "one colour top to bottom";
                line.left = std::min(line.left, corner[0].x);
                line.right = std::max(line.right, corner[1].x);
                line.bottom = std::max(line.bottom, corner[2].y);
            }
        }
        return lines;
    }

    static int Glyphs(const char* label)
    {
        const std::string text = label;
        return static_cast<int>(text.size() - std::count(text.begin(), text.end(), ' '));
    }

    // Declared before the two references because members initialise in order: this makes two null
    // slots, then each reference fills its slot and binds to the font. Owning them here lets
    // TearDown destroy them early.
    std::vector<std::unique_ptr<Font>> m_fonts{2};
    Font& m_font = *(m_fonts[0] = std::make_unique<Font>());
    Font& m_plain = *(m_fonts[1] = std::make_unique<Font>());
    TextDisplay* m_text = nullptr;
    Camera m_camera;
    ScriptedKeys m_keys;
    DebugMenu* m_menu = nullptr;
};
}

TEST_F(DebugMenuTest, KeysToggleMoveAroundTheRingAndRunTheSelection)
{
    // The rows share one menu, so each starts from the state the row above left. Rows seven and
    // eight both toggle with no update between them that sees a release, so the menu has to take
    // each frame's value as a fresh press.
    const struct
    {
        std::set<int> pressed;
        bool visible;
        int selection;
    } frames[] = {
        {{kDown, kReturn}, false, 0}, // hidden: only the toggle counts
        {{kToggle}, true, 0},
        {{kUp}, true, 5},             // up from the first wraps to the last
        {{kDown}, true, 0},           // down from the last wraps to the first
        {{kUp, kDown}, true, 0},      // both in one frame
        {{kDown}, true, 1},
        {{kToggle, kDown}, false, 1}, // hiding stops the frame
        {{kToggle, kUp}, true, 0},    // showing does not
        {{kUp, kReturn}, false, 5},   // runs the new selection: Exit
        {{kToggle}, true, 5},
    };
    int number = 0;
    for (const auto& frame : frames)
    {
        Frame(frame.pressed);
        EXPECT_EQ(m_menu->IsVisible(), frame.visible) << "frame " << number;
        EXPECT_EQ(m_menu->GetSelection(), frame.selection) << "frame " << number;
        ++number;
    }
}

// Needs no fixture, as the names come from a static method. EXPECT_STREQ tells null from "", so
// numbers out of range must give an empty string and not a null pointer.
TEST(DebugMenuEntries, NamesTheSixEntriesAndNothingOutsideThem)
{
    const struct
    {
        int entry;
        const char* name;
    } cases[] = {
        {-1, ""},
        {DebugMenu::kDumpMemoryStats, "Dump Memory Stats"},
        {DebugMenu::kPrintMemoryUsage, "Print Memory Usage"},
        {DebugMenu::kWriteHeap, "Write Heap (HeapView)"},
        {DebugMenu::kWriteHeapUsage, "Write Memory usage (HEAP)"},
        {DebugMenu::kWriteMemTrack, "Write MemTrack"},
        {DebugMenu::kExit, "Exit"},
        {DebugMenu::kEntryCount, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(DebugMenu::GetEntryName(c.entry), c.name) << c.entry;
}

TEST_F(DebugMenuTest, DrawsTheSelectionInRedBetweenItsNeighboursAroundTheMiddle)
{
    // Hidden, nothing is drawn.
    m_menu->Render();
    EXPECT_TRUE(m_backend->draws.empty());

    Frame({kToggle});
    // Up from entry 0 wraps to Exit, the last one, so the line below it has to wrap round to the
    // first entry.
    Frame({kUp});
    // Settings the menu must neither draw with nor leave changed; at this scale the glyphs would
    // come out 10 wide instead of 5.
    m_text->SetDisplayScale(2.0f, 3.0f);
    m_text->SetDefaultHAlign(kTextAlignRight);
    m_menu->Render();

    const std::map<float, Line> lines = DrawnLines();
    const float middle = kScreenHeight * 0.5f;
    const RwUInt32 white = RwIm2DPackColor(255, 255, 255, 255);
    const RwUInt32 red = RwIm2DPackColor(255, 0, 0, 255);
    const struct
    {
        float y;
        const char* label;
        RwUInt32 colour;
    } expected[] = {
        {middle - 40.0f, "Write MemTrack", white},
        {middle, "Exit", red},
        {middle + 40.0f, "Dump Memory Stats", white},
    };
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : expected)
    {
        ASSERT_EQ(lines.count(line.y), 1u) << line.label;
        const Line& drawn = lines.at(line.y);
        EXPECT_EQ(drawn.quads, Glyphs(line.label)) << line.label;
        EXPECT_EQ(drawn.colour, line.colour) << line.label;
        // Centred on the screen at the menu's own scale of 1 (glyphs 5 wide).
        EXPECT_NEAR((drawn.left + drawn.right) * 0.5f, 320.0f, 1.0f) << line.label;
        const int glyphs = Glyphs(line.label);
        const int spaces = static_cast<int>(std::string(line.label).size()) - glyphs;
        // A glyph advances by 5 plus 1 spacing, the last one without its spacing, and a space by
        // 4. "Write MemTrack" has 13 glyphs and one space: 13 * 6 - 1 + 4 = 81.
        EXPECT_EQ(drawn.right - drawn.left, static_cast<float>(glyphs * 6 - 1 + spaces * 4)) << line.label;
        // And its glyph cells 9 tall.
        EXPECT_EQ(drawn.bottom - line.y, 9.0f) << line.label;
    }
    // The caller's text settings are as they were.
    EXPECT_EQ(m_text->GetStyleDepth(), 0);
    EXPECT_EQ(m_text->GetStyle().font, &m_plain);
    EXPECT_EQ(m_text->GetDisplayScaleX(), 2.0f);
    EXPECT_EQ(m_text->GetDisplayScaleY(), 3.0f);
    EXPECT_EQ(m_text->GetDefaultHAlign(), kTextAlignRight);
}

TEST_F(DebugMenuTest, EntriesWriteOnlyTheTrackerList)
{
    const std::string project = m_folder.Disk("proj");
    // Without a debug heap the heap entries only number their files.
    for (int entry : {DebugMenu::kDumpMemoryStats, DebugMenu::kPrintMemoryUsage, DebugMenu::kWriteHeap,
                      DebugMenu::kWriteHeapUsage, DebugMenu::kWriteHeap})
        m_menu->Execute(entry);
    EXPECT_EQ(m_menu->GetHeapStateFileName(), "HeapState001.hep");
    EXPECT_TRUE(std::filesystem::is_empty(project));

    // An empty tracker writes no list.
    m_menu->Execute(DebugMenu::kWriteMemTrack);
    EXPECT_TRUE(m_log.Contains("AllocMap is empty: No memory tracking information printed.\n"));
    EXPECT_TRUE(std::filesystem::is_empty(project));

    MemTrack::Instance()->AddTrack(0x40, 24, "menu.cpp", 3);
    // The section applies to tracks added after it: the first row below keeps section 0, the
    // second gets 2.
    MemTrack::Instance()->SetSection(2);
    MemTrack::Instance()->AddTrack(0x80, 8, "menu.cpp", 4);
    m_menu->Execute(DebugMenu::kWriteMemTrack);
    // Number 0 is still free, as the run with the empty tracker used none up.
    const std::string list = m_folder.Read("proj/mem0.csv");
    EXPECT_NE(list.find("menu.cpp;3;0;0;0x40;24\nmenu.cpp;4;1;2;0x80;8\n"), std::string::npos) << list;

    Frame({kToggle});
    m_menu->Execute(DebugMenu::kExit);
    EXPECT_FALSE(m_menu->IsVisible());
    // Out of range does nothing.
    m_menu->Execute(DebugMenu::kEntryCount);
    m_menu->Execute(-1);
    EXPECT_FALSE(m_menu->IsVisible());
    EXPECT_FALSE(std::filesystem::exists(m_folder.Disk("proj/mem1.csv")));
}

TEST_F(DebugMenuTest, GameMapperKeysDriveTheMenu)
{
    // m_keys would answer the same actions with 0, so it makes way for the game's mapper.
    InputController::Instance()->UnregisterInputMapper(&m_keys);
    InputMapperGamePW mapper;
    InputController::Instance()->RegisterInputMapper(&mapper);
    KeyboardInput::DestroyInstance();
    KeyboardInput* keyboard = KeyboardInput::Instance();
    // A key passes from keyboard to mapper to menu, so they update in that order. The release
    // skips the menu, which therefore sees each press in one update.
    const auto press = [&](int key) {
        keyboard->OnKeyDown(key);
        keyboard->Update(0.02f);
        mapper.Update(0.02f);
        m_menu->Update(0.02f);
        keyboard->OnKeyUp(key);
        keyboard->Update(0.02f);
        mapper.Update(0.02f);
    };
    press(platform::vk::Function(9));
    EXPECT_TRUE(m_menu->IsVisible());
    press(platform::vk::kDown);
    press(platform::vk::kDown);
    EXPECT_EQ(m_menu->GetSelection(), 2);
    press(platform::vk::kUp);
    EXPECT_EQ(m_menu->GetSelection(), 1);
    press(platform::vk::Function(9));
    EXPECT_FALSE(m_menu->IsVisible());
    // The mapper is a local and must be unregistered before it goes out of scope; m_keys returns
    // so that TearDown finds it registered.
    InputController::Instance()->UnregisterInputMapper(&mapper);
    InputController::Instance()->RegisterInputMapper(&m_keys);
    KeyboardInput::DestroyInstance();
}
