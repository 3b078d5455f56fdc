/*
 * Checks the lines drawn by the wireframe cylinder, sphere and cone, and by the spline object.
 * Shapes are tested in two ways: Render goes to a recording backend whose draw calls, vertices and
 * render states are then inspected, and BuildLines hands over the local points and index pairs
 * directly. The spline object is checked through the vertex queues of the DebugDisplay singleton
 * instead. Parameter pages are saved to text, loaded into a fresh object and saved again. The
 * display and the file system are shared by the process, so the tests that use them set them up
 * and tear them down.
 */
#include "graphics/DebugDisplay.h"
#include "graphics/SplineObject.h"
#include "graphics/Spline.h"
#include "graphics/WireframeCone.h"
#include "graphics/WireframeCylinder.h"
#include "graphics/WireframeSphere.h"

#include "RecordedScene.h"
#include "VertexExtent.h"
#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using WireframeTest = RecordedScene;

Vector3 At(const RwIm3DVertex& vertex)
{
    return {vertex.objVertex.x, vertex.objVertex.y, vertex.objVertex.z};
}

// Compares component by component, so a failure names the axis that is off; the text in what
// appears only on failure.
void ExpectNear(const Vector3& got, const Vector3& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
    EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}
}

TEST_F(WireframeTest, ShapesDrawTheirLinesPlacedAndColoured)
{
    struct Case
    {
        const char* name;
        // A factory rather than a finished shape, so each case can set its own parameters and the
        // loop still handles them all through the base class.
        std::function<std::unique_ptr<WireframeShape>()> make;
        size_t vertices;
        size_t indices;
        Vector3 low;
        Vector3 high;
        // The sphere overrides this, since its sampled points need not fall on the widest places
        // of the true surface.
        float tolerance = 1e-3f;
    };
    // A quarter turn about y lays the cylinder's z axis along x: a length of 10 then spans x from
    // -5 to 5, while y and z keep the radius of 1.
    const Quaternion quarterY = QuaternionFromAxisAngle(kHalfPi, Vector3(0, 1, 0));
    // Expected extents are worked out by hand. Radius 2 and length 6 at (1, 2, 3) give x 1 ± 2, y
    // 2 ± 2 and z 3 ± 3. The 80 vertices are two rings of 40, with 6 indices per longitude making
    // 240. The sphere uses 4 indices per vertex, so 800 vertices need 3200. The cone's base radius
    // is its length 1 times tan(0.2618) = 0.26795.
    const Case cases[] = {
        {"cylinder",
         [] {
             auto shape = std::make_unique<WireframeCylinder>();
             shape->SetRadius(2.0f);
             shape->SetLength(6.0f);
             shape->SetPosition({1, 2, 3});
             return shape;
         },
         80, 240, {-1, 0, 0}, {3, 4, 6}},
        {"cylinder on its side",
         [quarterY] {
             auto shape = std::make_unique<WireframeCylinder>();
             shape->SetLength(10.0f);
             shape->SetRotation(quarterY);
             return shape;
         },
         80, 240, {-5, -1, -1}, {5, 1, 1}},
        {"sphere",
         [] {
             auto shape = std::make_unique<WireframeSphere>();
             shape->SetRadius(3.0f);
             shape->SetPosition({0, 0, 10});
             return shape;
         },
         800, 3200, {-3, -3, 7}, {3, 3, 13}, 0.02f}, // meridians miss the widest points a little
        {"narrow cone",
         [] {
             auto shape = std::make_unique<WireframeCone>();
             shape->SetAngle(0.26179937f);
             shape->SetLongitudeCount(4);
             return shape;
         },
         8, 24, {-0.26795f, -0.26795f, 0}, {0.26795f, 0.26795f, 1}},
    };
    for (const Case& c : cases)
    {
        // Without this the record would still hold the previous case's draw, and the check for
        // exactly one draw would fail.
        backend_->ClearRecord();
        std::unique_ptr<WireframeShape> shape = c.make();
        shape->SetColor(Color(0.0f, 1.0f, 0.0f, 0.5f));
        shape->Render();
        ASSERT_EQ(backend_->draws.size(), 1u) << c.name;
        const auto& draw = backend_->draws[0];
        EXPECT_EQ(draw.primitive, rwPRIMTYPELINELIST) << c.name;
        EXPECT_EQ(draw.vertices3D.size(), c.vertices) << c.name;
        EXPECT_EQ(draw.indices.size(), c.indices) << c.name;
        // An index past the last vertex would make the line list read outside the vertex array.
        EXPECT_TRUE(std::all_of(draw.indices.begin(), draw.indices.end(),
                                [&](RwImVertexIndex i) { return i < draw.vertices3D.size(); }));
        const VertexExtent extent = MeasureVertices(draw.vertices3D);
        ExpectNear(extent.low, c.low, c.tolerance, std::string(c.name) + " low");
        ExpectNear(extent.high, c.high, c.tolerance, std::string(c.name) + " high");
        // Packed as alpha, red, green, blue: half alpha is 127.5, cut to 127 = 0x7F, and full
        // green is 0xFF.
        EXPECT_EQ(draw.vertices3D[0].color, 0x7F00FF00u) << c.name;
        EXPECT_EQ(draw.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEFLAT);
        EXPECT_EQ(draw.states.TextureRaster(), nullptr);
    }
}

TEST_F(WireframeTest, DrawnVerticesAreTheShapesOwnPointsTurnedAndMoved)
{
    // A quarter turn about y takes local +x to -z, as everywhere in the engine.
    const float half = std::sqrt(0.5f);
    // The scalar part comes first. A quarter turn uses half its angle, 45 degrees, whose cosine
    // and sine are both sqrt(0.5).
    const Quaternion quarterY(half, 0, half, 0);
    const Vector3 position(1, 2, 3);
    // The expected transform written out by hand, so it does not lean on the quaternion code under
    // test: local (1, 0, 0) turns to (0, 0, -1) and ends at (1, 2, 2).
    const auto turned = [&](const Vector3& v) { return Vector3(v.z, v.y, -v.x) + position; };
    // What the caller left set must not texture the lines.
    RwRaster* texture = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    ASSERT_NE(texture, nullptr);
    struct Case
    {
        const char* name;
        std::unique_ptr<WireframeShape> shape;
    };
    // Low counts that differ from the defaults keep the comparison short and show that Render uses
    // the counts that were set.
    Case cases[2];
    auto cylinder = std::make_unique<WireframeCylinder>();
    cylinder->SetRadius(2.0f);
    cylinder->SetLength(6.0f);
    cylinder->SetLongitudeCount(5);
    cases[0] = {"cylinder", std::move(cylinder)};
    auto sphere = std::make_unique<WireframeSphere>();
    sphere->SetRadius(3.0f);
    sphere->SetLongitudeCount(4);
    sphere->SetLatitudeCount(3);
    cases[1] = {"sphere", std::move(sphere)};
    for (Case& c : cases)
    {
        c.shape->SetPosition(position);
        c.shape->SetRotation(quarterY);
        std::vector<Vector3> points;
        std::vector<RwImVertexIndex> indices;
        // BuildLines gives points in the shape's own space, before position and rotation; Render
        // must send the same points in the same order with only the transform added.
        c.shape->BuildLines(points, indices);
        backend_->ClearRecord();
        // Set after the record is cleared and just before Render, so a null raster in the recorded
        // draw can only come from the shape's own state change.
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture);
        c.shape->Render();
        ASSERT_EQ(backend_->draws.size(), 1u) << c.name;
        const auto& draw = backend_->draws[0];
        EXPECT_EQ(draw.states.TextureRaster(), nullptr) << c.name;
        // Must hold before the loop, which indexes both arrays with the same counter.
        ASSERT_EQ(draw.vertices3D.size(), points.size()) << c.name;
        for (size_t i = 0; i < points.size(); ++i)
            ExpectNear(At(draw.vertices3D[i]), turned(points[i]), 1e-4f,
                       std::string(c.name) + " vertex " + std::to_string(i));
        EXPECT_EQ(draw.indices, indices) << c.name;
    }
    // The raster is taken out of the render state before it is destroyed, so the state does not
    // keep a pointer to freed memory.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwRasterDestroy(texture);
}

// Sorts the lines by the heights of their two ends and counts each kind, so the test does not
// depend on the order in which BuildLines emits them.
TEST_F(WireframeTest, CylinderHasASideLineAndTwoRingLinesPerLongitude)
{
    const struct
    {
        int longitudes;
        float radius;
        float length;
    } cases[] = {{3, 1.0f, 2.0f}, {5, 2.0f, 6.0f}, {40, 1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        WireframeCylinder cylinder;
        cylinder.SetRadius(c.radius);
        cylinder.SetLength(c.length);
        cylinder.SetLongitudeCount(c.longitudes);
        std::vector<Vector3> points;
        std::vector<RwImVertexIndex> indices;
        cylinder.BuildLines(points, indices);
        // Three lines per longitude with two indices each: 3 longitudes give 18 indices, 5 give 30
        // and 40 give 240.
        ASSERT_EQ(indices.size(), 6u * static_cast<size_t>(c.longitudes)) << c.longitudes;
        // Neighbours on a ring are one n-th of the way round apart.
        const float chord = 2.0f * c.radius * std::sin(kPi / static_cast<float>(c.longitudes));
        // For 3 longitudes and radius 1 the chord is 2 * sin(60°) = 1.732; for 5 and radius 2 it
        // is 4 * sin(36°) = 2.351.
        int sides = 0;
        int bottom = 0;
        int top = 0;
        // Counts how many line ends touch each point; a missing or doubled line shows up here even
        // when the totals agree.
        std::vector<int> ends(points.size(), 0);
        for (size_t i = 0; i + 1 < indices.size(); i += 2)
        {
            // Both ends are checked before they are used to read points, so a bad index stops the
            // test instead of reading past the vector.
            ASSERT_LT(indices[i], points.size());
            ASSERT_LT(indices[i + 1], points.size());
            const Vector3 a = points[indices[i]];
            const Vector3 b = points[indices[i + 1]];
            ++ends[indices[i]];
            ++ends[indices[i + 1]];
            // Ends at different heights can only belong to a side line, since a ring lies at one
            // height.
            if (std::fabs(a.z - b.z) > 1e-4f)
            {
                // Along the side: straight up, the whole length.
                EXPECT_NEAR(a.x, b.x, 1e-4f) << c.longitudes << " line " << i / 2;
                EXPECT_NEAR(a.y, b.y, 1e-4f) << c.longitudes << " line " << i / 2;
                EXPECT_NEAR(std::fabs(a.z - b.z), c.length, 1e-4f) << c.longitudes << " line " << i / 2;
                ++sides;
            }
            else
            {
                // The exact chord length rules out a line that skips a neighbour or joins a point
                // to itself.
                EXPECT_NEAR((a - b).Length(), chord, 1e-4f) << c.longitudes << " line " << i / 2;
                // The cylinder is centred on z = 0, so its rings lie at plus and minus half the
                // length and the sign alone tells them apart.
                ++(a.z < 0 ? bottom : top);
            }
        }
        EXPECT_EQ(sides, c.longitudes);
        EXPECT_EQ(bottom, c.longitudes);
        EXPECT_EQ(top, c.longitudes);
        // Each point meets its side line and both its ring neighbours.
        EXPECT_TRUE(std::all_of(ends.begin(), ends.end(), [](int n) { return n == 3; })) << c.longitudes;
    }
}

TEST_F(WireframeTest, SphereVerticesLieOnItsSurfaceAndMeridiansClose)
{
    WireframeSphere sphere;
    sphere.SetRadius(2.5f);
    sphere.SetLongitudeCount(6);
    sphere.SetLatitudeCount(5);
    std::vector<Vector3> points;
    std::vector<RwImVertexIndex> indices;
    sphere.BuildLines(points, indices);
    // 6 meridians of 5 points each, stored one meridian after another; the fixed indices below
    // rely on this layout.
    ASSERT_EQ(points.size(), 30u);
    for (const Vector3& p : points)
        EXPECT_NEAR(p.Length(), 2.5f, 1e-4f);
    // Each meridian runs from one pole to the other and back to its start.
    ExpectNear(points[0], Vector3(2.5f, 0, 0), 1e-4f, "north");
    // The poles lie on the x axis. Both are among the 5 points of a meridian, so point 4 is the
    // last of the first one.
    ExpectNear(points[4], Vector3(-2.5f, 0, 0), 1e-4f, "south");
    // Per point two lines: along its meridian, then along its parallel.
    EXPECT_EQ(indices[4 * 4], 4);
    // Each point owns 4 indices, so those of point 4 start at 16. As the last of its meridian, it
    // is joined back to point 0.
    EXPECT_EQ(indices[4 * 4 + 1], 0);
    EXPECT_EQ(indices[4 * 4 + 2], 4);
    // The point at the same latitude on the next meridian is 5 further on: 4 joins 9.
    EXPECT_EQ(indices[4 * 4 + 3], 5 + 4);
}

// The base radius is length times tan(angle), with two exceptions: the default right angle, whose
// tangent has no usable value, gives 1, and steep angles are limited to kMaxRadiusPerLength times
// the length.
TEST_F(WireframeTest, RightAngledConeKeepsItsAngleButDrawsABaseOfRadiusOne)
{
    WireframeCone cone;
    EXPECT_FLOAT_EQ(cone.GetAngle(), 1.5707963f);
    EXPECT_FLOAT_EQ(cone.GetBaseRadius(), 1.0f);
    cone.SetLength(2.0f);
    cone.SetAngle(1.56f); // wide, but clearly not a right angle
    // tan(1.56) is about 92.6, so the radius is about 185.2, still below the limit.
    EXPECT_NEAR(cone.GetBaseRadius(), 2.0f * std::tan(1.56f), 0.01f);
    cone.SetAngle(1.5707f);
    // 1.5707 is about 0.0001 short of a right angle and its tangent is above 10000, so the limit
    // decides. It grows with the length, here 2.
    EXPECT_EQ(cone.GetBaseRadius(), WireframeCone::kMaxRadiusPerLength * 2.0f);
    cone.SetAngle(0.26179937f);
    cone.SetLength(1.0f);
    EXPECT_NEAR(cone.GetBaseRadius(), 0.268f, 1e-3f);
}

TEST_F(WireframeTest, CountsOutsideWhatCanBeDrawnAreHeldWhenDrawing)
{
    struct Case
    {
        int longitudes;
        int latitudes;
        size_t sphereVertices;
        size_t cylinderVertices;
    };
    // Fewer than 3 longitudes are raised to 3 and fewer than 2 latitudes to 2. Upwards, the vertex
    // total stays within 65535: with 20 latitudes 65535 / 20 = 3276 meridians fit, making 65520
    // vertices, and the cylinder gets 32767 longitudes, making 65534. A million latitudes are held
    // to 65535 / 3 = 21845, which leaves room for just 3 of the 40 meridians.
    const Case cases[] = {
        {0, 0, 3 * 2, 3 * 2},
        {-5, 1, 3 * 2, 3 * 2},
        {1000000, 20, (65535 / 20) * 20, (65535 / 2) * 2},
        {40, 1000000, 3 * (65535 / 3), 80},
    };
    for (const Case& c : cases)
    {
        WireframeSphere sphere;
        sphere.SetLongitudeCount(c.longitudes);
        sphere.SetLatitudeCount(c.latitudes);
        WireframeCylinder cylinder;
        cylinder.SetLongitudeCount(c.longitudes);
        std::vector<Vector3> points;
        std::vector<RwImVertexIndex> indices;
        sphere.BuildLines(points, indices);
        EXPECT_EQ(points.size(), c.sphereVertices) << c.longitudes << " x " << c.latitudes;
        // A step computed by dividing by a count of 0 would show here as an infinite or undefined
        // coordinate.
        for (const Vector3& p : points)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        // The vectors still hold the sphere's lines; the size check below passes only if
        // BuildLines replaces what it is given.
        cylinder.BuildLines(points, indices);
        EXPECT_EQ(points.size(), c.cylinderVertices) << c.longitudes;
        // The stored parameters stay as they were set.
        EXPECT_EQ(sphere.GetLongitudeCount(), c.longitudes);
        EXPECT_EQ(sphere.GetLatitudeCount(), c.latitudes);
    }
}

// Compares saved text rather than fields: a setting lost on the way keeps its default in the
// second object, and the second page differs. That is why the objects are given values other than
// their defaults.
TEST_F(WireframeTest, ParameterPagesRoundTrip)
{
    // Drops any instance left by an earlier test; the next call to Instance makes a new one.
    FileSystem::DestroyInstance();
    TempFolder folder;
    const auto save = [&](Object& object) {
        // The inner block ends the serializer before its file is closed, so it never outlives the
        // file it writes to.
        File* out = FileSystem::Instance()->OpenWriteText(folder.Disk("out.txt"));
        {
            AsciiSerializer writer(out, true);
            object.Serialize(writer, "shape");
        }
        FileSystem::Instance()->Close(out);
        return folder.Read("out.txt");
    };
    const auto load = [&](Object& object, const std::string& text) {
        folder.Write("in.txt", text);
        File* in = FileSystem::Instance()->OpenReadText(folder.Disk("in.txt"));
        {
            AsciiSerializer reader(in, false);
            object.Serialize(reader, "shape");
        }
        FileSystem::Instance()->Close(in);
    };
    WireframeCone cone;
    cone.SetPosition({1, 2, 3});
    cone.SetLength(4.0f);
    cone.SetAngle(0.5f);
    cone.SetLongitudeCount(12);
    WireframeCylinder cylinder;
    cylinder.SetRadius(7.0f);
    cylinder.SetLength(20.0f);
    cylinder.SetRotation(QuaternionFromAxisAngle(0.3f, Vector3(0, 0, 1)));
    WireframeSphere sphere;
    sphere.SetLatitudeCount(9);
    sphere.SetColor(Color(0.5f, 0.25f, 1.0f, 1.0f));
    SplineObject splineObject;
    splineObject.SetLineCount(75);
    splineObject.SetColor(Color(1.0f, 0.0f, 0.0f));
    struct Case
    {
        // Points at one of the locals above and does not own it; the object to read into is owned
        // by the case.
        Object* written;
        std::unique_ptr<Object> read;
        const char* start;
    };
    // The cone's page opens with the same heading as the cylinder's, so that line alone does not
    // tell the two apart.
    Case cases[] = {
        {&cone, std::make_unique<WireframeCone>(), "[Wire Frame Cylinder] \"shape\""},
        {&cylinder, std::make_unique<WireframeCylinder>(), "[Wire Frame Cylinder] \"shape\""},
        {&sphere, std::make_unique<WireframeSphere>(), "[Wire Frame Sphere] \"shape\""},
        {&splineObject, std::make_unique<SplineObject>(), "[Spline Object] \"shape\""},
    };
    for (Case& c : cases)
    {
        const std::string text = save(*c.written);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
        load(*c.read, text);
        EXPECT_EQ(save(*c.read), text);
    }
    EXPECT_NE(save(cone).find("\"angle\" 0.500000"), std::string::npos);
    // Done while the temporary folder still exists, since the folder is removed only when the test
    // returns.
    FileSystem::DestroyInstance();
}

TEST_F(WireframeTest, SplineObjectQueuesTwoThousandWhiteLinesAndOptionalBoxes)
{
    // The display is a singleton with queues and a current category that outlast a test, hence the
    // reset here and again at the end.
    DebugDisplay* display = DebugDisplay::Instance();
    display->Init();
    display->SetCategory(nullptr);
    Spline spline;
    spline.SetNiceEnds(true);
    ASSERT_TRUE(spline.Build({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, false));
    SplineObject object(&spline);
    object.SetLineCount(50);
    object.SetColor(Color(1.0f, 0.0f, 0.0f));
    object.Render();
    // Render puts the fixed count in place of the 50 set above; the red colour is likewise not
    // used, as the white vertices show.
    EXPECT_EQ(object.GetLineCount(), SplineObject::kDrawnLines);
    const auto& lines = display->GetLineVertices();
    ASSERT_EQ(lines.size(), 2u * SplineObject::kDrawnLines);
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const RwIm3DVertex& v) { return v.color == 0xFFFFFFFFu; }));
    ExpectNear(At(lines.front()), Vector3(0, 0, 0), 1e-4f, "start");
    ExpectNear(At(lines.back()), Vector3(10, 0, 0), 1e-3f, "end");
    // Each line starts where the one before ended.
    for (size_t i = 2; i < lines.size(); i += 2)
        ASSERT_EQ(At(lines[i]), At(lines[i - 1])) << i;
    EXPECT_TRUE(display->GetTriangleVertices().empty());

    // Update empties the queues, so what is counted next comes from the second Render alone.
    display->Update();
    object.SetShowControlPoints(true);
    object.Render();
    EXPECT_TRUE(display->IsCategoryEnabled("bla"));
    const auto& boxes = display->GetTriangleVertices();
    // Three control points, 12 triangles a box and 3 vertices a triangle make 108 vertices.
    ASSERT_EQ(boxes.size(), 3u * 36u); // twelve triangles a box
    // Boxes follow the order of the control points, so vertices 36 to 71 are the box around (5, 0,
    // 0), reaching 0.1 to each side.
    const VertexExtent middle = MeasureVertices(std::vector<RwIm3DVertex>(boxes.begin() + 36, boxes.begin() + 72));
    ExpectNear(middle.low, Vector3(4.9f, -0.1f, -0.1f), 1e-5f, "box low");
    ExpectNear(middle.high, Vector3(5.1f, 0.1f, 0.1f), 1e-5f, "box high");
    EXPECT_EQ(boxes.front().color >> 24, 0x88u);

    display->Update();
    // With no spline attached, Render must queue nothing rather than follow a null pointer.
    SplineObject empty;
    empty.Render();
    EXPECT_TRUE(display->GetLineVertices().empty());
    display->Exit();
    display->SetCategory(nullptr);
}
