#pragma once

class Texture;

// A picture of the GUI: a texture of the texture manager and its raster's
// size (0 x 0 when the picture is missing). Each handle holds one reference
// of the texture; Release gives it back, and the last handle of a texture
// removes it from the manager.
struct NDSImage
{
    int width = 0;
    int height = 0;
    Texture* texture = nullptr;

    // mipmap: the texture manager's mip-map flag.
    NDSImage(const char* path, const char* maskPath, bool mipmap);
    ~NDSImage();
    NDSImage(const NDSImage&) = delete;
    NDSImage& operator=(const NDSImage&) = delete;

    // A new handle for the path, without mask or mip maps.
    static NDSImage* Create(const char* path);
    // Gives the texture back (removed from the texture manager when no other
    // handle holds it); the handle stays, empty.
    void Release();
};
