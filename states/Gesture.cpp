/*
 * Turns drawn strokes into lists of direction vectors and finds the stored gesture that resembles
 * them most. A set is filled from a binary file or one template at a time, and it scores a
 * candidate against its templates through one shared algorithm. A stroke collects screen points,
 * then walks its own length in equal steps and writes a direction per step into a template, which
 * can serve as the candidate. Both sides need the same point count, or the score is 0 whatever
 * their shapes.
 */
#include "states/Gesture.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{

constexpr int kFileHeaderSize = 12;
constexpr int kRecordHeaderSize = 40;
constexpr int kPointSize = 12;
constexpr int kNameSize = 16;

int32_t ReadInt32(const unsigned char* data)
{
    // Built byte by byte, lowest first, so neither host byte order nor alignment matters. The
    // unsigned casts keep a high byte of 128 or more from overflowing a signed shift.
    const uint32_t value = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                           (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
    return static_cast<int32_t>(value);
}

float ReadFloat(const unsigned char* data)
{
    const int32_t bits = ReadInt32(data);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A bound read from the file, truncated to an integer. A value that is no
// number or lies beyond the integer range has no integer form: it becomes 0
// or the nearest limit, and false tells the caller so.
bool GestureBoundToInt(float value, int& out)
{
    out = TruncateClamped(value, INT_MIN, INT_MAX);
    // The upper test is strict because INT_MAX has no exact float: 2147483648 is the nearest one
    // and already too large, while -2147483648 fits exactly.
    return !std::isnan(value) && value < 2147483648.0f && value >= -2147483648.0f;
}

// Used both for the total length and for the walk in ToTemplate, so the two sums round alike. The
// 64-bit differences hold what int coordinates could overflow.
int64_t TruncatedLength(int64_t dx, int64_t dy)
{
    return static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

// The unit vector of d scaled by 4096, or (0, 0) for a step that truncates
// to no length.
GesturePoint ScaledDirection(int64_t dx, int64_t dy)
{
    GesturePoint direction;
    const int64_t length = TruncatedLength(dx, dy);
    if (length != 0)
    {
        // Multiplying before dividing keeps the fraction: a step of (3, 4) has length 5 and gives
        // (2457, 3276). The truncated length can make the result longer than 4096: (1, 1) counts
        // as length 1 and gives (4096, 4096).
        direction.x = static_cast<float>(dx * 4096 / length);
        direction.y = static_cast<float>(dy * 4096 / length);
    }
    return direction;
}

} // namespace

GestureTemplate::GestureTemplate(int pointCount)
{
    SetPointCount(pointCount);
}

void GestureTemplate::SetName(const char* name)
{
    m_hasName = name != nullptr;
    m_name = name != nullptr ? name : "";
}

void GestureTemplate::SetPointCount(int count)
{
    const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
    // With an unchanged count the old point values stay, so a caller reusing a template must
    // overwrite them.
    if (size != m_points.size())
        m_points.assign(size, GesturePoint{});
}

float StandardAlgorithm::Compare(const GestureTemplate& candidate, const GestureTemplate& reference) const
{
    const int n = candidate.GetPointCount();
    // Two empty templates have nothing to compare; scoring them 0 avoids 0 / 0.
    if (n != reference.GetPointCount() || n == 0)
        return 0.0f;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const GesturePoint& a = candidate.GetPoint(i);
        const GesturePoint& b = reference.GetPoint(i);
        sum += static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y;
    }
    // For unit vectors this gives 1 for equal directions, 0.5 for perpendicular and 0 for opposite
    // ones. Longer vectors leave that range, below 0 too, so the score serves for ranking rather
    // than as a percentage.
    return static_cast<float>((sum + n) / (2.0 * n));
}

const StandardAlgorithm& StandardAlgorithm::Shared()
{
    // Never deleted, so the pointer each set holds stays valid even while other static objects are
    // being destroyed.
    static const StandardAlgorithm* shared = new StandardAlgorithm();
    return *shared;
}

GestureSet::GestureSet(int capacity) : m_algorithm(&StandardAlgorithm::Shared())
{
    // These slots are only spare room: m_count stays 0, and searches stop at m_count, not at the
    // array's size.
    if (capacity > 0)
        m_templates.resize(static_cast<size_t>(capacity));
}

void GestureSet::Clear()
{
    m_templates.clear();
    m_templates.shrink_to_fit();
    m_count = 0;
}

void GestureSet::Add(const GestureTemplate& gesture)
{
    // Copied first: the template may be one of this set's own, which the
    // growth would move away under the reference.
    GestureTemplate copy = gesture;
    // The added 2 lets a set of capacity 0 grow, as after Clear: 0, 2, 6, 14. Growth relocates the
    // templates, so pointers from FindClosest don't survive it.
    if (m_count >= GetCapacity())
        m_templates.resize(static_cast<size_t>(2 * m_count + 2));
    m_templates[static_cast<size_t>(m_count)] = std::move(copy);
    ++m_count;
}

bool GestureSet::Load(const char* path)
{
    FileSystem* fileSystem = FileSystem::Instance();
    File* file = fileSystem->Open(path != nullptr ? path : "", "rb");
    if (file == nullptr)
    {
        DebugError("GestureSet::Load: cannot open %s\n", path != nullptr ? path : "(null)");
        return false;
    }
    const int size = file->size();
    std::vector<unsigned char> data(size > 0 ? static_cast<size_t>(size) : 0);
    const int read = data.empty() ? 0 : file->read(data.data(), size);
    fileSystem->Close(file);

    // Parsing trusts the bytes actually read, not the reported size, so a short read ends the loop
    // early instead of reading past the data.
    const int64_t available = read > 0 ? read : 0;
    if (available < kFileHeaderSize)
    {
        DebugError("GestureSet::Load: %s is too short for a gesture file\n", path);
        return false;
    }
    const int32_t count = ReadInt32(&data[8]);
    int64_t offset = kFileHeaderSize;
    for (int32_t t = 0; t < count; ++t)
    {
        if (available - offset < kRecordHeaderSize)
        {
            DebugError("GestureSet::Load: %s ends inside template %d of %d\n", path, t, count);
            break;
        }
        const unsigned char* record = &data[static_cast<size_t>(offset)];
        const int32_t points = ReadInt32(record);
        // Checked in 64 bits before anything is allocated, so a huge count can't wrap. With 100
        // bytes left, 60 follow the record header: 5 points fit, 6 don't.
        if (points < 0 || static_cast<int64_t>(points) * kPointSize > available - offset - kRecordHeaderSize)
        {
            DebugError("GestureSet::Load: %s: template %d has a bad point count %d\n", path, t, points);
            break;
        }

        GestureTemplate gesture(points);
        // The last name byte is never part of the name.
        char name[kNameSize] = {};
        std::memcpy(name, record + 4, kNameSize - 1);
        gesture.SetName(name);
        gesture.SetFlag(ReadInt32(record + 20) != 0);
        // The file stores edges as bottom, right, top, left, while the rectangle wants a corner
        // and a size: left 10 and right 30 become x 10 and width 20.
        const float bottom = ReadFloat(record + 24);
        const float right = ReadFloat(record + 28);
        const float top = ReadFloat(record + 32);
        const float left = ReadFloat(record + 36);
        NDSRect<float>& bounds = gesture.GetBounds();
        // Matching never looks at the bounds, so a damaged one keeps its
        // template.
        const bool fits[] = {GestureBoundToInt(left, bounds.x), GestureBoundToInt(top, bounds.y),
                             GestureBoundToInt(right - left, bounds.width),
                             GestureBoundToInt(bottom - top, bounds.height)};
        // The array has already run all four conversions, so each bound is set even if an earlier
        // one failed.
        if (!(fits[0] && fits[1] && fits[2] && fits[3]))
            DebugError("GestureSet::Load: %s: template %d has bounds beyond the integer range\n", path, t);
        const unsigned char* point = record + kRecordHeaderSize;
        for (int i = 0; i < points; ++i, point += kPointSize)
        {
            GesturePoint& p = gesture.GetPoint(i);
            p.x = ReadFloat(point);
            p.y = ReadFloat(point + 4);
            p.z = ReadFloat(point + 8);
        }
        Add(gesture);
        // Records vary in size, so each start depends on the previous point count: 16 points take
        // 40 + 192 = 232 bytes.
        offset += kRecordHeaderSize + static_cast<int64_t>(points) * kPointSize;
    }
    return false;
}

const GestureTemplate* GestureSet::FindClosest(const GestureTemplate& candidate, float* scoreOut) const
{
    // With no templates, this -1 is what scoreOut receives. A NaN score fails the comparison below
    // and can't win.
    float top = -1.0f;
    const GestureTemplate* best = nullptr;
    for (int i = 0; i < m_count; ++i)
    {
        const float score = m_algorithm->Compare(candidate, m_templates[static_cast<size_t>(i)]);
        if (score > top)
        {
            top = score;
            best = &m_templates[static_cast<size_t>(i)];
        }
    }
    if (scoreOut != nullptr)
        *scoreOut = top;
    return best;
}

Stroke::Stroke(int resampleCount, int capacity)
    : m_resampleCount(resampleCount > 0 ? resampleCount : 0), m_capacity(capacity > 0 ? capacity : 0)
{
    // All room is reserved here, so AddPoint never reallocates while drawing.
    m_points.resize(static_cast<size_t>(m_capacity));
}

bool Stroke::AddPoint(int x, int y)
{
    if (m_count >= m_capacity)
        return false;
    m_points[static_cast<size_t>(m_count)] = {x, y};
    ++m_count;
    return true;
}

int Stroke::GetLength() const
{
    int64_t total = 0;
    for (int k = 0; k + 1 < m_count; ++k)
    {
        const Point& a = m_points[static_cast<size_t>(k)];
        const Point& b = m_points[static_cast<size_t>(k + 1)];
        total += TruncatedLength(static_cast<int64_t>(b.x) - a.x, static_cast<int64_t>(b.y) - a.y);
    }
    return static_cast<int>(total);
}

GestureTemplate* Stroke::CreateTemplate() const
{
    // The caller owns the result. A stroke too short to resample leaves all directions zero, which
    // scores 0.5 against any template of the same nonzero count.
    auto* gesture = new GestureTemplate(m_resampleCount);
    gesture->SetName(nullptr);
    ToTemplate(*gesture);
    return gesture;
}

void Stroke::ToTemplate(GestureTemplate& out) const
{
    const int n = m_resampleCount;
    if (m_count < 2 || n <= 0)
        return;
    // Positions are 8.8 fixed point; a stroke of no length has no step to
    // walk it by, so it leaves the template as it was.
    const int64_t step = static_cast<int64_t>(GetLength()) * 256 / n;
    // Rounding down also gives 0 when there are more than 256 samples per unit of length.
    if (step <= 0)
        return;
    // Resized only after the early returns, which must leave the template untouched.
    out.SetPointCount(n);

    int64_t previousX = static_cast<int64_t>(m_points[0].x) * 256;
    int64_t previousY = static_cast<int64_t>(m_points[0].y) * 256;
    int64_t consumed = 0;
    int64_t segStart = 0;
    int i = 0;
    for (int k = 0; k + 1 < m_count && i < n; ++k)
    {
        const Point& a = m_points[static_cast<size_t>(k)];
        const Point& b = m_points[static_cast<size_t>(k + 1)];
        const int64_t dx = static_cast<int64_t>(b.x) - a.x;
        const int64_t dy = static_cast<int64_t>(b.y) - a.y;
        const int64_t segLen = TruncatedLength(dx, dy) * 256;
        const int64_t segEnd = segStart + segLen;
        // Length left over from one segment carries into the next, so samples stay evenly spaced
        // across corners. Repeated points give segLen 0 and must not reach the division.
        while (segEnd - consumed >= step && i < n && segLen > 0)
        {
            consumed += step;
            const int64_t offset = (consumed - segStart) * 256;
            // The fraction along the segment, up to 256. From (0, 0) to (10, 0) with 4 samples,
            // step is 640 and segLen 2560, so the first u is 64 and sampleX 640, which is 2.5
            // units.
            const int64_t u = offset / segLen;
            const int64_t sampleX = static_cast<int64_t>(a.x) * 256 + u * dx;
            const int64_t sampleY = static_cast<int64_t>(a.y) * 256 + u * dy;
            out.GetPoint(i) = ScaledDirection(sampleX - previousX, sampleY - previousY);
            previousX = sampleX;
            previousY = sampleY;
            ++i;
        }
        segStart = segEnd;
    }
    if (i < n)
    {
        const Point& last = m_points[static_cast<size_t>(m_count - 1)];
        out.GetPoint(i) = ScaledDirection(static_cast<int64_t>(last.x) * 256 - previousX,
                                          static_cast<int64_t>(last.y) * 256 - previousY);
    }

    NDSRect<float>& bounds = out.GetBounds();
    // Cleared because the template may be reused. The box follows the summed directions from (0,
    // 0), not the screen points: 16 steps straight right make it 65536 wide.
    bounds = NDSRect<float>();
    float sx = 0.0f;
    float sy = 0.0f;
    for (int j = 0; j < n; ++j)
    {
        sx += out.GetPoint(j).x;
        sy += out.GetPoint(j).y;
        bounds.Grow(sx, sy);
    }
}
