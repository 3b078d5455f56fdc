/*
 * Creates, links, clones, draws and destroys atomics and clumps, and keeps a name on every frame
 * through a frame plug-in. Atomics share geometries by reference count and share frames freely, so
 * destroying an atomic leaves its frame alone, while destroying a clump takes down each frame tree
 * its objects hang in. Cloning copies the frame tree first and keeps a map from old frames to new
 * ones, through which atomics, skeletons and lights find their place in the copy. Drawing goes
 * from the clump through each atomic's render callback to the backend, with bone matrices and
 * lights worked out for every draw.
 */
#include "platform/rw/RpClump.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RpStreamHelpers.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwBackend.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwSmallVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace
{
// Frame names, streamed as their bare characters. Bone names are short: they
// live in the frame's own plug-in block, and only a long one takes a heap
// copy, so reading a skeleton allocates nothing for its names.
constexpr size_t kInlineNameCapacity = 24;

// A frame's block starts zeroed: an empty name without a heap copy.
struct FrameName
{
    // Owned by this slot: ClearName frees it, and while it is null the name lives in text.
    char* heap; // a long name, or null
    char text[kInlineNameCapacity];
};

// Where the name block lies inside a frame, -1 until AttachNames has registered it. The constant
// start value is in place before any dynamic initialiser runs.
RwInt32 g_nameOffset = -1;

FrameName& NameSlot(void* frame, RwInt32 offset)
{
    return *RWPLUGINOFFSET(FrameName, frame, offset);
}

const FrameName& NameSlot(const void* frame, RwInt32 offset)
{
    return *RWPLUGINOFFSETCONST(FrameName, frame, offset);
}

const char* NameText(const FrameName& name)
{
    return name.heap != nullptr ? name.heap : name.text;
}

// Leaves the slot as an empty inline name, so it can be called again or followed by a new name
// without freeing anything twice.
void ClearName(FrameName& name)
{
    delete[] name.heap;
    name.heap = nullptr;
    name.text[0] = '\0';
}

// Copies length characters and ends them with a NUL of its own, so text needs none. The old name
// is freed before the copy, so text must not point into this same slot.
void SetName(FrameName& name, const char* text, size_t length)
{
    ClearName(name);
    char* target = name.text;
    // The NUL needs a place too: 23 characters still fit the 24 bytes inline, 24 go to the heap
    // with 25 bytes allocated.
    if (length >= kInlineNameCapacity)
        target = name.heap = new char[length + 1];
    std::memcpy(target, text, length);
    target[length] = '\0';
}

void* NameDestruct(void* object, RwInt32 offset, RwInt32)
{
    ClearName(NameSlot(object, offset));
    return object;
}

// Gives the destination its own text, heap copy included, since each frame frees its name by
// itself. SetName frees what the destination held, so its block must be initialised already.
void* NameCopy(void* dst, const void* src, RwInt32 offset, RwInt32)
{
    const char* text = NameText(NameSlot(src, offset));
    SetName(NameSlot(dst, offset), text, std::strlen(text));
    return dst;
}

bool NameRead(const RwUInt8* data, RwUInt32 length, void* object, RwInt32 offset, RwInt32)
{
    // A stored name ends at a NUL or at the chunk's end. Bone names are
    // short: the bytes go into the frame's own room as they are, ended with
    // a NUL of ours, which leaves the text before the first NUL, if any.
    const char* text = reinterpret_cast<const char*>(data);
    FrameName& name = NameSlot(object, offset);
    ClearName(name);
    // At most 23 bytes come this way, so the closing NUL lands at index 23 at the latest, the last
    // byte of the room.
    if (length < kInlineNameCapacity)
    {
        if (length > 0)
            std::memcpy(name.text, text, length);
        name.text[length] = '\0';
        return true;
    }
    // The length is cut at the first NUL within the chunk, so a long chunk holding a short name
    // still ends up inline and without a heap copy.
    SetName(name, text, strnlen(text, length));
    return true;
}

// Must count exactly the bytes NameWrite puts out, the characters without a NUL, because the chunk
// sizes are written ahead of the data.
RwInt32 NameSize(const void* object, RwInt32 offset, RwInt32)
{
    return static_cast<RwInt32>(std::strlen(NameText(NameSlot(object, offset))));
}

RwStream* NameWrite(RwStream* stream, RwInt32, const void* object, RwInt32 offset, RwInt32)
{
    const char* text = NameText(NameSlot(object, offset));
    return RwStreamWrite(stream, text, static_cast<RwUInt32>(std::strlen(text)));
}

// Registers the name block and its stream functions once; a known offset means that was done,
// which makes repeated calls harmless.
bool AttachNames()
{
    if (g_nameOffset >= 0)
        return true;
    g_nameOffset =
        RwFrameRegisterPlugin(sizeof(FrameName), rwID_NODENAMEPLUGIN, nullptr, NameDestruct, NameCopy);
    // Only a long name's heap copy needs freeing.
    return g_nameOffset >= 0 && RwFramePluginRegistry().SetDestructorIdleWhileNull(rwID_NODENAMEPLUGIN) &&
           RwFramePluginRegistry().RegisterPluginStreamBytes(rwID_NODENAMEPLUGIN, NameRead, NameWrite, NameSize) >= 0;
}

// Registers during static initialisation. If another file's initialiser names a frame before this
// line has run, the flag still reads false and RwFrameSetName attaches the plug-in itself; this
// call then finds the offset set.
const bool g_namesAttached = AttachNames();

// Installed as the sync function of each atomic. The cast holds because the frame link is the
// first member of RpAtomic, so object must stay there.
void AtomicSync(RwObjectHasFrame* object)
{
    reinterpret_cast<RpAtomic*>(object)->boundingSphereDirty = true;
}
}

RwFrame* RwFrameSetName(RwFrame* frame, const char* name)
{
    if (!g_namesAttached && !AttachNames())
        return nullptr;
    // A null name is stored as an empty one, which clears whatever name the frame had.
    SetName(NameSlot(frame, g_nameOffset), name != nullptr ? name : "", name != nullptr ? std::strlen(name) : 0);
    return frame;
}

const char* RwFrameGetName(const RwFrame* frame)
{
    if (g_nameOffset < 0)
        return "";
    return NameText(NameSlot(frame, g_nameOffset));
}

// The registry is built on the first call, so other files' static initialisers can attach plug-ins
// whatever order they run in.
RwPluginRegistry& RpAtomicPluginRegistry()
{
    static RwPluginRegistry registry("RpAtomic", sizeof(RpAtomic), RwArenaUse::whileReading);
    return registry;
}

RpAtomic* RpAtomicCreate()
{
    RpAtomic* atomic = rwscene::CreateObject<RpAtomic>(RpAtomicPluginRegistry());
    if (atomic == nullptr)
        return nullptr;
    atomic->object.type = kRpAtomicObjectType;
    atomic->object.sync = AtomicSync;
    atomic->renderCallBack = AtomicDefaultRenderCallBack;
    return atomic;
}

RwBool RpAtomicDestroy(RpAtomic* atomic)
{
    if (atomic == nullptr)
        return false;
    // The clump's list must lose the pointer before the atomic's memory goes. RpClumpDestroy
    // clears atomic->clump beforehand to skip this step while it walks that list.
    if (atomic->clump != nullptr)
        RpClumpRemoveAtomic(atomic->clump, atomic);
    // Unhooks the atomic from its frame, which would otherwise keep a link to a destroyed object.
    RwObjectHasFrameSetFrame(&atomic->object, nullptr);
    if (atomic->geometry != nullptr)
        RpGeometryDestroy(atomic->geometry);
    atomic->geometry = nullptr;
    rwscene::DestroyObject(RpAtomicPluginRegistry(), atomic);
    return true;
}

RpAtomic* RpAtomicClone(RpAtomic* atomic)
{
    RpAtomic* copy = RpAtomicCreate();
    if (copy == nullptr)
        return nullptr;
    RpAtomicSetGeometry(copy, atomic->geometry, 0);
    copy->flags = atomic->flags;
    copy->renderCallBack = atomic->renderCallBack;
    // The copy still follows the original's skeleton here; RpClumpClone redirects it to the copied
    // one afterwards.
    copy->hierarchy = atomic->hierarchy;
    // Plug-in data is copied last, when the copy's geometry, flags and hierarchy are in place.
    RpAtomicPluginRegistry().CopyObject(copy, atomic);
    return copy;
}

RpAtomic* RpAtomicSetFrame(RpAtomic* atomic, RwFrame* frame)
{
    RwObjectHasFrameSetFrame(&atomic->object, frame);
    atomic->boundingSphereDirty = true;
    return atomic;
}

RwFrame* RpAtomicGetFrame(const RpAtomic* atomic)
{
    return atomic->object.frame;
}

RpAtomic* RpAtomicSetGeometry(RpAtomic* atomic, RpGeometry* geometry, RwUInt32)
{
    // The new reference is taken before the old one is dropped. Setting the geometry an atomic
    // already holds as its last reference would otherwise destroy it in between.
    if (geometry != nullptr)
        RpGeometryAddRef(geometry);
    if (atomic->geometry != nullptr)
        RpGeometryDestroy(atomic->geometry);
    atomic->geometry = geometry;
    atomic->boundingSphereDirty = true;
    return atomic;
}

RpGeometry* RpAtomicGetGeometry(const RpAtomic* atomic)
{
    return atomic->geometry;
}

RpAtomic* RpAtomicSetFlags(RpAtomic* atomic, RwUInt32 flags)
{
    atomic->flags = flags;
    return atomic;
}

RwUInt32 RpAtomicGetFlags(const RpAtomic* atomic)
{
    return atomic->flags;
}

// Works the sphere out afresh on each call and returns a pointer into the atomic, so the next call
// overwrites the result. Without geometry it is a sphere of radius 0 at the frame's origin;
// without a frame, the local sphere stands as it is.
const RwSphere* RpAtomicGetWorldBoundingSphere(RpAtomic* atomic)
{
    RwSphere local{{0, 0, 0}, 0};
    if (atomic->geometry != nullptr && !atomic->geometry->morphTargets.empty())
        local = atomic->geometry->morphTargets[0].boundingSphere;
    if (atomic->object.frame == nullptr)
    {
        atomic->worldBoundingSphere = local;
        return &atomic->worldBoundingSphere;
    }
    const RwMatrix* ltm = RwFrameGetLTM(atomic->object.frame);
    RwV3dTransformPoint(&atomic->worldBoundingSphere.center, &local.center, ltm);
    // The largest axis scale keeps the sphere around the geometry.
    const RwReal scale =
        std::max({RwV3dLength(ltm->right), RwV3dLength(ltm->up), RwV3dLength(ltm->at)});
    // Axes of length 1, 2 and 3 turn a local radius of 2 into 6: too large along the short axes,
    // but it still encloses the geometry.
    atomic->worldBoundingSphere.radius = local.radius * scale;
    atomic->boundingSphereDirty = false;
    return &atomic->worldBoundingSphere;
}

RpAtomic* RpAtomicRender(RpAtomic* atomic)
{
    return atomic->renderCallBack != nullptr ? atomic->renderCallBack(atomic) : AtomicDefaultRenderCallBack(atomic);
}

RpAtomic* RpAtomicSetRenderCallBack(RpAtomic* atomic, RpAtomicCallBackRender callBack)
{
    atomic->renderCallBack = callBack != nullptr ? callBack : AtomicDefaultRenderCallBack;
    return atomic;
}

RpAtomicCallBackRender RpAtomicGetRenderCallBack(const RpAtomic* atomic)
{
    return atomic->renderCallBack;
}

// Gathers everything the backend needs for one draw: placement, bones, lights, render states,
// target and view. An atomic with nothing to draw is returned as if drawn, so callers need not
// tell the two apart.
RpAtomic* AtomicDefaultRenderCallBack(RpAtomic* atomic)
{
    RpGeometry* geometry = atomic->geometry;
    if (geometry == nullptr || geometry->numVertices == 0 || geometry->triangles.empty())
        return atomic;
    RwAtomicDraw draw{};
    draw.atomic = atomic;
    draw.geometry = geometry;
    if (atomic->object.frame != nullptr)
        draw.ltm = *RwFrameGetLTM(atomic->object.frame);
    else
        RwMatrixSetIdentity(&draw.ltm);
    std::vector<RwMatrix> bones;
    // A rigid atomic gets false here and leaves draw.boneMatrices as it was initialised.
    if (RpSkinAtomicCalcBoneMatrices(atomic, bones))
        draw.boneMatrices = bones;
    const RwBackendView* view = RwBackendCurrentView();
    // The clump's own world lights the atomic; one outside any world borrows the world of the
    // camera being drawn with. With neither, no lights are gathered.
    const RpWorld* world = atomic->clump != nullptr ? atomic->clump->world : nullptr;
    if (world == nullptr && view != nullptr && view->camera != nullptr)
        world = view->camera->world;
    std::vector<RwBackendLight> lights;
    if (world != nullptr)
        RpWorldGatherLighting(world, rpLIGHTLIGHTATOMICS, &draw.lighting.ambient, lights);
    draw.lighting.lights = lights;
    draw.states = &RwRenderStatesCurrent();
    draw.target = RwBackendCurrentTarget();
    draw.view = view;
    RwGetBackend().DrawAtomic(draw);
    return atomic;
}

RwBool RpAtomicInstance(RpAtomic* atomic)
{
    return atomic->geometry != nullptr;
}

RpAtomic* RpSkinAtomicSetHAnimHierarchy(RpAtomic* atomic, RpHAnimHierarchy* hierarchy)
{
    atomic->hierarchy = hierarchy;
    return atomic;
}

RpHAnimHierarchy* RpSkinAtomicGetHAnimHierarchy(const RpAtomic* atomic)
{
    return atomic->hierarchy;
}

// Takes each vertex from skin space to its bone, on to the world and back into the atomic's object
// space, because drawing then applies the atomic's own matrix. Returns false with out untouched
// when there is no skin or hierarchy.
bool RpSkinAtomicCalcBoneMatrices(RpAtomic* atomic, std::vector<RwMatrix>& out)
{
    const RpHAnimHierarchy* hierarchy = atomic->hierarchy;
    const RpSkin* skin = atomic->geometry != nullptr ? atomic->geometry->skin : nullptr;
    if (hierarchy == nullptr || skin == nullptr)
        return false;
    // Hierarchy matrices are world matrices, or relative to the skeleton's placement.
    RwMatrix toWorld;
    RwMatrixSetIdentity(&toWorld);
    // Local-space matrices stop at the parent of the skeleton's frame, so that parent's world
    // matrix completes them. A skeleton on a root frame has nothing above it, and identity is
    // right.
    if ((hierarchy->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) && hierarchy->parentFrame != nullptr &&
        hierarchy->parentFrame->parent != nullptr)
        toWorld = *RwFrameGetLTM(hierarchy->parentFrame->parent);
    RwMatrix toObject;
    RwMatrixSetIdentity(&toObject);
    // A frame matrix that cannot be inverted, such as one scaled to zero, falls back to identity
    // rather than leaving toObject half made.
    if (atomic->object.frame != nullptr && RwMatrixInvert(&toObject, RwFrameGetLTM(atomic->object.frame)) == nullptr)
        RwMatrixSetIdentity(&toObject);
    RwMatrix worldToObject;
    // Constant for all bones, so multiplied once. With a bone at x = 5 and the atomic at x = 3,
    // the product moves by -3 and the bone ends at x = 2 in object space.
    RwMatrixMultiply(&worldToObject, &toWorld, &toObject);
    out.resize(static_cast<size_t>(skin->numBones));
    for (RwInt32 i = 0; i < skin->numBones; ++i)
    {
        RwMatrix bone;
        RwMatrixSetIdentity(&bone);
        // Bones pair with hierarchy nodes by index. A skin of 20 bones on a skeleton of 18 nodes
        // takes identity for bones 18 and 19 instead of reading past the matrices.
        if (i < hierarchy->numNodes)
            bone = hierarchy->matrices[static_cast<size_t>(i)];
        RwMatrix skinned;
        RwMatrixMultiply(&skinned, &skin->skinToBoneMatrices[static_cast<size_t>(i)], &bone);
        RwMatrixMultiply(&out[static_cast<size_t>(i)], &skinned, &worldToObject);
    }
    return true;
}

RwPluginRegistry& RpClumpPluginRegistry()
{
    static RwPluginRegistry registry("RpClump", sizeof(RpClump), RwArenaUse::whileReading);
    return registry;
}

RpClump* RpClumpCreate()
{
    RpClump* clump = rwscene::CreateObject<RpClump>(RpClumpPluginRegistry());
    if (clump != nullptr)
        clump->object.type = kRpClumpObjectType;
    return clump;
}

// Order matters: leave the world, note the frame trees, destroy the objects, then the trees. The
// objects are the only way to the frames, so the roots have to be known before the objects go.
RwBool RpClumpDestroy(RpClump* clump)
{
    if (clump == nullptr)
        return false;
    if (clump->world != nullptr)
        RpWorldRemoveClump(clump->world, clump);
    // Frames are gathered first: atomics and lights often share them.
    RwSmallVector<RwFrame*, 8> roots;
    auto addRoot = [&roots](RwFrame* frame) {
        if (frame == nullptr)
            return;
        // Climbs to the root, so the whole tree is destroyed later, including frames above the
        // clump's own. Listing each root once keeps a shared tree from being destroyed twice.
        RwFrame* root = RwFrameGetRoot(frame);
        if (!roots.contains(root))
            roots.push_back(root);
    };
    addRoot(clump->object.frame);
    for (RpAtomic* atomic : clump->atomics)
        addRoot(atomic->object.frame);
    for (RpLight* light : clump->lights)
        addRoot(light->object.frame);
    // An atomic out of its clump leaves the clump's list as it is.
    for (RpAtomic* atomic : clump->atomics)
    {
        atomic->clump = nullptr;
        RpAtomicDestroy(atomic);
    }
    for (RpLight* light : clump->lights)
        RpLightDestroy(light);
    clump->atomics.clear();
    clump->lights.clear();
    // Unhooks the clump as well, so no object of it is still tied to a frame when the trees go.
    RwObjectHasFrameSetFrame(&clump->object, nullptr);
    for (RwFrame* root : roots)
        RwFrameDestroyHierarchy(root);
    rwscene::DestroyObject(RpClumpPluginRegistry(), clump);
    return true;
}

namespace
{
// Walks both trees side by side and pairs frames by position, which relies on the clone keeping
// the order of children.
void MapFrames(RwFrame* from, RwFrame* to, std::unordered_map<RwFrame*, RwFrame*>& map)
{
    map[from] = to;
    RwFrame* a = from->child;
    RwFrame* b = to->child;
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next)
        MapFrames(a, b, map);
}

// Visits the copied tree and attaches each hierarchy at the frame that holds it; other frames that
// lead to the same hierarchy are passed over.
void ReattachHierarchies(RwFrame* frame)
{
    if (RpHAnimHierarchy* hierarchy = RpHAnimFrameGetHierarchy(frame))
        if (hierarchy->parentFrame == frame)
            RpHAnimHierarchyAttach(hierarchy);
    for (RwFrame* child = frame->child; child != nullptr; child = child->next)
        ReattachHierarchies(child);
}
}

RpClump* RpClumpClone(RpClump* clump)
{
    RpClump* copy = RpClumpCreate();
    if (copy == nullptr)
        return nullptr;
    std::unordered_map<RwFrame*, RwFrame*> map;
    if (clump->object.frame != nullptr)
    {
        // The clone starts at the root even if the clump hangs lower, so frames above or beside
        // the clump's own are in the map too.
        RwFrame* root = RwFrameGetRoot(clump->object.frame);
        RwFrame* rootCopy = RwFrameCloneHierarchy(root);
        if (rootCopy == nullptr)
        {
            RpClumpDestroy(copy);
            return nullptr;
        }
        MapFrames(root, rootCopy, map);
        RpClumpSetFrame(copy, map[clump->object.frame]);
        ReattachHierarchies(rootCopy);
    }
    // An object's frame in the copied tree; one outside the clump's tree
    // gets a copy of its own.
    const auto copiedFrame = [&map](RwFrame* frame) -> RwFrame* {
        if (frame == nullptr)
            return nullptr;
        auto found = map.find(frame);
        // Each call with a frame outside the map makes another copy: two atomics sharing such a
        // frame no longer share it in the clone.
        return found != map.end() ? found->second : RwFrameCloneHierarchy(frame);
    };
    for (RpAtomic* atomic : clump->atomics)
    {
        RpAtomic* atomicCopy = RpAtomicClone(atomic);
        if (atomicCopy == nullptr)
            continue;
        RpAtomicSetFrame(atomicCopy, copiedFrame(atomic->object.frame));
        // A skinned atomic follows the copied skeleton.
        if (atomic->hierarchy != nullptr && atomic->hierarchy->parentFrame != nullptr)
        {
            auto holder = map.find(atomic->hierarchy->parentFrame);
            // If the skeleton's frame was not cloned, the copy loses its hierarchy and draws
            // unskinned, rather than following the original's bones.
            atomicCopy->hierarchy = holder != map.end() ? RpHAnimFrameGetHierarchy(holder->second) : nullptr;
        }
        RpClumpAddAtomic(copy, atomicCopy);
    }
    // A lamp in a prop shines from the copy as from the original, on the
    // copied frame; like a new light, the copy is in no world.
    for (const RpLight* light : clump->lights)
    {
        RpLight* lightCopy = RpLightCreate(light->type);
        if (lightCopy == nullptr)
            continue;
        RpLightSetColor(lightCopy, &light->color);
        RpLightSetRadius(lightCopy, light->radius);
        RpLightSetConeAngle(lightCopy, light->coneAngle);
        RpLightSetFlags(lightCopy, light->flags);
        RpLightSetFrame(lightCopy, copiedFrame(light->object.frame));
        RpClumpAddLight(copy, lightCopy);
    }
    RpClumpPluginRegistry().CopyObject(copy, clump);
    return copy;
}

RpClump* RpClumpSetFrame(RpClump* clump, RwFrame* frame)
{
    RwObjectHasFrameSetFrame(&clump->object, frame);
    return clump;
}

RwFrame* RpClumpGetFrame(const RpClump* clump)
{
    return clump->object.frame;
}

// An atomic belongs to one clump at a time: it leaves the old one first and joins the end of the
// new draw order. Adding it again to its own clump keeps its place.
RpClump* RpClumpAddAtomic(RpClump* clump, RpAtomic* atomic)
{
    if (atomic->clump == clump)
        return clump;
    if (atomic->clump != nullptr)
        RpClumpRemoveAtomic(atomic->clump, atomic);
    clump->atomics.push_back(atomic);
    atomic->clump = clump;
    return clump;
}

// Returns null when the atomic is not in this clump. The others keep their draw order, and the
// atomic itself lives on, now the caller's to destroy.
RpClump* RpClumpRemoveAtomic(RpClump* clump, RpAtomic* atomic)
{
    auto it = std::find(clump->atomics.begin(), clump->atomics.end(), atomic);
    if (it == clump->atomics.end())
        return nullptr;
    clump->atomics.erase(it);
    atomic->clump = nullptr;
    return clump;
}

RwInt32 RpClumpGetNumAtomics(const RpClump* clump)
{
    return static_cast<RwInt32>(clump->atomics.size());
}

RpClump* RpClumpAddLight(RpClump* clump, RpLight* light)
{
    // A light already listed is not added again; twice in the list would mean destroyed twice with
    // the clump.
    if (std::find(clump->lights.begin(), clump->lights.end(), light) == clump->lights.end())
        clump->lights.push_back(light);
    return clump;
}

RwInt32 RpClumpGetNumLights(const RpClump* clump)
{
    return static_cast<RwInt32>(clump->lights.size());
}

// Walks a copy of the list, so a callback may remove or destroy the atomic it is given. It must
// not destroy one still to come, whose pointer the copy keeps.
RpClump* RpClumpForAllAtomics(RpClump* clump, RpAtomicCallBack callBack, void* data)
{
    const auto atomics = clump->atomics; // callbacks may remove
    for (RpAtomic* atomic : atomics)
        if (callBack(atomic, data) == nullptr)
            break;
    return clump;
}

RpClump* RpClumpRender(RpClump* clump)
{
    // A copy again, as render callbacks may change the clump's list. The render flag is looked at
    // when each atomic's turn comes, so an earlier callback can still hide a later atomic.
    const auto atomics = clump->atomics;
    for (RpAtomic* atomic : atomics)
        if (atomic->flags & rpATOMICRENDER)
            RpAtomicRender(atomic);
    return clump;
}
