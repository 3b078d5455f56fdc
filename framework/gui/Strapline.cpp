/*
 * Draws a band by moving one sprite along the screen and rendering it once per copy. The
 * constructor loads the picture and fixes the number of copies; after Release, Render draws
 * nothing.
 */
#include "framework/gui/Strapline.h"

#include "core/Debug.h"
#include "framework/NDSImage.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/Sprite.h"

Strapline::Strapline(const std::string& imagePath, int x, int y, int depth)
    : m_x(x)
    , m_y(y)
    , m_depth(depth)
{
    NDSImage* image = NDSImage::Create(imagePath.c_str());
    const int imageWidth = image->width;
    m_slice = std::make_unique<ImageSprite>(image, NDSIntRect(0, 0, kSliceWidth, kSliceHeight));
    // Makes the sprite delete the image handle when it is destroyed.
    m_slice->owns = true;
    m_slice->x = x;
    m_slice->y = y;
    m_slice->depth = depth;
    // A missing picture has no width to divide the screen by: no slices.
    if (imageWidth > 0)
        m_count = GraphicsManager::kScreenWidth / imageWidth;
    else
        DebugError("Strapline: no picture %s\n", imagePath.c_str());
}

// Defined here because unique_ptr needs the complete ImageSprite, which the header only declares.
Strapline::~Strapline() = default;

void Strapline::Render()
{
    if (m_slice == nullptr)
        return;
    for (int i = 0; i < m_count; ++i)
    {
        m_slice->x = m_x + i * m_slice->frameWidth;
        m_slice->y = m_y;
        m_slice->depth = m_depth;
        m_slice->Render();
    }
}

void Strapline::Release()
{
    m_slice.reset();
}
