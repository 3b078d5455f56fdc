/*
 * Runs the saved-games screen inside a harness and checks what it shows, what it does to the slot
 * files and which state it requests next. The fixture puts a known career on disk and keeps its
 * bytes. Damaged or re-dated copies are made from those bytes and have to be written before the
 * harness starts the screen, so that its list finds them. A test then moves the screen between its
 * phases by hovering, clicking or pressing keys, and compares the boxes, the career in memory and
 * the files. A requested state is first seen as pending, because the switch needs further frames.
 */
#include "states/CareerState.h"

#include "framework/BackupMemory.h"
#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "pet/PetBehaviour.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/PetEmotionHud.h"
#include "states/base/StatisticsHud.h"
#include "tests/states/FrontEndHarness.h"
#include "tools/fixtureslot/CourtyardCareer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Position of the byte the damaged copies change. It has to lie behind the header, so the slot
// still lists, and inside the file, which SetUp checks against the fixture's size.
constexpr int kCorruptByte = 200;
// Where a slot's header keeps the day, as four bytes with the lowest first.
constexpr int kDayOffset = 24;

class CareerStateTest : public testing::Test
{
protected:
    // The save file of a slot under the harness's "Save\" folder.
    std::string SlotFile(int slot) const
    {
        // FileName separates folders with backslashes, and the part behind the last one is looked
        // up in the harness's folder. A name without a backslash passes whole, because npos + 1
        // wraps round to 0.
        std::string name = EepromMemory::FileName(GameData::GetSlotOffset(slot));
        return m_harness.Disk("Save/" + name.substr(name.rfind('\\') + 1));
    }

    std::vector<char> ReadSlotFile(int slot) const
    {
        // A file that cannot be opened reads as an empty vector, so a missing slot shows up in the
        // caller's size or content check.
        std::ifstream in(SlotFile(slot), std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void WriteSlotFile(int slot, const std::vector<char>& bytes) const
    {
        // Truncating drops the tail of a longer earlier file. The stream closes on return, so the
        // screen or ReadSlotFile opens a finished file.
        std::ofstream out(SlotFile(slot), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The fixture's career copied into the slot with one byte changed.
    void CopyCareer(int slot, int at, char value) const
    {
        // Works on a copy, since m_fixture stays the reference that later comparisons use. The
        // position has to be an index inside the fixture; kCorruptByte is covered by the check in
        // SetUp.
        std::vector<char> bytes = m_fixture;
        bytes[static_cast<size_t>(at)] = value;
        WriteSlotFile(slot, bytes);
    }

    // The fixture's career copied into the slot on another day (the header
    // still lists it; the checksum no longer holds).
    void CopyCareerOnDay(int slot, int day) const
    {
        std::vector<char> bytes = m_fixture;
        // Shifting an unsigned value takes one byte per round: day 13 is stored as 0d 00 00 00 and
        // INT_MAX as ff ff ff 7f.
        const uint32_t value = static_cast<uint32_t>(day);
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<size_t>(kDayOffset + i)] = static_cast<char>(value >> (8 * i) & 0xff);
        WriteSlotFile(slot, bytes);
    }

    void SetUp() override
    {
        // The fixture has to be in place before its bytes are read back. A failed assertion here
        // makes GoogleTest skip the test body. The harness is not started yet, which leaves each
        // test time to write further slots.
        ASSERT_TRUE(CopySlotFixture(m_harness));
        m_fixture = ReadSlotFile(courtyard_career::kSlot);
        ASSERT_GT(m_fixture.size(), static_cast<size_t>(kCorruptByte));
    }

    // Looks up the current state on each call. The tests check the pointer for null once after
    // starting, before they use it.
    CareerState* State() const { return CurrentStateAs<CareerState>(); }

    void Click(const Button* button)
    {
        // A fatal assertion returns from this helper alone. The calling test carries on, and its
        // own check of the phase after the click has to catch the failure.
        ASSERT_NE(button, nullptr);
        ClickButton(m_harness, button);
    }

    void Hover(int entry)
    {
        // Places the stylus on the middle of the entry without pressing it. The step lets the
        // screen notice the new position; without it the info box would still show the previous
        // entry.
        const Sprite::Point at = ButtonCentre(State()->GetSlotMenu()->GetEntry(entry));
        m_harness.SetStylus(at.x, at.y, false);
        m_harness.Step();
    }

    int IconRow(int entry) const
    {
        // Turns the icon's vertical position in its texture into a row number: row 3 starts at 3 *
        // kEntrySize, and the division gives back 3. Used slots take the breed as their row.
        return State()->GetSlotMenu()->GetEntry(entry)->GetSprite()->GetFrameRecord(0)->sourceY /
               PcMenuBar::kEntrySize;
    }

    ScreenHarness m_harness{FrontEndOptions()};
    std::vector<char> m_fixture;
};
}

// Walks one session through hovering, a failed load, a deletion and a new career. The order
// matters: the failed load has to leave slot 1 used for the deletion to have something to delete,
// and choosing the free slot comes last because it leaves the screen.
TEST_F(CareerStateTest, SlotsAreListedAndDescribedAndADamagedSlotIsReportedThenDeleted)
{
    // Slot 1: a whole header over data that fails the checksum; slot 2 empty.
    CopyCareer(1, kCorruptByte, static_cast<char>(m_fixture[kCorruptByte] ^ 0x5a));
    ASSERT_TRUE(m_harness.Start("CareerState"));
    m_harness.Step();
    CareerState* state = State();
    ASSERT_NE(state, nullptr) << m_harness.Log();

    const PcMenuBar* menu = state->GetSlotMenu();
    EXPECT_EQ(menu->GetEntryText(0), courtyard_career::kPetName);
    // The damaged slot still shows its pet's name, since the list goes by the header and the
    // changed byte lies behind it.
    EXPECT_EQ(menu->GetEntryText(1), courtyard_career::kPetName);
    EXPECT_EQ(menu->GetEntryText(2), "Free slot");
    EXPECT_EQ(IconRow(0), courtyard_career::kBreed);
    EXPECT_EQ(IconRow(2), CareerState::kFreeSlotRow);
    EXPECT_TRUE(m_harness.TextDrawn("Saved games"));
    // The list alone: no question or quit box until asked.
    EXPECT_FALSE(state->GetQuestionBox()->visible);
    EXPECT_FALSE(state->GetExitBox()->visible);
    // Of the HUD only the info box, for the descriptions; no pet, no money.
    EXPECT_TRUE(state->GetInfoBox()->visible);
    EXPECT_FALSE(state->GetButtonHud()->visible);
    EXPECT_FALSE(state->GetPetEmotionHud()->visible);
    EXPECT_FALSE(state->GetStatisticsHud()->visible);
    // The screen leads on through its slots alone: the info box has no way back.
    EXPECT_FALSE(state->GetInfoBox()->GetBackButton()->IsEnabled());
    EXPECT_TRUE(TextureLoadedFrom("AvatarCustom\\background"));

    Hover(0);
    // The name is searched for inside the title, as the title may carry more than the bare text.
    EXPECT_NE(state->GetInfoBox()->GetTitleText().GetText().find(courtyard_career::kPetName), std::string::npos);
    // The description counts from one where the stored day counts from zero, so stored day 1 reads
    // as day 2 of week 1.
    EXPECT_EQ(state->GetInfoBox()->GetBodyText().GetText(), "Biscuit<br>Week 1, day 2");
    EXPECT_FALSE(state->GetInfoBox()->okShown);
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), CareerState::kUsedSlotHeight);
    EXPECT_TRUE(menu->IsToolTipShown());
    EXPECT_EQ(menu->GetToolTip().GetText(), courtyard_career::kPetName);
    Hover(2);
    EXPECT_NE(state->GetInfoBox()->GetTitleText().GetText().find("Free slot"), std::string::npos);
    EXPECT_EQ(state->GetInfoBox()->GetBodyText().GetText(), "");
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), CareerState::kFreeSlotHeight);
    EXPECT_FALSE(state->GetInfoBox()->okShown);

    // Continuing the damaged slot: the message, and a fresh career in memory.
    Click(menu->GetEntry(1));
    ASSERT_EQ(state->GetPhase(), CareerState::kQuestion);
    EXPECT_EQ(state->GetChosenSlot(), 1);
    EXPECT_TRUE(state->GetQuestionBox()->visible);
    EXPECT_FALSE(state->GetInfoBox()->autoFadeOut);
    // Whatever the career in memory held goes with the failed load.
    GameData::Instance()->SetDay(9);
    PetBehaviour::Instance()->illness = kIllnessCold;
    // OK tries to load the slot. The day and illness set just before must not survive, or a failed
    // load would mix the old career with an empty one.
    Click(state->GetQuestionBox()->GetOkButton());
    EXPECT_EQ(state->GetPhase(), CareerState::kCorrupted);
    EXPECT_TRUE(state->HasLoadFailed());
    EXPECT_TRUE(state->GetQuestionBox()->visible);
    // The slot's description makes way for the message.
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);
    EXPECT_TRUE(state->GetInfoBox()->autoFadeOut);
    // The question box is reused for the message, so both its type and its text have to change.
    EXPECT_EQ(state->GetQuestionBox()->GetType(), NDSMessageBox::kPlain);
    EXPECT_EQ(state->GetQuestionBox()->GetBodyText().GetText(), "This saved game is damaged and cannot be loaded.");
    EXPECT_STREQ(GameData::Instance()->GetPetName(), "");
    EXPECT_EQ(GameData::Instance()->GetDay(), 0);
    EXPECT_EQ(PetBehaviour::Instance()->illness, kIllnessNone);
    // The failed slot stays the current one although the career in memory was reset, and no other
    // state is requested.
    EXPECT_EQ(GameData::Instance()->GetCurrentSlot(), 1);
    EXPECT_TRUE(m_harness.PendingState().empty());
    // The message has to be drawn in a frame before TextDrawn can find it.
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn("This saved game is damaged and cannot be loaded."));
    m_harness.PressKey(platform::vk::kReturn);
    m_harness.Step();
    EXPECT_EQ(state->GetPhase(), CareerState::kChoosing);
    EXPECT_FALSE(state->GetQuestionBox()->visible);

    // Cancel in the question deletes the slot at once.
    const std::vector<char> before = ReadSlotFile(1);
    Click(menu->GetEntry(1));
    ASSERT_EQ(state->GetPhase(), CareerState::kQuestion);
    Click(state->GetQuestionBox()->GetCancelButton());
    EXPECT_EQ(state->GetPhase(), CareerState::kChoosing);
    // The failure of the earlier load is no longer reported once the slot has been asked about
    // again and deleted.
    EXPECT_FALSE(state->HasLoadFailed());
    EXPECT_FALSE(state->GetQuestionBox()->visible);
    EXPECT_TRUE(state->GetInfoBox()->autoFadeOut);
    // The deleted slot is no longer described.
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);
    const std::vector<char> after = ReadSlotFile(1);
    // Guards the iterator arithmetic below, which needs at least a whole header in the file.
    ASSERT_GE(after.size(), static_cast<size_t>(GameData::kSlotHeaderSize));
    // Deleting blanks the header to zero bytes, which is what makes the list treat the slot as
    // free.
    EXPECT_EQ(std::vector<char>(after.begin(), after.begin() + GameData::kSlotHeaderSize),
              std::vector<char>(GameData::kSlotHeaderSize, 0));
    EXPECT_NE(before, after);
    EXPECT_FALSE(state->IsSlotUsed(1));
    EXPECT_EQ(menu->GetEntryText(1), "Free slot");
    EXPECT_EQ(IconRow(1), CareerState::kFreeSlotRow);
    // The deletion of slot 1 must not reach into its neighbour's file.
    EXPECT_EQ(ReadSlotFile(0), m_fixture);

    // A free slot starts a new career there, with a fresh pet.
    GameData::Instance()->SetDay(5);
    PetBehaviour::Instance()->illness = kIllnessCold;
    // Leftovers a new career may not inherit: day 5, the illness and the counter of 1000 all have
    // to read as none or 0 afterwards.
    PetBehaviour::Instance()->illnessCounter = 1000;
    Click(menu->GetEntry(2));
    EXPECT_EQ(state->GetPhase(), CareerState::kLeaving);
    EXPECT_EQ(m_harness.PendingState(), "AvatarChooseState");
    EXPECT_EQ(GameData::Instance()->GetCurrentSlot(), 2);
    EXPECT_EQ(GameData::Instance()->GetDay(), 0);
    EXPECT_EQ(PetBehaviour::Instance()->illness, kIllnessNone);
    EXPECT_EQ(PetBehaviour::Instance()->illnessCounter, 0);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

// Loads the intact fixture and follows the switch to the end, so the values are compared after the
// next state has been entered and not just after the load.
TEST_F(CareerStateTest, ContinuingAValidSlotReachesTheHouseWithTheCareerRestored)
{
    ASSERT_TRUE(m_harness.Start("CareerState"));
    m_harness.Step();
    CareerState* state = State();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Whatever was in memory before is replaced by the slot.
    GameData::Instance()->SetPetName("Other");
    // Differs from the slot clicked below, so the check of the current slot shows that loading
    // selects it.
    GameData::Instance()->SetCurrentSlot(2);

    Click(state->GetSlotMenu()->GetEntry(0));
    ASSERT_EQ(state->GetPhase(), CareerState::kQuestion);
    // Enter stands for the question's OK here, the answer that loads the career.
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_EQ(state->GetPhase(), CareerState::kLeaving);
    EXPECT_FALSE(state->HasLoadFailed());
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
    // The request is pending at first. The run goes on until the house is the current state, and
    // the limit of 120 keeps a switch that never ends from hanging the test.
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MiniGameMenuState"; }, 120))
        << m_harness.Log();

    const GameData* career = GameData::Instance();
    EXPECT_STREQ(career->GetPetName(), courtyard_career::kPetName);
    EXPECT_EQ(career->GetBreed(), courtyard_career::kBreed);
    EXPECT_EQ(career->GetCharacter(), courtyard_career::kCharacter);
    EXPECT_EQ(career->GetDay(), courtyard_career::kDay);
    EXPECT_EQ(career->GetMusicVolume(), courtyard_career::kMusicVolume);
    EXPECT_EQ(career->GetCurrentSlot(), courtyard_career::kSlot);
    EXPECT_FALSE(career->IsLocked(GameData::GetLocationId(courtyard_career::kUnlockedLocation)));
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

// Uses the quit query from both places it can open over and checks that its Cancel returns to the
// place it came from. No slot may be loaded or deleted on the way.
TEST_F(CareerStateTest, EscapeAsksToQuitFromTheListAndFromTheQuestion)
{
    CopyCareerOnDay(1, 0);
    CopyCareerOnDay(2, 13);
    ASSERT_TRUE(m_harness.Start("CareerState"));
    m_harness.Step();
    CareerState* state = State();
    ASSERT_NE(state, nullptr) << m_harness.Log();

    // The shown day is the stored one plus 1, the week is the stored day / 7 + 1. Stored day 13
    // gives 13 / 7 + 1 = week 2 and day 14, so the day runs on and does not restart with each
    // week.
    const struct
    {
        int slot;
        const char* body;
    } days[] = {{0, "Biscuit<br>Week 1, day 2"}, {1, "Biscuit<br>Week 1, day 1"}, {2, "Biscuit<br>Week 2, day 14"}};
    for (const auto& day : days)
    {
        Hover(day.slot);
        EXPECT_EQ(state->GetInfoBox()->GetBodyText().GetText(), day.body) << day.slot;
    }

    // From the list, and back to it.
    m_harness.PressKey(platform::vk::kEscape);
    EXPECT_EQ(state->GetPhase(), CareerState::kQuitQuery);
    EXPECT_TRUE(state->GetExitBox()->visible);
    EXPECT_FALSE(state->GetInfoBox()->autoFadeOut);
    // The query is up, yet the main screen keeps running.
    EXPECT_FALSE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn("Do you really want to quit?"));
    Click(state->GetExitBox()->GetCancelButton());
    EXPECT_EQ(state->GetPhase(), CareerState::kChoosing);
    EXPECT_FALSE(state->GetExitBox()->visible);
    EXPECT_TRUE(state->GetInfoBox()->autoFadeOut);

    // From the question, whose Cancel the quit query's Cancel returns to.
    Click(state->GetSlotMenu()->GetEntry(0));
    ASSERT_EQ(state->GetPhase(), CareerState::kQuestion);
    m_harness.PressKey(platform::vk::kEscape);
    ASSERT_EQ(state->GetPhase(), CareerState::kQuitQuery);
    Click(state->GetExitBox()->GetCancelButton());
    EXPECT_EQ(state->GetPhase(), CareerState::kQuestion);
    EXPECT_TRUE(state->GetQuestionBox()->visible);
    // The quit query's Cancel must not be passed on to the question beneath it, whose own Cancel
    // would delete this slot.
    EXPECT_EQ(ReadSlotFile(0), m_fixture);
    // The slot's description stays up while the question waits again.
    EXPECT_FALSE(state->GetInfoBox()->autoFadeOut);
    // Steps of one second that outlast the fade-out time. Cutting the time to whole seconds loses
    // less than one, and the two extra steps make up for it: 4.5 s would give 6 steps.
    m_harness.Steps(static_cast<int>(state->GetInfoBox()->GetAutoFadeOutTime()) + 2, 1.0f);
    EXPECT_NE(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);
    EXPECT_NE(state->GetInfoBox()->GetTitleText().GetText().find(courtyard_career::kPetName), std::string::npos);

    // The close button stands centred on its place, whole on the screen.
    const Sprite::Point close = ButtonCentre(state->GetCloseButton());
    EXPECT_EQ(close.x, CareerState::kCloseButtonX);
    EXPECT_EQ(close.y, CareerState::kCloseButtonY);

    // The close button leaves the slot as it is, and its description goes.
    Click(state->GetCloseButton());
    EXPECT_EQ(state->GetPhase(), CareerState::kChoosing);
    EXPECT_FALSE(state->GetQuestionBox()->visible);
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);
    EXPECT_TRUE(state->GetInfoBox()->autoFadeOut);
    EXPECT_EQ(ReadSlotFile(0), m_fixture);
    EXPECT_TRUE(m_harness.PendingState().empty());

    // The query opens over the list again, and this time OK confirms it and sends the player on.
    m_harness.PressKey(platform::vk::kEscape);
    Click(state->GetExitBox()->GetOkButton());
    EXPECT_EQ(m_harness.PendingState(), "CreditsState");
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

TEST_F(CareerStateTest, ASlotHeaderOnTheLastDayAnIntHoldsIsDescribedWithoutOverflowing)
{
    // The header is all the list reads: a slot written on the last day an int
    // holds still lists, and its description counts one day further.
    CopyCareerOnDay(1, INT_MAX);
    ASSERT_TRUE(m_harness.Start("CareerState"));
    m_harness.Step();
    CareerState* state = State();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(state->IsSlotUsed(1));

    Hover(1);
    // Week: 2147483647 / 7 = 306783378, plus 1. Day: 2147483647 + 1 = 2147483648, one more than a
    // 32-bit int holds, so the sum has to be made in a wider or unsigned type.
    EXPECT_EQ(state->GetInfoBox()->GetBodyText().GetText(), "Biscuit<br>Week 306783379, day 2147483648");
}

// Loads the replacement texts after the screen has started and then looks at two texts built
// later, one on hovering and one on clicking.
TEST_F(CareerStateTest, TheScreensTextsAreFormattedSoADoubledPercentShowsOnce)
{
    ASSERT_TRUE(m_harness.Start("CareerState"));
    m_harness.Step();
    CareerState* state = State();
    ASSERT_NE(state, nullptr) << m_harness.Log();

    // A translation that writes a literal percent sign the way every text of
    // the table has to, since most are printf formats.
    const std::string path = m_harness.Disk("percent_texts.csv");
    {
        // The enclosing block closes the stream before LoadLanguage opens the same file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // The first two lines name the separator and the number of entries, which has to match the
        // two that follow.
        out << "#sep:|\r\n#count:2\r\nFreeSlot|Free: 100%%\r\nCareerQuestion|Go on at 100%%?\r\n";
    }
    ASSERT_TRUE(NDSTextManager::Instance()->LoadLanguage(path.c_str())) << m_harness.Log();

    Hover(2);
    const std::string title = state->GetInfoBox()->GetTitleText().GetText();
    EXPECT_NE(title.find("Free: 100%"), std::string::npos) << title;
    // Needed beside the search above, because an unformatted "Free: 100%%" contains "Free: 100%"
    // as well.
    EXPECT_EQ(title.find("%%"), std::string::npos) << title;

    Click(state->GetSlotMenu()->GetEntry(courtyard_career::kSlot));
    ASSERT_EQ(state->GetPhase(), CareerState::kQuestion);
    EXPECT_EQ(state->GetQuestionBox()->GetBodyText().GetText(), "Go on at 100%?");
}

// Enter answers the quit query as its OK does, whatever the query opened over;
// the slot under a question is left as it is.
class CareerQuitKeyTest : public CareerStateTest, public testing::WithParamInterface<bool>
{
};

// Runs once over the bare list and once over an open question. In the second case Enter has to
// reach the query on top; if the question took it, the slot would be loaded and no credits
// requested.
TEST_P(CareerQuitKeyTest, EnterInTheQuitQueryQuits)
{
    const bool overTheQuestion = GetParam();
    ASSERT_TRUE(m_harness.Start("CareerState"));
    m_harness.Step();
    CareerState* state = State();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    if (overTheQuestion)
    {
        Click(state->GetSlotMenu()->GetEntry(courtyard_career::kSlot));
        ASSERT_EQ(state->GetPhase(), CareerState::kQuestion);
    }
    m_harness.PressKey(platform::vk::kEscape);
    ASSERT_EQ(state->GetPhase(), CareerState::kQuitQuery);
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_EQ(m_harness.PendingState(), "CreditsState");
    EXPECT_FALSE(state->HasLoadFailed());
    EXPECT_EQ(ReadSlotFile(courtyard_career::kSlot), m_fixture);
}

INSTANTIATE_TEST_SUITE_P(FromTheListAndTheQuestion, CareerQuitKeyTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             // The suffix of each test's name. GoogleTest accepts letters, digits
                             // and underscores here, so the words are run together.
                             return std::string(info.param ? "OverTheQuestion" : "OverTheList");
                         });

// Checks that the message blocks the list behind it and that its OK, unlike Cancel in the
// question, leaves the damaged file on disk.
TEST_F(CareerStateTest, TheDamagedSlotMessageHoldsTheListUntilItsOkIsClicked)
{
    CopyCareer(1, kCorruptByte, static_cast<char>(m_fixture[kCorruptByte] ^ 0x5a));
    // Taken from the file after the damage was written, to compare byte for byte once the message
    // is closed.
    const std::vector<char> damaged = ReadSlotFile(1);
    ASSERT_TRUE(m_harness.Start("CareerState"));
    m_harness.Step();
    CareerState* state = State();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Click(state->GetSlotMenu()->GetEntry(1));
    ASSERT_EQ(state->GetPhase(), CareerState::kQuestion);
    Click(state->GetQuestionBox()->GetOkButton());
    ASSERT_EQ(state->GetPhase(), CareerState::kCorrupted);

    // The free slot does not start a career while the message is up.
    Click(state->GetSlotMenu()->GetEntry(2));
    EXPECT_EQ(state->GetPhase(), CareerState::kCorrupted);
    EXPECT_TRUE(m_harness.PendingState().empty());

    Click(state->GetQuestionBox()->GetOkButton());
    EXPECT_EQ(state->GetPhase(), CareerState::kChoosing);
    EXPECT_FALSE(state->GetQuestionBox()->visible);
    // Only Cancel in the question deletes a slot.
    EXPECT_EQ(ReadSlotFile(1), damaged);
    EXPECT_TRUE(state->IsSlotUsed(1));
}

TEST_F(CareerStateTest, ASlotsDescriptionGoesByItselfOnceTheStylusLeavesTheList)
{
    ASSERT_TRUE(m_harness.Start("CareerState"));
    m_harness.Step();
    CareerState* state = State();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicMenu);

    Hover(courtyard_career::kSlot);
    ASSERT_EQ(state->GetInfoBox()->GetTargetHeight(), CareerState::kUsedSlotHeight);
    // A point away from the slot entries. With the stylus still on an entry the description would
    // have a reason to stay.
    m_harness.SetStylus(512, 300, false);
    m_harness.Steps(static_cast<int>(state->GetInfoBox()->GetAutoFadeOutTime()) + 2, 1.0f);
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);
    EXPECT_EQ(state->GetPhase(), CareerState::kChoosing);
}

TEST_F(CareerStateTest, ASlotOutsideTheListHasAnEmptyHeader)
{
    ASSERT_TRUE(m_harness.Start("CareerState"));
    m_harness.Step();
    CareerState* state = State();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Makes sure a slot inside the list does count as used, so the refusals below cannot come from
    // a list that was not read.
    ASSERT_TRUE(state->IsSlotUsed(courtyard_career::kSlot));
    // The values just below and just past the valid slots, and the largest int, where an index
    // calculation would go furthest astray.
    for (int slot : {-1, GameData::kSlotCount, INT_MAX})
    {
        const GameData::SlotHeader& header = state->GetSlotHeader(slot);
        EXPECT_EQ(header.magic, 0u) << slot;
        EXPECT_EQ(header.length, 0) << slot;
        EXPECT_STREQ(header.petName, "") << slot;
        EXPECT_EQ(header.day, 0) << slot;
        EXPECT_FALSE(state->IsSlotUsed(slot)) << slot;
    }
}

TEST_F(CareerStateTest, AMenuMessageForNoSlotChangesNothing)
{
    ASSERT_TRUE(m_harness.Start("CareerState"));
    m_harness.Step();
    CareerState* state = State();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int slotBefore = GameData::Instance()->GetCurrentSlot();
    const std::string titleBefore = state->GetInfoBox()->GetTitleText().GetText();
    for (int slot : {-1, GameData::kSlotCount, INT_MAX})
    {
        // Sent directly, because the stylus can reach no entry with such an index. Both messages
        // have to be dropped before the index is used for a header or for the current slot.
        state->GetSlotMenu()->Send("Changed", slot);
        state->GetSlotMenu()->Send("Selected", slot);
        EXPECT_EQ(state->GetPhase(), CareerState::kChoosing) << slot;
        EXPECT_EQ(state->GetInfoBox()->GetTitleText().GetText(), titleBefore) << slot;
        EXPECT_FALSE(state->GetQuestionBox()->visible) << slot;
    }
    EXPECT_TRUE(m_harness.PendingState().empty());
    EXPECT_EQ(GameData::Instance()->GetCurrentSlot(), slotBefore);
}

TEST_F(CareerStateTest, TheSlotListCannotBeFoldedAway)
{
    ASSERT_TRUE(m_harness.Start("CareerState"));
    m_harness.Step();
    CareerState* state = State();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PcMenuBar* menu = state->GetSlotMenu();
    ASSERT_EQ(menu->GetState(), PcMenuBar::kOpen);
    // Where another screen's bar has its toggle, a tap folds nothing here.
    const Sprite::Point toggle = SpriteCentre(menu->GetToggle());
    // The toggle still has a place on the screen, so the tap goes to its centre. The click on a
    // slot afterwards shows that the list also still reacts.
    m_harness.Tap(toggle.x, toggle.y);
    EXPECT_EQ(menu->GetState(), PcMenuBar::kOpen);
    Click(menu->GetEntry(courtyard_career::kSlot));
    EXPECT_EQ(state->GetPhase(), CareerState::kQuestion);
}
