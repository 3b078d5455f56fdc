#pragma once

// How many particles a system emits in a step: the rate's share of the step
// is added to the accumulator, and one particle is due for every whole or
// partial unit above 0, each taking 1 away (so a remainder is emitted at
// once and the accumulator goes negative). Counting them at once keeps a
// huge rate from a file from spinning the step forever. An accumulator that
// is no finite number after the step (an endless rate, or one of no number)
// starts again from 0, so an endless rate fills the limit on every step.
int TakeDueEmissions(float& accumulator, float seconds, float rate, int limit);
