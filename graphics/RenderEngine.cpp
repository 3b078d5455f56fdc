/*
 * Queues borrowed object pointers during a frame and draws them in two passes, opaque before
 * sorted. Both add calls only append; ordering is left entirely to Render.
 */
#include "graphics/RenderEngine.h"

#include "graphics/RenderObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

void RenderEngine::AddOpaque(RenderObject* object)
{
    if (object != nullptr)
        m_opaque.push_back(object);
}

void RenderEngine::AddSorted(RenderObject* object, float depth)
{
    if (object == nullptr)
        return;
    // A depth that is no number would break the sort's ordering: it is drawn
    // last, as the nearest.
    if (std::isnan(depth))
        depth = -std::numeric_limits<float>::infinity();
    m_sorted.push_back({object, depth});
}

bool RenderEngine::Render()
{
    // Taking the lists out first means an object that queues more work from its own Render cannot
    // invalidate the loops below.
    std::vector<RenderObject*> opaque = std::exchange(m_opaque, {});
    std::vector<SortedEntry> sorted = std::exchange(m_sorted, {});
    // Depths 5, 9, 5 are drawn as 9, then both 5s as added.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SortedEntry& a, const SortedEntry& b) { return a.depth > b.depth; });
    for (RenderObject* object : opaque)
        object->Render();
    for (const SortedEntry& entry : sorted)
        entry.object->Render();
    return true;
}
