/*
 * Places a particle system in the scene as a game element and decides when it is drawn. The
 * element keeps a base position and rotation and copies them to the system, or, when parented,
 * gives it a pose worked out from the parent at each step. Render depends on distance, visibility
 * and quality, while StepSystem tests none of these, so an undrawn system still ages when stepped.
 */
#include "scene/ParticleSystemElement.h"

#include "core/Serializer.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "scene/GameElementSettings.h"

#include <algorithm>

void ParticleSystemElement::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection(GetClassName(), section);
    GameElement::Serialize(serializer, section);
    serializer.Vector("Base Position", &m_position);
    serializer.Quaternion("Base Rotation", &m_rotation);
    serializer.Hint("combobox [low][medium][high]", nullptr);
    serializer.Int("quality", &m_quality);
    serializer.Bool("enable fog", &m_enableFog);
    serializer.Float("sorting offset", &m_sortingOffset);
    serializer.Hint("popup", nullptr);
    serializer.SerializeObject("particle system", GetParticleSystem());
    if (serializer.IsReading())
    {
        // The values were read straight into the members, so the setters are called to pass them
        // on to the system.
        SetPosition(m_position);
        SetRotation(m_rotation);
    }
    serializer.EndSection();
    if (serializer.IsReading())
        OnRead();
}

void ParticleSystemElement::SetPosition(const Vector3& position)
{
    m_position = position;
    GetParticleSystem()->SetPosition(position);
}

void ParticleSystemElement::SetRotation(const Quaternion& rotation)
{
    m_rotation = rotation;
    GetParticleSystem()->SetRotation(rotation);
}

float ParticleSystemElement::GetCameraDistance() const
{
    // A positive offset makes the element count as nearer: 12 away with offset 5 gives 7, and 3
    // away gives 0. IsInViewDistance uses this result, so the offset also shifts the distance at
    // which drawing stops.
    return std::max(0.0f, RwGraphics::Instance()->GetCameraDistance(m_position) - m_sortingOffset);
}

bool ParticleSystemElement::IsInViewDistance() const
{
    return GameElementSettings::IsWithin(m_displayDistance, GetCameraDistance());
}

bool ParticleSystemElement::IsQualityReached() const
{
    // An element of quality 1 is left out at level 0 and drawn from level 1 up.
    return GameElementSettings::GetQualityLevel() >= m_quality;
}

void ParticleSystemElement::Render()
{
    if (!IsInViewDistance() || (m_statusFlags & kVisible) == 0 || !IsQualityReached() || !CanDraw())
        return;
    RenderStateStack states;
    states.Set(rwRENDERSTATEFOGENABLE, static_cast<uintptr_t>(m_enableFog));
    GetParticleSystem()->Render();
}

void ParticleSystemElement::StepSystem(float seconds)
{
    RenderObject* system = GetParticleSystem();
    if (m_isParented)
    {
        Vector3 position;
        Quaternion rotation;
        // The followed pose goes into locals so that the base pose stays unchanged for the next
        // step. It is set before the system's Update, so particles emitted in this step start from
        // it.
        FollowParent(m_position, m_rotation, &position, &rotation);
        system->SetPosition(position);
        system->SetRotation(rotation);
    }
    system->Update(seconds);
}
