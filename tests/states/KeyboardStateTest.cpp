#include "states/KeyboardState.h"

#include "framework/gui/Button.h"
#include "framework/gui/NDSTextBox.h"
#include "platform/os/VirtualKeys.h"
#include "tests/states/FrontEndHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
constexpr int kGrid = KeyboardState::kGridScale;

class KeyboardStateTest : public testing::Test
{
protected:
    KeyboardState* Start()
    {
        if (!m_harness.Start("KeyboardState"))
            return nullptr;
        m_harness.Step();
        return CurrentStateAs<KeyboardState>();
    }

    // A tap at a point of the keyboard file's 256 x 192 grid.
    void TapGrid(int x, int y) { m_harness.Tap(x * kGrid, y * kGrid); }

    // Keys from a keyboard file's text in place of the game's.
    void LoadKeys(KeyboardState* state, const std::string& xml) { ASSERT_TRUE(LoadSceneText(*state, xml)); }

    ScreenHarness m_harness{FrontEndOptions()};
};
}

TEST_F(KeyboardStateTest, TapsOnKeyRectanglesGiveTheName)
{
    KeyboardState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // The file's rectangles, scaled from the 256 x 192 grid.
    const KeyboardState::Key& caps = state->GetSpecialKey(10);
    EXPECT_EQ(caps.text, "CAPS");
    EXPECT_EQ(caps.x, 18 * kGrid);
    EXPECT_EQ(caps.y, 136 * kGrid);
    EXPECT_EQ(caps.width, 42 * kGrid);
    EXPECT_EQ(caps.height, 20 * kGrid);
    EXPECT_EQ(state->GetCaseKey(KeyboardState::kLowerCase, 0).text, "a");
    EXPECT_EQ(state->GetCaseKey(KeyboardState::kUpperCase, 0).text, "A");
    EXPECT_EQ(state->GetCase(), KeyboardState::kUpperCase);
    EXPECT_FALSE(state->GetOkButton()->IsEnabled());

    const struct
    {
        int x;
        int y;
        const char* name;
        int keyCase;
    } taps[] = {
        {50, 50, "B", KeyboardState::kUpperCase},           // "B"
        {39, 146, "B", KeyboardState::kLowerCase},          // "CAPS"
        {204, 50, "Bi", KeyboardState::kLowerCase},         // "i"
        {204, 74, "Bis", KeyboardState::kLowerCase},        // "s"
        {118, 146, "Bis ", KeyboardState::kLowerCase},      // "SPACE"
        {207, 146, "Bis", KeyboardState::kLowerCase},       // "DELETE"
        {5, 5, "Bis", KeyboardState::kLowerCase},           // no key
        {28, 122, "Bis1", KeyboardState::kLowerCase},       // "1", a key of both cases
        {236, 60, "Bis1j", KeyboardState::kLowerCase},      // "j" at its bottom right corner
        {237, 60, "Bis1j", KeyboardState::kLowerCase},      // just past it
        {100, 62, "Bis1j", KeyboardState::kLowerCase},      // between two rows
    };
    for (const auto& tap : taps)
    {
        TapGrid(tap.x, tap.y);
        EXPECT_EQ(state->GetTypedName(), tap.name) << tap.x << "," << tap.y;
        EXPECT_STREQ(GameData::Instance()->GetPetName(), tap.name) << tap.x << "," << tap.y;
        EXPECT_EQ(state->GetCase(), tap.keyCase) << tap.x << "," << tap.y;
    }
    m_harness.Step();
    EXPECT_EQ(state->GetNameText().GetText(), "Bis1j");
    EXPECT_TRUE(m_harness.TextDrawn("Bis1j"));

    EXPECT_TRUE(state->GetOkButton()->IsEnabled());
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_TRUE(state->IsDone());
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
    // Input stops once the name is confirmed.
    TapGrid(50, 50);
    EXPECT_STREQ(GameData::Instance()->GetPetName(), "Bis1j");
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

TEST_F(KeyboardStateTest, TheNameStopsAtNineCharactersAndOkNeedsAName)
{
    KeyboardState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();

    // A file with one group: the keyboard has its special keys only.
    const int errors = m_harness.Errors();
    LoadKeys(state, "<Keyboard><Both><Key char=\"X\" x=\"0\" y=\"0\" width=\"20\" height=\"20\"/></Both></Keyboard>");
    EXPECT_EQ(m_harness.Errors(), errors + 1);
    EXPECT_TRUE(state->GetCaseKey(KeyboardState::kUpperCase, 0).text.empty());
    TapGrid(50, 50);
    EXPECT_EQ(state->GetTypedName(), "");
    TapGrid(10, 10);
    EXPECT_EQ(state->GetTypedName(), "X");

    // Groups by position whatever their tags; keys of several characters;
    // a coordinate far off the screen is refused with a logged error.
    LoadKeys(state, "<K>"
                    "<A><B char=\"DELETE\" x=\"0\" y=\"0\" width=\"20\" height=\"20\" highlight=\"3\"/>"
                    "<B char=\"CAPS\" x=\"30\" y=\"0\" width=\"20\" height=\"20\"/>"
                    "<B char=\"far\" x=\"999999999\" y=\"0\" width=\"20\" height=\"20\"/></A>"
                    "<C><B char=\"abcd\" x=\"0\" y=\"30\" width=\"20\" height=\"20\"/></C>"
                    "<D><B char=\"WXYZ\" x=\"0\" y=\"30\" width=\"20\" height=\"20\"/></D>"
                    "</K>");
    EXPECT_EQ(m_harness.Errors(), errors + 2);
    EXPECT_EQ(state->GetSpecialKey(0).highlight, 3);
    TapGrid(0, 0);
    ASSERT_EQ(state->GetTypedName(), "");
    EXPECT_STREQ(GameData::Instance()->GetPetName(), "");
    m_harness.Step();
    EXPECT_FALSE(state->GetOkButton()->IsEnabled());
    // Enter does nothing without a name.
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_TRUE(m_harness.PendingState().empty());
    EXPECT_FALSE(state->IsDone());

    TapGrid(10, 40);
    TapGrid(10, 40);
    EXPECT_EQ(state->GetTypedName(), "WXYZWXYZ");
    // The third key runs past nine characters: the name keeps nine, as the
    // career's name field does.
    TapGrid(10, 40);
    EXPECT_EQ(state->GetTypedName(), "WXYZWXYZW");
    EXPECT_STREQ(GameData::Instance()->GetPetName(), "WXYZWXYZW");
    TapGrid(40, 10);
    EXPECT_EQ(state->GetCase(), KeyboardState::kLowerCase);
    TapGrid(10, 40);
    EXPECT_EQ(state->GetTypedName(), "WXYZWXYZW");
    TapGrid(10, 10);
    EXPECT_EQ(state->GetTypedName(), "WXYZWXYZ");
    TapGrid(10, 40);
    EXPECT_EQ(state->GetTypedName(), "WXYZWXYZa");
    EXPECT_STREQ(GameData::Instance()->GetPetName(), "WXYZWXYZa");

    // The OK button confirms; its whole 64 x 64 frame answers the stylus.
    m_harness.Step();
    ASSERT_TRUE(state->GetOkButton()->IsEnabled());
    const int okRight = KeyboardState::kOkX + KeyboardState::kOkFrameSize - 1;
    const int okBottom = KeyboardState::kOkY + KeyboardState::kOkFrameSize - 1;
    EXPECT_TRUE(state->GetOkButton()->HitTest(okRight, okBottom));
    EXPECT_FALSE(state->GetOkButton()->HitTest(okRight + 1, okBottom));
    EXPECT_FALSE(state->GetOkButton()->HitTest(okRight, okBottom + 1));
    m_harness.Tap(KeyboardState::kOkX + KeyboardState::kOkFrameSize / 2,
                  KeyboardState::kOkY + KeyboardState::kOkFrameSize / 2);
    EXPECT_TRUE(state->IsDone());
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

TEST_F(KeyboardStateTest, EnterInTheFrameThatDeletesTheLastLetterKeepsTheKeyboard)
{
    KeyboardState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    TapGrid(50, 50); // "B"
    m_harness.Step();
    ASSERT_EQ(state->GetTypedName(), "B");
    ASSERT_TRUE(state->GetOkButton()->IsEnabled());

    // "DELETE" and Enter in one frame: the name is empty by the time Enter
    // is seen, so there is nothing to confirm.
    m_harness.KeyDown(platform::vk::kReturn);
    m_harness.SetStylus(207 * kGrid, 146 * kGrid, true);
    m_harness.Step();
    m_harness.KeyUp(platform::vk::kReturn);
    m_harness.SetStylus(207 * kGrid, 146 * kGrid, false);
    m_harness.Step();
    EXPECT_EQ(state->GetTypedName(), "");
    EXPECT_STREQ(GameData::Instance()->GetPetName(), "");
    EXPECT_FALSE(state->IsDone());
    EXPECT_TRUE(m_harness.PendingState().empty());
    EXPECT_FALSE(state->GetOkButton()->IsEnabled());

    // Typing goes on and a name is confirmed as before.
    TapGrid(50, 50);
    m_harness.Step();
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_TRUE(state->IsDone());
    EXPECT_STREQ(GameData::Instance()->GetPetName(), "B");
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}
