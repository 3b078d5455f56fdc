/*
 * Checks the immediate 2D and 3D draw functions in two ways: against a recording backend that
 * keeps the vertices, indices and render states of each draw, and by pixels read back from the
 * real renderer. Many of the recording tests first leave unlikely states behind, then compare the
 * states kept with the draw against those expected, and read the current states again to see the
 * old ones restored. The camera set on RwGraphics matters too, since its near plane gives 2D
 * vertices their rhw and its clip planes bound the quads drawn at a depth. States, the 2D state
 * switch and the 3D cache outlive a test, so the fixtures put back what they touch.
 */
#include "graphics/Immediate3DCache.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RwGraphics.h"
#include "platform/rw/RwCamera.h"

#include "platform/rw/RwRecordingBackend.h"
#include "tests/platform/rwgl/GlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

namespace
{
// Reads a state as it stands now, which after a draw function returns is what it left behind. Only
// for states that fit an RwInt32: a raster is a pointer and may be wider, so the tests read it
// with TextureRaster() instead.
RwInt32 Get(RwRenderState state)
{
    RwInt32 value = 0;
    RwRenderStateGet(state, &value);
    return value;
}

// RwRenderStateSet takes the value itself in the pointer argument, not an address to read it from,
// hence the cast. uintptr_t is wide enough for a raster pointer as well as for the enums.
void Set(RwRenderState state, uintptr_t value)
{
    RwRenderStateSet(state, reinterpret_cast<void*>(value));
}

// An address with no raster behind it. It serves only to be recognised again, and the recording
// tests compare it without following it.
auto* const kLeftRaster = reinterpret_cast<RwRaster*>(static_cast<uintptr_t>(0x3000));
// Half alpha on purpose: some functions turn vertex alpha on only for a see-through colour, and an
// opaque one would hide a state set while the switch is off.
const Color kHalfGrey(0.5f, 0.5f, 0.5f, 0.5f);
const Color kHalfGreyCorners[4] = {kHalfGrey, kHalfGrey, kHalfGrey, kHalfGrey};

// What an earlier draw might have left: unlike anything the immediate
// functions ask for, so a state one of them forgets to set shows up as this.
void LeaveOtherStates(RwShadeMode shade)
{
    // The caller picks the mode, because some functions ask for flat shading and others for
    // Gouraud. Tests that check the shade mode pass the opposite of the one they expect. Vertex
    // alpha is not set here, so it keeps its value from the reset unless a test sets it.
    Set(rwRENDERSTATESHADEMODE, shade);
    Set(rwRENDERSTATETEXTURERASTER, reinterpret_cast<uintptr_t>(kLeftRaster));
    Set(rwRENDERSTATESRCBLEND, rwBLENDONE);
    Set(rwRENDERSTATEDESTBLEND, rwBLENDZERO);
    Set(rwRENDERSTATEZWRITEENABLE, 1);
    Set(rwRENDERSTATEZTESTENABLE, 1);
    Set(rwRENDERSTATEFOGENABLE, 1);
    Set(rwRENDERSTATECULLMODE, rwCULLMODECULLBACK);
    Set(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSWRAP);
}

// Runs each test against a fresh recording backend with a 64 by 64 camera. The near plane at 2
// makes the usual vertex rhw 1 / 2 = 0.5.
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
        // A fatal failure here makes gtest skip the test body, so no test draws with a camera that
        // was not created. TearDown still runs.
        ASSERT_TRUE(m_owner.Create(64, 64, false, false, 0, 0));
        m_owner.SetClipPlanes(2.0f, 100.0f);
        m_camera = m_owner.GetRwCamera();
        // The draw functions take no camera argument; they find it through RwGraphics, so a test
        // changes it there.
        RwGraphics::Instance()->SetCamera(&m_owner, false);
    }
    void TearDown() override
    {
        // Detached before it is destroyed, so RwGraphics is not left pointing at a dead camera.
        // The camera and the cache both go while the backend is still installed.
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_owner.Destroy();
        Immediate3DCache::Instance()->Exit();
        RwSetBackend(nullptr);
        // One test turns the switch off and does not turn it on again. Doing it here also covers a
        // test that an assertion ends early.
        SetImmediate2DStates(true);
        RwRenderStatesReset();
    }

    RwRecordingBackend* m_backend = nullptr;
    Camera m_owner;
    // Borrowed from m_owner and stale once that is destroyed.
    RwCamera* m_camera = nullptr;
};
}

TEST_F(ImmediateDrawTest, QuadIsTwoTrianglesOverTheRectangleCorners)
{
    LeaveOtherStates(rwSHADEMODEGOURAUD);
    DrawQuad2D(Rect(10, 20, 30, 40), Color(1.0f, 0.0f, 0.0f, 0.5f));
    // One draw for each triangle, not one draw with six indices.
    ASSERT_EQ(m_backend->draws.size(), 2u);
    const auto& first = m_backend->draws[0];
    ASSERT_EQ(first.vertices2D.size(), 4u);
    // Rect holds x, y, width and height, so (10, 20, 30, 40) spans x 10 to 40 and y 20 to 60. The
    // corners run round from top left to top right, bottom right and bottom left.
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
    // Bottom left, bottom right, top left; the second draw is bottom right, top right, top left.
    // They share the diagonal from corner 0 to corner 2 and wind the same way, so culling would
    // treat both alike.
    EXPECT_EQ(first.indices, (std::vector<RwImVertexIndex>{3, 2, 0}));
    EXPECT_EQ(m_backend->draws[1].indices, (std::vector<RwImVertexIndex>{2, 1, 0}));
    // The states kept with a draw are those in force when it was made, so they can differ from
    // what Get reads after the function has returned.
    EXPECT_EQ(first.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    EXPECT_EQ(first.states.Get(rwRENDERSTATEFOGENABLE), 0);
    EXPECT_EQ(first.states.TextureRaster(), nullptr);
    // Put back on return.
    EXPECT_EQ(Get(rwRENDERSTATEVERTEXALPHAENABLE), 0);
    EXPECT_EQ(Get(rwRENDERSTATEFOGENABLE), 1);
}

TEST_F(ImmediateDrawTest, LerpRunsFromTheFirstValueToTheSecond)
{
    struct Case
    {
        float t, a, b, expected;
    };
    // The fraction comes first: 0.25 from 2 to 6 is 2 + 0.25 * 4 = 3. It may run downwards, and it
    // is not clamped, so 1.5 from 0 to 2 goes past the end to 3.
    const Case cases[] = {{0.0f, 2.0f, 6.0f, 2.0f}, {1.0f, 2.0f, 6.0f, 6.0f}, {0.25f, 2.0f, 6.0f, 3.0f},
                          {0.5f, 6.0f, 2.0f, 4.0f}, {1.5f, 0.0f, 2.0f, 3.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Lerp(c.t, c.a, c.b), c.expected) << c.t << " " << c.a << " " << c.b;
}

TEST_F(ImmediateDrawTest, StatesAreLeftAloneWhileTheSwitchIsOff)
{
    // Stays off for the whole test; TearDown turns it back on.
    SetImmediate2DStates(false);
    DrawQuad2D(Rect(0, 0, 1, 1), Color(1.0f, 1.0f, 1.0f));
    ASSERT_EQ(m_backend->draws.size(), 2u);
    EXPECT_EQ(m_backend->draws[0].states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 0);

    // Every 2D function draws with the caller's states, not its own.
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas below may not capture anything. That is why
        // their colours are constants at namespace scope.
        void (*draw)();
    };
    const Case cases[] = {
        {"quad", [] { DrawQuad2D(Rect(0, 0, 4, 4), kHalfGrey); }},
        {"gradient", [] { DrawGradientQuad2D(Rect(0, 0, 4, 4), kHalfGreyCorners); }},
        {"line", [] { DrawLine2D(0, 0, 4, 4, kHalfGrey); }},
        {"triangle", [] { DrawTriangle2D(0, 0, 4, 0, 0, 4, kHalfGrey); }},
        {"textured", [] { DrawTexturedQuad2D(nullptr, Rect(0, 0, 4, 4), Rect(0, 0, 1, 1), kHalfGrey); }},
        {"blended", [] { DrawBlendedQuad2D(Rect(0, 0, 4, 4), kHalfGrey); }},
        {"rotated",
         [] { DrawRotatedTexturedQuad2D(nullptr, Rect(0, 0, 4, 4), Rect(0, 0, 1, 1), 0, 0, 1.0f, kHalfGrey); }},
    };
    for (const Case& c : cases)
    {
        m_backend->ClearRecord();
        // Laid down again for each function, so none runs with states changed by the one before
        // it.
        LeaveOtherStates(rwSHADEMODEGOURAUD);
        c.draw();
        // Must stop the test here: with no draw recorded, draws[0] would read past the end.
        ASSERT_FALSE(m_backend->draws.empty()) << c.name;
        const RwRenderStates& states = m_backend->draws[0].states;
        EXPECT_EQ(states.TextureRaster(), kLeftRaster) << c.name;
        // Not among the states left above, so this is still the 0 from the reset. The half-grey
        // colour would have turned it on for functions that go by alpha.
        EXPECT_EQ(states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 0) << c.name;
        EXPECT_EQ(states.Get(rwRENDERSTATESRCBLEND), rwBLENDONE) << c.name;
        EXPECT_EQ(states.Get(rwRENDERSTATEDESTBLEND), rwBLENDZERO) << c.name;
        EXPECT_EQ(states.Get(rwRENDERSTATEFOGENABLE), 1) << c.name;
    }
}

TEST_F(ImmediateDrawTest, BlendedQuadIsFlatUntexturedAndIgnoresDepth)
{
    struct Case
    {
        Color colour;
        RwInt32 vertexAlpha;
        // Alpha sits in the top byte, then red, green and blue: 0.25 * 255 = 63.75 is cut to 3F.
        RwUInt32 packed;
    };
    // Vertex alpha only when the colour is see-through: the menus draw
    // opaque boxes with it too.
    const Case cases[] = {
        {Color(0.0f, 0.0f, 0.0f, 0.25f), 1, 0x3F000000u},
        {Color(0.0f, 0.0f, 1.0f, 1.0f), 0, 0xFF0000FFu},
    };
    for (const Case& c : cases)
    {
        m_backend->ClearRecord();
        LeaveOtherStates(rwSHADEMODEGOURAUD);
        // Starts at the opposite of the expected value, so neither case can pass with the function
        // leaving the state alone.
        Set(rwRENDERSTATEVERTEXALPHAENABLE, c.vertexAlpha == 0 ? 1 : 0);
        DrawBlendedQuad2D(Rect(10, 20, 30, 40), c.colour);
        ASSERT_EQ(m_backend->draws.size(), 2u);
        const auto& draw = m_backend->draws[0];
        const float xs[4] = {10, 40, 40, 10};
        const float ys[4] = {20, 20, 60, 60};
        ASSERT_EQ(draw.vertices2D.size(), 4u);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(draw.vertices2D[i].x, xs[i]) << i;
            EXPECT_EQ(draw.vertices2D[i].y, ys[i]) << i;
            EXPECT_EQ(draw.vertices2D[i].emissiveColor, c.packed) << i;
        }
        EXPECT_EQ(draw.indices, (std::vector<RwImVertexIndex>{3, 2, 0}));
        EXPECT_EQ(m_backend->draws[1].indices, (std::vector<RwImVertexIndex>{2, 1, 0}));
        EXPECT_EQ(draw.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEFLAT);
        EXPECT_EQ(draw.states.TextureRaster(), nullptr);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), c.vertexAlpha);
        // With test and write both off, the box covers whatever was drawn before it and leaves no
        // depth that could hide a later draw.
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEZTESTENABLE), 0);
        // Put back on return.
        EXPECT_EQ(Get(rwRENDERSTATESRCBLEND), rwBLENDONE);
        EXPECT_EQ(Get(rwRENDERSTATEZTESTENABLE), 1);
    }
}

TEST_F(ImmediateDrawTest, GradientQuadGivesEachCornerItsColour)
{
    LeaveOtherStates(rwSHADEMODEFLAT);
    // In corner order, round from the top left. Each is different, so two corners that swapped
    // colours would show.
    const Color colours[4] = {Color(1.0f, 0.0f, 0.0f), Color(0.0f, 1.0f, 0.0f), Color(0.0f, 0.0f, 1.0f),
                              Color(1.0f, 1.0f, 1.0f, 0.5f)};
    DrawGradientQuad2D(Rect(1, 2, 3, 4), colours);
    ASSERT_EQ(m_backend->draws.size(), 2u);
    const auto& draw = m_backend->draws[0];
    ASSERT_EQ(draw.vertices2D.size(), 4u);
    const float xs[4] = {1, 4, 4, 1};
    const float ys[4] = {2, 2, 6, 6};
    // Only the last colour has an alpha below one, and 0.5 gives it 7F in the top byte.
    const RwUInt32 packed[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x7FFFFFFFu};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(draw.vertices2D[i].x, xs[i]) << i;
        EXPECT_EQ(draw.vertices2D[i].y, ys[i]) << i;
        EXPECT_EQ(draw.vertices2D[i].emissiveColor, packed[i]) << i;
    }
    EXPECT_EQ(draw.indices, (std::vector<RwImVertexIndex>{3, 2, 0}));
    EXPECT_EQ(m_backend->draws[1].indices, (std::vector<RwImVertexIndex>{2, 1, 0}));
    EXPECT_EQ(draw.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEGOURAUD);
    EXPECT_EQ(draw.states.TextureRaster(), nullptr);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA);
    // Flat was the mode left before the call, so the Gouraud setting lasted only for the draw.
    EXPECT_EQ(Get(rwRENDERSTATESHADEMODE), rwSHADEMODEFLAT);
}

TEST_F(ImmediateDrawTest, LinesAndTrianglesIn2D)
{
    LeaveOtherStates(rwSHADEMODEGOURAUD);
    DrawLine2D(1, 2, 30, 40, Color(0.0f, 1.0f, 0.0f, 0.5f));
    DrawTriangle2D(5, 6, 25, 6, 5, 26, Color(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(m_backend->draws.size(), 2u);
    // One row for each call above, in the same order, so d picks both the row and the recorded
    // draw.
    struct Case
    {
        RwPrimitiveType primitive;
        std::vector<RwImVertexIndex> indices;
        // Vertices are recorded in argument order. Only the triangle's index list runs backwards,
        // as 2, 1, 0.
        std::vector<float> xs, ys;
        RwUInt32 colour;
    };
    const Case cases[] = {
        {rwPRIMTYPELINELIST, {0, 1}, {1, 30}, {2, 40}, 0x7F00FF00u},
        {rwPRIMTYPETRILIST, {2, 1, 0}, {5, 25, 5}, {6, 6, 26}, 0xFFFF0000u},
    };
    for (size_t d = 0; d < 2; ++d)
    {
        const Case& c = cases[d];
        const auto& draw = m_backend->draws[d];
        EXPECT_EQ(draw.primitive, c.primitive) << d;
        EXPECT_EQ(draw.indices, c.indices) << d;
        ASSERT_EQ(draw.vertices2D.size(), c.xs.size()) << d;
        for (size_t i = 0; i < c.xs.size(); ++i)
        {
            EXPECT_EQ(draw.vertices2D[i].x, c.xs[i]) << d << " " << i;
            EXPECT_EQ(draw.vertices2D[i].y, c.ys[i]) << d << " " << i;
            EXPECT_EQ(draw.vertices2D[i].z, RwIm2DGetNearScreenZ()) << d << " " << i;
            EXPECT_FLOAT_EQ(draw.vertices2D[i].rhw, 0.5f) << d << " " << i;
            EXPECT_EQ(draw.vertices2D[i].emissiveColor, c.colour) << d << " " << i;
        }
        EXPECT_EQ(draw.states.TextureRaster(), nullptr) << d;
        // On for the opaque red triangle too, unlike the blended quad, which turns it on only for
        // a see-through colour.
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1) << d;
    }
    // Each of the two draws ran with a null raster, and the earlier one is back afterwards.
    EXPECT_EQ(RwRenderStatesCurrent().TextureRaster(), kLeftRaster);
}

TEST_F(ImmediateDrawTest, VertexRhwIsTheReciprocalOfTheCameraNearPlane)
{
    struct Case
    {
        bool camera;
        // Not used when camera is false.
        float nearPlane;
        float rhw;
    };
    // The game's own cameras sit their near plane well inside one unit.
    const Case cases[] = {{true, 0.1f, 10.0f}, {true, 2.0f, 0.5f}, {false, 0.0f, 1.0f}};
    for (const Case& c : cases)
    {
        m_backend->ClearRecord();
        if (c.camera)
            m_owner.SetClipPlanes(c.nearPlane, 100.0f);
        // Without a camera there is no near plane to divide by, and rhw falls back to 1. With one
        // it is the reciprocal: 1 / 0.1 = 10 and 1 / 2 = 0.5.
        RwGraphics::Instance()->SetCamera(c.camera ? &m_owner : nullptr, false);
        DrawQuad2D(Rect(0, 0, 1, 1), Color(1.0f, 1.0f, 1.0f));
        ASSERT_EQ(m_backend->draws.size(), 2u);
        for (const RwIm2DVertex& vertex : m_backend->draws[0].vertices2D)
            EXPECT_FLOAT_EQ(vertex.rhw, c.rhw) << c.nearPlane;
    }
}

TEST_F(ImmediateDrawTest, TexturedQuadsSetTheirStatesAndUVs)
{
    // Another address that is only compared, different from kLeftRaster.
    auto* raster = reinterpret_cast<RwRaster*>(static_cast<uintptr_t>(0x2000));
    struct Case
    {
        Color colour;
        bool rotated;
        RwInt32 vertexAlpha;
    };
    // The last two rows are the same opaque white, but only the first of them names its alpha, and
    // that alone turns vertex alpha on for the rotated quad. The plain quad goes by the value: an
    // alpha of 1 leaves it off and 0.5 turns it on.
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
        // The angle is zero here, so both kinds of quad can share the same expected UVs.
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
        ASSERT_EQ(draw.vertices2D.size(), 4u);
        // The UV rectangle is also start and size: u runs from 0.25 to 0.25 + 0.5 = 0.75, and v
        // from 0.5 to 0.5 + 0.25 = 0.75. The sizes differ, so a width used as a height would show.
        const float us[4] = {0.25f, 0.75f, 0.75f, 0.25f};
        const float vs[4] = {0.5f, 0.5f, 0.75f, 0.75f};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(draw.vertices2D[i].u, us[i]) << i;
            EXPECT_EQ(draw.vertices2D[i].v, vs[i]) << i;
        }
    }
}

TEST_F(ImmediateDrawTest, RotationTurnsTheCornersAboutThePivot)
{
    // A quarter turn about the quad's own top left corner, (10, 0).
    DrawRotatedTexturedQuad2D(nullptr, Rect(10, 0, 10, 10), Rect(0, 0, 1, 1), 10, 0, static_cast<float>(M_PI / 2),
                              Color(1.0f, 1.0f, 1.0f));
    ASSERT_EQ(m_backend->draws.size(), 2u);
    // Corner (20, 0): dx 10, dy 0 -> x' = 10 + cos * 10, y' = 0 - sin * 10.
    const RwIm2DVertex& corner = m_backend->draws[0].vertices2D[1];
    EXPECT_NEAR(corner.x, 10.0f, 1e-4);
    // Screen y grows downwards, so -10 lies above the pivot: a positive angle turns the quad
    // anticlockwise as seen.
    EXPECT_NEAR(corner.y, -10.0f, 1e-4);

    // Every corner, about a pivot off both axes and at angles that are no
    // quarter turn: each corner's offset from the pivot is turned by -angle.
    const float pivotX = 12.0f;
    const float pivotY = 5.0f;
    const float xs[4] = {10, 20, 20, 10};
    const float ys[4] = {0, 0, 10, 10};
    for (float angle : {static_cast<float>(M_PI / 6), -1.0f, 2.5f})
    {
        m_backend->ClearRecord();
        DrawRotatedTexturedQuad2D(nullptr, Rect(10, 0, 10, 10), Rect(0, 0, 1, 1), pivotX, pivotY, angle,
                                  Color(1.0f, 1.0f, 1.0f));
        ASSERT_EQ(m_backend->draws.size(), 2u);
        const auto& vertices = m_backend->draws[0].vertices2D;
        ASSERT_EQ(vertices.size(), 4u);
        for (int i = 0; i < 4; ++i)
        {
            // Multiplying by a unit complex number turns the offset, which gives the expected
            // place without repeating the usual formula. It works out as dx * cos + dy * sin and
            // dy * cos - dx * sin. For pi / 6, corner (10, 0) has offset (-2, -5), turns to about
            // (-4.23, -3.33) and lands near (7.77, 1.67).
            const std::complex<float> turned =
                std::complex<float>(xs[i] - pivotX, ys[i] - pivotY) * std::polar(1.0f, -angle);
            EXPECT_NEAR(vertices[i].x, pivotX + turned.real(), 1e-4) << angle << " " << i;
            EXPECT_NEAR(vertices[i].y, pivotY + turned.imag(), 1e-4) << angle << " " << i;
        }
    }
}

TEST_F(ImmediateDrawTest, QuadAtDepthUsesTheCameraDepthMapping)
{
    // A near plane inside one unit, as the game's cameras have; the planes
    // themselves count as inside.
    m_owner.SetClipPlanes(0.5f, 100.0f);
    // The depth mapping depends on the projection, so every depth is tried under both.
    for (RwCameraProjection projection : {rwPERSPECTIVE, rwPARALLEL})
    {
        RwCameraSetProjection(m_camera, projection);
        // 0.25 and 150 lie outside the planes, 0.5 and 100 lie exactly on them, and 0.75 is inside
        // although nearer than one unit.
        for (float depth : {0.25f, 0.5f, 0.75f, 10.0f, 100.0f, 150.0f})
        {
            m_backend->ClearRecord();
            DrawTexturedQuadAtDepth(depth, nullptr, Rect(0, 0, 4, 4), Rect(0, 0, 1, 1), Color(1.0f, 1.0f, 1.0f));
            const bool inside = depth >= 0.5f && depth <= 100.0f;
            ASSERT_EQ(m_backend->draws.size(), inside ? 2u : 0u) << depth;
            if (!inside)
                continue;
            const auto& draw = m_backend->draws[0];
            // Perspective maps the reciprocal of the depth and parallel the depth itself, before
            // the camera's scale and shift. At depth 10 that is 0.1 against 10.
            const float zs = projection == rwPERSPECTIVE ? 1.0f / depth : depth;
            EXPECT_FLOAT_EQ(draw.vertices2D[0].z, RwCameraGetZShift(m_camera) + RwCameraGetZScale(m_camera) * zs);
            // Here rhw follows the quad's own depth and not the near plane, and it is the
            // reciprocal under both projections.
            EXPECT_FLOAT_EQ(draw.vertices2D[0].rhw, 1.0f / depth);
            // This quad takes part in the scene's depth, testing against it and writing to it,
            // where the other textured quads turn both off.
            EXPECT_EQ(draw.states.Get(rwRENDERSTATEZTESTENABLE), 1);
            EXPECT_EQ(draw.states.Get(rwRENDERSTATEZWRITEENABLE), 1);
        }
    }
    // Vertex alpha only for a see-through colour.
    for (float alpha : {1.0f, 0.5f})
    {
        // The camera is still parallel from the last pass above; depth 10 is inside the planes
        // either way.
        m_backend->ClearRecord();
        DrawTexturedQuadAtDepth(10.0f, nullptr, Rect(0, 0, 4, 4), Rect(0, 0, 1, 1), Color(1.0f, 1.0f, 1.0f, alpha));
        ASSERT_EQ(m_backend->draws.size(), 2u);
        EXPECT_EQ(m_backend->draws[0].states.Get(rwRENDERSTATEVERTEXALPHAENABLE), alpha != 1.0f ? 1 : 0) << alpha;
    }
}

TEST_F(ImmediateDrawTest, LinesAndTrianglesIn3D)
{
    LeaveOtherStates(rwSHADEMODEFLAT);
    // Each of the four calls makes one draw, and the checks below pick them by call order.
    DrawLine3D(Vector3(0, 0, 0), Vector3(1, 2, 3), Color(0.0f, 1.0f, 0.0f, 1.0f));
    DrawTriangleOutline3D(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Color(1.0f, 1.0f, 1.0f));
    DrawGradientTriangle3D(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Color(1.0f, 0.0f, 0.0f),
                           Color(0.0f, 1.0f, 0.0f), Color(0.0f, 0.0f, 1.0f));
    DrawTriangle3D(Vector3(4, 0, 0), Vector3(5, 0, 0), Vector3(4, 6, 7), Color(1.0f, 1.0f, 0.0f, 0.5f));
    ASSERT_EQ(m_backend->draws.size(), 4u);
    const auto& line = m_backend->draws[0];
    EXPECT_EQ(line.primitive, rwPRIMTYPEPOLYLINE);
    ASSERT_EQ(line.vertices3D.size(), 2u);
    EXPECT_EQ(line.vertices3D[1].objVertex.z, 3.0f);
    EXPECT_EQ(line.vertices3D[0].color, 0xFF00FF00u);
    // Lines go over everything, blended and smooth between their ends.
    EXPECT_EQ(line.states.Get(rwRENDERSTATEZTESTENABLE), 0);
    EXPECT_EQ(line.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
    EXPECT_EQ(line.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    EXPECT_EQ(line.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEGOURAUD);
    EXPECT_EQ(line.states.TextureRaster(), nullptr);
    EXPECT_EQ(line.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    EXPECT_EQ(line.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA);
    const auto& outline = m_backend->draws[1];
    // Three corners and the first one again: a polyline does not close itself, so without the
    // repeat the third side would be missing.
    ASSERT_EQ(outline.vertices3D.size(), 4u);
    EXPECT_EQ(outline.vertices3D[3].objVertex.x, outline.vertices3D[0].objVertex.x);
    const auto& triangle = m_backend->draws[2];
    EXPECT_EQ(triangle.primitive, rwPRIMTYPETRILIST);
    // The third corner takes the third colour; the three colours are not mixed or shared.
    EXPECT_EQ(triangle.vertices3D[2].color, 0xFF0000FFu);
    // Both are the 1 left at the start. The line just before was drawn with them off, so this also
    // shows that they were put back.
    EXPECT_EQ(triangle.states.Get(rwRENDERSTATEZTESTENABLE), 1); // untouched
    EXPECT_EQ(triangle.states.Get(rwRENDERSTATEZWRITEENABLE), 1); // untouched
    EXPECT_EQ(triangle.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    EXPECT_EQ(triangle.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEGOURAUD);
    EXPECT_EQ(triangle.states.TextureRaster(), nullptr);
    EXPECT_EQ(triangle.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    EXPECT_EQ(triangle.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA);
    // One colour on every corner of the plain triangle.
    const auto& plain = m_backend->draws[3];
    EXPECT_EQ(plain.primitive, rwPRIMTYPETRILIST);
    ASSERT_EQ(plain.vertices3D.size(), 3u);
    for (const RwIm3DVertex& vertex : plain.vertices3D)
        EXPECT_EQ(vertex.color, 0x7FFFFF00u);
    // y and z differ here, so a swap of the two would show.
    EXPECT_EQ(plain.vertices3D[2].objVertex.y, 6.0f);
    EXPECT_EQ(plain.vertices3D[2].objVertex.z, 7.0f);
    // The reset left this at 0, and it is 0 again after four functions that each worked with
    // blending.
    EXPECT_EQ(Get(rwRENDERSTATEVERTEXALPHAENABLE), 0);
}

TEST_F(ImmediateDrawTest, StripsAreAdditiveAndDepthTested)
{
    // Strip order zigzags: the first triangle is points 0, 1, 2 and the second is 1, 2, 3.
    const Vector3 points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const Color colours[4] = {Color(1.0f, 0.0f, 0.0f), Color(1.0f, 0.0f, 0.0f), Color(1.0f, 0.0f, 0.0f),
                              Color(1.0f, 0.0f, 0.0f)};
    // Each u and v its own, so that a point taking another's shows.
    const float uvs[8] = {0.125f, 0.25f, 0.875f, 0.375f, 0.0625f, 0.75f, 1.0f, 0.5f};
    // The UVs are one flat array with u and v in turn, so four points need eight floats.
    DrawTexturedStrip3D(points, colours, nullptr, uvs, 4, rwTEXTUREADDRESSMIRROR);
    ASSERT_EQ(m_backend->draws.size(), 1u);
    const auto& strip = m_backend->draws[0];
    EXPECT_EQ(strip.primitive, rwPRIMTYPETRISTRIP);
    // A destination factor of one adds the strip to what is already there.
    EXPECT_EQ(strip.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATEZTESTENABLE), 1);
    // No depth is written, so a strip cannot hide another behind it and both still add to the
    // picture.
    EXPECT_EQ(strip.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATECULLMODE), rwCULLMODECULLNONE);
    // The mode is the one passed in by the caller, not one fixed by the function.
    EXPECT_EQ(strip.states.Get(rwRENDERSTATETEXTUREADDRESSV), rwTEXTUREADDRESSMIRROR);
    ASSERT_EQ(strip.vertices3D.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        // Point 2, for example, takes uvs[4] and uvs[5], which are 0.0625 and 0.75.
        EXPECT_EQ(strip.vertices3D[i].u, uvs[2 * i]) << i;
        EXPECT_EQ(strip.vertices3D[i].v, uvs[2 * i + 1]) << i;
    }
}

TEST_F(ImmediateDrawTest, ColouredStripsAreAdditiveUntexturedAndEmptyOnesDrawNothing)
{
    const Vector3 points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}};
    const Color colours[4] = {Color(1.0f, 0.0f, 0.0f), Color(0.0f, 1.0f, 0.0f), Color(0.0f, 0.0f, 1.0f),
                              Color(1.0f, 1.0f, 1.0f, 0.5f)};
    // The arrays are valid here; the count of zero alone is what stops the draw.
    DrawColouredStrip3D(points, colours, 0);
    EXPECT_TRUE(m_backend->draws.empty());

    LeaveOtherStates(rwSHADEMODEFLAT);
    // LeaveOtherStates turns the depth test on, which is also what the strip asks for. Turned off
    // first, it shows whether the function sets it.
    Set(rwRENDERSTATEZTESTENABLE, 0);
    DrawColouredStrip3D(points, colours, 4);
    ASSERT_EQ(m_backend->draws.size(), 1u);
    const auto& strip = m_backend->draws[0];
    EXPECT_EQ(strip.primitive, rwPRIMTYPETRISTRIP);
    ASSERT_EQ(strip.vertices3D.size(), 4u);
    // The order is that of the points, with only the last colour see-through.
    const RwUInt32 packed[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x7FFFFFFFu};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(strip.vertices3D[i].objVertex.x, points[i].x) << i;
        EXPECT_EQ(strip.vertices3D[i].objVertex.y, points[i].y) << i;
        EXPECT_EQ(strip.vertices3D[i].objVertex.z, points[i].z) << i;
        EXPECT_EQ(strip.vertices3D[i].color, packed[i]) << i;
    }
    EXPECT_EQ(strip.states.TextureRaster(), nullptr);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEGOURAUD);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATEZTESTENABLE), 1);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
    EXPECT_EQ(strip.states.Get(rwRENDERSTATECULLMODE), rwCULLMODECULLNONE);
    // Zero was left before the call; the one used for adding did not outlive it.
    EXPECT_EQ(Get(rwRENDERSTATEDESTBLEND), rwBLENDZERO);
}

TEST_F(ImmediateDrawTest, TexturedQuadIn3DMapsTheUVRectOntoTheStripCorners)
{
    auto* raster = reinterpret_cast<RwRaster*>(static_cast<uintptr_t>(0x2000));
    // Zigzag order for a strip, unlike the 2D quads, whose corners run round the edge. Corners
    // passed in that round order would make the two triangles overlap and leave part of the quad
    // open.
    const Vector3 corners[4] = {{0, 1, 5}, {1, 1, 5}, {0, 0, 5}, {1, 0, 5}};
    struct Case
    {
        Color colour;
        RwInt32 vertexAlpha;
        RwUInt32 packed;
    };
    const Case cases[] = {
        {Color(1.0f, 1.0f, 1.0f, 1.0f), 0, 0xFFFFFFFFu},
        {Color(0.0f, 1.0f, 0.0f, 0.5f), 1, 0x7F00FF00u},
    };
    for (const Case& c : cases)
    {
        m_backend->ClearRecord();
        LeaveOtherStates(rwSHADEMODEGOURAUD);
        // The opposite of what is expected, so the function has to set it in both cases.
        Set(rwRENDERSTATEVERTEXALPHAENABLE, c.vertexAlpha == 0 ? 1 : 0);
        DrawTexturedQuad3D(corners, raster, Rect(0.25f, 0.5f, 0.5f, 0.25f), c.colour);
        // A strip of four points covers both triangles in one draw, where the 2D quads take two.
        ASSERT_EQ(m_backend->draws.size(), 1u);
        const auto& quad = m_backend->draws[0];
        EXPECT_EQ(quad.primitive, rwPRIMTYPETRISTRIP);
        ASSERT_EQ(quad.vertices3D.size(), 4u);
        // Top left, top right, bottom left, bottom right.
        const float us[4] = {0.25f, 0.75f, 0.25f, 0.75f};
        // v changes between the first pair of corners and the second, while u changes within each
        // pair.
        const float vs[4] = {0.5f, 0.5f, 0.75f, 0.75f};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(quad.vertices3D[i].objVertex.x, corners[i].x) << i;
            EXPECT_EQ(quad.vertices3D[i].objVertex.y, corners[i].y) << i;
            EXPECT_EQ(quad.vertices3D[i].u, us[i]) << i;
            EXPECT_EQ(quad.vertices3D[i].v, vs[i]) << i;
            EXPECT_EQ(quad.vertices3D[i].color, c.packed) << i;
        }
        EXPECT_EQ(quad.states.TextureRaster(), raster);
        EXPECT_EQ(quad.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), c.vertexAlpha);
        EXPECT_EQ(quad.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEFLAT);
        EXPECT_EQ(quad.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
        EXPECT_EQ(quad.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA);
        EXPECT_EQ(quad.states.Get(rwRENDERSTATETEXTUREADDRESSU), rwTEXTUREADDRESSCLAMP);
        // Depth is ignored although the quad has a place in 3D, so nearer geometry already drawn
        // does not cover it.
        EXPECT_EQ(quad.states.Get(rwRENDERSTATEZTESTENABLE), 0);
        EXPECT_EQ(quad.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
        EXPECT_EQ(RwRenderStatesCurrent().TextureRaster(), kLeftRaster);
    }
}

TEST_F(ImmediateDrawTest, RingsDrawFromOneSegmentUp)
{
    const Color white(1.0f, 1.0f, 1.0f);
    struct Case
    {
        int segments;
        // A ring has an outer and an inner vertex at each step, and one step more than it has
        // segments, so n segments take 2 * n + 2 vertices: 4 for one segment.
        size_t vertices; // 0: nothing drawn
    };
    const Case cases[] = {{-1, 0}, {0, 0}, {1, 4}};
    for (const Case& c : cases)
    {
        for (bool gauge : {false, true})
        {
            m_backend->ClearRecord();
            // Both functions begin with the same arguments: centre, rotation, inner and outer
            // radius, start and end angle, and the segment count.
            if (gauge)
                DrawGaugeRing3D(Vector3(0, 0, 0), Quaternion(), 1.0f, 2.0f, 0.0f, 1.0f, c.segments, white, white,
                                white, white, white, 0);
            else
                DrawRing3D(Vector3(0, 0, 0), Quaternion(), 1.0f, 2.0f, 0.0f, 1.0f, c.segments, white);
            ASSERT_EQ(m_backend->draws.size(), c.vertices == 0 ? 0u : 1u) << c.segments << " " << gauge;
            if (c.vertices != 0)
            {
                EXPECT_EQ(m_backend->draws[0].vertices3D.size(), c.vertices) << c.segments << " " << gauge;
            }
        }
    }
}

TEST_F(ImmediateDrawTest, RingVerticesAlternateRadiiAlongTheArc)
{
    const int segments = 4;
    // Cosine and sine of 45 degrees, half of a quarter turn. Quaternion takes w first, so (half,
    // 0, half, 0) turns 90 degrees about y and (half, half, 0, 0) the same about x.
    const float half = std::sqrt(0.5f);
    const float pi = static_cast<float>(M_PI);
    struct Case
    {
        const char* name;
        Quaternion rotation;
        // The second case starts away from zero, so a start angle that was left out of the sum
        // would show.
        float startAngle, endAngle;
        // Where the unrotated point (r cos, 0, r sin) lands, about the origin.
        Vector3 (*turned)(float r, float angle);
    };
    const Case cases[] = {
        {"quarter about y, x to -z", Quaternion(half, 0, half, 0), 0.0f, pi,
         [](float r, float a) { return Vector3(r * std::sin(a), 0.0f, -r * std::cos(a)); }},
        // Tilted up, and starting a quarter turn in.
        {"quarter about x, z to -y", Quaternion(half, half, 0, 0), pi / 2, pi,
         [](float r, float a) { return Vector3(r * std::cos(a), -r * std::sin(a), 0.0f); }},
    };
    for (const Case& c : cases)
    {
        m_backend->ClearRecord();
        LeaveOtherStates(rwSHADEMODEGOURAUD);
        // The centre is off the origin with three different coordinates. The rotation must act on
        // the ring before the centre is added, or the centre itself would be turned too.
        DrawRing3D(Vector3(1, 2, 3), c.rotation, 1.0f, 2.0f, c.startAngle, c.endAngle, segments,
                   Color(1.0f, 1.0f, 1.0f));
        ASSERT_EQ(m_backend->draws.size(), 1u) << c.name;
        const auto& ring = m_backend->draws[0];
        // Flat, blended, over everything and seen from both sides.
        EXPECT_EQ(ring.states.Get(rwRENDERSTATETEXTUREADDRESSU), rwTEXTUREADDRESSCLAMP);
        EXPECT_EQ(ring.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEFLAT);
        EXPECT_EQ(ring.states.TextureRaster(), nullptr);
        EXPECT_EQ(ring.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
        EXPECT_EQ(ring.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
        EXPECT_EQ(ring.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA);
        EXPECT_EQ(ring.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
        EXPECT_EQ(ring.states.Get(rwRENDERSTATEZTESTENABLE), 0);
        // Culling of back faces was left on above; switched off, the ring stays visible from
        // behind.
        EXPECT_EQ(ring.states.Get(rwRENDERSTATECULLMODE), rwCULLMODECULLNONE);
        ASSERT_EQ(ring.vertices3D.size(), static_cast<size_t>(2 * segments + 2)) << c.name;
        for (int i = 0; i < 2 * segments + 2; ++i)
        {
            // i / 2 is a whole-number division, so each outer and inner pair shares an angle. In
            // the first case vertex 4 is step 2, at 2 * pi / 4 = pi / 2; its offset is (2, 0, 0),
            // which puts it at (3, 2, 3).
            const float angle = c.startAngle + static_cast<float>(i / 2) * (c.endAngle - c.startAngle) / segments;
            // Even vertices lie on the outer radius and odd ones on the inner.
            const Vector3 offset = c.turned((i % 2) != 0 ? 1.0f : 2.0f, angle);
            EXPECT_NEAR(ring.vertices3D[i].objVertex.x, 1.0f + offset.x, 1e-4) << c.name << " " << i;
            EXPECT_NEAR(ring.vertices3D[i].objVertex.y, 2.0f + offset.y, 1e-4) << c.name << " " << i;
            EXPECT_NEAR(ring.vertices3D[i].objVertex.z, 3.0f + offset.z, 1e-4) << c.name << " " << i;
        }
    }
}

TEST_F(ImmediateDrawTest, GaugeRingColoursRunThroughTheMiddleAndHighlight)
{
    // Five segments make six steps, 0 to 5, and so twelve vertices.
    const int segments = 5;
    const Color start(1.0f, 0.0f, 0.0f, 0.5f);
    const Color middle(0.0f, 1.0f, 0.0f, 0.5f);
    const Color end(0.0f, 0.0f, 1.0f, 0.5f);
    struct Case
    {
        int highlight;
        // The brightened step and its mirror, which is the segment count less the step: 5 - 2 = 3
        // in the first row and 5 - 0 = 5 in the last.
        int steps[2];
    };
    // The highlight runs round twice the segments and back: 12 is 2, 9 is
    // 10 - 9, -4 is 6 and so 10 - 6; each brightens a step and its mirror.
    const Case cases[] = {{12, {2, 3}}, {9, {1, 4}}, {-4, {1, 4}}, {0, {0, 5}}};
    for (const Case& c : cases)
    {
        m_backend->ClearRecord();
        LeaveOtherStates(rwSHADEMODEFLAT);
        // The ring wants the depth test on, as LeaveOtherStates has it, so it is turned off to
        // show that the function sets it.
        Set(rwRENDERSTATEZTESTENABLE, 0);
        DrawGaugeRing3D(Vector3(0, 0, 0), Quaternion(), 1.0f, 2.0f, 0.0f, 1.0f, segments, start, middle, end,
                        Color(0.5f, 0.5f, 0.5f, 0.5f), Color(1.0f, 1.0f, 1.0f, 1.0f), c.highlight);
        ASSERT_EQ(m_backend->draws.size(), 1u);
        const auto& ring = m_backend->draws[0];
        ASSERT_EQ(ring.vertices3D.size(), 12u);
        for (int i = 0; i < 12; ++i)
        {
            const int k = i / 2;
            // Divided by the number of steps, not of segments, so t runs 0, 1/3, 2/3, 1, 4/3, 5/3
            // and stops short of 2. Step 3 is exactly the middle colour, while the last step is
            // only two thirds of the way from the middle to the end colour.
            const float t = 2.0f * k / (segments + 1);
            const Color& from = t < 1.0f ? start : middle;
            const Color& to = t < 1.0f ? middle : end;
            const float s = t < 1.0f ? t : t - 1.0f;
            Color expected(Lerp(s, from.r, to.r), Lerp(s, from.g, to.g), Lerp(s, from.b, to.b), 0.5f);
            // Inner vertices are multiplied by the half-grey tint, alpha included. The tint for
            // the outer ones is white, which changes nothing.
            if (i % 2 != 0)
                expected = Color(expected.r * 0.5f, expected.g * 0.5f, expected.b * 0.5f, expected.a * 0.5f);
            // Added after the tint, so it is not halved on the inner edge: outer alpha goes from
            // 0.5 to 0.7, packed as B2, and inner alpha from 0.25 to 0.45, packed as 72.
            if (k == c.steps[0] || k == c.steps[1])
                expected.a += 0.2f;
            EXPECT_EQ(ring.vertices3D[i].color, PackColour(expected)) << c.highlight << " " << i;
        }
        // Smooth and additive, behind what is nearer, seen from both sides.
        EXPECT_EQ(ring.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEGOURAUD);
        EXPECT_EQ(ring.states.TextureRaster(), nullptr);
        EXPECT_EQ(ring.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
        EXPECT_EQ(ring.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
        EXPECT_EQ(ring.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
        EXPECT_EQ(ring.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
        EXPECT_EQ(ring.states.Get(rwRENDERSTATEZTESTENABLE), 1);
        EXPECT_EQ(ring.states.Get(rwRENDERSTATECULLMODE), rwCULLMODECULLNONE);
    }
}

namespace
{
// Width and height differ, so pixels read with the two swapped would come from the wrong place.
// At() also uses the width as its row length.
constexpr int kPixelWidth = 64;
constexpr int kPixelHeight = 48;

// The menus' boxes and fades and the 2D shapes, drawn by the real renderer
// over a white picture. One engine start serves the suite.
class ImmediateDrawPixelTest : public GlEngineSuite
{
protected:
    static void SetUpTestSuite() { StartSuite("immediate draw test", kPixelWidth, kPixelHeight); }
    static void TearDownTestSuite() { StopSuite(); }

    void SetUp() override
    {
        GlEngineSuite::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before a camera is made on an engine that may not be running.
        if (!HasFatalFailure())
            m_camera = MakeCamera(kPixelWidth, kPixelHeight);
    }

    void TearDown() override
    {
        // The camera goes before the base class tears down, the reverse of SetUp.
        DestroyCamera(m_camera);
        m_camera = nullptr;
        RwRenderStatesReset();
        GlEngineSuite::TearDown();
    }

    // Draws one set of shapes between the camera's begin and end, over white, and returns the
    // finished picture row by row. White makes blending easy to read, since any black or colour
    // laid over it lowers at least one channel.
    std::vector<RwRGBA> DrawOverWhite(void (*draw)())
    {
        // Not an ASSERT, which gtest allows only in functions that return nothing.
        EXPECT_NE(RwCameraBeginUpdate(m_camera), nullptr);
        ClearCamera(m_camera, {255, 255, 255, 255});
        // States an earlier draw could have left, each wrong for these shapes.
        SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT);
        SetState(rwRENDERSTATESRCBLEND, rwBLENDONE);
        // One and zero replace what is underneath, so a half-transparent black would come out
        // black and not grey if the function forgot its blend factors.
        SetState(rwRENDERSTATEDESTBLEND, rwBLENDZERO);
        SetState(rwRENDERSTATEVERTEXALPHAENABLE, 0);
        draw();
        // Drawing has to end before the raster is read back below.
        RwCameraEndUpdate(m_camera);
        RwRenderStatesReset();
        return ReadBack(RwCameraGetRaster(m_camera));
    }

    // Rows follow one another from the top: (16, 12) is entry 12 * 64 + 16 = 784. The index is not
    // checked, so tests assert the picture's size first. The reference is good only as long as the
    // vector it came from.
    static const RwRGBA& At(const std::vector<RwRGBA>& pixels, int x, int y)
    {
        return pixels[static_cast<size_t>(y * kPixelWidth + x)];
    }
};
}

TEST_F(ImmediateDrawPixelTest, HalfSeeThroughBlendedQuadGreysTheWhiteUnderIt)
{
    const auto pixels = DrawOverWhite([] {
        // The two boxes fill the left half, see-through above and opaque below, and leave the
        // right half as untouched white.
        DrawBlendedQuad2D(Rect(0, 0, 32, 24), Color(0.0f, 0.0f, 0.0f, 0.5f));
        DrawBlendedQuad2D(Rect(0, 24, 32, 24), Color(0.0f, 0.0f, 1.0f, 1.0f));
    });
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kPixelWidth * kPixelHeight));
    // Black with alpha 0.5 lets about half of 255 through, which is near 128. The tolerance takes
    // up the rounding of alpha and of the blend.
    EXPECT_TRUE(Near(At(pixels, 16, 12), 128, 128, 128, 3));
    EXPECT_TRUE(Near(At(pixels, 16, 36), 0, 0, 255));
    EXPECT_TRUE(Near(At(pixels, 48, 12), 255, 255, 255));
    EXPECT_TRUE(Near(At(pixels, 48, 36), 255, 255, 255));
}

TEST_F(ImmediateDrawPixelTest, GradientQuadShadesBetweenItsCornerColours)
{
    const auto pixels = DrawOverWhite([] {
        const Color colours[4] = {Color(1.0f, 0.0f, 0.0f), Color(0.0f, 1.0f, 0.0f), Color(0.0f, 0.0f, 1.0f),
                                  Color(0.0f, 0.0f, 0.0f)};
        // The colours run round from the top left, so the third, blue, belongs to the bottom right
        // corner and black to the bottom left.
        DrawGradientQuad2D(Rect(0, 0, kPixelWidth, kPixelHeight), colours);
    });
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kPixelWidth * kPixelHeight));
    // Even the outermost pixel lies a little inside the quad and takes some colour from the other
    // corners, hence the wider tolerance of 12.
    EXPECT_TRUE(Near(At(pixels, 0, 0), 255, 0, 0, 12));
    EXPECT_TRUE(Near(At(pixels, 63, 0), 0, 255, 0, 12));
    EXPECT_TRUE(Near(At(pixels, 63, 47), 0, 0, 255, 12));
    EXPECT_TRUE(Near(At(pixels, 0, 47), 0, 0, 0, 12));
}

TEST_F(ImmediateDrawPixelTest, TrianglesAndLinesShowInTheirColour)
{
    const auto pixels = DrawOverWhite([] {
        // The long edge runs from (44, 4) to (4, 44), where x + y = 48. Pixel (10, 10) adds up to
        // 20 and is inside; (40, 40) adds up to 80 and is outside.
        DrawTriangle2D(4, 4, 44, 4, 4, 44, Color(1.0f, 0.0f, 0.0f));
        // x = 50.5 is the middle of pixel column 50. On a whole number the line would run along
        // the border of two columns, and either might be filled.
        DrawLine2D(50.5f, 2, 50.5f, 46, Color(0.0f, 0.0f, 1.0f));
    });
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kPixelWidth * kPixelHeight));
    EXPECT_TRUE(Near(At(pixels, 10, 10), 255, 0, 0));
    // Past the long edge.
    EXPECT_TRUE(Near(At(pixels, 40, 40), 255, 255, 255));
    EXPECT_TRUE(Near(At(pixels, 50, 24), 0, 0, 255));
    // Six columns to the right of the line, so this also shows that the line stays thin.
    EXPECT_TRUE(Near(At(pixels, 56, 24), 255, 255, 255));
}
