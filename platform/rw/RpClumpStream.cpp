/*
 * Reads a clump from its stream chunk and writes one back. The reader takes the parts in fixed
 * order: counts, frames, geometries, atomics, lights, cameras and extension. Atomics and lights
 * name their frames by index, so the lists they point into must be complete first. Until the read
 * succeeds, ClumpBuild owns all that was made, and a plain return on failure releases it. The
 * writer first checks that the reader could take the clump back, then builds the payload in
 * memory, since the chunk header in front needs its length.
 */
#include "platform/os/PlatformLog.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RpStreamHelpers.h"
#include "platform/rw/RwSmallVector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
const char* const kWho = "RpClumpStreamRead";

// Everything a clump read has built so far, released together on failure.
struct ClumpBuild
{
    // Null again after Release, which tells the destructor that the read succeeded.
    RpClump* clump = nullptr;
    // In stream order, so a frame index in the stream is an index here. The frames belong to the
    // clump once it is released.
    RwSmallVector<RwFrame*, 32> frames;
    RwSmallVector<RpGeometry*, 8> geometries; // one reference each

    // Runs on success too, when it drops just the geometry references taken while reading; the
    // atomics hold their own.
    ~ClumpBuild()
    {
        for (RpGeometry* geometry : geometries)
            RpGeometryDestroy(geometry);
        if (clump == nullptr)
            return;
        // RpAtomicDestroy takes each atomic out of the clump's list, so the loop needs a copy to
        // walk.
        const auto atomics = clump->atomics;
        for (RpAtomic* atomic : atomics)
            RpAtomicDestroy(atomic);
        for (RpLight* light : clump->lights)
            RpLightDestroy(light);
        // The lights are gone, and RpClumpDestroy below must not find them again.
        clump->lights.clear();
        // With the clump unhooked and its lists empty, RpClumpDestroy finds no frames to destroy;
        // they are released here, including those no object used yet.
        RwObjectHasFrameSetFrame(&clump->object, nullptr);
        // The roots are picked out before any tree is destroyed, because frames also lists the
        // children, and looking at their parent afterwards would read freed memory. A frame
        // refused before it was linked has no parent and counts as a root of its own.
        RwSmallVector<RwFrame*, 8> roots;
        for (RwFrame* frame : frames)
            if (frame->parent == nullptr)
                roots.push_back(frame);
        for (RwFrame* root : roots)
            RwFrameDestroyHierarchy(root);
        RpClumpDestroy(clump);
    }
    // Hands the finished clump, with its frames, atomics and lights, to the caller.
    RpClump* Release()
    {
        RpClump* result = clump;
        clump = nullptr;
        return result;
    }
};

// The geometry comes with one reference, which the caller has to drop.
RpGeometry* ReadGeometry(RwStream* stream)
{
    RwChunkHeaderInfo header;
    return rwscene::ReadChunk(stream, rwID_GEOMETRY, &header, kWho) ? RpGeometryStreamRead(stream) : nullptr;
}

bool ReadFrameList(RwStream* stream, ClumpBuild& build)
{
    RwStreamBytes payload;
    RwUInt32 end = 0;
    if (!rwscene::ReadChunkWithStruct(stream, rwID_FRAMELIST, payload, nullptr, &end, kWho))
        return false;
    rwscene::ByteReader reader(payload);
    RwInt32 numFrames = 0;
    // A record takes 56 bytes: 48 of matrix, then 4 each for the parent and the flags. Three
    // frames thus need 168 bytes, and a count the payload cannot hold is refused before room is
    // reserved for it. At least one frame is required, since the clump is placed on the first.
    if (!reader.I32(numFrames) || numFrames < 1 || !reader.Count(numFrames, 56))
    {
        rwscene::Error(kWho, "bad frame count %d", numFrames);
        return false;
    }
    build.frames.reserve(static_cast<size_t>(numFrames));
    // Remembering the last child lets each frame be linked at the end of its siblings without
    // walking them, and keeps their stream order.
    RwSmallVector<RwFrame*, 32> lastChild; // of each frame so far
    lastChild.reserve(static_cast<size_t>(numFrames));
    for (RwInt32 i = 0; i < numFrames; ++i)
    {
        RwFrame* frame = RwFrameCreate();
        if (frame == nullptr)
            return false;
        // Recorded before its parent is checked, so that a failure below releases this frame too.
        build.frames.push_back(frame);
        lastChild.push_back(nullptr);
        rwscene::ReadFrameMatrix(reader, frame->modelling);
        RwInt32 parent = -1;
        RwUInt32 flags = 0;
        reader.I32(parent);
        reader.U32(flags);
        // One tree: every frame but the first hangs below an earlier one.
        if (parent >= i || parent < -1 || (parent == -1 && i > 0))
        {
            rwscene::Error(kWho, "frame %d has parent %d", i, parent);
            return false;
        }
        // Frame 2 may have parent 0 or 1; 2 would be itself, and -1 is left to frame 0. The index
        // therefore points at a frame already read, and no cycle can form.
        if (parent >= 0)
        {
            const auto at = static_cast<size_t>(parent);
            RwFrameLinkNewChild(build.frames[at], lastChild[at], frame);
            lastChild[at] = frame;
        }
    }
    // New frames are dirty and hold no objects yet: nothing to tell them.
    const RwPluginRegistry& registry = RwFramePluginRegistry();
    // The extensions follow the struct, one for each frame in the same order, hence a second pass.
    for (RwFrame* frame : build.frames)
        if (!registry.ReadExtension(stream, frame))
            return false;
    return rwscene::FinishChunk(stream, end, kWho);
}

bool ReadGeometryList(RwStream* stream, ClumpBuild& build)
{
    RwStreamBytes payload;
    RwUInt32 end = 0;
    if (!rwscene::ReadChunkWithStruct(stream, rwID_GEOMETRYLIST, payload, nullptr, &end, kWho))
        return false;
    rwscene::ByteReader reader(payload);
    RwInt32 numGeometries = 0;
    const int64_t left = RwStreamRemaining(stream);
    // Each geometry needs at least a chunk header. With 12-byte headers, 9 geometries take 108
    // bytes and cannot lie in the 100 left. A negative remainder means the stream cannot tell, and
    // the test is passed over. Zero geometries is valid: the atomics then bring their own.
    if (!reader.I32(numGeometries) || numGeometries < 0 ||
        (left >= 0 && int64_t(numGeometries) * kRwChunkHeaderSize > left))
    {
        rwscene::Error(kWho, "bad geometry count %d", numGeometries);
        return false;
    }
    build.geometries.reserve(static_cast<size_t>(numGeometries));
    for (RwInt32 i = 0; i < numGeometries; ++i)
    {
        RpGeometry* geometry = ReadGeometry(stream);
        if (geometry == nullptr)
            return false;
        // The build keeps this reference until the read ends, so the geometry outlives the time
        // before an atomic takes it.
        build.geometries.push_back(geometry);
    }
    return rwscene::FinishChunk(stream, end, kWho);
}

// Reads the indices and flags, finds or reads the geometry, and joins both to a new atomic. The
// frame index is checked before anything is created.
bool ReadAtomic(RwStream* stream, ClumpBuild& build)
{
    RwStreamBytes payload;
    RwUInt32 end = 0;
    if (!rwscene::ReadChunkWithStruct(stream, rwID_ATOMIC, payload, nullptr, &end, kWho))
        return false;
    rwscene::ByteReader reader(payload);
    RwInt32 frameIndex = -1;
    RwInt32 geometryIndex = -1;
    RwUInt32 flags = 0;
    reader.I32(frameIndex);
    reader.I32(geometryIndex);
    reader.U32(flags);
    if (!reader.Ok() || frameIndex < 0 || frameIndex >= static_cast<RwInt32>(build.frames.size()))
    {
        rwscene::Error(kWho, "atomic refers to frame %d of %zu", frameIndex, build.frames.size());
        return false;
    }
    RpGeometry* geometry = nullptr;
    RpGeometry* inlineGeometry = nullptr;
    // The empty list decides this, whatever geometry index the atomic gives.
    if (build.geometries.empty())
    {
        // Streams without a geometry list carry each atomic's geometry inline.
        inlineGeometry = ReadGeometry(stream);
        if (inlineGeometry == nullptr)
            return false;
        geometry = inlineGeometry;
    }
    else if (geometryIndex >= 0 && geometryIndex < static_cast<RwInt32>(build.geometries.size()))
        geometry = build.geometries[static_cast<size_t>(geometryIndex)];
    else
    {
        rwscene::Error(kWho, "atomic refers to geometry %d of %zu", geometryIndex, build.geometries.size());
        return false;
    }
    RpAtomic* atomic = RpAtomicCreate();
    if (atomic == nullptr)
    {
        // No atomic has taken the inline geometry, so the reference from ReadGeometry has to be
        // dropped here.
        RpGeometryDestroy(inlineGeometry);
        return false;
    }
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic holds its own reference by now: an inline geometry goes from 1 to 2 and back to
    // 1. One from the list is left to the build, and inlineGeometry is null.
    RpGeometryDestroy(inlineGeometry);
    RpAtomicSetFrame(atomic, build.frames[static_cast<size_t>(frameIndex)]);
    RpAtomicSetFlags(atomic, flags);
    // From here the clump owns the atomic, so a failing extension below releases it with the rest.
    // Plug-ins reading the extension find geometry, frame and clump already set.
    RpClumpAddAtomic(build.clump, atomic);
    if (!RpAtomicPluginRegistry().ReadExtension(stream, atomic))
        return false;
    return rwscene::FinishChunk(stream, end, kWho);
}

// A light comes in two parts: a struct with its frame index, then the light chunk with its values.
bool ReadLight(RwStream* stream, ClumpBuild& build)
{
    RwStreamBytes payload;
    if (!rwscene::ReadStruct(stream, payload, nullptr, kWho))
        return false;
    rwscene::ByteReader indexReader(payload);
    // Starts at a value that the range check further down refuses.
    RwInt32 frameIndex = -1;
    indexReader.I32(frameIndex);
    RwUInt32 end = 0;
    if (!rwscene::ReadChunkWithStruct(stream, rwID_LIGHT, payload, nullptr, &end, kWho))
        return false;
    rwscene::ByteReader reader(payload);
    RwReal radius = 0;
    RwRGBAReal colour{0, 0, 0, 1};
    RwReal minusCosAngle = 0;
    RwUInt16 flags = 0;
    RwUInt16 type = 0;
    reader.F32(radius);
    reader.F32(colour.red);
    reader.F32(colour.green);
    reader.F32(colour.blue);
    reader.F32(minusCosAngle);
    reader.U16(flags);
    reader.U16(type);
    if (!reader.Ok() || frameIndex < 0 || frameIndex >= static_cast<RwInt32>(build.frames.size()))
    {
        rwscene::Error(kWho, "damaged light");
        return false;
    }
    RpLight* light = RpLightCreate(type);
    if (light == nullptr)
        return false;
    RpLightSetRadius(light, radius);
    RpLightSetColor(light, &colour);
    // The stream holds the negated cosine: -0.5 becomes 0.5 and an angle of about 1.047, or 60
    // degrees. The clamp keeps a value rounded slightly past 1 from giving a NaN.
    RpLightSetConeAngle(light, std::acos(std::clamp(-minusCosAngle, -1.0f, 1.0f)));
    RpLightSetFlags(light, flags);
    RpLightSetFrame(light, build.frames[static_cast<size_t>(frameIndex)]);
    RpClumpAddLight(build.clump, light);
    return rwscene::FinishChunk(stream, end, kWho);
}

// Cameras are not kept, but their frame index struct and chunk still have to be passed, or the
// clump's extension would be looked for in the wrong place.
bool SkipCamera(RwStream* stream)
{
    RwStreamBytes payload;
    if (!rwscene::ReadStruct(stream, payload, nullptr, kWho))
        return false;
    RwChunkHeaderInfo header;
    if (!rwscene::ReadChunk(stream, rwID_CAMERA, &header, kWho))
        return false;
    return RwStreamSkip(stream, header.length) != nullptr;
}
}

RpClump* RpClumpStreamRead(RwStream* stream)
{
    // Declared ahead of build, so on a failed read build's destructor runs first and the arena
    // scope closes after it.
    RwReaderArenaScope arena;
    RwStreamBytes payload;
    RwUInt32 end = 0;
    if (!rwscene::EnterChunkWithStruct(stream, rwID_CLUMP, payload, nullptr, &end, kWho))
        return nullptr;
    rwscene::ByteReader reader(payload);
    RwInt32 numAtomics = 0;
    RwInt32 numLights = 0;
    RwInt32 numCameras = 0;
    reader.I32(numAtomics);
    // The 8 bytes are the light and camera counts. A struct that holds just the atomic count is
    // accepted, with the other two at 0.
    if (reader.Has(8))
    {
        reader.I32(numLights);
        reader.I32(numCameras);
    }
    // Every atomic, light and camera takes at least one chunk header.
    const int64_t left = RwStreamRemaining(stream);
    // Summed in 64 bits: three large 32-bit counts could overflow and slip past the check against
    // the bytes left.
    const int64_t objects = int64_t(numAtomics) + numLights + numCameras;
    if (!reader.Ok() || numAtomics < 0 || numLights < 0 || numCameras < 0 ||
        (left >= 0 && objects * kRwChunkHeaderSize > left))
    {
        rwscene::Error(kWho, "bad counts (%d atomics, %d lights, %d cameras)", numAtomics, numLights, numCameras);
        return nullptr;
    }
    // From here on, every early return releases what was read, through this object's destructor.
    ClumpBuild build;
    build.clump = RpClumpCreate();
    if (build.clump == nullptr || !ReadFrameList(stream, build))
        return nullptr;
    // ReadFrameList has made sure that there is a first frame and that it is the root of the tree.
    RpClumpSetFrame(build.clump, build.frames[0]);
    if (!ReadGeometryList(stream, build))
        return nullptr;
    for (RwInt32 i = 0; i < numAtomics; ++i)
        if (!ReadAtomic(stream, build))
            return nullptr;
    for (RwInt32 i = 0; i < numLights; ++i)
        if (!ReadLight(stream, build))
            return nullptr;
    for (RwInt32 i = 0; i < numCameras; ++i)
        if (!SkipCamera(stream))
            return nullptr;
    // The extension may be absent: a chunk that ends right after its last object is complete.
    if (RwStreamTell(stream) < end && !RpClumpPluginRegistry().ReadExtension(stream, build.clump))
        return nullptr;
    if (!rwscene::FinishChunk(stream, end, kWho))
        return nullptr;
    // The hierarchy finds its frames now that the whole tree exists.
    RpHAnimFramesAttachHierarchies(build.frames.begin(), build.frames.size());
    // The geometry references of build are dropped as it goes out of scope; a listed geometry that
    // no atomic uses goes with them.
    return build.Release();
}

namespace
{
// Lists a tree depth first, parents ahead of their children, as the reader demands. A root with
// children A and B, where C hangs below A, gives root, A, C, B with parents -1, 0, 1, 0. A frame
// already listed ends the walk there, so objects sharing a tree add it once.
void CollectFrames(RwFrame* frame, std::vector<RwFrame*>& frames)
{
    if (std::find(frames.begin(), frames.end(), frame) != frames.end())
        return;
    frames.push_back(frame);
    for (RwFrame* child = frame->child; child != nullptr; child = child->next)
        CollectFrames(child, frames);
}

// A frame not in the list gives -1, and so does the null parent of a root, which is how the stream
// marks it.
RwInt32 IndexOf(const std::vector<RwFrame*>& frames, const RwFrame* frame)
{
    auto it = std::find(frames.begin(), frames.end(), frame);
    return it == frames.end() ? -1 : static_cast<RwInt32>(it - frames.begin());
}

// The clump's chunks into a memory block (sizes are known once written).
bool WriteClumpPayload(RpClump* clump, RwStream* stream)
{
    // Only what the reader takes back is written: one frame hierarchy, every
    // atomic and light on a frame of it, every atomic with its geometry. The
    // stream has no way to say "none" for a frame or a geometry.
    std::vector<RwFrame*> frames;
    if (clump->object.frame != nullptr)
        CollectFrames(RwFrameGetRoot(clump->object.frame), frames);
    std::vector<RpGeometry*> geometries;
    for (size_t i = 0; i < clump->atomics.size(); ++i)
    {
        const RpAtomic* atomic = clump->atomics[i];
        const char* missing = atomic->object.frame == nullptr ? "frame"
                              : atomic->geometry == nullptr   ? "geometry"
                                                              : nullptr;
        // All these checks come before the first byte is written, so a clump is refused as a
        // whole.
        if (missing != nullptr)
        {
            platform::Log(platform::LogLevel::Error, "RpClumpStreamWrite: atomic %zu has no %s\n", i, missing);
            return false;
        }
        CollectFrames(RwFrameGetRoot(atomic->object.frame), frames);
        // Atomics sharing a geometry share one entry in the list, and so share it again after
        // reading.
        if (std::find(geometries.begin(), geometries.end(), atomic->geometry) == geometries.end())
            geometries.push_back(atomic->geometry);
    }
    for (size_t i = 0; i < clump->lights.size(); ++i)
    {
        const RpLight* light = clump->lights[i];
        if (light->object.frame == nullptr)
        {
            platform::Log(platform::LogLevel::Error, "RpClumpStreamWrite: light %zu has no frame\n", i);
            return false;
        }
        CollectFrames(RwFrameGetRoot(light->object.frame), frames);
    }
    if (frames.empty())
    {
        platform::Log(platform::LogLevel::Error, "RpClumpStreamWrite: the clump has no frame\n");
        return false;
    }
    // Each tree was collected from its root, so the frames without a parent number the separate
    // trees. The reader accepts one.
    const auto roots =
        std::count_if(frames.begin(), frames.end(), [](const RwFrame* frame) { return frame->parent == nullptr; });
    if (roots > 1)
    {
        platform::Log(platform::LogLevel::Error, "RpClumpStreamWrite: the clump's frames have %td roots\n", roots);
        return false;
    }

    rwscene::ByteWriter counts;
    counts.I32(RpClumpGetNumAtomics(clump));
    counts.I32(RpClumpGetNumLights(clump));
    // The camera count: a clump here holds no cameras.
    counts.I32(0);
    if (!rwscene::WriteStruct(stream, counts))
        return false;

    rwscene::ByteWriter frameStruct;
    frameStruct.I32(static_cast<RwInt32>(frames.size()));
    RwUInt32 extensions = 0;
    for (RwFrame* frame : frames)
    {
        rwscene::WriteFrameMatrix(frameStruct, frame->modelling);
        frameStruct.I32(IndexOf(frames, frame->parent));
        frameStruct.U32(0);
        // Added up ahead, because the list's header comes before the extensions and has to include
        // them.
        extensions += static_cast<RwUInt32>(RwFramePluginRegistry().ExtensionChunkSize(frame));
    }
    // The length covers the struct's own header, the struct and all extensions. Three frames make
    // a struct of 4 + 3 x 56 = 172 bytes.
    if (RwStreamWriteChunkHeader(stream, rwID_FRAMELIST, kRwChunkHeaderSize + frameStruct.Size() + extensions) ==
            nullptr ||
        !rwscene::WriteStruct(stream, frameStruct))
        return false;
    for (RwFrame* frame : frames)
        if (!RwFramePluginRegistry().WriteExtension(stream, frame))
            return false;

    // The count's struct: one header and 4 bytes. RpGeometryStreamGetSize leaves out the
    // geometry's own header, so the loop adds one for each.
    RwUInt32 geometryBytes = kRwChunkHeaderSize + 4;
    for (RpGeometry* geometry : geometries)
        geometryBytes += kRwChunkHeaderSize + RpGeometryStreamGetSize(geometry);
    rwscene::ByteWriter geometryCount;
    geometryCount.I32(static_cast<RwInt32>(geometries.size()));
    if (RwStreamWriteChunkHeader(stream, rwID_GEOMETRYLIST, geometryBytes) == nullptr ||
        !rwscene::WriteStruct(stream, geometryCount))
        return false;
    for (RpGeometry* geometry : geometries)
        if (RpGeometryStreamWrite(geometry, stream) == nullptr)
            return false;

    for (RpAtomic* atomic : clump->atomics)
    {
        rwscene::ByteWriter atomicStruct;
        atomicStruct.I32(IndexOf(frames, atomic->object.frame));
        const auto found = std::find(geometries.begin(), geometries.end(), atomic->geometry);
        // The search succeeds for each atomic, since its geometry was collected above.
        atomicStruct.I32(static_cast<RwInt32>(found - geometries.begin()));
        atomicStruct.U32(atomic->flags);
        // A fourth word that ReadAtomic leaves unread.
        atomicStruct.U32(0);
        const RwUInt32 size = kRwChunkHeaderSize + atomicStruct.Size() +
                              static_cast<RwUInt32>(RpAtomicPluginRegistry().ExtensionChunkSize(atomic));
        if (RwStreamWriteChunkHeader(stream, rwID_ATOMIC, size) == nullptr || !rwscene::WriteStruct(stream, atomicStruct) ||
            !RpAtomicPluginRegistry().WriteExtension(stream, atomic))
            return false;
    }

    for (RpLight* light : clump->lights)
    {
        rwscene::ByteWriter index;
        index.I32(IndexOf(frames, light->object.frame));
        rwscene::ByteWriter lightStruct;
        lightStruct.F32(light->radius);
        lightStruct.F32(light->color.red);
        lightStruct.F32(light->color.green);
        lightStruct.F32(light->color.blue);
        // The counterpart of the acos in ReadLight: 60 degrees is written as -0.5.
        lightStruct.F32(-std::cos(light->coneAngle));
        lightStruct.U16(static_cast<RwUInt16>(light->flags));
        lightStruct.U16(static_cast<RwUInt16>(light->type));
        // The light chunk holds its struct of 24 bytes and an empty extension, hence two headers
        // in its length. The frame index goes in a struct of its own ahead of it.
        if (!rwscene::WriteStruct(stream, index) ||
            RwStreamWriteChunkHeader(stream, rwID_LIGHT, 2 * kRwChunkHeaderSize + lightStruct.Size()) == nullptr ||
            !rwscene::WriteStruct(stream, lightStruct) || RwStreamWriteChunkHeader(stream, rwID_EXTENSION, 0) == nullptr)
            return false;
    }
    return RpClumpPluginRegistry().WriteExtension(stream, clump);
}

// On success the caller owns memory.start and must give it to RwFree. On failure the partial block
// is freed and memory is left empty.
bool WriteToMemory(RpClump* clump, RwMemory& memory)
{
    memory = {nullptr, 0};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    if (stream == nullptr)
        return false;
    const bool ok = WriteClumpPayload(clump, stream);
    // Closing hands the finished block and its length over in memory, so neither is used before
    // this.
    RwStreamClose(stream, &memory);
    if (!ok)
    {
        RwFree(memory.start);
        memory = {nullptr, 0};
    }
    return ok;
}
}

// Measures by writing the whole payload and discarding it, so it costs as much as a write. A clump
// that cannot be written gives 0, and the clump's own chunk header is not counted.
RwUInt32 RpClumpStreamGetSize(RpClump* clump)
{
    RwMemory memory;
    if (!WriteToMemory(clump, memory))
        return 0;
    RwFree(memory.start);
    return memory.length;
}

// The stream is left untouched if the clump is refused, since the payload is complete in memory
// before the header goes out.
RpClump* RpClumpStreamWrite(RpClump* clump, RwStream* stream)
{
    RwMemory memory;
    if (!WriteToMemory(clump, memory))
        return nullptr;
    const bool ok = RwStreamWriteChunkHeader(stream, rwID_CLUMP, memory.length) != nullptr &&
                    RwStreamWrite(stream, memory.start, memory.length) != nullptr;
    RwFree(memory.start);
    return ok ? clump : nullptr;
}
