/*
 * Encodes solid-colour pictures into small AVI files with FFmpeg and compares pixels with a
 * colour. WriteSolidColours only builds a segment list for WriteSegments, which drives a Writer: a
 * new encoder whenever the picture size changes, then for each frame a conversion from RGB to YUV,
 * a send and a drain, and at the end a flush and the trailer. The stream, the packet and the
 * running frame number carry on from one encoder to the next, so the file has one continuous
 * timeline.
 */
#include "VideoFixture.h"

#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace testvideo
{
namespace
{
// Owns the FFmpeg objects, so WriteSegments can return at any point and leave the cleaning up to
// the destructor. The stream belongs to the format context and is not freed by itself.
struct Writer
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    ~Writer()
    {
        // These calls accept null, which a writer that stopped half-way still holds.
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format != nullptr)
        {
            if (format->pb != nullptr)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    bool Drain()
    {
        while (true)
        {
            int result = avcodec_receive_packet(codec, packet);
            // EAGAIN means that the encoder wants another frame, AVERROR_EOF that a flush has
            // emptied it; both end the loop as success.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return false;
            // The encoder counts in frames, but avformat_write_header may have given the stream
            // another time base.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }

    // Ends the encoder's input and writes what it still holds.
    bool Flush() { return avcodec_send_frame(codec, nullptr) >= 0 && Drain(); }

    // An encoder, frame and scaler for pictures of width x height, after
    // the encoder before it (if any) has given up what it holds. The first
    // one also declares the stream and writes the file's header.
    bool StartEncoder(const AVCodec* encoder, int width, int height, int framesPerSecond, const std::string& path)
    {
        // Noted before the codec is replaced below, as a null codec is the only sign of the first
        // call.
        const bool first = codec == nullptr;
        if (!first && !Flush())
            return false;
        avcodec_free_context(&codec);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        // The two calls before it clear the pointers they are given, but sws_freeContext cannot.
        // Left as it was, the pointer would be freed again by the destructor after an early
        // return.
        scaler = nullptr;
        codec = avcodec_alloc_context3(encoder);
        if (codec == nullptr)
            return false;
        codec->width = width;
        codec->height = height;
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        codec->time_base = AVRational{1, framesPerSecond};
        codec->framerate = AVRational{framesPerSecond, 1};
        codec->gop_size = 4;
        codec->max_b_frames = 0;
        // A fixed, fine quantiser in place of a bit rate, so the decoded colours stay close to the
        // ones asked for.
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = FF_QP2LAMBDA * 2;
        // Without this flag the encoder puts its header into the stream itself, and that is how a
        // later encoder's size reaches the decoder.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codec, encoder, nullptr) < 0)
            return false;
        if (first)
        {
            if (avcodec_parameters_from_context(stream->codecpar, codec) < 0)
                return false;
            stream->time_base = codec->time_base;
            if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
                return false;
            if (avformat_write_header(format, nullptr) < 0)
                return false;
        }
        frame = av_frame_alloc();
        if (frame == nullptr)
            return false;
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = width;
        frame->height = height;
        if (av_frame_get_buffer(frame, 0) < 0)
            return false;
        scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                nullptr, nullptr, nullptr);
        return scaler != nullptr;
    }
};
}

bool WriteSolidColours(const std::string& path, const std::vector<Rgb>& colours, int framesPerColour, int width,
                       int height, int framesPerSecond)
{
    std::vector<Segment> segments;
    for (const Rgb& colour : colours)
        segments.push_back({colour, framesPerColour, width, height});
    return WriteSegments(path, segments, framesPerSecond);
}

bool WriteSegments(const std::string& path, const std::vector<Segment>& segments, int framesPerSecond)
{
    if (segments.empty())
        return false;
    Writer w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0)
        return false;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (encoder == nullptr)
        return false;
    w.stream = avformat_new_stream(w.format, nullptr);
    if (w.stream == nullptr)
        return false;
    w.packet = av_packet_alloc();
    if (w.packet == nullptr)
        return false;

    // Matches no real picture size, so the first segment starts the first encoder.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    int64_t index = 0;
    for (const Segment& segment : segments)
    {
        if (segment.width != width || segment.height != height)
        {
            if (!w.StartEncoder(encoder, segment.width, segment.height, framesPerSecond, path))
                return false;
            width = segment.width;
            height = segment.height;
            rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3u, 0);
        }
        for (size_t i = 0; i < rgb.size(); i += 3)
        {
            rgb[i] = segment.colour[0];
            rgb[i + 1] = segment.colour[1];
            rgb[i + 2] = segment.colour[2];
        }
        for (int n = 0; n < segment.frames; ++n)
        {
            // The encoder may still hold a reference to the last picture's buffer; this gives the
            // frame a buffer of its own before new pixels go in.
            if (av_frame_make_writable(w.frame) < 0)
                return false;
            const uint8_t* source[1] = {rgb.data()};
            int stride[1] = {width * 3};
            sws_scale(w.scaler, source, stride, 0, height, w.frame->data, w.frame->linesize);
            // Counted in units of 1 / framesPerSecond and never set back: with two frames a
            // segment, the third segment starts at 4.
            w.frame->pts = index++;
            if (avcodec_send_frame(w.codec, w.frame) < 0 || !w.Drain())
                return false;
        }
    }
    return w.Flush() && av_write_trailer(w.format) == 0;
}

bool Near(uint32_t pixel, const Rgb& colour, int tolerance)
{
    for (int c = 0; c < 3; ++c)
    {
        int value = static_cast<int>((pixel >> (8 * c)) & 0xffu);
        if (std::abs(value - static_cast<int>(colour[static_cast<size_t>(c)])) > tolerance)
            return false;
    }
    return true;
}
}
