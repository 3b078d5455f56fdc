/*
 * Tests the debug shapes and labels from queueing to drawing, by reading back either the queues or
 * the draw calls kept by a recording backend. Add calls fill separate line, triangle and text
 * queues, and only while the selected category is on. Render draws the shapes without emptying
 * their queues; Update and Exit empty them. The geometry tests address vertices by index, so they
 * pin the queue order as well as the positions. The fixture starts each test from a new singleton,
 * and a recording serializer runs the parameter page in both directions.
 */
#include "graphics/DebugDisplay.h"

#include "core/Serializer.h"
#include "graphics/Camera.h"
#include "graphics/Font.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwRecordingBackend.h"

#include "FontTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Records the page's entries in order and answers the bools it is given.
class PageRecorder : public Serializer
{
public:
    // False makes IsWriting() return true, so the page only reports its values; true lets Bool()
    // overwrite them from answers.
    bool reading = false;
    std::vector<std::pair<std::string, bool>> entries;
    std::vector<std::pair<std::string, bool>> answers;
    std::string section;
    // Zero after a Serialize call means sections were closed as often as they were opened.
    int openSections = 0;

    bool IsWriting() override { return !reading; }
    // Value types other than bool are ignored, so a page entry of such a type leaves no trace in
    // entries.
    void Quaternion(const char*, ::Quaternion*) override {}
    void Color(const char*, ::Color*) override {}
    void Vector(const char*, Vector3*) override {}
    void String(const char*, std::string*) override {}
    // When reading, a matching answer is stored through value before the entry is recorded, so
    // entries holds the value as it stands after the call. A key without an answer keeps the
    // caller's value, and if answers names a key twice the later one wins.
    void Bool(const char* key, bool* value) override
    {
        for (const auto& [name, answer] : answers)
            if (reading && name == key)
                *value = answer;
        entries.emplace_back(key, *value);
    }
    void Float(const char*, float*) override {}
    void Int(const char*, int*) override {}
    void SerializeObject(const char*, Object*) override {}
    void BeginSection(const char* type, const char*) override
    {
        section = type;
        ++openSections;
    }
    void EndSection() override { --openSections; }
};

class DebugDisplayTest : public FontDrawFixture
{
protected:
    void SetUp() override
    {
        FontDrawFixture::SetUp();
        // Dropping any existing instance first makes Instance() build a new one, so shapes queued
        // by an earlier test cannot upset the vertex counts.
        DebugDisplay::DestroyInstance();
        m_debug = DebugDisplay::Instance();
        m_debug->Init();
        // The null selection turns queueing on without entering a name, so the category map is
        // still empty when a test begins.
        m_debug->SetCategory(nullptr);
    }
    void TearDown() override
    {
        DebugDisplay::DestroyInstance();
        // AddFont was handed raw pointers to the fixture's fonts, so the text display has to go
        // before the fonts are freed below.
        TextDisplay::DestroyInstance();
        // The label test's camera is a local of the test body and is already destroyed here; the
        // graphics singleton must not keep pointing at it.
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_font.reset();
        m_plain.reset();
        FontDrawFixture::TearDown();
    }

    static Vector3 At(const std::vector<RwIm3DVertex>& vertices, size_t i)
    {
        return Vector3(vertices[i].objVertex.x, vertices[i].objVertex.y, vertices[i].objVertex.z);
    }

    DebugDisplay* m_debug = nullptr;
    // Held by the fixture rather than by the test body, so that the fonts outlive the TextDisplay
    // that refers to them.
    std::unique_ptr<Font> m_font;
    std::unique_ptr<Font> m_plain;
};

// The tolerance is absolute and applies to each axis on its own; what names the vertex in the
// failure message.
void ExpectNear(const Vector3& got, float x, float y, float z, const std::string& what)
{
    EXPECT_NEAR(got.x, x, 1e-5f) << what;
    EXPECT_NEAR(got.y, y, 1e-5f) << what;
    EXPECT_NEAR(got.z, z, 1e-5f) << what;
}
}

TEST_F(DebugDisplayTest, CategoriesDecideWhatIsQueued)
{
    // SetUp has already initialised its instance and selected the null category, so the state
    // before Init can only be seen on a new one. From here on m_debug refers to the destroyed
    // instance, and the test goes through its own pointer.
    DebugDisplay::DestroyInstance();
    DebugDisplay* debug = DebugDisplay::Instance();
    // Nothing is selected at first, so nothing is queued.
    debug->AddLine(Vector3(0, 0, 0), Vector3(1, 0, 0), 0xFFFFFFFF);
    EXPECT_TRUE(debug->GetLineVertices().empty());
    // Before Init a named category is off and not remembered.
    EXPECT_FALSE(debug->SetCategory("early"));
    EXPECT_EQ(debug->GetCategories(), nullptr);
    EXPECT_TRUE(debug->Init());
    EXPECT_TRUE(debug->SetCategory(nullptr));
    debug->AddLine(Vector3(0, 0, 0), Vector3(1, 0, 0), 0xFFFFFFFF);
    EXPECT_EQ(debug->GetLineVertices().size(), 2u);
    // A new name is entered switched off.
    EXPECT_FALSE(debug->SetCategory("Display Menu Boxes"));
    // The count is asserted because looking up a name must enter it even though the answer is off;
    // that is how the parameter page learns of categories.
    ASSERT_EQ(debug->GetCategories()->count("Display Menu Boxes"), 1u);
    debug->AddLine(Vector3(0, 0, 0), Vector3(1, 0, 0), 0xFFFFFFFF);
    debug->AddText(Vector3(0, 0, 0), "x", 0xFFFFFFFF);
    debug->AddDisc(Vector3(0, 0, 0), 1.0f, 0xFFFFFFFF, Quaternion());
    EXPECT_EQ(debug->GetLineVertices().size(), 2u);
    EXPECT_TRUE(debug->GetTexts().empty());
    EXPECT_TRUE(debug->GetTriangleVertices().empty());
    // Switching it on counts from the next selection.
    debug->SetCategoryEnabled("Display Menu Boxes", true);
    debug->AddLine(Vector3(0, 0, 0), Vector3(1, 0, 0), 0xFFFFFFFF);
    // Still two vertices: whether to queue was settled when the category was selected, and it was
    // off then. Only the SetCategory below picks up the new setting.
    EXPECT_EQ(debug->GetLineVertices().size(), 2u);
    EXPECT_TRUE(debug->SetCategory("Display Menu Boxes"));
    debug->AddCross(Vector3(1, 2, 3), 0xFF00FF00);
    // Two vertices from the earlier line plus three cross lines of two each. An assert, since the
    // loop below indexes up to vertex 7.
    ASSERT_EQ(debug->GetLineVertices().size(), 8u);
    // The cross's three lines follow the line queued before, each 0.4 long.
    const struct
    {
        size_t vertex;
        Vector3 at;
        const char* what;
    } crossEnds[] = {
        {2, {0.8f, 2, 3}, "cross x from"}, {3, {1.2f, 2, 3}, "cross x to"}, {4, {1, 1.8f, 3}, "cross y from"},
        {5, {1, 2.2f, 3}, "cross y to"},   {6, {1, 2, 2.8f}, "cross z from"}, {7, {1, 2, 3.2f}, "cross z to"},
    };
    for (const auto& end : crossEnds)
        ExpectNear(At(debug->GetLineVertices(), end.vertex), end.at.x, end.at.y, end.at.z, end.what);
    EXPECT_EQ(debug->GetLineVertices()[7].color, 0xFF00FF00u);
    // Exit drops everything, the categories included.
    debug->AddTriangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), 0xFFFFFFFF);
    debug->AddText(Vector3(0, 0, 0), "x", 0xFFFFFFFF);
    // Lines, one triangle and one text are queued at this point, so each of the three queues has
    // something to lose.
    EXPECT_TRUE(debug->Exit());
    EXPECT_TRUE(debug->GetLineVertices().empty());
    EXPECT_TRUE(debug->GetTriangleVertices().empty());
    EXPECT_TRUE(debug->GetTexts().empty());
    EXPECT_EQ(debug->GetCategories(), nullptr);
}

TEST_F(DebugDisplayTest, NullNamesAndAMissingMapChangeNothing)
{
    // A null name neither switches nor reads a category.
    m_debug->SetCategoryEnabled(nullptr, true);
    EXPECT_TRUE(m_debug->GetCategories()->empty());
    EXPECT_FALSE(m_debug->IsCategoryEnabled(nullptr));

    // After Exit there is no map: a named category reads as off, switching
    // it on is not remembered, and selecting it stops the queuing that the
    // always-on selection allowed.
    EXPECT_TRUE(m_debug->SetCategory(nullptr));
    // The always-on selection is made just before Exit, so the empty line queue at the end shows
    // that selecting "late" switched queueing off.
    m_debug->Exit();
    m_debug->SetCategoryEnabled("late", true);
    EXPECT_EQ(m_debug->GetCategories(), nullptr);
    EXPECT_FALSE(m_debug->IsCategoryEnabled("late"));
    EXPECT_FALSE(m_debug->SetCategory("late"));
    m_debug->AddLine(Vector3(0, 0, 0), Vector3(1, 0, 0), 0xFFFFFFFFu);
    EXPECT_TRUE(m_debug->GetLineVertices().empty());
}

TEST_F(DebugDisplayTest, BoxFacesAreShadedAndTurned)
{
    // The half sizes are 1, 2 and 3, different on each axis, so swapped axes would show up in the
    // corners. Corner 2 is (10 + 1, 0 + 2, 0 - 3) = (11, 2, -3).
    m_debug->AddBox(Vector3(10, 0, 0), Vector3(2, 4, 6), 0x80C86432u, Quaternion());
    const auto& triangles = m_debug->GetTriangleVertices();
    // Six faces of two triangles, with three vertices each and no sharing between triangles.
    ASSERT_EQ(triangles.size(), 36u);
    // Triangle (2, 1, 0) first: corners (+x, +y, -z), (+x, -y, -z), (-x, -y, -z).
    ExpectNear(At(triangles, 0), 11, 2, -3, "corner 2");
    ExpectNear(At(triangles, 1), 11, -2, -3, "corner 1");
    ExpectNear(At(triangles, 2), 9, -2, -3, "corner 0");
    // Face f is shaded by f / 6 * 0.4 + 0.6; alpha stays.
    const RwUInt32 shades[6] = {0x80783C1Eu, 0x80854221u, 0x80924924u, 0x80A05028u, 0x80AD562Bu, 0x80BA5D2Eu};
    // The scaled channels are cut down, not rounded. For face 5 the factor is 0.9333, so red 200
    // gives 186.67 and is stored as 186 (0xBA), green 100 gives 93 (0x5D) and blue 50 gives 46
    // (0x2E). Face 0 uses 0.6 and gives 120, 60 and 30.
    for (int face = 0; face < 6; ++face)
        for (int v = 0; v < 6; ++v)
            EXPECT_EQ(triangles[face * 6 + v].color, shades[face]) << face;

    m_debug->Update();
    EXPECT_TRUE(m_debug->GetTriangleVertices().empty());
    // A quarter turn about y takes local +x to -z.
    const float half = std::sqrt(0.5f);
    // The quaternion's first argument is the scalar part, so this is cos 45 and sin 45 about y, a
    // turn of 90 degrees. It maps (x, y, z) to (z, y, -x), which takes corner 2 from (1, 1, -1) to
    // (-1, 1, -1).
    m_debug->AddBox(Vector3(0, 0, 0), Vector3(2, 2, 2), 0xFFFFFFFFu, Quaternion(half, 0, half, 0));
    ExpectNear(At(m_debug->GetTriangleVertices(), 0), -1, 1, -1, "turned corner 2");
}

// Checks each face against its own plane, corners, winding and diagonal instead of a list of
// expected vertices, so the corner order within a face may change as long as the box stays closed.
// The face order may not, because the shading depends on it.
TEST_F(DebugDisplayTest, BoxIsClosedWithEachFaceTurnedOutward)
{
    // Faces in the order they are queued (and shaded), by the way each faces
    // in the box's own space.
    const Vector3 faceNormals[6] = {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    const float half = std::sqrt(0.5f);
    const struct
    {
        const char* name;
        Quaternion orientation;
        // The same turn worked out by hand.
        Vector3 (*turn)(const Vector3&);
    } cases[] = {
        {"unturned", Quaternion(), [](const Vector3& v) { return v; }},
        {"quarter turn about y", Quaternion(half, 0, half, 0),
         [](const Vector3& v) { return Vector3(v.z, v.y, -v.x); }},
    };
    const Vector3 centre(10, -1, 2);
    const Vector3 size(2, 4, 6);
    for (const auto& c : cases)
    {
        // Empties the queue between cases; otherwise the second box would start at vertex 36 and
        // the indices below would read the first.
        m_debug->Update();
        m_debug->AddBox(centre, size, 0xFFFFFFFFu, c.orientation);
        const auto& triangles = m_debug->GetTriangleVertices();
        ASSERT_EQ(triangles.size(), 36u) << c.name;
        for (int face = 0; face < 6; ++face)
        {
            const Vector3 local = faceNormals[face];
            const Vector3 normal = c.turn(local);
            // The normal has one non-zero component, so the dot product picks out the size along
            // it. For face 0 that is 6, which puts the plane 3 from the centre.
            const float distance = std::fabs(local.Dot(size)) * 0.5f;
            // Along the face the box is the other two sizes wide.
            const float area = (size.x * size.y * size.z) / (2.0f * distance);
            std::vector<Vector3> firstHalf;
            std::vector<Vector3> shared;
            for (int t = 0; t < 2; ++t)
            {
                const std::string what = std::string(c.name) + " face " + std::to_string(face) + " triangle " +
                                         std::to_string(t);
                const size_t first = static_cast<size_t>(face * 6 + t * 3);
                const Vector3 a = At(triangles, first);
                const Vector3 b = At(triangles, first + 1);
                const Vector3 p = At(triangles, first + 2);
                for (const Vector3& v : {a, b, p})
                {
                    // On the face's plane, and a corner of the box.
                    EXPECT_NEAR((v - centre).Dot(normal), distance, 1e-4f) << what;
                    // Lying half a size away from the centre along each of the three turned axes
                    // leaves only the eight corners, whichever signs they have.
                    for (const Vector3& axis : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)})
                        EXPECT_NEAR(std::fabs((v - centre).Dot(c.turn(axis))), std::fabs(axis.Dot(size)) * 0.5f,
                                    1e-4f)
                            << what;
                    // The first triangle's corners are kept, and the second's are matched against
                    // them by distance, since turned positions need not be equal bit for bit.
                    if (t == 0)
                        firstHalf.push_back(v);
                    else if (std::any_of(firstHalf.begin(), firstHalf.end(),
                                         [&](const Vector3& seen) { return (seen - v).Length() < 1e-4f; }))
                        shared.push_back(v);
                }
                // Wound to face outward, each triangle half the face.
                const Vector3 winding = (b - a).Cross(p - a);
                EXPECT_NEAR(winding.Dot(normal), area, 1e-3f) << what;
            }
            // The two halves share only the face's diagonal, so they cover it.
            ASSERT_EQ(shared.size(), 2u) << c.name << " face " << face;
            // Taking the squared thickness from the squared box diagonal leaves the face's own:
            // for face 0, 56 - 36 = 20, which is 2 squared plus 4 squared. Two shared corners
            // along an edge would be closer together and fail.
            const float diagonal = std::sqrt(size.LengthSquared() - 4.0f * distance * distance);
            EXPECT_NEAR((shared[0] - shared[1]).Length(), diagonal, 1e-4f) << c.name << " face " << face;
        }
    }
}

TEST_F(DebugDisplayTest, RingsHaveFortySegments)
{
    m_debug->AddCircle(Vector3(1, 1, 1), 2.0f, 0xFFFF0000u, Quaternion());
    const auto& lines = m_debug->GetLineVertices();
    // Each of the 40 segments stores both of its ends, so segment k fills vertices 2k and 2k + 1.
    ASSERT_EQ(lines.size(), 80u);
    ExpectNear(At(lines, 0), 3, 1, 1, "first point");
    // Point 10 is a quarter of the way round.
    ExpectNear(At(lines, 19), 1, 1, 3, "quarter");
    // The last segment ends almost where the first began.
    ExpectNear(At(lines, 79), 1 + 2 * std::cos(40 * 0.15707962f), 1, 1 + 2 * std::sin(40 * 0.15707962f), "last");

    m_debug->AddDisc(Vector3(0, 0, 0), 1.0f, 0xFF0000FFu, Quaternion());
    const auto& triangles = m_debug->GetTriangleVertices();
    // One triangle of three vertices per segment, each starting again from the centre.
    ASSERT_EQ(triangles.size(), 120u);
    ExpectNear(At(triangles, 0), 0, 0, 0, "centre");
    // The later point comes before the earlier one, so by the cross product used for the box this
    // triangle faces +y.
    ExpectNear(At(triangles, 1), std::cos(0.15707962f), 0, std::sin(0.15707962f), "point 1");
    ExpectNear(At(triangles, 2), 1, 0, 0, "point 0");
}

TEST_F(DebugDisplayTest, RenderDrawsLinesThenTrianglesWithItsStates)
{
    m_debug->AddLine(Vector3(0, 0, 0), Vector3(1, 2, 3), 0xFFFFFFFFu);
    m_debug->AddTriangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), 0x80FF0000u);
    // What the caller left set must not leak into the debug shapes.
    RwRaster* texture = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    ASSERT_NE(texture, nullptr);
    // The three states set here differ from what the shapes must be drawn with, so a state that
    // Render failed to set would show in the recorded draws.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture);
    RwRenderStateSet(rwRENDERSTATESHADEMODE, reinterpret_cast<void*>(uintptr_t{rwSHADEMODEFLAT}));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(uintptr_t{rwBLENDONE}));
    // The second pass relies on two things from the first: the queues survived Render, and the
    // caller's states were put back for it to start from.
    for (bool zTest : {false, true})
    {
        m_backend->ClearRecord();
        m_debug->SetZTest(zTest);
        m_debug->Render();
        ASSERT_EQ(m_backend->draws.size(), 2u);
        const auto& lines = m_backend->draws[0];
        EXPECT_EQ(lines.kind, RwRecordingBackend::Kind::Im3D);
        EXPECT_EQ(lines.primitive, rwPRIMTYPELINELIST);
        EXPECT_EQ(lines.vertices3D.size(), 2u);
        EXPECT_EQ(lines.flags & rwIM3D_VERTEXRGBA, static_cast<RwUInt32>(rwIM3D_VERTEXRGBA));
        const auto& triangles = m_backend->draws[1];
        EXPECT_EQ(triangles.primitive, rwPRIMTYPETRILIST);
        EXPECT_EQ(triangles.vertices3D[0].color, 0x80FF0000u);
        for (const auto& draw : m_backend->draws)
        {
            // Only the depth test follows the setting; depth writes stay off in both passes, so
            // the shapes leave the depth buffer alone.
            EXPECT_EQ(draw.states.Get(rwRENDERSTATEZTESTENABLE), zTest ? 1 : 0);
            EXPECT_EQ(draw.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
            EXPECT_EQ(draw.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
            EXPECT_EQ(draw.states.TextureRaster(), nullptr);
            EXPECT_EQ(draw.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
            EXPECT_EQ(draw.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA);
            EXPECT_EQ(draw.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEGOURAUD);
        }
        // The caller's states are back.
        EXPECT_EQ(RwRenderStatesCurrent().TextureRaster(), texture);
        EXPECT_EQ(RwRenderStatesCurrent().Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
    }
    // The raster is unset before it is destroyed, or the render state would go on naming a freed
    // one.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwRasterDestroy(texture);
    // Render is called once more with empty queues, and must issue no draw at all rather than an
    // empty one.
    m_debug->Update();
    m_backend->ClearRecord();
    m_debug->Render();
    EXPECT_TRUE(m_backend->draws.empty());
}

TEST_F(DebugDisplayTest, LabelsAreProjectedIntoTheCurrentCamera)
{
    m_font = std::make_unique<Font>();
    ASSERT_TRUE(MakeBlockFont(*m_font, m_folder, "debug", "abc", 5, 1.0f));
    // The caller's font is another, so the labels must pick theirs.
    m_plain = std::make_unique<Font>();
    ASSERT_TRUE(MakeBlockFont(*m_plain, m_folder, "plain", "abc", 3, 1.0f));
    TextDisplay::DestroyInstance();
    TextDisplay* text = TextDisplay::Instance();
    text->AddFont("default", m_plain.get());
    text->AddFont("debug", m_font.get());
    text->SetViewport(Rect(0, 0, 1024, 768));
    Camera camera;
    ASSERT_TRUE(camera.Create(1024, 768, false, false, 0, 0));
    camera.SetClipPlanes(1.0f, 100.0f);
    RwGraphics::Instance()->SetCamera(&camera, false);

    // Straight ahead at distance 5: the centre of the raster, drawn twice as
    // large as at distance 10, centred on the point.
    m_debug->AddText(Vector3(0, 0, 5), "ab", 0x80FF0000u);
    // These two lie at the camera and behind it, where dividing by the distance has no useful
    // result, so they must be skipped. The eight vertices expected below are the two letters of
    // "ab" and nothing else.
    m_debug->AddText(Vector3(0, 0, 0), "c", 0xFFFFFFFFu);
    m_debug->AddText(Vector3(0, 0, -3), "c", 0xFFFFFFFFu);
    m_backend->ClearRecord();
    m_debug->Render();
    ASSERT_EQ(m_backend->draws.size(), 1u);
    const auto& quads = m_backend->draws[0].vertices2D;
    ASSERT_EQ(quads.size(), 8u);
    // The scale is 10 / distance, here 10 / 5 = 2. A letter 5 wide and 9 high becomes 10 by 18,
    // and the two-letter label is 24 wide, so centring it on 512 starts it at 500.
    EXPECT_FLOAT_EQ(quads[0].x, 512 - 12);
    EXPECT_FLOAT_EQ(quads[0].y, 384);
    EXPECT_FLOAT_EQ(quads[1].x - quads[0].x, 10);
    EXPECT_FLOAT_EQ(quads[3].y - quads[0].y, 18);
    // One colour top to bottom.
    EXPECT_EQ(quads[0].emissiveColor, 0x80FF0000u);
    EXPECT_EQ(quads[3].emissiveColor, 0x80FF0000u);
    EXPECT_EQ(m_backend->draws[0].states.TextureRaster(), m_font->GetRaster());
    // The caller's style is back.
    EXPECT_EQ(text->GetStyleDepth(), 0);
    EXPECT_EQ(text->GetStyle().scaleX, 1.0f);
    EXPECT_EQ(text->GetStyle().font, m_plain.get());

    // The next frame forgets these labels; one nearer than a unit is still
    // in front of the camera, drawn ten times its size per unit of nearness.
    m_debug->Update();
    EXPECT_TRUE(m_debug->GetTexts().empty());
    // Half a unit is closer than the near clip plane of 1, so this label also shows that the near
    // plane does not cut labels. The scale is 10 / 0.5 = 20.
    m_debug->AddText(Vector3(0, 0, 0.5f), "c", 0xFFFFFFFFu);
    m_backend->ClearRecord();
    m_debug->Render();
    ASSERT_EQ(m_backend->draws.size(), 1u);
    const auto& nearLabel = m_backend->draws[0].vertices2D;
    ASSERT_EQ(nearLabel.size(), 4u);
    EXPECT_FLOAT_EQ(nearLabel[3].y - nearLabel[0].y, 9 * 20);
}

TEST_F(DebugDisplayTest, ParameterPageListsTheCategoriesByName)
{
    // Entered in reverse order, so the sorted listing below cannot come from the order of
    // selection.
    m_debug->SetCategory("zebra");
    m_debug->SetCategory("apple");
    PageRecorder page;
    m_debug->Serialize(page, "debug");
    EXPECT_EQ(page.section, "Debug Display");
    EXPECT_EQ(page.openSections, 0) << "the page closes its section";
    const std::vector<std::pair<std::string, bool>> expected = {
        {"z-test", false}, {"apple", false}, {"zebra", false}, {"renderLightingOverlay", false}};
    // The comparison covers the order too: the z-test switch comes first, the categories sit in
    // the middle, and the overlay switch comes last.
    EXPECT_EQ(page.entries, expected);

    PageRecorder reader;
    reader.reading = true;
    // The page gets no answer for "apple", so it must stay off while its neighbour is switched on.
    reader.answers = {{"z-test", true}, {"zebra", true}};
    m_debug->Serialize(reader, "debug");
    EXPECT_TRUE(m_debug->GetZTest());
    EXPECT_TRUE(m_debug->IsCategoryEnabled("zebra"));
    EXPECT_FALSE(m_debug->IsCategoryEnabled("apple"));
    EXPECT_TRUE(m_debug->SetCategory("zebra"));
}
