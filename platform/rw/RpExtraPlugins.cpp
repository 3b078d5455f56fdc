/*
 * Stores a plug-in's extension payload as an owned byte vector, reached through a pointer slot at
 * the plug-in's offset inside the object. Read and Write move that vector from and to the stream,
 * Copy duplicates it and Destruct frees it; a null slot means the object has no data. Registration
 * runs during static initialisation for materials and atomics, and the two offsets it yields are
 * shared with the getter.
 */
#include "platform/rw/RpExtraPlugins.h"

#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RwPlugin.h"
#include "platform/rw/RwStream.h"

namespace
{
using StoredData = std::vector<RwUInt8>;

StoredData*& Slot(void* object, RwInt32 offset)
{
    return *RWPLUGINOFFSET(StoredData*, object, offset);
}

const StoredData* SlotOf(const void* object, RwInt32 offset)
{
    return *static_cast<StoredData* const*>(static_cast<const void*>(static_cast<const RwUInt8*>(object) + offset));
}

void* Destruct(void* object, RwInt32 offset, RwInt32)
{
    delete Slot(object, offset);
    Slot(object, offset) = nullptr;
    return object;
}

// The copy gets a vector of its own, so either object can be destroyed first. The slot of dst must
// hold null or an owned vector on entry, because it is deleted here.
void* Copy(void* dst, const void* src, RwInt32 offset, RwInt32)
{
    const StoredData* data = SlotOf(src, offset);
    delete Slot(dst, offset);
    Slot(dst, offset) = data != nullptr ? new StoredData(*data) : nullptr;
    return dst;
}

RwStream* Read(RwStream* stream, RwInt32 length, void* object, RwInt32 offset, RwInt32)
{
    StoredData bytes;
    // The sign is tested before the cast, which would turn -1 into 4294967295. Reading into a
    // local first leaves the object's earlier data in place when the read fails.
    if (length < 0 || !RwStreamReadBytes(stream, bytes, static_cast<RwUInt32>(length)))
        return nullptr;
    delete Slot(object, offset);
    Slot(object, offset) = new StoredData(std::move(bytes));
    return stream;
}

RwStream* Write(RwStream* stream, RwInt32 length, const void* object, RwInt32 offset, RwInt32)
{
    const StoredData* data = SlotOf(object, offset);
    if (data == nullptr || static_cast<RwInt32>(data->size()) != length)
        return nullptr;
    return RwStreamWrite(stream, data->data(), static_cast<RwUInt32>(length));
}

RwInt32 Size(const void* object, RwInt32 offset, RwInt32)
{
    const StoredData* data = SlotOf(object, offset);
    return data != nullptr ? static_cast<RwInt32>(data->size()) : 0;
}

// Keeps the plug-in's sub-chunk of every object of the family as bytes.
RwInt32 AttachStoredData(RwPluginRegistry& registry, RwUInt32 pluginId)
{
    // Makes a repeated attach return the offset already in use, so a retry after a partial failure
    // registers just the half that is missing.
    const RwInt32 existing = registry.GetPluginOffset(pluginId);
    if (existing >= 0)
        return existing;
    const RwInt32 offset = registry.RegisterPlugin(sizeof(StoredData*), pluginId, nullptr, Destruct, Copy);
    if (offset >= 0)
    {
        registry.SetDestructorIdleWhileNull(pluginId);
        registry.RegisterPluginStream(pluginId, Read, Write, Size);
    }
    return offset;
}

RwInt32 g_materialOffset = -1;
RwInt32 g_atomicOffset = -1;

bool AttachMaterialEffects()
{
    g_materialOffset = AttachStoredData(RpMaterialPluginRegistry(), rwID_MATERIALEFFECTSPLUGIN);
    g_atomicOffset = AttachStoredData(RpAtomicPluginRegistry(), rwID_MATERIALEFFECTSPLUGIN);
    return g_materialOffset >= 0 && g_atomicOffset >= 0;
}

const bool g_materialEffectsAttached = AttachMaterialEffects();
}

RwBool RpMatFXPluginAttach()
{
    return g_materialEffectsAttached || AttachMaterialEffects();
}

const std::vector<RwUInt8>* RpMatFXMaterialGetStoredData(const RpMaterial* material)
{
    return g_materialOffset >= 0 && material != nullptr ? SlotOf(material, g_materialOffset) : nullptr;
}

RwBool RpRandomPluginAttach()
{
    return true;
}
