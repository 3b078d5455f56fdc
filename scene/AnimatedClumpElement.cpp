/*
 * Keeps an animated clump placed, playing and drawn in a level, and saves or loads its settings.
 * The clump carries the placement it is drawn at, while m_position and m_rotation keep the one
 * relative to a parent, from which Update works out the clump's placement. Loading replaces the
 * clump, reads its data, adds the animations and then calls Reset to start playing.
 */
#include "scene/AnimatedClumpElement.h"

#include "core/Serializer.h"
#include "graphics/AnimationControl.h"
#include "scene/ElementSerialize.h"

#include <cstdio>

PW_REGISTER_CLASS(GameElementRegistry, GameElement, AnimatedClumpElement)

AnimatedClumpElement::AnimatedClumpElement()
{
    ReplaceClump();
}

AnimatedClumpElement::~AnimatedClumpElement() = default;

// The constructor calls this too, so m_clump is never null and the other methods use it unchecked.
// The old clump is destroyed, so pointers from GetClump end here, and the actions have to be
// attached again, as Serialize does.
void AnimatedClumpElement::ReplaceClump()
{
    m_clump = std::make_unique<AnimatedClump>();
    m_clump->CreateDummy();
}

std::unique_ptr<AnimationControl> AnimatedClumpElement::CreateControl(int mode, float speed)
{
    switch (mode)
    {
    case kModeStopped:
        return std::make_unique<AnimationControlStopped>(speed);
    case kModeForward:
        return std::make_unique<AnimationControlForward>(speed);
    case kModeBackward:
        return std::make_unique<AnimationControlBackward>(speed);
    case kModeLoop:
        return std::make_unique<AnimationControlLooping>(speed);
    case kModePingPong:
        return std::make_unique<AnimationControlPingPong>(speed);
    default:
        return nullptr;
    }
}

void AnimatedClumpElement::SetPosition(const Vector3& position)
{
    m_position = position;
    m_clump->SetPosition(position);
}

// While the element follows a parent, this is the placement Update last gave the clump, not the
// relative one in m_position.
const Vector3* AnimatedClumpElement::GetPosition() const
{
    return m_clump->GetPosition();
}

void AnimatedClumpElement::SetRotation(const Quaternion& rotation)
{
    m_rotation = rotation;
    m_clump->SetRotation(rotation);
}

const Quaternion* AnimatedClumpElement::GetRotation() const
{
    return m_clump->GetRotation();
}

void AnimatedClumpElement::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("AnimatedClumpElement", section);
    if (serializer.IsReading())
        ReplaceClump();
    GameElement::Serialize(serializer, section);
    serializer.Int("alpha clip", &m_alphaClip);
    // While following a parent the clump stands at its world placement; the
    // file keeps the placement relative to the parent.
    if (m_isParented)
    {
        // The clump is written with its relative placement and is not moved back here; the next
        // Update within display distance does that.
        m_clump->SetPosition(m_position);
        m_clump->SetRotation(m_rotation);
    }
    serializer.SerializeObject("clump", m_clump.get());

    const int held = static_cast<int>(m_animationFiles.size());
    int count = held;
    serializer.Int("anim count", &count);
    // Bounded before it sizes the vector and drives the loop, since a damaged file can hold any
    // number.
    count = BoundCount("AnimatedClumpElement::Serialize", "anim count", count, kMaxAnimations);
    if (count != held)
        serializer.Hint("changed", nullptr);
    m_animationFiles.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        char key[32];
        // Index 7 gives "animation 07". Two digits are a minimum, so 123 gives "animation 123",
        // still well within the buffer.
        std::snprintf(key, sizeof(key), "animation %02d", i);
        serializer.Hint("filename", nullptr);
        serializer.String(key, &m_animationFiles[static_cast<size_t>(i)]);
    }
    serializer.Int("start animation", &m_startAnimation);
    // The labels stand in the order of the AnimationMode values 0 to 4; keep the two in step.
    serializer.Hint("combobox [Stopped][Forward][Backward][Loop][PingPong]", nullptr);
    serializer.Int("animation mode", &m_animationMode);
    serializer.Float("animation speed", &m_animationSpeed);
    m_actions.Serialize(serializer, m_clump.get());
    m_actions.Attach(m_clump.get());
    if (serializer.IsReading())
    {
        // The animations go in before Reset, which starts one of them by index.
        for (const std::string& file : m_animationFiles)
            m_clump->AddAnimation(file.c_str());
        Reset();
        // The placement was loaded as part of the clump, so the element's own copy is taken from
        // there.
        m_position = *m_clump->GetPosition();
        m_rotation = *m_clump->GetRotation();
        m_clump->Update(0.0f);
        SetWorldTransform(m_clump->GetWorldPosition(), m_clump->GetWorldRotation());
    }
    serializer.EndSection();
}

void AnimatedClumpElement::Reset()
{
    m_currentAnimation = m_startAnimation;
    m_clump->PlayAnimation(m_startAnimation, 0.0f);
    // Set after PlayAnimation, and release hands the control over to the clump. A mode outside 0
    // to 4 gives no control, and this step is skipped.
    if (std::unique_ptr<AnimationControl> control = CreateControl(m_animationMode, m_animationSpeed))
        m_clump->SetAnimationControl(control.release());
}

void* AnimatedClumpElement::HandleMessage(int messageId, void* parameter)
{
    GameElement::HandleMessage(messageId, parameter);
    if (messageId == kResetMessage)
        Reset();
    return nullptr;
}

void AnimatedClumpElement::Render()
{
    if (!IsInDisplayDistance())
        return;
    AlphaClipScope alphaClip(m_alphaClip);
    m_clump->Render();
}

// Out of display distance actions and animation stand still, and the time missed is not made up
// later.
void AnimatedClumpElement::Update(float seconds)
{
    if (!IsInDisplayDistance())
        return;
    m_actions.Update(seconds);
    if (m_isParented)
    {
        Vector3 position;
        Quaternion rotation;
        // The result goes to the clump alone. Written back to m_position, it would have the
        // parent's placement applied again on each update.
        FollowParent(m_position, m_rotation, &position, &rotation);
        m_clump->SetPosition(position);
        m_clump->SetRotation(rotation);
    }
    SetWorldTransform(m_clump->GetWorldPosition(), m_clump->GetWorldRotation());
    m_clump->Update(seconds);
}
