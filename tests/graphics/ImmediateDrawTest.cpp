#include "graphics/Immediate3DCache.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RwGraphics.h"
#include "platform/rw/RwCamera.h"

#include "platform/rw/RwRecordingBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
RwInt32 Get(RwRenderState state)
{
    RwInt32 value = 0;
    RwRenderStateGet(state, &value);
    return value;
}

class ImmediateDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RwRenderStatesReset();
        auto backend = std::make_unique<RwRecordingBackend>();
        m_backend = backend.get();
        RwSetBackend(std::move(backend));
        Immediate3DCache::Instance()->Init();
        ASSERT_TRUE(m_owner.Create(64, 64, false, false, 0, 0));
        m_owner.SetClipPlanes(2.0f, 100.0f);
        m_camera = m_owner.GetRwCamera();
        RwGraphics::Instance()->SetCamera(&m_owner, false);
    }
    void TearDown() override
    {
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_owner.Destroy();
        Immediate3DCache::Instance()->Exit();
        RwSetBackend(nullptr);
        SetImmediate2DStates(true);
        RwRenderStatesReset();
    }

    RwRecordingBackend* m_backend = nullptr;
    Camera m_owner;
    RwCamera* m_camera = nullptr;
};
}

TEST_F(ImmediateDrawTest, QuadIsTwoTrianglesOverTheRectangleCorners)
{
    DrawQuad2D(Rect(10, 20, 30, 40), Color(1.0f, 0.0f, 0.0f, 0.5f));
    ASSERT_EQ(m_backend->draws.size(), 2u);
    const auto& first = m_backend->draws[0];
    ASSERT_EQ(first.vertices2D.size(), 4u);
    const float xs[4] = {10, 40, 40, 10};
    const float ys[4] = {20, 20, 60, 60};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(first.vertices2D[i].x, xs[i]);
        EXPECT_EQ(first.vertices2D[i].y, ys[i]);
        EXPECT_EQ(first.vertices2D[i].z, RwIm2DGetNearScreenZ());
        EXPECT_FLOAT_EQ(first.vertices2D[i].rhw, 0.5f);
        EXPECT_EQ(first.vertices2D[i].emissiveColor, 0x7FFF0000u);
    }
    EXPECT_EQ(first.indices, (std::vector<RwImVertexIndex>{3, 2, 0}));
    EXPECT_EQ(m_backend->draws[1].indices, (std::vector<RwImVertexIndex>{2, 1, 0}));
    EXPECT_EQ(first.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    EXPECT_EQ(first.states.Get(rwRENDERSTATEFOGENABLE), 0);
    // Put back on return.
    EXPECT_EQ(Get(rwRENDERSTATEVERTEXALPHAENABLE), 0);
}

TEST_F(ImmediateDrawTest, StatesAreLeftAloneWhileTheSwitchIsOff)
{
    SetImmediate2DStates(false);
    DrawQuad2D(Rect(0, 0, 1, 1), Color(1.0f, 1.0f, 1.0f));
    ASSERT_EQ(m_backend->draws.size(), 2u);
    EXPECT_EQ(m_backend->draws[0].states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 0);
}

TEST_F(ImmediateDrawTest, TexturedQuadsSetTheirStatesAndUVs)
{
    auto* raster = reinterpret_cast<RwRaster*>(static_cast<uintptr_t>(0x2000));
    struct Case
    {
        Color colour;
        bool rotated;
        RwInt32 vertexAlpha;
    };
    const Case cases[] = {
        {Color(1.0f, 1.0f, 1.0f, 1.0f), false, 0},
        {Color(1.0f, 1.0f, 1.0f, 0.5f), false, 1},
        // The rotated quad goes by whether an alpha was given at all.
        {Color(1.0f, 1.0f, 1.0f, 1.0f), true, 1},
        {Color(1.0f, 1.0f, 1.0f), true, 0},
    };
    for (const Case& c : cases)
    {
        m_backend->ClearRecord();
        if (c.rotated)
            DrawRotatedTexturedQuad2D(raster, Rect(0, 0, 10, 10), Rect(0.25f, 0.5f, 0.5f, 0.25f), 0, 0, 0, c.colour);
        else
            DrawTexturedQuad2D(raster, Rect(0, 0, 10, 10), Rect(0.25f, 0.5f, 0.5f, 0.25f), c.colour);
        ASSERT_EQ(m_backend->draws.size(), 2u);
        const auto& draw = m_backend->draws[0];
        EXPECT_EQ(draw.states.TextureRaster(), raster);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), c.vertexAlpha);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEFLAT);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATETEXTUREADDRESSU), rwTEXTUREADDRESSCLAMP);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEZTESTENABLE), 0);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
        EXPECT_EQ(draw.vertices2D[2].u, 0.75f);
        EXPECT_EQ(draw.vertices2D[2].v, 0.75f);
        EXPECT_EQ(draw.vertices2D[0].u, 0.25f);
        EXPECT_EQ(draw.vertices2D[0].v, 0.5f);
    }
}

TEST_F(ImmediateDrawTest, RotationTurnsTheCornersAboutThePivot)
{
    DrawRotatedTexturedQuad2D(nullptr, Rect(10, 0, 10, 10), Rect(0, 0, 1, 1), 10, 0, static_cast<float>(M_PI / 2),
                              Color(1.0f, 1.0f, 1.0f));
    ASSERT_EQ(m_backend->draws.size(), 2u);
    // Corner (20, 0): dx 10, dy 0 -> x' = 10 + cos * 10, y' = 0 - sin * 10.
    const RwIm2DVertex& corner = m_backend->draws[0].vertices2D[1];
    EXPECT_NEAR(corner.x, 10.0f, 1e-4);
    EXPECT_NEAR(corner.y, -10.0f, 1e-4);
}

TEST_F(ImmediateDrawTest, QuadAtDepthUsesTheCameraDepthMapping)
{
    for (RwCameraProjection projection : {rwPERSPECTIVE, rwPARALLEL})
    {
        RwCameraSetProjection(m_camera, projection);
        for (float depth : {1.0f, 10.0f, 150.0f})
        {
            m_backend->ClearRecord();
            DrawTexturedQuadAtDepth(depth, nullptr, Rect(0, 0, 4, 4), Rect(0, 0, 1, 1), Color(1.0f, 1.0f, 1.0f));
            const bool inside = depth >= 2.0f && depth <= 100.0f;
            ASSERT_EQ(m_backend->draws.size(), inside ? 2u : 0u) << depth;
            if (!inside)
                continue;
            const auto& draw = m_backend->draws[0];
            const float zs = projection == rwPERSPECTIVE ? 1.0f / depth : depth;
            EXPECT_FLOAT_EQ(draw.vertices2D[0].z, RwCameraGetZShift(m_camera) + RwCameraGetZScale(m_camera) * zs);
            EXPECT_FLOAT_EQ(draw.vertices2D[0].rhw, 1.0f / depth);
            EXPECT_EQ(draw.states.Get(rwRENDERSTATEZTESTENABLE), 1);
            EXPECT_EQ(draw.states.Get(rwRENDERSTATEZWRITEENABLE), 1);
        }
    }
}

TEST_F(ImmediateDrawTest, LinesAndTrianglesIn3D)
{
    DrawLine3D(Vector3(0, 0, 0), Vector3(1, 2, 3), Color(0.0f, 1.0f, 0.0f, 1.0f));
    DrawTriangleOutline3D(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Color(1.0f, 1.0f, 1.0f));
    DrawGradientTriangle3D(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Color(1.0f, 0.0f, 0.0f),
                           Color(0.0f, 1.0f, 0.0f), Color(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(m_backend->draws.size(), 3u);
    const auto& line = m_backend->draws[0];
    EXPECT_EQ(line.primitive, rwPRIMTYPEPOLYLINE);
    ASSERT_EQ(line.vertices3D.size(), 2u);
    EXPECT_EQ(line.vertices3D[1].objVertex.z, 3.0f);
    EXPECT_EQ(line.vertices3D[0].color, 0xFF00FF00u);
    EXPECT_EQ(line.states.Get(rwRENDERSTATEZTESTENABLE), 0);
    EXPECT_EQ(line.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    const auto& outline = m_backend->draws[1];
    ASSERT_EQ(outline.vertices3D.size(), 4u);
    EXPECT_EQ(outline.vertices3D[3].objVertex.x, outline.vertices3D[0].objVertex.x);
    const auto& triangle = m_backend->draws[2];
    EXPECT_EQ(triangle.primitive, rwPRIMTYPETRILIST);
    EXPECT_EQ(triangle.vertices3D[2].color, 0xFF0000FFu);
    EXPECT_EQ(triangle.states.Get(rwRENDERSTATEZTESTENABLE), 1); // untouched
    EXPECT_EQ(Get(rwRENDERSTATEVERTEXALPHAENABLE), 0);
}

TEST_F(ImmediateDrawTest, StripsAreAdditiveAndDepthTested)
{
    const Vector3 points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const Color colours[4] = {Color(1.0f, 0.0f, 0.0f), Color(1.0f, 0.0f, 0.0f), Color(1.0f, 0.0f, 0.0f),
                              Color(1.0f, 0.0f, 0.0f)};
    const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    DrawTexturedStrip3D(points, colours, nullptr, uvs, 4, rwTEXTUREADDRESSMIRROR);
    ASSERT_EQ(m_backend->draws.size(), 1u);
    const auto& strip = m_backend->draws[0];
    EXPECT_EQ(strip.primitive, rwPRIMTYPETRISTRIP);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATEZTESTENABLE), 1);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATECULLMODE), rwCULLMODECULLNONE);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATETEXTUREADDRESSV), rwTEXTUREADDRESSMIRROR);
    EXPECT_EQ(strip.vertices3D[3].u, 1.0f);
    EXPECT_EQ(strip.vertices3D[2].v, 1.0f);
}

TEST_F(ImmediateDrawTest, RingVerticesAlternateRadiiAlongTheArc)
{
    const int segments = 4;
    // A quarter turn about y: x goes to -z.
    const float half = std::sqrt(0.5f);
    DrawRing3D(Vector3(1, 2, 3), Quaternion(half, 0, half, 0), 1.0f, 2.0f, 0.0f, static_cast<float>(M_PI), segments,
               Color(1.0f, 1.0f, 1.0f));
    ASSERT_EQ(m_backend->draws.size(), 1u);
    const auto& ring = m_backend->draws[0];
    ASSERT_EQ(ring.vertices3D.size(), static_cast<size_t>(2 * segments + 2));
    for (int i = 0; i < 2 * segments + 2; ++i)
    {
        const float angle = static_cast<float>(i / 2) * static_cast<float>(M_PI) / segments;
        const float r = (i % 2) != 0 ? 1.0f : 2.0f;
        // Unrotated (r cos, 0, r sin); turned a quarter about y: (r sin, 0, -r cos).
        EXPECT_NEAR(ring.vertices3D[i].objVertex.x, 1.0f + r * std::sin(angle), 1e-4) << i;
        EXPECT_NEAR(ring.vertices3D[i].objVertex.y, 2.0f, 1e-4) << i;
        EXPECT_NEAR(ring.vertices3D[i].objVertex.z, 3.0f - r * std::cos(angle), 1e-4) << i;
    }
}

TEST_F(ImmediateDrawTest, GaugeRingColoursRunThroughTheMiddleAndHighlight)
{
    const int segments = 5;
    const Color start(1.0f, 0.0f, 0.0f, 0.5f);
    const Color middle(0.0f, 1.0f, 0.0f, 0.5f);
    const Color end(0.0f, 0.0f, 1.0f, 0.5f);
    DrawGaugeRing3D(Vector3(0, 0, 0), Quaternion(), 1.0f, 2.0f, 0.0f, 1.0f, segments, start, middle, end,
                    Color(0.5f, 0.5f, 0.5f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f), 12);
    ASSERT_EQ(m_backend->draws.size(), 1u);
    const auto& ring = m_backend->draws[0];
    ASSERT_EQ(ring.vertices3D.size(), 12u);
    // 12 mod 10 = 2: steps 2 and 3 are highlighted.
    for (int i = 0; i < 12; ++i)
    {
        const int k = i / 2;
        const float t = 2.0f * k / (segments + 1);
        const Color& from = t < 1.0f ? start : middle;
        const Color& to = t < 1.0f ? middle : end;
        const float s = t < 1.0f ? t : t - 1.0f;
        Color expected(Lerp(s, from.r, to.r), Lerp(s, from.g, to.g), Lerp(s, from.b, to.b), 0.5f);
        if (i % 2 != 0)
            expected = Color(expected.r * 0.5f, expected.g * 0.5f, expected.b * 0.5f, expected.a);
        if (k == 2 || k == 3)
            expected.a += 0.2f;
        EXPECT_EQ(ring.vertices3D[i].color, PackColour(expected)) << i;
    }
    EXPECT_EQ(ring.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
}
