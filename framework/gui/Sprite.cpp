/*
 * Cuts frames out of a picture, places them on the screen as turned and scaled quads, and tests
 * points against them. The constructors fill the frame table either as a grid (LayOutFrames) or
 * from a list of positions (SetFrameSources). Render then looks up the current frame's record,
 * culls, works out the corners in sub-units and passes them to the derived class's Draw, which
 * supplies the texture. Contains takes the opposite way, from a screen point back into frame
 * pixels through the same Transform. Whether the picture goes away with the sprite depends on the
 * owns flag, which the derived destructors read.
 */
#include "framework/gui/Sprite.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "framework/NDSImage.h"
#include "framework/NDSUtil.h"
#include "framework/gui/GraphicsManager.h"
#include "graphics/TextureManager.h"
#include "platform/rw/RwRaster.h"

#include <climits>
#include <cmath>

namespace
{
// Truncation toward zero that stays defined for any float: a scale of
// nothing or a far-off point must not make the conversion undefined.
int Truncate(float value)
{
    // NaN compares false with everything, so it would slip past both range tests below and reach
    // the cast.
    if (std::isnan(value))
        return 0;
    // INT_MAX as a float rounds up to 2147483648, one more than an int holds, so the comparison
    // has to include equality. The next smaller float, 2147483520, still converts.
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

NDSIntRect WholeRaster(const Texture* texture)
{
    RwRaster* raster = texture != nullptr ? texture->GetRaster() : nullptr;
    if (raster == nullptr)
        return NDSIntRect();
    return NDSIntRect(0, 0, RwRasterGetWidth(raster), RwRasterGetHeight(raster));
}

NDSIntRect WholeImage(const NDSImage* image)
{
    return image != nullptr ? NDSIntRect(0, 0, image->width, image->height) : NDSIntRect();
}

// A negative count turned into size_t would ask the vector for an enormous size.
int FrameCount(int frames)
{
    return frames > 0 ? frames : 0;
}
}

Sprite::Point Sprite::Transform(int px, int py, float angle, float scaleX, float scaleY)
{
    // Scaling is truncated before the turn, so results move in whole steps: (3, 0) at scale 1.5
    // becomes 4.5, cut to 4, and a turn of 45 degrees gives 2.83 on both axes, cut to (2, 2).
    // Passing coordinates in finer units makes the loss smaller, as GetCorners does.
    const int qx = Truncate(static_cast<float>(px) * scaleX);
    const int qy = Truncate(static_cast<float>(py) * scaleY);
    const float c = CosDeg(angle);
    const float s = SinDeg(angle);
    return Point{Truncate(c * static_cast<float>(qx) - s * static_cast<float>(qy)),
                 Truncate(s * static_cast<float>(qx) + c * static_cast<float>(qy))};
}

Sprite::Sprite(int frames, int width, int height)
    : frameWidth(width)
    , frameHeight(height)
    , m_frames(static_cast<size_t>(FrameCount(frames)))
{
}

void Sprite::LayOutFrames(const NDSIntRect& source)
{
    // At least one column is kept, because the loop divides by this number; a frame wider than the
    // source or of width 0 gives a single column. A source 100 wide with frames 32 wide has 3
    // columns, so frame 4 lies in column 1 of row 1. Rows are not compared with source.h, so the
    // frame count must fit the rectangle.
    int columns = frameWidth > 0 ? source.w / frameWidth : 1;
    if (columns < 1)
        columns = 1;
    for (size_t i = 0; i < m_frames.size(); ++i)
    {
        const int index = static_cast<int>(i);
        m_frames[i].sourceX = source.x + frameWidth * (index % columns);
        m_frames[i].sourceY = source.y + frameHeight * (index / columns);
    }
}

// The list must hold a pair for each frame, as the loop runs over the frame table and cannot see
// the list's length. Without a list the sources stay at (0, 0).
void Sprite::SetFrameSources(const int positions[][2])
{
    if (positions == nullptr)
        return;
    for (size_t i = 0; i < m_frames.size(); ++i)
    {
        m_frames[i].sourceX = positions[i][0];
        m_frames[i].sourceY = positions[i][1];
    }
}

bool Sprite::IsOnScreen() const
{
    // The position is tested, not the corners, with a margin of two unscaled frame sizes on each
    // side: a frame 64 wide passes from x = -128 to kScreenWidth + 128.
    return -2 * frameWidth <= x && x <= GraphicsManager::kScreenWidth + 2 * frameWidth && -2 * frameHeight <= y &&
           y <= GraphicsManager::kScreenHeight + 2 * frameHeight;
}

void Sprite::Render()
{
    // currentFrame is public and can be set without SetFrame's check, so the record is looked up
    // with a range test here.
    const SpriteFrame* frame = GetFrameRecord(currentFrame);
    if (alpha <= 0 || frame == nullptr || !IsOnScreen())
        return;
    int corners[4][2];
    GetCorners(*frame, 0, frameWidth, corners);
    Draw(corners, *frame, GetColour());
}

void Sprite::GetCorners(const SpriteFrame& frame, int left, int width, int corners[4][2]) const
{
    constexpr int kSub = GraphicsManager::kSubUnits;
    // The anchor is transformed in whole units, the edges below in sub-units. Multiplying the edge
    // lengths by kSub before the transform means truncation drops parts of a sub-unit instead of
    // parts of a unit. With x = 100, anchor 10, width 32 and no turn or scale, the left edge is
    // (100 - 10) * 16 = 1440 and the right one 1440 + 512 = 1952, which is 122 units.
    const Point anchor = Transform(frame.anchorX, frame.anchorY, angle, scaleX, scaleY);
    const Point offset = Transform(kSub * left, 0, angle, scaleX, scaleY);
    const int p0[2] = {(x - anchor.x) * kSub + offset.x, (y - anchor.y) * kSub + offset.y};
    const Point across = Transform(kSub * width, 0, angle, scaleX, scaleY);
    const Point down = Transform(0, kSub * frameHeight, angle, scaleX, scaleY);
    const int points[4][2] = {{p0[0], p0[1]},
                              {p0[0] + across.x, p0[1] + across.y},
                              {p0[0] + across.x + down.x, p0[1] + across.y + down.y},
                              {p0[0] + down.x, p0[1] + down.y}};
    for (int i = 0; i < 4; ++i)
    {
        corners[i][0] = points[i][0];
        corners[i][1] = points[i][1];
    }
}

Color Sprite::GetColour() const
{
    // Alpha 31 gives 1.0 and alpha 15 about 0.48; the value is not clamped here.
    return Color(1.0f, 1.0f, 1.0f, static_cast<float>(alpha) / kOpaque);
}

void Sprite::SetFrame(int frame)
{
    if (frame < 0 || frame >= GetFrameCount())
    {
        DebugError("Sprite::SetFrame: frame %d outside 0..%d\n", frame, GetFrameCount() - 1);
        return;
    }
    currentFrame = frame;
}

void Sprite::SetAnchor(int anchorX, int anchorY, int frame)
{
    // Must come before the range check, which would refuse -1.
    if (frame == -1)
    {
        for (SpriteFrame& record : m_frames)
        {
            record.anchorX = anchorX;
            record.anchorY = anchorY;
        }
        return;
    }
    if (frame < 0 || frame >= GetFrameCount())
    {
        DebugError("Sprite::SetAnchor: frame %d outside 0..%d\n", frame, GetFrameCount() - 1);
        return;
    }
    m_frames[static_cast<size_t>(frame)].anchorX = anchorX;
    m_frames[static_cast<size_t>(frame)].anchorY = anchorY;
}

void Sprite::GetAnchor(int out[2]) const
{
    const SpriteFrame* frame = GetFrameRecord(currentFrame);
    out[0] = frame != nullptr ? frame->anchorX : 0;
    out[1] = frame != nullptr ? frame->anchorY : 0;
}

void Sprite::SetFrameSource(int frame, int sourceX, int sourceY)
{
    if (frame < 0 || frame >= GetFrameCount())
    {
        DebugError("Sprite::SetFrameSource: frame %d outside 0..%d\n", frame, GetFrameCount() - 1);
        return;
    }
    m_frames[static_cast<size_t>(frame)].sourceX = sourceX;
    m_frames[static_cast<size_t>(frame)].sourceY = sourceY;
}

const SpriteFrame* Sprite::GetFrameRecord(int frame) const
{
    if (frame < 0 || frame >= GetFrameCount())
        return nullptr;
    // The table gets its size in the constructor and is not resized afterwards, so the pointer
    // stays good for the sprite's lifetime.
    return &m_frames[static_cast<size_t>(frame)];
}

bool Sprite::Contains(int px, int py, int rx, int ry, int rw, int rh) const
{
    // A sprite scaled to nothing, or showing no frame, covers nothing.
    if (scaleX == 0.0f || scaleY == 0.0f || GetFrameRecord(currentFrame) == nullptr)
        return false;
    // The zero test above protects these two divisions. The result is relative to the anchor, and
    // adding the anchor makes it a frame pixel: with x = 100, scale 2, anchor 10 and no turn, px =
    // 110 gives 10 * 0.5 = 5 and u = 15.
    const Point local = Transform(px - rx - x, py - ry - y, -angle, 1.0f / scaleX, 1.0f / scaleY);
    int anchor[2];
    GetAnchor(anchor);
    const int u = local.x + anchor[0];
    const int v = local.y + anchor[1];
    // The right and bottom edges are excluded, so rectangles side by side do not share a pixel.
    return 0 <= u && u < rw && 0 <= v && v < rh;
}

bool Sprite::HitTest(int px, int py) const
{
    return Contains(px, py, 0, 0, frameWidth, frameHeight);
}

TextureSprite::TextureSprite(Texture* texture_, int frames, int width, int height)
    : TextureSprite(texture_, WholeRaster(texture_), frames, width, height)
{
}

TextureSprite::TextureSprite(Texture* texture_, const NDSIntRect& source, int frames, int width, int height)
    : Sprite(frames, width, height)
{
    // texture belongs to Sprite, so it cannot be named in this class's initialiser list.
    texture = texture_;
    LayOutFrames(source);
}

TextureSprite::TextureSprite(Texture* texture_, const NDSIntRect& source)
    : TextureSprite(texture_, source, 1, source.w, source.h)
{
}

TextureSprite::TextureSprite(Texture* texture_) : TextureSprite(texture_, WholeRaster(texture_))
{
}

TextureSprite::TextureSprite(Texture* texture_, int frames, const int positions[][2], int width, int height)
    : Sprite(frames, width, height)
{
    texture = texture_;
    SetFrameSources(positions);
}

TextureSprite::~TextureSprite()
{
    // Release is pure in Sprite, so the base destructor cannot call it and each derived class does
    // so itself. A call from a destructor also reaches only this class's version, not an override
    // further down.
    if (owns)
        Release();
}

void TextureSprite::Release()
{
    // This does not look at owns: an explicit call removes the texture in either case.
    TextureManager::Instance()->RemoveTexture(texture);
    texture = nullptr;
}

void TextureSprite::Draw(const int corners[4][2], const SpriteFrame& frame, const Color& colour)
{
    GraphicsManager::Instance()->DrawTextureQuad(
        texture, corners, depth, NDSIntRect(frame.sourceX, frame.sourceY, frameWidth, frameHeight), colour);
}

ImageSprite::ImageSprite(NDSImage* image, int frames, int width, int height)
    : ImageSprite(image, WholeImage(image), frames, width, height)
{
}

ImageSprite::ImageSprite(NDSImage* image, const NDSIntRect& source, int frames, int width, int height)
    : Sprite(frames, width, height)
    , m_image(image)
{
    texture = image != nullptr ? image->texture : nullptr;
    LayOutFrames(source);
}

ImageSprite::ImageSprite(NDSImage* image, const NDSIntRect& source) : ImageSprite(image, source, 1, source.w, source.h)
{
}

ImageSprite::ImageSprite(NDSImage* image, int frames, const int positions[][2], int width, int height)
    : Sprite(frames, width, height)
    , m_image(image)
{
    texture = image != nullptr ? image->texture : nullptr;
    SetFrameSources(positions);
}

ImageSprite::~ImageSprite()
{
    if (owns)
        Release();
}

void ImageSprite::Release()
{
    // Deleting null is harmless, so the destructor may follow an explicit Release. Other sprites
    // holding the same handle must not be drawn after this.
    delete m_image; // its destructor gives the texture back
    m_image = nullptr;
    texture = nullptr;
}

void ImageSprite::Draw(const int corners[4][2], const SpriteFrame& frame, const Color& colour)
{
    // The handle's texture, not a copy: a released image draws nothing.
    Texture* current = m_image != nullptr ? m_image->texture : nullptr;
    GraphicsManager::Instance()->DrawTextureQuad(
        current, corners, depth, NDSIntRect(frame.sourceX, frame.sourceY, frameWidth, frameHeight), colour);
}
