/*
 * Draws small meshes straight through the backend's DrawAtomic and DrawWorldSector and compares
 * the camera raster, read back, with colours worked out by hand or with a second picture. A test
 * fills a draw record itself, begins the camera update, clears, and then adds the current states,
 * target and view before the call. The picture is read only after RwCameraEndUpdate. The geometry
 * and the sector are locals, so the backend is told to let go of them before they go out of scope.
 */
#include "GlFixture.h"

#include "platform/rw/RpWorld.h"

#include <cmath>

namespace
{
constexpr int kMeshWidth = 64;

RwRGBA MeshPixel(const std::vector<RwRGBA>& pixels, int x, int y)
{
    // Rows follow one another from the top, so (32, 24) is entry 24 x 64 + 32 = 1568; at() throws
    // for a point outside the picture.
    return pixels.at(static_cast<size_t>(y) * kMeshWidth + x);
}

// A 4 x 4 quad at depth 10 facing the camera, every vertex skinned to bone 1.
struct QuadGeometry
{
    RpGeometry geometry;
    RpSkin skin;

    QuadGeometry()
    {
        geometry.flags = rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT;
        geometry.numVertices = 4;
        RpMorphTarget target;
        target.verts = {{-2, -2, 10}, {2, -2, 10}, {2, 2, 10}, {-2, 2, 10}};
        target.normals.assign(4, RwV3d{0, 0, -1});
        geometry.morphTargets.push_back(target);
        geometry.triangles = {RpTriangle{{0, 1, 2}, 0}, RpTriangle{{0, 2, 3}, 0}};
        skin.numBones = 2;
        // Four bone indices are packed in a word, one a byte: the low byte names bone 1 and pairs
        // with the first weight, 1. The other three bytes name bone 0 with weight 0.
        skin.vertexBoneIndices.assign(4, 0x00000001u);
        skin.vertexBoneWeights = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    }
};

RwMatrix Identity()
{
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    return m;
}
}

using RwGlMesh = GlFixture;

TEST_F(RwGlMesh, AmbientAndOneDirectionalLightGiveThePredictedColour)
{
    QuadGeometry quad;
    // The direction has length 1 (0.75 + 0.25), and against the normal (0, 0, -1) it gives N.L =
    // 0.5. Red is then 0.5 + 0.5 x 0.25 = 0.625, or 159; green 0.75, or 191; blue stays at the
    // ambient 127.
    const RwBackendLight light = {1, {0.25f, 0.5f, 0.0f, 1.0f}, {0, 0, 0}, {0.0f, -std::sqrt(0.75f), 0.5f}, 0.0f, 0.0f};
    RwAtomicDraw draw{};
    draw.geometry = &quad.geometry;
    draw.ltm = Identity();
    draw.lighting.ambient = {0.5f, 0.5f, 0.5f, 1.0f};
    draw.lighting.lights = {&light, 1};
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
    ClearCamera(m_camera);
    // Taken after RwCameraBeginUpdate, so that they are the ones of this camera's update.
    draw.states = &RwRenderStatesCurrent();
    draw.target = RwBackendCurrentTarget();
    draw.view = RwBackendCurrentView();
    RwGetBackend().DrawAtomic(draw);
    RwCameraEndUpdate(m_camera);
    RwRenderStatesReset();
    const auto pixels = ReadBack(RwCameraGetRaster(m_camera));
    // 0.5 ambient + N.L (0.5) x light colour.
    EXPECT_TRUE(Near(MeshPixel(pixels, 32, 24), 159, 191, 127));
    // This corner lies outside the quad and must still show the clear.
    EXPECT_TRUE(Near(MeshPixel(pixels, 2, 2), 0, 0, 0));
    RwGetBackend().GeometryDestroy(&quad.geometry);
}

TEST_F(RwGlMesh, SkinnedMeshMatchesTheUnskinnedOne)
{
    QuadGeometry quad;
    quad.geometry.flags = rpGEOMETRYPOSITIONS; // unlit: white
    RwMatrix moved = Identity();
    moved.pos = {1.5f, 0.0f, 0.0f};
    struct Case
    {
        const char* name;
        RwMatrix boneOne; // bone 0 stays identity
    };
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    for (const Case& c : {Case{"bind pose", Identity()}, Case{"bone moved", moved}})
    {
        std::vector<std::vector<RwRGBA>> pictures;
        for (bool skinned : {false, true})
        {
            const RwMatrix bones[2] = {Identity(), c.boneOne};
            quad.geometry.skin = skinned ? &quad.skin : nullptr;
            // The same geometry gains or loses its skin between passes, so its revision moves on
            // to mark it as changed.
            ++quad.geometry.revision;
            RwAtomicDraw draw{};
            draw.geometry = &quad.geometry;
            // Unskinned, the bone's move is the atomic's own.
            draw.ltm = skinned ? Identity() : c.boneOne;
            if (skinned)
                draw.boneMatrices = {bones, 2};
            ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
            ClearCamera(m_camera);
            draw.states = &RwRenderStatesCurrent();
            draw.target = RwBackendCurrentTarget();
            draw.view = RwBackendCurrentView();
            RwGetBackend().DrawAtomic(draw);
            RwCameraEndUpdate(m_camera);
            pictures.push_back(ReadBack(RwCameraGetRaster(m_camera)));
        }
        // Two black pictures would match as well, so the count proves that the white quad was
        // really drawn.
        int lit = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i)
        {
            EXPECT_TRUE(Near(pictures[1][i], pictures[0][i].red, pictures[0][i].green, pictures[0][i].blue))
                << c.name << " pixel " << i;
            lit += pictures[0][i].red > 128 ? 1 : 0;
        }
        EXPECT_GT(lit, 100) << c.name;
    }
    quad.geometry.skin = nullptr;
    RwRenderStatesReset();
    RwGetBackend().GeometryDestroy(&quad.geometry);
}

TEST_F(RwGlMesh, WorldSectorsDrawOnlyTheFilteredMaterials)
{
    RpWorld world;
    world.flags = rpWORLDPOSITIONS | rpWORLDPRELIT;
    RpWorldSector sector;
    sector.world = &world;
    // Two quads that meet at x = 0. The vertices on the seam are there twice, so that one quad can
    // be all blue and the other all green.
    sector.vertices = {{-4, -4, 10}, {0, -4, 10}, {0, 4, 10}, {-4, 4, 10}, {0, -4, 10}, {4, -4, 10}, {4, 4, 10}, {0, 4, 10}};
    sector.preLitLum.assign(8, RwRGBA{0, 0, 255, 255});
    for (int i = 4; i < 8; ++i)
        sector.preLitLum[static_cast<size_t>(i)] = RwRGBA{0, 255, 0, 255};
    sector.polygons = {RpPolygon{0, {0, 1, 2}}, RpPolygon{0, {0, 2, 3}}, RpPolygon{1, {4, 5, 6}}, RpPolygon{1, {4, 6, 7}}};
    // One byte for each material index, where 0 leaves the material out: the blue polygons of
    // material 0 go and the green ones of material 1 stay.
    const RwUInt8 onlySecond[2] = {0, 1};
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    for (bool filtered : {false, true})
    {
        RwSectorDraw draw{};
        draw.sector = &sector;
        draw.world = &world;
        if (filtered)
            draw.materialFilter = {onlySecond, 2};
        ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
        ClearCamera(m_camera);
        draw.states = &RwRenderStatesCurrent();
        draw.target = RwBackendCurrentTarget();
        draw.view = RwBackendCurrentView();
        RwGetBackend().DrawWorldSector(draw);
        RwCameraEndUpdate(m_camera);
        const auto pixels = ReadBack(RwCameraGetRaster(m_camera));
        // The camera's right vector points to the screen's left: world +x shows on the left.
        EXPECT_TRUE(Near(MeshPixel(pixels, 28, 24), 0, 255, 0));
        EXPECT_TRUE(Near(MeshPixel(pixels, 36, 24), 0, 0, filtered ? 0 : 255));
    }
    RwRenderStatesReset();
    RwGetBackend().WorldSectorDestroy(&sector);
}
