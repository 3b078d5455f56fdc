#pragma once

#include "scene/GameElement.h"

// What the two particle-system elements share: they are drawn only when the
// player's quality level reaches their own, can sit farther back in the
// drawing order by a sorting offset, test their view distance against that
// distance, follow a parent and switch fog for their particles.
class ParticleSystemElement : public GameElement
{
public:
    void Serialize(Serializer& serializer, const char* section) override;
    // Stored in the element and passed on to the wrapped system.
    void SetPosition(const Vector3& position) override;
    void SetRotation(const Quaternion& rotation) override;
    // The camera distance less the sorting offset, not below 0.
    float GetCameraDistance() const override;
    void Render() override;

    // The wrapped system.
    virtual RenderObject* GetParticleSystem() const = 0;
    virtual bool IsInViewDistance() const;

    int GetQuality() const { return m_quality; }
    void SetQuality(int quality) { m_quality = quality; }
    bool GetEnableFog() const { return m_enableFog; }
    float GetSortingOffset() const { return m_sortingOffset; }
    void SetSortingOffset(float offset) { m_sortingOffset = offset; }

protected:
    bool IsQualityReached() const;
    // Whether what the particles need to be drawn is at hand.
    virtual bool CanDraw() const { return true; }
    // After parameters were read.
    virtual void OnRead() {}
    // Places the system after the parent (when parented) and steps it.
    void StepSystem(float seconds);

private:
    bool m_enableFog = true;
    int m_quality = 0;
    float m_sortingOffset = 0.0f;
};
