/*
 * Checks how the on-screen keyboard moves between its keys, takes typed characters and labels its
 * keys in each language. The fixture loads a screen with one keyboard, settles and selects it, and
 * then sends it direction, select and character messages. Two positions are followed throughout:
 * the selected key, which select acts on, and the cursor, from which direction keys set out. They
 * agree on the drawn keys and part when a typed letter has no place on the grid. The labels depend
 * on the language in the shared GameParameters, so the fixture drops that instance before and
 * after each test.
 */
#include "MenuTestSupport.h"

#include "levelgame/GameParameters.h"
#include "levelgame/menu/MenuVirtualKeyboard.h"

namespace
{
class MenuVirtualKeyboardTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // Tests below change the language, and without this a label looked up by name could be
        // missing.
        GameParameters::DestroyInstance();
        m_menu = LoadText("<Screen><VirtualKeyboard name='keys' text='Name' OnSelect='Add' OnOk='Done'/></Screen>");
        m_menu->Transition(kMenuShown);
        m_menu->Select("keys");
        // Points into m_menu, which owns the item. The cast gives null if the element did not
        // produce a keyboard, and the assertion then stops the test before it is used.
        m_keyboard = dynamic_cast<MenuVirtualKeyboard*>(m_menu->GetItem("keys", 0));
        ASSERT_NE(m_keyboard, nullptr);
    }
    void TearDown() override
    {
        GameParameters::DestroyInstance();
        MenuFixture::TearDown();
    }

    void Send(const char* message) { m_keyboard->HandleMessage(MessageId(message), nullptr); }
    // The handler gets the address of the parameter, which is valid only during the call. The type
    // is unsigned so that letters above 127, such as 0xDF, keep their value.
    void Type(unsigned char character) { m_keyboard->HandleMessage(MessageId("key press"), &character); }
    // Puts the cursor on a key through typing, the way a player can.
    void PutOn(const char* label) { ASSERT_TRUE(m_keyboard->FindKey(label)) << label; }

    std::unique_ptr<CueMenu> m_menu;
    MenuVirtualKeyboard* m_keyboard = nullptr;
};
}

TEST_F(MenuVirtualKeyboardTest, ANewKeyboardStandsOnOk)
{
    EXPECT_EQ(m_keyboard->GetSelectedKeyIndex(), MenuVirtualKeyboard::kOkKey);
    EXPECT_EQ(m_keyboard->GetCursor(), MenuVirtualKeyboard::kOkKey);
    EXPECT_EQ(m_keyboard->GetSelectedKey(), "OK");
    EXPECT_EQ(m_keyboard->GetText(), "Name");
    EXPECT_TRUE(m_keyboard->IsSelectable());
    Send("menu select");
    // The OK key runs OnOk in place of OnSelect, which the other keys run.
    EXPECT_EQ(m_recorder.Commands(), std::vector<std::string>{"Done"});
    EXPECT_EQ(m_recorder.sent[0].item, m_keyboard);
    EXPECT_EQ(m_menu->cues, std::vector<std::string>{"select"});
    EXPECT_TRUE(m_log.Contains("Keyboard Select.\n"));
}

TEST_F(MenuVirtualKeyboardTest, DirectionKeysFollowTheDrawnRows)
{
    // The rows are 1 to 0, A to J, K to T, U to Z with OK, and SPACE with BACKSPACE. Left and
    // right go round within a row, up and down go round the whole keyboard. Between rows of
    // different length several keys share a target: P, Q and R lead down to Z, S and T to OK. Up
    // therefore need not undo down: OK leads down to BACKSPACE, but BACKSPACE leads up to Z.
    const struct
    {
        const char* from;
        const char* message;
        const char* to;
    } moves[] = {
        {"1", "menu left", "0"},
        {"0", "menu right", "1"},
        {"J", "menu right", "A"},
        {"Z", "menu right", "OK"},
        {"OK", "menu right", "U"},
        {"U", "menu left", "OK"},
        {"OK", "menu left", "Z"},
        {"SPACE", "menu right", "BACKSPACE"},
        {"BACKSPACE", "menu right", "SPACE"},
        {"SPACE", "menu left", "BACKSPACE"},
        {"BACKSPACE", "menu left", "SPACE"},
        {"1", "menu up", "BACKSPACE"},
        {"4", "menu up", "BACKSPACE"},
        {"5", "menu up", "SPACE"},
        {"SPACE", "menu up", "V"},
        {"BACKSPACE", "menu up", "Z"},
        {"OK", "menu up", "T"},
        {"W", "menu up", "M"},
        {"M", "menu up", "C"},
        {"3", "menu down", "C"},
        {"S", "menu down", "OK"},
        {"T", "menu down", "OK"},
        {"Q", "menu down", "Z"},
        {"R", "menu down", "Z"},
        {"P", "menu down", "Z"},
        {"L", "menu down", "V"},
        {"OK", "menu down", "BACKSPACE"},
        {"X", "menu down", "BACKSPACE"},
        {"W", "menu down", "SPACE"},
        {"SPACE", "menu down", "2"},
        {"BACKSPACE", "menu down", "6"},
    };
    for (const auto& move : moves)
    {
        SCOPED_TRACE(testing::Message() << move.from << " " << move.message);
        PutOn(move.from);
        // Cleared after PutOn, so only the move itself is checked for its cue.
        m_menu->cues.clear();
        Send(move.message);
        EXPECT_EQ(m_keyboard->GetSelectedKey(), move.to);
        EXPECT_EQ(m_keyboard->GetCursor(), m_keyboard->GetSelectedKeyIndex());
        EXPECT_EQ(m_menu->cues, std::vector<std::string>{"toggle"});
    }
    // A key other than OK runs "OnSelect".
    Send("menu select");
    EXPECT_EQ(m_recorder.Commands(), std::vector<std::string>{"Add"});
}

TEST_F(MenuVirtualKeyboardTest, TypedCharactersPickTheirKeys)
{
    Type('Q');
    EXPECT_EQ(m_keyboard->GetSelectedKey(), "Q");
    // A is key 10 and Q comes 16 letters later, hence 26.
    EXPECT_EQ(m_keyboard->GetCursor(), 26);
    EXPECT_TRUE(m_menu->cues.empty());

    // Lower case has no key: nothing moves and select repeats the key before.
    Type('x');
    EXPECT_EQ(m_keyboard->GetSelectedKey(), "Q");
    EXPECT_EQ(m_keyboard->GetCursor(), 26);
    Send("menu select");
    EXPECT_EQ(m_recorder.Commands(), std::vector<std::string>{"Add"});

    // A letter off the grid is selected; the cursor waits on "A".
    Type(0xDF);
    // The letters off the grid follow OK, which is key 38, and fill 39 to 45.
    EXPECT_EQ(m_keyboard->GetSelectedKeyIndex(), 42);
    EXPECT_EQ(m_keyboard->GetSelectedKey(), "\xDF");
    EXPECT_EQ(m_keyboard->GetCursor(), MenuVirtualKeyboard::kOffGridCursor);
    Send("menu right");
    // The move starts from the cursor on "A" and not from the selected letter, so it gives "B" and
    // brings the two together again.
    EXPECT_EQ(m_keyboard->GetSelectedKey(), "B");

    // Backspace, return and space pick their keys in every language, whose
    // labels differ.
    for (int language = GameParameters::kEnglish; language <= GameParameters::kItalian; ++language)
    {
        SCOPED_TRACE(language);
        GameParameters::Instance()->language = language;
        // Typing 8, 32 or 13 finds the key by its character code, so it works although no label
        // says so.
        Type(8);
        EXPECT_EQ(m_keyboard->GetSelectedKeyIndex(), MenuVirtualKeyboard::kBackspaceKey);
        Type(32);
        EXPECT_EQ(m_keyboard->GetSelectedKeyIndex(), MenuVirtualKeyboard::kSpaceKey);
        Type(13);
        EXPECT_EQ(m_keyboard->GetSelectedKeyIndex(), MenuVirtualKeyboard::kOkKey);
        EXPECT_EQ(m_keyboard->GetCursor(), MenuVirtualKeyboard::kOkKey);
    }
}

TEST_F(MenuVirtualKeyboardTest, LabelsFollowTheLanguage)
{
    // The last row uses a number that is none of the known languages and gets the English labels.
    const struct
    {
        int language;
        const char* space;
        const char* backspace;
    } layouts[] = {
        {GameParameters::kEnglish, "SPACE", "BACKSPACE"},    {GameParameters::kGerman, "LEERTASTE", "L\xD6SCHEN"},
        {GameParameters::kFrench, "ESPACE", "EFFACER"},      {GameParameters::kSpanish, "ESPACIO", "RETROCESO"},
        {GameParameters::kItalian, "SPAZIO", "INDIETRO"},    {7, "SPACE", "BACKSPACE"},
    };
    for (const auto& layout : layouts)
    {
        GameParameters::Instance()->language = layout.language;
        const std::vector<std::string> labels = MenuVirtualKeyboard::Layout();
        // Ten digits, 26 letters, three named keys and seven letters off the grid make 46. The
        // assertion also guards the fixed indices below.
        ASSERT_EQ(labels.size(), 46u);
        EXPECT_EQ(labels[0], "1");
        EXPECT_EQ(labels[9], "0");
        EXPECT_EQ(labels[10], "A");
        EXPECT_EQ(labels[35], "Z");
        EXPECT_EQ(labels[36], layout.space);
        EXPECT_EQ(labels[37], layout.backspace);
        EXPECT_EQ(labels[38], "OK");
        EXPECT_EQ(labels[39], "\xC4");
        EXPECT_EQ(labels[45], "\xCE");
    }
    GameParameters::Instance()->language = GameParameters::kGerman;
    EXPECT_TRUE(m_keyboard->FindKey("LEERTASTE"));
    EXPECT_EQ(m_keyboard->GetSelectedKeyIndex(), MenuVirtualKeyboard::kSpaceKey);
    // Labels are looked up in the current language only, and a failed search leaves the selection
    // where it was.
    EXPECT_FALSE(m_keyboard->FindKey("SPACE"));
    EXPECT_EQ(m_keyboard->GetSelectedKeyIndex(), MenuVirtualKeyboard::kSpaceKey);

    // The markup: long labels small, every key but OK in the normal font,
    // all but the cursor's in orange.
    EXPECT_EQ(m_keyboard->KeyMarkup(MenuVirtualKeyboard::kSpaceKey, "LEERTASTE"),
              "<font normal><scale 0.6>LEERTASTE</scale></font>");
    // The cursor is still on the space key from the search above, so these two get the orange
    // colour and the space key did not.
    EXPECT_EQ(m_keyboard->KeyMarkup(MenuVirtualKeyboard::kOkKey, "OK"), "<color 255 96 0>OK</color>");
    EXPECT_EQ(m_keyboard->KeyMarkup(3, "4"), "<color 255 96 0><font normal>4</font></color>");
}

TEST_F(MenuVirtualKeyboardTest, AKeyboardStillSlidingOrNotSelectedIgnoresInput)
{
    m_menu->Transition(kMenuFadingIn);
    Type('A');
    Send("menu left");
    Send("menu select");
    m_menu->Transition(kMenuShown);
    // Second half: the menu has settled, but with nothing selected the keyboard must still ignore
    // its input.
    m_menu->Select(nullptr);
    Type('A');
    Send("menu select");
    // OK is where a new keyboard starts. Had a message got through, "A" or the key left of OK,
    // "Z", would have been selected on the way.
    EXPECT_EQ(m_keyboard->GetSelectedKeyIndex(), MenuVirtualKeyboard::kOkKey);
    EXPECT_TRUE(m_recorder.sent.empty());
    EXPECT_TRUE(m_menu->cues.empty());
}
