/*
 * Draws a value as a bar in two pieces cut from one sprite, the filled part from one frame and the
 * rest from the other; the gauge owns the sprite, answers hit tests through it and leaves the
 * quads to the graphics manager.
 */
#include "framework/gui/Gauge.h"

#include "core/Color.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/Sprite.h"

namespace
{
constexpr int kEmptyFrame = 0;
constexpr int kFullFrame = 1;

// One piece: `width` units of the frame from source x offset `from`, its
// left edge `left` units along the bar from the frame's own corner.
void DrawPiece(Sprite& sprite, int frameIndex, int from, int width, int left)
{
    const SpriteFrame* frame = sprite.GetFrameRecord(frameIndex);
    if (frame == nullptr || width <= 0)
        return;
    int corners[4][2];
    sprite.GetCorners(*frame, left, width, corners);
    sprite.SetFrame(frameIndex);
    GraphicsManager::Instance()->DrawTextureQuad(sprite.texture, corners, sprite.depth,
                                                 NDSIntRect(frame->sourceX + from, frame->sourceY, width,
                                                            sprite.frameHeight),
                                                 sprite.GetColour());
}
}

Gauge::Gauge(Sprite* sprite) : m_sprite(sprite)
{
    if (m_sprite != nullptr)
        m_sprite->SetFrame(kEmptyFrame);
}

// Defined here because the header only declares Sprite, and the unique_ptr needs the whole type to
// delete it.
Gauge::~Gauge() = default;

void Gauge::Render()
{
    if (m_sprite == nullptr || value < 0 || value > kFull || m_sprite->alpha == 0)
        return;
    const int frameWidth = m_sprite->frameWidth;
    int filled = 0;
    if (value > 0)
    {
        // The division cuts toward zero: 254 units at value 32 give 64 filled here and 190 empty
        // below, taken from source offset 64. A 64-unit bar at value 1 gives 0, which DrawPiece
        // drops.
        filled = frameWidth * value / kFull;
        DrawPiece(*m_sprite, kFullFrame, 0, filled, 0);
    }
    if (value <= kFull - 1)
    {
        const int empty = (kFull - value) * frameWidth / kFull;
        DrawPiece(*m_sprite, kEmptyFrame, frameWidth - empty, empty, filled);
    }
}

bool Gauge::HitTest(int x, int y)
{
    return m_sprite != nullptr && m_sprite->HitTest(x, y);
}
