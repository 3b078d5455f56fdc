/*
 * Fetches a picture from the texture manager, draws it at the far depth and gives it back. The
 * destructor releases nothing, so the owner has to call Release.
 */
#include "framework/gui/BackgroundImage.h"

#include "framework/gui/GraphicsManager.h"
#include "graphics/TextureManager.h"

bool BackgroundImage::Load(const char* path)
{
    m_texture = TextureManager::Instance()->GetTexture(path, nullptr, false);
    return m_texture != nullptr;
}

void BackgroundImage::Render()
{
    if (m_texture != nullptr)
        GraphicsManager::Instance()->DrawTexture(m_texture, 0, 0, GraphicsManager::kFarDepth);
}

void BackgroundImage::Release()
{
    TextureManager::Instance()->RemoveTexture(m_texture);
    m_texture = nullptr;
}
