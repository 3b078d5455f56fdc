#pragma once

#include "graphics/SpotLight.h"

// A spot light whose cone fades towards its edge.
class SoftSpotLight : public SpotLight
{
public:
    bool Init() override;
};
