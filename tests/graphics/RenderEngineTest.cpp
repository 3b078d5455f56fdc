/*
 * Pins down the order in which the render engine, the object list and the ordering table draw and
 * update what was added to them. Several tests hand over JournalObjects that share one vector of
 * strings and then compare that vector with the expected order of calls. The ordering table tests
 * also check how a depth becomes a bucket index, including depths outside the range, ranges
 * without extent and bucket counts below one. One test covers the Clear that Container supplies to
 * classes that do not write their own.
 */
#include "graphics/OrderingTable.h"
#include "graphics/RenderEngine.h"
#include "graphics/RenderObjectsList.h"
#include "graphics/RwGraphics.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
// Writes its name into a shared journal whenever it is drawn or updated.
class JournalObject : public RenderObject
{
public:
    JournalObject(const char* label, std::vector<std::string>* journal) : m_journal(journal) { SetName(label); }
    void Render() override { m_journal->push_back(GetName()); }
    void Update(float seconds) override
    {
        // The step is noted in whole milliseconds, so a step of 0.25 on "a" gives "a+250". The
        // cast truncates, which loses nothing for the steps used here, 0.25 and 0.5, as both are
        // exact in binary.
        m_journal->push_back(std::string(GetName()) + "+" + std::to_string(static_cast<int>(seconds * 1000)));
    }

private:
    std::vector<std::string>* m_journal;
};

// An Object that is not a RenderObject, to show that a list tells the two apart. It also serves as
// a plain item where drawing does not matter.
class PlainObject : public Object
{
};
}

TEST(RenderEngineTest, DrawsOpaqueInOrderThenSortedFarToNearAndEmpties)
{
    std::vector<std::string> journal;
    JournalObject wall("wall", &journal), floor("floor", &journal);
    JournalObject a("d5", &journal), b("d10a", &journal), c("d10b", &journal), d("d1", &journal);
    RenderEngine engine;
    engine.AddSorted(&a, 5.0f);
    engine.AddOpaque(&wall);
    engine.AddSorted(&b, 10.0f);
    engine.AddSorted(&c, 10.0f);
    engine.AddOpaque(&floor);
    engine.AddSorted(&d, 1.0f);
    // Null is dropped by both kinds of add: the counts below stay at 2 and 4.
    engine.AddOpaque(nullptr);
    engine.AddSorted(nullptr, 3.0f);
    EXPECT_EQ(engine.GetOpaqueCount(), 2);
    EXPECT_EQ(engine.GetSortedCount(), 4);
    EXPECT_TRUE(engine.Render());
    // The opaque objects come first, in the order they were added. The sorted ones follow by
    // falling distance: 10, 10, 5, 1. The two at 10 keep their order of adding, so the sort has to
    // be stable.
    EXPECT_EQ(journal, (std::vector<std::string>{"wall", "floor", "d10a", "d10b", "d5", "d1"}));
    EXPECT_EQ(engine.GetOpaqueCount(), 0);
    EXPECT_EQ(engine.GetSortedCount(), 0);
    journal.clear();
    // Drawing emptied both queues, so a second frame with nothing added draws nothing and still
    // reports success.
    EXPECT_TRUE(engine.Render());
    EXPECT_TRUE(journal.empty());
}

TEST(RenderEngineTest, SortsByCameraDistanceOfPositions)
{
    struct Case
    {
        const char* name;
        Vector3 position;
    };
    // The camera stands at the origin when there is none; a test that ran
    // before may have left one behind.
    RwGraphics::DestroyInstance();
    // The distances are 2, then 50 from the root of 900 + 1600, then 10 from 36 + 64, 20, and
    // again 10 from 64 + 36. The direction does not count: the object behind the camera takes its
    // place by its 20. "middle" and "again" tie and keep their order of adding.
    const Case cases[] = {
        {"near", {0, 0, 2}}, {"far", {0, 30, 40}}, {"middle", {-6, 0, 8}}, {"behind", {0, 0, -20}}, {"again", {8, 6, 0}},
    };
    std::vector<std::string> journal;
    // The engine is given raw pointers, so the objects are allocated one by one; held by value,
    // they would move whenever the vector grows.
    std::vector<std::unique_ptr<JournalObject>> objects;
    RenderEngine engine;
    for (const Case& c : cases)
    {
        objects.push_back(std::make_unique<JournalObject>(c.name, &journal));
        objects.back()->SetPosition(c.position);
        engine.AddSorted(objects.back().get(), objects.back()->GetCameraDistance());
    }
    engine.Render();
    EXPECT_EQ(journal, (std::vector<std::string>{"far", "behind", "middle", "again", "near"}));
}

TEST(RenderEngineTest, ObjectsAddedWhileDrawingWaitForTheNextFrame)
{
    std::vector<std::string> journal;
    RenderEngine engine;
    JournalObject late("late", &journal);
    // Adds to the engine from inside the engine's own Render. The newcomer must neither be drawn
    // in the same pass nor be lost when the queues are emptied.
    struct Adder : RenderObject
    {
        RenderEngine* engine;
        RenderObject* late;
        void Render() override { engine->AddSorted(late, 1.0f); }
        void Update(float) override {}
    } adder;
    adder.engine = &engine;
    adder.late = &late;
    engine.AddOpaque(&adder);
    engine.Render();
    EXPECT_TRUE(journal.empty());
    // Only "late" is queued by now. The adder left the queue with the first pass, so it does not
    // add anything again.
    engine.Render();
    EXPECT_EQ(journal, std::vector<std::string>{"late"});
}

TEST(RenderObjectsListTest, AcceptsOnlyRenderObjectsAndIndexesLikeTheContainer)
{
    std::vector<std::string> journal;
    JournalObject a("a", &journal), b("b", &journal);
    PlainObject plain;
    RenderObjectsList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_FALSE(list.Add(&plain));
    EXPECT_FALSE(list.Remove(&plain));
    // A list is a RenderObject too, but it may not hold itself: drawing it would then call itself
    // without end.
    EXPECT_FALSE(list.Add(&list));
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Add(&a));
    EXPECT_TRUE(list.Add(&b));
    // The same object may be added twice; it now stands at 0 and at 2.
    EXPECT_TRUE(list.Add(&a));
    EXPECT_EQ(list.Count(), 3);
    // A negative index still yields a member as long as the list holds any, while an index equal
    // to the count yields null.
    EXPECT_EQ(list.GetAt(-4), &a);
    EXPECT_EQ(list.GetAt(1), &b);
    EXPECT_EQ(list.GetAt(list.Count()), nullptr);
    EXPECT_TRUE(list.Remove(&a)); // the first entry only
    EXPECT_EQ(list.GetAt(0), &b);
    EXPECT_EQ(list.GetAt(1), &a);
    list.Update(0.25f);
    list.Render();
    EXPECT_EQ(journal, (std::vector<std::string>{"b+250", "a+250", "b", "a"}));
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.Remove(&b));
}

TEST(RenderObjectsListTest, PositionAndRotationReachEveryMemberUnchanged)
{
    std::vector<std::string> journal;
    JournalObject a("a", &journal), b("b", &journal);
    a.SetPosition({1, 2, 3});
    RenderObjectsList list;
    list.Add(&a);
    list.Add(&b);
    // Members take over the list's values as they are, not as an offset: a moves from (1, 2, 3) to
    // (10, 0, -4), just as b does.
    list.SetPosition({10, 0, -4});
    list.SetRotation({0, 0, 1, 0});
    for (const JournalObject* member : {&a, &b})
    {
        EXPECT_EQ(*member->GetPosition(), Vector3(10, 0, -4));
        EXPECT_EQ(*member->GetRotation(), Quaternion(0, 0, 1, 0));
    }
    EXPECT_EQ(*list.GetPosition(), Vector3(10, 0, -4));
    EXPECT_EQ(*list.GetRotation(), Quaternion(0, 0, 1, 0));
}

TEST(RenderObjectsListTest, CopySharesTheMembersAndOwnsItsName)
{
    std::vector<std::string> journal;
    JournalObject a("a", &journal);
    RenderObjectsList list;
    list.SetName("group");
    list.Add(&a);
    list.SetPosition({1, 1, 1});
    RenderObjectsList copy(list);
    // Renamed only after the copy was made, so a copy that shared the string would show "renamed"
    // below.
    list.SetName("renamed");
    EXPECT_STREQ(copy.GetName(), "group");
    EXPECT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.GetAt(0), &a);
    EXPECT_EQ(*copy.GetPosition(), Vector3(1, 1, 1));
}

TEST(ContainerTest, DefaultClearStopsWhenARemovalFails)
{
    // Holds objects but refuses to let the second-to-last go.
    struct Stubborn : Container
    {
        std::vector<Object*> items;
        Object* pinned = nullptr;
        bool Add(Object* object) override
        {
            items.push_back(object);
            return true;
        }
        bool Remove(Object* object) override
        {
            if (object == pinned)
                return false;
            std::erase(items, object);
            return true;
        }
        int Count() const override { return static_cast<int>(items.size()); }
        Object* GetAt(int index) const override { return items[static_cast<size_t>(index)]; }
    } stubborn;
    PlainObject x, y, z;
    stubborn.Add(&x);
    stubborn.Add(&y);
    stubborn.Add(&z);
    stubborn.pinned = &y;
    // Clearing begins at the front: x goes, y refuses, and the clearing ends there with y and z
    // left. A loop that ran until the container is empty would never finish here.
    stubborn.Clear();
    EXPECT_EQ(stubborn.Count(), 2);
    EXPECT_EQ(stubborn.GetAt(0), &y);
    stubborn.pinned = nullptr;
    stubborn.Clear();
    EXPECT_TRUE(stubborn.IsEmpty());
}

TEST(OrderingTableTest, PicksBucketsByDepthAndDrawsFarthestFirst)
{
    struct Case
    {
        float depth;
        int bucket;
    };
    // Four buckets over 0 to 100 are 25 deep each, so 24.9 falls in bucket 0, 25 in bucket 1 and
    // 75 in bucket 3. Depths outside go to the nearest end bucket; 100 itself works out as 4 and
    // is held at 3. A quotient as large as that of 1e30 does not fit an int, so the limit has to
    // be applied before the conversion.
    const Case cases[] = {{-3.0f, 0}, {0.0f, 0}, {24.9f, 0}, {25.0f, 1}, {49.9f, 1}, {75.0f, 3},
                          {100.0f, 3}, {250.0f, 3}, {1e30f, 3}, {-1e30f, 0}};
    OrderingTable table(4, 0.0f, 100.0f);
    EXPECT_EQ(table.GetCount(), 4);
    for (const Case& c : cases)
        EXPECT_EQ(table.GetBucketIndex(c.depth), c.bucket) << c.depth;

    std::vector<std::string> journal;
    JournalObject n1("n1", &journal), n2("n2", &journal), mid("mid", &journal), far("far", &journal);
    table.Add(&n1, 1.0f);
    table.Add(&far, 99.0f);
    table.Add(&mid, 60.0f);
    table.Add(&n2, 2.0f);
    table.Add(nullptr, 3.0f);
    // Depths 1 and 2 share bucket 0, 60 lies in bucket 2 (50 to 75) and 99 in bucket 3. The null
    // added at depth 3 is not counted.
    EXPECT_EQ(table.GetBucketCount(0), 2);
    EXPECT_EQ(table.GetBucketCount(2), 1);
    EXPECT_EQ(table.GetBucketCount(3), 1);
    EXPECT_EQ(table.GetBucketCount(7), 0);
    EXPECT_EQ(table.GetBucket(4), nullptr);
    table.Render();
    // Buckets are drawn from the last to the first, but inside a bucket the order of adding holds:
    // n1 at depth 1 comes before n2 at depth 2, although n2 is farther away. The table sorts no
    // finer than its buckets.
    EXPECT_EQ(journal, (std::vector<std::string>{"far", "mid", "n1", "n2"}));
    journal.clear();
    table.Update(0.5f);
    // Updating takes the buckets the other way round, from the nearest to the farthest.
    EXPECT_EQ(journal, (std::vector<std::string>{"n1+500", "n2+500", "mid+500", "far+500"}));
    table.Clear();
    EXPECT_EQ(table.GetBucketCount(0), 0);
    EXPECT_TRUE(table.GetBucket(3)->IsEmpty());
}

TEST(OrderingTableTest, EmptyRangeIsRefusedWithAnErrorAndNothingDividesByZero)
{
    LogCapture log;
    // Near and far are equal, so a bucket would be 0 deep. The table logs one error and stays
    // usable: depths 5 and 500 both land in bucket 0.
    OrderingTable table(8, 5.0f, 5.0f);
    EXPECT_EQ(log.Errors(), 1);
    EXPECT_TRUE(log.Contains("no extent"));
    std::vector<std::string> journal;
    JournalObject a("a", &journal);
    table.Add(&a, 5.0f);
    table.Add(&a, 500.0f);
    EXPECT_EQ(table.GetBucketCount(0), 2);

    // A count of 0 is raised to 1, so there is a bucket for whatever is added.
    OrderingTable none(0, 0.0f, 1.0f);
    EXPECT_EQ(none.GetCount(), 1);
    EXPECT_EQ(none.GetBucketIndex(0.5f), 0);
    // Comparisons with NaN are false, so it can slip through a limit written as two comparisons;
    // it has to come out as a valid index all the same.
    EXPECT_EQ(none.GetBucketIndex(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(OrderingTableTest, ARangeAwayFromZeroIsMeasuredFromItsNearDepth)
{
    struct Case
    {
        float depth;
        int bucket;
    };
    // Five buckets, each 10 deep, from 10 to 60.
    const Case cases[] = {{5.0f, 0},  {10.0f, 0}, {19.9f, 0}, {20.0f, 1}, {35.0f, 2},
                          {49.9f, 3}, {55.0f, 4}, {60.0f, 4}, {70.0f, 4}};
    // The near depth is taken off before dividing: (35 - 10) / 10 = 2.5 gives bucket 2, where 35 /
    // 10 would give 3. Depth 60 works out as 5 and is held at 4.
    OrderingTable table(5, 10.0f, 60.0f);
    for (const Case& c : cases)
        EXPECT_EQ(table.GetBucketIndex(c.depth), c.bucket) << c.depth;
}

TEST(OrderingTableTest, OnlyIndicesInsideTheTableReachABucket)
{
    std::vector<std::string> journal;
    JournalObject a("a", &journal), b("b", &journal), c("c", &journal);
    // The buckets are 1 deep, so 0.5 falls in bucket 0, 2.5 and 2.9 in bucket 2, and bucket 1
    // stays empty.
    OrderingTable table(3, 0.0f, 3.0f);
    table.Add(&a, 0.5f);
    table.Add(&b, 2.5f);
    table.Add(&c, 2.9f);
    struct Case
    {
        int index;
        bool inside;
        int count;
    };
    const Case cases[] = {{-1, false, 0}, {0, true, 1}, {1, true, 0}, {2, true, 2}, {3, false, 0}};
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.index);
        RenderObjectsList* bucket = table.GetBucket(entry.index);
        EXPECT_EQ(bucket != nullptr, entry.inside);
        if (bucket != nullptr)
        {
            EXPECT_EQ(bucket->Count(), entry.count);
        }
        // The count is 0 for an empty bucket and for an index outside the table alike; only the
        // pointer from GetBucket tells the two apart.
        EXPECT_EQ(table.GetBucketCount(entry.index), entry.count);
    }
}

TEST(OrderingTableTest, OnlyUnusableShapesAreLogged)
{
    struct Case
    {
        int buckets;
        float nearDepth, farDepth;
        int errors;
        int count;
    };
    // From -huge to huge both ends are finite, yet their difference overflows to infinity, so
    // checking the ends alone would not find this range unusable.
    const float huge = std::numeric_limits<float>::max();
    const Case cases[] = {
        {1, 0.0f, 10.0f, 0, 1},       {4, 100.0f, 0.0f, 0, 4}, // one bucket, or a reversed range, is fine
        {0, 0.0f, 10.0f, 1, 1},       {-3, 0.0f, 10.0f, 1, 1},
        {4, -huge, huge, 1, 4},       {4, 0.0f, std::numeric_limits<float>::infinity(), 1, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.buckets << " " << c.nearDepth << " .. " << c.farDepth);
        // Declared before the table, so that it catches what the constructor logs, and made anew
        // for each case, so that the errors are counted from zero.
        LogCapture log;
        OrderingTable table(c.buckets, c.nearDepth, c.farDepth);
        EXPECT_EQ(log.Errors(), c.errors) << log.Text();
        // A bad range leaves the number of buckets as asked, 4 here, while a count of 0 or -3
        // becomes 1.
        EXPECT_EQ(table.GetCount(), c.count);
        for (int i = 0; i < table.GetCount(); ++i)
            EXPECT_EQ(table.GetBucketCount(i), 0) << i;
    }
}
