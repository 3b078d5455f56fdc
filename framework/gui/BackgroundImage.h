#pragma once

class Texture;

// The full-screen picture a state draws behind everything else.
class BackgroundImage
{
public:
    BackgroundImage() = default;
    ~BackgroundImage() = default;
    BackgroundImage(const BackgroundImage&) = delete;
    BackgroundImage& operator=(const BackgroundImage&) = delete;

    // False (texture none) when the picture is missing.
    bool Load(const char* path);
    // At the origin, depth 8192; nothing when nothing is loaded.
    void Render();
    void Release();
    Texture* GetTexture() const { return m_texture; }

private:
    Texture* m_texture = nullptr;
};
