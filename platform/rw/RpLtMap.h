#pragma once

#include "platform/rw/RwTypes.h"

#include <span>

struct RpMaterial;
struct RpWorld;
struct RpWorldSector;
struct RwRaster;
struct RwTexture;

// Light maps of world sectors: each sector may carry one light-map texture
// and a second set of texture coordinates into it, one per triangle corner
// (a triangle's chart in the light map is its own, so corners that share a
// vertex may still sample different texels). The data hangs on sectors,
// worlds and materials made by the kit (not on ones built by hand). The world's render style says
// whether sectors with a light map show their base textures, their light
// map, or the two multiplied. A sector without a light map draws as it
// always did, whatever the style.

enum RpLtMapStyle : RwInt32
{
    rpLTMAPSTYLENASTYLE = 0,
    rpLTMAPSTYLERENDERBASE = 1,
    rpLTMAPSTYLERENDERLIGHTMAP = 2,
};

// World sector flags.
enum RpLtMapObjectFlags : RwUInt32
{
    rpLTMAPOBJECTLIGHTMAP = 1, // the light-map tools give this sector a light map
};

// Material flags.
enum RpLtMapMaterialFlags : RwUInt32
{
    rpLTMAPMATERIALLIGHTMAP = 1, // triangles of this material are light-mapped
};

// Attached when the program loads; the answer says whether the plug-in's
// data is in place on sectors, materials and worlds.
RwBool RpLtMapPluginAttach();

// Render style: rpLTMAPSTYLERENDERBASE and/or rpLTMAPSTYLERENDERLIGHTMAP.
// A new world draws both. A style with neither bit is refused (false).
RwBool RpLtMapWorldSetRenderStyle(RwInt32 style, RpWorld* world);
RwInt32 RpLtMapWorldGetRenderStyle(const RpWorld* world);

RpWorldSector* RpLtMapWorldSectorSetFlags(RpWorldSector* sector, RwUInt32 flags);
RwUInt32 RpLtMapWorldSectorGetFlags(const RpWorldSector* sector);
RpMaterial* RpLtMapMaterialSetFlags(RpMaterial* material, RwUInt32 flags);
RwUInt32 RpLtMapMaterialGetFlags(const RpMaterial* material);

// The sector's light map (the sector holds one reference), or null.
RwTexture* RpLtMapWorldSectorGetLightMap(const RpWorldSector* sector);
// Gives the sector a light map and its coordinates, three per polygon of the
// sector (the corners in polygon order); the sector takes the texture's
// reference. False (nothing changed) when the count does not match.
RwBool RpLtMapWorldSectorSetLightMap(RpWorldSector* sector, RwTexture* lightMap,
                                     std::span<const RwTexCoords> texCoords);
// Empty without a light map.
std::span<const RwTexCoords> RpLtMapWorldSectorGetTexCoords(const RpWorldSector* sector);
// Drops the sector's light map and coordinates (nothing when it has none).
RpWorldSector* RpLtMapWorldSectorDestroyLightMap(RpWorldSector* sector);
RpWorld* RpLtMapWorldDestroyLightMaps(RpWorld* world);
