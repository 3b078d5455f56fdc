/*
 * Checks the walking rules as plain functions, without a running game. DirectionCode folds the
 * four held keys into one code, Steer turns a whole Input into a direction, a turn and an
 * animation change, and TrackCell reports what the cell under the avatar asks for. Steer gets the
 * current animation and facing with its input, whereas TrackCell carries its memory from call to
 * call in the caller's lastCell, so the order of the path steps matters.
 */
#include "states/base/AvatarSteering.h"
#include "states/base/WalkGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace AvatarSteering;

TEST(AvatarSteeringTest, HeldKeysGiveEightDirections)
{
    struct Case
    {
        bool up, down, left, right;
        int code;
    };
    // Codes run clockwise from 0 for up to 7 for up and left, with 9 for no direction. Of opposite
    // keys up beats down and left beats right, so all four together give 7.
    const Case cases[] = {
        {true, false, true, false, 7},  {false, true, true, false, 5}, {true, false, false, true, 1},
        {false, true, false, true, 3},  {false, false, true, false, 6}, {false, false, false, true, 2},
        {true, false, false, false, 0}, {false, true, false, false, 4}, {false, false, false, false, 9},
        {false, false, true, true, 6},  {true, true, false, false, 0},  {true, true, true, true, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectionCode(c.up, c.down, c.left, c.right), c.code)
            << c.up << c.down << c.left << c.right;
}

TEST(AvatarSteeringTest, SteeringTurnsAndStartsOrStopsTheWalk)
{
    struct Case
    {
        const char* what;
        Input input;
        int code;
        bool turn;
        int animation;
        bool immediate;
    };
    auto keys = [](bool up, bool down, bool left, bool right, int animation, int facing) {
        Input input;
        input.up = up;
        input.down = down;
        input.left = left;
        input.right = right;
        input.animation = animation;
        input.facing = facing;
        return input;
    };
    // View offset plus stylus gives the point in the world: stylus (400, 250) lands on (500, 300),
    // 100 pixels right of the avatar, while (310, 260) lands on (410, 310), about 14 pixels away.
    auto stylus = [](int x, int y, int animation, bool onHud, bool locked) {
        Input input;
        input.touching = true;
        input.stylusX = x;
        input.stylusY = y;
        input.viewX = 100;
        input.viewY = 50;
        input.avatarX = 400;
        input.avatarY = 300;
        input.animation = animation;
        input.stylusOnHud = onHud;
        input.stylusLocked = locked;
        return input;
    };
    // An animation of -1 means that the running one is left alone. A held key that matches the
    // facing asks for no turn, except when the avatar is already stopping; the stylus asks for a
    // turn in both rows where it steers, walking or not.
    const Case cases[] = {
        {"start walking left", keys(false, false, true, false, kStand, 9), 6, true, kStartWalking, true},
        {"keep walking left", keys(false, false, true, false, kWalk, 6), 6, false, -1, false},
        {"turn while walking", keys(true, false, true, false, kWalk, 6), 7, true, -1, false},
        {"turn while starting", keys(false, true, false, false, kStartWalking, 6), 4, true, -1, false},
        {"same key while stopping", keys(false, false, true, false, kStopWalking, 6), 6, true, kWalk, true},
        {"same key while standing", keys(false, false, true, false, kStand, 6), 6, false, -1, false},
        {"let go while walking", keys(false, false, false, false, kWalk, 6), 9, false, kStopWalking, false},
        {"let go while standing", keys(false, false, false, false, kStand, 6), 9, false, -1, false},
        {"stylus far right", stylus(400, 250, kStand, false, false), 10, true, kStartWalking, true},
        {"stylus again while walking", stylus(400, 250, kWalk, false, false), 10, true, -1, false},
        {"stylus within 25 pixels", stylus(310, 260, kWalk, false, false), 9, false, kStopWalking, false},
        {"stylus on the HUD", stylus(400, 250, kWalk, true, false), 9, false, kStopWalking, false},
        {"stylus locked", stylus(400, 250, kStand, false, true), 9, false, -1, false},
    };
    for (const Case& c : cases)
    {
        const Steering steering = Steer(c.input);
        EXPECT_EQ(steering.code, c.code) << c.what;
        EXPECT_EQ(steering.turn, c.turn) << c.what;
        EXPECT_EQ(steering.animation, c.animation) << c.what;
        EXPECT_EQ(steering.immediate, c.immediate) << c.what;
    }
}

TEST(AvatarSteeringTest, TheStylusHeadingPointsAtTheStylus)
{
    struct Case
    {
        int dx, dy;
        float heading;
    };
    // Screen y grows downward; the heading is the angle plus 90 degrees.
    const Case cases[] = {{100, 0, 90.0f}, {0, -100, 180.0f}, {-100, 0, 270.0f}, {0, 100, 0.0f}, {26, 0, 90.0f}};
    for (const Case& c : cases)
    {
        Input input;
        input.touching = true;
        input.avatarX = 500;
        input.avatarY = 500;
        // The view offset is taken off here because Steer adds it again, which leaves the stylus
        // exactly dx and dy from the avatar.
        input.stylusX = 500 + c.dx - 20;
        input.stylusY = 500 + c.dy - 10;
        input.viewX = 20;
        input.viewY = 10;
        const Steering steering = Steer(input);
        ASSERT_EQ(steering.code, kStylus) << c.dx << "," << c.dy;
        // Headings wrap at 360, so the shorter way round is compared: 359.995 against 0 is off by
        // 0.005, not by 359.995.
        const float off = std::fmod(std::fabs(steering.heading - c.heading), 360.0f);
        EXPECT_NEAR(std::min(off, 360.0f - off), 0.0f, 0.01f) << c.dx << "," << c.dy;
    }
    Input exactly;
    exactly.touching = true;
    exactly.stylusX = 25;
    EXPECT_EQ(Steer(exactly).code, kNoDirection); // 25 pixels away: not farther than 25
}

TEST(AvatarSteeringTest, WalkingOverTheGridCallsCellHooksAndHidesTheInfoBox)
{
    // 10 x 2: row 0 walkable (code 1) up to x 4, blocked to 10; row 1 a
    // special cell (code 2).
    const uint8_t file[] = {0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,
                            1, 4, 0, 0, 6, 0, 2, 10, 0};
    WalkGrid grid;
    ASSERT_TRUE(grid.Load(file, sizeof(file), "small.nmb"));
    struct Step
    {
        int x, y;
        bool keepInfoBox;
        CellEvent event;
    };
    // A plain or blocked cell hides the box only when the update before read the same code, and
    // not while keepInfoBox is set. That is why leaving the special cell, or passing from code 1
    // to code 0, gives one update of kNothing.
    const Step path[] = {
        {1, 0, false, CellEvent::kHideInfoBox}, // starts on plain ground: last cell 1
        {3, 1, false, CellEvent::kSpecialCell}, {3, 1, false, CellEvent::kSpecialCell}, // every update
        {2, 0, false, CellEvent::kNothing},     // just left the cell: the box stays one update
        {2, 0, false, CellEvent::kHideInfoBox}, {7, 0, false, CellEvent::kNothing},     // blocked (0)
        {7, 0, true, CellEvent::kNothing},      {20, 5, false, CellEvent::kHideInfoBox}, // outside reads 0
    };
    int lastCell = 1;
    for (const Step& step : path)
        EXPECT_EQ(TrackCell(grid.GetCode(step.x, step.y), step.keepInfoBox, &lastCell), step.event)
            << step.x << "," << step.y;
    EXPECT_EQ(lastCell, 0);
}
