/*
 * Checks keyframe animation, its interpolator and the skeleton hierarchy by working small cases
 * through by hand and comparing the results. Animation tests read or create keyframes, set them on
 * an interpolator, set a time and inspect the pose; blending and adding work on poses written in
 * directly. Hierarchy tests put node ids on frames, attach, or set a pose and update the matrices
 * before looking at them. Binary input is assembled in memory, so headers, links and records can
 * be cut short or altered to see how a read is refused. Each test builds its own objects, so no
 * state passes between tests.
 */
#include "RwSceneTestSupport.h"
#include "tests/core/TempFolder.h"

#include "platform/rw/RpClump.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwReaderArena.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>

namespace
{
constexpr float kPi = 3.14159265358979f;

// The tolerance is absolute and applies to each component separately. A failure is reported at the
// lines below and not at the caller, which is why some loops add a SCOPED_TRACE to tell which case
// was running.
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
        // Five header words, 20 bytes: stream version, keyframe type, keyframe count, flags and
        // duration. Behind the 12-byte chunk header they start at byte 12, and the damage table
        // further down patches them by these offsets, so the order here and the offsets there must
        // change together.
        a.I32(0x100).I32(1).I32(4).I32(0).F32(2.0f);
        // The sine and cosine of 45 degrees, which is half the 90-degree turn that node 0 reaches
        // at 2 seconds; a quaternion stores the half angle.
        const float s = std::sqrt(0.5f);
        // Each keyframe is nine words, 36 bytes: time, the quaternion's x, y, z and real part, the
        // translation x, y, z, then the link to the same node's previous keyframe.
        a.F32(0).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).I32(-1);        // node 0 at 0
        a.F32(0).F32(0).F32(0).F32(0).F32(1).F32(0).F32(1).F32(0).I32(0);         // node 1 at 0
        a.F32(2).F32(0).F32(0).F32(s).F32(s).F32(4).F32(0).F32(0).I32(0);         // node 0 at 2
        // Link 36 is one keyframe size from the start of the keyframes, so it names keyframe 1,
        // where node 1 was at time 0.
        a.F32(2).F32(0).F32(0).F32(0).F32(1).F32(0).F32(3).F32(0).I32(36);        // node 1 at 2
    });
    return f.bytes;
}

// Gives null when the chunk is refused, which the damage test relies on. An animation that does
// come back is the caller's to destroy.
RtAnimAnimation* ReadAnimation(std::vector<RwUInt8>& bytes)
{
    return ReadFoundChunk(bytes, rwID_ANIMANIMATION, RtAnimAnimationStreamRead);
}

// The point is taken by value so that its address can be handed to the transform, which lets
// callers pass a braced literal.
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
    // In memory a link is a keyframe index and no longer a byte offset: 36 / 36 = 1.
    EXPECT_EQ(animation->frames[3].prevFrame, 1);

    // One pose per node, so 2, although the animation has 4 keyframes. The second argument is the
    // largest keyframe size the interpolator must take.
    RtAnimInterpolator* interpolator = RtAnimInterpolatorCreate(2, kRpHAnimStdKeyFrameStreamSize);
    ASSERT_TRUE(RtAnimInterpolatorSetCurrentAnim(interpolator, animation));
    ASSERT_TRUE(RtAnimInterpolatorSetCurrentTime(interpolator, 1.0f));
    // Half way: node 0 turned 45 degrees about z and moved to x = 2; node 1 at y = 2.
    const RtAnimInterpFrame* node0 = RtAnimInterpolatorGetInterpFrame(interpolator, 0);
    // A 45-degree turn has a half angle of 22.5 degrees, which is pi / 8. The four components are
    // compared directly here, so the sign of the quaternion matters too.
    EXPECT_NEAR(node0->q.real, std::cos(3.14159265f / 8.0f), 1e-5f);
    EXPECT_NEAR(node0->q.imag.z, std::sin(3.14159265f / 8.0f), 1e-5f);
    ExpectNear(node0->t, {2, 0, 0});
    ExpectNear(RtAnimInterpolatorGetInterpFrame(interpolator, 1)->t, {0, 2, 0});
    // Past the end holds the last pose; adding time wraps.
    RtAnimInterpolatorSetCurrentTime(interpolator, 5.0f);
    // Node 1 moves from y = 1 to y = 3 in 2 seconds, so holding the end gives 3.
    ExpectNear(RtAnimInterpolatorGetInterpFrame(interpolator, 1)->t, {0, 3, 0});
    // The time stored by the call before is the held 2 and not the 5 passed in: starting from 5,
    // adding 0.5 and taking off whole durations would leave 1.5.
    RtAnimInterpolatorAddAnimTime(interpolator, 0.5f); // 2.5 wraps to 0.5
    EXPECT_NEAR(interpolator->currentTime, 0.5f, 1e-5f);
    // A quarter of the way through: 1 + (3 - 1) * 0.5 / 2 = 1.5.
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
        // 16 bytes are the four floats of the quaternion. Comparing bits instead of values demands
        // that writing and reading round nothing.
        EXPECT_EQ(0, std::memcmp(&copy->frames[i].q, &animation->frames[i].q, 16));
    }
    RtAnimAnimationDestroy(copy);
    // The interpolator goes before the animation set on it, so it never outlives the keyframes it
    // works from.
    RtAnimInterpolatorDestroy(interpolator);
    RtAnimAnimationDestroy(animation);
}

// No animation is set here. The poses of two one-node interpolators are written by hand, so
// blending and adding are tested apart from keyframe lookup.
TEST(RtAnimTest, BlendAndAddTables)
{
    const RtQuat identity{{0, 0, 0}, 1};
    const RtQuat quarterZ = RtQuatRotation({0, 0, 1}, 90.0f);
    const RtQuat quarterX = RtQuatRotation({1, 0, 0}, 90.0f);
    // The same turn as quarterZ, written as -q: blending takes the shorter way.
    const RtQuat quarterZNegated{{-quarterZ.imag.x, -quarterZ.imag.y, -quarterZ.imag.z}, -quarterZ.real};
    RtAnimInterpolator* a = RtAnimInterpolatorCreate(1, 36);
    RtAnimInterpolator* b = RtAnimInterpolatorCreate(1, 36);
    RtAnimInterpolator* out = RtAnimInterpolatorCreate(1, 36);
    // The last row pins down how turns are blended: a quarter of 90 degrees is 22.5, which is pi /
    // 8. Mixing the components in a straight line and normalising would give about 21.6 degrees,
    // well outside the tolerance. Translations are mixed linearly: 0.25 of {2, 4, 0} is {0.5, 1,
    // 0}.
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
        {identity, {0, 0, 0}, quarterZNegated, {2, 4, 0}, 0.5f, {std::sqrt(0.5f), std::sqrt(0.5f), 0}, {1, 2, 0}},
        {identity, {0, 0, 0}, quarterZNegated, {2, 4, 0}, 0.25f, {std::cos(kPi / 8), std::sin(kPi / 8), 0}, {0.5f, 1, 0}},
    };
    for (const auto& c : blends)
    {
        a->frames[0] = {c.qa, c.ta};
        b->frames[0] = {c.qb, c.tb};
        RtAnimInterpolatorBlend(out, a, b, c.alpha);
        RwMatrix m;
        // Results are compared as matrices because q and -q are the same turn and convert to the
        // same matrix, so the test does not care which of the two a blend returns.
        RtAnimInterpFrameToMatrix(&out->frames[0], &m);
        ExpectNear(m.right, c.rotatedX);
        ExpectNear(m.pos, c.t);
    }
    // Where x and y go fixes the whole turn, since z follows from them. In the third row the delta
    // leaves x alone and the base takes it to y; y goes to z by the delta and the base leaves it
    // there. In the opposite order x would end at z, so this row tells the two orders apart.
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
        {quarterZ, quarterZ, {-1, 0, 0}, {0, -1, 0}}, // two quarter turns about one axis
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
        // Translations are simply summed: {1, 0, 0} + {0, 2, 0}. The base's turn is not applied to
        // the delta's move; a quarter turn about z would make it {-2, 0, 0} and the sum {-1, 0,
        // 0}.
        ExpectNear(m.pos, {1, 2, 0});
    }
    RtAnimInterpolatorDestroy(a);
    RtAnimInterpolatorDestroy(b);
    RtAnimInterpolatorDestroy(out);
}

// A quaternion's matrix turns every axis as Rodrigues' formula does for the
// quaternion's axis and angle.
TEST(RtAnimTest, QuaternionMatricesTurnEveryAxis)
{
    // The last two axes are not of unit length, so building the quaternion has to normalise the
    // axis itself. Negative angles and angles above 180 degrees are covered too.
    const struct
    {
        RwV3d axis;
        float degrees;
    } turns[] = {{{0, 0, 1}, 90}, {{1, 0, 0}, -40}, {{0, 1, 0}, 170}, {{1, 2, 3}, 70}, {{-2, 1, 0.5f}, 233}};
    for (const auto& turn : turns)
    {
        const RtQuat q = RtQuatRotation(turn.axis, turn.degrees);
        RwMatrix m;
        // Junk flags set beforehand show that the conversion writes the flags and does not just
        // leave them as they were.
        m.flags = 0xFFFF;
        RtQuatConvertToMatrix(&q, &m);
        EXPECT_EQ(m.flags, 0u);
        RwV3d k = turn.axis;
        // The formula below holds only for a unit axis, so the test normalises its own copy, in
        // place.
        RwV3dNormalize(&k, &k);
        // The full angle, unlike the half angle inside the quaternion, so the expected values come
        // by a route independent of the code under test.
        const float angle = turn.degrees * kPi / 180.0f;
        const float c = std::cos(angle);
        const float sn = std::sin(angle);
        // v' = v cos + (k x v) sin + k (k . v)(1 - cos)
        auto rotate = [&](RwV3d v) {
            const RwV3d cross = RwV3dCrossProduct(k, v);
            const float dot = RwV3dDotProduct(k, v);
            return RwV3d{v.x * c + cross.x * sn + k.x * dot * (1 - c), v.y * c + cross.y * sn + k.y * dot * (1 - c),
                         v.z * c + cross.z * sn + k.z * dot * (1 - c)};
        };
        SCOPED_TRACE(turn.degrees);
        // right, up and at are the images of the x, y and z axes, so these three checks cover the
        // whole rotation part.
        ExpectNear(m.right, rotate({1, 0, 0}));
        ExpectNear(m.up, rotate({0, 1, 0}));
        ExpectNear(m.at, rotate({0, 0, 1}));
    }
}

// Between keys the pose moves by the share of the way from the earlier key
// to the later one; times before the start and past the end hold the first
// and the last pose, and adding time that lands exactly on the end stays there.
TEST(RtAnimTest, InterpolationFollowsTheKeysAroundTheTime)
{
    // One node with three keyframes at uneven distances: 0.5 seconds, then 1 second.
    RtAnimAnimation* animation = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 3, 0, 1.5f);
    ASSERT_NE(animation, nullptr);
    const float times[3] = {0.0f, 0.5f, 1.5f};
    const float degrees[3] = {0.0f, 30.0f, 90.0f};
    for (int i = 0; i < 3; ++i)
    {
        RpHAnimKeyFrame& frame = animation->frames[static_cast<size_t>(i)];
        frame.time = times[i];
        frame.q = RtQuatRotation({0, 0, 1}, degrees[i]);
        frame.t = {10.0f * static_cast<float>(i), 0, 0};
        // Here links are set in memory, so they are indices: -1 for the node's first keyframe,
        // then 0 and 1.
        frame.prevFrame = i - 1;
    }
    RtAnimInterpolator* interpolator = RtAnimInterpolatorCreate(1, kRpHAnimStdKeyFrameStreamSize);
    ASSERT_TRUE(RtAnimInterpolatorSetCurrentAnim(interpolator, animation));
    // At 1.25 the keys around are 0.5 and 1.5, so the share is (1.25 - 0.5) / 1 = 0.75. That gives
    // x = 10 + 0.75 * 10 = 17.5 and 30 + 0.75 * 60 = 75 degrees. x moves at 20 a second in the
    // first span and 10 in the second, so picking the wrong pair of keys would show.
    const struct
    {
        float time;
        float x;
        float degrees;
    } cases[] = {
        {-1.0f, 0, 0}, {0.25f, 5, 15}, {0.5f, 10, 30}, {1.0f, 15, 60}, {1.25f, 17.5f, 75}, {1.5f, 20, 90}, {9.0f, 20, 90},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(RtAnimInterpolatorSetCurrentTime(interpolator, c.time));
        const RtAnimInterpFrame* pose = RtAnimInterpolatorGetInterpFrame(interpolator, 0);
        EXPECT_NEAR(pose->t.x, c.x, 1e-4f) << c.time;
        // Dividing by 360 and not 180 turns degrees into the half angle in radians.
        EXPECT_NEAR(pose->q.imag.z, std::sin(c.degrees * kPi / 360.0f), 1e-5f) << c.time;
        EXPECT_NEAR(pose->q.real, std::cos(c.degrees * kPi / 360.0f), 1e-5f) << c.time;
    }
    // 1.0, 0.5 and 1.5 are exact as floats, so the sum equals the duration with no rounding.
    // Wrapping at that point would put the time at 0 and x at 0, not 20.
    RtAnimInterpolatorSetCurrentTime(interpolator, 1.0f);
    RtAnimInterpolatorAddAnimTime(interpolator, 0.5f);
    EXPECT_FLOAT_EQ(interpolator->currentTime, 1.5f);
    EXPECT_NEAR(RtAnimInterpolatorGetInterpFrame(interpolator, 0)->t.x, 20.0f, 1e-4f);

    // A keyframe whose link points forward cannot be placed on a node.
    animation->frames[1].prevFrame = 2;
    // Keyframe 1 now links to keyframe 2. Setting the animation has to report this, since the
    // nodes are found by following links back to earlier keyframes.
    EXPECT_FALSE(RtAnimInterpolatorSetCurrentAnim(interpolator, animation));
    RtAnimInterpolatorDestroy(interpolator);
    RtAnimAnimationDestroy(animation);

    // Keyframe counts below zero are refused, and so is 4194305, one more than 1 << 22.
    EXPECT_EQ(RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, -1, 0, 1.0f), nullptr);
    EXPECT_EQ(RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, (1 << 22) + 1, 0, 1.0f), nullptr);
    // Zero keyframes is a valid animation. It keeps its flags and type, but asking for its
    // keyframes gives null, so callers must look at the count before they use the pointer.
    RtAnimAnimation* empty = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 0, 5, 1.0f);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->flags, 5);
    EXPECT_EQ(empty->typeId, rpHANIMSTDKEYFRAMETYPEID);
    EXPECT_EQ(RtAnimAnimationGetKeyFrames(empty), nullptr);
    RtAnimAnimationDestroy(empty);
}

namespace
{
// The delta (made by the caller) added to the animation's pose at its start
// gives the animation's own pose back at each time, on every node.
void ExpectDeltaGivesTheAnimationBack(RtAnimAnimation* animation, RtAnimAnimation* delta, RwInt32 nodes,
                                      std::initializer_list<float> times)
{
    // Four interpolators keep the roles apart: the pose at the start, the delta's pose, the
    // animation's own pose to compare with, and the sum. The node count must be that of both
    // animations.
    RtAnimInterpolator* base = RtAnimInterpolatorCreate(nodes, 36);
    RtAnimInterpolator* added = RtAnimInterpolatorCreate(nodes, 36);
    RtAnimInterpolator* full = RtAnimInterpolatorCreate(nodes, 36);
    RtAnimInterpolator* out = RtAnimInterpolatorCreate(nodes, 36);
    RtAnimInterpolatorSetCurrentAnim(base, animation); // at time 0
    RtAnimInterpolatorSetCurrentAnim(added, delta);
    RtAnimInterpolatorSetCurrentAnim(full, animation);
    for (float time : times)
    {
        // Only the delta and the full animation move on; the base stays at the start throughout,
        // because the delta was measured from there.
        RtAnimInterpolatorSetCurrentTime(added, time);
        RtAnimInterpolatorSetCurrentTime(full, time);
        RtAnimInterpolatorAddTogether(out, base, added);
        for (RwInt32 node = 0; node < nodes; ++node)
        {
            RwMatrix expected;
            RwMatrix actual;
            // Both poses go through matrices, so a sum that comes out as -q still matches q.
            RtAnimInterpFrameToMatrix(&full->frames[static_cast<size_t>(node)], &expected);
            RtAnimInterpFrameToMatrix(&out->frames[static_cast<size_t>(node)], &actual);
            SCOPED_TRACE(testing::Message() << "time " << time << " node " << node);
            ExpectNear(actual.right, expected.right);
            ExpectNear(actual.up, expected.up);
            ExpectNear(actual.at, expected.at);
            ExpectNear(actual.pos, expected.pos);
        }
    }
    // Only the interpolators made here are destroyed; both animations stay with the caller.
    for (RtAnimInterpolator* i : {base, added, full, out})
        RtAnimInterpolatorDestroy(i);
}
}

TEST(RtAnimTest, DeltaAddedToItsBaseGivesTheAnimationBack)
{
    // The walk is built twice because making a delta rewrites the keyframes of the animation it is
    // given. The second copy becomes the delta and the first stays as the reference.
    RtAnimAnimation* walk = RtSampleBuildWalk();
    RtAnimAnimation* delta = RtSampleBuildWalk();
    // The last argument is the time whose pose is taken off each keyframe. It must be 0 here, as
    // the helper adds the delta to the pose at time 0.
    ASSERT_NE(RtAnimAnimationMakeDelta(delta, rtSAMPLEBONECOUNT, 0.0f), nullptr);
    ExpectDeltaGivesTheAnimationBack(walk, delta, rtSAMPLEBONECOUNT, {0.5f});
    RtAnimAnimationDestroy(walk);
    RtAnimAnimationDestroy(delta);
}

// A node that does not start at rest: its delta starts from no turn and no
// move.
TEST(RtAnimTest, DeltaOfANodeThatStartsTurned)
{
    RtAnimAnimation* animation = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 2, 0, 1.0f);
    const RtQuat start = RtQuatRotation({1, 0, 0}, 90.0f);
    // In memory a keyframe is ordered link, time, turn, move, whereas the stream puts the time
    // first and the link last.
    animation->frames[0] = {-1, 0.0f, start, {1, 0, 0}};
    animation->frames[1] = {0, 1.0f, RtQuatMultiply(RtQuatRotation({0, 0, 1}, 60.0f), start), {1, 2, 0}};
    RtAnimAnimation* delta = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 2, 0, 1.0f);
    // The delta starts from the same keyframes as the animation, which itself has to stay
    // unchanged for the comparison below.
    delta->frames = animation->frames;
    ASSERT_NE(RtAnimAnimationMakeDelta(delta, 1, 0.0f), nullptr);
    // Taking the start pose off itself leaves the identity turn, real part 1, and no move. For the
    // second keyframe {1, 2, 0} - {1, 0, 0} leaves {0, 2, 0}.
    EXPECT_NEAR(delta->frames[0].q.real, 1.0f, 1e-5f);
    ExpectNear(delta->frames[0].t, {0, 0, 0});
    ExpectNear(delta->frames[1].t, {0, 2, 0});
    // The start, a time between the keys and the end: the sum must hold for interpolated turns as
    // well as on the keyframes themselves.
    ExpectDeltaGivesTheAnimationBack(animation, delta, 1, {0.0f, 0.4f, 1.0f});
    RtAnimAnimationDestroy(animation);
    RtAnimAnimationDestroy(delta);
}

TEST(RtAnimTest, DamagedAnimationsAreRefused)
{
    const std::vector<RwUInt8> good = HandBuiltAnimation();
    // The whole chunk is 12 + 20 + 4 * 36 = 176 bytes. The cuts run from 0, no data at all, to
    // 175, a single byte short, and fall in both headers and in the keyframes.
    for (size_t cut = 0; cut < good.size(); cut += 5)
    {
        std::vector<RwUInt8> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_EQ(ReadAnimation(bytes), nullptr) << cut;
    }
    // Offsets add the 12-byte chunk header, the 20-byte animation header, whole keyframes of 36
    // bytes and the link at byte 32 of its keyframe. Values are raw 32-bit patterns, so the
    // durations are written as float bits. Keyframe 3 starts at 3 * 36 = 108, which makes a link
    // of 108 point to itself, and 7 is no multiple of 36.
    const struct
    {
        size_t offset;
        RwUInt32 value;
        const char* error;
    } patches[] = {
        {12 + 0, 0x101, "unsupported animation"},                     // stream version
        {12 + 4, 2, "unsupported animation"},                         // unknown keyframe type
        {12 + 8, 0x7FFFFFFF, "bad keyframe count"},                   // keyframe count
        {12 + 8, 0xFFFFFFFF, "bad keyframe count"},                   // a negative count
        {12 + 16, 0xBF800000, "bad keyframe count"},                  // duration -1
        {12 + 16, 0x7FC00000, "bad keyframe count"},                  // duration NaN
        {12 + 16, 0x7F800000, "bad keyframe count"},                  // duration infinite
        {12 + 20 + 3 * 36 + 32, 36 * 3, "does not precede it"},       // a link to itself
        {12 + 20 + 3 * 36 + 32, 7, "does not precede it"},            // a link inside a keyframe
    };
    for (const auto& patch : patches)
    {
        std::vector<RwUInt8> bytes = good;
        std::memcpy(&bytes[patch.offset], &patch.value, 4);
        // The log has to exist before the read so that the message of the refusal lands in it.
        // Checking the text makes sure that the patched field was the reason and not some later
        // check.
        KitErrorLog log;
        EXPECT_EQ(ReadAnimation(bytes), nullptr) << patch.offset;
        EXPECT_NE(log.Text().find(patch.error), std::string::npos) << patch.offset << ": " << log.Text();
    }
    // A duration of 0 (a single pose) is no damage.
    std::vector<RwUInt8> still = good;
    // Only the duration changes. Two keyframes still lie at 2 seconds, so the read does not hold
    // keyframe times against the duration.
    const float zero = 0.0f;
    std::memcpy(&still[12 + 16], &zero, 4);
    RtAnimAnimation* animation = ReadAnimation(still);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(RtAnimAnimationGetDuration(animation), 0.0f);
    RtAnimAnimationDestroy(animation);
}

// Follows one skeleton through the matrix update: at rest, with the body moved, and with
// local-space matrices. The arms hang from the spine but come after the head in node order, so
// they are right only if the spine's matrix is restored after the head.
TEST(RpHAnimTest, PushAndPopPlaceTheSkeleton)
{
    RpClump* body = RtSampleBuildBody(nullptr);
    RpHAnimHierarchy* hierarchy = RpHAnimFrameFindHierarchy(RpClumpGetFrame(body));
    ASSERT_NE(hierarchy, nullptr);
    RtAnimAnimation* walk = RtSampleBuildWalk();
    ASSERT_TRUE(RpHAnimHierarchySetCurrentAnim(hierarchy, walk));
    // Setting the animation only gives a pose; the matrices are worked out from it here, so this
    // call must come before they are looked at and again after each later change.
    RpHAnimHierarchyUpdateMatrices(hierarchy);
    // The pointer is fetched once and read again after both later updates, so an update has to
    // write into the same array.
    const RwMatrix* m = RpHAnimHierarchyGetMatrixArray(hierarchy);
    // At time 0 the bones sit at their joints (the body frame is at the origin).
    ExpectNear(m[rtSAMPLEBONEHIPS].pos, {0, 1, 0});
    // Each position is the parent's plus the bone's own offset: the hips at y = 1, the spine one
    // higher at 2, and an arm {1, 0.5, 0} from the spine at {1, 2.5, 0}.
    ExpectNear(m[rtSAMPLEBONESPINE].pos, {0, 2, 0});
    ExpectNear(m[rtSAMPLEBONEHEAD].pos, {0, 3, 0});
    ExpectNear(m[rtSAMPLEBONEARML].pos, {1, 2.5f, 0}); // a sibling of the head: the spine's matrix came back
    ExpectNear(m[rtSAMPLEBONEARMR].pos, {-1, 2.5f, 0});

    // The body moved: world matrices follow.
    const RwV3d shift = {10, 0, 0};
    RwFrameTranslate(RpClumpGetFrame(body), &shift, rwCOMBINEPOSTCONCAT);
    RpHAnimHierarchyUpdateMatrices(hierarchy);
    ExpectNear(m[rtSAMPLEBONEARMR].pos, {9, 2.5f, 0});
    // With this flag the body's frame is left out: it still stands at x = 10, yet the arm is back
    // at -1.
    RpHAnimHierarchySetFlags(hierarchy, rpHANIMHIERARCHYLOCALSPACEMATRICES);
    RpHAnimHierarchyUpdateMatrices(hierarchy);
    ExpectNear(m[rtSAMPLEBONEARMR].pos, {-1, 2.5f, 0});
    // The hierarchy in the body has the walk set on it, so the body goes first and the animation
    // after it.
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
    // Id 30 is asked for twice and sits on two frames, while no frame has 40. Nodes 0 and 4 must
    // therefore agree, and node 2 stays without a frame.
    const RwInt32 ids[] = {30, 10, 40, 20, 30};
    RpHAnimHierarchy* hierarchy = RpHAnimHierarchyCreate(5, nullptr, ids, 0, kRpHAnimStdKeyFrameStreamSize);
    ASSERT_NE(hierarchy, nullptr);
    // Attaching starts its walk at the frame the hierarchy is set on, so this must come first; a
    // hierarchy without a frame cannot be attached.
    RpHAnimFrameSetHierarchy(root, hierarchy);
    ASSERT_TRUE(RpHAnimHierarchyAttach(hierarchy));
    const RwFrame* expected[] = {aChild, root, nullptr, a, aChild};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(hierarchy->nodeInfo[i].pFrame, expected[i]) << i;

    // -1 is the value for no id. With aChild out of the way, b is the first frame in the walk that
    // carries 30, and both nodes asking for 30 must move to it.
    RpHAnimFrameSetID(aChild, -1);
    ASSERT_TRUE(RpHAnimHierarchyAttach(hierarchy));
    EXPECT_EQ(hierarchy->nodeInfo[0].pFrame, b);
    EXPECT_EQ(hierarchy->nodeInfo[4].pFrame, b);
    EXPECT_EQ(hierarchy->nodeInfo[2].pFrame, nullptr);
    RwFrameDestroyHierarchy(root);
}

// The same rule through both walks: node ids in strictly increasing order
// are attached in one pass over the frames, any other order (or a frame
// whose id is above the next node's) goes through the general walk. Tree:
// root 10 { a 20 { aChild 30 }, b (no id) { bChild 40 }, c 50 }.
TEST(RpHAnimTest, AttachTableAgreesWithTheFirstFrameRule)
{
    RwFrame* root = RwFrameCreate();
    RwFrame* a = RwFrameCreate();
    RwFrame* aChild = RwFrameCreate();
    RwFrame* b = RwFrameCreate();
    RwFrame* bChild = RwFrameCreate();
    RwFrame* c = RwFrameCreate();
    RwFrameAddChild(root, a);
    RwFrameAddChild(a, aChild);
    RwFrameAddChild(root, b);
    RwFrameAddChild(b, bChild);
    RwFrameAddChild(root, c);
    RpHAnimFrameSetID(root, 10);
    RpHAnimFrameSetID(a, 20);
    RpHAnimFrameSetID(aChild, 30);
    RpHAnimFrameSetID(bChild, 40);
    RpHAnimFrameSetID(c, 50);
    // Frames are met in the order 10, 20, 30, 40, 50. For {20, 30, 50}, root and bChild are below
    // the id wanted next and are passed over. For {10, 25, 30}, a's 20 is passed over, then
    // aChild's 30 is above 25, so the single pass cannot go on. {10, 10, 20} is not strictly
    // increasing and takes the general walk from the start.
    const struct
    {
        const char* what;
        RwFrame* top;
        std::vector<RwInt32> ids;
        std::vector<RwFrame*> expected;
    } cases[] = {
        {"increasing, every frame in order (b has no id)", root, {10, 20, 30, 40, 50}, {root, a, aChild, bChild, c}},
        {"increasing, frames without a node passed over", root, {20, 30, 50}, {a, aChild, c}},
        {"increasing, the last id on no frame", root, {10, 20, 30, 40, 60}, {root, a, aChild, bChild, nullptr}},
        {"increasing, a frame above the next id: general walk", root, {10, 15, 20}, {root, nullptr, a}},
        {"increasing, a missing id before found ones: general walk", root, {10, 25, 30}, {root, nullptr, aChild}},
        {"out of order", root, {10, 50, 20}, {root, c, a}},
        {"out of order, found only at the end of the walk", root, {50, 10}, {c, root}},
        {"out of order after a node that no frame has", root, {10, 60, 20}, {root, nullptr, a}},
        {"a repeated id takes the same frame", root, {10, 10, 20}, {root, root, a}},
        {"one node", root, {40}, {bChild}},
        {"below a frame: its siblings are outside", a, {20, 30, 50}, {a, aChild, nullptr}},
        {"below a frame without an id", b, {40}, {bChild}},
        {"a leaf", aChild, {30}, {aChild}},
        {"the last leaf, with an id no frame has", c, {50, 60}, {c, nullptr}},
    };
    for (const auto& t : cases)
    {
        RpHAnimHierarchy* hierarchy = RpHAnimHierarchyCreate(static_cast<RwInt32>(t.ids.size()), nullptr,
                                                             t.ids.data(), 0, kRpHAnimStdKeyFrameStreamSize);
        ASSERT_NE(hierarchy, nullptr) << t.what;
        // The search covers this frame and what lies below it. With a as the top, c is outside
        // although it carries 50, so that node expects null.
        RpHAnimFrameSetHierarchy(t.top, hierarchy);
        // Whatever an earlier attach left is replaced.
        for (RpHAnimNodeInfo& node : hierarchy->nodeInfo)
            node.pFrame = root;
        ASSERT_TRUE(RpHAnimHierarchyAttach(hierarchy)) << t.what;
        for (size_t i = 0; i < t.ids.size(); ++i)
            EXPECT_EQ(hierarchy->nodeInfo[i].pFrame, t.expected[i]) << t.what << ", node " << i;
        // Destroying also takes the hierarchy off its frame, as the next check shows. Many cases
        // share the same top frame, and this leaves it free for the next one.
        RpHAnimHierarchyDestroy(hierarchy);
        EXPECT_EQ(RpHAnimFrameGetHierarchy(t.top), nullptr) << t.what;
    }

    // Attaching again after the frames changed: a node whose frame lost its
    // id is left without one, in either walk.
    const RwInt32 ordered[] = {10, 20, 30, 40, 50};
    const RwInt32 unordered[] = {50, 40, 30, 20, 10};
    // Both arrays decay to pointers in this list, so comparing ids with ordered below tells which
    // of the two is in use.
    for (const RwInt32* ids : {ordered, unordered})
    {
        RpHAnimHierarchy* hierarchy = RpHAnimHierarchyCreate(5, nullptr, ids, 0, kRpHAnimStdKeyFrameStreamSize);
        RpHAnimFrameSetHierarchy(root, hierarchy);
        ASSERT_TRUE(RpHAnimHierarchyAttach(hierarchy));
        // Id 50 is the last node in the ordered list and the first in the other, while 30 is in
        // the middle, node 2, of both.
        EXPECT_EQ(hierarchy->nodeInfo[ids == ordered ? 4 : 0].pFrame, c);
        RpHAnimFrameSetID(c, -1);
        ASSERT_TRUE(RpHAnimHierarchyAttach(hierarchy));
        EXPECT_EQ(hierarchy->nodeInfo[ids == ordered ? 4 : 0].pFrame, nullptr);
        EXPECT_EQ(hierarchy->nodeInfo[2].pFrame, aChild);
        // The id is given back so that the second round starts from the same tree.
        RpHAnimFrameSetID(c, 50);
        RpHAnimHierarchyDestroy(hierarchy);
    }
    // Without a frame to start from there is nothing to attach to.
    RpHAnimHierarchy* loose = RpHAnimHierarchyCreate(2, nullptr, nullptr, 0, kRpHAnimStdKeyFrameStreamSize);
    EXPECT_FALSE(RpHAnimHierarchyAttach(loose));
    RpHAnimHierarchyDestroy(loose);
    RwFrameDestroyHierarchy(root);
}

// A new hierarchy's nodes, matrices and interpolator share one block: each
// part starts as documented and writing one leaves the others alone, from
// the reader arena, from the heap, and at sizes past an arena's largest block.
TEST(RpHAnimTest, CreatedHierarchyPartsStartAsDocumentedAndStayApart)
{
    const struct
    {
        RwInt32 numNodes;
        bool inArena;
    } cases[] = {{1, false}, {5, false}, {5, true}, {64, true}, {4096, false}};
    for (const auto& t : cases)
    {
        // An optional lets the arena be entered in some cases only and still last for the whole
        // round. It is declared before the hierarchies are made and ends after both have been
        // destroyed.
        std::optional<RwReaderArenaScope> arena;
        if (t.inArena)
            arena.emplace();
        std::vector<RwUInt32> flags(static_cast<size_t>(t.numNodes));
        std::vector<RwInt32> ids(static_cast<size_t>(t.numNodes));
        for (RwInt32 i = 0; i < t.numNodes; ++i)
        {
            // Flags repeat 0 to 3 and ids count down from 1000, so a node's id, index and flags
            // rarely agree and a mix-up between the fields would be noticed.
            flags[static_cast<size_t>(i)] = static_cast<RwUInt32>(i % 4);
            ids[static_cast<size_t>(i)] = 1000 - i;
        }
        // One hierarchy gets everything from the caller, the other gets null arrays and must
        // number its nodes from 0 with flags 0. Both are alive during the checks.
        RpHAnimHierarchy* given = RpHAnimHierarchyCreate(t.numNodes, flags.data(), ids.data(), 0x1000, 48);
        RpHAnimHierarchy* counted = RpHAnimHierarchyCreate(t.numNodes, nullptr, nullptr, 0, 36);
        ASSERT_NE(given, nullptr) << t.numNodes;
        ASSERT_NE(counted, nullptr) << t.numNodes;
        EXPECT_EQ(given->flags, 0x1000);
        EXPECT_EQ(given->numNodes, t.numNodes);
        ASSERT_EQ(given->nodeInfo.size(), static_cast<size_t>(t.numNodes));
        ASSERT_EQ(given->matrices.size(), static_cast<size_t>(t.numNodes));
        ASSERT_NE(given->currentAnim, nullptr);
        EXPECT_EQ(given->currentAnim->numNodes, t.numNodes);
        EXPECT_EQ(given->currentAnim->maxKeyFrameSize, 48);
        EXPECT_EQ(counted->currentAnim->maxKeyFrameSize, 36);
        ASSERT_EQ(given->currentAnim->frames.size(), static_cast<size_t>(t.numNodes));
        EXPECT_EQ(given->parentFrame, nullptr);
        EXPECT_EQ(given->parentHierarchy, nullptr);
        for (RwInt32 i = 0; i < t.numNodes; ++i)
        {
            const size_t n = static_cast<size_t>(i);
            EXPECT_EQ(given->nodeInfo[n].nodeID, 1000 - i);
            EXPECT_EQ(given->nodeInfo[n].nodeIndex, i);
            EXPECT_EQ(given->nodeInfo[n].flags, i % 4);
            EXPECT_EQ(given->nodeInfo[n].pFrame, nullptr);
            EXPECT_EQ(counted->nodeInfo[n].nodeID, i);
            EXPECT_EQ(counted->nodeInfo[n].flags, 0);
            // Compares the bytes of the whole matrix, so the flags and the unused words count as
            // well as the axes and the position.
            EXPECT_EQ(0, std::memcmp(&given->matrices[n], &kRwIdentityMatrix, sizeof(RwMatrix))) << i;
            const RtAnimInterpFrame& pose = given->currentAnim->frames[n];
            EXPECT_EQ(pose.q.real, 1.0f);
            EXPECT_EQ(pose.q.imag.x, 0.0f);
            EXPECT_EQ(pose.t.z, 0.0f);
        }
        // Every part written whole: the others keep their values.
        RwMatrix filled;
        // A byte pattern that is neither the identity nor zero. The matrices are overwritten first
        // and the last pose and node checked, then the poses are overwritten and the last matrix
        // checked, so a spill in either direction would show.
        std::memset(&filled, 0x5A, sizeof(filled));
        for (RwMatrix& matrix : given->matrices)
            matrix = filled;
        const RtAnimInterpFrame& last = given->currentAnim->frames[static_cast<size_t>(t.numNodes - 1)];
        EXPECT_EQ(last.q.real, 1.0f);
        // The last node's index is numNodes - 1, so its id is 1000 - (numNodes - 1) = 1001 -
        // numNodes.
        EXPECT_EQ(given->nodeInfo[static_cast<size_t>(t.numNodes - 1)].nodeID, 1001 - t.numNodes);
        for (RtAnimInterpFrame& pose : given->currentAnim->frames)
            pose = {{{1, 2, 3}, 4}, {5, 6, 7}};
        EXPECT_EQ(0, std::memcmp(&given->matrices[static_cast<size_t>(t.numNodes - 1)], &filled, sizeof(RwMatrix)));
        EXPECT_EQ(given->currentAnim->numNodes, t.numNodes);
        RpHAnimHierarchyDestroy(given);
        RpHAnimHierarchyDestroy(counted);
    }
    // A hierarchy needs at least one node and takes at most 4096, the largest size made above;
    // 4097 is one too many.
    for (RwInt32 bad : {0, -1, 4097})
        EXPECT_EQ(RpHAnimHierarchyCreate(bad, nullptr, nullptr, 0, 36), nullptr) << bad;

    // A lone interpolator is a block of its own.
    for (RwInt32 numNodes : {0, 3, 200, 4096})
    {
        RtAnimInterpolator* interpolator = RtAnimInterpolatorCreate(numNodes, 36);
        ASSERT_NE(interpolator, nullptr) << numNodes;
        ASSERT_EQ(interpolator->frames.size(), static_cast<size_t>(numNodes));
        // An index equal to the node count gives null instead of a pose past the end. With no
        // nodes this holds for index 0.
        EXPECT_EQ(RtAnimInterpolatorGetInterpFrame(interpolator, numNodes), nullptr);
        if (numNodes > 0)
        {
            EXPECT_EQ(RtAnimInterpolatorGetInterpFrame(interpolator, numNodes - 1)->q.real, 1.0f);
        }
        RtAnimInterpolatorDestroy(interpolator);
    }
    // The upper limit is the same as for a hierarchy, but here 0 nodes is allowed and only
    // negative counts are refused.
    EXPECT_EQ(RtAnimInterpolatorCreate(4097, 36), nullptr);
    EXPECT_EQ(RtAnimInterpolatorCreate(-1, 36), nullptr);
}

namespace
{
// Two frames (the second below the first); the first carries the record
// under test, the second an id-only record (id 8).
std::vector<RwUInt8> ClumpWithHAnimRecord(const std::vector<RwUInt8>& record)
{
    // The chunks are nested as in a real clump, because the record is read only as part of the
    // frame list. The lambdas capture the record by reference, which is enough as they are run
    // while the bytes are being built.
    FixtureBytes f;
    f.Chunk(rwID_CLUMP, [&record](FixtureBytes& c) {
        c.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(0).I32(0).I32(0); });
        c.Chunk(rwID_FRAMELIST, [&record](FixtureBytes& l) {
            l.Chunk(rwID_STRUCT, [](FixtureBytes& s) {
                // Two frames, each with identity axes, no offset, its parent's index and a zero
                // word. Parent -1 marks the root, and 0 puts the second frame below the first.
                s.I32(2);
                for (RwInt32 parent : {-1, 0})
                    s.F32(1).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).I32(parent).U32(0);
            });
            // Extensions follow in the order of the frames, one for each, so this one belongs to
            // the root and the next to its child.
            l.Chunk(rwID_EXTENSION, [&record](FixtureBytes& e) {
                e.Chunk(rwID_HANIMPLUGIN, [&record](FixtureBytes& h) { h.Raw(record.data(), record.size()); });
            });
            l.Chunk(rwID_EXTENSION, [](FixtureBytes& e) {
                e.Chunk(rwID_HANIMPLUGIN, [](FixtureBytes& h) { h.I32(0x100).I32(8).I32(0); });
            });
        });
        c.Chunk(rwID_GEOMETRYLIST, [](FixtureBytes& l) { l.Chunk(rwID_STRUCT, [](FixtureBytes& s) { s.I32(0); }); });
    });
    return f.bytes;
}

// The clump read from memory (the record read in place) or from a file (the
// record copied out first).
RpClump* ReadClumpFrom(std::vector<RwUInt8>& bytes, bool fromFile)
{
    if (!fromFile)
        return ReadFoundChunk(bytes, rwID_CLUMP, RpClumpStreamRead);
    // The folder object must outlive the read below, so it is held in this scope until the
    // function returns.
    const TempFolder folder;
    const std::string path = folder.Disk("record.dff");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return nullptr;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing writes out what is still buffered, so it has to happen before the file is opened
    // again for reading.
    std::fclose(file);
    if (!written)
        return nullptr;
    return ReadFoundChunkFromFile(path, rwID_CLUMP, RpClumpStreamRead);
}
}

// The frame record: version, id, node count; with nodes: flags, keyframe
// size and {id, index, flags} per node. Id-only records, hierarchies and
// damaged records read alike from memory and from a file.
TEST(RpHAnimTest, FrameRecordTable)
{
    struct Node
    {
        RwInt32 id;
        RwInt32 flags;
    };
    // Words are the record as stored; the fields after error are what must come out. In the
    // two-node row the stored indices 5 and 9 are ignored and the nodes numbered 0 and 1. Two
    // nodes need 5 + 2 * 3 = 11 words, so the 8 in "a node short" are too few. A record that ends
    // before the node count is reported as unsupported even if its version is right, and an empty
    // one shows version 0x0.
    const struct
    {
        const char* what;
        std::vector<RwInt32> words;
        const char* error; // null: read
        RwInt32 id;
        RwInt32 flags;
        RwInt32 keyFrameSize;
        std::vector<Node> nodes;
    } cases[] = {
        {"id only", {0x100, 7, 0}, nullptr, 7, 0, 0, {}},
        {"id only, bytes after it", {0x100, 7, 0, 99}, nullptr, 7, 0, 0, {}},
        {"no id", {0x100, -1, 0}, nullptr, -1, 0, 0, {}},
        {"two nodes, no-matrices flag dropped, keyframe size 0 standard",
         {0x100, 7, 2, 0x1000 | rpHANIMHIERARCHYNOMATRICES, 0, 7, 5, 0, 8, 9, 1},
         nullptr, 7, 0x1000, 36, {{7, 0}, {8, 1}}},
        {"one node, its own keyframe size, bytes after it", {0x100, 7, 1, 0, 48, 7, 0, 3, 1234}, nullptr, 7, 0, 48,
         {{7, 3}}},
        {"another version", {0x101, 7, 0}, "unsupported hierarchy data (version 0x101)", 0, 0, 0, {}},
        {"another version with nodes", {0x200, 7, 1, 0, 36, 7, 0, 0}, "unsupported hierarchy data (version 0x200)", 0,
         0, 0, {}},
        {"no node count", {0x100, 7}, "unsupported hierarchy data (version 0x100)", 0, 0, 0, {}},
        {"only a version", {0x100}, "unsupported hierarchy data (version 0x100)", 0, 0, 0, {}},
        {"empty", {}, "unsupported hierarchy data (version 0x0)", 0, 0, 0, {}},
        {"negative node count", {0x100, 7, -1, 0, 36}, "bad node count -1", 0, 0, 0, {}},
        {"too many nodes", {0x100, 7, 4097, 0, 36}, "bad node count 4097", 0, 0, 0, {}},
        {"a node short", {0x100, 7, 2, 0, 36, 7, 0, 0}, "bad node count 2", 0, 0, 0, {}},
        {"no keyframe size", {0x100, 7, 1, 0}, "bad node count 1", 0, 0, 0, {}},
        {"nothing after the count", {0x100, 7, 1}, "bad node count 1", 0, 0, 0, {}},
    };
    // One log serves the whole table, so it is cleared before each read; otherwise a message from
    // an earlier row could satisfy a later one.
    KitErrorLog log;
    for (const auto& t : cases)
        for (bool fromFile : {false, true})
        {
            const std::string where = std::string(t.what) + (fromFile ? " (file)" : " (memory)");
            std::vector<RwUInt8> record(t.words.size() * 4);
            // An empty vector's data pointer may be null, and memcpy must not be given a null
            // pointer even for a size of 0.
            if (!record.empty())
                std::memcpy(record.data(), t.words.data(), record.size());
            std::vector<RwUInt8> bytes = ClumpWithHAnimRecord(record);
            log.Clear();
            RpClump* clump = ReadClumpFrom(bytes, fromFile);
            if (t.error != nullptr)
            {
                EXPECT_EQ(clump, nullptr) << where;
                // The line break at the end pins down the whole message, so a count of 1 is not
                // matched by a longer number that begins with 1.
                EXPECT_NE(log.Text().find(std::string("HAnim plug-in: ") + t.error + "\n"), std::string::npos)
                    << where << ": " << log.Text();
                // The check above does not stop the test, so a clump that was read after all is
                // still released before the next row.
                if (clump != nullptr)
                    RpClumpDestroy(clump);
                continue;
            }
            ASSERT_NE(clump, nullptr) << where << ": " << log.Text();
            EXPECT_EQ(log.Text(), "") << where;
            RwFrame* root = RpClumpGetFrame(clump);
            EXPECT_EQ(RpHAnimFrameGetID(root), t.id) << where;
            // The child's id comes from the record after the one under test. Finding 8 shows that
            // reading went on at the right place, even when the first record had bytes left over.
            EXPECT_EQ(RpHAnimFrameGetID(root->child), 8) << where;
            EXPECT_EQ(RpHAnimFrameGetHierarchy(root->child), nullptr) << where;
            RpHAnimHierarchy* hierarchy = RpHAnimFrameGetHierarchy(root);
            if (t.nodes.empty())
            {
                EXPECT_EQ(hierarchy, nullptr) << where;
            }
            else
            {
                ASSERT_NE(hierarchy, nullptr) << where;
                EXPECT_EQ(hierarchy->parentFrame, root) << where;
                EXPECT_EQ(hierarchy->flags, t.flags) << where;
                EXPECT_EQ(hierarchy->currentAnim->maxKeyFrameSize, t.keyFrameSize) << where;
                ASSERT_EQ(hierarchy->numNodes, static_cast<RwInt32>(t.nodes.size())) << where;
                for (size_t i = 0; i < t.nodes.size(); ++i)
                {
                    EXPECT_EQ(hierarchy->nodeInfo[i].nodeID, t.nodes[i].id) << where << ", node " << i;
                    // Compared with the position in the table, not with the index stored in the
                    // record.
                    EXPECT_EQ(hierarchy->nodeInfo[i].nodeIndex, static_cast<RwInt32>(i)) << where;
                    EXPECT_EQ(hierarchy->nodeInfo[i].flags, t.nodes[i].flags) << where;
                    EXPECT_EQ(0, std::memcmp(&hierarchy->matrices[i], &kRwIdentityMatrix, sizeof(RwMatrix))) << where;
                }
                // Attached once the whole tree was read: node 7 is the root,
                // node 8 the frame read after it.
                EXPECT_EQ(hierarchy->nodeInfo[0].pFrame, root) << where;
                if (t.nodes.size() > 1)
                {
                    EXPECT_EQ(hierarchy->nodeInfo[1].pFrame, root->child) << where;
                }
            }
            RpClumpDestroy(clump);
        }
}

TEST(RpHAnimTest, SkinningBindPoseAndATurnedBone)
{
    RpClump* body = RtSampleBuildBody(nullptr);
    RpAtomic* atomic = body->atomics[0];
    RpHAnimHierarchy* hierarchy = RpSkinAtomicGetHAnimHierarchy(atomic);
    ASSERT_NE(hierarchy, nullptr);
    const RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    // With local-space matrices the body's frame plays no part, so results can be compared
    // directly with the modelled vertices.
    RpHAnimHierarchySetFlags(hierarchy, rpHANIMHIERARCHYLOCALSPACEMATRICES);
    // No matrix update follows before the bone matrices are taken, so setting the bind pose has to
    // leave the hierarchy's matrices ready by itself.
    ASSERT_TRUE(RpHAnimHierarchySetBindPose(hierarchy, geometry->skin));
    std::vector<RwMatrix> bones;
    ASSERT_TRUE(RpSkinAtomicCalcBoneMatrices(atomic, bones));
    // Bind pose: every vertex comes out where it was modelled.
    for (int v = 0; v < geometry->numVertices; ++v)
    {
        // The low byte of the packed word holds one bone index. The check uses that bone alone,
        // without weights, since in the bind pose a bone's matrix leaves its vertices in place.
        const RwUInt32 bone = geometry->skin->vertexBoneIndices[v] & 0xFF;
        const RwV3d modelled = geometry->morphTargets[0].verts[v];
        ExpectNear(Apply(bones[bone], modelled), modelled);
    }

    // Turn the left arm 90 degrees about z at its joint: its front vertex at
    // (1, 2.5, 0.25) stays (it sits on the joint), while a point one unit out
    // along x on that bone swings up to (1, 3.5, 0.25).
    RtAnimInterpolator* pose = hierarchy->currentAnim;
    // Offsets from the parent joint, not positions in the model: an arm's {1, 0.5, 0} on top of
    // the spine at {0, 2, 0} gives the joint at {1, 2.5, 0}.
    const RwV3d offsets[rtSAMPLEBONECOUNT] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0.5f, 0}, {-1, 0.5f, 0}};
    for (int node = 0; node < rtSAMPLEBONECOUNT; ++node)
        pose->frames[node] = {{{0, 0, 0}, 1}, offsets[node]};
    // Only the turn changes; the offset from the loop above stays, so the arm turns about its own
    // joint.
    pose->frames[rtSAMPLEBONEARML].q = RtQuatRotation({0, 0, 1}, 90.0f);
    // The pose was written directly into the interpolator, so the matrices are out of date until
    // this call, and the bone matrices after it are built from them.
    RpHAnimHierarchyUpdateMatrices(hierarchy);
    ASSERT_TRUE(RpSkinAtomicCalcBoneMatrices(atomic, bones));
    ExpectNear(Apply(bones[rtSAMPLEBONEARML], {1, 2.5f, 0.25f}), {1, 2.5f, 0.25f});
    // Seen from the joint at {1, 2.5, 0} the point is {1, 0, 0.25}. The turn makes it {0, 1,
    // 0.25}, and adding the joint back gives {1, 3.5, 0.25}.
    ExpectNear(Apply(bones[rtSAMPLEBONEARML], {2, 2.5f, 0.25f}), {1, 3.5f, 0.25f});
    // The other arm is untouched.
    ExpectNear(Apply(bones[rtSAMPLEBONEARMR], {-2, 2.5f, 0}), {-2, 2.5f, 0});
    RpClumpDestroy(body);
}
