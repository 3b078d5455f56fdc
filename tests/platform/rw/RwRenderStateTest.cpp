/*
 * Checks the render state store and the immediate-mode draw calls by looking at what they leave
 * behind instead of drawing. One test sets states and reads them back; the others draw in 2D and
 * 3D through a recording backend and then inspect the captured draws. A captured draw keeps its
 * own vertices, indices and render states, so states changed later must not show in it. Backend
 * and render states are shared by the whole process, so the tests reset them around their work.
 */
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRecordingBackend.h"

#include <gtest/gtest.h>

namespace
{
class RecordingFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<RwRecordingBackend>();
        // The raw pointer is taken before ownership moves into RwSetBackend; it must not be used
        // once TearDown has replaced the backend.
        recorder = backend.get();
        RwSetBackend(std::move(backend));
        RwRenderStatesReset();
    }
    void TearDown() override
    {
        // Closes a 3D transform that a test left open, for instance when an ASSERT returned early.
        // An open transform makes the next RwIm3DTransform fail, so it would spoil a later test.
        RwIm3DEnd();
        RwSetBackend(nullptr);
        RwRenderStatesReset();
    }
    RwRecordingBackend* recorder = nullptr;
};

// States are set through a void*, so an integer state travels as the bits of the pointer itself
// and not as an address to read from.
void* Value(uintptr_t v)
{
    return reinterpret_cast<void*>(v);
}
}

TEST(RwRenderStateTest, GetReturnsWhatSetStored)
{
    RwRenderStatesReset();
    struct Case
    {
        RwRenderState state;
        RwInt32 value;
    } cases[] = {
        {rwRENDERSTATECULLMODE, rwCULLMODECULLNONE},
        {rwRENDERSTATETEXTUREFILTER, rwFILTERLINEARMIPLINEAR},
        {rwRENDERSTATEALPHATESTFUNCTION, rwALPHATESTFUNCTIONGREATEREQUAL},
        {rwRENDERSTATEALPHATESTFUNCTIONREF, 128},
        {rwRENDERSTATESRCBLEND, rwBLENDONE},
        {rwRENDERSTATEDESTBLEND, rwBLENDZERO},
        {rwRENDERSTATEZWRITEENABLE, 0},
        {rwRENDERSTATEFOGCOLOR, static_cast<RwInt32>(0xFF102030u)},
        {rwRENDERSTATESTENCILFUNCTIONMASK, -1},
    };
    // Pins the numbers behind the names: a renumbered enum would still pass the round trip below.
    EXPECT_EQ(rwRENDERSTATECULLMODE, 20);
    EXPECT_EQ(rwRENDERSTATETEXTUREFILTER, 9);
    EXPECT_EQ(rwRENDERSTATEALPHATESTFUNCTION, 29);
    EXPECT_EQ(rwRENDERSTATESRCBLEND, 10);
    EXPECT_EQ(rwRENDERSTATEDESTBLEND, 11);
    for (const Case& c : cases)
    {
        // Going through RwUInt32 stops a negative value from being sign-extended to pointer width:
        // -1 is passed as 0xFFFFFFFF and must come back as -1.
        ASSERT_TRUE(RwRenderStateSet(c.state, Value(static_cast<RwUInt32>(c.value))));
        // No case uses 12345, so a Get that reports success without writing is caught.
        RwInt32 back = 12345;
        ASSERT_TRUE(RwRenderStateGet(c.state, &back));
        EXPECT_EQ(back, c.value) << c.state;
    }

    // The raster is compared by address alone, so the address of any local will do. It is unset
    // again below, before that local goes out of scope.
    int dummy = 0;
    RwRaster* raster = reinterpret_cast<RwRaster*>(&dummy);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster);
    RwRaster* rasterBack = nullptr;
    RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &rasterBack);
    EXPECT_EQ(rasterBack, raster);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);

    RwReal density = 0.25f;
    // Unlike the integer states, the density is passed by address. 0.25 is exact in binary, which
    // allows the plain equality check.
    RwRenderStateSet(rwRENDERSTATEFOGDENSITY, &density);
    RwReal densityBack = 0;
    RwRenderStateGet(rwRENDERSTATEFOGDENSITY, &densityBack);
    EXPECT_EQ(densityBack, 0.25f);

    RwInt32 unused;
    EXPECT_FALSE(RwRenderStateSet(static_cast<RwRenderState>(0), Value(1)));
    EXPECT_FALSE(RwRenderStateGet(static_cast<RwRenderState>(99), &unused));
    RwRenderStatesReset();
}

TEST_F(RecordingFixture, Im2DDrawsCarryStatesTargetAndIndices)
{
    RwRaster* texture = RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE);
    RwRaster* target = RwRasterCreate(64, 32, 32, rwRASTERTYPECAMERA);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture);
    RwRenderStateSet(rwRENDERSTATESRCBLEND, Value(rwBLENDSRCALPHA));

    RwBackendView view;
    view.frameBuffer = target;
    ASSERT_TRUE(RwBackendBeginUpdate(view));
    RwIm2DVertex quad[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        quad[i].x = static_cast<RwReal>(i);
        quad[i].z = RwIm2DGetNearScreenZ();
        quad[i].emissiveColor = RwIm2DPackColor(255, 0, 0, 128);
    }
    // The indices are out of order on purpose: the record must hold 3, 2, 0 as given, neither
    // sorted nor renumbered.
    EXPECT_TRUE(RwIm2DRenderTriangle(quad, 4, 3, 2, 0));
    EXPECT_TRUE(RwIm2DRenderLine(quad, 4, 0, 1));
    EXPECT_FALSE(RwIm2DRenderTriangle(quad, 4, 0, 1, 4)); // index outside the vertices
    // Changing the texture between draws shows that states are captured per draw: the first record
    // must still hold the texture while the last one holds null.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRIFAN, quad, 4));
    RwBackendEndUpdate();

    // Four draws were tried, but the refused triangle leaves no record.
    ASSERT_EQ(recorder->draws.size(), 3u);
    const auto& tri = recorder->draws[0];
    EXPECT_EQ(tri.kind, RwRecordingBackend::Kind::Im2D);
    EXPECT_EQ(tri.primitive, rwPRIMTYPETRILIST);
    EXPECT_EQ(tri.indices, (std::vector<RwImVertexIndex>{3, 2, 0}));
    EXPECT_EQ(tri.vertices2D.size(), 4u);
    // The packed colour has alpha in the top byte, then red, green and blue: alpha 128 is 0x80 and
    // red 255 is 0xFF.
    EXPECT_EQ(tri.vertices2D[0].emissiveColor, 0x80FF0000u);
    EXPECT_EQ(tri.states.TextureRaster(), texture);
    EXPECT_EQ(tri.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    EXPECT_EQ(tri.target, target);
    EXPECT_TRUE(tri.inCameraUpdate);
    EXPECT_EQ(recorder->draws[1].primitive, rwPRIMTYPELINELIST);
    EXPECT_EQ(recorder->draws[2].primitive, rwPRIMTYPETRIFAN);
    EXPECT_EQ(recorder->draws[2].states.TextureRaster(), nullptr);
    EXPECT_TRUE(recorder->draws[2].indices.empty());
    EXPECT_EQ(recorder->beginUpdates, 1);
    EXPECT_EQ(recorder->endUpdates, 1);

    RwRasterDestroy(texture);
    RwRasterDestroy(target);
}

TEST_F(RecordingFixture, Im3DTransformMovesVerticesIntoWorldSpace)
{
    RwIm3DVertex vertices[3] = {};
    vertices[0].objVertex = {0, 0, 0};
    vertices[1].objVertex = {1, 0, 0};
    vertices[2].objVertex = {0, 1, 0};
    RwMatrix ltm;
    RwMatrixSetIdentity(&ltm);
    // Replacing the matrix with this move adds 5 to z, so vertex 1 goes from (1, 0, 0) to (1, 0,
    // 5).
    const RwV3d move = {0, 0, 5};
    RwMatrixTranslate(&ltm, &move, rwCOMBINEREPLACE);

    EXPECT_FALSE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST)); // nothing transformed
    ASSERT_NE(RwIm3DTransform(vertices, 3, &ltm, rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA), nullptr);
    // The refused call must leave the open transform usable, as the next two draws depend on it.
    EXPECT_EQ(RwIm3DTransform(vertices, 3, nullptr, 0), nullptr); // still open
    RwImVertexIndex indices[6] = {0, 1, 2, 2, 1, 0};
    EXPECT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 6));
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPEPOLYLINE));
    EXPECT_TRUE(RwIm3DEnd());
    EXPECT_FALSE(RwIm3DRenderPrimitive(rwPRIMTYPEPOLYLINE));
    // Without a matrix the vertices count as world space already. The same array is used again, so
    // z being 0 in the last record also shows that the first transform did not write into the
    // caller's vertices.
    ASSERT_NE(RwIm3DTransform(vertices, 3, nullptr, rwIM3D_VERTEXUV), nullptr);
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRISTRIP));
    RwIm3DEnd();

    ASSERT_EQ(recorder->draws.size(), 3u);
    EXPECT_EQ(recorder->draws[0].kind, RwRecordingBackend::Kind::Im3D);
    EXPECT_EQ(recorder->draws[0].indices.size(), 6u);
    EXPECT_EQ(recorder->draws[0].vertices3D[1].objVertex.x, 1.0f);
    EXPECT_EQ(recorder->draws[0].vertices3D[1].objVertex.z, 5.0f);
    EXPECT_EQ(recorder->draws[0].flags, static_cast<RwUInt32>(rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA));
    EXPECT_EQ(recorder->draws[1].primitive, rwPRIMTYPEPOLYLINE);
    EXPECT_EQ(recorder->draws[2].vertices3D[1].objVertex.z, 0.0f);
    EXPECT_EQ(recorder->draws[2].target, nullptr); // no camera, no context
}
