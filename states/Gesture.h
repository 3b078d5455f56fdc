#pragma once

#include <string>
#include <vector>

// Hit-test base of the screen rectangles.
template <typename T>
class BoundingVolume
{
public:
    virtual ~BoundingVolume() = default;
    virtual bool Contains(T x, T y) const = 0;
};

// An integer rectangle on the handheld-style screen, tested with T points.
template <typename T>
class NDSRect : public BoundingVolume<T>
{
public:
    NDSRect() = default;
    NDSRect(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}

    bool Contains(T px, T py) const override
    {
        return static_cast<T>(x) <= px && static_cast<T>(y) <= py && px < static_cast<T>(x + width) &&
               py < static_cast<T>(y + height);
    }

    // Makes this the smallest rectangle holding both itself and the point;
    // an edge the point lies beyond moves, the opposite edge stays.
    void Grow(T px, T py)
    {
        const T left = static_cast<T>(x);
        const T top = static_cast<T>(y);
        const T right = static_cast<T>(x) + static_cast<T>(width);
        const T bottom = static_cast<T>(y) + static_cast<T>(height);
        const T newLeft = px < left ? px : left;
        const T newTop = py < top ? py : top;
        const T newRight = px > right ? px : right;
        const T newBottom = py > bottom ? py : bottom;
        x = static_cast<int>(newLeft);
        y = static_cast<int>(newTop);
        width = static_cast<int>(newRight - newLeft);
        height = static_cast<int>(newBottom - newTop);
    }

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct GesturePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One named gesture: a fixed number of direction vectors (x, y; z unused).
class GestureTemplate
{
public:
    static constexpr int kDefaultPointCount = 16;

    GestureTemplate() : GestureTemplate(kDefaultPointCount) {}
    // pointCount points at zero; a negative count gives none.
    explicit GestureTemplate(int pointCount);
    GestureTemplate(const GestureTemplate&) = default;
    GestureTemplate& operator=(const GestureTemplate&) = default;

    // Null for a template without a name (one made from a stroke).
    const char* GetName() const { return m_hasName ? m_name.c_str() : nullptr; }
    void SetName(const char* name);
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    // Resizes to count points at zero when the count differs.
    void SetPointCount(int count);
    GesturePoint& GetPoint(int index) { return m_points[static_cast<size_t>(index)]; }
    const GesturePoint& GetPoint(int index) const { return m_points[static_cast<size_t>(index)]; }
    bool GetFlag() const { return m_flag; }
    void SetFlag(bool flag) { m_flag = flag; }
    NDSRect<float>& GetBounds() { return m_bounds; }
    const NDSRect<float>& GetBounds() const { return m_bounds; }

private:
    std::string m_name;
    bool m_hasName = false;
    std::vector<GesturePoint> m_points;
    bool m_flag = false;
    NDSRect<float> m_bounds;
};

// A way of scoring how alike two templates are; higher is closer.
class Algorithm
{
public:
    virtual ~Algorithm() = default;
    virtual float Compare(const GestureTemplate& candidate, const GestureTemplate& reference) const = 0;
};

// Mean dot product of the directions, mapped as (sum + n) / 2n; templates of
// different point counts score 0.
class StandardAlgorithm : public Algorithm
{
public:
    float Compare(const GestureTemplate& candidate, const GestureTemplate& reference) const override;
    // The one shared instance, built on first use and kept to the end.
    static const StandardAlgorithm& Shared();
};

// The gesture vocabulary, loaded from a gesture template file.
class GestureSet
{
public:
    explicit GestureSet(int capacity);

    // Appends every template record of the file in order. Damaged data logs
    // an error and keeps the records read before it. Always returns false,
    // as callers only look at the templates loaded.
    bool Load(const char* path);
    void Clear();
    // Appends a copy, growing the array to 2 * count + 2 when it is full.
    void Add(const GestureTemplate& gesture);

    // The best-scoring template (the earlier one on ties), null when none
    // scores above -1; the top score goes to scoreOut when given.
    const GestureTemplate* FindClosest(const GestureTemplate& candidate, float* scoreOut) const;

    int GetCount() const { return m_count; }
    int GetCapacity() const { return static_cast<int>(m_templates.size()); }
    const GestureTemplate& GetTemplate(int index) const { return m_templates[static_cast<size_t>(index)]; }

private:
    const Algorithm* m_algorithm;
    std::vector<GestureTemplate> m_templates;
    int m_count = 0;
};

// The screen points of one drawing.
class Stroke
{
public:
    Stroke(int resampleCount, int capacity);

    void Reset() { m_count = 0; }
    // False, storing nothing, when the stroke is full.
    bool AddPoint(int x, int y);
    // Sum of the segment lengths, each truncated to an integer.
    int GetLength() const;
    int GetCount() const { return m_count; }
    int GetResampleCount() const { return m_resampleCount; }

    // A new template of the resample count's points, filled from the stroke.
    GestureTemplate* CreateTemplate() const;
    // Resamples the stroke into equally spaced directions scaled to 4096.
    // Needs two points and a positive length; otherwise out is unchanged.
    void ToTemplate(GestureTemplate& out) const;

private:
    struct Point
    {
        int x;
        int y;
    };

    std::vector<Point> m_points;
    int m_resampleCount;
    int m_capacity;
    int m_count = 0;
};
