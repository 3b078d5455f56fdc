/*
 * Checks the screen harness end to end with two small states that draw, react to input and write a
 * file. The states turn synthetic input into a log line, a saved file or a switch request, and the
 * tests look for those effects through the harness's queries. Each test makes its own harness, and
 * where two are used the first is stopped before the second starts, because they share the
 * engine's singletons.
 */
#include "tests/harness/ScreenHarness.h"

#include "app/input/Input.h"
#include "core/Color.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/GameState.h"
#include "framework/GameLoop.h"
#include "framework/NDSGameState.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSTextBox.h"
#include "graphics/ImageTGA.h"
#include "graphics/TextDisplay.h"
#include "platform/os/VirtualKeys.h"
#include "platform/rw/RwImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace
{
// A tiny screen: red, with a text; a tap writes a file into the save folder
// and logs where it landed; the confirm key asks for the other state.
class HarnessSmokeState : public NDSGameState
{
public:
    void InitState() override
    {
        m_text = std::make_unique<NDSTextBox>(400, 40);
        m_text->SetOrigin(100, 100);
        m_text->SetText("Hello harness");
        GameLoop::Instance()->SetCursorVisible(true);
    }
    // The box lives from InitState to ExitState, and RenderState relies on it in between.
    // Releasing it here frees it while the engine is still up.
    void ExitState() override { m_text.reset(); }
    void UpdateState(float) override
    {
        if (Input::WasPressed(NDSInputMapperPW::kConfirm) && SwitchManager::Instance()->CanSwitch())
            SwitchManager::Instance()->RequestSwitch("HarnessSmokeOtherState", GameLoop::kRequestScreen, 3);
        if (Input::IsDown(NDSInputMapperPW::kTouchBegan))
        {
            const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
            const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
            DebugPrintf("tapped at %d %d\n", x, y);
            File* file = FileSystem::Instance()->Open("<SP>\\tapped.txt", "wb", false);
            if (file != nullptr)
            {
                file->write("tap", 3);
                FileSystem::Instance()->Close(file);
            }
        }
    }
    void RenderState() override
    {
        GraphicsManager::Instance()->DrawRect(NDSIntRect(0, 0, 1024, 768), 100, Color(1.0f, 0.0f, 0.0f, 1.0f));
        m_text->Render();
    }
    const char* GetName() const override { return "HarnessSmokeState"; }

private:
    std::unique_ptr<NDSTextBox> m_text;
};

// Behaves exactly like its base; the different name is what lets a test see that the switch took
// place.
class HarnessSmokeOtherState : public HarnessSmokeState
{
public:
    const char* GetName() const override { return "HarnessSmokeOtherState"; }
};
}

// Start looks its state name up in this registry and refuses a name that is not there.
PW_REGISTER_CLASS(GameStateRegistry, GameState, HarnessSmokeState)
PW_REGISTER_CLASS(GameStateRegistry, GameState, HarnessSmokeOtherState)

TEST(ScreenHarnessSmoke, RunsAStateWithSyntheticInputAndShowsWhatItDid)
{
    ScreenHarness harness;
    ASSERT_TRUE(harness.Start("HarnessSmokeState")) << harness.Log();
    EXPECT_EQ(harness.CurrentState(), "HarnessSmokeState");
    harness.Step();
    EXPECT_TRUE(harness.TextDrawn("Hello harness"));
    // Maps to window pixel (128, 175). The text box ends at x 500 and y 140, so this point shows
    // only the red rectangle.
    const RwRGBA red = harness.Pixel(512, 700);
    EXPECT_GT(red.red, 250);
    EXPECT_LT(red.green, 5);

    // Both numbers divide by four, so they survive the trip through the 256 x 192 window: the
    // mouse is set to (100, 75) and the state reads (400, 300) back.
    harness.Tap(400, 300);
    EXPECT_TRUE(harness.LogContains("tapped at 400 300")) << harness.Log();
    EXPECT_EQ(harness.SaveFiles(), std::vector<std::string>{"tapped.txt"});

    harness.PressKey(platform::vk::kReturn);
    EXPECT_EQ(harness.PendingState(), "HarnessSmokeOtherState");
    EXPECT_TRUE(harness.RunUntil([&] { return harness.CurrentState() == "HarnessSmokeOtherState"; }, 60));
    // The 3 given to RequestSwitch must arrive with the new state.
    EXPECT_EQ(GameLoop::Instance()->GetStateArg(GameLoop::kMainScreen), 3);
    // Waited for separately, as the new state may be current before the pending name is cleared.
    EXPECT_TRUE(harness.RunUntil([&] { return harness.PendingState().empty(); }, 60));

    const std::string shot = harness.Disk("shot.tga");
    ASSERT_TRUE(harness.Screenshot(shot));
    RwImage* image = ImageReadTGA(shot.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(RwImageGetWidth(image), 256);
    EXPECT_EQ(RwImageGetHeight(image), 192);
    RwImageDestroy(image);
    EXPECT_EQ(harness.Errors(), 0) << harness.Log();
}

TEST(ScreenHarnessSmoke, AnUnknownStateIsRefusedWithoutEndingTheProgram)
{
    // Start returns before it changes anything, so the destructor's Stop has nothing to undo.
    ScreenHarness harness;
    EXPECT_FALSE(harness.Start("NoSuchState"));
    EXPECT_FALSE(harness.IsStarted());
}

TEST(ScreenHarnessSmoke, TheGameRootHoldsTheBuiltDataAndAFreshSaveFolder)
{
    ScreenHarness::Options options;
    options.root = ScreenHarness::Root::Game;
    ScreenHarness harness(options);
    // exists follows links, so a link whose target is missing would fail here too.
    EXPECT_TRUE(std::filesystem::exists(harness.Disk("data/pc/config.txt")));
    EXPECT_TRUE(std::filesystem::exists(harness.ProjectDisk("Fonts/Textures/normalPW.tga")));
    EXPECT_TRUE(harness.SaveFiles().empty());
    ASSERT_TRUE(harness.Start("HarnessSmokeState"));
    harness.Step();
    EXPECT_NE(GameLoop::Instance()->GetFont(), nullptr);
    EXPECT_TRUE(harness.TextDrawn("Hello harness"));
}

TEST(ScreenHarnessSmoke, ASecondHarnessRunsInTheFirstOnesRootAndLeavesIt)
{
    ScreenHarness first;
    ASSERT_TRUE(first.Start("HarnessSmokeState"));
    first.Tap(400, 300);
    // Frees the shared singletons for the second harness. The first object stays alive, because
    // its destructor deletes the root that the second one runs in.
    first.Stop();

    std::string root;
    {
        ScreenHarness::Options options;
        options.existingRoot = first.RootFolder();
        ScreenHarness second(options);
        root = second.RootFolder();
        EXPECT_EQ(root, first.RootFolder());
        EXPECT_EQ(second.SaveFiles(), std::vector<std::string>{"tapped.txt"});
        ASSERT_TRUE(second.Start("HarnessSmokeState")) << second.Log();
        second.Step();
        EXPECT_TRUE(second.TextDrawn("Hello harness"));
    }
    // The second harness is destroyed by now, so this shows that its destructor left the borrowed
    // root in place.
    EXPECT_TRUE(std::filesystem::exists(root + "/Save/tapped.txt"));
}

TEST(ScreenHarnessSmoke, SoundsLastTheirLengthInStepsWhateverTheMachinesTime)
{
    ScreenHarness harness;
    ASSERT_TRUE(harness.Start("HarnessSmokeState")) << harness.Log();
    // Every id of the temporary root's table plays the half-second tone.
    SoundVoice* tone = NDSSoundEngine::Instance()->PlaySound(5);
    ASSERT_NE(tone, nullptr) << harness.Log();
    // A machine that stalls between frames does not shorten the sound.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // One step is 44100 / 30 = 1470 frames and the tone is 22050 long. After 14 steps 20580 are
    // mixed and it still plays; after 16 it is 23520 and the tone is over. Step 15 lands right on
    // the end, so nothing is checked there.
    for (int step = 0; step < 14; ++step)
    {
        EXPECT_TRUE(tone->IsPlaying()) << step;
        harness.Step();
    }
    EXPECT_TRUE(tone->IsPlaying());
    harness.Steps(2);
    EXPECT_FALSE(tone->IsPlaying());
}
