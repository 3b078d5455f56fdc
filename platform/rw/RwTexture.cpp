/*
 * Textures are reference-counted objects that own a raster and may sit in one dictionary, and this
 * code creates, names, samples, finds and frees them. A read by name looks in the current
 * dictionary, then asks the read callback, whose default loads an image, turns it into a raster
 * and wraps that in a texture. The mipmap switches, the current dictionary, the callback and the
 * list of live dictionaries are plain globals shared by these calls. Dictionary membership is kept
 * on both sides, in the dictionary's list and in the texture's dict pointer, so adding, removing
 * and destroying go through the functions that change both.
 */
#include "platform/rw/RwTexture.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

namespace
{
constexpr RwInt32 kMaxAnisotropy = 16;

// Read only when TextureFromImage builds a raster; changing either switch leaves existing textures
// as they are.
bool g_mipmapping = false;
bool g_autoMipmapping = false;
// A plain pointer that holds no ownership; RwTexDictionaryDestroy clears it when the current
// dictionary goes away.
RwTexDictionary* g_current = nullptr;
// Every dictionary from RwTexDictionaryCreate until its destruction, in creation order, for
// RwTexDictionaryForAllTexDictionaries.
std::vector<RwTexDictionary*> g_dictionaries;

RwTexture* ReadDefaultCallBack(const RwChar* name, const RwChar* maskName)
{
    return RwTextureReadDefault(name, maskName);
}

RwTextureCallBackRead g_readCallBack = ReadDefaultCallBack;

// The buffer is cleared first, so a null name becomes an empty one and the last byte stays zero as
// the terminator. A 40-character name keeps its first 31 characters.
void CopyName(RwChar* out, const RwChar* name)
{
    std::memset(out, 0, kRwTextureBaseNameLength);
    if (name != nullptr)
        std::strncpy(out, name, kRwTextureBaseNameLength - 1);
}

// The image stays the caller's. Until RwTextureCreate succeeds the raster belongs to this
// function, so each earlier failure has to destroy it.
RwTexture* TextureFromImage(RwImage* image, const RwChar* name, const RwChar* maskName)
{
    RwInt32 width, height, depth, format;
    RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &depth, &format);
    if (g_mipmapping)
        format |= rwRASTERFORMATMIPMAP;
    // Automatic mipmapping is asked for only together with mipmapping; the second switch alone
    // changes nothing.
    if (g_mipmapping && g_autoMipmapping)
        format |= rwRASTERFORMATAUTOMIPMAP;
    RwRaster* raster = RwRasterCreate(width, height, depth, format);
    if (raster == nullptr)
        return nullptr;
    if (RwRasterSetFromImage(raster, image) == nullptr)
    {
        RwRasterDestroy(raster);
        return nullptr;
    }
    RwTexture* texture = RwTextureCreate(raster);
    if (texture == nullptr)
    {
        RwRasterDestroy(raster);
        return nullptr;
    }
    RwTextureSetName(texture, name);
    RwTextureSetMaskName(texture, maskName);
    // A raster with a mip chain gets a filter that uses it, in place of the plain linear one set
    // by RwTextureCreate.
    if (format & rwRASTERFORMATMIPMAP)
        RwTextureSetFilterMode(texture, rwFILTERLINEARMIPLINEAR);
    return texture;
}
}

RwPluginRegistry& RwTexturePluginRegistry()
{
    // Built on the first call, so it exists whenever another function asks for it, and starts from
    // the size of the bare texture.
    static RwPluginRegistry registry("RwTexture", sizeof(RwTexture));
    return registry;
}

// On failure the raster is not taken and remains the caller's to destroy.
RwTexture* RwTextureCreate(RwRaster* raster)
{
    RwPluginRegistry& registry = RwTexturePluginRegistry();
    // Memory comes from the registry, which knows the object's full size, so a texture must go
    // back through registry.Free and not delete.
    void* memory = registry.Allocate();
    if (memory == nullptr)
        return nullptr;
    RwTexture* texture = new (memory) RwTexture;
    texture->raster = raster;
    texture->filterAddressing = rwFILTERLINEAR | (rwTEXTUREADDRESSWRAP << 8) | (rwTEXTUREADDRESSWRAP << 12);
    // The plug-ins' part is set up last, when the texture already has its raster and default
    // sampling.
    registry.InitObject(texture);
    return texture;
}

RwBool RwTextureDestroy(RwTexture* texture)
{
    if (texture == nullptr)
        return false;
    // With other references left the call still returns true, and the texture keeps its dictionary
    // and raster.
    if (--texture->refCount > 0)
        return true;
    // Leaving the dictionary comes first, so its list never keeps a pointer to freed memory.
    RwTexDictionaryRemoveTexture(texture);
    if (texture->raster != nullptr)
        RwRasterDestroy(texture->raster);
    RwPluginRegistry& registry = RwTexturePluginRegistry();
    // The plug-ins' part is taken down while the texture object still exists; the destructor and
    // the release of the memory follow.
    registry.DeInitObject(texture);
    texture->~RwTexture();
    registry.Free(texture);
    return true;
}

RwTexture* RwTextureAddRef(RwTexture* texture)
{
    ++texture->refCount;
    return texture;
}

RwInt32 RwTextureGetRefCount(const RwTexture* texture)
{
    return texture->refCount;
}

RwTexture* RwTextureSetName(RwTexture* texture, const RwChar* name)
{
    CopyName(texture->name, name);
    return texture;
}

RwTexture* RwTextureSetMaskName(RwTexture* texture, const RwChar* maskName)
{
    CopyName(texture->mask, maskName);
    return texture;
}

const RwChar* RwTextureGetName(const RwTexture* texture)
{
    return texture->name;
}

const RwChar* RwTextureGetMaskName(const RwTexture* texture)
{
    return texture->mask;
}

RwTexture* RwTextureSetRaster(RwTexture* texture, RwRaster* raster)
{
    // Setting the raster it already has must not free it. Passing null destroys the old raster and
    // leaves the texture without one.
    if (texture->raster != nullptr && texture->raster != raster)
        RwRasterDestroy(texture->raster);
    texture->raster = raster;
    return texture;
}

RwRaster* RwTextureGetRaster(const RwTexture* texture)
{
    return texture->raster;
}

RwTexDictionary* RwTextureGetDictionary(const RwTexture* texture)
{
    return texture->dict;
}

RwTexture* RwTextureSetFilterMode(RwTexture* texture, RwTextureFilterMode filter)
{
    // Only the low byte changes, so the addressing modes survive: 0x1102 with filter 6 becomes
    // 0x1106.
    texture->filterAddressing = (texture->filterAddressing & ~0xFFu) | (static_cast<RwUInt32>(filter) & 0xFF);
    return texture;
}

RwTextureFilterMode RwTextureGetFilterMode(const RwTexture* texture)
{
    return static_cast<RwTextureFilterMode>(texture->filterAddressing & 0xFF);
}

RwTexture* RwTextureSetAddressing(RwTexture* texture, RwTextureAddressMode mode)
{
    RwTextureSetAddressingU(texture, mode);
    return RwTextureSetAddressingV(texture, mode);
}

RwTexture* RwTextureSetAddressingU(RwTexture* texture, RwTextureAddressMode mode)
{
    // Clears bits 8 to 11 and puts the mode there: 0x1102 with mode 3 becomes 0x1302. The mask on
    // the mode keeps it out of the V bits.
    texture->filterAddressing = (texture->filterAddressing & ~0xF00u) | ((static_cast<RwUInt32>(mode) & 0xF) << 8);
    return texture;
}

RwTexture* RwTextureSetAddressingV(RwTexture* texture, RwTextureAddressMode mode)
{
    // The same for bits 12 to 15: 0x1102 with mode 3 becomes 0x3102.
    texture->filterAddressing = (texture->filterAddressing & ~0xF000u) | ((static_cast<RwUInt32>(mode) & 0xF) << 12);
    return texture;
}

RwTextureAddressMode RwTextureGetAddressingU(const RwTexture* texture)
{
    return static_cast<RwTextureAddressMode>((texture->filterAddressing >> 8) & 0xF);
}

RwTextureAddressMode RwTextureGetAddressingV(const RwTexture* texture)
{
    return static_cast<RwTextureAddressMode>((texture->filterAddressing >> 12) & 0xF);
}

RwBool RpAnisotPluginAttach()
{
    return true;
}

RwInt8 RpAnisotGetMaxSupportedMaxAnisotropy()
{
    return kMaxAnisotropy;
}

RwTexture* RpAnisotTextureSetMaxAnisotropy(RwTexture* texture, RwInt32 value)
{
    // Values outside the range are pulled in, not refused: 0 is stored as 1 and 64 as 16.
    texture->maxAnisotropy = std::clamp<RwInt32>(value, 1, kMaxAnisotropy);
    return texture;
}

RwInt32 RpAnisotTextureGetMaxAnisotropy(const RwTexture* texture)
{
    return texture->maxAnisotropy;
}

RwBool RwTextureSetMipmapping(RwBool enable)
{
    g_mipmapping = enable != 0;
    return true;
}

RwBool RwTextureGetMipmapping()
{
    return g_mipmapping;
}

RwBool RwTextureSetAutoMipmapping(RwBool enable)
{
    g_autoMipmapping = enable != 0;
    return true;
}

RwBool RwTextureGetAutoMipmapping()
{
    return g_autoMipmapping;
}

RwInt32 RwTextureAddUserDataArray(RwTexture* texture, const RwChar* name, RpUserDataFormat format, RwInt32 numElements)
{
    return texture->userData.Add(name, format, numElements);
}

RpUserDataArray* RwTextureGetUserDataArray(RwTexture* texture, RwInt32 index)
{
    return texture->userData.Get(index);
}

RwInt32 RwTextureGetUserDataArrayCount(const RwTexture* texture)
{
    return texture->userData.Count();
}

RwTexture* RwTextureRead(const RwChar* name, const RwChar* maskName)
{
    if (name == nullptr || *name == '\0')
        return nullptr;
    if (g_current != nullptr)
    {
        // The lookup goes by name alone; a texture found this way is returned whatever mask was
        // asked for.
        if (RwTexture* texture = RwTexDictionaryFindNamedTexture(g_current, name))
            return RwTextureAddRef(texture);
    }
    // With a null callback set, only the current dictionary can answer a read.
    RwTexture* texture = g_readCallBack != nullptr ? g_readCallBack(name, maskName) : nullptr;
    if (texture == nullptr)
        return nullptr;
    // A callback may already have put the texture in a dictionary, and then it stays there. Adding
    // takes no reference, so a fresh texture still has the count its callback gave it.
    if (g_current != nullptr && texture->dict == nullptr)
        RwTexDictionaryAddTexture(g_current, texture);
    return texture;
}

RwBool RwTextureSetReadCallBack(RwTextureCallBackRead callBack)
{
    g_readCallBack = callBack;
    return true;
}

RwTextureCallBackRead RwTextureGetReadCallBack()
{
    return g_readCallBack;
}

RwTexture* RwTextureReadDefault(const RwChar* name, const RwChar* maskName)
{
    // An empty mask name counts as none, as a texture reference without a mask carries an empty
    // string.
    const bool masked = maskName != nullptr && *maskName != '\0';
    RwImage* image = masked ? RwImageReadMaskedImage(name, maskName) : RwImageRead(name);
    if (image == nullptr)
        return nullptr;
    RwTexture* texture = TextureFromImage(image, name, maskName);
    // The raster has its own copy of the pixels by now, so the image is released whether or not a
    // texture was made.
    RwImageDestroy(image);
    return texture;
}

// The mip chain follows the file's level count, not the global switches, and the result is not
// added to a dictionary here.
RwTexture* RwD3D9DDSTextureRead(const RwChar* name, const RwChar* maskName)
{
    if (name == nullptr || *name == '\0')
        return nullptr;
    std::string path;
    if (!RwImageFindFile((std::string(name) + ".dds").c_str(), &path))
        return nullptr;
    std::vector<RwUInt8> bytes;
    if (!RwReadWholeFile(path.c_str(), bytes))
        return nullptr;
    std::vector<RwImage*> levels;
    RwUInt32 fourCC = 0;
    if (!RwImageDecodeDDS(bytes.data(), bytes.size(), levels, &fourCC))
    {
        platform::Log(platform::LogLevel::Error, "RwD3D9DDSTextureRead: %s was not read\n", path.c_str());
        return nullptr;
    }
    RwInt32 format = rwRASTERTYPETEXTURE | rwRASTERFORMAT8888;
    if (levels.size() > 1)
        format |= rwRASTERFORMATMIPMAP;
    RwRaster* raster = RwRasterCreate(levels[0]->width, levels[0]->height, 32, format);
    RwTexture* texture = nullptr;
    if (raster != nullptr)
    {
        raster->sourceFourCC = fourCC;
        // A file with fewer levels than the full chain leaves the rest from the last one read.
        const RwInt32 count = RwRasterGetNumLevels(raster);
        for (RwInt32 level = 0; level < count; ++level)
        {
            // With two images and a chain of four, levels 0 to 3 take images 0, 1, 1 and 1.
            const RwImage* image = levels[std::min<size_t>(static_cast<size_t>(level), levels.size() - 1)];
            RwUInt8* pixels = RwRasterLock(raster, static_cast<RwUInt8>(level), rwRASTERLOCKWRITE);
            if (pixels == nullptr)
                continue;
            // Width, height and stride are read after the lock, level by level. Coordinates past
            // the image's edge repeat its last column or row, so a level larger than its image
            // never reads outside it.
            for (RwInt32 y = 0; y < raster->height; ++y)
                for (RwInt32 x = 0; x < raster->width; ++x)
                    RwRasterEncodePixel(raster->format,
                                        RwImageGetPixelColour(image, std::min(x, image->width - 1),
                                                              std::min(y, image->height - 1)),
                                        pixels + static_cast<size_t>(y) * raster->stride + x * 4);
            RwRasterUnlock(raster);
        }
        texture = RwTextureCreate(raster);
        if (texture == nullptr)
            RwRasterDestroy(raster);
        else
        {
            RwTextureSetName(texture, name);
            RwTextureSetMaskName(texture, maskName);
            if (levels.size() > 1)
                RwTextureSetFilterMode(texture, rwFILTERLINEARMIPLINEAR);
        }
    }
    // The decoded images belong to this function and are freed on success and failure alike.
    for (RwImage* image : levels)
        RwImageDestroy(image);
    return texture;
}

RwUInt32 RwD3D9RasterGetSourceFourCC(const RwRaster* raster)
{
    // The code is kept on the parent raster, so a raster that has another as its parent reports
    // that one's.
    return raster != nullptr ? raster->parent->sourceFourCC : 0;
}

RwTexDictionary* RwTexDictionaryCreate()
{
    RwTexDictionary* dict = new RwTexDictionary;
    g_dictionaries.push_back(dict);
    return dict;
}

RwBool RwTexDictionaryDestroy(RwTexDictionary* dict)
{
    if (dict == nullptr)
        return false;
    while (!dict->textures.empty())
    {
        RwTexture* texture = dict->textures.back();
        // Removal comes before the release: a texture with other references survives
        // RwTextureDestroy, and this loop would never end if it stayed in the list. It lives on
        // with no dictionary.
        RwTexDictionaryRemoveTexture(texture);
        RwTextureDestroy(texture);
    }
    if (g_current == dict)
        g_current = nullptr;
    g_dictionaries.erase(std::remove(g_dictionaries.begin(), g_dictionaries.end(), dict), g_dictionaries.end());
    delete dict;
    return true;
}

RwTexture* RwTexDictionaryAddTexture(RwTexDictionary* dict, RwTexture* texture)
{
    if (dict == nullptr || texture == nullptr)
        return nullptr;
    // Adding a texture again keeps its place in the list and makes no duplicate.
    if (texture->dict == dict)
        return texture;
    RwTexDictionaryRemoveTexture(texture);
    dict->textures.push_back(texture);
    texture->dict = dict;
    return texture;
}

RwTexture* RwTexDictionaryRemoveTexture(RwTexture* texture)
{
    if (texture == nullptr || texture->dict == nullptr)
        return texture;
    // Taken by reference before dict is cleared. The order of the other textures is kept, and the
    // reference count is untouched.
    auto& list = texture->dict->textures;
    list.erase(std::remove(list.begin(), list.end(), texture), list.end());
    texture->dict = nullptr;
    return texture;
}

RwTexture* RwTexDictionaryFindNamedTexture(RwTexDictionary* dict, const RwChar* name)
{
    if (dict == nullptr || name == nullptr)
        return nullptr;
    // The first match in list order wins. Comparing 31 characters lets a longer name find the
    // texture stored under its cut form.
    for (RwTexture* texture : dict->textures)
        if (strncasecmp(texture->name, name, kRwTextureBaseNameLength - 1) == 0) // names are kept cut to 31
            return texture;
    return nullptr;
}

RwTexDictionary* RwTexDictionarySetCurrent(RwTexDictionary* dict)
{
    g_current = dict;
    return dict;
}

RwTexDictionary* RwTexDictionaryGetCurrent()
{
    return g_current;
}

const RwTexDictionary* RwTexDictionaryForAllTextures(const RwTexDictionary* dict, RwTextureCallBack callBack,
                                                     void* data)
{
    if (dict == nullptr)
        return nullptr;
    // Textures added during the walk are not visited, and one still to come must not be destroyed
    // by a callback, as the copy holds bare pointers.
    const std::vector<RwTexture*> textures = dict->textures; // the callback may change the list
    for (RwTexture* texture : textures)
        if (callBack(texture, data) == nullptr)
            break;
    return dict;
}

RwBool RwTexDictionaryForAllTexDictionaries(RwTexDictionaryCallBack callBack, void* data)
{
    // Walks a copy, so a callback may destroy the dictionary it is given without upsetting the
    // loop.
    const std::vector<RwTexDictionary*> dictionaries = g_dictionaries;
    for (RwTexDictionary* dict : dictionaries)
        if (callBack(dict, data) == nullptr)
            break;
    return true;
}
