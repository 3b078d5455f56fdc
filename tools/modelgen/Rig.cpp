/*
 * Builds small box-figure models and their keyframe animations in memory through the RenderWare
 * toolkits and writes them to binary streams. A bone list becomes a frame tree, an animation
 * hierarchy and one skinned geometry with a box on each bone that has a size. The bone's index in
 * that list ties everything together: frame, hierarchy node, skin matrix and animation key all use
 * it, so a model and its animation must be built from the same list in the same order. Other
 * builders make unskinned boxes and a one-bone locator.
 */
#include "tools/modelgen/Rig.h"

#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"
#include "platform/rw/RtSampleScene.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace
{
// Six faces of four vertices, and six faces of two triangles.
constexpr int kBoxVertices = 24;
constexpr int kBoxTriangles = 12;

// Returns a material whose reference belongs to the caller, who drops it once the geometry has
// been built. A null or empty texture name leaves the material with its colour alone.
RpMaterial* MakeMaterial(RwRGBA colour, const char* textureName)
{
    RpMaterial* material = RpMaterialCreate();
    RpMaterialSetColor(material, &colour);
    const RwSurfaceProperties surface = {0.6f, 0.0f, 0.8f};
    RpMaterialSetSurfaceProperties(material, &surface);
    if (textureName != nullptr && textureName[0] != '\0')
    {
        // Only the name travels in the stream; the game reads the picture
        // from the model's texture folder.
        RwTexture* texture = RwTextureCreate(nullptr);
        RwTextureSetName(texture, textureName);
        RpMaterialSetTexture(material, texture);
        // The material holds its own reference to the texture, so this gives up just the local
        // one.
        RwTextureDestroy(texture);
    }
    return material;
}

// An axis-aligned box in model space. The half extents run from the centre to the faces, so a half
// of 0.5 gives an edge of 1.
struct Box
{
    RwV3d centre;
    RwV3d half;
    RwUInt32 bone;
};

// Four vertices a face, so every face keeps its own normal; outward winding.
RpGeometry* BuildBoxes(const std::vector<Box>& boxes, RpMaterial* material, bool frontProjection,
                       std::vector<RwUInt32>* boneOfVertex)
{
    const RwInt32 vertexCount = static_cast<RwInt32>(boxes.size()) * kBoxVertices;
    const RwInt32 triangleCount = static_cast<RwInt32>(boxes.size()) * kBoxTriangles;
    RpGeometry* geometry =
        RpGeometryCreate(vertexCount, triangleCount,
                         rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT | rpGEOMETRYTEXTURED |
                             rpGEOMETRYMODULATEMATERIALCOLOR);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    RwV3d low = {1e9f, 1e9f, 1e9f};
    RwV3d high = {-1e9f, -1e9f, -1e9f};
    for (const Box& box : boxes)
    {
        low = {std::min(low.x, box.centre.x - box.half.x), std::min(low.y, box.centre.y - box.half.y),
               std::min(low.z, box.centre.z - box.half.z)};
        high = {std::max(high.x, box.centre.x + box.half.x), std::max(high.y, box.centre.y + box.half.y),
                std::max(high.z, box.centre.z + box.half.z)};
    }
    // The spans are divisors for the texture coordinates below, and the lower limit keeps a model
    // that is flat along an axis from dividing by zero.
    const RwV3d span = {std::max(high.x - low.x, 1e-3f), std::max(high.y - low.y, 1e-3f),
                        std::max(high.z - low.z, 1e-3f)};
    const RwV3d axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    size_t v = 0;
    size_t t = 0;
    for (const Box& box : boxes)
        for (int face = 0; face < 6; ++face)
        {
            // Faces go in pairs, +x, -x, +y, -y, +z, -z. Face 3, for example, has axis 1 and sign
            // -1, so its normal is (0, -1, 0), with a along z and b along x. Since a cross b is
            // the positive axis, the corners run counter-clockwise seen from the positive side,
            // and the negative faces are flagged to RtSampleSetQuad for the opposite winding.
            const RwReal sign = face % 2 == 0 ? 1.0f : -1.0f;
            const RwV3d n = RwV3dScale(axes[face / 2], sign);
            const RwV3d a = axes[(face / 2 + 1) % 3];
            const RwV3d b = axes[(face / 2 + 2) % 3];
            const RwReal corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int c = 0; c < 4; ++c)
            {
                const RwV3d local = RwV3dAdd(RwV3dAdd(RwV3dScale(n, 1.0f), RwV3dScale(a, corners[c][0])),
                                             RwV3dScale(b, corners[c][1]));
                const RwV3d p = {box.centre.x + local.x * box.half.x, box.centre.y + local.y * box.half.y,
                                 box.centre.z + local.z * box.half.z};
                target->verts[v + static_cast<size_t>(c)] = p;
                target->normals[v + static_cast<size_t>(c)] = n;
                // One flat projection covers the bounds of all boxes together, so a single picture
                // spans the whole model. The second coordinate counts down from the top: with
                // heights from 0 to 2, a vertex at 1.5 gets 0.25. Faces seen edge-on have a
                // constant first coordinate and repeat one column of the picture.
                const RwReal across = frontProjection ? (p.x - low.x) / span.x : (p.z - low.z) / span.z;
                geometry->texCoords[0][v + static_cast<size_t>(c)] = {across, (high.y - p.y) / span.y};
                // One entry per vertex, in vertex order, so the skin can use the list as it
                // stands.
                if (boneOfVertex != nullptr)
                    boneOfVertex->push_back(box.bone);
            }
            RtSampleSetQuad(geometry, static_cast<RwInt32>(t), static_cast<RwInt32>(v), sign < 0, material);
            t += 2;
            v += 4;
        }
    // The geometry is returned still locked. The caller unlocks it after adding whatever else it
    // needs, such as a skin.
    return geometry;
}

// A closed geometry of one box in one material, projected from the side.
RpGeometry* BuildOneBox(RwV3d centre, RwV3d half, RwRGBA colour, const char* textureName)
{
    RpMaterial* material = MakeMaterial(colour, textureName);
    RpGeometry* geometry = BuildBoxes({{centre, half, 0}}, material, false, nullptr);
    RpMaterialDestroy(material);
    RpGeometryUnlock(geometry);
    return geometry;
}

// Derives the matrix stack flags of a node: push when a later bone shares its parent, pop when it
// has no child. For a root with children A and B, the root gets 0, A gets push and pop, and B gets
// pop. Only later bones are searched, and the hierarchy is walked in list order, so the list must
// be depth-first, with each bone's descendants directly after it.
RwUInt32 NodeFlags(const std::vector<Bone>& bones, size_t index)
{
    bool hasChild = false;
    bool hasLaterSibling = false;
    for (size_t other = index + 1; other < bones.size(); ++other)
    {
        hasChild = hasChild || bones[other].parent == static_cast<int>(index);
        hasLaterSibling = hasLaterSibling || bones[other].parent == bones[index].parent;
    }
    const RwUInt32 push = rpHANIMPUSHPARENTMATRIX;
    const RwUInt32 pop = rpHANIMPOPPARENTMATRIX;
    return (hasLaterSibling ? push : 0u) | (hasChild ? 0u : pop);
}

bool WriteStream(const std::string& path, RwStream*& stream)
{
    std::error_code error;
    // The error is left aside on purpose of the open below: a bare file name has an empty parent
    // path and can still be written, while a folder that is really absent makes the open fail.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path.c_str());
    if (stream == nullptr)
        std::fprintf(stderr, "pw_modelgen: cannot write %s\n", path.c_str());
    return stream != nullptr;
}
}

// Needs at least one bone, and parents before their children, because a parent's frame and joint
// are looked up while the list is being walked. A negative parent hangs the bone on the clump's
// root frame.
RpClump* BuildSkinnedClump(const char* name, const std::vector<Bone>& bones, const char* textureName,
                           RwRGBA colour, bool frontProjection)
{
    RpClump* clump = RtSampleCreateClump(name);
    RwFrame* root = RpClumpGetFrame(clump);

    std::vector<RwFrame*> frames;
    std::vector<RwV3d> joints;
    std::vector<RwUInt32> flags;
    std::vector<RwInt32> ids;
    std::vector<Box> boxes;
    for (size_t i = 0; i < bones.size(); ++i)
    {
        const Bone& bone = bones[i];
        frames.push_back(RtSampleAddBone(bone.parent < 0 ? root : frames[static_cast<size_t>(bone.parent)],
                                         bone.name, static_cast<RwInt32>(i), bone.offset));
        // Offsets simply add up because the bind pose has no rotations: a bone offset by 0.5 in y
        // from a parent at height 1 has its joint at height 1.5.
        joints.push_back(bone.parent < 0 ? bone.offset
                                         : RwV3dAdd(joints[static_cast<size_t>(bone.parent)], bone.offset));
        flags.push_back(NodeFlags(bones, i));
        ids.push_back(static_cast<RwInt32>(i));
        // A bone without a size in all three directions gets no box but still takes its place as a
        // node, which keeps the indices aligned.
        if (bone.half.x > 0 && bone.half.y > 0 && bone.half.z > 0)
            boxes.push_back({RwV3dAdd(joints.back(), bone.centre), bone.half, static_cast<RwUInt32>(i)});
    }
    const RwInt32 count = static_cast<RwInt32>(bones.size());
    RpHAnimHierarchy* hierarchy =
        RpHAnimHierarchyCreate(count, flags.data(), ids.data(), 0, kRpHAnimStdKeyFrameStreamSize);
    RpHAnimFrameSetHierarchy(frames.front(), hierarchy);
    // Attaching matches node ids to the ids on the frames, so all bone frames must exist by now.
    RpHAnimHierarchyAttach(hierarchy);

    RpMaterial* material = MakeMaterial(colour, textureName);
    std::vector<RwUInt32> boneOfVertex;
    RpGeometry* geometry = BuildBoxes(boxes, material, frontProjection, &boneOfVertex);
    RpMaterialDestroy(material);
    // Each vertex has four weight slots and one word packing four bone indices of a byte each. A
    // plain bone number fills the lowest byte, so the first slot carries the full weight and the
    // others stay at zero. This holds for bone numbers up to 255.
    std::vector<RwReal> weights(boneOfVertex.size() * 4, 0.0f);
    for (size_t v = 0; v < boneOfVertex.size(); ++v)
        weights[v * 4] = 1.0f;
    std::vector<RwMatrix> skinToBone(bones.size());
    for (size_t i = 0; i < bones.size(); ++i)
    {
        RwMatrix bind;
        RwMatrixSetIdentity(&bind);
        bind.pos = joints[i];
        // The inverse bind matrix takes a vertex from model space to bone space. For a joint at
        // height 1.5, a vertex at height 1.7 lands at 0.2.
        RwMatrixInvert(&skinToBone[i], &bind);
    }
    RpSkinGeometrySetSkin(geometry, RpSkinCreate(static_cast<RwInt32>(boneOfVertex.size()), count,
                                                 skinToBone.data(), boneOfVertex.data(), weights.data()));
    RpGeometryUnlock(geometry);

    RpSkinAtomicSetHAnimHierarchy(RtSampleAddAtomic(clump, root, geometry), hierarchy);
    return clump;
}

// A rigid box on the clump's own frame, with neither bones nor skin.
RpClump* BuildBoxClump(const char* name, RwV3d centre, RwV3d half, RwRGBA colour, const char* textureName)
{
    RpClump* clump = RtSampleCreateClump(name);
    RtSampleAddAtomic(clump, RpClumpGetFrame(clump), BuildOneBox(centre, half, colour, textureName));
    return clump;
}

RpClump* BuildLocatorClump()
{
    RpClump* clump = RtSampleCreateClump("locator");
    RwFrame* bone = RtSampleAddBone(RpClumpGetFrame(clump), "locator_root", 0, {0, 0, 0});
    // A single node has no child and no sibling, so it gets the same flag that NodeFlags would
    // give.
    const RwUInt32 flags[1] = {rpHANIMPOPPARENTMATRIX};
    const RwInt32 ids[1] = {0};
    RpHAnimHierarchy* hierarchy = RpHAnimHierarchyCreate(1, flags, ids, 0, kRpHAnimStdKeyFrameStreamSize);
    RpHAnimFrameSetHierarchy(bone, hierarchy);
    RpHAnimHierarchyAttach(hierarchy);
    RtSampleAddAtomic(clump, bone, BuildOneBox({0, 0, 0}, {0.01f, 0.01f, 0.01f}, {255, 0, 255, 255}, nullptr));
    return clump;
}

// Every key must hold a pose for every bone, in bone list order, and the keys must come in
// ascending time.
RtAnimAnimation* BuildAnimation(const std::vector<Bone>& bones, const std::vector<KeyPose>& keys, RwReal duration)
{
    const RwInt32 nodes = static_cast<RwInt32>(bones.size());
    const RwInt32 keyCount = static_cast<RwInt32>(keys.size());
    RtAnimAnimation* animation = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, nodes * keyCount, 0, duration);
    // Every node's first key at time 0 in node order, then key after key:
    // each follows a key of an earlier time.
    for (RwInt32 key = 0; key < keyCount; ++key)
        for (RwInt32 node = 0; node < nodes; ++node)
        {
            const BonePose& pose = keys[static_cast<size_t>(key)].bones[static_cast<size_t>(node)];
            RpHAnimKeyFrame& frame = animation->frames[static_cast<size_t>(key * nodes + node)];
            // The index of the same node's previous key, or -1 for its first. With 3 nodes, key 2
            // of node 1 is frame 7 and points back to frame 4.
            frame.prevFrame = key == 0 ? -1 : (key - 1) * nodes + node;
            frame.time = keys[static_cast<size_t>(key)].time;
            const RtQuat qx = RtQuatRotation({1, 0, 0}, pose.degrees.x);
            const RtQuat qy = RtQuatRotation({0, 1, 0}, pose.degrees.y);
            const RtQuat qz = RtQuatRotation({0, 0, 1}, pose.degrees.z);
            // The order of the product matters as soon as a pose turns about more than one axis.
            frame.q = RtQuatMultiply(qz, RtQuatMultiply(qy, qx));
            // A key's translation replaces the frame's own, so it has to include the bone's
            // offset; a zero shift keeps the joint at its bind distance from the parent.
            frame.t = RwV3dAdd(bones[static_cast<size_t>(node)].offset, pose.shift);
        }
    return animation;
}

// The stream is closed whether or not the write succeeds, and the clump stays with the caller.
bool WriteClump(RpClump* clump, const std::string& path)
{
    RwStream* stream = nullptr;
    if (!WriteStream(path, stream))
        return false;
    const bool ok = RpClumpStreamWrite(clump, stream) != nullptr;
    RwStreamClose(stream, nullptr);
    return ok;
}

bool WriteAnimation(const RtAnimAnimation* animation, const std::string& path)
{
    RwStream* stream = nullptr;
    if (!WriteStream(path, stream))
        return false;
    const bool ok = RtAnimAnimationStreamWrite(animation, stream) != nullptr;
    RwStreamClose(stream, nullptr);
    return ok;
}
