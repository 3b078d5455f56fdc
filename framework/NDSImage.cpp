#include "framework/NDSImage.h"

#include "graphics/TextureManager.h"
#include "platform/rw/RwRaster.h"

#include <map>

namespace
{
// How many handles hold each texture. The texture manager deletes a texture
// for every holder at once, so a handle gives it back only when it is the
// last one: two message boxes share the OK button's picture, and closing one
// must not pull the picture from under the other.
std::map<Texture*, int>& Holders()
{
    static std::map<Texture*, int> holders;
    return holders;
}
}

NDSImage::NDSImage(const char* path, const char* maskPath, bool mipmap)
{
    texture = TextureManager::Instance()->GetTexture(path, maskPath, mipmap);
    if (texture != nullptr)
        ++Holders()[texture];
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
    {
        auto holder = Holders().find(texture);
        if (holder == Holders().end() || --holder->second <= 0)
        {
            if (holder != Holders().end())
                Holders().erase(holder);
            TextureManager::Instance()->RemoveTexture(texture);
        }
    }
    texture = nullptr;
    width = 0;
    height = 0;
}
