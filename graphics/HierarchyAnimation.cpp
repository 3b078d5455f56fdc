/*
 * Converts between an animation's linked keyframes and flat records that name their node, and
 * answers tree and transform questions about a hierarchy. The tree has no child or parent pointers
 * here: nodes stand in depth-first order, and push and pop flags tell where branches start and
 * end. ForChildren is the one place that decodes those flags; counting children, finding a child
 * and searching for a parent go through it. The local transforms in turn build on the parent
 * search and the node matrices.
 */
#include "graphics/HierarchyAnimation.h"

#include "graphics/RenderWareMath.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RtAnim.h"

#include <algorithm>
#include <limits>

// A keyframe does not store its node. The first keyframes, one per node, stand in node order, so
// the index where a chain of links ends is the node. With 3 nodes, keyframe 7 linked to 4 and 4
// linked to 1 belongs to node 1.
void AnimationToKeyframes(const RtAnimAnimation* animation, std::vector<AnimKeyframeRecord>& records)
{
    const int count = RtAnimAnimationGetNumKeyFrames(animation);
    const int nodes = RtAnimAnimationGetNumNodes(animation);
    records.assign(static_cast<size_t>(count), AnimKeyframeRecord{});
    for (int i = 0; i < count; ++i)
    {
        const RpHAnimKeyFrame& frame = animation->frames[static_cast<size_t>(i)];
        AnimKeyframeRecord& record = records[static_cast<size_t>(i)];
        record.time = frame.time;
        record.rotation[0] = frame.q.imag.x;
        record.rotation[1] = frame.q.imag.y;
        record.rotation[2] = frame.q.imag.z;
        record.rotation[3] = frame.q.real;
        record.translation[0] = frame.t.x;
        record.translation[1] = frame.t.y;
        record.translation[2] = frame.t.z;
        // Links only point backwards, so the walk ends.
        int k = i;
        while (k >= nodes && animation->frames[static_cast<size_t>(k)].prevFrame >= 0 &&
               animation->frames[static_cast<size_t>(k)].prevFrame < k)
            k = animation->frames[static_cast<size_t>(k)].prevFrame;
        // A chain that stops before reaching one of the first keyframes names no node, and its
        // record goes to node 0.
        record.node = k < nodes ? k : 0;
    }
}

// Writes keyframes greedily: the node whose last written keyframe is earliest gets its next
// record. With node 0 at times 0, 1, 2 and node 1 at 0, 5, the order is node 0 at 0, node 1 at 0,
// node 0 at 1, node 1 at 5, node 0 at 2. The records may come in any order.
RtAnimAnimation* KeyframesToAnimation(int nodeCount, int flags, const std::vector<AnimKeyframeRecord>& records)
{
    std::vector<size_t> valid;
    float duration = 0.0f;
    for (size_t i = 0; i < records.size(); ++i)
    {
        // Left-out records count neither towards the keyframe total nor towards the duration.
        if (records[i].node < 0 || records[i].node >= nodeCount)
            continue;
        valid.push_back(i);
        duration = std::max(duration, records[i].time);
    }
    RtAnimAnimation* animation =
        RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, static_cast<RwInt32>(valid.size()), flags, duration);
    // With no nodes no record was valid, so the animation has no keyframes to fill.
    if (animation == nullptr || nodeCount <= 0)
        return animation;
    const float exhausted = std::numeric_limits<float>::infinity();
    std::vector<int> lastKey(static_cast<size_t>(nodeCount), -1);
    // Starting at -1, below any time from 0 up, gives every node that has a record its first
    // keyframe before any node gets a second.
    std::vector<float> lastTime(static_cast<size_t>(nodeCount), -1.0f);
    std::vector<bool> taken(records.size(), false);
    size_t written = 0;
    while (written < valid.size())
    {
        int node = -1;
        // The strict comparison leaves a tie with the lower node, which puts the first keyframes
        // in node order.
        for (int n = 0; n < nodeCount; ++n)
            if (lastTime[static_cast<size_t>(n)] != exhausted &&
                (node < 0 || lastTime[static_cast<size_t>(n)] < lastTime[static_cast<size_t>(node)]))
                node = n;
        if (node < 0)
            break;
        // The value records.size() means nothing has been found yet. Of records with equal times
        // the earlier in the list wins.
        size_t chosen = records.size();
        for (size_t i : valid)
            if (!taken[i] && records[i].node == node && (chosen == records.size() || records[i].time < records[chosen].time))
                chosen = i;
        if (chosen == records.size())
        {
            // This node has no record left: it takes no further keyframes.
            lastTime[static_cast<size_t>(node)] = exhausted;
            continue;
        }
        const AnimKeyframeRecord& record = records[chosen];
        RpHAnimKeyFrame& frame = animation->frames[written];
        // It is -1 for a node's first keyframe, which is where AnimationToKeyframes ends its walk.
        frame.prevFrame = lastKey[static_cast<size_t>(node)];
        frame.time = record.time;
        frame.q = {{record.rotation[0], record.rotation[1], record.rotation[2]}, record.rotation[3]};
        frame.t = {record.translation[0], record.translation[1], record.translation[2]};
        lastKey[static_cast<size_t>(node)] = static_cast<int>(written);
        lastTime[static_cast<size_t>(node)] = record.time;
        taken[chosen] = true;
        ++written;
    }
    return animation;
}

namespace
{
// Walks the nodes after node; calls visit (index) for each direct child until it returns false.
template <class Visit>
void ForChildren(const RpHAnimHierarchy* hierarchy, int node, Visit visit)
{
    if (node < 0 || node >= hierarchy->numNodes)
        return;
    // A pop flag on the node itself marks a leaf, so the next node in the array belongs to another
    // branch.
    if (hierarchy->nodeInfo[static_cast<size_t>(node)].flags & rpHANIMPOPPARENTMATRIX)
        return;
    // Depth counts the branches still open below the direct children, so a node met at depth 0 is
    // a child. With node 1 push, node 2 pop and node 3 pop, the children of node 0 are 1 and 3:
    // node 1 raises the depth to 1, node 2 brings it back to 0.
    int depth = 0;
    for (int i = node + 1; i < hierarchy->numNodes; ++i)
    {
        const int flags = hierarchy->nodeInfo[static_cast<size_t>(i)].flags;
        if (depth == 0)
        {
            if (!visit(i))
                return;
            // A child without the push flag is the last of its siblings.
            if (!(flags & rpHANIMPUSHPARENTMATRIX))
                return;
        }
        if (flags & rpHANIMPUSHPARENTMATRIX)
            ++depth;
        if (flags & rpHANIMPOPPARENTMATRIX)
            --depth;
        if (depth < 0)
            return;
    }
}

bool ValidNode(const RpHAnimHierarchy* hierarchy, int node)
{
    return node >= 0 && node < hierarchy->numNodes;
}
}

int HierarchyGetNumChildren(const RpHAnimHierarchy* hierarchy, int node)
{
    int count = 0;
    ForChildren(hierarchy, node, [&count](int) {
        ++count;
        return true;
    });
    return count;
}

// Children count from 0 in node order; a negative k matches none and gives -1 too.
int HierarchyGetChild(const RpHAnimHierarchy* hierarchy, int node, int k)
{
    int found = -1;
    int seen = 0;
    ForChildren(hierarchy, node, [&](int child) {
        if (seen++ == k)
        {
            found = child;
            return false;
        }
        return true;
    });
    return found;
}

// Tries the child list of each node in turn, so the cost grows steeply with the node count; avoid
// calling it per node in large hierarchies. An index outside the hierarchy is in no list and gives
// -1 like the root.
int HierarchyGetParent(const RpHAnimHierarchy* hierarchy, int node)
{
    for (int i = 0; i < hierarchy->numNodes; ++i)
    {
        bool lists = false;
        ForChildren(hierarchy, i, [&](int child) {
            lists = child == node;
            return !lists;
        });
        if (lists)
            return i;
    }
    return -1;
}

// Reads the matrix array as it stands, so the result is only as current as the hierarchy's last
// matrix update. An invalid node gives the zero vector.
Vector3 HierarchyGetNodePosition(RpHAnimHierarchy* hierarchy, int node)
{
    if (!ValidNode(hierarchy, node))
        return Vector3{};
    const RwV3d& pos = RpHAnimHierarchyGetMatrixArray(hierarchy)[node].pos;
    return Vector3{pos.x, pos.y, pos.z};
}

Matrix3 HierarchyGetNodeRotation(RpHAnimHierarchy* hierarchy, int node)
{
    if (!ValidNode(hierarchy, node))
        return Matrix3::kIdentity;
    return Matrix3FromRwMatrix(&RpHAnimHierarchyGetMatrixArray(hierarchy)[node]);
}

// Turns the offset from the parent into the parent's axes by the inverse of its rotation. With an
// unrotated parent at x = 1 and the node at x = 3 the result is x = 2. A root gives zero, not its
// own position.
Vector3 HierarchyGetLocalPosition(RpHAnimHierarchy* hierarchy, int node)
{
    const int parent = HierarchyGetParent(hierarchy, node);
    if (parent < 0)
        return Vector3{};
    const Vector3 delta = HierarchyGetNodePosition(hierarchy, node) - HierarchyGetNodePosition(hierarchy, parent);
    return HierarchyGetNodeRotation(hierarchy, parent).Inverse(1e-6f) * delta;
}

// Solves parent * local = node for local. A root gives the identity even when its own matrix is
// turned.
Matrix3 HierarchyGetLocalRotation(RpHAnimHierarchy* hierarchy, int node)
{
    const int parent = HierarchyGetParent(hierarchy, node);
    if (parent < 0)
        return Matrix3::kIdentity;
    return HierarchyGetNodeRotation(hierarchy, parent).Inverse(1e-6f) * HierarchyGetNodeRotation(hierarchy, node);
}

int HierarchyGetFlags(const RpHAnimHierarchy* hierarchy)
{
    return RpHAnimHierarchyGetFlags(hierarchy);
}

void HierarchySetFlags(RpHAnimHierarchy* hierarchy, int flags)
{
    RpHAnimHierarchySetFlags(hierarchy, flags);
}
