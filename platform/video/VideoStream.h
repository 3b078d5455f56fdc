#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace platform
{
class Window;

// One video file played into a rectangle of a window. Decoding happens in
// Service, which the owner calls every frame; the stream keeps its own clock,
// so frames are shown at their time whatever the frame rate. The frame shown
// covers its rectangle in every frame the window shows, as long as the
// stream is open.
// Results are 0 on success and negative codes of the decoder otherwise.
class VideoStream
{
public:
    // The event posted once the last frame has been shown for its duration.
    static constexpr int32_t kEventComplete = 1;

    VideoStream();
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    // Opens the file and its first video stream and prepares the decoder.
    int Open(const std::string& path);
    // Where the frames go: the rectangle in window pixels, top-left origin.
    void SetOwner(Window* window, int left, int top, int width, int height);
    // Shows the first frame and holds the clock.
    int Pause();
    // Starts (or resumes) the clock.
    int Run();
    // Holds the clock; the stream stays open.
    void Stop();

    // Shows the frame due now and posts the completion event after the
    // last frame.
    void Service();
    // Takes the next event without waiting; false when there is none.
    bool GetEvent(int32_t& code);

    bool IsOpen() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetFramesShown() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Converts a decoded picture to RGBA scaled to width by height, into rgba:
// width * 4 bytes a row, top row first, and nothing written past its
// width * height * 4 bytes. The scaler is made or remade to fit the picture
// (freed with sws_freeContext); scratch is working memory kept between
// calls. False, rgba untouched, when the picture cannot be converted.
bool ConvertFrameToRgba(SwsContext*& scaler, const AVFrame& frame, int width, int height,
                        std::vector<uint8_t>& scratch, uint8_t* rgba);

// Clears the whole window to one colour and shows it.
void FillWindow(Window& window, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
// The RGBA bytes of the window's top-left pixel in the back buffer, packed
// red in the low byte; 0 when it cannot be read.
uint32_t ReadFirstPixel(Window& window);
}
