#pragma once

#include "platform/rw/RwMatrix.h"
#include "platform/rw/RwReaderArena.h"

#include <vector>

struct RwStream;

// The toolkit's one keyframe scheme (the standard keyframe) is built in, so
// starting the toolkit has nothing to set up: true.
RwBool RtAnimInitialize();

// Rotation quaternion: imaginary x, y, z, then real w.
struct RtQuat
{
    RwV3d imag;
    RwReal real;
};

// The hierarchical standard keyframe (type 1): a node's rotation and
// translation at a time; prevFrame links to the same node's previous keyframe.
struct RpHAnimKeyFrame
{
    RwInt32 prevFrame; // index in the animation, -1 for a node's first keyframe
    RwReal time;
    RtQuat q;
    RwV3d t;
};

constexpr RwInt32 rpHANIMSTDKEYFRAMETYPEID = 1;
constexpr RwInt32 kRpHAnimStdKeyFrameStreamSize = 36;

// An animation: numNodes first keyframes (node 0 .. n-1 at time 0 in node
// order), then keyframes ordered by the time of the keyframe they follow.
struct RtAnimAnimation
{
    RwInt32 typeId = rpHANIMSTDKEYFRAMETYPEID;
    RwInt32 flags = 0;
    RwReal duration = 0.0f;
    std::vector<RpHAnimKeyFrame> frames;
};

RtAnimAnimation* RtAnimAnimationCreate(RwInt32 typeId, RwInt32 numFrames, RwInt32 flags, RwReal duration);
RwBool RtAnimAnimationDestroy(RtAnimAnimation* animation);
RwInt32 RtAnimAnimationGetNumNodes(const RtAnimAnimation* animation);
RwInt32 RtAnimAnimationGetNumKeyFrames(const RtAnimAnimation* animation);
RwReal RtAnimAnimationGetDuration(const RtAnimAnimation* animation);
RpHAnimKeyFrame* RtAnimAnimationGetKeyFrames(RtAnimAnimation* animation);
// Turns the animation into changes relative to its own pose at time, for
// numNodes nodes, so it can be added on top of another (AddTogether).
RtAnimAnimation* RtAnimAnimationMakeDelta(RtAnimAnimation* animation, RwInt32 numNodes, RwReal time);
// Animation chunk (0x1B), read from just past the header the caller found
// (RwStreamFindChunk), written whole: {version 0x100, type id, keyframe
// count, flags, duration}, then per keyframe {time, quaternion, translation,
// byte offset of the previous keyframe in the keyframe block}.
RtAnimAnimation* RtAnimAnimationStreamRead(RwStream* stream);
const RtAnimAnimation* RtAnimAnimationStreamWrite(const RtAnimAnimation* animation, RwStream* stream);
// Finds the first animation chunk of a file (through the kit's file hook) and reads it.
RtAnimAnimation* RtAnimAnimationRead(const RwChar* fileName);

// A node's pose as the interpolator holds it.
struct RtAnimInterpFrame
{
    RtQuat q;
    RwV3d t;
};

// One element per node, in memory its owner allocated together with itself
// (an interpolator and its poses, a skeleton and its nodes and matrices are
// one block each): indexed and walked like the kit's other arrays, never
// resized. Not copyable, as it does not own what it points at.
template <class T>
class RtNodeArray
{
public:
    RtNodeArray() = default;
    RtNodeArray(T* data, size_t size) : m_data(data), m_size(size) {}
    RtNodeArray(const RtNodeArray&) = delete;
    RtNodeArray& operator=(const RtNodeArray&) = delete;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

private:
    T* m_data = nullptr;
    size_t m_size = 0;
};

// Plays an animation for numNodes nodes: SetCurrentTime interpolates every
// node between the keyframes around the time (slerp of rotations, lerp of
// translations); Blend and AddTogether combine two interpolators' poses.
struct RtAnimInterpolator
{
    RtAnimAnimation* pCurrentAnim = nullptr; // not owned
    RwReal currentTime = 0.0f;
    RwInt32 numNodes = 0;
    RwInt32 maxKeyFrameSize = kRpHAnimStdKeyFrameStreamSize;
    RtNodeArray<RtAnimInterpFrame> frames; // in the interpolator's own block
    std::vector<std::vector<RwInt32>> nodeKeys; // per node: its keyframes in time order
};

// The interpolator and its poses are one block.
RtAnimInterpolator* RtAnimInterpolatorCreate(RwInt32 numNodes, RwInt32 maxKeyFrameSize);
void RtAnimInterpolatorDestroy(RtAnimInterpolator* interpolator);
// For an owner that keeps an interpolator inside its own block (a skeleton
// does): the bytes it takes for numNodes nodes (0 .. 4096), and building it
// at memory, aligned to kRwReaderBlockAlignment. The owner ends it with
// ~RtAnimInterpolator and frees its block itself; RtAnimInterpolatorDestroy
// is only for interpolators from RtAnimInterpolatorCreate.
inline size_t RtAnimInterpolatorBytes(RwInt32 numNodes)
{
    return rwarena::AlignUp(sizeof(RtAnimInterpolator)) + static_cast<size_t>(numNodes) * sizeof(RtAnimInterpFrame);
}
RtAnimInterpolator* RtAnimInterpolatorBuild(void* memory, RwInt32 numNodes, RwInt32 maxKeyFrameSize);
// Fails (logged) when the animation has more nodes than the interpolator.
RwBool RtAnimInterpolatorSetCurrentAnim(RtAnimInterpolator* interpolator, RtAnimAnimation* animation);
// Clamped to 0 .. duration. AddAnimTime wraps past the end (a looping animation).
RwBool RtAnimInterpolatorSetCurrentTime(RtAnimInterpolator* interpolator, RwReal time);
RwBool RtAnimInterpolatorAddAnimTime(RtAnimInterpolator* interpolator, RwReal time);
// out = in1 and in2 mixed: alpha 0 gives in1, 1 gives in2.
RwBool RtAnimInterpolatorBlend(RtAnimInterpolator* out, const RtAnimInterpolator* in1, const RtAnimInterpolator* in2,
                               RwReal alpha);
// out = in1 with the delta pose in2 added: rotation in1 x in2, translations summed.
RwBool RtAnimInterpolatorAddTogether(RtAnimInterpolator* out, const RtAnimInterpolator* in1,
                                     const RtAnimInterpolator* in2);
const RtAnimInterpFrame* RtAnimInterpolatorGetInterpFrame(const RtAnimInterpolator* interpolator, RwInt32 node);

// Quaternion helpers.
RtQuat RtQuatMultiply(const RtQuat& a, const RtQuat& b); // rotation b, then a (Hamilton product a x b)
RtQuat RtQuatSlerp(const RtQuat& a, const RtQuat& b, RwReal t);
RtQuat RtQuatConjugate(const RtQuat& q);
RtQuat RtQuatRotation(const RwV3d& axis, RwReal angleDegrees);
// The rotation matrix of a unit quaternion, with translation.
RwMatrix* RtQuatConvertToMatrix(const RtQuat* q, RwMatrix* m);
// A keyframe's pose as a matrix (rotation then translation).
RwMatrix* RtAnimInterpFrameToMatrix(const RtAnimInterpFrame* frame, RwMatrix* m);
