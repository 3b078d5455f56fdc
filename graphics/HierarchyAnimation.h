#pragma once

#include "core/Matrix3.h"
#include "core/Vector3.h"

#include <vector>

struct RpHAnimHierarchy;
struct RtAnimAnimation;

// Plain keyframe records of a hierarchical animation, and queries over a
// hierarchy's node tree and matrices.

struct AnimKeyframeRecord
{
    int node = 0;
    float time = 0.0f;
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // imaginary x, y, z, then real w
    float translation[3] = {0.0f, 0.0f, 0.0f};
};

// One record per keyframe, in keyframe order, each with its node found by
// following the previous-keyframe links back to the node's first keyframe.
void AnimationToKeyframes(const RtAnimAnimation* animation, std::vector<AnimKeyframeRecord>& records);
// A new animation (standard keyframes) from records: every node's first
// keyframe in node order, then keyframes ordered by the time of the keyframe
// they follow. Records of nodes outside 0 .. nodeCount-1 are left out.
RtAnimAnimation* KeyframesToAnimation(int nodeCount, int flags, const std::vector<AnimKeyframeRecord>& records);

int HierarchyGetNumChildren(const RpHAnimHierarchy* hierarchy, int node);
int HierarchyGetChild(const RpHAnimHierarchy* hierarchy, int node, int k); // -1 when there is none
int HierarchyGetParent(const RpHAnimHierarchy* hierarchy, int node);        // -1 for the root
Vector3 HierarchyGetNodePosition(RpHAnimHierarchy* hierarchy, int node);
Matrix3 HierarchyGetNodeRotation(RpHAnimHierarchy* hierarchy, int node);
Vector3 HierarchyGetLocalPosition(RpHAnimHierarchy* hierarchy, int node);
Matrix3 HierarchyGetLocalRotation(RpHAnimHierarchy* hierarchy, int node);
int HierarchyGetFlags(const RpHAnimHierarchy* hierarchy);
void HierarchySetFlags(RpHAnimHierarchy* hierarchy, int flags);
