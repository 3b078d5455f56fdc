#include "RwSceneTestSupport.h"

#include "platform/rw/RpClump.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RtSampleScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectNear(const RwV3d& v, RwV3d expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

// Two nodes, keyed at 0 and 2 seconds. The first keyframes' links hold what
// other writers leave there (junk); the later ones point back by byte offset.
std::vector<RwUInt8> HandBuiltAnimation()
{
    FixtureBytes f;
    f.Chunk(rwID_ANIMANIMATION, [](FixtureBytes& a) {
        a.I32(0x100).I32(1).I32(4).I32(0).F32(2.0f);
        const float s = std::sqrt(0.5f);
        a.F32(0).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).I32(-1);        // node 0 at 0
        a.F32(0).F32(0).F32(0).F32(0).F32(1).F32(0).F32(1).F32(0).I32(0);         // node 1 at 0
        a.F32(2).F32(0).F32(0).F32(s).F32(s).F32(4).F32(0).F32(0).I32(0);         // node 0 at 2
        a.F32(2).F32(0).F32(0).F32(0).F32(1).F32(0).F32(3).F32(0).I32(36);        // node 1 at 2
    });
    return f.bytes;
}

RtAnimAnimation* ReadAnimation(std::vector<RwUInt8>& bytes)
{
    return ReadFoundChunk(bytes, rwID_ANIMANIMATION, RtAnimAnimationStreamRead);
}

RwV3d Apply(const RwMatrix& m, RwV3d p)
{
    RwV3d out;
    RwV3dTransformPoint(&out, &p, &m);
    return out;
}
}

TEST(RtAnimTest, ReadsAHandBuiltAnimationAndInterpolates)
{
    std::vector<RwUInt8> bytes = HandBuiltAnimation();
    RtAnimAnimation* animation = ReadAnimation(bytes);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(RtAnimAnimationGetNumNodes(animation), 2);
    EXPECT_EQ(RtAnimAnimationGetNumKeyFrames(animation), 4);
    EXPECT_FLOAT_EQ(RtAnimAnimationGetDuration(animation), 2.0f);
    EXPECT_EQ(animation->frames[3].prevFrame, 1);

    RtAnimInterpolator* interpolator = RtAnimInterpolatorCreate(2, kRpHAnimStdKeyFrameStreamSize);
    ASSERT_TRUE(RtAnimInterpolatorSetCurrentAnim(interpolator, animation));
    ASSERT_TRUE(RtAnimInterpolatorSetCurrentTime(interpolator, 1.0f));
    // Half way: node 0 turned 45 degrees about z and moved to x = 2; node 1 at y = 2.
    const RtAnimInterpFrame* node0 = RtAnimInterpolatorGetInterpFrame(interpolator, 0);
    EXPECT_NEAR(node0->q.real, std::cos(3.14159265f / 8.0f), 1e-5f);
    EXPECT_NEAR(node0->q.imag.z, std::sin(3.14159265f / 8.0f), 1e-5f);
    ExpectNear(node0->t, {2, 0, 0});
    ExpectNear(RtAnimInterpolatorGetInterpFrame(interpolator, 1)->t, {0, 2, 0});
    // Past the end holds the last pose; adding time wraps.
    RtAnimInterpolatorSetCurrentTime(interpolator, 5.0f);
    ExpectNear(RtAnimInterpolatorGetInterpFrame(interpolator, 1)->t, {0, 3, 0});
    RtAnimInterpolatorAddAnimTime(interpolator, 0.5f); // 2.5 wraps to 0.5
    EXPECT_NEAR(interpolator->currentTime, 0.5f, 1e-5f);
    ExpectNear(RtAnimInterpolatorGetInterpFrame(interpolator, 1)->t, {0, 1.5f, 0});

    // Written and read back: the same keyframes, links and all.
    std::vector<RwUInt8> written =
        WriteToBytes([animation](RwStream* s) { return RtAnimAnimationStreamWrite(animation, s) != nullptr; });
    RtAnimAnimation* copy = ReadAnimation(written);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->frames.size(), animation->frames.size());
    for (size_t i = 0; i < copy->frames.size(); ++i)
    {
        EXPECT_EQ(copy->frames[i].prevFrame, animation->frames[i].prevFrame);
        EXPECT_EQ(0, std::memcmp(&copy->frames[i].q, &animation->frames[i].q, 16));
    }
    RtAnimAnimationDestroy(copy);
    RtAnimInterpolatorDestroy(interpolator);
    RtAnimAnimationDestroy(animation);
}

TEST(RtAnimTest, BlendAndAddTables)
{
    const RtQuat identity{{0, 0, 0}, 1};
    const RtQuat quarterZ = RtQuatRotation({0, 0, 1}, 90.0f);
    const RtQuat quarterX = RtQuatRotation({1, 0, 0}, 90.0f);
    RtAnimInterpolator* a = RtAnimInterpolatorCreate(1, 36);
    RtAnimInterpolator* b = RtAnimInterpolatorCreate(1, 36);
    RtAnimInterpolator* out = RtAnimInterpolatorCreate(1, 36);
    const struct
    {
        RtQuat qa;
        RwV3d ta;
        RtQuat qb;
        RwV3d tb;
        float alpha;
        RwV3d rotatedX; // where the x axis goes
        RwV3d t;
    } blends[] = {
        {identity, {0, 0, 0}, quarterZ, {2, 4, 0}, 0.0f, {1, 0, 0}, {0, 0, 0}},
        {identity, {0, 0, 0}, quarterZ, {2, 4, 0}, 1.0f, {0, 1, 0}, {2, 4, 0}},
        {identity, {0, 0, 0}, quarterZ, {2, 4, 0}, 0.5f, {std::sqrt(0.5f), std::sqrt(0.5f), 0}, {1, 2, 0}},
        {quarterZ, {1, 1, 1}, quarterZ, {3, 1, 1}, 0.25f, {0, 1, 0}, {1.5f, 1, 1}},
    };
    for (const auto& c : blends)
    {
        a->frames[0] = {c.qa, c.ta};
        b->frames[0] = {c.qb, c.tb};
        RtAnimInterpolatorBlend(out, a, b, c.alpha);
        RwMatrix m;
        RtAnimInterpFrameToMatrix(&out->frames[0], &m);
        ExpectNear(m.right, c.rotatedX);
        ExpectNear(m.pos, c.t);
    }
    const struct
    {
        RtQuat base;
        RtQuat delta;
        RwV3d rotatedX;
        RwV3d rotatedY;
    } adds[] = {
        {identity, quarterZ, {0, 1, 0}, {-1, 0, 0}},
        {quarterZ, identity, {0, 1, 0}, {-1, 0, 0}},
        // Delta first (about x, in the node's own space), then the base (about z).
        {quarterZ, quarterX, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : adds)
    {
        a->frames[0] = {c.base, {1, 0, 0}};
        b->frames[0] = {c.delta, {0, 2, 0}};
        RtAnimInterpolatorAddTogether(out, a, b);
        RwMatrix m;
        RtAnimInterpFrameToMatrix(&out->frames[0], &m);
        ExpectNear(m.right, c.rotatedX);
        ExpectNear(m.up, c.rotatedY);
        ExpectNear(m.pos, {1, 2, 0});
    }
    RtAnimInterpolatorDestroy(a);
    RtAnimInterpolatorDestroy(b);
    RtAnimInterpolatorDestroy(out);
}

TEST(RtAnimTest, DeltaAddedToItsBaseGivesTheAnimationBack)
{
    RtAnimAnimation* walk = RtSampleBuildWalk();
    RtAnimAnimation* delta = RtSampleBuildWalk();
    ASSERT_NE(RtAnimAnimationMakeDelta(delta, rtSAMPLEBONECOUNT, 0.0f), nullptr);
    RtAnimInterpolator* base = RtAnimInterpolatorCreate(rtSAMPLEBONECOUNT, 36);
    RtAnimInterpolator* added = RtAnimInterpolatorCreate(rtSAMPLEBONECOUNT, 36);
    RtAnimInterpolator* full = RtAnimInterpolatorCreate(rtSAMPLEBONECOUNT, 36);
    RtAnimInterpolator* out = RtAnimInterpolatorCreate(rtSAMPLEBONECOUNT, 36);
    RtAnimInterpolatorSetCurrentAnim(base, walk);
    RtAnimInterpolatorSetCurrentAnim(added, delta);
    RtAnimInterpolatorSetCurrentAnim(full, walk);
    RtAnimInterpolatorSetCurrentTime(added, 0.5f);
    RtAnimInterpolatorSetCurrentTime(full, 0.5f);
    RtAnimInterpolatorAddTogether(out, base, added); // base at time 0
    for (int node = 0; node < rtSAMPLEBONECOUNT; ++node)
    {
        RwMatrix expected;
        RwMatrix actual;
        RtAnimInterpFrameToMatrix(&full->frames[node], &expected);
        RtAnimInterpFrameToMatrix(&out->frames[node], &actual);
        ExpectNear(actual.right, expected.right);
        ExpectNear(actual.up, expected.up);
        ExpectNear(actual.pos, expected.pos);
    }
    for (RtAnimInterpolator* i : {base, added, full, out})
        RtAnimInterpolatorDestroy(i);
    RtAnimAnimationDestroy(walk);
    RtAnimAnimationDestroy(delta);
}

TEST(RtAnimTest, DamagedAnimationsAreRefused)
{
    const std::vector<RwUInt8> good = HandBuiltAnimation();
    for (size_t cut = 0; cut < good.size(); cut += 5)
    {
        std::vector<RwUInt8> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_EQ(ReadAnimation(bytes), nullptr) << cut;
    }
    const struct
    {
        size_t offset;
        RwInt32 value;
    } patches[] = {
        {12 + 8, 0x7FFFFFFF},           // keyframe count
        {12 + 4, 2},                    // unknown keyframe type
        {12 + 20 + 3 * 36 + 32, 36 * 3}, // a link to itself
        {12 + 20 + 3 * 36 + 32, 7},      // a link inside a keyframe
    };
    for (const auto& patch : patches)
    {
        std::vector<RwUInt8> bytes = good;
        std::memcpy(&bytes[patch.offset], &patch.value, 4);
        EXPECT_EQ(ReadAnimation(bytes), nullptr) << patch.offset;
    }
}

TEST(RpHAnimTest, PushAndPopPlaceTheSkeleton)
{
    RpClump* body = RtSampleBuildBody(nullptr);
    RpHAnimHierarchy* hierarchy = RpHAnimFrameFindHierarchy(RpClumpGetFrame(body));
    ASSERT_NE(hierarchy, nullptr);
    RtAnimAnimation* walk = RtSampleBuildWalk();
    ASSERT_TRUE(RpHAnimHierarchySetCurrentAnim(hierarchy, walk));
    RpHAnimHierarchyUpdateMatrices(hierarchy);
    const RwMatrix* m = RpHAnimHierarchyGetMatrixArray(hierarchy);
    // At time 0 the bones sit at their joints (the body frame is at the origin).
    ExpectNear(m[rtSAMPLEBONEHIPS].pos, {0, 1, 0});
    ExpectNear(m[rtSAMPLEBONESPINE].pos, {0, 2, 0});
    ExpectNear(m[rtSAMPLEBONEHEAD].pos, {0, 3, 0});
    ExpectNear(m[rtSAMPLEBONEARML].pos, {1, 2.5f, 0}); // a sibling of the head: the spine's matrix came back
    ExpectNear(m[rtSAMPLEBONEARMR].pos, {-1, 2.5f, 0});

    // The body moved: world matrices follow.
    const RwV3d shift = {10, 0, 0};
    RwFrameTranslate(RpClumpGetFrame(body), &shift, rwCOMBINEPOSTCONCAT);
    RpHAnimHierarchyUpdateMatrices(hierarchy);
    ExpectNear(m[rtSAMPLEBONEARMR].pos, {9, 2.5f, 0});
    RpHAnimHierarchySetFlags(hierarchy, rpHANIMHIERARCHYLOCALSPACEMATRICES);
    RpHAnimHierarchyUpdateMatrices(hierarchy);
    ExpectNear(m[rtSAMPLEBONEARMR].pos, {-1, 2.5f, 0});
    RpClumpDestroy(body);
    RtAnimAnimationDestroy(walk);
}

// Each node takes the first frame with its id in a depth-first walk from the
// hierarchy's frame; an id no frame carries leaves its node without one, and
// attaching again forgets frames that no longer carry the id.
TEST(RpHAnimTest, AttachFindsTheFirstFrameDepthFirstForEachId)
{
    RwFrame* root = RwFrameCreate();
    RwFrame* a = RwFrameCreate();
    RwFrame* aChild = RwFrameCreate();
    RwFrame* b = RwFrameCreate();
    RwFrameAddChild(root, a);
    RwFrameAddChild(a, aChild);
    RwFrameAddChild(root, b);
    RpHAnimFrameSetID(root, 10);
    RpHAnimFrameSetID(a, 20);
    RpHAnimFrameSetID(aChild, 30); // found below a before its sibling b
    RpHAnimFrameSetID(b, 30);
    const RwInt32 ids[] = {30, 10, 40, 20, 30};
    RpHAnimHierarchy* hierarchy = RpHAnimHierarchyCreate(5, nullptr, ids, 0, kRpHAnimStdKeyFrameStreamSize);
    ASSERT_NE(hierarchy, nullptr);
    RpHAnimFrameSetHierarchy(root, hierarchy);
    ASSERT_TRUE(RpHAnimHierarchyAttach(hierarchy));
    const RwFrame* expected[] = {aChild, root, nullptr, a, aChild};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(hierarchy->nodeInfo[i].pFrame, expected[i]) << i;

    RpHAnimFrameSetID(aChild, -1);
    ASSERT_TRUE(RpHAnimHierarchyAttach(hierarchy));
    EXPECT_EQ(hierarchy->nodeInfo[0].pFrame, b);
    EXPECT_EQ(hierarchy->nodeInfo[4].pFrame, b);
    EXPECT_EQ(hierarchy->nodeInfo[2].pFrame, nullptr);
    RwFrameDestroyHierarchy(root);
}

TEST(RpHAnimTest, SkinningBindPoseAndATurnedBone)
{
    RpClump* body = RtSampleBuildBody(nullptr);
    RpAtomic* atomic = body->atomics[0];
    RpHAnimHierarchy* hierarchy = RpSkinAtomicGetHAnimHierarchy(atomic);
    ASSERT_NE(hierarchy, nullptr);
    const RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    RpHAnimHierarchySetFlags(hierarchy, rpHANIMHIERARCHYLOCALSPACEMATRICES);
    ASSERT_TRUE(RpHAnimHierarchySetBindPose(hierarchy, geometry->skin));
    std::vector<RwMatrix> bones;
    ASSERT_TRUE(RpSkinAtomicCalcBoneMatrices(atomic, bones));
    // Bind pose: every vertex comes out where it was modelled.
    for (int v = 0; v < geometry->numVertices; ++v)
    {
        const RwUInt32 bone = geometry->skin->vertexBoneIndices[v] & 0xFF;
        const RwV3d modelled = geometry->morphTargets[0].verts[v];
        ExpectNear(Apply(bones[bone], modelled), modelled);
    }

    // Turn the left arm 90 degrees about z at its joint: its front vertex at
    // (1, 2.5, 0.25) stays (it sits on the joint), while a point one unit out
    // along x on that bone swings up to (1, 3.5, 0.25).
    RtAnimInterpolator* pose = hierarchy->currentAnim;
    const RwV3d offsets[rtSAMPLEBONECOUNT] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0.5f, 0}, {-1, 0.5f, 0}};
    for (int node = 0; node < rtSAMPLEBONECOUNT; ++node)
        pose->frames[node] = {{{0, 0, 0}, 1}, offsets[node]};
    pose->frames[rtSAMPLEBONEARML].q = RtQuatRotation({0, 0, 1}, 90.0f);
    RpHAnimHierarchyUpdateMatrices(hierarchy);
    ASSERT_TRUE(RpSkinAtomicCalcBoneMatrices(atomic, bones));
    ExpectNear(Apply(bones[rtSAMPLEBONEARML], {1, 2.5f, 0.25f}), {1, 2.5f, 0.25f});
    ExpectNear(Apply(bones[rtSAMPLEBONEARML], {2, 2.5f, 0.25f}), {1, 3.5f, 0.25f});
    // The other arm is untouched.
    ExpectNear(Apply(bones[rtSAMPLEBONEARMR], {-2, 2.5f, 0}), {-2, 2.5f, 0});
    RpClumpDestroy(body);
}
