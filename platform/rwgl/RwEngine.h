#pragma once

#include "platform/rw/RwTypes.h"

class RwGlBackend;

// Engine life cycle of the renderer kit on OpenGL:
// Init -> Open (adopts the window's GL context, lists the video modes) ->
// Start (installs the GL backend) ... Stop -> Close -> Term.

enum RwVideoModeFlag : RwInt32
{
    rwVIDEOMODEEXCLUSIVE = 0x1,
    rwVIDEOMODEINTERLACE = 0x2,
    rwVIDEOMODEFFINTERLACE = 0x4,
    rwVIDEOMODEFSAA0 = 0x100,
    rwVIDEOMODEFSAA1 = 0x200,
};

struct RwVideoMode
{
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;
    RwInt32 flags;
    RwInt32 refRate;
    RwInt32 format; // raster format of the mode's pixels
};

struct RwEngineOpenParams
{
    void* displayID; // the platform::Window to draw into
};

struct RwMetrics
{
    RwUInt32 numTriangles;
    RwUInt32 numProcTriangles;
    RwUInt32 numVertices;
    RwUInt32 numTextureUploads;
    RwUInt32 sizeTextureUploads;
    RwUInt32 numResourceAllocs;
    void* devSpecificMetrics;
};

RwBool RwEngineInit(RwUInt32 resourceArenaSize);
RwBool RwEngineOpen(const RwEngineOpenParams* params);
RwBool RwEngineStart();
RwBool RwEngineStop();
RwBool RwEngineClose();
RwBool RwEngineTerm();

// Mode 0 is the window on the desktop; the exclusive full-screen modes of
// the display follow. Valid between Open and Close.
RwInt32 RwEngineGetNumVideoModes();
RwVideoMode* RwEngineGetVideoModeInfo(RwVideoMode* modeInfo, RwInt32 modeIndex);
// Before Start: the mode the window takes when the engine starts.
RwBool RwEngineSetVideoMode(RwInt32 modeIndex);
RwInt32 RwEngineGetVersion();
// Counters of the frame being drawn (they restart when a camera is shown);
// null before Start.
RwMetrics* RwEngineGetMetrics();
RwUInt32 RwResourcesGetArenaSize();

void RwD3D9EngineSetRefreshRate(RwUInt32 refreshRate);
RwBool RwD3D9EngineSetMultiThreadSafe(RwBool enable);
// While started: switches the window to another mode of the list.
RwBool RwD3D9ChangeVideoMode(RwInt32 modeIndex);

