/*
 * Plays generated clips in a 64 x 48 window and reads the window back to check colour order,
 * scaling, placement, the completion event and failed opens. A stream is opened, given its owner
 * rectangle and then paused or run; while it runs, the test must keep calling Service, which moves
 * the picture on, and collect events with GetEvent. The last test leaves the window out and runs
 * the frame converter on frames built by hand, with guard bytes behind the output.
 */
#include "VideoFixture.h"
#include "tests/core/TempFolder.h"
#include "platform/os/Clock.h"
#include "platform/os/Window.h"
#include "platform/video/VideoStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace
{
// Wide enough for the losses of YUV conversion and encoding, yet the three colours differ by far
// more than twice this in some channel, so a pixel cannot match two of them.
constexpr int kTolerance = 24;
const testvideo::Rgb kRed{220, 30, 30};
const testvideo::Rgb kGreen{30, 200, 40};
const testvideo::Rgb kBlue{30, 40, 210};

class VideoStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        platform::WindowDesc desc;
        desc.title = "video test";
        desc.width = 64;
        desc.height = 48;
        m_window = platform::Window::Create(desc);
        ASSERT_NE(m_window, nullptr);
        m_path = m_folder.Disk("colours.avi");
        // Nine frames in all, 0.36 s long. The picture is half the window's size in both
        // directions, so filling the window takes scaling.
        ASSERT_TRUE(testvideo::WriteSolidColours(m_path, {kRed, kGreen, kBlue}, 3, 32, 24, 25));
    }

    // The window's pixel at (x, y) from the top left, as packed RGBA.
    uint32_t Pixel(int x, int y)
    {
        uint8_t rgba[4] = {0, 0, 0, 0};
        // ReadPixels counts rows from the bottom, so y = 47 from the top is row 0. EXPECT is used
        // because ASSERT cannot return from a function with a result; after a failure the pixel
        // reads as zero.
        EXPECT_TRUE(m_window->ReadPixels(x, 48 - 1 - y, 1, 1, rgba));
        return rgba[0] | (rgba[1] << 8) | (rgba[2] << 16) | (static_cast<uint32_t>(rgba[3]) << 24);
    }

    TempFolder m_folder;
    std::unique_ptr<platform::Window> m_window;
    std::string m_path;
};

TEST_F(VideoStreamTest, PlaysTheColoursInOrderAndCompletesAfterTheLastFrame)
{
    platform::VideoStream stream;
    ASSERT_EQ(stream.Open(m_path), 0);
    EXPECT_EQ(stream.GetWidth(), 32);
    EXPECT_EQ(stream.GetHeight(), 24);
    stream.SetOwner(m_window.get(), 0, 0, 64, 48);

    // Paused, the first frame is on screen and the clock holds.
    ASSERT_EQ(stream.Pause(), 0);
    EXPECT_TRUE(testvideo::Near(platform::ReadFirstPixel(*m_window), kRed, kTolerance))
        << std::hex << platform::ReadFirstPixel(*m_window);
    // Longer than the 120 ms that red lasts, so a clock that ran on during the pause would show
    // green after the Service call.
    platform::SleepMilliseconds(150);
    stream.Service();
    int32_t code = 0;
    EXPECT_FALSE(stream.GetEvent(code));
    EXPECT_TRUE(testvideo::Near(Pixel(63, 47), kRed, kTolerance));

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(stream.Run(), 0);
    std::vector<testvideo::Rgb> seen;
    bool complete = false;
    uint32_t lastPixel = 0;
    // The time limit turns a stream that never completes into a failed test and not a hang.
    while (!complete && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    {
        stream.Service();
        lastPixel = Pixel(32, 24);
        for (const testvideo::Rgb& colour : {kRed, kGreen, kBlue})
        {
            // A colour is added only when it differs from the last one seen, so red, red, green
            // gives red, green, while a jump back to red would add a third entry and fail the
            // comparison.
            if (testvideo::Near(lastPixel, colour, kTolerance) && (seen.empty() || seen.back() != colour))
                seen.push_back(colour);
        }
        while (stream.GetEvent(code))
        {
            EXPECT_EQ(code, platform::VideoStream::kEventComplete);
            complete = true;
        }
        platform::SleepMilliseconds(5);
    }
    // The last frame starts at 8 x 0.04 = 0.32 s and ends at 0.36 s. The bound of 0.33 lies
    // between, so an event sent as soon as the last frame appears would come too early.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(complete);
    EXPECT_EQ(seen, (std::vector<testvideo::Rgb>{kRed, kGreen, kBlue}));
    EXPECT_TRUE(testvideo::Near(lastPixel, kBlue, kTolerance));
    // Nine frames at 25 per second: the event waits for the last one's end.
    EXPECT_GE(elapsed, 0.33);
    // Three colours need at least three frames shown; the upper bound is the number in the file,
    // as late frames may be dropped but none is shown twice in the count.
    EXPECT_GT(stream.GetFramesShown(), 2);
    EXPECT_LE(stream.GetFramesShown(), 9);

    // The event comes once.
    stream.Service();
    EXPECT_FALSE(stream.GetEvent(code));
}

// A stream whose pictures change size part-way (a damaged or spliced file)
// keeps the size it opened with: every frame is scaled to it and covers the
// owner's rectangle, and the frames after the change are shown.
TEST_F(VideoStreamTest, APictureSizeChangeMidStreamIsScaledToTheSizeItOpenedWith)
{
    const std::string path = m_folder.Disk("resized.avi");
    // Two frames a colour at 2 a second: the stream drops frames that are
    // late, so each colour stays a whole second for a loop that a heavily
    // loaded machine stalls (at 5 a second, a stall of 0.4 s lost a colour).
    ASSERT_TRUE(testvideo::WriteSegments(path, {{kRed, 2, 32, 24}, {kGreen, 2, 64, 48}, {kBlue, 2, 16, 8}}, 2));
    platform::VideoStream stream;
    ASSERT_EQ(stream.Open(path), 0);
    stream.SetOwner(m_window.get(), 0, 0, 64, 48);
    ASSERT_EQ(stream.Run(), 0);
    std::vector<testvideo::Rgb> seen;
    bool complete = false;
    bool corners = true;
    const auto start = std::chrono::steady_clock::now();
    // The six frames last three seconds, which leaves a slow machine ample time.
    while (!complete && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    {
        stream.Service();
        const uint32_t middle = Pixel(32, 24);
        for (const testvideo::Rgb& colour : {kRed, kGreen, kBlue})
        {
            if (!testvideo::Near(middle, colour, kTolerance))
                continue;
            if (seen.empty() || seen.back() != colour)
                seen.push_back(colour);
            // The whole rectangle shows the frame, whatever its own size.
            corners = corners && testvideo::Near(Pixel(0, 0), colour, kTolerance) &&
                      testvideo::Near(Pixel(63, 47), colour, kTolerance);
        }
        // Asked on every pass, so that the size is also checked while the 64 x 48 and 16 x 8
        // pictures play.
        EXPECT_EQ(stream.GetWidth(), 32);
        EXPECT_EQ(stream.GetHeight(), 24);
        int32_t code = 0;
        while (stream.GetEvent(code))
            complete = code == platform::VideoStream::kEventComplete;
        platform::SleepMilliseconds(5);
    }
    ASSERT_TRUE(complete);
    EXPECT_EQ(seen, (std::vector<testvideo::Rgb>{kRed, kGreen, kBlue}));
    EXPECT_TRUE(corners);
}

TEST_F(VideoStreamTest, DrawsIntoTheOwnersRectangleOnly)
{
    // Two fills, so that a window which swaps between two buffers has black in both before the
    // area outside the video is checked.
    platform::FillWindow(*m_window, 0, 0, 0, 255);
    platform::FillWindow(*m_window, 0, 0, 0, 255);
    platform::VideoStream stream;
    ASSERT_EQ(stream.Open(m_path), 0);
    // Covers x 16 to 47 and y 8 to 31. The red checks lie one pixel inside two opposite corners,
    // the black ones well outside.
    stream.SetOwner(m_window.get(), 16, 8, 32, 24);
    ASSERT_EQ(stream.Pause(), 0);
    EXPECT_TRUE(testvideo::Near(Pixel(17, 9), kRed, kTolerance));
    EXPECT_TRUE(testvideo::Near(Pixel(46, 30), kRed, kTolerance));
    EXPECT_TRUE(testvideo::Near(Pixel(2, 2), {0, 0, 0}, 4));
    EXPECT_TRUE(testvideo::Near(Pixel(60, 44), {0, 0, 0}, 4));
}

TEST_F(VideoStreamTest, TheVideoCoversWhateverElseTheWindowShowsUntilItCloses)
{
    {
        // The inner block matters: its end destroys the stream, and the fill after it must then be
        // visible.
        platform::VideoStream stream;
        ASSERT_EQ(stream.Open(m_path), 0);
        stream.SetOwner(m_window.get(), 0, 0, 64, 48);
        ASSERT_EQ(stream.Pause(), 0);
        // A frame the game shows after the video's: the video stays on top.
        ASSERT_TRUE(m_window->MakeCurrent());
        platform::FillWindow(*m_window, 0, 0, 255, 255);
        EXPECT_TRUE(testvideo::Near(Pixel(32, 24), kRed, kTolerance));
        EXPECT_TRUE(testvideo::Near(Pixel(0, 0), kRed, kTolerance));
    }
    // The same blue that the video covered a moment ago now has to show.
    platform::FillWindow(*m_window, 0, 0, 255, 255);
    EXPECT_TRUE(testvideo::Near(Pixel(32, 24), {0, 0, 255}, 2));
}

TEST_F(VideoStreamTest, FillWindowShowsTheColourAtTheFirstPixel)
{
    platform::FillWindow(*m_window, 16, 64, 16, 255);
    // Packed with red in the low byte: 16 is 0x10, 64 is 0x40 and alpha 255 is 0xff.
    EXPECT_EQ(platform::ReadFirstPixel(*m_window), 0xff104010u);
}

TEST_F(VideoStreamTest, MissingEmptyAndCorruptFilesFailToOpen)
{
    {
        // Creating the stream is enough to leave a file of zero bytes. The block closes both files
        // before they are opened for playing.
        std::ofstream(m_folder.Disk("empty.avi"), std::ios::binary);
        std::ofstream garbage(m_folder.Disk("garbage.avi"), std::ios::binary);
        // A fixed pattern, so the garbage is the same on every run.
        for (int i = 0; i < 4096; ++i)
            garbage.put(static_cast<char>((i * 7919) & 0xff));
    }
    // The header of a real file cut short, before any frame.
    {
        std::ifstream whole(m_path, std::ios::binary);
        std::vector<char> bytes(200);
        whole.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Writes as many bytes as were really read, should the file be shorter than 200.
        std::ofstream(m_folder.Disk("truncated.avi"), std::ios::binary).write(bytes.data(), whole.gcount());
    }
    for (const char* name : {"missing.avi", "empty.avi", "garbage.avi", "truncated.avi"})
    {
        SCOPED_TRACE(name);
        platform::VideoStream stream;
        int result = stream.Open(m_folder.Disk(name));
        // A file with a readable header and no frame may still open, so the error is also accepted
        // from Pause, which needs the first picture.
        if (result == 0)
        {
            stream.SetOwner(m_window.get(), 0, 0, 64, 48);
            result = stream.Pause();
        }
        EXPECT_LT(result, 0);
    }
    platform::VideoStream missing;
    EXPECT_EQ(missing.Open(m_folder.Disk("missing.avi")), AVERROR(ENOENT));
    EXPECT_FALSE(missing.IsOpen());
    int32_t code = 0;
    // Service and GetEvent must also be harmless on a stream that failed to open, and report no
    // event.
    missing.Service();
    EXPECT_FALSE(missing.GetEvent(code));
}

// The converter writes whole blocks of pixels; pictures whose rows are not a
// multiple of its block must still end where the picture ends.
TEST(VideoFrameConversionTest, NarrowPicturesConvertWithoutWritingPastTheirEnd)
{
    struct Case
    {
        int width;
        int height;
    };
    // The widths 1, 9 and 17 end a row in the middle of a block, 8 and 32 are the even cases, and
    // a height of 3 gives an odd number of rows over half-height colour planes.
    const Case cases[] = {{8, 8}, {9, 8}, {1, 2}, {17, 3}, {32, 4}};
    constexpr uint8_t kGuard = 0xAB;
    constexpr size_t kGuardBytes = 256;
    // Handed on from case to case, so the converter has to cope with a scaler and scratch space
    // left from another picture size. The scaler is freed once, after the loop.
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> scratch;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        AVFrame* frame = av_frame_alloc();
        ASSERT_NE(frame, nullptr);
        frame->width = c.width;
        frame->height = c.height;
        frame->format = AV_PIX_FMT_YUV420P;
        ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
        // Red in studio-range YCbCr.
        const uint8_t planeValues[3] = {81, 90, 240};
        for (int plane = 0; plane < 3; ++plane)
        {
            // The colour planes have half the rows, rounded up: a height of 3 has 2.
            const int rows = plane == 0 ? c.height : (c.height + 1) / 2;
            // Fills whole lines, padding included, so a block read past the picture's width still
            // finds red.
            for (int row = 0; row < rows; ++row)
                std::fill_n(frame->data[plane] + static_cast<ptrdiff_t>(row) * frame->linesize[plane],
                            frame->linesize[plane], planeValues[plane]);
        }
        const size_t pictureBytes = static_cast<size_t>(c.width) * c.height * 4;
        // For 9 x 8 the picture takes 288 bytes and the guard starts at byte 288; one changed byte
        // there makes the count below fall short of 256.
        std::vector<uint8_t> rgba(pictureBytes + kGuardBytes, kGuard);
        EXPECT_TRUE(platform::ConvertFrameToRgba(scaler, *frame, c.width, c.height, scratch, rgba.data()));
        av_frame_free(&frame);
        EXPECT_EQ(std::count(rgba.begin() + static_cast<ptrdiff_t>(pictureBytes), rgba.end(), kGuard),
                  static_cast<ptrdiff_t>(kGuardBytes));
        for (size_t i = 0; i < pictureBytes; i += 4)
        {
            // With the BT.601 factors, red is 1.164 x (81 - 16) + 1.596 x (240 - 128), about 254,
            // and green and blue come out near 0, which the tolerance of 8 allows for.
            const testvideo::Rgb red{255, 0, 0};
            const uint32_t pixel = rgba[i] | (rgba[i + 1] << 8) | (rgba[i + 2] << 16) |
                                   (static_cast<uint32_t>(rgba[i + 3]) << 24);
            ASSERT_TRUE(testvideo::Near(pixel, red, 8)) << "pixel " << i / 4 << ": " << std::hex << pixel;
            // Near leaves alpha out, so it is checked by itself.
            ASSERT_EQ(rgba[i + 3], 255);
        }
    }
    sws_freeContext(scaler);
}
}
