#pragma once

class Texture;

// A picture of the GUI: a texture of the texture manager and its raster's
// size (0 x 0 when the picture is missing). The handle holds the manager's
// texture but does not own it; Release gives it back.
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
    // Removes the texture from the texture manager; the handle stays, empty.
    void Release();
};
