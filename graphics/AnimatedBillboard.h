#pragma once

#include "graphics/Billboard.h"

// A billboard that plays the frames of a sheet laid out in a grid of its
// texture, row by row.
class AnimatedBillboard : public Billboard
{
public:
    // Counts below 1 are taken as 1.
    void SetGrid(int rows, int columns);
    void SetFrameCount(int count);
    int GetFrameCount() const { return m_frameCount; }
    // Frames per second.
    void SetFrameRate(float rate) { m_frameRate = rate; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsFinished() const { return m_finished; }
    float GetCurrentFrame() const { return m_currentFrame; }

    // Shows the frame (held to 0 .. count - 1) one texel inside its cell;
    // nothing without a texture raster.
    void SetFrame(int frame);
    // Advances by the frame rate; at the end it starts again when looping,
    // else it stays on the last frame and reports finished.
    void Update(float seconds) override;

private:
    int m_rows = 1;
    int m_columns = 1;
    int m_frameCount = 1;
    float m_currentFrame = 0.0f;
    float m_frameRate = 0.0f;
    bool m_loop = false;
    bool m_finished = false;
};
