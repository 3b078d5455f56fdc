#include "graphics/DebugDisplay.h"

#include "core/Serializer.h"
#include "graphics/Camera.h"
#include "graphics/Font.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRecordingBackend.h"

#include "FontTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Records the page's entries in order and answers the bools it is given.
class PageRecorder : public Serializer
{
public:
    bool reading = false;
    std::vector<std::pair<std::string, bool>> entries;
    std::vector<std::pair<std::string, bool>> answers;
    std::string section;

    bool IsWriting() override { return !reading; }
    void Quaternion(const char*, ::Quaternion*) override {}
    void Color(const char*, ::Color*) override {}
    void Vector(const char*, Vector3*) override {}
    void String(const char*, std::string*) override {}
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
    void BeginSection(const char* type, const char*) override { section = type; }
    void EndSection() override {}
};

class DebugDisplayTest : public FontDrawFixture
{
protected:
    void SetUp() override
    {
        FontDrawFixture::SetUp();
        DebugDisplay::DestroyInstance();
        m_debug = DebugDisplay::Instance();
        m_debug->Init();
        m_debug->SetCategory(nullptr);
    }
    void TearDown() override
    {
        DebugDisplay::DestroyInstance();
        TextDisplay::DestroyInstance();
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_font.reset();
        FontDrawFixture::TearDown();
    }

    static Vector3 At(const std::vector<RwIm3DVertex>& vertices, size_t i)
    {
        return Vector3(vertices[i].objVertex.x, vertices[i].objVertex.y, vertices[i].objVertex.z);
    }

    DebugDisplay* m_debug = nullptr;
    std::unique_ptr<Font> m_font;
};

void ExpectNear(const Vector3& got, float x, float y, float z, const std::string& what)
{
    EXPECT_NEAR(got.x, x, 1e-5f) << what;
    EXPECT_NEAR(got.y, y, 1e-5f) << what;
    EXPECT_NEAR(got.z, z, 1e-5f) << what;
}
}

TEST_F(DebugDisplayTest, CategoriesDecideWhatIsQueued)
{
    DebugDisplay::DestroyInstance();
    DebugDisplay* debug = DebugDisplay::Instance();
    // Nothing is selected at first, so nothing is queued.
    debug->AddLine(Vector3(0, 0, 0), Vector3(1, 0, 0), 0xFFFFFFFF);
    EXPECT_TRUE(debug->GetLineVertices().empty());
    // Before Init a named category is off and not remembered.
    EXPECT_FALSE(debug->SetCategory("early"));
    EXPECT_EQ(debug->GetCategories(), nullptr);
    debug->Init();
    EXPECT_TRUE(debug->SetCategory(nullptr));
    debug->AddLine(Vector3(0, 0, 0), Vector3(1, 0, 0), 0xFFFFFFFF);
    EXPECT_EQ(debug->GetLineVertices().size(), 2u);
    // A new name is entered switched off.
    EXPECT_FALSE(debug->SetCategory("Display Menu Boxes"));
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
    EXPECT_EQ(debug->GetLineVertices().size(), 2u);
    EXPECT_TRUE(debug->SetCategory("Display Menu Boxes"));
    debug->AddCross(Vector3(1, 2, 3), 0xFF00FF00);
    ASSERT_EQ(debug->GetLineVertices().size(), 8u);
    ExpectNear(At(debug->GetLineVertices(), 2), 0.8f, 2, 3, "cross x from");
    ExpectNear(At(debug->GetLineVertices(), 5), 1, 2.2f, 3, "cross y to");
    ExpectNear(At(debug->GetLineVertices(), 7), 1, 2, 3.2f, "cross z to");
    EXPECT_EQ(debug->GetLineVertices()[7].color, 0xFF00FF00u);
    // Exit drops everything, the categories included.
    EXPECT_TRUE(debug->Exit());
    EXPECT_TRUE(debug->GetLineVertices().empty());
    EXPECT_EQ(debug->GetCategories(), nullptr);
}

TEST_F(DebugDisplayTest, BoxFacesAreShadedAndTurned)
{
    m_debug->AddBox(Vector3(10, 0, 0), Vector3(2, 4, 6), 0x80C86432u, Quaternion());
    const auto& triangles = m_debug->GetTriangleVertices();
    ASSERT_EQ(triangles.size(), 36u);
    // Triangle (2, 1, 0) first: corners (+x, +y, -z), (+x, -y, -z), (-x, -y, -z).
    ExpectNear(At(triangles, 0), 11, 2, -3, "corner 2");
    ExpectNear(At(triangles, 1), 11, -2, -3, "corner 1");
    ExpectNear(At(triangles, 2), 9, -2, -3, "corner 0");
    // Face f is shaded by f / 6 * 0.4 + 0.6; alpha stays.
    const RwUInt32 shades[6] = {0x80783C1Eu, 0x80854221u, 0x80924924u, 0x80A05028u, 0x80AD562Bu, 0x80BA5D2Eu};
    for (int face = 0; face < 6; ++face)
        for (int v = 0; v < 6; ++v)
            EXPECT_EQ(triangles[face * 6 + v].color, shades[face]) << face;

    m_debug->Update();
    EXPECT_TRUE(m_debug->GetTriangleVertices().empty());
    // A quarter turn about y takes local +x to -z.
    const float half = std::sqrt(0.5f);
    m_debug->AddBox(Vector3(0, 0, 0), Vector3(2, 2, 2), 0xFFFFFFFFu, Quaternion(half, 0, half, 0));
    ExpectNear(At(m_debug->GetTriangleVertices(), 0), -1, 1, -1, "turned corner 2");
}

TEST_F(DebugDisplayTest, RingsHaveFortySegments)
{
    m_debug->AddCircle(Vector3(1, 1, 1), 2.0f, 0xFFFF0000u, Quaternion());
    const auto& lines = m_debug->GetLineVertices();
    ASSERT_EQ(lines.size(), 80u);
    ExpectNear(At(lines, 0), 3, 1, 1, "first point");
    // Point 10 is a quarter of the way round.
    ExpectNear(At(lines, 19), 1, 1, 3, "quarter");
    // The last segment ends almost where the first began.
    ExpectNear(At(lines, 79), 1 + 2 * std::cos(40 * 0.15707962f), 1, 1 + 2 * std::sin(40 * 0.15707962f), "last");

    m_debug->AddDisc(Vector3(0, 0, 0), 1.0f, 0xFF0000FFu, Quaternion());
    const auto& triangles = m_debug->GetTriangleVertices();
    ASSERT_EQ(triangles.size(), 120u);
    ExpectNear(At(triangles, 0), 0, 0, 0, "centre");
    ExpectNear(At(triangles, 1), std::cos(0.15707962f), 0, std::sin(0.15707962f), "point 1");
    ExpectNear(At(triangles, 2), 1, 0, 0, "point 0");
}

TEST_F(DebugDisplayTest, RenderDrawsLinesThenTrianglesWithItsStates)
{
    m_debug->AddLine(Vector3(0, 0, 0), Vector3(1, 2, 3), 0xFFFFFFFFu);
    m_debug->AddTriangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), 0x80FF0000u);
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
            EXPECT_EQ(draw.states.Get(rwRENDERSTATEZTESTENABLE), zTest ? 1 : 0);
            EXPECT_EQ(draw.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
            EXPECT_EQ(draw.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
            EXPECT_EQ(draw.states.TextureRaster(), nullptr);
            EXPECT_EQ(draw.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
        }
    }
    m_debug->Update();
    m_backend->ClearRecord();
    m_debug->Render();
    EXPECT_TRUE(m_backend->draws.empty());
}

TEST_F(DebugDisplayTest, LabelsAreProjectedIntoTheCurrentCamera)
{
    m_font = std::make_unique<Font>();
    ASSERT_TRUE(MakeBlockFont(*m_font, m_folder, "debug", "abc", 5, 1.0f));
    TextDisplay::DestroyInstance();
    TextDisplay* text = TextDisplay::Instance();
    text->AddFont("debug", m_font.get());
    text->SetViewport(Rect(0, 0, 1024, 768));
    Camera camera;
    ASSERT_TRUE(camera.Create(1024, 768, false, false, 0, 0));
    camera.SetClipPlanes(1.0f, 100.0f);
    RwGraphics::Instance()->SetCamera(&camera, false);

    // Straight ahead at distance 5: the centre of the raster, drawn twice as
    // large as at distance 10, centred on the point.
    m_debug->AddText(Vector3(0, 0, 5), "ab", 0x80FF0000u);
    m_debug->AddText(Vector3(0, 0, 0), "c", 0xFFFFFFFFu);
    m_debug->AddText(Vector3(0, 0, -3), "c", 0xFFFFFFFFu);
    m_backend->ClearRecord();
    m_debug->Render();
    ASSERT_EQ(m_backend->draws.size(), 1u);
    const auto& quads = m_backend->draws[0].vertices2D;
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_FLOAT_EQ(quads[0].x, 512 - 12);
    EXPECT_FLOAT_EQ(quads[0].y, 384);
    EXPECT_FLOAT_EQ(quads[1].x - quads[0].x, 10);
    EXPECT_FLOAT_EQ(quads[3].y - quads[0].y, 18);
    EXPECT_EQ(quads[0].emissiveColor, 0x80FF0000u);
    EXPECT_EQ(m_backend->draws[0].states.TextureRaster(), m_font->GetRaster());
    // The caller's style is back.
    EXPECT_EQ(text->GetStyleDepth(), 0);
    EXPECT_EQ(text->GetStyle().scaleX, 1.0f);
}

TEST_F(DebugDisplayTest, ParameterPageListsTheCategoriesByName)
{
    m_debug->SetCategory("zebra");
    m_debug->SetCategory("apple");
    PageRecorder page;
    m_debug->Serialize(page, "debug");
    EXPECT_EQ(page.section, "Debug Display");
    const std::vector<std::pair<std::string, bool>> expected = {
        {"z-test", false}, {"apple", false}, {"zebra", false}, {"renderLightingOverlay", false}};
    EXPECT_EQ(page.entries, expected);

    PageRecorder reader;
    reader.reading = true;
    reader.answers = {{"z-test", true}, {"zebra", true}};
    m_debug->Serialize(reader, "debug");
    EXPECT_TRUE(m_debug->GetZTest());
    EXPECT_TRUE(m_debug->IsCategoryEnabled("zebra"));
    EXPECT_FALSE(m_debug->IsCategoryEnabled("apple"));
    EXPECT_TRUE(m_debug->SetCategory("zebra"));
}
