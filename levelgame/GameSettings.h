#pragma once

#include "core/Object.h"
#include "core/Singleton.h"

// Engine-wide game settings, edited like any object and stored with the
// "global" cast's settings file.
class GameSettings : public Singleton<GameSettings>, public Object
{
public:
    static constexpr float kDefaultDisplayDistance = 300.0f;

    GameSettings() = default;

    void Serialize(Serializer& serializer, const char* section) override;

    float GetGameElementDisplayDistance() const { return m_displayDistance; }
    void SetGameElementDisplayDistance(float distance) { m_displayDistance = distance; }

    // Whether something at cameraDistance is shown: a non-zero own limit is
    // used as it is, 0 stands for the game element display distance.
    bool IsInDisplayDistance(float ownDistance, float cameraDistance) const
    {
        const float limit = ownDistance != 0.0f ? ownDistance : m_displayDistance;
        return cameraDistance <= limit;
    }

private:
    float m_displayDistance = kDefaultDisplayDistance;
};

// Display settings stored with the "display" cast's settings file. The
// instancing cull distance is edited and stored; nothing reads it yet.
class DisplaySettings : public Singleton<DisplaySettings>, public Object
{
public:
    static constexpr float kDefaultInstancingCullDistance = 400.0f;

    DisplaySettings() = default;

    void Serialize(Serializer& serializer, const char* section) override;

    float GetInstancingCullDistance() const { return m_instancingCullDistance; }
    void SetInstancingCullDistance(float distance) { m_instancingCullDistance = distance; }

private:
    float m_instancingCullDistance = kDefaultInstancingCullDistance;
};
