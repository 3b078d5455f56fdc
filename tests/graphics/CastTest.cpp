/*
 * Checks the ordered member list of a Cast and the name-keyed table of casts that CastManager
 * keeps, including which cast is current. The objects put into casts are locals passed by address,
 * so records are identified by comparing addresses as well as names. Manager tests work on the one
 * shared instance, which the fixture destroys around each test so that casts made in one cannot
 * show up in another. Order matters inside the manager tests, because looking up an unknown name
 * adds an entry and changes later counts and indexes.
 */
#include "graphics/Cast.h"

#include "core/Object.h"
#include "core/StartupHooks.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class CastTest : public ::testing::Test
{
protected:
    // Destroyed before the test as well as after it, since an instance left by other code in the
    // same process would make HasInstance() true and shift the counts.
    void SetUp() override { CastManager::DestroyInstance(); }
    void TearDown() override { CastManager::DestroyInstance(); }
};

TEST_F(CastTest, AddMemberRenamesAndKeepsOrderAndFlag)
{
    Cast cast;
    Object a;
    a.SetName("A");
    Object b;
    // Adding gives the object the member name, so "A" is replaced by "B" on the object itself.
    EXPECT_TRUE(cast.AddMember(&a, "B", true));
    EXPECT_TRUE(cast.AddMember(&b, "Second", false));
    EXPECT_STREQ(a.GetName(), "B");
    ASSERT_EQ(cast.GetMemberCount(), 2);
    EXPECT_EQ(cast.GetMember(0)->GetObject(), &a);
    EXPECT_TRUE(cast.GetMember(0)->GetFlag());
    EXPECT_EQ(cast.GetMember(1)->GetObject(), &b);
    EXPECT_FALSE(cast.GetMember(1)->GetFlag());
    EXPECT_EQ(cast.GetMember(1)->GetName(), "Second");
    EXPECT_EQ(cast.GetMember(2), nullptr);
    EXPECT_EQ(cast.GetMember(-1), nullptr);
}

TEST_F(CastTest, FindMemberCountsSameNamesAndMatchesExactly)
{
    Cast cast;
    Object lamp1, other, lamp2, lamps;
    cast.AddMember(&lamp1, "Lamp", false);
    cast.AddMember(&other, "Chair", false);
    cast.AddMember(&lamp2, "Lamp", false);
    cast.AddMember(&lamps, "Lamps", false);
    // The second argument counts exact matches from zero: 0 gives lamp1, and 1 skips "Chair" and
    // gives lamp2.
    ASSERT_NE(cast.FindMember("Lamp", 0), nullptr);
    EXPECT_EQ(cast.FindMember("Lamp", 0)->GetObject(), &lamp1);
    ASSERT_NE(cast.FindMember("Lamp", 1), nullptr);
    EXPECT_EQ(cast.FindMember("Lamp", 1)->GetObject(), &lamp2);
    // "Lamps" does not count as a third match, and below neither a different letter case nor a
    // shorter prefix matches.
    EXPECT_EQ(cast.FindMember("Lamp", 2), nullptr);
    EXPECT_EQ(cast.FindMember("lamp", 0), nullptr);
    EXPECT_EQ(cast.FindMember("Lam", 0), nullptr);
    // A member renamed later is found under its new name.
    lamp1.SetName("Sofa");
    EXPECT_EQ(cast.FindMember("Sofa", 0)->GetObject(), &lamp1);
    EXPECT_EQ(cast.FindMember("Lamp", 0)->GetObject(), &lamp2);
}

TEST_F(CastTest, RemoveMemberDropsFirstRecordAndClearsName)
{
    Cast cast;
    Object a, b;
    cast.AddMember(&a, "A", false);
    cast.AddMember(&b, "B", false);
    // The same object gets a second record, so one removal must drop record 0 and leave this one,
    // with its flag still true.
    cast.AddMember(&a, "A2", true);
    EXPECT_TRUE(cast.RemoveMember(&a));
    EXPECT_EQ(a.GetName(), nullptr);
    ASSERT_EQ(cast.GetMemberCount(), 2);
    EXPECT_EQ(cast.GetMember(0)->GetObject(), &b);
    EXPECT_EQ(cast.GetMember(1)->GetObject(), &a);
    EXPECT_TRUE(cast.GetMember(1)->GetFlag());
    // The object's name is now a null pointer, but the record reports it as empty text.
    EXPECT_EQ(cast.GetMember(1)->GetName(), "");
    Object stranger;
    stranger.SetName("S");
    EXPECT_FALSE(cast.RemoveMember(&stranger));
    EXPECT_STREQ(stranger.GetName(), "S");
}

TEST_F(CastTest, CastsVisitedInByteOrderAndLookupLeavesEmptyEntry)
{
    CastManager* manager = CastManager::Instance();
    // Created out of order on purpose: by byte value "A" (65) comes before "a" (97) and "b" (98).
    Cast* b = manager->CreateCast("b");
    Cast* upperA = manager->CreateCast("A");
    Cast* lowerA = manager->CreateCast("a");
    EXPECT_EQ(manager->GetCastByIndex(0), upperA);
    EXPECT_EQ(manager->GetCastByIndex(1), lowerA);
    EXPECT_EQ(manager->GetCastByIndex(2), b);
    EXPECT_EQ(manager->GetCastByIndex(3), nullptr);
    EXPECT_EQ(manager->GetCastByIndex(-1), nullptr);

    // The failed lookup still adds an entry with no cast. The order becomes A, B, a, b, so lowerA
    // moves from index 1 to index 2.
    EXPECT_EQ(manager->GetCast("B"), nullptr);
    ASSERT_EQ(manager->GetCastCount(), 4);
    EXPECT_STREQ(manager->GetCastName(1), "B");
    // Null here means an entry without a cast; index 1 is inside the range.
    EXPECT_EQ(manager->GetCastByIndex(1), nullptr);
    EXPECT_EQ(manager->GetCastByIndex(2), lowerA);
    EXPECT_EQ(manager->GetCast("b"), b);
}

TEST_F(CastTest, IndexedLookupsAnswerOnlyInsideTheRange)
{
    // With the first member removed the list's storage still holds the old
    // last slot, so one past the end is not empty by chance.
    Cast cast;
    Object a, b, c;
    cast.AddMember(&a, "A", false);
    cast.AddMember(&b, "B", false);
    cast.AddMember(&c, "C", false);
    ASSERT_TRUE(cast.RemoveMember(&a));
    ASSERT_EQ(cast.GetMemberCount(), 2);
    EXPECT_EQ(cast.GetMember(1)->GetObject(), &c);
    EXPECT_EQ(cast.GetMember(2), nullptr);

    // The manager with a cast current, as while a level runs.
    CastManager* manager = CastManager::Instance();
    Cast* kitchen = manager->CreateCast("kitchen");
    Cast* garden = manager->CreateCast("garden");
    manager->SetCurrentCast("kitchen");
    ASSERT_EQ(manager->GetCastCount(), 2);
    EXPECT_STREQ(manager->GetCastName(0), "garden");
    EXPECT_STREQ(manager->GetCastName(1), "kitchen");
    EXPECT_EQ(manager->GetCastByIndex(0), garden);
    EXPECT_EQ(manager->GetCastByIndex(1), kitchen);
    for (int n : {-1, 2, 3})
    {
        EXPECT_EQ(manager->GetCastByIndex(n), nullptr) << n;
        // Compared as pointers: a name read from past the end is not text.
        EXPECT_EQ(manager->GetCastName(n), nullptr) << n;
    }
}

TEST_F(CastTest, CurrentCastSwitchesAndReturnsPrevious)
{
    CastManager* manager = CastManager::Instance();
    EXPECT_EQ(manager->GetCurrentCast(), nullptr);
    Cast* one = manager->CreateCast("one");
    Cast* two = manager->CreateCast("two");
    EXPECT_EQ(manager->SetCurrentCast("one"), nullptr);
    EXPECT_EQ(manager->SetCurrentCast("two"), one);
    EXPECT_EQ(manager->GetCurrentCast(), two);
    // An unknown name still returns the previous cast, but leaves none current and adds an entry,
    // so two casts give a count of 3.
    EXPECT_EQ(manager->SetCurrentCast("missing"), two);
    EXPECT_EQ(manager->GetCurrentCast(), nullptr);
    EXPECT_EQ(manager->GetCastCount(), 3);
}

TEST_F(CastTest, ReplacedCastStaysUsableUntilClear)
{
    CastManager* manager = CastManager::Instance();
    Object kept;
    Cast* first = manager->CreateCast("level");
    first->AddMember(&kept, "Kept", false);
    Cast* second = manager->CreateCast("level");
    EXPECT_NE(first, second);
    EXPECT_EQ(manager->GetCast("level"), second);
    EXPECT_EQ(manager->GetCastCount(), 1);
    // The old cast is still valid for whoever held it.
    EXPECT_EQ(first->FindMember("Kept", 0)->GetObject(), &kept);

    manager->SetCurrentCast("level");
    manager->Clear();
    // Counted before the lookup of "level" below, because a failed lookup can add an entry.
    EXPECT_EQ(manager->GetCastCount(), 0);
    EXPECT_EQ(manager->GetCurrentCast(), nullptr);
    EXPECT_EQ(manager->GetCast("level"), nullptr);
    // Objects outlive their casts with the name they were given.
    EXPECT_STREQ(kept.GetName(), "Kept");
}

TEST_F(CastTest, DumpListsCastsAndMembersIncludingEmptyEntries)
{
    LogCapture log;
    CastManager* manager = CastManager::Instance();
    Object lamp, chair;
    Cast* room = manager->CreateCast("room");
    room->AddMember(&lamp, "Lamp", true);
    room->AddMember(&chair, "Chair", false);
    // Called only for its side effect: the unknown name becomes an entry without a cast, which the
    // dump lists with no member heading.
    manager->GetCast("empty");
    manager->Dump();
    EXPECT_TRUE(log.Contains("Casts:\n  empty\n  room\n    Cast Members:\n      Lamp\n      Chair\n")) << log.Text();
}

TEST_F(CastTest, ProgramStartUpCreatesTheManager)
{
    // Asked through HasInstance(), since calling Instance() first would leave nothing for the
    // start-up step to prove.
    EXPECT_FALSE(CastManager::HasInstance());
    EXPECT_TRUE(StartupHooks::Run(StartupStep::CastManager, StartupContext()));
    EXPECT_TRUE(CastManager::HasInstance());
    EXPECT_EQ(CastManager::Instance()->GetCastCount(), 0);
}

} // namespace
