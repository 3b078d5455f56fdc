#pragma once

// How the player steers the avatar on a top-down map: the four direction
// keys give eight directions, holding the stylus on the map away from the
// avatar steers it toward the stylus. The avatar's own walking animation
// moves it; steering only turns it and starts or stops that animation.
namespace AvatarSteering
{
// Direction codes 0..7 (turned into headings by the avatar), none and the
// stylus.
constexpr int kNoDirection = 9;
constexpr int kStylus = 10;
// The avatar's animations.
constexpr int kStand = 0;
constexpr int kStartWalking = 1;
constexpr int kWalk = 2;
constexpr int kStopWalking = 3;
// The stylus steers only farther than this from the avatar (25 pixels).
constexpr long long kDeadZoneSquared = 625;

// What is held this frame and where things stand (map pixels; the stylus in
// screen units, the view's top-left map pixel added to it).
struct Input
{
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool touching = false;
    bool stylusOnHud = false;
    bool stylusLocked = false;
    int stylusX = 0;
    int stylusY = 0;
    int viewX = 0;
    int viewY = 0;
    int avatarX = 0;
    int avatarY = 0;
    int animation = kStand;
    int facing = kNoDirection;
};

// What to do with the avatar: turn it (to the direction code, or for the
// stylus to the heading), then play an animation (-1 none).
struct Steering
{
    int code = kNoDirection;
    bool turn = false;
    float heading = 0.0f;
    int animation = -1;
    bool immediate = false;
};

// Left and up give 7, left and down 5, right and up 1, right and down 3;
// alone left 6, right 2, up 0, down 4; nothing held 9.
int DirectionCode(bool up, bool down, bool left, bool right);
Steering Steer(const Input& input);

// What standing on a grid code means for the play field: a special cell
// (2 and above) calls its hook; plain ground hides the info box once the
// avatar stayed on it since the last steering, unless the box is kept.
enum class CellEvent
{
    kNothing,
    kSpecialCell,
    kHideInfoBox,
};
// lastCell: the code of the previous steering, updated.
CellEvent TrackCell(int code, bool keepInfoBox, int* lastCell);
}
