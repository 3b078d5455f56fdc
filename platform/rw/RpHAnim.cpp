#include "platform/rw/RpHAnim.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpStreamHelpers.h"

#include <algorithm>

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

void* Destruct(void* object, RwInt32 offset, RwInt32)
{
    HAnimFrameData* data = RWPLUGINOFFSET(HAnimFrameData, object, offset);
    if (data->hierarchy != nullptr && data->hierarchy->parentFrame == object)
    {
        RpHAnimHierarchy* hierarchy = data->hierarchy;
        data->hierarchy = nullptr;
        hierarchy->parentFrame = nullptr;
        RpHAnimHierarchyDestroy(hierarchy);
    }
    data->hierarchy = nullptr;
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
// per node {id, index, flags}.
RwStream* StreamRead(RwStream* stream, RwInt32 length, void* object, RwInt32 offset, RwInt32)
{
    static const char* const who = "HAnim plug-in";
    RwStreamBytes payload;
    if (!rwstream::ReadBytes(stream, payload, static_cast<RwUInt32>(length)))
    {
        rwscene::Error(who, "truncated hierarchy data");
        return nullptr;
    }
    rwscene::ByteReader reader(payload);
    RwInt32 version = 0;
    RwInt32 id = -1;
    RwInt32 numNodes = 0;
    // Every frame of a skeleton has these three; most have nothing more.
    if (const RwUInt8* head = reader.Take(12))
    {
        std::memcpy(&version, head, 4);
        std::memcpy(&id, head + 4, 4);
        std::memcpy(&numNodes, head + 8, 4);
    }
    else
        reader.I32(version); // for the message, when there is one
    if (!reader.Ok() || version != kHAnimStreamVersion)
    {
        rwscene::Error(who, "unsupported hierarchy data (version 0x%x)", version);
        return nullptr;
    }
    HAnimFrameData* data = RWPLUGINOFFSET(HAnimFrameData, object, offset);
    data->SetId(id);
    if (numNodes == 0)
        return stream;
    RwInt32 flags = 0;
    RwInt32 keyFrameSize = 0;
    reader.I32(flags);
    reader.I32(keyFrameSize);
    if (numNodes < 0 || numNodes > kMaxNodes || !reader.Count(numNodes, 12))
    {
        rwscene::Error(who, "bad node count %d", numNodes);
        return nullptr;
    }
    RpHAnimHierarchy* hierarchy =
        RpHAnimHierarchyCreate(numNodes, nullptr, nullptr, flags & ~rpHANIMHIERARCHYNOMATRICES,
                               keyFrameSize > 0 ? keyFrameSize : kRpHAnimStdKeyFrameStreamSize);
    if (hierarchy == nullptr)
        return nullptr;
    // The stored index is the node's place, which the node keeps anyway.
    for (RpHAnimNodeInfo& node : hierarchy->nodeInfo)
    {
        RwInt32 index = 0;
        reader.I32(node.nodeID);
        reader.I32(index);
        reader.I32(node.flags);
    }
    if (data->hierarchy != nullptr && data->hierarchy->parentFrame == object)
        RpHAnimHierarchyDestroy(data->hierarchy);
    RpHAnimFrameSetHierarchy(static_cast<RwFrame*>(object), hierarchy);
    return stream;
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
    return RwFrameRegisterPluginStream(rwID_HANIMPLUGIN, StreamRead, StreamWrite, StreamSize) >= 0;
}

const bool g_attached = Attach();

// Gives each node still without a frame the first frame below and including
// frame, depth first, that carries its id (as FindFrameById would); returns
// how many nodes are still without one, and stops when none is.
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

RwFrame* FindFrameById(RwFrame* frame, RwInt32 id)
{
    if (RpHAnimFrameGetID(frame) == id)
        return frame;
    for (RwFrame* child = frame->child; child != nullptr; child = child->next)
        if (RwFrame* found = FindFrameById(child, id))
            return found;
    return nullptr;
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
    RpHAnimHierarchy* hierarchy = RwReaderNew<RpHAnimHierarchy>();
    if (hierarchy == nullptr)
        return nullptr;
    hierarchy->flags = flags;
    hierarchy->numNodes = numNodes;
    hierarchy->nodeInfo.resize(static_cast<size_t>(numNodes));
    for (RwInt32 i = 0; i < numNodes; ++i)
    {
        RpHAnimNodeInfo& node = hierarchy->nodeInfo[static_cast<size_t>(i)];
        node.nodeID = nodeIDs != nullptr ? nodeIDs[i] : i;
        node.nodeIndex = i;
        node.flags = nodeFlags != nullptr ? static_cast<RwInt32>(nodeFlags[i]) : 0;
        node.pFrame = nullptr;
    }
    RwMatrix identity;
    RwMatrixSetIdentity(&identity);
    hierarchy->matrices.assign(static_cast<size_t>(numNodes), identity);
    hierarchy->currentAnim = RtAnimInterpolatorCreate(numNodes, maxKeyFrameSize);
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
    RtAnimInterpolatorDestroy(hierarchy->currentAnim);
    RwReaderDelete(hierarchy);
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
    // One walk of the tree for all nodes rather than a search per node.
    for (RpHAnimNodeInfo& node : hierarchy->nodeInfo)
        node.pFrame = nullptr;
    AttachNodesBelow(hierarchy->parentFrame, hierarchy, hierarchy->nodeInfo.size());
    return true;
}

RwBool RpHAnimHierarchyAttachFrameIndex(RpHAnimHierarchy* hierarchy, RwInt32 nodeIndex)
{
    if (hierarchy->parentFrame == nullptr || nodeIndex < 0 || nodeIndex >= hierarchy->numNodes)
        return false;
    RpHAnimNodeInfo& node = hierarchy->nodeInfo[static_cast<size_t>(nodeIndex)];
    node.pFrame = FindFrameById(hierarchy->parentFrame, node.nodeID);
    return node.pFrame != nullptr;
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

RwBool RpHAnimHierarchyAddAnimTime(RpHAnimHierarchy* hierarchy, RwReal time)
{
    return RtAnimInterpolatorAddAnimTime(hierarchy->currentAnim, time);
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
