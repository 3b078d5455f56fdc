/*
 * Flies the butterfly round a closed path of 18 points and flaps its wings. Update advances the
 * frame, takes the offset on the curve at the present progress, moves the progress on for the next
 * call and places the sprite. What the setters store reaches the sprite with the following Update.
 */
#include "pet/Butterfly.h"

#include "framework/NDSImage.h"
#include "framework/NDSUtil.h"
#include "framework/gui/Sprite.h"
#include "pet/NDSIntPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// The loop on the handheld's 256 x 192 grid; map pixels are four times that.
const int kLoopPath[Butterfly::kLoopPoints][2] = {
    {0, 0},     {-30, -10}, {-20, 40},  {45, 15},   {35, -40}, {15, -50}, {30, -15}, {-10, -40}, {-10, -10},
    {-50, -30}, {-30, -50}, {-40, 0},   {-25, 10},  {-35, 35}, {-15, 50}, {25, 40},  {35, 35},   {35, 15},
};
constexpr int kGridToMap = 4;
constexpr int kFractionBits = 10;
}

Butterfly::Butterfly()
    : m_sprite(std::make_unique<ImageSprite>(NDSImage::Create(kPicture), kFrameCount, kFrameSize, kFrameSize))
{
    // The butterfly's picture is its own: deleting the sprite gives it back.
    m_sprite->owns = true;
    m_sprite->SetDepth(kDepth);
}

// Defined here because unique_ptr needs the complete ImageSprite to delete it, and the header only
// declares the class.
Butterfly::~Butterfly() = default;

void Butterfly::Render()
{
    if (m_placed)
        m_sprite->Render();
}

void Butterfly::GetLoopPoint(int index, int* x, int* y)
{
    // The second modulo brings negative indexes into range: -1 becomes 17, the point before the
    // start.
    const int i = ((index % kLoopPoints) + kLoopPoints) % kLoopPoints;
    *x = kLoopPath[i][0] * kGridToMap;
    *y = kLoopPath[i][1] * kGridToMap;
}

void Butterfly::SetOrigin(float x, float y)
{
    m_originX = x;
    m_originY = y;
}

void Butterfly::SetScale(float x, float y)
{
    m_scaleX = x;
    m_scaleY = y;
}

void Butterfly::SetBank(int bank)
{
    m_bank = bank;
    m_frame = FirstFrame();
}

void Butterfly::GetOffset(float* x, float* y) const
{
    *x = m_offsetX;
    *y = m_offsetY;
}

void Butterfly::GetPosition(float* x, float* y) const
{
    *x = m_originX + m_offsetX;
    *y = m_originY + m_offsetY;
}

void Butterfly::Update(float dt)
{
    m_flapTimer += dt;
    if (m_flapTimer > kFlapSeconds)
    {
        m_flapTimer -= kFlapSeconds;
        const int first = FirstFrame();
        // Wraps inside the bank: in bank 1, frame 11 gives 6 + (5 + 1 + 6) % 6 = 6.
        m_frame = first + (m_frame - first + 1 + kFramesPerBank) % kFramesPerBank;
    }

    // Progress 1536 is segment 1 at t 512, half way from point 1 to point 2; points 0 and 3 only
    // shape the curve.
    const int segment = m_progress / kProgressPerSegment;
    const int t = m_progress % kProgressPerSegment;
    int points[4][2];
    for (int i = 0; i < 4; ++i)
        GetLoopPoint(segment - 1 + i, &points[i][0], &points[i][1]);
    int offset[2] = {};
    CatmullRom2D(offset, t, points[0][0], points[0][1], points[1][0], points[1][1], points[2][0], points[2][1], points[3][0],
                 points[3][1], kFractionBits);
    m_offsetX = static_cast<float>(offset[0]) * m_scaleX;
    m_offsetY = static_cast<float>(offset[1]) * m_scaleY;

    // Progress is in 1024ths of the current segment, so dividing by its
    // length keeps the flight speed the same on long and short segments.
    const int length = std::max(NDSIntPoint{points[2][0] - points[1][0], points[2][1] - points[1][1]}.Length(), 1);
    // At speed 1024 and dt 1/30 the first segment, about 126 pixels long, gives 4096 / 126, so 32
    // of its 1024 steps or 4 pixels.
    const float step = dt * static_cast<float>(m_speed) * 4.0f * 30.0f / static_cast<float>(length);
    const int loop = kLoopPoints * kProgressPerSegment;
    // Clamped because casting a float beyond the int range is undefined. The double modulo keeps a
    // negative speed inside the loop too.
    m_progress = ((m_progress + static_cast<int>(std::clamp(step, -1e6f, 1e6f))) % loop + loop) % loop;

    float x = 0.0f;
    float y = 0.0f;
    GetPosition(&x, &y);
    m_sprite->x = static_cast<int>(std::clamp(x, -1e6f, 1e6f));
    m_sprite->y = static_cast<int>(std::clamp(y, -1e6f, 1e6f));
    m_sprite->SetDepth(kDepth);
    m_sprite->SetFrame(m_frame);
    m_placed = true;
}
