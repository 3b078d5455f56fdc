#include "scene/Particle.h"

#include "core/MathUtil.h"

#include <algorithm>

void Particle::SetLifetime(float seconds)
{
    m_lifetime = seconds;
    m_remaining = seconds;
    // A particle without life ends at its first step; 0 keeps its progress
    // a number until then.
    m_inverseLifetime = seconds != 0.0f ? 1.0f / seconds : 0.0f;
    m_progress = 0.0f;
}

void Particle::SetStartColor(const Color& colour)
{
    m_startColour = colour;
    m_startColour.SetHasAlpha();
}

void Particle::SetEndColor(const Color& colour)
{
    m_endColour = colour;
    m_endColour.SetHasAlpha();
}

bool Particle::Advance(float seconds)
{
    m_remaining -= seconds;
    if (m_remaining < 0.0f)
        return true;
    m_progress = std::min(1.0f, m_progress + seconds * m_inverseLifetime);
    const float kept = 1.0f - m_progress;
    m_colour.r = kept * m_startColour.r + m_progress * m_endColour.r;
    m_colour.g = kept * m_startColour.g + m_progress * m_endColour.g;
    m_colour.b = kept * m_startColour.b + m_progress * m_endColour.b;
    m_colour.a = kept * m_startColour.a + m_progress * m_endColour.a;
    m_position += m_velocity * seconds;
    m_velocity += m_acceleration * seconds;
    m_angle += seconds * m_angularSpeed;
    m_size += seconds * m_sizeGrowth;
    m_frame += seconds * m_frameSpeed;
    if (m_frame >= kFrameLimit)
    {
        m_frame = kLastFrame;
        return true;
    }
    return false;
}

void BillboardParticle::Update(float /*seconds*/)
{
    m_billboard.SetPosition(m_position);
    m_billboard.SetSize(m_size);
    m_billboard.SetAngle(m_angle);
    m_billboard.SetColor(m_colour);
    // A frame speed read from a settings file can run the frame past any int
    // (backwards it never meets the frame limit); the sheet holds kFrameLimit.
    m_billboard.SetFrame(TruncateClamped(m_frame, 0, static_cast<int>(kLastFrame)));
}

void BillboardParticle::Render()
{
    m_billboard.Render();
}
