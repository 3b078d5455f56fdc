/*
 * Runs the GameLoop through state switches, pauses and start-up, in two ways. One fixture starts
 * the whole program on a screen harness with two small states that log their calls and paint the
 * screen white, so tests can compare call order, fade and pixels. The other resets the singletons
 * and calls the fade update by hand. In both, a main-screen switch is requested through the
 * SwitchManager, the fade position runs from 0 past 256 while the picture darkens, the next update
 * switches, and the position then runs on to 512 and returns to 0.
 */
#include "core/Color.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/Quaternion.h"
#include "framework/GameLoop.h"
#include "framework/gui/GraphicsManager.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "graphics/TextureManager.h"
#include "tests/harness/ScreenHarness.h"

#include "framework/NDSGameState.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Sprite.h"
#include "graphics/Font.h"
#include "graphics/Light.h"
#include "graphics/World.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
// What the test states did, in order: "<name>.<slot>".
std::vector<std::string> g_calls;
// Set by a test: the state's next UpdateState asks for this switch.
std::string g_requestOnUpdate;
int g_requestArg = 0;

// Paints the whole screen white, so the fade's darkness shows in its pixels.
class LoopTestState : public NDSGameState
{
public:
    // GetName is virtual, so one set of slots logs for both states under their own names.
    void InitState() override { g_calls.push_back(std::string(GetName()) + ".Init"); }
    void ExitState() override { g_calls.push_back(std::string(GetName()) + ".Exit"); }
    void UpdateState(float) override
    {
        g_calls.push_back(std::string(GetName()) + ".Update");
        if (!g_requestOnUpdate.empty() && SwitchManager::Instance()->CanSwitch())
        {
            SwitchManager::Instance()->RequestSwitch(g_requestOnUpdate.c_str(), GameLoop::kRequestScreen, g_requestArg);
            // Cleared so that the request is made once; while CanSwitch is false the name stays
            // and is tried again on a later update.
            g_requestOnUpdate.clear();
        }
    }
    void RenderState() override
    {
        GraphicsManager::Instance()->DrawRect(NDSIntRect(0, 0, 1024, 768), 100, Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
};

class LoopTestStateA : public LoopTestState
{
public:
    const char* GetName() const override { return "LoopTestStateA"; }
};

class LoopTestStateB : public LoopTestState
{
public:
    const char* GetName() const override { return "LoopTestStateB"; }
};

// A step that is exact in binary: 30 fade units a frame.
constexpr float kLoopStep = 0.0625f;

int Count(const std::string& call)
{
    int count = 0;
    for (const std::string& c : g_calls)
        count += c == call ? 1 : 0;
    return count;
}

// The fade tests expect 0 for the undimmed picture, falling by one for every 16 units of fade
// position.
float MainBrightness()
{
    return GraphicsManager::Instance()->GetBrightness(GraphicsManager::kMainScreen);
}

// Returns a result with the colours in it, so a failed check shows both; each channel may be off
// by the tolerance on its own. The cast to int prints numbers, since the channels are bytes.
testing::AssertionResult Near(const RwRGBA& got, int r, int g, int b, int tolerance = 4)
{
    if (std::abs(got.red - r) <= tolerance && std::abs(got.green - g) <= tolerance && std::abs(got.blue - b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got (" << int(got.red) << ", " << int(got.green) << ", " << int(got.blue)
                                       << "), expected (" << r << ", " << g << ", " << b << ")";
}

// The program on the harness: a temporary game root with the generated font
// strip, the message box layout and a cursor picture.
class GameLoopTest : public testing::Test
{
protected:
    // The globals outlive a test, so what the last one logged or asked for is cleared here.
    void SetUp() override
    {
        g_calls.clear();
        g_requestOnUpdate.clear();
        g_requestArg = 0;
        // Three frames of 32 side by side; the colour of a pixel then tells which one was drawn.
        m_harness.WriteProjectImage("HUD/generic_cursors.tga", 96, 32, [](int x, int) {
            return RwRGBA{255, static_cast<RwUInt8>(x < 32 ? 255 : 0), 0, 255};
        });
    }

    // A failed ASSERT leaves only this helper, not the test that called it, so the test's next
    // lines still run.
    void Start(const char* state) { ASSERT_TRUE(m_harness.Start(state)); }
    void Frame(float seconds) { m_harness.Step(seconds); }
    RwRGBA Pixel(int x, int y) const { return m_harness.Pixel(x, y); }
    GameLoop* Loop() { return GameLoop::Instance(); }

    ScreenHarness m_harness;
};

// The loop's bookkeeping alone: no state and no renderer.
class GameLoopFadeTest : public testing::Test
{
protected:
    // Each singleton is made anew at its next Instance call, so the fade starts at 0. A pointer
    // taken from Loop before this call must not be used after it.
    void SetUp() override
    {
        MainProgram::DestroyInstance();
        GameLoop::DestroyInstance();
        GraphicsManager::DestroyInstance();
    }
    void TearDown() override { SetUp(); }

    GameLoop* Loop() { return GameLoop::Instance(); }
};
}

// The registered name is what Start and RequestSwitch take, so both states must be registered
// before a test can reach them.
PW_REGISTER_CLASS(GameStateRegistry, GameState, LoopTestStateA)
PW_REGISTER_CLASS(GameStateRegistry, GameState, LoopTestStateB)

TEST_F(GameLoopTest, ASwitchByNameFadesOutSwitchesAtTheDarkestPointAndFadesIn)
{
    Start("LoopTestStateA");
    ASSERT_EQ(g_calls, std::vector<std::string>{"LoopTestStateA.Init"});
    EXPECT_TRUE(MainProgram::Instance()->IsLoaded());

    g_requestOnUpdate = "LoopTestStateB";
    g_requestArg = 7;
    // The request's own update starts the fade: 30 units a frame.
    Frame(kLoopStep);
    // 480 units a second: 0.0625 s gives 30 units, and 30 / 16 = 1.875 of darkness.
    EXPECT_FLOAT_EQ(Loop()->GetFadePosition(), 30.0f);
    EXPECT_FLOAT_EQ(MainBrightness(), -30.0f / 16.0f);
    EXPECT_FALSE(SwitchManager::Instance()->CanSwitch());

    for (int frame = 2; frame <= 8; ++frame)
    {
        Frame(kLoopStep);
        EXPECT_FLOAT_EQ(Loop()->GetFadePosition(), 30.0f * frame);
        EXPECT_FLOAT_EQ(MainBrightness(), -30.0f * frame / 16.0f);
    }
    // The old state was held back all through the fade-out.
    EXPECT_EQ(Count("LoopTestStateA.Update"), 1);

    // 270 crosses 256: black, the switch is due, the position stays.
    Frame(kLoopStep);
    EXPECT_FLOAT_EQ(Loop()->GetFadePosition(), 270.0f);
    EXPECT_FLOAT_EQ(MainBrightness(), GraphicsManager::kBlack);
    EXPECT_TRUE(Loop()->IsSwitchDue(GameLoop::kMainScreen));
    EXPECT_EQ(Count("LoopTestStateB.Init"), 0);

    // The next update hands the name over; the program switches at its end.
    Frame(kLoopStep);
    EXPECT_EQ(g_calls.back(), "LoopTestStateB.Init");
    EXPECT_EQ(Count("LoopTestStateA.Exit"), 1);
    // The request screen and the main screen name the same slot, so either one reads the new
    // state.
    EXPECT_STREQ(Loop()->GetStateName(GameLoop::kRequestScreen), "LoopTestStateB");
    EXPECT_EQ(Loop()->GetStateArg(GameLoop::kMainScreen), 7);
    EXPECT_EQ(MainProgram::Instance()->GetCurrentName(), "LoopTestStateB");
    // The switching frame does not move the position: the fade-in starts from 270 on the frame
    // after it.
    EXPECT_FLOAT_EQ(Loop()->GetFadePosition(), 270.0f);
    EXPECT_FLOAT_EQ(MainBrightness(), GraphicsManager::kBlack);

    // Fading in: 300 .. 510, the new state still held back.
    for (int position = 300; position <= 510; position += 30)
    {
        // At 300 the brightness is (300 - 512) / 16 = -13.25, and it rises to -0.125 at 510.
        Frame(kLoopStep);
        EXPECT_FLOAT_EQ(Loop()->GetFadePosition(), static_cast<float>(position));
        EXPECT_FLOAT_EQ(MainBrightness(), (position - 512.0f) / 16.0f);
    }
    EXPECT_EQ(Count("LoopTestStateB.Update"), 0);
    // The next step would be 540, past 512, so the fade ends and the position goes back to 0. The
    // new state gets its first update only on the frame after that.
    Frame(kLoopStep);
    EXPECT_FLOAT_EQ(Loop()->GetFadePosition(), 0.0f);
    EXPECT_FLOAT_EQ(MainBrightness(), 0.0f);
    EXPECT_TRUE(SwitchManager::Instance()->CanSwitch());
    Frame(kLoopStep);
    EXPECT_EQ(Count("LoopTestStateB.Update"), 1);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

TEST_F(GameLoopTest, TheFadeDarkensTheStatesPictureAndTheSwitchFrameIsBlack)
{
    Start("LoopTestStateA");
    Frame(kLoopStep);
    EXPECT_TRUE(Near(Pixel(512, 384), 255, 255, 255));

    // Asked from outside a state's update, so the first of the four frames already moves the fade.
    SwitchManager::Instance()->RequestSwitch("LoopTestStateB", GameLoop::kRequestScreen, 0);
    // 4 frames: position 120, alpha 7.5 / 16.
    for (int frame = 0; frame < 4; ++frame)
        Frame(kLoopStep);
    // The black cover at 7.5 / 16 leaves 8.5 / 16 of white: 255 * 0.53125 is about 135.5, which
    // gives 135 here.
    const int grey = static_cast<int>(255.0f * (1.0f - 7.5f / 16.0f) + 0.5f);
    EXPECT_TRUE(Near(Pixel(512, 384), grey, grey, grey, 6));
    EXPECT_TRUE(Near(Pixel(10, 10), grey, grey, grey, 6));

    for (int frame = 0; frame < 5; ++frame)
        Frame(kLoopStep);
    ASSERT_TRUE(Loop()->IsSwitchDue(GameLoop::kMainScreen));
    EXPECT_TRUE(Near(Pixel(512, 384), 0, 0, 0));
    // The new state's first picture is drawn under full black as well.
    Frame(kLoopStep);
    EXPECT_EQ(MainProgram::Instance()->GetCurrentName(), "LoopTestStateB");
    EXPECT_TRUE(Near(Pixel(512, 384), 0, 0, 0));
}

TEST_F(GameLoopTest, HundredsOfFramesOfSwitchesKeepTheBrightnessOnTheFade)
{
    Start("LoopTestStateA");
    const char* next[] = {"LoopTestStateB", "LoopTestStateA"};
    int switches = 0;
    // Remembers the position at which the picture went black. The frame that switches keeps this
    // position but may no longer count as due, so the check needs the value from the frame before.
    float blackAt = -1.0f;
    for (int frame = 0; frame < 300; ++frame)
    {
        // Each state asks to leave on its first free update.
        if (g_requestOnUpdate.empty() && SwitchManager::Instance()->CanSwitch())
            g_requestOnUpdate = next[switches % 2];
        const std::string before = MainProgram::Instance()->GetCurrentName();
        Frame(kLoopStep);
        switches += MainProgram::Instance()->GetCurrentName() != before ? 1 : 0;
        const float position = Loop()->GetFadePosition();
        // Black from the update that crosses 256 until the fade moves on.
        if (Loop()->IsSwitchDue(GameLoop::kMainScreen))
            blackAt = position;
        // Four parts: 0 at rest, -position / 16 on the way down, black at the crossing, and
        // (position - 512) / 16 on the way up. At 120 that is -7.5, at 270 black, at 300 -13.25.
        const float expected = position == 0.0f      ? 0.0f
                               : position < 256.0f   ? -position / 16.0f
                               : position == blackAt ? GraphicsManager::kBlack
                                                     : (position - 512.0f) / 16.0f;
        ASSERT_FLOAT_EQ(MainBrightness(), expected) << "frame " << frame;
    }
    // A switch takes 19 frames at 30 units a frame, and one more for the request.
    EXPECT_GE(switches, 14);
    // The first state was made by Start without a switch, so there is one Init more than there are
    // switches, and one state still lives.
    EXPECT_EQ(Count("LoopTestStateA.Init") + Count("LoopTestStateB.Init"), switches + 1);
    EXPECT_EQ(Count("LoopTestStateA.Exit") + Count("LoopTestStateB.Exit"), switches);
    const std::string shot = m_harness.Disk("loop.tga");
    ASSERT_TRUE(m_harness.Screenshot(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 256u * 192u * 3u);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

TEST_F(GameLoopTest, InitBuildsThePerStateServicesAndExitDropsThem)
{
    Start("LoopTestStateA");
    GameLoop* loop = Loop();
    ASSERT_NE(loop->GetFont(), nullptr);
    EXPECT_FALSE(loop->GetFont()->GetGlyphs().empty());
    // The one font serves under every name, the first current.
    for (const char* name : GameLoop::kFontNames)
        EXPECT_EQ(TextDisplay::Instance()->FindFont(name), loop->GetFont()) << name;
    EXPECT_EQ(TextDisplay::Instance()->GetStyle().font, loop->GetFont());

    ASSERT_NE(loop->GetWorld(), nullptr);
    RpWorld* world = loop->GetWorld()->GetRpWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(RwGraphics::Instance()->GetWorld(), world);
    ASSERT_EQ(loop->GetWorld()->GetLights().size(), 1u);
    const Light* ambient = loop->GetWorld()->GetLights()[0];
    EXPECT_EQ(ambient->GetFlags(), 0x103);
    EXPECT_FLOAT_EQ(ambient->GetIntensity(), 0.7f);
    // The ambient light lights the world's models, so it is made and in it.
    ASSERT_NE(ambient->GetRpLight(), nullptr);
    EXPECT_EQ(RpLightGetWorld(ambient->GetRpLight()), world);
    ASSERT_NE(RwGraphics::Instance()->GetPrimaryCamera(), nullptr);
    // The loop leaves its primary camera current, and that camera belongs to the same world as the
    // light, so models, light and view meet in one world.
    EXPECT_EQ(RwGraphics::Instance()->GetCamera(), RwGraphics::Instance()->GetPrimaryCamera());
    EXPECT_EQ(RpCameraGetWorld(RwGraphics::Instance()->GetPrimaryCamera()->GetRwCamera()), world);

    ASSERT_NE(loop->GetCursor(), nullptr);
    EXPECT_EQ(loop->GetCursor()->GetFrameCount(), 3);
    EXPECT_NE(loop->GetCursor()->texture, nullptr);
    int anchor[2] = {};
    loop->GetCursor()->GetAnchor(anchor);
    // The cursor's tip is 4 units in from the corner of its picture, which the test of the drawn
    // cursor relies on.
    EXPECT_EQ(anchor[0], 4);
    EXPECT_EQ(anchor[1], 4);
    ASSERT_NE(loop->GetPauseMenu(), nullptr);

    // A state's directional lights go with the world they lit.
    GraphicsManager::Instance()->AddDirectionalLight(Quaternion(1.0f, 0.0f, 0.0f, 0.0f), Color(1.0f, 1.0f, 1.0f, 1.0f));
    // Only the services go: the loop object itself stays, which is why the pointer taken at the
    // top is still used below.
    MainProgram::Instance()->Exit();
    EXPECT_EQ(GraphicsManager::Instance()->GetLightCount(), 0);
    EXPECT_EQ(loop->GetFont(), nullptr);
    EXPECT_EQ(loop->GetWorld(), nullptr);
    EXPECT_EQ(loop->GetCursor(), nullptr);
    // The pause menu's pictures are textures of the manager emptied below.
    EXPECT_EQ(loop->GetPauseMenu(), nullptr);
    EXPECT_EQ(RwGraphics::Instance()->GetWorld(), nullptr);
    EXPECT_EQ(RwGraphics::Instance()->GetPrimaryCamera(), nullptr);
    EXPECT_TRUE(TextureManager::Instance()->GetTextures().empty());
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

TEST_F(GameLoopTest, TheFontDictionaryIsWrittenOnTheFirstRunAndReadAfterwards)
{
    const std::string dictionary = m_harness.ProjectDisk("Fonts/PWfonts.dict");
    Start("LoopTestStateA");
    EXPECT_TRUE(m_harness.LogContains("Texture Dictionary: Write to <PP>\\Fonts\\PWfonts.dict"));
    ASSERT_TRUE(std::filesystem::exists(dictionary));
    for (const auto& entry : std::filesystem::directory_iterator(m_harness.ProjectDisk("Fonts")))
        EXPECT_EQ(entry.path().extension().string() == ".tmp", false) << entry.path();
    // Noted so that the end of the test can tell that the second state only read the file.
    const auto written = std::filesystem::last_write_time(dictionary);
    const auto size = std::filesystem::file_size(dictionary);
    EXPECT_GT(size, 0u);

    // A switch builds the font anew, now from the dictionary.
    std::filesystem::remove(m_harness.ProjectDisk("Fonts/Textures/normalPW.tga"));
    // With the image just removed, the next font can only come from the dictionary.
    SwitchManager::Instance()->RequestSwitch("LoopTestStateB", GameLoop::kRequestScreen, 0);
    // A switch needs 19 frames: nine to go dark, one to switch, nine to come back. Twenty see it
    // through.
    for (int frame = 0; frame < 20; ++frame)
        Frame(kLoopStep);
    ASSERT_EQ(MainProgram::Instance()->GetCurrentName(), "LoopTestStateB");
    ASSERT_NE(Loop()->GetFont(), nullptr);
    EXPECT_NE(Loop()->GetFont()->GetRaster(), nullptr);
    EXPECT_FALSE(Loop()->GetFont()->GetGlyphs().empty());
    EXPECT_EQ(std::filesystem::last_write_time(dictionary), written);
    EXPECT_EQ(std::filesystem::file_size(dictionary), size);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

// What a state left behind, a text style or a texture it loaded, is gone by
// the time the next state starts.
TEST_F(GameLoopTest, TheNextStateStartsWithThePlainTextStyleAndNoneOfTheOldTextures)
{
    m_harness.WriteProjectImage("HUD/Leftover.tga", 8, 8, [](int, int) { return RwRGBA{0, 0, 255, 255}; });
    Start("LoopTestStateA");
    TextStyle style = TextDisplay::Instance()->GetStyle();
    style.topColour = Color(1.0f, 0.0f, 0.0f, 1.0f);
    style.scaleX = 2.0f;
    style.scaleY = 3.0f;
    TextDisplay::Instance()->SetStyle(style);
    ASSERT_NE(TextureManager::Instance()->GetTexture("<PP>\\HUD\\Leftover.tga", nullptr, false), nullptr);

    SwitchManager::Instance()->RequestSwitch("LoopTestStateB", GameLoop::kRequestScreen, 0);
    for (int frame = 0; frame < 20; ++frame)
        Frame(kLoopStep);
    ASSERT_EQ(MainProgram::Instance()->GetCurrentName(), "LoopTestStateB");

    const TextStyle& fresh = TextDisplay::Instance()->GetStyle();
    EXPECT_EQ(fresh.font, Loop()->GetFont());
    EXPECT_FLOAT_EQ(fresh.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(fresh.scaleY, 1.0f);
    // The old colour was red with green at 0, so a green of 1 shows that the colour was reset too.
    EXPECT_FLOAT_EQ(fresh.topColour.g, 1.0f);
    // The new state has textures of its own, so the list is searched for the old name and not
    // expected to be empty.
    for (const Texture* texture : TextureManager::Instance()->GetTextures())
        EXPECT_EQ(texture->GetFilePath().find("Leftover"), std::string::npos) << texture->GetFilePath();
}

TEST_F(GameLoopTest, ADamagedFontDictionaryIsReportedAndTheFontBuiltFromItsImage)
{
    // The length is passed because the text holds zero bytes, at which a plain C string would end.
    // The 16 bytes are 8 escaped ones, the word and its closing zero.
    m_harness.WriteProjectFile("Fonts/PWfonts.dict", std::string("\x16\x00\x00\x00\xff\xff\x00\x00garbage", 16));
    Start("LoopTestStateA");
    EXPECT_TRUE(m_harness.LogContains("the font dictionary <PP>\\Fonts\\PWfonts.dict is damaged"));
    ASSERT_NE(Loop()->GetFont(), nullptr);
    EXPECT_NE(Loop()->GetFont()->GetRaster(), nullptr);
    EXPECT_FALSE(Loop()->GetFont()->GetGlyphs().empty());
    // Building the font from its image after a damaged dictionary does not write a new one in its
    // place.
    EXPECT_FALSE(m_harness.LogContains("Texture Dictionary: Write to"));
}

TEST_F(GameLoopTest, TheStateIsHeldWhileTheMainScreenIsPausedButTheCursorFollowsTheStylus)
{
    Start("LoopTestStateA");
    Frame(kLoopStep);
    EXPECT_EQ(Count("LoopTestStateA.Update"), 1);

    // Pausing the request screen pauses the main one, as both share a slot; the two frames then
    // add no update.
    Loop()->SetPaused(true, GameLoop::kRequestScreen, true, true);
    Frame(kLoopStep);
    Frame(kLoopStep);
    EXPECT_EQ(Count("LoopTestStateA.Update"), 1);
    // The sub-screen's pause does not hold the state.
    Loop()->SetPaused(false, GameLoop::kMainScreen, true, true);
    Loop()->SetPaused(true, GameLoop::kSubScreen, true, true);
    Frame(kLoopStep);
    EXPECT_EQ(Count("LoopTestStateA.Update"), 2);
}

// The cursor picture's first frame (yellow in the fixture, the others red)
// is drawn with its tip, 4 units in, on the stylus, over the state's picture.
TEST_F(GameLoopTest, TheCursorIsDrawnWhereTheStylusIsOverTheState)
{
    Start("LoopTestStateA");
    Loop()->SetCursorVisible(true);
    // The picture starts 4 units before the stylus and is 32 wide: from x - 4 to x + 28. So x + 10
    // and x + 24 fall inside it and x - 8 falls on the white state.
    for (const auto& [x, y] : {std::pair{300, 200}, std::pair{640, 500}})
    {
        m_harness.SetStylus(x, y, false);
        Frame(kLoopStep);
        EXPECT_TRUE(Near(Pixel(x + 10, y + 10), 255, 255, 0)) << x;
        EXPECT_TRUE(Near(Pixel(x + 24, y + 24), 255, 255, 0)) << x;
        EXPECT_TRUE(Near(Pixel(x - 8, y - 8), 255, 255, 255)) << x;
    }
    EXPECT_TRUE(Near(Pixel(310, 210), 255, 255, 255));

    Loop()->SetCursorVisible(false);
    Frame(kLoopStep);
    EXPECT_TRUE(Near(Pixel(650, 510), 255, 255, 255));
}

// Without its image or a dictionary the font cannot be made: the game runs on
// without text and says why.
TEST_F(GameLoopTest, AFontThatCannotBeMadeIsReported)
{
    std::filesystem::remove(m_harness.ProjectDisk("Fonts/Textures/normalPW.tga"));
    Start("LoopTestStateA");
    EXPECT_TRUE(m_harness.LogContains(
        "the font <PP>\\Fonts\\Textures\\normalPW.tga could not be made; the game shows no text"));
    Frame(kLoopStep);
    EXPECT_EQ(Count("LoopTestStateA.Update"), 1);
}

TEST_F(GameLoopTest, ARenderWithoutACameraDrawsNothingAndAnswersFalse)
{
    Start("LoopTestStateA");
    // Takes the current camera away but leaves the primary one in place, so it can be put back
    // below.
    RwGraphics::Instance()->SetCamera(nullptr, false);
    EXPECT_FALSE(MainProgram::Instance()->GetCurrentState()->Render());
    RwGraphics::Instance()->SetCamera(RwGraphics::Instance()->GetPrimaryCamera(), false);
    EXPECT_TRUE(MainProgram::Instance()->GetCurrentState()->Render());
}

TEST(NDSGameStateTest, ItIsNamedByItsRegistryNameAndTakesNoMessages)
{
    // Built directly, without registry, loop or harness, so it was never initialised and IsLoaded
    // is false.
    LoopTestStateA state;
    EXPECT_TRUE(state.IsNamed("LoopTestStateA"));
    EXPECT_FALSE(state.IsNamed("LoopTestStateB"));
    // The match is case-sensitive, and a null name matches nothing.
    EXPECT_FALSE(state.IsNamed("loopteststatea"));
    EXPECT_FALSE(state.IsNamed(nullptr));
    EXPECT_EQ(state.HandleMessage(4096, nullptr), nullptr);
    EXPECT_EQ(state.SystemMessage("reset", nullptr, nullptr), 0);
    EXPECT_FALSE(state.IsLoaded());
}

TEST_F(GameLoopFadeTest, ALaterRequestDuringTheFadeOutWinsAndOneDuringTheFadeInIsDropped)
{
    // No frames here: UpdateFade takes the seconds itself, at 480 units each. 0.25 s gives 120,
    // and 0.3 s more gives 264, past 256.
    SwitchManager::Instance()->RequestSwitch("First", GameLoop::kRequestScreen, 1);
    Loop()->UpdateFade(0.25f);  // 120
    SwitchManager::Instance()->RequestSwitch("Second", GameLoop::kRequestScreen, 2);
    Loop()->UpdateFade(0.3f);   // 264: due
    ASSERT_TRUE(Loop()->IsSwitchDue(GameLoop::kMainScreen));
    // The switch takes whatever name is pending now, so Second has replaced First; this step
    // performs the switch and leaves the position at 264.
    Loop()->UpdateFade(0.1f);
    EXPECT_STREQ(Loop()->GetStateName(GameLoop::kMainScreen), "Second");
    EXPECT_EQ(Loop()->GetStateArg(GameLoop::kMainScreen), 2);
    EXPECT_EQ(MainProgram::Instance()->GetPendingProject(), "Second");

    SwitchManager::Instance()->RequestSwitch("Third", GameLoop::kRequestScreen, 3);
    Loop()->UpdateFade(0.3f);  // 408
    EXPECT_FALSE(Loop()->IsSwitchDue(GameLoop::kMainScreen));
    // 408 + 144 = 552 is past 512. The end of the fade clears Third, which was asked for too late
    // to be taken, and Second stays the current name.
    Loop()->UpdateFade(0.3f);  // past 512: the request is gone with the fade
    EXPECT_FALSE(Loop()->HasPendingState(GameLoop::kMainScreen));
    EXPECT_STREQ(Loop()->GetStateName(GameLoop::kMainScreen), "Second");
    EXPECT_FLOAT_EQ(Loop()->GetFadePosition(), 0.0f);
}

TEST_F(GameLoopFadeTest, LongAndZeroStepsMoveTheFadeByTheirLength)
{
    struct Case
    {
        const char* what;
        std::vector<float> steps;
        float position;
        float brightness;
        bool due;
    };
    // At 480 units a second 0.3 s is 144, and 144 / 16 = 9. In the rows with three or more steps
    // the zero step performs the switch that the crossing made due: 256, then the switch, then 60
    // more gives 316.
    const Case cases[] = {
        {"0.3 s is 144 units", {0.3f}, 144.0f, -9.0f, false},
        {"a zero step stands still", {0.3f, 0.0f}, 144.0f, -9.0f, false},
        {"past 256 in one step", {0.3f, 0.3f}, 288.0f, GraphicsManager::kBlack, true},
        // The fade-in continues from where the position stands.
        {"the fade-in starts beyond 256", {0.3f, 0.3f, 0.0f, 0.3f}, 432.0f, (432.0f - 512.0f) / 16.0f, false},
        // 8/15 s is 256 units to the float: black falls on the mark itself, the
        // switch is due once and the fade ends on 512 itself.
        {"onto 256", {8.0f / 15.0f}, 256.0f, GraphicsManager::kBlack, true},
        {"on from 256 after the switch", {8.0f / 15.0f, 0.0f, 0.125f}, 316.0f, (316.0f - 512.0f) / 16.0f, false},
        {"onto 512", {8.0f / 15.0f, 0.0f, 8.0f / 15.0f}, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SetUp();
        SwitchManager::Instance()->RequestSwitch("Next", GameLoop::kRequestScreen, 0);
        for (float step : c.steps)
            Loop()->UpdateFade(step);
        EXPECT_NEAR(Loop()->GetFadePosition(), c.position, 1e-3f) << c.what;
        EXPECT_NEAR(MainBrightness(), c.brightness, 1e-4f) << c.what;
        EXPECT_EQ(Loop()->IsSwitchDue(GameLoop::kMainScreen), c.due) << c.what;
    }
    // A switch already due happens on a zero step.
    SetUp();
    SwitchManager::Instance()->RequestSwitch("Next", GameLoop::kRequestScreen, 0);
    // 0.6 s gives 288, so the switch is due; the zero step after it moves nothing but still hands
    // the name over.
    Loop()->UpdateFade(0.6f);
    Loop()->UpdateFade(0.0f);
    EXPECT_STREQ(Loop()->GetStateName(GameLoop::kMainScreen), "Next");
    EXPECT_EQ(MainProgram::Instance()->GetPendingProject(), "Next");
}

TEST_F(GameLoopFadeTest, PausingDuringAFadeDoesNotStopIt)
{
    SwitchManager::Instance()->RequestSwitch("Next", GameLoop::kRequestScreen, 0);
    Loop()->SetPaused(true, GameLoop::kRequestScreen, true, true);
    Loop()->UpdateFade(0.25f);
    EXPECT_FLOAT_EQ(Loop()->GetFadePosition(), 120.0f);
    EXPECT_TRUE(Loop()->IsPaused(GameLoop::kMainScreen));
}

TEST_F(GameLoopFadeTest, ASubScreenRequestIsTakenOverAndClearedOnTheNextUpdate)
{
    SwitchManager::Instance()->RequestSwitch("SubState", GameLoop::kSubScreen, 5);
    // One busy screen is enough to refuse a new switch, even though the main screen itself is
    // still free.
    EXPECT_FALSE(SwitchManager::Instance()->CanSwitch());
    EXPECT_FALSE(SwitchManager::Instance()->IsScreenFree(GameLoop::kSubScreen));
    EXPECT_TRUE(SwitchManager::Instance()->IsScreenFree(GameLoop::kMainScreen));
    // A sub-screen switch has no fade: one update makes it due and the next takes it over.
    Loop()->UpdateFade(0.1f);
    EXPECT_TRUE(Loop()->IsSwitchDue(GameLoop::kSubScreen));
    Loop()->UpdateFade(0.1f);
    EXPECT_STREQ(Loop()->GetStateName(GameLoop::kSubScreen), "SubState");
    EXPECT_EQ(Loop()->GetStateArg(GameLoop::kSubScreen), 5);
    EXPECT_FALSE(Loop()->IsSwitchDue(GameLoop::kSubScreen));
    EXPECT_TRUE(SwitchManager::Instance()->CanSwitch());
    // Taken over once: the next updates keep the name.
    Loop()->UpdateFade(0.1f);
    EXPECT_STREQ(Loop()->GetStateName(GameLoop::kSubScreen), "SubState");
    EXPECT_EQ(Loop()->GetStateArg(GameLoop::kSubScreen), 5);
    // Neither the main screen nor the program object saw it.
    EXPECT_STREQ(Loop()->GetStateName(GameLoop::kMainScreen), "");
    EXPECT_EQ(MainProgram::Instance()->GetPendingProject(), "");
    EXPECT_FLOAT_EQ(Loop()->GetFadePosition(), 0.0f);
}

TEST_F(GameLoopFadeTest, ScreensMapToTheirSlotsAndNamesAreCut)
{
    GameLoop* loop = Loop();
    struct Case
    {
        int screen;
        bool sub;
        bool main;
    };
    // 0 and 2 both lead to the main slot and 1 to the sub slot, while 3 and -1 lead nowhere.
    for (const Case& c : {Case{0, false, true}, Case{1, true, false}, Case{2, false, true}, Case{3, false, false},
                          Case{-1, false, false}})
    {
        // Destroys the loop, so the pointer from the last round is stale and is fetched again.
        SetUp();
        loop = Loop();
        loop->SetPaused(true, c.screen, false, false);
        EXPECT_EQ(loop->IsPaused(GameLoop::kSubScreen), c.sub) << c.screen;
        EXPECT_EQ(loop->IsPaused(GameLoop::kMainScreen), c.main) << c.screen;
        EXPECT_EQ(loop->IsPaused(GameLoop::kRequestScreen), c.main) << c.screen;
        EXPECT_FALSE(loop->IsPaused(3));
        // The menu flag and the cursor to restore apply whatever the screen.
        EXPECT_FALSE(loop->IsPauseMenuEnabled()) << c.screen;
    }
    // Takes effect without a pending name or a fade. The sub-screen's state does not reach the
    // program object, so its pending project stays empty.
    loop->SetStateNow("Sub", GameLoop::kSubScreen, 9);
    EXPECT_EQ(loop->GetStateArg(GameLoop::kSubScreen), 9);
    EXPECT_EQ(loop->GetStateArg(5), 0);
    EXPECT_EQ(MainProgram::Instance()->GetPendingProject(), "");

    const std::string longName(300, 'x');
    loop->SetPendingState(longName.c_str(), GameLoop::kRequestScreen, 4);
    EXPECT_EQ(loop->GetPendingStateArg(GameLoop::kMainScreen), 4);
    // Moves name and argument from pending to current at once, skipping the fade. The pending
    // argument falls back to 0, and the 300 letters arrive cut to 255, in the program object too.
    loop->SwitchToPendingNow();
    EXPECT_EQ(loop->GetPendingStateArg(GameLoop::kMainScreen), 0);
    EXPECT_EQ(std::string(loop->GetStateName(GameLoop::kMainScreen)), std::string(255, 'x'));
    EXPECT_EQ(MainProgram::Instance()->GetPendingProject(), std::string(255, 'x'));
    EXPECT_EQ(loop->GetStateArg(GameLoop::kRequestScreen), 4);
    EXPECT_FALSE(loop->HasPendingState(GameLoop::kMainScreen));
}
