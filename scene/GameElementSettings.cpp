/*
 * Answers settings questions through two replaceable function pointers, with fixed defaults while
 * a pointer is null.
 */
#include "scene/GameElementSettings.h"

namespace GameElementSettings
{
namespace
{
// Null by constant initialisation, which precedes dynamic initialisation, so a query registered by
// another file's static is not overwritten.
DisplayDistanceQuery g_displayDistance = nullptr;
QualityLevelQuery g_qualityLevel = nullptr;
}

bool SetDisplayDistanceQuery(DisplayDistanceQuery query)
{
    g_displayDistance = query;
    return true;
}

bool SetQualityLevelQuery(QualityLevelQuery query)
{
    g_qualityLevel = query;
    return true;
}

float GetDisplayDistance()
{
    return g_displayDistance != nullptr ? g_displayDistance() : kDefaultDisplayDistance;
}

int GetQualityLevel()
{
    return g_qualityLevel != nullptr ? g_qualityLevel() : kQualityHigh;
}

bool IsWithin(int ownDistance, float cameraDistance)
{
    // An own distance of 0 with no query gives a limit of 300.
    const float limit = ownDistance != 0 ? static_cast<float>(ownDistance) : GetDisplayDistance();
    return cameraDistance <= limit;
}
}
