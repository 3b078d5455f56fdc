#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class File;

// Which pixels of a top-down map can be walked on: a W x H mask stored row by
// row as runs of one code. Code 0 is blocked, 1 walkable, 2 and above walkable
// cells that a play field reacts to (doors, spots).
//
// The ".nmb" file, little-endian: two reserved words, W, H and the run count
// N (u32 each), then N runs of a code byte and a 16-bit length. A row ends
// once the lengths of its runs add up to W or more; the next run starts the
// next row. Rows the runs do not reach stay empty; runs past row H are
// ignored.
class WalkGrid
{
public:
    struct Run
    {
        uint8_t code = 0;
        uint16_t length = 0;
    };

    static constexpr int kHeaderSize = 20;
    static constexpr int kRunSize = 3;
    // Far beyond the largest tile map (1024 tiles of 64 pixels each way);
    // keeps a bad header from sizing the row table.
    static constexpr uint32_t kMaxSide = 65536;
    static constexpr int kMaxFileSize = 64 << 20;

    WalkGrid() = default;

    // Reads the whole file; name is used in log lines. A grid that is refused
    // (logged) leaves this one empty.
    bool Load(File* file, const char* name);
    bool Load(const uint8_t* data, size_t size, const char* name);
    void Clear();

    // The run of row y whose lengths, its own included, first add up to x or
    // more: a run of length L after runs of s pixels answers x = s + 1 to
    // s + L, the first run also x = 0. Null outside the grid or past the
    // row's last run.
    const Run* FindRun(int x, int y) const;
    // The code at the pixel, 0 where FindRun finds nothing.
    int GetCode(int x, int y) const;

    bool IsLoaded() const { return !m_rowStarts.empty(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetRunCount() const { return static_cast<int>(m_runs.size()); }
    // The first run of the row; for row H, where the last row ends.
    int GetRowStart(int row) const;

private:
    int m_width = 0;
    int m_height = 0;
    // H + 1 entries: each row's first run, then where the last row ends.
    std::vector<int> m_rowStarts;
    std::vector<Run> m_runs;
};
