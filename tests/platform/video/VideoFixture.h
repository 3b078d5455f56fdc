#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

namespace testvideo
{
using Rgb = std::array<uint8_t, 3>;

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder
{
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("purrwoof-video-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                  "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Writes an MPEG-4 (part 2) video in an AVI file: framesPerColour frames of
// each solid colour in turn, at framesPerSecond. False when it could not.
bool WriteSolidColours(const std::string& path, const std::vector<Rgb>& colours, int framesPerColour, int width,
                       int height, int framesPerSecond);

// Frames of one solid colour at one picture size.
struct Segment
{
    Rgb colour;
    int frames = 1;
    int width = 0;
    int height = 0;
};

// The segments in turn as one MPEG-4 stream in an AVI file that declares the
// first segment's size. A segment of another size starts a new encoder,
// whose in-band stream header brings the new size, as in a file spliced
// from two videos.
bool WriteSegments(const std::string& path, const std::vector<Segment>& segments, int framesPerSecond);

// True when each channel of the packed RGBA pixel (red in the low byte) is
// within tolerance of the colour.
bool Near(uint32_t pixel, const Rgb& colour, int tolerance);
}
