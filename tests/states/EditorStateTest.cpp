#include "states/EditorState.h"
#include "tests/states/StateTestSupport.h"

#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/PcMenuBar.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/PetEmotionHud.h"
#include "states/base/StatisticsHud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace editorstatetest
{
constexpr int kCatBreed = 4;

using Course = std::vector<CourseObstacle>;

Course CareerCourse()
{
    int count = 0;
    const std::unique_ptr<CourseObstacle[]> course = GameData::Instance()->GetCourse(&count);
    return Course(course.get(), course.get() + count);
}

Course EditedCourse(const EditorState& state)
{
    Course course;
    for (int i = 0; i < state.GetCount(); ++i)
        course.push_back(state.GetObstacle(i));
    return course;
}

bool SameCourse(const Course& a, const Course& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position || a[i].type != b[i].type)
            return false;
    return true;
}

struct CursorCase
{
    int scroll;
    int type;
    int result;
    int index;
};

void ExpectCursor(EditorState& state, const CursorCase& c)
{
    state.TestCursor(c.scroll, c.type);
    EXPECT_EQ(state.GetCursorResult(), c.result) << "at " << c.scroll << " type " << c.type;
    EXPECT_EQ(state.GetCursorIndex(), c.index) << "at " << c.scroll << " type " << c.type;
}

// The pulsing frame around a spot of the screen: its centre, its width and
// height before the pulse and the corners' frame (the cursor's result); the
// white fill lies 12 inside the corners.
void ExpectFrame(const EditorState& state, int centre, int width, int height, int frame)
{
    const Sprite* topLeft = state.GetCorner(EditorState::kTopLeft);
    const Sprite* bottomRight = state.GetCorner(EditorState::kBottomRight);
    const int left = topLeft->x;
    const int top = topLeft->y;
    const int right = bottomRight->x;
    const int bottom = bottomRight->y;
    // The pulse moves every side out by the same 8 sin(angle).
    const int grow = bottom - 740;
    EXPECT_NEAR(right - left, width + 2 * grow, 2);
    EXPECT_NEAR(bottom - top, height + 2 * grow, 2);
    EXPECT_NEAR(left + right, 2 * centre, 2);
    EXPECT_EQ(state.GetCorner(EditorState::kTopRight)->x, right);
    EXPECT_EQ(state.GetCorner(EditorState::kTopRight)->y, top);
    EXPECT_EQ(state.GetCorner(EditorState::kBottomLeft)->x, left);
    EXPECT_EQ(state.GetCorner(EditorState::kBottomLeft)->y, bottom);
    for (int corner = 0; corner < EditorState::kCornerCount; ++corner)
        EXPECT_EQ(state.GetCorner(corner)->currentFrame, frame);
    const NDSIntRect fill = state.GetFillRect();
    EXPECT_EQ(fill.x, left + 12);
    EXPECT_EQ(fill.y, top + 12);
    EXPECT_EQ(fill.x + fill.w, right - 12);
    EXPECT_EQ(fill.y + fill.h, bottom - 12);
}

// One program for the suite; each test enters the editor afresh.
class EditorStateTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        GameData::SetHooks(ProgramCareerHooks());
        s_harness = new ScreenHarness(HouseScreenOptions());
        if (s_harness->Start("EditorState"))
            MakeHealthyPet();
    }

    static void TearDownTestSuite()
    {
        delete s_harness;
        s_harness = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(s_harness->IsStarted()); }

    ScreenHarness& Harness() { return *s_harness; }

    bool SwitchTo(const char* name)
    {
        SwitchManager::Instance()->RequestSwitch(name, GameLoop::kRequestScreen, 0);
        return Harness().RunUntil(
            [&] { return Harness().PendingState().empty() && Harness().CurrentState() == name; }, 12, 0.5f);
    }

    // The editor for a dog or a cat over this career course, after its
    // first frame. The course is fetched once the editor runs, as the one
    // it comes from stores its own course when it is left.
    EditorState* Enter(const Course& course, bool dog = true)
    {
        MakeHealthyPet();
        GameData* career = GameData::Instance();
        career->SetBreed(dog ? 0 : kCatBreed);
        if (!SwitchTo("EditorState"))
            return nullptr;
        EditorState* state = CurrentStateAs<EditorState>();
        if (state == nullptr)
            return nullptr;
        career->SetCourse(course.data(), static_cast<int>(course.size()));
        state->FetchCourse();
        Harness().Step();
        return state;
    }

    // The editor entered from a screen that stores no course, over this
    // career course: what it shows is what it fetched as it started.
    EditorState* EnterFromElsewhere(const Course& course, bool dog = true)
    {
        MakeHealthyPet();
        GameData* career = GameData::Instance();
        career->SetBreed(dog ? 0 : kCatBreed);
        if (!SwitchTo("TestState"))
            return nullptr;
        career->SetCourse(course.data(), static_cast<int>(course.size()));
        if (!SwitchTo("EditorState"))
            return nullptr;
        return CurrentStateAs<EditorState>();
    }

    // Leaves the editor with another course in the career meanwhile, which
    // stays unless the editor stores its own.
    void LeaveOver(const Course& marker)
    {
        GameData::Instance()->SetCourse(marker.data(), static_cast<int>(marker.size()));
        ASSERT_TRUE(SwitchTo("TestState"));
    }

    static ScreenHarness* s_harness;
};

ScreenHarness* EditorStateTest::s_harness = nullptr;

const Course kMarker = {{5000, 1}, {9000, 2}};

// The pulsing frame hugs the obstacle under the cursor (80 wider than it and
// as tall) or else the cursor (200 square), its bottom at 740, in the frame
// of the cursor's result; the white fill lies 12 inside the corners. The
// delete button takes the obstacle under the cursor, and the palette places
// a new one where the cursor is free.
TEST_F(EditorStateTest, TheFrameAndTheDeleteButtonFollowTheCursorAndThePaletteFillsAFreeSpot)
{
    EditorState* state = Enter({{2150, 0}, {6000, 1}});
    ASSERT_NE(state, nullptr) << Harness().Log();
    // The cursor at 1600 + 588 lies on the hurdle from 2150 to 2250, which
    // the view shows from 2150 - 1600 = 550.
    ASSERT_EQ(state->GetCursorResult(), EditorState::kOnObstacle);
    EXPECT_EQ(state->GetCursorIndex(), 0);
    ASSERT_EQ(state->GetView().GetScrollPos(), 0.0f);
    ExpectFrame(*state, 550 + 50, 100 + 80, 200, EditorState::kOnObstacle);
    Button* button = state->GetDeleteButton();
    EXPECT_TRUE(button->IsEnabled());

    ClickButton(Harness(), button);
    EXPECT_TRUE(SameCourse(EditedCourse(*state), {{6000, 1}}));
    ASSERT_EQ(state->GetCursorResult(), EditorState::kFree);
    ExpectFrame(*state, 588, 200, 200, EditorState::kFree);
    EXPECT_FALSE(button->IsEnabled());
    // Nothing under the cursor: a click on the disabled button takes nothing.
    ClickButton(Harness(), button);
    EXPECT_EQ(state->GetCount(), 1);
    Harness().Steps(5);
    ExpectFrame(*state, 588, 200, 200, EditorState::kFree);

    // A dog's course starts 1600 in and keeps gaps of 1400 between
    // obstacles: the cursor at 1600 + scroll + 588 is on the table (440
    // wide) at 6000, free where the new obstacle's half and the gap fit,
    // blocked elsewhere.
    EXPECT_TRUE(state->IsDog());
    const CursorCase cases[] = {
        {0, 0, EditorState::kFree, 0},
        {2362, 0, EditorState::kFree, 0},
        {2363, 0, EditorState::kBlocked, -1},
        // A slalom is wider: its half needs more room.
        {1892, 3, EditorState::kFree, 0},
        {1893, 3, EditorState::kBlocked, -1},
        // The cursor exactly at the table's start is not yet past it.
        {3812, 0, EditorState::kBlocked, -1},
        {3813, 0, EditorState::kOnObstacle, 0},
        {4251, 0, EditorState::kOnObstacle, 0},
        {4252, 0, EditorState::kBlocked, -1},
        // Behind it: the table, the gap and half the new one.
        {5701, 0, EditorState::kBlocked, -1},
        {5702, 0, EditorState::kFree, 1},
        {5702, 1, EditorState::kBlocked, -1},
        {5872, 1, EditorState::kFree, 1},
    };
    for (const CursorCase& c : cases)
        ExpectCursor(*state, c);

    // A choice in the palette places its obstacle centred on a free cursor,
    // which then stands on it, so the same choice again adds nothing.
    state->TestCursor(0, 0);
    PcMenuBar* palette = state->GetPalette();
    ASSERT_EQ(palette->GetCount(), 4);
    palette->GetEntry(1)->Send("Clicked", 0);
    // At the cursor 1600 + 0 + 588, less half the table.
    EXPECT_TRUE(SameCourse(EditedCourse(*state), {{1968, 1}, {6000, 1}}));
    EXPECT_EQ(state->GetCursorResult(), EditorState::kOnObstacle);
    EXPECT_EQ(state->GetCourseEnd(), 6000 + 1200);
    palette->GetEntry(1)->Send("Clicked", 0);
    EXPECT_EQ(state->GetCount(), 2);
}

// The frame tested the cursor for the entry chosen before; a choice in the
// palette places its own obstacle only where that one fits. With the next
// obstacle 1500 ahead of the cursor a hurdle (half 50, gap 1400) fits but a
// table (half 220) or a slalom (half 520) does not.
TEST_F(EditorStateTest, APaletteChoiceIsPlacedOnlyWhereItsOwnObstacleFits)
{
    EditorState* state = Enter({{1600 + 588 + 1500, 0}});
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_EQ(state->GetView().GetScrollPos(), 0.0f);
    ASSERT_EQ(state->GetPaletteType(), 0);
    ASSERT_EQ(state->GetCursorResult(), EditorState::kFree);

    PcMenuBar* palette = state->GetPalette();
    for (int wider : {3, 1})
    {
        palette->GetEntry(wider)->Send("Clicked", 0);
        EXPECT_TRUE(SameCourse(EditedCourse(*state), {{3688, 0}})) << "type " << wider;
        EXPECT_EQ(state->GetCursorResult(), EditorState::kBlocked) << "type " << wider;
    }
    // The hurdle chosen after a blocked wider one still goes in.
    palette->GetEntry(0)->Send("Clicked", 0);
    EXPECT_TRUE(SameCourse(EditedCourse(*state), {{2138, 0}, {3688, 0}}));
    EXPECT_EQ(state->GetCursorResult(), EditorState::kOnObstacle);
}

// A cat's barrels (160 wide) keep gaps of 128, and each must follow the one
// before within 512 more. Only the last barrel can be deleted, so no barrel
// is left out of reach; one barrel is no course and is not stored.
TEST_F(EditorStateTest, ACatsBarrelsFollowWithinReachAndOnlyTheLastIsDeleted)
{
    EditorState* state = Enter({{550, 0}, {900, 0}}, false);
    ASSERT_NE(state, nullptr) << Harness().Log();
    EXPECT_FALSE(state->IsDog());
    EXPECT_EQ(state->GetPalette()->GetCount(), 1);
    // At the start the cursor at 588 lies on the first barrel, not the last.
    EXPECT_EQ(state->GetCursorResult(), EditorState::kOnObstacle);
    EXPECT_EQ(state->GetCursorIndex(), 0);
    EXPECT_FALSE(state->GetDeleteButton()->IsEnabled());

    const CursorCase cases[] = {
        {320, 0, EditorState::kOnObstacle, 1},
        {679, 0, EditorState::kBlocked, -1},
        {680, 0, EditorState::kFree, 2},
        {1064, 0, EditorState::kFree, 2},
        {1065, 0, EditorState::kBlocked, -1},
    };
    for (const CursorCase& c : cases)
        ExpectCursor(*state, c);

    state->TestCursor(0, 0);
    state->GetDeleteButton()->Send("Clicked", 0);
    EXPECT_EQ(state->GetCount(), 2);
    state->TestCursor(320, 0);
    state->GetDeleteButton()->Send("Clicked", 0);
    EXPECT_TRUE(SameCourse(EditedCourse(*state), {{550, 0}}));

    LeaveOver(kMarker);
    EXPECT_TRUE(SameCourse(CareerCourse(), kMarker));
}

// Eleven obstacles are the most a course holds. The info box's back button
// leaves for the courtyard, and leaving stores the course.
TEST_F(EditorStateTest, AFullCourseTakesNoMoreAndLeavingStoresIt)
{
    Course full;
    for (int i = 0; i < 11; ++i)
        full.push_back({4000 + 1600 * i, 0});
    EditorState* state = Enter(full);
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_EQ(state->GetCursorResult(), EditorState::kFree);
    PcMenuBar* palette = state->GetPalette();
    palette->GetEntry(0)->Send("Clicked", 0);
    EXPECT_EQ(state->GetCount(), 11);
    EXPECT_EQ(state->GetObstacle(0).position, 4000);

    ASSERT_TRUE(state->DeleteObstacle(10));
    state->TestCursor(0, 0);
    palette->GetEntry(0)->Send("Clicked", 0);
    ASSERT_EQ(state->GetCount(), 11);
    EXPECT_EQ(state->GetObstacle(0).position, 2138);
    const Course edited = EditedCourse(*state);

    state->GetInfoBox()->Send("BackClicked", 0);
    EXPECT_EQ(Harness().PendingState(), "MainMenuState");
    LeaveOver(kMarker);
    EXPECT_TRUE(SameCourse(CareerCourse(), edited));
}

// A click on the back button in the update in which the pet's warning
// comes due leaves the editor without the warning's box, which could not be
// answered before the switch and would hold the courtyard paused for good;
// the courtyard shows the warning itself.
TEST_F(EditorStateTest, AWarningDueAsTheBackButtonLeavesIsShownByTheCourtyard)
{
    EditorState* state = Enter(Course{{4000, 0}});
    ASSERT_NE(state, nullptr) << Harness().Log();
    const Sprite::Point back = ButtonCentre(state->GetInfoBox()->GetBackButton());
    Harness().SetStylus(back.x, back.y, true);
    Harness().Step();
    PetBehaviour::Instance()->illness = kIllnessGeneral;
    Harness().SetStylus(back.x, back.y, false);
    Harness().Step();
    EXPECT_EQ(Harness().PendingState(), "MainMenuState");
    EXPECT_FALSE(state->GetMessageBox()->visible);
    EXPECT_FALSE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));

    ASSERT_TRUE(Harness().RunUntil(
        [&] { return Harness().PendingState().empty() && Harness().CurrentState() == "MainMenuState"; }, 60));
    EXPECT_FALSE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
    Harness().Step();
    BaseState* courtyard = CurrentStateAs<BaseState>();
    ASSERT_NE(courtyard, nullptr);
    EXPECT_TRUE(courtyard->GetMessageBox()->visible);
    EXPECT_EQ(courtyard->GetNextState(), "CheckUpState");
    // Answered, it leads to the cure and lets the screens run again.
    Harness().PressKey(platform::vk::kReturn);
    EXPECT_EQ(Harness().PendingState(), "CheckUpState");
    EXPECT_FALSE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
    ASSERT_TRUE(Harness().RunUntil([&] { return Harness().PendingState().empty(); }, 60));
}

// The arrow keys push the scroll speed by 120 a second up to 160 units a
// frame, and it fades by a twentieth a frame without them; the view stops
// at the end of the course and never goes before 0. The end never lies
// before the view, and a course emptied in the editor is not stored.
TEST_F(EditorStateTest, ScrollingStopsAtBothEndsAndAnEmptiedCourseIsNotStored)
{
    // A damaged career names a type no obstacle has: it becomes a hurdle.
    EditorState* state = Enter({{4000, 7}});
    ASSERT_NE(state, nullptr) << Harness().Log();
    EXPECT_EQ(state->GetObstacle(0).type, 0);
    EXPECT_TRUE(Harness().LogContains("EditorState: obstacle 0 has the type 7; it is taken as a hurdle"));
    ASSERT_EQ(state->GetCourseEnd(), 5200);

    Harness().KeyDown(platform::vk::kLeft);
    Harness().Step(0.1f);
    EXPECT_FLOAT_EQ(state->GetSpeed(), -12.0f);
    EXPECT_EQ(state->GetView().GetScrollPos(), 0.0f);
    Harness().KeyUp(platform::vk::kLeft);
    Harness().Step(0.1f);
    EXPECT_FLOAT_EQ(state->GetSpeed(), -12.0f * 0.95f);
    EXPECT_EQ(state->GetView().GetScrollPos(), 0.0f);

    Harness().KeyDown(platform::vk::kRight);
    Harness().Step(0.5f);
    EXPECT_FLOAT_EQ(state->GetSpeed(), -12.0f * 0.95f + 60.0f);
    Harness().RunUntil([&] { return state->GetView().GetScrollPos() >= 5150.0f; }, 60, 0.1f);
    EXPECT_FLOAT_EQ(state->GetSpeed(), EditorState::kMaxSpeed);
    Harness().Steps(8, 0.1f);
    const float end = state->GetView().GetScrollPos();
    EXPECT_NEAR(end, 5200.0f, 30.0f);
    Harness().Steps(3, 0.1f);
    EXPECT_NEAR(state->GetView().GetScrollPos(), end, 5.0f);
    EXPECT_LE(state->GetView().GetScrollPos(), 5200.0f + 30.0f);
    Harness().KeyUp(platform::vk::kRight);

    ASSERT_TRUE(state->DeleteObstacle(0));
    EXPECT_EQ(state->GetCount(), 0);
    EXPECT_EQ(state->GetCourseEnd(), static_cast<int>(std::trunc(end)));
    LeaveOver(kMarker);
    EXPECT_TRUE(SameCourse(CareerCourse(), kMarker));
}

// Entering fetches the career's course: a type no obstacle has becomes a
// hurdle (logged), the others stay as they are. Only the info box of the
// HUD is shown, to the menu music. The cursor is on an obstacle until it is
// that obstacle's own width past its start.
TEST_F(EditorStateTest, EnteringFetchesTheCareersCourseAndShowsOnlyTheInfoBoxToTheMenuMusic)
{
    EditorState* state =
        EnterFromElsewhere({{4000, 0}, {8000, 1}, {12000, 2}, {16000, 3}, {20000, -1}, {24000, 4}});
    ASSERT_NE(state, nullptr) << Harness().Log();
    Harness().Step();
    EXPECT_TRUE(
        SameCourse(EditedCourse(*state), {{4000, 0}, {8000, 1}, {12000, 2}, {16000, 3}, {20000, 0}, {24000, 0}}));
    EXPECT_TRUE(Harness().LogContains("EditorState: obstacle 4 has the type -1; it is taken as a hurdle"));
    EXPECT_TRUE(Harness().LogContains("EditorState: obstacle 5 has the type 4; it is taken as a hurdle"));
    for (int type = 0; type < AgilityState::kObstacleTypeCount; ++type)
        EXPECT_FALSE(Harness().LogContains("has the type " + std::to_string(type) + ";")) << type;

    EXPECT_TRUE(state->GetInfoBox()->visible);
    EXPECT_FALSE(state->GetButtonHud()->visible);
    EXPECT_FALSE(state->GetPetEmotionHud()->visible);
    EXPECT_FALSE(state->GetStatisticsHud()->visible);
    NDSSoundEngine::Instance()->PlayMusic(BaseState::kMusicOutdoor);
    Harness().Step();
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicMenu);

    // The cursor at 1600 + scroll + 588 against a hurdle (100 wide), a table
    // (440), a seesaw (600) and a slalom (1040).
    const CursorCase cases[] = {
        {1911, 0, EditorState::kOnObstacle, 0},  {1912, 0, EditorState::kBlocked, -1},
        {6251, 0, EditorState::kOnObstacle, 1},  {6252, 0, EditorState::kBlocked, -1},
        {10411, 0, EditorState::kOnObstacle, 2}, {10412, 0, EditorState::kBlocked, -1},
        {14851, 0, EditorState::kOnObstacle, 3}, {14852, 0, EditorState::kBlocked, -1},
    };
    for (const CursorCase& c : cases)
        ExpectCursor(*state, c);
}

// The course ends a tail behind its last obstacle (1200 for a dog, 164 for a
// cat), and a dog's no further than the longest course could reach. Leaving
// stores a course that can be run: a dog's of one obstacle or more, a cat's
// of two barrels or more, every barrel of the same type.
TEST_F(EditorStateTest, TheCourseEndsATailBehindItsLastObstacleAndIsStoredOnlyWhenItCanBeRun)
{
    struct Case
    {
        bool dog;
        Course career;
        Course edited;
        int end;
        bool stored;
    };
    const Case cases[] = {
        {true, {}, {}, 1200, false},
        {true, {{4000, 2}}, {{4000, 2}}, 5200, true},
        // 1600 + 12 (1400 + 1040): twelve slaloms with their gaps.
        {true, {{40000, 1}}, {{40000, 1}}, 30880, true},
        {false, {}, {}, 164, false},
        {false, {{550, 3}}, {{550, 0}}, 714, false},
        {false, {{550, 3}, {900, 1}}, {{550, 0}, {900, 0}}, 1064, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.dog ? "dog" : "cat") << " with " << c.career.size());
        EditorState* state = Enter(c.career, c.dog);
        ASSERT_NE(state, nullptr) << Harness().Log();
        ASSERT_EQ(state->GetView().GetScrollPos(), 0.0f);
        EXPECT_TRUE(SameCourse(EditedCourse(*state), c.edited));
        EXPECT_EQ(state->GetCourseEnd(), c.end);
        LeaveOver(kMarker);
        EXPECT_TRUE(SameCourse(CareerCourse(), c.stored ? c.edited : kMarker));
    }
}

// The stylus held on an arrow scrolls that way and lights it; held anywhere
// else it scrolls nothing. Scrolled to a free spot between two obstacles,
// the palette's choice goes in between them at the cursor's place on the
// course, the frame hugs it, and the delete button takes it out again.
TEST_F(EditorStateTest, ObstaclesArePlacedAndDeletedBetweenOthersWhereverTheViewIsScrolled)
{
    EditorState* state = Enter({{2000, 0}, {20000, 1}});
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_EQ(state->GetView().GetScrollPos(), 0.0f);
    // Blocked behind the hurdle: 2188 is less than 2000 + 100 + 1400 + 50.
    ASSERT_EQ(state->GetCursorResult(), EditorState::kBlocked);
    TextureSprite* leftArrow = state->GetArrow(0);
    TextureSprite* rightArrow = state->GetArrow(1);

    Harness().SetStylus(400, 200, true);
    Harness().Steps(3);
    EXPECT_EQ(state->GetSpeed(), 0.0f);
    EXPECT_EQ(leftArrow->currentFrame, 0);
    EXPECT_EQ(rightArrow->currentFrame, 0);
    Harness().SetStylus(400, 200, false);
    Harness().Step();

    const Sprite::Point right = SpriteCentre(rightArrow);
    Harness().SetStylus(right.x, right.y, true);
    Harness().Step(0.1f);
    EXPECT_FLOAT_EQ(state->GetSpeed(), 12.0f);
    EXPECT_EQ(rightArrow->currentFrame, 1);
    EXPECT_EQ(leftArrow->currentFrame, 0);
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetView().GetScrollPos() >= 1800.0f; }, 100, 0.1f));
    // Over the arrow without touching it lights it but pushes no more.
    const float pushed = state->GetSpeed();
    Harness().SetStylus(right.x, right.y, false);
    Harness().Step(0.1f);
    EXPECT_EQ(rightArrow->currentFrame, 1);
    EXPECT_FLOAT_EQ(state->GetSpeed(), pushed * 0.95f);
    // Left alone, the scroll fades to a standstill.
    Harness().SetStylus(400, 200, false);
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetSpeed() == 0.0f; }, 200, 0.1f));
    Harness().Steps(30);
    const float scroll = state->GetView().GetScrollPos();
    Harness().Step();
    ASSERT_EQ(state->GetView().GetScrollPos(), scroll);
    ASSERT_LT(scroll, 10000.0f);
    EXPECT_EQ(rightArrow->currentFrame, 0);

    // A seesaw (600 wide) fits between the hurdle and the table.
    ASSERT_EQ(state->GetCursorResult(), EditorState::kFree);
    ASSERT_EQ(state->GetCursorIndex(), 1);
    state->GetPalette()->GetEntry(2)->Send("Clicked", 0);
    const int placed = 1600 + static_cast<int>(std::trunc(scroll)) + 588 - 300;
    EXPECT_TRUE(SameCourse(EditedCourse(*state), {{2000, 0}, {placed, 2}, {20000, 1}}));
    Harness().Step();
    EXPECT_EQ(state->GetCursorResult(), EditorState::kOnObstacle);
    EXPECT_EQ(state->GetCursorIndex(), 1);
    // Around the seesaw where the view shows it (at the cursor, give or take
    // the view's fraction), 80 wider than it and as tall (260).
    const int shown = static_cast<int>(std::trunc(static_cast<float>(placed - 1600) - scroll));
    ExpectFrame(*state, shown + 300, 600 + 80, 260, EditorState::kOnObstacle);

    ClickButton(Harness(), state->GetDeleteButton());
    EXPECT_TRUE(SameCourse(EditedCourse(*state), {{2000, 0}, {20000, 1}}));

    const Sprite::Point left = SpriteCentre(leftArrow);
    Harness().SetStylus(left.x, left.y, true);
    Harness().Step(0.1f);
    EXPECT_FLOAT_EQ(state->GetSpeed(), -12.0f);
    EXPECT_EQ(leftArrow->currentFrame, 1);
    EXPECT_EQ(rightArrow->currentFrame, 0);
    Harness().SetStylus(400, 200, false);
    Harness().Step();
}

// A cat places barrels with a tap on its palette: the first one at the
// cursor, which takes the course's end with it. The palette stays open, as
// it has no toggle, and the delete button takes the last barrel.
TEST_F(EditorStateTest, ACatsTapOnThePalettePlacesABarrelAndItsLastBarrelCanBeDeleted)
{
    EditorState* state = Enter({}, false);
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_EQ(state->GetView().GetScrollPos(), 0.0f);
    EXPECT_EQ(state->GetCount(), 0);
    EXPECT_EQ(state->GetCourseEnd(), 164);
    ASSERT_EQ(state->GetCursorResult(), EditorState::kFree);

    PcMenuBar* palette = state->GetPalette();
    ClickButton(Harness(), palette->GetEntry(0));
    // At the cursor 588, less half the barrel's 160.
    EXPECT_TRUE(SameCourse(EditedCourse(*state), {{508, 0}}));
    EXPECT_EQ(state->GetCourseEnd(), 508 + 164);
    EXPECT_EQ(state->GetCursorResult(), EditorState::kOnObstacle);
    EXPECT_TRUE(state->GetDeleteButton()->IsEnabled());

    const Sprite::Point toggle = SpriteCentre(palette->GetToggle());
    Harness().Tap(toggle.x, toggle.y);
    EXPECT_EQ(palette->GetState(), PcMenuBar::kOpen);

    ClickButton(Harness(), state->GetDeleteButton());
    EXPECT_EQ(state->GetCount(), 0);
}

// A warning that comes due while the editor runs opens its box there, and
// the editor holds still under it; answered, it leads to the cure.
TEST_F(EditorStateTest, AWarningDueInTheEditorOpensItsBoxThere)
{
    EditorState* state = Enter(Course{{4000, 0}});
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_FALSE(state->GetMessageBox()->visible);
    PetBehaviour::Instance()->illness = kIllnessGeneral;
    Harness().KeyDown(platform::vk::kRight);
    Harness().Step();
    Harness().KeyUp(platform::vk::kRight);
    EXPECT_TRUE(state->GetMessageBox()->visible);
    EXPECT_EQ(state->GetNextState(), "CheckUpState");
    EXPECT_EQ(state->GetSpeed(), 0.0f);
    Harness().PressKey(platform::vk::kReturn);
    EXPECT_EQ(Harness().PendingState(), "CheckUpState");
    ASSERT_TRUE(Harness().RunUntil([&] { return Harness().PendingState().empty(); }, 60));
}

// A picture of the editor that cannot be read is named in the log, and the
// editor works on without it; the pictures that are there log nothing.
TEST_F(EditorStateTest, AMissingPictureIsLoggedAndTheEditorWorksOnWithoutIt)
{
    const char* const pictures[] = {"Editor/editor_arrows.tga", "Editor/gui.tga", "Leap/barrel.tga"};
    auto logged = [&](const std::string& picture) {
        std::string name = picture;
        std::replace(name.begin(), name.end(), '/', '\\');
        return Harness().LogContains("EditorState: <PP>\\" + name + " cannot be read");
    };
    ASSERT_NE(Enter({}, false), nullptr) << Harness().Log();
    for (const char* picture : pictures)
        EXPECT_FALSE(logged(picture)) << picture;

    // No editor holds the pictures meanwhile.
    ASSERT_TRUE(SwitchTo("TestState"));
    for (const char* picture : pictures)
        ASSERT_TRUE(Harness().RemoveProjectFile(picture)) << picture;
    EditorState* state = Enter({}, false);
    // Back for the other tests.
    for (const char* picture : pictures)
        ASSERT_TRUE(Harness().CopyToProject(ScreenHarness::BuiltGameData() + "/pc/" + picture, picture)) << picture;
    ASSERT_NE(state, nullptr) << Harness().Log();
    for (const char* picture : pictures)
        EXPECT_TRUE(logged(picture)) << picture;

    ClickButton(Harness(), state->GetPalette()->GetEntry(0));
    EXPECT_TRUE(SameCourse(EditedCourse(*state), {{508, 0}}));
    Harness().Steps(3);
    EXPECT_EQ(state->GetCursorResult(), EditorState::kOnObstacle);
}
}
