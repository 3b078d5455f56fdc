#include "states/OptionsState.h"

#include "app/input/Input.h"
#include "core/GameState.h"
#include "framework/GameLoop.h"
#include "framework/NDSGameState.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/PauseMenu.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/text/NDSTextManager.h"
#include "pet/GameData.h"
#include "platform/os/VirtualKeys.h"
#include "tests/harness/ScreenHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace vk = platform::vk;

namespace
{
class OptionsTestState : public NDSGameState
{
public:
    void InitState() override {}
    void ExitState() override {}
    void UpdateState(float) override
    {
        if (Input::WasPressed(NDSInputMapperPW::kPause))
            GameLoop::Instance()->SetPaused(true, GameLoop::kRequestScreen, true, true);
    }
    void RenderState() override {}
    const char* GetName() const override { return "OptionsTestState"; }
};

// The window is the virtual screen's size, so every stylus unit is a pixel.
ScreenHarness::Options FullSize()
{
    ScreenHarness::Options options;
    options.width = 1024;
    options.height = 768;
    options.resets.push_back([] { GameData::DestroyInstance(); });
    return options;
}

constexpr int kMusicY = 335;
constexpr int kSoundY = 385;

class OptionsStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_harness.WriteProjectImage("HUD/exitButton.tga", 128, 64, [](int, int) { return RwRGBA{255, 255, 255, 255}; });
        ASSERT_TRUE(m_harness.Start("OptionsTestState"));
        GameData::Instance()->SetMusicVolume(100);
        GameData::Instance()->SetSfxVolume(100);
        m_harness.SetStylus(0, 0, false);
        m_harness.PressKey(vk::kEscape);
        ASSERT_TRUE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
        // The options entry's text: (360, 448), 400 x 32.
        m_harness.Tap(400, 460);
        m_harness.SetStylus(0, 0, false);
        m_harness.Step();
        ASSERT_EQ(Menu()->GetMenuState(), PauseMenu::kOptionsShown);
        ASSERT_NE(Options(), nullptr);
    }

    static PauseMenu* Menu() { return GameLoop::Instance()->GetPauseMenu(); }
    static OptionsState* Options() { return dynamic_cast<OptionsState*>(Menu()->GetOptions()); }

    void Touch(int x, int y)
    {
        m_harness.SetStylus(x, y, true);
        m_harness.Step();
    }

    ScreenHarness m_harness{FullSize()};
};
}

PW_REGISTER_CLASS(GameStateRegistry, GameState, OptionsTestState)

TEST(OptionsStateVolume, TheSliderPositionGivesTheVolumeAndTheGaugeNeverShowsEmpty)
{
    struct Case
    {
        int x;
        int volume;
        int gauge;
    };
    for (const Case& c : {Case{340, 0, 2}, Case{352, 0, 2}, Case{355, 0, 2}, Case{358, 0, 2}, Case{359, 3, 4},
                          Case{480, 63, 64}, Case{608, 127, 127}, Case{700, 127, 127}})
    {
        EXPECT_EQ(OptionsState::VolumeAt(c.x), c.volume) << c.x;
        EXPECT_EQ(OptionsState::GaugeValue(c.volume), c.gauge) << c.x;
    }
}

TEST_F(OptionsStateTest, TheGaugesShowTheCareersVolumesWhenMade)
{
    GameData::Instance()->SetMusicVolume(90);
    GameData::Instance()->SetSfxVolume(30);
    const OptionsState fresh;
    EXPECT_EQ(fresh.GetMusicGauge().value, 90);
    EXPECT_EQ(fresh.GetSoundGauge().value, 30);
    EXPECT_TRUE(m_harness.TextDrawn("music"));
    EXPECT_TRUE(m_harness.TextDrawn("sound"));
    EXPECT_FALSE(m_harness.TextDrawn("OptionsLanguage"));
}

TEST_F(OptionsStateTest, TheVolumeRowsSetTheCareerAndTheSoundEngine)
{
    struct Case
    {
        int x;
        int volume;
    };
    for (const Case& c : {Case{355, 0}, Case{480, 63}, Case{608, 127}})
    {
        Touch(c.x, kMusicY);
        EXPECT_EQ(GameData::Instance()->GetMusicVolume(), c.volume) << c.x;
        EXPECT_EQ(NDSSoundEngine::Instance()->GetMusicVolume(), c.volume) << c.x;
        EXPECT_EQ(Options()->GetMusicGauge().value, OptionsState::GaugeValue(c.volume)) << c.x;

        Touch(c.x, kSoundY);
        EXPECT_EQ(GameData::Instance()->GetSfxVolume(), c.volume) << c.x;
        EXPECT_EQ(NDSSoundEngine::Instance()->GetSfxVolume(), c.volume) << c.x;
        EXPECT_EQ(Options()->GetSoundGauge().value, OptionsState::GaugeValue(c.volume)) << c.x;
    }
    // The stylus only hovering changes nothing; both ends of an area count.
    m_harness.SetStylus(480, kMusicY, false);
    m_harness.Step();
    EXPECT_EQ(GameData::Instance()->GetMusicVolume(), 127);
    Touch(480, 323 + 28);
    EXPECT_EQ(GameData::Instance()->GetMusicVolume(), 63);
    Touch(480, 323 + 29);
    EXPECT_EQ(GameData::Instance()->GetMusicVolume(), 63);
}

TEST_F(OptionsStateTest, AChangedEffectsVolumePlaysTheTestSound)
{
    SoundVoice* test = Options()->GetTestSound();
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->GetId(), GameData::Instance()->IsDog() ? OptionsState::kDogTestSound : OptionsState::kCatTestSound);
    EXPECT_FALSE(test->IsPlaying());
    // The same volume again: no sound.
    Touch(352 + 100 * 256 / 127 + 1, kSoundY);
    ASSERT_EQ(GameData::Instance()->GetSfxVolume(), 100);
    EXPECT_FALSE(test->IsPlaying());
    Touch(480, kSoundY);
    EXPECT_TRUE(test->IsPlaying());
}

// The pause menu makes its overlay once, long before the player picks or
// loads a pet: the test sound is still the voice of the pet the career has
// when the slider moves.
TEST_F(OptionsStateTest, TheTestSoundIsTheVoiceOfTheCareersPetOfTheMoment)
{
    NDSSoundEngine* sounds = NDSSoundEngine::Instance();
    SoundVoice* dog = sounds->GetSound(OptionsState::kDogTestSound);
    SoundVoice* cat = sounds->GetSound(OptionsState::kCatTestSound);
    ASSERT_NE(dog, nullptr);
    ASSERT_NE(cat, nullptr);
    struct Case
    {
        int breed;
        int x;
        SoundVoice* heard;
        SoundVoice* silent;
    };
    const int firstCat = GameData::kDogBreedCount;
    for (const Case& c : {Case{firstCat, 480, cat, dog}, Case{0, 420, dog, cat}, Case{firstCat + 3, 560, cat, dog}})
    {
        sounds->StopAllSounds();
        GameData::Instance()->SetBreed(c.breed);
        Touch(c.x, kSoundY);
        EXPECT_EQ(GameData::Instance()->GetSfxVolume(), OptionsState::VolumeAt(c.x)) << c.breed;
        EXPECT_TRUE(c.heard->IsPlaying()) << c.breed;
        EXPECT_FALSE(c.silent->IsPlaying()) << c.breed;
        EXPECT_EQ(Options()->GetTestSound(), c.heard) << c.breed;
    }
}

// The language is chosen on its own screen after the overlay exists: the
// labels follow the text table the game has now.
TEST_F(OptionsStateTest, TheLabelsFollowALanguageLoadedAfterTheOverlayWasMade)
{
    m_harness.Step();
    ASSERT_TRUE(m_harness.TextDrawn("music"));
    const std::string path = m_harness.Disk("options_texts.csv");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "#sep:|\r\n#count:2\r\nmusic|Musik\r\nsound|Effekte\r\n";
    }
    ASSERT_TRUE(NDSTextManager::Instance()->LoadLanguage(path.c_str())) << m_harness.Log();
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn("Musik"));
    EXPECT_TRUE(m_harness.TextDrawn("Effekte"));
    EXPECT_FALSE(m_harness.TextDrawn("music"));
    EXPECT_FALSE(m_harness.TextDrawn("sound"));
}

TEST_F(OptionsStateTest, ThePauseKeyLeavesAtOnceEvenWithTheStylusOnASlider)
{
    m_harness.SetStylus(480, kMusicY, true);
    m_harness.KeyDown(vk::kEscape);
    m_harness.Step();
    EXPECT_EQ(GameData::Instance()->GetMusicVolume(), 100);
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kJustReset);
    m_harness.SetStylus(0, 0, false);
    m_harness.Step();
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kMenu);
    EXPECT_TRUE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
}

TEST_F(OptionsStateTest, TheExitButtonLeavesAndTheLanguageRowDoesNothing)
{
    const std::string language = Options()->GetLanguageText().GetText();
    const int career = GameData::Instance()->GetLanguage();
    m_harness.Tap(480, 435);
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kOptionsShown);
    EXPECT_EQ(GameData::Instance()->GetLanguage(), career);
    EXPECT_EQ(Options()->GetLanguageText().GetText(), language);

    m_harness.Tap(992, 742);
    EXPECT_EQ(Menu()->GetMenuState(), PauseMenu::kJustReset);
}
