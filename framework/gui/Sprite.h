#pragma once

#include "core/Color.h"
#include "framework/NDSIntRect.h"

#include <vector>

class Texture;
struct NDSImage;

// One frame of a sprite: where it lies in the texture and the anchor point
// inside it (frame pixels).
struct SpriteFrame
{
    int sourceX = 0;
    int sourceY = 0;
    int anchorX = 0;
    int anchorY = 0;
};

// A picture cut out of a texture and placed on the 1024 x 768 virtual
// screen: its frame's anchor lands on (x, y), it turns (degrees, clockwise on
// the screen) and scales about that point, fades by a 5-bit alpha and draws as
// one textured quad. All frames share one size. Owners set the public fields
// directly.
class Sprite
{
public:
    static constexpr int kOpaque = 31;

    // x, y, a point of the sprite's own frame (relative to the anchor's
    // position) turned and scaled the way the sprite draws: the scale first,
    // each step truncated to whole units.
    struct Point
    {
        int x = 0;
        int y = 0;
    };
    static Point Transform(int px, int py, float angle, float scaleX, float scaleY);

    virtual ~Sprite() = default;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // Culls, then draws the current frame (nothing at alpha 0).
    virtual void Render();
    // Gives the picture back to the texture manager.
    virtual void Release() = 0;
    // A frame outside 0..count-1 is refused with a logged error.
    virtual void SetFrame(int frame);
    // corners in sixteenths of a unit, in the order top-left, top-right,
    // bottom-right, bottom-left of the frame.
    virtual void Draw(const int corners[4][2], const SpriteFrame& frame, const Color& colour) = 0;

    // frame -1: every frame.
    void SetAnchor(int anchorX, int anchorY, int frame);
    // The current frame's anchor.
    void GetAnchor(int out[2]) const;
    void SetFrameSource(int frame, int sourceX, int sourceY);
    const SpriteFrame* GetFrameRecord(int frame) const;
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }

    // The point lies in the rectangle (rx, ry, rw, rh) of the current frame,
    // after undoing position, anchor, rotation and scale.
    bool Contains(int px, int py, int rx, int ry, int rw, int rh) const;
    // On the whole current frame.
    bool HitTest(int px, int py) const;
    // The corners (sixteenths of a unit) of a piece `width` units wide that
    // starts `left` units into the frame, placed, turned and scaled as the
    // sprite draws the whole frame (left 0, the frame width).
    void GetCorners(const SpriteFrame& frame, int left, int width, int corners[4][2]) const;
    // Opaque white at the sprite's alpha.
    Color GetColour() const;
    // True when the position lies close enough to the screen to be drawn.
    bool IsOnScreen() const;

    void SetDepth(int value) { depth = value; }
    int GetDepth() const { return depth; }

    int x = 0;
    int y = 0;
    int depth = 0;
    int currentFrame = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int alpha = kOpaque;
    float angle = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    Texture* texture = nullptr;
    // Deleting the sprite gives its picture back (see the derived classes).
    bool owns = false;

protected:
    Sprite(int frames, int width, int height);

    // Frame i at (x + w (i mod columns), y + h (i div columns)) of the source
    // rectangle, columns = its width / the frame width: left to right, then
    // the next row.
    void LayOutFrames(const NDSIntRect& source);
    void SetFrameSources(const int positions[][2]);

private:
    std::vector<SpriteFrame> m_frames;
};

// A sprite over a texture of the texture manager. With `owns` set, deleting
// it removes the texture from the manager.
class TextureSprite : public Sprite
{
public:
    // Frames laid out over the whole raster.
    TextureSprite(Texture* texture, int frames, int width, int height);
    // Frames laid out in the source rectangle.
    TextureSprite(Texture* texture, const NDSIntRect& source, int frames, int width, int height);
    // One frame: the rectangle.
    TextureSprite(Texture* texture, const NDSIntRect& source);
    // One frame: the whole raster.
    explicit TextureSprite(Texture* texture);
    // Frames at the listed positions.
    TextureSprite(Texture* texture, int frames, const int positions[][2], int width, int height);
    ~TextureSprite() override;

    void Release() override;
    void Draw(const int corners[4][2], const SpriteFrame& frame, const Color& colour) override;
};

// A sprite over an image handle. With `owns` set, deleting it releases and
// deletes the handle (which gives the texture back); a sprite that does not
// own its image leaves the shared texture alone.
class ImageSprite : public Sprite
{
public:
    ImageSprite(NDSImage* image, int frames, int width, int height);
    ImageSprite(NDSImage* image, const NDSIntRect& source, int frames, int width, int height);
    ImageSprite(NDSImage* image, const NDSIntRect& source);
    ImageSprite(NDSImage* image, int frames, const int positions[][2], int width, int height);
    ~ImageSprite() override;

    // Releases the image and deletes the handle, owned or not.
    void Release() override;
    void Draw(const int corners[4][2], const SpriteFrame& frame, const Color& colour) override;
    NDSImage* GetImage() const { return m_image; }

private:
    NDSImage* m_image = nullptr;
};
