#pragma once

#include <vector>

class RenderObject;

// Collects render objects for one frame and draws them: the opaque ones in
// the order they came, then the sorted ones from far to near. Owns none of
// them; an object deleted before the next Render must not be left in it.
class RenderEngine
{
public:
    RenderEngine() = default;
    virtual ~RenderEngine() = default;

    // Null objects are not added.
    void AddOpaque(RenderObject* object);
    // depth: greater is drawn earlier; equal depths keep the order they came.
    void AddSorted(RenderObject* object, float depth);
    // Draws and empties both lists; objects added while drawing wait for the
    // next call.
    bool Render();

    int GetOpaqueCount() const { return static_cast<int>(m_opaque.size()); }
    int GetSortedCount() const { return static_cast<int>(m_sorted.size()); }

private:
    struct SortedEntry
    {
        RenderObject* object;
        float depth;
    };

    std::vector<RenderObject*> m_opaque;
    std::vector<SortedEntry> m_sorted;
};
