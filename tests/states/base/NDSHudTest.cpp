/*
 * Drives NDSHud the way a game state would: a command is begun, Update charges the gauge while the
 * charge flag is set, and a release turns the level reached into an outcome. That outcome is
 * followed through the listener's messages, the sounds, the icon, the emotion panel of the owning
 * state and the PetBehaviour singleton. Other tests cover fading, drawing and the placing of the
 * parts from an XML layout. The singletons are destroyed around each test, because they would
 * otherwise carry a command's result into the next one.
 */
#include "tests/framework/HudTestSupport.h"

#include "framework/gui/Gauge.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "pet/GameData.h"
#include "pet/PetBehaviour.h"
#include "states/base/NDSHud.h"
#include "states/base/BaseState.h"
#include "states/base/PetEmotionHud.h"

#include <filesystem>

namespace
{
// Added to the z of the layout: the background's 20 becomes 24. With no layout to read, the depth
// is this offset alone.
constexpr int kDepthOffset = 4;

// The four z values differ, so a depth shows which entry it came from. The text ends at 20, which
// is the icon's 16 + 4 and not its own 12 + 4.
constexpr const char* kLayout = R"(<AuthorityHud>
  <Positions>
    <Background x="256" y="680" z="20"/>
    <Gauge x="384" y="696" z="18"/>
    <Icon x="320" y="680" z="16"/>
    <Text x="384" y="632" z="12"/>
  </Positions>
</AuthorityHud>
)";

// A state that owns the gauge, for its emotion panel.
class TrainingState : public BaseState
{
public:
    const char* GetName() const override { return "TrainingState"; }
};

class NDSHudTest : public HudTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because Pictures and Layout write into the folder it
        // prepares.
        HudTest::SetUp();
        PetBehaviour::DestroyInstance();
        GameData::DestroyInstance();
        Pictures({{"authority_bar", {256, 128}}, {"authority_bar_bg", {512, 64}}, {"dog_retriever", {768, 256}}});
        Layout("AuthorityHud.xml", kLayout);
    }

    void TearDown() override
    {
        PetBehaviour::DestroyInstance();
        GameData::DestroyInstance();
        HudTest::TearDown();
    }

    // Charges for that long in one step, then lets go.
    static void ChargeAndRelease(NDSHud& hud, float seconds)
    {
        hud.Update(seconds, true, false, -1);
        hud.Update(0.0f, false, true, -1);
    }
};
}

TEST_F(NDSHudTest, TheGaugeRisesWithTheSquareOfTheChargeAndFallsBack)
{
    // Level by seconds of charge. Half a second gives 44, less than half of the 116 of a full
    // second, so the curve steepens; from 1.1 s on it stays at 127.
    const std::pair<float, int> levels[] = {{0.0f, 0}, {0.1f, 6}, {0.5f, 44}, {1.0f, 116}, {1.06f, 126},
                                            {1.1f, 127}, {10.0f, 127}};
    for (const auto& [seconds, level] : levels)
        EXPECT_EQ(NDSHud::LevelForChargeTime(seconds), level) << seconds;

    // No owning state is passed, so the HUD also has to work without an emotion panel to report
    // to.
    NDSHud hud(nullptr, kDepthOffset);
    hud.BeginCommand(NDSHud::kCome, kAbilityWalk);
    for (int i = 0; i < 5; ++i)
        hud.Update(0.1f, true, false, -1);
    EXPECT_FLOAT_EQ(hud.GetChargeTime(), 0.5f);
    EXPECT_EQ(hud.GetGauge().value, 44);
    EXPECT_TRUE(hud.IsChargeSoundPlaying());
    // Holding on for long keeps the gauge full; the charge stops at 10 s.
    for (int i = 0; i < 30; ++i)
        hud.Update(0.5f, true, false, -1);
    EXPECT_FLOAT_EQ(hud.GetChargeTime(), 10.0f);
    EXPECT_EQ(hud.GetGauge().value, 127);
    // Without charging the level runs down with the charge time.
    for (int i = 0; i < 95; ++i)
        hud.Update(0.1f, false, false, -1);
    EXPECT_NEAR(hud.GetChargeTime(), 0.5f, 1e-3f);
    // A full second is taken from the remaining half, so the time must stop at exactly 0 and not
    // go negative. The command outlives the drained gauge.
    for (int i = 0; i < 10; ++i)
        hud.Update(0.1f, false, false, -1);
    EXPECT_EQ(hud.GetChargeTime(), 0.0f);
    EXPECT_EQ(hud.GetGauge().value, 0);
    EXPECT_EQ(hud.GetCommand(), NDSHud::kCome);
}

TEST_F(NDSHudTest, TheReleaseLevelDecidesTheOutcome)
{
    struct Case
    {
        float charge;
        int level;
        const char* message;
        int sound;
        int icon;
        bool passed;
        int emotion;
    };
    // The rows sit in pairs on either side of the two limits: 79 fails and 80 passes, 95 is merely
    // obeyed and 96 is perfect. A change to the charge curve moves these levels, so the charge
    // times here have to be adjusted with it.
    const Case cases[] = {
        {0.77f, 79, "CommandFailed", NDSHud::kRefusedSound, NDSHud::kIconNeutral, false, 4},
        {0.775f, 80, "CommandPassed", NDSHud::kObeyedSound, NDSHud::kIconObeyed, true, 1},
        {0.875f, 95, "CommandPassed", NDSHud::kObeyedSound, NDSHud::kIconObeyed, true, 1},
        {0.88f, 96, "CommandPassed", NDSHud::kPerfectSound, NDSHud::kIconPerfect, true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        // Sounds and pet rules live in singletons. Without this reset, a sound or flag left by the
        // previous row could satisfy the checks of this one.
        NDSSoundEngine::Instance()->StopAllSounds();
        PetBehaviour::DestroyInstance();
        TrainingState state;
        // The emotion panel has to exist before it is fetched on the next line and before the HUD
        // reports an outcome to the state.
        state.CreateHud();
        const PetEmotionHud& emotions = *state.GetPetEmotionHud();
        NDSHud hud(&state, kDepthOffset);
        HudMessageLog log;
        hud.RegisterListener(&log);
        hud.BeginCommand(NDSHud::kFetch, kAbilityFetch);
        hud.Update(c.charge, true, false, -1);
        EXPECT_EQ(static_cast<int>(hud.GetGaugeLevel()), c.level);
        // The release step takes 0 seconds, so the level judged is the one just checked and the
        // emotion timer is still at its full length.
        hud.Update(0.0f, false, true, -1);
        EXPECT_FALSE(hud.IsChargeSoundPlaying());
        EXPECT_EQ(log.messages, (std::vector<HudMessageLog::Message>{{c.message, NDSHud::kFetch}}));
        EXPECT_TRUE(Playing(c.sound));
        EXPECT_EQ(hud.GetIcon().currentFrame, c.icon);
        // The pet's face answers for a while.
        EXPECT_EQ(emotions.GetPortrait().currentFrame, c.emotion);
        EXPECT_FLOAT_EQ(emotions.GetEmotionTimer(), BaseState::kEmotionSeconds);
        // The pet's rules heard of the command and its outcome.
        const PetBehaviour* pet = PetBehaviour::Instance();
        EXPECT_TRUE(pet->commandGiven);
        EXPECT_EQ(pet->lastCommandPassed, c.passed);
        EXPECT_EQ(pet->lastCommandAbility, kAbilityFetch);
        if (c.passed)
        {
            EXPECT_EQ(hud.GetCommand(), NDSHud::kNone);
            EXPECT_EQ(hud.GetFadeState(), NDSHud::kFadingOut);
        }
        else
        {
            // A refused command stays and the gauge stays up for another try.
            EXPECT_EQ(hud.GetCommand(), NDSHud::kFetch);
            EXPECT_TRUE(hud.IsVisible());
        }
    }
}

TEST_F(NDSHudTest, AReleaseAtFiveOrBelowIsNoCommand)
{
    NDSHud hud(nullptr, kDepthOffset);
    HudMessageLog log;
    hud.RegisterListener(&log);
    hud.BeginCommand(NDSHud::kGo, -1);
    // 0.087 s reaches level 5, the highest that still counts as no command. The charge sound has
    // started by then, so the release must stop it even though nothing is sent.
    hud.Update(0.087f, true, false, -1);
    EXPECT_EQ(static_cast<int>(hud.GetGaugeLevel()), 5);
    EXPECT_TRUE(hud.IsChargeSoundPlaying());
    hud.Update(0.0f, false, true, -1);
    EXPECT_FALSE(hud.IsChargeSoundPlaying());
    EXPECT_TRUE(log.messages.empty());
    EXPECT_FALSE(PetBehaviour::Instance()->commandGiven);
    EXPECT_EQ(hud.GetCommand(), NDSHud::kGo);
    // Without a command nothing charges.
    hud.Hide();
    // The zero-length release left the charge time at 0.087 s. After Hide it neither grows by the
    // 0.5 s held nor runs down.
    hud.Update(0.5f, true, false, -1);
    EXPECT_FLOAT_EQ(hud.GetChargeTime(), 0.087f);
    EXPECT_FALSE(hud.IsChargeSoundPlaying());
}

TEST_F(NDSHudTest, FadesOutAndInByTheFrameTime)
{
    NDSHud hud(nullptr, kDepthOffset);
    EXPECT_TRUE(hud.IsVisible());
    hud.Hide();
    int steps = 0;
    // The step limit ends the loop if the HUD never gets hidden, so the count check fails and the
    // test does not hang.
    while (!hud.IsHidden() && steps < 100)
    {
        hud.Update(0.1f, false, false, -1);
        ++steps;
    }
    // 31 down by 6 a step.
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(hud.GetGauge().GetSprite()->alpha, 0);
    EXPECT_EQ(hud.GetIcon().alpha, 0);
    EXPECT_EQ(hud.GetBackground().alpha, 0);
    hud.Render();
    EXPECT_TRUE(Drawn("authority_bar_bg").empty());
    hud.Show();
    // Fading in is twice as fast as fading out: the same 0.1 s brings 12 and not 6. The text
    // follows on its own scale, the sprite alpha times kAlphaScale.
    hud.Update(0.1f, false, false, -1);
    EXPECT_EQ(hud.GetBackground().alpha, 12);
    EXPECT_EQ(hud.GetText().GetAlpha(), 12 * NDSTextBox::kAlphaScale);
    // A tiny step still moves by one.
    hud.Update(0.001f, false, false, -1);
    EXPECT_EQ(hud.GetBackground().alpha, 13);
    // 0.2 s would add 24 to the 13, making 37; the alpha stops at its maximum of 31.
    hud.Update(0.2f, false, false, -1);
    EXPECT_TRUE(hud.IsVisible());
    EXPECT_EQ(hud.GetBackground().alpha, 31);
}

TEST_F(NDSHudTest, RenderDrawsTheGaugeAndTheCommandsName)
{
    // Only the jump command gets a text. A known command without one shows its key in angle
    // brackets, a number that is no command gives "Unknown", and kNone gives nothing.
    NDSTextManager::Instance()->AddText("Command_Jump", "Jump!");
    EXPECT_EQ(NDSHud::GetCommandText(NDSHud::kJump), "Jump!");
    EXPECT_EQ(NDSHud::GetCommandText(NDSHud::kPole), "<Command_Pole>");
    EXPECT_EQ(NDSHud::GetCommandText(6), "Unknown");
    EXPECT_EQ(NDSHud::GetCommandText(NDSHud::kNone), "");

    NDSHud hud(nullptr, kDepthOffset);
    EXPECT_EQ(hud.GetBackground().x, 256);
    EXPECT_EQ(hud.GetBackground().depth, 24);
    EXPECT_EQ(hud.GetGauge().GetSprite()->y, 696);
    // The text lies at the icon's depth.
    EXPECT_EQ(hud.GetText().GetDepth(), 20);
    // The gauge is placed at (384, 696), so the first point is just inside its corner. The second
    // is 30 lower and misses, although the 64 high background picture placed at 680 reaches down
    // to 744.
    EXPECT_TRUE(hud.HitTest(390, 700));
    EXPECT_FALSE(hud.HitTest(390, 730));
    hud.BeginCommand(NDSHud::kJump, kAbilityObstacle0);
    hud.Update(0.5f, true, false, -1);
    hud.Render();
    // The last number in the colour tag is the alpha of a fully shown HUD: 31 x 8 = 248.
    EXPECT_EQ(hud.GetText().GetText(), "<color 255 255 255 248>Jump!</color>");
    EXPECT_EQ(Drawn("authority_bar_bg").size(), 1u);
    // The gauge's full and empty pieces, and the icon.
    EXPECT_EQ(Drawn("authority_bar").size(), 3u);
    hud.ClearText();
    EXPECT_EQ(hud.GetText().GetText(), "");

    // A frame past the range is logged and the icon ends on 2, the last valid one.
    hud.SetIconFrame(7);
    EXPECT_EQ(hud.GetIcon().currentFrame, 2);
    EXPECT_NE(Log().find("NDSHud::SetIconFrame: frame 7 outside 0..2"), std::string::npos);
}

TEST_F(NDSHudTest, MissingLayoutIsLoggedAndReloadPlacesAgain)
{
    // The fixture has already written the layout, so it is removed before the HUD is built. The
    // HUD must still construct, with its parts at 0.
    std::filesystem::remove(m_pictures->Folder().Disk("proj/HUD/AuthorityHud.xml"));
    NDSHud hud(nullptr, kDepthOffset);
    EXPECT_NE(Log().find("AuthorityHud.xml cannot be read"), std::string::npos);
    EXPECT_EQ(hud.GetBackground().x, 0);
    EXPECT_EQ(hud.GetBackground().depth, kDepthOffset);
    Layout("AuthorityHud.xml", kLayout);
    hud.ReloadLayout();
    EXPECT_EQ(hud.GetBackground().x, 256);
    EXPECT_EQ(hud.GetIcon().x, 320);
    EXPECT_EQ(hud.GetText().clip.y, 632);
}
