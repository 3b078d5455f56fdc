/*
 * Reads the shipped HUD layout XML through HudLayout and holds it against the element names, entry
 * counts and positions that the HUD classes rely on. The tests work on files below data/pc,
 * reached by the "<PP>" shortcut that the fixture sets up on a fresh FileSystem. Besides the
 * single checks, both tests end by requiring that the captured log holds no error, so a complaint
 * from the reader fails them too.
 */
#include "tests/core/LogCapture.h"

#include "core/FileSystem.h"
#include "core/XmlNode.h"
#include "framework/gui/HudLayout.h"
#include "framework/gui/PcMenuBar.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/NDSHud.h"
#include "states/base/PetEmotionHud.h"
#include "states/base/StatisticsHud.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The layouts the game ships, read from the source tree's data.
class HudLayoutFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Start from a new instance so that "<PP>" leads to the source tree and not to a folder an
        // earlier test in this process has set.
        FileSystem::DestroyInstance();
        FileSystem::Instance()->AddShortcut("<PP>", std::string(PW_SOURCE_ROOT) + "/data/pc/");
    }
    void TearDown() override { FileSystem::DestroyInstance(); }

    LogCapture m_log;
};
}

TEST_F(HudLayoutFilesTest, EveryPanelFindsAllItsPlaces)
{
    struct Panel
    {
        const char* path;
        const char* list;
        int count;
    };
    const Panel panels[] = {
        {ButtonHud::kLayoutPath, "Positions", ButtonHud::kPositionCount},
        {InfoBox::kLayoutPath, "Offsets", InfoBox::kPlacementCount},
        {InfoBox::kLayoutPath, "Positions", InfoBox::kHeightCount},
        {StatisticsHud::kLayoutPath, "Positions", StatisticsHud::kPlacementCount},
        {PcMenuBar::kLayoutPath, "Positions", PcMenuBar::kPlacementCount},
        {NDSHud::kLayoutPath, "Positions", NDSHud::kPositionCount},
        {"<PP>\\HUD\\MessageBox.xml", "Positions", 8},
    };
    for (const Panel& panel : panels)
    {
        const HudLayout layout(panel.path);
        // ReadPlacements is told only the count, not the size of this array, so no panel in the
        // table may have more than 16 places.
        NDSPoint3 places[16];
        EXPECT_EQ(layout.ReadPlacements(panel.list, places, panel.count), panel.count) << panel.path;
    }
    const HudLayout emotions(PetEmotionHud::kLayoutPath);
    const XmlNode* positions = emotions.Find("Positions");
    for (const char* tag : {"Background", "HiddenSymbol", "NameTextBox"})
        EXPECT_NE(emotions.FindIn(positions, tag), nullptr) << tag;
    const XmlNode* portraits = emotions.FindIn(positions, "MotionIcon");
    ASSERT_NE(portraits, nullptr);
    EXPECT_EQ(portraits->GetChildCount(), 8);
    const HudLayout info(InfoBox::kLayoutPath);
    const XmlNode* constants = info.Find("Constants");
    EXPECT_NE(info.FindIn(constants, "FadeSpeed"), nullptr);
    EXPECT_NE(info.FindIn(constants, "AutoFadeOutTime"), nullptr);
    const HudLayout menu(PcMenuBar::kLayoutPath);
    EXPECT_NE(menu.FindIn(menu.Find("Constants"), "ToolTipOffset"), nullptr);
    EXPECT_EQ(m_log.Errors(), 0) << m_log.Text();
}

TEST_F(HudLayoutFilesTest, AHiddenInfoBoxKeepsItsHeaderAndBackButtonInSight)
{
    const HudLayout info(InfoBox::kLayoutPath);
    const XmlNode* heights = info.Find("Positions");
    ASSERT_NE(heights, nullptr);
    // GetChild(0) below needs a first entry; ASSERT ends the test here when the list is empty.
    ASSERT_GT(heights->GetChildCount(), 0);
    // The box starts at offset 0, so hidden must be 0 to be where it starts.
    EXPECT_EQ(std::stof(heights->GetChild(0)->GetAttribute("value", "0")), 0.0f);
    NDSPoint3 places[InfoBox::kPlacementCount];
    ASSERT_EQ(info.ReadPlacements("Offsets", places, InfoBox::kPlacementCount), InfoBox::kPlacementCount);
    // The file's y values count up from the bottom of the screen.
    constexpr int kHeadHeight = 64;
    // Together with the next check this allows only y = -64: the 64 pixel high header then ends
    // exactly at the bottom edge.
    EXPECT_LE(places[InfoBox::kHead].y + kHeadHeight, 0) << "the header with the clock";
    EXPECT_GE(places[InfoBox::kHead].y, -kHeadHeight);
    EXPECT_LT(places[InfoBox::kBack].y, 0) << "the back button";
    EXPECT_LT(places[InfoBox::kClock].y, 0) << "the clock";
    EXPECT_EQ(m_log.Errors(), 0) << m_log.Text();
}
