/*
 * Drives the test screen through a harness with key presses and stylus positions, then reads the
 * result back from the running state. The fixture owns the harness, starts the state and hands out
 * a pointer to it, which both tests keep while they step on. One test walks through the info box,
 * the message box and the charge gauge. The other rewrites two layout files on disk and checks
 * that the new positions arrive with a key press and not before. For that, the layouts are copied
 * into the project root before the state starts.
 */
#include "states/TestState.h"

#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/gui/PcMenuBar.h"
#include "graphics/TextureManager.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/InfoBox.h"
#include "states/base/NDSHud.h"
#include "tests/states/FrontEndHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
namespace vk = platform::vk;

class TestStateTest : public testing::Test
{
protected:
    TestState* Start()
    {
        if (!m_harness.Start("TestState"))
            return nullptr;
        // One step runs before the state is handed out, so the tests look at a screen that has
        // already had a frame. A failed start gives null, which callers must assert on first.
        m_harness.Step();
        return CurrentStateAs<TestState>();
    }

    ScreenHarness m_harness{FrontEndOptions()};
};

// The named HUD layout files as the root's own copies, so that a test may
// edit them.
bool OwnLayouts(const ScreenHarness& harness, std::initializer_list<const char*> layouts)
{
    bool copied = true;
    for (const char* layout : layouts)
    {
        const std::string relative = std::string("HUD/") + layout;
        // The copy stands left of the && so that one failure does not skip the remaining files;
        // the result still ends up false.
        copied = harness.CopyToProject(ScreenHarness::BuiltGameData() + "/pc/" + relative, relative) && copied;
    }
    return copied;
}
}

TEST_F(TestStateTest, TheHudElementsShowAndTheInfoBoxClimbsOneHeightAPress)
{
    TestState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_STREQ(GameData::Instance()->GetPetName(), TestState::kTestPetName);
    ASSERT_NE(state->GetBackground().GetTexture(), nullptr);
    EXPECT_NE(state->GetBackground().GetTexture()->GetFilePath().find("house_background"), std::string::npos);
    EXPECT_EQ(state->GetTestMenu()->GetCount(), TestState::kEntryCount);
    EXPECT_EQ(state->GetTestMenu()->GetEntryText(5), "OptionsState");
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kGo);
    EXPECT_FALSE(state->GetTestMessageBox()->visible);
    EXPECT_EQ(state->GetTestMessageBox()->GetType(), NDSMessageBox::kPlain);
    EXPECT_FALSE(state->GetInfoBox()->autoFadeOut);
    EXPECT_TRUE(state->GetInfoBox()->okShown);
    EXPECT_EQ(TestState::InfoText().size(), 273u);

    // Up walks the box up one height a press, also while it still slides.
    for (int expected : {1, 2, 3, 4, 5, 5})
    {
        // Six presses for five heights: the last one finds the target at 5 and must leave it
        // there.
        m_harness.PressKey(vk::kUp);
        EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), expected);
    }
    EXPECT_EQ(state->GetInfoBox()->GetBodyText().GetText(), TestState::InfoText());
    EXPECT_NE(state->GetInfoBox()->GetTitleText().GetText().find(TestState::kInfoTitle), std::string::npos);
    // The checks above read only the target height; these steps give the slide time to bring the
    // current height up to it.
    m_harness.Steps(30);
    EXPECT_EQ(state->GetInfoBox()->GetCurrentHeight(), InfoBox::kHighest);
    m_harness.PressKey(vk::kDown);
    // A single press from the top goes straight to hidden, not down to height 4.
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);

    m_harness.PressKey(vk::kLeft);
    EXPECT_TRUE(state->GetTestMessageBox()->visible);
    EXPECT_TRUE(m_harness.TextDrawn(TestState::kBoxBody));
    m_harness.PressKey(vk::kLeft);
    EXPECT_FALSE(state->GetTestMessageBox()->visible);

    // The stylus held on the gauge charges it; held elsewhere it does not.
    m_harness.Steps(30);
    NDSHud* hud = state->GetCommandHud();
    const NDSPoint3& gauge = hud->GetPosition(NDSHud::kGauge);
    const int gaugeX = gauge.x + 8;
    const int gaugeY = gauge.y + 8;
    ASSERT_TRUE(hud->HitTest(gaugeX, gaugeY));
    m_harness.SetStylus(gaugeX, 100, true);
    m_harness.Steps(10);
    EXPECT_EQ(hud->GetChargeTime(), 0.0f);
    // Lifting the stylus for one step makes the touch on the gauge a new press instead of a drag
    // from y 100.
    m_harness.SetStylus(gaugeX, 100, false);
    m_harness.Step();
    m_harness.SetStylus(gaugeX, gaugeY, true);
    m_harness.Steps(15);
    // A lower bound, not an exact time: 15 steps must charge more than 0.4, about 0.027 a step.
    EXPECT_GT(hud->GetChargeTime(), 0.4f);
    EXPECT_GT(hud->GetGaugeLevel(), 0.0f);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

TEST_F(TestStateTest, RightReadsTheEditedHudLayoutsAgain)
{
    ASSERT_TRUE(OwnLayouts(m_harness, {"AuthorityHud.xml", "PcMenuBar.xml"}));
    TestState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Held by value: these are the positions from before the edit, and must not follow the state
    // when it reads the layouts again.
    const NDSPoint3 background = state->GetCommandHud()->GetPosition(NDSHud::kBackground);
    const NDSPoint3 firstEntry = state->GetTestMenu()->GetPlacement(PcMenuBar::kFirstEntry);
    EXPECT_EQ(background.y, 680);

    {
        // The block closes the stream at its end, so the whole text is on disk before the next
        // step.
        std::ofstream out(m_harness.ProjectDisk("HUD/AuthorityHud.xml"), std::ios::trunc);
        out << "<AuthorityHud><Positions><Background x=\"200\" y=\"600\" z=\"20\"/><Gauge x=\"328\" y=\"616\" "
               "z=\"18\"/><Icon x=\"264\" y=\"600\" z=\"16\"/><Text x=\"328\" y=\"552\" z=\"16\"/></Positions>"
               "</AuthorityHud>";
    }
    {
        std::ifstream in(m_harness.ProjectDisk("HUD/PcMenuBar.xml"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string entry = "<FirstEntry x=\"64\" y=\"200\"";
        const size_t at = text.find(entry);
        // Replacing at npos would throw, so a layout without this exact text has to stop the test
        // here.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, entry.size(), "<FirstEntry x=\"80\" y=\"240\"");
        std::ofstream out(m_harness.ProjectDisk("HUD/PcMenuBar.xml"), std::ios::trunc);
        out << text;
    }
    m_harness.Step();
    // Nothing changes until the layouts are read again.
    EXPECT_EQ(state->GetCommandHud()->GetPosition(NDSHud::kBackground).y, background.y);

    m_harness.PressKey(vk::kRight);
    EXPECT_EQ(state->GetCommandHud()->GetPosition(NDSHud::kBackground).x, 200);
    EXPECT_EQ(state->GetCommandHud()->GetPosition(NDSHud::kBackground).y, 600);
    // The background itself must have moved too, not just the position stored for it.
    EXPECT_EQ(state->GetCommandHud()->GetBackground().y, 600);
    EXPECT_NE(state->GetTestMenu()->GetPlacement(PcMenuBar::kFirstEntry).y, firstEntry.y);
    EXPECT_EQ(state->GetTestMenu()->GetPlacement(PcMenuBar::kFirstEntry).y, 240);
    // Right is not Left: the message box stays hidden.
    EXPECT_FALSE(state->GetTestMessageBox()->visible);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}
