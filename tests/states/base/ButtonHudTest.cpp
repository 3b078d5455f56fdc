/*
 * Tests a ButtonHud built from a layout file and the GameData and PetBehaviour singletons. The
 * fixture starts each test with fresh singletons, small pictures and kLayout stored as
 * ButtonHud.xml, so a test that wants another layout must store it before it builds a hud or calls
 * ReloadLayout. Touches are set with Input and reach the hud at its next Update. Results are read
 * from the hud's getters, from GameData, from the log and, after Render, from the recorded draws.
 */
#include "tests/framework/HudTestSupport.h"

#include "framework/gui/HudLayout.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "pet/GameData.h"
#include "pet/PetBehaviour.h"
#include "states/base/ButtonHud.h"

namespace
{
// Treat bar at the right edge's 256 units, the money counter below it.
constexpr const char* kLayout = R"(<ButtonHud>
  <Positions>
    <TreatBar x="-256" y="600" z="2"/>
    <TreatIcon x="-256" y="600" z="1"/>
    <Highlight x="-200" y="620" z="1"/>
    <Count x="-150" y="630" z="0"/>
    <Money x="-256" y="700" z="2"/>
    <MoneyText x="-120" y="700" z="0"/>
  </Positions>
</ButtonHud>
)";

class ButtonHudTest : public HudTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the picture and layout helpers belong to it. Destroying the
        // singletons gives every test a new career, which the money test relies on when it expects
        // 10 at the start.
        HudTest::SetUp();
        PetBehaviour::DestroyInstance();
        GameData::DestroyInstance();
        // The sizes matter to the tests: a treat picture of 256 x 128 holds two frames of 128, so
        // the second one starts at u = 128 / 256 = 0.5.
        Pictures({{"treat_bar", {256, 128}},
                  {"treat_bone", {256, 128}},
                  {"treat_fish", {256, 128}},
                  {"treat_bar_active", {64, 64}},
                  {"money_counter", {256, 64}}});
        Layout("ButtonHud.xml", kLayout);
    }

    void TearDown() override
    {
        PetBehaviour::DestroyInstance();
        GameData::DestroyInstance();
        HudTest::TearDown();
    }

    // A tap on the treat bar: the touch begins, then ends.
    void Tap(ButtonHud& hud, int x, int y)
    {
        // Input only sets the touch, Update acts on it. The second Update lets the hud see the
        // release; without it the next tap would pass for the same held touch and give no treat.
        Input(true, x, y);
        hud.Update(StylusDriver::kStep);
        Input(false, x, y);
        hud.Update(StylusDriver::kStep);
    }
};
}

TEST_F(ButtonHudTest, LayoutCountsXFromTheRightEdge)
{
    ButtonHud hud(true);
    // -256 + 1024 = 768. Only x is shifted; y and z stay as written.
    EXPECT_EQ(hud.GetPosition(ButtonHud::kTreatBar).x, 768);
    EXPECT_EQ(hud.GetPosition(ButtonHud::kTreatBar).y, 600);
    EXPECT_EQ(hud.GetPosition(ButtonHud::kTreatBar).z, 2);
    EXPECT_EQ(hud.GetPosition(ButtonHud::kMoneyText).x, 904);
    // The parts themselves must stand at the positions, not just the table that GetPosition reads.
    // A text box carries its place in its clip.
    EXPECT_EQ(hud.GetTreatBar().x, 768);
    EXPECT_EQ(hud.GetMoneyCounter().y, 700);
    EXPECT_EQ(hud.GetMoneyText().clip.x, 904);
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(ButtonHudTest, MissingOrShortLayoutLogsAndKeepsTheDefaults)
{
    // Places are filled by the order of the elements, not by their names: A becomes place 0 and B
    // place 1. B has no y, which reads as 0.
    Layout("ButtonHud.xml", "<ButtonHud><Positions><A x=\"-100\" y=\"5\"/><B x=\"-50\"/></Positions></ButtonHud>");
    {
        ButtonHud hud(true);
        EXPECT_EQ(hud.GetPosition(0).x, 924);
        EXPECT_EQ(hud.GetPosition(1).x, 974);
        EXPECT_EQ(hud.GetPosition(1).y, 0);
        // Places the file does not give are not shifted from the right edge.
        EXPECT_EQ(hud.GetPosition(2).x, 0);
        EXPECT_EQ(hud.GetPosition(5).x, 0);
        // The four places not given cause one message together, and B's missing y adds none.
        EXPECT_EQ(ErrorCount(), 1);
        EXPECT_NE(Log().find("\"Positions\" gives 2 of 6 places"), std::string::npos);
    }
    Layout("ButtonHud.xml", "<ButtonHud/>");
    ButtonHud noPositions(true);
    EXPECT_EQ(noPositions.GetPosition(0).x, 0);
    EXPECT_NE(Log().find("has no \"Positions\""), std::string::npos);
    // With the file gone from the disk the constructor must still finish and leave a hud that can
    // be rendered.
    std::filesystem::remove(m_pictures->Folder().Disk("proj/HUD/ButtonHud.xml"));
    ButtonHud noFile(true);
    EXPECT_EQ(noFile.GetPosition(4).x, 0);
    EXPECT_NE(Log().find("ButtonHud.xml cannot be read"), std::string::npos);
    // Still drawn, at the defaults.
    noFile.Render();
    EXPECT_EQ(Drawn("money_counter").size(), 1u);
}

TEST_F(ButtonHudTest, NumbersBeyondAnyScreenAreCutAndLogged)
{
    // x counts from the right edge (+1024) whatever the file says, so a
    // number at the end of int's range must not reach that sum.
    const struct
    {
        // Written to x, y and z alike. Leading digits count, so "-7px" reads as -7 and x becomes
        // 1017; "cat" reads as 0.
        const char* text;
        // Expected x after the shift; y and z must be this less 1024.
        int x;
        const char* error;  // null: none
    } cases[] = {
        {"2147483647", HudLayout::kMaxValue + 1024, "\"x\" of \"A\" is 2147483647, beyond any screen; 100000 is used"},
        {"-99999999999999999999", -HudLayout::kMaxValue + 1024, "is -99999999999999999999, beyond any screen"},
        {"100000", HudLayout::kMaxValue + 1024, nullptr},
        {"-7px", 1017, nullptr},
        {"cat", 1024, nullptr},
    };
    for (const auto& c : cases)
    {
        // The log grows from case to case. Only the text past this size belongs to the current
        // one, or the first case's message would also be found in the later ones.
        const size_t logBefore = Log().size();
        Layout("ButtonHud.xml", std::string("<ButtonHud><Positions><A x=\"") + c.text + "\" y=\"" + c.text +
                                    "\" z=\"" + c.text + "\"/></Positions></ButtonHud>");
        ButtonHud hud(true);
        EXPECT_EQ(hud.GetPosition(0).x, c.x) << c.text;
        EXPECT_EQ(hud.GetPosition(0).y, c.x - 1024) << c.text;
        EXPECT_EQ(hud.GetPosition(0).z, c.x - 1024) << c.text;
        EXPECT_EQ(hud.GetTreatBar().x, c.x) << c.text;
        const std::string log = Log().substr(logBefore);
        // Checked both ways: the message must be there when expected and absent otherwise, as for
        // 100000, which is the limit itself and still allowed.
        EXPECT_EQ(log.find("beyond any screen") != std::string::npos, c.error != nullptr) << c.text << log;
        EXPECT_TRUE(c.error == nullptr || log.find(c.error) != std::string::npos) << c.text << log;
    }
}

TEST_F(ButtonHudTest, MoneyFollowsTheCareerEveryFrame)
{
    ButtonHud hud(true);
    EXPECT_EQ(hud.GetMoneyText().GetText(), "10");
    GameData::Instance()->AddMoney(25);
    // No touch, so the update has only the money to react to.
    Input(false, 0, 0);
    hud.Update(StylusDriver::kStep);
    EXPECT_EQ(hud.GetMoneyText().GetText(), "35");
    // A hidden part does not follow.
    hud.visible = false;
    GameData::Instance()->AddMoney(-30);
    hud.Update(StylusDriver::kStep);
    EXPECT_EQ(hud.GetMoneyText().GetText(), "35");
    // One visible update catches up with what was missed: 35 - 30 = 5.
    hud.visible = true;
    hud.Update(StylusDriver::kStep);
    EXPECT_EQ(hud.GetMoneyText().GetText(), "5");
}

TEST_F(ButtonHudTest, ATapGivesOneTreatWithTheBreedsSound)
{
    struct Case
    {
        int breed;
        int sound;
        const char* icon;
    };
    for (const Case& c : {Case{2, ButtonHud::kDogTreatSound, "treat_bone"}, Case{5, ButtonHud::kCatTreatSound, "treat_fish"}})
    {
        SCOPED_TRACE(c.breed);
        // The singletons live on through both rounds. A dog sound left from the first would fail
        // the check that the other breed's sound is silent, and the treats and bond are set again
        // for the same reason.
        NDSSoundEngine::Instance()->StopAllSounds();
        GameData* data = GameData::Instance();
        data->SetBreed(c.breed);
        data->SetTreats(2);
        PetBehaviour* pet = PetBehaviour::Instance();
        pet->bond.SetValue(1000);
        ButtonHud hud(data->IsDog());
        EXPECT_EQ(hud.GetTreatText().GetText(), "2");
        m_backend->ClearRecord();
        hud.Render();
        EXPECT_EQ(Drawn(c.icon).size(), 1u);

        // A touch held over several frames gives one treat.
        for (int frame = 0; frame < 3; ++frame)
        {
            // 32 right of and 40 below the bar's corner at (768, 600), so inside its tappable
            // part.
            Input(true, 800, 640);
            hud.Update(StylusDriver::kStep);
        }
        EXPECT_EQ(data->GetTreats(), 1);
        EXPECT_GT(pet->bond.GetValue(), 1000);
        EXPECT_EQ(hud.GetTreatText().GetText(), "1");
        EXPECT_TRUE(Playing(c.sound));
        EXPECT_FALSE(Playing(c.sound == ButtonHud::kDogTreatSound ? ButtonHud::kCatTreatSound : ButtonHud::kDogTreatSound));
        // The release ends the held touch, so that the following tap counts as a new one.
        Input(false, 800, 640);
        hud.Update(StylusDriver::kStep);

        // The last treat leaves the empty look.
        Tap(hud, 800, 640);
        EXPECT_EQ(data->GetTreats(), 0);
        EXPECT_FALSE(hud.HasTreats());
        // No treats show as an empty text, not as "0", together with the icon's second frame.
        EXPECT_EQ(hud.GetTreatText().GetText(), "");
        EXPECT_EQ(hud.GetTreatIcon().currentFrame, 1);
        // A tap on the empty bar must not take the count below zero.
        Tap(hud, 800, 640);
        EXPECT_EQ(data->GetTreats(), 0);
    }
}

TEST_F(ButtonHudTest, WithoutTreatsNothingIsGivenAndTheHighlightIsNotDrawn)
{
    GameData::Instance()->SetTreats(0);
    ButtonHud hud(true);
    EXPECT_EQ(hud.GetTreatIcon().currentFrame, 1);
    EXPECT_EQ(hud.GetTreatText().GetText(), "");
    EXPECT_FALSE(hud.TreatHitTest(800, 640));
    hud.Render();
    EXPECT_EQ(Drawn("treat_bar").size(), 1u);
    EXPECT_TRUE(Drawn("treat_bar_active").empty());
    // The empty icon is the picture's second frame.
    const auto uv = DrawnUV("treat_bone");
    ASSERT_EQ(uv.size(), 1u);
    EXPECT_FLOAT_EQ(uv[0].first, 0.5f);

    GameData::Instance()->SetTreats(4);
    // No Update runs in this test, so the hud is told the new count directly.
    hud.SetTreats(4);
    m_backend->ClearRecord();
    hud.Render();
    // Must stop the test on failure, since the next line reads element 0. The highlight's left
    // edge is -200 + 1024 = 824.
    ASSERT_EQ(Drawn("treat_bar_active").size(), 1u);
    EXPECT_FLOAT_EQ(Drawn("treat_bar_active")[0].left, 824.0f);
    EXPECT_FLOAT_EQ(DrawnUV("treat_bone")[0].first, 0.0f);
}

TEST_F(ButtonHudTest, HitTestsTheTreatAreaAndTheMoneyCounter)
{
    // The new career must hold at least one treat here, because TreatHitTest answers false without
    // any.
    ButtonHud hud(true);
    // The bar's tappable part is 155 x 81 of its 256 x 128.
    EXPECT_TRUE(hud.TreatHitTest(768 + 154, 600 + 80));
    EXPECT_FALSE(hud.TreatHitTest(768 + 155 + 130, 600 + 100));
    // The icon counts in full.
    EXPECT_TRUE(hud.TreatHitTest(768 + 127, 600 + 127));
    EXPECT_TRUE(hud.HitTest(800, 710));
    EXPECT_TRUE(hud.HitTest(800, 640));
    EXPECT_FALSE(hud.HitTest(100, 100));

    // With the treat bar hidden only the money counter answers, and nothing
    // is drawn of the treats.
    hud.treatBarShown = false;
    EXPECT_FALSE(hud.HitTest(800, 640));
    // The icon's square reaches down to y = 727 and covers this point too. Only with the treats
    // hidden does the hit prove that the money counter answers by itself.
    EXPECT_TRUE(hud.HitTest(800, 710));
    hud.Render();
    EXPECT_TRUE(Drawn("treat_bar").empty());
    EXPECT_EQ(Drawn("money_counter").size(), 1u);
    hud.visible = false;
    m_backend->ClearRecord();
    hud.Render();
    EXPECT_TRUE(Draws2D().empty());
}

TEST_F(ButtonHudTest, ReloadLayoutMovesEveryPart)
{
    ButtonHud hud(true);
    // The empty b, c and d hold places 1 to 3, so that e lands on the money counter (-300 + 1024 =
    // 724) and f on its text (1014).
    Layout("ButtonHud.xml", R"(<B><Positions><a x="-500" y="10"/><b/><c/><d/><e x="-300" y="20"/><f x="-10" y="30"/></Positions></B>)");
    hud.ReloadLayout();
    EXPECT_EQ(hud.GetTreatBar().x, 524);
    EXPECT_EQ(hud.GetMoneyCounter().x, 724);
    EXPECT_EQ(hud.GetMoneyText().clip.x, 1014);
    EXPECT_EQ(hud.GetMoneyText().clip.y, 30);
}
