/*
 * Drives PetEmotionHud and StatisticsHud against layouts, pictures and pet values that the tests
 * choose, then compares getters, recorded draws and log text with worked-out numbers. The fixture
 * writes the layouts and pictures before a panel is built, because a panel takes its placements
 * from them on construction. The panels read the breed from GameData and the needs and values from
 * PetBehaviour, two shared singletons that are renewed around each test. From there a test sets
 * input or pet values, calls Update to let the panel react, and calls Render when draws matter.
 */
#include "tests/framework/HudTestSupport.h"

#include "framework/gui/Gauge.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "pet/GameData.h"
#include "pet/PetBehaviour.h"
#include "states/base/PetEmotionHud.h"
#include "states/base/StatisticsHud.h"

#include <filesystem>

namespace
{
// Added to the z of a layout entry to give the depth of a sprite: a portrait with z 1 is expected
// at depth 5.
constexpr int kBaseDepth = 4;

// The entries under MotionIcon are one portrait place per breed, taken by position: breed 0 uses
// a, breed 1 uses b at x 11, breed 5 uses f at (15, -120). Only f has another y and a z, so a test
// with breed 5 can tell its entry from its neighbours.
constexpr const char* kEmotionLayout = R"(<PetEmotionHud>
  <Positions>
    <Background x="0" y="0" z="3"/>
    <HiddenSymbol x="240" y="20" z="2"/>
    <NameTextBox x="120" y="8" z="1"/>
    <MotionIcon>
      <a x="10" y="-100"/><b x="11" y="-100"/><c x="12" y="-100"/><d x="13" y="-100"/>
      <e x="14" y="-100"/><f x="15" y="-120" z="1"/><g x="16" y="-100"/><h x="17" y="-100"/>
    </MotionIcon>
  </Positions>
</PetEmotionHud>
)";

// Rows from (40, 100), values beside them from (180, 100).
constexpr const char* kStatisticsLayout = R"(<StatisticsHud>
  <Positions>
    <Closed x="0" y="80" z="3"/>
    <Open x="0" y="80" z="3"/>
    <ButtonBackground x="8" y="84" z="2"/>
    <ToggleClosed x="16" y="90" z="1"/>
    <ToggleOpen x="16" y="260" z="1"/>
    <Bars x="40" y="100" z="1"/>
    <Values x="180" y="100" z="1"/>
  </Positions>
</StatisticsHud>
)";

// Fixture for both panels: it supplies a pet with all needs and abilities at zero, so a test
// raises only the values it is about.
class PetPanelsTest : public HudTest
{
protected:
    // The base class comes first because the picture and layout helpers build on it. The
    // singletons are dropped before Instance is called, so no value or breed set by an earlier
    // test remains.
    void SetUp() override
    {
        HudTest::SetUp();
        PetBehaviour::DestroyInstance();
        GameData::DestroyInstance();
        // The portraits are 768 wide for six frames side by side, so one frame is 128 wide; the
        // hit test and the texture coordinate checks rely on that.
        Pictures({{"top_left_bar", {512, 128}},
                  {"stats_button_bg", {512, 128}},
                  {"dog_retriever", {768, 256}},
                  {"cat_tabby", {768, 256}},
                  {"stats_bar_closed", {256, 64}},
                  {"stats_bar_open", {256, 256}},
                  {"stats_button", {64, 32}},
                  {"stats_bar_fills", {128, 224}}});
        Layout("PetEmotionHud.xml", kEmotionLayout);
        Layout("StatisticsHud.xml", kStatisticsLayout);
        pet = PetBehaviour::Instance();
        // Property numbers below kPropertyAbility are the plain properties; the abilities are held
        // in their own array and need the second loop.
        for (int type = 0; type < kPropertyAbility; ++type)
            pet->GetProperty(type)->SetValue(0);
        for (PetProperty& ability : pet->abilities)
            ability.SetValue(0);
        // The pet's thresholds file is not part of these tests.
        m_errors = ErrorCount();
    }

    // The reverse of SetUp: the singletons go before the base fixture they were created under.
    void TearDown() override
    {
        PetBehaviour::DestroyInstance();
        GameData::DestroyInstance();
        HudTest::TearDown();
    }

    // The pet needs this property: its threshold above its value.
    void Needs(int type)
    {
        // Both thresholds get the same number, so there is no band between them, and the value of
        // 0 from SetUp lies below both.
        pet->minimumThresholds[type] = 30000;
        pet->maximumThresholds[type] = 30000;
    }

    // One touch as the panel sees it: the press is followed by an Update, but the release is only
    // placed in the input. The next Update that the test calls is the first that can notice the
    // stylus is up.
    void Touch(StatisticsHud& hud, int x, int y)
    {
        Input(true, x, y);
        hud.Update(0.1f);
        Input(false, x, y);
    }

    // Counts from the end of SetUp, so errors logged while the pet was created do not fail a test
    // that expects a clean layout.
    int NewErrors() const { return ErrorCount() - m_errors; }

    // Owned by the PetBehaviour singleton; valid from SetUp until TearDown destroys it.
    PetBehaviour* pet = nullptr;
    // The error count at the end of SetUp, subtracted by NewErrors.
    int m_errors = 0;
};
}

TEST_F(PetPanelsTest, EmotionPanelShowsTheBreedsPortraitWhereTheLayoutPutsIt)
{
    // The breed has to be set before the panel is built, since the constructor chooses the
    // portrait by it.
    GameData::Instance()->SetBreed(5);
    PetEmotionHud hud("Tibbles", kBaseDepth);
    EXPECT_EQ(NewErrors(), 0) << Log();
    EXPECT_STREQ(PetEmotionHud::PortraitPath(5), "<PP>\\HUD\\cat_tabby.tga");
    EXPECT_STREQ(PetEmotionHud::PortraitPath(9), "<PP>\\HUD\\dog_husky.tga");
    EXPECT_EQ(hud.GetPortrait().x, 15);
    EXPECT_EQ(hud.GetPortrait().y, -120);
    // Base depth 4 plus the z of 1 from the sixth MotionIcon entry.
    EXPECT_EQ(hud.GetPortrait().depth, 5);
    EXPECT_EQ(hud.GetNameText().GetText(), "Tibbles");
    EXPECT_EQ(hud.GetNameText().clip.x, 120);
    hud.Render();
    ASSERT_EQ(Drawn("cat_tabby").size(), 1u);
    EXPECT_FLOAT_EQ(Drawn("cat_tabby")[0].left, 15.0f);
    EXPECT_EQ(Drawn("top_left_bar").size(), 1u);
    EXPECT_EQ(Drawn("stats_button_bg").size(), 1u);
    hud.visible = false;
    // Without clearing, the draws of the first Render would still be in the record and the check
    // for an empty list could not hold.
    m_backend->ClearRecord();
    hud.Render();
    EXPECT_TRUE(Draws2D().empty());
}

TEST_F(PetPanelsTest, EmotionLayoutGapsAreLoggedAndNothingIsReadBeyondThem)
{
    // Three portrait places for a breed-5 pet.
    Layout("PetEmotionHud.xml", R"(<P><Positions><Background x="7"/><MotionIcon><a x="1"/><b x="2"/><c x="3"/>
</MotionIcon></Positions></P>)");
    GameData::Instance()->SetBreed(5);
    PetEmotionHud hud("Rex", kBaseDepth);
    EXPECT_EQ(hud.GetPlacement(PetEmotionHud::kBackground).x, 7);
    // Breed 5 needs the sixth entry and the layout has three, so the placement stays at zero
    // instead of taking a neighbour's.
    EXPECT_EQ(hud.GetPlacement(PetEmotionHud::kPortrait).x, 0);
    for (const char* gap : {"has no \"HiddenSymbol\"", "has no \"NameTextBox\"",
                            "\"MotionIcon\" places no portrait of breed 5"})
        EXPECT_NE(Log().find(gap), std::string::npos) << gap;
    // A breed outside the eight takes the first portrait.
    GameData::Instance()->SetBreed(12);
    PetEmotionHud stranger("Rex", kBaseDepth);
    EXPECT_NE(Log().find("PetEmotionHud: breed 12 outside 0..7"), std::string::npos);
    EXPECT_EQ(stranger.GetPlacement(PetEmotionHud::kPortrait).x, 1);
}

TEST_F(PetPanelsTest, ThePortraitFollowsTheMostUrgentNeedUnlessAnEmotionIsShown)
{
    // Pairs of diagnosed need and portrait frame. Needs may share a frame: bond and repletion both
    // give 4, hygiene and stamina both give 0.
    const std::pair<int, int> frames[] = {{kPropertyEnergy, 5},  {kPropertyConfidence, 3}, {kPropertyBond, 4},
                                          {kPropertyRepletion, 4}, {kPropertyHealth, 2},   {kPropertyNothing, 1},
                                          {kPropertyHygiene, 0},  {kPropertyStamina, 0}};
    for (const auto& [diagnosis, frame] : frames)
        EXPECT_EQ(PetEmotionHud::NeedFrame(diagnosis), frame) << diagnosis;

    GameData::Instance()->SetBreed(1);
    PetEmotionHud hud("Rex", kBaseDepth);
    hud.Update(0.1f);
    // No property is below its threshold yet, which gives frame 1, the same as kPropertyNothing in
    // the table above.
    EXPECT_EQ(hud.GetPortrait().currentFrame, 1);
    Needs(kPropertyEnergy);
    hud.Update(0.1f);
    EXPECT_EQ(hud.GetPortrait().currentFrame, 5);

    hud.SetEmotion(3, 2.0f);
    // Eight steps of 0.25 add up to exactly the 2.0 seconds asked for, and the emotion is still
    // shown then; the ninth step returns the portrait to the energy need, frame 5.
    for (int i = 0; i < 8; ++i)
        hud.Update(0.25f);
    EXPECT_EQ(hud.GetPortrait().currentFrame, 3);
    hud.Update(0.25f);
    EXPECT_EQ(hud.GetPortrait().currentFrame, 5);
    // The frame of the portrait drawn: the sixth of six.
    hud.Render();
    ASSERT_EQ(DrawnUV("dog_retriever").size(), 1u);
    EXPECT_NEAR(DrawnUV("dog_retriever")[0].first, 5.0f / 6.0f, 1e-5f);

    // A frame out of the portrait's six is kept inside them.
    hud.SetEmotion(9, 1.0f);
    EXPECT_EQ(hud.GetPortrait().currentFrame, 5);
    hud.SetEmotion(-2, 1.0f);
    EXPECT_EQ(hud.GetPortrait().currentFrame, 0);
    EXPECT_NE(Log().find("PetEmotionHud::SetEmotion: frame 9 outside 0..5"), std::string::npos);
}

TEST_F(PetPanelsTest, EmotionHitTestLeavesThePortraitsHeadOut)
{
    GameData::Instance()->SetBreed(1);
    PetEmotionHud hud("Rex", kBaseDepth);
    // The bar's picture is 512 wide, yet touches count only up to x 307, so the touch area is
    // narrower than the picture.
    EXPECT_TRUE(hud.HitTest(307, 79));
    EXPECT_FALSE(hud.HitTest(308, 10));
    EXPECT_TRUE(hud.HitTest(240 + 55, 20 + 39));
    // Portrait at (11, -100): its upper 86 units let touches through.
    EXPECT_FALSE(hud.HitTest(50, -100 + 85));
    // The portrait begins at y -100, so y -15 is still in the open upper part and y -14 is the
    // first row that takes a touch. The right edge is exclusive: 11 + 127 hits, 11 + 128 does not.
    EXPECT_TRUE(hud.HitTest(50, -100 + 86));
    EXPECT_TRUE(hud.HitTest(11 + 127, 100));
    EXPECT_FALSE(hud.HitTest(11 + 128, 100));
    EXPECT_FALSE(hud.HitTest(500, 500));
}

TEST_F(PetPanelsTest, StatisticsValuesMapToPercentAndGauge)
{
    // The low end is not a plain proportion: 1300 is 1.98 percent of 65536 and 2000 is 3.05
    // percent, yet they read 0 and 1. Half and full read 50 and 100.
    const std::pair<int, int> percentages[] = {{65536, 100}, {0, 0}, {1300, 0}, {32768, 50}, {2000, 1}};
    for (const auto& [value, percent] : percentages)
        EXPECT_EQ(StatisticsHud::Percentage(value), percent) << value;
    // The gauge runs from 0 to 116 over 0 to 65536, so half gives 58, and a negative value is held
    // at 0.
    EXPECT_EQ(StatisticsHud::GaugeValue(65536.0f), 116);
    EXPECT_EQ(StatisticsHud::GaugeValue(0.0f), 0);
    EXPECT_EQ(StatisticsHud::GaugeValue(32768.0f), 58);
    EXPECT_EQ(StatisticsHud::GaugeValue(-5.0f), 0);

    pet->energy.SetValue(1);
    pet->confidence.SetValue(2);
    pet->bond.SetValue(3);
    pet->repletion.SetValue(4);
    pet->hygiene.SetValue(5);
    pet->hygieneHouse.SetValue(6);
    pet->health.SetValue(7);
    for (int i = 0; i < kAbilityCount; ++i)
        pet->abilities[i].SetValue(1000 * i + 1);
    // Each value is distinct, so a swapped row shows up. The 6 of hygieneHouse is absent because
    // no row reads it; row 6 reads abilities[4], which is 4 * 1000 + 1. Rows 7 and -1 lie outside
    // the table and give 0.
    const int expected[] = {1, 2, 3, 4, 5, 7, 4001, 0, 0};
    const int rows[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(StatisticsHud::GetPetValue(rows[i]), expected[i]) << rows[i];
}

TEST_F(PetPanelsTest, StatisticsBarsEaseOnlyWhileOpen)
{
    StatisticsHud hud(kBaseDepth);
    EXPECT_EQ(hud.GetState(), StatisticsHud::kClosed);
    EXPECT_EQ(NewErrors(), 0) << Log();
    pet->confidence.SetValue(40000);
    // Keeps the stylus off the panel, so the Update calls below do nothing but ease the bars.
    Input(false, 600, 600);
    hud.Update(0.1f);
    EXPECT_EQ(hud.GetShownValue(1), 0.0f);
    hud.Open();
    hud.Update(0.1f);
    // Each update covers a quarter of the remaining gap: 0 + 40000 / 4 is 10000, then 10000 +
    // 30000 / 4 is 17500.
    EXPECT_FLOAT_EQ(hud.GetShownValue(1), 10000.0f);
    hud.Update(0.1f);
    EXPECT_FLOAT_EQ(hud.GetShownValue(1), 17500.0f);
    // The percentage is the pet's own value; the gauge shows the eased one.
    EXPECT_EQ(hud.GetValueText(1)->GetText(), "61");
    // 17500 of 65536 on a scale of 116 is 30.97, cut to 30, while the text already gives 61
    // percent for 40000.
    EXPECT_EQ(hud.GetGauge(1)->value, 30);
    hud.Close();
    hud.Update(0.1f);
    EXPECT_FLOAT_EQ(hud.GetShownValue(1), 17500.0f);
}

TEST_F(PetPanelsTest, TheToggleOpensAndClosesThePanel)
{
    // Only Energy gets a text here; the bond label, with none, shows its key in angle brackets.
    NDSTextManager::Instance()->AddText("Energy", "Energie");
    StatisticsHud hud(kBaseDepth);
    EXPECT_EQ(hud.GetToggle().y, 90);
    EXPECT_EQ(hud.GetToggle().currentFrame, 0);
    // The closed panel starts at y 80 and takes touches for 48 rows, fewer than the 64 of its
    // picture.
    EXPECT_TRUE(hud.HitTest(100, 80 + 47));
    EXPECT_FALSE(hud.HitTest(100, 80 + 48));
    hud.Render();
    EXPECT_EQ(Drawn("stats_bar_closed").size(), 1u);
    EXPECT_TRUE(Drawn("stats_bar_open").empty());

    Touch(hud, 20, 95);
    EXPECT_EQ(hud.GetState(), StatisticsHud::kOpen);
    EXPECT_EQ(hud.GetToggle().y, 260);
    EXPECT_EQ(hud.GetToggle().currentFrame, 1);
    EXPECT_EQ(hud.GetLabel(0)->GetText(), "Energie");
    EXPECT_EQ(hud.GetLabel(2)->GetText(), "<Bond>");
    EXPECT_TRUE(hud.HitTest(100, 80 + 205));
    EXPECT_FALSE(hud.HitTest(224, 100));
    // Only a touch that begins on the toggle counts.
    Input(true, 500, 500);
    hud.Update(0.1f);
    // The touch is still down when it slides onto the toggle, so it must not close the panel. The
    // release and Update further down end it before a new touch is made.
    Input(true, 20, 265);
    hud.Update(0.1f);
    EXPECT_EQ(hud.GetState(), StatisticsHud::kOpen);
    Input(false, 20, 265);
    hud.Update(0.1f);
    Touch(hud, 20, 265);
    EXPECT_EQ(hud.GetState(), StatisticsHud::kClosed);
}

TEST_F(PetPanelsTest, OpenPanelDrawsTheBarsAndTheHoveredLabel)
{
    pet->energy.SetValue(65536);
    StatisticsHud hud(kBaseDepth);
    hud.Open();
    // At a quarter of the gap per update, 40 updates leave less than one unit of 65536, and the
    // gauge is expected at its full 116.
    for (int i = 0; i < 40; ++i)
        hud.Update(0.1f);
    EXPECT_EQ(hud.GetGauge(0)->value, 116);
    EXPECT_EQ(hud.GetValueText(0)->GetText(), "100");
    EXPECT_EQ(hud.GetGauge(3)->value, 0);
    EXPECT_EQ(hud.GetValueText(3)->GetText(), "0");
    // Bars and value texts share a row spacing of 26 from the layout's y of 100, so row 4 is at
    // 204.
    EXPECT_EQ(hud.GetGauge(4)->GetSprite()->y, 100 + 4 * 26);
    EXPECT_EQ(hud.GetValueText(4)->clip.y, 100 + 4 * 26);
    EXPECT_EQ(hud.GetHoveredBar(), -1);

    // The stylus over the third bar.
    Input(false, 60, 100 + 2 * 26 + 8);
    hud.Update(0.1f);
    EXPECT_EQ(hud.GetHoveredBar(), 2);
    m_backend->ClearRecord();
    hud.Render();
    EXPECT_EQ(Drawn("stats_bar_open").size(), 1u);
    EXPECT_EQ(Drawn("stats_button_bg").size(), 1u);
    EXPECT_EQ(Drawn("stats_button").size(), 1u);
    // The full energy bar reaches 116/127 of its width with its full frame.
    const auto fills = Drawn("stats_bar_fills");
    ASSERT_FALSE(fills.empty());
    EXPECT_FLOAT_EQ(fills[0].left, 40.0f);
    // The product and division are in whole numbers: 14848 / 127 gives 116, so the right edge is
    // expected at 156.
    EXPECT_FLOAT_EQ(fills[0].right, 40.0f + 128 * 116 / 127);
    Input(false, 600, 600);
    hud.Update(0.1f);
    EXPECT_EQ(hud.GetHoveredBar(), -1);
}

TEST_F(PetPanelsTest, StatisticsLayoutGapsAreLogged)
{
    Layout("StatisticsHud.xml", R"(<S><Positions><a x="3"/><b/></Positions></S>)");
    StatisticsHud hud(kBaseDepth);
    // These places are matched by position, not by tag: the entry named a fills place 0. Places
    // past the end of the list stay at zero.
    EXPECT_EQ(hud.GetPlacement(0).x, 3);
    EXPECT_EQ(hud.GetPlacement(5).y, 0);
    EXPECT_NE(Log().find("\"Positions\" gives 2 of 7 places"), std::string::npos);
    // With the file gone a reload has to fail, and the last check shows that a failed reload keeps
    // the placements read before.
    std::filesystem::remove(m_pictures->Folder().Disk("proj/HUD/StatisticsHud.xml"));
    hud.ReloadLayout();
    EXPECT_NE(Log().find("StatisticsHud.xml cannot be read"), std::string::npos);
    EXPECT_EQ(hud.GetPlacement(0).x, 3);
}
