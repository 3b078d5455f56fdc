#include "platform/os/HeapTuning.h"

#include "platform/os/PlatformLog.h"

#include <malloc.h>

namespace platform
{
// Mesa's software renderer allocates and frees buffers of a few megabytes on
// every draw. With glibc's defaults those either get fresh mappings each time
// or sit at the heap's top, which is given back to the system and faulted in
// again on the next frame: the same scene then swings between two speeds (60
// to 900 ms per frame were seen). Serving them from the heap and keeping its
// top holds frame times steady; the cost is memory that stays mapped.
bool TuneHeapForSteadyFrames()
{
    const bool mmapSet = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapMmapThreshold)) == 1;
    const bool trimSet = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapTrimThreshold)) == 1;
    if (!mmapSet || !trimSet)
        Log(LogLevel::Warning, "TuneHeapForSteadyFrames: the allocator kept its own thresholds\n");
    return mmapSet && trimSet;
}
}
