#pragma once

#include <memory>

class ImageSprite;

// The butterfly of the walk maps: flaps through six frames of its bank and
// flies a fixed closed loop around its origin, 120 map pixels a second at
// the speed 1024. Its picture ("<PP>\Walkies\Butterfly.tga", 12 frames of
// 64 x 64) is drawn at origin plus offset once the first update placed it.
class Butterfly
{
public:
    static constexpr const char* kPicture = "<PP>\\Walkies\\Butterfly.tga";
    static constexpr int kFrameCount = 12;
    static constexpr int kFrameSize = 64;
    static constexpr int kLoopPoints = 18;
    static constexpr int kFramesPerBank = 6;
    static constexpr int kDepth = 8;
    static constexpr int kProgressPerSegment = 1024;
    static constexpr float kFlapSeconds = 0.05f;

    Butterfly();
    ~Butterfly();
    Butterfly(const Butterfly&) = delete;
    Butterfly& operator=(const Butterfly&) = delete;

    void Update(float dt);
    // Draws the picture once it is placed.
    void Render();
    const ImageSprite* GetSprite() const { return m_sprite.get(); }

    // The offset from the origin, in map pixels.
    void GetOffset(float* x, float* y) const;
    void SetOrigin(float x, float y);
    void SetScale(float x, float y);
    void SetSpeed(int speed) { m_speed = speed; }
    // 0: frames 0..5, otherwise frames 6..11.
    void SetBank(int bank);

    int GetFrame() const { return m_frame; }
    int GetProgress() const { return m_progress; }
    bool IsPlaced() const { return m_placed; }
    // The map position the picture is placed at: origin plus offset.
    void GetPosition(float* x, float* y) const;

    // A loop control point scaled to map pixels (index taken modulo 18).
    static void GetLoopPoint(int index, int* x, int* y);

private:
    int FirstFrame() const { return m_bank == 0 ? 0 : kFramesPerBank; }

    float m_flapTimer = 0.0f;
    int m_progress = 0;
    int m_speed = kProgressPerSegment;
    int m_bank = 0;
    int m_frame = 0;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    bool m_placed = false;
    std::unique_ptr<ImageSprite> m_sprite;
};
