/*
 * Builds worlds as raw chunk bytes or as the sample scene, then reads, writes, intersects and
 * renders them. The byte builders feed ReadWorld, so a test can check fields against values laid
 * out by hand, and damaged forms of the same bytes must come back as null. A small plug-in adds
 * two masks to each sector to follow extension data through the stream; it has to be registered
 * before the sectors that carry it are created. The line and render tests use the two halves of
 * the sample scene and gather their results through callbacks.
 */
#include "RwSceneTestSupport.h"

#include "platform/rw/RpWorld.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwRecordingBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The registry and the extension chunk in HandBuiltWorld share this id; the masks are read only
// while the two match.
constexpr RwUInt32 kMaskPluginId = 0xBABEFACE;

// Streamed as two 32-bit integers, 8 bytes in all. The stream callbacks hard-code that size, so a
// new field means changing them and the chunk in HandBuiltWorld as well.
struct Masks
{
    RwUInt32 a;
    RwUInt32 b;
};

// Per-sector data through the plug-in registry, as the engine's own sector data does.
RwInt32 MaskOffset()
{
    // A static local registers the plug-in once per process, on the first call. Tests that use the
    // masks call this before they create a sector, because the offset is a place inside the
    // sector's own memory.
    static const RwInt32 offset = [] {
        const RwInt32 at = RpWorldSectorRegisterPlugin(
            sizeof(Masks), kMaskPluginId, [](void* o, RwInt32, RwInt32) { return o; },
            [](void* o, RwInt32, RwInt32) { return o; },
            [](void* d, const void* s, RwInt32 off, RwInt32) {
                *RWPLUGINOFFSET(Masks, d, off) = *RWPLUGINOFFSETCONST(Masks, s, off);
                return d;
            });
        RpWorldSectorRegisterPluginStream(
            kMaskPluginId,
            [](RwStream* s, RwInt32, void* o, RwInt32 off, RwInt32) {
                return RwStreamReadInt32(s, reinterpret_cast<RwInt32*>(RWPLUGINOFFSET(Masks, o, off)), 8);
            },
            [](RwStream* s, RwInt32, const void* o, RwInt32 off, RwInt32) {
                return RwStreamWriteInt32(s, reinterpret_cast<const RwInt32*>(RWPLUGINOFFSETCONST(Masks, o, off)), 8);
            },
            [](const void*, RwInt32, RwInt32) { return RwInt32(8); });
        return at;
    }();
    return offset;
}

Masks& MasksOf(RpWorldSector* sector)
{
    // The reference points into the sector itself and dies with it.
    return *RWPLUGINOFFSET(Masks, sector, MaskOffset());
}

// One leaf holding one prelit triangle on material 1 (base 1 + stored 0), as
// the public description lays it out, with the mask extension.
// Before 3.4 the world's struct also holds the surface properties.
std::vector<RwUInt8> HandBuiltWorld(RwUInt32 version = 0x37002)
{
    // The chunks nest as world, then struct, material list, one leaf and an extension. The counts
    // in the world's struct have to agree with the leaf: one triangle, three vertices, no planes,
    // one leaf.
    FixtureBytes f;
    f.Chunk(rwID_WORLD, [version](FixtureBytes& w) {
        w.Chunk(rwID_STRUCT, [version](FixtureBytes& s) {
            s.I32(1).F32(0).F32(0).F32(0);                 // root is a leaf, inverse origin
            if (version < 0x34000)
                s.F32(0.4f).F32(0.5f).F32(0.6f); // ambient, specular, diffuse
            s.I32(1).I32(3).I32(0).I32(1).I32(0);          // triangles, vertices, planes, leaves, collision
            s.U32(0x0000000A);                             // positions, prelit
            // The world's box is stored upper corner first, while the leaf below stores its lower
            // corner first. Swapping either would still read, but with the corners exchanged.
            s.F32(4).F32(1).F32(4).F32(0).F32(0).F32(0);   // sup, inf
        });
        w.Chunk(rwID_MATLIST, [](FixtureBytes& m) {
            // Two materials, each marked -1 because it follows as a chunk of its own.
            m.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(2).I32(-1).I32(-1); });
            for (int i = 0; i < 2; ++i)
                m.Chunk(rwID_MATERIAL, [i](FixtureBytes& mat) {
                    mat.Chunk(rwID_STRUCT, [i](FixtureBytes& s) {
                        // Red is 100 for the first material and 101 for the second, so a test can
                        // tell which one it was given.
                        s.I32(0).U8(static_cast<RwUInt8>(100 + i)).U8(0).U8(0).U8(255).I32(0).I32(0);
                        s.F32(1).F32(1).F32(1);
                    });
                    mat.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
                });
        });
        w.Chunk(rwID_ATOMICSECT, [](FixtureBytes& a) {
            a.Chunk(rwID_STRUCT, [](FixtureBytes& s) {
                // Material base 1, one triangle, three vertices. DamagedWorldsAreRefused patches
                // these three fields by their byte offsets 0, 4 and 8, so they must stay first.
                s.I32(1).I32(1).I32(3);
                s.F32(0).F32(0).F32(0).F32(4).F32(1).F32(4); // inf, sup
                s.I32(0).I32(0);
                s.F32(0).F32(0).F32(0).F32(4).F32(0).F32(0).F32(0).F32(0).F32(4);
                s.U8(10).U8(20).U8(30).U8(255).U8(40).U8(50).U8(60).U8(255).U8(70).U8(80).U8(90).U8(255);
                // The stored material 0 plus the base 1 gives material 1. The vertices are 0, 2, 1
                // rather than in rising order, so a reader that mixed up the fields would show.
                s.U16(0).U16(0).U16(2).U16(1); // material, then the vertices
            });
            a.Chunk(rwID_EXTENSION, [](FixtureBytes& e) {
                e.Chunk(kMaskPluginId, [](FixtureBytes& m) { m.U32(0x11).U32(0x22); });
                // These tests register no reader for this id; the world has to read all the same,
                // with the masks before it intact.
                e.Chunk(0x50E, [](FixtureBytes& junk) { junk.U32(0); });
            });
        });
        w.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
    });
    // The chunks come out stamped 0x37002, so other versions are stamped over the finished bytes.
    // The version also decides above whether the three surface values are present, and the two
    // must agree.
    if (version != 0x37002)
        RestampChunks(f.bytes, version);
    return f.bytes;
}

RpWorld* ReadWorld(std::vector<RwUInt8>& bytes)
{
    // The bytes are taken by non-const reference, so callers keep them in a named vector instead
    // of passing a temporary.
    return ReadFoundChunk(bytes, rwID_WORLD, RpWorldStreamRead);
}

// One leaf of three vertices with every array (positions, packed normals,
// prelit colours, one texture coordinate set) and one triangle whose
// vertices are given.
std::vector<RwUInt8> LeafWithEveryArray(RwUInt16 a, RwUInt16 b, RwUInt16 c, bool twoSets = false)
{
    // The arrays in the leaf's struct carry no tags or sizes: the reader finds each one from the
    // flags and the vertex count. Their order is therefore fixed as positions, normals, colours,
    // texture coordinates and triangles, and each flag set in the world's struct needs its array
    // here.
    FixtureBytes f;
    f.Chunk(rwID_WORLD, [&](FixtureBytes& w) {
        w.Chunk(rwID_STRUCT, [&](FixtureBytes& s) {
            s.I32(1).F32(0).F32(0).F32(0);
            s.I32(1).I32(3).I32(0).I32(1).I32(0);
            // The number of sets is left out of bits 16-23: the flags tell it.
            s.U32(rpWORLDPOSITIONS | (twoSets ? rpWORLDTEXTURED2 : rpWORLDTEXTURED) | rpWORLDPRELIT | rpWORLDNORMALS);
            s.F32(4).F32(1).F32(4).F32(0).F32(0).F32(0);
        });
        w.Chunk(rwID_MATLIST, [](FixtureBytes& m) {
            m.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(1).I32(-1); });
            m.Chunk(rwID_MATERIAL, [](FixtureBytes& mat) {
                mat.Chunk(rwID_STRUCT, [](FixtureBytes& s) {
                    s.I32(0).U8(255).U8(255).U8(255).U8(255).I32(0).I32(0).F32(1).F32(1).F32(1);
                });
                mat.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
            });
        });
        w.Chunk(rwID_ATOMICSECT, [&](FixtureBytes& leaf) {
            leaf.Chunk(rwID_STRUCT, [&](FixtureBytes& s) {
                s.I32(0).I32(1).I32(3);
                s.F32(0).F32(0).F32(0).F32(4).F32(1).F32(4);
                s.I32(0).I32(0);
                s.F32(0).F32(0).F32(0).F32(4).F32(0).F32(0).F32(0).F32(1).F32(4);
                // Normals: signed bytes over 128, the fourth unused.
                s.U8(0x80).U8(64).U8(127).U8(0).U8(0).U8(0xC0).U8(0).U8(0).U8(0).U8(0).U8(0x81).U8(0);
                s.U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(8).U8(9).U8(10).U8(11).U8(12);
                // A set is stored whole, three u, v pairs, before the next set begins. With two
                // sets the triangle therefore starts 24 bytes later.
                s.F32(0).F32(0.5f).F32(1).F32(0.25f).F32(0.75f).F32(1);
                if (twoSets)
                    s.F32(0.125f).F32(0).F32(0).F32(0).F32(0).F32(0.375f);
                s.U16(0).U16(a).U16(b).U16(c);
            });
            leaf.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
        });
        w.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
    });
    return f.bytes;
}

// The distance is a fraction of the line from start to end, not a length. The sector pointer is
// good only while the world lives.
struct Hit
{
    RwReal distance;
    RwInt32 index;
    RpWorldSector* sector;
};

std::vector<Hit> Intersect(RpWorld* world, RwV3d start, RwV3d end, bool firstOnly = false)
{
    // The callback is a plain function pointer and cannot capture, so the hit list and the stop
    // flag travel through the data pointer. Returning the triangle asks for more hits; returning
    // null ends the search.
    struct Context
    {
        std::vector<Hit> hits;
        bool firstOnly;
    } context{{}, firstOnly};
    RpIntersection intersection{{start, end}};
    RpCollisionWorldForAllIntersections(
        world, &intersection,
        [](RpIntersection*, RpWorldSector* sector, RpCollisionTriangle* triangle, RwReal distance,
           void* data) -> RpCollisionTriangle* {
            auto* c = static_cast<Context*>(data);
            c->hits.push_back({distance, triangle->index, sector});
            return c->firstOnly ? nullptr : triangle;
        },
        &context);
    return context.hits;
}
}

TEST(RpWorldTest, ReadsAHandBuiltWorld)
{
    // Registered before the read, so the sector has room for the masks and their chunk finds its
    // reader.
    MaskOffset();
    std::vector<RwUInt8> bytes = HandBuiltWorld();
    RpWorld* world = ReadWorld(bytes);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(RpWorldGetFlags(world) & 0xFF, 0x0Au);
    EXPECT_EQ(RpWorldGetNumMaterials(world), 2);
    EXPECT_EQ(RpMaterialGetColor(RpWorldGetMaterial(world, 1))->red, 101);
    ASSERT_EQ(RpWorldGetNumWorldSectors(world), 1);
    RpWorldSector* sector = world->sectors[0];
    EXPECT_EQ(RpWorldSectorGetNumVertices(sector), 3);
    ASSERT_EQ(RpWorldSectorGetNumPolygons(sector), 1);
    // The base is kept on the sector, yet the polygon already holds the final index, 1 + 0 = 1.
    // Code using the polygon must not add the base again.
    EXPECT_EQ(sector->matListWindowBase, 1);
    EXPECT_EQ(sector->polygons[0].matIndex, 1);
    EXPECT_EQ(sector->polygons[0].vertIndex[1], 2);
    EXPECT_EQ(RpWorldSectorGetPreLightColors(sector)[1].green, 50);
    EXPECT_FLOAT_EQ(RpWorldSectorGetBBox(sector)->sup.z, 4.0f);
    EXPECT_FLOAT_EQ(RpWorldGetBBox(world)->sup.x, 4.0f);
    EXPECT_EQ(MasksOf(sector).a, 0x11u);
    EXPECT_EQ(MasksOf(sector).b, 0x22u);
    RpWorldDestroy(world);
}

TEST(RpWorldTest, WrittenWorldReadsBackWithItsTreeAndSectorData)
{
    MaskOffset();
    RpWorld* world = RtSampleBuildWorld(nullptr);
    ASSERT_NE(world, nullptr);
    // Four different values, so masks swapped between sectors or between fields would be noticed.
    MasksOf(world->sectors[0]) = {1, 2};
    MasksOf(world->sectors[1]) = {3, 4};
    std::vector<RwUInt8> bytes = WriteToBytes([world](RwStream* s) { return RpWorldStreamWrite(world, s) != nullptr; });
    ASSERT_FALSE(bytes.empty());
    RpWorld* copy = ReadWorld(bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->flags & 0xFF, world->flags & 0xFF);
    ASSERT_EQ(RpWorldGetNumWorldSectors(copy), 2);
    ASSERT_EQ(copy->planeSectors.size(), 1u);
    // Two leaves need one plane to divide them, and that plane has to be the root again after
    // reading.
    EXPECT_EQ(copy->rootSector, copy->planeSectors[0]);
    for (int i = 0; i < 2; ++i)
    {
        RpWorldSector* a = world->sectors[i];
        RpWorldSector* b = copy->sectors[i];
        EXPECT_EQ(MasksOf(b).a, MasksOf(a).a);
        EXPECT_EQ(MasksOf(b).b, MasksOf(a).b);
        ASSERT_EQ(a->polygons.size(), b->polygons.size());
        // The arrays are compared as raw memory: 8 bytes a polygon, 12 a position and 4 a colour.
        // The polygon counts are checked first so that this compare stays inside both arrays.
        EXPECT_EQ(0, std::memcmp(a->polygons.data(), b->polygons.data(), a->polygons.size() * 8));
        EXPECT_EQ(0, std::memcmp(a->vertices.data(), b->vertices.data(), a->vertices.size() * 12));
        EXPECT_EQ(0, std::memcmp(a->preLitLum.data(), b->preLitLum.data(), a->preLitLum.size() * 4));
        // Normals are stored as signed bytes over 128, so 1.0 can come back as no more than 127 /
        // 128, about 0.992. That is within the 0.01 allowed, where an exact compare would fail.
        EXPECT_NEAR(b->normals[0].y, 1.0f, 0.01f);
    }
    RpWorldDestroy(world);
    RpWorldDestroy(copy);
}

TEST(RpWorldTest, SectorArraysReadAsStoredAndBadVertexIndicesAreRefused)
{
    std::vector<RwUInt8> bytes = LeafWithEveryArray(0, 2, 1);
    RpWorld* world = ReadWorld(bytes);
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(RpWorldGetNumWorldSectors(world), 1);
    const RpWorldSector* sector = world->sectors[0];
    ASSERT_EQ(sector->vertices.size(), 3u);
    EXPECT_EQ(sector->vertices[1].x, 4.0f);
    EXPECT_EQ(sector->vertices[2].z, 4.0f);
    // Byte 0x80 is -128 and gives -1, 64 gives 0.5, 0xC0 is -64 and gives -0.5, and 0x81 is -127
    // and gives -127 / 128. Dividing by 128 is exact in a float, so the values are compared
    // without a tolerance.
    const RwV3d normals[3] = {{-1.0f, 0.5f, 127 / 128.0f}, {0, -0.5f, 0}, {0, 0, -127 / 128.0f}};
    ASSERT_EQ(sector->normals.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sector->normals[i].x, normals[i].x) << i;
        EXPECT_EQ(sector->normals[i].y, normals[i].y) << i;
        EXPECT_EQ(sector->normals[i].z, normals[i].z) << i;
    }
    ASSERT_EQ(sector->preLitLum.size(), 3u);
    EXPECT_EQ(sector->preLitLum[2].red, 9);
    EXPECT_EQ(sector->preLitLum[2].alpha, 12);
    ASSERT_EQ(sector->texCoords[0].size(), 3u);
    EXPECT_EQ(sector->texCoords[0][1].u, 1.0f);
    EXPECT_EQ(sector->texCoords[0][2].v, 1.0f);
    EXPECT_TRUE(sector->texCoords[1].empty());
    ASSERT_EQ(sector->polygons.size(), 1u);
    EXPECT_EQ(sector->polygons[0].vertIndex[0], 0);
    EXPECT_EQ(sector->polygons[0].vertIndex[1], 2);
    EXPECT_EQ(sector->polygons[0].vertIndex[2], 1);
    RpWorldDestroy(world);

    // Three vertices allow the indices 0 to 2. The first bad value, 3, is tried in each corner,
    // since a check on one corner would miss the others, and 0xFFFF is the largest the field can
    // hold.
    const RwUInt16 bad[][3] = {{3, 0, 1}, {0, 3, 1}, {0, 1, 3}, {0, 1, 0xFFFF}};
    for (const auto& v : bad)
    {
        std::vector<RwUInt8> refused = LeafWithEveryArray(v[0], v[1], v[2]);
        EXPECT_EQ(ReadWorld(refused), nullptr) << v[0] << " " << v[1] << " " << v[2];
    }

    std::vector<RwUInt8> twoSets = LeafWithEveryArray(0, 2, 1, true);
    world = ReadWorld(twoSets);
    ASSERT_NE(world, nullptr);
    // The set count was left out of the stream, so the 2 comes from the flag alone.
    EXPECT_EQ(world->numTexCoordSets, 2);
    ASSERT_EQ(world->sectors[0]->texCoords[1].size(), 3u);
    EXPECT_EQ(world->sectors[0]->texCoords[0][2].v, 1.0f);
    EXPECT_EQ(world->sectors[0]->texCoords[1][0].u, 0.125f);
    EXPECT_EQ(world->sectors[0]->texCoords[1][2].v, 0.375f);
    // The triangle lies after both sets; it reads correctly only if the second set was stepped
    // over in full.
    EXPECT_EQ(world->sectors[0]->polygons[0].vertIndex[1], 2);
    RpWorldDestroy(world);
}

// Worlds written before 3.4 carry surface properties in the world's struct;
// the rest reads as in later versions.
TEST(RpWorldTest, WorldsBeforeVersion34ReadPastTheSurfaceProperties)
{
    MaskOffset();
    // Two versions below the limit and the limit itself, which no longer has the three values.
    // Misjudging it would move the counts and the box by 12 bytes.
    for (RwUInt32 version : {0x31000u, 0x33002u, 0x34000u})
    {
        std::vector<RwUInt8> bytes = HandBuiltWorld(version);
        RpWorld* world = ReadWorld(bytes);
        ASSERT_NE(world, nullptr) << std::hex << version;
        EXPECT_EQ(RpWorldGetFlags(world) & 0xFF, 0x0Au);
        EXPECT_FLOAT_EQ(RpWorldGetBBox(world)->sup.x, 4.0f);
        EXPECT_FLOAT_EQ(RpWorldGetBBox(world)->inf.x, 0.0f);
        ASSERT_EQ(RpWorldGetNumWorldSectors(world), 1);
        EXPECT_EQ(world->sectors[0]->polygons[0].vertIndex[1], 2);
        EXPECT_EQ(MasksOf(world->sectors[0]).b, 0x22u);
        RpWorldDestroy(world);
    }
}

namespace
{
// A world whose root is a chain of planes on the given axis, each with the
// next plane on its left and an empty leaf on its right.
std::vector<RwUInt8> PlaneChainWorld(int planes, RwInt32 axis)
{
    // An empty leaf still needs its struct with zero counts and a box, and its extension.
    auto leaf = [](FixtureBytes& parent) {
        parent.Chunk(rwID_ATOMICSECT, [](FixtureBytes& a) {
            a.Chunk(rwID_STRUCT, [](FixtureBytes& s) {
                s.I32(0).I32(0).I32(0);
                s.F32(0).F32(0).F32(0).F32(1).F32(1).F32(1);
                s.I32(0).I32(0);
            });
            a.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
        });
    };
    // A std::function, because the lambda calls itself. The parameter counts the planes still to
    // come on the left; at 0 the left child is a leaf. The left child is written before the right
    // one, the order in which the reader takes them.
    std::function<void(FixtureBytes&, int)> plane = [&](FixtureBytes& parent, int left) {
        parent.Chunk(rwID_PLANESECT, [&](FixtureBytes& p) {
            p.Chunk(rwID_STRUCT, [&](FixtureBytes& s) {
                // Axis, value, whether the left and the right child are leaves, then the left and
                // right values. The two leaf marks must match the kinds of chunk that follow.
                s.I32(axis).F32(0.5f).I32(left == 0 ? 1 : 0).I32(1).F32(0.75f).F32(0.25f);
            });
            if (left == 0)
                leaf(p);
            else
                plane(p, left - 1);
            leaf(p);
        });
    };
    FixtureBytes f;
    f.Chunk(rwID_WORLD, [&](FixtureBytes& w) {
        w.Chunk(rwID_STRUCT, [&](FixtureBytes& s) {
            s.I32(0).F32(-1).F32(-2).F32(-3); // a plane at the root; the origin is (1, 2, 3)
            // A chain of n planes has n + 1 leaves: a right one for each plane and one at the far
            // left. Two planes give three leaves.
            s.I32(0).I32(0).I32(planes).I32(planes + 1).I32(0);
            s.U32(rpWORLDPOSITIONS);
            s.F32(1).F32(1).F32(1).F32(0).F32(0).F32(0);
        });
        w.Chunk(rwID_MATLIST, [](FixtureBytes& m) { m.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(0); }); });
        plane(w, planes - 1);
        w.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
    });
    return f.bytes;
}
}

// The sector tree reads with every plane's axis and values; a plane on no
// axis and a tree past the depth limit are refused.
TEST(RpWorldTest, PlaneSectorsReadWithTheirValuesAndBadTreesAreRefused)
{
    std::vector<RwUInt8> bytes = PlaneChainWorld(2, 8);
    RpWorld* world = ReadWorld(bytes);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->origin.x, 1.0f);
    EXPECT_EQ(world->origin.z, 3.0f);
    ASSERT_EQ(world->planeSectors.size(), 2u);
    ASSERT_EQ(world->sectors.size(), 3u);
    const RpPlaneSector* root = world->planeSectors[0];
    EXPECT_EQ(world->rootSector, root);
    EXPECT_EQ(root->type, 8);
    EXPECT_EQ(root->value, 0.5f);
    EXPECT_EQ(root->leftValue, 0.75f);
    EXPECT_EQ(root->rightValue, 0.25f);
    // Sectors are numbered in reading order, left side first. The second plane's leaves become 0
    // and 1, and the root's right leaf, read last, becomes 2.
    EXPECT_EQ(root->leftSubTree, world->planeSectors[1]);
    EXPECT_EQ(root->rightSubTree, world->sectors[2]);
    EXPECT_EQ(world->planeSectors[1]->leftSubTree, world->sectors[0]);
    RpWorldDestroy(world);

    for (RwInt32 axis : {0, 4})
    {
        std::vector<RwUInt8> good = PlaneChainWorld(1, axis);
        world = ReadWorld(good);
        ASSERT_NE(world, nullptr) << axis;
        EXPECT_EQ(world->planeSectors[0]->type, axis);
        RpWorldDestroy(world);
    }
    // The axis is 0, 4 or 8, the byte offsets of x, y and z in a vector. -4 and 12 lie one step
    // outside that range, while 1 and 2 fall between valid values.
    for (RwInt32 axis : {-4, 1, 2, 12})
    {
        std::vector<RwUInt8> bad = PlaneChainWorld(1, axis);
        KitErrorLog log;
        EXPECT_EQ(ReadWorld(bad), nullptr) << axis;
        EXPECT_NE(log.Text().find("damaged plane sector"), std::string::npos) << axis;
    }

    // Leaves 128 planes below the root are read; one more level is refused.
    std::vector<RwUInt8> deepest = PlaneChainWorld(128, 0);
    world = ReadWorld(deepest);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->planeSectors.size(), 128u);
    RpWorldDestroy(world);
    std::vector<RwUInt8> tooDeep = PlaneChainWorld(129, 0);
    // The message is checked as well as the null, to show that the depth limit refused the tree
    // and not some other check.
    KitErrorLog log;
    EXPECT_EQ(ReadWorld(tooDeep), nullptr);
    EXPECT_NE(log.Text().find("sector tree deeper than 128"), std::string::npos);
}

TEST(RpWorldTest, LineIntersections)
{
    RpWorld* world = RtSampleBuildWorld(nullptr);
    // The ground lies at y = 0. From 10 to -10 it is met after 10 of 20 units, so 0.5; from 4 to
    // -1 after 4 of 5, so 0.8.
    const struct
    {
        RwV3d start;
        RwV3d end;
        size_t hits;
        RwReal distance;
    } cases[] = {
        {{-3, 10, 2}, {-3, -10, 2}, 1, 0.5f},   // straight down through the left half
        {{5, 4, 3}, {5, -1, 3}, 1, 0.8f},       // the right half, 4/5 of the way
        {{5, 4, 3}, {5, 1, 3}, 0, 0},           // stops above the ground
        {{-20, 1, 0}, {20, 1, 0}, 0, 0},        // parallel, above
        {{30, 5, 0}, {30, -5, 0}, 0, 0},        // outside the world
    };
    for (const auto& c : cases)
    {
        const std::vector<Hit> hits = Intersect(world, c.start, c.end);
        EXPECT_EQ(hits.size(), c.hits) << c.start.x << "," << c.start.y;
        if (!hits.empty())
        {
            EXPECT_NEAR(hits[0].distance, c.distance, 1e-5f);
        }
    }
    // A line along the seam touches both halves; returning null stops at the first.
    EXPECT_GE(Intersect(world, {0, 5, 0}, {0, -5, 0}).size(), 2u);
    EXPECT_EQ(Intersect(world, {0, 5, 0}, {0, -5, 0}, true).size(), 1u);
    RpWorldDestroy(world);
}

TEST(RpWorldTest, RenderDrawsSectorsThroughTheCallbackWithWorldLights)
{
    // The recorder replaces the global backend, and the old one is kept to be put back at the end.
    // It has to stay in place until the world is destroyed, since the destroyed sectors are
    // counted too.
    auto previous = RwSetBackend(std::make_unique<RwRecordingBackend>());
    auto& recorder = static_cast<RwRecordingBackend&>(RwGetBackend());
    RpWorld* world = RtSampleBuildWorld(nullptr);
    RpLight* atomicsOnly = RpLightCreate(rpLIGHTAMBIENT);
    RpLightSetFlags(atomicsOnly, rpLIGHTLIGHTATOMICS);
    RpLight* both = RpLightCreate(rpLIGHTAMBIENT);
    const RwRGBAReal half = {0.5f, 0.5f, 0.5f, 1};
    RpLightSetColor(both, &half);
    RpWorldAddLight(world, atomicsOnly);
    RpWorldAddLight(world, both);

    RpWorldRender(world);
    ASSERT_EQ(recorder.draws.size(), 2u);
    EXPECT_EQ(recorder.draws[0].kind, RwRecordingBackend::Kind::Sector);
    EXPECT_EQ(recorder.draws[0].world, world);
    EXPECT_FLOAT_EQ(recorder.draws[0].ambient.red, 0.5f); // only the light that lights the world

    // Static, so that the callback can count without capturing. The reset matters when the test
    // runs more than once in a process.
    static int calls;
    calls = 0;
    RpWorldSetSectorRenderCallBack(world, [](RpWorldSector* sector) -> RpWorldSector* {
        ++calls;
        // The first sector is returned without being drawn and the second is passed on to the
        // normal renderer. That makes two calls but one draw, and shows that the callback decides
        // what is drawn.
        return sector->polygons.size() == 2 && calls == 1 ? sector : RpWorldSectorRender(sector);
    });
    recorder.ClearRecord();
    RpWorldRender(world);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(recorder.draws.size(), 1u);

    // Destroying a light takes it out of the world.
    RpLightDestroy(atomicsOnly);
    EXPECT_EQ(world->lights.size(), 1u);
    // Vertex colours of a sector can be changed.
    RwRGBA* colours = RpWorldSectorGetPreLightColors(world->sectors[0]);
    ASSERT_NE(colours, nullptr);
    // Writing through the pointer is only half of a colour change; the call below raises the
    // revision that marks the sector as changed.
    colours[0].red = 1;
    const RwUInt32 revision = world->sectors[0]->revision;
    RpWorldSectorVertexColorsChanged(world->sectors[0]);
    EXPECT_GT(world->sectors[0]->revision, revision);

    // Destroying the world detaches its lights but does not destroy them, so the remaining light
    // is still the test's to release.
    RpWorldDestroy(world);
    EXPECT_EQ(RpLightGetWorld(both), nullptr);
    EXPECT_EQ(recorder.sectorsDestroyed.size(), 2u);
    RpLightDestroy(both);
    RwSetBackend(std::move(previous));
}

TEST(RpWorldTest, DamagedWorldsAreRefused)
{
    MaskOffset();
    const std::vector<RwUInt8> good = HandBuiltWorld();
    // Cutting every 9 bytes, which is no multiple of 4, ends the data inside headers and values as
    // well as between them. The first cut leaves nothing at all.
    for (size_t cut = 0; cut < good.size(); cut += 9)
    {
        std::vector<RwUInt8> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_EQ(ReadWorld(bytes), nullptr) << cut;
    }
    // The leaf's struct starts after: world header, world struct (12 + 64),
    // the material list, the leaf header and its struct header.
    size_t leaf = 0;
    // Everything before the leaf is made of whole 4-byte words, so stepping by 4 cannot miss its
    // id. The header is found at 252, and two 12-byte headers further on its struct data begins at
    // 276.
    for (size_t i = 12; i + 4 <= good.size(); i += 4)
    {
        RwUInt32 word;
        std::memcpy(&word, &good[i], 4);
        if (word == rwID_ATOMICSECT)
        {
            leaf = i + 12 + 12;
            break;
        }
    }
    ASSERT_GT(leaf, 0u);
    // The offsets count from the start of the leaf's struct data, and leaf - 8 is the size field
    // in the header before it. 0x40000000 triangles of 8 bytes would wrap to 0 in 32 bits, so the
    // count has to be checked without such a product. Material 2 is the first past a list of two.
    const struct
    {
        size_t offset;
        RwInt32 value;
        const char* error;
    } patches[] = {
        {leaf + 4, 0x40000000, "bad sector counts"}, // triangle count
        {leaf + 8, 0x7FFFFFFF, "bad sector counts"}, // vertex count
        {leaf + 8, -1, "bad sector counts"},
        {leaf + 8, 4, "bad sector counts"}, // one vertex more than the struct holds
        {leaf + 4, -1, "bad sector counts"},
        {leaf + 0, 5, "material 5 out of range"}, // material base past the list
        {leaf + 0, 2, "material 2 out of range"}, // at the list's end
        {leaf - 8, 0x7FFFFFF0, "claims"},         // struct size past the parent
    };
    for (const auto& patch : patches)
    {
        // Each patch starts from a fresh copy of the good bytes and a new log, so neither damage
        // nor messages carry over from the case before.
        std::vector<RwUInt8> bytes = good;
        std::memcpy(&bytes[patch.offset], &patch.value, 4);
        KitErrorLog log;
        EXPECT_EQ(ReadWorld(bytes), nullptr) << patch.offset;
        EXPECT_NE(log.Text().find(patch.error), std::string::npos) << patch.offset << ": " << log.Text();
    }
}
