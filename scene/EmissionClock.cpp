#include "scene/EmissionClock.h"

#include <algorithm>
#include <cmath>

int TakeDueEmissions(float& accumulator, float seconds, float rate, int limit)
{
    accumulator += seconds * rate;
    if (!(accumulator > 0.0f))
        return 0;
    const float due = std::ceil(accumulator);
    accumulator -= due;
    if (limit <= 0)
        return 0;
    return due < static_cast<float>(limit) ? static_cast<int>(due) : limit;
}
