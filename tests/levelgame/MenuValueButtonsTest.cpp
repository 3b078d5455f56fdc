/*
 * Drives the grid, toggle and two-way buttons with key messages and checks the integers they edit,
 * the scripts they send and the cues they play. Build loads a small screen from XML text whose
 * buttons edit m_a and m_b through pointers, so a test can set the integers itself and read the
 * results straight back. Send passes one message to the first item and leaves just the commands
 * and cues of that message on record. ValueJudge listens to the menu and can answer a change
 * script, which decides whether the new value stands, is put back or is stepped over. Build has to
 * run before Send, and a new Build destroys the old menu, so item pointers taken from it end
 * there.
 */
#include "MenuTestSupport.h"

#include "levelgame/menu/MenuGridButton.h"
#include "levelgame/menu/MenuToggleButton.h"
#include "levelgame/menu/MenuTwoWayButton.h"
#include "levelgame/menu/MenuValue.h"

#include <functional>

namespace
{
// Answers the change scripts by the value the button has just stepped to.
class ValueJudge : public CommandRecorder
{
public:
    // The base call comes first because the judge is given the name of the newest entry in sent.
    // With no judge set, the recorder's own answer is passed on unchanged.
    void* HandleMessage(int messageId, void* data) override
    {
        void* answer = CommandRecorder::HandleMessage(messageId, data);
        return judge ? MenuCommandAnswer(judge(sent.back().name)) : answer;
    }

    // Survives a new Build, since the listener belongs to the fixture and not to the menu. A test
    // that needs other answers has to assign it again.
    std::function<int(const std::string& name)> judge;
};

class MenuValueButtonsTest : public MenuFixture
{
protected:
    // A settled, selected screen of the given items with the integers "a"
    // and "b" bound before it is built, as the menu controller binds them.
    void Build(const std::string& items, int a, int b = 0)
    {
        // The start values are written before the load, because loading already checks a bound
        // integer against the button's range.
        m_a = a;
        m_b = b;
        m_menu = std::make_unique<CueMenu>();
        m_menu->SetListener(&m_judge);
        m_menu->SetIntVariable("a", &m_a);
        m_menu->SetIntVariable("b", &m_b);
        const std::string xml = "<Screen>" + items + "</Screen>";
        XmlParser parser;
        std::unique_ptr<XmlNode> root = parser.ParseText(xml.c_str(), static_cast<int>(xml.size()));
        ASSERT_NE(root, nullptr);
        // release() gives up the unique_ptr's hold on the tree, so root no longer deletes it at
        // the end of Build.
        m_menu->Load(root.release(), true, false);
        // The buttons ignore keys while the menu is fading in, so without this step no later Send
        // would have an effect.
        m_menu->Transition(kMenuShown);
        m_menu->Select(m_menu->GetItemAt(0)->GetName().c_str());
    }

    // Sends the message to the first item; the commands and cues it caused.
    void Send(const char* message)
    {
        // Both records are emptied here, so whatever the load or an earlier key caused cannot be
        // counted for this message. The judge and the bound integers are left as they are.
        m_judge.sent.clear();
        m_menu->cues.clear();
        m_menu->GetItemAt(0)->HandleMessage(MessageId(message), nullptr);
    }

    // Counts by name and not by total, over the commands since the last Send. A single key can run
    // the same change script several times when values are skipped.
    int Scripts(const char* name) const
    {
        int count = 0;
        for (const auto& command : m_judge.sent)
            count += command.name == name ? 1 : 0;
        return count;
    }

    // Declared before m_menu, so the menu is destroyed first and its listener outlives it.
    ValueJudge m_judge;
    std::unique_ptr<CueMenu> m_menu;
    int m_a = 0;
    int m_b = 0;
};

// The tag is left open so that a test can add wrap='1' before closing it. Twelve values in rows of
// four give the rows 0 to 3, 4 to 7 and 8 to 11; the value 9 is column 1 of row 2.
constexpr const char* kGrid =
    "<GridButton name='g' value='a' minValue='0' maxValue='11' gridWidth='4' OnChange='Changed'";
}

TEST_F(MenuValueButtonsTest, AGridMovesByColumnsAndRows)
{
    // Without wrap, a key is ignored only if the value is already at the end it heads for: 3 is
    // not the maximum, so "menu right" still runs the script although the column cannot move on.
    // With wrap, the column and the row go round separately: right from 3 gives 0 and not 4, up
    // from 1 goes from row 0 to row 2 and gives 2 * 4 + 1 = 9, and down from 9 returns to row 0
    // and gives 1.
    const struct
    {
        bool wrap;
        int start;
        const char* message;
        int expected;
        bool scriptRuns;
    } cases[] = {
        {false, 3, "menu right", 3, true},  // the column is held at the row's end
        {false, 9, "menu down", 9, true},   // the row is held at the last row
        {false, 9, "menu up", 5, true},
        {false, 5, "menu down", 9, true},
        {false, 5, "menu left", 4, true},
        {false, 0, "menu left", 0, false},  // at the minimum: nothing at all
        {false, 0, "menu up", 0, false},
        {false, 11, "menu right", 11, false},
        {false, 11, "menu down", 11, false},
        {true, 3, "menu right", 0, true},
        {true, 1, "menu up", 9, true},
        {true, 0, "menu left", 3, true},
        {true, 9, "menu down", 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wrap << " from " << c.start << " " << c.message);
        Build(std::string(kGrid) + (c.wrap ? " wrap='1'/>" : "/>"), c.start);
        Send(c.message);
        EXPECT_EQ(m_a, c.expected);
        EXPECT_EQ(Scripts("Changed"), c.scriptRuns ? 1 : 0);
        // The cue goes with the script and not with a changed value, so the held moves 3 to 3 and
        // 9 to 9 play it too.
        EXPECT_EQ(m_menu->cues, c.scriptRuns ? std::vector<std::string>{"toggle"} : std::vector<std::string>{});
    }

    // A change lights the arrow of its direction for 0.2 s.
    Build(std::string(kGrid) + "/>", 5);
    auto* grid = dynamic_cast<MenuGridButton*>(m_menu->GetItemAt(0));
    Send("menu left");
    EXPECT_FLOAT_EQ(grid->GetFlashTime(), MenuGridButton::kFlashSeconds);
    EXPECT_EQ(grid->GetFlashDirection(), 0);
    // Left counted as direction 0 because it lowers the value; down raises it by a row, from 4 to
    // 8, and so shares direction 1 with the increasing side.
    Send("menu down");
    EXPECT_EQ(grid->GetFlashDirection(), 1);
    // A step longer than the flash may carry the timer below zero, so the check accepts anything
    // from zero down.
    m_menu->Update(0.25f);
    EXPECT_LE(grid->GetFlashTime(), 0.0f);
}

TEST_F(MenuValueButtonsTest, ChangeScriptsRefuseOrSkipValues)
{
    // -1 puts the old value back, and the cue still plays.
    Build("<ToggleButton value='a' minValue='0' maxValue='5' OnChange='Check'/>", 2);
    // The button writes the new value before it asks: the script runs with 3 in m_a, and the
    // refusal brings back 2.
    m_judge.judge = [](const std::string&) { return kMenuCommandRefuse; };
    Send("menu right");
    EXPECT_EQ(m_a, 2);
    EXPECT_EQ(m_menu->cues, std::vector<std::string>{"toggle"});

    // -2 steps on past the values it skips.
    m_judge.judge = [this](const std::string&) { return m_a == 3 || m_a == 4 ? kMenuCommandSkip : 0; };
    Send("menu right");
    // The value goes from 2 to 3 and 4, which the judge skips, and on to 5, which it accepts. That
    // makes three runs of the script for one key. The judge can read m_a because the bound integer
    // already holds the value being tried.
    EXPECT_EQ(m_a, 5);
    EXPECT_EQ(Scripts("Check"), 3);

    // A script that skips every value gives up after the 21st try and puts
    // the value back.
    Build("<ToggleButton value='a' minValue='0' maxValue='5' wrap='1' OnChange='Check'/>", 2);
    // With wrap there is no end to stop at, so the limit on tries is what ends the loop.
    // Twenty-one steps left from 2 round the six values 2, 1, 0, 5, 4, 3 would end on 5, so
    // finding 2 afterwards shows that the old value was put back and not reached by going round.
    m_judge.judge = [](const std::string&) { return kMenuCommandSkip; };
    Send("menu left");
    EXPECT_EQ(m_a, 2);
    EXPECT_EQ(Scripts("Check"), MenuValue::kMaxAttempts + 1);
    EXPECT_EQ(m_menu->cues, std::vector<std::string>{"toggle"});

    // The grid's loop is the same.
    Build(std::string(kGrid) + " wrap='1'/>", 0);
    // Twenty-one steps right from 0 go round the four columns of the first row five times and one
    // further, to 1. Again the 0 can only come from putting the old value back.
    m_judge.judge = [](const std::string&) { return kMenuCommandSkip; };
    Send("menu right");
    EXPECT_EQ(m_a, 0);
    EXPECT_EQ(Scripts("Changed"), MenuValue::kMaxAttempts + 1);
}

TEST_F(MenuValueButtonsTest, AToggleStepsWithItsKeysAndMovesTheSelectionWithTheOthers)
{
    // A second item gives the selection somewhere to go, so a key that moves it can be told from a
    // key that does nothing.
    const char* const second = "<TextButton name='next' text='N'/>";
    struct Case
    {
        const char* attributes;
        int start;
        const char* message;
        int expected;
        bool cue;
        const char* selectedAfter;
    };
    // By default left and right step the value and up and down move the selection; tiltControls
    // swaps the two pairs. invertDirection turns the stepping round, so right from 1 gives 0. A
    // step that overshoots is cut short: 1 + 2 = 3 is held at the maximum of 2. lockSelector keeps
    // the selection where it is, and noSound drops the cue but not the change.
    const Case cases[] = {
        {"wrap='1'", 2, "menu right", 0, true, "t"},
        {"wrap='1'", 0, "menu left", 2, true, "t"},
        {"", 0, "menu left", 0, false, "t"},  // at the minimum: no script, no cue
        {"", 2, "menu right", 2, false, "t"},
        {"", 1, "menu down", 1, true, "next"},
        {"valueStep='2'", 0, "menu right", 2, true, "t"},
        {"valueStep='2'", 1, "menu right", 2, true, "t"},  // held at the maximum
        {"invertDirection='true'", 1, "menu right", 0, true, "t"},
        {"invertDirection='true'", 1, "menu left", 2, true, "t"},
        {"invertDirection='TRUE'", 1, "menu right", 2, true, "t"},  // the switches are exact
        {"lockSelector='true'", 1, "menu down", 1, false, "t"},
        {"tiltControls='true'", 1, "menu down", 2, true, "t"},
        {"tiltControls='true'", 1, "menu up", 0, true, "t"},
        {"tiltControls='true'", 1, "menu right", 1, true, "next"},
        {"tiltControls='true' invertDirection='true'", 1, "menu left", 1, true, "next"},
        {"noSound='true'", 1, "menu right", 2, false, "t"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.attributes << " from " << c.start << " " << c.message);
        Build(std::string("<ToggleButton name='t' value='a' minValue='0' maxValue='2' OnChange='Changed' ") +
                  c.attributes + "/>" + second,
              c.start);
        Send(c.message);
        EXPECT_EQ(m_a, c.expected);
        // Only the presence of a cue is compared, since the cue column covers both a changed value
        // and a moved selection.
        EXPECT_EQ(m_menu->cues.empty(), !c.cue);
        EXPECT_EQ(m_menu->GetCurrentName(), c.selectedAfter);
    }
}

TEST_F(MenuValueButtonsTest, SelectRunsOnSelectAndOnlyTheGridCuesAnEmptyOne)
{
    // Without an OnSelect script the toggle and the two-way button stay silent, while the grid
    // still plays its cue. With a script all three send it and play the cue.
    const struct
    {
        const char* element;
        bool picks;
        bool cue;
    } cases[] = {
        {"<GridButton value='a' maxValue='3'/>", false, true},
        {"<ToggleButton value='a' maxValue='3'/>", false, false},
        {"<TwoWayButton valueA='a' valueB='b' maxAValue='3' maxBValue='3'/>", false, false},
        {"<GridButton value='a' maxValue='3' OnSelect='Pick'/>", true, true},
        {"<ToggleButton value='a' maxValue='3' OnSelect='Pick'/>", true, true},
        {"<TwoWayButton valueA='a' valueB='b' maxAValue='3' OnSelect='Pick'/>", true, true},
    };
    for (const auto& c : cases)
    {
        Build(c.element, 1);
        Send("menu select");
        EXPECT_EQ(m_menu->cues, c.cue ? std::vector<std::string>{"select"} : std::vector<std::string>{}) << c.element;
        EXPECT_EQ(m_judge.Commands(), c.picks ? std::vector<std::string>{"Pick"} : std::vector<std::string>{})
            << c.element;
        // Selecting must not step the value, whether or not a script runs.
        EXPECT_EQ(m_a, 1) << c.element;
    }
}

TEST_F(MenuValueButtonsTest, ATwoWayButtonStepsBothValuesAndNeverMovesTheSelection)
{
    // Left and right work on value A, which goes from 0 to 4 in steps of 2 and stops at its ends.
    // Up and down work on value B, which goes from 1 to 3 and wraps, so down from 3 gives 1 and up
    // from 1 gives 3 again.
    Build("<TwoWayButton name='w' valueA='a' minAValue='0' maxAValue='4' valueAStep='2' OnChangeA='A' "
          "valueB='b' minBValue='1' maxBValue='3' wrapB='1' OnChangeB='B'/>"
          "<TextButton name='next' text='N'/>",
          0, 3);
    Send("menu right");
    EXPECT_EQ(m_a, 2);
    EXPECT_EQ(m_judge.Commands(), std::vector<std::string>{"A"});
    Send("menu down");
    EXPECT_EQ(m_b, 1);  // wrapped round
    EXPECT_EQ(m_judge.Commands(), std::vector<std::string>{"B"});
    Send("menu up");
    EXPECT_EQ(m_b, 3);
    EXPECT_EQ(m_menu->GetCurrentName(), "w");
    // Set behind the button's back: it reads the bound integer when the key arrives, finds A at
    // its maximum without wrap and does nothing.
    m_a = 4;
    Send("menu right");
    EXPECT_TRUE(m_judge.sent.empty());
    EXPECT_TRUE(m_menu->cues.empty());

    auto* button = dynamic_cast<MenuTwoWayButton*>(m_menu->GetItemAt(0));
    // The flag picks the value: true stands for A and false for B.
    EXPECT_EQ(button->GetValue(true), 4);
    EXPECT_EQ(button->GetValue(false), 3);
    button->SetValue(true, 9);
    // 9 lies outside 0 to 4. Once the maximum is raised to 10 below, the same call stores it.
    EXPECT_EQ(m_a, 4);  // validated
    button->ResetToMin(false);
    EXPECT_EQ(m_b, 1);
    button->SetMaxValue(true, 10);
    button->SetValue(true, 9);
    EXPECT_EQ(m_a, 9);
    EXPECT_FALSE(button->AtMax(true));
    // B stands on its minimum of 1 here, but a value that wraps has no end to be at.
    EXPECT_FALSE(button->AtMin(false));  // value B wraps
}

TEST_F(MenuValueButtonsTest, BoundValuesAreKeptInRangeAndUnboundOnesAreReported)
{
    // Loading and every update put a value that strayed back in range.
    Build("<ToggleButton value='a' minValue='2' maxValue='5'/>", 9);
    // Without wrap a stray value is held at the nearer end: 9 becomes 5, and -3 becomes 2 at the
    // next update.
    EXPECT_EQ(m_a, 5);
    m_a = -3;
    m_menu->Update(0.0f);
    EXPECT_EQ(m_a, 2);
    Build("<ToggleButton value='a' minValue='2' maxValue='5' wrap='1'/>", 9);
    // A toggle that wraps goes to the other end however far the value overshot, so 9 becomes the
    // minimum 2.
    EXPECT_EQ(m_a, 2);
    Build(std::string(kGrid) + " wrap='1'/>", 13);
    // The grid instead carries the overshoot round its twelve places: 13 - 12 gives 1, and -1 + 12
    // gives 11 below.
    EXPECT_EQ(m_a, 1);
    m_a = -1;
    // No time has to pass for the range check; an update of zero seconds is enough.
    m_menu->Update(0.0f);
    EXPECT_EQ(m_a, 11);

    // An unbound name is logged at loading and at every update and changes
    // nothing: the keys run no script.
    const int warnings = m_log.Warnings();
    Build("<ToggleButton value='nothing' maxValue='3' OnChange='Changed'/>", 1);
    EXPECT_EQ(m_log.Warnings(), warnings + 1);
    m_menu->Update(0.0f);
    EXPECT_EQ(m_log.Warnings(), warnings + 2);
    EXPECT_TRUE(m_log.Contains("Edit Value nothing does not exist!"));
    Send("menu right");
    EXPECT_TRUE(m_judge.sent.empty());
    EXPECT_TRUE(m_menu->cues.empty());
    // The two-way button stops at its first unbound value.
    Build("<TwoWayButton valueA='nowhere' valueB='neither'/>", 1);
    EXPECT_TRUE(m_log.Contains("Edit Value nowhere does not exist!"));
    // Value B is unbound as well, but its name is not logged, because the check ended at value A.
    EXPECT_FALSE(m_log.Contains("neither"));
}

TEST_F(MenuValueButtonsTest, StepsAndRangesAsWideAsTheIntRangeStopAtItsEnds)
{
    // A step or a grid that reaches past the ints counts as a step past the
    // button's end, not as a value on the other side of zero.
    constexpr int kMin = -2147483647 - 1;
    constexpr int kMax = 2147483647;
    // The sums that leave the int range are held at its end: 5 + 2147483647 gives kMax, which is
    // the button's own maximum, so even with wrap it does not go round. Turning -2147483648 round
    // gives 2^31, far past 5, so that toggle stops at 5. From -1 the same step lands on 2^31 - 1,
    // which is kMax exactly. The full-range grid has places 0 to 4294967295, more than an int can
    // count; the last is 3 * 1431655765, hence column 0.
    const struct
    {
        const char* element;
        int start;
        const char* message;
        bool second;
        int expected;
    } cases[] = {
        {"<ToggleButton value='a' maxValue='2147483647' valueStep='2147483647'/>", 5, "menu right", false, kMax},
        {"<ToggleButton value='a' maxValue='2147483647' valueStep='2147483647' wrap='1'/>", 5, "menu right", false,
         kMax},
        {"<ToggleButton value='a' minValue='-2147483648' valueStep='2147483647'/>", -5, "menu left", false, kMin},
        // The decrease key turns the step round, which does not fit an int.
        {"<ToggleButton value='a' minValue='-5' maxValue='5' valueStep='-2147483648'/>", 0, "menu left", false, 5},
        {"<TwoWayButton valueA='a' minAValue='-2147483648' maxAValue='2147483647' valueAStep='-2147483648'/>", -1,
         "menu left", false, kMax},
        {"<TwoWayButton valueA='a' valueB='b' maxBValue='2147483647' valueBStep='2147483647'/>", 0, "menu down",
         true, kMax},
        // 2^31 places from the minimum: column 2 of row 715827882 of three.
        {"<GridButton value='a' minValue='-2147483648' maxValue='2147483647' gridWidth='3'/>", 0, "menu right", false,
         0},
        {"<GridButton value='a' minValue='-2147483648' maxValue='2147483647' gridWidth='3' wrap='1'/>", 0,
         "menu right", false, -2},
        {"<GridButton value='a' minValue='-2147483648' maxValue='2147483647' gridWidth='3'/>", 0, "menu down", false,
         3},
        // The last place is the first column of the last row, which wraps to the first.
        {"<GridButton value='a' minValue='-2147483648' maxValue='2147483647' gridWidth='3' wrap='1'/>", kMax,
         "menu down", false, kMin},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.element << " from " << c.start << " " << c.message);
        // Value B starts at 1, so its step of 2147483647 also leaves the int range.
        Build(c.element, c.start, 1);
        Send(c.message);
        EXPECT_EQ(c.second ? m_b : m_a, c.expected);
    }
}

TEST_F(MenuValueButtonsTest, ButtonsAnswerOnlyOnceSettled)
{
    for (const char* element : {"<GridButton value='a' maxValue='3' OnChange='C' OnSelect='S'/>",
                                "<ToggleButton value='a' maxValue='3' OnChange='C' OnSelect='S'/>",
                                "<TwoWayButton valueA='a' valueB='b' maxAValue='3' OnChangeA='C' OnSelect='S'/>"})
    {
        Build(element, 1);
        // Undoes the settled state that Build leaves behind, while the item stays selected.
        m_menu->Transition(kMenuFadingIn);
        for (const char* message : {"menu left", "menu right", "menu select"})
            Send(message);
        EXPECT_TRUE(m_judge.sent.empty()) << element;
        EXPECT_EQ(m_a, 1) << element;
        // Being selectable does not depend on the menu having settled, only Disable takes it away
        // here.
        EXPECT_TRUE(m_menu->GetItemAt(0)->IsSelectable());
        m_menu->GetItemAt(0)->Disable();
        EXPECT_FALSE(m_menu->GetItemAt(0)->IsSelectable());
    }
}

TEST_F(MenuValueButtonsTest, TextsAttributesAndTheirWarnings)
{
    Build("<ToggleButton name='t' text='Vol' value='a' maxValue='3'/>", 1);
    auto* toggle = dynamic_cast<MenuToggleButton*>(m_menu->GetItemAt(0));
    // Build selects the first item, so the plain text shows only after this.
    toggle->Deselect();
    EXPECT_EQ(toggle->ComposeText(), "Vol");
    toggle->Select();
    EXPECT_EQ(toggle->ComposeText(), "<font selected>Vol</font>");
    toggle->Disable();
    // The two looks add up: the disabled colour goes round the outside of the selected font.
    EXPECT_EQ(toggle->ComposeText(), "<color 101 38 0><font selected>Vol</font></color>");
    EXPECT_EQ(toggle->GetBounds().width, 0.0f);

    // The grid has no disabled look; its selected text may be given.
    Build("<GridButton text='[color 9 9 9]Lv[/color]' selectedText='LV' value='a' maxValue='3' position='10,20'/>", 1);
    auto* grid = dynamic_cast<MenuGridButton*>(m_menu->GetItemAt(0));
    grid->Disable();
    // The item is still selected after Disable, and the given text is used as it stands, without
    // the selected font round it.
    EXPECT_EQ(grid->ComposeText(), "LV");
    grid->Deselect();
    // Square brackets in the attribute become the angle brackets of the markup, which could not
    // stand unescaped in an XML attribute.
    EXPECT_EQ(grid->ComposeText(), "<color 9 9 9>Lv</color>");
    EXPECT_EQ(grid->GetBounds().x, 10.0f);
    EXPECT_EQ(grid->GetBounds().y, 20.0f);

    const int warnings = m_log.Warnings();
    Build("<GridButton value='a' maxValue='3' halign='middle'/><ToggleButton value='a' maxValue='3' halign='up'/>", 1);
    // One warning for each button, and each message names the class that found the unknown value.
    EXPECT_EQ(m_log.Warnings(), warnings + 2);
    EXPECT_TRUE(m_log.Contains("MenuGridButton::Create: Unknown halign parameter: middle"));
    EXPECT_TRUE(m_log.Contains("MenuToggleButton::Create: Unknown halign parameter: up"));

    // A grid narrower than one column would divide by zero: it is one wide.
    Build("<GridButton value='a' maxValue='3' gridWidth='0' OnChange='C'/>", 1);
    EXPECT_EQ(dynamic_cast<MenuGridButton*>(m_menu->GetItemAt(0))->GetGridWidth(), 1);
    Send("menu down");
    // With one column, a row down is a step of one, so 1 becomes 2.
    EXPECT_EQ(m_a, 2);
}
