#include "platform/rw/RpClump.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RwStream.h"

#include <cstddef>
#include <cstdint>

// Hands the same bytes to the clump, world and animation readers; whatever
// they build is released again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RwMemory memory{const_cast<RwUInt8*>(data), static_cast<RwUInt32>(size)};
    if (RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory))
    {
        if (RpClump* clump = RpClumpStreamRead(stream))
            RpClumpDestroy(clump);
        RwStreamClose(stream, nullptr);
    }
    if (RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory))
    {
        if (RpWorld* world = RpWorldStreamRead(stream))
            RpWorldDestroy(world);
        RwStreamClose(stream, nullptr);
    }
    if (RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory))
    {
        if (RtAnimAnimation* animation = RtAnimAnimationStreamRead(stream))
            RtAnimAnimationDestroy(animation);
        RwStreamClose(stream, nullptr);
    }
    return 0;
}
