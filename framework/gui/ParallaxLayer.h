#pragma once

class Texture;

// One horizontal picture strip of a side view that repeats sideways: it
// shows 1024 texels of its picture, one per unit, from the offset on,
// wrapping around the picture's width, as many units high as the picture.
class ParallaxLayer
{
public:
    ParallaxLayer() = default;
    ~ParallaxLayer() = default;
    ParallaxLayer(const ParallaxLayer&) = delete;
    ParallaxLayer& operator=(const ParallaxLayer&) = delete;

    bool Load(const char* path);
    void Release();
    // Never negative: a negative offset becomes 0.
    void SetOffset(float x);
    void Scroll(float dx);
    // Nothing without a picture.
    void Render();

    // The first texel column shown.
    int GetStartTexel() const;
    Texture* GetTexture() const { return m_texture; }
    float GetOffset() const { return m_offset; }

    int y = 0;
    int depth = 8192;
    // The owner multiplies its scroll position by it.
    float scrollSpeed = 1.0f;

private:
    Texture* m_texture = nullptr;
    float m_offset = 0.0f;
};
