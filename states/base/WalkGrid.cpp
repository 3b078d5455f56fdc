/*
 * Decodes a run-length coded grid and answers which code lies at a point. Load checks the header,
 * copies the runs and notes the index of each row's first run, so that FindRun walks the runs of a
 * single row only. Both Load functions clear the grid first and fill it only after the checks, so
 * a refused file leaves it empty, and GetCode then gives 0.
 */
#include "states/base/WalkGrid.h"

#include "core/Debug.h"
#include "core/File.h"

namespace
{
uint32_t ReadU32(const uint8_t* p)
{
    // Little-endian whatever the machine. The casts come before the shifts because a byte of 128
    // or more shifted by 24 does not fit an int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

const char* NameOf(const char* name)
{
    return name != nullptr ? name : "(walk grid)";
}
}

bool WalkGrid::Load(File* file, const char* name)
{
    Clear();
    if (file == nullptr)
        return false;
    const int size = file->size();
    if (size < 0 || size > kMaxFileSize)
    {
        DebugError("WalkGrid::Load: %s: file size %d is out of range\n", NameOf(name), size);
        return false;
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    // Reads from the start wherever the file stood. An empty file skips the read and is refused by
    // the header check.
    file->seek(0, File::kSeekSet);
    if (size > 0 && file->read(data.data(), size) != size)
    {
        DebugError("WalkGrid::Load: %s: could not read its %d bytes\n", NameOf(name), size);
        return false;
    }
    return Load(data.data(), data.size(), name);
}

bool WalkGrid::Load(const uint8_t* data, size_t size, const char* name)
{
    Clear();
    if (data == nullptr || size < static_cast<size_t>(kHeaderSize))
    {
        DebugError("WalkGrid::Load: %s: %zu bytes hold no header\n", NameOf(name), data != nullptr ? size : 0);
        return false;
    }
    const uint32_t width = ReadU32(data + 8);
    const uint32_t height = ReadU32(data + 12);
    const uint32_t count = ReadU32(data + 16);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
    {
        DebugError("WalkGrid::Load: %s: a grid of %u x %u pixels is refused\n", NameOf(name), width, height);
        return false;
    }
    const uint64_t available = (size - kHeaderSize) / kRunSize;
    // Checked before the resize: the count comes from the file, and the loop below would otherwise
    // read past the data. Extra bytes after the runs are accepted.
    if (count > available)
    {
        DebugError("WalkGrid::Load: %s: %u runs declared, the file holds %llu\n", NameOf(name), count,
                   static_cast<unsigned long long>(available));
        return false;
    }

    m_runs.resize(count);
    const uint8_t* p = data + kHeaderSize;
    for (Run& run : m_runs)
    {
        run.code = p[0];
        run.length = static_cast<uint16_t>(p[1] | p[2] << 8);
        p += kRunSize;
    }

    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    // One entry more than there are rows, so row y always ends where entry y + 1 begins.
    m_rowStarts.resize(static_cast<size_t>(m_height) + 1);
    int next = 0;
    for (int row = 0; row < m_height; ++row)
    {
        m_rowStarts[static_cast<size_t>(row)] = next;
        int covered = 0;
        // Takes whole runs until the width is covered: at width 10, runs of 4, 6 and 10 start row
        // 0 at run 0 and row 1 at run 2. Excess length is not carried into the next row. Once the
        // runs are used up, the remaining rows are empty.
        while (covered < m_width && next < static_cast<int>(count))
            covered += m_runs[static_cast<size_t>(next++)].length;
    }
    // Runs past the last row belong to no row.
    m_rowStarts[static_cast<size_t>(m_height)] = next;
    return true;
}

void WalkGrid::Clear()
{
    m_width = 0;
    m_height = 0;
    m_rowStarts.clear();
    m_runs.clear();
}

int WalkGrid::GetRowStart(int row) const
{
    // row may equal m_height, which gives the end of the last row. In a cleared grid row 0 passes
    // the range test, so the empty test is needed as well.
    if (row < 0 || row > m_height || m_rowStarts.empty())
        return 0;
    return m_rowStarts[static_cast<size_t>(row)];
}

const WalkGrid::Run* WalkGrid::FindRun(int x, int y) const
{
    if (!IsLoaded() || x < 0 || y < 0 || y >= m_height)
        return nullptr;
    const int end = m_rowStarts[static_cast<size_t>(y) + 1];
    int covered = 0;
    for (int i = m_rowStarts[static_cast<size_t>(y)]; i < end; ++i)
    {
        covered += m_runs[static_cast<size_t>(i)].length;
        if (covered >= x)
            return &m_runs[static_cast<size_t>(i)];
    }
    // The row's runs end short of x, or the row has none.
    return nullptr;
}

int WalkGrid::GetCode(int x, int y) const
{
    const Run* run = FindRun(x, y);
    // 0 can also be a run's own code; FindRun tells the two apart.
    return run != nullptr ? run->code : 0;
}
