#pragma once

#include "core/Color.h"
#include "core/Singleton.h"
#include "core/Vector3.h"
#include "platform/rw/RwImmediate.h"

#include <vector>

// The one vertex and index store that every 3D immediate-mode drawing fills
// and flushes as a single primitive. Storage stays allocated between frames,
// so drawing allocates only when a batch is larger than any before.
class Immediate3DCache : public Singleton<Immediate3DCache>
{
public:
    static constexpr int kNoPrimitive = -1;

    bool Init();
    void Exit();

    void Begin(int primitiveType, bool indexed);
    // Room for n more vertices (indices) after those in use; earlier pointers
    // are invalid once the storage grows.
    RwIm3DVertex* AllocVertices(int n);
    RwImVertexIndex* AllocIndices(int n);
    // Draws what was allocated as the open primitive, then empties the cache.
    bool Flush();
    // Empties the cache without drawing (for callers that draw it themselves).
    void Reset();

    int GetPrimitiveType() const { return m_primitiveType; }
    bool IsIndexed() const { return m_indexed; }
    int GetNumVertices() const { return m_numVertices; }
    int GetNumIndices() const { return m_numIndices; }
    RwIm3DVertex* GetVertices() { return m_vertices.data(); }
    RwImVertexIndex* GetIndices() { return m_indices.data(); }
    size_t GetVertexCapacity() const { return m_vertices.size(); }

private:
    int m_primitiveType = kNoPrimitive;
    bool m_indexed = false;
    int m_numVertices = 0;
    std::vector<RwIm3DVertex> m_vertices;
    int m_numIndices = 0;
    std::vector<RwImVertexIndex> m_indices;
};

// Packs a colour as 0xAARRGGBB, each channel times 255 truncated.
RwUInt32 PackColour(const Color& colour);

void SetIm3DPositions(RwIm3DVertex* vertices, const Vector3* points, int n);
void SetIm3DColour(RwIm3DVertex* vertices, const Color& colour, int n);
void SetIm3DColours(RwIm3DVertex* vertices, const Color* colours, int n);
