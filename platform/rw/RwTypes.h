#pragma once

#include <cstddef>
#include <cstdint>

// Basic value types of the renderer kit. Layouts are fixed because stream
// data and engine code (64-byte matrix copies, packed vertex arrays) rely on
// them.

using RwInt8 = int8_t;
using RwUInt8 = uint8_t;
using RwInt16 = int16_t;
using RwUInt16 = uint16_t;
using RwInt32 = int32_t;
using RwUInt32 = uint32_t;
using RwReal = float;
using RwBool = int32_t;
using RwChar = char;

// Version word of the kit; streams carry it packed in every chunk header.
constexpr RwUInt32 kRwLibraryVersion = 0x37002;

struct RwV2d
{
    RwReal x;
    RwReal y;
};

struct RwV3d
{
    RwReal x;
    RwReal y;
    RwReal z;
};

struct RwRGBA
{
    RwUInt8 red;
    RwUInt8 green;
    RwUInt8 blue;
    RwUInt8 alpha;
};

struct RwRGBAReal
{
    RwReal red;
    RwReal green;
    RwReal blue;
    RwReal alpha;
};

struct RwRect
{
    RwInt32 x;
    RwInt32 y;
    RwInt32 w;
    RwInt32 h;
};

struct RwSphere
{
    RwV3d center;
    RwReal radius;
};

struct RwBBox
{
    RwV3d sup;
    RwV3d inf;
};

struct RwTexCoords
{
    RwReal u;
    RwReal v;
};

// How a transformation joins the one already held.
enum RwOpCombineType : RwInt32
{
    rwCOMBINEREPLACE = 0,
    rwCOMBINEPRECONCAT = 1,  // applied first, in the object's own space
    rwCOMBINEPOSTCONCAT = 2, // applied last, in the parent's space
};

RwV3d RwV3dAdd(const RwV3d& a, const RwV3d& b);
RwV3d RwV3dSub(const RwV3d& a, const RwV3d& b);
RwV3d RwV3dScale(const RwV3d& a, RwReal s);
RwReal RwV3dDotProduct(const RwV3d& a, const RwV3d& b);
RwV3d RwV3dCrossProduct(const RwV3d& a, const RwV3d& b);
RwReal RwV3dLength(const RwV3d& a);
// Normalises in place when the length is not zero; returns the old length.
RwReal RwV3dNormalize(RwV3d* out, const RwV3d* in);
