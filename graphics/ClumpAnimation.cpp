/*
 * Prepares a clump's hierarchy for playing animations and keeps the list of what was added. Append
 * is the main path: it lists an animation, skins the atomics for the first one and lets PlayOn
 * make it current. The spare pair is passed by reference, so the caller holds the pointers and the
 * functions here leave them usable or null.
 */
#include "graphics/ClumpAnimation.h"

#include "graphics/Clump.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RtAnim.h"

namespace ClumpAnimation
{
void CreateSpareHierarchies(RpHAnimHierarchy* hierarchy, RpHAnimHierarchy*& a, RpHAnimHierarchy*& b)
{
    // Runs before the null check, so a call without a hierarchy still releases the old pair. Both
    // pointers must be valid or null on entry.
    DestroySpareHierarchies(a, b);
    if (hierarchy == nullptr)
        return;
    // Room per key frame is fixed at creation, so it follows the animation now playing, or the
    // standard size when there is none.
    const RwInt32 keyFrameSize =
        hierarchy->currentAnim != nullptr ? hierarchy->currentAnim->maxKeyFrameSize : kRpHAnimStdKeyFrameStreamSize;
    a = RpHAnimHierarchyCreateFromHierarchy(hierarchy, hierarchy->flags, keyFrameSize);
    b = RpHAnimHierarchyCreateFromHierarchy(hierarchy, hierarchy->flags, keyFrameSize);
    // The spares only feed blends: they hold no frame, so they outlive an
    // unloaded model safely.
    for (RpHAnimHierarchy* spare : {a, b})
        if (spare != nullptr)
            spare->parentFrame = nullptr;
}

void DestroySpareHierarchies(RpHAnimHierarchy*& a, RpHAnimHierarchy*& b)
{
    if (a != nullptr)
        RpHAnimHierarchyDestroy(a);
    if (b != nullptr)
        RpHAnimHierarchyDestroy(b);
    a = nullptr;
    b = nullptr;
}

void SkinAtomics(Clump& clump, RpHAnimHierarchy* hierarchy)
{
    std::vector<RpAtomic*> atomics;
    clump.GetAtomics(atomics);
    for (RpAtomic* atomic : atomics)
        if (RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomic)) != nullptr)
            RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);
    // Adds to the flags already set rather than replacing them.
    RpHAnimHierarchySetFlags(hierarchy, RpHAnimHierarchyGetFlags(hierarchy) | rpHANIMHIERARCHYUPDATEMODELLINGMATRICES |
                                            rpHANIMHIERARCHYUPDATELTMS);
}

void PlayOn(RpHAnimHierarchy* hierarchy, RtAnimAnimation* animation, bool attach)
{
    RtAnimInterpolatorSetCurrentAnim(hierarchy->currentAnim, animation);
    if (!attach)
        return;
    RpHAnimHierarchyAttach(hierarchy);
    RpHAnimHierarchyUpdateMatrices(hierarchy);
}

bool Append(Clump& clump, RpHAnimHierarchy* hierarchy, std::vector<AnimationEntry>& animations,
            RtAnimAnimation* animation)
{
    animations.push_back({animation, true});
    if (hierarchy == nullptr)
        return false;
    // Counted after the push: size 1 means the list was empty, while at size 2 the animation
    // becomes current without skinning or attaching again.
    const bool first = animations.size() == 1;
    if (first)
        SkinAtomics(clump, hierarchy);
    PlayOn(hierarchy, animation, first);
    return true;
}

void Take(RtAnimInterpolator* interpolator, RtAnimAnimation* animation, float time)
{
    RtAnimInterpolatorSetCurrentAnim(interpolator, animation);
    // Comes second because setting an animation rewinds the interpolator.
    RtAnimInterpolatorSetCurrentTime(interpolator, time);
}

RtAnimAnimation* At(const std::vector<AnimationEntry>& animations, int index)
{
    if (index < 0 || index >= static_cast<int>(animations.size()))
        return nullptr;
    return animations[static_cast<size_t>(index)].animation;
}

float Duration(const std::vector<AnimationEntry>& animations, int index)
{
    RtAnimAnimation* animation = At(animations, index);
    return animation != nullptr ? RtAnimAnimationGetDuration(animation) : 0.0f;
}

void DestroyOwned(std::vector<AnimationEntry>& animations)
{
    // External entries are dropped from the list but not destroyed.
    for (AnimationEntry& entry : animations)
        if (!entry.external && entry.animation != nullptr)
            RtAnimAnimationDestroy(entry.animation);
    animations.clear();
}
}
