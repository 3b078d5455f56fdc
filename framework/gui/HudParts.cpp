/*
 * Builds and places the sprites, buttons and text boxes of the panels. The makers hand the new
 * object to the caller, with an owns flag that settles whether the picture goes with the sprite;
 * the placers add a base depth to the placement's own and skip null, so optional parts need no
 * check by the caller.
 */
#include "framework/gui/HudParts.h"

#include "core/Debug.h"
#include "framework/NDSImage.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "graphics/TextureManager.h"

std::unique_ptr<ImageSprite> MakeOwnedImageSprite(const char* path, const NDSIntRect& source, int frames, int width,
                                                  int height)
{
    auto sprite = std::make_unique<ImageSprite>(NDSImage::Create(path), source, frames, width, height);
    sprite->owns = true;
    return sprite;
}

std::unique_ptr<ImageSprite> MakeOwnedImageSprite(const char* path, const NDSIntRect& source)
{
    return MakeOwnedImageSprite(path, source, 1, source.w, source.h);
}

std::unique_ptr<TextureSprite> MakeTextureSprite(const char* path, const NDSIntRect& source, int frames, int width,
                                                 int height, bool owns)
{
    Texture* texture = TextureManager::Instance()->GetTexture(path, nullptr, false);
    auto sprite = std::make_unique<TextureSprite>(texture, source, frames, width, height);
    // Several sprites may be made over the same path, so owns fits only the one whose end should
    // also end the texture.
    sprite->owns = owns;
    return sprite;
}

std::unique_ptr<TextureSprite> MakeTextureSprite(const char* path, const NDSIntRect& source, bool owns)
{
    return MakeTextureSprite(path, source, 1, source.w, source.h, owns);
}

std::unique_ptr<NDSTextBox> MakeTextBox(int width, int height, int horizontalAlignment, int verticalAlignment,
                                        float scale)
{
    auto box = std::make_unique<NDSTextBox>(width, height);
    box->horizontalAlignment = horizontalAlignment;
    box->verticalAlignment = verticalAlignment;
    box->SetScale(scale, scale);
    return box;
}

void PlaceSprite(Sprite* sprite, const NDSPoint3& at, int depthOffset)
{
    if (sprite == nullptr)
        return;
    sprite->x = at.x;
    sprite->y = at.y;
    // Set afresh, not added to the old depth, so placing twice with the same offset gives the same
    // result.
    sprite->depth = at.z + depthOffset;
}

void PlaceButton(Button* button, const NDSPoint3& at, int depthOffset)
{
    // Only the button's sprite is moved, and PlaceSprite covers a button without one.
    if (button != nullptr)
        PlaceSprite(button->GetSprite(), at, depthOffset);
}

void PlaceTextBox(NDSTextBox* box, const NDSPoint3& at, int depthOffset)
{
    if (box != nullptr)
        box->SetPosition(at.x, at.y, at.z + depthOffset);
}

int BoundedFrame(const Sprite& sprite, int frame, const char* what)
{
    const int last = sprite.GetFrameCount() - 1;
    if (frame >= 0 && frame <= last)
        return frame;
    DebugError("%s: frame %d outside 0..%d\n", what, frame, last);
    // With 4 frames, 7 becomes 3 and -2 becomes 0. A sprite without frames has last -1, so each
    // index is logged and answered as 0 instead of a negative one.
    return frame < 0 || last < 0 ? 0 : last;
}
