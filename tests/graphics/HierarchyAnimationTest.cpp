#include "graphics/HierarchyAnimation.h"

#include "platform/rw/RpClump.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RtSampleScene.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Root > (A > A1, B): A pushes (B follows its subtree), A1 and B pop.
RpHAnimHierarchy* SmallTree()
{
    const RwUInt32 flags[4] = {0, rpHANIMPUSHPARENTMATRIX, rpHANIMPOPPARENTMATRIX, rpHANIMPOPPARENTMATRIX};
    return RpHAnimHierarchyCreate(4, flags, nullptr, 0, 36);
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
    // Node 0 has three keyframes, node 1 only one; a record of node 5 is dropped.
    std::vector<AnimKeyframeRecord> records(5);
    const int nodes[5] = {0, 1, 0, 0, 5};
    const float times[5] = {0, 0, 1, 2, 1};
    for (int i = 0; i < 5; ++i)
    {
        records[i].node = nodes[i];
        records[i].time = times[i];
    }
    RtAnimAnimation* animation = KeyframesToAnimation(2, 0, records);
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->frames.size(), 4u);
    EXPECT_EQ(animation->frames[2].prevFrame, 0);
    EXPECT_EQ(animation->frames[3].prevFrame, 2);
    EXPECT_FLOAT_EQ(animation->frames[3].time, 2.0f);
    RtAnimAnimationDestroy(animation);
}

TEST(HierarchyAnimationTest, NodePositionsAndRotationsInWorldAndParentSpace)
{
    RpClump* body = RtSampleBuildBody(nullptr);
    RpHAnimHierarchy* hierarchy = RpHAnimFrameFindHierarchy(RpClumpGetFrame(body));
    RtAnimAnimation* walk = RtSampleBuildWalk();
    RpHAnimHierarchySetCurrentAnim(hierarchy, walk);
    RpHAnimHierarchySetCurrentAnimTime(hierarchy, 0.5f); // spine turned 30 degrees about z
    RpHAnimHierarchyUpdateMatrices(hierarchy);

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
    EXPECT_LT(world.x, 1.0f); // the turn swung it towards -x
    RpClumpDestroy(body);
    RtAnimAnimationDestroy(walk);
}
