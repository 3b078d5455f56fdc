#pragma once

#include "platform/rw/RpClump.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtAnim.h"

struct RwTexDictionary;

// Small scenes built with the kit's own calls: the sample data writer and
// the tests share them. Bone names and ids of the body are fixed (below).

// Bone ids of the sample body, in hierarchy order.
enum RtSampleBone : RwInt32
{
    rtSAMPLEBONEHIPS = 0,
    rtSAMPLEBONESPINE = 1,
    rtSAMPLEBONEHEAD = 2,
    rtSAMPLEBONEARML = 3,
    rtSAMPLEBONEARMR = 4,
    rtSAMPLEBONECOUNT = 5,
};

// The set-up every built model shares, for the data writers too. A clump
// whose root frame carries the name:
RpClump* RtSampleCreateClump(const char* rootName);
// A bone frame below the parent, at the offset, with its name and id:
RwFrame* RtSampleAddBone(RwFrame* parent, const char* name, RwInt32 id, RwV3d offset);
// An atomic of the geometry on the frame, added to the clump; the atomic
// takes over the caller's reference to the geometry.
RpAtomic* RtSampleAddAtomic(RpClump* clump, RwFrame* frame, RpGeometry* geometry);

// The quad of the four vertices from firstVertex as the triangle at
// firstTriangle and the one after it, both in the material: vertices 0, 1, 2
// and 0, 2, 3, or with reversed set the other way round (0, 2, 1 and 0, 3,
// 2), which turns the side the quad faces.
void RtSampleSetQuad(RpGeometry* geometry, RwInt32 firstTriangle, RwInt32 firstVertex, RwBool reversed,
                     RpMaterial* material);
// A skinned body: a root frame "Body" with the skeleton "Hips" > "Spine" >
// ("Head", "ArmL", "ArmR") below it, the hierarchy on "Hips", and one atomic
// on the root frame whose vertices each follow one bone. Materials: "skin"
// (textured with textureName when given) and a plain coloured one.
RpClump* RtSampleBuildBody(const char* textureName);
// A static prop: one atomic, a unit cube with normals, prelit colours and
// texture coordinates, two materials.
RpClump* RtSampleBuildProp(const char* textureName);
// A walk: every bone keyed at 0, 0.5 and 1 seconds; the spine swings about z.
RtAnimAnimation* RtSampleBuildWalk();
// A 20 x 20 ground split in two sectors at x = 0, prelit, with normals and
// texture coordinates, two materials.
RpWorld* RtSampleBuildWorld(const char* textureName);
// A dictionary with an 8 x 8 checker texture of each given name.
RwTexDictionary* RtSampleBuildTextures(const char* const* names, int count);
