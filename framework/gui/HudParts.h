#pragma once

#include "framework/NDSIntRect.h"

#include <memory>

class Button;
class ImageSprite;
class NDSTextBox;
class Sprite;
class TextureSprite;

// The pieces every HUD panel is built from, made and placed one way.

// An image sprite over a new handle of the picture, which it owns: frames
// of width x height laid out in the source rectangle.
std::unique_ptr<ImageSprite> MakeOwnedImageSprite(const char* path, const NDSIntRect& source, int frames, int width,
                                                  int height);
// One frame: the source rectangle.
std::unique_ptr<ImageSprite> MakeOwnedImageSprite(const char* path, const NDSIntRect& source);
// A sprite over the texture manager's picture; with owns set, deleting it
// removes the texture from the manager.
std::unique_ptr<TextureSprite> MakeTextureSprite(const char* path, const NDSIntRect& source, int frames, int width,
                                                 int height, bool owns);
std::unique_ptr<TextureSprite> MakeTextureSprite(const char* path, const NDSIntRect& source, bool owns);

// A text box with its alignment indices and one scale both ways.
std::unique_ptr<NDSTextBox> MakeTextBox(int width, int height, int horizontalAlignment, int verticalAlignment,
                                        float scale);

// The sprite at the placement, its depth the placement's plus the panel's
// base depth. Nothing for a null sprite.
void PlaceSprite(Sprite* sprite, const NDSPoint3& at, int depthOffset = 0);
void PlaceButton(Button* button, const NDSPoint3& at, int depthOffset = 0);
// The text box's origin and depth likewise.
void PlaceTextBox(NDSTextBox* box, const NDSPoint3& at, int depthOffset = 0);

// A frame index that came from data or a caller, kept inside the sprite's
// frames (logged when it was not).
int BoundedFrame(const Sprite& sprite, int frame, const char* what);
