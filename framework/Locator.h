#pragma once

#include "core/Vector3.h"

class Animation;

// Collects the root motion of one root-motion animation between the moments
// its model takes it.
class Locator
{
public:
    Locator() = default;
    Locator(const Locator&) = delete;
    Locator& operator=(const Locator&) = delete;
    virtual ~Locator();

    // Clears the collected motion; tracks the animation, or none.
    int SetAnimation(Animation* animation);
    // Clears the collected motion and keeps the animation.
    void ResetMotion() { m_translation = Vector3(); }
    // Advances the tracked animation and adds the distance it moved.
    virtual void Update(float seconds);

    Animation* GetAnimation() const { return m_animation; }
    const Vector3& GetTranslation() const { return m_translation; }

private:
    friend class Animation;

    // The tracked animation (not owned) tells its locators when it goes.
    Animation* m_animation = nullptr;
    Vector3 m_translation;
};
