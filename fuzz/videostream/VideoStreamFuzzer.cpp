#include "platform/video/VideoStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <signal.h>
#include <unistd.h>

namespace
{
constexpr const char* kVideoFolderPrefix = "purrwoof-fuzz-videostream-";

// A folder of this process's own, so runs side by side never share it. It
// goes when the process ends; folders left by runs that were killed are
// swept here, so a long campaign of crashing runs leaves none behind.
std::filesystem::path VideoFolder()
{
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temp, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kVideoFolderPrefix, 0) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + std::char_traits<char>::length(kVideoFolderPrefix), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0)
            std::filesystem::remove_all(entry.path(), error);
    }
    const std::filesystem::path folder = temp / (kVideoFolderPrefix + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    static std::filesystem::path created;
    created = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(created, ignored);
    });
    return folder;
}
}

// Reads arbitrary bytes as a video file the way the video player does: the
// file opened by name (no extension, so the content alone decides the
// container), paused on its first frame, then run and serviced so every
// frame already due is decoded and converted. There is no window, so
// nothing is drawn. The decoder is slow on big pictures, so inputs are kept
// small and pictures larger than 512 by 512 are opened but not decoded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = VideoFolder();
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
