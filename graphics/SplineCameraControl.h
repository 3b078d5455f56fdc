#pragma once

#include "graphics/CameraControl.h"

#include <memory>

class Clump;
struct RtAnimAnimation;
struct RtAnimInterpolator;

// Plays back a recorded camera path: node 0 of an animation, placed by the
// path model's frame.
class SplineCameraControl : public CameraControl
{
public:
    static constexpr const char* kPathModel = "<CP>\\Menu\\Objects\\Showroom\\bikeCAM.dff";
    static constexpr const char* kPathAnimation = "<CP>\\Menu\\Objects\\Showroom\\bikeCAM.anm";

    SplineCameraControl();
    // Another path, for tools and tests.
    SplineCameraControl(const char* model, const char* animation);
    ~SplineCameraControl() override;

    void Serialize(Serializer& serializer, const char* name) override;
    // Moves along the path by seconds x speed; past the end the last pose stays.
    void Update(float seconds) override;
    // Restarts the path.
    bool Activate() override;
    bool Deactivate() override { return true; }
    Vector3* GetPosition() override;
    Quaternion* GetRotation() override;
    void Apply(Frame& frame) override;
    virtual void SetSpeed(float speed) { m_speed = speed; }

    float GetTime() const { return m_time; }
    bool HasPath() const { return m_interpolator != nullptr; }

private:
    std::unique_ptr<Clump> m_pathClump;
    RtAnimAnimation* m_pathAnimation = nullptr;
    RtAnimInterpolator* m_interpolator = nullptr;
    float m_time = 0.0f;
    float m_speed = 1.0f;
    Vector3 m_position;
    Quaternion m_rotation;
};
