#pragma once

#include "platform/rw/RtAnim.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwReaderArena.h"

#include <vector>

struct RpSkin;

enum RpHAnimHierarchyFlag : RwInt32
{
    rpHANIMHIERARCHYSUBHIERARCHY = 0x01,
    rpHANIMHIERARCHYNOMATRICES = 0x02,
    rpHANIMHIERARCHYUPDATEMODELLINGMATRICES = 0x1000,
    rpHANIMHIERARCHYUPDATELTMS = 0x2000,
    rpHANIMHIERARCHYLOCALSPACEMATRICES = 0x4000,
};

// Node flags: pop closes the current branch (no children follow), push keeps
// the parent's matrix for a sibling that follows the node's subtree.
enum RpHAnimNodeFlag : RwInt32
{
    rpHANIMPOPPARENTMATRIX = 0x01,
    rpHANIMPUSHPARENTMATRIX = 0x02,
};

struct RpHAnimNodeInfo
{
    RwInt32 nodeID;
    RwInt32 nodeIndex;
    RwInt32 flags;
    RwFrame* pFrame; // set by RpHAnimHierarchyAttach
};

// A skeleton: nodes stored depth first, one matrix per node, and the
// interpolator whose pose UpdateMatrices turns into matrices. The matrices
// are world matrices, or relative to the hierarchy's frame with the
// local-space flag. The hierarchy, its nodes, matrices and interpolator are
// one block, made and freed together.
struct RpHAnimHierarchy
{
    RwInt32 flags = 0;
    RwInt32 numNodes = 0;
    RtNodeArray<RwMatrix> matrices;
    RtNodeArray<RpHAnimNodeInfo> nodeInfo;
    RwFrame* parentFrame = nullptr; // the frame holding the hierarchy
    RpHAnimHierarchy* parentHierarchy = nullptr;
    RtAnimInterpolator* currentAnim = nullptr; // owned
};

// nodeFlags and nodeIDs: numNodes entries each (null: 0 flags, ids 0..n-1).
RpHAnimHierarchy* RpHAnimHierarchyCreate(RwInt32 numNodes, const RwUInt32* nodeFlags, const RwInt32* nodeIDs,
                                         RwInt32 flags, RwInt32 maxKeyFrameSize);
// The same nodes with new flags and a fresh interpolator (blend hierarchies).
RpHAnimHierarchy* RpHAnimHierarchyCreateFromHierarchy(RpHAnimHierarchy* source, RwInt32 flags,
                                                      RwInt32 maxKeyFrameSize);
// Also clears the hierarchy from the frame that holds it.
RwBool RpHAnimHierarchyDestroy(RpHAnimHierarchy* hierarchy);
RpHAnimHierarchy* RpHAnimHierarchySetFlags(RpHAnimHierarchy* hierarchy, RwInt32 flags);
RwInt32 RpHAnimHierarchyGetFlags(const RpHAnimHierarchy* hierarchy);
RwMatrix* RpHAnimHierarchyGetMatrixArray(RpHAnimHierarchy* hierarchy);
// Finds every node's frame by its id among the frames below the parent frame.
RwBool RpHAnimHierarchyAttach(RpHAnimHierarchy* hierarchy);
// After a read, once the whole frame tree exists: attaches every hierarchy
// held by one of the frames (as RpHAnimHierarchyAttach).
void RpHAnimFramesAttachHierarchies(RwFrame* const* frames, size_t count);
RwBool RpHAnimHierarchyDetach(RpHAnimHierarchy* hierarchy);
RwInt32 RpHAnimIDGetIndex(const RpHAnimHierarchy* hierarchy, RwInt32 id); // -1 when absent
// Rebuilds the matrices from the interpolator's pose, walking the nodes with
// the push and pop stack; with the update-modelling flag the attached frames
// take the local matrices too.
RwBool RpHAnimHierarchyUpdateMatrices(RpHAnimHierarchy* hierarchy);
RwBool RpHAnimHierarchySetCurrentAnim(RpHAnimHierarchy* hierarchy, RtAnimAnimation* animation);
RwBool RpHAnimHierarchySetCurrentAnimTime(RpHAnimHierarchy* hierarchy, RwReal time);
// The bind pose of a skin: matrix i = inverse of skin-to-bone i (with the
// local-space flag; otherwise also carried into world space by the parent
// frame), so the skinned mesh comes out as modelled.
RwBool RpHAnimHierarchySetBindPose(RpHAnimHierarchy* hierarchy, const RpSkin* skin);

// The hierarchy extension of frames: an id (nodes find their frames by it)
// and, on the root frame, the hierarchy (owned by the frame once read or set).
RwBool RpHAnimFrameSetID(RwFrame* frame, RwInt32 id);
RwInt32 RpHAnimFrameGetID(const RwFrame* frame); // -1 without one
RwBool RpHAnimFrameSetHierarchy(RwFrame* frame, RpHAnimHierarchy* hierarchy);
RpHAnimHierarchy* RpHAnimFrameGetHierarchy(const RwFrame* frame);
// Depth-first search below and including frame.
RpHAnimHierarchy* RpHAnimFrameFindHierarchy(RwFrame* frame);
