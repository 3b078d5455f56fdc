#include "platform/rw/RpClump.h"
#include "platform/rw/RpSpline.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RwStream.h"

#include <cstddef>
#include <cstdint>

// Hands the same bytes to the clump, world, animation and spline readers,
// each after finding its chunk as the kit's callers do; whatever they build
// is released again.
namespace
{
template <class T, class Destroy>
void FindAndRead(RwMemory memory, RwUInt32 type, T* (*read)(RwStream*), Destroy destroy)
{
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (stream == nullptr)
        return;
    if (RwStreamFindChunk(stream, type, nullptr, nullptr))
        if (T* object = read(stream))
            destroy(object);
    RwStreamClose(stream, nullptr);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const RwMemory memory{const_cast<RwUInt8*>(data), static_cast<RwUInt32>(size)};
    FindAndRead(memory, rwID_CLUMP, RpClumpStreamRead, RpClumpDestroy);
    FindAndRead(memory, rwID_WORLD, RpWorldStreamRead, RpWorldDestroy);
    FindAndRead(memory, rwID_ANIMANIMATION, RtAnimAnimationStreamRead, RtAnimAnimationDestroy);
    FindAndRead(memory, rwID_SPLINE, RpSplineStreamRead, RpSplineDestroy);
    return 0;
}
