/*
 * Poses a clump from animation indices, times and a weight that the caller sets. The setters only
 * record these and raise m_dirty; ApplyBlend turns them into a pose and clears the flag. Both
 * Update and Render call it, so a change made after Update still shows in the same frame.
 * LoadClump has to come first, because posing needs the clump's hierarchy and the two spare ones
 * made from it.
 */
#include "graphics/BlendClump.h"

#include "core/Debug.h"
#include "graphics/ClumpAnimation.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RtAnim.h"

#include <algorithm>

BlendClump::~BlendClump()
{
    ClumpAnimation::DestroyOwned(m_animations);
    ClumpAnimation::DestroySpareHierarchies(m_blendA, m_blendB);
}

bool BlendClump::LoadClump(const char* file, const char* textureFolder, int flags)
{
    Clump::LoadClump(file, textureFolder, flags);
    RpHAnimHierarchy* hierarchy = GetHierarchy();
    if (hierarchy == nullptr)
        return false;
    ClumpAnimation::CreateSpareHierarchies(hierarchy, m_blendA, m_blendB);
    return true;
}

RpHAnimHierarchy* BlendClump::GetHierarchy() const
{
    return FindHierarchy(GetFrame());
}

bool BlendClump::AddAnimation(RtAnimAnimation* animation)
{
    if (animation == nullptr)
    {
        DebugError("AddAnimation - anim is NULL");
        return true;
    }
    return ClumpAnimation::Append(*this, GetHierarchy(), m_animations, animation);
}

bool BlendClump::AddAnimation(const char* file, bool delta)
{
    RtAnimAnimation* animation = RtAnimAnimationRead(file);
    if (animation == nullptr)
        return false;
    m_animations.push_back({animation, false});
    RpHAnimHierarchy* hierarchy = GetHierarchy();
    if (hierarchy == nullptr)
        return false;
    ClumpAnimation::SkinAtomics(*this, hierarchy);
    // The keys are converted before PlayOn, so the hierarchy starts on the delta form. Time 0 is
    // the reference pose that is taken out.
    if (delta)
        RtAnimAnimationMakeDelta(animation, hierarchy->numNodes, 0.0f);
    ClumpAnimation::PlayOn(hierarchy, animation, true);
    return true;
}

// Clears the blend and the added animation, so call it before SetBlendAnimation and
// SetAddedAnimation, not after.
void BlendClump::SetAnimation(int index, float time)
{
    m_primary = index;
    m_primaryTime = time;
    m_blendWeight = 1.0f;
    m_blend = -1;
    m_added = -1;
    m_dirty = true;
}

void BlendClump::SetBlendAnimation(int index, float time, float weight)
{
    m_blend = index;
    m_blendTime = time;
    // Only the upper limit is applied here; ApplyBlend raises a negative weight to 0.
    m_blendWeight = std::min(weight, 1.0f);
    m_dirty = true;
}

void BlendClump::SetAddedAnimation(int index, float time)
{
    m_added = index;
    m_addedTime = time;
    m_dirty = true;
}

float BlendClump::GetAnimationDuration(int index) const
{
    return ClumpAnimation::Duration(m_animations, index);
}

void BlendClump::Update(float seconds)
{
    Clump::Update(seconds);
    ApplyBlend();
}

void BlendClump::Render()
{
    ApplyBlend();
    Clump::Render();
}

void BlendClump::ApplyBlend()
{
    // The flag drops only after a pose was really made, so the early returns here and below leave
    // the request pending for the next call.
    if (!m_dirty || m_primary < 0)
        return;
    RpHAnimHierarchy* hierarchy = GetHierarchy();
    RtAnimAnimation* primary = ClumpAnimation::At(m_animations, m_primary);
    // An index outside the list poses nothing and stays pending.
    if (hierarchy == nullptr || primary == nullptr || m_blendA == nullptr || m_blendB == nullptr)
        return;
    RtAnimAnimation* blend = ClumpAnimation::At(m_animations, m_blend);
    RtAnimAnimation* added = ClumpAnimation::At(m_animations, m_added);
    // A blend in effect takes precedence: the added animation is used only when the weight is 1 or
    // the blend index finds nothing.
    if (m_blendWeight < 1.0f && blend != nullptr)
    {
        ClumpAnimation::Take(m_blendA->currentAnim, primary, m_primaryTime);
        ClumpAnimation::Take(m_blendB->currentAnim, blend, m_blendTime);
        // The last argument is the second animation's share. A primary weight of 0.25 gives 0.75,
        // and a weight of -0.5 counts as 0 and gives 1, the second animation alone.
        RtAnimInterpolatorBlend(hierarchy->currentAnim, m_blendA->currentAnim, m_blendB->currentAnim,
                                1.0f - std::max(m_blendWeight, 0.0f));
    }
    else if (added == nullptr)
    {
        ClumpAnimation::Take(hierarchy->currentAnim, primary, m_primaryTime);
    }
    else
    {
        ClumpAnimation::Take(m_blendA->currentAnim, primary, m_primaryTime);
        ClumpAnimation::Take(m_blendB->currentAnim, added, m_addedTime);
        RtAnimInterpolatorAddTogether(hierarchy->currentAnim, m_blendA->currentAnim, m_blendB->currentAnim);
    }
    // The interpolator holds only key frames; the node matrices follow the new pose after this
    // call.
    RpHAnimHierarchyUpdateMatrices(hierarchy);
    m_dirty = false;
}
