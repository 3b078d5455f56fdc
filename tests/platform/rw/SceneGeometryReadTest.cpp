/*
 * Builds RenderWare geometry and material-list chunks in memory, byte by byte, reads them back
 * through the stream readers, and compares the resulting objects with the numbers that were
 * written. A test fills in a spec, turns it into bytes, and hands them to a read that yields
 * either an object, which the test checks and destroys, or a refusal. Values vary with the vertex,
 * target or material number, so data read from the wrong offset shows up as a wrong number.
 * Damaged or unusual input is made by changing one part of an otherwise good chunk. Skins built
 * directly with RpSkinCreate are tested too.
 */
#include "RwSceneTestSupport.h"

#include "platform/rw/RpGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace
{
// One triangle before packing. The material is signed so that a test can ask for -1, while the
// vertex indices are unsigned and can reach 0xFFFF.
struct GeometryTriangle
{
    RwUInt16 v0, v1, v2;
    RwInt16 material;
};

// SkinPayload writes indices and weights for exactly this many vertices, so a spec that uses it
// has to leave its vertex count at this value.
constexpr int kGeometryVertices = 4;

// A geometry chunk (of four vertices unless asked), built field by field.
struct GeometryChunkSpec
{
    RwUInt32 format = rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED | rpGEOMETRYNORMALS;
    // The second triangle names vertex 3 and material 1, so a test that lowers the vertex or
    // material count must supply its own triangles too, or the read is refused for the index
    // instead of for what the test is about.
    std::vector<GeometryTriangle> triangles{{0, 1, 2, 0}, {2, 1, 3, 1}};
    bool storesVertices = true;
    bool storesNormals = true;
    int materials = 2;
    // Morph targets, the last one cut short (half its positions, no normals) when asked.
    int morphTargets = 1;
    // Shortens the data alone: the target's flags still announce whatever storesVertices and
    // storesNormals say.
    bool cutLastTarget = false;
    // The skin plug-in's payload, or none.
    std::function<void(FixtureBytes&)> skin;
    int vertices = kGeometryVertices;
    // Before 3.4 the struct holds the surface properties after the counts.
    RwUInt32 version = 0x37002;
};

// Nested lambdas write the chunks in stream order: the struct with counts and arrays, the material
// list, then the extension. They run while spec is still alive, so capturing it by reference is
// enough.
std::vector<RwUInt8> GeometryChunk(const GeometryChunkSpec& spec)
{
    FixtureBytes f;
    f.Chunk(rwID_GEOMETRY, [&spec](FixtureBytes& g) {
        g.Chunk(rwID_STRUCT, [&spec](FixtureBytes& s) {
            s.U32(spec.format)
                .I32(static_cast<RwInt32>(spec.triangles.size()))
                .I32(spec.vertices)
                .I32(spec.morphTargets);
            // These 12 bytes sit directly before the texture coordinates. A reader that did not
            // step over them would take 0.5 and 0.25 as vertex 0's coordinates and shift
            // everything after.
            if (spec.version < 0x34000)
                s.F32(0.5f).F32(0.25f).F32(0.75f);
            // Vertex 3 gets u = 0.75 and v = 0.25, the pair the tests look for. Without the
            // textured flag nothing is written here, and the triangles come right after the
            // counts.
            if (spec.format & rpGEOMETRYTEXTURED)
                for (int v = 0; v < spec.vertices; ++v)
                    s.F32(0.25f * v).F32(1.0f - 0.25f * v);
            // Two words per triangle: v0 above v1, then v2 above the material. The vertices are
            // widened before the shift because 0x8000 << 16 would overflow a signed int. The
            // material is narrowed to 16 bits because a sign-extended -1 would set all the bits of
            // v2 as well.
            for (const GeometryTriangle& t : spec.triangles)
                s.U32((RwUInt32(t.v0) << 16) | t.v1).U32((RwUInt32(t.v2) << 16) | RwUInt16(t.material));
            for (int t = 0; t < spec.morphTargets; ++t)
            {
                // With the default four vertices, a cut target holds two positions and no normals,
                // 24 bytes where its flags promise 96.
                const bool cut = spec.cutLastTarget && t == spec.morphTargets - 1;
                // A bounding sphere at (0.5, 0.5, 0) with radius 1, then the two words that tell
                // the reader which arrays follow.
                s.F32(0.5f).F32(0.5f).F32(0).F32(1).I32(spec.storesVertices ? 1 : 0).I32(spec.storesNormals ? 1 : 0);
                // The x value tells both vertex and target: vertex 3 of target 2 is at 3 + 20 =
                // 23. The z value is negative, so a swap with x is noticed.
                if (spec.storesVertices)
                    for (int v = 0; v < (cut ? spec.vertices / 2 : spec.vertices); ++v)
                        s.F32(float(v) + 10.0f * float(t)).F32(float(v % 2)).F32(-float(v));
                // Odd vertices point down and even ones up, so a normal taken from a neighbouring
                // vertex has the wrong sign.
                if (spec.storesNormals && !cut)
                    for (int v = 0; v < spec.vertices; ++v)
                        s.F32(0).F32(v % 2 ? -1.0f : 1.0f).F32(0);
            }
        });
        g.Chunk(rwID_MATLIST, [&spec](FixtureBytes& m) {
            m.Chunk(rwID_STRUCT, [&spec](FixtureBytes& s) {
                // An entry of -1 stands for a material with its own chunk after the struct, so
                // there are as many chunks below as entries here. An entry of 0 or more would
                // repeat an earlier one.
                s.I32(spec.materials);
                for (int i = 0; i < spec.materials; ++i)
                    s.I32(-1);
            });
            for (int i = 0; i < spec.materials; ++i)
                m.Chunk(rwID_MATERIAL, [i](FixtureBytes& mat) {
                    mat.Chunk(rwID_STRUCT, [i](FixtureBytes& s) {
                        // The colour depends on the position in the list: material 1 has red 10.
                        // With the three floats below, ambient 0.2, specular 0.3 and diffuse 0.4,
                        // the struct is 28 bytes long.
                        s.I32(0).U8(RwUInt8(10 * i)).U8(20).U8(30).U8(255).I32(0).I32(0);
                        s.F32(0.2f).F32(0.3f).F32(0.4f);
                    });
                    // Empty, but it has to be there: a material without its extension chunk is
                    // refused.
                    mat.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
                });
        });
        g.Chunk(rwID_EXTENSION, [&spec](FixtureBytes& e) {
            if (spec.skin)
                e.Chunk(rwID_SKINPLUGIN, spec.skin);
        });
    });
    // The version is put on the finished bytes, after the struct has been laid out to match it.
    if (spec.version != 0x37002)
        RestampChunks(f.bytes, spec.version);
    return f.bytes;
}

// Gives null when the read is refused. Otherwise the caller has the geometry and must destroy it.
RpGeometry* ReadGeometry(std::vector<RwUInt8>& bytes)
{
    return ReadFoundChunk(bytes, rwID_GEOMETRY, RpGeometryStreamRead);
}

// The 4 x 4 form of a skin-to-bone matrix translating by (x, 0, 0), its
// last column as the stream holds it.
void SkinMatrix(FixtureBytes& k, float x)
{
    // Four rows of right, up, at and position, each followed by its last-column value, which makes
    // 64 bytes. The x argument is the thirteenth float, the first of the position row.
    k.F32(1).F32(0).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0);
    k.F32(0).F32(0).F32(1).F32(0).F32(x).F32(0).F32(0).F32(1);
}

// A skin of two bones; every vertex has bone 1 at weight 1 in its first
// slot, and indices[v] in its last slot at weight lastWeight.
std::function<void(FixtureBytes&)> SkinPayload(std::array<RwUInt8, 4> lastIndices, float lastWeight, bool markers = false)
{
    // The captures are copies because the function returned is called later, when GeometryChunk
    // writes the extension, long after the arguments are gone.
    return [lastIndices, lastWeight, markers](FixtureBytes& k) {
        // The head is six bytes: two bones, two used bones, the most weights per vertex, a zero,
        // then the used bones 0 and 1. A weight count of 0 goes with the older layout, which has a
        // marker before each matrix.
        k.U8(2).U8(2).U8(markers ? 0 : 2).U8(0).U8(0).U8(1);
        // The four bytes read back as one word with the first slot lowest: a last index of 1 gives
        // 0x01000001.
        for (RwUInt8 last : lastIndices)
            k.U8(1).U8(0).U8(0).U8(last);
        // The weights need not add up to 1. A lastWeight of 0.5 makes a sum of 1.5, and the reader
        // takes it.
        for (int v = 0; v < kGeometryVertices; ++v)
            k.F32(1).F32(0).F32(0).F32(lastWeight);
        // The two bones get different translations, 0 and -2, so that a matrix read into the wrong
        // place can be told apart.
        for (float x : {0.0f, -2.0f})
        {
            if (markers)
                k.U32(0xDEADBEEF);
            SkinMatrix(k, x);
        }
        k.U32(0).U32(0).U32(0);
    };
}
}

// The full path with default data and a skin. Sizes are asserted before elements are looked at, so
// a short array ends the test instead of being read past its end.
TEST(SceneGeometryReadTest, ReadsEveryArrayOfAGeometry)
{
    GeometryChunkSpec spec;
    spec.skin = SkinPayload({0, 1, 0, 1}, 0.0f);
    std::vector<RwUInt8> bytes = GeometryChunk(spec);
    RpGeometry* geometry = ReadGeometry(bytes);
    ASSERT_NE(geometry, nullptr);
    // A geometry from a stream is ready to use as it comes; nobody has to unlock it.
    EXPECT_FALSE(geometry->locked);
    ASSERT_EQ(RpGeometryGetNumVertices(geometry), kGeometryVertices);
    ASSERT_EQ(RpGeometryGetNumTriangles(geometry), 2);
    const RpTriangle& second = geometry->triangles[1];
    EXPECT_EQ(second.vertIndex[0], 2);
    EXPECT_EQ(second.vertIndex[1], 1);
    EXPECT_EQ(second.vertIndex[2], 3);
    EXPECT_EQ(second.matIndex, 1);
    ASSERT_EQ(geometry->numTexCoordSets, 1);
    // The accessor counts texture coordinate sets from 1, while the texCoords array below is
    // indexed from 0. Both of these lines look at the first set.
    EXPECT_FLOAT_EQ(RpGeometryGetVertexTexCoords(geometry, 1)[3].u, 0.75f);
    EXPECT_FLOAT_EQ(RpGeometryGetVertexTexCoords(geometry, 1)[3].v, 0.25f);
    for (int set = 1; set < kRpMaxTexCoordSets; ++set)
        EXPECT_TRUE(geometry->texCoords[set].empty()) << set;
    // The format did not ask for vertex colours, so the array stays empty and is not filled with a
    // default.
    EXPECT_TRUE(geometry->preLitLum.empty());
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    ASSERT_EQ(target->verts.size(), 4u);
    EXPECT_FLOAT_EQ(target->verts[3].x, 3.0f);
    EXPECT_FLOAT_EQ(target->verts[3].z, -3.0f);
    ASSERT_EQ(target->normals.size(), 4u);
    EXPECT_FLOAT_EQ(target->normals[1].y, -1.0f);
    EXPECT_FLOAT_EQ(target->boundingSphere.radius, 1.0f);
    ASSERT_EQ(RpGeometryGetNumMaterials(geometry), 2);
    EXPECT_EQ(RpGeometryGetMaterial(geometry, 1)->color.red, 10);
    // One reference, held by the geometry's list, as no other entry repeats this material.
    EXPECT_EQ(RpGeometryGetMaterial(geometry, 1)->refCount, 1);
    EXPECT_FLOAT_EQ(RpGeometryGetMaterial(geometry, 0)->surfaceProps.diffuse, 0.4f);

    const RpSkin* skin = RpSkinGeometryGetSkin(geometry);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(RpSkinGetNumBones(skin), 2);
    EXPECT_EQ(skin->maxWeightsPerVertex, 2);
    // The list is the one stored in the stream. Bone 0 is in it although every vertex puts its
    // whole weight on bone 1, so the reader has not worked it out from the weights.
    EXPECT_EQ(skin->usedBones, (RwArray<RwUInt8>{0, 1}));
    ASSERT_EQ(skin->vertexBoneIndices.size(), 4u);
    // Vertex 3 has bone 1 in its first slot, the low byte, and bone 1 again in its last slot, the
    // high byte.
    EXPECT_EQ(RpSkinGetVertexBoneIndices(skin)[3], 0x01000001u);
    // Four weights for each of the four vertices, so element 4 is the first weight of vertex 1.
    ASSERT_EQ(skin->vertexBoneWeights.size(), 16u);
    EXPECT_FLOAT_EQ(RpSkinGetVertexBoneWeights(skin)[4], 1.0f);
    ASSERT_EQ(skin->skinToBoneMatrices.size(), 2u);
    const RwMatrix& matrix = RpSkinGetSkinToBoneMatrices(skin)[1];
    EXPECT_FLOAT_EQ(matrix.pos.x, -2.0f);
    EXPECT_FLOAT_EQ(matrix.at.z, 1.0f);
    // The stored last column (0, 0, 0, 1) is not kept, and a read matrix has no flags.
    EXPECT_EQ(matrix.flags, 0u);
    EXPECT_EQ(matrix.pad3, 0u);
    RpGeometryDestroy(geometry);
}

// Geometry written before 3.4 carries surface properties in its struct; the
// arrays after them read as in later versions.
TEST(SceneGeometryReadTest, GeometryBeforeVersion34ReadsPastTheSurfaceProperties)
{
    // Two versions below the change and the first one without the extra values. The last guards
    // the boundary: skipping 12 bytes at 0x34000 would lose the first texture coordinates.
    for (RwUInt32 version : {0x31000u, 0x33002u, 0x34000u})
    {
        GeometryChunkSpec spec;
        spec.version = version;
        std::vector<RwUInt8> bytes = GeometryChunk(spec);
        RpGeometry* geometry = ReadGeometry(bytes);
        ASSERT_NE(geometry, nullptr) << std::hex << version;
        ASSERT_EQ(RpGeometryGetNumTriangles(geometry), 2);
        // Elements near the end of each array are checked, because an offset error made at the
        // struct's start carries on into everything behind it.
        EXPECT_EQ(geometry->triangles[1].vertIndex[2], 3);
        EXPECT_EQ(geometry->triangles[1].matIndex, 1);
        EXPECT_FLOAT_EQ(RpGeometryGetVertexTexCoords(geometry, 1)[3].u, 0.75f);
        EXPECT_FLOAT_EQ(RpGeometryGetMorphTarget(geometry, 0)->verts[3].z, -3.0f);
        EXPECT_EQ(RpGeometryGetMaterial(geometry, 1)->color.red, 10);
        RpGeometryDestroy(geometry);
    }
}

TEST(SceneGeometryReadTest, RefusesBadCountsAndOtherPlatformsDataWithTheirMessage)
{
    struct Case
    {
        const char* name;
        std::function<void(GeometryChunkSpec&)> change;
        // A piece of the message, searched for in the log, so the rest of the wording may change.
        const char* error;
    };
    // Each change leaves one thing wrong. With -1 vertices the writing loops run zero times, and
    // the triangles are cleared so that they cannot be the reason for the refusal. The
    // pre-instanced case adds its flag to data that would otherwise read.
    const Case cases[] = {
        {"a negative vertex count", [](GeometryChunkSpec& s) { s.vertices = -1, s.triangles.clear(); }, "bad counts"},
        {"no morph target", [](GeometryChunkSpec& s) { s.morphTargets = 0; }, "bad counts"},
        {"pre-instanced data", [](GeometryChunkSpec& s) { s.format |= rpGEOMETRYNATIVE; }, "pre-instanced geometry"},
    };
    for (const Case& c : cases)
    {
        GeometryChunkSpec spec;
        c.change(spec);
        std::vector<RwUInt8> bytes = GeometryChunk(spec);
        // The log is made afresh for each case, so a message from the case before cannot satisfy
        // this one.
        KitErrorLog log;
        EXPECT_EQ(ReadGeometry(bytes), nullptr) << c.name;
        EXPECT_NE(log.Text().find(c.error), std::string::npos) << c.name << ": " << log.Text();
    }
}

// Normals exist after the read if either the format asks for them or the target stores them.
// Arrays that are promised but not stored are filled with zeros.
TEST(SceneGeometryReadTest, MissingMorphTargetArraysFollowTheFormat)
{
    struct Case
    {
        const char* name;
        RwUInt32 format;
        bool storesVertices;
        bool storesNormals;
        // How many normals the geometry should have after the read, whatever the stream held.
        size_t normals;
    };
    const Case cases[] = {
        {"normals asked for, not stored", rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS, true, false, 4},
        {"normals stored, not asked for", rpGEOMETRYPOSITIONS, true, true, 4},
        {"neither", rpGEOMETRYPOSITIONS, true, false, 0},
        {"no positions stored", rpGEOMETRYNORMALS, false, true, 4},
    };
    for (const Case& c : cases)
    {
        GeometryChunkSpec spec;
        spec.format = c.format;
        spec.storesVertices = c.storesVertices;
        spec.storesNormals = c.storesNormals;
        std::vector<RwUInt8> bytes = GeometryChunk(spec);
        RpGeometry* geometry = ReadGeometry(bytes);
        ASSERT_NE(geometry, nullptr) << c.name;
        EXPECT_EQ(geometry->numTexCoordSets, 0) << c.name;
        const RpMorphTarget& target = geometry->morphTargets[0];
        // Positions are there either way, zero when not stored.
        ASSERT_EQ(target.verts.size(), 4u) << c.name;
        // Vertex 2 is used because its stored x is 2. Vertex 0 is at x = 0 in the stream too and
        // could not tell stored positions from zeroed ones.
        EXPECT_FLOAT_EQ(target.verts[2].x, c.storesVertices ? 2.0f : 0.0f) << c.name;
        ASSERT_EQ(target.normals.size(), c.normals) << c.name;
        if (c.normals > 0)
        {
            EXPECT_FLOAT_EQ(target.normals[0].y, c.storesNormals ? 1.0f : 0.0f) << c.name;
        }
        RpGeometryDestroy(geometry);
    }
}

TEST(SceneGeometryReadTest, ReadsEveryMorphTargetAndRefusesOneCutShort)
{
    GeometryChunkSpec spec;
    spec.morphTargets = 3;
    std::vector<RwUInt8> bytes = GeometryChunk(spec);
    RpGeometry* geometry = ReadGeometry(bytes);
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(RpGeometryGetNumMorphTargets(geometry), 3);
    for (RwInt32 t = 0; t < 3; ++t)
    {
        const RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, t);
        ASSERT_EQ(target->verts.size(), 4u) << t;
        // The expected x values are 3, 13 and 23, so a target read twice, or out of order, would
        // fail here.
        EXPECT_FLOAT_EQ(target->verts[3].x, 3.0f + 10.0f * float(t)) << t;
        EXPECT_FLOAT_EQ(target->boundingSphere.radius, 1.0f) << t;
        ASSERT_EQ(target->normals.size(), 4u) << t;
        EXPECT_FLOAT_EQ(target->normals[1].y, -1.0f) << t;
    }
    RpGeometryDestroy(geometry);

    // The cut target is the first, second or third in turn. The material list follows the struct
    // directly, so the stream has more bytes where the target runs out; the reader must stop at
    // the struct's length and not take those bytes as positions.
    for (int targets : {1, 2, 3})
    {
        spec.morphTargets = targets;
        spec.cutLastTarget = true;
        bytes = GeometryChunk(spec);
        EXPECT_EQ(ReadGeometry(bytes), nullptr) << targets;
    }
}

TEST(SceneGeometryReadTest, RefusesTrianglesOutOfRangeWhereverTheIndexIs)
{
    struct Case
    {
        const char* name;
        GeometryTriangle triangle;
        int materials;
        bool reads;
    };
    // Four vertices allow indices 0 to 3, and two materials allow 0 and 1. Each bad triangle has
    // one value outside. With an empty material list, index 0 is still accepted and index 1 is
    // not.
    const Case cases[] = {
        {"in range", {3, 2, 1, 1}, 2, true},
        {"first vertex", {4, 2, 1, 0}, 2, false},
        {"second vertex", {0, 4, 1, 0}, 2, false},
        {"third vertex", {0, 1, 0xFFFF, 0}, 2, false},
        {"negative material", {0, 1, 2, -1}, 2, false},
        {"material past the list", {0, 1, 2, 2}, 2, false},
        {"material 0 of an empty list", {0, 1, 2, 0}, 0, true},
        {"material 1 of an empty list", {0, 1, 2, 1}, 0, false},
    };
    for (const Case& c : cases)
    {
        GeometryChunkSpec spec;
        spec.materials = c.materials;
        // The bad triangle sits among good ones, so every slot is looked at.
        spec.triangles = {{0, 1, 2, 0}, {1, 2, 3, 0}, c.triangle, {3, 2, 1, 0}};
        std::vector<RwUInt8> bytes = GeometryChunk(spec);
        RpGeometry* geometry = ReadGeometry(bytes);
        // An expectation, not an assertion, so one failing case does not hide the rest. The check
        // below guards the element access.
        EXPECT_EQ(geometry != nullptr, c.reads) << c.name;
        if (geometry != nullptr)
        {
            EXPECT_EQ(geometry->triangles[2].matIndex, c.triangle.material) << c.name;
            RpGeometryDestroy(geometry);
        }
    }
}

TEST(SceneGeometryReadTest, SkinBoneIndicesNeedABoneOnlyWhereWeighted)
{
    struct Case
    {
        const char* name;
        std::array<RwUInt8, 4> lastIndices;
        float lastWeight;
        bool reads;
    };
    // The weight goes to the last slot of all four vertices, so one index past the two bones is
    // enough for a refusal as soon as the weight is not zero. At weight 0 the same kind of index
    // does no harm.
    const Case cases[] = {
        {"indices past the bones, no weight", {0, 7, 255, 2}, 0.0f, true},
        {"index past the bones, weighted", {0, 1, 0, 2}, 0.5f, false},
        {"highest index weighted", {0, 1, 255, 1}, 0.5f, false},
        {"all in range, weighted", {0, 1, 1, 0}, 0.5f, true},
    };
    for (const Case& c : cases)
    {
        GeometryChunkSpec spec;
        spec.skin = SkinPayload(c.lastIndices, c.lastWeight);
        std::vector<RwUInt8> bytes = GeometryChunk(spec);
        RpGeometry* geometry = ReadGeometry(bytes);
        EXPECT_EQ(geometry != nullptr, c.reads) << c.name;
        if (geometry != nullptr)
        {
            ASSERT_NE(geometry->skin, nullptr) << c.name;
            // The last slot is the top byte. In the first case this is 7, past the two bones, and
            // it must come through unchanged instead of being set to 0.
            EXPECT_EQ(geometry->skin->vertexBoneIndices[1] >> 24, c.lastIndices[1]) << c.name;
        }
        RpGeometryDestroy(geometry);
    }
}

// RpSkinCreate works out the used bones from the weights, where the stream reader takes the stored
// list. It also accepts a weighted index past the bones, which the stream reader refuses.
TEST(RpSkinTest, CreatedSkinsKeepTheirArraysAndListTheBonesThatCarryWeight)
{
    // Four bones; each vertex names up to four of them, one per byte.
    const auto pack = [](RwUInt32 a, RwUInt32 b, RwUInt32 c, RwUInt32 d) { return a | b << 8 | c << 16 | d << 24; };
    const RwUInt32 indices[3] = {pack(0, 1, 0, 0), pack(2, 3, 0, 0), pack(1, 7, 0, 0)};
    // Bone 1 appears only without weight; bone 7 is past the bones.
    const RwReal weights[12] = {1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1, 0, 0};
    RwMatrix matrices[4];
    for (int i = 0; i < 4; ++i)
    {
        RwMatrixSetIdentity(&matrices[i]);
        matrices[i].pos.x = static_cast<RwReal>(i);
    }
    RpSkin* skin = RpSkinCreate(3, 4, matrices, indices, weights);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(RpSkinGetNumBones(skin), 4);
    // Bone 1 is left out because both its weights are 0, and bone 7 because there are only four
    // bones. What remains is in rising order.
    EXPECT_EQ(skin->usedBones, (RwArray<RwUInt8>{0, 2, 3}));
    // Bone 7 stays in the stored word even though it is not among the used bones.
    EXPECT_EQ(RpSkinGetVertexBoneIndices(skin)[2], indices[2]);
    // Element 9 is vertex 2, slot 1: 2 * 4 + 1.
    EXPECT_FLOAT_EQ(RpSkinGetVertexBoneWeights(skin)[9], 1.0f);
    EXPECT_FLOAT_EQ(RpSkinGetSkinToBoneMatrices(skin)[3].pos.x, 3.0f);

    // A geometry owns its skin: set again, it stays; replaced or dropped, it
    // goes. Each change tells the renderer to rebuild.
    RpGeometry* geometry = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS);
    ASSERT_NE(geometry, nullptr);
    RwUInt32 revision = geometry->revision;
    RpSkinGeometrySetSkin(geometry, skin);
    EXPECT_EQ(geometry->revision, ++revision);
    // Setting the skin the geometry already has must not free it, yet still counts as a change.
    // The bone count is read through the pointer afterwards to show that the skin is alive.
    RpSkinGeometrySetSkin(geometry, skin);
    EXPECT_EQ(geometry->revision, ++revision);
    ASSERT_EQ(RpSkinGeometryGetSkin(geometry), skin);
    EXPECT_EQ(RpSkinGetNumBones(RpSkinGeometryGetSkin(geometry)), 4);
    // The geometry takes over the new skin and destroys the old one, so the local pointer must not
    // be used from here until it is assigned again below.
    RpSkinGeometrySetSkin(geometry, RpSkinCreate(3, 2, matrices, indices, weights));
    EXPECT_EQ(RpSkinGetNumBones(RpSkinGeometryGetSkin(geometry)), 2);
    RpSkinGeometrySetSkin(geometry, nullptr);
    EXPECT_EQ(RpSkinGeometryGetSkin(geometry), nullptr);
    // Two more steps since the last comparison: one for the replacement, one for the drop to null.
    EXPECT_EQ(geometry->revision, revision + 2);
    RpGeometryDestroy(geometry);

    // No vertices, and the most bones a byte can name, are fine.
    for (RwInt32 bones : {1, 255})
    {
        // RpSkinCreate reads as many matrices as there are bones, so 255 bones need an array of
        // that size; the four above would not do.
        std::vector<RwMatrix> many(static_cast<size_t>(bones), matrices[0]);
        skin = RpSkinCreate(0, bones, many.data(), indices, weights);
        ASSERT_NE(skin, nullptr) << bones;
        EXPECT_EQ(RpSkinGetNumBones(skin), bones);
        // With no vertices there is no weight for any bone to carry.
        EXPECT_TRUE(skin->usedBones.empty());
        RpSkinDestroy(skin);
    }

    KitErrorLog log;
    const struct
    {
        RwInt32 vertices, bones;
        const char* says;
    } bad[] = {
        {-1, 4, "RpSkinCreate: bad counts (-1 vertices, 4 bones)"},
        {3, 0, "RpSkinCreate: bad counts (3 vertices, 0 bones)"},
        {3, 256, "RpSkinCreate: bad counts (3 vertices, 256 bones)"},
    };
    for (const auto& c : bad)
    {
        // Cleared for each case, so that the text found belongs to this call.
        log.Clear();
        EXPECT_EQ(RpSkinCreate(c.vertices, c.bones, matrices, indices, weights), nullptr) << c.says;
        EXPECT_NE(log.Text().find(c.says), std::string::npos) << log.Text();
    }
}

TEST(SceneGeometryReadTest, ReadsOlderSkinsWithAMarkerBeforeEachMatrix)
{
    GeometryChunkSpec spec;
    spec.skin = SkinPayload({0, 0, 0, 0}, 0.0f, true);
    std::vector<RwUInt8> bytes = GeometryChunk(spec);
    RpGeometry* geometry = ReadGeometry(bytes);
    ASSERT_NE(geometry, nullptr);
    const RpSkin* skin = geometry->skin;
    ASSERT_NE(skin, nullptr);
    // The payload says 0 here, and the reader turns that into 4, the number of slots a vertex has.
    EXPECT_EQ(skin->maxWeightsPerVertex, 4);
    ASSERT_EQ(skin->skinToBoneMatrices.size(), 2u);
    // If the marker were not stepped over, it would land in right.x and every later value would
    // move one place. The second matrix shows that its own marker is skipped too.
    EXPECT_FLOAT_EQ(skin->skinToBoneMatrices[0].right.x, 1.0f);
    EXPECT_FLOAT_EQ(skin->skinToBoneMatrices[1].pos.x, -2.0f);
    EXPECT_FLOAT_EQ(skin->skinToBoneMatrices[1].up.y, 1.0f);
    EXPECT_EQ(skin->skinToBoneMatrices[1].pad3, 0u);
    RpGeometryDestroy(geometry);
}

TEST(SceneGeometryReadTest, RefusesSkinDataShorterThanItsCounts)
{
    // Each cut drops the tail from the given byte on: in the counts, the
    // indices, the weights, the last matrix.
    for (size_t keep : {size_t(3), size_t(10), size_t(40), size_t(6 + 16 + 64 + 100)})
    {
        GeometryChunkSpec spec;
        // The skin is written whole into a buffer of its own and only its beginning copied, so the
        // chunk's length agrees with the bytes in it and the counts inside ask for more.
        spec.skin = [keep](FixtureBytes& k) {
            FixtureBytes whole;
            SkinPayload({0, 0, 0, 0}, 0.0f)(whole);
            k.Raw(whole.bytes.data(), std::min(keep, whole.bytes.size()));
        };
        std::vector<RwUInt8> bytes = GeometryChunk(spec);
        RpGeometry* geometry = ReadGeometry(bytes);
        EXPECT_EQ(geometry, nullptr) << keep;
        RpGeometryDestroy(geometry);
    }
}

TEST(SceneGeometryReadTest, MaterialListsShareRepeatedEntriesAndRefuseBadOnes)
{
    // The entries callback writes the list's struct, so the count, the entries and the number of
    // material chunks can disagree. structBytes cuts each material's struct: 28 is whole, 16 ends
    // before the surface properties, 12 ends one word earlier.
    auto list = [](std::function<void(FixtureBytes&)> entries, int materials, int structBytes = 28) {
        FixtureBytes f;
        f.Chunk(rwID_MATLIST, [&](FixtureBytes& m) {
            m.Chunk(rwID_STRUCT, entries);
            for (int i = 0; i < materials; ++i)
                m.Chunk(rwID_MATERIAL, [structBytes](FixtureBytes& mat) {
                    mat.Chunk(rwID_STRUCT, [structBytes](FixtureBytes& s) {
                        FixtureBytes whole;
                        whole.I32(0).U8(1).U8(2).U8(3).U8(4).I32(0).I32(0).F32(0.5f).F32(0.6f).F32(0.7f);
                        s.Raw(whole.bytes.data(), size_t(structBytes));
                    });
                    mat.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
                });
        });
        return f.bytes;
    };
    // The stream is closed whether or not the list could be read, and the bytes have to stay alive
    // until then.
    auto read = [](std::vector<RwUInt8>& bytes, RpMaterialList& materials) {
        RwMemory memory;
        RwStream* stream = OpenBytes(bytes, memory);
        const bool ok = RpMaterialListStreamRead(stream, materials);
        RwStreamClose(stream, nullptr);
        return ok;
    };

    {
        // Three entries but two chunks: entry 1 points back to entry 0, so entry 2 takes the
        // second chunk. The shared material is counted once for each entry that uses it.
        std::vector<RwUInt8> bytes = list([](FixtureBytes& s) { s.I32(3).I32(-1).I32(0).I32(-1); }, 2);
        RpMaterialList materials;
        ASSERT_TRUE(read(bytes, materials));
        ASSERT_EQ(materials.materials.size(), 3u);
        EXPECT_EQ(materials.materials[1], materials.materials[0]);
        EXPECT_NE(materials.materials[2], materials.materials[0]);
        EXPECT_EQ(materials.materials[0]->refCount, 2);
        EXPECT_EQ(materials.materials[2]->refCount, 1);
        EXPECT_EQ(materials.materials[2]->color.alpha, 4);
        EXPECT_FLOAT_EQ(materials.materials[2]->surfaceProps.specular, 0.6f);
    }
    {
        // A struct without the surface properties keeps the defaults.
        std::vector<RwUInt8> bytes = list([](FixtureBytes& s) { s.I32(1).I32(-1); }, 1, 16);
        RpMaterialList materials;
        ASSERT_TRUE(read(bytes, materials));
        ASSERT_EQ(materials.materials.size(), 1u);
        EXPECT_EQ(materials.materials[0]->color.blue, 3);
        // 1.0 is the default, while the chunk would have held 0.5, so this also shows that the
        // missing floats were not taken from the bytes behind.
        EXPECT_FLOAT_EQ(materials.materials[0]->surfaceProps.ambient, 1.0f);
    }
    struct Bad
    {
        const char* name;
        std::vector<RwUInt8> bytes;
    };
    // An entry can only repeat one before it, so entry 0 naming entry 1 is refused. The others
    // announce more than is there: entries, a count, struct bytes or a material chunk.
    Bad bad[] = {
        {"repeat of a later entry", list([](FixtureBytes& s) { s.I32(2).I32(1).I32(-1); }, 1)},
        {"count past the entries", list([](FixtureBytes& s) { s.I32(3).I32(-1).I32(-1); }, 2)},
        {"negative count", list([](FixtureBytes& s) { s.I32(-1); }, 0)},
        {"no count", list([](FixtureBytes&) {}, 0)},
        {"material struct too short", list([](FixtureBytes& s) { s.I32(1).I32(-1); }, 1, 12)},
        {"material missing", list([](FixtureBytes& s) { s.I32(2).I32(-1).I32(-1); }, 1)},
    };
    for (Bad& b : bad)
    {
        RpMaterialList materials;
        EXPECT_FALSE(read(b.bytes, materials)) << b.name;
    }
}

// Plain materials (a 28-byte struct, no texture, an empty extension) are
// taken in one step; every other material, before or after one, is read
// chunk by chunk. Both leave the stream where a chunk-by-chunk read would.
TEST(SceneGeometryReadTest, PlainAndOtherMaterialsReadAlikeInAnyOrder)
{
    using Body = std::function<void(FixtureBytes&, int)>;
    // Red is 40 plus the position and ambient is 0.1 times the position plus one, so swapped
    // materials are noticed. The struct is cut to the given number of bytes.
    auto structOf = [](FixtureBytes& mat, int i, int bytes, RwInt32 textured) {
        mat.Chunk(rwID_STRUCT, [=](FixtureBytes& s) {
            FixtureBytes whole;
            whole.I32(0).U8(RwUInt8(40 + i)).U8(50).U8(60).U8(70).I32(0).I32(textured);
            whole.F32(0.1f * float(i + 1)).F32(0.25f).F32(0.75f);
            s.Raw(whole.bytes.data(), size_t(bytes));
        });
    };
    const Body plain = [&](FixtureBytes& mat, int i) {
        structOf(mat, i, 28, 0);
        mat.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
    };
    struct Case
    {
        const char* name;
        Body body;
        bool surface;            // the struct holds the surface properties
        bool endsEmptyExtension; // the material's last header is its empty extension's
        bool olderStructStamp = false;
    };
    const Case cases[] = {
        {"plain", plain, true, true},
        {"plain, its struct stamped by an older library", plain, true, true, true},
        {"textured, the texture not found",
         [&](FixtureBytes& mat, int i) {
             // The struct says that a texture follows. Not finding it by name does not fail the
             // material; its texture pointer just stays null.
             structOf(mat, i, 28, 1);
             mat.Chunk(rwID_TEXTURE, [](FixtureBytes& t) {
                 t.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.U32(0x1106); });
                 t.String("no such texture");
                 t.String("");
                 t.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
             });
             mat.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
         },
         true, true},
        {"plug-in data nobody reads",
         [&](FixtureBytes& mat, int i) {
             structOf(mat, i, 28, 0);
             mat.Chunk(rwID_EXTENSION, [](FixtureBytes& e) { e.Chunk(0x7F0u, [](FixtureBytes& d) { d.U32(7); }); });
         },
         true, false},
        {"struct without surface properties",
         [&](FixtureBytes& mat, int i) {
             structOf(mat, i, 16, 0);
             mat.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
         },
         false, true},
        {"struct of 24 bytes in a chunk of a plain one's size",
         [&](FixtureBytes& mat, int i) {
             // A plain material is 12 + 28 + 12 = 52 bytes, and this one is 12 + 24 + 12 + 4 = 52,
             // so the chunk's length alone cannot tell them apart. The cut loses diffuse, and then
             // ambient and specular keep their defaults as well.
             structOf(mat, i, 24, 0);
             mat.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
             mat.U32(0);
         },
         false, false},
        {"bytes past the extension",
         [&](FixtureBytes& mat, int i) {
             // The four extra bytes belong to the material and have to be skipped, or the next
             // material's header would be read from the wrong place.
             plain(mat, i);
             mat.U32(0);
         },
         true, false},
    };
    for (const Case& c : cases)
        for (int caseAt = 0; caseAt < 2; ++caseAt) // the case's material first or second, a plain one beside it
        {
            const std::string name = std::string(c.name) + (caseAt == 0 ? ", first" : ", second");
            size_t caseMaterialAt = 0;
            FixtureBytes f;
            f.Chunk(rwID_MATLIST, [&](FixtureBytes& m) {
                m.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(2).I32(-1).I32(-1); });
                for (int i = 0; i < 2; ++i)
                {
                    // Noted before the header is written, so it is where the material chunk
                    // starts.
                    if (i == caseAt)
                        caseMaterialAt = m.bytes.size();
                    m.Chunk(rwID_MATERIAL, [&](FixtureBytes& mat) { (i == caseAt ? c.body : plain)(mat, i); });
                }
            });
            if (c.olderStructStamp)
            {
                // The stamp of the struct header just inside the material's.
                const RwUInt32 older = RwLibraryStampFromVersion(0x36003, 0xFFFF);
                // The 20 is the material's own 12-byte header plus the type and length words in
                // front of the struct's stamp.
                std::memcpy(f.bytes.data() + caseMaterialAt + 20, &older, 4);
            }
            RwMemory memory;
            RwStream* stream = OpenBytes(f.bytes, memory);
            RpMaterialList list;
            ASSERT_TRUE(RpMaterialListStreamRead(stream, list)) << name;
            // The list must be used up to its last byte, because whatever follows in a stream is
            // read from here.
            EXPECT_EQ(RwStreamTell(stream), f.bytes.size()) << name;
            RwChunkHeaderInfo last{};
            // With the case's material first, the plain one is last and ends in its empty
            // extension. Otherwise it depends on the case.
            const bool endsEmptyExtension = caseAt == 0 || c.endsEmptyExtension;
            // The one-step read must also leave the stream's record of its last chunk header as a
            // chunk-by-chunk read does, not just its position.
            EXPECT_EQ(RwStreamAtChunkPayload(stream, rwID_EXTENSION, &last) != 0, endsEmptyExtension) << name;
            if (endsEmptyExtension)
            {
                EXPECT_EQ(last.length, 0u) << name;
            }
            RwStreamClose(stream, nullptr);
            ASSERT_EQ(list.materials.size(), 2u) << name;
            for (int i = 0; i < 2; ++i)
            {
                const RpMaterial* material = list.materials[size_t(i)];
                // The plain neighbour must have its surface properties in every case, so an odd
                // material does not affect the one beside it.
                const bool surface = i != caseAt || c.surface;
                EXPECT_EQ(material->color.red, 40 + i) << name;
                EXPECT_EQ(material->color.alpha, 70) << name;
                EXPECT_EQ(material->texture, nullptr) << name;
                EXPECT_EQ(material->refCount, 1) << name;
                EXPECT_FLOAT_EQ(material->surfaceProps.ambient, surface ? 0.1f * float(i + 1) : 1.0f) << name;
                EXPECT_FLOAT_EQ(material->surfaceProps.diffuse, surface ? 0.75f : 1.0f) << name;
            }
        }
}

TEST(SceneGeometryReadTest, RefusesDamagedMaterialsWhereAPlainOneWouldBe)
{
    // Each list has one entry; the material chunk's bytes are given whole.
    auto listOf = [](std::function<void(FixtureBytes&)> material) {
        FixtureBytes f;
        f.Chunk(rwID_MATLIST, [&](FixtureBytes& m) {
            m.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(1).I32(-1); });
            material(m);
        });
        return f.bytes;
    };
    auto plainBody = [](FixtureBytes& mat) {
        mat.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(0).U32(0xFFFFFFFF).I32(0).I32(0).F32(1).F32(1).F32(1); });
        mat.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
    };
    struct Bad
    {
        const char* name;
        std::vector<RwUInt8> bytes;
    };
    // The last 12 bytes of a plain list are the empty extension's header, so dropping four removes
    // its stamp. The material's own length still counts them.
    std::vector<RwUInt8> cut = listOf([&](FixtureBytes& m) { m.Chunk(rwID_MATERIAL, plainBody); });
    cut.resize(cut.size() - 4);
    {
        // The list's own length kept whole, so only the material runs short.
        const RwUInt32 length = static_cast<RwUInt32>(cut.size() - 12);
        std::memcpy(cut.data() + 4, &length, 4);
    }
    // The wrong chunk differs from a plain material in its type alone. The one without an
    // extension has an empty struct in its place, which keeps the chunk at 52 bytes, so both have
    // the expected size and must be refused by their headers.
    Bad bad[] = {
        {"another chunk where the material is", listOf([&](FixtureBytes& m) { m.Chunk(rwID_TEXTURE, plainBody); })},
        {"material cut short", cut},
        {"extension missing", listOf([](FixtureBytes& m) {
             m.Chunk(rwID_MATERIAL, [](FixtureBytes& mat) {
                 mat.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(0).I32(0).I32(0).I32(0).F32(1).F32(1).F32(1); });
                 mat.Chunk(rwID_STRUCT, [](FixtureBytes&) {});
             });
         })},
    };
    for (Bad& b : bad)
    {
        RwMemory memory;
        RwStream* stream = OpenBytes(b.bytes, memory);
        RpMaterialList list;
        EXPECT_FALSE(RpMaterialListStreamRead(stream, list)) << b.name;
        RwStreamClose(stream, nullptr);
    }
}

// Once a stream's stamp is checked, a material list's header and its
// struct's are taken together; a header with another stamp or a length
// past the bytes there sends the read through each header alone, which
// reads the first and refuses the second as before.
TEST(SceneGeometryReadTest, MaterialListHeadersReadAlikeTakenTogetherOrAlone)
{
    struct Case
    {
        const char* name;
        // The list's header has its type at 0, length at 4 and stamp at 8; the struct's header
        // follows, with its length at 16 and stamp at 20.
        size_t patchAt; // a word of the list's two headers, set to value (none when 0)
        RwUInt32 value;
        bool reads;
    };
    const RwUInt32 older = RwLibraryStampFromVersion(0x36003, 0xFFFF);
    const Case cases[] = {
        {"as written", 0, 0, true},
        {"list stamped by an older library", 8, older, true},
        {"struct stamped by an older library", 20, older, true},
        {"list longer than the stream", 4, 0x10000, false},
        {"struct longer than the stream", 16, 0x10000, false},
        {"struct longer than the list", 16, 4 + 4 + 12, false},
        {"another chunk than a list", 0, rwID_STRUCT, false},
    };
    for (const Case& c : cases)
    {
        FixtureBytes f;
        // A chunk read first makes the stream's stamp a checked one.
        f.Chunk(rwID_STRUCT, [](FixtureBytes&) {});
        const size_t listAt = f.bytes.size();
        f.Chunk(rwID_MATLIST, [](FixtureBytes& m) {
            // One material chunk serves two entries, so a good read also shows the repeated entry
            // working on this path.
            m.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(2).I32(-1).I32(0); });
            m.Chunk(rwID_MATERIAL, [](FixtureBytes& mat) {
                mat.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(0).U32(0x01020304).I32(0).I32(0).F32(1).F32(1).F32(1); });
                mat.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
            });
        });
        // A value of 0 leaves the bytes as written. An offset of 0 is a real place, the list's
        // type word, so the value decides and not the offset.
        if (c.value != 0)
            std::memcpy(f.bytes.data() + listAt + c.patchAt, &c.value, 4);
        RwMemory memory;
        RwStream* stream = OpenBytes(f.bytes, memory);
        RwChunkHeaderInfo first{};
        // The first chunk is empty, so after its header the stream already stands at the list.
        ASSERT_NE(RwStreamReadChunkHeaderInfo(stream, &first), nullptr) << c.name;
        RpMaterialList list;
        EXPECT_EQ(RpMaterialListStreamRead(stream, list), c.reads) << c.name;
        if (c.reads)
        {
            EXPECT_EQ(RwStreamTell(stream), f.bytes.size()) << c.name;
            ASSERT_EQ(list.materials.size(), 2u) << c.name;
            EXPECT_EQ(list.materials[1], list.materials[0]) << c.name;
            EXPECT_EQ(list.materials[0]->refCount, 2) << c.name;
            // The colour word 0x01020304 is stored lowest byte first: red 4, green 3, blue 2,
            // alpha 1.
            EXPECT_EQ(list.materials[0]->color.green, 3) << c.name;
        }
        RwStreamClose(stream, nullptr);
    }
}

// The check that every weighted bone index names a bone looks at the index
// bytes sixteen at a time (the last sixteen overlapping) and at fewer than
// sixteen one by one: an index past the bones is found wherever it is.
TEST(SceneGeometryReadTest, SkinIndexPastTheBonesIsFoundForAnyVertexCount)
{
    // Two bones; every vertex has bone 1 at weight 1 first, and the given
    // bone at the given weight in the given slot of the given vertex.
    auto skin = [](int vertices, int at, RwUInt8 bone, float weight) {
        // The slot is counted over all vertices, four to each: slot 6 is vertex 1, third place.
        return [=](FixtureBytes& k) {
            k.U8(2).U8(2).U8(4).U8(0).U8(0).U8(1);
            for (int i = 0; i < vertices * 4; ++i)
                k.U8(i == at ? bone : (i % 4 == 0 ? 1 : 0));
            for (int i = 0; i < vertices * 4; ++i)
                k.F32(i == at ? weight : (i % 4 == 0 ? 1.0f : 0.0f));
            SkinMatrix(k, 0.0f);
            SkinMatrix(k, -2.0f);
            k.U32(0).U32(0).U32(0);
        };
    };
    // Counts of 1 and 3 give 4 and 12 index bytes, too few for a block of sixteen. 4 and 8 give
    // whole blocks. 5 and 9 give 20 and 36 bytes, so their last block starts at byte 4 or 20 and
    // overlaps the one before.
    for (int vertices : {1, 3, 4, 5, 8, 9})
    {
        GeometryChunkSpec spec;
        spec.vertices = vertices;
        // The default triangles name vertices up to 3, which a geometry of one vertex does not
        // have. This one fits every count.
        spec.triangles = {{0, 0, 0, 0}};
        // Steps over each vertex's first slot, which holds the bone 1 weight: 1, 2, 3, 5, 6, 7, 9
        // and so on.
        for (int at = 1; at < vertices * 4; at += (at % 4 == 3 ? 2 : 1))
        {
            const std::string name = std::to_string(vertices) + " vertices, slot " + std::to_string(at);
            // 200 has its top bit set, so a comparison of signed bytes would see a negative number
            // below the bone count and miss it.
            spec.skin = skin(vertices, at, 200, 0.5f);
            std::vector<RwUInt8> bytes = GeometryChunk(spec);
            EXPECT_EQ(ReadGeometry(bytes), nullptr) << name;
            // Unweighted, the same index is left alone.
            spec.skin = skin(vertices, at, 200, 0.0f);
            bytes = GeometryChunk(spec);
            RpGeometry* geometry = ReadGeometry(bytes);
            ASSERT_NE(geometry, nullptr) << name;
            ASSERT_NE(geometry->skin, nullptr) << name;
            ASSERT_EQ(geometry->skin->vertexBoneIndices.size(), size_t(vertices)) << name;
            // Slot 7 is vertex 1, byte 3, so the word is shifted by 24 to bring that byte down.
            EXPECT_EQ((geometry->skin->vertexBoneIndices[size_t(at / 4)] >> (8 * (at % 4))) & 0xFF, 200u) << name;
            EXPECT_EQ(geometry->skin->usedBones, (RwArray<RwUInt8>{0, 1})) << name;
            RpGeometryDestroy(geometry);
        }
    }
}

// Triangles are taken two at a time with one left over for odd counts: an
// index out of range is found in either triangle of a pair and in the last
// one alone, and indices with the top bit set count as high, not negative.
TEST(SceneGeometryReadTest, TakesTrianglesOfEveryCountAndFindsAnyIndexOutOfRange)
{
    struct Bad
    {
        const char* name;
        GeometryTriangle triangle;
    };
    // Each triangle has one value outside four vertices and two materials. 0x8000 and 0xFFFF would
    // look negative, and so in range, to a signed comparison; material -1 has to be refused
    // although it is below the count.
    const Bad bad[] = {
        {"first vertex 4", {4, 1, 2, 0}},
        {"second vertex 0x8000", {0, 0x8000, 2, 0}},
        {"third vertex 0xFFFF", {0, 1, 0xFFFF, 1}},
        {"material -1", {0, 1, 2, -1}},
        {"material 2 of 2", {0, 1, 2, 2}},
        {"material 0x7FFF", {0, 1, 2, 0x7FFF}},
    };
    // One to five triangles give no pair, one pair or two pairs, with and without a single one
    // left over.
    for (size_t count = 1; count <= 5; ++count)
    {
        // Every triangle distinct, using the highest vertex and material somewhere.
        std::vector<GeometryTriangle> good;
        // The remainders keep each index below 4 and each material below 2, so these triangles
        // must read for every count.
        for (size_t t = 0; t < count; ++t)
            good.push_back({RwUInt16(t % 4), RwUInt16((t + 1) % 4), RwUInt16((t + 3) % 4), RwInt16(t % 2)});
        GeometryChunkSpec spec;
        spec.triangles = good;
        std::vector<RwUInt8> bytes = GeometryChunk(spec);
        RpGeometry* geometry = ReadGeometry(bytes);
        ASSERT_NE(geometry, nullptr) << count;
        ASSERT_EQ(geometry->triangles.size(), count);
        for (size_t t = 0; t < count; ++t)
        {
            const RpTriangle& read = geometry->triangles[t];
            EXPECT_EQ(read.vertIndex[0], good[t].v0) << count << " " << t;
            EXPECT_EQ(read.vertIndex[1], good[t].v1) << count << " " << t;
            EXPECT_EQ(read.vertIndex[2], good[t].v2) << count << " " << t;
            EXPECT_EQ(read.matIndex, good[t].material) << count << " " << t;
        }
        RpGeometryDestroy(geometry);

        // Puts each bad triangle at each place. With five triangles, places 0 to 3 are the two
        // halves of two pairs and place 4 is the one left over.
        for (size_t at = 0; at < count; ++at)
            for (const Bad& b : bad)
            {
                // Starts from the good triangles again, so that the bad one from the round before
                // is gone and the refusal can only come from this place.
                spec.triangles = good;
                spec.triangles[at] = b.triangle;
                bytes = GeometryChunk(spec);
                EXPECT_EQ(ReadGeometry(bytes), nullptr) << b.name << ", triangle " << at << " of " << count;
            }
    }
}
