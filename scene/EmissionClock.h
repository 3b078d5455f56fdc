#pragma once

// How many particles a system emits in a step: the rate's share of the step
// is added to the accumulator, and one particle is due for every whole or
// partial unit above 0, each taking 1 away (so a remainder is emitted at
// once and the accumulator goes negative). Counting them at once keeps a
// huge rate from a file from spinning the step forever.
int TakeDueEmissions(float& accumulator, float seconds, float rate, int limit);
