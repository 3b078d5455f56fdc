#pragma once

#include "graphics/RenderObject.h"
#include "graphics/RenderObjectsList.h"

#include <vector>

// Sorts render objects into depth buckets between a near and a far depth
// (bucket 0 nearest) and draws the farthest bucket first. Holds the objects
// until they are cleared; owns none of them.
class OrderingTable : public RenderObject
{
public:
    // A range with far equal to near (or a depth that is not a number) has no
    // order to give: it is logged and every object then goes to bucket 0.
    // bucketCount below 1 is logged and taken as 1.
    OrderingTable(int bucketCount, float nearDepth, float farDepth);

    // Depths before near go to bucket 0, those at or beyond far to the last.
    // A null object is not added.
    void Add(RenderObject* object, float depth);
    void Clear();

    int GetCount() const { return static_cast<int>(m_buckets.size()); }
    // Null for an index outside the table.
    RenderObjectsList* GetBucket(int index);
    // Objects added to the bucket since the last Clear; 0 outside the table.
    int GetBucketCount(int index) const;
    int GetBucketIndex(float depth) const;

    void Render() override;
    void Update(float seconds) override;

private:
    float m_near = 0.0f;
    float m_far = 0.0f;
    bool m_rangeValid = true;
    std::vector<RenderObjectsList> m_buckets;
    std::vector<int> m_bucketCounts;
};
