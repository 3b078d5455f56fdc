#pragma once

// What game elements ask of the level's run-time settings, which live in a
// folder above this one: the display distance that stands for an element's
// own distance of 0, and the player's particle quality level. The level
// fills the queries at static registration; unfilled, the defaults answer.
namespace GameElementSettings
{
constexpr float kDefaultDisplayDistance = 300.0f;

enum QualityLevel
{
    kQualityLow = 0,
    kQualityMedium = 1,
    kQualityHigh = 2,
};

using DisplayDistanceQuery = float (*)();
using QualityLevelQuery = int (*)();

// Returns true so it can initialise a static; null restores the default.
bool SetDisplayDistanceQuery(DisplayDistanceQuery query);
bool SetQualityLevelQuery(QualityLevelQuery query);

float GetDisplayDistance();
int GetQualityLevel();

// Whether a camera distance lies within an element's own limit (0: the
// display distance above); a distance exactly at the limit counts as inside.
bool IsWithin(int ownDistance, float cameraDistance);
}
