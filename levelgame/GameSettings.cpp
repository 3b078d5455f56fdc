/*
 * Stores the two settings singletons as named sections and answers game elements' display-distance
 * queries through a callback registered during static initialisation.
 */
#include "levelgame/GameSettings.h"

#include "core/Serializer.h"
#include "scene/GameElementSettings.h"

namespace
{
// Game elements ask for the display distance that stands for their own 0.
float GameElementDisplayDistance()
{
    return GameSettings::Instance()->GetGameElementDisplayDistance();
}

const bool kDisplayDistanceQuery = GameElementSettings::SetDisplayDistanceQuery(&GameElementDisplayDistance);
}

// Passing the field's address lets one routine both load and save. The key is part of the file
// format: renamed, it no longer matches values already saved.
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
