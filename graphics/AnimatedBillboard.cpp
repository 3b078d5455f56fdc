/*
 * Turns elapsed time into a fractional frame number and that into a texture rectangle. Update
 * advances and bounds the number, then SetFrame picks the grid cell for its whole part.
 */
#include "graphics/AnimatedBillboard.h"

#include "graphics/TextureManager.h"
#include "platform/rw/RwRaster.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps a frame that has run out strictly below the count, so it truncates
// to the last frame.
constexpr float kLastFrameMargin = 0.0001f;
}

void AnimatedBillboard::SetGrid(int rows, int columns)
{
    m_rows = std::max(1, rows);
    m_columns = std::max(1, columns);
}

void AnimatedBillboard::SetFrameCount(int count)
{
    m_frameCount = std::max(1, count);
}

void AnimatedBillboard::SetFrame(int frame)
{
    Texture* texture = GetTexture();
    if (texture == nullptr || texture->GetRaster() == nullptr)
        return;
    frame = std::clamp(frame, 0, m_frameCount - 1);
    const float width = static_cast<float>(RwRasterGetWidth(texture->GetRaster()));
    const float height = static_cast<float>(RwRasterGetHeight(texture->GetRaster()));
    if (!(width > 0.0f) || !(height > 0.0f))
        return;
    const int column = frame % m_columns;
    const int row = frame / m_columns;
    const float columns = static_cast<float>(m_columns);
    const float rows = static_cast<float>(m_rows);
    // The one-texel inset keeps neighbouring cells from bleeding in. In a 4 by 2 grid on a
    // 64-texel-wide texture, frame 5 is column 1, row 1, and spans 0.265625 to 0.484375 across.
    SetTextureRect(static_cast<float>(column) / columns + 1.0f / width, static_cast<float>(row) / rows + 1.0f / height,
                   static_cast<float>(column + 1) / columns - 1.0f / width,
                   static_cast<float>(row + 1) / rows - 1.0f / height);
}

void AnimatedBillboard::Update(float seconds)
{
    m_finished = false;
    m_currentFrame += seconds * m_frameRate;
    const float count = static_cast<float>(m_frameCount);
    if (m_currentFrame >= count)
    {
        m_finished = true;
        // A loop restarts at exactly 0 and drops the overshoot: with 4 frames, 4.7 becomes 0, not
        // 0.7. The finished flag lasts until the next update.
        if (m_loop)
        {
            m_currentFrame = 0.0f;
            SetFrame(0);
            return;
        }
        m_currentFrame = count - kLastFrameMargin;
    }
    // Written as a negated test so that NaN, like a negative value, becomes frame 0.
    if (!(m_currentFrame >= 0.0f))
        m_currentFrame = 0.0f;
    SetFrame(static_cast<int>(m_currentFrame));
}
