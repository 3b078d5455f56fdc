#pragma once

#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwReaderArena.h"

#include <span>
#include <vector>

struct RwCamera;
struct RwStream;

// World geometry flags share the geometry's bit values.
enum RpWorldFlag : RwUInt32
{
    rpWORLDTRISTRIP = 0x01,
    rpWORLDPOSITIONS = 0x02,
    rpWORLDTEXTURED = 0x04,
    rpWORLDPRELIT = 0x08,
    rpWORLDNORMALS = 0x10,
    rpWORLDLIGHT = 0x20,
    rpWORLDMODULATEMATERIALCOLOR = 0x40,
    rpWORLDTEXTURED2 = 0x80,
    rpWORLDNATIVE = 0x01000000,
    rpWORLDSECTORSOVERLAP = 0x40000000,
};

enum RpWorldRenderOrder : RwInt32
{
    rpWORLDRENDERNARENDERORDER = 0,
    rpWORLDRENDERFRONT2BACK = 1,
    rpWORLDRENDERBACK2FRONT = 2,
};

constexpr RwInt32 rpWORLDSECTORTYPEATOMIC = -1;

struct RpWorld;

// A triangle of a world sector: world material index, then the vertices.
struct RpPolygon
{
    RwUInt16 matIndex;
    RwUInt16 vertIndex[3];
};

// A leaf of the world's sector tree: world-space triangles. Plug-ins attach
// their data to every sector (RpWorldSectorRegisterPlugin).
struct RpWorldSector
{
    RwInt32 type = rpWORLDSECTORTYPEATOMIC;
    RpWorld* world = nullptr;
    RwInt32 matListWindowBase = 0; // as stored; polygons hold world material indices
    RwBBox boundingBox{};
    RwArray<RwV3d> vertices;
    RwArray<RwV3d> normals;
    RwArray<RwRGBA> preLitLum;
    RwArray<RwTexCoords> texCoords[2];
    RwArray<RpPolygon> polygons;
    RwUInt32 revision = 0; // grows when the vertex data changes
    void* backendData = nullptr;
};

// An inner node: splits space at value along the x (0), y (4) or z (8) axis.
struct RpPlaneSector
{
    RwInt32 type = 0;
    RwReal value = 0.0f;
    RwReal leftValue = 0.0f;  // the left subtree's extent (it may overlap the split)
    RwReal rightValue = 0.0f;
    void* leftSubTree = nullptr;  // RpPlaneSector or RpWorldSector, told apart by type
    void* rightSubTree = nullptr;
};

using RpWorldSectorCallBackRender = RpWorldSector* (*)(RpWorldSector* sector);

struct RpWorld
{
    RwUInt32 flags = 0; // RpWorldFlag bits; texture coordinate sets in bits 16..23
    RwInt32 numTexCoordSets = 0;
    RpMaterialList matList;
    void* rootSector = nullptr;
    RwArray<RpWorldSector*> sectors; // every leaf, in tree order
    RwArray<RpPlaneSector*> planeSectors; // owned, each made with RwReaderNew
    RwBBox boundingBox{};
    RwV3d origin{};
    RpWorldRenderOrder renderOrder = rpWORLDRENDERFRONT2BACK;
    RpWorldSectorCallBackRender renderCallBack = nullptr;
    RwArray<RpLight*> lights;
    RwArray<RwCamera*> cameras;
    RwArray<RpClump*> clumps;
    bool instanced = false;
};

RwPluginRegistry& RpWorldSectorPluginRegistry();
RwInt32 RpWorldSectorRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                    RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RpWorldSectorRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                          RwPluginDataChunkWriteCallBack write,
                                          RwPluginDataChunkGetSizeCallBack getSize);
RwInt32 RpWorldSectorGetPluginOffset(RwUInt32 pluginId);
RwPluginRegistry& RpWorldPluginRegistry();

// An empty world of one sector covering the box.
RpWorld* RpWorldCreate(const RwBBox* boundingBox);
// Removes its lights, cameras and clumps (not destroyed) and frees the sectors.
RwBool RpWorldDestroy(RpWorld* world);
// A world made from triangles in world space: one sector holding them all.
// Material indices refer to the materials given (references are taken).
RpWorld* RpWorldCreateFromTriangles(RwUInt32 flags, std::span<RpMaterial* const> materials,
                                    std::span<const RwV3d> vertices, std::span<const RwV3d> normals,
                                    std::span<const RwRGBA> preLit, std::span<const RwTexCoords> texCoords,
                                    std::span<const RpPolygon> polygons);
RwUInt32 RpWorldGetFlags(const RpWorld* world);
RpWorld* RpWorldSetFlags(RpWorld* world, RwUInt32 flags);
RwInt32 RpWorldGetNumMaterials(const RpWorld* world);
RpMaterial* RpWorldGetMaterial(const RpWorld* world, RwInt32 index);
RwInt32 RpWorldGetNumWorldSectors(const RpWorld* world);
const RwBBox* RpWorldGetBBox(const RpWorld* world);
RpWorld* RpWorldForAllMaterials(RpWorld* world, RpMaterialCallBack callBack, void* data);
using RpWorldSectorCallBack = RpWorldSector* (*)(RpWorldSector* sector, void* data);
RpWorld* RpWorldForAllWorldSectors(RpWorld* world, RpWorldSectorCallBack callBack, void* data);
RpWorld* RpWorldSetSectorRenderCallBack(RpWorld* world, RpWorldSectorCallBackRender callBack); // null: default
RpWorldSectorCallBackRender RpWorldGetSectorRenderCallBack(const RpWorld* world);
RpWorld* RpWorldSetRenderOrder(RpWorld* world, RpWorldRenderOrder order);
// Backends build their buffers on first draw; this only marks the world.
RpWorld* RpWorldInstance(RpWorld* world);

// Draws the sectors through the sector render callback, nearest first or last
// by the render order, skipping sectors outside the open camera's frustum.
RpWorld* RpWorldRender(RpWorld* world);
// The default sector callback: the whole sector through the backend.
RpWorldSector* RpWorldSectorRender(RpWorldSector* sector);
// Only the triangles whose world material has a non-zero filter entry.
RpWorldSector* RpWorldSectorRenderFiltered(RpWorldSector* sector, std::span<const RwUInt8> materialFilter);
RpWorld* RpWorldSectorGetWorld(const RpWorldSector* sector);
const RwBBox* RpWorldSectorGetBBox(const RpWorldSector* sector);
RwInt32 RpWorldSectorGetNumVertices(const RpWorldSector* sector);
RwInt32 RpWorldSectorGetNumPolygons(const RpWorldSector* sector);
// Prelit colours (null when the world is not prelit); after changing them
// call RpWorldSectorVertexColorsChanged.
RwRGBA* RpWorldSectorGetPreLightColors(RpWorldSector* sector);
RpWorldSector* RpWorldSectorVertexColorsChanged(RpWorldSector* sector);

RpWorld* RpWorldAddLight(RpWorld* world, RpLight* light);
RpWorld* RpWorldRemoveLight(RpWorld* world, RpLight* light);
RpWorld* RpWorldAddCamera(RpWorld* world, RwCamera* camera);
RpWorld* RpWorldRemoveCamera(RpWorld* world, RwCamera* camera);
RpWorld* RpCameraGetWorld(const RwCamera* camera);
RpWorld* RpWorldAddClump(RpWorld* world, RpClump* clump);
RpWorld* RpWorldRemoveClump(RpWorld* world, RpClump* clump);
// Lighting of objects in this world (RwBackendLighting's lights point into storage).
void RpWorldGatherLighting(const RpWorld* world, RwUInt32 lightFlag, RwRGBAReal* ambient,
                           std::vector<RwBackendLight>& storage);

// World chunk (0x0B): read from just past the header the caller found
// (RwStreamFindChunk), written whole.
RpWorld* RpWorldStreamRead(RwStream* stream);
const RpWorld* RpWorldStreamWrite(const RpWorld* world, RwStream* stream);

// Line intersections with the sectors' triangles: the callback gets every
// hit with its parametric distance along the line (0 at start, 1 at end),
// sector by sector; returning null stops the search.
struct RpIntersection
{
    RwLine line;
};
struct RpCollisionTriangle
{
    RwV3d normal;
    RwV3d point; // the hit
    RwInt32 index; // polygon index in its sector
    RwV3d* vertices[3];
};
using RpIntersectionCallBackWorldTriangle = RpCollisionTriangle* (*)(RpIntersection* intersection,
                                                                     RpWorldSector* sector,
                                                                     RpCollisionTriangle* triangle, RwReal distance,
                                                                     void* data);
// Intersections test the sectors' triangles directly, with no collision
// trees to build: attaching always succeeds.
RwBool RpCollisionPluginAttach();
RpWorld* RpCollisionWorldForAllIntersections(RpWorld* world, RpIntersection* intersection,
                                             RpIntersectionCallBackWorldTriangle callBack, void* data);
