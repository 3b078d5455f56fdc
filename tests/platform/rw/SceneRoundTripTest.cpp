#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RtSampleScene.h"

#include "RwSceneTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

// What the kit writes it must read back equal: every generated scene is
// written, read back (the caller finding the chunk) and written again, and
// the two byte streams must match.
namespace
{
float Coordinate(std::mt19937& random)
{
    return std::uniform_real_distribution<float>(-10.0f, 10.0f)(random);
}

// A geometry with a random choice of vertex data and zero to three
// materials; without materials every triangle keeps material index 0.
RpGeometry* GenerateGeometry(std::mt19937& random)
{
    const RwInt32 numVertices = 3 + static_cast<RwInt32>(random() % 40);
    const RwInt32 numTriangles = 1 + static_cast<RwInt32>(random() % 30);
    RwUInt32 flags = rpGEOMETRYPOSITIONS;
    if (random() % 2)
        flags |= rpGEOMETRYNORMALS | rpGEOMETRYLIGHT;
    if (random() % 2)
        flags |= rpGEOMETRYPRELIT;
    const int sets = static_cast<int>(random() % 3);
    if (sets == 1)
        flags |= rpGEOMETRYTEXTURED;
    if (sets == 2)
        flags |= rpGEOMETRYTEXTURED2;
    RpGeometry* geometry = RpGeometryCreate(numVertices, numTriangles, flags);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    for (RwInt32 v = 0; v < numVertices; ++v)
    {
        target->verts[static_cast<size_t>(v)] = {Coordinate(random), Coordinate(random), Coordinate(random)};
        if (flags & rpGEOMETRYNORMALS)
            target->normals[static_cast<size_t>(v)] = {0.0f, 1.0f, 0.0f};
        if (flags & rpGEOMETRYPRELIT)
            geometry->preLitLum[static_cast<size_t>(v)] = {static_cast<RwUInt8>(random()), 20, 30, 255};
        for (int set = 0; set < sets; ++set)
            geometry->texCoords[set][static_cast<size_t>(v)] = {Coordinate(random), Coordinate(random)};
    }
    std::vector<RpMaterial*> materials(random() % 4);
    for (RpMaterial*& material : materials)
    {
        material = RpMaterialCreate();
        const RwRGBA colour = {static_cast<RwUInt8>(random()), 10, 200, 255};
        RpMaterialSetColor(material, &colour);
    }
    for (RpTriangle& triangle : geometry->triangles)
    {
        RpGeometryTriangleSetVertexIndices(geometry, &triangle, static_cast<RwUInt16>(random() % numVertices),
                                           static_cast<RwUInt16>(random() % numVertices),
                                           static_cast<RwUInt16>(random() % numVertices));
        if (!materials.empty())
            RpGeometryTriangleSetMaterial(geometry, &triangle, materials[random() % materials.size()]);
    }
    for (RpMaterial* material : materials)
        RpMaterialDestroy(material);
    RpGeometryUnlock(geometry);
    return geometry;
}

// A frame tree of one to eight frames with one to three atomics and up to
// two lights on them.
RpClump* GenerateClump(std::mt19937& random)
{
    RpClump* clump = RpClumpCreate();
    std::vector<RwFrame*> frames{RwFrameCreate()};
    RpClumpSetFrame(clump, frames[0]);
    const int extra = static_cast<int>(random() % 8);
    for (int i = 0; i < extra; ++i)
    {
        RwFrame* frame = RwFrameCreate();
        const RwV3d offset = {Coordinate(random), Coordinate(random), Coordinate(random)};
        RwFrameTranslate(frame, &offset, rwCOMBINEREPLACE);
        RwFrameAddChild(frames[random() % frames.size()], frame);
        frames.push_back(frame);
    }
    const int atomics = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < atomics; ++i)
    {
        RpAtomic* atomic = RpAtomicCreate();
        RpGeometry* geometry = GenerateGeometry(random);
        RpAtomicSetGeometry(atomic, geometry, 0);
        RpGeometryDestroy(geometry);
        RpAtomicSetFrame(atomic, frames[random() % frames.size()]);
        RpClumpAddAtomic(clump, atomic);
    }
    const RwInt32 lightTypes[] = {rpLIGHTDIRECTIONAL, rpLIGHTAMBIENT, rpLIGHTPOINT, rpLIGHTSPOT, rpLIGHTSPOTSOFT};
    const int lights = static_cast<int>(random() % 3);
    for (int i = 0; i < lights; ++i)
    {
        RpLight* light = RpLightCreate(lightTypes[random() % std::size(lightTypes)]);
        const RwRGBAReal colour = {Coordinate(random), Coordinate(random), Coordinate(random), 1.0f};
        RpLightSetColor(light, &colour);
        RpLightSetRadius(light, Coordinate(random) + 10.0f);
        RpLightSetConeAngle(light, static_cast<RwReal>(random() % 1000) * 0.00314f);
        RpLightSetFlags(light, static_cast<RwUInt32>(random() % 4));
        RpLightSetFrame(light, frames[random() % frames.size()]);
        RpClumpAddLight(clump, light);
    }
    return clump;
}

// A keyframe animation of one to six nodes with two to five keys each.
RtAnimAnimation* GenerateAnimation(std::mt19937& random)
{
    const RwInt32 nodes = 1 + static_cast<RwInt32>(random() % 6);
    const RwInt32 keys = 2 + static_cast<RwInt32>(random() % 4);
    RtAnimAnimation* animation = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, nodes * keys, 0, 1.0f);
    for (RwInt32 key = 0; key < keys; ++key)
        for (RwInt32 node = 0; node < nodes; ++node)
        {
            RpHAnimKeyFrame& frame = animation->frames[static_cast<size_t>(key * nodes + node)];
            frame.prevFrame = key == 0 ? -1 : (key - 1) * nodes + node;
            frame.time = static_cast<RwReal>(key) / static_cast<RwReal>(keys - 1);
            frame.t = {Coordinate(random), Coordinate(random), Coordinate(random)};
            frame.q = RtQuatRotation({0, 1, 0}, Coordinate(random) * 10.0f);
        }
    return animation;
}

template <class T, class Read, class Write, class Destroy>
void ExpectRoundTrip(T* original, RwUInt32 chunk, Read read, Write write, Destroy destroy, int seed)
{
    std::vector<RwUInt8> first = WriteToBytes([&](RwStream* s) { return write(original, s) != nullptr; });
    ASSERT_FALSE(first.empty()) << "seed " << seed;
    T* copy = ReadFoundChunk<T>(first, chunk, read);
    ASSERT_NE(copy, nullptr) << "seed " << seed;
    const std::vector<RwUInt8> second = WriteToBytes([&](RwStream* s) { return write(copy, s) != nullptr; });
    EXPECT_EQ(first, second) << "seed " << seed;
    destroy(copy);
}
}

TEST(SceneRoundTripTest, GeneratedClumpsReadBackEqual)
{
    bool sawGeometryWithoutMaterials = false;
    bool sawLights = false;
    for (int seed = 0; seed < 200; ++seed)
    {
        std::mt19937 random(static_cast<unsigned>(seed));
        RpClump* clump = GenerateClump(random);
        for (RpAtomic* atomic : clump->atomics)
            sawGeometryWithoutMaterials |= RpGeometryGetNumMaterials(RpAtomicGetGeometry(atomic)) == 0;
        sawLights |= RpClumpGetNumLights(clump) > 1;
        ExpectRoundTrip(clump, rwID_CLUMP, RpClumpStreamRead, RpClumpStreamWrite, RpClumpDestroy, seed);
        RpClumpDestroy(clump);
    }
    EXPECT_TRUE(sawGeometryWithoutMaterials);
    EXPECT_TRUE(sawLights);
}

TEST(SceneRoundTripTest, GeneratedAnimationsAndTheSampleScenesReadBackEqual)
{
    for (int seed = 0; seed < 100; ++seed)
    {
        std::mt19937 random(static_cast<unsigned>(seed));
        RtAnimAnimation* animation = GenerateAnimation(random);
        ExpectRoundTrip(animation, rwID_ANIMANIMATION, RtAnimAnimationStreamRead, RtAnimAnimationStreamWrite,
                        RtAnimAnimationDestroy, seed);
        RtAnimAnimationDestroy(animation);
    }
    RpClump* body = RtSampleBuildBody(nullptr);
    ExpectRoundTrip(body, rwID_CLUMP, RpClumpStreamRead, RpClumpStreamWrite, RpClumpDestroy, -1);
    RpClumpDestroy(body);
    RpWorld* world = RtSampleBuildWorld(nullptr);
    ExpectRoundTrip(world, rwID_WORLD, RpWorldStreamRead, RpWorldStreamWrite, RpWorldDestroy, -1);
    RpWorldDestroy(world);
}
