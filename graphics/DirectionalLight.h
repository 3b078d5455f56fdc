#pragma once

#include "graphics/Light.h"

// Shines along its frame's at vector from everywhere: it turns but has no
// position.
class DirectionalLight : public Light
{
public:
    void Serialize(Serializer& serializer, const char* name) override;
    bool Init() override;
    void SetPosition(const Vector3& position) override;
    // Replaces the frame's matrix with the rotation.
    void SetRotation(const Quaternion& rotation) override;
};
