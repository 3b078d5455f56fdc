/*
 * Plays one video file by decoding it with FFmpeg and drawing its frames through OpenGL. Open
 * builds a State, which holds the decoder, clock, events and GL objects; until it succeeds the
 * other methods do nothing or return an error or zero. Service compares the clock with the time of
 * the pending frame, uploads what is due into a texture and swaps the window. The window's overlay
 * callback then blits that texture over the owner's rectangle. Open comes first and SetOwner after
 * it, since opening again discards the owner along with the old State.
 */
#include "platform/video/VideoStream.h"

#include "platform/os/PlatformLog.h"
#include "platform/os/Window.h"

#include <chrono>
#include <cstring>
#include <new>
#include <deque>
#include <vector>

#include <epoxy/gl.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace platform
{
namespace
{
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}
}

// Everything one open file needs. The overlay callback keeps a raw pointer to this object, so it
// has to stay at one address until its destructor has removed the callback.
struct VideoStream::State
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int streamIndex = -1;
    // Seconds per timestamp unit of the video stream: at 1/90000 a stamp of 180000 stands for 2.0
    // seconds.
    double timeBase = 0.0;
    // How long one frame lasts; 0.04 (25 frames a second) stays when the file gives no usable
    // rate.
    double frameSeconds = 0.04;
    // The picture's size as the file opened with it. The decoder takes a new
    // size from any later header, damaged ones too; every frame is scaled to
    // this one, which the buffers, the texture and the blit share.
    int pictureWidth = 0;
    int pictureHeight = 0;

    // The decoded frame waiting for its time, and whether there is one.
    std::vector<uint8_t> pending;
    // The converter's own rows, padded; see ConvertFrameToRgba.
    std::vector<uint8_t> converted;
    double pendingTime = 0.0;
    bool hasPending = false;
    bool endOfInput = false;
    // Set at the end of the stream and also on a decoding error; from then on Service asks for no
    // more frames.
    bool decoderDrained = false;
    // Negative until a frame has been shown, which ConvertFrame uses to tell the first frame from
    // later ones.
    double lastShownTime = -1.0;
    int framesShown = 0;
    bool completePosted = false;
    std::deque<int32_t> events;

    // The clock: media time = base + (now - start) while running.
    bool running = false;
    double clockBase = 0.0;
    Clock::time_point clockStart;

    Window* window = nullptr;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    GLuint texture = 0;
    GLuint framebuffer = 0;
    bool hasImage = false;

    // The overlay goes first because its callback reads this object. The GL names belong to the
    // window's context, so they are deleted with that context current. The FFmpeg calls below
    // accept null, which lets a State abandoned halfway through Open be destroyed the same way.
    ~State()
    {
        if (window != nullptr)
            window->SetOverlay({});
        if (texture != 0 || framebuffer != 0)
        {
            if (window != nullptr && window->MakeCurrent())
            {
                glDeleteFramebuffers(1, &framebuffer);
                glDeleteTextures(1, &texture);
            }
        }
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // While the clock is held this is the base alone. With a base of 2.0 and a start half a second
    // ago it gives 2.5.
    double MediaTime() const
    {
        if (!running)
            return clockBase;
        return clockBase + Seconds(Clock::now() - clockStart);
    }

    // Decodes one more frame into pending; false at the end of the stream
    // or on a decoding error (which ends the stream like its end would).
    bool DecodeNext()
    {
        // The decoder is asked for a frame before it is fed. One packet may yield no frame or
        // several, so the loop feeds packets until a frame comes out or the stream ends.
        while (true)
        {
            int result = avcodec_receive_frame(codec, frame);
            if (result == 0)
            {
                // The conversion reads the frame's buffers, so it has to run before the unref
                // gives them back.
                ConvertFrame();
                av_frame_unref(frame);
                return true;
            }
            if (result == AVERROR_EOF)
            {
                decoderDrained = true;
                return false;
            }
            if (result != AVERROR(EAGAIN))
            {
                Log(LogLevel::Warning, "VideoStream: decoding failed (%d)\n", result);
                decoderDrained = true;
                return false;
            }
            // With the input finished there is nothing left to feed, so a decoder still asking for
            // data ends the stream here instead of looping forever.
            if (endOfInput)
            {
                decoderDrained = true;
                return false;
            }
            result = av_read_frame(format, packet);
            if (result < 0)
            {
                endOfInput = true;
                // A null packet switches the decoder to draining: the frames it still holds back
                // come out of the next receive calls, followed by AVERROR_EOF. A read error takes
                // this path too.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == streamIndex)
            {
                int sent = avcodec_send_packet(codec, packet);
                if (sent < 0 && sent != AVERROR(EAGAIN))
                    Log(LogLevel::Warning, "VideoStream: a damaged packet was skipped (%d)\n", sent);
            }
            // Releases the packet whichever stream it came from; packets of other streams, such as
            // sound, are dropped here unread.
            av_packet_unref(packet);
        }
    }

    void ConvertFrame()
    {
        // The buffer is zeroed for every frame, so a picture that fails to convert comes out as
        // transparent black and not as the previous one.
        pending.assign(static_cast<size_t>(pictureWidth) * static_cast<size_t>(pictureHeight) * 4u, 0);
        ConvertFrameToRgba(scaler, *frame, pictureWidth, pictureHeight, converted, pending.data());
        // A frame without a timestamp follows the last one shown: after 1.0 with 0.04 a frame it
        // gets 1.04. Otherwise the stream's start is taken off first: stamp 93600 with start 90000
        // at 1/90000 also gives 0.04.
        int64_t stamp = frame->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE)
            pendingTime = lastShownTime < 0.0 ? 0.0 : lastShownTime + frameSeconds;
        else
            pendingTime = static_cast<double>(stamp - StartStamp()) * timeBase;
        hasPending = true;
    }

    // Streams may begin at a timestamp other than zero, while the clock starts at zero; an unknown
    // start counts as zero.
    int64_t StartStamp() const
    {
        int64_t start = format->streams[streamIndex]->start_time;
        return start == AV_NOPTS_VALUE ? 0 : start;
    }

    void Upload()
    {
        if (window == nullptr || !window->MakeCurrent())
            return;
        // Created on the first upload, when a context is known to be current. The storage is sized
        // once, which holds because each frame is converted to the same picture size.
        if (texture == 0)
        {
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pictureWidth, pictureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            // The texture is attached to a framebuffer so that Overlay can copy it with a blit and
            // needs no shader or vertex state.
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        // Rows in pending have no padding. Under an alignment of 8 left by other code, a row of 5
        // pixels (20 bytes) would be read as 24 and the picture would slant.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pictureWidth, pictureHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                        pending.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        hasImage = true;
    }

    // Covers the owner's rectangle with the frame shown; runs just before
    // the window shows any frame, whoever drew it, and leaves the GL state
    // as it found it.
    void Overlay()
    {
        if (!hasImage || window == nullptr)
            return;
        int windowWidth = 0;
        int windowHeight = 0;
        window->GetClientSize(windowWidth, windowHeight);
        GLint readBinding = 0;
        GLint drawBinding = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        // The scissor test also clips blits, so a scissor box left by the drawing code could cut
        // the picture.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Image rows run top down, the window's bottom up: the blit flips.
        int bottom = windowHeight - top;
        // In a window 600 high, a rectangle with top 100 and height 200 gives bottom 500, so image
        // row 0 lands at y 500 and the last row near y 300.
        glBlitFramebuffer(0, 0, pictureWidth, pictureHeight, left, bottom, left + width, bottom - height,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
        if (scissor == GL_TRUE)
            glEnable(GL_SCISSOR_TEST);
    }
};

bool ConvertFrameToRgba(SwsContext*& scaler, const AVFrame& frame, int width, int height,
                        std::vector<uint8_t>& scratch, uint8_t* rgba)
{
    if (width <= 0 || height <= 0 || rgba == nullptr)
        return false;
    // The cached context is reused while sizes and format stay the same, and replaced when a frame
    // arrives with others. Assigning the result back keeps the caller from holding a freed
    // context, even when this returns null.
    scaler = sws_getCachedContext(scaler, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), width,
                                  height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler == nullptr)
        return false;
    // The converter writes whole blocks of pixels, past the end of a row
    // whose width is not a multiple of its block (32 bytes past an 8-pixel
    // row): it gets rows padded to 64 bytes with a spare one, and only the
    // picture is copied out.
    const size_t rowBytes = static_cast<size_t>(width) * 4u;
    // Rounds the row up to 64 bytes and adds 64 more: 8 pixels are 32 bytes, rounded to 64, giving
    // a stride of 128. Even a row that already fits a multiple of 64 has spare room behind it.
    const size_t stride = (rowBytes + 63u) / 64u * 64u + 64u;
    try
    {
        scratch.resize(stride * (static_cast<size_t>(height) + 1u));
    }
    catch (const std::bad_alloc&)
    {
        Log(LogLevel::Warning, "VideoStream: no memory to convert a %dx%d picture\n", width, height);
        return false;
    }
    uint8_t* planes[4] = {scratch.data(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(stride), 0, 0, 0};
    if (sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides) <= 0)
        return false;
    // Nothing is written to rgba before this point, which is how the failure returns above leave
    // it untouched.
    for (size_t row = 0; row < static_cast<size_t>(height); ++row)
        std::memcpy(rgba + row * rowBytes, scratch.data() + row * stride, rowBytes);
    return true;
}

VideoStream::VideoStream() = default;

VideoStream::~VideoStream() = default;

// The earlier file is closed first, and the new State is held locally until it is complete. An
// early return destroys whatever was set up so far and leaves the stream closed.
int VideoStream::Open(const std::string& path)
{
    m_state.reset();
    // This level applies to FFmpeg in the whole process, not to this stream alone.
    av_log_set_level(AV_LOG_ERROR);
    auto state = std::make_unique<State>();
    int result = avformat_open_input(&state->format, path.c_str(), nullptr, nullptr);
    if (result < 0)
        return result;
    result = avformat_find_stream_info(state->format, nullptr);
    if (result < 0)
        return result;
    const AVCodec* decoder = nullptr;
    result = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (result < 0)
        return result;
    if (decoder == nullptr)
        return AVERROR_DECODER_NOT_FOUND;
    state->streamIndex = result;
    AVStream* stream = state->format->streams[result];
    state->codec = avcodec_alloc_context3(decoder);
    if (state->codec == nullptr)
        return AVERROR(ENOMEM);
    // The decoder takes its size, format and setup data from these parameters, so they are copied
    // before avcodec_open2.
    result = avcodec_parameters_to_context(state->codec, stream->codecpar);
    if (result < 0)
        return result;
    result = avcodec_open2(state->codec, decoder, nullptr);
    if (result < 0)
        return result;
    // Sizes come from the file: refuse what no real video has rather than
    // allocate from a damaged header.
    if (state->codec->width <= 0 || state->codec->height <= 0 || state->codec->width > 8192 ||
        state->codec->height > 8192)
        return AVERROR_INVALIDDATA;
    state->pictureWidth = state->codec->width;
    state->pictureHeight = state->codec->height;
    state->frame = av_frame_alloc();
    state->packet = av_packet_alloc();
    if (state->frame == nullptr || state->packet == nullptr)
        return AVERROR(ENOMEM);
    state->timeBase = av_q2d(stream->time_base);
    // The rate is inverted into a duration: 30000/1001 frames a second becomes 1001/30000, about
    // 0.0334 seconds.
    AVRational rate = av_guess_frame_rate(state->format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0)
        state->frameSeconds = av_q2d(av_inv_q(rate));
    m_state = std::move(state);
    return 0;
}

// Takes the overlay off the former window before installing it on the new one, so that a window no
// longer used holds no pointer to this State. A null window just detaches. The rectangle is read
// at each blit, so a new one applies from the next frame shown.
void VideoStream::SetOwner(Window* window, int left, int top, int width, int height)
{
    if (m_state == nullptr)
        return;
    if (m_state->window != nullptr)
        m_state->window->SetOverlay({});
    m_state->window = window;
    if (window != nullptr)
    {
        State* state = m_state.get();
        window->SetOverlay([state] { state->Overlay(); });
    }
    m_state->left = left;
    m_state->top = top;
    m_state->width = width;
    m_state->height = height;
}

int VideoStream::Pause()
{
    if (m_state == nullptr)
        return AVERROR(EINVAL);
    State& s = *m_state;
    // The elapsed time is folded into the base while running is still true; clearing the flag
    // first would lose the time since clockStart.
    s.clockBase = s.MediaTime();
    s.running = false;
    // A file without one decodable frame cannot be shown at all.
    if (!s.hasImage && !s.hasPending && !s.DecodeNext())
        return AVERROR_INVALIDDATA;
    // Service lets the first frame through whatever its time, so it appears although the clock is
    // held.
    Service();
    return 0;
}

int VideoStream::Run()
{
    if (m_state == nullptr)
        return AVERROR(EINVAL);
    // A second Run must not move clockStart, or the time played since the first would be lost.
    if (!m_state->running)
    {
        m_state->running = true;
        m_state->clockStart = Clock::now();
    }
    return 0;
}

void VideoStream::Stop()
{
    if (m_state == nullptr)
        return;
    m_state->clockBase = m_state->MediaTime();
    m_state->running = false;
}

void VideoStream::Service()
{
    if (m_state == nullptr)
        return;
    State& s = *m_state;
    // Read once for the whole call, so slow decoding cannot keep moving the target while the loop
    // catches up.
    double now = s.MediaTime();
    // Frames whose time has passed are dropped for the newest one due.
    bool fresh = false;
    while (true)
    {
        if (!s.hasPending && !s.decoderDrained)
            s.DecodeNext();
        // With now at 0.10 and frames at 0.04, 0.08 and 0.12, the first two are uploaded in turn
        // and the third stays pending. Both count in framesShown, though the swap below shows just
        // the second.
        if (!s.hasPending || (s.pendingTime > now && s.framesShown > 0))
            break;
        s.Upload();
        s.hasPending = false;
        s.lastShownTime = s.pendingTime;
        ++s.framesShown;
        fresh = true;
        // With the clock held, the first frame stays up and no second one is decoded yet.
        if (s.framesShown == 1 && !s.running)
            break;
    }
    // A new frame is shown at once; between frames the window's own frames
    // carry the last one.
    if (fresh && s.window != nullptr && s.window->MakeCurrent())
        s.window->SwapBuffers();
    // A last frame at 9.96 lasting 0.04 completes at the first Service from 10.0 on. The flag
    // keeps the event to one per opened file, and a held clock delays it.
    if (!s.completePosted && s.decoderDrained && !s.hasPending && s.running &&
        now >= s.lastShownTime + s.frameSeconds)
    {
        s.completePosted = true;
        s.events.push_back(kEventComplete);
    }
}

bool VideoStream::GetEvent(int32_t& code)
{
    if (m_state == nullptr || m_state->events.empty())
        return false;
    code = m_state->events.front();
    m_state->events.pop_front();
    return true;
}

bool VideoStream::IsOpen() const
{
    return m_state != nullptr;
}

int VideoStream::GetWidth() const
{
    return m_state != nullptr ? m_state->pictureWidth : 0;
}

int VideoStream::GetHeight() const
{
    return m_state != nullptr ? m_state->pictureHeight : 0;
}

int VideoStream::GetFramesShown() const
{
    return m_state != nullptr ? m_state->framesShown : 0;
}

void FillWindow(Window& window, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    if (!window.MakeCurrent())
        return;
    int width = 0;
    int height = 0;
    window.GetClientSize(width, height);
    // Framebuffer 0 is the window's own; without this the clear would land in whichever one was
    // bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window.SwapBuffers();
}

uint32_t ReadFirstPixel(Window& window)
{
    int width = 0;
    int height = 0;
    window.GetClientSize(width, height);
    if (width <= 0 || height <= 0 || !window.MakeCurrent())
        return 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    uint8_t rgba[4] = {0, 0, 0, 0};
    // Rows count from the bottom, so in a window 600 high the top row is 599.
    if (!window.ReadPixels(0, height - 1, 1, 1, rgba))
        return 0;
    // Bytes 0x11, 0x22, 0x33, 0x44 pack into 0x44332211. A fully transparent black pixel also
    // gives 0, the same as a failed read.
    return static_cast<uint32_t>(rgba[0]) | (static_cast<uint32_t>(rgba[1]) << 8) |
           (static_cast<uint32_t>(rgba[2]) << 16) | (static_cast<uint32_t>(rgba[3]) << 24);
}
}
