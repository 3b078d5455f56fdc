/*
 * Sums an animation's root motion until it is reset.
 */
#include "framework/Locator.h"

#include "framework/Animation.h"

Locator::~Locator()
{
    SetAnimation(nullptr);
}

int Locator::SetAnimation(Animation* animation)
{
    // Cleared before the early return, so setting the same animation again also drops the
    // collected motion.
    m_translation = Vector3();
    if (m_animation == animation)
        return 0;
    if (m_animation != nullptr)
        m_animation->RemoveLocator(this);
    m_animation = animation;
    if (m_animation != nullptr)
        m_animation->AddLocator(this);
    return 0;
}

void Locator::Update(float seconds)
{
    if (m_animation == nullptr)
        return;
    m_animation->Update(seconds);
    m_translation = m_translation + m_animation->GetRootMotion();
}
