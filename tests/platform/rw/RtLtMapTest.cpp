/*
 * Tests a light-mapping toolkit end to end on small worlds built from loose triangles. A typical
 * test marks a world for light mapping, opens a session on it, creates the light maps, illuminates
 * them, then reads texture coordinates and texels back. The expected light is worked out here on
 * its own, by mapping texels back to world points and applying a simple light formula to them. The
 * order matters: maps must exist before illumination, and the default map size is set before they
 * are created. That size is state shared between tests, so the fixture puts it back, and the
 * progress callback keeps its record in globals that are reset between runs.
 */
#include "platform/rw/RpLight.h"
#include "platform/rw/RpLtMap.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtLtMap.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
struct Triangle
{
    RwV3d a;
    RwV3d b;
    RwV3d c;
};

// One sector of the triangles, all with normal +y, light-mapped unless told.
struct LtWorld
{
    RpWorld* world = nullptr;

    // Gives each triangle three vertices of its own, so polygon i uses vertices 3i to 3i + 2 and
    // nothing is shared along edges. Triangles beyond the end of materialOf fall back to material
    // 0, the one that can be marked; material 1 stays unmarked, which lets a test mix both kinds
    // in one sector.
    explicit LtWorld(const std::vector<Triangle>& triangles, bool markMaterial = true, bool markSector = true,
                     std::vector<RwUInt16> materialOf = {})
    {
        std::vector<RwV3d> vertices;
        std::vector<RpPolygon> polygons;
        for (size_t i = 0; i < triangles.size(); ++i)
        {
            // Polygon indices are 16 bits wide, so a world built here must stay within 65536
            // vertices. The largest one in these tests, 600 triangles, needs 1800.
            const auto first = static_cast<RwUInt16>(vertices.size());
            vertices.insert(vertices.end(), {triangles[i].a, triangles[i].b, triangles[i].c});
            const RwUInt16 material = i < materialOf.size() ? materialOf[i] : 0;
            polygons.push_back({material, {first, static_cast<RwUInt16>(first + 1), static_cast<RwUInt16>(first + 2)}});
        }
        const std::vector<RwV3d> normals(vertices.size(), RwV3d{0, 1, 0});
        RpMaterial* materials[2] = {RpMaterialCreate(), RpMaterialCreate()};
        world = RpWorldCreateFromTriangles(rpWORLDPOSITIONS | rpWORLDNORMALS | rpWORLDLIGHT, materials, vertices,
                                           normals, {}, {}, polygons);
        // The flag is set after the world has been built, so the tests depend on the world
        // referring to this same material and not to a copy of it.
        if (markMaterial)
            RpLtMapMaterialSetFlags(materials[0], rpLTMAPMATERIALLIGHTMAP);
        // Gives up the constructor's own hold on the materials; the world keeps using them, so
        // this has to come after the world is created.
        RpMaterialDestroy(materials[0]);
        RpMaterialDestroy(materials[1]);
        if (markSector && world != nullptr)
            RpLtMapWorldSectorSetFlags(world->sectors[0], rpLTMAPOBJECTLIGHTMAP);
    }
    ~LtWorld()
    {
        // The loop ends only because destroying a light also takes it out of world->lights. The
        // frame is read from the light before the light goes, and is then destroyed separately,
        // because AddLight created it and nothing else here frees it.
        while (!world->lights.empty())
        {
            RpLight* light = world->lights.back();
            RwFrame* frame = RpLightGetFrame(light);
            RpLightDestroy(light);
            RwFrameDestroy(frame);
        }
        RpWorldDestroy(world);
    }
    LtWorld(const LtWorld&) = delete;
    LtWorld& operator=(const LtWorld&) = delete;

    RpWorldSector* Sector() const { return world->sectors[0]; }
    RwRaster* Raster() const { return RpLtMapWorldSectorGetLightMap(Sector())->raster; }

    // Creates a light with a frame of its own and places it in the world; both are released by the
    // destructor. The cone angle is given in degrees and converted to radians. Ambient and
    // directional lights can leave the radius and cone at zero.
    void AddLight(RpLightType type, RwRGBAReal colour, RwV3d position = {0, 0, 0}, RwV3d at = {0, 0, 1},
                  RwReal radius = 0.0f, RwReal coneDegrees = 0.0f)
    {
        RpLight* light = RpLightCreate(type);
        RwFrame* frame = RwFrameCreate();
        RpLightSetFrame(light, frame);
        RpLightSetColor(light, &colour);
        RpLightSetRadius(light, radius);
        RpLightSetConeAngle(light, coneDegrees * 3.14159265f / 180.0f);
        // Any right and up square to at will do.
        RwV3d right = std::fabs(at.y) < 0.9f ? RwV3d{0, 1, 0} : RwV3d{1, 0, 0};
        // The helper axis switches from y to x when at is nearly vertical, since a cross product
        // of near-parallel vectors has almost no length to normalize. For at = (0, -1, 0) the
        // helper is (1, 0, 0), giving right = (0, 0, -1) and then up = (1, 0, 0).
        right = RwV3dCrossProduct(right, at);
        RwV3dNormalize(&right, &right);
        RwMatrix m{};
        m.right = right;
        m.up = RwV3dCrossProduct(at, right);
        m.at = at;
        m.pos = position;
        RwFrameTransform(frame, &m, rwCOMBINEREPLACE);
        RpWorldAddLight(world, light);
    }
};

// Steps four bytes a texel, so the raster must be 32 bits deep, and moves between rows by the
// stride, which may be larger than width times four. The coordinates are not checked and must lie
// inside the raster.
RwRGBA Texel(RwRaster* raster, int x, int y)
{
    const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
    const RwRGBA texel = RwRasterDecodePixel(RwRasterGetFormat(raster),
                                             pixels + y * RwRasterGetStride(raster) + x * 4);
    RwRasterUnlock(raster);
    return texel;
}

struct Point2
{
    double x;
    double y;
};

// A polygon's corners in the light map's texel space.
std::array<Point2, 3> TexelCorners(const RpWorldSector* sector, RwRaster* raster, size_t polygon)
{
    // Coordinates are stored per polygon corner, three in a row, so corner k of polygon p is at p
    // * 3 + k. Scaling by the raster size turns u = 0.5 on a 64-texel map into 32.0; texel x then
    // covers x to x + 1, with its centre at x + 0.5.
    const auto uv = RpLtMapWorldSectorGetTexCoords(sector);
    std::array<Point2, 3> corners{};
    for (size_t k = 0; k < 3; ++k)
        corners[k] = {uv[polygon * 3 + k].u * static_cast<double>(RwRasterGetWidth(raster)),
                      uv[polygon * 3 + k].v * static_cast<double>(RwRasterGetHeight(raster))};
    return corners;
}

// Returns the weights of t[0], t[1] and t[2] that add up to q. The divisor d is twice the signed
// area, so the triangle must not be degenerate; its sign cancels, so either winding works, and q
// is inside when no weight is negative. For corners (0,0), (4,0), (0,4) and q = (1,1), d is 16 and
// the weights are 0.5, 0.25 and 0.25.
std::array<double, 3> Barycentric(const std::array<Point2, 3>& t, Point2 q)
{
    const double d = (t[1].y - t[2].y) * (t[0].x - t[2].x) + (t[2].x - t[1].x) * (t[0].y - t[2].y);
    const double a = ((t[1].y - t[2].y) * (q.x - t[2].x) + (t[2].x - t[1].x) * (q.y - t[2].y)) / d;
    const double b = ((t[2].y - t[0].y) * (q.x - t[2].x) + (t[0].x - t[2].x) * (q.y - t[2].y)) / d;
    return {a, b, 1.0 - a - b};
}

// The world point a texel-space point of a polygon's chart stands for.
RwV3d WorldPoint(const RpWorldSector* sector, const std::array<Point2, 3>& corners, size_t polygon, Point2 q)
{
    // The weights found in texel space are applied to the world vertices, which is valid because a
    // chart is a flat image of its triangle. A point outside the triangle gets a negative weight
    // and lands on the same plane beyond the edge.
    const auto w = Barycentric(corners, q);
    RwV3d p{0, 0, 0};
    for (size_t k = 0; k < 3; ++k)
        p = RwV3dAdd(p, RwV3dScale(sector->vertices[sector->polygons[polygon].vertIndex[k]], static_cast<RwReal>(w[k])));
    return p;
}

double Distance(const RwV3d& a, const RwV3d& b)
{
    return RwV3dLength(RwV3dSub(a, b));
}

// Tiny deterministic numbers for triangle shapes.
struct Numbers
{
    unsigned state = 12345;
    double Next()
    {
        // Unsigned arithmetic wraps by definition, so the fixed seed yields the same sequence on
        // every platform with 32-bit unsigned.
        state = state * 1103515245u + 12345u;
        // The lowest eight bits are dropped because they repeat with short periods in this kind of
        // generator. The result runs from 0 to 1, both ends included.
        return static_cast<double>((state >> 8) & 0xFFFF) / 65535.0;
    }
};

// Lays triangles on y = 0 in a row along x, 2 * side apart. Width and height are between 0.3 and
// 1.3 times side, so none is degenerate, and the skew is at most half a side either way, so
// neighbours never overlap. The corner order makes (b - a) x (c - a) point to +y, matching the
// normals LtWorld assigns.
std::vector<Triangle> ScatteredTriangles(int count, double side, Numbers& numbers)
{
    std::vector<Triangle> triangles;
    for (int i = 0; i < count; ++i)
    {
        const auto x = static_cast<RwReal>(i * side * 2);
        const auto z = static_cast<RwReal>(numbers.Next() * side);
        const auto w = static_cast<RwReal>(side * (0.3 + numbers.Next()));
        const auto h = static_cast<RwReal>(side * (0.3 + numbers.Next()));
        const auto skew = static_cast<RwReal>(side * (numbers.Next() - 0.5));
        triangles.push_back({{x, 0, z}, {x + skew, 0, z + h}, {x + w, 0, z}});
    }
    return triangles;
}

class RtLtMapTest : public testing::Test
{
protected:
    // The default size outlives a single test, so it is saved here and restored in TearDown, which
    // runs even when an ASSERT ends the test early.
    void SetUp() override { m_oldSize = RtLtMapGetDefaultSize(); }
    void TearDown() override { RtLtMapSetDefaultSize(m_oldSize); }
    RwUInt32 m_oldSize = 0;
};
}

TEST_F(RtLtMapTest, ChartsKeepTheirShapeStayInsideTheMapAndNeverTouch)
{
    Numbers numbers;
    struct Case
    {
        const char* name;
        std::vector<Triangle> triangles;
        RwReal density;
        RwUInt32 defaultSize;
        RwInt32 expectedSize;
        bool atDensity; // the triangles fit at the density asked
    };
    std::vector<Triangle> withDegenerate = ScatteredTriangles(6, 2.0, numbers);
    // A triangle with no area must still take its place in the coordinate array without upsetting
    // the others.
    withDegenerate.push_back({{50, 0, 50}, {50, 0, 50}, {50, 0, 50}});
    // The cases share one generator, so their order decides the shapes each gets. At density 1000
    // a triangle of side 100 would be at least 30000 texels wide, so it must be shrunk; 600
    // triangles on a 64 x 64 map would have under 7 texels each, and there the map is expected to
    // grow to 128.
    const Case cases[] = {
        {"a few at the density asked", withDegenerate, 3.0f, 64, 64, true},
        {"large ones scaled down to fit", ScatteredTriangles(20, 100.0, numbers), 1000.0f, 64, 64, false},
        {"more than the default size holds", ScatteredTriangles(600, 1.0, numbers), 1000.0f, 64, 128, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LtWorld world(c.triangles);
        RtLtMapSetDefaultSize(c.defaultSize);
        RtLtMapLightingSession session;
        RtLtMapLightingSessionInitialize(&session, world.world);
        ASSERT_EQ(RtLtMapLightMapsCreate(&session, c.density, nullptr), 1);
        RwRaster* raster = world.Raster();
        ASSERT_EQ(RwRasterGetWidth(raster), c.expectedSize);
        ASSERT_EQ(RwRasterGetHeight(raster), c.expectedSize);
        ASSERT_EQ(RpLtMapWorldSectorGetTexCoords(world.Sector()).size(), c.triangles.size() * 3);

        struct Box
        {
            double x0, y0, x1, y1;
        };
        std::vector<Box> boxes;
        // Negative means not yet known: the first edge with a length sets the scale, and later
        // edges are compared with it to one part in a thousand.
        double scale = -1.0;
        for (size_t t = 0; t < c.triangles.size(); ++t)
        {
            const auto corners = TexelCorners(world.Sector(), raster, t);
            Box box{1e9, 1e9, -1e9, -1e9};
            for (const Point2& p : corners)
            {
                EXPECT_GE(p.x, 0.0);
                EXPECT_GE(p.y, 0.0);
                EXPECT_LE(p.x, c.expectedSize);
                EXPECT_LE(p.y, c.expectedSize);
                box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
            }
            boxes.push_back(box);
            // Every edge keeps its length in one scale shared by the sector.
            const RwV3d world3[3] = {c.triangles[t].a, c.triangles[t].b, c.triangles[t].c};
            for (int k = 0; k < 3; ++k)
            {
                const double worldLength = Distance(world3[k], world3[(k + 1) % 3]);
                const double texelLength = std::hypot(corners[k].x - corners[(k + 1) % 3].x,
                                                      corners[k].y - corners[(k + 1) % 3].y);
                // A zero-length edge has no ratio to compare, and dividing by it would spoil the
                // check, so it need only stay a point in the map.
                if (worldLength < 1e-6)
                {
                    EXPECT_LT(texelLength, 1e-4);
                    continue;
                }
                if (scale < 0.0)
                    scale = texelLength / worldLength;
                EXPECT_NEAR(texelLength / worldLength, scale, scale * 1e-3) << "triangle " << t << " edge " << k;
            }
        }
        if (c.atDensity)
            EXPECT_NEAR(scale, c.density, 1e-3);
        else
            EXPECT_LT(scale, c.density);
        // Half a texel round each triangle (what filtering reads) stays its own.
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
            {
                // The boxes must be at least one whole texel apart along x or y. A box ending at
                // 10 and one starting at 11 pass, as 10.5 <= 10.5; a start at 10.8 fails on that
                // axis. Testing bounding boxes is stricter than testing the triangles themselves.
                const bool apart = boxes[i].x1 + 0.5 <= boxes[j].x0 - 0.5 || boxes[j].x1 + 0.5 <= boxes[i].x0 - 0.5 ||
                                   boxes[i].y1 + 0.5 <= boxes[j].y0 - 0.5 || boxes[j].y1 + 0.5 <= boxes[i].y0 - 0.5;
                // An assertion that stops at the first failure, because 600 triangles make 179700
                // pairs and one packing error could otherwise flood the output.
                ASSERT_TRUE(apart) << "triangles " << i << " and " << j;
            }
        RtLtMapLightingSessionDeInitialize(&session);
    }
}

TEST_F(RtLtMapTest, OnlyMarkedSectorsAndMaterialsAreLightMapped)
{
    const std::vector<Triangle> two = {{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{3, 0, 0}, {3, 0, 1}, {4, 0, 0}}};
    {
        // Both marks are needed: here the material has its mark but the sector does not, and the
        // next block reverses that. Each expects 0, meaning nothing was created, as opposed to the
        // -1 returned for bad arguments.
        LtWorld unmarked(two, true, false);
        RtLtMapLightingSession session;
        RtLtMapLightingSessionInitialize(&session, unmarked.world);
        EXPECT_EQ(RtLtMapLightMapsCreate(&session, 10.0f, nullptr), 0);
        EXPECT_EQ(RpLtMapWorldSectorGetLightMap(unmarked.Sector()), nullptr);
    }
    {
        LtWorld noMaterial(two, false, true);
        RtLtMapLightingSession session;
        RtLtMapLightingSessionInitialize(&session, noMaterial.world);
        EXPECT_EQ(RtLtMapLightMapsCreate(&session, 10.0f, nullptr), 0);
        EXPECT_EQ(RpLtMapWorldSectorGetLightMap(noMaterial.Sector()), nullptr);
    }
    // The second triangle's material is not light-mapped: it samples white
    // while the first starts out in the fill colour.
    LtWorld mixed(two, true, true, {0, 1});
    RtLtMapSetDefaultSize(16);
    RtLtMapLightingSession session;
    RtLtMapLightingSessionInitialize(&session, mixed.world);
    const RwRGBA fill = {10, 20, 30, 255};
    ASSERT_EQ(RtLtMapLightMapsCreate(&session, 4.0f, &fill), 1);
    RwRaster* raster = mixed.Raster();
    for (size_t t = 0; t < 2; ++t)
    {
        const auto corners = TexelCorners(mixed.Sector(), raster, t);
        // The mean of the corners lies within the triangle whichever way the chart is turned, and
        // still works if the corners share a single point.
        const Point2 middle = {(corners[0].x + corners[1].x + corners[2].x) / 3,
                               (corners[0].y + corners[1].y + corners[2].y) / 3};
        const RwRGBA texel = Texel(raster, static_cast<int>(middle.x), static_cast<int>(middle.y));
        const RwRGBA want = t == 0 ? fill : RwRGBA{255, 255, 255, 255};
        EXPECT_EQ(texel.red, want.red) << "triangle " << t;
        EXPECT_EQ(texel.blue, want.blue) << "triangle " << t;
    }
    // Only the triangle with the marked material is counted as lit.
    EXPECT_EQ(RtLtMapIlluminate(&session, 1), 1);
}

TEST_F(RtLtMapTest, AFlatSectorIsLitAsTheLightsPredict)
{
    // A 16 x 16 floor at y = 0 facing up, one texel a unit.
    const std::vector<Triangle> floor = {{{0, 0, 0}, {0, 0, 16}, {16, 0, 0}}, {{16, 0, 16}, {16, 0, 0}, {0, 0, 16}}};
    const RwV3d lamp = {5, 1, 5};
    // Linear falloff to zero at radius 8, times the cosine of the angle to the floor's normal. The
    // lamp is one unit above the floor, so that cosine is 1 / d, and d is never below 1. Right
    // under the lamp this gives 0.875, about 223 in the red channel.
    auto pointLight = [lamp](const RwV3d& p) {
        const double d = Distance(lamp, p);
        const auto v = static_cast<RwReal>(std::max(0.0, 1.0 - d / 8.0) * (1.0 / d));
        return RwRGBAReal{v, v * 0.5f, 0.0f, 1.0f};
    };
    const double cone = std::cos(30.0 * 3.14159265 / 180.0);
    auto spotLight = [cone](const RwV3d& p) {
        // At height 6 a 30 degree cone lights a circle of radius 6 * tan 30, about 3.46, on the
        // floor. Its light is 0.4 in the middle and about 0.27 just inside the edge, then drops
        // straight to zero, which is why points near the edge are left out.
        const RwV3d spot = {5, 6, 5};
        const double d = Distance(spot, p);
        const double cosine = 6.0 / d; // of the angle from straight down
        // Points right at the cone's edge could fall either way: not asserted.
        if (std::fabs(cosine - cone) < 0.01)
            return RwRGBAReal{-1, -1, -1, 1};
        const auto v = static_cast<RwReal>(cosine < cone ? 0.0 : (1.0 - d / 10.0) * cosine);
        return RwRGBAReal{v, v, v, 1.0f};
    };
    struct Case
    {
        const char* name;
        RwUInt32 superSample;
        std::function<void(LtWorld&)> lights;
        // The light at a point of the floor (0..1 per channel).
        std::function<RwRGBAReal(const RwV3d&)> expected;
        bool insideOnly; // check only texels lying wholly inside their triangle
    };
    const Case cases[] = {
        {"ambient and a directional light straight down", 1,
         [](LtWorld& w) {
             w.AddLight(rpLIGHTAMBIENT, {0.2f, 0.1f, 0.0f, 1.0f});
             w.AddLight(rpLIGHTDIRECTIONAL, {0.5f, 0.25f, 1.0f, 1.0f}, {0, 0, 0}, {0, -1, 0});
         },
         [](const RwV3d&) { return RwRGBAReal{0.7f, 0.35f, 1.0f, 1.0f}; }, false},
        {"a point light, one sample a texel", 1,
         [lamp](LtWorld& w) { w.AddLight(rpLIGHTPOINT, {1.0f, 0.5f, 0.0f, 1.0f}, lamp, {0, 0, 1}, 8.0f); }, pointLight,
         true},
        {"a point light, 3 x 3 samples a texel", 3,
         [lamp](LtWorld& w) { w.AddLight(rpLIGHTPOINT, {1.0f, 0.5f, 0.0f, 1.0f}, lamp, {0, 0, 1}, 8.0f); }, pointLight,
         true},
        {"a spot light lights only inside its cone", 1,
         [](LtWorld& w) { w.AddLight(rpLIGHTSPOT, {1.0f, 1.0f, 1.0f, 1.0f}, {5, 6, 5}, {0, -1, 0}, 10.0f, 30.0f); },
         spotLight, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LtWorld world(floor);
        c.lights(world);
        RtLtMapSetDefaultSize(64);
        RtLtMapLightingSession session;
        RtLtMapLightingSessionInitialize(&session, world.world);
        ASSERT_EQ(RtLtMapLightMapsCreate(&session, 1.0f, nullptr), 1);
        ASSERT_EQ(RtLtMapIlluminate(&session, c.superSample), 2);
        RwRaster* raster = world.Raster();
        ASSERT_EQ(session.layouts.size(), 1u);
        int checked = 0;
        int lit = 0;
        double samplingMatters = 0.0; // the largest gap between the mean and the texel centre's light
        for (size_t t = 0; t < 2; ++t)
        {
            // Relies on charts being stored in the same order as the triangles were given.
            const RtLtMapChart& chart = session.layouts[0].charts[t];
            const auto corners = TexelCorners(world.Sector(), raster, t);
            for (int y = chart.y; y < chart.y + chart.height; ++y)
                for (int x = chart.x; x < chart.x + chart.width; ++x)
                {
                    // A texel crossing an edge has sample points off the triangle, where the
                    // toolkit's light need not match a plain average. The ambient and directional
                    // case is uniform, so it checks the whole chart rectangle, including texels
                    // outside the triangle.
                    if (c.insideOnly)
                    {
                        bool inside = true;
                        // A triangle is convex, so a texel whose four corners are inside is wholly
                        // inside. The small negative limit lets corners exactly on an edge pass
                        // despite rounding.
                        for (Point2 q : {Point2{x + 0.0, y + 0.0}, Point2{x + 1.0, y + 0.0}, Point2{x + 0.0, y + 1.0},
                                         Point2{x + 1.0, y + 1.0}})
                            for (double w : Barycentric(corners, q))
                                inside = inside && w >= -1e-9;
                        if (!inside)
                            continue;
                    }
                    RwRGBAReal want{0, 0, 0, 1};
                    bool skip = false;
                    const double step = 1.0 / c.superSample;
                    const auto share = static_cast<RwReal>(c.superSample * c.superSample);
                    for (RwUInt32 j = 0; j < c.superSample; ++j)
                        for (RwUInt32 i = 0; i < c.superSample; ++i)
                        {
                            // Samples sit at the centres of an even grid within the texel: for 3 x
                            // 3 the offsets are 1/6, 1/2 and 5/6, and for a single sample just
                            // 1/2.
                            const RwV3d p = WorldPoint(world.Sector(), corners, t,
                                                       {x + (i + 0.5) * step, y + (j + 0.5) * step});
                            const RwRGBAReal sample = c.expected(p);
                            // A negative red is spotLight's mark for a point too close to the
                            // cone's edge; it must be caught before the clamp below turns it into
                            // 0.
                            skip = skip || sample.red < 0.0f;
                            // Each sample is clamped before it is averaged, so samples of 1.4 and
                            // 0.2 would give 0.6 and not 0.8.
                            want.red += std::clamp(sample.red, 0.0f, 1.0f) / share;
                            want.green += std::clamp(sample.green, 0.0f, 1.0f) / share;
                            want.blue += std::clamp(sample.blue, 0.0f, 1.0f) / share;
                        }
                    if (skip)
                        continue;
                    const RwRGBAReal centre = c.expected(WorldPoint(world.Sector(), corners, t, {x + 0.5, y + 0.5}));
                    samplingMatters = std::max(samplingMatters, std::fabs(centre.red - want.red) * 255.0);
                    const RwRGBA got = Texel(raster, x, y);
                    // The margin of 1.5 steps out of 255 leaves room for rounding to bytes and
                    // small float differences.
                    EXPECT_NEAR(got.red, want.red * 255.0f, 1.5) << x << ", " << y;
                    EXPECT_NEAR(got.green, want.green * 255.0f, 1.5) << x << ", " << y;
                    EXPECT_NEAR(got.blue, want.blue * 255.0f, 1.5) << x << ", " << y;
                    ++checked;
                    lit += got.red > 0 ? 1 : 0;
                }
        }
        // Texels can be skipped above, so these counts keep the case from passing with little or
        // nothing compared, or with a map that is black throughout.
        EXPECT_GT(checked, 100);
        EXPECT_GT(lit, 10);
        // With several samples a texel the mean differs well from the centre's light.
        if (c.superSample > 1)
        {
            // The gap must be well beyond the 1.5 margin, or a toolkit that sampled just the
            // texel's centre would pass the 3 x 3 case too.
            EXPECT_GT(samplingMatters, 5.0);
        }
        RtLtMapLightingSessionDeInitialize(&session);
    }
}

namespace
{
// Pairs of message and value, the value cut to a whole number, in the order received.
std::vector<std::pair<RwInt32, int>> g_reports;
int g_stopAtUpdate = -1; // the n-th update report answers stop

RwBool RecordProgress(RwInt32 message, RwReal value)
{
    // Recorded before the count below, so the current update is included and a stop at 1 answers
    // the very first one. The -1 setting never matches, because the count is at least 1 by then.
    g_reports.emplace_back(message, static_cast<int>(value));
    if (message != rtLTMAPPROGRESSUPDATE)
        return true;
    const auto updates = std::count_if(g_reports.begin(), g_reports.end(),
                                       [](const auto& r) { return r.first == rtLTMAPPROGRESSUPDATE; });
    return updates != g_stopAtUpdate;
}
}

TEST_F(RtLtMapTest, ProgressIsReportedAndAStopAnswerEndsTheIllumination)
{
    std::vector<Triangle> strip;
    for (int i = 0; i < 8; ++i)
        strip.push_back({{i * 2.0f, 0, 0}, {i * 2.0f, 0, 1}, {i * 2.0f + 1, 0, 0}});
    LtWorld world(strip);
    world.AddLight(rpLIGHTAMBIENT, {1.0f, 1.0f, 1.0f, 1.0f});
    RtLtMapSetDefaultSize(64);

    struct Case
    {
        int stopAtUpdate;
        RwInt32 lit;
    };
    // The expected counts show that one update follows each triangle: answering stop to the third
    // leaves exactly three lit.
    for (const Case& c : {Case{-1, 8}, Case{1, 1}, Case{3, 3}})
    {
        SCOPED_TRACE(c.stopAtUpdate);
        RtLtMapLightingSession session;
        RtLtMapLightingSessionInitialize(&session, world.world);
        // Maps are created afresh in each pass, which matters because the first pass turns all
        // eight triangles white and the later ones need black beyond the stop.
        ASSERT_EQ(RtLtMapLightMapsCreate(&session, 4.0f, nullptr), 1);
        session.progressCallBack = RecordProgress;
        g_reports.clear();
        g_stopAtUpdate = c.stopAtUpdate;
        EXPECT_EQ(RtLtMapIlluminate(&session, 1), c.lit);
        EXPECT_EQ(session.stopped, c.stopAtUpdate > 0);
        ASSERT_FALSE(g_reports.empty());
        EXPECT_EQ(g_reports.front(), std::make_pair(RwInt32(rtLTMAPPROGRESSSTART), 0));
        // Starting from 0 means the first update must already be above zero, and each later one
        // must rise by enough to show after the cut to whole numbers.
        int last = 0;
        for (size_t i = 1; i < g_reports.size(); ++i)
            if (g_reports[i].first == rtLTMAPPROGRESSUPDATE)
            {
                EXPECT_GT(g_reports[i].second, last);
                last = g_reports[i].second;
            }
        if (c.stopAtUpdate < 0)
        {
            EXPECT_EQ(last, 100);
            EXPECT_EQ(g_reports.back(), std::make_pair(RwInt32(rtLTMAPPROGRESSEND), 100));
        }
        else
        {
            // A stopped run sends no end message: the last report is the update that was answered
            // with stop.
            EXPECT_EQ(g_reports.back().first, rtLTMAPPROGRESSUPDATE);
        }
        // Lit triangles are white; the ones after the stop keep the black fill.
        RwRaster* raster = world.Raster();
        for (size_t t = 0; t < strip.size(); ++t)
        {
            const RtLtMapChart& chart = session.layouts[0].charts[t];
            const RwRGBA texel = Texel(raster, chart.x + chart.width / 2, chart.y + chart.height / 2);
            EXPECT_EQ(texel.red, static_cast<RwInt32>(t) < c.lit ? 255 : 0) << "triangle " << t;
        }
        RtLtMapLightingSessionDeInitialize(&session);
    }
    // The callback's setting is global, so it is returned to never stopping for whatever runs
    // next.
    g_stopAtUpdate = -1;
}

TEST_F(RtLtMapTest, BadSizesAndDensitiesAreRefused)
{
    RtLtMapSetDefaultSize(32);
    // Both refused calls answer 32; the second doing so also shows that the 0 before it was not
    // stored.
    EXPECT_EQ(RtLtMapSetDefaultSize(0), 32u);
    EXPECT_EQ(RtLtMapSetDefaultSize(100000), 32u);
    LtWorld world(std::vector<Triangle>{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}});
    RtLtMapLightingSession session;
    RtLtMapLightingSessionInitialize(&session, world.world);
    // A density of zero is an error, -1, and must leave the sector without a light map even though
    // it is marked.
    EXPECT_EQ(RtLtMapLightMapsCreate(&session, 0.0f, nullptr), -1);
    EXPECT_EQ(RpLtMapWorldSectorGetLightMap(world.Sector()), nullptr);
    RtLtMapLightingSession empty;
    // A session on no world can still be initialized: creating maps then reports the error, while
    // illuminating simply lights 0 triangles.
    RtLtMapLightingSessionInitialize(&empty, nullptr);
    EXPECT_EQ(RtLtMapLightMapsCreate(&empty, 1.0f, nullptr), -1);
    EXPECT_EQ(RtLtMapIlluminate(&empty, 1), 0);
}
