#pragma once

#include "graphics/Light.h"

// Lights everything evenly; every scene of the game has one.
class AmbientLight : public Light
{
public:
    void Serialize(Serializer& serializer, const char* name) override;
    bool Init() override;
};
