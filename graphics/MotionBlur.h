#pragma once

#include "core/Object.h"
#include "core/Singleton.h"

// The motion-blur factors of the level: the level picks one as the current
// factor each update and hands it on, times 255, as the effects' motion-blur
// override.
class MotionBlur : public Singleton<MotionBlur>, public Object
{
public:
    MotionBlur() = default;
    ~MotionBlur() override = default;

    void Serialize(Serializer& serializer, const char* name) override;

    float currentFactor = 0.0f;
    float normalFactor = 0.3f;
    float boostFactor = 0.5f;
    float velmooringFactor = 0.5f;
    float woozyFactor = 0.5f;
};
