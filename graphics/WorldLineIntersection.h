#pragma once

#include "core/Vector3.h"

// Where the line from start to end meets the current world's triangles, as
// a distance along it (0 at start, 1 at end); -1 when it meets none or no
// world is current. The first query takes the first hit the search reports,
// the second the nearest of all.
float WorldLineIntersection(const Vector3& start, const Vector3& end);
float WorldLineNearestIntersection(const Vector3& start, const Vector3& end);
