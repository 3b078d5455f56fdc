#pragma once

#include <cstddef>

// Allocator settings for steady frame times; the program applies them first
// thing at start-up.
namespace platform
{
// Blocks up to this size come from the heap rather than from fresh mappings.
constexpr size_t kHeapMmapThreshold = 32u * 1024 * 1024;
// Free memory at the heap's top is kept up to this much.
constexpr size_t kHeapTrimThreshold = 256u * 1024 * 1024;

// Sets the thresholds above; false (and a warning) when the allocator refused them (the
// program runs on with the allocator's own).
bool TuneHeapForSteadyFrames();
}
