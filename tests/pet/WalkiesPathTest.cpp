#include "core/Random.h"
#include "pet/Butterfly.h"
#include "pet/NDSIntPoint.h"
#include "pet/WalkiesPath.h"
#include "tests/pet/PetTestSupport.h"

#include <functional>
#include <vector>

namespace
{
// A walk map of its own: a grid of cell codes, the pet's animation and
// heading as the path leaves them, and a switch flag.
class FakeWalk : public WalkiesPathHost
{
public:
    FakeWalk(int width, int height) : width(width), height(height), codes(static_cast<size_t>(width * height), 1) {}

    int GetCellCode(int x, int y) const override
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return codes[static_cast<size_t>(y * width + x)];
    }
    int GetPetAnimation() const override { return animation; }
    void QueuePetAnimation(int id) override { queued.push_back(id); }
    float GetPetHeading() const override { return heading; }
    void SetPetHeading(float degrees) override { heading = degrees; }
    bool IsSwitchPending() const override { return switchPending; }

    // Sets the code of every cell for which the test holds.
    void Fill(int code, const std::function<bool(int, int)>& where)
    {
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                if (where(x, y))
                    codes[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(code);
            }
        }
    }

    int width;
    int height;
    std::vector<uint8_t> codes;
    int animation = WalkiesPath::kAnimationRun;
    float heading = 90.0f;
    bool switchPending = false;
    std::vector<int> queued;
};

class WalkiesPathTest : public PetRulesTest
{
protected:
    void SetUp() override
    {
        PetRulesTest::SetUp();
        SetAll(0);
        finds.lostRoll = 2;
        finds.bonusRoll = 5;
        finds.mapRoll = 3;
        path.Init(walk.width, walk.height, &walk, &attractions, &butterfly, &finds);
    }

    // One resting update (the pet sits, so nothing steers) to get a deadline
    // ahead; the target is then the test's own.
    void RestThenAim(int targetX, int targetY)
    {
        pet->energy.SetValue(0);
        walk.animation = WalkiesPath::kAnimationSit;
        path.Update(1.0f, 100, 100, 100, 100);
        path.SetTarget(targetX, targetY);
        int x = -1;
        int y = -1;
        path.GetTarget(&x, &y);
        EXPECT_EQ(x, targetX);
        EXPECT_EQ(y, targetY);
        walk.animation = WalkiesPath::kAnimationRun;
    }

    FakeWalk walk{400, 300};
    std::vector<WalkiesAttraction> attractions;
    Butterfly butterfly;
    WalkiesInfo finds;
    WalkiesPath path;
};
}

TEST(NDSIntPointTest, LengthIsTruncated)
{
    EXPECT_EQ((NDSIntPoint{3, 4}).Length(), 5);
    EXPECT_EQ((NDSIntPoint{120, 40}).Length(), 126);
    EXPECT_EQ((NDSIntPoint{-1, -1}).Length(), 1);
    EXPECT_EQ((NDSIntPoint{0, 0}).Length(), 0);
}

TEST(WalkiesKinds, FindsAndDistractions)
{
    const struct
    {
        int kind;
        bool find;
    } cases[] = {{kAttractionButterfly, false}, {kAttractionCan, false},  {kAttractionLostItem, true},
                 {kAttractionMapPiece, true},   {kAttractionBonus, true}, {5, false}, {-1, false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(GameData::IsWalkiesFind(c.kind), c.find) << c.kind;
        EXPECT_EQ(GameData::IsWalkiesDistraction(c.kind), !c.find) << c.kind;
    }
}

TEST_F(WalkiesPathTest, WalkableInsideTheMarginOnGroundWithACode)
{
    walk.Fill(0, [](int x, int y) { return x == 50 && y == 60; });
    walk.Fill(3, [](int x, int y) { return x == 51 && y == 60; });
    const struct
    {
        int x, y;
        bool walkable;
    } cases[] = {{16, 16, true},   {15, 16, false}, {16, 15, false}, {384, 284, true}, {385, 100, false},
                 {100, 285, false}, {50, 60, false}, {51, 60, true},  {-5, -5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(path.IsWalkable(c.x, c.y), c.walkable) << c.x << " " << c.y;
}

TEST_F(WalkiesPathTest, SearchDrawsXThenYAndWidensUntilWalkable)
{
    RandomSeed(3);
    const int a = 100 - 8 + RandomInt(17);
    const int b = 100 - 8 + RandomInt(17);
    RandomSeed(3);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(path.FindWalkableNear(&x, &y, 100, 100, 8));
    EXPECT_EQ(x, a);
    EXPECT_EQ(y, b);

    // Ground only far from the start: the search widens until it gets there.
    walk.Fill(0, [](int cx, int) { return cx < 250; });
    for (unsigned seed = 1; seed <= 5; ++seed)
    {
        RandomSeed(seed);
        ASSERT_TRUE(path.FindWalkableNear(&x, &y, 40, 40, 4)) << seed;
        EXPECT_TRUE(path.IsWalkable(x, y)) << seed;
        int again = 0;
        int againY = 0;
        RandomSeed(seed);
        path.FindWalkableNear(&again, &againY, 40, 40, 4);
        EXPECT_EQ(again, x);
        EXPECT_EQ(againY, y);
    }

    // Nothing walkable at all: the search gives up instead of running for ever.
    walk.Fill(0, [](int, int) { return true; });
    EXPECT_FALSE(path.FindWalkableNear(&x, &y, 70, 80, 4));
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 80);
    EXPECT_TRUE(Logged("nothing walkable near 70 80"));
}

TEST_F(WalkiesPathTest, AttractionAvailability)
{
    const struct
    {
        int kind;
        bool active;
        float coolDown;
        int value;
        int mapRoll;
        bool available;
    } cases[] = {
        {kAttractionButterfly, true, 0.0f, 0, 3, true},
        {kAttractionCan, false, 0.0f, 0, 3, false},
        {kAttractionCan, true, 5.0f, 0, 3, false},  // cooling down
        {kAttractionLostItem, false, 0.0f, 2, 3, true},
        {kAttractionLostItem, true, 0.0f, 3, 3, false},
        {kAttractionBonus, false, 0.0f, 5, 3, true},
        {kAttractionBonus, false, 5.0f, 5, 3, false},
        {kAttractionMapPiece, false, 0.0f, 3, 3, true},
        {kAttractionMapPiece, false, 0.0f, 2, 3, true},  // the piece before today's
        {kAttractionMapPiece, false, 0.0f, 1, 3, false},
        {kAttractionMapPiece, false, 0.0f, 0, 0, true},
        {kAttractionMapPiece, false, 0.0f, 1, 0, true},
        {kAttractionMapPiece, false, 0.0f, 1, -1, false},
    };
    for (const auto& c : cases)
    {
        finds.mapRoll = c.mapRoll;
        WalkiesAttraction attraction;
        attraction.kind = c.kind;
        attraction.active = c.active;
        attraction.coolDown = c.coolDown;
        attraction.value = c.value;
        EXPECT_EQ(path.IsAvailable(attraction), c.available) << c.kind << " " << c.value << " " << c.mapRoll;
    }
}

TEST_F(WalkiesPathTest, NearestRadiiPullThePetInListOrder)
{
    // No walk ability and no bond: finds pull within 4 x 25 = 100 pixels (a
    // lost item or bonus within two thirds of it, 66), distractions within
    // 4 x 117 = 468 unless inactive.
    attractions = {
        {170, 100, kAttractionLostItem, false, 0.0f, 2},   // 70 away: too far for a lost item
        {170, 100, kAttractionMapPiece, false, 0.0f, 3},   // 70 away: pulls
        {120, 100, kAttractionButterfly, true, 0.0f, 0},   // nearer, but later in the list
    };
    walk.switchPending = true;
    path.Update(0.0f, 100, 100, 100, 100);
    EXPECT_FALSE(path.HasAttraction());
    walk.switchPending = false;

    path.Update(0.5f, 100, 100, 100, 100);
    ASSERT_TRUE(path.HasAttraction());
    EXPECT_EQ(path.GetAttraction(), 1);
    EXPECT_TRUE(Logged("\nSet attraction: 1"));
    EXPECT_TRUE(attractions[1].active);
    EXPECT_FLOAT_EQ(attractions[1].coolDown, 0.0f);  // the clock before this update's step
    int x = 0;
    int y = 0;
    path.GetTarget(&x, &y);
    EXPECT_LE(std::abs(x - 170), 128);
    EXPECT_LE(std::abs(y - 100), 128);
    EXPECT_FLOAT_EQ(path.GetDeadline(), 3.0f);

    // Reaching it tires the pet as a find does; the pull goes on.
    pet->energy.SetValue(50000);
    path.Update(0.1f, x, y, 100, 100);
    EXPECT_EQ(pet->energy.GetValue(), 49800);
    EXPECT_EQ(path.GetAttraction(), 1);

    // Released: a find stops for 40 s and is no longer active.
    path.ReleaseAttraction(200, 200);
    EXPECT_FALSE(path.HasAttraction());
    EXPECT_FALSE(attractions[1].active);
    EXPECT_FLOAT_EQ(attractions[1].coolDown, path.GetClock() + 40.0f);
    EXPECT_TRUE(Logged("\nRelease attraction: 1"));
    EXPECT_FALSE(path.IsAvailable(attractions[1]));
    EXPECT_TRUE(path.IsAvailable(attractions[2]));
}

TEST_F(WalkiesPathTest, AButterflysPointMovesWithIt)
{
    WalkiesAttraction attraction{200, 150, kAttractionButterfly, true, 0.0f, 0};
    butterfly.SetScale(1.0f, 1.0f);
    butterfly.Update(0.3f);
    butterfly.Update(0.0f);
    float dx = 0.0f;
    float dy = 0.0f;
    butterfly.GetOffset(&dx, &dy);
    int x = 0;
    int y = 0;
    path.GetAttractionPosition(attraction, &x, &y);
    EXPECT_EQ(x, 200 + static_cast<int>(dx));
    EXPECT_EQ(y, 150 + static_cast<int>(dy));
    EXPECT_NE(dx, 0.0f);
    attraction.kind = kAttractionCan;
    path.GetAttractionPosition(attraction, &x, &y);
    EXPECT_EQ(x, 200);
}

TEST_F(WalkiesPathTest, AFullPetRunsOnAndAnEmptyOneRests)
{
    // Full energy: the wander chance is negative, so the pet never rests.
    pet->energy.SetValue(65536);
    walk.animation = WalkiesPath::kAnimationSit;
    RandomSeed(21);
    for (int i = 0; i < 20; ++i)
    {
        path.Update(7.0f, 100, 100, 250, 150);
        int x = 0;
        int y = 0;
        path.GetTarget(&x, &y);
        EXPECT_LE(std::abs(x - 250), 4 * pet->GetWanderRadius());
        EXPECT_LE(std::abs(y - 150), 4 * pet->GetWanderRadius());
        EXPECT_TRUE(path.IsWalkable(x, y));
        EXPECT_FLOAT_EQ(path.GetDeadline(), path.GetClock() - 7.0f + 6.0f);
    }
    EXPECT_EQ(walk.queued, std::vector<int>(20, WalkiesPath::kAnimationStartRun));
    walk.queued.clear();
    walk.animation = WalkiesPath::kAnimationStartRun;
    path.Update(10.0f, 100, 100, 250, 150);
    EXPECT_TRUE(walk.queued.empty());

    // No energy: 7500 x dt above every draw of 0..999, so it rests 50 ticks.
    pet->energy.SetValue(0);
    walk.animation = WalkiesPath::kAnimationRun;
    path.Update(10.0f, 100, 100, 250, 150);
    EXPECT_EQ(walk.queued, std::vector<int>{WalkiesPath::kAnimationStopRun});
    const float clock = path.GetClock() - 10.0f;
    EXPECT_FLOAT_EQ(path.GetDeadline(), clock + 50.0f / 30.0f);
    walk.animation = WalkiesPath::kAnimationStopRun;
    path.Update(10.0f, 100, 100, 250, 150);
    EXPECT_EQ(walk.queued.size(), 1u);
}

TEST_F(WalkiesPathTest, SteeringTurnsTowardTheTargetOnOpenGround)
{
    RestThenAim(100, 0);  // straight north
    RandomSeed(9);
    const int rate = RandomIntRange(1024, 2048);
    const float step = 0.1f * static_cast<float>(rate) * 30.0f * 360.0f / 65536.0f;
    RandomSeed(9);
    path.Update(0.1f, 100, 100, 100, 100);
    // Facing east (heading 90), the pet turns left by one step.
    EXPECT_NEAR(walk.heading, 90.0f + step, 1e-3f);

    // Sitting or standing pets do not steer.
    walk.animation = WalkiesPath::kAnimationStand;
    walk.heading = 90.0f;
    path.Update(0.1f, 100, 100, 100, 100);
    EXPECT_FLOAT_EQ(walk.heading, 90.0f);
}

TEST_F(WalkiesPathTest, ProbesCountFreeGroundUpToTheFirstObstacle)
{
    EXPECT_EQ(path.Probe(0.0f), -2);  // the pet stands at (0, 0), outside the margin
    path.Update(0.0f, 100, 100, 100, 100);
    walk.Fill(0, [](int x, int) { return x >= 140; });
    walk.Fill(0, [](int x, int y) { return y > 100 && y < 118 && x >= 95 && x <= 105; });
    EXPECT_EQ(path.Probe(0.0f), 4);     // 108 .. 132 free, 140 blocked
    EXPECT_EQ(path.Probe(180.0f), 10);  // west to the margin at x 16
    EXPECT_EQ(path.Probe(90.0f), 10);   // north to the margin at y 16
    EXPECT_EQ(path.Probe(270.0f), -2 + 14);  // blocked start, then free
}

TEST_F(WalkiesPathTest, AWallAheadTurnsThePetAside)
{
    // Facing a wall 20 pixels east: ahead and the old course 2, both sides
    // 6, behind 10 to the map's edge, halved to 5: the pet veers left by
    // (16 - 6) x 512 / 65536 of a turn.
    walk.Fill(0, [](int x, int) { return x >= 120; });
    RestThenAim(300, 100);
    walk.heading = 90.0f;
    path.Update(0.1f, 100, 100, 100, 100);
    EXPECT_FLOAT_EQ(walk.heading, 90.0f + 28.125f);
}

TEST_F(WalkiesPathTest, AWallWithRoomBehindTurnsThePetBack)
{
    // The same wall with open ground behind (16, halved to 8): back it goes.
    walk.Fill(0, [](int x, int) { return x >= 220; });
    RestThenAim(390, 100);
    walk.heading = 90.0f;
    path.Update(0.1f, 200, 100, 100, 100);
    EXPECT_FLOAT_EQ(walk.heading, 270.0f);
}

TEST_F(WalkiesPathTest, ABlockedTurnKeepsTheOldCourse)
{
    // The pet runs east; the target lies north beyond a band of blocked
    // ground, so the turn toward it is refused while the old course is open.
    walk.Fill(0, [](int, int y) { return y < 80; });
    RestThenAim(100, 0);
    walk.heading = 90.0f;
    path.Update(0.1f, 100, 100, 100, 100);
    EXPECT_FLOAT_EQ(walk.heading, 90.0f);
}

TEST(ButterflyTest, FlapsThroughItsBank)
{
    Butterfly butterfly;
    EXPECT_FALSE(butterfly.IsPlaced());
    butterfly.Update(0.03f);
    EXPECT_EQ(butterfly.GetFrame(), 0);
    EXPECT_TRUE(butterfly.IsPlaced());
    butterfly.Update(0.03f);
    EXPECT_EQ(butterfly.GetFrame(), 1);
    butterfly.SetBank(1);
    EXPECT_EQ(butterfly.GetFrame(), 6);
    std::vector<int> frames;
    for (int i = 0; i < 7; ++i)
    {
        butterfly.Update(0.051f);
        frames.push_back(butterfly.GetFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{7, 8, 9, 10, 11, 6, 7}));
}

TEST(ButterflyTest, FliesTheLoopAtOneHundredTwentyPixelsASecond)
{
    Butterfly butterfly;
    butterfly.SetOrigin(500.0f, 400.0f);
    butterfly.Update(0.0f);
    float x = 0.0f;
    float y = 0.0f;
    butterfly.GetOffset(&x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    butterfly.GetPosition(&x, &y);
    EXPECT_EQ(x, 500.0f);
    EXPECT_EQ(y, 400.0f);

    // The first segment, (0, 0) to (-120, -40), is 126 pixels long: at
    // 2688, 0.2 s take the butterfly half along it.
    butterfly.SetSpeed(2688);
    butterfly.Update(0.2f);
    EXPECT_EQ(butterfly.GetProgress(), 512);
    butterfly.Update(0.0f);
    butterfly.GetOffset(&x, &y);
    EXPECT_EQ(x, -72.0f);
    EXPECT_EQ(y, -37.0f);

    // A scaled loop is the same loop stretched.
    Butterfly wide;
    wide.SetScale(2.0f, 0.5f);
    wide.SetSpeed(2688);
    wide.Update(0.2f);
    wide.Update(0.0f);
    wide.GetOffset(&x, &y);
    EXPECT_EQ(x, -144.0f);
    EXPECT_EQ(y, -18.5f);

    // Around the whole loop it stays near its control points and comes back.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < Butterfly::kLoopPoints; ++i)
    {
        int px = 0;
        int py = 0;
        Butterfly::GetLoopPoint(i, &px, &py);
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    Butterfly loop;
    int wraps = 0;
    int previous = 0;
    for (int frame = 0; frame < 60 * 60; ++frame)
    {
        loop.Update(1.0f / 60.0f);
        loop.GetOffset(&x, &y);
        EXPECT_GE(x, minX - 40.0f);
        EXPECT_LE(x, maxX + 40.0f);
        EXPECT_GE(y, minY - 40.0f);
        EXPECT_LE(y, maxY + 40.0f);
        wraps += loop.GetProgress() < previous;
        previous = loop.GetProgress();
    }
    EXPECT_GE(wraps, 1);
}
