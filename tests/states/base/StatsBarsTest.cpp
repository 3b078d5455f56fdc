/*
 * Checks the pet's status bars from the stored values to the drawn boxes. A test sets properties
 * on the PetBehaviour singleton, builds a StatsBars and reads back its bar values, its texts or
 * the recorded draws. The pet, the texts and the file system are singletons, so the fixture resets
 * them around each test. Draws are recognised by the raster of one 176 x 467 picture and by the
 * rows they take from it.
 */
#include "tests/framework/GuiTestSupport.h"

#include "framework/text/NDSTextManager.h"
#include "framework/gui/NDSTextBox.h"
#include "pet/PetBehaviour.h"
#include "states/base/StatsBars.h"

namespace
{
constexpr int kX = 600;
constexpr int kY = 100;

class StatsBarsTest : public GuiRecordingTest
{
protected:
    void SetUp() override
    {
        GuiRecordingTest::SetUp();
        FileSystem::DestroyInstance();
        FileSystem::Instance()->AddShortcut("<PP>", m_pictures->Folder().Engine("proj"));
        // Backgrounds, fills and highlights in three bands of seven rows.
        const std::string path = m_pictures->WriteSolid("proj/HUD/Statsbars.tga", 176, 467);
        // Kept so that DrawnFromBand can tell the bars' draws from others; it works only while
        // StatsBars draws with this same raster.
        m_raster = m_pictures->Load(path)->GetRaster();
        NDSTextManager::DestroyInstance();
        PetBehaviour::DestroyInstance();
        // A pet with every value empty.
        PetBehaviour* pet = PetBehaviour::Instance();
        for (PetProperty* property : {&pet->energy, &pet->confidence, &pet->bond, &pet->repletion, &pet->hygiene,
                                      &pet->hygieneHouse, &pet->health, &pet->stamina})
            property->SetValue(0);
        for (PetProperty& ability : pet->abilities)
            ability.SetValue(0);
    }

    void TearDown() override
    {
        // Destroyed so that no pet value or text carries over into the next test.
        PetBehaviour::DestroyInstance();
        NDSTextManager::DestroyInstance();
        GuiRecordingTest::TearDown();
        FileSystem::DestroyInstance();
    }

    // The boxes drawn from the picture's rows from..from + 7 * 21.
    std::vector<Box> DrawnFromBand(int band) const
    {
        std::vector<Box> boxes;
        for (const auto* draw : Draws2D())
        {
            // Turns the first vertex's v back into a picture row. The bands start at rows 0, 160
            // and 320 and are 147 rows high, so the last ends at 467, the picture's height.
            const float v = draw->vertices2D[0].v * 467.0f;
            if (draw->states.TextureRaster() == m_raster && draw->indices == std::vector<RwImVertexIndex>{3, 2, 0} &&
                v >= 160.0f * static_cast<float>(band) && v < 160.0f * static_cast<float>(band) + 147.0f)
                boxes.push_back(VirtualBox(*draw));
        }
        return boxes;
    }

    RwRaster* m_raster = nullptr;
};
}

TEST_F(StatsBarsTest, BarsMapThePetsValuesTo20Through128)
{
    PetBehaviour* pet = PetBehaviour::Instance();
    pet->energy.SetValue(65536);
    pet->confidence.SetValue(32768);
    pet->bond.SetValue(0);
    // A small value still moves the bar: 1000 * 108 / 65536 is 1.6, cut to 1, which gives 21.
    pet->repletion.SetValue(1000);
    // Hygiene shows the pet's and the house's together: (65536 + 16384) of
    // twice the full value is 67 of the 108 steps above the empty 20.
    pet->hygiene.SetValue(65536);
    pet->hygieneHouse.SetValue(16384);
    // One below full shows 127, not 128, because the fraction is cut off rather than rounded.
    pet->health.SetValue(65535);
    for (PetProperty& ability : pet->abilities)
        ability.SetValue(65536);
    // With one ability empty and the others full, bar 6 shows 116: 96 of the 108 steps, or eight
    // ninths.
    pet->abilities[0].SetValue(0);
    const int expected[] = {128, 74, 20, 21, 87, 127, 116, 20, 20};
    // 7 and -1 name no bar and answer with the empty value 20.
    const int bars[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    for (size_t i = 0; i < std::size(bars); ++i)
        EXPECT_EQ(StatsBars::GetCurrentValue(bars[i]), expected[i]) << bars[i];
}

TEST_F(StatsBarsTest, DisplayedValuesFollowAnEighthOfTheWayPerUpdate)
{
    PetBehaviour::Instance()->energy.SetValue(65536);
    // With false the display starts at 0, below the empty bar's 20, and climbs: 128 / 8 = 16, then
    // 16 + 112 / 8 = 30.
    StatsBars fromZero(kX, kY, false);
    EXPECT_EQ(fromZero.GetBarValue(0), 0.0f);
    fromZero.Update();
    EXPECT_FLOAT_EQ(fromZero.GetBarValue(0), 16.0f);
    fromZero.Update();
    EXPECT_FLOAT_EQ(fromZero.GetBarValue(0), 30.0f);
    // Per cent of the span above 20: (30 - 20) * 100 / 108.
    EXPECT_EQ(fromZero.GetValueText(0)->GetText(), " 9");
    // The steps shrink with the remaining distance, so the value stops just short of 128 and the
    // text, cut to a whole number, stays at 99.
    for (int i = 0; i < 200; ++i)
        fromZero.Update();
    EXPECT_NEAR(fromZero.GetBarValue(0), 128.0f, 0.01f);
    EXPECT_EQ(fromZero.GetValueText(0)->GetText(), "99");

    // With true the bars start at the pet's current values, and an update leaves them there.
    StatsBars current(kX, kY, true);
    EXPECT_EQ(current.GetBarValue(0), 128.0f);
    EXPECT_EQ(current.GetValueText(0)->GetText(), "100");
    current.Update();
    EXPECT_EQ(current.GetBarValue(0), 128.0f);
    EXPECT_EQ(current.GetBarValue(3), 20.0f);
    EXPECT_EQ(current.GetValueText(3)->GetText(), " 0");
    // An unknown bar gives 0 here, unlike GetCurrentValue, which gives 20.
    EXPECT_EQ(current.GetBarValue(9), 0.0f);
}

TEST_F(StatsBarsTest, FillsGrowWithTheValueAndTheHighlightShowsTheTexts)
{
    // Only this text is added, so the second bar's name falls back to its key in angle brackets.
    NDSTextManager::Instance()->AddText("Energy", "Energie");
    PetBehaviour* pet = PetBehaviour::Instance();
    pet->energy.SetValue(65536);
    pet->confidence.SetValue(26700); // 20 + 44 = 64
    StatsBars bars(kX, kY, true);
    EXPECT_EQ(bars.GetBarName(0), "Energie");
    EXPECT_EQ(bars.GetBarName(1), "<Confidence>");
    EXPECT_EQ(bars.GetBarName(7), "");

    bars.Render();
    const auto backgrounds = DrawnFromBand(0);
    const auto fills = DrawnFromBand(1);
    ASSERT_EQ(backgrounds.size(), 7u);
    ASSERT_EQ(fills.size(), 7u);
    EXPECT_FLOAT_EQ(backgrounds[3].top, kY + 63.0f);
    EXPECT_FLOAT_EQ(backgrounds[0].right - backgrounds[0].left, 176.0f);
    EXPECT_FLOAT_EQ(fills[0].right - fills[0].left, 128.0f);
    EXPECT_FLOAT_EQ(fills[1].right - fills[1].left, 64.0f);
    EXPECT_FLOAT_EQ(fills[2].right - fills[2].left, 20.0f);
    EXPECT_TRUE(DrawnFromBand(2).empty());

    // The point on the fourth bar highlights it: its highlight instead of
    // its fill.
    EXPECT_EQ(bars.HitTest(kX + 10, kY + 3 * 21 + 5), 3);
    EXPECT_EQ(bars.GetHighlighted(), 3);
    // Without this the first frame's seven fills would be counted along with the second's six.
    m_backend->ClearRecord();
    bars.Render();
    EXPECT_EQ(DrawnFromBand(1).size(), 6u);
    ASSERT_EQ(DrawnFromBand(2).size(), 1u);
    EXPECT_FLOAT_EQ(DrawnFromBand(2)[0].top, kY + 63.0f);
    // Just outside: 180 is past the 176 wide bars, and 7 * 21 is the first row below the last one.
    EXPECT_EQ(bars.HitTest(kX + 180, kY), -1);
    EXPECT_EQ(bars.HitTest(kX, kY + 7 * 21), -1);
}
