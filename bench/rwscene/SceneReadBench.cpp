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

// Bytes per second of finding the chunk and reading the object, the median
// of rounds of batches.
template <class Read, class Release>
double BytesPerSecond(std::vector<RwUInt8>& bytes, RwUInt32 chunk, Read read, Release release)
{
    const int batch = std::max(1, static_cast<int>(8'000'000 / bytes.size()));
    std::vector<double> rates;
    for (int round = 0; round < 15; ++round)
    {
        const double start = Seconds();
        for (int i = 0; i < batch; ++i)
        {
            RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
            RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
            auto* object = RwStreamFindChunk(stream, chunk, nullptr, nullptr) ? read(stream) : nullptr;
            if (object == nullptr)
            {
                std::printf("reading failed\n");
                RwStreamClose(stream, nullptr);
                return 0.0;
            }
            release(object);
            RwStreamClose(stream, nullptr);
        }
        const double seconds = Seconds() - start;
        rates.push_back(seconds > 0.0 ? static_cast<double>(bytes.size()) * batch / seconds : 0.0);
    }
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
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

    const double bodyRate = BytesPerSecond(bodyBytes, rwID_CLUMP, RpClumpStreamRead, RpClumpDestroy);
    const double meshRate = BytesPerSecond(meshBytes, rwID_CLUMP, RpClumpStreamRead, RpClumpDestroy);
    const double worldRate = BytesPerSecond(worldBytes, rwID_WORLD, RpWorldStreamRead, RpWorldDestroy);
    const double walkRate =
        BytesPerSecond(walkBytes, rwID_ANIMANIMATION, RtAnimAnimationStreamRead, RtAnimAnimationDestroy);
    Print("small skinned clump", bodyBytes, bodyRate);
    Print("large mesh", meshBytes, meshRate);
    Print("world", worldBytes, worldRate);
    Print("animation", walkBytes, walkRate);
    if (bodyRate <= 0.0 || meshRate <= 0.0 || worldRate <= 0.0 || walkRate <= 0.0)
        return 1;
    std::printf("small skinned clump over large mesh, bytes per second: %.2f\n", bodyRate / meshRate);
    return 0;
}
