#include "RwSceneTestSupport.h"

#include "platform/rw/RpClump.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwSmallVector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Objects a reader makes together share one arena, yet each must live and
// die on its own: the sanitizer build's checkers see any object freed twice,
// used after its arena went, or never freed.
namespace
{
std::vector<RwUInt8> BodyBytes()
{
    RpClump* body = RtSampleBuildBody(nullptr);
    std::vector<RwUInt8> bytes = WriteToBytes([body](RwStream* s) { return RpClumpStreamWrite(body, s) != nullptr; });
    RpClumpDestroy(body);
    return bytes;
}

int LiveSceneObjects()
{
    return RwFramePluginRegistry().LiveObjects() + RpAtomicPluginRegistry().LiveObjects() +
           RpClumpPluginRegistry().LiveObjects() + RpGeometryPluginRegistry().LiveObjects() +
           RpMaterialPluginRegistry().LiveObjects();
}
}

TEST(ReaderArenaTest, ReadObjectsOutliveTheirClumpAndEachOther)
{
    const int before = LiveSceneObjects();
    std::vector<RwUInt8> bytes = BodyBytes();
    RpClump* clump = ReadFoundChunk(bytes, rwID_CLUMP, RpClumpStreamRead);
    ASSERT_NE(clump, nullptr);
    RpGeometry* geometry = clump->atomics[0]->geometry;
    const std::vector<RwV3d> verts(geometry->morphTargets[0].verts.begin(), geometry->morphTargets[0].verts.end());
    // A clone shares the geometry; a frame taken out of the tree stays the caller's.
    RpClump* clone = RpClumpClone(clump);
    ASSERT_NE(clone, nullptr);
    RwFrame* hips = RpClumpGetFrame(clump)->child;
    ASSERT_NE(hips, nullptr);
    RwFrameRemoveChild(hips);
    RpClumpDestroy(clump);

    ASSERT_EQ(clone->atomics[0]->geometry, geometry);
    EXPECT_EQ(geometry->refCount, 1);
    ASSERT_EQ(geometry->morphTargets[0].verts.size(), verts.size());
    for (size_t i = 0; i < verts.size(); ++i)
        EXPECT_EQ(geometry->morphTargets[0].verts[i].y, verts[i].y);
    EXPECT_STREQ(RwFrameGetName(hips), "Hips");
    EXPECT_NE(RpHAnimFrameGetHierarchy(hips), nullptr);
    RpClumpDestroy(clone);
    RwFrameDestroyHierarchy(hips);
    EXPECT_EQ(LiveSceneObjects(), before);
}

TEST(ReaderArenaTest, ManyObjectsInOneScopeKeepTheirOwnMemory)
{
    const int before = LiveSceneObjects();
    std::vector<RwFrame*> frames;
    {
        RwReaderArenaScope scope;
        // Enough frames to fill several of the arena's blocks.
        for (int i = 0; i < 100; ++i)
        {
            RwFrame* frame = RwFrameCreate();
            ASSERT_NE(frame, nullptr);
            frame->modelling.pos = {static_cast<RwReal>(i), 0, 0};
            frames.push_back(frame);
        }
        {
            // A reader inside a reader joins the outer scope.
            RwReaderArenaScope inner;
            frames.push_back(RwFrameCreate());
            frames.back()->modelling.pos = {100, 0, 0};
        }
    }
    // Freed out of order, after the scopes ended: every other frame first.
    for (size_t i = 0; i < frames.size(); i += 2)
    {
        EXPECT_EQ(frames[i]->modelling.pos.x, static_cast<RwReal>(i));
        RwFrameDestroy(frames[i]);
    }
    for (size_t i = 1; i < frames.size(); i += 2)
    {
        EXPECT_EQ(frames[i]->modelling.pos.x, static_cast<RwReal>(i));
        RwFrameDestroy(frames[i]);
    }
    EXPECT_EQ(LiveSceneObjects(), before);
}

namespace
{
// Where the Struct payload of the first chunk of the type starts (names in
// frame extensions leave later chunks off any 4-byte boundary).
size_t StructPayloadOf(const std::vector<RwUInt8>& bytes, RwUInt32 type)
{
    for (size_t at = 0; at + 24 <= bytes.size(); ++at)
    {
        RwUInt32 words[4];
        std::memcpy(words, &bytes[at], sizeof(words));
        if (words[0] == type && words[3] == rwID_STRUCT)
            return at + 24;
    }
    return 0;
}
}

TEST(ReaderArenaTest, AFailedReadReleasesEverythingItMade)
{
    const int before = LiveSceneObjects();
    const std::vector<RwUInt8> bytes = BodyBytes();
    struct Damage
    {
        const char* what;
        RwUInt32 chunk;
        size_t offset; // into the chunk's Struct payload
        RwUInt32 value;
    };
    // Both fail after frames, the hierarchy, the geometry and its materials were made.
    const Damage damages[] = {
        {"atomic on a missing frame", rwID_ATOMIC, 0, 99},
        {"triangle past the vertices", rwID_GEOMETRY, 16 + 10 * 8, 0xFFFF0000u},
    };
    for (const Damage& damage : damages)
    {
        std::vector<RwUInt8> damaged = bytes;
        const size_t at = StructPayloadOf(damaged, damage.chunk);
        ASSERT_GT(at, 0u) << damage.what;
        std::memcpy(&damaged[at + damage.offset], &damage.value, 4);
        EXPECT_EQ(ReadFoundChunk(damaged, rwID_CLUMP, RpClumpStreamRead), nullptr) << damage.what;
        EXPECT_EQ(LiveSceneObjects(), before) << damage.what;
    }
}

TEST(ReaderArenaTest, WorldSectorsReadTogetherAreFreedWithTheWorld)
{
    const int before = RpWorldSectorPluginRegistry().LiveObjects() + RpWorldPluginRegistry().LiveObjects();
    RpWorld* world = RtSampleBuildWorld(nullptr);
    std::vector<RwUInt8> bytes = WriteToBytes([world](RwStream* s) { return RpWorldStreamWrite(world, s) != nullptr; });
    const size_t sectors = world->sectors.size();
    RpWorldDestroy(world);
    RpWorld* copy = ReadFoundChunk(bytes, rwID_WORLD, RpWorldStreamRead);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->sectors.size(), sectors);
    RpWorldDestroy(copy);
    EXPECT_EQ(RpWorldSectorPluginRegistry().LiveObjects() + RpWorldPluginRegistry().LiveObjects(), before);
}

TEST(ReaderArenaTest, ArraysGrownAfterTheReadMoveToTheHeapAndKeepTheirValues)
{
    RwArray<int> grown;
    RwArray<int> kept;
    {
        RwReaderArenaScope scope;
        for (int i = 0; i < 8; ++i)
        {
            grown.push_back(i);
            kept.push_back(-i);
        }
    }
    // Past the arena's largest block: the rest of the growth is the heap's.
    for (int i = 8; i < 5000; ++i)
        grown.push_back(i);
    RwArray<int> copy = kept;
    kept.clear();
    kept.shrink_to_fit();
    ASSERT_EQ(grown.size(), 5000u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(grown[static_cast<size_t>(i)], i);
    ASSERT_EQ(copy.size(), 8u);
    EXPECT_EQ(copy[7], -7);
}

// An array made uninitialised for a read to copy over has its size and
// capacity and then behaves as any other: filled, copied, grown onto the
// heap after its arena went; the sanitizer build checks every access is
// inside the block. Large ones come from the heap from the start.
TEST(ReaderArenaTest, ArraysMadeUninitialisedHaveTheirSizeAndGrowAsAnyOther)
{
    RwArray<RwV3d> small;
    RwArray<RwUInt8> large;
    RwArray<RwV3d> none;
    {
        RwReaderArenaScope scope;
        small = RwArrayUninitialized<RwV3d>(5);
        large = RwArrayUninitialized<RwUInt8>(5000);
        none = RwArrayUninitialized<RwV3d>(0);
    }
    ASSERT_EQ(small.size(), 5u);
    EXPECT_EQ(small.capacity(), 5u);
    ASSERT_EQ(large.size(), 5000u);
    EXPECT_TRUE(none.empty());
    for (size_t i = 0; i < small.size(); ++i)
        small[i] = RwV3d{float(i), -float(i), 2.0f * float(i)};
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<RwUInt8>(i * 7);
    const RwArray<RwV3d> copy = small;
    for (int i = 0; i < 100; ++i)
        small.push_back(RwV3d{0, 0, float(i)});
    ASSERT_EQ(small.size(), 105u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(small[i].x, float(i));
        EXPECT_EQ(copy[i].z, 2.0f * float(i));
    }
    EXPECT_EQ(small[104].z, 99.0f);
    EXPECT_EQ(large[4999], static_cast<RwUInt8>(4999 * 7));
}

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>

// Blocks carved from one arena must still look like separate allocations to
// the address sanitizer, or the sanitizer build would miss an overrun of a
// read array or a use of a freed one.
TEST(ReaderArenaTest, TheSanitizerSeesOverrunsAndFreedBlocks)
{
    RwReaderArenaScope scope;
    auto* first = static_cast<RwUInt8*>(RwReaderBlockAllocate(24));
    auto* second = static_cast<RwUInt8*>(RwReaderBlockAllocate(24));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(__asan_address_is_poisoned(first + 23));
    EXPECT_TRUE(__asan_address_is_poisoned(first + 32)); // past the rounded block
    EXPECT_TRUE(__asan_address_is_poisoned(second + 40));
    RwReaderBlockFree(first);
    EXPECT_TRUE(__asan_address_is_poisoned(first));
    EXPECT_FALSE(__asan_address_is_poisoned(second));
    RwReaderBlockFree(second);
}

// A released read's block waits for the next read on the thread; until that
// read carves it again, a pointer kept into the old objects is still caught.
TEST(ReaderArenaTest, AReleasedReadStaysPoisonedUntilTheNextReadTakesItsBlock)
{
    std::vector<RwUInt8> bytes = BodyBytes();
    RpClump* clump = ReadFoundChunk(bytes, rwID_CLUMP, RpClumpStreamRead);
    ASSERT_NE(clump, nullptr);
    RwFrame* root = RpClumpGetFrame(clump);
    RpClumpDestroy(clump);
    EXPECT_TRUE(__asan_address_is_poisoned(root));

    RpClump* next = ReadFoundChunk(bytes, rwID_CLUMP, RpClumpStreamRead);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(RwFrameGetName(RpClumpGetFrame(next)->child), "Hips");
    RpClumpDestroy(next);
}
#endif

TEST(RwSmallVectorTest, GrowsPastItsInlineRoomKeepingOrder)
{
    RwSmallVector<int, 4> values;
    EXPECT_TRUE(values.empty());
    for (int i = 0; i < 50; ++i)
        values.push_back(i * 3);
    ASSERT_EQ(values.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(values[static_cast<size_t>(i)], i * 3);
    EXPECT_TRUE(values.contains(147));
    EXPECT_FALSE(values.contains(148));
    values.reserve(200);
    EXPECT_EQ(values[49], 147);
    int sum = 0;
    for (int v : values)
        sum += v;
    EXPECT_EQ(sum, 3 * 49 * 50 / 2);
}
