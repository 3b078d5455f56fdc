/*
 * Checks the billboards: textured quads that turn to the camera, and their animated kind that
 * plays frames from a grid on one texture. The flow is the same throughout: Init gives the texture
 * and blend modes, setters change the rest, and Render submits a draw that the recording backend
 * keeps with its vertices, indices and render states. The tests compare that record with values
 * worked out from the camera's own axes. For the animated kind they mostly read the texture
 * rectangle and current frame after SetFrame or Update, without drawing. Where several draws are
 * made in one test, the record is cleared in between so that draw 0 is the newest.
 */
#include "graphics/AnimatedBillboard.h"

#include "RecordedScene.h"
#include "core/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using BillboardTest = RecordedScene;

// Takes the position out of a recorded vertex so that it can be used in vector arithmetic.
Vector3 At(const RwIm3DVertex& vertex)
{
    return {vertex.objVertex.x, vertex.objVertex.y, vertex.objVertex.z};
}

void ExpectNear(const Vector3& got, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(got.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, expected.z, 1e-4f) << what;
}
}

// The quad must lie in the plane across the view direction whatever the camera's rotation. Its
// corners sit on the camera's right and up axes, turned by the billboard's angle, and not on the
// world's axes.
TEST_F(BillboardTest, CornersFaceTheCameraWhicheverWayItLooks)
{
    struct Case
    {
        const char* name;
        Quaternion rotation;
    };
    const Case cases[] = {
        {"ahead", Quaternion()},
        {"turned right", QuaternionFromAxisAngle(kHalfPi, Vector3(0, 1, 0))},
        {"looking down", QuaternionFromAxisAngle(kHalfPi, Vector3(1, 0, 0))},
        {"tilted and rolled", QuaternionMultiply(QuaternionFromAxisAngle(0.6f, Vector3(0, 0, 1)),
                                                 QuaternionFromAxisAngle(-0.4f, Vector3(1, 0, 0)))},
    };
    for (const Case& c : cases)
    {
        for (float angle : {0.0f, 0.3f})
        {
            backend_->ClearRecord();
            PlaceCamera(Vector3(1, 2, 3), c.rotation);
            // The matrix columns are the camera's axes in world space: 0 is right, 1 is up and 2
            // is the view direction. They serve as the reference for the expected corners.
            const Matrix3 camera = *RwGraphics::Instance()->GetCameraRotation();
            const Vector3 right = camera.GetColumn(0), up = camera.GetColumn(1), at = camera.GetColumn(2);
            Billboard billboard;
            billboard.Init(&sheet_, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA);
            // Ten units straight ahead of the camera, so the billboard is in view for every
            // rotation; one outside the view would not be drawn.
            const Vector3 centre = Vector3(1, 2, 3) + at * 10.0f;
            billboard.SetPosition(centre);
            billboard.SetSize(2.0f);
            billboard.SetAngle(angle);
            billboard.Render();
            ASSERT_EQ(backend_->draws.size(), 1u) << c.name;
            const auto& draw = backend_->draws[0];
            ASSERT_EQ(draw.vertices3D.size(), 4u);
            // Two triangles that share the diagonal from corner 0 to corner 2. The order fixes the
            // winding, so it is compared exactly.
            EXPECT_EQ(draw.indices, (std::vector<RwImVertexIndex>{2, 1, 0, 0, 3, 2}));
            for (const RwIm3DVertex& corner : draw.vertices3D)
            {
                const Vector3 offset = At(corner) - centre;
                // No part of the offset points along the view, which is what facing the camera
                // means here.
                EXPECT_NEAR(offset.Dot(at), 0.0f, 1e-4f) << c.name;
                // The size is the distance from the centre to a corner, not the length of a side:
                // size 2 puts each corner 2 units out.
                EXPECT_NEAR(offset.Length(), 2.0f, 1e-4f) << c.name;
            }
            const float cosine = std::cos(angle), sine = std::sin(angle);
            // At angle 0 corner 0 lies at right x 2 and corner 1 at up x 2. At 0.3 both turn the
            // same way, from right towards up, and corner 2 stays opposite corner 0.
            ExpectNear(At(draw.vertices3D[0]) - centre, (right * cosine + up * sine) * 2.0f, c.name);
            ExpectNear(At(draw.vertices3D[1]) - centre, (up * cosine - right * sine) * 2.0f, c.name);
            ExpectNear(At(draw.vertices3D[2]) - centre, (right * cosine + up * sine) * -2.0f, c.name);
        }
    }
}

TEST_F(BillboardTest, UprightBillboardSeenFromAboveStaysVertical)
{
    // The camera is turned by 0.5 and pitched by 1.2 radians, about 69 degrees, so its own up axis
    // is far from the world's. A billboard that ignored the upright setting would lean with it and
    // miss the corners expected below.
    PlaceCamera(Vector3(0, 20, 0), QuaternionMultiply(QuaternionFromAxisAngle(0.5f, Vector3(0, 1, 0)),
                                                       QuaternionFromAxisAngle(1.2f, Vector3(1, 0, 0))));
    const Vector3 at = RwGraphics::Instance()->GetCameraRotation()->GetColumn(2);
    Billboard billboard;
    billboard.Init(&sheet_, rwBLENDONE, rwBLENDONE);
    billboard.SetUpright(true);
    billboard.SetAngle(0.0f);
    const Vector3 centre = Vector3(0, 20, 0) + at * 10.0f;
    billboard.SetPosition(centre);
    billboard.Render();
    ASSERT_EQ(backend_->draws.size(), 1u);
    const auto& corners = backend_->draws[0].vertices3D;
    // With the default size of 1, top and bottom lie exactly one unit above and below the centre
    // on the world's y axis.
    ExpectNear(At(corners[1]) - centre, Vector3(0, 1, 0), "top");
    ExpectNear(At(corners[3]) - centre, Vector3(0, -1, 0), "bottom");
    // The side corner stays level with the centre, so the quad is turned about the vertical only.
    EXPECT_NEAR(At(corners[0]).y, centre.y, 1e-4f);
}

TEST_F(BillboardTest, DrawsWithItsStatesAndPutsThemBack)
{
    // A full copy of the render states, taken before any drawing, to compare with after each
    // Render.
    const RwRenderStates before = RwRenderStatesCurrent();
    Billboard billboard;
    billboard.Init(&sheet_, rwBLENDSRCALPHA, rwBLENDONE);
    billboard.SetPosition({0, 0, 10});
    billboard.SetColor(Color(1.0f, 0.5f, 0.0f, 0.5f));
    billboard.SetTextureRect(0.25f, 0.5f, 0.75f, 1.0f);
    // One billboard serves both passes, so the second also shows that changed settings reach the
    // next draw without another Init. Mipmapping and depth writing switch together; the states of
    // the other checks must not follow them.
    for (bool mipmapped : {false, true})
    {
        backend_->ClearRecord();
        billboard.SetMipmapped(mipmapped);
        billboard.SetDepthWrite(mipmapped);
        billboard.Render();
        ASSERT_EQ(backend_->draws.size(), 1u);
        const auto& draw = backend_->draws[0];
        EXPECT_EQ(draw.primitive, rwPRIMTYPETRILIST);
        EXPECT_EQ(draw.flags, static_cast<RwUInt32>(rwIM3D_VERTEXUV | rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA));
        EXPECT_EQ(draw.states.TextureRaster(), sheet_.GetRaster());
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEFLAT);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATETEXTUREADDRESS), rwTEXTUREADDRESSCLAMP);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEZWRITEENABLE), mipmapped ? 1 : 0);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEZTESTENABLE), 1);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATETEXTUREFILTER), mipmapped ? rwFILTERLINEARMIPLINEAR : rwFILTERLINEAR);
        // Packed as alpha, red, green, blue from the top byte down. Fractions are cut off: 0.5 x
        // 255 = 127.5 becomes 127, which is 0x7F, for both alpha and green.
        EXPECT_EQ(draw.vertices3D[0].color, 0x7FFF7F00u);
        // The rectangle is given as left, top, right, bottom and goes round the corners in that
        // sense: 0 takes left and top, 1 right and top, 2 right and bottom, 3 left and bottom. A
        // plain billboard uses the values as they are, without the inset of sheet frames, so they
        // compare exactly.
        EXPECT_EQ(draw.vertices3D[0].u, 0.25f);
        EXPECT_EQ(draw.vertices3D[0].v, 0.5f);
        EXPECT_EQ(draw.vertices3D[1].u, 0.75f);
        EXPECT_EQ(draw.vertices3D[1].v, 0.5f);
        EXPECT_EQ(draw.vertices3D[2].u, 0.75f);
        EXPECT_EQ(draw.vertices3D[2].v, 1.0f);
        EXPECT_EQ(draw.vertices3D[3].u, 0.25f);
        EXPECT_EQ(draw.vertices3D[3].v, 1.0f);
        // Comparing the whole array catches any state that Render changes and does not put back,
        // including ones not checked above.
        EXPECT_EQ(RwRenderStatesCurrent().values, before.values);
    }
}

// A billboard taken up again (particles reuse theirs) starts over: a white,
// opaque square of half-width 1 at the origin facing the camera, showing the
// whole texture, depth tested but not written, not mipmapped.
TEST_F(BillboardTest, InitStartsOverFromEverythingAnEarlierUseChanged)
{
    const Quaternion tilted = QuaternionFromAxisAngle(0.7f, Vector3(1, 0, 0));
    // The camera is placed twice: first to learn the axes this tilt gives, then ten units back
    // along its view, so that the origin, where a fresh billboard sits, is straight ahead.
    PlaceCamera(Vector3(), tilted);
    // Copied by value, so the axes are still at hand after the camera is placed again.
    const Matrix3 camera = *RwGraphics::Instance()->GetCameraRotation();
    PlaceCamera(camera.GetColumn(2) * -10.0f, tilted);

    Billboard billboard;
    billboard.Init(&sheet_, rwBLENDONE, rwBLENDONE);
    billboard.SetUpright(true);
    billboard.SetMipmapped(true);
    billboard.SetDepthWrite(true);
    billboard.SetDepthTest(false);
    billboard.SetTextureRect(0.1f, 0.2f, 0.3f, 0.4f);
    billboard.SetPosition({5, 5, 5});
    billboard.SetSize(3.0f);
    billboard.SetAngle(1.0f);
    billboard.SetColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    // Everything set above differs from the starting values, so any setting that Init fails to
    // reset shows up in the draw below.
    EXPECT_TRUE(billboard.Init(&sheet_, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA));
    billboard.Render();
    ASSERT_EQ(backend_->draws.size(), 1u);
    const auto& draw = backend_->draws[0];
    EXPECT_EQ(draw.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATEZTESTENABLE), 1);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATETEXTUREFILTER), rwFILTERLINEAR);
    ASSERT_EQ(draw.vertices3D.size(), 4u);
    // Corners go right, up, left, down of the camera (not of the world: the
    // camera is tilted), with the texture's corners in turn.
    const Vector3 right = camera.GetColumn(0), up = camera.GetColumn(1);
    const Vector3 offsets[] = {right, up, right * -1.0f, up * -1.0f};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(At(draw.vertices3D[i]), offsets[i], "corner");
        EXPECT_EQ(draw.vertices3D[i].u, uv[i][0]);
        EXPECT_EQ(draw.vertices3D[i].v, uv[i][1]);
        EXPECT_EQ(draw.vertices3D[i].color, 0xFFFFFFFFu);
    }

    // A changed blend and depth test reach the next draw.
    backend_->ClearRecord();
    billboard.SetBlend(rwBLENDONE, rwBLENDZERO);
    billboard.SetDepthTest(false);
    billboard.Render();
    ASSERT_EQ(backend_->draws.size(), 1u);
    EXPECT_EQ(backend_->draws[0].states.Get(rwRENDERSTATESRCBLEND), rwBLENDONE);
    EXPECT_EQ(backend_->draws[0].states.Get(rwRENDERSTATEDESTBLEND), rwBLENDZERO);
    EXPECT_EQ(backend_->draws[0].states.Get(rwRENDERSTATEZTESTENABLE), 0);
}

TEST_F(BillboardTest, DrawsNothingWithoutTextureOrOutsideTheView)
{
    // Never given to Init, so it has no texture. Its position is in view, which leaves the missing
    // texture as the reason for drawing nothing.
    Billboard bare;
    bare.SetPosition({0, 0, 10});
    bare.Render();
    EXPECT_TRUE(backend_->draws.empty());

    struct Case
    {
        Vector3 position;
        bool drawn;
    };
    // The view reaches 1000 ahead and 45 degrees to each side.
    const Case cases[] = {{{0, 0, -5}, false}, {{0, 0, 5}, true}, {{30, 0, 10}, false},
                          {{10.5f, 0, 10}, true}, {{0, 0, 1200}, false}};
    // At 45 degrees the view is 10 units wide to each side at a depth of 10. A centre at 30 is
    // well outside; one at 10.5 is outside too, but the quad of size 1 reaches in to 9.5 and is
    // drawn, so the extent counts and not just the centre.
    for (const Case& c : cases)
    {
        backend_->ClearRecord();
        Billboard billboard;
        billboard.Init(&sheet_, rwBLENDONE, rwBLENDZERO);
        billboard.SetPosition(c.position);
        billboard.Render();
        EXPECT_EQ(backend_->draws.size(), c.drawn ? 1u : 0u) << c.position.x << " " << c.position.z;
    }
}

TEST_F(BillboardTest, FramesOfASheetSitOneTexelInsideTheirCell)
{
    AnimatedBillboard sheet;
    sheet.Init(&sheet_, rwBLENDONE, rwBLENDONE);
    // Sixteen cells, each a quarter of the texture wide and high, numbered along the rows. Frame 5
    // is therefore column 1 of row 1 and starts at 0.25 in both directions.
    sheet.SetGrid(4, 4);
    sheet.SetFrameCount(16);
    struct Case
    {
        int frame;
        float uMin, vMin, uMax, vMax;
    };
    // One texel in texture coordinates. With linear filtering, a sample right on a cell's edge
    // would mix in the neighbouring frame, so the rectangle is drawn in by this much on every
    // side.
    const float texel = 1.0f / kSheetSize;
    const Case cases[] = {
        {5, 0.25f + texel, 0.25f + texel, 0.5f - texel, 0.5f - texel},
        {0, texel, texel, 0.25f - texel, 0.25f - texel},
        {15, 0.75f + texel, 0.75f + texel, 1.0f - texel, 1.0f - texel},
        {40, 0.75f + texel, 0.75f + texel, 1.0f - texel, 1.0f - texel}, // past the end: the last frame
        {-3, texel, texel, 0.25f - texel, 0.25f - texel},
    };
    for (const Case& c : cases)
    {
        // Frames out of range are held to the nearest valid one: 40 shows frame 15 and -3 shows
        // frame 0.
        sheet.SetFrame(c.frame);
        const auto& rect = sheet.GetTextureRect();
        EXPECT_FLOAT_EQ(rect[0], c.uMin) << c.frame;
        EXPECT_FLOAT_EQ(rect[1], c.vMin) << c.frame;
        EXPECT_FLOAT_EQ(rect[2], c.uMax) << c.frame;
        EXPECT_FLOAT_EQ(rect[3], c.vMax) << c.frame;
    }
}

TEST_F(BillboardTest, EmptyGridsAndCountsAreHeldToOneFrame)
{
    AnimatedBillboard sheet;
    sheet.Init(&sheet_, rwBLENDONE, rwBLENDONE);
    // Zero columns or rows would leave no cell to show, and a division by them no usable size. The
    // grid counts as 1 by 1, so the rectangle below is the whole sheet less one texel all round.
    sheet.SetGrid(0, 0);
    sheet.SetFrameCount(0);
    EXPECT_EQ(sheet.GetFrameCount(), 1);
    sheet.SetFrameRate(10.0f);
    // Moves 0.35 x 10 = 3.5 frames, well past the single one, so the run is over while the
    // rectangle stays on that frame.
    sheet.Update(0.35f);
    const auto& rect = sheet.GetTextureRect();
    const float texel = 1.0f / kSheetSize;
    EXPECT_FLOAT_EQ(rect[0], texel);
    EXPECT_FLOAT_EQ(rect[1], texel);
    EXPECT_FLOAT_EQ(rect[2], 1.0f - texel);
    EXPECT_FLOAT_EQ(rect[3], 1.0f - texel);
    EXPECT_TRUE(sheet.IsFinished());

    // Without a texture there is nothing to show.
    AnimatedBillboard bare;
    bare.SetTextureRect(0.1f, 0.2f, 0.3f, 0.4f);
    // The rectangle set by hand survives, because SetFrame leaves it alone when there is no
    // texture.
    bare.SetFrame(2);
    EXPECT_FLOAT_EQ(bare.GetTextureRect()[0], 0.1f);
}

TEST_F(BillboardTest, PlaysOnceOrLoops)
{
    for (bool loop : {false, true})
    {
        AnimatedBillboard sheet;
        sheet.Init(&sheet_, rwBLENDONE, rwBLENDONE);
        sheet.SetGrid(4, 4);
        sheet.SetFrameCount(16);
        sheet.SetFrameRate(10.0f);
        sheet.SetLoop(loop);
        sheet.SetFrame(0);
        // 0.55 x 10 = 5.5 frames. Stopping half way through frame 5 keeps rounding from tipping
        // the result into a neighbouring frame.
        sheet.Update(0.55f);
        EXPECT_FALSE(sheet.IsFinished());
        EXPECT_EQ(static_cast<int>(sheet.GetCurrentFrame()), 5);
        // Another 11.5 frames bring the total to 17, past the count of 16.
        sheet.Update(1.15f);
        EXPECT_TRUE(sheet.IsFinished()) << loop;
        const float texel = 1.0f / kSheetSize;
        if (loop)
        {
            // A loop starts again at exactly 0 and drops what it ran over, so 17 does not become
            // frame 1.
            EXPECT_EQ(sheet.GetCurrentFrame(), 0.0f);
            EXPECT_FLOAT_EQ(sheet.GetTextureRect()[0], texel);
        }
        else
        {
            EXPECT_EQ(static_cast<int>(sheet.GetCurrentFrame()), 15);
            EXPECT_FLOAT_EQ(sheet.GetTextureRect()[0], 0.75f + texel);
            // Once ended, a single run stays on the last frame and goes on reading finished,
            // however much time is added.
            sheet.Update(0.5f);
            EXPECT_TRUE(sheet.IsFinished());
            EXPECT_EQ(static_cast<int>(sheet.GetCurrentFrame()), 15);
        }
    }
}

// Fractions of a frame add up over updates (a fast frame rate moves less than
// a frame at a time); the end is reached on the frame count itself, and a loop
// reads finished only for the update that wrapped.
TEST_F(BillboardTest, FramesAddUpAcrossUpdatesAndTheEndIsReachedOnTheCount)
{
    for (bool loop : {false, true})
    {
        SCOPED_TRACE(loop);
        AnimatedBillboard sheet;
        sheet.Init(&sheet_, rwBLENDONE, rwBLENDONE);
        sheet.SetGrid(4, 4);
        sheet.SetFrameCount(16);
        sheet.SetFrameRate(8.0f);
        sheet.SetLoop(loop);
        struct Step
        {
            float seconds;
            int frame;
            bool finished;
        };
        // At 8 frames a second these times are exact in binary: 0.0625 is half a frame, 1.875 is
        // 15 frames and 0.125 is one. No rounding can then decide whether the count is reached.
        const Step steps[] = {
            {0.0625f, 0, false},              // half a frame
            {0.0625f, 1, false},              // two halves make one
            {1.875f, loop ? 0 : 15, true},    // 1 + 15 lands exactly on the count
            {0.125f, loop ? 1 : 15, !loop},   // a loop plays on; a single run stays ended
        };
        for (const Step& step : steps)
        {
            sheet.Update(step.seconds);
            EXPECT_EQ(static_cast<int>(sheet.GetCurrentFrame()), step.frame) << step.seconds;
            EXPECT_EQ(sheet.IsFinished(), step.finished) << step.seconds;
        }
    }
}
