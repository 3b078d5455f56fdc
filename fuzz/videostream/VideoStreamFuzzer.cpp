#include "fuzz/common/ScratchFolder.h"
#include "platform/video/VideoStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Reads arbitrary bytes as a video file the way the video player does: the
// file opened by name (no extension, so the content alone decides the
// container), paused on its first frame, then run and serviced so every
// frame already due is decoded and converted. There is no window, so
// nothing is drawn. The decoder is slow on big pictures, so inputs are kept
// small and pictures larger than 512 by 512 are opened but not decoded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = FuzzScratchFolder("videostream");
    if (size > 1 << 15)
        return 0;
    const std::filesystem::path path = folder / "movie";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    platform::VideoStream stream;
    if (stream.Open(path.string()) < 0)
        return 0;
    if (static_cast<int64_t>(stream.GetWidth()) * stream.GetHeight() > 512 * 512)
        return 0;
    if (stream.Pause() < 0)
        return 0;
    stream.Run();
    for (int step = 0; step < 3; ++step)
        stream.Service();
    int32_t code = 0;
    while (stream.GetEvent(code))
    {
    }
    stream.Stop();
    return 0;
}
