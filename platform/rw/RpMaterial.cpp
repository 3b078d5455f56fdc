#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpStreamHelpers.h"
#include "platform/rw/RwTexture.h"

RwPluginRegistry& RpMaterialPluginRegistry()
{
    static RwPluginRegistry registry("RpMaterial", sizeof(RpMaterial), RwArenaUse::whileReading);
    return registry;
}

RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                 RwPluginObjectDestructor destructor, RwPluginObjectCopy copy)
{
    return RpMaterialPluginRegistry().RegisterPlugin(size, pluginId, constructor, destructor, copy);
}

RwInt32 RpMaterialRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                       RwPluginDataChunkWriteCallBack write, RwPluginDataChunkGetSizeCallBack getSize)
{
    return RpMaterialPluginRegistry().RegisterPluginStream(pluginId, read, write, getSize);
}

RpMaterial* RpMaterialCreate()
{
    return rwscene::CreateObject<RpMaterial>(RpMaterialPluginRegistry());
}

RwBool RpMaterialDestroy(RpMaterial* material)
{
    if (material == nullptr)
        return false;
    if (--material->refCount > 0)
        return true;
    if (material->texture != nullptr)
        RwTextureDestroy(material->texture);
    material->texture = nullptr;
    rwscene::DestroyObject(RpMaterialPluginRegistry(), material);
    return true;
}

RpMaterial* RpMaterialAddRef(RpMaterial* material)
{
    ++material->refCount;
    return material;
}

RpMaterial* RpMaterialClone(const RpMaterial* material)
{
    RpMaterial* copy = RpMaterialCreate();
    if (copy == nullptr)
        return nullptr;
    copy->color = material->color;
    copy->surfaceProps = material->surfaceProps;
    RpMaterialSetTexture(copy, material->texture);
    RpMaterialPluginRegistry().CopyObject(copy, material);
    return copy;
}

RpMaterial* RpMaterialSetTexture(RpMaterial* material, RwTexture* texture)
{
    if (texture != nullptr)
        RwTextureAddRef(texture);
    if (material->texture != nullptr)
        RwTextureDestroy(material->texture);
    material->texture = texture;
    return material;
}

RwTexture* RpMaterialGetTexture(const RpMaterial* material)
{
    return material->texture;
}

RpMaterial* RpMaterialSetColor(RpMaterial* material, const RwRGBA* color)
{
    material->color = *color;
    return material;
}

const RwRGBA* RpMaterialGetColor(const RpMaterial* material)
{
    return &material->color;
}

RpMaterial* RpMaterialSetSurfaceProperties(RpMaterial* material, const RwSurfaceProperties* properties)
{
    material->surfaceProps = *properties;
    return material;
}

const RwSurfaceProperties* RpMaterialGetSurfaceProperties(const RpMaterial* material)
{
    return &material->surfaceProps;
}

// Material chunk: Struct {flags, colour RGBA, unused, textured, ambient,
// specular, diffuse}, the texture chunk when textured, Extension.
RpMaterial* RpMaterialStreamRead(RwStream* stream)
{
    static const char* const who = "RpMaterialStreamRead";
    RwStreamBytes payload;
    RwUInt32 version = 0;
    RwUInt32 end = 0;
    if (!rwscene::EnterChunkWithStruct(stream, rwID_MATERIAL, payload, &version, &end, who))
        return nullptr;
    rwscene::ByteReader reader(payload);
    RwInt32 flags = 0;
    RwRGBA color{};
    RwInt32 unused = 0;
    RwInt32 textured = 0;
    RwSurfaceProperties surface{1.0f, 1.0f, 1.0f};
    reader.I32(flags);
    reader.Bytes(&color, 4);
    reader.I32(unused);
    reader.I32(textured);
    if (reader.Has(12))
    {
        reader.F32(surface.ambient);
        reader.F32(surface.specular);
        reader.F32(surface.diffuse);
    }
    if (!reader.Ok())
    {
        rwscene::Error(who, "material struct too short");
        return nullptr;
    }
    RpMaterial* material = RpMaterialCreate();
    if (material == nullptr)
        return nullptr;
    material->color = color;
    material->surfaceProps = surface;
    if (textured != 0)
    {
        RwChunkHeaderInfo textureHeader;
        if (!rwscene::ReadChunk(stream, rwID_TEXTURE, &textureHeader, who))
        {
            RpMaterialDestroy(material);
            return nullptr;
        }
        const RwUInt32 textureEnd = RwStreamTell(stream) + textureHeader.length;
        // A texture that cannot be found leaves the material untextured.
        material->texture = RwTextureStreamRead(stream);
        if (!rwscene::FinishChunk(stream, textureEnd, who))
        {
            RpMaterialDestroy(material);
            return nullptr;
        }
    }
    if (!RpMaterialPluginRegistry().ReadExtension(stream, material) || !rwscene::FinishChunk(stream, end, who))
    {
        RpMaterialDestroy(material);
        return nullptr;
    }
    return material;
}

RwUInt32 RpMaterialStreamGetSize(const RpMaterial* material)
{
    RwUInt32 size = kRwChunkHeaderSize + 28;
    if (material->texture != nullptr)
        size += kRwChunkHeaderSize + RwTextureStreamGetSize(material->texture);
    return size + static_cast<RwUInt32>(RpMaterialPluginRegistry().ExtensionChunkSize(material));
}

const RpMaterial* RpMaterialStreamWrite(const RpMaterial* material, RwStream* stream)
{
    rwscene::ByteWriter writer;
    writer.I32(0);
    writer.Bytes(&material->color, 4);
    writer.I32(0);
    writer.I32(material->texture != nullptr ? 1 : 0);
    writer.F32(material->surfaceProps.ambient);
    writer.F32(material->surfaceProps.specular);
    writer.F32(material->surfaceProps.diffuse);
    if (RwStreamWriteChunkHeader(stream, rwID_MATERIAL, RpMaterialStreamGetSize(material)) == nullptr ||
        !rwscene::WriteStruct(stream, writer))
        return nullptr;
    if (material->texture != nullptr && RwTextureStreamWrite(material->texture, stream) == nullptr)
        return nullptr;
    if (!RpMaterialPluginRegistry().WriteExtension(stream, material))
        return nullptr;
    return material;
}

RpMaterialList::~RpMaterialList()
{
    Clear();
}

RwInt32 RpMaterialList::Append(RpMaterial* material)
{
    materials.push_back(RpMaterialAddRef(material));
    return static_cast<RwInt32>(materials.size()) - 1;
}

RwInt32 RpMaterialList::Find(const RpMaterial* material) const
{
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i] == material)
            return static_cast<RwInt32>(i);
    return -1;
}

void RpMaterialList::Clear()
{
    for (RpMaterial* material : materials)
        RpMaterialDestroy(material);
    materials.clear();
}

// Material list chunk: Struct {count, then per entry -1 for a material that
// follows or the index of an earlier entry it repeats}, then the materials.
bool RpMaterialListStreamRead(RwStream* stream, RpMaterialList& list)
{
    static const char* const who = "RpMaterialListStreamRead";
    RwStreamBytes payload;
    RwUInt32 end = 0;
    if (!rwscene::ReadChunkWithStruct(stream, rwID_MATLIST, payload, nullptr, &end, who))
        return false;
    rwscene::ByteReader reader(payload);
    RwInt32 count = 0;
    if (!reader.I32(count) || !reader.Count(count, 4))
    {
        rwscene::Error(who, "bad material count %d", count);
        return false;
    }
    list.materials.reserve(list.materials.size() + static_cast<size_t>(count));
    for (RwInt32 i = 0; i < count; ++i)
    {
        RwInt32 index = -1;
        reader.I32(index);
        if (index >= 0)
        {
            if (index >= static_cast<RwInt32>(list.materials.size()))
            {
                rwscene::Error(who, "entry %d repeats unknown material %d", i, index);
                return false;
            }
            list.Append(list.materials[static_cast<size_t>(index)]);
            continue;
        }
        RwChunkHeaderInfo header;
        RpMaterial* material =
            rwscene::ReadChunk(stream, rwID_MATERIAL, &header, who) ? RpMaterialStreamRead(stream) : nullptr;
        if (material == nullptr)
            return false;
        list.Append(material);
        RpMaterialDestroy(material); // the list holds the reference now
    }
    return rwscene::FinishChunk(stream, end, who);
}

RwUInt32 RpMaterialListStreamGetSize(const RpMaterialList& list)
{
    RwUInt32 size = kRwChunkHeaderSize + kRwChunkHeaderSize + 4 + 4 * static_cast<RwUInt32>(list.materials.size());
    for (size_t i = 0; i < list.materials.size(); ++i)
        if (list.Find(list.materials[i]) == static_cast<RwInt32>(i))
            size += kRwChunkHeaderSize + RpMaterialStreamGetSize(list.materials[i]);
    return size;
}

bool RpMaterialListStreamWrite(const RpMaterialList& list, RwStream* stream)
{
    rwscene::ByteWriter writer;
    writer.I32(static_cast<RwInt32>(list.materials.size()));
    for (size_t i = 0; i < list.materials.size(); ++i)
    {
        const RwInt32 first = list.Find(list.materials[i]);
        writer.I32(first == static_cast<RwInt32>(i) ? -1 : first);
    }
    if (RwStreamWriteChunkHeader(stream, rwID_MATLIST, RpMaterialListStreamGetSize(list) - kRwChunkHeaderSize) ==
            nullptr ||
        !rwscene::WriteStruct(stream, writer))
        return false;
    for (size_t i = 0; i < list.materials.size(); ++i)
        if (list.Find(list.materials[i]) == static_cast<RwInt32>(i) &&
            RpMaterialStreamWrite(list.materials[i], stream) == nullptr)
            return false;
    return true;
}
