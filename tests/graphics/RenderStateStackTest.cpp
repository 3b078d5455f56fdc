#include "graphics/RenderStateStack.h"

#include <gtest/gtest.h>

namespace
{
RwInt32 StackedState(RwRenderState state)
{
    RwInt32 value = 0;
    RwRenderStateGet(state, &value);
    return value;
}

class RenderStateStackTest : public testing::Test
{
protected:
    void SetUp() override { RwRenderStatesReset(); }
    void TearDown() override { RwRenderStatesReset(); }
};
}

TEST_F(RenderStateStackTest, RecordsEachStateOnceAndRestoresItsFirstValue)
{
    ASSERT_EQ(StackedState(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    {
        RenderStateStack states;
        states.Set(rwRENDERSTATESRCBLEND, rwBLENDONE);
        states.Set(rwRENDERSTATESRCBLEND, rwBLENDZERO);
        EXPECT_EQ(states.GetCount(), 1);
        EXPECT_EQ(StackedState(rwRENDERSTATESRCBLEND), rwBLENDZERO);
        // The current value: nothing to record.
        states.Set(rwRENDERSTATEZTESTENABLE, 1);
        EXPECT_EQ(states.GetCount(), 1);
    }
    EXPECT_EQ(StackedState(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
}

TEST_F(RenderStateStackTest, RestoresInRecordingOrder)
{
    // The address state also writes U and V, so the order of the restore shows.
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, reinterpret_cast<void*>(rwTEXTUREADDRESSMIRROR));
    RenderStateStack states;
    states.Set(rwRENDERSTATETEXTUREADDRESSU, rwTEXTUREADDRESSCLAMP);
    states.Set(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSWRAP);
    states.Restore();
    EXPECT_EQ(states.GetCount(), 0);
    EXPECT_EQ(StackedState(rwRENDERSTATETEXTUREADDRESS), rwTEXTUREADDRESSMIRROR);
    EXPECT_EQ(StackedState(rwRENDERSTATETEXTUREADDRESSU), rwTEXTUREADDRESSMIRROR);
}

TEST_F(RenderStateStackTest, RestoresRastersAndTheFogDensity)
{
    auto* raster = reinterpret_cast<RwRaster*>(static_cast<uintptr_t>(0x1000));
    float density = 0.25f;
    {
        RenderStateStack states;
        states.Set(rwRENDERSTATETEXTURERASTER, raster);
        states.Set(rwRENDERSTATEFOGDENSITY, &density);
        RwRaster* current = nullptr;
        RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &current);
        EXPECT_EQ(current, raster);
        float fog = 0.0f;
        RwRenderStateGet(rwRENDERSTATEFOGDENSITY, &fog);
        EXPECT_FLOAT_EQ(fog, 0.25f);
    }
    RwRaster* current = raster;
    RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &current);
    EXPECT_EQ(current, nullptr);
    float fog = 0.0f;
    RwRenderStateGet(rwRENDERSTATEFOGDENSITY, &fog);
    EXPECT_FLOAT_EQ(fog, 1.0f);
}

TEST_F(RenderStateStackTest, AStateTheKitDoesNotKnowIsSetButNotRecorded)
{
    RenderStateStack states;
    states.Set(static_cast<RwRenderState>(18), 1);
    EXPECT_EQ(states.GetCount(), 0);
}
