#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A walk grid file (".nmb") read strictly for the data check: two reserved
// words, the row width W, the row count H and the run count N (32-bit
// little-endian), then N runs of a code byte and a 16-bit length; the runs of
// each row add up to exactly W and cover exactly H rows.
struct WalkGridFile
{
    struct Run
    {
        int code = 0;
        int length = 0;
    };

    int width = 0;
    int height = 0;
    std::vector<std::vector<Run>> rows;

    // The code under a pixel; -1 outside.
    int CodeAt(int x, int y) const
    {
        if (y < 0 || y >= height || x < 0 || x >= width)
            return -1;
        int end = 0;
        for (const Run& run : rows[static_cast<size_t>(y)])
        {
            end += run.length;
            if (x < end)
                return run.code;
        }
        return -1;
    }

    bool Parse(const std::vector<uint8_t>& bytes, std::string& error)
    {
        constexpr size_t kHeaderSize = 20;
        constexpr size_t kRunSize = 3;
        if (bytes.size() < kHeaderSize)
        {
            error = "shorter than its header";
            return false;
        }
        auto word = [&bytes](size_t at) {
            return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                   static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
        };
        const uint32_t w = word(8);
        const uint32_t h = word(12);
        const uint32_t n = word(16);
        if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16 || (bytes.size() - kHeaderSize) / kRunSize != n ||
            (bytes.size() - kHeaderSize) % kRunSize != 0)
        {
            error = "header " + std::to_string(w) + " x " + std::to_string(h) + ", " + std::to_string(n) +
                    " runs does not fit a file of " + std::to_string(bytes.size()) + " bytes";
            return false;
        }
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        rows.assign(h, {});
        size_t row = 0;
        int sum = 0;
        for (size_t i = 0; i < n; ++i)
        {
            const size_t at = kHeaderSize + i * kRunSize;
            const Run run{bytes[at], bytes[at + 1] | bytes[at + 2] << 8};
            if (row >= h)
            {
                error = "runs beyond the last row";
                return false;
            }
            rows[row].push_back(run);
            sum += run.length;
            if (sum > width)
            {
                error = "row " + std::to_string(row) + " runs past the row width";
                return false;
            }
            if (sum == width)
            {
                ++row;
                sum = 0;
            }
        }
        if (row != h || sum != 0)
        {
            error = "the runs cover " + std::to_string(row) + " of " + std::to_string(h) + " rows";
            return false;
        }
        return true;
    }
};
