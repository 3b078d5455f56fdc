#include "platform/os/HeapTuning.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwStream.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Reads the sample skinned clump, a large mesh, the sample world and the
// sample walk from memory, the caller finding each object's chunk as the
// game does, and prints bytes per second. The cost of a reader is per object
// (frames, atomics, plug-in records) as well as per byte: the small skinned
// clump's rate over the large mesh's measures the first (higher is better).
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

// One atomic on one frame: a grid of rows x columns quads with normals and
// texture coordinates, one material.
RpClump* BuildLargeMesh(int rows, int columns)
{
    const RwInt32 numVertices = (rows + 1) * (columns + 1);
    const RwInt32 numTriangles = rows * columns * 2;
    RpGeometry* geometry = RpGeometryCreate(numVertices, numTriangles,
                                            rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT |
                                                rpGEOMETRYTEXTURED);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
        {
            const size_t v = static_cast<size_t>(r * (columns + 1) + c);
            target->verts[v] = {static_cast<RwReal>(c), 0.0f, static_cast<RwReal>(r)};
            target->normals[v] = {0.0f, 1.0f, 0.0f};
            geometry->texCoords[0][v] = {static_cast<RwReal>(c) / columns, static_cast<RwReal>(r) / rows};
        }
    RpMaterial* material = RpMaterialCreate();
    size_t t = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const auto a = static_cast<RwUInt16>(r * (columns + 1) + c);
            const auto b = static_cast<RwUInt16>(a + columns + 1);
            RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[t], a, b, static_cast<RwUInt16>(a + 1));
            RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[t++], material);
            RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[t], static_cast<RwUInt16>(a + 1), b,
                                               static_cast<RwUInt16>(b + 1));
            RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[t++], material);
        }
    RpMaterialDestroy(material);
    RpGeometryUnlock(geometry);
    RpClump* clump = RpClumpCreate();
    RwFrame* frame = RwFrameCreate();
    RpClumpSetFrame(clump, frame);
    RpAtomic* atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry);
    RpAtomicSetFrame(atomic, frame);
    RpClumpAddAtomic(clump, atomic);
    return clump;
}

double Seconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// One input: its bytes, the chunk that holds the object, and reading and
// releasing one object (false when the read failed).
struct Input
{
    const char* name;
    std::vector<RwUInt8> bytes;
    RwUInt32 chunk;
    std::function<bool(RwStream*)> readAndRelease;
};

template <class Read, class Release>
std::function<bool(RwStream*)> ReadAndRelease(Read read, Release release)
{
    return [read, release](RwStream* stream) {
        auto* object = read(stream);
        if (object == nullptr)
            return false;
        release(object);
        return true;
    };
}

// Bytes per second of finding the chunk and reading the object, over one
// batch of about 8 MB.
double BytesPerSecond(const Input& input)
{
    const int batch = std::max(1, static_cast<int>(8'000'000 / input.bytes.size()));
    const double start = Seconds();
    for (int i = 0; i < batch; ++i)
    {
        RwMemory memory{const_cast<RwUInt8*>(input.bytes.data()), static_cast<RwUInt32>(input.bytes.size())};
        RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        const bool read = RwStreamFindChunk(stream, input.chunk, nullptr, nullptr) && input.readAndRelease(stream);
        RwStreamClose(stream, nullptr);
        if (!read)
        {
            std::printf("reading the %s failed\n", input.name);
            return 0.0;
        }
    }
    const double seconds = Seconds() - start;
    return seconds > 0.0 ? static_cast<double>(input.bytes.size()) * batch / seconds : 0.0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Print(const char* name, const std::vector<RwUInt8>& bytes, double rate)
{
    std::printf("%-22s %9zu bytes  %9.1f MB/s\n", name, bytes.size(), rate / 1e6);
}
}

int main()
{
    // As the game does at start-up.
    platform::TuneHeapForSteadyFrames();

    RpClump* body = RtSampleBuildBody(nullptr);
    std::vector<RwUInt8> bodyBytes = Bytes([body](RwStream* s) { return RpClumpStreamWrite(body, s) != nullptr; });
    RpClumpDestroy(body);
    RpClump* mesh = BuildLargeMesh(150, 200);
    std::vector<RwUInt8> meshBytes = Bytes([mesh](RwStream* s) { return RpClumpStreamWrite(mesh, s) != nullptr; });
    RpClumpDestroy(mesh);
    RpWorld* world = RtSampleBuildWorld(nullptr);
    std::vector<RwUInt8> worldBytes = Bytes([world](RwStream* s) { return RpWorldStreamWrite(world, s) != nullptr; });
    RpWorldDestroy(world);
    RtAnimAnimation* walk = RtSampleBuildWalk();
    std::vector<RwUInt8> walkBytes =
        Bytes([walk](RwStream* s) { return RtAnimAnimationStreamWrite(walk, s) != nullptr; });
    RtAnimAnimationDestroy(walk);

    // Rounds take every input in turn, so a change in the machine's load
    // falls on all of them alike; the ratio is taken within each round.
    std::vector<Input> inputs;
    inputs.push_back({"small skinned clump", std::move(bodyBytes), rwID_CLUMP,
                      ReadAndRelease(RpClumpStreamRead, RpClumpDestroy)});
    inputs.push_back({"large mesh", std::move(meshBytes), rwID_CLUMP, ReadAndRelease(RpClumpStreamRead, RpClumpDestroy)});
    inputs.push_back({"world", std::move(worldBytes), rwID_WORLD, ReadAndRelease(RpWorldStreamRead, RpWorldDestroy)});
    inputs.push_back({"animation", std::move(walkBytes), rwID_ANIMANIMATION,
                      ReadAndRelease(RtAnimAnimationStreamRead, RtAnimAnimationDestroy)});
    constexpr int kRounds = 21;
    std::vector<std::vector<double>> rates(inputs.size());
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round)
    {
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const double rate = BytesPerSecond(inputs[i]);
            if (rate <= 0.0)
                return 1;
            rates[i].push_back(rate);
        }
        ratios.push_back(rates[0].back() / rates[1].back());
    }
    for (size_t i = 0; i < inputs.size(); ++i)
        Print(inputs[i].name, inputs[i].bytes, Median(rates[i]));
    std::printf("small skinned clump over large mesh, bytes per second: %.2f\n", Median(ratios));
    return 0;
}
