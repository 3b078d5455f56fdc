#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpStreamHelpers.h"
#include "platform/rw/RwTexture.h"

#include <cstdint>
#include <cstring>

RwPluginRegistry& RpMaterialPluginRegistry()
{
    static RwPluginRegistry registry("RpMaterial", sizeof(RpMaterial), RwArenaUse::whileReading);
    return registry;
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

namespace
{
// The material chunk's payload, from just past its header; end is where the
// chunk ends.
RpMaterial* ReadMaterialPayload(RwStream* stream, RwUInt32 end)
{
    static const char* const who = "RpMaterialStreamRead";
    RwStreamBytes payload;
    if (!rwscene::ReadStruct(stream, payload, nullptr, who))
        return nullptr;
    // flags, colour, unused, textured, and (from 3.x on) the surface properties.
    if (payload.Size() < 16)
    {
        rwscene::Error(who, "material struct too short");
        return nullptr;
    }
    RwRGBA color{};
    RwInt32 textured = 0;
    RwSurfaceProperties surface{1.0f, 1.0f, 1.0f};
    std::memcpy(&color, payload.Data() + 4, 4);
    std::memcpy(&textured, payload.Data() + 12, 4);
    if (payload.Size() >= 28)
        std::memcpy(&surface, payload.Data() + 16, 12);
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
static_assert(sizeof(RwRGBA) == 4 && sizeof(RwSurfaceProperties) == 12);

// Most materials are plain: a 28-byte struct, no texture and no plug-in
// data, so the chunk is always the same 64 bytes of headers and payload.
// From a memory block whose stamp is checked, such a material is taken in
// one step: one look at its three headers instead of a read of each and of
// an extension with nothing in it, leaving the stream as those reads would
// (past the chunk, the empty extension's header the last one read).
constexpr RwUInt32 kPlainStructBytes = 28;
constexpr RwUInt32 kPlainMaterialPayload = kRwChunkHeaderSize + kPlainStructBytes + kRwChunkHeaderSize;
constexpr RwUInt32 kPlainMaterialBytes = kRwChunkHeaderSize + kPlainMaterialPayload;

constexpr uint64_t TypeAndLength(RwUInt32 type, RwUInt32 length)
{
    return uint64_t(type) | (uint64_t(length) << 32);
}

// The plain material at the stream's position, or null (nothing read) when
// the next chunk is anything else.
RpMaterial* TakePlainMaterial(RwStream* stream)
{
    if (rwstream::InPlaceBytesLeft(stream) < int64_t(kPlainMaterialBytes))
        return nullptr;
    // Words: material header 0-2, struct header 3-5, struct 6-12 {flags,
    // colour, unused, textured, surface properties}, extension header 13-15.
    const RwUInt8* at = stream->memoryRead + stream->position;
    uint64_t material;
    uint64_t structHeader;
    uint64_t extension;
    RwUInt32 stamps[3];
    RwUInt32 textured;
    std::memcpy(&material, at, 8);
    std::memcpy(&stamps[0], at + 8, 4);
    std::memcpy(&structHeader, at + 12, 8);
    std::memcpy(&stamps[1], at + 20, 4);
    std::memcpy(&textured, at + 36, 4);
    std::memcpy(&extension, at + 52, 8);
    std::memcpy(&stamps[2], at + 60, 4);
    const RwUInt32 stamp = stream->checkedStamp;
    if (material != TypeAndLength(rwID_MATERIAL, kPlainMaterialPayload) ||
        structHeader != TypeAndLength(rwID_STRUCT, kPlainStructBytes) || extension != TypeAndLength(rwID_EXTENSION, 0) ||
        textured != 0 || ((stamps[0] ^ stamp) | (stamps[1] ^ stamp) | (stamps[2] ^ stamp)) != 0)
        return nullptr;
    RpMaterial* read = RpMaterialCreate();
    if (read == nullptr)
        return nullptr;
    std::memcpy(&read->color, at + 28, 4);
    std::memcpy(&read->surfaceProps, at + 40, 12);
    stream->position += kPlainMaterialBytes;
    stream->lastPayloadStart = stream->position; // the header is just before it
    return read;
}

// A material list's header and its struct's, with the struct's payload,
// taken together from a memory block whose stamp is checked, leaving the
// stream as reading them one by one would. False (nothing read) when they
// are not both there with that stamp; the one-by-one read says why.
bool TakeListHeaders(RwStream* stream, RwUInt32& end, RwStreamBytes& payload)
{
    constexpr int64_t kHeaders = 2 * kRwChunkHeaderSize;
    const int64_t left = rwstream::InPlaceBytesLeft(stream);
    if (left < kHeaders)
        return false;
    const RwUInt8* at = stream->memoryRead + stream->position;
    RwUInt32 words[6];
    std::memcpy(words, at, sizeof(words));
    // Bytes after each header.
    const int64_t afterList = left - int64_t(kRwChunkHeaderSize);
    const int64_t afterStruct = afterList - int64_t(kRwChunkHeaderSize);
    const RwUInt32 stamp = stream->checkedStamp;
    if (words[0] != rwID_MATLIST || words[3] != rwID_STRUCT || ((words[2] ^ stamp) | (words[5] ^ stamp)) != 0 ||
        int64_t(words[1]) > afterList || int64_t(words[4]) > afterStruct)
        return false;
    end = stream->position + kRwChunkHeaderSize + words[1];
    stream->position += kHeaders;
    stream->lastPayloadStart = stream->position; // the header is just before it
    payload.Lend(words[4] > 0 ? at + kHeaders : nullptr, words[4]);
    stream->position += words[4];
    return true;
}
}

// Material chunk: Struct {flags, colour RGBA, unused, textured, ambient,
// specular, diffuse}, the texture chunk when textured, Extension.
RpMaterial* RpMaterialStreamRead(RwStream* stream)
{
    RwUInt32 end = 0;
    if (!rwscene::EnterChunk(stream, rwID_MATERIAL, &end, nullptr, "RpMaterialStreamRead"))
        return nullptr;
    return ReadMaterialPayload(stream, end);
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
    for (RpMaterial* material : materials)
        RpMaterialDestroy(material);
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
    RwUInt32 end = 0;
    RwStreamBytes payload;
    if (!TakeListHeaders(stream, end, payload))
    {
        RwUInt32 length = 0;
        if (!rwscene::ReadChunkLength(stream, rwID_MATLIST, length, who))
            return false;
        end = stream->position + length;
        if (!rwscene::ReadStruct(stream, payload, nullptr, who))
            return false;
    }
    RwInt32 count = 0;
    if (payload.Size() >= 4)
        std::memcpy(&count, payload.Data(), 4);
    if (payload.Size() < 4 || count < 0 || size_t(count) > (payload.Size() - 4) / 4)
    {
        rwscene::Error(who, "bad material count %d", count);
        return false;
    }
    const RwUInt8* entries = payload.Data() + 4;
    list.materials.reserve(list.materials.size() + static_cast<size_t>(count));
    for (RwInt32 i = 0; i < count; ++i)
    {
        RwInt32 index = -1;
        std::memcpy(&index, entries + size_t(i) * 4, 4);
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
        RpMaterial* material = TakePlainMaterial(stream);
        if (material == nullptr)
        {
            RwUInt32 length = 0;
            if (!rwscene::ReadChunkLength(stream, rwID_MATERIAL, length, who))
                return false;
            material = ReadMaterialPayload(stream, stream->position + length);
            if (material == nullptr)
                return false;
        }
        list.materials.push_back(material); // the list takes the read's reference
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
