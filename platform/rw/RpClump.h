#pragma once

#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwReaderArena.h"

#include <vector>

struct RpClump;
struct RpHAnimHierarchy;
struct RpWorld;

enum RpAtomicFlag : RwInt32
{
    rpATOMICCOLLISIONTEST = 0x01,
    rpATOMICRENDER = 0x04,
};

struct RpAtomic;
using RpAtomicCallBackRender = RpAtomic* (*)(RpAtomic* atomic);

// A geometry placed by a frame. A skinned atomic draws with the bone matrices
// of the hierarchy set on it (RpSkinAtomicSetHAnimHierarchy).
struct RpAtomic
{
    RwObjectHasFrame object;
    RpGeometry* geometry = nullptr; // one reference held
    RwUInt32 flags = rpATOMICCOLLISIONTEST | rpATOMICRENDER;
    RpClump* clump = nullptr;
    RpAtomicCallBackRender renderCallBack = nullptr; // never null after create
    RpHAnimHierarchy* hierarchy = nullptr;           // skinning, not owned
    RwSphere worldBoundingSphere{};
    bool boundingSphereDirty = true;
};

constexpr RwUInt8 kRpAtomicObjectType = 1;

RwPluginRegistry& RpAtomicPluginRegistry();

RpAtomic* RpAtomicCreate();
// Leaves its clump, drops the geometry reference; the frame is kept.
RwBool RpAtomicDestroy(RpAtomic* atomic);
// A copy sharing the geometry, with no frame and no clump.
RpAtomic* RpAtomicClone(RpAtomic* atomic);
RpAtomic* RpAtomicSetFrame(RpAtomic* atomic, RwFrame* frame);
RwFrame* RpAtomicGetFrame(const RpAtomic* atomic);
RpAtomic* RpAtomicSetGeometry(RpAtomic* atomic, RpGeometry* geometry, RwUInt32 flags);
RpGeometry* RpAtomicGetGeometry(const RpAtomic* atomic);
RpAtomic* RpAtomicSetFlags(RpAtomic* atomic, RwUInt32 flags);
RwUInt32 RpAtomicGetFlags(const RpAtomic* atomic);
// Morph target 0's sphere moved into world space by the frame.
const RwSphere* RpAtomicGetWorldBoundingSphere(RpAtomic* atomic);
// Draws through the render callback (the default hands the atomic to the backend).
RpAtomic* RpAtomicRender(RpAtomic* atomic);
RpAtomic* RpAtomicSetRenderCallBack(RpAtomic* atomic, RpAtomicCallBackRender callBack); // null: the default
RpAtomicCallBackRender RpAtomicGetRenderCallBack(const RpAtomic* atomic);
RpAtomic* AtomicDefaultRenderCallBack(RpAtomic* atomic);
// Instancing is the backend's business (it builds buffers on first draw); kept for callers.
RwBool RpAtomicInstance(RpAtomic* atomic);

// Skinning: the hierarchy whose matrices drive the atomic's skinned geometry.
RpAtomic* RpSkinAtomicSetHAnimHierarchy(RpAtomic* atomic, RpHAnimHierarchy* hierarchy);
RpHAnimHierarchy* RpSkinAtomicGetHAnimHierarchy(const RpAtomic* atomic);
// Bone matrices for drawing: bone i maps a skin-space vertex to the atomic's
// object space (skin-to-bone x hierarchy matrix x the hierarchy's parent
// frame, into the atomic's frame). False for an atomic without skin or hierarchy.
bool RpSkinAtomicCalcBoneMatrices(RpAtomic* atomic, std::vector<RwMatrix>& out);

// Frames, atomics (in draw order) and lights.
struct RpClump
{
    RwObjectHasFrame object;
    RwArray<RpAtomic*> atomics;
    RwArray<RpLight*> lights;
    RpWorld* world = nullptr;
};

constexpr RwUInt8 kRpClumpObjectType = 2;

RwPluginRegistry& RpClumpPluginRegistry();

RpClump* RpClumpCreate();
// Destroys the atomics and lights, then the clump's frame hierarchy.
RwBool RpClumpDestroy(RpClump* clump);
// A deep copy: the frame hierarchy is cloned and every atomic's and light's
// frame is mapped to its copy; geometries are shared; hierarchies are
// recreated; the lights' copies are in no world.
RpClump* RpClumpClone(RpClump* clump);
RpClump* RpClumpSetFrame(RpClump* clump, RwFrame* frame);
RwFrame* RpClumpGetFrame(const RpClump* clump);
RpClump* RpClumpAddAtomic(RpClump* clump, RpAtomic* atomic);
RpClump* RpClumpRemoveAtomic(RpClump* clump, RpAtomic* atomic);
RwInt32 RpClumpGetNumAtomics(const RpClump* clump);
RpClump* RpClumpAddLight(RpClump* clump, RpLight* light);
RwInt32 RpClumpGetNumLights(const RpClump* clump);
using RpAtomicCallBack = RpAtomic* (*)(RpAtomic* atomic, void* data);
// In draw order, until a callback returns null.
RpClump* RpClumpForAllAtomics(RpClump* clump, RpAtomicCallBack callBack, void* data);
using RpLightCallBack = RpLight* (*)(RpLight* light, void* data);
// Renders every atomic with the render flag, in order.
RpClump* RpClumpRender(RpClump* clump);

// Clump chunk (0x10). The reader starts just past the header that the caller
// found (RwStreamFindChunk) and refuses, logged, a stream standing anywhere
// else; the writer writes the whole chunk. A read failure logs and returns
// null with everything built so far released.
RpClump* RpClumpStreamRead(RwStream* stream);
RpClump* RpClumpStreamWrite(RpClump* clump, RwStream* stream);
RwUInt32 RpClumpStreamGetSize(RpClump* clump); // payload bytes

// Frame names (the node-name extension of frames, which modelling tools write).
RwFrame* RwFrameSetName(RwFrame* frame, const char* name);
const char* RwFrameGetName(const RwFrame* frame); // "" without a name

// Plug-ins of this layer are attached at static initialisation; these
// return whether they are in place (the engine calls them at start-up).
RwBool RpWorldPluginAttach();
RwBool RpSkinPluginAttach();
RwBool RpHAnimPluginAttach();
