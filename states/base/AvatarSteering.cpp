/*
 * Turns one frame's buttons or stylus into a walking direction, a turn and an animation change,
 * and reports what the map cell underfoot triggers. Nothing is stored here: the caller passes in
 * the current facing and animation, and owns the last cell code.
 */
#include "states/base/AvatarSteering.h"

#include "framework/NDSUtil.h"

namespace AvatarSteering
{
namespace
{
constexpr int kFirstSpecialCell = 2;
constexpr float kStylusHeadingOffset = 90.0f;
}

// Codes run clockwise from 0 for up to 7 for up-left. Diagonals are tested first, since a lone
// left or right test would swallow them.
int DirectionCode(bool up, bool down, bool left, bool right)
{
    if (left && up)
        return 7;
    if (left && down)
        return 5;
    if (right && up)
        return 1;
    if (right && down)
        return 3;
    if (left)
        return 6;
    if (right)
        return 2;
    if (up)
        return 0;
    if (down)
        return 4;
    return kNoDirection;
}

Steering Steer(const Input& input)
{
    Steering steering;
    steering.code = DirectionCode(input.up, input.down, input.left, input.right);
    if (steering.code == kNoDirection)
    {
        // Adding the view offset puts the stylus in the avatar's coordinates; the wide type keeps
        // the squares from overflowing.
        const long long dx = static_cast<long long>(input.stylusX) + input.viewX - input.avatarX;
        const long long dy = static_cast<long long>(input.stylusY) + input.viewY - input.avatarY;
        if (input.touching && !input.stylusOnHud && !input.stylusLocked && dx * dx + dy * dy > kDeadZoneSquared)
        {
            steering.code = kStylus;
            steering.heading = Atan2Deg(static_cast<float>(-dy), static_cast<float>(dx)) + kStylusHeadingOffset;
        }
        else
        {
            if (input.animation == kWalk)
                steering.animation = kStopWalking;
            return steering;
        }
    }

    if (input.animation == kStopWalking)
    {
        steering.turn = true;
        steering.animation = kWalk;
        steering.immediate = true;
    }
    else if (steering.code != input.facing || steering.code == kStylus)
    {
        steering.turn = true;
        if (input.animation != kStartWalking && input.animation != kWalk)
        {
            steering.animation = kStartWalking;
            steering.immediate = true;
        }
    }
    return steering;
}

// With keepInfoBox false, codes 2, 0, 0 give kSpecialCell, kNothing, kHideInfoBox.
CellEvent TrackCell(int code, bool keepInfoBox, int* lastCell)
{
    CellEvent event = CellEvent::kNothing;
    if (code >= kFirstSpecialCell)
        event = CellEvent::kSpecialCell;
    else if (!keepInfoBox && code == *lastCell)
        event = CellEvent::kHideInfoBox;
    *lastCell = code;
    return event;
}
}
