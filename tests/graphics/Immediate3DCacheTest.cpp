/*
 * Checks the store that gathers vertices and indices for immediate 3D drawing, and the helpers
 * that fill its vertices, by reading what reaches a recording backend instead of a screen. A batch
 * runs from Begin through AllocVertices and, when indexed, AllocIndices; the caller writes through
 * the returned pointers, and Flush submits the batch and empties it. The fixture keeps the backend
 * installed from before Init until after Exit. The setter and PackColour tests need no fixture, as
 * they work on plain arrays and values.
 */
#include "graphics/Immediate3DCache.h"

#include "platform/rw/RwRecordingBackend.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
class Immediate3DCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<RwRecordingBackend>();
        // Taken before the move, which leaves backend null. Ownership passes to RwSetBackend, so
        // this pointer is good only while that backend stays installed.
        m_backend = backend.get();
        RwSetBackend(std::move(backend));
        m_cache = Immediate3DCache::Instance();
        m_cache->Init();
    }
    void TearDown() override
    {
        m_cache->Exit();
        RwSetBackend(nullptr);
    }

    RwRecordingBackend* m_backend = nullptr;
    Immediate3DCache* m_cache = nullptr;
};
}

TEST_F(Immediate3DCacheTest, FlushWithoutVerticesDrawsNothing)
{
    m_cache->Begin(rwPRIMTYPETRILIST, false);
    // An empty batch counts as success, not as a failed draw.
    EXPECT_TRUE(m_cache->Flush());
    EXPECT_TRUE(m_backend->draws.empty());
}

TEST_F(Immediate3DCacheTest, GrowingKeepsEarlierVertices)
{
    m_cache->Begin(rwPRIMTYPEPOLYLINE, false);
    RwIm3DVertex* first = m_cache->AllocVertices(60);
    for (int i = 0; i < 60; ++i)
        first[i].objVertex = RwV3d{static_cast<float>(i), 0, 0};
    // Growing may move the storage, so first is not used after this call and the checks go through
    // GetVertices() instead.
    RwIm3DVertex* more = m_cache->AllocVertices(200);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(m_cache->GetNumVertices(), 260);
    EXPECT_GE(m_cache->GetVertexCapacity(), 260u);
    EXPECT_EQ(more, m_cache->GetVertices() + 60);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(m_cache->GetVertices()[i].objVertex.x, static_cast<float>(i));

    // Indices grow the same way, each block right after the one before.
    RwImVertexIndex* firstIndices = m_cache->AllocIndices(100);
    ASSERT_NE(firstIndices, nullptr);
    for (int i = 0; i < 100; ++i)
        firstIndices[i] = static_cast<RwImVertexIndex>(i);
    RwImVertexIndex* moreIndices = m_cache->AllocIndices(300);
    ASSERT_NE(moreIndices, nullptr);
    EXPECT_EQ(m_cache->GetNumIndices(), 400);
    EXPECT_EQ(moreIndices, m_cache->GetIndices() + 100);
    // Values from 1000 up cannot be mistaken for the 0 to 99 of the first block, so a second block
    // written over the first would show below.
    for (int i = 0; i < 300; ++i)
        moreIndices[i] = static_cast<RwImVertexIndex>(1000 + i);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(m_cache->GetIndices()[i], i);
}

TEST_F(Immediate3DCacheTest, FlushDrawsOnePrimitiveAndEmpties)
{
    // Both passes use the same cache, so the indexed one also depends on the first flush having
    // left nothing behind.
    for (bool indexed : {false, true})
    {
        m_backend->ClearRecord();
        m_cache->Begin(rwPRIMTYPETRILIST, indexed);
        RwIm3DVertex* v = m_cache->AllocVertices(3);
        const Vector3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        SetIm3DPositions(v, points, 3);
        SetIm3DColour(v, Color(1.0f, 0.5f, 0.0f, 1.0f), 3);
        if (indexed)
        {
            RwImVertexIndex* index = m_cache->AllocIndices(3);
            index[0] = 2;
            index[1] = 1;
            index[2] = 0;
        }
        EXPECT_TRUE(m_cache->Flush());
        ASSERT_EQ(m_backend->draws.size(), 1u);
        const auto& draw = m_backend->draws[0];
        EXPECT_EQ(draw.kind, RwRecordingBackend::Kind::Im3D);
        EXPECT_EQ(draw.primitive, rwPRIMTYPETRILIST);
        // The mask picks out the UV bit alone, so other flags may be set as well.
        EXPECT_EQ(draw.flags & rwIM3D_VERTEXUV, static_cast<RwUInt32>(rwIM3D_VERTEXUV));
        ASSERT_EQ(draw.vertices3D.size(), 3u);
        EXPECT_EQ(draw.vertices3D[1].objVertex.x, 1.0f);
        // Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 7F for green.
        EXPECT_EQ(draw.vertices3D[0].color, 0xFFFF7F00u);
        EXPECT_EQ(draw.indices.size(), indexed ? 3u : 0u);
        EXPECT_EQ(m_cache->GetNumVertices(), 0);
        EXPECT_EQ(m_cache->GetNumIndices(), 0);
    }
}

TEST_F(Immediate3DCacheTest, ABatchOfOneVertexIsEmptiedToo)
{
    // Left behind, it would lead the next batch as a stray vertex.
    m_cache->Begin(rwPRIMTYPEPOLYLINE, false);
    m_cache->AllocVertices(1)[0].objVertex = RwV3d{9, 9, 9};
    EXPECT_TRUE(m_cache->Flush());
    EXPECT_EQ(m_cache->GetNumVertices(), 0);

    // Drops whatever the single vertex may have recorded, so the count below is of the line alone.
    m_backend->ClearRecord();
    m_cache->Begin(rwPRIMTYPEPOLYLINE, false);
    RwIm3DVertex* line = m_cache->AllocVertices(2);
    const Vector3 points[2] = {{1, 0, 0}, {2, 0, 0}};
    SetIm3DPositions(line, points, 2);
    EXPECT_TRUE(m_cache->Flush());
    ASSERT_EQ(m_backend->draws.size(), 1u);
    ASSERT_EQ(m_backend->draws[0].vertices3D.size(), 2u);
    // With the old vertex still in front there would be three vertices, and this x would be 9.
    EXPECT_EQ(m_backend->draws[0].vertices3D[0].objVertex.x, 1.0f);
}

TEST(Im3DVertexSetters, WriteEachOfTheFirstNVerticesAndNoMore)
{
    // The fourth vertex keeps these values throughout and stands guard just past n.
    const RwIm3DVertex untouched{{-7, -7, -7}, {0, 0, 0}, 0x12345678u, 0.0f, 0.0f};
    const Vector3 points[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    const Color colours[4] = {Color(1.0f, 0.0f, 0.0f), Color(0.0f, 1.0f, 0.0f), Color(0.0f, 0.0f, 1.0f),
                              Color(1.0f, 1.0f, 1.0f)};
    const int n = 3;

    RwIm3DVertex vertices[4] = {untouched, untouched, untouched, untouched};
    SetIm3DPositions(vertices, points, n);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ(vertices[i].objVertex.x, points[i].x) << i;
        EXPECT_EQ(vertices[i].objVertex.y, points[i].y) << i;
        EXPECT_EQ(vertices[i].objVertex.z, points[i].z) << i;
    }
    EXPECT_EQ(vertices[n].objVertex.x, -7.0f);

    SetIm3DColours(vertices, colours, n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(vertices[i].color, PackColour(colours[i])) << i;
    EXPECT_EQ(vertices[n].color, 0x12345678u);

    // Zero differs from all three colours set just before, so a skipped vertex would show.
    SetIm3DColour(vertices, Color(0.0f, 0.0f, 0.0f, 0.0f), n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(vertices[i].color, 0u) << i;
    EXPECT_EQ(vertices[n].color, 0x12345678u);
}

TEST(PackColour, TruncatesEachChannelIntoAARRGGBB)
{
    // 0.25 * 255 = 63.75 gives 3F and 127.5 gives 7F; rounding would give 40 and 80. Without a
    // fourth argument, as in the next check, alpha comes out as FF.
    EXPECT_EQ(PackColour(Color(1.0f, 0.5f, 0.25f, 0.5f)), 0x7FFF7F3Fu);
    EXPECT_EQ(PackColour(Color(0.0f, 0.0f, 0.0f)), 0xFF000000u);
}

TEST(PackColour, AChannelNoIntHoldsStopsAtTheIntLimitAndNoNumberCountsAsNothing)
{
    // A colour from a settings file may be any float; blue is the low word,
    // so what it became shows whole.
    const float infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        float blue;
        RwUInt32 packed;
    } cases[] = {
        {1e30f, 0x7FFFFFFFu},
        {infinity, 0x7FFFFFFFu},
        {-1e30f, 0x80000000u},
        {-infinity, 0x80000000u},
        {std::numeric_limits<float>::quiet_NaN(), 0u},
        {2.0f, 510u}, // within the int range a channel still spills, as before
    };
    // Red, green and alpha are zero, so the packed word is the blue integer itself. C++ leaves
    // converting a float outside the int range undefined, so PackColour has to settle these
    // results before it converts. For 2.0 the integer is 510, or 1FE, whose top bit lands in
    // green.
    for (const auto& c : cases)
        EXPECT_EQ(PackColour(Color(0.0f, 0.0f, c.blue, 0.0f)), c.packed) << c.blue;
    EXPECT_EQ(PackColour(Color(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f)), 0xFF000000u);
}
