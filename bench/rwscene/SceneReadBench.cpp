#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwStream.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

// Reading the sample clump, animation and world streams from memory,
// reported in bytes per second so other readers of the same files compare.
namespace
{
std::vector<RwUInt8> Bytes(const std::function<bool(RwStream*)>& write)
{
    RwMemory memory{nullptr, 0};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    write(stream);
    RwStreamClose(stream, &memory);
    std::vector<RwUInt8> bytes(memory.start, memory.start + memory.length);
    RwFree(memory.start);
    return bytes;
}

// Each pass finds the chunk and reads it, as the engine's loaders do.
template <class Read, class Release>
void ReadLoop(benchmark::State& state, std::vector<RwUInt8>& bytes, RwUInt32 type, Read read, Release release)
{
    for (auto _ : state)
    {
        RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
        RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        auto* object = RwStreamFindChunk(stream, type, nullptr, nullptr) ? read(stream) : nullptr;
        benchmark::DoNotOptimize(object);
        release(object);
        RwStreamClose(stream, nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void ReadClump(benchmark::State& state)
{
    RpClump* body = RtSampleBuildBody(nullptr);
    std::vector<RwUInt8> bytes = Bytes([body](RwStream* s) { return RpClumpStreamWrite(body, s) != nullptr; });
    RpClumpDestroy(body);
    ReadLoop(state, bytes, rwID_CLUMP, RpClumpStreamRead, RpClumpDestroy);
}

void ReadAnimation(benchmark::State& state)
{
    RtAnimAnimation* walk = RtSampleBuildWalk();
    std::vector<RwUInt8> bytes =
        Bytes([walk](RwStream* s) { return RtAnimAnimationStreamWrite(walk, s) != nullptr; });
    RtAnimAnimationDestroy(walk);
    ReadLoop(state, bytes, rwID_ANIMANIMATION, RtAnimAnimationStreamRead, RtAnimAnimationDestroy);
}

void ReadWorld(benchmark::State& state)
{
    RpWorld* world = RtSampleBuildWorld(nullptr);
    std::vector<RwUInt8> bytes = Bytes([world](RwStream* s) { return RpWorldStreamWrite(world, s) != nullptr; });
    RpWorldDestroy(world);
    ReadLoop(state, bytes, rwID_WORLD, RpWorldStreamRead, RpWorldDestroy);
}
}

BENCHMARK(ReadClump);
BENCHMARK(ReadAnimation);
BENCHMARK(ReadWorld);
