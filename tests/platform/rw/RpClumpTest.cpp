/*
 * Builds clump streams byte by byte, reads them with the kit and checks what comes back, then does
 * the same for clumps the kit wrote itself. Most read tests start from one small hand-built clump,
 * whose shape argument changes a count, an index or a flag, so a refusal can be traced to that
 * change. Write tests go from a clump to bytes and back to a second clump, and compare the two.
 * Render tests install a recording backend in place of the current one and look at the draws it
 * collected. The backend and the current texture dictionary are global, so a test that replaces
 * one puts the old one back before it ends.
 */
#include "RwSceneTestSupport.h"

#include "platform/rw/RpClump.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpUserDataPlugin.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwRecordingBackend.h"
#include "platform/rw/RwTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// What a variant of the hand-built clump changes.
struct ClumpShape
{
    RwInt32 frameCount = 2; // as stored; the list holds two frames either way
    // An index into the stored frame list, which must name a frame already read. With two frames,
    // 0 is the one good value for frame 1.
    RwInt32 secondFrameParent = 0;
    // An index into the geometry list. It goes to -1 together with geometryInList = false, when
    // there is no list entry to name.
    RwInt32 atomicGeometry = 0;
    bool geometryInList = true; // else the list is empty and the atomic carries it
    // Here and below, "not set" is -2 and not -1, because -1 is itself a value under test: a
    // stored count or frame index of -1 has to reach the stream.
    RwInt32 geometryCount = -2;  // as stored; -2: the number the list holds
    RwInt32 lightFrame = -2;    // -2: no light
    RwInt32 lightCount = -2;    // as stored; -2: the number the clump holds
    RwInt32 cameraCount = -2;   // as stored; -2: the number the clump holds
    RwUInt32 atomicFlags = 5;   // collision test and render
    RwUInt16 lightType = 0x81;  // spot
    bool camera = false;
};

// The geometry: one triangle with a skin and an unknown extension.
void AddGeometry(FixtureBytes& f)
{
    // The same chunk serves in two places, as a child of the geometry list or of the atomic, so
    // nothing in it may depend on where it stands.
    f.Chunk(rwID_GEOMETRY, [](FixtureBytes& g) {
        // The first word packs two things: the low 16 bits are the flags and the bits above count
        // the UV sets, so 0x0001003E reads back as flags 0x3E and one set. The counts of triangles
        // (1), vertices (3) and morph targets (1) follow and fix the length of the arrays after
        // them; changing one means changing the arrays too.
        g.Chunk(rwID_STRUCT, [](FixtureBytes& s) {
            // positions, textured, prelit, normals, light; one UV set
            s.U32(0x0001003E).I32(1).I32(3).I32(1);
            // Four bytes a vertex: red, green, and blue at alpha 128. The odd alpha on the last
            // vertex lets a test see that the third colour was read from its own place.
            s.U8(255).U8(0).U8(0).U8(255).U8(0).U8(255).U8(0).U8(255).U8(0).U8(0).U8(255).U8(128);
            // UV pairs (0, 0), (1, 0) and (0, 1), in vertex order.
            s.F32(0).F32(0).F32(1).F32(0).F32(0).F32(1);
            // Two 16-bit values share a word, the first in the high half: vertex 0 over vertex 1,
            // then vertex 2 over the material index.
            s.U32((0u << 16) | 1u).U32((2u << 16) | 0u); // vertices 0, 1, 2, material 0
            // The bounding sphere, centre (0.5, 0.5, 0) and radius 0.75, then two words saying
            // that positions and normals follow. A sphere worked out from the three vertices would
            // have a radius of about 0.707, so reading 0.75 shows that the stored one was kept.
            s.F32(0.5f).F32(0.5f).F32(0).F32(0.75f).I32(1).I32(1);
            // Positions (0, 0, 0), (1, 0, 0) and (0, 1, 0); the normals after them all point along
            // +z.
            s.F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).F32(0);
            s.F32(0).F32(0).F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).F32(1);
        });
        g.Chunk(rwID_MATLIST, [](FixtureBytes& m) {
            // One material. Its entry of -1 says that the material itself follows, where an index
            // would reuse an earlier one.
            m.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(1).I32(-1); });
            m.Chunk(rwID_MATERIAL, [](FixtureBytes& mat) {
                // The colour is (10, 20, 30, 255), and the zero before the three floats says there
                // is no texture. The floats are ambient, specular and diffuse in that order, so
                // diffuse is 0.4.
                mat.Chunk(rwID_STRUCT, [](FixtureBytes& s) {
                    s.I32(0).U8(10).U8(20).U8(30).U8(255).I32(0).I32(0).F32(0.2f).F32(0.3f).F32(0.4f);
                });
                mat.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
            });
        });
        g.Chunk(rwID_EXTENSION, [](FixtureBytes& e) {
            // It stands before the skin, so the skin the tests ask for is found only if these
            // eight bytes are passed over correctly.
            e.Chunk(0x50E, [](FixtureBytes& junk) { junk.U32(1).U32(2); });
            e.Chunk(0x116, [](FixtureBytes& k) {
                // Two bones, both in use, with at most one weight a vertex; after a filler byte
                // come the indices of the used bones, 0 and 1.
                k.U8(2).U8(2).U8(1).U8(0).U8(0).U8(1);
                // Four bone indices of one byte each are packed into a word, the first in the low
                // byte. A word of 1 therefore means bone 1 in the first slot and bone 0 in the
                // other three.
                k.U32(0).U32(1).U32(1);                          // bone of each vertex
                // Four weights a vertex, matching the four index slots. The whole weight is in the
                // first, so the bone 0 entries in the other slots have no effect.
                for (int v = 0; v < 3; ++v)
                    k.F32(1).F32(0).F32(0).F32(0);
                // Skin-to-bone 0: identity; 1: translate by (-1, 0, 0).
                k.F32(1).F32(0).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0);
                k.F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(0).F32(1);
                k.F32(1).F32(0).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0);
                // The matrix is stored as four rows of four floats with the position in the last
                // row, which is why the -1 comes fifth on this line. It undoes the offset of (1,
                // 0, 0) that frame 1 has from its parent.
                k.F32(0).F32(0).F32(1).F32(0).F32(-1).F32(0).F32(0).F32(1);
                k.U32(0).U32(0).U32(0);
            });
        });
    });
}

// A clump as a modelling tool writes it: two frames (the root holding a
// two-node hierarchy and a name), one geometry of one triangle with a skin
// and an unknown extension, one atomic with an unknown extension; a shape
// adds a light or a camera, or breaks a reference.
std::vector<RwUInt8> HandBuiltClump(const ClumpShape& shape = {})
{
    // The order of the chunks is part of the format: counts, frames, geometries, atomic, then
    // light and camera. Atomics and lights name frames and geometries by index, so what they refer
    // to has to come first.
    FixtureBytes f;
    f.Chunk(rwID_CLUMP, [&shape](FixtureBytes& c) {
        c.Chunk(rwID_STRUCT, [&shape](FixtureBytes& s) {
            // One atomic. This word lies 24 bytes into the stream, after two chunk headers of 12
            // bytes, and the damage test overwrites it at that offset; putting anything before it
            // breaks that test.
            s.I32(1);
            // A count given by the shape wins over the true one. With lightCount = 1000 the stream
            // claims 1000 lights and holds none; left at -2, the count is 1 when a light is
            // written and 0 otherwise.
            s.I32(shape.lightCount != -2 ? shape.lightCount : shape.lightFrame != -2 ? 1 : 0);
            s.I32(shape.cameraCount != -2 ? shape.cameraCount : shape.camera ? 1 : 0);
        });
        c.Chunk(rwID_FRAMELIST, [&shape](FixtureBytes& l) {
            l.Chunk(rwID_STRUCT, [&shape](FixtureBytes& s) {
                // Only this number changes with the shape. Two frames and two extensions are
                // written regardless, so a count of 3 promises more than the list has.
                s.I32(shape.frameCount);
                // Frame 0: identity at (0, 0, 5), no parent.
                s.F32(1).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1);
                s.F32(0).F32(0).F32(5).I32(-1).U32(0);
                // Frame 1: identity at (1, 0, 0), child of frame 0.
                s.F32(1).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1);
                s.F32(1).F32(0).F32(0).I32(shape.secondFrameParent).U32(0);
            });
            // The extensions follow the frame data, one to a frame and in the same order, so this
            // first one belongs to the root.
            l.Chunk(rwID_EXTENSION, [](FixtureBytes& e) {
                e.Chunk(0x11E, [](FixtureBytes& h) {
                    // The root's own node id is 7, and two nodes are listed after this header.
                    h.I32(0x100).I32(7).I32(2).U32(0).I32(36);
                    // A node is its id, its index and its flags: id 7 at index 0 with no flags,
                    // then id 8 at index 1 with flag 1, which the reading test expects as the pop
                    // flag.
                    h.I32(7).I32(0).U32(0);
                    h.I32(8).I32(1).U32(1);
                });
                e.Chunk(0x253F2FE, [](FixtureBytes& n) { n.Raw("root", 4); });
            });
            l.Chunk(rwID_EXTENSION, [](FixtureBytes& e) {
                // A node count of zero: this frame has an id but no hierarchy of its own. Its id 8
                // is what ties it to the second node in the root's list.
                e.Chunk(0x11E, [](FixtureBytes& h) { h.I32(0x100).I32(8).I32(0); });
            });
        });
        c.Chunk(rwID_GEOMETRYLIST, [&shape](FixtureBytes& l) {
            l.Chunk(rwID_STRUCT, [&shape](FixtureBytes& s) {
                // An empty list is still written, with a count of 0, when the atomic carries the
                // geometry.
                s.I32(shape.geometryCount != -2 ? shape.geometryCount : shape.geometryInList ? 1 : 0);
            });
            if (shape.geometryInList)
                AddGeometry(l);
        });
        c.Chunk(rwID_ATOMIC, [&shape](FixtureBytes& a) {
            a.Chunk(rwID_STRUCT, [&shape](FixtureBytes& s) {
                // The frame index comes first and is fixed at 1, which is why tests find the
                // atomic on the root's child.
                s.I32(1).I32(shape.atomicGeometry).U32(shape.atomicFlags).U32(0);
            });
            // An atomic's own geometry goes between its struct and its extension.
            if (!shape.geometryInList)
                AddGeometry(a);
            a.Chunk(rwID_EXTENSION, [](FixtureBytes& e) { e.Chunk(0x1F, [](FixtureBytes& r) { r.U32(1).U32(0); }); });
        });
        // Any value but -2 writes a light, even a frame index of -1 or 2 that names no frame; the
        // tests of damaged lights rely on that.
        if (shape.lightFrame != -2)
        {
            // The frame index, then the light: radius, colour, minus the
            // cosine of the cone angle, flags and type.
            c.Chunk(rwID_STRUCT, [&shape](FixtureBytes& s) { s.I32(shape.lightFrame); });
            c.Chunk(rwID_LIGHT, [&shape](FixtureBytes& light) {
                light.Chunk(rwID_STRUCT, [&shape](FixtureBytes& s) {
                    s.F32(12.5f).F32(1.0f).F32(0.5f).F32(0.25f).F32(-0.5f);
                    s.U16(rpLIGHTLIGHTATOMICS).U16(shape.lightType);
                });
                light.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
            });
        }
        if (shape.camera)
        {
            // The kit keeps no cameras from a clump: this one is passed over.
            c.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(0); });
            c.Chunk(rwID_CAMERA, [](FixtureBytes& camera) {
                camera.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.F32(1).F32(1).F32(0).F32(0).F32(0.1f).F32(100); });
                camera.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
            });
        }
        c.Chunk(rwID_EXTENSION, [](FixtureBytes&) {});
    });
    return f.bytes;
}

// Returns null when the read is refused; otherwise the caller owns the clump and must destroy it.
// The bytes are taken by non-const reference, so they have to be in a named vector: the result of
// HandBuiltClump cannot be passed directly.
RpClump* ReadClump(std::vector<RwUInt8>& bytes)
{
    return ReadFoundChunk(bytes, rwID_CLUMP, RpClumpStreamRead);
}

// Gives null for a clump with no atomics, where indexing the empty vector would be undefined.
RpAtomic* First(RpClump* clump)
{
    return clump->atomics.empty() ? nullptr : clump->atomics[0];
}
}

// The expected values are those written by HandBuiltClump and AddGeometry with a default shape;
// change a number there and it has to change here.
TEST(RpClumpTest, ReadsAHandBuiltClump)
{
    std::vector<RwUInt8> bytes = HandBuiltClump();
    RpClump* clump = ReadClump(bytes);
    ASSERT_NE(clump, nullptr);
    RwFrame* root = RpClumpGetFrame(clump);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(RwFrameGetName(root), "root");
    EXPECT_EQ(RwFrameCount(root), 2);
    // The world position adds up along the chain: the child's (1, 0, 0) on the root's (0, 0, 5)
    // gives (1, 0, 5). Neither stored position has both numbers, so this fails if the parent link
    // is lost.
    EXPECT_FLOAT_EQ(RwFrameGetLTM(root->child)->pos.x, 1.0f);
    EXPECT_FLOAT_EQ(RwFrameGetLTM(root->child)->pos.z, 5.0f);

    ASSERT_EQ(RpClumpGetNumAtomics(clump), 1);
    RpAtomic* atomic = First(clump);
    EXPECT_EQ(RpAtomicGetFrame(atomic), root->child);
    EXPECT_EQ(RpAtomicGetFlags(atomic), 5u);
    RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    EXPECT_EQ(RpGeometryGetFlags(geometry), 0x3Eu);
    EXPECT_EQ(geometry->numTexCoordSets, 1);
    ASSERT_EQ(RpGeometryGetNumVertices(geometry), 3);
    ASSERT_EQ(RpGeometryGetNumTriangles(geometry), 1);
    const RpTriangle& triangle = geometry->triangles[0];
    EXPECT_EQ(triangle.vertIndex[0], 0);
    EXPECT_EQ(triangle.vertIndex[1], 1);
    EXPECT_EQ(triangle.vertIndex[2], 2);
    EXPECT_EQ(triangle.matIndex, 0);
    EXPECT_EQ(RpGeometryGetPreLightColors(geometry)[2].alpha, 128);
    // UV sets are numbered from 1 in this call, so 1 is the first set; the [1] after it is the
    // second vertex.
    EXPECT_FLOAT_EQ(RpGeometryGetVertexTexCoords(geometry, 1)[1].u, 1.0f);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    EXPECT_FLOAT_EQ(target->verts[2].y, 1.0f);
    EXPECT_FLOAT_EQ(target->normals[1].z, 1.0f);
    EXPECT_FLOAT_EQ(target->boundingSphere.radius, 0.75f);
    RpMaterial* material = RpGeometryGetMaterial(geometry, 0);
    EXPECT_EQ(RpMaterialGetColor(material)->green, 20);
    EXPECT_FLOAT_EQ(RpMaterialGetSurfaceProperties(material)->diffuse, 0.4f);
    EXPECT_EQ(RpMaterialGetTexture(material), nullptr);

    const RpSkin* skin = RpSkinGeometryGetSkin(geometry);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(RpSkinGetNumBones(skin), 2);
    EXPECT_EQ(RpSkinGetVertexBoneIndices(skin)[1], 1u);
    EXPECT_FLOAT_EQ(RpSkinGetSkinToBoneMatrices(skin)[1].pos.x, -1.0f);

    RpHAnimHierarchy* hierarchy = RpHAnimFrameGetHierarchy(root);
    ASSERT_NE(hierarchy, nullptr);
    EXPECT_EQ(hierarchy->numNodes, 2);
    // Looks up an id and returns an index: id 8 is the second node.
    EXPECT_EQ(RpHAnimIDGetIndex(hierarchy, 8), 1);
    EXPECT_EQ(hierarchy->nodeInfo[1].flags, rpHANIMPOPPARENTMATRIX);
    // No call here attaches frames to nodes. They must already have been matched by id, 7 to the
    // root and 8 to its child.
    EXPECT_EQ(hierarchy->nodeInfo[0].pFrame, root);
    EXPECT_EQ(hierarchy->nodeInfo[1].pFrame, root->child);
    RpClumpDestroy(clump);
}

// With a camera stored as well, the clump's counts are one atomic, one light and one camera. The
// camera's frame index and chunk have to be consumed even though nothing is kept of them, and the
// atomic and the light must come through unharmed.
TEST(RpClumpTest, ReadsAClumpsLightAndPassesOverItsCamera)
{
    ClumpShape shape;
    shape.lightFrame = 1;
    shape.camera = true;
    std::vector<RwUInt8> bytes = HandBuiltClump(shape);
    RpClump* clump = ReadClump(bytes);
    ASSERT_NE(clump, nullptr);
    RwFrame* root = RpClumpGetFrame(clump);
    ASSERT_EQ(RpClumpGetNumAtomics(clump), 1);
    ASSERT_EQ(RpClumpGetNumLights(clump), 1);
    const RpLight* light = clump->lights[0];
    EXPECT_EQ(RpLightGetType(light), rpLIGHTSPOT);
    EXPECT_EQ(RpLightGetFrame(light), root->child);
    EXPECT_FLOAT_EQ(RpLightGetRadius(light), 12.5f);
    EXPECT_FLOAT_EQ(RpLightGetColor(light)->green, 0.5f);
    EXPECT_FLOAT_EQ(RpLightGetColor(light)->blue, 0.25f);
    // The stream holds -0.5, so the cosine is 0.5 and the angle about 1.047 radians, or 60
    // degrees. A tolerance is used because the angle is worked out from a cosine.
    EXPECT_NEAR(RpLightGetConeAngle(light), std::acos(0.5f), 1e-6f);
    EXPECT_EQ(RpLightGetFlags(light), static_cast<RwUInt32>(rpLIGHTLIGHTATOMICS));
    RpClumpDestroy(clump);
}

// The geometry index of -1 is good here and refused in the test of broken references; the
// difference is whether the list has entries.
TEST(RpClumpTest, AnAtomicCarriesItsGeometryWhenTheListIsEmpty)
{
    ClumpShape shape;
    shape.geometryInList = false;
    shape.atomicGeometry = -1;
    std::vector<RwUInt8> bytes = HandBuiltClump(shape);
    RpClump* clump = ReadClump(bytes);
    ASSERT_NE(clump, nullptr);
    ASSERT_EQ(RpClumpGetNumAtomics(clump), 1);
    RpGeometry* geometry = RpAtomicGetGeometry(First(clump));
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(RpGeometryGetNumVertices(geometry), 3);
    // The skin sits in the geometry's extension, so finding it shows that a geometry inside an
    // atomic is read to its end, plug-in data included.
    EXPECT_NE(RpSkinGeometryGetSkin(geometry), nullptr);
    RpClumpDestroy(clump);
}

// Bit 1 is the collision test and bit 4 is rendering, so 0, 1, 4 and 5 are all the combinations of
// the two.
TEST(RpClumpTest, AnAtomicKeepsItsStoredFlags)
{
    // An atomic stored as not rendered, or not collided with, stays so.
    for (RwUInt32 flags : {0u, 1u, 4u, 5u})
    {
        ClumpShape shape;
        shape.atomicFlags = flags;
        std::vector<RwUInt8> bytes = HandBuiltClump(shape);
        RpClump* clump = ReadClump(bytes);
        ASSERT_NE(clump, nullptr) << flags;
        EXPECT_EQ(RpAtomicGetFlags(First(clump)), flags);
        RpClumpDestroy(clump);
    }
}

TEST(RpClumpTest, BrokenReferencesAreRefusedWithTheirError)
{
    // A shape with something wrong in it, and the refusal it must bring.
    struct Case
    {
        // Names the case in a failure message, since all cases share the same checks.
        const char* what;
        ClumpShape shape;
        // Looked for as a part of the log, so other text may stand around it.
        const char* error;
    };
    // Starts from the default shape, which reads without error, and applies one change to it. A
    // case lists just what it breaks, and the error can be put down to that.
    const auto with = [](auto change) {
        ClumpShape shape;
        change(shape);
        return shape;
    };
    // Indices are judged against what the clump holds: two frames, so light frames 0 and 1 are
    // good and -1 and 2 are not; one geometry, so index 1 is already past the end. The unknown
    // light type also sets a frame, because without one no light is written and the type would
    // never be read. At 12 bytes a chunk header, a thousand lights need at least 12000 bytes, far
    // more than this clump has.
    const Case cases[] = {
        {"no frames", with([](ClumpShape& s) { s.frameCount = 0; }), "bad frame count 0"},
        {"a negative frame count", with([](ClumpShape& s) { s.frameCount = -1; }), "bad frame count -1"},
        {"more frames than stored", with([](ClumpShape& s) { s.frameCount = 3; }), "bad frame count 3"},
        {"a negative geometry count", with([](ClumpShape& s) { s.geometryCount = -1; }), "bad geometry count -1"},
        {"more geometries than the clump can hold", with([](ClumpShape& s) { s.geometryCount = 1000000; }),
         "bad geometry count 1000000"},
        {"a frame its own parent", with([](ClumpShape& s) { s.secondFrameParent = 1; }), "frame 1 has parent 1"},
        {"a parent read later", with([](ClumpShape& s) { s.secondFrameParent = 2; }), "frame 1 has parent 2"},
        {"a second root", with([](ClumpShape& s) { s.secondFrameParent = -1; }), "frame 1 has parent -1"},
        {"a parent below -1", with([](ClumpShape& s) { s.secondFrameParent = -3; }), "frame 1 has parent -3"},
        {"a geometry past the list", with([](ClumpShape& s) { s.atomicGeometry = 1; }),
         "atomic refers to geometry 1 of 1"},
        {"a negative geometry", with([](ClumpShape& s) { s.atomicGeometry = -1; }),
         "atomic refers to geometry -1 of 1"},
        {"a light on a missing frame", with([](ClumpShape& s) { s.lightFrame = 2; }), "damaged light"},
        {"a light on no frame", with([](ClumpShape& s) { s.lightFrame = -1; }), "damaged light"},
        {"an unknown light type", with([](ClumpShape& s) { s.lightFrame = 0, s.lightType = 7; }),
         "unknown light type 7"},
        {"a negative light count", with([](ClumpShape& s) { s.lightCount = -1; }),
         "bad counts (1 atomics, -1 lights, 0 cameras)"},
        {"a negative camera count", with([](ClumpShape& s) { s.cameraCount = -1; }),
         "bad counts (1 atomics, 0 lights, -1 cameras)"},
        // Each object takes at least a chunk header: a thousand cannot fit.
        {"more lights than the clump can hold", with([](ClumpShape& s) { s.lightCount = 1000; }),
         "bad counts (1 atomics, 1000 lights, 0 cameras)"},
        {"more cameras than the clump can hold", with([](ClumpShape& s) { s.cameraCount = 1000; }),
         "bad counts (1 atomics, 0 lights, 1000 cameras)"},
    };
    KitErrorLog log;
    for (const Case& c : cases)
    {
        // Without this, the message of an earlier case could satisfy the search for this one;
        // several cases expect the same text.
        log.Clear();
        std::vector<RwUInt8> bytes = HandBuiltClump(c.shape);
        RpClump* clump = ReadClump(bytes);
        // A failed check does not stop the loop, so one run reports all the cases that go wrong.
        EXPECT_EQ(clump, nullptr) << c.what;
        EXPECT_NE(log.Text().find(c.error), std::string::npos) << c.what << ": " << log.Text();
        // The pointer is null when the case passes. If a broken clump was accepted after all, this
        // frees it before the next case.
        RpClumpDestroy(clump);
    }
}

namespace
{
// Neither the size nor the clump is written, not even its header, and the
// reason is logged.
void ExpectNotWritten(RpClump* clump, const char* message)
{
    // Created before the two calls below, so that it is there to catch what they report.
    KitErrorLog log;
    EXPECT_EQ(RpClumpStreamGetSize(clump), 0u);
    // Starts as true, so that finding it false proves the lambda ran and the write returned null.
    bool written = true;
    // The lambda returns true whatever the write said. The outcome is kept in "written", and
    // whether any bytes came out is checked separately.
    const std::vector<RwUInt8> bytes = WriteToBytes([clump, &written](RwStream* stream) {
        written = RpClumpStreamWrite(clump, stream) != nullptr;
        return true;
    });
    EXPECT_FALSE(written) << message;
    EXPECT_TRUE(bytes.empty()) << message;
    EXPECT_NE(log.Text().find(message), std::string::npos) << log.Text();
}
}

// A newly created clump has no frame until it is given one, so nothing needs to be broken first.
TEST(RpClumpTest, AClumpWithoutAFrameIsNotWritten)
{
    RpClump* clump = RpClumpCreate();
    ExpectNotWritten(clump, "RpClumpStreamWrite: the clump has no frame");
    RpClumpDestroy(clump);
}

// The stream cannot say that an atomic or a light has no frame, or an atomic
// no geometry, and the reader takes one frame hierarchy: what the kit wrote
// for those, its reader refused. Such a clump is not written at all.
TEST(RpClumpTest, WhatTheReaderCouldNotTakeBackIsNotWritten)
{
    // The clump read here already has atomic 0 and light 0, both complete. The ones added later
    // get index 1, the number the messages name.
    ClumpShape shape;
    shape.lightFrame = 1;
    std::vector<RwUInt8> good = HandBuiltClump(shape);
    RpClump* clump = ReadClump(good);
    ASSERT_NE(clump, nullptr);
    RwFrame* root = RpClumpGetFrame(clump);
    // From here on, each step mends the fault just reported and brings in the next: no frame, no
    // geometry, a second root, then a light without a frame. The order of the steps matters, since
    // a clump with two faults might report the other one.
    RpAtomic* bare = RpAtomicCreate();
    RpClumpAddAtomic(clump, bare);
    ExpectNotWritten(clump, "RpClumpStreamWrite: atomic 1 has no frame");
    RpAtomicSetFrame(bare, root);
    ExpectNotWritten(clump, "RpClumpStreamWrite: atomic 1 has no geometry");
    // Shares the first atomic's geometry instead of making another, which the checks on the copy
    // below depend on.
    RpAtomicSetGeometry(bare, RpAtomicGetGeometry(First(clump)), 0);
    // A frame with no parent is a root of its own. Hanging the atomic on it leaves the clump with
    // two hierarchies, while a stream has room for one.
    RwFrame* apart = RwFrameCreate();
    RpAtomicSetFrame(bare, apart);
    ExpectNotWritten(clump, "RpClumpStreamWrite: the clump's frames have 2 roots");
    // The atomic has to leave this frame before the frame is destroyed, or it would be left
    // pointing at freed memory.
    RpAtomicSetFrame(bare, root->child);
    RwFrameDestroy(apart);
    RpLight* unplaced = RpLightCreate(rpLIGHTPOINT);
    RpClumpAddLight(clump, unplaced);
    ExpectNotWritten(clump, "RpClumpStreamWrite: light 1 has no frame");

    // Placed and given its geometry, all of it is written and reads back.
    RpLightSetFrame(unplaced, root);
    std::vector<RwUInt8> again =
        WriteToBytes([clump](RwStream* stream) { return RpClumpStreamWrite(clump, stream) != nullptr; });
    RpClump* copy = ReadClump(again);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(RpClumpGetNumAtomics(copy), 2);
    // Both atomics used one geometry, and they must share one again after the read instead of
    // getting a copy each.
    EXPECT_EQ(RpAtomicGetGeometry(copy->atomics[0]), RpAtomicGetGeometry(copy->atomics[1]));
    EXPECT_EQ(RpAtomicGetFrame(copy->atomics[1]), RpClumpGetFrame(copy)->child);
    ASSERT_EQ(RpClumpGetNumLights(copy), 2);
    EXPECT_EQ(RpLightGetFrame(copy->lights[1]), RpClumpGetFrame(copy));
    RpClumpDestroy(copy);
    RpClumpDestroy(clump);
}

// The sample body brings what the hand-built clump lacks: named frames, a textured material and a
// longer hierarchy. Written by the kit, it tests the writer and the reader against each other.
TEST(RpClumpTest, WrittenClumpReadsBackTheSame)
{
    const char* names[] = {"skin"};
    RwTexDictionary* dict = RtSampleBuildTextures(names, 1);
    RwTexDictionary* previous = RwTexDictionaryGetCurrent();
    // The stream carries a texture's name, and reading looks that name up in the current
    // dictionary. It therefore has to be set before ReadClump, and the old one is kept to be put
    // back at the end.
    RwTexDictionarySetCurrent(dict);
    RpClump* body = RtSampleBuildBody("skin");
    std::vector<RwUInt8> bytes = WriteToBytes([body](RwStream* s) { return RpClumpStreamWrite(body, s) != nullptr; });
    ASSERT_FALSE(bytes.empty());
    // The reported size leaves out the clump's own chunk header, so that is added to match the
    // bytes in the stream.
    EXPECT_EQ(bytes.size(), RpClumpStreamGetSize(body) + kRwChunkHeaderSize);
    RpClump* copy = ReadClump(bytes);
    ASSERT_NE(copy, nullptr);

    RwFrame* root = RpClumpGetFrame(copy);
    EXPECT_STREQ(RwFrameGetName(root), "Body");
    EXPECT_EQ(RwFrameCount(root), RwFrameCount(RpClumpGetFrame(body)));
    RpHAnimHierarchy* hierarchy = RpHAnimFrameFindHierarchy(root);
    ASSERT_NE(hierarchy, nullptr);
    EXPECT_STREQ(RwFrameGetName(hierarchy->parentFrame), "Hips");
    // In the sample body a bone's id equals its index, so this loop shows that each node was tied
    // to the right frame and not merely to some frame.
    for (int i = 0; i < rtSAMPLEBONECOUNT; ++i)
    {
        ASSERT_NE(hierarchy->nodeInfo[i].pFrame, nullptr);
        EXPECT_EQ(RpHAnimFrameGetID(hierarchy->nodeInfo[i].pFrame), i);
    }
    EXPECT_EQ(hierarchy->nodeInfo[2].flags, rpHANIMPUSHPARENTMATRIX | rpHANIMPOPPARENTMATRIX);

    const RpGeometry* a = First(body)->geometry;
    const RpGeometry* b = First(copy)->geometry;
    EXPECT_EQ(a->flags, b->flags);
    ASSERT_EQ(a->triangles.size(), b->triangles.size());
    for (size_t i = 0; i < a->triangles.size(); ++i)
    {
        // Three 16-bit vertex indices make the 6 bytes.
        EXPECT_EQ(0, std::memcmp(a->triangles[i].vertIndex, b->triangles[i].vertIndex, 6));
        EXPECT_EQ(a->triangles[i].matIndex, b->triangles[i].matIndex);
    }
    // Positions are three floats a vertex, 12 bytes, and UVs two floats, 8 bytes. They are
    // compared bit for bit, without a tolerance, because storing a float must not alter it.
    EXPECT_EQ(0, std::memcmp(a->morphTargets[0].verts.data(), b->morphTargets[0].verts.data(), 12 * a->numVertices));
    EXPECT_EQ(0, std::memcmp(a->texCoords[0].data(), b->texCoords[0].data(), 8 * a->numVertices));
    EXPECT_FLOAT_EQ(a->morphTargets[0].boundingSphere.radius, b->morphTargets[0].boundingSphere.radius);
    ASSERT_EQ(RpGeometryGetNumMaterials(b), 2);
    // The textured material found its texture again in the current dictionary.
    RwTexture* texture = nullptr;
    // Looks through both materials, so the test does not depend on which of them has the texture.
    for (RpMaterial* material : b->matList.materials)
        if (RpMaterialGetTexture(material) != nullptr)
            texture = RpMaterialGetTexture(material);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(RwTextureGetName(texture), "skin");
    ASSERT_NE(b->skin, nullptr);
    EXPECT_EQ(a->skin->vertexBoneIndices, b->skin->vertexBoneIndices);
    EXPECT_EQ(a->skin->vertexBoneWeights, b->skin->vertexBoneWeights);
    // Compared with a fixed number and not with the body, so an error common to both clumps would
    // show as well.
    EXPECT_FLOAT_EQ(b->skin->skinToBoneMatrices[2].pos.y, -3.0f);

    // The clumps go first and the dictionary last, once it is no longer the current one, so that
    // nothing still refers to it when it is destroyed.
    RpClumpDestroy(body);
    RpClumpDestroy(copy);
    RwTexDictionarySetCurrent(previous);
    RwTexDictionaryDestroy(dict);
}

// The count goes up by one when the material takes the texture and by one more for the clone.
// Clearing the first material and destroying the clone each give one back, which ends at the
// starting value.
TEST(RpClumpTest, MaterialTextureIsReferenceCounted)
{
    const char* names[] = {"wood"};
    RwTexDictionary* dict = RtSampleBuildTextures(names, 1);
    RwTexture* texture = RwTexDictionaryFindNamedTexture(dict, "wood");
    // The starting count is read and not assumed, so the test checks changes and does not care how
    // many references the dictionary holds.
    const RwInt32 before = RwTextureGetRefCount(texture);
    RpMaterial* material = RpMaterialCreate();
    RpMaterialSetTexture(material, texture);
    EXPECT_EQ(RwTextureGetRefCount(texture), before + 1);
    RpMaterial* clone = RpMaterialClone(material);
    EXPECT_EQ(RwTextureGetRefCount(texture), before + 2);
    // Clearing the original must leave the clone's reference alone, so the count drops by one and
    // not to the start.
    RpMaterialSetTexture(material, nullptr);
    EXPECT_EQ(RwTextureGetRefCount(texture), before + 1);
    RpMaterialDestroy(clone);
    EXPECT_EQ(RwTextureGetRefCount(texture), before);
    RpMaterialDestroy(material);
    RwTexDictionaryDestroy(dict);
}

// Short names live in the frame itself and long ones on the heap: both kinds
// set, clone, stream and clear alike, and a stored name stops at a zero.
TEST(RpClumpTest, FrameNamesOfEveryLengthSurviveCopiesAndStreams)
{
    // With their closing zero these take 1, 5, 24, 25 and 301 bytes. The two middle ones differ by
    // a single byte, where a mistake in counting the zero would show.
    const std::string names[] = {"", "Hips", std::string(23, 'a'), std::string(24, 'b'), std::string(300, 'c')};
    for (const std::string& name : names)
    {
        RwFrame* frame = RwFrameCreate();
        // A long name is set first, so that every name under test replaces one kept on the heap,
        // including the short ones that go back into the frame.
        RwFrameSetName(frame, "a name to replace, longer than the frame holds itself");
        RwFrameSetName(frame, name.c_str());
        // One side is a std::string, so this compares the text and not two pointers.
        EXPECT_EQ(RwFrameGetName(frame), name);
        RwFrame* clone = RwFrameCloneHierarchy(frame);
        EXPECT_EQ(RwFrameGetName(clone), name);
        std::vector<RwUInt8> bytes =
            WriteToBytes([frame](RwStream* s) { return RwFramePluginRegistry().WriteExtension(s, frame); });
        // Gone before the bytes are read. The clone, checked again further down, must therefore
        // hold a name of its own and not point into this frame.
        RwFrameDestroy(frame);
        RwFrame* read = RwFrameCreate();
        // The stream reads through this object, so it must outlive the stream; hence the close
        // before the end of the scope.
        RwMemory memory;
        RwStream* stream = OpenBytes(bytes, memory);
        EXPECT_TRUE(RwFramePluginRegistry().ReadExtension(stream, read));
        RwStreamClose(stream, nullptr);
        EXPECT_EQ(RwFrameGetName(read), name);
        // A null name clears, and the getter then returns an empty string and not null.
        RwFrameSetName(clone, nullptr);
        EXPECT_STREQ(RwFrameGetName(clone), "");
        RwFrameDestroy(clone);
        RwFrameDestroy(read);
    }
    FixtureBytes f;
    // The length is given as 8 because the text has a zero inside: three letters, the zero, then
    // four letters that must not become part of the name.
    f.Chunk(rwID_EXTENSION, [](FixtureBytes& e) { e.Chunk(rwID_NODENAMEPLUGIN, [](FixtureBytes& n) { n.Raw("Arm\0junk", 8); }); });
    RwFrame* frame = RwFrameCreate();
    RwMemory memory;
    RwStream* stream = OpenBytes(f.bytes, memory);
    EXPECT_TRUE(RwFramePluginRegistry().ReadExtension(stream, frame));
    RwStreamClose(stream, nullptr);
    EXPECT_STREQ(RwFrameGetName(frame), "Arm");
    RwFrameDestroy(frame);
}

TEST(RpClumpTest, CloneCopiesFramesAndLightsAndSharesGeometry)
{
    RpClump* body = RtSampleBuildBody(nullptr);
    RpLight* lamp = RpLightCreate(rpLIGHTPOINT);
    const RwRGBAReal warm = {1.0f, 0.8f, 0.5f, 1.0f};
    RpLightSetColor(lamp, &warm);
    RpLightSetRadius(lamp, 3.5f);
    RpLightSetFlags(lamp, rpLIGHTLIGHTWORLD);
    // The lamp hangs on the root's child and not on the root, so the clone has to find the
    // matching frame in its own hierarchy to pass the check below.
    RpLightSetFrame(lamp, RpClumpGetFrame(body)->child);
    RpClumpAddLight(body, lamp);
    RpClump* copy = RpClumpClone(body);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(RpClumpGetFrame(copy), RpClumpGetFrame(body));
    EXPECT_EQ(RwFrameCount(RpClumpGetFrame(copy)), RwFrameCount(RpClumpGetFrame(body)));
    EXPECT_EQ(First(copy)->geometry, First(body)->geometry);
    // One reference from each clump's atomic.
    EXPECT_EQ(First(copy)->geometry->refCount, 2);
    EXPECT_EQ(RpAtomicGetFrame(First(copy)), RpClumpGetFrame(copy));
    RpHAnimHierarchy* copied = RpSkinAtomicGetHAnimHierarchy(First(copy));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, RpSkinAtomicGetHAnimHierarchy(First(body)));
    // A copied hierarchy could still point at the original's frames. Walking up from node 4 to the
    // root shows that it was tied to the new ones.
    EXPECT_EQ(RwFrameGetRoot(copied->nodeInfo[4].pFrame), RpClumpGetFrame(copy));
    ASSERT_EQ(RpClumpGetNumLights(copy), 1);
    const RpLight* lampCopy = copy->lights[0];
    EXPECT_NE(lampCopy, lamp);
    EXPECT_EQ(RpLightGetType(lampCopy), rpLIGHTPOINT);
    EXPECT_EQ(RpLightGetFrame(lampCopy), RpClumpGetFrame(copy)->child);
    EXPECT_FLOAT_EQ(RpLightGetColor(lampCopy)->blue, 0.5f);
    EXPECT_FLOAT_EQ(RpLightGetRadius(lampCopy), 3.5f);
    EXPECT_EQ(RpLightGetFlags(lampCopy), static_cast<RwUInt32>(rpLIGHTLIGHTWORLD));
    // The original is destroyed first on purpose: the shared geometry must live on with the one
    // reference the copy holds.
    RpClumpDestroy(body);
    EXPECT_EQ(First(copy)->geometry->refCount, 1);
    RpClumpDestroy(copy);
}

TEST(RpClumpTest, RenderHandsAtomicsToTheBackendInOrderWithLights)
{
    // Setting a backend returns the one it replaces. The test owns that until it is moved back in
    // the last line.
    auto previous = RwSetBackend(std::make_unique<RwRecordingBackend>());
    // The cast holds because a recording backend was installed on the line before.
    auto& recorder = static_cast<RwRecordingBackend&>(RwGetBackend());
    RpClump* prop = RtSampleBuildProp(nullptr);
    RpAtomic* second = RpAtomicClone(First(prop));
    // The clone is given its frame explicitly, and it is added after the original, which fixes the
    // draw order checked below.
    RpAtomicSetFrame(second, RpClumpGetFrame(prop));
    RpClumpAddAtomic(prop, second);

    // The upper corner comes first, then the lower one.
    RwBBox box{{100, 100, 100}, {-100, -100, -100}};
    RpWorld* world = RpWorldCreate(&box);
    RpLight* ambient = RpLightCreate(rpLIGHTAMBIENT);
    const RwRGBAReal grey = {0.25f, 0.25f, 0.25f, 1.0f};
    RpLightSetColor(ambient, &grey);
    RpLight* sun = RpLightCreate(rpLIGHTDIRECTIONAL);
    RwFrame* sunFrame = RwFrameCreate();
    const RwV3d xAxis = {1, 0, 0};
    RwFrameRotate(sunFrame, &xAxis, 90.0f, rwCOMBINEREPLACE); // at turns from +z to -y: shining down
    RpLightSetFrame(sun, sunFrame);
    RpWorldAddLight(world, ambient);
    RpWorldAddLight(world, sun);
    RpWorldAddClump(world, prop);

    // The lambda captures nothing, so it converts to the plain function pointer a callback needs.
    // It marks the atomic and then calls the default callback, which does the drawing; without
    // that call there would be no second draw to check.
    RpAtomicSetRenderCallBack(second, [](RpAtomic* atomic) -> RpAtomic* {
        RpAtomicSetFlags(atomic, RpAtomicGetFlags(atomic) | 0x100); // marks the custom call
        return AtomicDefaultRenderCallBack(atomic);
    });
    RpClumpRender(prop);
    // Has to stop the test if it fails, since the lines below index into the draws.
    ASSERT_EQ(recorder.draws.size(), 2u);
    EXPECT_EQ(recorder.draws[0].kind, RwRecordingBackend::Kind::Atomic);
    EXPECT_EQ(recorder.draws[0].atomic, First(prop));
    EXPECT_EQ(recorder.draws[1].atomic, second);
    EXPECT_TRUE(RpAtomicGetFlags(second) & 0x100);
    // Ambient light is recorded as a colour of its own, so of the two lights in the world only the
    // sun appears in the list of lights.
    EXPECT_FLOAT_EQ(recorder.draws[0].ambient.red, 0.25f);
    ASSERT_EQ(recorder.draws[0].lights.size(), 1u);
    EXPECT_NEAR(recorder.draws[0].lights[0].direction.y, -1.0f, 1e-5f);
    // The prop has no skin, so no bone matrices go with its draw.
    EXPECT_TRUE(recorder.draws[0].boneMatrices.empty());

    // An atomic without the render flag is skipped.
    recorder.ClearRecord();
    // Zero clears the render bit along with the 0x100 mark left by the callback.
    RpAtomicSetFlags(second, 0);
    RpClumpRender(prop);
    EXPECT_EQ(recorder.draws.size(), 1u);

    // The world goes before the lights it refers to, and the sun before its frame. The old backend
    // returns last, after all that was made under the recorder is gone.
    RpWorldDestroy(world);
    RpLightDestroy(ambient);
    RpLightDestroy(sun);
    RwFrameDestroy(sunFrame);
    RpClumpDestroy(prop);
    RwSetBackend(std::move(previous));
}

TEST(RpClumpTest, DamagedStreamsFailWithoutCrashing)
{
    // The undamaged clump is the base; each check works on its own copy, so one kind of damage
    // does not add to another.
    const std::vector<RwUInt8> good = HandBuiltClump();
    // Truncated at many points.
    for (size_t cut = 0; cut < good.size(); cut += 7)
    {
        // Keeps the first "cut" bytes, starting with none at all. As 7 is odd, the cuts fall
        // inside four-byte words as well as between them.
        std::vector<RwUInt8> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_EQ(ReadClump(bytes), nullptr) << cut;
    }
    // A child chunk whose size runs past its parent: the frame list struct.
    {
        std::vector<RwUInt8> bytes = good;
        // clump header (12) + struct (12 + 12) + frame list header (12) + struct header: its size field
        const size_t sizeField = 12 + 24 + 12 + 4;
        // Still positive when taken as a signed 32-bit number, so a check for negative sizes alone
        // would not catch it.
        const RwUInt32 huge = 0x7FFFFFF0;
        std::memcpy(&bytes[sizeField], &huge, 4);
        EXPECT_EQ(ReadClump(bytes), nullptr);
    }
    // Huge counts: atomics, frames.
    for (size_t field : {size_t(12 + 12), size_t(12 + 24 + 24)})
    {
        std::vector<RwUInt8> bytes = good;
        // About 268 million, positive but too large to multiply in 32 bits: at 56 bytes a frame it
        // makes 15032385536 bytes. The two offsets are the atomic count at 24 and the frame count
        // at 60.
        const RwInt32 huge = 0x10000000;
        std::memcpy(&bytes[field], &huge, 4);
        EXPECT_EQ(ReadClump(bytes), nullptr) << field;
    }
}

TEST(RpGeometryTest, CreateLocksAndSortGroupsMaterials)
{
    RpGeometry* geometry = RpGeometryCreate(3, 3, rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED);
    ASSERT_NE(geometry, nullptr);
    EXPECT_TRUE(geometry->locked);
    RpMaterial* a = RpMaterialCreate();
    RpMaterial* b = RpMaterialCreate();
    // A material joins the geometry's list when a triangle first uses it. The triangles take b, a,
    // b, so b gets index 0 and a index 1.
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[0], b);
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[1], a);
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[2], b);
    // Indices in falling order mark this triangle, so it can be recognised after the sort.
    RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[1], 2, 1, 0);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    // The first vertex is no corner of the box around them.
    target->verts = {{2, 0, 0}, {0, 0, 0}, {0, 2, 0}};
    const RwUInt32 revision = geometry->revision;
    // Unlocking works out the bounding sphere. The vertices span a box from (0, 0) to (2, 2), so
    // the centre is (1, 1) and the radius is the distance to a corner, the square root of 2.
    RpGeometryUnlock(geometry);
    EXPECT_FALSE(geometry->locked);
    EXPECT_GT(geometry->revision, revision) << "an unlocked geometry is drawn anew";
    EXPECT_FLOAT_EQ(target->boundingSphere.center.x, 1.0f);
    EXPECT_FLOAT_EQ(target->boundingSphere.center.y, 1.0f);
    EXPECT_NEAR(target->boundingSphere.radius, std::sqrt(2.0f), 1e-5f);
    const RwUInt32 unlocked = geometry->revision;
    // Before the sort the material indices run 0, 1, 0; after it they run 0, 0, 1, and the middle
    // triangle has moved to the end.
    RpGeometrySortByMaterial(geometry);
    EXPECT_GT(geometry->revision, unlocked);
    EXPECT_EQ(geometry->triangles[0].matIndex, 0);
    EXPECT_EQ(geometry->triangles[1].matIndex, 0);
    EXPECT_EQ(geometry->triangles[2].matIndex, 1);
    // The material-a triangle moved whole.
    EXPECT_EQ(geometry->triangles[2].vertIndex[0], 2);
    EXPECT_EQ(geometry->triangles[2].vertIndex[1], 1);
    EXPECT_EQ(geometry->triangles[2].vertIndex[2], 0);

    // Lookups past either end find nothing.
    EXPECT_EQ(RpGeometryGetMaterial(geometry, 1), a);
    EXPECT_EQ(RpGeometryGetMaterial(geometry, 2), nullptr);
    EXPECT_EQ(RpGeometryGetMaterial(geometry, -1), nullptr);
    EXPECT_EQ(RpGeometryGetMorphTarget(geometry, 1), nullptr);
    EXPECT_EQ(RpGeometryGetMorphTarget(geometry, -1), nullptr);
    EXPECT_NE(RpGeometryGetVertexTexCoords(geometry, 1), nullptr);
    EXPECT_EQ(RpGeometryGetVertexTexCoords(geometry, 0), nullptr);
    EXPECT_EQ(RpGeometryGetVertexTexCoords(geometry, 2), nullptr);
    // Gives up the test's own references. The geometry took references too, and those go when it
    // is destroyed below.
    RpMaterialDestroy(a);
    RpMaterialDestroy(b);
    RpGeometryDestroy(geometry);
    // Vertex indices are 16 bits wide, so 70000 vertices could not all be addressed. Negative
    // counts are refused as well.
    EXPECT_EQ(RpGeometryCreate(70000, 1, 0), nullptr);
    EXPECT_EQ(RpGeometryCreate(-1, 1, 0), nullptr);
    EXPECT_EQ(RpGeometryCreate(3, -1, 0), nullptr);
    // Zero is a valid count, unlike a negative one; such a geometry exists but has no triangle
    // array to point to.
    RpGeometry* empty = RpGeometryCreate(0, 0, rpGEOMETRYPOSITIONS);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(RpGeometryGetTriangles(empty), nullptr);
    RpGeometryDestroy(empty);
}

TEST(RpUserDataTest, HandBuiltArraysAndAClumpRoundTrip)
{
    // A frame's Extension holding one string array and one integer array.
    FixtureBytes f;
    f.Chunk(rwID_EXTENSION, [](FixtureBytes& e) {
        e.Chunk(0x11F, [](FixtureBytes& u) {
            // Two arrays. Each is a name with its length, a type, a number of elements and then
            // the elements.
            u.I32(2);
            // Lengths include the closing zero: "tag" takes 4 bytes and "door" 5. That lets the
            // reader use the text as a C string.
            u.I32(4).Raw("tag", 4).I32(rpSTRINGUSERDATA).I32(1).I32(5).Raw("door", 5);
            // Two integers, one of them negative, to show that the sign is kept.
            u.I32(3).Raw("id", 3).I32(rpINTUSERDATA).I32(2).I32(7).I32(-9);
        });
    });
    RwFrame* frame = RwFrameCreate();
    RwMemory memory;
    RwStream* stream = OpenBytes(f.bytes, memory);
    ASSERT_TRUE(RwFramePluginRegistry().ReadExtension(stream, frame));
    RwStreamClose(stream, nullptr);
    ASSERT_EQ(RwFrameGetUserDataArrayCount(frame), 2);
    RpUserDataArray* tag = RwFrameGetUserDataArray(frame, 0);
    EXPECT_STREQ(RpUserDataArrayGetName(tag), "tag");
    EXPECT_STREQ(RpUserDataArrayGetString(tag, 0), "door");
    // The second element of the second array, so both indices count from 0.
    EXPECT_EQ(RpUserDataArrayGetInt(RwFrameGetUserDataArray(frame, 1), 1), -9);
    // The same bytes come out again.
    std::vector<RwUInt8> written =
        WriteToBytes([frame](RwStream* s) { return RwFramePluginRegistry().WriteExtension(s, frame); });
    std::vector<RwUInt8> expected = f.bytes;
    // Other frame plug-ins (names, hierarchy ids) write nothing for this frame.
    EXPECT_EQ(written, expected);
    RwFrameDestroy(frame);

    // Geometry user data travels with a clump.
    RpClump* prop = RtSampleBuildProp(nullptr);
    RpGeometry* geometry = RpAtomicGetGeometry(First(prop));
    // The array's index is returned and used to reach it again, so the test does not assume which
    // place it got.
    const RwInt32 index = RpGeometryAddUserDataArray(geometry, "weight", rpREALUSERDATA, 1);
    RpUserDataArraySetReal(RpGeometryGetUserDataArray(geometry, index), 0, 2.5f);
    std::vector<RwUInt8> bytes = WriteToBytes([prop](RwStream* s) { return RpClumpStreamWrite(prop, s) != nullptr; });
    RpClump* copy = ReadClump(bytes);
    ASSERT_NE(copy, nullptr);
    RpGeometry* copied = RpAtomicGetGeometry(First(copy));
    ASSERT_EQ(RpGeometryGetUserDataArrayCount(copied), 1);
    EXPECT_FLOAT_EQ(RpUserDataArrayGetReal(RpGeometryGetUserDataArray(copied, 0), 0), 2.5f);
    RpClumpDestroy(prop);
    RpClumpDestroy(copy);
}

TEST(RpClumpTest, AnAtomicOutsideAWorldIsLitByTheCameraWorldAndSkinnedAtomicsCarryBones)
{
    auto previous = RwSetBackend(std::make_unique<RwRecordingBackend>());
    auto& recorder = static_cast<RwRecordingBackend&>(RwGetBackend());
    RwBBox box{{10, 10, 10}, {-10, -10, -10}};
    RpWorld* world = RpWorldCreate(&box);
    RpLight* point = RpLightCreate(rpLIGHTPOINT);
    RwFrame* lightFrame = RwFrameCreate();
    const RwV3d above = {0, 5, 0};
    RwFrameTranslate(lightFrame, &above, rwCOMBINEREPLACE);
    RpLightSetFrame(point, lightFrame);
    RpLightSetRadius(point, 20.0f);
    RpWorldAddLight(world, point);
    RwCamera* camera = RwCameraCreate();
    RwFrame* cameraFrame = RwFrameCreate();
    RwCameraSetFrame(camera, cameraFrame);
    // This is what lights the body: the camera belongs to the world that holds the light, and the
    // body itself is never added to a world.
    RpWorldAddCamera(world, camera);
    EXPECT_EQ(RpCameraGetWorld(camera), world);

    RpClump* body = RtSampleBuildBody(nullptr);
    // Drawing has to happen between this call and the matching end, which is what makes the camera
    // current. The recorded draw is then checked to name this camera.
    ASSERT_TRUE(RwBackendBeginUpdate(RwCameraGetBackendView(camera)));
    RpClumpRender(body);
    RwBackendEndUpdate();
    ASSERT_EQ(recorder.draws.size(), 1u);
    const RwRecordingBackend::Draw& draw = recorder.draws[0];
    EXPECT_EQ(draw.camera, camera);
    ASSERT_EQ(draw.lights.size(), 1u);
    EXPECT_EQ(draw.lights[0].type, rpLIGHTPOINT);
    // The light's position comes from its frame, which was moved up to (0, 5, 0).
    EXPECT_FLOAT_EQ(draw.lights[0].position.y, 5.0f);
    EXPECT_FLOAT_EQ(draw.lights[0].radius, 20.0f);
    // One matrix for each bone of the sample skeleton, where the unskinned prop had none.
    EXPECT_EQ(draw.boneMatrices.size(), size_t(rtSAMPLEBONECOUNT));

    // Destroying the camera takes it out of the world.
    RwCameraDestroy(camera);
    // The world must drop its pointer when the camera goes, or it would keep one to freed memory.
    EXPECT_TRUE(world->cameras.empty());
    RpClumpDestroy(body);
    // The world goes before the light, and the light before the frame it hangs on.
    RpWorldDestroy(world);
    RpLightDestroy(point);
    RwFrameDestroy(lightFrame);
    RwFrameDestroy(cameraFrame);
    RwSetBackend(std::move(previous));
}
