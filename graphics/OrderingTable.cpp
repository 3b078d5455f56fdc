/*
 * Spreads objects over equal slices of a depth range and draws the slices from far to near, so
 * that nearer objects land on top. Add picks the bucket, while Render and Update pass the call on
 * to the buckets. A second vector counts the objects per bucket, and Add and Clear keep it in step
 * with the lists.
 */
#include "graphics/OrderingTable.h"

#include "core/Debug.h"

#include <cmath>

OrderingTable::OrderingTable(int bucketCount, float nearDepth, float farDepth) : m_near(nearDepth), m_far(farDepth)
{
    if (bucketCount < 1)
    {
        DebugError("OrderingTable: %d buckets asked for, using 1\n", bucketCount);
        bucketCount = 1;
    }
    // The inequality catches an empty range; isfinite catches NaN and infinite depths, which would
    // pass it.
    if (!(farDepth != nearDepth) || !std::isfinite(farDepth - nearDepth))
    {
        DebugError("OrderingTable: depth range %f .. %f has no extent, every object goes to bucket 0\n",
                   static_cast<double>(nearDepth), static_cast<double>(farDepth));
        m_rangeValid = false;
    }
    m_buckets.resize(static_cast<size_t>(bucketCount));
    m_bucketCounts.assign(static_cast<size_t>(bucketCount), 0);
    Clear();
}

int OrderingTable::GetBucketIndex(float depth) const
{
    const int last = GetCount() - 1;
    if (!m_rangeValid || std::isnan(depth))
        return 0;
    // Clamped as a float first: a far-off depth must not overflow the integer.
    const float bucket = std::trunc((depth - m_near) * static_cast<float>(GetCount()) / (m_far - m_near));
    // With 10 buckets from 0 to 100, depth 35 gives 3.5 and bucket 3, while 250 gives 25 and is
    // held to 9.
    if (!(bucket > 0.0f))
        return 0;
    if (bucket >= static_cast<float>(last))
        return last;
    return static_cast<int>(bucket);
}

void OrderingTable::Add(RenderObject* object, float depth)
{
    const int index = GetBucketIndex(depth);
    if (m_buckets[static_cast<size_t>(index)].Add(object))
        ++m_bucketCounts[static_cast<size_t>(index)];
}

void OrderingTable::Clear()
{
    for (RenderObjectsList& bucket : m_buckets)
        bucket.Clear();
    m_bucketCounts.assign(m_buckets.size(), 0);
}

RenderObjectsList* OrderingTable::GetBucket(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // An object added through this pointer is not counted in m_bucketCounts.
    return &m_buckets[static_cast<size_t>(index)];
}

int OrderingTable::GetBucketCount(int index) const
{
    if (index < 0 || index >= GetCount())
        return 0;
    return m_bucketCounts[static_cast<size_t>(index)];
}

void OrderingTable::Render()
{
    for (auto bucket = m_buckets.rbegin(); bucket != m_buckets.rend(); ++bucket)
        bucket->Render();
}

void OrderingTable::Update(float seconds)
{
    for (RenderObjectsList& bucket : m_buckets)
        bucket.Update(seconds);
}
