#pragma once

#include "core/Factory.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

class Frame;

// Moves a camera: keeps its own pose, is updated once per frame and then
// writes that pose into the camera's frame.
class CameraControl : public Object
{
public:
    ~CameraControl() override = default;
    virtual void Update(float seconds) = 0;
    virtual bool Activate() = 0;
    virtual bool Deactivate() = 0;
    virtual Vector3* GetPosition() = 0;
    virtual Quaternion* GetRotation() = 0;
    virtual void Apply(Frame& frame) = 0;
};

// The registry of camera controls, filled by
// PW_REGISTER_CLASS(CameraControlRegistry, CameraControl, Class).
Factory<CameraControl>& CameraControlRegistry();
