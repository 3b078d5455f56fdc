/*
 * Plays a clump's animations on its bone hierarchy, either alone, cross-faded or with a second
 * animation added on top. Two spare hierarchies, A and B, hold the inputs of a mix, and the
 * clump's own hierarchy receives the result. Fading and adding both need the spares, so they
 * exclude each other. The play calls only set up interpolators; Update moves the time, mixes the
 * pose and rebuilds the matrices.
 */
#include "graphics/AnimatedClump.h"

#include "core/Debug.h"
#include "graphics/AnimationControl.h"
#include "graphics/ClumpAnimation.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RtAnim.h"

#include <algorithm>

AnimatedClump::~AnimatedClump()
{
    ClumpAnimation::DestroyOwned(m_animations);
    ClumpAnimation::DestroySpareHierarchies(m_blendA, m_blendB);
}

// The spares are made from the loaded clump's hierarchy, so they can only follow the load. The
// result reports the load alone.
bool AnimatedClump::LoadClump(const char* file, const char* textureFolder, int flags)
{
    const bool loaded = Clump::LoadClump(file, textureFolder, flags);
    ClumpAnimation::CreateSpareHierarchies(GetHierarchy(), m_blendA, m_blendB);
    return loaded;
}

RpHAnimHierarchy* AnimatedClump::GetHierarchy() const
{
    return FindHierarchy(GetFrame());
}

bool AnimatedClump::AddAnimation(RtAnimAnimation* animation)
{
    // A null animation is logged but still reported as success, and the current animation stays as
    // it was.
    if (animation == nullptr)
    {
        DebugError("AddAnimation - anim is NULL");
        return true;
    }
    if (!ClumpAnimation::Append(*this, GetHierarchy(), m_animations, animation))
        return false;
    m_currentAnimation = GetAnimationCount() - 1;
    return true;
}

bool AnimatedClump::AddAnimation(const char* file)
{
    RtAnimAnimation* animation = RtAnimAnimationRead(file);
    if (animation == nullptr)
        return false;
    // Listed before the hierarchy check and marked as not external, so the clump destroys it even
    // when this call returns false.
    m_animations.push_back({animation, false});
    RpHAnimHierarchy* hierarchy = GetHierarchy();
    if (hierarchy == nullptr)
        return false;
    ClumpAnimation::SkinAtomics(*this, hierarchy);
    ClumpAnimation::PlayOn(hierarchy, animation, true);
    m_currentAnimation = GetAnimationCount() - 1;
    return true;
}

float AnimatedClump::GetAnimationDuration(int index) const
{
    return ClumpAnimation::Duration(m_animations, index);
}

bool AnimatedClump::IsAnimationFinished() const
{
    return m_control != nullptr && m_control->IsFinished() != 0;
}

float AnimatedClump::GetAddedDuration() const
{
    return m_addedAnimation >= 0 ? GetAnimationDuration(m_addedAnimation) : 0.0f;
}

void AnimatedClump::PlayAnimation(int index, float blendTime)
{
    RpHAnimHierarchy* hierarchy = GetHierarchy();
    if (m_animations.empty() || index < 0 || index >= GetAnimationCount() || hierarchy == nullptr)
        return;
    // An added animation already occupies B, so there is no room for a timed fade.
    if (m_addedAnimation >= 0)
        blendTime = 0.0f;
    if ((m_crossFading || blendTime > 0.0f) && m_blendB != nullptr)
    {
        // The picture being faded out, frozen where it stands.
        m_crossFadeProgress = 0.0f;
        m_crossFading = false;
        if (RtAnimAnimation* current = ClumpAnimation::At(m_animations, m_currentAnimation))
            ClumpAnimation::Take(m_blendB->currentAnim, current, m_time);
    }
    m_crossFadeDuration = blendTime;
    m_currentAnimation = index;
    m_crossFading = false;
    RtAnimAnimation* next = ClumpAnimation::At(m_animations, index);
    // With an animation added, the new one goes into A as a fade of zero length, which the next
    // Update completes at once. Without spares it goes straight onto the clump's hierarchy.
    if ((blendTime == 0.0f && m_addedAnimation < 0) || m_blendA == nullptr)
        RtAnimInterpolatorSetCurrentAnim(hierarchy->currentAnim, next);
    else
    {
        m_crossFading = true;
        RtAnimInterpolatorSetCurrentAnim(m_blendA->currentAnim, next);
    }
    m_changed = true;
}

void AnimatedClump::SetAddedAnimation(int index)
{
    if (index < 0)
    {
        // Cleared before the call, because PlayAnimation tests it to decide whether the current
        // animation goes back onto the clump's own hierarchy.
        m_addedAnimation = -1;
        PlayAnimation(m_currentAnimation, 0.0f);
        return;
    }
    RtAnimAnimation* added = ClumpAnimation::At(m_animations, index);
    if (added == nullptr || m_blendA == nullptr || m_blendB == nullptr)
        return;
    // Any running fade is dropped here, since A now takes the base animation and B the added one.
    m_crossFadeProgress = 0.0f;
    m_crossFading = false;
    if (RtAnimAnimation* current = ClumpAnimation::At(m_animations, m_currentAnimation))
        ClumpAnimation::Take(m_blendA->currentAnim, current, m_time);
    m_addedAnimation = index;
    RtAnimInterpolatorSetCurrentAnim(m_blendB->currentAnim, added);
    m_changed = true;
}

void AnimatedClump::SetAddedTime(float seconds)
{
    if (seconds == m_addedTime)
        return;
    m_addedTime = seconds;
    m_changed = true;
}

// The clump takes ownership of the control; a different one, or null, destroys the old.
void AnimatedClump::SetAnimationControl(AnimationControl* control)
{
    // Handing in the installed control again keeps it: deleting it first
    // would leave the clump driving a freed object.
    if (control != m_control.get())
        m_control.reset(control);
    if (m_control != nullptr)
        m_control->SetTarget(this);
}

void AnimatedClump::Update(float seconds)
{
    Clump::Update(seconds);
    // The control moves the time first, so the pose below is built for this update and not the
    // previous one.
    if (m_control != nullptr)
        m_control->Advance(seconds);
    RpHAnimHierarchy* hierarchy = GetHierarchy();
    if (hierarchy == nullptr)
        return;
    if (m_crossFading)
    {
        // Progress is a share of the fade: a 0.25 second step in a 0.5 second fade adds 0.5. A
        // zero duration jumps to 1, which also avoids the division.
        m_crossFadeProgress = m_crossFadeDuration > 0.0f ? m_crossFadeProgress + seconds / m_crossFadeDuration : 1.0f;
        if (m_crossFadeProgress >= 1.0f)
        {
            m_crossFadeProgress = 0.0f;
            m_crossFading = false;
            ClumpAnimation::Take(hierarchy->currentAnim, ClumpAnimation::At(m_animations, m_currentAnimation), m_time);
        }
    }
    if (m_currentAnimation < 0)
        return;
    if (m_crossFading)
    {
        // Only A is given a new time, so B keeps the frozen old picture throughout the fade.
        RtAnimInterpolatorSetCurrentTime(m_blendA->currentAnim, m_time);
        // The fade runs from the old picture (B, at 0) to the new one (A, at 1).
        const float progress = std::clamp(m_crossFadeProgress, 0.0f, 1.0f);
        // The last argument is the share of B: at progress 0.25 the old picture still counts for
        // 0.75.
        RtAnimInterpolatorBlend(hierarchy->currentAnim, m_blendA->currentAnim, m_blendB->currentAnim, 1.0f - progress);
        RpHAnimHierarchyUpdateMatrices(hierarchy);
        // Leaves m_changed set for as long as the fade runs.
        return;
    }
    if (m_addedAnimation < 0 || m_blendA == nullptr || m_blendB == nullptr)
        RtAnimInterpolatorSetCurrentTime(hierarchy->currentAnim, m_time);
    else
    {
        // The base and the added animation run on separate clocks, so each spare gets its own time
        // before they are summed.
        RtAnimInterpolatorSetCurrentTime(m_blendA->currentAnim, m_time);
        RtAnimInterpolatorSetCurrentTime(m_blendB->currentAnim, m_addedTime);
        RtAnimInterpolatorAddTogether(hierarchy->currentAnim, m_blendA->currentAnim, m_blendB->currentAnim);
    }
    RpHAnimHierarchyUpdateMatrices(hierarchy);
    m_changed = false;
}

Clump* AnimatedClump::Clone()
{
    AnimatedClump* clone = new AnimatedClump();
    CloneInto(*clone);
    // The clone needs spares of its own, built from its own hierarchy, which exists only after
    // CloneInto.
    ClumpAnimation::CreateSpareHierarchies(clone->GetHierarchy(), clone->m_blendA, clone->m_blendB);
    return clone;
}
