/*
 * Drives the cleaning screen through a harness, frame by frame, working the stylus and the tool
 * menu as a player would and comparing the dirt left, the percentage, the house hygiene, the
 * sounds and the messages. A test gets in through Enter, which sets up the career in a lobby
 * screen and then switches over; ChooseTool then picks a tool and waits until it can clean. One
 * fixture runs on the game's own scene file, where amounts and menu layout matter. The other
 * writes a small scene before entering, so that each piece has a known place and size and the
 * frames needed to clean it can be counted.
 */
#include "states/MaintenanceState.h"
#include "tests/states/FrontEndHarness.h"
#include "tests/states/StateTestSupport.h"

#include "core/GameState.h"
#include "core/Random.h"
#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/SceneDescription.h"
#include "states/base/SceneXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace maintenancestatetest
{
// The house menu's stand-in: a screen where no game time runs and whose
// leaving charges nothing, so that the house hygiene and the day a test sets
// reach the cleaning screen unchanged.
class MaintenanceLobbyState : public BaseState
{
public:
    void RenderState() override
    {
        // The overlay goes on last, so that it lies over what the base class has drawn.
        BaseState::RenderState();
        RenderOverlay();
    }
    const char* GetName() const override { return "MaintenanceLobbyState"; }
};

GameState* CreateMaintenanceLobby()
{
    return new MaintenanceLobbyState;
}

// The lambda runs while the namespace's variables are initialised, which puts the lobby into the
// registry before a test asks the harness to start it by name. The bool exists to give that
// initialiser something to fill.
const bool kLobbyRegistered = [] {
    GameStateRegistry().Register("MaintenanceLobbyState", CreateMaintenanceLobby);
    return true;
}();

// Reads the pet's property rather than asking the cleaning screen, so a comparison shows what the
// screen has really written back to the career.
int HouseHygiene()
{
    return PetBehaviour::Instance()->GetProperty(kPropertyHygieneHouse)->GetValue();
}

// The written dirt picture has this one colour throughout, so a single pixel is enough to tell
// whether a piece is drawn at a point.
constexpr RwRGBA kDirtColour{120, 90, 60, 255};

// A tool's menu entry, where the side menu shows it while open.
constexpr int kEntryX = 64;
// An entry lies at y = 200 + 64 times its tool number: tool 2 is tapped at (64, 328).
constexpr int kFirstEntryY = 200;
constexpr int kEntrySpacing = 64;
// More than the half second after the menu closes in which nothing is cleaned.
constexpr int kCoolDownSteps = 17;

struct Entry
{
    int hygiene;
    int day;
    int breed;
};

class MaintenanceTestBase : public testing::Test
{
protected:
    explicit MaintenanceTestBase(const ScreenHarness::Options& options) : m_harness(options) {}

    void SetUp() override
    {
        (void)kLobbyRegistered;
        // Set before a test calls Enter, so the hooks are in place when the lobby starts and the
        // day and the breed are written.
        GameData::SetHooks(ProgramCareerHooks());
    }

    // Sets the house hygiene, the day and the breed in the lobby, then
    // switches to the cleaning screen.
    MaintenanceState* Enter(const Entry& entry)
    {
        // Enter hands back a pointer, and gtest's ASSERT macros work only in functions returning
        // void. Failure is therefore reported as null, and each caller has to assert on the
        // pointer before using it.
        if (!m_harness.Start("MaintenanceLobbyState"))
            return nullptr;
        // The entry's own values are set after the healthy pet is made, so they have the last word
        // on whatever the two have in common.
        MakeHealthyPet();
        GameData::Instance()->SetDay(entry.day);
        GameData::Instance()->SetBreed(entry.breed);
        PetBehaviour::Instance()->GetProperty(kPropertyHygieneHouse)->SetValue(entry.hygiene);
        // A fixed seed makes the dealing of the dirt come out the same on each run. It is set just
        // before the switch, so that nothing done in the lobby can shift the sequence.
        RandomSeed(1234);
        // Counted after the lobby is up, so a later comparison covers only the errors logged by
        // the switch and the cleaning screen.
        m_errorsBefore = m_harness.Errors();
        SwitchManager::Instance()->RequestSwitch("MaintenanceState", GameLoop::kRequestScreen, 0);
        // The screen runs once the fade into it has ended.
        if (!m_harness.RunUntil(
                [&] { return m_harness.CurrentState() == "MaintenanceState" && m_harness.PendingState().empty(); },
                120))
            return nullptr;
        return CurrentStateAs<MaintenanceState>();
    }

    // Nothing is clean and the career has just begun, so each kind is dealt its full 100 units and
    // all of its places are used.
    MaintenanceState* EnterDirty() { return Enter({0, 0, 0}); }

    // Chooses the tool as its menu entry does and lets the cool-down of the
    // closing menu run out, the stylus resting at (x, y).
    void ChooseTool(MaintenanceState* state, int tool, int x, int y)
    {
        // Goes through the menu's own message, so the tool is changed and the menu closed by the
        // same path as a click on the entry. The stylus then waits unpressed: with it held,
        // cleaning would begin inside the steps below, before the test starts to count.
        state->GetToolMenu()->Send("Selected", tool);
        m_harness.SetStylus(x, y, false);
        m_harness.Steps(kCoolDownSteps);
    }

    // Belongs to the fixture, so each test has a screen, a log and a stylus of its own. The stylus
    // keeps its last position and pressed state until it is set again, which the tests use to hold
    // it down over many steps.
    ScreenHarness m_harness;
    int m_errorsBefore = 0;
};

// The game's own data: the scene file, its pictures, texts and sounds.
class MaintenanceStateTest : public MaintenanceTestBase
{
protected:
    MaintenanceStateTest() : MaintenanceTestBase(HouseScreenOptions()) {}
};

TEST_F(MaintenanceStateTest, ADirtyHouseFillsEveryListAndTheHooverStarts)
{
    MaintenanceState* state = EnterDirty();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // A few frames are needed before the percentage can be found among the drawn texts.
    m_harness.Steps(3);
    EXPECT_EQ(m_harness.Errors(), m_errorsBefore) << m_harness.Log();

    for (int kind = 0; kind < MaintenanceState::kKindCount; ++kind)
    {
        EXPECT_EQ(state->GetUnits(kind), MaintenanceState::kMaxUnitsPerKind) << kind;
        EXPECT_EQ(state->CountDirt(kind), 10) << kind;
        // A kind's units plus a half are spread evenly over its pieces: (100 + 0.5) / 10 = 10.05.
        // The half keeps a piece from weighing nothing in a kind that was dealt no units.
        EXPECT_FLOAT_EQ(state->GetWeight(kind), 10.05f) << kind;
        for (const MaintenanceState::DirtItem& item : state->GetDirt(kind))
            EXPECT_NE(item.sprite, nullptr) << kind;
    }
    EXPECT_EQ(state->GetPhase(), MaintenanceState::kCleaning);
    // Five kinds weigh 100.5 each, 502.5 together, and a fifth of that is 100.5. It is shown as
    // 100, so the halves added to the kinds do not push the figure past its end.
    EXPECT_EQ(state->GetDirtyPercent(), 100);
    EXPECT_EQ(HouseHygiene(), 0);
    // The word is looked up rather than written out, so the check holds whatever wording the text
    // data has for it.
    const std::string text = NDSTextManager::Instance()->GetText("DirtyAmount") + " 100%";
    EXPECT_EQ(state->GetDirtText(), text);
    EXPECT_TRUE(m_harness.TextDrawn(text));

    EXPECT_STREQ(state->GetBackState(), "MiniGameMenuState");
    EXPECT_FALSE(state->GetButtonHud()->treatBarShown);
    // The hoover is in hand from the start, with its switching-on sound already chosen, though
    // nobody has picked an entry yet.
    EXPECT_EQ(state->GetSelectedTool(), MaintenanceState::kHoover);
    EXPECT_EQ(state->GetToolSprite(), state->GetSprite("sprHoover"));
    EXPECT_EQ(state->GetToolSoundState(), MaintenanceState::kHooverSwitchedOn);
    ASSERT_NE(state->GetToolVoice(), nullptr);
    EXPECT_EQ(state->GetToolVoice()->GetId(), MaintenanceState::kHooverOnSound);
    EXPECT_EQ(state->GetToolMenu()->GetState(), PcMenuBar::kOpen);
    // While the menu is open the system cursor points, not the tool.
    EXPECT_TRUE(state->IsMouseIconShown());
    EXPECT_EQ(state->GetTextPosition()[0], 480);
    EXPECT_EQ(state->GetTextPosition()[1], 656);
    EXPECT_EQ(state->GetStraplinePosition()[1], 704);
    // The house's own tune plays under the cleaning.
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicIndoor);
    EXPECT_TRUE(NDSSoundEngine::Instance()->IsMusicPlaying());
}

// One row: the career on entry, then how many pieces each kind must show and the percentage they
// add up to. The hygiene moves the percentage, and the day only the number of pieces.
struct Dirtiness
{
    int hygiene;
    int day;
    int itemsPerKind;
    int percent;
};

class MaintenanceDirtinessTest : public MaintenanceStateTest, public testing::WithParamInterface<Dirtiness>
{
};

// Ten places per kind in the game's scene file; later in the career fewer
// of them are used, and a spotless house still shows one piece of each kind.
TEST_P(MaintenanceDirtinessTest, TheHygieneAndTheDayDecideHowMuchDirtLies)
{
    const Dirtiness& c = GetParam();
    MaintenanceState* state = Enter({c.hygiene, c.day, 0});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // With no hygiene or full hygiene the five kinds are dealt alike, which is why one expected
    // count serves for all of them.
    for (int kind = 0; kind < MaintenanceState::kKindCount; ++kind)
        EXPECT_EQ(state->CountDirt(kind), c.itemsPerKind) << "kind " << kind;
    EXPECT_EQ(state->GetDirtyPercent(), c.percent);
    // The screen writes back the complement of the whole percentage, not the value it was entered
    // with. The rows use 0 and 100 percent, where the two agree: 100 gives 0 and 0 gives the full
    // 65536.
    EXPECT_EQ(HouseHygiene(), (100 - c.percent) * PetProperty::kFull / 100);
}

INSTANTIATE_TEST_SUITE_P(HygieneAndDay, MaintenanceDirtinessTest,
                         testing::Values(Dirtiness{0, 0, 10, 100}, Dirtiness{0, 30, 9, 100},
                                         Dirtiness{0, 100, 8, 100}, Dirtiness{0, 150, 7, 100},
                                         Dirtiness{0, 5000, 7, 100}, Dirtiness{65536, 0, 1, 0},
                                         Dirtiness{65536, 400, 1, 0}));

// A list of so many places met on a given day, and how many of them must hold a stain.
struct Share
{
    int day;
    int places;
    int used;
};

class MaintenanceShareTest : public MaintenanceStateTest, public testing::WithParamInterface<Share>
{
};

// Longer lists than the game's own show the share exactly: the places used
// are rounded to the nearest whole one, and the share never falls below
// seventy percent however long the career.
TEST_P(MaintenanceShareTest, TheShareOfPlacesUsedIsRoundedAndHasAFloor)
{
    const Share& c = GetParam();
    MaintenanceState* state = Enter({0, c.day, 0});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // The stains have to hold their full units. With fewer, the number of places used would depend
    // on the units as well, and the row would no longer show the day's share alone.
    ASSERT_EQ(state->GetUnits(MaintenanceState::kStain), MaintenanceState::kMaxUnitsPerKind);
    std::string stains;
    for (int i = 0; i < c.places; ++i)
        stains += "<S sprite=\"sprStain\" posX=\"" + std::to_string(i) + "\" posY=\"10\"/>";
    // Loaded over the scene already entered: the new stain list takes the place of the old one,
    // while the day and the units dealt on entry stay in force.
    ASSERT_TRUE(LoadSceneText(*state, "<Maintenance><StainList>" + stains + "</StainList></Maintenance>"));
    EXPECT_EQ(state->CountDirt(MaintenanceState::kStain), c.used);
}

// Day 115 takes off 23 points and leaves 77%. Rounding up would give 29 of the 37 places, so the
// row separates rounding to the nearest from rounding up.
INSTANTIATE_TEST_SUITE_P(DaysAndLists, MaintenanceShareTest,
                         testing::Values(Share{0, 37, 37},
                                         // 77% of 37 places: 28.49 of them.
                                         Share{115, 37, 28},
                                         // 70% of 50 places, where 71% would round up to 36.
                                         Share{150, 50, 35}, Share{5000, 50, 35}));

// Half of the 500 units a fully dirty house has are dealt, but not evenly: a kind may get more or
// less than 50. Only the sum and the upper limit are therefore fixed, and the pieces are checked
// against each kind's own units.
TEST_F(MaintenanceStateTest, HalfADirtyHouseDealsHalfTheUnits)
{
    MaintenanceState* state = Enter({32768, 0, 0});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    int units = 0;
    for (int kind = 0; kind < MaintenanceState::kKindCount; ++kind)
    {
        // For example, 44 units make (44 + 5) / 10 = 4 pieces and 45 make 5. A kind with fewer
        // than 5 units would round to none, and the lower bound of one piece takes over.
        EXPECT_LE(state->GetUnits(kind), MaintenanceState::kMaxUnitsPerKind);
        // Each place stands for ten units here, rounded to the nearest place.
        EXPECT_EQ(state->CountDirt(kind), std::max(1, (state->GetUnits(kind) + 5) / 10)) << kind;
        units += state->GetUnits(kind);
    }
    EXPECT_EQ(units, 250);
    // The halves added to each kind bring the weights to 252.5, a fifth of which is 50.5. The
    // fraction is dropped, so the house still reads 50 and its hygiene goes back as exactly 32768.
    EXPECT_EQ(state->GetDirtyPercent(), 50);
    EXPECT_EQ(HouseHygiene(), 32768);
}

TEST_F(MaintenanceStateTest, ASpotlessHouseIsCongratulatedOnTheFirstFrame)
{
    MaintenanceState* state = Enter({PetProperty::kFull, 0, 0});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    m_harness.Steps(20);
    EXPECT_EQ(state->GetPhase(), MaintenanceState::kFinished);
    // No units and one piece: (0 + 0.5) / 1. Five such pieces make 2.5, a fifth of that is 0.5,
    // and the percentage comes to 0. That ends the cleaning although the pieces still lie there.
    EXPECT_FLOAT_EQ(state->GetWeight(MaintenanceState::kStain), 0.5f);
    const NDSTextManager* texts = NDSTextManager::Instance();
    // The texts are searched for rather than compared whole, so the box may add something around
    // them.
    EXPECT_NE(state->GetInfoBox()->GetTitleText().GetText().find(texts->GetText("MaintenanceFinishedBox")),
              std::string::npos);
    EXPECT_NE(state->GetInfoBox()->GetBodyText().GetText().find(texts->GetText("MaintenanceFinishedBody")),
              std::string::npos);
    EXPECT_TRUE(state->GetInfoBox()->okShown);
    EXPECT_TRUE(state->GetInfoBox()->GetOkButton()->IsEnabled());
    // With the house finished the menu is both closed and locked, and the system cursor is back
    // for the OK button, since no tool is needed any more.
    EXPECT_EQ(state->GetToolMenu()->GetState(), PcMenuBar::kClosed);
    EXPECT_TRUE(state->GetToolMenu()->locked);
    EXPECT_TRUE(state->IsMouseIconShown());
    // A voice may be left in place or gone altogether; what counts is that none is playing.
    EXPECT_FALSE(state->GetToolVoice() != nullptr && state->GetToolVoice()->IsPlaying());
    EXPECT_EQ(state->GetDirtText(), "");
    EXPECT_FALSE(m_harness.TextDrawn(NDSTextManager::Instance()->GetText("DirtyAmount")));

    // OK only asks for the next screen. It shows as pending here because no further step has been
    // run to carry out the switch.
    state->GetInfoBox()->Send("OkClicked");
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

// One menu entry and what choosing it must leave in hand: the picture, the state of the tool's
// sound and the id of the voice made ready for it.
struct ToolChoice
{
    int tool;
    const char* sprite;
    int soundState;
    int sound;
};

class MaintenanceToolMenuTest : public MaintenanceStateTest, public testing::WithParamInterface<ToolChoice>
{
};

TEST_P(MaintenanceToolMenuTest, ClickingAnEntryTakesUpItsTool)
{
    const ToolChoice& c = GetParam();
    MaintenanceState* state = EnterDirty();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // One frame with the stylus up, so that the tap which follows is a fresh press on a screen
    // that has already run.
    m_harness.Step();
    m_harness.Tap(kEntryX, kFirstEntryY + kEntrySpacing * c.tool);
    EXPECT_EQ(state->GetSelectedTool(), c.tool);
    // The previous tool has caught up with the selected one by the time the tap is over, so the
    // screen no longer sees a change of tool.
    EXPECT_EQ(state->GetPreviousTool(), c.tool);
    EXPECT_EQ(state->GetToolSprite(), state->GetSprite(c.sprite));
    EXPECT_EQ(state->GetToolMenu()->GetState(), PcMenuBar::kClosed);
    EXPECT_EQ(state->GetToolSoundState(), c.soundState);
    ASSERT_NE(state->GetToolVoice(), nullptr);
    EXPECT_EQ(state->GetToolVoice()->GetId(), c.sound);
    // The tap that closes the menu also starts the pause before cleaning. The stylus is still over
    // the menu at that moment, and without the pause the same tap could clean what lies beneath.
    EXPECT_GT(state->GetMenuCoolDown(), 0.0f);
    // The tool follows the stylus while the menu is closed.
    m_harness.SetStylus(600, 400, false);
    m_harness.Step();
    EXPECT_FALSE(state->IsMouseIconShown());
    EXPECT_EQ(state->GetToolSprite()->x, 600);
    EXPECT_EQ(state->GetToolSprite()->y, 400);
}

// The hoover keeps the sound state it had: here the switching-on.
INSTANTIATE_TEST_SUITE_P(
    Tools, MaintenanceToolMenuTest,
    testing::Values(ToolChoice{MaintenanceState::kSpray, "sprSpray", MaintenanceState::kSpraySound, 11},
                    ToolChoice{MaintenanceState::kBroom, "sprBroom", MaintenanceState::kBroomSound, 8},
                    ToolChoice{MaintenanceState::kMop, "sprMop", MaintenanceState::kMopSound, 10},
                    ToolChoice{MaintenanceState::kBrush, "sprBrush", MaintenanceState::kBrushSound, 9},
                    ToolChoice{MaintenanceState::kHoover, "sprHoover", MaintenanceState::kHooverSwitchedOn,
                               MaintenanceState::kHooverOnSound}));

// The menu's tab folds the menu away and brings it back to change tools.
TEST_F(MaintenanceStateTest, TheTabClosesAndReopensTheToolMenu)
{
    MaintenanceState* state = EnterDirty();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    m_harness.Step();
    PcMenuBar* menu = state->GetToolMenu();
    ASSERT_EQ(menu->GetState(), PcMenuBar::kOpen);
    // Found from the sprite itself, so the tap does not depend on where the scene file puts the
    // tab.
    Sprite::Point tab = SpriteCentre(menu->GetToggle());
    m_harness.Tap(tab.x, tab.y);
    EXPECT_EQ(menu->GetState(), PcMenuBar::kClosed);
    // Closing by the tab chooses nothing, so the hoover is still in hand, here and after the
    // reopening below.
    EXPECT_EQ(state->GetSelectedTool(), MaintenanceState::kHoover);

    m_harness.Steps(kCoolDownSteps);
    // Looked up again, because the tab need not be in the same place with the menu closed as it
    // was with the menu open.
    tab = SpriteCentre(menu->GetToggle());
    m_harness.Tap(tab.x, tab.y);
    EXPECT_EQ(menu->GetState(), PcMenuBar::kOpen);
    EXPECT_EQ(state->GetSelectedTool(), MaintenanceState::kHoover);
}

// An entry past the menu's tools is no tool: it is logged and the hoover
// stays in hand, the menu still open.
TEST_F(MaintenanceStateTest, AMenuEntryThatIsNoToolIsLoggedAndIgnored)
{
    MaintenanceState* state = EnterDirty();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    m_harness.Step();
    // The two numbers just outside the range of tools, which runs from 0 to kKindCount - 1. Both
    // ends are tried, since a check of one end alone would let the other be used as an index.
    for (const int entry : {-1, MaintenanceState::kKindCount})
    {
        state->GetToolMenu()->Send("Selected", entry);
        EXPECT_TRUE(m_harness.LogContains("the tool menu chose entry " + std::to_string(entry) + ", which is no tool"))
            << m_harness.Log();
        EXPECT_EQ(state->GetSelectedTool(), MaintenanceState::kHoover) << entry;
        EXPECT_EQ(state->GetToolSprite(), state->GetSprite("sprHoover")) << entry;
        EXPECT_EQ(state->GetToolMenu()->GetState(), PcMenuBar::kOpen) << entry;
    }
}

TEST_F(MaintenanceStateTest, CleaningRaisesTheHouseHygieneAndBackKeepsIt)
{
    MaintenanceState* state = Enter({32768, 0, 0});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // A reference into the screen's own list, so the amount read below is the live one. It stays
    // good only as long as the list is not laid out again.
    const MaintenanceState::DirtItem& stain = state->GetDirt(MaintenanceState::kStain).front();
    // The middle of the stain, worked out from its picture: in the game's own scene the sizes come
    // from the data and are not fixed here.
    const int x = stain.x + stain.sprite->frameWidth / 2;
    const int y = stain.y + stain.sprite->frameHeight / 2;
    ChooseTool(state, MaintenanceState::kSpray, x, y);
    const int percent = state->GetDirtyPercent();
    m_harness.SetStylus(x, y, true);
    // Forty frames are enough for a piece of either size; a large one needs about 25.
    ASSERT_TRUE(m_harness.RunUntil([&] { return stain.amount == 0.0f; }, 40));
    // Gives the percentage and the hygiene one whole frame to follow the stain's end before they
    // are read.
    m_harness.Step();
    EXPECT_LT(state->GetDirtyPercent(), percent);
    const int reached = HouseHygiene();
    EXPECT_EQ(reached, (100 - state->GetDirtyPercent()) * PetProperty::kFull / 100);
    EXPECT_GT(reached, 32768);

    state->GetInfoBox()->Send("BackClicked");
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
    // Leaving early keeps the hygiene reached so far. It is written while the cleaning goes on,
    // not only when the house is finished.
    EXPECT_EQ(HouseHygiene(), reached);
}

TEST_F(MaintenanceStateTest, TheEndOfTheDaySilencesTheRunningHoover)
{
    MaintenanceState* state = EnterDirty();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Closing the menu without choosing leaves the hoover in hand and still starts the pause
    // before cleaning, which the steps below wait out.
    state->GetToolMenu()->Close();
    m_harness.SetStylus(600, 400, false);
    m_harness.Steps(kCoolDownSteps);
    m_harness.SetStylus(600, 400, true);
    m_harness.Step();
    ASSERT_EQ(state->GetToolSoundState(), MaintenanceState::kHooverRunning);
    // Taken before the day ends, because the screen may hold another voice afterwards. The
    // question is whether this one, the running hum, has stopped.
    SoundVoice* hoover = state->GetToolVoice();
    ASSERT_NE(hoover, nullptr);
    EXPECT_TRUE(hoover->IsPlaying());

    // The clock is put shortly before the end of the day, and the message box appearing tells that
    // the day is over. The stylus stays pressed all the while, so the hoover is not silenced by
    // being let go.
    GameData::Instance()->SetTime(17, 59);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetMessageBox()->visible; }, 120));
    EXPECT_FALSE(hoover->IsPlaying());
}

// A scene of the test's own, in a bare game root: one place or two per kind,
// small (32 units) and large (48 units) pieces, 16-unit tools.
class MaintenanceSceneTest : public MaintenanceTestBase
{
protected:
    // Static because it is called while the base class is still being constructed, when there is
    // no fixture object to call a member on. Only the root differs from the options of the other
    // fixture.
    static ScreenHarness::Options Options()
    {
        ScreenHarness::Options options = HouseScreenOptions();
        options.root = ScreenHarness::Root::Temporary;
        return options;
    }

    MaintenanceSceneTest() : MaintenanceTestBase(Options()) {}

    // Puzzles together the five lists. Stains and fur balls vary from test to test; the other
    // three hold one piece each. Grid places count in steps of four screen units, so the puddle
    // lies at (200, 600), the paw print at (400, 600) and the dirt at (600, 600).
    static std::string Lists(const std::string& stains, const std::string& furBalls)
    {
        return "<StainList>" + stains + "</StainList>" + "<FurballList>" + furBalls + "</FurballList>" +
               "<WaterpuddleList><P sprite=\"large\" posX=\"50\" posY=\"150\"/></WaterpuddleList>"
               "<PawprintList><P sprite=\"small\" posX=\"100\" posY=\"150\"/></PawprintList>"
               "<DirtList><P sprite=\"small\" posX=\"150\" posY=\"150\"/></DirtList>";
    }

    // The stains: a small one at (200, 200) and a large one at (400, 200),
    // the only piece drawn with its picture; the fur balls: one near the
    // right edge at (992, 400), one at (200, 400).
    static std::string StandardLists()
    {
        return Lists("<S sprite=\"small\" posX=\"50\" posY=\"50\"/><S sprite=\"big\" posX=\"100\" posY=\"50\"/>",
                     "<F sprite=\"small\" posX=\"248\" posY=\"100\"/><F sprite=\"small\" posX=\"50\" posY=\"100\"/>");
    }

    // Writes the two pictures and the scene file into the temporary root, so it has to run before
    // the screen is entered. The tools' anchors of 8 lie in the middle of their 16 units, which
    // puts the stylus at the centre of the tool. Passing `tools` replaces the whole set of tool
    // sprites, which is how a test leaves some out. The body follows the sprites that its lists
    // name.
    void WriteScene(const std::string& body, const char* tools = nullptr) const
    {
        // The three dirt sprites fill the picture's width side by side: 32 + 48 + 48 = 128.
        // "large" and "big" have the same size but separate cuts, so a test can watch one large
        // piece through its sprite without another piece changing it.
        m_harness.WriteProjectImage("Maintenance/Dirt.tga", 128, 64, [](int, int) { return kDirtColour; });
        m_harness.WriteProjectImage("Maintenance/Tools.tga", 128, 16,
                                    [](int, int) { return RwRGBA{200, 200, 200, 255}; });
        const std::string toolSprites =
            tools != nullptr ? tools
                             : "<ImageSprite name=\"sprSpray\" image=\"tools\" rectX=\"0\" rectWidth=\"16\" "
                               "rectHeight=\"16\" anchorX=\"8\" anchorY=\"8\"/>"
                               "<ImageSprite name=\"sprBroom\" image=\"tools\" rectX=\"16\" rectWidth=\"16\" "
                               "rectHeight=\"16\" anchorX=\"8\" anchorY=\"8\"/>"
                               "<ImageSprite name=\"sprMop\" image=\"tools\" rectX=\"32\" rectWidth=\"16\" "
                               "rectHeight=\"16\" anchorX=\"8\" anchorY=\"8\"/>"
                               "<ImageSprite name=\"sprBrush\" image=\"tools\" rectX=\"48\" rectWidth=\"16\" "
                               "rectHeight=\"16\" anchorX=\"8\" anchorY=\"8\"/>"
                               "<ImageSprite name=\"sprHoover\" image=\"tools\" rectX=\"64\" rectWidth=\"16\" "
                               "rectHeight=\"16\" anchorX=\"8\" anchorY=\"8\"/>";
        m_harness.WriteProjectFile(
            "Maintenance/Maintenance.xml",
            "<Maintenance>"
            "<Images><Image name=\"dirt\" path=\"Maintenance\\Dirt.tga\"/>"
            "<Image name=\"tools\" path=\"Maintenance\\Tools.tga\"/></Images>"
            "<Sprites>"
            "<ImageSprite name=\"small\" image=\"dirt\" rectX=\"0\" rectY=\"0\" rectWidth=\"32\" rectHeight=\"32\"/>"
            "<ImageSprite name=\"large\" image=\"dirt\" rectX=\"32\" rectY=\"0\" rectWidth=\"48\" rectHeight=\"48\"/>"
            "<ImageSprite name=\"big\" image=\"dirt\" rectX=\"80\" rectY=\"0\" rectWidth=\"48\" rectHeight=\"48\"/>" +
                toolSprites + "</Sprites>" + body + "</Maintenance>");
    }

    MaintenanceState* EnterScene(const std::string& body, const Entry& entry = {0, 0, 0}, const char* tools = nullptr)
    {
        WriteScene(body, tools);
        return Enter(entry);
    }

    // Holds the stylus on (x, y) until the piece is gone; the frames it took,
    // or -1 when it is still there after `limit` frames.
    int FramesToClean(const MaintenanceState::DirtItem& item, int x, int y, int limit)
    {
        m_harness.SetStylus(x, y, true);
        for (int frame = 1; frame <= limit; ++frame)
        {
            m_harness.Step();
            if (item.amount == 0.0f)
                return frame;
        }
        return -1;
    }
};

// One attempt at one piece: the tool, the piece by kind and index in its list, and where the
// stylus is held. With `fewest` at 0 the piece must be left untouched and `most` is not used.
struct Scrub
{
    const char* what;
    int tool;
    int kind;
    int item;
    int x;
    int y;
    // Frames of 1/30 s until the piece is gone; 0: it stays.
    int fewest;
    int most;
};

class MaintenanceScrubTest : public MaintenanceSceneTest, public testing::WithParamInterface<Scrub>
{
};

TEST_P(MaintenanceScrubTest, EachKindGoesOnlyWithItsToolAndSmallDirtGoesFaster)
{
    const Scrub& c = GetParam();
    MaintenanceState* state = EnterScene(StandardLists());
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ChooseTool(state, c.tool, c.x, c.y);
    const MaintenanceState::DirtItem& item = state->GetDirt(c.kind)[static_cast<size_t>(c.item)];
    // Sixty frames are two seconds, more than twice what a large piece takes, so a piece still
    // there at the end is not merely slow to go.
    const int frames = FramesToClean(item, c.x, c.y, 60);
    if (c.fewest == 0)
    {
        EXPECT_EQ(frames, -1) << c.what;
        // Exactly 1, not just above 0: the wrong tool or a miss must not wear the piece down even
        // a little.
        EXPECT_EQ(item.amount, 1.0f) << c.what;
        return;
    }
    EXPECT_GE(frames, c.fewest) << c.what;
    EXPECT_LE(frames, c.most) << c.what;
}

// 1.875 a second takes a small piece from 1 below a quarter in 0.4 s, 0.9375
// a second a large one in 0.8 s. The tool's point must lie inside the piece.
constexpr int kSpray = MaintenanceState::kSpray;
constexpr int kMop = MaintenanceState::kMop;
constexpr int kBrush = MaintenanceState::kBrush;
constexpr int kHoover = MaintenanceState::kHoover;

// At 30 frames a second a small piece loses 0.0625 a frame. After 12 frames it stands at exactly
// 0.25, which is not yet below a quarter, so the 13th ends it; a large one loses half as much and
// goes in the 25th. The ranges allow one frame either way. The tool's picture does not count: held
// at x = 232 it reaches from 224 to 240 and overlaps the stain, which stays all the same.
INSTANTIATE_TEST_SUITE_P(
    ToolsAndSizes, MaintenanceScrubTest,
    testing::Values(Scrub{"small stain, spray", kSpray, MaintenanceState::kStain, 0, 216, 216, 12, 14},
                    Scrub{"large stain, spray", kSpray, MaintenanceState::kStain, 1, 420, 220, 24, 26},
                    Scrub{"large puddle, mop", kMop, MaintenanceState::kWaterPuddle, 0, 220, 620, 24, 26},
                    Scrub{"small paw print, brush", kBrush, MaintenanceState::kPawPrint, 0, 416, 616, 12, 14},
                    Scrub{"small dirt, hoover", kHoover, MaintenanceState::kDirt, 0, 616, 616, 12, 14},
                    Scrub{"stain under the hoover", kHoover, MaintenanceState::kStain, 0, 216, 216, 0, 0},
                    Scrub{"paw print under the mop", kMop, MaintenanceState::kPawPrint, 0, 416, 616, 0, 0},
                    Scrub{"beside the stain", kSpray, MaintenanceState::kStain, 0, 244, 216, 0, 0},
                    // The small stain covers (200, 200) to (232, 232); its border is not in
                    // it. The stylus moves in steps of four.
                    Scrub{"on the stain's left border", kSpray, MaintenanceState::kStain, 0, 200, 216, 0, 0},
                    Scrub{"on the stain's right border", kSpray, MaintenanceState::kStain, 0, 232, 216, 0, 0},
                    Scrub{"on the stain's top border", kSpray, MaintenanceState::kStain, 0, 216, 200, 0, 0},
                    Scrub{"on the stain's bottom border", kSpray, MaintenanceState::kStain, 0, 216, 232, 0, 0},
                    Scrub{"just inside the stain's corner", kSpray, MaintenanceState::kStain, 0, 204, 228, 12, 14}));

// Pieces lying on top of each other come off one after the other: a piece
// already gone leaves the one under it to the tool.
TEST_F(MaintenanceSceneTest, StainsOnTopOfEachOtherComeOffInTurn)
{
    // Both stains lie at (200, 200), so a tool at (216, 216) is inside the two of them at once.
    MaintenanceState* state = EnterScene(
        Lists("<S sprite=\"small\" posX=\"50\" posY=\"50\"/><S sprite=\"small\" posX=\"50\" posY=\"50\"/>",
              "<F sprite=\"small\" posX=\"50\" posY=\"100\"/>"));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const std::vector<MaintenanceState::DirtItem>& stains = state->GetDirt(MaintenanceState::kStain);
    ASSERT_EQ(stains.size(), 2u);
    ChooseTool(state, MaintenanceState::kSpray, 216, 216);
    const int top = FramesToClean(stains[0], 216, 216, 30);
    ASSERT_GT(top, 0);
    // The lower stain must be whole when the upper one goes. If the tool wore down everything
    // under it, both would have vanished together.
    EXPECT_EQ(stains[1].amount, 1.0f);
    const int under = FramesToClean(stains[1], 216, 216, 30);
    EXPECT_GT(under, 0);
    EXPECT_EQ(state->CountDirt(MaintenanceState::kStain), 0);
}

TEST_F(MaintenanceSceneTest, ScrubbedDirtFadesAndItsShareLeavesThePercentage)
{
    // A floor to tell the dirt from.
    m_harness.WriteProjectImage("Maintenance/MaintenanceBackground.tga", 1024, 768,
                                [](int, int) { return RwRGBA{40, 160, 200, 255}; });
    // The background is written before this, as the screen takes its pictures from the root when
    // it is entered.
    MaintenanceState* state = EnterScene(StandardLists());
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Two stains of 100.5 units between them, so 50.25 each.
    EXPECT_FLOAT_EQ(state->GetWeight(MaintenanceState::kStain), 50.25f);
    ChooseTool(state, MaintenanceState::kSpray, 420, 220);
    const MaintenanceState::DirtItem& large = state->GetDirt(MaintenanceState::kStain)[1];
    // A corner of the stain, beside the tool at the stylus.
    EXPECT_TRUE(PixelNear(m_harness.Pixel(440, 240), kDirtColour));
    m_harness.SetStylus(420, 220, true);
    // Twelve frames at 0.03125 each leave the large stain at 0.625, well between the two limits
    // checked next.
    m_harness.Steps(12);
    ASSERT_GT(large.amount, 0.25f);
    ASSERT_LT(large.amount, 1.0f);
    // The remaining amount is scaled to an alpha of 0 to 31 and cut to a whole number: 0.625 x 31
    // = 19.375, so 19. Nothing else in this scene is drawn with "big", so the sprite still holds
    // the value this stain gave it.
    EXPECT_EQ(large.sprite->alpha, static_cast<int>(large.amount * 31.0f));
    EXPECT_EQ(large.sprite->depth, 6);
    // A half-scrubbed piece still counts in full. Its weight leaves the sum only when the piece is
    // gone, so the figure drops in jumps and not with every frame.
    EXPECT_EQ(state->GetDirtyPercent(), 100);

    ASSERT_TRUE(m_harness.RunUntil([&] { return large.amount == 0.0f; }, 20));
    m_harness.Step();
    // 502.5 units less the stain's 50.25.
    EXPECT_EQ(state->GetDirtyPercent(), 90);
    EXPECT_EQ(HouseHygiene(), 10 * PetProperty::kFull / 100);
    const std::string shown = NDSTextManager::Instance()->GetText("DirtyAmount") + " 90%";
    EXPECT_EQ(state->GetDirtText(), shown);
    EXPECT_TRUE(m_harness.TextDrawn(shown));
    EXPECT_EQ(state->CountDirt(MaintenanceState::kStain), 1);
    // The same pixel that showed dirt before now shows the floor, so the piece is no longer drawn
    // at all, not just drawn faintly.
    EXPECT_TRUE(PixelNear(m_harness.Pixel(440, 240), RwRGBA{40, 160, 200, 255}));
}

TEST_F(MaintenanceSceneTest, TheSprayHissesOnlyWhileItWorks)
{
    MaintenanceState* state = EnterScene(StandardLists());
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // This point is bare floor. Unlike the mop, the brush and the broom, the spray is heard there
    // too: pressing the stylus is enough.
    ChooseTool(state, MaintenanceState::kSpray, 700, 500);
    SoundVoice* spray = state->GetToolVoice();
    ASSERT_NE(spray, nullptr);
    EXPECT_FALSE(spray->IsPlaying());
    m_harness.SetStylus(700, 500, true);
    m_harness.Step();
    EXPECT_TRUE(state->IsCleaning());
    EXPECT_TRUE(spray->IsPlaying());
    m_harness.SetStylus(700, 500, false);
    m_harness.Step();
    EXPECT_FALSE(spray->IsPlaying());
}

// A tool other than the spray and the hoover, a point where it has work to do, and the id of the
// sound it must then make.
struct ToolSound
{
    int tool;
    // A point on the tool's own dirt.
    int x;
    int y;
    int sound;
};

class MaintenanceToolSoundTest : public MaintenanceSceneTest, public testing::WithParamInterface<ToolSound>
{
};

// The mop, the brush and the broom are heard only once they work on their
// own dirt, not while they rub the bare floor.
TEST_P(MaintenanceToolSoundTest, AToolIsHeardOnlyOnItsOwnDirt)
{
    const ToolSound& c = GetParam();
    MaintenanceState* state = EnterScene(StandardLists());
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ChooseTool(state, c.tool, 700, 500);
    SoundVoice* voice = state->GetToolVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->GetId(), c.sound);
    m_harness.SetStylus(700, 500, true);
    m_harness.Steps(3);
    // The tool counts as cleaning on the bare floor as well, which shows that the silence comes
    // from the missing dirt and not from the menu or its pause.
    ASSERT_TRUE(state->IsCleaning());
    EXPECT_FALSE(voice->IsPlaying());

    m_harness.SetStylus(c.x, c.y, true);
    m_harness.Step();
    EXPECT_TRUE(voice->IsPlaying());
    // Held on, the sound plays on rather than starting over every frame.
    m_harness.Steps(3);
    // A sound started anew in each frame would keep being thrown back to its beginning, so a
    // cursor that has moved on shows that it was left to play.
    EXPECT_GT(PlayCursor(voice), 0u);
}

INSTANTIATE_TEST_SUITE_P(Tools, MaintenanceToolSoundTest,
                         testing::Values(ToolSound{MaintenanceState::kMop, 220, 620, 10},
                                         ToolSound{MaintenanceState::kBrush, 416, 616, 9},
                                         ToolSound{MaintenanceState::kBroom, 216, 416, 8}));

// Follows the hoover's sound through its states: switched on when taken up, running while the
// stylus is pressed, stopped when it is let go, running again at the next press. Opening the menu
// stops it just as letting go does.
TEST_F(MaintenanceSceneTest, TheHooverRunsWhileHeldAndStopsForTheMenu)
{
    MaintenanceState* state = EnterScene(StandardLists());
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetToolSoundState(), MaintenanceState::kHooverSwitchedOn);
    state->GetToolMenu()->Close();
    m_harness.SetStylus(700, 500, false);
    m_harness.Steps(kCoolDownSteps);
    // Waiting out the pause does not start the hum; only a press does.
    EXPECT_EQ(state->GetToolSoundState(), MaintenanceState::kHooverSwitchedOn);

    m_harness.SetStylus(700, 500, true);
    m_harness.Step();
    EXPECT_EQ(state->GetToolSoundState(), MaintenanceState::kHooverRunning);
    EXPECT_EQ(state->GetToolVoice()->GetId(), MaintenanceState::kHooverRunningSound);
    // Kept in a variable of its own, because after the release the screen's voice is the
    // switching-off one and the hum could no longer be asked for.
    SoundVoice* humming = state->GetToolVoice();
    EXPECT_TRUE(humming->IsPlaying());

    // Let go, the running hum gives way to the switching-off.
    m_harness.SetStylus(700, 500, false);
    m_harness.Step();
    EXPECT_EQ(state->GetToolSoundState(), MaintenanceState::kHooverStopped);
    EXPECT_EQ(state->GetToolVoice()->GetId(), MaintenanceState::kHooverOffSound);
    EXPECT_TRUE(state->GetToolVoice()->IsPlaying());
    EXPECT_FALSE(humming->IsPlaying());

    m_harness.SetStylus(700, 500, true);
    m_harness.Step();
    ASSERT_EQ(state->GetToolSoundState(), MaintenanceState::kHooverRunning);
    SoundVoice* running = state->GetToolVoice();
    state->GetToolMenu()->Open();
    // Checked without a step in between: the menu's opening itself silences the hum. The stylus is
    // still pressed, so waiting for a release would leave the hoover running under the open menu.
    EXPECT_FALSE(running->IsPlaying());
    EXPECT_EQ(state->GetToolSoundState(), MaintenanceState::kHooverStopped);
    EXPECT_EQ(state->GetToolVoice()->GetId(), MaintenanceState::kHooverOffSound);
    m_harness.Step();
    EXPECT_FALSE(state->IsCleaning());
}

TEST_F(MaintenanceSceneTest, TheMenuAndItsCoolDownCleanNothing)
{
    MaintenanceState* state = EnterScene(StandardLists());
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const MaintenanceState::DirtItem& small = state->GetDirt(MaintenanceState::kStain)[0];
    // While the menu is open the cursor shows and nothing is cleaned.
    m_harness.SetStylus(216, 216, true);
    m_harness.Steps(5);
    EXPECT_FALSE(state->IsCleaning());
    EXPECT_TRUE(state->IsMouseIconShown());
    EXPECT_EQ(small.amount, 1.0f);

    // Sent directly instead of through ChooseTool, which would wait out the very pause that is
    // measured here.
    state->GetToolMenu()->Send("Selected", MaintenanceState::kSpray);
    ASSERT_EQ(state->GetSelectedTool(), MaintenanceState::kSpray);
    ASSERT_EQ(state->GetToolMenu()->GetState(), PcMenuBar::kClosed);
    m_harness.SetStylus(216, 216, true);
    int quietFrames = 0;
    // The stylus is held from the start, so the loop counts the frames in which a press has no
    // effect. The limit of 30 ends it should cleaning never begin. Half a second is 15 frames, and
    // the bounds leave room for the frame in which the menu closes.
    while (!state->IsCleaning() && quietFrames < 30)
    {
        m_harness.Step();
        if (!state->IsCleaning())
            ++quietFrames;
    }
    // About half a second of 1/30 s frames.
    EXPECT_GE(quietFrames, 12);
    EXPECT_LE(quietFrames, 16);
    EXPECT_TRUE(state->IsCleaning());
    // The stain has already lost something in the very frame in which cleaning starts.
    EXPECT_LT(small.amount, 1.0f);
}

TEST_F(MaintenanceSceneTest, APushedFurBallSlidesAndLeavesTheFloorAtTheEdge)
{
    MaintenanceState* state = EnterScene(StandardLists());
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const std::vector<MaintenanceState::DirtItem>& balls = state->GetDirt(MaintenanceState::kFurBall);
    // The broom starts at x = 196, just left of the ball that covers 200 to 232. The next
    // position, 212, lies on the ball, so the stroke goes 16 units to the right.
    ChooseTool(state, MaintenanceState::kBroom, 196, 416);

    // A stroke to the right pushes the inner ball to the right until it stops.
    m_harness.SetStylus(212, 416, true);
    m_harness.Step();
    // The stored direction points from the new stylus position back to the old one: (196 - 212) /
    // 16 = -1. The ball travels against it, so a stroke to the right gives -1 and still raises x.
    EXPECT_FLOAT_EQ(balls[1].directionX, -1.0f);
    EXPECT_FLOAT_EQ(balls[1].directionY, 0.0f);
    // Lifted and taken far away, so the broom cannot touch the ball a second time while it slides
    // to a stop.
    m_harness.SetStylus(700, 700, false);
    m_harness.Steps(20);
    EXPECT_EQ(balls[1].speed, 0.0f);
    // The push carries the ball about 55 units, from 200 to roughly 255. The bounds leave some
    // room, as the exact way depends on how the speed falls off from frame to frame.
    EXPECT_GT(balls[1].x, 240);
    EXPECT_LT(balls[1].x, 300);
    EXPECT_EQ(balls[1].y, 400);
    EXPECT_EQ(state->CountDirt(MaintenanceState::kFurBall), 2);

    // The ball by the right edge is swept off the floor and counts no more.
    const int percent = state->GetDirtyPercent();
    m_harness.SetStylus(980, 416, false);
    // A step with the stylus up makes (980, 416) the start of the next stroke. Without it the
    // stroke would count from (700, 700) and push the ball in a slanting direction.
    m_harness.Step();
    m_harness.SetStylus(1000, 416, true);
    m_harness.Step();
    m_harness.SetStylus(700, 700, false);
    m_harness.Steps(10);
    EXPECT_EQ(balls[0].amount, 0.0f);
    EXPECT_EQ(state->CountDirt(MaintenanceState::kFurBall), 1);
    EXPECT_LT(state->GetDirtyPercent(), percent);
}

// A fur ball close to one edge and a stroke of eight units towards that edge. Both ends of the
// stroke lie on the ball, so it is pushed whichever of the two points is tested.
struct Sweep
{
    const char* edge;
    // The fur ball's place in the scene's grid.
    int posX;
    int posY;
    // A short stroke of the broom over the ball, towards the edge.
    int fromX;
    int fromY;
    int toX;
    int toY;
};

class MaintenanceSweepTest : public MaintenanceSceneTest, public testing::WithParamInterface<Sweep>
{
};

TEST_P(MaintenanceSweepTest, AFurBallPushedOverAnyEdgeLeavesTheFloor)
{
    const Sweep& c = GetParam();
    const std::string ball =
        "<F sprite=\"small\" posX=\"" + std::to_string(c.posX) + "\" posY=\"" + std::to_string(c.posY) + "\"/>";
    MaintenanceState* state = EnterScene(Lists("<S sprite=\"small\" posX=\"50\" posY=\"50\"/>", ball));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const MaintenanceState::DirtItem& item = state->GetDirt(MaintenanceState::kFurBall).front();
    ChooseTool(state, MaintenanceState::kBroom, c.fromX, c.fromY);
    // The stylus has rested on the ball unpressed during the pause; the ball must still be there,
    // so that only the stroke can account for its going.
    ASSERT_EQ(item.amount, 1.0f) << c.edge;
    m_harness.SetStylus(c.toX, c.toY, true);
    m_harness.Step();
    m_harness.SetStylus(700, 500, false);
    // The ball slides on by itself after the broom is gone, and ten frames are enough to carry it
    // over the edge. On the left it starts at x = 20, and a slide of 55 takes it to about -35,
    // past the edge at 8.
    m_harness.Steps(10);
    EXPECT_EQ(item.amount, 0.0f) << c.edge;
    EXPECT_EQ(state->CountDirt(MaintenanceState::kFurBall), 0) << c.edge;
}

// Each ball lies 12 units inside its edge; a push slides it about 55.
INSTANTIATE_TEST_SUITE_P(Edges, MaintenanceSweepTest,
                         testing::Values(Sweep{"left", 5, 100, 44, 416, 36, 416},
                                         Sweep{"right", 251, 100, 1012, 416, 1020, 416},
                                         Sweep{"top", 100, 5, 416, 44, 416, 36},
                                         Sweep{"bottom", 100, 187, 416, 752, 416, 760}));

// Balls lying on the floor's very edges have not left it.
TEST_F(MaintenanceSceneTest, FurBallsOnTheEdgesOfTheFloorStay)
{
    // In screen units the balls lie at x = 8 and x = 1016 and at y = 8 and y = 760. These are the
    // last positions that still belong to the floor, so a ball must be beyond them, not just on
    // them, to count as gone.
    MaintenanceState* state = EnterScene(Lists("<S sprite=\"small\" posX=\"50\" posY=\"50\"/>",
                                               "<F sprite=\"small\" posX=\"2\" posY=\"100\"/>"
                                               "<F sprite=\"small\" posX=\"254\" posY=\"100\"/>"
                                               "<F sprite=\"small\" posX=\"100\" posY=\"2\"/>"
                                               "<F sprite=\"small\" posX=\"100\" posY=\"190\"/>"));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    m_harness.Steps(5);
    const std::vector<MaintenanceState::DirtItem>& balls = state->GetDirt(MaintenanceState::kFurBall);
    ASSERT_EQ(balls.size(), 4u);
    for (const MaintenanceState::DirtItem& ball : balls)
        EXPECT_EQ(ball.amount, 1.0f) << ball.x << "," << ball.y;
}

TEST_F(MaintenanceSceneTest, CleaningEveryPieceFinishesTheHouse)
{
    // One place per kind: a piece of each.
    MaintenanceState* state = EnterScene(Lists("<S sprite=\"small\" posX=\"50\" posY=\"50\"/>",
                                               "<F sprite=\"small\" posX=\"248\" posY=\"100\"/>"),
                                         {45000, 0, 0});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // The fur ball is left out here because it is pushed and not scrubbed, and it is dealt with
    // after the loop.
    const struct
    {
        int tool;
        int x;
        int y;
    } pieces[] = {{MaintenanceState::kSpray, 216, 216},
                  {MaintenanceState::kMop, 220, 620},
                  {MaintenanceState::kBrush, 416, 616},
                  {MaintenanceState::kHoover, 616, 616}};
    for (const auto& piece : pieces)
    {
        ASSERT_EQ(state->GetPhase(), MaintenanceState::kCleaning);
        ChooseTool(state, piece.tool, piece.x, piece.y);
        m_harness.SetStylus(piece.x, piece.y, true);
        m_harness.Steps(30);
        // Tools and kinds share their numbers, so the tool's number also picks the list of the
        // dirt it cleans.
        EXPECT_EQ(state->CountDirt(piece.tool), 0) << piece.tool;
        // Let go before the next tool is chosen, so that each piece gets a press of its own.
        m_harness.SetStylus(piece.x, piece.y, false);
        m_harness.Step();
    }
    // Four kinds are done and the house is still not finished: the last ball alone keeps the
    // cleaning going.
    ASSERT_EQ(state->GetPhase(), MaintenanceState::kCleaning);
    ChooseTool(state, MaintenanceState::kBroom, 996, 416);
    // The first pressed frame only sets the broom down on the ball, which covers 992 to 1024. The
    // move to 1004 in the next one gives the push its direction to the right.
    m_harness.SetStylus(996, 416, true);
    m_harness.Step();
    m_harness.SetStylus(1004, 416, true);
    m_harness.Step();
    m_harness.SetStylus(700, 700, false);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == MaintenanceState::kFinished; }, 30));
    m_harness.Steps(2);
    // The house entered at 45000 ends at the full value. The percentage is 0, so the whole 65536
    // is written however little was dirty at the start.
    EXPECT_EQ(HouseHygiene(), PetProperty::kFull);
    EXPECT_EQ(state->GetDirtyPercent(), 0);
    EXPECT_TRUE(state->IsMouseIconShown());
    EXPECT_TRUE(state->GetToolMenu()->locked);
    EXPECT_NE(state->GetInfoBox()->GetTitleText().GetText().find(
                  NDSTextManager::Instance()->GetText("MaintenanceFinishedBox")),
              std::string::npos);
    state->GetInfoBox()->Send("OkClicked");
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

// The last piece hoovered up, the hum stops under the congratulation
// though the stylus is still held.
TEST_F(MaintenanceSceneTest, TheHooverFallsSilentWhenTheHouseIsClean)
{
    // The other four lists are absent, so this one piece is all there is to clean and its end
    // finishes the house at once.
    MaintenanceState* state = EnterScene("<DirtList><P sprite=\"small\" posX=\"150\" posY=\"150\"/></DirtList>");
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ChooseTool(state, MaintenanceState::kHoover, 616, 616);
    m_harness.SetStylus(616, 616, true);
    m_harness.Step();
    ASSERT_EQ(state->GetToolSoundState(), MaintenanceState::kHooverRunning);
    // The hum itself is kept, since the screen's voice may be a different one once the house is
    // finished.
    SoundVoice* humming = state->GetToolVoice();
    ASSERT_NE(humming, nullptr);
    EXPECT_TRUE(humming->IsPlaying());
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == MaintenanceState::kFinished; }, 30));
    m_harness.Steps(2);
    EXPECT_TRUE(state->GetToolMenu()->locked);
    EXPECT_FALSE(humming->IsPlaying());
}

TEST_F(MaintenanceSceneTest, PositionsPlaceTheTextAndTheStrapline)
{
    // Only the first two entries have a use; a third is passed over.
    MaintenanceState* state = EnterScene(StandardLists() + "<Positions><Text x=\"300\" y=\"600\"/><Band x=\"4\" "
                                                           "y=\"650\"/><Spare x=\"1\" y=\"2\"/></Positions>");
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetTextPosition()[0], 300);
    EXPECT_EQ(state->GetTextPosition()[1], 600);
    EXPECT_EQ(state->GetStraplinePosition()[0], 4);
    EXPECT_EQ(state->GetStraplinePosition()[1], 650);
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn(state->GetDirtText()));
}

// Positions far off any screen are held at the far-off bound and logged:
// the strapline lays its slices side by side from its position, which at
// the end of the integer range ran past it.
TEST_F(MaintenanceSceneTest, PositionsFarOffTheScreenAreHeld)
{
    // The strapline gets a picture so that its slices really are laid out; without one the
    // positions would be read but the drawing might never use them.
    m_harness.WriteProjectImage("HUD/generic_strapline.tga", 256, 64,
                                [](int, int) { return RwRGBA{90, 60, 30, 255}; });
    // Two kinds of extreme: the text's numbers do not fit into 32 bits at all, while the band's
    // are the largest and the smallest that do.
    MaintenanceState* state = EnterScene(StandardLists() + "<Positions><Text x=\"-99999999999\" y=\"99999999999\"/>"
                                                           "<Band x=\"2147483647\" y=\"-2147483648\"/></Positions>");
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetTextPosition()[0], -SceneXml::kFarOff);
    EXPECT_EQ(state->GetTextPosition()[1], SceneXml::kFarOff);
    EXPECT_EQ(state->GetStraplinePosition()[0], SceneXml::kFarOff);
    EXPECT_EQ(state->GetStraplinePosition()[1], -SceneXml::kFarOff);
    EXPECT_TRUE(m_harness.LogContains("MaintenanceState: x=\"2147483647\" of Band lies far off any screen"))
        << m_harness.Log();
    // Drawing for a few frames puts the held positions to use, and the screen must still be
    // running afterwards.
    m_harness.Steps(3);
    EXPECT_EQ(m_harness.CurrentState(), "MaintenanceState");
}

// The breed's part of the scene file lays its own places over the first
// level's; the units are dealt once.
TEST_F(MaintenanceSceneTest, ABreedPartReplacesThePlacesWithoutDealingAgain)
{
    // Three places at x = 150 x 4 = 600, unlike any stain of the standard lists, so a stain left
    // over from the first level would show in the checks.
    const std::string catStains = "<S sprite=\"large\" posX=\"150\" posY=\"20\"/>"
                                  "<S sprite=\"large\" posX=\"150\" posY=\"40\"/>"
                                  "<S sprite=\"large\" posX=\"150\" posY=\"60\"/>";
    MaintenanceState* state =
        EnterScene(StandardLists() + "<CatOnly><StainList>" + catStains + "</StainList></CatOnly>", {0, 0, 5});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    int units = 0;
    for (int kind = 0; kind < MaintenanceState::kKindCount; ++kind)
        units += state->GetUnits(kind);
    // Five kinds with 100 units each, the full deal for a fully dirty house. Dealing once more for
    // the breed's part would change this sum.
    EXPECT_EQ(units, 500);
    const std::vector<MaintenanceState::DirtItem>& stains = state->GetDirt(MaintenanceState::kStain);
    ASSERT_EQ(stains.size(), 3u);
    EXPECT_EQ(stains[0].x, 600);
    EXPECT_EQ(stains[2].y, 240);
    // The stains' 100.5 are now shared by three pieces instead of two, so the weight follows the
    // new list while the units stay as dealt.
    EXPECT_FLOAT_EQ(state->GetWeight(MaintenanceState::kStain), 33.5f);
    // The first level's fur balls stay.
    EXPECT_EQ(state->CountDirt(MaintenanceState::kFurBall), 2);
    EXPECT_EQ(state->GetDirtyPercent(), 100);
}

// A list longer than any house is cut where counting its share cannot
// overflow; in a fully dirty house every place read is used.
TEST_F(MaintenanceSceneTest, AListOfMorePlacesThanAnyHouseIsCut)
{
    std::string stains;
    for (int i = 0; i < SceneDescription::kMaxEntries; ++i)
        stains += "<S sprite=\"small\" posX=\"10\" posY=\"10\"/>";
    // The six surplus places have another x, 800 instead of 40, so one of them slipping in would
    // show in the check of the positions. The log's 1030 is 1024 + 6.
    for (int i = 0; i < 6; ++i)
        stains += "<S sprite=\"small\" posX=\"200\" posY=\"10\"/>";
    MaintenanceState* state = EnterScene(Lists(stains, "<F sprite=\"small\" posX=\"50\" posY=\"100\"/>"));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_TRUE(m_harness.LogContains("\"StainList\" lists 1030 places, only the first 1024 are read"))
        << m_harness.Log();
    EXPECT_EQ(state->GetUnits(MaintenanceState::kStain), MaintenanceState::kMaxUnitsPerKind);
    const std::vector<MaintenanceState::DirtItem>& placed = state->GetDirt(MaintenanceState::kStain);
    EXPECT_EQ(placed.size(), static_cast<size_t>(SceneDescription::kMaxEntries));
    EXPECT_TRUE(std::all_of(placed.begin(), placed.end(),
                            [](const MaintenanceState::DirtItem& item) { return item.x == 40; }));
}

// A list of exactly as many places as are read is read whole, with nothing
// to log.
TEST_F(MaintenanceSceneTest, AListOfTheMostPlacesReadIsReadWhole)
{
    std::string stains;
    for (int i = 0; i < SceneDescription::kMaxEntries; ++i)
        stains += "<S sprite=\"small\" posX=\"10\" posY=\"10\"/>";
    MaintenanceState* state = EnterScene(Lists(stains, "<F sprite=\"small\" posX=\"50\" posY=\"100\"/>"));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_FALSE(m_harness.LogContains("\"StainList\" lists")) << m_harness.Log();
    EXPECT_EQ(state->GetDirt(MaintenanceState::kStain).size(), static_cast<size_t>(SceneDescription::kMaxEntries));
}

TEST_F(MaintenanceSceneTest, AMissingSceneFileLeavesAnEmptyFloor)
{
    // Enters without writing a scene first, so the temporary root holds no scene file.
    MaintenanceState* state = Enter({0, 0, 0});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    m_harness.Steps(10);
    EXPECT_TRUE(m_harness.LogContains("Maintenance.xml cannot be read")) << m_harness.Log();
    for (int kind = 0; kind < MaintenanceState::kKindCount; ++kind)
        EXPECT_TRUE(state->GetDirt(kind).empty());
    EXPECT_EQ(state->GetToolSprite(), nullptr);
    // No pieces weigh nothing, so the house counts as clean and finishes by itself. A missing file
    // ends in the congratulation rather than in a screen with nothing to do.
    EXPECT_EQ(state->GetDirtyPercent(), 0);
    EXPECT_EQ(state->GetPhase(), MaintenanceState::kFinished);
}

TEST_F(MaintenanceSceneTest, BadListsAreLoggedAndTheRestStillCleansUp)
{
    // No dirt list, an empty paw print list, a stain naming an unknown picture.
    const std::string body =
        "<StainList><S sprite=\"nothing\" posX=\"10\" posY=\"10\"/><S sprite=\"small\" posX=\"50\" "
        "posY=\"50\"/></StainList>"
        "<FurballList><F sprite=\"small\" posX=\"50\" posY=\"100\"/></FurballList>"
        "<WaterpuddleList><P sprite=\"large\" posX=\"50\" posY=\"150\"/></WaterpuddleList>"
        "<PawprintList/>";
    MaintenanceState* state = EnterScene(body);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    m_harness.Step();
    EXPECT_TRUE(m_harness.LogContains("no \"DirtList\"")) << m_harness.Log();
    EXPECT_TRUE(m_harness.LogContains("'nothing'")) << m_harness.Log();
    EXPECT_TRUE(state->GetDirt(MaintenanceState::kDirt).empty());
    EXPECT_TRUE(state->GetDirt(MaintenanceState::kPawPrint).empty());
    // An empty list has no pieces to share the units, so the weight is 0 instead of the result of
    // a division by zero.
    EXPECT_EQ(state->GetWeight(MaintenanceState::kPawPrint), 0.0f);
    // The stain with the unknown picture is dropped and not kept as a piece without a sprite,
    // which could never be seen. The one that follows it is still placed.
    ASSERT_EQ(state->GetDirt(MaintenanceState::kStain).size(), 1u);
    EXPECT_EQ(state->GetDirt(MaintenanceState::kStain)[0].x, 200);
    // Only the placed kinds count: 0.2 x (100.5 x 3).
    EXPECT_EQ(state->GetDirtyPercent(), 60);

    ChooseTool(state, MaintenanceState::kSpray, 216, 216);
    m_harness.SetStylus(216, 216, true);
    m_harness.Steps(20);
    EXPECT_EQ(state->CountDirt(MaintenanceState::kStain), 0);
    // One of three placed kinds is gone, and 0.2 x 201 = 40.2 leaves 40. The kinds without pieces
    // keep the figure low from the start but do not hold up the cleaning.
    EXPECT_EQ(state->GetDirtyPercent(), 40);
}

TEST_F(MaintenanceSceneTest, AHooverWithoutAPictureIsLoggedOnEntry)
{
    // Only the spray has a picture, while the hoover is what the screen takes up first, so the gap
    // is noticed on entry without any choice from the menu.
    const char* tools = "<ImageSprite name=\"sprSpray\" image=\"tools\" rectWidth=\"16\" rectHeight=\"16\"/>";
    MaintenanceState* state = EnterScene(StandardLists(), {0, 0, 0}, tools);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_TRUE(m_harness.LogContains("no tool sprite 'sprHoover'")) << m_harness.Log();
    EXPECT_EQ(state->GetToolSprite(), nullptr);
    // The tool stays selected even without its picture; only the sprite is null, so code that uses
    // the sprite has to allow for that.
    EXPECT_EQ(state->GetSelectedTool(), MaintenanceState::kHoover);
}

TEST_F(MaintenanceSceneTest, AToolWithoutAPictureNeitherShowsNorCleans)
{
    // Every tool but the spray.
    const char* tools = "<ImageSprite name=\"sprBroom\" image=\"tools\" rectWidth=\"16\" rectHeight=\"16\"/>"
                        "<ImageSprite name=\"sprMop\" image=\"tools\" rectWidth=\"16\" rectHeight=\"16\"/>"
                        "<ImageSprite name=\"sprBrush\" image=\"tools\" rectWidth=\"16\" rectHeight=\"16\"/>"
                        "<ImageSprite name=\"sprHoover\" image=\"tools\" rectWidth=\"16\" rectHeight=\"16\"/>";
    MaintenanceState* state = EnterScene(StandardLists(), {0, 0, 0}, tools);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // The choice goes through like any other and the pause is waited out, so neither the menu nor
    // the cool-down can be the reason why nothing is cleaned below.
    ChooseTool(state, MaintenanceState::kSpray, 216, 216);
    EXPECT_TRUE(m_harness.LogContains("no tool sprite 'sprSpray'")) << m_harness.Log();
    EXPECT_EQ(state->GetToolSprite(), nullptr);
    const MaintenanceState::DirtItem& small = state->GetDirt(MaintenanceState::kStain)[0];
    m_harness.SetStylus(216, 216, true);
    // Twenty frames would be enough for a small stain, which goes in about 13, so an amount of
    // exactly 1 shows that the tool did no work at all.
    m_harness.Steps(20);
    EXPECT_EQ(small.amount, 1.0f);
    EXPECT_EQ(state->GetPhase(), MaintenanceState::kCleaning);
}
} // namespace maintenancestatetest
