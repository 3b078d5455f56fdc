/*
 * Tests line queries against a world and the building of geometries from plain vertex lists. The
 * line test puts two walls into the shared graphics object and checks hits as fractions of the
 * line's length. The geometry tests fill a description, build from it and read back flags,
 * colours, vertices and triangles; bad input must give null and one logged error. The tests free
 * what they create by hand.
 */
#include "graphics/RpGeometryUtil.h"
#include "graphics/RwGraphics.h"
#include "graphics/WorldLineIntersection.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpWorld.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Two walls across the x axis, at x = 2 and x = 6, each a square from
// -1 to 1 in y and z.
RpWorld* TwoWalls()
{
    std::vector<RwV3d> vertices;
    std::vector<RpPolygon> polygons;
    // The far wall goes in first, so a search that simply took the first wall in the list would
    // not find the nearest.
    for (float x : {6.0f, 2.0f})
    {
        // Taken before this wall's corners are added, so that its triangles use its own four: base
        // is 0 for the wall at 6 and 4 for the one at 2.
        const RwUInt16 base = static_cast<RwUInt16>(vertices.size());
        vertices.insert(vertices.end(), {{x, -1, -1}, {x, 1, -1}, {x, 1, 1}, {x, -1, 1}});
        // Both triangles share the diagonal where y equals z. The test lines that hit pass through
        // (0, 0) and (0.5, 0.5), both on that diagonal, so a gap along the shared edge would show
        // as a miss.
        polygons.push_back({0, {base, static_cast<RwUInt16>(base + 1), static_cast<RwUInt16>(base + 2)}});
        polygons.push_back({0, {base, static_cast<RwUInt16>(base + 2), static_cast<RwUInt16>(base + 3)}});
    }
    RpMaterial* material = RpMaterialCreate();
    RpMaterial* materials[] = {material};
    RpWorld* world = RpWorldCreateFromTriangles(rpWORLDPOSITIONS, materials, vertices, {}, {}, {}, polygons);
    RpMaterialDestroy(material);
    return world;
}
}

TEST(WorldLineQuery, HitsAreDistancesAlongTheLineAndTheNearestOfSeveralIsFound)
{
    RpWorld* world = TwoWalls();
    ASSERT_NE(world, nullptr);
    RwGraphics::Instance()->SetWorld(world);
    struct Case
    {
        Vector3 start, end;
        float first; // -1: a miss
        float nearest;
    };
    // On the line from 0 to 4 the wall at 2 gives 2 / 4 = 0.5, and the wall at 6 lies beyond the
    // end.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, -2.0f, 0.2f},  // both walls; first reported may be either
        {{0, 0.5f, 0.5f}, {4, 0.5f, 0.5f}, 0.5f, 0.5f}, // one wall, halfway
        {{0, 3, 0}, {10, 3, 0}, -1.0f, -1.0f},    // passes above both
        {{0, 0, 0}, {1, 0, 0}, -1.0f, -1.0f},     // stops short
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.end.x);
        const float first = WorldLineIntersection(c.start, c.end);
        // Only the -2 marker is below -1.5, not the -1 of a miss. It accepts either wall: 2 / 10 =
        // 0.2 or 6 / 10 = 0.6.
        if (c.first < -1.5f)
            EXPECT_TRUE(std::abs(first - 0.2f) < 1e-4f || std::abs(first - 0.6f) < 1e-4f) << first;
        else
            EXPECT_NEAR(first, c.first, 1e-4f);
        EXPECT_NEAR(WorldLineNearestIntersection(c.start, c.end), c.nearest, 1e-4f);
    }
    // Detached before it is destroyed, so the shared graphics object is not left pointing at freed
    // memory. With no world set, the query must report a miss.
    RwGraphics::Instance()->SetWorld(nullptr);
    EXPECT_EQ(WorldLineNearestIntersection({0, 0, 0}, {10, 0, 0}), -1.0f);
    RpWorldDestroy(world);
}

TEST(GeometryUtil, FlagsFollowTheListsGivenAndDataIsCopied)
{
    RpMaterial* material = RpMaterialCreate();
    RpGeometryUtil::GeometryDescription description;
    description.material = material;
    description.positions = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    description.triangles = {{0, 1, 2}};
    description.texCoords2 = {{0, 0}, {1, 0}, {0, 1}};
    description.prelitColours = {Color(1.0f, 0.5f, 0.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 1.0f), Color(1.0f, 1.0f, 1.0f, 0.25f)};

    // A second set without the first one gives an untextured geometry.
    RpGeometry* geometry = RpGeometryUtil::CreateGeometry(description);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->flags, static_cast<RwUInt32>(rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT));
    EXPECT_FALSE(geometry->locked);
    EXPECT_EQ(geometry->preLitLum[0].red, 255);
    // Channels are cut to bytes, not rounded: 0.5 x 255 = 127.5 gives 127, and 0.25 x 255 = 63.75
    // gives 63.
    EXPECT_EQ(geometry->preLitLum[0].green, 127);
    EXPECT_EQ(geometry->preLitLum[2].alpha, 63);
    const RwSphere* sphere = RpMorphTargetGetBoundingSphere(RpGeometryGetMorphTarget(geometry, 0));
    // Two of the corners are 2 apart, so no sphere around them can have a radius under 1; how
    // tightly it is fitted is left open.
    EXPECT_GE(sphere->radius, 1.0f);
    EXPECT_EQ(RpGeometryGetMaterial(geometry, geometry->triangles[0].matIndex), material);
    RpGeometryDestroy(geometry);

    // The second set is still in the description, so adding the first gives two: TEXTURED2 is
    // expected without TEXTURED, and the extra light flag joins those derived from the lists.
    description.texCoords1 = {{0.5f, 0.5f}, {1, 1}, {0, 0}};
    description.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    description.extraFlags = rpGEOMETRYLIGHT;
    geometry = RpGeometryUtil::CreateGeometry(description);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->flags, static_cast<RwUInt32>(rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT | rpGEOMETRYNORMALS |
                                                     rpGEOMETRYTEXTURED2 | rpGEOMETRYLIGHT));
    EXPECT_EQ(geometry->texCoords[0][0].u, 0.5f);
    EXPECT_EQ(geometry->texCoords[1][2].v, 1.0f);
    EXPECT_EQ(geometry->morphTargets[0].normals[1].z, 1.0f);
    RpGeometryDestroy(geometry);

    LogCapture log;
    // Index 3 is one past the last of three vertices. It is put right before the next build, so
    // that only the short list of normals, two for three positions, can cause the second refusal.
    description.triangles = {{0, 1, 3}};
    EXPECT_EQ(RpGeometryUtil::CreateGeometry(description), nullptr);
    description.triangles = {{0, 1, 2}};
    description.normals.pop_back();
    EXPECT_EQ(RpGeometryUtil::CreateGeometry(description), nullptr);
    EXPECT_EQ(log.Errors(), 2);
    RpMaterialDestroy(material);
}

TEST(GeometryUtil, EveryVertexAndTriangleIsCopiedToItsPlace)
{
    RpMaterial* material = RpMaterialCreate();
    RpGeometryUtil::GeometryDescription description;
    description.material = material;
    description.positions = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {-1, -2, -3}};
    description.triangles = {{0, 1, 2}, {3, 2, 1}, {2, 3, 0}};
    description.texCoords1 = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}};
    description.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Channels beyond 0 .. 1 are held to the ends rather than wrapping.
    description.prelitColours = {Color(1.5f, -0.5f, 1.0f, 1.0f), Color(0.0f, 0.0f, 0.0f, 0.0f),
                                 Color(0.0f, 1.0f, 0.0f, 1.0f), Color(4.0f, 0.0f, 0.0f, 1.0f)};
    // 1.5 must give 255, where a plain cast of 382 to a byte would wrap to 126, and -0.5 must give
    // 0.
    const RwRGBA prelit[] = {{255, 0, 255, 255}, {0, 0, 0, 0}, {0, 255, 0, 255}, {255, 0, 0, 255}};

    RpGeometry* geometry = RpGeometryUtil::CreateGeometry(description);
    ASSERT_NE(geometry, nullptr);
    // The first set of coordinates alone gives a singly textured geometry.
    EXPECT_EQ(geometry->flags, static_cast<RwUInt32>(rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT | rpGEOMETRYNORMALS |
                                                     rpGEOMETRYTEXTURED));
    // These stop the test on a mismatch, because the loops below use fixed counts and would read
    // past the end of shorter arrays.
    ASSERT_EQ(RpGeometryGetNumVertices(geometry), 4);
    ASSERT_EQ(RpGeometryGetNumTriangles(geometry), 3);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    const RwV3d* positions = RpMorphTargetGetVertices(target);
    const RwV3d* normals = RpMorphTargetGetVertexNormals(target);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const Vector3& p = description.positions[i];
        const Vector3& n = description.normals[i];
        EXPECT_EQ(positions[i].x, p.x);
        EXPECT_EQ(positions[i].y, p.y);
        EXPECT_EQ(positions[i].z, p.z);
        EXPECT_EQ(normals[i].x, n.x);
        EXPECT_EQ(normals[i].y, n.y);
        EXPECT_EQ(normals[i].z, n.z);
        EXPECT_EQ(geometry->texCoords[0][i].u, description.texCoords1[i].u);
        EXPECT_EQ(geometry->texCoords[0][i].v, description.texCoords1[i].v);
        EXPECT_EQ(geometry->preLitLum[i].red, prelit[i].red);
        EXPECT_EQ(geometry->preLitLum[i].green, prelit[i].green);
        EXPECT_EQ(geometry->preLitLum[i].blue, prelit[i].blue);
        EXPECT_EQ(geometry->preLitLum[i].alpha, prelit[i].alpha);
    }
    // One material: sorting keeps the triangles in the order given.
    const RpTriangle* triangles = RpGeometryGetTriangles(geometry);
    for (size_t t = 0; t < 3; ++t)
    {
        SCOPED_TRACE(t);
        for (size_t corner = 0; corner < 3; ++corner)
            EXPECT_EQ(triangles[t].vertIndex[corner], description.triangles[t][corner]) << corner;
        EXPECT_EQ(RpGeometryGetMaterial(geometry, triangles[t].matIndex), material);
    }
    RpGeometryDestroy(geometry);
    RpMaterialDestroy(material);
}

TEST(GeometryUtil, VertexCountsBeyondSixteenBitIndicesAreRefused)
{
    struct Case
    {
        size_t vertices;
        bool built;
    };
    // Both edges are tested: an empty list is refused, 65535 is the largest count accepted, and
    // 65536, which would wrap to 0 in 16 bits, is refused.
    const Case cases[] = {{0, false}, {1, true}, {65535, true}, {65536, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vertices);
        // A new capture for each case, since errors are counted from zero: none for a build, one
        // for a refusal.
        LogCapture log;
        RpGeometryUtil::GeometryDescription description;
        description.positions.assign(c.vertices, Vector3(1, 0, 0));
        RpGeometry* geometry = RpGeometryUtil::CreateGeometry(description);
        EXPECT_EQ(geometry != nullptr, c.built);
        EXPECT_EQ(log.Errors(), c.built ? 0 : 1) << log.Text();
        if (geometry != nullptr)
        {
            EXPECT_EQ(RpGeometryGetNumVertices(geometry), static_cast<RwInt32>(c.vertices));
            RpGeometryDestroy(geometry);
        }
    }
}
