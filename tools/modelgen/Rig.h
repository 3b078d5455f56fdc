#pragma once

#include "platform/rw/RpClump.h"
#include "platform/rw/RtAnim.h"

#include <string>
#include <vector>

// A skeleton of bones that only translate in the bind pose, each carrying a
// box of the body; node order is depth-first, so a bone's index in the
// hierarchy is its index here.
struct Bone
{
    const char* name;
    int parent;    // index of an earlier bone, -1 for the root bone
    RwV3d offset;  // from the parent's joint (or the model's origin)
    RwV3d centre;  // of the bone's box, from its joint
    RwV3d half;    // half extents of the box; zero for no box
};

struct RwRGBA;

// Skinned clump: root frame "name", the bones as frames with their ids, the
// hierarchy on the root bone, one atomic whose box vertices each follow
// their bone. The material takes the texture textureName (no extension) and
// the colour; texture coordinates project the side view (u from tail to
// nose, along z; v from top to ground) or, with frontProjection, the front
// view (u along x) onto the texture.
RpClump* BuildSkinnedClump(const char* name, const std::vector<Bone>& bones, const char* textureName,
                           RwRGBA colour, bool frontProjection);

// A one-box clump without bones: props and the like.
RpClump* BuildBoxClump(const char* name, RwV3d centre, RwV3d half, RwRGBA colour, const char* textureName);

// The root-motion model: a root bone (id 0) whose frame carries a small box,
// so an animation that moves the bone moves the clump's first atomic.
RpClump* BuildLocatorClump();

// A bone's pose: rotation in degrees about x, y and z (applied in that
// order) and a shift of its joint.
struct BonePose
{
    RwV3d degrees{0, 0, 0};
    RwV3d shift{0, 0, 0};
};

// The poses of every bone at one time.
struct KeyPose
{
    RwReal time;
    std::vector<BonePose> bones;
};

// Keyframes for every bone at every key time; the translation is the bone's
// bind offset plus its shift.
RtAnimAnimation* BuildAnimation(const std::vector<Bone>& bones, const std::vector<KeyPose>& keys, RwReal duration);

bool WriteClump(RpClump* clump, const std::string& path);
bool WriteAnimation(const RtAnimAnimation* animation, const std::string& path);
