/*
 * Collects the vertices and indices of one 3D primitive and submits them to RenderWare in one go.
 * A batch runs in a fixed order: Begin sets the primitive type, the Alloc calls hand out room for
 * the caller to fill, and Flush draws it and zeroes the counts. Begin leaves the counts alone, so
 * vertices still in the cache become part of the next batch. The free functions at the end fill
 * positions and packed colours into that room.
 */
#include "graphics/Immediate3DCache.h"

namespace
{
constexpr int kInitialVertices = 100;
constexpr int kInitialIndices = 150;
}

bool Immediate3DCache::Init()
{
    m_primitiveType = kNoPrimitive;
    m_indexed = false;
    m_numVertices = 0;
    m_numIndices = 0;
    if (m_vertices.size() < kInitialVertices)
        m_vertices.resize(kInitialVertices);
    if (m_indices.size() < kInitialIndices)
        m_indices.resize(kInitialIndices);
    return true;
}

void Immediate3DCache::Exit()
{
    m_vertices.clear();
    m_vertices.shrink_to_fit();
    m_indices.clear();
    m_indices.shrink_to_fit();
    m_numVertices = 0;
    m_numIndices = 0;
    m_primitiveType = kNoPrimitive;
}

void Immediate3DCache::Begin(int primitiveType, bool indexed)
{
    m_primitiveType = primitiveType;
    m_indexed = indexed;
}

RwIm3DVertex* Immediate3DCache::AllocVertices(int n)
{
    if (n < 0)
        return nullptr;
    // With 90 vertices in use and n = 20, needed is 110, so a store of 100 grows to 110. The
    // result points at vertex 90 and is taken after the resize, which may move the storage.
    const size_t needed = static_cast<size_t>(m_numVertices) + static_cast<size_t>(n);
    if (needed > m_vertices.size())
        m_vertices.resize(needed);
    RwIm3DVertex* result = m_vertices.data() + m_numVertices;
    m_numVertices += n;
    return result;
}

RwImVertexIndex* Immediate3DCache::AllocIndices(int n)
{
    if (n < 0)
        return nullptr;
    const size_t needed = static_cast<size_t>(m_numIndices) + static_cast<size_t>(n);
    if (needed > m_indices.size())
        m_indices.resize(needed);
    RwImVertexIndex* result = m_indices.data() + m_numIndices;
    m_numIndices += n;
    return result;
}

bool Immediate3DCache::Flush()
{
    if (m_numVertices == 0)
        return true;
    // The null matrix means the positions are already in world space. RwIm3DEnd may only follow a
    // transform that succeeded.
    if (RwIm3DTransform(m_vertices.data(), static_cast<RwUInt32>(m_numVertices), nullptr, rwIM3D_VERTEXUV) != nullptr)
    {
        const auto type = static_cast<RwPrimitiveType>(m_primitiveType);
        if (m_indexed)
            RwIm3DRenderIndexedPrimitive(type, m_indices.data(), m_numIndices);
        else
            RwIm3DRenderPrimitive(type);
        RwIm3DEnd();
    }
    // Also reached when the transform fails, so that batch is dropped instead of leaking into the
    // next one.
    Reset();
    return true;
}

void Immediate3DCache::Reset()
{
    m_numVertices = 0;
    m_numIndices = 0;
}

RwUInt32 PackColour(const Color& colour)
{
    // Channels are expected in 0 .. 1 and deliberately not clamped: one past
    // 1 spills into its neighbours. Colours come from settings files, so a
    // channel whose bytes no int holds stops at the int limit and one that is
    // no number counts as 0, rather than reaching an undefined conversion.
    const auto channel = [](int bytes) { return static_cast<RwUInt32>(bytes); };
    // Opaque red gives 0xFFFF0000. A blue byte of 256 would add 0x100, one step of green.
    return (channel(colour.AlphaByte()) << 24) + (channel(colour.RedByte()) << 16) +
           (channel(colour.GreenByte()) << 8) + channel(colour.BlueByte());
}

void SetIm3DPositions(RwIm3DVertex* vertices, const Vector3* points, int n)
{
    for (int i = 0; i < n; ++i)
        vertices[i].objVertex = RwV3d{points[i].x, points[i].y, points[i].z};
}

void SetIm3DColour(RwIm3DVertex* vertices, const Color& colour, int n)
{
    const RwUInt32 packed = PackColour(colour);
    for (int i = 0; i < n; ++i)
        vertices[i].color = packed;
}

void SetIm3DColours(RwIm3DVertex* vertices, const Color* colours, int n)
{
    for (int i = 0; i < n; ++i)
        vertices[i].color = PackColour(colours[i]);
}
