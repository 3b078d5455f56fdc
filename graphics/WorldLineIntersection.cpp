/*
 * Both public queries share one path: Intersect puts a Query on its own stack and hands it to the
 * renderer's triangle search, which calls TakeHit for the hits it finds. The answer travels back
 * through that Query, since the callback's return value only steers the search.
 */
#include "graphics/WorldLineIntersection.h"

#include "graphics/RwGraphics.h"
#include "platform/rw/RpWorld.h"

namespace
{
constexpr float kNoHit = -1.0f;

struct Query
{
    bool nearest = false;
    float distance = kNoHit;
};

RpCollisionTriangle* TakeHit(RpIntersection*, RpWorldSector*, RpCollisionTriangle* triangle, RwReal distance,
                             void* data)
{
    Query* query = static_cast<Query*>(data);
    // A negative distance means nothing is stored yet. With 0.6 stored, a later 0.4 replaces it
    // and 0.8 does not.
    if (query->distance < 0.0f || distance < query->distance)
        query->distance = distance;
    // Null ends the search after the first hit.
    return query->nearest ? triangle : nullptr;
}

float Intersect(const Vector3& start, const Vector3& end, bool nearest)
{
    RpWorld* world = RwGraphics::Instance()->GetWorld();
    if (world == nullptr)
        return kNoHit;
    RpIntersection intersection{{{start.x, start.y, start.z}, {end.x, end.y, end.z}}};
    Query query{nearest, kNoHit};
    RpCollisionWorldForAllIntersections(world, &intersection, &TakeHit, &query);
    return query.distance;
}
}

float WorldLineIntersection(const Vector3& start, const Vector3& end)
{
    return Intersect(start, end, false);
}

float WorldLineNearestIntersection(const Vector3& start, const Vector3& end)
{
    return Intersect(start, end, true);
}
