/*
 * Exercises the screen itself: building from XML with groups and macros, running scripts,
 * transitions, selection, lookup, variables, scaling and text expansion. Screens come from fixture
 * files or inline XML and send their commands to the recorder of the fixture, whose answers steer
 * the scripts. Probe items stand in for real kinds, since they expose their fade state and record
 * the messages they get. Loading already runs scripts, so answers must be set before it, and tests
 * interested in later commands clear the record first.
 */
#include "MenuTestSupport.h"

#include "graphics/TextManager.h"
#include "levelgame/menu/MenuStaticText.h"

#include <algorithm>
#include <vector>

namespace
{
using Commands = std::vector<std::string>;

// Lists the names by index, so a comparison checks the order, the number and the duplicates of the
// items at once.
std::vector<std::string> ItemNames(const Menu& menu)
{
    std::vector<std::string> names;
    for (int i = 0; i < menu.GetItemCount(); ++i)
        names.push_back(menu.GetItemAt(i)->GetName());
    return names;
}

class MenuScreenTest : public MenuFixture
{
};
}

TEST_F(MenuScreenTest, GroupsAreBuiltWhenTheirScriptAllowsAndEachRunsTheScreensOnLoad)
{
    // The answer must be in place before the load, because the groups ask while the screen is
    // being built. A negative answer refuses the group.
    m_recorder.answers["Refuse"] = -1;
    std::unique_ptr<CueMenu> menu = LoadScreen("groups");

    // Items in document order; the refused group is skipped, and so is the
    // element of no known kind, without a word.
    EXPECT_EQ(ItemNames(*menu), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(m_log.Errors(), 0);
    EXPECT_FALSE(m_log.Contains("Mystery"));
    EXPECT_EQ(m_log.Warnings(), 0);
    // "OnLoad" after each built group and once at the end; a group without
    // "OnCreate" is built without a command.
    EXPECT_EQ(m_recorder.Commands(), (Commands{"Ask first", "Loaded", "Refuse", "Loaded", "Loaded"}));
    // Reading the commands in order: the first group asks, is built and loads; the second is
    // refused and so loads nothing; the third has no question and just loads; the last "Loaded"
    // belongs to the whole screen. They come from the screen and not from an item, hence the null
    // item.
    for (const CommandRecorder::Sent& sent : m_recorder.sent)
        EXPECT_EQ(sent.item, nullptr);
    EXPECT_EQ(menu->GetCurrentName(), "b");
    EXPECT_TRUE(menu->GetItem("b", 0)->IsSelected());
    EXPECT_FALSE(menu->GetItem("a", 0)->IsSelected());

    // The screen's "OnUpdate" runs at the start of every update.
    m_recorder.sent.clear();
    menu->Update(0.0f);
    EXPECT_EQ(m_recorder.Commands(), (Commands{"Tick"}));
}

TEST_F(MenuScreenTest, MacroParametersReplaceWholeValuesOfTheMacrosDirectChildren)
{
    std::unique_ptr<CueMenu> menu = LoadScreen("macros");

    // TEXT and POS are replaced; TEXT2, "text" and the group's child keep
    // their values; the parameter "name" counts like any other. A missing
    // macro file is skipped without a word.
    EXPECT_EQ(ItemNames(*menu), (std::vector<std::string>{"Hello", "row", "text", "TEXT", "after"}));
    // The item is found under the replaced name, which shows that a parameter reaches the name of
    // an element as well as its text.
    auto* label = dynamic_cast<MenuStaticText*>(menu->GetItem("Hello", 0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetRawText(), "Hello");
    // TEXT2 merely begins like the parameter TEXT. It stays, because a value is replaced only when
    // the whole of it matches.
    EXPECT_EQ(label->GetAlternativeText(), "TEXT2");
    // The macro root's "selected" is honoured, its "OnLoad" never runs.
    EXPECT_EQ(menu->GetCurrentItem(), menu->GetItem("TEXT", 0));
    // The commands of the load are compared as a whole, so an "OnLoad" of the macro would show up
    // here as an extra entry.
    EXPECT_EQ(m_recorder.Commands(), (Commands{"InMacro"}));
    EXPECT_EQ(m_log.Errors(), 0);
    EXPECT_FALSE(m_log.Contains("macro_missing"));
}

TEST_F(MenuScreenTest, AMacroThatUsesItselfStopsWithAnError)
{
    std::unique_ptr<CueMenu> menu = LoadScreen("loop");
    // Each level adds one item before it uses the macro again, so the number of items equals the
    // number of levels that were built.
    EXPECT_EQ(menu->GetItemCount(), Menu::kMaxMacroDepth);
    // The error is logged once, at the level that is refused, and not again while the outer levels
    // finish.
    EXPECT_EQ(m_log.Errors(), 1);
    EXPECT_TRUE(m_log.Contains("macro <loop> nested deeper than 16"));
}

TEST_F(MenuScreenTest, AMacroThatUsesItselfTwiceStopsAtTheScreensMacroLimit)
{
    // Unbounded, the two branches of every level would build 2^16 macros.
    std::unique_ptr<CueMenu> menu = LoadScreen("fork");
    // Each macro that is built leaves one item, so the item count is the number of macros. The
    // limit counts over the whole screen, since depth alone does not bound a macro that branches.
    EXPECT_EQ(menu->GetItemCount(), Menu::kMaxMacros);
    const std::string log = m_log.Text();
    const std::string limit = "more than 1024 macros in one screen; <fork> and the rest not built";
    // Searching again from behind the first hit proves that the message is logged a single time,
    // although many branches are cut off.
    const size_t first = log.find(limit);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(limit, first + 1), std::string::npos);
}

TEST_F(MenuScreenTest, ScriptsSendEachCommandUntilANegativeAnswer)
{
    // One script with the answers the listener gives, the commands expected to reach it and the
    // value RunScript should return.
    struct Case
    {
        const char* script;
        std::map<std::string, int> answers;
        Commands sent;
        int result;
    };
    // The result is the answer to the last command sent. In "A;B" with answers 3 and 7 the 3 does
    // not stop the script and 7 is returned, while in "A;B;C" the -2 for B ends it and C is never
    // sent. Empty pieces between semicolons are skipped, and a script without commands returns 0.
    const Case cases[] = {
        {"SetMenu options;SetMenu main", {}, {"SetMenu options", "SetMenu main"}, 0},
        {"First;Second", {{"First", -1}}, {"First"}, -1},
        {"A;B;C", {{"B", -2}}, {"A", "B"}, -2},
        {"A;B", {{"A", 3}, {"B", 7}}, {"A", "B"}, 7},
        {"", {}, {}, 0},
        {";;", {}, {}, 0},
        {";;A;;;B;", {}, {"A", "B"}, 0},
        // Everything after the first space is the argument, spaces included;
        // a leading space leaves the name empty.
        {"SetVariable 1 difficulty", {}, {"SetVariable 1 difficulty"}, 0},
        {"Say  two  spaces ", {}, {"Say  two  spaces "}, 0},
        {" SetMenu main", {}, {" SetMenu main"}, 0},
    };
    std::unique_ptr<CueMenu> menu = LoadText("<Screen><Probe name='p'/></Screen>");
    MenuItem* item = menu->GetItem("p", 0);
    for (const Case& c : cases)
    {
        // Record and answers are both replaced for each case, so that nothing carries over from
        // the case before.
        m_recorder.sent.clear();
        m_recorder.answers = c.answers;
        EXPECT_EQ(menu->RunScript(item, c.script, nullptr), c.result) << c.script;
        EXPECT_EQ(m_recorder.Commands(), c.sent) << c.script;
        for (const CommandRecorder::Sent& sent : m_recorder.sent)
            EXPECT_EQ(sent.item, item) << c.script;
    }
    // The last case joins to the same line whether the space belongs to the name or separates an
    // empty name from its argument. Only the name itself tells the two apart.
    EXPECT_EQ(m_recorder.sent.back().name, "");

    // The record of the last command sent comes back to the caller.
    m_recorder.answers = {{"Pick", -2}};
    // "Pick 2 3" is the second command and gets -2, so the script stops there. The record holds
    // that command and not "Never" or the earlier "Go 1".
    MenuCommand out;
    EXPECT_EQ(menu->RunScript(item, "Go 1;Pick 2 3;Never", &out), -2);
    EXPECT_EQ(out.item, item);
    EXPECT_STREQ(out.argument, "2 3");
    EXPECT_EQ(out.result, -2);
}

TEST_F(MenuScreenTest, AScriptWithoutListenerSendsNothingAndIsLogged)
{
    Menu menu;
    // The missing listener yields 0, the same as a script that ran without objection, so only the
    // log shows the difference. The empty script that follows has nothing to send and logs
    // nothing, which leaves one error in all.
    EXPECT_EQ(menu.RunScript(nullptr, "SetMenu main", nullptr), 0);
    EXPECT_EQ(menu.RunScript(nullptr, "", nullptr), 0);
    EXPECT_EQ(m_log.Errors(), 1);
}

TEST_F(MenuScreenTest, TransitionsHandOutDelaysByPlaceAndCompleteWhenEveryItemArrives)
{
    std::unique_ptr<CueMenu> menu = LoadText("<Screen>"
                                             "<Probe name='right' x='800' y='0'/>"
                                             "<Probe name='low' x='0' y='600'/>"
                                             "<Probe name='middle' x='400' y='100'/>"
                                             "<Probe name='corner' x='0' y='0'/>"
                                             "</Screen>");
    // The numbers fit up to 0.2 s for the distance across and 0.3 s for the distance down, capped
    // at 0.3 s. The middle item gets 0.1 + 0.05 = 0.15 both ways. The low one would get 0.2 + 0.3
    // fading in and is cut to 0.3. Fading in, the right edge goes first; fading out, the left.
    const struct
    {
        const char* name;
        float fadeIn;
        float fadeOut;
    } delays[] = {
        {"right", 0.0f, 0.2f},
        {"low", 0.3f, 0.3f},
        {"middle", 0.15f, 0.15f},
        {"corner", 0.2f, 0.0f},
    };

    menu->Transition(kMenuFadingIn);
    EXPECT_EQ(menu->GetTransitionState(), kMenuFadingIn);
    for (const auto& d : delays)
    {
        // The transition alone hands out the delays. No update has run yet, so the items still
        // wait with their progress at 0.
        const MenuItem* item = menu->GetItem(d.name, 0);
        EXPECT_EQ(item->GetFadeState(), kMenuFadeWaitIn) << d.name;
        EXPECT_NEAR(item->GetFadeDelay(), d.fadeIn, 1e-6f) << d.name;
        EXPECT_EQ(item->GetFadeProgress(), 0.0f) << d.name;
    }
    // The longest wait ends in the first update, the slides of 1/3 s take
    // two more.
    menu->Update(0.3f);
    for (const auto& d : delays)
        EXPECT_EQ(menu->GetItem(d.name, 0)->GetFadeState(), kMenuFadeSlideIn) << d.name;
    // For the low item the first update used up its whole wait. This one brings its slide to 0.3
    // of 1/3 s, about nine tenths, so the screen is still fading in until the next step.
    menu->Update(0.3f);
    EXPECT_EQ(menu->GetTransitionState(), kMenuFadingIn);
    menu->Update(0.1f);
    EXPECT_EQ(menu->GetTransitionState(), kMenuShown);
    for (const auto& d : delays)
        EXPECT_EQ(menu->GetItem(d.name, 0)->GetFadeState(), kMenuFadeStill) << d.name;

    menu->Transition(kMenuFadingOut);
    for (const auto& d : delays)
    {
        const MenuItem* item = menu->GetItem(d.name, 0);
        EXPECT_EQ(item->GetFadeState(), kMenuFadeWaitOut) << d.name;
        EXPECT_NEAR(item->GetFadeDelay(), d.fadeOut, 1e-6f) << d.name;
        // Fading out runs the progress backwards from 1, so an item leaves from its place.
        EXPECT_EQ(item->GetFadeProgress(), 1.0f) << d.name;
    }
    menu->Update(0.3f);
    menu->Update(0.3f);
    EXPECT_EQ(menu->GetTransitionState(), kMenuFadingOut);
    menu->Update(0.1f);
    EXPECT_EQ(menu->GetTransitionState(), kMenuHidden);
    // When the screen is hidden the items have reached their own final state too.
    EXPECT_EQ(menu->GetItem("low", 0)->GetFadeState(), kMenuFadeGone);

    // A screen without items completes on its first update.
    Menu empty;
    // Without items there is nobody to wait for, but the state still changes in the update and not
    // in the transition call.
    empty.Transition(kMenuFadingIn);
    empty.Update(0.0f);
    EXPECT_EQ(empty.GetTransitionState(), kMenuShown);
    empty.Transition(kMenuFadingOut);
    empty.Update(0.0f);
    EXPECT_EQ(empty.GetTransitionState(), kMenuHidden);
}

TEST_F(MenuScreenTest, ItemsAtPlacesThatAreNoNumbersStillSlideInAndOut)
{
    // x = inf and y = inf make the delay inf - inf, which is no number; such
    // a delay never runs out and the screen would never settle or leave.
    std::unique_ptr<CueMenu> menu = LoadText("<Screen>"
                                             "<Probe name='nan' x='nan' y='0'/>"
                                             "<Probe name='far' x='inf' y='inf'/>"
                                             "<Probe name='corner' x='0' y='0'/>"
                                             "</Screen>");
    // Fading out is tried after fading in has finished, on the same items, because each direction
    // works out its delay differently.
    for (const int transition : {kMenuFadingIn, kMenuFadingOut})
    {
        SCOPED_TRACE(transition);
        menu->Transition(transition);
        // No number starts at once; inf - inf only arises fading in.
        EXPECT_EQ(menu->GetItem("nan", 0)->GetFadeDelay(), 0.0f);
        // Fading out, the infinite place gives an infinite delay, which the cap turns into 0.3 s.
        EXPECT_EQ(menu->GetItem("far", 0)->GetFadeDelay(), transition == kMenuFadingIn ? 0.0f : 0.3f);
        // Three updates cover the longest case: one for the wait of 0.3 s and two for the slide of
        // 1/3 s.
        menu->Update(0.3f);
        menu->Update(0.3f);
        menu->Update(0.3f);
        EXPECT_EQ(menu->GetTransitionState(), transition == kMenuFadingIn ? kMenuShown : kMenuHidden);
    }
}

TEST_F(MenuScreenTest, SelectionMovesWrapAndStopOnlyAtSelectableItems)
{
    std::unique_ptr<CueMenu> menu = LoadText("<Screen>"
                                             "<Probe name='title'/>"
                                             "<Probe name='one' selectable='yes'/>"
                                             "<Probe name='label'/>"
                                             "<Probe name='two' selectable='yes'/>"
                                             "<Probe name='three' selectable='yes'/>"
                                             "</Screen>");
    // Nothing selected: the first item is current.
    EXPECT_EQ(menu->GetCurrentName(), "title");
    // The search starts behind the current item and passes over those that cannot be selected, so
    // the title leads to "one" and "one" leads past the label to "two".
    menu->SelectNext();
    EXPECT_EQ(menu->GetCurrentName(), "one");
    menu->SelectNext();
    EXPECT_EQ(menu->GetCurrentName(), "two");
    // A disabled probe is no longer selectable. The step from "two" therefore finds nothing up to
    // the end and wraps round to "one".
    menu->GetItem("three", 0)->Disable();
    menu->SelectNext();
    EXPECT_EQ(menu->GetCurrentName(), "one");
    // Backwards from "one" the title is skipped, the search wraps to the end, skips the disabled
    // "three" and stops at "two".
    menu->SelectPrevious();
    EXPECT_EQ(menu->GetCurrentName(), "two");
    // One cue for each of the four moves, with no extra cue for skipped items.
    EXPECT_EQ(menu->cues, (std::vector<std::string>{"toggle", "toggle", "toggle", "toggle"}));
    // Exactly one item is selected after a move.
    int selected = 0;
    for (int i = 0; i < menu->GetItemCount(); ++i)
        selected += menu->GetItemAt(i)->IsSelected() ? 1 : 0;
    EXPECT_EQ(selected, 1);

    // Selecting by name does not ask whether the item is selectable. A null name clears the
    // selection, and the first item counts as current again.
    menu->Select("label");
    EXPECT_EQ(menu->GetCurrentName(), "label");
    menu->Select(nullptr);
    EXPECT_EQ(menu->GetCurrentName(), "title");

    // With one item that is not selectable nothing changes and no cue plays.
    std::unique_ptr<CueMenu> single = LoadText("<Screen><Probe name='only'/></Screen>");
    single->SelectNext();
    single->SelectPrevious();
    EXPECT_FALSE(single->GetItem("only", 0)->IsSelected());
    EXPECT_TRUE(single->cues.empty());
    Menu none;
    // An empty screen has no current item, and its name is then an empty string rather than null.
    none.SelectNext();
    EXPECT_EQ(none.GetCurrentItem(), nullptr);
    EXPECT_EQ(none.GetCurrentName(), "");
}

TEST_F(MenuScreenTest, TheBackKeyRunsOnBackOnlyWhileTheScreenIsShown)
{
    std::unique_ptr<CueMenu> menu = LoadScreen("groups");
    // Drops the commands that loading the screen sent.
    m_recorder.sent.clear();
    for (int state : {kMenuFadingIn, kMenuFadingOut, kMenuHidden})
    {
        // The state is set directly and no update follows, since an update would run the
        // "OnUpdate" script and fill the record.
        menu->Transition(state);
        menu->HandleMessage(MessageId("menu back"), nullptr);
    }
    menu->Transition(kMenuShown);
    // Even when shown, the screen itself does nothing on a select. Only the back key has a script
    // at this level.
    menu->HandleMessage(MessageId("menu select"), nullptr);
    EXPECT_TRUE(m_recorder.sent.empty());
    EXPECT_TRUE(menu->cues.empty());

    EXPECT_EQ(menu->HandleMessage(MessageId("menu back"), nullptr), nullptr);
    // The back script holds two commands, yet the cue is played once for the key.
    EXPECT_EQ(m_recorder.Commands(), (Commands{"Back", "SetMenu main"}));
    EXPECT_EQ(menu->cues, (std::vector<std::string>{"cancel"}));

    // A screen whose file was missing has no scripts to run.
    CueMenu empty;
    // The listener is set so that an empty record means no script ran, not that nobody was there
    // to hear it.
    empty.SetListener(&m_recorder);
    empty.Transition(kMenuShown);
    m_recorder.sent.clear();
    empty.HandleMessage(MessageId("menu back"), nullptr);
    empty.Update(0.1f);
    EXPECT_TRUE(m_recorder.sent.empty());
}

TEST_F(MenuScreenTest, ItemsAreFoundByNameAndCountAndRemoved)
{
    std::unique_ptr<CueMenu> menu = LoadText("<Screen>"
                                             "<Probe name='twin'/><Probe name='solo'/><Probe name='twin'/>"
                                             "</Screen>");
    // The second argument counts the items of the same name from 0, so 1 is the second twin and 2
    // is beyond the last.
    EXPECT_TRUE(menu->HasItem("twin", 1));
    EXPECT_FALSE(menu->HasItem("twin", 2));
    EXPECT_EQ(menu->GetItem("twin", 1), menu->GetItemAt(2));
    // Neither the failed HasItem nor the GetItem calls that succeed may log. The check must come
    // before the search for "ghost", which does.
    EXPECT_FALSE(m_log.Contains("GetItem not found"));
    EXPECT_EQ(menu->GetItem("ghost", 0), nullptr);
    EXPECT_TRUE(m_log.Contains("Menu::GetItem not found (ghost)"));
    EXPECT_EQ(menu->SendToItem("solo", MessageId("menu left"), nullptr), nullptr);
    // SendToItem hands the message to the named item and returns its answer, which is null for a
    // probe.
    EXPECT_EQ(Probe(*menu, "solo")->received, (std::vector<std::string>{"menu left"}));

    // Only the first item of that name goes; the second twin stays. An unknown name leaves the
    // screen as it is.
    menu->RemoveItem("twin");
    EXPECT_EQ(ItemNames(*menu), (std::vector<std::string>{"solo", "twin"}));
    menu->RemoveItem("ghost");
    EXPECT_EQ(menu->GetItemCount(), 2);
}

TEST_F(MenuScreenTest, IntegerVariablesPointIntoTheOwnersStorage)
{
    Menu menu;
    int volume = 80;
    int other = 5;
    EXPECT_EQ(menu.GetIntVariable("volume"), nullptr);
    // The menu keeps the address and not the value, so the variable must live as long as the menu
    // may use it. Setting a name again replaces the address, and names are compared with their
    // case.
    menu.SetIntVariable("volume", &volume);
    EXPECT_EQ(menu.GetIntVariable("volume"), &volume);
    menu.SetIntVariable("volume", &other);
    EXPECT_EQ(menu.GetIntVariable("volume"), &other);
    EXPECT_EQ(menu.GetIntVariable("Volume"), nullptr);
}

TEST_F(MenuScreenTest, ScalingMapsTheVirtualScreen)
{
    Menu menu;
    // Each axis has its own factor: 100 * 0.8 = 80 across and 50 * 2 = 100 down. A rectangle has
    // its size scaled as well as its corner, so a width of 300 becomes 240.
    menu.SetScale(0.8f, 2.0f);
    float x = 100.0f;
    float y = 50.0f;
    menu.ScalePoint(x, y);
    EXPECT_FLOAT_EQ(x, 80.0f);
    EXPECT_FLOAT_EQ(y, 100.0f);
    float point[2] = {10.0f, 10.0f};
    menu.ScalePoint(point);
    EXPECT_FLOAT_EQ(point[0], 8.0f);
    EXPECT_FLOAT_EQ(point[1], 20.0f);
    Rect rect(10.0f, 20.0f, 300.0f, 40.0f);
    menu.ScaleRect(rect);
    EXPECT_FLOAT_EQ(rect.x, 8.0f);
    EXPECT_FLOAT_EQ(rect.y, 40.0f);
    EXPECT_FLOAT_EQ(rect.width, 240.0f);
    EXPECT_FLOAT_EQ(rect.height, 80.0f);
}

TEST_F(MenuScreenTest, TextExpansionReplacesLanguageTextsAndStringVariables)
{
    // The text table is shared by the whole process, so it is reset here and again at the end to
    // keep the texts out of other tests.
    TextManager::DestroyInstance();
    const std::string table = "7;seven\r\n12;twelve\r\n20;%7% and %7%\r\n21;again %21%\r\n";
    TextManager::Instance()->LoadBuffer(std::vector<unsigned char>(table.begin(), table.end()), "table");
    Menu menu;
    // The name of a string variable includes its percent signs; it is the token exactly as written
    // in the text.
    menu.SetStringVariable("%player%", "Rex");
    menu.SetStringVariable("%empty%", "");
    // Unknown tokens and lone percent signs stay as they are. In "50% %7%" the first sign must not
    // pair with the second, or the token 7 would be missed. An empty variable is a known one and
    // leaves nothing behind.
    const struct
    {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"100%", "100%"},
        {"%12%", "twelve"},
        {"%x%", "%x%"},
        {"50% %7%", "50% seven"},
        {"Hi %player%!", "Hi Rex!"},
        {"%player%%player%", "RexRex"},
        {"[%empty%]", "[]"},
        // Inserted text is scanned again.
        {"%20%", "seven and seven"},
        {"%12 apples", "%12 apples"},
        {"no tokens", "no tokens"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(menu.ExpandText(c.text), c.expanded) << c.text;
    EXPECT_EQ(m_log.Warnings(), 0);

    // A text that contains its own token stops expanding.
    const std::string looping = menu.ExpandText("%21%");
    // Text 21 puts its own token back each time, so the result is a run of "again" up to the
    // limit. Only its beginning is checked, which keeps the test independent of that limit; rfind
    // from position 0 is a test for a prefix.
    EXPECT_EQ(looping.rfind("again again", 0), 0u);
    EXPECT_EQ(m_log.Warnings(), 1);
    TextManager::DestroyInstance();
}
