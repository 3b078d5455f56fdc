#include "scene/EmissionClock.h"

#include <algorithm>
#include <cmath>

int TakeDueEmissions(float& accumulator, float seconds, float rate, int limit)
{
    accumulator += seconds * rate;
    const float due = accumulator > 0.0f ? std::ceil(accumulator) : 0.0f;
    accumulator -= due;
    // An endless rate (or a rate times a step beyond any float) leaves
    // infinity minus infinity, and a rate of no number leaves no number:
    // either would stop the clock for good, even once the rate is set right.
    if (!std::isfinite(accumulator))
        accumulator = 0.0f;
    if (limit <= 0)
        return 0;
    return due < static_cast<float>(limit) ? static_cast<int>(due) : limit;
}
