/*
 * Builds clumps, animations and worlds from numbered seeds and checks that writing, reading and
 * writing again yields the same bytes. Each Generate function draws from the one std::mt19937 its
 * caller passes by reference, so adding, removing or moving a draw changes the scene every later
 * draw produces for that seed. ExpectRoundTrip does the shared work through the read, write and
 * destroy functions it is given; it destroys the copy it read, while the test keeps the original
 * and destroys it afterwards. The tests also record which rare shapes turned up, so a changed
 * generator cannot quietly stop covering them.
 */
#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpStreamHelpers.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RtSampleScene.h"

#include "RwSceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <vector>

// What the kit writes it must read back equal: every generated scene is
// written, read back (the caller finding the chunk) and written again, and
// the two byte streams must match.
namespace
{
// Values run from -10 up to 10. The standard leaves the distribution's algorithm to the library,
// so the same seed may give other numbers under another standard library; the tests compare a
// scene only with its own copy and do not depend on them.
float Coordinate(std::mt19937& random)
{
    return std::uniform_real_distribution<float>(-10.0f, 10.0f)(random);
}

// A geometry with a random choice of vertex data and zero to three
// materials; without materials every triangle keeps material index 0.
RpGeometry* GenerateGeometry(std::mt19937& random)
{
    // Gives 3 to 42 vertices; the 1 to 30 triangles below then always have at least three indices
    // to draw from.
    const RwInt32 numVertices = 3 + static_cast<RwInt32>(random() % 40);
    const RwInt32 numTriangles = 1 + static_cast<RwInt32>(random() % 30);
    RwUInt32 flags = rpGEOMETRYPOSITIONS;
    // Normals and lighting are switched on together, so a lit geometry always carries normals.
    if (random() % 2)
        flags |= rpGEOMETRYNORMALS | rpGEOMETRYLIGHT;
    if (random() % 2)
        flags |= rpGEOMETRYPRELIT;
    // The count and the flag must agree: 1 goes with rpGEOMETRYTEXTURED, 2 with
    // rpGEOMETRYTEXTURED2, and 0 sets neither. The loop below fills texCoords[0] up to
    // texCoords[sets - 1] on the strength of it.
    const int sets = static_cast<int>(random() % 3);
    if (sets == 1)
        flags |= rpGEOMETRYTEXTURED;
    if (sets == 2)
        flags |= rpGEOMETRYTEXTURED2;
    RpGeometry* geometry = RpGeometryCreate(numVertices, numTriangles, flags);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    // Each optional array is touched only under the flag that was passed to RpGeometryCreate, so
    // the conditions here have to follow the flags chosen above.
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
    // Zero to three materials. An empty list comes up in about one geometry of four, and
    // GeneratedClumpsReadBackEqual insists on meeting it at least once.
    std::vector<RpMaterial*> materials(random() % 4);
    for (RpMaterial*& material : materials)
    {
        material = RpMaterialCreate();
        const RwRGBA colour = {static_cast<RwUInt8>(random()), 10, 200, 255};
        RpMaterialSetColor(material, &colour);
    }
    for (RpTriangle& triangle : geometry->triangles)
    {
        // The remainder keeps every index below numVertices, at most 41. The three draws are
        // independent, so a triangle may name the same vertex twice; their order is up to the
        // compiler, as they are arguments of one call.
        RpGeometryTriangleSetVertexIndices(geometry, &triangle, static_cast<RwUInt16>(random() % numVertices),
                                           static_cast<RwUInt16>(random() % numVertices),
                                           static_cast<RwUInt16>(random() % numVertices));
        // The check also keeps the remainder below from dividing by zero when no material was
        // made.
        if (!materials.empty())
            RpGeometryTriangleSetMaterial(geometry, &triangle, materials[random() % materials.size()]);
    }
    // Gives up the generator's own reference only; triangles go on using the materials they were
    // given. This has to come after the loop that assigns them.
    for (RpMaterial* material : materials)
        RpMaterialDestroy(material);
    // Comes last, once all vertices, triangles and materials are in place.
    RpGeometryUnlock(geometry);
    return geometry;
}

// A frame tree of one to eight frames with one to three atomics and up to
// two lights on them.
RpClump* GenerateClump(std::mt19937& random)
{
    RpClump* clump = RpClumpCreate();
    // frames[0] is the root and goes to the clump; the other frames are attached somewhere below
    // it.
    std::vector<RwFrame*> frames{RwFrameCreate()};
    RpClumpSetFrame(clump, frames[0]);
    // Zero to seven further frames, which with the root makes one to eight.
    const int extra = static_cast<int>(random() % 8);
    for (int i = 0; i < extra; ++i)
    {
        RwFrame* frame = RwFrameCreate();
        const RwV3d offset = {Coordinate(random), Coordinate(random), Coordinate(random)};
        RwFrameTranslate(frame, &offset, rwCOMBINEREPLACE);
        // The parent is drawn from frames already in the tree, and the new frame joins the list
        // only afterwards. It can therefore never become its own parent, and no cycle or detached
        // frame can arise.
        RwFrameAddChild(frames[random() % frames.size()], frame);
        frames.push_back(frame);
    }
    const int atomics = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < atomics; ++i)
    {
        RpAtomic* atomic = RpAtomicCreate();
        RpGeometry* geometry = GenerateGeometry(random);
        RpAtomicSetGeometry(atomic, geometry, 0);
        // The atomic holds the geometry from here on, so this drops only the reference that came
        // with creating it.
        RpGeometryDestroy(geometry);
        // Frames are drawn with repetition, so several atomics and lights may share one frame
        // while others carry nothing.
        RpAtomicSetFrame(atomic, frames[random() % frames.size()]);
        RpClumpAddAtomic(clump, atomic);
    }
    const RwInt32 lightTypes[] = {rpLIGHTDIRECTIONAL, rpLIGHTAMBIENT, rpLIGHTPOINT, rpLIGHTSPOT, rpLIGHTSPOTSOFT};
    const int lights = static_cast<int>(random() % 3);
    for (int i = 0; i < lights; ++i)
    {
        RpLight* light = RpLightCreate(lightTypes[random() % std::size(lightTypes)]);
        // Components may be negative or far above 1; the round trip has to keep them as they are,
        // without clamping.
        const RwRGBAReal colour = {Coordinate(random), Coordinate(random), Coordinate(random), 1.0f};
        RpLightSetColor(light, &colour);
        // Shifts the range so that the radius runs from 0 to 20 and is never negative.
        RpLightSetRadius(light, Coordinate(random) + 10.0f);
        // The largest draw gives 999 * 0.00314 = 3.13686, just under pi.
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
    // At least two keys, because the time below divides by keys - 1.
    const RwInt32 keys = 2 + static_cast<RwInt32>(random() % 4);
    const RwInt32 flags = static_cast<RwInt32>(random() % 16);
    RtAnimAnimation* animation = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, nodes * keys, flags, 1.0f);
    for (RwInt32 key = 0; key < keys; ++key)
        for (RwInt32 node = 0; node < nodes; ++node)
        {
            // Frames are stored key by key, with all nodes of one key side by side. With 3 nodes,
            // key 2 of node 1 is frame 2 * 3 + 1 = 7, and its prevFrame is 1 * 3 + 1 = 4, the same
            // node one key earlier. The first key of a node has no predecessor and gets -1.
            RpHAnimKeyFrame& frame = animation->frames[static_cast<size_t>(key * nodes + node)];
            frame.prevFrame = key == 0 ? -1 : (key - 1) * nodes + node;
            // Spreads the keys evenly from 0 to 1, the duration given to RtAnimAnimationCreate.
            // Five keys fall at 0, 0.25, 0.5, 0.75 and 1.
            frame.time = static_cast<RwReal>(key) / static_cast<RwReal>(keys - 1);
            frame.t = {Coordinate(random), Coordinate(random), Coordinate(random)};
            frame.q = RtQuatRotation({0, 1, 0}, Coordinate(random) * 10.0f);
        }
    return animation;
}

// A normal that survives the format's packing into signed bytes unchanged.
RwReal PackableNormal(std::mt19937& random)
{
    // Yields multiples of 1/128 from -1 to 127/128, all exact as floats. A draw with remainder 200
    // becomes 72 / 128 = 0.5625. The three components are drawn separately, so the normals are not
    // of unit length.
    return static_cast<RwReal>(static_cast<int>(random() % 256) - 128) / 128.0f;
}

// A leaf of the world with one to twenty vertices carrying the world's
// arrays and up to fifteen triangles on the world's materials.
RpWorldSector* GenerateLeaf(RpWorld* world, std::mt19937& random)
{
    // Reads the world's flags, set count and material list, so these must be final before the
    // first leaf is made. The leaf adds itself to world->sectors, which therefore lists the leaves
    // in the order GenerateNode reaches them.
    RpWorldSector* sector = rwscene::CreateObject<RpWorldSector>(RpWorldSectorPluginRegistry());
    sector->world = world;
    world->sectors.push_back(sector);
    // Never zero, since the triangle indices below are taken modulo n.
    const size_t n = 1 + random() % 20;
    // Both corners are drawn freely: neither has to be the larger one, and the box need not
    // enclose the vertices.
    sector->boundingBox = {{Coordinate(random), Coordinate(random), Coordinate(random)},
                           {Coordinate(random), Coordinate(random), Coordinate(random)}};
    for (size_t v = 0; v < n; ++v)
    {
        sector->vertices.push_back({Coordinate(random), Coordinate(random), Coordinate(random)});
        if (world->flags & rpWORLDNORMALS)
            sector->normals.push_back({PackableNormal(random), PackableNormal(random), PackableNormal(random)});
        if (world->flags & rpWORLDPRELIT)
            sector->preLitLum.push_back({static_cast<RwUInt8>(random()), static_cast<RwUInt8>(random()),
                                         static_cast<RwUInt8>(random()), static_cast<RwUInt8>(random())});
        for (RwInt32 set = 0; set < world->numTexCoordSets; ++set)
            sector->texCoords[set].push_back({Coordinate(random), Coordinate(random)});
    }
    // Zero is possible, so leaves with vertices but no triangles are covered too.
    const size_t triangles = random() % 16;
    // Each polygon is a material index followed by three vertex indices. The material remainder
    // needs at least one material in the world, which GenerateWorld provides before it builds the
    // tree.
    for (size_t t = 0; t < triangles; ++t)
        sector->polygons.push_back(
            {static_cast<RwUInt16>(random() % static_cast<unsigned>(RpWorldGetNumMaterials(world))),
             {static_cast<RwUInt16>(random() % n), static_cast<RwUInt16>(random() % n),
              static_cast<RwUInt16>(random() % n)}});
    return sector;
}

// A sector tree up to three planes deep, each plane on a random axis with
// its own split and extents.
void* GenerateNode(RpWorld* world, std::mt19937& random, int depth)
{
    // One node in three ends in a leaf early, the root included, and depth 3 always does. A world
    // thus has at most 1 + 2 + 4 = 7 planes and 8 leaves.
    if (depth == 3 || random() % 3 == 0)
        return GenerateLeaf(world, random);
    auto plane = RwReaderNew<RpPlaneSector>();
    // Listed before its subtrees are generated, so planeSectors holds a parent ahead of its
    // children and the left side ahead of the right. GeneratedWorldsReadBackEqual compares planes
    // by index and relies on the reader producing this same order.
    world->planeSectors.push_back(plane);
    // Gives 0, 4 or 8, one value for each axis.
    plane->type = static_cast<RwInt32>(random() % 3) * 4;
    plane->value = Coordinate(random);
    plane->leftValue = Coordinate(random);
    plane->rightValue = Coordinate(random);
    // Two separate statements fix the order of the draws and of both sector lists: the whole left
    // side comes first.
    plane->leftSubTree = GenerateNode(world, random, depth + 1);
    plane->rightSubTree = GenerateNode(world, random, depth + 1);
    return plane;
}

// A world with a random choice of vertex arrays, zero to two texture
// coordinate sets, one to three materials, an origin away from zero and a
// generated sector tree.
RpWorld* GenerateWorld(std::mt19937& random)
{
    const RwBBox box{{Coordinate(random), Coordinate(random), Coordinate(random)},
                     {Coordinate(random), Coordinate(random), Coordinate(random)}};
    RpWorld* world = RpWorldCreate(&box);
    // Its one empty sector is replaced by the generated tree.
    for (RpWorldSector* sector : world->sectors)
        rwscene::DestroyObject(RpWorldSectorPluginRegistry(), sector);
    // The pointers just destroyed must go before GenerateLeaf appends, or the list would mix dead
    // sectors with the new leaves.
    world->sectors.clear();
    world->flags = rpWORLDPOSITIONS | rpWORLDLIGHT;
    if (random() % 2)
        world->flags |= rpWORLDNORMALS;
    if (random() % 2)
        world->flags |= rpWORLDPRELIT;
    // As for geometries, the count and the texture flag have to agree; GenerateLeaf fills as many
    // sets as this count says.
    world->numTexCoordSets = static_cast<RwInt32>(random() % 3);
    if (world->numTexCoordSets == 1)
        world->flags |= rpWORLDTEXTURED;
    if (world->numTexCoordSets == 2)
        world->flags |= rpWORLDTEXTURED2;
    world->origin = {Coordinate(random), Coordinate(random), Coordinate(random)};
    // At least one, because leaves take their material index modulo the number of materials.
    const int materials = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < materials; ++i)
    {
        RpMaterial* material = RpMaterialCreate();
        const RwRGBA colour = {static_cast<RwUInt8>(random()), 60, 90, 255};
        RpMaterialSetColor(material, &colour);
        world->matList.Append(material);
        // The list keeps the material; only the reference from creating it is released.
        RpMaterialDestroy(material);
    }
    // Has to come last: the leaves depend on the flags, the set count and the materials chosen
    // above.
    world->rootSector = GenerateNode(world, random, 0);
    return world;
}

// Copies four bytes in the host's byte order, so the offset need not be aligned. The caller makes
// sure that offset + 4 lies within the bytes.
RwInt32 WordAt(const std::vector<RwUInt8>& bytes, size_t offset)
{
    RwInt32 word = 0;
    std::memcpy(&word, &bytes[offset], 4);
    return word;
}

// Also hands the first bytes and the copy read from them to inspect, when given.
template <class T, class Read, class Write, class Destroy, class Inspect = void (*)(const std::vector<RwUInt8>&, T*)>
void ExpectRoundTrip(T* original, RwUInt32 chunk, Read read, Write write, Destroy destroy, int seed,
                     Inspect inspect = [](const std::vector<RwUInt8>&, T*) {})
{
    std::vector<RwUInt8> first = WriteToBytes([&](RwStream* s) { return write(original, s) != nullptr; });
    // A fatal check leaves only this helper, not the calling test, which goes on to destroy its
    // original and try the next seed.
    ASSERT_FALSE(first.empty()) << "seed " << seed;
    T* copy = ReadFoundChunk<T>(first, chunk, read);
    ASSERT_NE(copy, nullptr) << "seed " << seed;
    const std::vector<RwUInt8> second = WriteToBytes([&](RwStream* s) { return write(copy, s) != nullptr; });
    // Not fatal, so that after a mismatch the copy is still inspected and destroyed.
    EXPECT_EQ(first, second) << "seed " << seed;
    // A fatal check inside inspect returns from inspect alone, so the copy is still destroyed
    // below.
    inspect(first, copy);
    destroy(copy);
}
}

TEST(SceneRoundTripTest, GeneratedClumpsReadBackEqual)
{
    // Both flags gather over all seeds and are checked after the loop; they test the generator's
    // coverage, not the kit.
    bool sawGeometryWithoutMaterials = false;
    bool sawLights = false;
    for (int seed = 0; seed < 200; ++seed)
    {
        std::mt19937 random(static_cast<unsigned>(seed));
        RpClump* clump = GenerateClump(random);
        for (RpAtomic* atomic : clump->atomics)
            sawGeometryWithoutMaterials |= RpGeometryGetNumMaterials(RpAtomicGetGeometry(atomic)) == 0;
        // Only a clump with two lights counts, the most that GenerateClump makes.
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
    // The seed -1 marks a sample scene in failure messages, as generated ones count from 0.
    ExpectRoundTrip(body, rwID_CLUMP, RpClumpStreamRead, RpClumpStreamWrite, RpClumpDestroy, -1);
    RpClumpDestroy(body);
    RpWorld* world = RtSampleBuildWorld(nullptr);
    ExpectRoundTrip(world, rwID_WORLD, RpWorldStreamRead, RpWorldStreamWrite, RpWorldDestroy, -1);
    RpWorldDestroy(world);
}

// Worlds of every shape: the tree and its plane values, the world's origin,
// box and flags, and every sector array come back; the stored totals are
// those of the tree, and the world ends with its extension chunk.
TEST(SceneRoundTripTest, GeneratedWorldsReadBackEqual)
{
    bool sawLeafRoot = false;
    bool sawDeepTree = false;
    bool sawTwoSets = false;
    for (int seed = 0; seed < 100; ++seed)
    {
        std::mt19937 random(static_cast<unsigned>(seed));
        RpWorld* world = GenerateWorld(random);
        sawLeafRoot |= world->planeSectors.empty();
        // Two levels hold at most 1 + 2 = 3 planes, so four planes prove that a tree reached its
        // third level.
        sawDeepTree |= world->planeSectors.size() >= 4;
        sawTwoSets |= world->numTexCoordSets == 2;
        // Runs inside ExpectRoundTrip while the original world is still alive, which the captured
        // pointer needs.
        const auto inspect = [world, seed](const std::vector<RwUInt8>& bytes, RpWorld* copy) {
            // Guards the fixed offsets below, the last of which reads bytes 52 to 55.
            ASSERT_GT(bytes.size(), 24u + 64u);
            RwInt32 triangles = 0;
            RwInt32 vertices = 0;
            for (const RpWorldSector* sector : world->sectors)
            {
                triangles += static_cast<RwInt32>(sector->polygons.size());
                vertices += static_cast<RwInt32>(sector->vertices.size());
            }
            // After the world's and its struct's headers: root is a leaf, the
            // inverse origin, then the totals.
            EXPECT_EQ(WordAt(bytes, 24), world->planeSectors.empty() ? 1 : 0) << seed;
            // Two headers of 12 bytes put the struct's first word at 24. The inverse origin's
            // three floats fill 28 to 39, so the totals begin at 40.
            EXPECT_EQ(WordAt(bytes, 40), triangles) << seed;
            EXPECT_EQ(WordAt(bytes, 44), vertices) << seed;
            EXPECT_EQ(WordAt(bytes, 48), static_cast<RwInt32>(world->planeSectors.size())) << seed;
            EXPECT_EQ(WordAt(bytes, 52), static_cast<RwInt32>(world->sectors.size())) << seed;
            // The struct, the material list and the tree's root, then the
            // world's own extension ends it.
            size_t at = 12;
            // Each chunk is a 12-byte header, with its length at offset 4, and then its payload. A
            // chunk at 12 with length 100 puts the next one at 12 + 12 + 100 = 124.
            for (int chunk = 0; chunk < 3; ++chunk)
                at += 12 + static_cast<size_t>(WordAt(bytes, at + 4));
            // Exactly one header must remain, which means the extension is empty. Being fatal, it
            // also keeps the two reads below within the bytes.
            ASSERT_EQ(at + 12, bytes.size()) << seed;
            EXPECT_EQ(WordAt(bytes, at), static_cast<RwInt32>(rwID_EXTENSION)) << seed;
            EXPECT_EQ(WordAt(bytes, at + 4), 0) << seed;

            EXPECT_EQ(RpWorldGetSectorRenderCallBack(copy), RpWorldSectorRender);
            EXPECT_EQ(copy->origin.x, world->origin.x) << seed;
            EXPECT_EQ(copy->origin.z, world->origin.z) << seed;
            EXPECT_EQ(copy->numTexCoordSets, world->numTexCoordSets) << seed;
            // Fatal, because the loop below indexes both lists with one counter.
            ASSERT_EQ(copy->planeSectors.size(), world->planeSectors.size()) << seed;
            for (size_t i = 0; i < world->planeSectors.size(); ++i)
            {
                const RpPlaneSector* a = world->planeSectors[i];
                // Matches planes by position, so this checks the order of the tree as well as the
                // values.
                const RpPlaneSector* b = copy->planeSectors[i];
                EXPECT_EQ(b->type, a->type) << seed;
                EXPECT_EQ(b->value, a->value) << seed;
                EXPECT_EQ(b->leftValue, a->leftValue) << seed;
                EXPECT_EQ(b->rightValue, a->rightValue) << seed;
            }
            ASSERT_EQ(copy->sectors.size(), world->sectors.size()) << seed;
            // Looks at both possible sets, so a set that the original lacks must be empty in the
            // copy too.
            for (size_t i = 0; i < world->sectors.size(); ++i)
                for (RwInt32 set = 0; set < 2; ++set)
                    EXPECT_EQ(copy->sectors[i]->texCoords[set].size(), world->sectors[i]->texCoords[set].size())
                        << seed;
        };
        ExpectRoundTrip(world, rwID_WORLD, RpWorldStreamRead, RpWorldStreamWrite, RpWorldDestroy, seed, inspect);
        RpWorldDestroy(world);
    }
    // Without these, a changed generator could leave out the single-leaf world, the deep tree or
    // the second texture set and the test would still pass.
    EXPECT_TRUE(sawLeafRoot);
    EXPECT_TRUE(sawDeepTree);
    EXPECT_TRUE(sawTwoSets);
}
