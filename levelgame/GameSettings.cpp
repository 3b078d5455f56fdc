#include "levelgame/GameSettings.h"

#include "core/Serializer.h"

void GameSettings::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("GameSettings", section);
    serializer.Float("Game element display distance", &m_displayDistance);
    serializer.EndSection();
}

void DisplaySettings::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("DisplaySettings", section);
    serializer.Float("instancingCullDist", &m_instancingCullDistance);
    serializer.EndSection();
}
