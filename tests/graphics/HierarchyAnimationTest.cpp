/*
 * Tests helpers that read a skeleton's tree and pose, and that turn animations into flat keyframe
 * records and back. An animation links each keyframe by index to the same node's previous one,
 * while a record names its node; so one direction follows the links and the other orders the
 * records and makes the links again. Small hand-made trees and animations cover the edge cases,
 * and a sample body and walk supply a real pose.
 */
#include "graphics/HierarchyAnimation.h"

#include "platform/rw/RpClump.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RtSampleScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Root > (A > A1, B): A pushes (B follows its subtree), A1 and B pop.
RpHAnimHierarchy* SmallTree()
{
    // Nodes are listed depth first. Node 1 is the root's child, and its push keeps the root as the
    // parent to come back to. Node 2 is then a child of node 1, and its pop returns to the root,
    // which makes node 3 the root's second child.
    const RwUInt32 flags[4] = {0, rpHANIMPUSHPARENTMATRIX, rpHANIMPOPPARENTMATRIX, rpHANIMPOPPARENTMATRIX};
    return RpHAnimHierarchyCreate(4, flags, nullptr, 0, 36);
}

// Two nodes, five keyframes with a value of their own in every field, in the
// kit's order: both first keyframes, then by the time of the keyframe followed.
RtAnimAnimation* TwoNodeWave()
{
    RtAnimAnimation* animation = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 5, 0, 0.5f);
    // Each entry is the index of the same node's previous keyframe, or -1 for a first one. Frame 4
    // leads to 2 and then 0, so node 0 owns 0, 2 and 4, and node 1 owns 1 and 3.
    const int previous[5] = {-1, -1, 0, 1, 2};
    const float times[5] = {0.0f, 0.0f, 0.25f, 0.5f, 0.5f};
    for (int i = 0; i < 5; ++i)
    {
        RpHAnimKeyFrame& frame = animation->frames[static_cast<size_t>(i)];
        // The fraction tells the field and the whole part the frame: 2.3 is the z of q in frame 2,
        // so a value in the wrong place shows up.
        const float f = static_cast<float>(i);
        frame.prevFrame = previous[i];
        frame.time = times[i];
        frame.q = {{0.1f + f, 0.2f + f, 0.3f + f}, 0.4f + f};
        frame.t = {0.5f + f, 0.6f + f, 0.7f + f};
    }
    return animation;
}

void ExpectSameKeyframes(const RtAnimAnimation* actual, const RtAnimAnimation* expected)
{
    // Leaves this helper, though not the calling test, before a shorter array could be read past
    // its end.
    ASSERT_EQ(actual->frames.size(), expected->frames.size());
    for (size_t i = 0; i < expected->frames.size(); ++i)
    {
        const RpHAnimKeyFrame& a = actual->frames[i];
        const RpHAnimKeyFrame& e = expected->frames[i];
        EXPECT_EQ(a.prevFrame, e.prevFrame) << i;
        EXPECT_EQ(a.time, e.time) << i;
        EXPECT_EQ(0, std::memcmp(&a.q, &e.q, sizeof(a.q))) << i;
        EXPECT_EQ(0, std::memcmp(&a.t, &e.t, sizeof(a.t))) << i;
    }
}
}

TEST(HierarchyAnimationTest, ChildrenAndParentsFromPushAndPop)
{
    RpHAnimHierarchy* tree = SmallTree();
    const struct
    {
        int node;
        int children;
        int firstChild;
        int parent;
    } cases[] = {{0, 2, 1, -1}, {1, 1, 2, 0}, {2, 0, -1, 1}, {3, 0, -1, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(HierarchyGetNumChildren(tree, c.node), c.children) << c.node;
        EXPECT_EQ(HierarchyGetChild(tree, c.node, 0), c.firstChild) << c.node;
        EXPECT_EQ(HierarchyGetParent(tree, c.node), c.parent) << c.node;
    }
    // Only direct children count: node 2 lies between 1 and 3 in the array but belongs to node 1.
    // Index 2 is one past the root's last child.
    EXPECT_EQ(HierarchyGetChild(tree, 0, 1), 3);
    EXPECT_EQ(HierarchyGetChild(tree, 0, 2), -1);
    HierarchySetFlags(tree, 0x3000);
    EXPECT_EQ(HierarchyGetFlags(tree), 0x3000);
    RpHAnimHierarchyDestroy(tree);
}

TEST(HierarchyAnimationTest, KeyframesRoundTripInTheSameOrder)
{
    RtAnimAnimation* walk = RtSampleBuildWalk();
    std::vector<AnimKeyframeRecord> records;
    AnimationToKeyframes(walk, records);
    ASSERT_EQ(records.size(), walk->frames.size());
    // The first rtSAMPLEBONECOUNT entries hold one first keyframe per bone, so this is the second
    // keyframe of bone 2.
    EXPECT_EQ(records[rtSAMPLEBONECOUNT + 2].node, 2);
    EXPECT_FLOAT_EQ(records[rtSAMPLEBONECOUNT + 2].time, 0.5f);
    RtAnimAnimation* rebuilt = KeyframesToAnimation(rtSAMPLEBONECOUNT, 0, records);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FLOAT_EQ(rebuilt->duration, 1.0f);
    ASSERT_EQ(rebuilt->frames.size(), walk->frames.size());
    for (size_t i = 0; i < walk->frames.size(); ++i)
    {
        EXPECT_EQ(rebuilt->frames[i].prevFrame, walk->frames[i].prevFrame) << i;
        EXPECT_EQ(rebuilt->frames[i].time, walk->frames[i].time) << i;
        EXPECT_EQ(0, std::memcmp(&rebuilt->frames[i].q, &walk->frames[i].q, 16)) << i;
    }
    RtAnimAnimationDestroy(walk);
    RtAnimAnimationDestroy(rebuilt);
}

TEST(HierarchyAnimationTest, NodesThatEndEarlyAndStrayRecordsStayInBounds)
{
    // Node 0 has three keyframes, node 1 only one; records of nodes 5 and 2
    // (one past the last) are dropped.
    std::vector<AnimKeyframeRecord> records(6);
    const int nodes[6] = {0, 1, 0, 0, 5, 2};
    const float times[6] = {0, 0, 1, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
    {
        records[i].node = nodes[i];
        records[i].time = times[i];
    }
    RtAnimAnimation* animation = KeyframesToAnimation(2, 0, records);
    ASSERT_NE(animation, nullptr);
    // Four of the six are kept: both first keyframes, then node 0's at times 1 and 2. Those link
    // from 3 to 2 to 0, passing over node 1's single keyframe at index 1.
    ASSERT_EQ(animation->frames.size(), 4u);
    EXPECT_EQ(animation->frames[2].prevFrame, 0);
    EXPECT_EQ(animation->frames[3].prevFrame, 2);
    EXPECT_FLOAT_EQ(animation->frames[3].time, 2.0f);
    // The latest time kept, not the 3 of a dropped record.
    EXPECT_FLOAT_EQ(animation->duration, 2.0f);
    RtAnimAnimationDestroy(animation);

    // Without nodes every record is stray.
    for (int count : {0, -1})
    {
        // The result is an animation without frames rather than null, so it still has to be
        // destroyed.
        animation = KeyframesToAnimation(count, 0, records);
        ASSERT_NE(animation, nullptr) << count;
        EXPECT_TRUE(animation->frames.empty()) << count;
        RtAnimAnimationDestroy(animation);
    }
}

TEST(HierarchyAnimationTest, NodePositionsAndRotationsInWorldAndParentSpace)
{
    RpClump* body = RtSampleBuildBody(nullptr);
    RpHAnimHierarchy* hierarchy = RpHAnimFrameFindHierarchy(RpClumpGetFrame(body));
    RtAnimAnimation* walk = RtSampleBuildWalk();
    // The order matters: the animation is set, then the time picks the pose, and only then are the
    // node matrices built from it.
    RpHAnimHierarchySetCurrentAnim(hierarchy, walk);
    RpHAnimHierarchySetCurrentAnimTime(hierarchy, 0.5f); // spine turned 30 degrees about z
    RpHAnimHierarchyUpdateMatrices(hierarchy);

    // With no parent to measure from, the first node reads as the origin without a turn, although
    // it stands at height 1.1 in the world.
    const Vector3 root = HierarchyGetLocalPosition(hierarchy, rtSAMPLEBONEHIPS);
    EXPECT_FLOAT_EQ(root.x, 0.0f);
    EXPECT_FLOAT_EQ(root.y, 0.0f);
    const Matrix3 rootRotation = HierarchyGetLocalRotation(hierarchy, rtSAMPLEBONEHIPS);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rootRotation.m[r][c], r == c ? 1.0f : 0.0f, 1e-6f);

    // The left arm sits at (1, 0.5, 0) in the spine's space whatever the spine's turn.
    const Vector3 local = HierarchyGetLocalPosition(hierarchy, rtSAMPLEBONEARML);
    EXPECT_NEAR(local.x, 1.0f, 1e-4f);
    EXPECT_NEAR(local.y, 0.5f, 1e-4f);
    EXPECT_NEAR(local.z, 0.0f, 1e-4f);
    const Vector3 world = HierarchyGetNodePosition(hierarchy, rtSAMPLEBONEARML);
    // With the spine at x = 0, turning (1, 0.5) by 30 degrees gives x = 0.866 - 0.25 = 0.616; a
    // turn the other way would give 1.116 and fail.
    EXPECT_LT(world.x, 1.0f); // the turn swung it towards -x

    // The spine hangs from the first node, the hips: one up in its space,
    // turned 30 degrees about z.
    const Vector3 spine = HierarchyGetLocalPosition(hierarchy, rtSAMPLEBONESPINE);
    EXPECT_NEAR(spine.x, 0.0f, 1e-4f);
    EXPECT_NEAR(spine.y, 1.0f, 1e-4f);
    EXPECT_NEAR(spine.z, 0.0f, 1e-4f);
    const Matrix3 spineRotation = HierarchyGetLocalRotation(hierarchy, rtSAMPLEBONESPINE);
    const float cos30 = std::sqrt(3.0f) / 2.0f;
    EXPECT_NEAR(spineRotation.m[0][0], cos30, 1e-4f);
    EXPECT_NEAR(spineRotation.m[1][1], cos30, 1e-4f);
    // This is the sine of 30 degrees. Its sign depends on whether the matrix works on rows or
    // columns, so only its size is checked.
    EXPECT_NEAR(std::fabs(spineRotation.m[0][1]), 0.5f, 1e-4f);
    EXPECT_NEAR(spineRotation.m[2][2], 1.0f, 1e-4f);

    // The first node is a node like any other: the hips, lifted by 0.1.
    const Vector3 hips = HierarchyGetNodePosition(hierarchy, rtSAMPLEBONEHIPS);
    EXPECT_NEAR(hips.x, 0.0f, 1e-5f);
    EXPECT_NEAR(hips.y, 1.1f, 1e-5f);
    // Nodes outside the skeleton read as the origin and no turn.
    for (int stray : {-1, static_cast<int>(rtSAMPLEBONECOUNT), 1000})
    {
        EXPECT_EQ(HierarchyGetNodePosition(hierarchy, stray), Vector3()) << stray;
        const Matrix3 rotation = HierarchyGetNodeRotation(hierarchy, stray);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(rotation.m[r][c], r == c ? 1.0f : 0.0f) << stray;
    }
    RpClumpDestroy(body);
    RtAnimAnimationDestroy(walk);
}

TEST(HierarchyAnimationTest, EveryKeyframeFieldReachesItsRecordAndComesBack)
{
    RtAnimAnimation* wave = TwoNodeWave();
    std::vector<AnimKeyframeRecord> records;
    AnimationToKeyframes(wave, records);
    ASSERT_EQ(records.size(), 5u);
    const int nodes[5] = {0, 1, 0, 1, 0};
    for (size_t i = 0; i < 5; ++i)
    {
        const RpHAnimKeyFrame& frame = wave->frames[i];
        const AnimKeyframeRecord& record = records[i];
        EXPECT_EQ(record.node, nodes[i]) << i;
        EXPECT_EQ(record.time, frame.time) << i;
        // A record keeps the rotation as x, y, z with the real part last.
        const float rotation[4] = {frame.q.imag.x, frame.q.imag.y, frame.q.imag.z, frame.q.real};
        const float translation[3] = {frame.t.x, frame.t.y, frame.t.z};
        EXPECT_EQ(0, std::memcmp(record.rotation, rotation, sizeof(rotation))) << i;
        EXPECT_EQ(0, std::memcmp(record.translation, translation, sizeof(translation))) << i;
    }

    // The records in any order build the same animation.
    for (bool reversed : {false, true})
    {
        SCOPED_TRACE(reversed);
        std::vector<AnimKeyframeRecord> order = records;
        if (reversed)
            std::reverse(order.begin(), order.end());
        // No node has two keyframes at the same time here, so the order of the input has no tie to
        // decide.
        RtAnimAnimation* rebuilt = KeyframesToAnimation(2, 0, order);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_FLOAT_EQ(rebuilt->duration, 0.5f);
        ExpectSameKeyframes(rebuilt, wave);
        RtAnimAnimationDestroy(rebuilt);
    }
    RtAnimAnimationDestroy(wave);
}

// A keyframe's node is found by following its links back to a first
// keyframe, whichever node it is; a link that does not point back ends the
// walk at node 0 rather than going round for ever.
TEST(HierarchyAnimationTest, RecordNodesFollowTheLinksBack)
{
    const struct
    {
        const char* name;
        // In the first case frame 4 leads to 2 and then 1, so it belongs to node 1. In the second,
        // frame 2 links to itself and frame 3 forward to 4, so both read as node 0, although frame
        // 4 itself leads back to node 1.
        std::vector<int> previous;
        std::vector<int> nodes;
    } cases[] = {
        {"second node first", {-1, -1, 1, 0, 2}, {0, 1, 1, 0, 1}},
        {"self and forward links", {-1, -1, 2, 4, 1}, {0, 1, 0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RtAnimAnimation* animation =
            RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, static_cast<RwInt32>(c.previous.size()), 0, 1.0f);
        for (size_t i = 0; i < c.previous.size(); ++i)
            animation->frames[i].prevFrame = c.previous[i];
        std::vector<AnimKeyframeRecord> records;
        AnimationToKeyframes(animation, records);
        ASSERT_EQ(records.size(), c.nodes.size());
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i].node, c.nodes[i]) << i;
        RtAnimAnimationDestroy(animation);
    }
}

TEST(HierarchyAnimationTest, ASingleNodeTakesAllItsKeyframesInTimeOrderFirstOnTies)
{
    std::vector<AnimKeyframeRecord> records(4);
    const float times[4] = {0.5f, 0.0f, 0.25f, 0.25f};
    for (size_t i = 0; i < 4; ++i)
    {
        records[i].time = times[i];
        // Marks each record with its place in the input, so that the two at time 0.25 can be told
        // apart afterwards.
        records[i].translation[0] = static_cast<float>(i);
    }
    RtAnimAnimation* animation = KeyframesToAnimation(1, 0, records);
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->frames.size(), 4u);
    const int previous[4] = {-1, 0, 1, 2};
    const float ordered[4] = {0.0f, 0.25f, 0.25f, 0.5f};
    // Records 2 and 3 tie at 0.25 and keep their input order, after record 1 at 0 and before
    // record 0 at 0.5.
    const float record[4] = {1.0f, 2.0f, 3.0f, 0.0f};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(animation->frames[i].prevFrame, previous[i]) << i;
        EXPECT_EQ(animation->frames[i].time, ordered[i]) << i;
        EXPECT_EQ(animation->frames[i].t.x, record[i]) << i;
    }
    RtAnimAnimationDestroy(animation);
}
