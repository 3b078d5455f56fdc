/*
 * Keeps a tree of frames, each with a matrix relative to its parent and a cached world matrix
 * worked out when asked for. A change marks the frame and its subtree dirty and then calls sync on
 * the objects attached there; RwFrameGetLTM later recomputes what is dirty, ancestors first.
 * Children form a singly linked list through next, and objects are listed by raw pointer, so both
 * sides must be unhooked before either is freed. Code that edits the modelling matrix directly has
 * to call RwFrameUpdateObjects itself.
 */
#include "platform/rw/RwFrame.h"

#include <algorithm>
#include <new>

RwPluginRegistry& RwFramePluginRegistry()
{
    // Built on first use, so plug-ins can be registered from other static initialisers whatever
    // order those run in.
    static RwPluginRegistry registry("RwFrame", sizeof(RwFrame), RwArenaUse::whileReading);
    return registry;
}

RwInt32 RwFrameRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                              RwPluginObjectDestructor destructor, RwPluginObjectCopy copy)
{
    return RwFramePluginRegistry().RegisterPlugin(size, pluginId, constructor, destructor, copy);
}

namespace
{
// The early stop is sound because frames start dirty and RwFrameGetLTM cleans a parent before its
// child, so a clean frame cannot sit below a dirty one. Clearing ltmDirty anywhere else would
// break this.
void MarkDirty(RwFrame* frame)
{
    // A dirty frame's subtree is already dirty, so the walk can stop there.
    if (frame->ltmDirty)
        return;
    frame->ltmDirty = true;
    for (RwFrame* child = frame->child; child != nullptr; child = child->next)
        MarkDirty(child);
}

// Walks the whole subtree even where MarkDirty stopped early, so objects hear of repeated changes
// too. It iterates the live lists, so a sync callback must not attach or detach objects on these
// frames.
void SyncObjects(RwFrame* frame)
{
    for (RwObjectHasFrame* object : frame->objects)
        if (object->sync != nullptr)
            object->sync(object);
    for (RwFrame* child = frame->child; child != nullptr; child = child->next)
        SyncObjects(child);
}

void Unlink(RwFrame* child)
{
    RwFrame* parent = child->parent;
    if (parent == nullptr)
        return;
    // Follows the address of the link rather than the frame, so a first child and a later one are
    // removed alike: taking B out of A, B, C makes A's next point to C.
    RwFrame** link = &parent->child;
    while (*link != nullptr && *link != child)
        link = &(*link)->next;
    if (*link == child)
        *link = child->next;
    child->parent = nullptr;
    child->next = nullptr;
}

// Copies matrices and plug-in data but not the attached objects. The copy's world matrix is left
// dirty, as creation made it, and is worked out from its new parents on demand.
RwFrame* CloneRecursive(RwFrame* source)
{
    RwFrame* copy = RwFrameCreate();
    if (copy == nullptr)
        return nullptr;
    copy->modelling = source->modelling;
    RwFramePluginRegistry().CopyObject(copy, source);
    // Keep the children in their original order.
    RwFrame* last = nullptr;
    for (RwFrame* child = source->child; child != nullptr; child = child->next)
    {
        RwFrame* childCopy = CloneRecursive(child);
        if (childCopy == nullptr)
        {
            // The failed child has already freed its own part, so this releases the siblings
            // copied so far along with their parent.
            RwFrameDestroyHierarchy(copy);
            return nullptr;
        }
        childCopy->parent = copy;
        if (last == nullptr)
            copy->child = childCopy;
        else
            last->next = childCopy;
        last = childCopy;
    }
    return copy;
}
}

RwFrame* RwFrameCreate()
{
    RwPluginRegistry& registry = RwFramePluginRegistry();
    // Every member is set here: the matrices below, the rest by their initialisers.
    void* memory = registry.AllocateObject();
    if (memory == nullptr)
        return nullptr;
    // The registry supplies raw memory, so the frame is constructed in place before the plug-ins
    // initialise their data. Destruction runs the reverse order: plug-ins, destructor, memory.
    RwFrame* frame = new (memory) RwFrame;
    frame->modelling = kRwIdentityMatrix;
    frame->ltm = kRwIdentityMatrix;
    registry.InitObject(frame);
    return frame;
}

RwBool RwFrameDestroy(RwFrame* frame)
{
    if (frame == nullptr)
        return false;
    Unlink(frame);
    while (frame->child != nullptr)
    {
        RwFrame* child = frame->child;
        Unlink(child);
        // The child's cached world matrix was built on the frame now going away; as a root it must
        // be computed afresh.
        MarkDirty(child);
    }
    // The objects outlive the frame, so their pointers are cleared. The list itself dies with the
    // frame and needs no removals.
    for (RwObjectHasFrame* object : frame->objects)
        object->frame = nullptr;
    RwPluginRegistry& registry = RwFramePluginRegistry();
    registry.DeInitObject(frame);
    frame->~RwFrame();
    registry.Free(frame);
    return true;
}

namespace
{
// Frees the frame and everything below it, children first. Only the top
// frame of the walk needs unlinking: the rest go with their parents.
void DestroySubtree(RwFrame* frame, RwPluginRegistry& registry)
{
    for (RwFrame* child = frame->child; child != nullptr;)
    {
        // Read before the call, which frees child.
        RwFrame* next = child->next;
        DestroySubtree(child, registry);
        child = next;
    }
    for (RwObjectHasFrame* object : frame->objects)
        object->frame = nullptr;
    registry.DeInitObject(frame);
    frame->~RwFrame();
    registry.Free(frame);
}
}

RwBool RwFrameDestroyHierarchy(RwFrame* frame)
{
    if (frame == nullptr)
        return false;
    Unlink(frame);
    DestroySubtree(frame, RwFramePluginRegistry());
    return true;
}

RwFrame* RwFrameCloneHierarchy(RwFrame* root)
{
    if (root == nullptr)
        return nullptr;
    return CloneRecursive(root);
}

RwFrame* RwFrameAddChild(RwFrame* parent, RwFrame* child)
{
    if (parent == nullptr || child == nullptr || parent == child)
        return nullptr;
    // Runs before anything is altered, so a refused child stays with its old parent.
    for (RwFrame* up = parent; up != nullptr; up = up->parent)
        if (up == child)
            return nullptr; // would make a cycle
    // Also clears child's next, without which the append below would drag its old siblings along.
    Unlink(child);
    child->parent = parent;
    // Appended, so children keep the order they were added in.
    RwFrame** link = &parent->child;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = child;
    RwFrameUpdateObjects(child);
    return parent;
}

void RwFrameLinkNewChild(RwFrame* parent, RwFrame* lastChild, RwFrame* child)
{
    // A new frame is already dirty, so nothing has to be marked for the dirty-subtree rule to
    // hold.
    child->parent = parent;
    if (lastChild == nullptr)
        parent->child = child;
    else
        lastChild->next = child;
}

RwFrame* RwFrameRemoveChild(RwFrame* child)
{
    if (child == nullptr)
        return nullptr;
    Unlink(child);
    RwFrameUpdateObjects(child);
    return child;
}

RwFrame* RwFrameGetParent(const RwFrame* frame)
{
    return frame->parent;
}

RwFrame* RwFrameGetRoot(RwFrame* frame)
{
    while (frame->parent != nullptr)
        frame = frame->parent;
    return frame;
}

RwFrame* RwFrameGetChild(const RwFrame* frame)
{
    return frame->child;
}

RwFrame* RwFrameGetNextSibling(const RwFrame* frame)
{
    return frame->next;
}

RwInt32 RwFrameCount(RwFrame* frame)
{
    RwInt32 count = 1;
    for (RwFrame* child = frame->child; child != nullptr; child = child->next)
        count += RwFrameCount(child);
    return count;
}

RwMatrix* RwFrameGetMatrix(RwFrame* frame)
{
    return &frame->modelling;
}

// Recurses upwards until it meets a clean ancestor or the root, then multiplies on the way back.
// The frame's own matrix comes first: a child moved by (1, 0, 0) under a parent at (5, 0, 0), both
// unrotated, ends at (6, 0, 0).
RwMatrix* RwFrameGetLTM(RwFrame* frame)
{
    if (frame->ltmDirty)
    {
        if (frame->parent != nullptr)
            RwMatrixMultiply(&frame->ltm, &frame->modelling, RwFrameGetLTM(frame->parent));
        else
            frame->ltm = frame->modelling;
        frame->ltmDirty = false;
    }
    return &frame->ltm;
}

RwFrame* RwFrameUpdateObjects(RwFrame* frame)
{
    // Marking comes first, so a sync callback that asks for the world matrix gets the new one.
    MarkDirty(frame);
    SyncObjects(frame);
    return frame;
}

bool RwFrameDirty(const RwFrame* frame)
{
    return frame->ltmDirty;
}

RwFrame* RwFrameSetIdentity(RwFrame* frame)
{
    RwMatrixSetIdentity(&frame->modelling);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameTranslate(RwFrame* frame, const RwV3d* v, RwOpCombineType combine)
{
    RwMatrixTranslate(&frame->modelling, v, combine);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameRotate(RwFrame* frame, const RwV3d* axis, RwReal angleDegrees, RwOpCombineType combine)
{
    RwMatrixRotate(&frame->modelling, axis, angleDegrees, combine);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameScale(RwFrame* frame, const RwV3d* v, RwOpCombineType combine)
{
    RwMatrixScale(&frame->modelling, v, combine);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameTransform(RwFrame* frame, const RwMatrix* m, RwOpCombineType combine)
{
    RwMatrixTransform(&frame->modelling, m, combine);
    return RwFrameUpdateObjects(frame);
}

void RwObjectHasFrameSetFrame(RwObjectHasFrame* object, RwFrame* frame)
{
    // Attaching to the same frame again would otherwise list the object twice. Moving to null
    // detaches without calling sync.
    if (object->frame == frame)
        return;
    if (object->frame != nullptr)
        object->frame->objects.remove(object);
    object->frame = frame;
    if (frame != nullptr)
    {
        frame->objects.push_back(object);
        if (object->sync != nullptr)
            object->sync(object);
    }
}

RwFrame* RwFrameForAllObjects(RwFrame* frame, RwObjectCallBack callBack, void* data)
{
    // Detaching during the walk is fine with this copy, but a callback must not free an object
    // still waiting to be visited. A null return ends the walk early.
    RwSmallVector<RwObjectHasFrame*, 8> objects; // callbacks may detach
    for (RwObjectHasFrame* object : frame->objects)
        objects.push_back(object);
    for (RwObjectHasFrame* object : objects)
        if (callBack(object, data) == nullptr)
            break;
    return frame;
}
