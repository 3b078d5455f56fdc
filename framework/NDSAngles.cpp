/*
 * Degree arithmetic for stepping a heading, converting pet headings and measuring screen vectors.
 */
#include "framework/NDSAngles.h"

#include "framework/NDSUtil.h"

namespace
{
constexpr float kFullTurn = 360.0f;
constexpr float kQuarterTurn = 90.0f;
constexpr float kThreeQuarterTurns = 270.0f;
}

float TurnAngleTowards(float current, float target, float maxStep)
{
    bool increasing = false;
    const float distance = AngleDiff(current, target, &increasing);
    if (distance <= maxStep)
        return current;
    // A full turn is added before subtracting, so 5 minus 10 gives 355.
    return increasing ? FmodDeg(current + maxStep) : FmodDeg(current + kFullTurn - maxStep);
}

float GetPetFacing(float petHeading)
{
    // Adding 270 equals turning back 90: heading 30 faces 300, and SetPetFacing maps 300 back to
    // 30.
    return FmodDeg(petHeading + kThreeQuarterTurns);
}

void SetPetFacing(float& petHeading, float angle)
{
    petHeading = FmodDeg(angle + kQuarterTurn);
}

float VectorAngle(int x, int y)
{
    return Atan2Deg(static_cast<float>(-y), static_cast<float>(x));
}
