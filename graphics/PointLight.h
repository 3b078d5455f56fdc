#pragma once

#include "graphics/LocalLight.h"

// Lights all around its position, fading out at its radius.
class PointLight : public LocalLight
{
public:
    void Serialize(Serializer& serializer, const char* name) override;
    bool Init() override;
};
