/*
 * Builds a private skin texture for one model by copying colour variants into it through masks.
 * The calls go Load, then Blend for each variant, then ApplyTo, and Release before the model or
 * this object goes. A Blend that fails leaves the skin as it was, so the caller can carry on with
 * the rest.
 */
#include "pet/ComposedTexture.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "framework/Model.h"
#include "graphics/BlendClump.h"
#include "graphics/TextureManager.h"
#include "graphics/TextureUtil.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"

namespace
{
// Read with no dictionary current: the texture is found in none and joins none.
std::unique_ptr<Texture> ReadPrivate(const char* path)
{
    RwTexDictionary* current = RwTexDictionaryGetCurrent();
    RwTexDictionarySetCurrent(nullptr);
    auto texture = std::make_unique<Texture>();
    const std::string resolved = FileSystem::Instance()->ResolvePath(path);
    const bool loaded = texture->Load(resolved.c_str(), nullptr);
    // Put back before the result is looked at, so a failed read also leaves the caller's
    // dictionary current.
    RwTexDictionarySetCurrent(current);
    if (!loaded)
        return nullptr;
    return texture;
}

// The same size and the same bytes a pixel: a picture with an alpha channel
// and one without are laid out alike (the latter's fourth byte is 255), so
// a skin, colours and mask of either kind blend with each other.
bool SameShape(const RwRaster* a, const RwRaster* b)
{
    return RwRasterGetWidth(a) == RwRasterGetWidth(b) && RwRasterGetHeight(a) == RwRasterGetHeight(b) &&
           RwRasterFormatBytesPerPixel(RwRasterGetFormat(a)) == RwRasterFormatBytesPerPixel(RwRasterGetFormat(b));
}
}

ComposedTexture::ComposedTexture() = default;
ComposedTexture::~ComposedTexture() = default;

bool ComposedTexture::Load(const char* path)
{
    // Deletes an earlier texture without touching the material that may use it, so Release has to
    // come first, as in Avatar::ComposeTextures.
    m_texture = ReadPrivate(path);
    if (m_texture == nullptr)
        DebugError("ComposedTexture: could not read the skin \"%s\"\n", path);
    return m_texture != nullptr;
}

void ComposedTexture::Blend(const char* sourcePath, const char* maskPath)
{
    if (m_texture == nullptr)
        return;
    const std::unique_ptr<Texture> source = ReadPrivate(sourcePath);
    const std::unique_ptr<Texture> mask = ReadPrivate(maskPath);
    if (source == nullptr || mask == nullptr)
    {
        DebugError("ComposedTexture: could not read \"%s\" or its mask \"%s\"\n", sourcePath, maskPath);
        return;
    }
    const RwRaster* target = m_texture->GetRaster();
    // The masked copy pairs the pixels of all three pictures, so it runs only when their layouts
    // agree.
    if (!SameShape(target, source->GetRaster()) || !SameShape(target, mask->GetRaster()))
    {
        DebugError("ComposedTexture: \"%s\" (%d x %d) or its mask does not match the skin \"%s\" (%d x %d)\n",
                   sourcePath, RwRasterGetWidth(source->GetRaster()), RwRasterGetHeight(source->GetRaster()),
                   m_texture->GetFilePath().c_str(), RwRasterGetWidth(target), RwRasterGetHeight(target));
        return;
    }
    CopyTexturePixelsByMask(m_texture->GetRwTexture(), source->GetRwTexture(), mask->GetRwTexture());
}

void ComposedTexture::ApplyTo(Model& model) const
{
    // The model gets a plain pointer and m_texture stays the owner, which is why Release must
    // clear the material.
    if (model.GetClump() != nullptr && m_texture != nullptr)
        model.GetClump()->SetMaterialTexture(0, 0, m_texture.get());
}

void ComposedTexture::Release(Model& model)
{
    if (m_texture == nullptr)
        return;
    // The material lets go before the texture is deleted. With no skin loaded this is not reached,
    // so the model keeps the texture it has.
    if (model.GetClump() != nullptr)
        model.GetClump()->ClearMaterialTexture(0, 0);
    m_texture.reset();
}
