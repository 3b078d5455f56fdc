/*
 * Stores keyframe animations, plays them back as one pose per node, and supplies the quaternion
 * arithmetic for it. An animation is a flat array in which the first keyframe of each node comes
 * first and later ones link back to their predecessor. Attaching it to an interpolator turns those
 * links into a key list per node; setting a time then finds the surrounding keys and blends them
 * into the interpolator's poses. Those poses can be blended, added together or turned into
 * matrices. An interpolator only points at its animation, which must stay alive while it is
 * attached.
 */
#include "platform/rw/RtAnim.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RpStreamHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr RwInt32 kAnimStreamVersion = 0x100;
// 4194304 keyframes; larger requests are refused before any memory is allocated.
constexpr RwInt32 kMaxKeyFrames = 1 << 22;
}

RtAnimAnimation* RtAnimAnimationCreate(RwInt32 typeId, RwInt32 numFrames, RwInt32 flags, RwReal duration)
{
    if (typeId != rpHANIMSTDKEYFRAMETYPEID)
    {
        platform::Log(platform::LogLevel::Error, "RtAnimAnimationCreate: unknown keyframe type %d\n", typeId);
        return nullptr;
    }
    if (numFrames < 0 || numFrames > kMaxKeyFrames)
    {
        platform::Log(platform::LogLevel::Error, "RtAnimAnimationCreate: bad keyframe count %d\n", numFrames);
        return nullptr;
    }
    RtAnimAnimation* animation = new RtAnimAnimation();
    animation->typeId = typeId;
    animation->flags = flags;
    animation->duration = duration;
    // Keyframes start unlinked, at time 0, with no rotation or translation. Until links are filled
    // in, each one counts as the first key of its own node, so RtAnimAnimationGetNumNodes returns
    // the full frame count.
    animation->frames.assign(static_cast<size_t>(numFrames), RpHAnimKeyFrame{-1, 0.0f, {{0, 0, 0}, 1.0f}, {0, 0, 0}});
    return animation;
}

// Null is accepted and gives false. Interpolators still attached to the animation are not told, so
// they must not be given a time afterwards.
RwBool RtAnimAnimationDestroy(RtAnimAnimation* animation)
{
    delete animation;
    return animation != nullptr;
}

// Counts the leading keyframes that have no predecessor, one per node. Links of -1, -1, -1, 0, 1
// give 3 nodes. The count stops at the first linked keyframe, so it depends on all first keys
// being at the front.
RwInt32 RtAnimAnimationGetNumNodes(const RtAnimAnimation* animation)
{
    RwInt32 count = 0;
    for (const RpHAnimKeyFrame& frame : animation->frames)
    {
        if (frame.prevFrame >= 0)
            break;
        ++count;
    }
    return count;
}

RwInt32 RtAnimAnimationGetNumKeyFrames(const RtAnimAnimation* animation)
{
    return static_cast<RwInt32>(animation->frames.size());
}

RwReal RtAnimAnimationGetDuration(const RtAnimAnimation* animation)
{
    return animation->duration;
}

// Points into the animation's own array, or is null when there are no keyframes. Times and poses
// changed through it show at the next time set on an attached interpolator, but changed links are
// picked up only by attaching the animation again.
RpHAnimKeyFrame* RtAnimAnimationGetKeyFrames(RtAnimAnimation* animation)
{
    return animation->frames.empty() ? nullptr : animation->frames.data();
}

// Rewrites the animation in place so that its keys are relative to its own pose at the given time.
// A temporary interpolator supplies that pose; numNodes must be at least the animation's node
// count or the call fails with the keyframes unchanged. Returns the same animation, not a copy.
RtAnimAnimation* RtAnimAnimationMakeDelta(RtAnimAnimation* animation, RwInt32 numNodes, RwReal time)
{
    RtAnimInterpolator* base = RtAnimInterpolatorCreate(numNodes, kRpHAnimStdKeyFrameStreamSize);
    if (base == nullptr || !RtAnimInterpolatorSetCurrentAnim(base, animation) ||
        !RtAnimInterpolatorSetCurrentTime(base, time))
    {
        RtAnimInterpolatorDestroy(base);
        return nullptr;
    }
    // Inverts the interpolator's key lists, so each keyframe can find the base pose of its node.
    std::vector<RwInt32> nodeOf(animation->frames.size(), 0);
    for (size_t node = 0; node < base->nodeKeys.size(); ++node)
        for (RwInt32 key : base->nodeKeys[node])
            nodeOf[static_cast<size_t>(key)] = static_cast<RwInt32>(node);
    for (size_t i = 0; i < animation->frames.size(); ++i)
    {
        RpHAnimKeyFrame& frame = animation->frames[i];
        // The base poses are the interpolator's own values, so changing the keyframes during this
        // loop does not disturb them.
        const RtAnimInterpFrame& start = base->frames[static_cast<size_t>(nodeOf[i])];
        // Removes the base rotation from the left, which suits RtAnimInterpolatorAddTogether with
        // the base as first input: base times (inverse base times key) is the key again.
        // Translations are plain differences: a key at 7 with a base of 5 becomes 2.
        frame.q = RtQuatMultiply(RtQuatConjugate(start.q), frame.q);
        frame.t = RwV3dSub(frame.t, start.t);
    }
    RtAnimInterpolatorDestroy(base);
    return animation;
}

RwBool RtAnimInitialize()
{
    return true;
}

// Loads the rest of the chunk into memory, checks the header and then converts the keyframes,
// turning byte offsets into indices. Returns an animation owned by the caller, or null.
RtAnimAnimation* RtAnimAnimationStreamRead(RwStream* stream)
{
    static const char* const who = "RtAnimAnimationStreamRead";
    RwUInt32 end = 0;
    if (!rwscene::EnterChunk(stream, rwID_ANIMANIMATION, &end, nullptr, who))
        return nullptr;
    RwStreamBytes payload;
    if (!rwstream::ReadBytes(stream, payload, end - RwStreamTell(stream)))
    {
        rwscene::Error(who, "truncated animation");
        return nullptr;
    }
    rwscene::ByteReader reader(payload);
    RwInt32 version = 0;
    RwInt32 typeId = 0;
    RwInt32 numFrames = 0;
    RwInt32 flags = 0;
    RwReal duration = 0.0f;
    reader.I32(version);
    reader.I32(typeId);
    reader.I32(numFrames);
    reader.I32(flags);
    reader.F32(duration);
    if (!reader.Ok() || version != kAnimStreamVersion || typeId != rpHANIMSTDKEYFRAMETYPEID)
    {
        rwscene::Error(who, "unsupported animation (version 0x%x, keyframe type %d)", version, typeId);
        return nullptr;
    }
    // The count is checked against the payload before memory is allocated for it. The duration
    // must be finite and not negative, because playback clamps and wraps times with it.
    if (!reader.Count(numFrames, kRpHAnimStdKeyFrameStreamSize) || !std::isfinite(duration) || duration < 0.0f)
    {
        rwscene::Error(who, "bad keyframe count %d or duration", numFrames);
        return nullptr;
    }
    RtAnimAnimation* animation = RtAnimAnimationCreate(typeId, numFrames, flags, duration);
    if (animation == nullptr)
        return nullptr;
    // The leading block holds every node's first keyframe; the writers of
    // other tools leave its links undefined, so it is recognised by links
    // that cannot point back, or by time 0.
    bool leading = true;
    for (RwInt32 i = 0; i < numFrames; ++i)
    {
        RpHAnimKeyFrame& frame = animation->frames[static_cast<size_t>(i)];
        RwInt32 prevOffset = -1;
        reader.F32(frame.time);
        reader.Bytes(&frame.q, 16);
        reader.V3d(frame.t);
        reader.I32(prevOffset);
        // Links are stored as byte offsets from the first keyframe. With 4 + 16 + 12 + 4 = 36
        // bytes each, offset 72 means keyframe 2. A usable link falls on a keyframe boundary and
        // points to an earlier one, so keyframe 0 can never have one and always opens the leading
        // block.
        const bool linkValid = prevOffset >= 0 && prevOffset % kRpHAnimStdKeyFrameStreamSize == 0 &&
                               prevOffset / kRpHAnimStdKeyFrameStreamSize < i;
        if (leading && (!linkValid || frame.time == 0.0f))
        {
            frame.prevFrame = -1;
            continue;
        }
        // The first keyframe with a usable link and a nonzero time ends the leading block for
        // good. From here on time 0 no longer excuses a bad link, which keeps the unlinked
        // keyframes together at the front as RtAnimAnimationGetNumNodes needs.
        leading = false;
        if (!linkValid)
        {
            rwscene::Error(who, "keyframe %d links to a keyframe that does not precede it", i);
            RtAnimAnimationDestroy(animation);
            return nullptr;
        }
        frame.prevFrame = prevOffset / kRpHAnimStdKeyFrameStreamSize;
    }
    return animation;
}

// Mirrors the reader's layout: links go back to byte offsets, and first keys get -1, which the
// reader takes as no link.
const RtAnimAnimation* RtAnimAnimationStreamWrite(const RtAnimAnimation* animation, RwStream* stream)
{
    rwscene::ByteWriter writer;
    writer.I32(kAnimStreamVersion);
    writer.I32(animation->typeId);
    writer.I32(static_cast<RwInt32>(animation->frames.size()));
    writer.I32(animation->flags);
    writer.F32(animation->duration);
    for (const RpHAnimKeyFrame& frame : animation->frames)
    {
        writer.F32(frame.time);
        writer.Bytes(&frame.q, 16);
        writer.V3d(frame.t);
        writer.I32(frame.prevFrame >= 0 ? frame.prevFrame * kRpHAnimStdKeyFrameStreamSize : -1);
    }
    if (RwStreamWriteChunkHeader(stream, rwID_ANIMANIMATION, writer.Size()) == nullptr ||
        !rwscene::WriteBytes(stream, writer))
        return nullptr;
    return animation;
}

// The stream is closed whether or not an animation was found, so null can mean a missing file, a
// file without an animation or a failed read.
RtAnimAnimation* RtAnimAnimationRead(const RwChar* fileName)
{
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, fileName);
    if (stream == nullptr)
    {
        platform::Log(platform::LogLevel::Error, "RtAnimAnimationRead: cannot open %s\n", fileName);
        return nullptr;
    }
    RtAnimAnimation* animation = nullptr;
    if (RwStreamFindChunk(stream, rwID_ANIMANIMATION, nullptr, nullptr))
        animation = RtAnimAnimationStreamRead(stream);
    else
        platform::Log(platform::LogLevel::Error, "RtAnimAnimationRead: no animation in %s\n", fileName);
    RwStreamClose(stream, nullptr);
    return animation;
}

// Builds the interpolator and its poses in one block: the object at the start, the pose array
// behind it at an aligned offset. The memory must have the size RtAnimInterpolatorBytes gives for
// this node count. The frames member is a view into the block and owns nothing.
RtAnimInterpolator* RtAnimInterpolatorBuild(void* memory, RwInt32 numNodes, RwInt32 maxKeyFrameSize)
{
    auto* poses = reinterpret_cast<RtAnimInterpFrame*>(static_cast<unsigned char*>(memory) +
                                                       rwarena::AlignUp(sizeof(RtAnimInterpolator)));
    // Every node starts at rest: no rotation, no translation.
    for (RwInt32 i = 0; i < numNodes; ++i)
        new (&poses[i]) RtAnimInterpFrame{{{0, 0, 0}, 1.0f}, {0, 0, 0}};
    return new (memory) RtAnimInterpolator{.numNodes = numNodes,
                                           .maxKeyFrameSize = maxKeyFrameSize,
                                           .frames = {poses, static_cast<size_t>(numNodes)},
                                           .nodeKeys = {}};
}

RtAnimInterpolator* RtAnimInterpolatorCreate(RwInt32 numNodes, RwInt32 maxKeyFrameSize)
{
    if (numNodes < 0 || numNodes > 4096)
    {
        platform::Log(platform::LogLevel::Error, "RtAnimInterpolatorCreate: bad node count %d\n", numNodes);
        return nullptr;
    }
    void* block = RwReaderBlockAllocate(RtAnimInterpolatorBytes(numNodes));
    return block != nullptr ? RtAnimInterpolatorBuild(block, numNodes, maxKeyFrameSize) : nullptr;
}

void RtAnimInterpolatorDestroy(RtAnimInterpolator* interpolator)
{
    RwReaderDelete(interpolator);
}

// Sorts the keyframes into one list per node and shows the pose at time 0. The lists are built
// aside and moved in only once all links have proved good, so a refused animation leaves the
// previous one attached.
RwBool RtAnimInterpolatorSetCurrentAnim(RtAnimInterpolator* interpolator, RtAnimAnimation* animation)
{
    if (animation == nullptr)
        return false;
    const RwInt32 nodes = RtAnimAnimationGetNumNodes(animation);
    if (nodes > interpolator->numNodes)
    {
        platform::Log(platform::LogLevel::Error,
                      "RtAnimInterpolatorSetCurrentAnim: animation has %d nodes, interpolator %d\n", nodes,
                      interpolator->numNodes);
        return false;
    }
    std::vector<std::vector<RwInt32>> keys(static_cast<size_t>(nodes));
    std::vector<RwInt32> nodeOf(animation->frames.size(), -1);
    for (size_t i = 0; i < animation->frames.size(); ++i)
    {
        const RwInt32 prev = animation->frames[i].prevFrame;
        RwInt32 node;
        // The first keys define the nodes, and each later key inherits the node of its
        // predecessor, already known because links point backwards. With two nodes, links of -1,
        // -1, 0, 1, 2 give nodes 0, 1, 0, 1, 0, so node 0 gets keys 0, 2 and 4. Each list thus has
        // at least one key, which RtAnimInterpolatorSetCurrentTime relies on.
        if (static_cast<RwInt32>(i) < nodes)
            node = static_cast<RwInt32>(i);
        else if (prev >= 0 && prev < static_cast<RwInt32>(i) && nodeOf[static_cast<size_t>(prev)] >= 0)
            node = nodeOf[static_cast<size_t>(prev)];
        else
        {
            platform::Log(platform::LogLevel::Error, "RtAnimInterpolatorSetCurrentAnim: keyframe %zu has a bad link\n",
                          i);
            return false;
        }
        nodeOf[i] = node;
        keys[static_cast<size_t>(node)].push_back(static_cast<RwInt32>(i));
    }
    interpolator->pCurrentAnim = animation;
    interpolator->nodeKeys = std::move(keys);
    interpolator->currentTime = 0.0f;
    return RtAnimInterpolatorSetCurrentTime(interpolator, 0.0f);
}

// Computes poses from scratch for the given time, so times may be set in any order. Nodes the
// animation does not cover keep the pose they had. Returns false if no animation is attached.
RwBool RtAnimInterpolatorSetCurrentTime(RtAnimInterpolator* interpolator, RwReal time)
{
    const RtAnimAnimation* animation = interpolator->pCurrentAnim;
    if (animation == nullptr)
        return false;
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(time >= 0.0f))
        time = 0.0f;
    if (time > animation->duration)
        time = animation->duration;
    interpolator->currentTime = time;
    for (size_t node = 0; node < interpolator->nodeKeys.size(); ++node)
    {
        const std::vector<RwInt32>& keys = interpolator->nodeKeys[node];
        // The last keyframe at or before the time, and the one after it.
        size_t k = 0;
        // Needs each node's keys in rising time order, as it stops at the first later one. Of
        // several keys with the same time it settles on the last.
        while (k + 1 < keys.size() && animation->frames[static_cast<size_t>(keys[k + 1])].time <= time)
            ++k;
        const RpHAnimKeyFrame& a = animation->frames[static_cast<size_t>(keys[k])];
        RtAnimInterpFrame& out = interpolator->frames[node];
        // Past the last key, or with a single key, the node holds that pose.
        if (k + 1 >= keys.size())
        {
            out = {a.q, a.t};
            continue;
        }
        const RpHAnimKeyFrame& b = animation->frames[static_cast<size_t>(keys[k + 1])];
        const RwReal span = b.time - a.time;
        // With keys at 1 and 3 and a time of 2, alpha is (2 - 1) / 2 = 0.5. The test on span
        // prevents a division by zero.
        const RwReal alpha = span > 0.0f ? (time - a.time) / span : 0.0f;
        out.q = RtQuatSlerp(a.q, b.q, alpha);
        out.t = RwV3dAdd(a.t, RwV3dScale(RwV3dSub(b.t, a.t), alpha));
    }
    return true;
}

// Moves the time on and loops past the end: at 1.5 of a 2 second animation, adding 1 gives 2.5 and
// wraps to 0.5. Landing exactly on the duration shows the last pose instead of wrapping. Going
// back below 0 stops at 0, because the setter clamps it.
RwBool RtAnimInterpolatorAddAnimTime(RtAnimInterpolator* interpolator, RwReal time)
{
    const RtAnimAnimation* animation = interpolator->pCurrentAnim;
    if (animation == nullptr)
        return false;
    RwReal t = interpolator->currentTime + time;
    if (animation->duration > 0.0f && t > animation->duration)
        t = std::fmod(t, animation->duration);
    return RtAnimInterpolatorSetCurrentTime(interpolator, t);
}

// Mixes two poses node by node; alpha 0 gives the first and 1 the second. Only nodes present in
// all three interpolators are written, and further nodes of the output keep their pose. The output
// may be one of the inputs, since each result is complete before it is stored.
RwBool RtAnimInterpolatorBlend(RtAnimInterpolator* out, const RtAnimInterpolator* in1, const RtAnimInterpolator* in2,
                               RwReal alpha)
{
    const size_t nodes = std::min({out->frames.size(), in1->frames.size(), in2->frames.size()});
    for (size_t i = 0; i < nodes; ++i)
    {
        const RtAnimInterpFrame& a = in1->frames[i];
        const RtAnimInterpFrame& b = in2->frames[i];
        out->frames[i].q = RtQuatSlerp(a.q, b.q, alpha);
        out->frames[i].t = RwV3dAdd(a.t, RwV3dScale(RwV3dSub(b.t, a.t), alpha));
    }
    return true;
}

RwBool RtAnimInterpolatorAddTogether(RtAnimInterpolator* out, const RtAnimInterpolator* in1,
                                     const RtAnimInterpolator* in2)
{
    const size_t nodes = std::min({out->frames.size(), in1->frames.size(), in2->frames.size()});
    for (size_t i = 0; i < nodes; ++i)
    {
        // Copies rather than references, so the output may also be an input.
        const RtAnimInterpFrame a = in1->frames[i];
        const RtAnimInterpFrame b = in2->frames[i];
        out->frames[i].q = RtQuatMultiply(a.q, b.q);
        out->frames[i].t = RwV3dAdd(a.t, b.t);
    }
    return true;
}

// Gives a pointer to the interpolator's own pose, or null for a node out of range. The next time
// set or blend into this interpolator changes what it points to.
const RtAnimInterpFrame* RtAnimInterpolatorGetInterpFrame(const RtAnimInterpolator* interpolator, RwInt32 node)
{
    if (node < 0 || node >= static_cast<RwInt32>(interpolator->frames.size()))
        return nullptr;
    return &interpolator->frames[static_cast<size_t>(node)];
}

// The order matters: the product rotates by b first and then by a.
RtQuat RtQuatMultiply(const RtQuat& a, const RtQuat& b)
{
    RtQuat q;
    q.real = a.real * b.real - RwV3dDotProduct(a.imag, b.imag);
    q.imag = RwV3dAdd(RwV3dAdd(RwV3dScale(b.imag, a.real), RwV3dScale(a.imag, b.real)),
                      RwV3dCrossProduct(a.imag, b.imag));
    return q;
}

// This is the inverse rotation only for quaternions of unit length.
RtQuat RtQuatConjugate(const RtQuat& q)
{
    return {{-q.imag.x, -q.imag.y, -q.imag.z}, q.real};
}

// Turns at constant speed from a to b0 along the shorter arc and returns a unit quaternion, unless
// the weighted sum has zero length.
RtQuat RtQuatSlerp(const RtQuat& a, const RtQuat& b0, RwReal t)
{
    RtQuat b = b0;
    RwReal cosine = RwV3dDotProduct(a.imag, b.imag) + a.real * b.real;
    if (cosine < 0.0f) // the shorter way round
    {
        cosine = -cosine;
        // A quaternion and its negative describe the same rotation, so flipping the sign changes
        // only the path taken, not the end pose.
        b = {{-b.imag.x, -b.imag.y, -b.imag.z}, -b.real};
    }
    RwReal wa = 1.0f - t;
    RwReal wb = t;
    // Nearly equal rotations keep the linear weights, because the sine used as divisor approaches
    // 0. Otherwise, 45 degrees between the quaternions and t = 0.5 give both weights sin(22.5) /
    // sin(45), about 0.541.
    if (cosine < 0.9999f)
    {
        const RwReal angle = std::acos(std::min(cosine, 1.0f));
        const RwReal sine = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    RtQuat q{RwV3dAdd(RwV3dScale(a.imag, wa), RwV3dScale(b.imag, wb)), a.real * wa + b.real * wb};
    const RwReal length = std::sqrt(RwV3dDotProduct(q.imag, q.imag) + q.real * q.real);
    if (length > 0.0f)
        q = {RwV3dScale(q.imag, 1.0f / length), q.real / length};
    return q;
}

RtQuat RtQuatRotation(const RwV3d& axis, RwReal angleDegrees)
{
    RwV3d unit = axis;
    RwV3dNormalize(&unit, &unit);
    // Converts to radians and halves in one step, as a quaternion holds half the angle: 90 degrees
    // gives about 0.785, so sine and cosine are both about 0.707.
    const RwReal half = angleDegrees * 3.14159265358979f / 360.0f;
    return {RwV3dScale(unit, std::sin(half)), std::cos(half)};
}

// Expects a unit quaternion; another length would scale and distort the axes. The position is left
// as it was, so a caller with a fresh matrix must set it, as RtAnimInterpFrameToMatrix does.
RwMatrix* RtQuatConvertToMatrix(const RtQuat* q, RwMatrix* m)
{
    const RwReal x = q->imag.x, y = q->imag.y, z = q->imag.z, w = q->real;
    m->right = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
    m->up = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    m->at = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
    m->flags = 0;
    m->pad1 = m->pad2 = m->pad3 = 0;
    return m;
}

RwMatrix* RtAnimInterpFrameToMatrix(const RtAnimInterpFrame* frame, RwMatrix* m)
{
    RtQuatConvertToMatrix(&frame->q, m);
    m->pos = frame->t;
    return m;
}
