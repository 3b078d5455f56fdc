/*
 * Exercises the dressing room screen: which menu entries it enables, how accessories are stepped
 * through and worn, and where it leads next. Fixture tests go through Enter, which prepares the
 * career in the shared GameData before the screen opens; they then act by menu message, key or
 * stylus and mostly step the harness before reading the outcome from the state, GameData, the pet
 * or the log. Scene tests need no harness: they load scene text into a bare AccessoriseState. Two
 * numberings run side by side: a position in the whole inventory, and an index within one group,
 * where 0 means nothing is worn.
 */
#include "states/AccessoriseState.h"
#include "tests/core/LogCapture.h"
#include "tests/states/StateTestSupport.h"

#include "framework/Animation.h"
#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/ButtonHud.h"
#include "states/base/SceneXml.h"
#include "states/base/InfoBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vk = platform::vk;

namespace
{
// Inside the hat group's arrows of the scene file (left at grid (92, 20),
// right at (156, 20), each 16 x 64 units).
constexpr int kDressingHatLeftX = 92 * 4 + 8;
// The factor 4 takes grid units to screen units, and half of 16 and half of 64 are added to hit
// the middle of an arrow. The right arrow is thus touched at (632, 112) and the left one at (376,
// 112).
constexpr int kDressingHatRightX = 156 * 4 + 8;
constexpr int kDressingHatArrowY = 20 * 4 + 32;

// Searches the whole inventory for the id and gives its position there, or -1 when no item has it.
// This is the numbering of GetCurrentItem and of the log, not the index within a group that the
// career's setters take.
int DressingInventoryPosition(const char* id)
{
    std::vector<Item>& items = GameData::Instance()->GetItems();
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

// The last equip line names the inventory index, and the group's line
// follows it.
bool DressingLoggedEquip(const std::string& log, int item, const std::string& groupLine)
{
    // A longer number that merely starts with the wanted one does not pass. Looking for item 1 in
    // "Equip: 12" leaves "2" as the next text, which is not the group's name.
    const std::string equip = "Equip: " + std::to_string(item);
    const size_t at = log.rfind(equip);
    // An equip line after the match means that the wanted item was not the last one put on, so an
    // older line from an earlier step cannot satisfy the check.
    if (at == std::string::npos || log.find("Equip: ", at + equip.size()) != std::string::npos)
        return false;
    // Skipping both kinds of line-end character makes the check independent of the log's line
    // endings. Only the length of groupLine is compared, so more log text may follow.
    const size_t group = log.find_first_not_of("\r\n", at + equip.size());
    return group != std::string::npos && log.compare(group, groupLine.size(), groupLine) == 0;
}

// The step clicks are shorter than a loaded machine's frame, so whether one
// still plays says little. Playing an effect sets its voice to the effects
// volume; a voice marked with an odd volume shows whether it was played since.
constexpr float kDressingUnplayedVolume = 0.123f;

// Call this before the action under test and DressingSoundPlayed after it. An id without a voice
// is left alone, and the later check counts it as unplayed for as long as it has none.
void DressingMarkUnplayed(int id)
{
    if (SoundVoice* voice = NDSSoundEngine::Instance()->GetSound(id))
        voice->SetVolume(kDressingUnplayedVolume);
}

// The fade into the dressing room needs no frame-exact clock.
constexpr float kDressingFadeStep = 0.1f;

// The exact float comparison is meant: the mark is one constant, written and read back without
// arithmetic. Without a preceding mark, a voice left over from earlier would count as played.
bool DressingSoundPlayed(int id)
{
    const SoundEntry& entry = NDSSoundEngine::Instance()->GetEntry(id);
    return entry.voice != nullptr && entry.voice->GetVolume() != kDressingUnplayedVolume;
}

// The career as a bath leaves it: accessories of the test's choosing are
// owned and put on before the dressing room opens.
class AccessoriseStateTest : public testing::Test
{
protected:
    // The hooks go in before a test body runs, so they are in place when Enter starts the harness
    // and touches the career.
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    // Starts on the feeding screen, makes the pet healthy, lets the test change the career and
    // only then asks for the dressing room. The order matters, because the screen picks up the
    // owned and worn items when it opens. Gives null when the start or the switch fails, so
    // callers assert on the result before using it.
    AccessoriseState* Enter(const std::function<void(GameData&)>& career)
    {
        if (!m_harness.Start("FeedingState"))
            return nullptr;
        MakeHealthyPet();
        career(*GameData::Instance());
        SwitchManager::Instance()->RequestSwitch("AccessoriseState", GameLoop::kRequestScreen, 0);
        // Waiting for an empty pending state as well matters to tests that read PendingState
        // later: whatever they find there was caused by their own action and not by this switch.
        if (!m_harness.RunUntil(
                [&] { return m_harness.CurrentState() == "AccessoriseState" && m_harness.PendingState().empty(); },
                100, kDressingFadeStep))
            return nullptr;
        // One further step gives the new screen a turn of its own before the test looks at it.
        m_harness.Step();
        return CurrentStateAs<AccessoriseState>();
    }

    static bool EntryEnabled(const AccessoriseState& state, int entry)
    {
        return state.GetMenu()->GetEntry(entry)->IsEnabled();
    }

    // Gives the index within the group, with 0 for nothing worn. The group must be one of the six,
    // since the cast would turn a negative number into a huge index.
    int Equipped(int group) const { return GameData::Instance()->GetEquippedItems()[static_cast<size_t>(group)]; }

    // The test framework builds a new fixture object for each test, so each one also gets a new
    // harness.
    ScreenHarness m_harness{HouseScreenOptions()};
};

// Covers three cases at once: the neck wears an owned item, the body owns one but wears none, and
// the face wears one whose count is 0. Only the first yields a current item, while the first two
// both enable their entries.
TEST_F(AccessoriseStateTest, OpensOnTheEquippedItemsWithEmptyGroupsDisabled)
{
    AccessoriseState* state = Enter([](GameData& career) {
        career.SetItemCount("Basiccollar", 1);
        career.SetItemCount("Nametag", 1);
        career.SetItemCount("Gemcoat", 1);
        career.SetItemCount("Raybans", 0);
        // The setters take the index within the group: 2 in the neck group is the Nametag, as the
        // current item checked below confirms.
        career.SetNeckItem(2);
        career.SetBodyItem(0);
        // Equipped but no longer owned: nothing to show.
        career.SetFaceItem(1);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();

    EXPECT_EQ(state->GetCurrentGroup(), AccessoriseState::kNoGroup);
    EXPECT_FALSE(state->IsEditing());
    EXPECT_EQ(state->GetCurrentItem(kAccessoryNeck), DressingInventoryPosition("Nametag"));
    EXPECT_EQ(state->GetCurrentItem(kAccessoryBody), AccessoriseState::kNoItem);
    EXPECT_EQ(state->GetCurrentItem(kAccessoryFace), AccessoriseState::kNoItem);

    // Body and neck come first and are the groups with something owned. The face entry stays
    // disabled although an index is set for it, because ownership decides and not what is worn.
    // The seventh entry belongs to no group.
    const bool enabled[AccessoriseState::kMenuEntryCount] = {true, true, false, false, false, false, false};
    for (int entry = 0; entry < AccessoriseState::kMenuEntryCount; ++entry)
        EXPECT_EQ(EntryEnabled(*state, entry), enabled[entry]) << "entry " << entry;

    EXPECT_EQ(state->GetBackState(), std::string("MiniGameMenuState"));
    EXPECT_FALSE(state->GetButtonHud()->treatBarShown);
    EXPECT_TRUE(TextureLoadedFrom("Accessorise\\Background"));
    EXPECT_TRUE(m_harness.LogContains("\ncurrent theme: " + std::to_string(GameData::Instance()->GetContestTheme())));
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

// One owned accessory of a group enables that group's entry and no other.
class AccessoriseGroupEntryTest : public AccessoriseStateTest, public testing::WithParamInterface<const char*>
{
};

// Clears the count of each item that belongs to a group before granting the one under test, so
// nothing a new career already owns can enable a second entry. Items with a negative group are no
// accessories and keep their counts.
TEST_P(AccessoriseGroupEntryTest, AGroupsEntryIsEnabledExactlyWhenOneOfItsItemsIsOwned)
{
    const char* owned = GetParam();
    AccessoriseState* state = Enter([owned](GameData& career) {
        for (Item& item : career.GetItems())
        {
            if (item.group >= 0)
                item.count = 0;
        }
        career.SetItemCount(owned, 1);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const Item* item = GameData::Instance()->GetItem(DressingInventoryPosition(owned));
    ASSERT_NE(item, nullptr);
    // Menu entries and groups share their numbers, so the item's own group names the one entry
    // expected to be enabled. The loop stops at the group count because the contest entry depends
    // on the day and not on ownership.
    for (int entry = 0; entry < AccessoriseState::kGroupCount; ++entry)
        EXPECT_EQ(EntryEnabled(*state, entry), entry == item->group) << "entry " << entry;
}

INSTANTIATE_TEST_SUITE_P(OneItem, AccessoriseGroupEntryTest,
                         testing::Values("Sheriffcoat", "Collarbell", "Hiphopcap", "Starglasses", "Goldribbon",
                                         "Slippers"));

// The scene file stands the pet at the origin turned 30 degrees about the
// vertical, a cat 10 units nearer the camera.
class AccessorisePetPlaceTest : public AccessoriseStateTest, public testing::WithParamInterface<bool>
{
};

TEST_P(AccessorisePetPlaceTest, ThePetStandsWhereTheSceneFilePutsItAndBreathes)
{
    const bool cat = GetParam();
    AccessoriseState* state = Enter([cat](GameData& career) {
        // Breed numbers begin with the dogs, so the number of dog breeds is itself the first
        // number that is not a dog. The assertion on IsDog below guards this.
        if (cat)
            career.SetBreed(GameData::kDogBreedCount);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_EQ(GameData::Instance()->IsDog(), !cat);
    const Pet* pet = Pet::Instance();
    EXPECT_FLOAT_EQ(pet->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(pet->GetPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(pet->GetPosition().z, cat ? 10.0f : 0.0f);
    // A quaternion holds the sine and cosine of half the angle, so a turn of 30 degrees is checked
    // with 15: y is about -0.2588 and w about 0.9659. The minus sign gives the direction of the
    // turn.
    const float halfTurn = 15.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(pet->GetOrientation().y, -std::sin(halfTurn), 1e-4f);
    EXPECT_NEAR(pet->GetOrientation().w, std::cos(halfTurn), 1e-4f);

    const Animation* breathing = AnimationManager::Instance()->GetPetAnimation(AccessoriseState::kBreathingAnimation);
    ASSERT_NE(breathing, nullptr);
    EXPECT_EQ(breathing->GetWeight(), 1.0f);
    // Breathing is shown by the animation's time moving on over three steps. The comparison would
    // fail if the time went back to the start within them.
    const float before = breathing->GetTime();
    m_harness.Steps(3);
    EXPECT_GT(breathing->GetTime(), before);
}

// Bool supplies false and then true, which the name function turns into Dog and Cat so that a
// failing case can be told by its name.
INSTANTIATE_TEST_SUITE_P(Breeds, AccessorisePetPlaceTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Cat" : "Dog"; });

// The outdoor track is started behind the screen's back, and a single step must bring the indoor
// one back. Choosing the music only on entry would not pass.
TEST_F(AccessoriseStateTest, TheIndoorMusicTakesOverAgainFromAnyOtherTrack)
{
    ASSERT_NE(Enter([](GameData&) {}), nullptr) << m_harness.Log();
    NDSSoundEngine::Instance()->PlayMusic(BaseState::kMusicOutdoor);
    m_harness.Step();
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicIndoor);
}

TEST_F(AccessoriseStateTest, TheEndOfTheDayOpensItsBoxOverTheDressingRoom)
{
    AccessoriseState* state = Enter([](GameData&) {});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // The box may not exist yet or may exist hidden; either will do as a start. It must not be
    // showing already, or the check after the time change would prove nothing.
    ASSERT_FALSE(state->GetMessageBox() != nullptr && state->GetMessageBox()->visible);
    GameData::Instance()->SetTime(18, 0);
    m_harness.Step();
    ASSERT_NE(state->GetMessageBox(), nullptr);
    EXPECT_TRUE(state->GetMessageBox()->visible);
    // The expected title is looked up under its text key, so the test does not depend on the
    // wording.
    EXPECT_EQ(state->GetMessageBox()->GetTitleText().GetText(), NDSTextManager::Instance()->GetText("EndOfDayBox"));
}

TEST_F(AccessoriseStateTest, ArrowPositionsComeFromTheSceneFileOnTheHandheldGrid)
{
    AccessoriseState* state = Enter([](GameData&) {});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // The rows follow the group numbers and hold left x, left y, right x and right y in grid
    // units. The first value, 84, must therefore come out as 336 after scaling by 4.
    const int expected[AccessoriseState::kGroupCount][4] = {{84, 84, 164, 84},   {88, 64, 160, 64},
                                                            {92, 20, 156, 20},   {90, 42, 158, 42},
                                                            {72, 72, 176, 72},   {84, 118, 164, 118}};
    for (int group = 0; group < AccessoriseState::kGroupCount; ++group)
    {
        const AccessoriseState::ArrowPositions& arrows = state->GetArrowPositions(group);
        EXPECT_EQ(arrows.leftX, expected[group][0] * 4) << group;
        EXPECT_EQ(arrows.leftY, expected[group][1] * 4) << group;
        EXPECT_EQ(arrows.rightX, expected[group][2] * 4) << group;
        EXPECT_EQ(arrows.rightY, expected[group][3] * 4) << group;
    }
    ASSERT_NE(state->GetLeftArrow(), nullptr);
    ASSERT_NE(state->GetRightArrow(), nullptr);
    // The arrows must also be found under their names in the state's sprite list, and as the very
    // same objects, not copies.
    EXPECT_EQ(state->GetSprite("LeftArrow"), state->GetLeftArrow());
    EXPECT_EQ(state->GetSprite("RightArrow"), state->GetRightArrow());
    EXPECT_NE(state->GetImage("arrowImage"), nullptr);
    EXPECT_EQ(state->GetLeftArrow()->GetFrameCount(), AccessoriseState::kArrowFrames);
    EXPECT_EQ(state->GetLeftArrow()->depth, AccessoriseState::kArrowDepth);
    // The frames lie side by side, the right arrow's a row lower.
    EXPECT_EQ(state->GetLeftArrow()->GetFrameRecord(1)->sourceX, 16);
    // With frames 16 units wide, frame 2 starts at 32. The right arrow's row starts at 64, one
    // arrow height below the left arrow's.
    EXPECT_EQ(state->GetRightArrow()->GetFrameRecord(2)->sourceX, 32);
    EXPECT_EQ(state->GetRightArrow()->GetFrameRecord(0)->sourceY, 64);
}

// The neck entry mixes a good value, two missing ones and an unreadable one. Its leftX of 5
// becomes 20, and the others become 0 without spoiling the good value or the body entry before it.
TEST(AccessoriseSceneTest, MissingArrowEntriesStayAtTheOrigin)
{
    const std::string text = "<Accessorise><ArrowPositions>"
                             "<Body leftX=\"10\" leftY=\"20\" rightX=\"30\" rightY=\"40\"/>"
                             "<Neck leftX=\"5\" rightX=\"x\"/>"
                             "</ArrowPositions></Accessorise>";
    AccessoriseState state;
    ASSERT_TRUE(LoadSceneText(state, text));
    const AccessoriseState::ArrowPositions& body = state.GetArrowPositions(kAccessoryBody);
    EXPECT_EQ(body.leftX, 40);
    EXPECT_EQ(body.leftY, 80);
    EXPECT_EQ(body.rightX, 120);
    EXPECT_EQ(body.rightY, 160);
    // Absent or unreadable attributes read as 0.
    EXPECT_EQ(state.GetArrowPositions(kAccessoryNeck).leftX, 20);
    EXPECT_EQ(state.GetArrowPositions(kAccessoryNeck).leftY, 0);
    EXPECT_EQ(state.GetArrowPositions(kAccessoryNeck).rightX, 0);
    // Body and neck are the first two groups, so starting at the hat covers the groups for which
    // the text has no entry.
    for (int group = kAccessoryHat; group < AccessoriseState::kGroupCount; ++group)
    {
        const AccessoriseState::ArrowPositions& arrows = state.GetArrowPositions(group);
        EXPECT_EQ(arrows.leftX + arrows.leftY + arrows.rightX + arrows.rightY, 0) << group;
    }
    // A scene without the block, or none at all, changes nothing.
    state.LoadScene(nullptr);
    // Loading no scene must keep what was read earlier: the body's leftX is still 10 * 4 = 40.
    EXPECT_EQ(state.GetArrowPositions(kAccessoryBody).leftX, 40);
}

// Scaling 2000000000 by 4 gives 8000000000, far beyond the largest 32-bit int, 2147483647, so the
// value has to be held before it is multiplied. 99999999999 does not even fit before scaling. The
// 7 shows that ordinary values in the same entry pass unchanged.
TEST(AccessoriseSceneTest, ArrowPositionsFarOffTheScreenAreHeldWhereScalingCannotOverflow)
{
    const std::string text = "<Accessorise><ArrowPositions>"
                             "<Body leftX=\"2000000000\" leftY=\"-2000000000\" rightX=\"99999999999\" rightY=\"7\"/>"
                             "</ArrowPositions></Accessorise>";
    // The capture has to exist before the scene is loaded, since the warning is written during
    // loading.
    LogCapture log;
    AccessoriseState state;
    ASSERT_TRUE(LoadSceneText(state, text));
    const AccessoriseState::ArrowPositions& body = state.GetArrowPositions(kAccessoryBody);
    EXPECT_EQ(body.leftX, SceneXml::kFarOff * AccessoriseState::kGridScale);
    EXPECT_EQ(body.leftY, -SceneXml::kFarOff * AccessoriseState::kGridScale);
    EXPECT_EQ(body.rightX, SceneXml::kFarOff * AccessoriseState::kGridScale);
    EXPECT_EQ(body.rightY, 7 * AccessoriseState::kGridScale);
    EXPECT_TRUE(log.Contains("AccessoriseState: leftX=\"2000000000\" of Body lies far off any screen")) << log.Text();
}

// Six entries are what the scene file should give; more are logged and left
// unread, so that no entry lands past the six groups.
TEST(AccessoriseSceneTest, EntriesPastTheSixGroupsAreLoggedAndLeftUnread)
{
    // The entries here share one tag name, which shows that the order and not the name assigns
    // them to groups. leftX counts up from 1, so the sixth entry can be told by its 6.
    std::string text = "<Accessorise><ArrowPositions>";
    for (int group = 0; group < AccessoriseState::kGroupCount; ++group)
        text += "<Group leftX=\"" + std::to_string(group + 1) + "\" leftY=\"1\" rightX=\"1\" rightY=\"1\"/>";
    const std::string six = text + "</ArrowPositions></Accessorise>";
    const std::string seven =
        text + "<Extra leftX=\"9\" leftY=\"9\" rightX=\"9\" rightY=\"9\"/></ArrowPositions></Accessorise>";
    const char* warning = "AccessoriseState: 7 arrow positions given, the first 6 are read";
    {
        // The inner block ends this capture before the second one starts, so the two loads are
        // logged apart.
        LogCapture log;
        AccessoriseState state;
        ASSERT_TRUE(LoadSceneText(state, six));
        EXPECT_FALSE(log.Contains("arrow positions given")) << log.Text();
        EXPECT_EQ(state.GetArrowPositions(kAccessoryFeet).leftX, 6 * AccessoriseState::kGridScale);
    }
    LogCapture log;
    AccessoriseState state;
    ASSERT_TRUE(LoadSceneText(state, seven));
    EXPECT_TRUE(log.Contains(warning)) << log.Text();
    // The feet are the last group. They must still hold 6 * 4 = 24 and not the 36 that the extra
    // entry would have given them.
    EXPECT_EQ(state.GetArrowPositions(kAccessoryFeet).leftX, 6 * AccessoriseState::kGridScale);
    // The group and the items must also keep their starting values, which an entry stored beyond
    // the arrow positions might have overwritten.
    EXPECT_EQ(state.GetCurrentGroup(), AccessoriseState::kNoGroup);
    for (int group = 0; group < AccessoriseState::kGroupCount; ++group)
        EXPECT_EQ(state.GetCurrentItem(group), AccessoriseState::kNoItem) << group;
}

TEST(AccessoriseSceneTest, NoGroupOutsideTheSixHasArrowsOrAnItem)
{
    const std::string text = "<Accessorise><ArrowPositions>"
                             "<Body leftX=\"10\" leftY=\"20\" rightX=\"30\" rightY=\"40\"/>"
                             "</ArrowPositions></Accessorise>";
    AccessoriseState state;
    ASSERT_TRUE(LoadSceneText(state, text));
    // Tries the value for no group and the first number past the end. The body's positions are
    // loaded first, so an index wrongly mapped to group 0 would show up as non-zero values.
    for (int group : {AccessoriseState::kNoGroup, AccessoriseState::kGroupCount})
    {
        const AccessoriseState::ArrowPositions& arrows = state.GetArrowPositions(group);
        EXPECT_EQ(arrows.leftX, 0) << group;
        EXPECT_EQ(arrows.leftY, 0) << group;
        EXPECT_EQ(arrows.rightX, 0) << group;
        EXPECT_EQ(arrows.rightY, 0) << group;
        EXPECT_EQ(state.GetCurrentItem(group), AccessoriseState::kNoItem) << group;
    }
}

// The body group with Gemcoat (index 1) and Grass-skirt (index 6) owned and
// Rainbowcoat, between them in the inventory, sold again.
struct DressingStepCase
{
    const char* name;
    // The index within the body group worn when the room opens, with 0 for none.
    int startEquipped;
    // Pressed one after the other. The list needs the same length as the expected indices, which
    // the test asserts before it uses one position for both.
    std::vector<int> keys;
    // The body index equipped after each key.
    std::vector<int> equipped;
};

class AccessoriseStepTest : public AccessoriseStateTest, public testing::WithParamInterface<DressingStepCase>
{
};

// The choices form a ring of none, Gemcoat and Grass-skirt, that is 0, 1, 6 and back to 0. After
// each key the career, the screen's current item and the log must agree on where in the ring it
// stands.
TEST_P(AccessoriseStepTest, KeysStepThroughTheOwnedItemsAndNone)
{
    const DressingStepCase& step = GetParam();
    AccessoriseState* state = Enter([&step](GameData& career) {
        career.SetItemCount("Gemcoat", 1);
        career.SetItemCount("Rainbowcoat", 0);
        career.SetItemCount("Grass-skirt", 1);
        career.SetBodyItem(step.startEquipped);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->GetMenu()->Send("Selected", kAccessoryBody);
    ASSERT_TRUE(state->IsEditing());
    ASSERT_EQ(state->GetCurrentGroup(), kAccessoryBody);

    ASSERT_EQ(step.keys.size(), step.equipped.size());
    for (size_t i = 0; i < step.keys.size(); ++i)
    {
        m_harness.PressKey(step.keys[i]);
        EXPECT_EQ(Equipped(kAccessoryBody), step.equipped[i]) << "after key " << i;
        const int item = state->GetCurrentItem(kAccessoryBody);
        // Translates the index within the group into what GetCurrentItem reports: 0 becomes
        // kNoItem, 1 the inventory position of Gemcoat, and 6, the only other index used, that of
        // Grass-skirt.
        EXPECT_EQ(item, step.equipped[i] == 0   ? AccessoriseState::kNoItem
                        : step.equipped[i] == 1 ? DressingInventoryPosition("Gemcoat")
                                                : DressingInventoryPosition("Grass-skirt"));
        EXPECT_TRUE(DressingLoggedEquip(m_harness.Log(), item, "ITEMGROUP_BODY")) << "after key " << i;
    }
    // Other groups are left alone.
    EXPECT_EQ(Equipped(kAccessoryNeck), 0);
}

// In the first case right goes from 0 to 1, jumps the unowned items to 6, wraps to 0 and starts
// over at 1. Left from 0 runs the ring the other way: 6, 1, 0, 6. The last two cases start on a
// worn item, so the position must come from the career.
INSTANTIATE_TEST_SUITE_P(
    Body, AccessoriseStepTest,
    testing::Values(DressingStepCase{"ForwardCycles", 0, {vk::kRight, vk::kRight, vk::kRight, vk::kRight},
                                     {1, 6, 0, 1}},
                    DressingStepCase{"BackwardFromNone", 0, {vk::kLeft, vk::kLeft, vk::kLeft, vk::kLeft}, {6, 1, 0, 6}},
                    DressingStepCase{"ForwardFromTheEquippedItem", 6, {vk::kRight, vk::kRight}, {0, 1}},
                    DressingStepCase{"BackAndForth", 1, {vk::kLeft, vk::kRight, vk::kRight}, {0, 1, 6}}),
    [](const testing::TestParamInfo<DressingStepCase>& info) { return std::string(info.param.name); });

TEST_F(AccessoriseStateTest, EachStepPlaysItsSoundAndDressesThePet)
{
    AccessoriseState* state = Enter([](GameData& career) {
        career.SetItemCount("Piratehat", 1);
        career.SetHatItem(0);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Counted with no hat on, so that the test sees only the prop the hat adds, whatever else the
    // pet carries.
    const int propsBare = Pet::Instance()->GetPropCount();
    state->GetMenu()->Send("Selected", kAccessoryHat);

    DressingMarkUnplayed(AccessoriseState::kStepForwardSound);
    DressingMarkUnplayed(AccessoriseState::kStepBackSound);
    // The key is held for one step and released for another, so the sound is looked at right after
    // the press and the next key starts from a clean state.
    m_harness.KeyDown(vk::kRight);
    m_harness.Step();
    EXPECT_TRUE(DressingSoundPlayed(AccessoriseState::kStepForwardSound));
    EXPECT_FALSE(DressingSoundPlayed(AccessoriseState::kStepBackSound));
    m_harness.KeyUp(vk::kRight);
    m_harness.Step();
    EXPECT_EQ(Equipped(kAccessoryHat), 1);
    EXPECT_EQ(Pet::Instance()->GetPropCount(), propsBare + 1);

    // Both voices need marking again, because the forward sound was played above and would
    // otherwise still count as played.
    DressingMarkUnplayed(AccessoriseState::kStepForwardSound);
    DressingMarkUnplayed(AccessoriseState::kStepBackSound);
    m_harness.KeyDown(vk::kLeft);
    m_harness.Step();
    EXPECT_TRUE(DressingSoundPlayed(AccessoriseState::kStepBackSound));
    EXPECT_FALSE(DressingSoundPlayed(AccessoriseState::kStepForwardSound));
    m_harness.KeyUp(vk::kLeft);
    m_harness.Step();
    EXPECT_EQ(Equipped(kAccessoryHat), 0);
    EXPECT_EQ(Pet::Instance()->GetPropCount(), propsBare);
}

// Pressing only highlights an arrow; the step is taken when the stylus lifts. The test holds,
// releases and taps in turn and checks the worn hat, both highlights and both sounds along the
// way.
TEST_F(AccessoriseStateTest, TheStylusHighlightsAnArrowAndStepsOnRelease)
{
    AccessoriseState* state = Enter([](GameData& career) {
        career.SetItemCount("Piratehat", 1);
        career.SetItemCount("Sheriffhat", 1);
        career.SetHatItem(0);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->GetMenu()->Send("Selected", kAccessoryHat);
    m_harness.Step();
    Sprite* left = state->GetLeftArrow();
    Sprite* right = state->GetRightArrow();
    EXPECT_EQ(left->x, 92 * 4);
    EXPECT_EQ(right->y, 20 * 4);

    // Held on the right arrow: highlighted, nothing worn yet, keys unheard.
    m_harness.SetStylus(kDressingHatRightX, kDressingHatArrowY, true);
    m_harness.KeyDown(vk::kLeft);
    m_harness.Step();
    EXPECT_EQ(right->currentFrame, AccessoriseState::kArrowHighlightFrame);
    EXPECT_EQ(left->currentFrame, AccessoriseState::kArrowUpFrame);
    EXPECT_EQ(Equipped(kAccessoryHat), 0);
    m_harness.KeyUp(vk::kLeft);

    DressingMarkUnplayed(AccessoriseState::kStepForwardSound);
    DressingMarkUnplayed(AccessoriseState::kStepBackSound);
    m_harness.SetStylus(kDressingHatRightX, kDressingHatArrowY, false);
    m_harness.Step();
    // Inventory order: Sheriffhat comes before Piratehat.
    EXPECT_EQ(Equipped(kAccessoryHat), 2);
    EXPECT_EQ(right->currentFrame, AccessoriseState::kArrowUpFrame);
    EXPECT_TRUE(DressingSoundPlayed(AccessoriseState::kStepForwardSound));
    EXPECT_FALSE(DressingSoundPlayed(AccessoriseState::kStepBackSound));

    // The left arrow lights up while held and goes dark on release.
    DressingMarkUnplayed(AccessoriseState::kStepForwardSound);
    DressingMarkUnplayed(AccessoriseState::kStepBackSound);
    m_harness.SetStylus(kDressingHatLeftX, kDressingHatArrowY, true);
    m_harness.Step();
    EXPECT_EQ(left->currentFrame, AccessoriseState::kArrowHighlightFrame);
    m_harness.SetStylus(kDressingHatLeftX, kDressingHatArrowY, false);
    m_harness.Step();
    // Sheriffhat is first in the ring, so one step back takes the hat off. The tap that follows
    // steps back from none and wraps to the last owned hat, Piratehat with index 1.
    EXPECT_EQ(Equipped(kAccessoryHat), 0);
    EXPECT_EQ(left->currentFrame, AccessoriseState::kArrowUpFrame);
    EXPECT_TRUE(DressingSoundPlayed(AccessoriseState::kStepBackSound));
    EXPECT_FALSE(DressingSoundPlayed(AccessoriseState::kStepForwardSound));
    m_harness.Tap(kDressingHatLeftX, kDressingHatArrowY);
    EXPECT_EQ(Equipped(kAccessoryHat), 1);

    // A tap beside the arrows changes nothing.
    m_harness.Tap(300, 400);
    EXPECT_EQ(Equipped(kAccessoryHat), 1);
    EXPECT_EQ(left->currentFrame, AccessoriseState::kArrowUpFrame);
}

// Choosing a group closes the menu and starts editing, and opening the menu ends it. The right key
// pressed afterwards must therefore leave the feet bare although an owned pair is there to step
// to.
TEST_F(AccessoriseStateTest, OpeningTheMenuStopsEditing)
{
    AccessoriseState* state = Enter([](GameData& career) {
        career.SetItemCount("Trainers", 1);
        career.SetFeetItem(0);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->GetMenu()->Send("Selected", kAccessoryFeet);
    EXPECT_TRUE(state->IsEditing());
    EXPECT_EQ(state->GetMenu()->GetState(), PcMenuBar::kClosed);

    state->GetMenu()->Open();
    EXPECT_FALSE(state->IsEditing());
    m_harness.PressKey(vk::kRight);
    EXPECT_EQ(Equipped(kAccessoryFeet), 0);

    // A disabled group's entry cannot start editing even when it reports.
    state->GetMenu()->Send("Selected", kAccessoryTail);
    EXPECT_FALSE(state->IsEditing());
    // The refused tail entry leaves the group as it was. The feet stay the current group even
    // though editing has ended.
    EXPECT_EQ(state->GetCurrentGroup(), kAccessoryFeet);
}

// Goes through real clicks on the entry and the toggle instead of sending the menu's message
// directly, so it also covers the way from the stylus to that message.
TEST_F(AccessoriseStateTest, TheMenuIsWorkedWithTheStylus)
{
    AccessoriseState* state = Enter([](GameData& career) { career.SetItemCount("Piratehat", 1); });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PcMenuBar* menu = state->GetMenu();
    ASSERT_EQ(menu->GetState(), PcMenuBar::kOpen);

    ClickButton(m_harness, menu->GetEntry(kAccessoryHat));
    EXPECT_TRUE(state->IsEditing());
    EXPECT_EQ(state->GetCurrentGroup(), kAccessoryHat);
    EXPECT_EQ(menu->GetState(), PcMenuBar::kClosed);

    // The toggle beside the closed bar opens it again and ends the editing.
    const Sprite::Point toggle = SpriteCentre(menu->GetToggle());
    m_harness.Tap(toggle.x, toggle.y);
    EXPECT_EQ(menu->GetState(), PcMenuBar::kOpen);
    EXPECT_FALSE(state->IsEditing());
}

struct DressingContestDay
{
    int day;
    // The week whose contest was entered, counted from 0. The case with -1 stands for a career
    // without an entry and expects a closed contest.
    int entryWeek;
    bool open;
};

class AccessoriseContestTest : public AccessoriseStateTest, public testing::WithParamInterface<DressingContestDay>
{
};

// The message is sent even when the entry is disabled, so the state itself must refuse: nothing
// may be pending and the refusal must be logged. On an open day the menu closes and the stage is
// actually reached.
TEST_P(AccessoriseContestTest, TheContestEntryLeadsToTheStageOnlyOnTheEnteredWeeksContestDay)
{
    const DressingContestDay& contest = GetParam();
    AccessoriseState* state = Enter([&contest](GameData& career) {
        career.SetDay(contest.day);
        career.SetContestWeek(contest.entryWeek);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(EntryEnabled(*state, AccessoriseState::kContestEntry), contest.open);
    state->GetMenu()->Send("Selected", AccessoriseState::kContestEntry);
    EXPECT_EQ(m_harness.PendingState(), contest.open ? "BeautyState" : "");
    EXPECT_EQ(m_harness.LogContains("AccessoriseState: the contest was chosen on a day without a contest"),
              !contest.open);
    if (contest.open)
    {
        EXPECT_EQ(state->GetMenu()->GetState(), PcMenuBar::kClosed);
        ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "BeautyState"; }, 200));
    }
}

// Day 5 goes with week 0 and day 12, seven days later, with week 1. The closed cases each break
// one condition: day 4 is the wrong day of the right week, day 12 with week 0 is the right day of
// the wrong week, and the last has no entry.
INSTANTIATE_TEST_SUITE_P(Days, AccessoriseContestTest,
                         testing::Values(DressingContestDay{5, 0, true}, DressingContestDay{12, 1, true},
                                         DressingContestDay{4, 0, false},
                                         DressingContestDay{12, 0, false}, DressingContestDay{5, -1, false}));

TEST_F(AccessoriseStateTest, TheBackButtonLeavesForTheHouseKeepingWhatWasPutOn)
{
    AccessoriseState* state = Enter([](GameData& career) {
        career.SetItemCount("Rednose", 1);
        career.SetFaceItem(0);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->GetMenu()->Send("Selected", kAccessoryFace);
    m_harness.PressKey(vk::kRight);
    // Rednose has index 4 in the face group, so a single step from none lands there. Asserting it
    // before leaving makes the same check at the end show that the switch kept it.
    ASSERT_EQ(Equipped(kAccessoryFace), 4);
    state->GetInfoBox()->Send("BackClicked");
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
    // After this wait the dressing room is no longer the current screen, so the state pointer is
    // not used again. What the pet wears is read from GameData, which outlives the screen.
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MiniGameMenuState"; }, 200));
    EXPECT_EQ(Equipped(kAccessoryFace), 4);
}
}
