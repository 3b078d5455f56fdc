#pragma once

#include "graphics/LocalLight.h"

// Lights a cone along its frame's at vector from its position.
class SpotLight : public LocalLight
{
public:
    void Serialize(Serializer& serializer, const char* name) override;
    bool Init() override;
    // Radians: the half-angle of the cone.
    void SetConeAngle(float radians);
    float GetConeAngle() const { return m_coneAngle; }

protected:
    float m_coneAngle = 0.0f;
};
