#pragma once

#include "core/Color.h"
#include "graphics/AnimatedBillboard.h"
#include "graphics/RenderObject.h"

// One particle of a particle system: it moves, spins, grows, runs through
// the frames of a sheet and blends from a start to an end colour over its
// life. What it looks like is up to the subclass.
class Particle : public RenderObject
{
public:
    // Frames of a particle sheet; a particle reaching the last ends.
    static constexpr float kFrameLimit = 16.0f;
    static constexpr float kLastFrame = 15.0f;

    // Moves the particle on by seconds; true when it has ended (its life ran
    // out or its frames did).
    virtual bool Advance(float seconds);

    virtual void SetLifetime(float seconds);
    virtual void SetVelocity(const Vector3& velocity) { m_velocity = velocity; }
    virtual void SetAcceleration(const Vector3& acceleration) { m_acceleration = acceleration; }
    virtual void SetAngle(float radians) { m_angle = radians; }
    virtual void SetAngularSpeed(float radiansPerSecond) { m_angularSpeed = radiansPerSecond; }
    virtual void SetSize(float size) { m_size = size; }
    virtual void SetSizeGrowth(float growth) { m_sizeGrowth = growth; }
    virtual void SetFrame(float frame) { m_frame = frame; }
    virtual void SetFrameSpeed(float framesPerSecond) { m_frameSpeed = framesPerSecond; }
    virtual void SetStartColor(const Color& colour);
    virtual void SetEndColor(const Color& colour);
    // The alpha of the current colour, which the blink and fade actions change.
    virtual void SetAlpha(float alpha) { m_colour.a = alpha; }
    virtual float GetAlpha() const { return m_colour.a; }
    virtual float GetLifetime() const { return m_lifetime; }
    virtual float GetRemainingTime() const { return m_remaining; }
    virtual Vector3& GetVelocity() { return m_velocity; }

    const Vector3& GetAcceleration() const { return m_acceleration; }
    float GetAngle() const { return m_angle; }
    float GetAngularSpeed() const { return m_angularSpeed; }
    float GetSize() const { return m_size; }
    float GetSizeGrowth() const { return m_sizeGrowth; }
    float GetFrame() const { return m_frame; }
    float GetFrameSpeed() const { return m_frameSpeed; }
    const Color& GetColor() const { return m_colour; }
    const Color& GetStartColor() const { return m_startColour; }
    const Color& GetEndColor() const { return m_endColour; }
    float GetProgress() const { return m_progress; }

protected:
    float m_lifetime = 0.0f;
    float m_remaining = 0.0f;
    Vector3 m_velocity;
    Vector3 m_acceleration;
    float m_angle = 0.0f;
    float m_angularSpeed = 0.0f;
    float m_size = 0.0f;
    float m_sizeGrowth = 0.0f;
    float m_frame = 0.0f;
    float m_frameSpeed = 0.0f;
    Color m_colour{1.0f, 1.0f, 1.0f, 1.0f};
    Color m_startColour{1.0f, 1.0f, 1.0f, 1.0f};
    Color m_endColour{1.0f, 1.0f, 1.0f, 1.0f};
    float m_inverseLifetime = 0.0f;
    float m_progress = 0.0f;
};

// A particle drawn as a camera-facing square of a frame sheet.
class BillboardParticle : public Particle
{
public:
    AnimatedBillboard& GetBillboard() { return m_billboard; }

    void Render() override;
    // Hands the particle's state to the billboard.
    void Update(float seconds) override;

private:
    AnimatedBillboard m_billboard;
};
