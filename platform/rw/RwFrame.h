#pragma once

#include "platform/rw/RwMatrix.h"
#include "platform/rw/RwPlugin.h"
#include "platform/rw/RwReaderArena.h"
#include "platform/rw/RwSmallVector.h"

#include <vector>

struct RwFrame;

// Anything placed by a frame (cameras, lights, atomics) embeds this record and
// attaches it with RwObjectHasFrameSetFrame. The frame calls sync whenever it
// or an ancestor changes (RwFrameUpdateObjects), so the object can drop
// whatever it derived from the old world matrix.
struct RwObjectHasFrame
{
    RwUInt8 type = 0; // the owning object's kind, chosen by its family
    RwFrame* frame = nullptr;
    void (*sync)(RwObjectHasFrame* object) = nullptr;
};

// A node of a frame hierarchy: its modelling matrix (relative to the parent)
// and a cached world matrix (LTM), recomputed on demand after a change of the
// frame or of any ancestor. A dirty frame's descendants are all dirty too.
struct RwFrame
{
    RwMatrix modelling;
    RwMatrix ltm;
    RwFrame* parent = nullptr;
    RwFrame* child = nullptr; // first child
    RwFrame* next = nullptr;  // next sibling
    bool ltmDirty = true;
    RwSmallVector<RwObjectHasFrame*, 2> objects;
};

RwPluginRegistry& RwFramePluginRegistry();
RwInt32 RwFrameRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                              RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);

RwFrame* RwFrameCreate();
// Detaches the frame from its parent and its objects; its children become roots.
RwBool RwFrameDestroy(RwFrame* frame);
// Destroys the frame and all its descendants.
RwBool RwFrameDestroyHierarchy(RwFrame* frame);
// Copies the whole hierarchy below root (matrices and plug-in data).
RwFrame* RwFrameCloneHierarchy(RwFrame* root);

RwFrame* RwFrameAddChild(RwFrame* parent, RwFrame* child); // detaches child from any old parent first
// For readers building a tree in order: links child, just made (no parent,
// children or objects), after lastChild, parent's last child (null when it
// has none yet). No cycle is possible and nothing needs telling, so unlike
// RwFrameAddChild it walks nothing.
void RwFrameLinkNewChild(RwFrame* parent, RwFrame* lastChild, RwFrame* child);
RwFrame* RwFrameRemoveChild(RwFrame* child);
RwFrame* RwFrameGetParent(const RwFrame* frame);
RwFrame* RwFrameGetRoot(RwFrame* frame);
RwFrame* RwFrameGetChild(const RwFrame* frame);
RwFrame* RwFrameGetNextSibling(const RwFrame* frame);
using RwFrameCallBack = RwFrame* (*)(RwFrame* frame, void* data);
// Frames in the hierarchy below and including this one.
RwInt32 RwFrameCount(RwFrame* frame);

// The modelling matrix: after changing it by hand call RwFrameUpdateObjects.
RwMatrix* RwFrameGetMatrix(RwFrame* frame);
// The world matrix, recomputed when the frame or an ancestor changed.
RwMatrix* RwFrameGetLTM(RwFrame* frame);
// Marks the frame and its descendants changed and tells their objects.
RwFrame* RwFrameUpdateObjects(RwFrame* frame);
bool RwFrameDirty(const RwFrame* frame);

RwFrame* RwFrameSetIdentity(RwFrame* frame);
RwFrame* RwFrameTranslate(RwFrame* frame, const RwV3d* v, RwOpCombineType combine);
RwFrame* RwFrameRotate(RwFrame* frame, const RwV3d* axis, RwReal angleDegrees, RwOpCombineType combine);
RwFrame* RwFrameScale(RwFrame* frame, const RwV3d* v, RwOpCombineType combine);
RwFrame* RwFrameTransform(RwFrame* frame, const RwMatrix* m, RwOpCombineType combine);

void RwObjectHasFrameSetFrame(RwObjectHasFrame* object, RwFrame* frame);
using RwObjectCallBack = RwObjectHasFrame* (*)(RwObjectHasFrame* object, void* data);
RwFrame* RwFrameForAllObjects(RwFrame* frame, RwObjectCallBack callBack, void* data);
