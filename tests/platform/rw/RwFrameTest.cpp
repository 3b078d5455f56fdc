/*
 * Checks matrix and frame arithmetic by feeding simple points and moves through the calls and
 * comparing the results with coordinates worked out by hand. The matrix tests settle which way
 * rotations turn and in what order combined transformations apply, and the frame tests then build
 * on that order when they compose matrices down a tree. A frame's world matrix (LTM) is computed
 * on reading, so those tests change a frame, look at the dirty state, read, and look again.
 * Further tests cover the objects attached to frames: notification, visiting order and detachment.
 * Frames are made by hand, so each test ends by destroying its trees.
 */
#include "platform/rw/RwFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
void ExpectV3d(const RwV3d& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// Takes the point by value so that temporaries can be passed, as RwV3dTransformPoint needs the
// address of its input.
RwV3d ApplyMatrix(const RwMatrix& m, RwV3d p)
{
    RwV3d out;
    RwV3dTransformPoint(&out, &p, &m);
    return out;
}

const RwV3d kXAxis = {1, 0, 0};
const RwV3d kZAxis = {0, 0, 1};
}

TEST(RwMatrixTest, PointMapsThroughRightUpAtPos)
{
    RwMatrix m{};
    m.right = {1, 2, 3};
    m.up = {4, 5, 6};
    m.at = {7, 8, 9};
    m.pos = {10, 20, 30};
    // Each input coordinate weights one row and pos is added: x = 1 + 4 + 7 + 10 = 22, y = 2 + 5 +
    // 8 + 20 = 35, z = 3 + 6 + 9 + 30 = 48.
    ExpectV3d(ApplyMatrix(m, {1, 1, 1}), 22, 35, 48);
    ExpectV3d(ApplyMatrix(m, {2, 0, 0}), 12, 24, 36);
    RwV3d vector = {0, 1, 0};
    // A vector is a direction, so pos is left out: the result is the up row alone, not (14, 25,
    // 36). Input and output are the same variable here.
    RwV3dTransformVector(&vector, &vector, &m);
    ExpectV3d(vector, 4, 5, 6);
}

TEST(RwMatrixTest, RotationIsCounterClockwiseAboutTheAxis)
{
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    RwMatrixRotate(&m, &kZAxis, 90.0f, rwCOMBINEREPLACE);
    ExpectV3d(ApplyMatrix(m, {1, 0, 0}), 0, 1, 0);
    // Replacing discards the z rotation above. Were it kept, (0, 1, 0) would not land on the z
    // axis.
    RwMatrixRotate(&m, &kXAxis, 90.0f, rwCOMBINEREPLACE);
    ExpectV3d(ApplyMatrix(m, {0, 1, 0}), 0, 0, 1);
    // The axis need not be unit length.
    const RwV3d longZ = {0, 0, 5};
    RwMatrixRotate(&m, &longZ, 90.0f, rwCOMBINEREPLACE);
    ExpectV3d(ApplyMatrix(m, {1, 0, 0}), 0, 1, 0);
}

// Pre-concatenation applies the new transformation first (in the object's own
// axes), post-concatenation last (in the parent's axes).
TEST(RwMatrixTest, CombineModesOrderTheTransformations)
{
    const RwV3d move = {10, 0, 0};
    struct Case
    {
        RwOpCombineType combine;
        RwV3d expectedOrigin;
    } cases[] = {
        {rwCOMBINEREPLACE, {10, 0, 0}},
        {rwCOMBINEPRECONCAT, {0, 10, 0}},  // translate along the rotated x axis
        {rwCOMBINEPOSTCONCAT, {10, 0, 0}}, // rotate, then move in parent space
    };
    for (const Case& c : cases)
    {
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        RwMatrixRotate(&m, &kZAxis, 90.0f, rwCOMBINEREPLACE);
        // Pre-concatenated, the move passes through the rotation already in the matrix, which
        // turns (10, 0, 0) into (0, 10, 0). Replacing and post-concatenating give the same origin,
        // though the first drops the rotation and the second keeps it.
        RwMatrixTranslate(&m, &move, c.combine);
        ExpectV3d(m.pos, c.expectedOrigin.x, c.expectedOrigin.y, c.expectedOrigin.z);
    }

    // Rotation after a translation: post-concatenation swings the position round the parent origin.
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    RwMatrixTranslate(&m, &move, rwCOMBINEREPLACE);
    // Two copies of the same translation, so the results below differ by the combine mode alone.
    RwMatrix pre = m;
    RwMatrix post = m;
    RwMatrixRotate(&pre, &kZAxis, 90.0f, rwCOMBINEPRECONCAT);
    RwMatrixRotate(&post, &kZAxis, 90.0f, rwCOMBINEPOSTCONCAT);
    ExpectV3d(pre.pos, 10, 0, 0);
    ExpectV3d(post.pos, 0, 10, 0);
    // pre turns the point and then moves it: (1, 0, 0) to (0, 1, 0) to (10, 1, 0). post moves
    // first and then turns: (11, 0, 0) to (0, 11, 0).
    ExpectV3d(ApplyMatrix(pre, {1, 0, 0}), 10, 1, 0);
    ExpectV3d(ApplyMatrix(post, {1, 0, 0}), 0, 11, 0);

    // Scale: pre-concatenation scales the object before it is placed.
    const RwV3d two = {2, 2, 2};
    RwMatrixScale(&pre, &two, rwCOMBINEPRECONCAT);
    ExpectV3d(ApplyMatrix(pre, {1, 0, 0}), 10, 2, 0);
    // Applied last, the scale also stretches the distance from the parent's origin: (0, 11, 0)
    // becomes (0, 22, 0), where pre above kept its 10.
    RwMatrixScale(&post, &two, rwCOMBINEPOSTCONCAT);
    ExpectV3d(ApplyMatrix(post, {1, 0, 0}), 0, 22, 0);
}

TEST(RwMatrixTest, MultiplyAppliesTheLeftMatrixFirstAndInvertUndoes)
{
    RwMatrix a;
    RwMatrix b;
    RwMatrixSetIdentity(&a);
    RwMatrixSetIdentity(&b);
    const RwV3d move = {0, 0, 3};
    const RwV3d axis = {1, 1, 0};
    RwMatrixTranslate(&a, &move, rwCOMBINEREPLACE);
    RwMatrixRotate(&b, &axis, 37.0f, rwCOMBINEREPLACE);
    const RwV3d scale = {2, 3, 4};
    // Unequal scaling after a rotation about a slanted axis leaves rows that are not at right
    // angles, so transposing would not give the inverse; a general inversion is needed.
    RwMatrixScale(&b, &scale, rwCOMBINEPOSTCONCAT);
    RwMatrix ab;
    RwMatrixMultiply(&ab, &a, &b);
    const RwV3d p = {1, 2, 3};
    const RwV3d viaBoth = ApplyMatrix(b, ApplyMatrix(a, p));
    ExpectV3d(ApplyMatrix(ab, p), viaBoth.x, viaBoth.y, viaBoth.z);

    RwMatrix inverse;
    // Asserted rather than expected, because the next line uses the inverse.
    ASSERT_NE(RwMatrixInvert(&inverse, &ab), nullptr);
    ExpectV3d(ApplyMatrix(inverse, ApplyMatrix(ab, p)), 1, 2, 3);

    // An all-zero matrix has determinant 0 and so no inverse, which is reported by a null return.
    RwMatrix singular{};
    EXPECT_EQ(RwMatrixInvert(&inverse, &singular), nullptr);
}

TEST(RwMatrixTest, TransformPointsHandlesArraysInPlace)
{
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const RwV3d move = {1, 2, 3};
    RwMatrixTranslate(&m, &move, rwCOMBINEREPLACE);
    RwV3d points[3] = {{0, 0, 0}, {1, 1, 1}, {-1, 0, 2}};
    // Source and destination are the same array, so a point must be read in full before its result
    // is written.
    RwV3dTransformPoints(points, points, 3, &m);
    ExpectV3d(points[0], 1, 2, 3);
    ExpectV3d(points[1], 2, 3, 4);
    ExpectV3d(points[2], 0, 2, 5);
}

TEST(RwFrameTest, LtmFollowsTheHierarchyAndItsChanges)
{
    RwFrame* root = RwFrameCreate();
    RwFrame* child = RwFrameCreate();
    RwFrame* grandChild = RwFrameCreate();
    RwFrameAddChild(root, child);
    RwFrameAddChild(child, grandChild);

    const RwV3d rootMove = {10, 0, 0};
    const RwV3d childMove = {0, 5, 0};
    RwFrameTranslate(root, &rootMove, rwCOMBINEREPLACE);
    // Pre-concatenation turns the root's axes but leaves its position at (10, 0, 0);
    // post-concatenation would have swung it to (0, 10, 0).
    RwFrameRotate(root, &kZAxis, 90.0f, rwCOMBINEPRECONCAT);
    RwFrameTranslate(child, &childMove, rwCOMBINEREPLACE);
    // child at (0, 5) in the root's rotated axes: root x (10) minus 5 along world x.
    ExpectV3d(RwFrameGetLTM(child)->pos, 5, 0, 0);
    // The grandchild's own matrix is still the identity, so it coincides with its parent.
    ExpectV3d(RwFrameGetLTM(grandChild)->pos, 5, 0, 0);

    // A change of the root reaches the cached LTMs below it.
    const RwV3d up = {0, 0, 7};
    RwFrameTranslate(root, &up, rwCOMBINEPOSTCONCAT);
    // Must come before the LTM is read: reading brings the matrices up to date and clears the
    // dirty state, for the root as well.
    EXPECT_TRUE(RwFrameDirty(grandChild));
    ExpectV3d(RwFrameGetLTM(grandChild)->pos, 5, 0, 7);
    EXPECT_FALSE(RwFrameDirty(grandChild));
    EXPECT_FALSE(RwFrameDirty(root));

    // A change by hand is seen after RwFrameUpdateObjects.
    RwFrameGetMatrix(child)->pos = {0, 0, 0};
    RwFrameUpdateObjects(child);
    ExpectV3d(RwFrameGetLTM(grandChild)->pos, 10, 0, 7);

    // The count includes the frame it starts from.
    EXPECT_EQ(RwFrameCount(root), 3);
    EXPECT_EQ(RwFrameGetRoot(grandChild), root);

    // Detached, the child's LTM is its own matrix again.
    RwFrameRemoveChild(child);
    ExpectV3d(RwFrameGetLTM(grandChild)->pos, 0, 0, 0);
    EXPECT_EQ(RwFrameGetParent(child), nullptr);
    EXPECT_EQ(RwFrameGetChild(root), nullptr);

    // The child was detached, so its tree and the root have to be destroyed separately.
    RwFrameDestroyHierarchy(child);
    RwFrameDestroy(root);
}

TEST(RwFrameTest, ObjectsAreToldOfChangesAndDestroyDetaches)
{
    struct Counter
    {
        // Must stay the first member: the callback gets a pointer to link and casts it back to
        // Counter.
        RwObjectHasFrame link;
        int syncs = 0;
    } counter;
    counter.link.sync = [](RwObjectHasFrame* object) { reinterpret_cast<Counter*>(object)->syncs++; };

    RwFrame* parent = RwFrameCreate();
    RwFrame* frame = RwFrameCreate();
    RwFrameAddChild(parent, frame);
    RwObjectHasFrameSetFrame(&counter.link, frame);
    // Whether attaching itself calls sync is left open; the count is taken here and the check
    // below is relative to it.
    const int afterAttach = counter.syncs;
    const RwV3d move = {1, 0, 0};
    // The parent is moved, not the frame that holds the object, so the notification has to travel
    // down the tree, and exactly once.
    RwFrameTranslate(parent, &move, rwCOMBINEPOSTCONCAT);
    EXPECT_EQ(counter.syncs, afterAttach + 1);

    RwFrameDestroy(frame);
    EXPECT_EQ(counter.link.frame, nullptr);
    EXPECT_EQ(RwFrameGetChild(parent), nullptr);
    RwFrameDestroy(parent);
}

// A frame holds any number of objects (past the few it keeps in place), in
// the order they came, and a callback may detach objects while they are
// being visited.
TEST(RwFrameTest, FramesKeepManyObjectsInOrderAndCallbacksMayDetachThem)
{
    RwObjectHasFrame links[5];
    RwFrame* frame = RwFrameCreate();
    for (RwObjectHasFrame& link : links)
        RwObjectHasFrameSetFrame(&link, frame);
    // Returns the frame's objects in visiting order. The callback, if given, runs on an object
    // after it has been recorded, so objects that detach themselves still appear in the list.
    const auto visited = [frame](RwObjectCallBack callBack) {
        std::vector<RwObjectHasFrame*> seen;
        // A lambda without captures is needed for the plain function pointer, so the list and the
        // callback travel through the data pointer instead.
        struct Visit
        {
            std::vector<RwObjectHasFrame*>* seen;
            RwObjectCallBack then;
        } visit{&seen, callBack};
        RwFrameForAllObjects(
            frame,
            [](RwObjectHasFrame* object, void* data) -> RwObjectHasFrame* {
                auto* v = static_cast<Visit*>(data);
                v->seen->push_back(object);
                return v->then != nullptr ? v->then(object, nullptr) : object;
            },
            &visit);
        return seen;
    };
    EXPECT_EQ(visited(nullptr),
              (std::vector<RwObjectHasFrame*>{&links[0], &links[1], &links[2], &links[3], &links[4]}));

    // Taking one out of the middle must close the gap without reordering the rest.
    RwObjectHasFrameSetFrame(&links[1], nullptr);
    RwObjectHasFrameSetFrame(&links[3], frame); // already there: stays where it was
    EXPECT_EQ(visited(nullptr), (std::vector<RwObjectHasFrame*>{&links[0], &links[2], &links[3], &links[4]}));

    // Every object detaches itself when visited: all are still visited once.
    const auto detach = [](RwObjectHasFrame* object, void*) -> RwObjectHasFrame* {
        RwObjectHasFrameSetFrame(object, nullptr);
        return object;
    };
    EXPECT_EQ(visited(detach), (std::vector<RwObjectHasFrame*>{&links[0], &links[2], &links[3], &links[4]}));
    EXPECT_TRUE(visited(nullptr).empty());
    for (const RwObjectHasFrame& link : links)
        EXPECT_EQ(link.frame, nullptr);

    // An emptied frame takes objects again, and destroying it clears the object's frame pointer.
    RwObjectHasFrameSetFrame(&links[0], frame);
    RwFrameDestroy(frame);
    EXPECT_EQ(links[0].frame, nullptr);
}

TEST(RwFrameTest, RefusesCyclesAndClonesHierarchies)
{
    RwFrame* a = RwFrameCreate();
    RwFrame* b = RwFrameCreate();
    RwFrame* c = RwFrameCreate();
    RwFrameAddChild(a, b);
    RwFrameAddChild(a, c);
    // a is already b's parent, so this link would close a loop. It is refused with null and the
    // tree stays as it was, as the count of 3 in the clone shows.
    EXPECT_EQ(RwFrameAddChild(b, a), nullptr);
    const RwV3d move = {1, 2, 3};
    RwFrameTranslate(c, &move, rwCOMBINEREPLACE);

    RwFrame* copy = RwFrameCloneHierarchy(a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RwFrameCount(copy), 3);
    // c was added after b, so its copy must be the second child. Finding (1, 2, 3) there shows
    // that both child order and matrices are cloned.
    RwFrame* second = RwFrameGetNextSibling(RwFrameGetChild(copy));
    ASSERT_NE(second, nullptr);
    ExpectV3d(RwFrameGetLTM(second)->pos, 1, 2, 3);
    // The clone has frames of its own, so both trees are destroyed.
    RwFrameDestroyHierarchy(copy);
    RwFrameDestroyHierarchy(a);
}
