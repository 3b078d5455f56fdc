#pragma once

#include "core/Singleton.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform
{
class VideoStream;
}

// Plays a video file over the whole render window. The frame tick calls
// Update while a video plays; the player returns to idle by itself once the
// video has ended.
class VideoPlayer : public Singleton<VideoPlayer>
{
public:
    static constexpr uint8_t kClearRed = 16;
    static constexpr uint8_t kClearGreen = 64;
    static constexpr uint8_t kClearBlue = 16;
    static constexpr int kClearFrames = 5;
    static constexpr int kSettleMilliseconds = 100;
    static constexpr int kWaitMilliseconds = 30;
    static constexpr int kUpdateMilliseconds = 15;

    VideoPlayer();
    ~VideoPlayer() override;

    bool Init();
    bool Exit();
    bool Play(const std::string& path);
    void Update(float seconds);
    void Stop();

    bool IsPlaying() const { return m_playing; }
    bool HasStarted() const { return m_started; }
    uint32_t GetReferencePixel() const { return m_referencePixel; }

private:
    std::unique_ptr<platform::VideoStream> m_graph;
    bool m_playing = false;
    bool m_started = false;
    uint32_t m_referencePixel = 0;
};
