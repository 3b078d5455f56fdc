#pragma once

// Angle operations of the handheld layer, in degrees. The pet model's
// heading is turned a quarter circle against the direction the game's
// logic calls the pet's facing.

// current turned by maxStep toward target along the shorter way, taken
// modulo 360; current unchanged when the two are no more than maxStep apart.
float TurnAngleTowards(float current, float target, float maxStep);

// The facing of a pet model whose heading is petHeading.
float GetPetFacing(float petHeading);
// Sets petHeading so that the pet faces angle.
void SetPetFacing(float& petHeading, float angle);

// The direction of the screen vector (x, y), y growing downward.
float VectorAngle(int x, int y);
