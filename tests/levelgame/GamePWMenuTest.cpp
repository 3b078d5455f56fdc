/*
 * Runs the menu state on a scratch root and checks its drawing, its answers to messages and keys,
 * its cast listings and the settings it writes and reads back. One program start serves the tests,
 * which reach the running state through static helpers, so what one test leaves behind is still
 * there for the next. An observer installed before the start samples a window pixel as each pass
 * is presented, and a counting camera registered under the free camera's name records how the
 * state drives its control. The tests step the harness to make frames and then compare counters,
 * casts, the log or files. Two of them start the menu again by setting the project, which replaces
 * the state and its elements.
 */
#include "levelgame/GamePWMenu.h"

#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/MemTrack.h"
#include "core/MessageServer.h"
#include "devtools/ObjectSettingsDialog.h"
#include "devtools/PositionEditor.h"
#include "devtools/RemoteEditor.h"
#include "graphics/AmbientLight.h"
#include "graphics/Camera.h"
#include "graphics/CameraControl.h"
#include "graphics/Cast.h"
#include "graphics/DebugDisplay.h"
#include "graphics/DirectionalLight.h"
#include "graphics/Fog.h"
#include "graphics/FreeCameraControl.h"
#include "graphics/Light.h"
#include "graphics/MotionBlur.h"
#include "graphics/RenderWareUtil.h"
#include "graphics/RwGraphics.h"
#include "graphics/World.h"
#include "levelgame/GameParameters.h"
#include "levelgame/GameSettings.h"
#include "levelgame/SaveData.h"
#include "levelgame/SaveGameMenu.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/PWMenu.h"
#include "platform/os/MessageBox.h"
#include "platform/os/VirtualKeys.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RwImage.h"
#include "scene/BillboardElement.h"
#include "scene/GameElement.h"
#include "tests/harness/ScreenHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The free camera, counting how often the state switches it on and off.
class GpmCountingCamera : public FreeCameraControl
{
public:
    // Records the instance before handing on to the real camera, so a test can tell which control
    // is switched on and not just that some control is.
    bool Activate() override
    {
        ++activations;
        active = this;
        return FreeCameraControl::Activate();
    }
    // Clears the record only when it names this instance. If a new control were activated before
    // the old one is switched off, the old one would leave the new record alone.
    bool Deactivate() override
    {
        ++deactivations;
        if (active == this)
            active = nullptr;
        return FreeCameraControl::Deactivate();
    }
    // Counts and then runs the real update, so the menu keeps its normal camera behaviour while it
    // is being watched.
    void Update(float seconds) override
    {
        ++updates;
        FreeCameraControl::Update(seconds);
    }
    // Counted apart from Update, so a frame that updates the control without applying it, or the
    // reverse, shows up as unequal growth.
    void Apply(Frame& frame) override
    {
        ++applies;
        FreeCameraControl::Apply(frame);
    }
    // The registry's factory makes the instances, so the tests hold none of their own. Static
    // counters outlast a restart of the state and keep growing, which is why tests compare them
    // with a value read shortly before.
    static inline int activations = 0;
    static inline int deactivations = 0;
    static inline const GpmCountingCamera* active = nullptr;
    static inline int updates = 0;
    static inline int applies = 0;
};

// One entry per presented pass. The pixel is stored with it because the next pass draws over the
// window.
struct GpmPresentedFrame
{
    GamePWMenu::Pass pass;
    RwRGBA pixel;
};

// The splash picture: one flat colour, so every pixel of it shows it.
constexpr RwRGBA kGpmSplashColour{200, 90, 30, 255};
constexpr int kGpmWidth = 640;
constexpr int kGpmHeight = 480;
// Where the frames are sampled: inside the splash, away from any screen item.
constexpr int kGpmSampleX = 20;
constexpr int kGpmSampleY = 20;

// Allows each colour channel to be off by up to 4 either way and ignores alpha. A red of 204 still
// matches the splash's 200, while 205 does not.
bool GpmNear(RwRGBA a, RwRGBA b)
{
    auto close = [](int x, int y) { return std::abs(x - y) <= 4; };
    return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue);
}

// Reads in binary mode so line endings stay as written. A file that cannot be opened gives an
// empty string, so a search for expected text fails in the caller's own check.
std::string GpmReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The menu state on a scratch root: the game's menu screens and fonts copied
// in, a splash picture of its own, and every file the state writes kept out
// of the built game root. One program start serves the whole suite.
class GamePWMenuTest : public ::testing::Test
{
protected:
    // The order matters: the camera factory, the fresh singletons, the copied data and the
    // observer must all be in place before Start, because the state uses them while it
    // initialises.
    static void SetUpTestSuite()
    {
        // Takes over the name under which the state gets its camera control. Registered after
        // Start, it would come too late for the control the state already made.
        CameraControlRegistry().Register("FreeCameraControl", []() -> CameraControl* { return new GpmCountingCamera(); });
        // Singletons left by another suite in the same process would carry their values in here.
        // GameParameters holds the firstStart flag, which a start of the menu leaves false.
        GameParameters::DestroyInstance();
        SaveGameMenu::DestroyInstance();
        PWMenu::DestroyInstance();
        platform::ClearRecordedMessageBoxes();

        ScreenHarness::Options options;
        options.width = kGpmWidth;
        options.height = kGpmHeight;
        options.configLines = {"TextureSet pc"};
        s_harness = std::make_unique<ScreenHarness>(options);
        const fs::path game(PW_GAME_ROOT);
        // With an error_code the filesystem calls report a failure through it instead of throwing
        // out of the suite's setup.
        std::error_code error;
        fs::create_directories(s_harness->Disk("data/common/menu"), error);
        fs::copy(game / "data/common/menu/screens", s_harness->Disk("data/common/menu/screens"),
                 fs::copy_options::recursive, error);
        fs::copy(game / "data/common/misc", s_harness->Disk("data/common/misc"), fs::copy_options::recursive, error);
        s_harness->WriteProjectImage("Menu/pc/startup_ntsc.tga", 64, 32, [](int, int) { return kGpmSplashColour; });

        // Goes in before Start because the splash frames are presented inside it. The lambda
        // captures nothing and reaches the harness through the static pointer.
        GamePWMenu::SetPresentObserver([](GamePWMenu::Pass pass) {
            s_frames.push_back({pass, s_harness->WindowPixel(kGpmSampleX, kGpmSampleY)});
        });
        // The result is kept rather than asserted here, so SetUp can report a failed start for
        // each test.
        s_started = s_harness->Start("GamePWMenu");
    }

    // The harness goes first, taking the running state with it while the singletons that state
    // uses still exist. The plain free camera is then put back under its name for later suites,
    // and the frames are cleared so a repeated run counts from zero again.
    static void TearDownTestSuite()
    {
        s_harness.reset();
        GamePWMenu::SetPresentObserver(nullptr);
        CameraControlRegistry().Register("FreeCameraControl", []() -> CameraControl* { return new FreeCameraControl(); });
        PWMenu::DestroyInstance();
        SaveGameMenu::DestroyInstance();
        GameParameters::DestroyInstance();
        s_frames.clear();
    }

    // A fatal failure in SetUp makes the framework skip the test body, so no test goes on to use a
    // state that is not there.
    void SetUp() override { ASSERT_TRUE(s_started) << "the menu state did not start"; }

    // Looked up at every call because setting the project replaces the state. The result is null
    // when the current state is of another class.
    static GamePWMenu* State() { return dynamic_cast<GamePWMenu*>(MainProgram::Instance()->GetCurrentState()); }

    // Counts the presented frames of one pass from index "from" to the end. A test notes
    // s_frames.size() before an action and passes it here to leave out earlier frames; the index
    // must not lie beyond the end.
    static int Count(GamePWMenu::Pass pass, size_t from = 0)
    {
        return static_cast<int>(std::count_if(s_frames.begin() + static_cast<std::ptrdiff_t>(from), s_frames.end(),
                                              [pass](const GpmPresentedFrame& frame) { return frame.pass == pass; }));
    }

    // Brings a screen in and lets it settle: screens slide for at most a third
    // of a second.
    static void ShowScreen(const char* name)
    {
        // On a test run alone the first start's clearing and settling frames
        // still lie ahead: the menu takes no keys until they are past.
        for (int step = 0; step < 8 && State()->GetFlowState() != GamePWMenu::kFlowMenu; ++step)
            s_harness->Step();
        // Two steps of half a second make one full second, well past the longest slide, so the
        // screen stands still when the caller samples pixels or presses keys.
        PWMenu::Instance()->SetMenu(name);
        s_harness->Steps(2, 0.5f);
    }

    // Pixels brighter than the black clear colour in a window rectangle of the
    // last frame.
    static int Ink(int left, int top, int right, int bottom)
    {
        // Works on a copy of the camera's picture. Without a camera or a picture the answer is -1
        // and not 0, so a check for "no ink" cannot pass merely because nothing could be read.
        PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera();
        RwImage* image = camera != nullptr ? RenderWareUtil::GrabCameraImage(camera->GetRwCamera()) : nullptr;
        if (image == nullptr)
            return -1;
        int ink = 0;
        // The right and bottom edges are exclusive, and both loops also stop at the picture's own
        // size, so a rectangle reaching past it is cut off rather than read out of bounds.
        for (int y = top; y < bottom && y < RwImageGetHeight(image); ++y)
        {
            for (int x = left; x < right && x < RwImageGetWidth(image); ++x)
            {
                // Rows are stepped by the stride, which may be larger than four bytes times the
                // width.
                const RwUInt8* p = RwImageGetPixels(image) + y * RwImageGetStride(image) + x * 4;
                // The three channels are summed against 150, so a grey of 60 counts (180) and a
                // grey of 40 does not (120). Faint edges of smoothed text are thereby left out.
                if (p[0] + p[1] + p[2] > 150)
                    ++ink;
            }
        }
        // The grabbed image belongs to this function, so it must be freed before leaving; the
        // early return above has none to free.
        RwImageDestroy(image);
        return ink;
    }

    static Cast* CastNamed(const char* name) { return CastManager::Instance()->GetCast(name); }

    static inline std::unique_ptr<ScreenHarness> s_harness;
    static inline bool s_started = false;
    // Grows over the whole suite. The first test reads it by absolute index, so nothing may step
    // the harness before that test when the suite runs.
    static inline std::vector<GpmPresentedFrame> s_frames;
};

// Must stay the first test declared: the framework runs a suite in declaration order by default,
// and the exact frame counts below hold only straight after the start.
TEST_F(GamePWMenuTest, FirstStartShowsTheSplashThenClearsThreeFramesButAReturnShowsNeither)
{
    // Init of the first start: the splash three times and nothing else.
    ASSERT_EQ(s_frames.size(), 3u);
    for (const GpmPresentedFrame& frame : s_frames)
    {
        EXPECT_EQ(frame.pass, GamePWMenu::Pass::Splash);
        EXPECT_TRUE(GpmNear(frame.pixel, kGpmSplashColour)) << int(frame.pixel.red) << " " << int(frame.pixel.green);
    }
    // Start ends with the clearing still to do; the update in the next step carries it out.
    EXPECT_EQ(State()->GetFlowState(), GamePWMenu::kFlowClearScreen);
    EXPECT_FALSE(GameParameters::Instance()->firstStart);
    EXPECT_FALSE(GameParameters::Instance()->useConfiguredLevel);

    // The first update clears three frames, then the frame's own picture.
    s_harness->Step();
    // Three splash frames, three cleared frames and one menu frame make seven, at indices 0 to 2,
    // 3 to 5, and 6.
    ASSERT_EQ(s_frames.size(), 7u);
    for (size_t i = 3; i < 6; ++i)
    {
        EXPECT_EQ(s_frames[i].pass, GamePWMenu::Pass::Cleared);
        EXPECT_TRUE(GpmNear(s_frames[i].pixel, RwRGBA{0, 0, 0, 255}));
    }
    EXPECT_EQ(s_frames[6].pass, GamePWMenu::Pass::Menu);
    EXPECT_EQ(State()->GetFlowState(), GamePWMenu::kFlowSettle);
    s_harness->Step();
    EXPECT_EQ(State()->GetFlowState(), GamePWMenu::kFlowMenu);
    EXPECT_EQ(PWMenu::Instance()->GetMenuName(), "start");

    // Coming back to the menu (as from a level): the loading screen, no
    // splash, no cleared frames, and the menu runs from the first update.
    const size_t before = s_frames.size();
    // Read before the restart so the check is for one more load, whatever the count was. The
    // memory tracker's section is expected to carry that same number.
    const int loads = GameParameters::Instance()->levelLoadCount;
    MainProgram::Instance()->SetProject("GamePWMenu");
    // After this step State() gives the new state. It is already in the menu flow, where the first
    // start needed two steps to pass through clearing and settling.
    s_harness->Step();
    ASSERT_NE(State(), nullptr);
    // Each load is its own section of the allocation record.
    EXPECT_EQ(GameParameters::Instance()->levelLoadCount, loads + 1);
    EXPECT_EQ(MemTrack::Instance()->GetSection(), loads + 1);
    EXPECT_EQ(State()->GetFlowState(), GamePWMenu::kFlowMenu);
    s_harness->Step();
    EXPECT_EQ(Count(GamePWMenu::Pass::Splash, before), 0);
    EXPECT_EQ(Count(GamePWMenu::Pass::Cleared, before), 0);
    EXPECT_GT(Count(GamePWMenu::Pass::Menu, before), 0);
    EXPECT_EQ(PWMenu::Instance()->GetMenuName(), "start");
}

// The newline at the end of each expected text pins the end of the logged line, so a longer path
// that merely begins the same way would not match.
TEST_F(GamePWMenuTest, TheFontDictionaryIsLoggedUnderTheMenusLevelFolder)
{
    // The menu's "<LP>" is the menu folder below the project folder; the
    // fonts' line names it as the level state's names the level folder.
    EXPECT_TRUE(s_harness->LogContains("Setting level path to: data\\pc\\Menu\\\n"));
    EXPECT_TRUE(s_harness->LogContains("Texture Dictionary: Read data\\pc\\Menu\\menufonts.dict\n"));
}

TEST_F(GamePWMenuTest, TheBuildStampShowsOnTheMainScreenOnly)
{
    // The stamp's three lines start 50 pixels in, from 80 to 120 pixels down;
    // neither screen puts an item there.
    ShowScreen("start");
    // The rectangle leaves a margin around the stamp's lines, and the same one is measured on both
    // screens. The ink check below it shows that a zero here comes from the missing stamp and not
    // from an empty frame.
    const int onStart = Ink(40, 70, 320, 145);
    // The screen itself is drawn, below the stamp's place.
    EXPECT_GT(Ink(0, 145, kGpmWidth, kGpmHeight), 300);
    ShowScreen("main");
    ASSERT_EQ(PWMenu::Instance()->GetMenuName(), "main");
    const int onMain = Ink(40, 70, 320, 145);
    EXPECT_EQ(onStart, 0);
    // The threshold is low on purpose: it asks for some text, not for a particular wording or
    // length of the stamp.
    EXPECT_GT(onMain, 30);
    // Nothing above or left of it.
    EXPECT_EQ(Ink(0, 0, 320, 60), 0);
}

// First offers an object that is no game element and expects a refusal, then makes two billboards,
// follows them through world, cast and browser, and deletes them. It expects no elements left over
// from earlier tests.
TEST_F(GamePWMenuTest, DeleteObjectTakesGameElementsOnlyAndAtOnce)
{
    Cast* misc = CastNamed("misc");
    ASSERT_NE(misc, nullptr);
    const int miscMembers = misc->GetMemberCount();
    platform::ClearRecordedMessageBoxes();
    // The remote editor is an object listed in a cast but no game element, so the request must end
    // in one message box and leave the cast's member count as it was.
    MainProgram::Instance()->SystemMessage("delete object", RemoteEditor::Instance());
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_NE(platform::RecordedMessageBoxes()[0].text.find("only game elements!"), std::string::npos);
    EXPECT_EQ(misc->GetMemberCount(), miscMembers);
    EXPECT_TRUE(s_harness->LogContains("GamePWMenu::SystemMessage <delete object>\n"));

    GamePWMenu* state = State();
    MainProgram::Instance()->SystemMessage("create game element", const_cast<char*>("BillboardElement"));
    ASSERT_EQ(state->GetGameElements().size(), 1u);
    GameElement* element = state->GetGameElements()[0];
    Cast* objects = CastNamed("objects");
    ASSERT_EQ(objects->GetMemberCount(), 1);
    EXPECT_TRUE(objects->GetMember(0)->GetFlag()) << "created elements are dynamic members";
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(objects->GetMember(0)->GetName().rfind("BillboardElement_", 0), 0u);
    // It is drawn with the menu's world, placed ahead of the camera, and
    // handed to the browser.
    const std::vector<RenderObject*>& opaque = state->GetWorld()->GetOpaqueObjects();
    // The list is held by reference, so the same variable shows the element's removal at the end
    // of the test.
    EXPECT_EQ(std::count(opaque.begin(), opaque.end(), element), 1);
    RwGraphics* graphics = RwGraphics::Instance();
    const Vector3 ahead = *element->GetPosition() - *graphics->GetCameraPosition();
    // An element placed exactly on the camera would give a zero vector, and the direction check
    // that follows would then hold without meaning anything.
    EXPECT_GT(ahead.Length(), 0.1f);
    // The dot product with the camera's forward direction equals the vector's full length only
    // when the two point the same way. The tolerance is a thousandth of that length, which allows
    // about two and a half degrees.
    EXPECT_NEAR(ahead.Dot(graphics->GetCameraRotation()->MultiplyVector(Vector3(0.0f, 0.0f, 1.0f))), ahead.Length(),
                1e-3f * ahead.Length());
    EXPECT_EQ(state->GetObjectsBrowser()->GetSelectedObject(), element);
    // Each creation numbers its name on from the one before.
    MainProgram::Instance()->SystemMessage("create game element", const_cast<char*>("BillboardElement"));
    ASSERT_EQ(objects->GetMemberCount(), 2);
    // Reads the digits behind the last underscore, so a name ending in "_12" gives 12.
    const auto number = [](const std::string& name) { return std::stoi(name.substr(name.rfind('_') + 1)); };
    EXPECT_EQ(number(objects->GetMember(1)->GetName()), number(objects->GetMember(0)->GetName()) + 1);
    // "reset" resets every element: a billboard starts its blinking over.
    for (GameElement* made : state->GetGameElements())
    {
        // Moves the blink timer off its starting value first; otherwise the check after "reset"
        // would pass even if nothing had been reset.
        made->Update(0.25f);
        auto* billboard = dynamic_cast<BillboardElement*>(made);
        ASSERT_NE(billboard, nullptr);
        ASSERT_NE(billboard->GetBlinkTimer(), -billboard->GetBlinkStartDelay());
    }
    MainProgram::Instance()->SystemMessage("reset", nullptr);
    for (GameElement* made : state->GetGameElements())
    {
        // The loop above has already proved each of these elements to be a billboard, so the
        // unchecked cast is enough.
        auto* billboard = static_cast<BillboardElement*>(made);
        EXPECT_EQ(billboard->GetBlinkTimer(), -billboard->GetBlinkStartDelay());
    }
    // The second element goes first, so "element" is the last one left and its deletion must empty
    // both the list and the cast.
    MainProgram::Instance()->SystemMessage("delete object", state->GetGameElements()[1]);

    platform::ClearRecordedMessageBoxes();
    MainProgram::Instance()->SystemMessage("delete object", element);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    EXPECT_TRUE(state->GetGameElements().empty());
    EXPECT_EQ(objects->GetMemberCount(), 0);
    // The element is gone by now; its pointer is only compared here and must not be followed.
    EXPECT_EQ(std::count(opaque.begin(), opaque.end(), element), 0);
}

// Unlike "delete object", this message leaves the element listed until a step has run, so code in
// the middle of an update can still go through the list.
TEST_F(GamePWMenuTest, ADeletionRequestedByMessageWaitsForTheEndOfTheUpdate)
{
    GamePWMenu* state = State();
    GameElement* element = state->CreateGameElement("BillboardElement", "Queued", false);
    ASSERT_NE(element, nullptr);
    MessageServer* server = MessageServer::Instance();
    server->SendMessageTo(state, server->GetMessageId("delete game element"), element);
    EXPECT_EQ(std::count(state->GetGameElements().begin(), state->GetGameElements().end(), element), 1);
    s_harness->Step();
    // The pointer is used as a plain value for the search, since the element no longer exists
    // after the step.
    EXPECT_EQ(std::count(state->GetGameElements().begin(), state->GetGameElements().end(), element), 0);
    EXPECT_EQ(CastNamed("objects")->FindMember("Queued", 0), nullptr);
}

TEST_F(GamePWMenuTest, SettingsNamesMustMatchTheMemberExactly)
{
    const struct
    {
        const char* name;
        bool applied;
    } cases[] = {{"Fog", true}, {"fog", false}, {"FOG", false}};
    Cast* display = CastNamed("display");
    ASSERT_NE(display, nullptr);
    CastMember* member = display->FindMember("Fog", 0);
    ASSERT_NE(member, nullptr);
    auto* fog = dynamic_cast<Fog*>(member->GetObject());
    ASSERT_NE(fog, nullptr);
    const std::string folder = s_harness->Disk("scratch") + "/";
    fs::create_directories(folder);
    float density = 0.125f;
    for (const auto& c : cases)
    {
        // Density goes back to zero before each case, so a block that is not applied leaves
        // exactly zero.
        fog->SetDensity(0.0f);
        // Doubling gives 0.25, 0.5 and 1 for the three cases, so a value read from an earlier file
        // cannot be taken for the current one.
        density *= 2.0f;
        std::ofstream(folder + "display.txt") << "# ------------------------------------------------ " << c.name
                                              << "\nOBJECT START\nclass type: \"class Fog\"\n[Fog] \"" << c.name
                                              << "\"\n{\n    \"density\" " << density << "\n}\n\n";
        State()->LoadSettings("display", folder, "display.txt");
        EXPECT_FLOAT_EQ(fog->GetDensity(), c.applied ? density : 0.0f) << c.name;
    }
    EXPECT_TRUE(s_harness->LogContains("LoadSettings: Object fog not found\n"));
    EXPECT_TRUE(s_harness->LogContains("GamePWMenu::LoadSettings " + folder + " display.txt\n"));
}

TEST_F(GamePWMenuTest, TheDeveloperObjectsAreListedInTheirCasts)
{
    // The table is filled while the test runs, so it names the objects of the present state. The
    // call to at() throws if the state has no camera control.
    const struct
    {
        const char* cast;
        const char* name;
        Object* object; // null: only its presence is checked
    } members[] = {
        {"misc", "Remote Editor", RemoteEditor::Instance()},
        {"misc", "Debug Display", DebugDisplay::Instance()},
        {"misc", "Position Editor", nullptr},
        {"misc", "Cameras|Free Camera", State()->GetCameraControls().at(0)},
        {"display", "RenderWare", &g_rwGraphicsSettings},
        {"display", "Fog", nullptr},
        {"global", "Game Settings", GameSettings::Instance()},
        {"platform", "MotionBlur", MotionBlur::Instance()},
        {"savedata", "Save Data", SaveGamePC::Instance()},
    };
    for (const auto& m : members)
    {
        Cast* cast = CastNamed(m.cast);
        ASSERT_NE(cast, nullptr) << m.cast;
        CastMember* member = cast->FindMember(m.name, 0);
        ASSERT_NE(member, nullptr) << m.cast << " " << m.name;
        // The menu's own: not written out as objects to be made again.
        EXPECT_FALSE(member->GetFlag()) << m.name;
        if (m.object != nullptr)
        {
            EXPECT_EQ(member->GetObject(), m.object) << m.name;
        }
    }
}

// Checks by pointer that the lights named in the cast are the ones in the world. With exactly two
// lights there, no unlisted light can be shining.
TEST_F(GamePWMenuTest, TheMenuWorldIsLitByTheTwoListedLights)
{
    const std::vector<Light*>& lights = State()->GetWorld()->GetLights();
    ASSERT_EQ(lights.size(), 2u);
    Cast* display = CastNamed("display");
    for (const char* name : {"Ambient Light", "Directional Light"})
    {
        CastMember* member = display->FindMember(name, 0);
        ASSERT_NE(member, nullptr) << name;
        EXPECT_FALSE(member->GetFlag()) << name;
        auto* light = dynamic_cast<Light*>(member->GetObject());
        ASSERT_NE(light, nullptr) << name;
        EXPECT_NE(std::find(lights.begin(), lights.end(), light), lights.end()) << name;
        // They light the world's own geometry and the objects in it.
        const int both = rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD;
        // The mask lets other flags be set as well but insists on both bits; a light with just one
        // of them fails.
        EXPECT_EQ(light->GetFlags() & both, both) << name;
    }
    EXPECT_NE(dynamic_cast<AmbientLight*>(display->FindMember("Ambient Light", 0)->GetObject()), nullptr);
    EXPECT_NE(dynamic_cast<DirectionalLight*>(display->FindMember("Directional Light", 0)->GetObject()), nullptr);
}

TEST_F(GamePWMenuTest, SaveSettingsWritesEveryFileThatLoadSettingsReadsBack)
{
    const char* const files[] = {
        "<CP>\\menu\\settings\\misc\\misc.txt",   "<CP>\\menu\\settings\\display\\display.txt",
        "<CP>\\settings\\global\\global.txt",       "<CP>\\settings\\global\\sfx.txt",
        "<CP>\\settings\\global\\tracks.txt",       "<CP>\\menu\\settings\\level\\level.txt",
        "<PP>\\settings\\platform.txt",
    };
    // The settings folders are the game data's; the writer makes no folder.
    for (const char* folder : {"data/common/menu/settings/misc", "data/common/menu/settings/display",
                               "data/common/settings/global", "data/common/menu/settings/level", "data/pc/settings"})
        fs::create_directories(s_harness->Disk(folder));
    FileSystem* fileSystem = FileSystem::Instance();
    auto* fog = dynamic_cast<Fog*>(CastNamed("display")->FindMember("Fog", 0)->GetObject());
    ASSERT_NE(fog, nullptr);
    const float density = fog->GetDensity();
    // The value can be held exactly in binary, so writing it as text and reading it back need not
    // lose anything.
    fog->SetDensity(0.375f);
    MainProgram::Instance()->SystemMessage("save settings", nullptr);
    for (const char* file : files)
        EXPECT_TRUE(fileSystem->Exists(file)) << file;

    // Clearing the value in between makes the load do the work: if nothing were read, the density
    // would stay at zero.
    fog->SetDensity(0.0f);
    MainProgram::Instance()->SystemMessage("load settings", nullptr);
    EXPECT_FLOAT_EQ(fog->GetDensity(), 0.375f);

    // The next start of the menu must not read them.
    for (const char* file : files)
        fileSystem->Remove(file);
    // The fog object is shared by the whole suite, so it gets back the density it had before this
    // test.
    fog->SetDensity(density);
}

TEST_F(GamePWMenuTest, EachMenuFrameDrivesTheCameraControlAndThePositionEditorFollowsTheBrowser)
{
    // The menu's one camera control is switched on from the start.
    ASSERT_EQ(State()->GetCameraControls().size(), 1u);
    EXPECT_EQ(GpmCountingCamera::active, State()->GetCameraControls()[0]);
    EXPECT_EQ(State()->GetCurrentCameraControl(), 0);
    ShowScreen("start");
    // Read after ShowScreen, because showing a screen steps the harness and so drives the camera
    // too.
    const int updates = GpmCountingCamera::updates;
    const int applies = GpmCountingCamera::applies;
    s_harness->Steps(3, 0.1f);
    EXPECT_EQ(GpmCountingCamera::updates, updates + 3);
    EXPECT_EQ(GpmCountingCamera::applies, applies + 3);

    CastMember* editorMember = CastNamed("misc")->FindMember("Position Editor", 0);
    ASSERT_NE(editorMember, nullptr);
    auto* editor = dynamic_cast<PositionEditor*>(editorMember->GetObject());
    ASSERT_NE(editor, nullptr);
    Object* fog = CastNamed("display")->FindMember("Fog", 0)->GetObject();
    State()->GetObjectsBrowser()->SelectObject(fog);
    // The editor takes up the browser's selection during a step, so its target is checked only
    // afterwards.
    s_harness->Step();
    EXPECT_EQ(editor->GetTarget(), fog);
    // Selecting this tree entry leaves no object selected, and the editor must drop its target
    // rather than keep the fog.
    State()->GetObjectsBrowser()->Tree().SelectItem(0);
    s_harness->Step();
    EXPECT_EQ(editor->GetTarget(), nullptr);
}

TEST_F(GamePWMenuTest, CopiedSettingsPasteBackAndAnUnknownDynamicClassIsReported)
{
    auto* fog = dynamic_cast<Fog*>(CastNamed("display")->FindMember("Fog", 0)->GetObject());
    ASSERT_NE(fog, nullptr);
    const float density = fog->GetDensity();
    const std::string scratch = s_harness->Disk("scratch");
    fs::create_directories(scratch);
    const std::string file = scratch + "/copied.txt";
    fog->SetDensity(0.625f);
    State()->CopySettings(file, fog, nullptr);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(GpmReadText(file).find("\"Fog\""), std::string::npos) << "the member's own name";
    fog->SetDensity(0.0f);
    State()->PasteSettings(file, fog);
    EXPECT_FLOAT_EQ(fog->GetDensity(), 0.625f);
    // Without an object nothing is written or read.
    const std::string other = scratch + "/nothing.txt";
    // Both calls lack an object. The first must not create its file, and the second must leave the
    // fog at the density just pasted.
    State()->CopySettings(other, nullptr, "Nobody");
    State()->PasteSettings(file, nullptr);
    EXPECT_FALSE(fs::exists(other));
    fog->SetDensity(density);

    platform::ClearRecordedMessageBoxes();
    const size_t elements = State()->GetGameElements().size();
    State()->CreateDynamicObject("class NoSuchElement", "Ghost");
    State()->CreateDynamicObject("NoClassPrefix", "Ghost");
    // The factory names the class it does not know; the menu names the
    // block, for either failure.
    const std::vector<platform::MessageBoxRecord>& boxes = platform::RecordedMessageBoxes();
    // Two calls give three boxes. The first name has the "class " prefix and reaches the factory,
    // which reports it before the menu does; the second has no prefix and gets only the menu's own
    // box.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].text.find("could not create\n\"NoSuchElement\""), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[1].text.find("class=<class NoSuchElement> name=<Ghost>"), std::string::npos) << boxes[1].text;
    EXPECT_NE(boxes[2].text.find("class=<NoClassPrefix> name=<Ghost>"), std::string::npos) << boxes[2].text;
    EXPECT_EQ(State()->GetGameElements().size(), elements);
    platform::ClearRecordedMessageBoxes();
}

// With one control the next one after index 0 is index 0 again. The key must still go through one
// switch off and one switch on, and keep the same object.
TEST_F(GamePWMenuTest, TheNextCameraKeyWithOneControlSwitchesTheSameControlOffAndOn)
{
    GamePWMenu* state = State();
    ASSERT_EQ(state->GetCameraControls().size(), 1u);
    CameraControl* control = state->GetCameraControls()[0];
    const int activations = GpmCountingCamera::activations;
    const int deactivations = GpmCountingCamera::deactivations;
    s_harness->PressKey(platform::vk::Function(5));
    EXPECT_EQ(GpmCountingCamera::deactivations, deactivations + 1);
    EXPECT_EQ(GpmCountingCamera::activations, activations + 1);
    EXPECT_EQ(state->GetCurrentCameraControl(), 0);
    EXPECT_EQ(state->GetCameraControls()[0], control);
}

TEST_F(GamePWMenuTest, TheOptionsBlockGoesToSavegameTxtAndComesBackThroughTheOptionsScreen)
{
    GameParameters* parameters = GameParameters::Instance();
    parameters->GetOptionsBlock(true)->SetProfileName("Tess");
    parameters->GetOptionsBlock(true)->CurrentProfile()->musicVolume = 60;
    ASSERT_TRUE(SaveOptions());
    EXPECT_TRUE(s_harness->LogContains("write data\n"));
    const std::string saved = GpmReadText(s_harness->Disk("data/common/savegame.txt"));
    EXPECT_NE(saved.find("OBJECT START"), std::string::npos);
    EXPECT_NE(saved.find("\"Save Data\""), std::string::npos);
    EXPECT_NE(saved.find("Tess"), std::string::npos);

    // Both values are changed after saving, so finding "Tess" and 60 again proves that they came
    // from the file.
    parameters->GetOptionsBlock(true)->SetProfileName("Other");
    parameters->GetOptionsBlock(true)->CurrentProfile()->musicVolume = 10;
    // The options screen reads the block back when it opens.
    ShowScreen("options");
    EXPECT_TRUE(s_harness->LogContains("read data\n"));
    const OptionsBlock* block = parameters->GetOptionsBlock(true);
    EXPECT_TRUE(block->IsValid());
    EXPECT_STREQ(block->CurrentProfile()->name, "Tess");
    EXPECT_EQ(block->CurrentProfile()->musicVolume, 60);

    // Its "Save" entry, two below the first, writes the block again.
    parameters->GetOptionsBlock(true)->SetProfileName("Wren");
    // The first entry is selected when the screen opens, so two presses down reach "Save".
    s_harness->PressKey(platform::vk::kDown);
    s_harness->PressKey(platform::vk::kDown);
    s_harness->PressKey(platform::vk::kReturn);
    EXPECT_NE(GpmReadText(s_harness->Disk("data/common/savegame.txt")).find("Wren"), std::string::npos);
}

TEST_F(GamePWMenuTest, EachF12PressWritesTheNextNumberedScreenshot)
{
    // The counter is read first because its value depends on the screenshots already taken.
    // Starting from 7, the files end in 0007 and 0008, the counter ends at 9, and no file 0009 may
    // exist.
    const int first = GamePWMenu::GetScreenshotCounter();
    char name[64];
    for (int shot = 0; shot < 2; ++shot)
    {
        s_harness->PressKey(platform::vk::kF12);
        std::snprintf(name, sizeof(name), "Velmoor - %04d.tga", first + shot);
        EXPECT_TRUE(fs::exists(s_harness->Disk(name))) << name;
    }
    EXPECT_EQ(GamePWMenu::GetScreenshotCounter(), first + 2);
    std::snprintf(name, sizeof(name), "Velmoor - %04d.tga", first + 2);
    EXPECT_FALSE(fs::exists(s_harness->Disk(name))) << "one picture a press";
}

TEST_F(GamePWMenuTest, AnElementTheStartingSettingsCreateIsListedButLeftUnselected)
{
    // A dynamic block in the menu's level settings makes its element while
    // the menu starts; making it selects it in the browser.
    const std::string settings = s_harness->Disk("data/common/menu/settings/level/level.txt");
    fs::create_directories(fs::path(settings).parent_path());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the menu starts and reads it.
    std::ofstream(settings) << "# ------------------------------------------------ Sign\n"
                               "DYNAMIC OBJECT START\n"
                               "class type: \"class BillboardElement\"\n"
                               "[BillboardElement] \"Sign\"\n{\n}\n\n";
    MainProgram::Instance()->SetProject("GamePWMenu");
    s_harness->Step();
    GamePWMenu* state = State();
    ASSERT_NE(state, nullptr);
    // Removed right after the start, so a later start of the menu does not make the sign again.
    fs::remove(settings);

    CastMember* member = CastNamed("objects")->FindMember("Sign", 0);
    ASSERT_NE(member, nullptr);
    EXPECT_TRUE(member->GetFlag());
    // The restart brought a new state, so its list holds just the one element the settings block
    // made.
    ASSERT_EQ(state->GetGameElements().size(), 1u);
    ASSERT_NE(state->GetObjectsBrowser(), nullptr);
    EXPECT_EQ(state->GetObjectsBrowser()->GetSelectedObject(), nullptr);
    // Selecting still works afterwards.
    MainProgram::Instance()->SystemMessage("select gameelement", static_cast<Object*>(state->GetGameElements()[0]));
    EXPECT_EQ(state->GetObjectsBrowser()->GetSelectedObject(), state->GetGameElements()[0]);

    // Leaves the shared state without elements again and shows that one made from settings can be
    // deleted like one made by message.
    MainProgram::Instance()->SystemMessage("delete object", static_cast<Object*>(state->GetGameElements()[0]));
    EXPECT_TRUE(state->GetGameElements().empty());
}
}
