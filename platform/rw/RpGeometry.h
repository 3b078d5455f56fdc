#pragma once

#include "platform/rw/RwMatrix.h"
#include "platform/rw/RwPlugin.h"
#include "platform/rw/RwReaderArena.h"

#include <vector>

struct RwStream;
struct RwTexture;

struct RwSurfaceProperties
{
    RwReal ambient;
    RwReal specular;
    RwReal diffuse;
};

// A material: colour, lighting coefficients and an optional texture.
// Materials are shared by reference count (geometries, world material lists).
struct RpMaterial
{
    RwTexture* texture = nullptr; // one reference held
    RwRGBA color{255, 255, 255, 255};
    RwSurfaceProperties surfaceProps{1.0f, 1.0f, 1.0f};
    RwInt32 refCount = 1;
};

RwPluginRegistry& RpMaterialPluginRegistry();

RpMaterial* RpMaterialCreate();
// Drops one reference; the last one frees the material and its texture reference.
RwBool RpMaterialDestroy(RpMaterial* material);
RpMaterial* RpMaterialAddRef(RpMaterial* material);
RpMaterial* RpMaterialClone(const RpMaterial* material);
// Takes a reference on the new texture and drops the one on the old.
RpMaterial* RpMaterialSetTexture(RpMaterial* material, RwTexture* texture);
RwTexture* RpMaterialGetTexture(const RpMaterial* material);
RpMaterial* RpMaterialSetColor(RpMaterial* material, const RwRGBA* color);
const RwRGBA* RpMaterialGetColor(const RpMaterial* material);
RpMaterial* RpMaterialSetSurfaceProperties(RpMaterial* material, const RwSurfaceProperties* properties);
const RwSurfaceProperties* RpMaterialGetSurfaceProperties(const RpMaterial* material);
// Material chunk (0x07): read from just past its header, written whole.
RpMaterial* RpMaterialStreamRead(RwStream* stream);
const RpMaterial* RpMaterialStreamWrite(const RpMaterial* material, RwStream* stream);
RwUInt32 RpMaterialStreamGetSize(const RpMaterial* material); // payload bytes

// An ordered list of material references (a geometry's or a world's).
struct RpMaterialList
{
    RwArray<RpMaterial*> materials;

    RpMaterialList() = default;
    RpMaterialList(const RpMaterialList&) = delete;
    RpMaterialList& operator=(const RpMaterialList&) = delete;
    ~RpMaterialList();
    RwInt32 Append(RpMaterial* material); // takes a reference; index
    RwInt32 Find(const RpMaterial* material) const;
    void Clear();
};
// Material list chunk (0x08), a part of geometries and worlds: the header is read here.
bool RpMaterialListStreamRead(RwStream* stream, RpMaterialList& list);
bool RpMaterialListStreamWrite(const RpMaterialList& list, RwStream* stream);
RwUInt32 RpMaterialListStreamGetSize(const RpMaterialList& list); // whole chunk, header included

enum RpGeometryFlag : RwUInt32
{
    rpGEOMETRYTRISTRIP = 0x00000001,
    rpGEOMETRYPOSITIONS = 0x00000002,
    rpGEOMETRYTEXTURED = 0x00000004,
    rpGEOMETRYPRELIT = 0x00000008,
    rpGEOMETRYNORMALS = 0x00000010,
    rpGEOMETRYLIGHT = 0x00000020,
    rpGEOMETRYMODULATEMATERIALCOLOR = 0x00000040,
    rpGEOMETRYTEXTURED2 = 0x00000080,
    rpGEOMETRYNATIVE = 0x01000000,
    rpGEOMETRYFLAGSMASK = 0x000000FF,
};

enum RpGeometryLockMode : RwInt32
{
    rpGEOMETRYLOCKPOLYGONS = 0x01,
    rpGEOMETRYLOCKVERTICES = 0x02,
    rpGEOMETRYLOCKNORMALS = 0x04,
    rpGEOMETRYLOCKPRELIGHT = 0x08,
    rpGEOMETRYLOCKTEXCOORDS = 0x10,
    rpGEOMETRYLOCKALL = 0xFF,
};

struct RpTriangle
{
    RwUInt16 vertIndex[3];
    RwInt16 matIndex;
};

struct RpMorphTarget
{
    RwSphere boundingSphere{};
    RwArray<RwV3d> verts;   // empty without positions
    RwArray<RwV3d> normals; // empty without normals
};

constexpr RwInt32 kRpMaxTexCoordSets = 8;

struct RpSkin;

// Triangles with material indices, per-vertex data and morph targets (only
// target 0 is drawn). revision grows on every unlock, so a backend can keep
// its own copy of the vertex data and know when it went stale.
struct RpGeometry
{
    RwUInt32 flags = 0;
    RwInt32 numVertices = 0;
    RwInt32 numTexCoordSets = 0;
    RwArray<RpTriangle> triangles;
    RwArray<RwRGBA> preLitLum;
    RwArray<RwTexCoords> texCoords[kRpMaxTexCoordSets];
    RwArray<RpMorphTarget> morphTargets;
    RpMaterialList matList;
    RpSkin* skin = nullptr; // owned (the skin plug-in's data)
    RwInt32 refCount = 1;
    RwInt32 lockedSinceLastInst = 0;
    bool locked = false;
    RwUInt32 revision = 0;
    void* backendData = nullptr;
};

RwPluginRegistry& RpGeometryPluginRegistry();

// A new geometry with room for the vertices and triangles of one morph
// target, returned locked; fill it and call RpGeometryUnlock. Counts are
// checked (at most 65535 vertices: triangles index with 16 bits).
RpGeometry* RpGeometryCreate(RwInt32 numVertices, RwInt32 numTriangles, RwUInt32 format);
RwBool RpGeometryDestroy(RpGeometry* geometry); // drops one reference
RpGeometry* RpGeometryAddRef(RpGeometry* geometry);
RpGeometry* RpGeometryLock(RpGeometry* geometry, RwInt32 lockMode);
// Recomputes morph target bounding spheres and marks the data changed.
RpGeometry* RpGeometryUnlock(RpGeometry* geometry);
// Reorders triangles by material index (stable), so each material draws in one run.
RpGeometry* RpGeometrySortByMaterial(RpGeometry* geometry);
RwUInt32 RpGeometryGetFlags(const RpGeometry* geometry);
RpGeometry* RpGeometrySetFlags(RpGeometry* geometry, RwUInt32 flags);
RwInt32 RpGeometryGetNumVertices(const RpGeometry* geometry);
RwInt32 RpGeometryGetNumTriangles(const RpGeometry* geometry);
RwInt32 RpGeometryGetNumMorphTargets(const RpGeometry* geometry);
RwInt32 RpGeometryGetNumMaterials(const RpGeometry* geometry);
RpMaterial* RpGeometryGetMaterial(const RpGeometry* geometry, RwInt32 index);
RwInt32 RpGeometryAddMaterial(RpGeometry* geometry, RpMaterial* material); // index or -1
RpTriangle* RpGeometryGetTriangles(RpGeometry* geometry);
RwRGBA* RpGeometryGetPreLightColors(RpGeometry* geometry);
RwTexCoords* RpGeometryGetVertexTexCoords(RpGeometry* geometry, RwInt32 set); // set counts from 1
RpMorphTarget* RpGeometryGetMorphTarget(RpGeometry* geometry, RwInt32 index);
RpGeometry* RpGeometryTriangleSetVertexIndices(RpGeometry* geometry, RpTriangle* triangle, RwUInt16 v1, RwUInt16 v2,
                                               RwUInt16 v3);
RpGeometry* RpGeometryTriangleSetMaterial(RpGeometry* geometry, RpTriangle* triangle, RpMaterial* material);
using RpMaterialCallBack = RpMaterial* (*)(RpMaterial* material, void* data);

RwV3d* RpMorphTargetGetVertices(RpMorphTarget* target);
RwV3d* RpMorphTargetGetVertexNormals(RpMorphTarget* target);
const RwSphere* RpMorphTargetGetBoundingSphere(const RpMorphTarget* target);
// The sphere around the target's vertices (box centre, farthest vertex).
RpMorphTarget* RpMorphTargetCalcBoundingSphere(const RpMorphTarget* target, RwSphere* sphere);

// Geometry chunk (0x0F): read from just past its header, written whole.
RpGeometry* RpGeometryStreamRead(RwStream* stream);
const RpGeometry* RpGeometryStreamWrite(const RpGeometry* geometry, RwStream* stream);
RwUInt32 RpGeometryStreamGetSize(const RpGeometry* geometry); // payload bytes

// Skin (the skin plug-in's data of a geometry): per vertex up to four bone
// indices and weights, and per bone the skin-to-bone matrix (the inverse of
// the bone's bind-pose matrix, relative to the hierarchy's root).
struct RpSkin
{
    RwInt32 numBones = 0;
    RwInt32 maxWeightsPerVertex = 4;
    RwArray<RwUInt8> usedBones;
    RwArray<RwUInt32> vertexBoneIndices; // four 8-bit indices per vertex, index 0 in the low byte
    RwArray<RwReal> vertexBoneWeights;    // four per vertex
    RwArray<RwMatrix> skinToBoneMatrices;
};

constexpr RwUInt32 rwID_SKINPLUGIN = 0x116;
constexpr RwUInt32 rwID_HANIMPLUGIN = 0x11E;
constexpr RwUInt32 rwID_USERDATAPLUGIN = 0x11F;
constexpr RwUInt32 rwID_MATERIALEFFECTSPLUGIN = 0x120;
constexpr RwUInt32 rwID_BINMESHPLUGIN = 0x50E;
constexpr RwUInt32 rwID_NODENAMEPLUGIN = 0x253F2FE;

// Creates a skin for numBones bones; vertex data sized from the geometry.
RpSkin* RpSkinCreate(RwInt32 numVertices, RwInt32 numBones, const RwMatrix* skinToBoneMatrices,
                     const RwUInt32* vertexBoneIndices, const RwReal* vertexBoneWeights);
RwBool RpSkinDestroy(RpSkin* skin);
RpGeometry* RpSkinGeometrySetSkin(RpGeometry* geometry, RpSkin* skin); // takes ownership
RpSkin* RpSkinGeometryGetSkin(const RpGeometry* geometry);
RwInt32 RpSkinGetNumBones(const RpSkin* skin);
const RwMatrix* RpSkinGetSkinToBoneMatrices(const RpSkin* skin);
const RwUInt32* RpSkinGetVertexBoneIndices(const RpSkin* skin);
const RwReal* RpSkinGetVertexBoneWeights(const RpSkin* skin);
