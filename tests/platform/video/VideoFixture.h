#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testvideo
{
using Rgb = std::array<uint8_t, 3>;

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
