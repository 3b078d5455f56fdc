#include "platform/rw/RpHAnim.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpStreamHelpers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace
{
constexpr RwInt32 kHAnimStreamVersion = 0x100;
constexpr RwInt32 kMaxNodes = 4096;

// The hierarchy first: a frame without one needs no destructor call. The id
// is kept inverted, so the zeroed block of a new frame reads as -1 (none)
// without a constructor call per frame.
struct HAnimFrameData
{
    RpHAnimHierarchy* hierarchy; // owned when hierarchy->parentFrame is this frame
    RwInt32 invertedId;

    RwInt32 Id() const { return ~invertedId; }
    void SetId(RwInt32 id) { invertedId = ~id; }
};

RwInt32 g_offset = -1;

HAnimFrameData* Data(const RwFrame* frame)
{
    if (g_offset < 0)
        return nullptr;
    return RWPLUGINOFFSET(HAnimFrameData, const_cast<RwFrame*>(frame), g_offset);
}

// The hierarchy's block: the hierarchy, its nodes, its matrices, then its
// interpolator (with the interpolator's poses), each part 16-byte aligned.
struct HierarchyLayout
{
    size_t nodes;
    size_t matrices;
    size_t interpolator;
    size_t total;
};

HierarchyLayout LayoutFor(RwInt32 numNodes)
{
    using rwarena::AlignUp;
    const size_t count = static_cast<size_t>(numNodes);
    HierarchyLayout layout;
    layout.nodes = AlignUp(sizeof(RpHAnimHierarchy));
    layout.matrices = AlignUp(layout.nodes + count * sizeof(RpHAnimNodeInfo));
    layout.interpolator = AlignUp(layout.matrices + count * sizeof(RwMatrix));
    layout.total = layout.interpolator + RtAnimInterpolatorBytes(numNodes);
    return layout;
}

// A hierarchy of numNodes (1 .. kMaxNodes) nodes with identity matrices and
// an interpolator at rest; the nodes are left for the caller to fill (all
// of nodeID, nodeIndex, flags and pFrame). Null when memory is exhausted.
RpHAnimHierarchy* NewHierarchy(RwInt32 numNodes, RwInt32 flags, RwInt32 maxKeyFrameSize)
{
    const HierarchyLayout layout = LayoutFor(numNodes);
    auto* block = static_cast<unsigned char*>(RwReaderBlockAllocate(layout.total));
    if (block == nullptr)
        return nullptr;
    const size_t count = static_cast<size_t>(numNodes);
    auto* matrices = reinterpret_cast<RwMatrix*>(block + layout.matrices);
    // The identity's four rows held in registers, four whole-row stores per
    // node: copying kRwIdentityMatrix itself reloads it for every node, and
    // a local copy of it is split into single fields.
    using Row = float __attribute__((vector_size(16)));
    Row right, up, at, pos;
    const auto* identity = reinterpret_cast<const unsigned char*>(&kRwIdentityMatrix);
    std::memcpy(&right, identity, 16);
    std::memcpy(&up, identity + 16, 16);
    std::memcpy(&at, identity + 32, 16);
    std::memcpy(&pos, identity + 48, 16);
    for (size_t i = 0; i < count; ++i)
    {
        auto* matrix = reinterpret_cast<unsigned char*>(&matrices[i]);
        std::memcpy(matrix, &right, 16);
        std::memcpy(matrix + 16, &up, 16);
        std::memcpy(matrix + 32, &at, 16);
        std::memcpy(matrix + 48, &pos, 16);
    }
    return new (block) RpHAnimHierarchy{
        .flags = flags,
        .numNodes = numNodes,
        .matrices = {matrices, count},
        .nodeInfo = {reinterpret_cast<RpHAnimNodeInfo*>(block + layout.nodes), count},
        .currentAnim = RtAnimInterpolatorBuild(block + layout.interpolator, numNodes, maxKeyFrameSize),
    };
}

// The interpolator lives in the hierarchy's block; the rest needs no ending.
void FreeHierarchy(RpHAnimHierarchy* hierarchy)
{
    static_assert(std::is_trivially_destructible_v<RpHAnimHierarchy>);
    hierarchy->currentAnim->~RtAnimInterpolator();
    RwReaderBlockFree(hierarchy);
}

void* Destruct(void* object, RwInt32 offset, RwInt32)
{
    HAnimFrameData* data = RWPLUGINOFFSET(HAnimFrameData, object, offset);
    RpHAnimHierarchy* hierarchy = data->hierarchy;
    data->hierarchy = nullptr;
    if (hierarchy != nullptr && hierarchy->parentFrame == object)
        FreeHierarchy(hierarchy);
    return object;
}

void* Copy(void* dst, const void* src, RwInt32 offset, RwInt32)
{
    const HAnimFrameData* from = RWPLUGINOFFSETCONST(HAnimFrameData, src, offset);
    HAnimFrameData* to = RWPLUGINOFFSET(HAnimFrameData, dst, offset);
    to->invertedId = from->invertedId;
    to->hierarchy = nullptr;
    // A copied frame tree gets its own hierarchy, attached by its owner later.
    if (from->hierarchy != nullptr && from->hierarchy->parentFrame == src)
    {
        RpHAnimHierarchy* copy =
            RpHAnimHierarchyCreateFromHierarchy(from->hierarchy, from->hierarchy->flags,
                                                from->hierarchy->currentAnim != nullptr
                                                    ? from->hierarchy->currentAnim->maxKeyFrameSize
                                                    : kRpHAnimStdKeyFrameStreamSize);
        if (copy != nullptr)
        {
            copy->parentFrame = static_cast<RwFrame*>(dst);
            to->hierarchy = copy;
        }
    }
    return dst;
}

// Stream: version, id, node count; with nodes: flags, keyframe size, then
// per node {id, index, flags}. The record is size bytes at data; false when
// it is refused.
[[gnu::noinline]] bool ReadRecord(const RwUInt8* data, RwUInt32 size, void* object, RwInt32 offset)
{
    static const char* const who = "HAnim plug-in";
    RwInt32 version = 0;
    // Every frame of a skeleton has these three; most have nothing more.
    if (size < 12)
    {
        if (size >= 4)
            std::memcpy(&version, data, 4); // for the message
        rwscene::Error(who, "unsupported hierarchy data (version 0x%x)", version);
        return false;
    }
    RwInt32 id = -1;
    RwInt32 numNodes = 0;
    std::memcpy(&version, data, 4);
    std::memcpy(&id, data + 4, 4);
    std::memcpy(&numNodes, data + 8, 4);
    if (version != kHAnimStreamVersion)
    {
        rwscene::Error(who, "unsupported hierarchy data (version 0x%x)", version);
        return false;
    }
    HAnimFrameData* frameData = RWPLUGINOFFSET(HAnimFrameData, object, offset);
    frameData->SetId(id);
    if (numNodes == 0)
        return true;
    // Flags and keyframe size, then the nodes, must all be there.
    if (numNodes < 0 || numNodes > kMaxNodes || size < 20 || (size - 20) / 12 < static_cast<RwUInt32>(numNodes))
    {
        rwscene::Error(who, "bad node count %d", numNodes);
        return false;
    }
    RwInt32 flags = 0;
    RwInt32 keyFrameSize = 0;
    std::memcpy(&flags, data + 12, 4);
    std::memcpy(&keyFrameSize, data + 16, 4);
    RpHAnimHierarchy* hierarchy = NewHierarchy(numNodes, flags & ~rpHANIMHIERARCHYNOMATRICES,
                                               keyFrameSize > 0 ? keyFrameSize : kRpHAnimStdKeyFrameStreamSize);
    if (hierarchy == nullptr)
        return false;
    // The stored index is the node's place, which the node keeps anyway.
    const RwUInt8* at = data + 20;
    RpHAnimNodeInfo* node = hierarchy->nodeInfo.data();
    for (RwInt32 i = 0; i < numNodes; ++i, ++node, at += 12)
    {
        std::memcpy(&node->nodeID, at, 4);
        node->nodeIndex = i;
        std::memcpy(&node->flags, at + 8, 4);
        node->pFrame = nullptr;
    }
    if (frameData->hierarchy != nullptr && frameData->hierarchy->parentFrame == object)
        RpHAnimHierarchyDestroy(frameData->hierarchy);
    frameData->hierarchy = hierarchy;
    hierarchy->parentFrame = static_cast<RwFrame*>(object);
    return true;
}

// Most frames of a skeleton carry only an id (version, id, no nodes): taken
// here, and any other record by ReadRecord.
bool StreamRead(const RwUInt8* data, RwUInt32 length, void* object, RwInt32 offset, RwInt32)
{
    if (length >= 12)
    {
        RwInt32 version = 0;
        RwInt32 id = 0;
        RwInt32 numNodes = 0;
        std::memcpy(&version, data, 4);
        std::memcpy(&id, data + 4, 4);
        std::memcpy(&numNodes, data + 8, 4);
        if (version == kHAnimStreamVersion && numNodes == 0)
        {
            RWPLUGINOFFSET(HAnimFrameData, object, offset)->SetId(id);
            return true;
        }
    }
    return ReadRecord(data, length, object, offset);
}

RwInt32 StreamSize(const void* object, RwInt32 offset, RwInt32)
{
    const HAnimFrameData* data = RWPLUGINOFFSETCONST(HAnimFrameData, object, offset);
    const bool owns = data->hierarchy != nullptr && data->hierarchy->parentFrame == object;
    if (data->Id() < 0 && !owns)
        return 0;
    return 12 + (owns ? 8 + 12 * data->hierarchy->numNodes : 0);
}

RwStream* StreamWrite(RwStream* stream, RwInt32, const void* object, RwInt32 offset, RwInt32)
{
    const HAnimFrameData* data = RWPLUGINOFFSETCONST(HAnimFrameData, object, offset);
    const bool owns = data->hierarchy != nullptr && data->hierarchy->parentFrame == object;
    rwscene::ByteWriter writer;
    writer.I32(kHAnimStreamVersion);
    writer.I32(data->Id());
    writer.I32(owns ? data->hierarchy->numNodes : 0);
    if (owns)
    {
        const RpHAnimHierarchy* hierarchy = data->hierarchy;
        writer.I32(hierarchy->flags);
        writer.I32(hierarchy->currentAnim != nullptr ? hierarchy->currentAnim->maxKeyFrameSize
                                                     : kRpHAnimStdKeyFrameStreamSize);
        for (const RpHAnimNodeInfo& node : hierarchy->nodeInfo)
        {
            writer.I32(node.nodeID);
            writer.I32(node.nodeIndex);
            writer.I32(node.flags);
        }
    }
    return rwscene::WriteBytes(stream, writer) ? stream : nullptr;
}

bool Attach()
{
    if (g_offset >= 0)
        return true;
    g_offset = RwFrameRegisterPlugin(sizeof(HAnimFrameData), rwID_HANIMPLUGIN, nullptr, Destruct, Copy);
    if (g_offset < 0)
        return false;
    RwFramePluginRegistry().SetDestructorIdleWhileNull(rwID_HANIMPLUGIN);
    return RwFramePluginRegistry().RegisterPluginStreamBytes(rwID_HANIMPLUGIN, StreamRead, StreamWrite,
                                                             StreamSize) >= 0;
}

const bool g_attached = Attach();

// Gives each node still without a frame the first frame below and including
// frame, depth first, that carries its id; returns how many nodes are still
// without one, and stops when none is.
size_t AttachNodesBelow(RwFrame* frame, RpHAnimHierarchy* hierarchy, size_t missing)
{
    const RwInt32 id = RpHAnimFrameGetID(frame);
    for (RpHAnimNodeInfo& node : hierarchy->nodeInfo)
        if (node.pFrame == nullptr && node.nodeID == id)
        {
            node.pFrame = frame;
            --missing;
        }
    for (RwFrame* child = frame->child; child != nullptr && missing > 0; child = child->next)
        missing = AttachNodesBelow(child, hierarchy, missing);
    return missing;
}

// Attaching in one walk with the node ids strictly increasing, as writers
// store them: a frame whose id is below the next node's is either a later
// frame with an earlier node's id or one no node has, and is passed over; a
// frame with the next node's id is that node's. Only a frame with a larger
// id, which may be a later node's first, needs the general walk. The order
// is checked as nodes are reached, and the rest's at the end, so the walk
// counts only once every pair is checked. False sends the caller to the
// general walk, with the nodes partly set.
bool AttachInIdOrder(RpHAnimHierarchy* hierarchy)
{
    RpHAnimNodeInfo* node = hierarchy->nodeInfo.begin();
    RpHAnimNodeInfo* const end = hierarchy->nodeInfo.end();
    if (g_offset < 0 || node == end)
        return false;
    const RwInt32 offset = g_offset;
    RwFrame* const top = hierarchy->parentFrame;
    RwFrame* frame = top;
    RwInt32 wanted = node->nodeID;
    for (;;)
    {
        const RwInt32 id = RWPLUGINOFFSET(HAnimFrameData, frame, offset)->Id();
        if (id == wanted)
        {
            node->pFrame = frame;
            if (++node == end)
                return true;
            if (node->nodeID <= wanted)
                return false;
            wanted = node->nodeID;
        }
        else if (id > wanted)
            return false;
        // The next frame depth first, staying below top.
        if (frame->child != nullptr)
            frame = frame->child;
        else
        {
            while (frame != top && frame->next == nullptr)
                frame = frame->parent;
            if (frame == top)
                break;
            frame = frame->next;
        }
    }
    // No frame for the rest: their order still decides whether the frames
    // passed over belonged to none of them.
    for (const RpHAnimNodeInfo* later = node + 1; later < end; ++later)
        if (later->nodeID <= later[-1].nodeID)
            return false;
    for (; node != end; ++node)
        node->pFrame = nullptr;
    return true;
}

// RpHAnimHierarchyAttach for a hierarchy with a frame.
void AttachBelowParentFrame(RpHAnimHierarchy* hierarchy)
{
    if (AttachInIdOrder(hierarchy))
        return;
    // One walk of the tree for all nodes rather than a search per node.
    for (RpHAnimNodeInfo& node : hierarchy->nodeInfo)
        node.pFrame = nullptr;
    AttachNodesBelow(hierarchy->parentFrame, hierarchy, hierarchy->nodeInfo.size());
}
}

RwBool RpHAnimPluginAttach()
{
    return g_attached || Attach();
}

RpHAnimHierarchy* RpHAnimHierarchyCreate(RwInt32 numNodes, const RwUInt32* nodeFlags, const RwInt32* nodeIDs,
                                         RwInt32 flags, RwInt32 maxKeyFrameSize)
{
    if (numNodes < 1 || numNodes > kMaxNodes)
    {
        platform::Log(platform::LogLevel::Error, "RpHAnimHierarchyCreate: bad node count %d\n", numNodes);
        return nullptr;
    }
    RpHAnimHierarchy* hierarchy = NewHierarchy(numNodes, flags, maxKeyFrameSize);
    if (hierarchy == nullptr)
        return nullptr;
    for (RwInt32 i = 0; i < numNodes; ++i)
    {
        RpHAnimNodeInfo& node = hierarchy->nodeInfo[static_cast<size_t>(i)];
        node.nodeID = nodeIDs != nullptr ? nodeIDs[i] : i;
        node.nodeIndex = i;
        node.flags = nodeFlags != nullptr ? static_cast<RwInt32>(nodeFlags[i]) : 0;
        node.pFrame = nullptr;
    }
    return hierarchy;
}

RpHAnimHierarchy* RpHAnimHierarchyCreateFromHierarchy(RpHAnimHierarchy* source, RwInt32 flags,
                                                      RwInt32 maxKeyFrameSize)
{
    std::vector<RwUInt32> nodeFlags;
    std::vector<RwInt32> ids;
    for (const RpHAnimNodeInfo& node : source->nodeInfo)
    {
        nodeFlags.push_back(static_cast<RwUInt32>(node.flags));
        ids.push_back(node.nodeID);
    }
    RpHAnimHierarchy* hierarchy =
        RpHAnimHierarchyCreate(source->numNodes, nodeFlags.data(), ids.data(), flags, maxKeyFrameSize);
    if (hierarchy != nullptr)
    {
        hierarchy->parentFrame = source->parentFrame;
        hierarchy->parentHierarchy = source;
    }
    return hierarchy;
}

RwBool RpHAnimHierarchyDestroy(RpHAnimHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return false;
    if (hierarchy->parentFrame != nullptr)
    {
        HAnimFrameData* data = Data(hierarchy->parentFrame);
        if (data != nullptr && data->hierarchy == hierarchy)
            data->hierarchy = nullptr;
    }
    FreeHierarchy(hierarchy);
    return true;
}

RpHAnimHierarchy* RpHAnimHierarchySetFlags(RpHAnimHierarchy* hierarchy, RwInt32 flags)
{
    hierarchy->flags = flags;
    return hierarchy;
}

RwInt32 RpHAnimHierarchyGetFlags(const RpHAnimHierarchy* hierarchy)
{
    return hierarchy->flags;
}

RwMatrix* RpHAnimHierarchyGetMatrixArray(RpHAnimHierarchy* hierarchy)
{
    return hierarchy->matrices.data();
}

RwBool RpHAnimHierarchyAttach(RpHAnimHierarchy* hierarchy)
{
    if (hierarchy->parentFrame == nullptr)
        return false;
    AttachBelowParentFrame(hierarchy);
    return true;
}

void RpHAnimFramesAttachHierarchies(RwFrame* const* frames, size_t count)
{
    if (g_offset < 0)
        return;
    const RwInt32 offset = g_offset;
    for (RwFrame* const* end = frames + count; frames != end; ++frames)
    {
        RpHAnimHierarchy* hierarchy = RWPLUGINOFFSET(HAnimFrameData, *frames, offset)->hierarchy;
        if (hierarchy != nullptr && hierarchy->parentFrame == *frames)
            AttachBelowParentFrame(hierarchy);
    }
}

RwBool RpHAnimHierarchyDetach(RpHAnimHierarchy* hierarchy)
{
    for (RpHAnimNodeInfo& node : hierarchy->nodeInfo)
        node.pFrame = nullptr;
    return true;
}

RwInt32 RpHAnimIDGetIndex(const RpHAnimHierarchy* hierarchy, RwInt32 id)
{
    for (const RpHAnimNodeInfo& node : hierarchy->nodeInfo)
        if (node.nodeID == id)
            return node.nodeIndex;
    return -1;
}

RwBool RpHAnimHierarchyUpdateMatrices(RpHAnimHierarchy* hierarchy)
{
    RwMatrix root;
    RwMatrixSetIdentity(&root);
    if (!(hierarchy->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) && hierarchy->parentFrame != nullptr)
    {
        // The root node's frame is the hierarchy's frame: its parent places the skeleton.
        RwFrame* above = hierarchy->parentFrame->parent;
        if (above != nullptr)
            root = *RwFrameGetLTM(above);
    }
    std::vector<RwMatrix> stack;
    RwMatrix parent = root;
    for (RwInt32 i = 0; i < hierarchy->numNodes; ++i)
    {
        const RpHAnimNodeInfo& node = hierarchy->nodeInfo[static_cast<size_t>(i)];
        RwMatrix local;
        RtAnimInterpFrameToMatrix(&hierarchy->currentAnim->frames[static_cast<size_t>(i)], &local);
        RwMatrix& matrix = hierarchy->matrices[static_cast<size_t>(i)];
        RwMatrixMultiply(&matrix, &local, &parent);
        if ((hierarchy->flags & rpHANIMHIERARCHYUPDATEMODELLINGMATRICES) && node.pFrame != nullptr)
        {
            node.pFrame->modelling = local;
            RwFrameUpdateObjects(node.pFrame);
        }
        if (node.flags & rpHANIMPUSHPARENTMATRIX)
            stack.push_back(parent);
        if (node.flags & rpHANIMPOPPARENTMATRIX)
        {
            if (stack.empty())
                parent = root;
            else
            {
                parent = stack.back();
                stack.pop_back();
            }
        }
        else
            parent = matrix;
    }
    return true;
}

RwBool RpHAnimHierarchySetCurrentAnim(RpHAnimHierarchy* hierarchy, RtAnimAnimation* animation)
{
    return RtAnimInterpolatorSetCurrentAnim(hierarchy->currentAnim, animation);
}

RwBool RpHAnimHierarchySetCurrentAnimTime(RpHAnimHierarchy* hierarchy, RwReal time)
{
    return RtAnimInterpolatorSetCurrentTime(hierarchy->currentAnim, time);
}

RwBool RpHAnimHierarchySetBindPose(RpHAnimHierarchy* hierarchy, const RpSkin* skin)
{
    if (skin == nullptr || skin->numBones != hierarchy->numNodes)
        return false;
    RwMatrix root;
    RwMatrixSetIdentity(&root);
    if (!(hierarchy->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) && hierarchy->parentFrame != nullptr &&
        hierarchy->parentFrame->parent != nullptr)
        root = *RwFrameGetLTM(hierarchy->parentFrame->parent);
    for (RwInt32 i = 0; i < hierarchy->numNodes; ++i)
    {
        RwMatrix inverse;
        if (RwMatrixInvert(&inverse, &skin->skinToBoneMatrices[static_cast<size_t>(i)]) == nullptr)
            return false;
        RwMatrixMultiply(&hierarchy->matrices[static_cast<size_t>(i)], &inverse, &root);
    }
    return true;
}

RwBool RpHAnimFrameSetID(RwFrame* frame, RwInt32 id)
{
    HAnimFrameData* data = Data(frame);
    if (data == nullptr)
        return false;
    data->SetId(id);
    return true;
}

RwInt32 RpHAnimFrameGetID(const RwFrame* frame)
{
    const HAnimFrameData* data = Data(frame);
    return data != nullptr ? data->Id() : -1;
}

RwBool RpHAnimFrameSetHierarchy(RwFrame* frame, RpHAnimHierarchy* hierarchy)
{
    HAnimFrameData* data = Data(frame);
    if (data == nullptr)
        return false;
    data->hierarchy = hierarchy;
    if (hierarchy != nullptr)
        hierarchy->parentFrame = frame;
    return true;
}

RpHAnimHierarchy* RpHAnimFrameGetHierarchy(const RwFrame* frame)
{
    const HAnimFrameData* data = Data(frame);
    return data != nullptr ? data->hierarchy : nullptr;
}

RpHAnimHierarchy* RpHAnimFrameFindHierarchy(RwFrame* frame)
{
    if (RpHAnimHierarchy* hierarchy = RpHAnimFrameGetHierarchy(frame))
        return hierarchy;
    for (RwFrame* child = frame->child; child != nullptr; child = child->next)
        if (RpHAnimHierarchy* hierarchy = RpHAnimFrameFindHierarchy(child))
            return hierarchy;
    return nullptr;
}
