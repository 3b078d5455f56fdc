#pragma once

#include "platform/rw/RpUserData.h"
#include "platform/rw/RwPlugin.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwTypes.h"

#include <vector>

struct RwRaster;
struct RwStream;
struct RwTexDictionary;

constexpr int kRwTextureBaseNameLength = 32;

// A raster with a name, sampling modes and a reference count. RwTextureDestroy
// drops one reference; the last one takes the texture out of its dictionary
// and destroys it with its raster.
struct RwTexture
{
    RwRaster* raster = nullptr;
    RwTexDictionary* dict = nullptr;
    RwChar name[kRwTextureBaseNameLength] = {};
    RwChar mask[kRwTextureBaseNameLength] = {};
    RwUInt32 filterAddressing = 0; // filter in bits 0-7, address u in 8-11, v in 12-15
    RwInt32 refCount = 1;
    RwInt32 maxAnisotropy = 1;
    RpUserDataList userData;
};

RwPluginRegistry& RwTexturePluginRegistry();

// The texture takes the raster (destroyed with it). Filter linear, wrap.
RwTexture* RwTextureCreate(RwRaster* raster);
RwBool RwTextureDestroy(RwTexture* texture);
RwTexture* RwTextureAddRef(RwTexture* texture);
RwInt32 RwTextureGetRefCount(const RwTexture* texture);
// Names longer than 31 characters are cut.
RwTexture* RwTextureSetName(RwTexture* texture, const RwChar* name);
RwTexture* RwTextureSetMaskName(RwTexture* texture, const RwChar* maskName);
const RwChar* RwTextureGetName(const RwTexture* texture);
const RwChar* RwTextureGetMaskName(const RwTexture* texture);
// The old raster is destroyed unless it is the new one.
RwTexture* RwTextureSetRaster(RwTexture* texture, RwRaster* raster);
RwRaster* RwTextureGetRaster(const RwTexture* texture);
RwTexDictionary* RwTextureGetDictionary(const RwTexture* texture);

RwTexture* RwTextureSetFilterMode(RwTexture* texture, RwTextureFilterMode filter);
RwTextureFilterMode RwTextureGetFilterMode(const RwTexture* texture);
RwTexture* RwTextureSetAddressing(RwTexture* texture, RwTextureAddressMode mode);
RwTexture* RwTextureSetAddressingU(RwTexture* texture, RwTextureAddressMode mode);
RwTexture* RwTextureSetAddressingV(RwTexture* texture, RwTextureAddressMode mode);
RwTextureAddressMode RwTextureGetAddressingU(const RwTexture* texture);
RwTextureAddressMode RwTextureGetAddressingV(const RwTexture* texture);

// Anisotropic filtering level (1 = off), clamped to what the kit supports.
// Every texture carries its level, so the plug-in needs no attaching: true.
RwBool RpAnisotPluginAttach();
RwInt8 RpAnisotGetMaxSupportedMaxAnisotropy();
RwTexture* RpAnisotTextureSetMaxAnisotropy(RwTexture* texture, RwInt32 value);
RwInt32 RpAnisotTextureGetMaxAnisotropy(const RwTexture* texture);

// The global mipmap switches, read when a texture read creates its raster.
RwBool RwTextureSetMipmapping(RwBool enable);
RwBool RwTextureGetMipmapping();
RwBool RwTextureSetAutoMipmapping(RwBool enable);
RwBool RwTextureGetAutoMipmapping();

// User-data arrays of a texture.
RwInt32 RwTextureAddUserDataArray(RwTexture* texture, const RwChar* name, RpUserDataFormat format,
                                  RwInt32 numElements);
RpUserDataArray* RwTextureGetUserDataArray(RwTexture* texture, RwInt32 index);
RwInt32 RwTextureGetUserDataArrayCount(const RwTexture* texture);

// Texture reads by name. RwTextureRead answers from the current dictionary
// (adding a reference) or calls the read callback, adding what it returns to
// the current dictionary. The default callback reads the image (and mask)
// through RwImageRead and makes a raster from it.
using RwTextureCallBackRead = RwTexture* (*)(const RwChar* name, const RwChar* maskName);
RwTexture* RwTextureRead(const RwChar* name, const RwChar* maskName);
RwBool RwTextureSetReadCallBack(RwTextureCallBackRead callBack);
RwTextureCallBackRead RwTextureGetReadCallBack();
RwTexture* RwTextureReadDefault(const RwChar* name, const RwChar* maskName);
// Reads name + ".dds" along the image path into an 8888 texture (mip levels kept).
RwTexture* RwD3D9DDSTextureRead(const RwChar* name, const RwChar* maskName);
// The compression of the DDS file a raster came from ('DXT1' .. 'DXT5'), else 0.
RwUInt32 RwD3D9RasterGetSourceFourCC(const RwRaster* raster);

// The texture reference of a material: chunk 6 {Struct: filter and addressing,
// String name, String mask, Extension}; reading calls RwTextureRead.
RwTexture* RwTextureStreamRead(RwStream* stream); // after the chunk header
const RwTexture* RwTextureStreamWrite(const RwTexture* texture, RwStream* stream);
RwUInt32 RwTextureStreamGetSize(const RwTexture* texture); // payload bytes

// Dictionaries: an ordered list of textures, each in at most one dictionary.
struct RwTexDictionary
{
    std::vector<RwTexture*> textures;
};

RwTexDictionary* RwTexDictionaryCreate();
// Destroys every texture in it (each loses one reference) and the dictionary.
RwBool RwTexDictionaryDestroy(RwTexDictionary* dict);
// Takes the texture out of any other dictionary first.
RwTexture* RwTexDictionaryAddTexture(RwTexDictionary* dict, RwTexture* texture);
RwTexture* RwTexDictionaryRemoveTexture(RwTexture* texture);
// By name, without regard to letter case.
RwTexture* RwTexDictionaryFindNamedTexture(RwTexDictionary* dict, const RwChar* name);
RwTexDictionary* RwTexDictionarySetCurrent(RwTexDictionary* dict);
RwTexDictionary* RwTexDictionaryGetCurrent();
using RwTextureCallBack = RwTexture* (*)(RwTexture* texture, void* data);
// Until a callback returns null; the callback may remove the texture.
const RwTexDictionary* RwTexDictionaryForAllTextures(const RwTexDictionary* dict, RwTextureCallBack callBack,
                                                     void* data);
using RwTexDictionaryCallBack = RwTexDictionary* (*)(RwTexDictionary* dict, void* data);
RwBool RwTexDictionaryForAllTexDictionaries(RwTexDictionaryCallBack callBack, void* data);

// The platform-independent dictionary stream (chunk 0x23). Read starts after
// the chunk header (RwStreamFindChunk); write writes the whole chunk.
RwTexDictionary* RtPITexDictionaryStreamRead(RwStream* stream);
RwTexDictionary* RtPITexDictionaryStreamWrite(RwTexDictionary* dict, RwStream* stream);
