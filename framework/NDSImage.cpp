#include "framework/NDSImage.h"

#include "graphics/TextureManager.h"
#include "platform/rw/RwRaster.h"

NDSImage::NDSImage(const char* path, const char* maskPath, bool mipmap)
{
    texture = TextureManager::Instance()->GetTexture(path, maskPath, mipmap);
    if (texture != nullptr && texture->GetRaster() != nullptr)
    {
        width = RwRasterGetWidth(texture->GetRaster());
        height = RwRasterGetHeight(texture->GetRaster());
    }
}

NDSImage::~NDSImage()
{
    Release();
}

NDSImage* NDSImage::Create(const char* path)
{
    return new NDSImage(path, nullptr, false);
}

void NDSImage::Release()
{
    if (texture != nullptr)
        TextureManager::Instance()->RemoveTexture(texture);
    texture = nullptr;
    width = 0;
    height = 0;
}
