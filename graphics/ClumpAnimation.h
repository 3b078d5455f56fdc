#pragma once

#include "graphics/Animated.h"

#include <vector>

class Clump;
struct RpHAnimHierarchy;
struct RtAnimAnimation;
struct RtAnimInterpolator;

// What the animated and the blending clump share: the two spare hierarchies
// that feed the kit's blend and add, and the animation list's bookkeeping.
namespace ClumpAnimation
{
// Spare hierarchies shaped like the clump's own; none without one.
void CreateSpareHierarchies(RpHAnimHierarchy* hierarchy, RpHAnimHierarchy*& a, RpHAnimHierarchy*& b);
void DestroySpareHierarchies(RpHAnimHierarchy*& a, RpHAnimHierarchy*& b);
// Skins every skinned atomic of the clump with the hierarchy, which then
// updates modelling and world matrices.
void SkinAtomics(Clump& clump, RpHAnimHierarchy* hierarchy);
// Makes the animation the hierarchy's current one, attached and posed.
void PlayOn(RpHAnimHierarchy* hierarchy, RtAnimAnimation* animation, bool attach);
// Appends the animation to the list and plays it on the hierarchy; the first
// one also skins the clump's atomics. False when the clump has no hierarchy
// (the animation stays listed).
bool Append(Clump& clump, RpHAnimHierarchy* hierarchy, std::vector<AnimationEntry>& animations,
            RtAnimAnimation* animation);
// The interpolator takes the animation at the time.
void Take(RtAnimInterpolator* interpolator, RtAnimAnimation* animation, float time);
float Duration(const std::vector<AnimationEntry>& animations, int index);
RtAnimAnimation* At(const std::vector<AnimationEntry>& animations, int index); // none outside the list
// Destroys the animations that were read from files.
void DestroyOwned(std::vector<AnimationEntry>& animations);
}
