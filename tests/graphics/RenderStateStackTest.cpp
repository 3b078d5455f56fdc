/*
 * Checks that RenderStateStack changes render states and puts the earlier values back, either on
 * Restore or when it goes out of scope. GetCount tells how many states have been recorded, and the
 * states themselves are read back from the kit. They are shared by the whole process, so the
 * fixture resets them around each test; a value expected after a restore is either the one from
 * that reset or one the test set itself.
 */
#include "graphics/RenderStateStack.h"

#include <gtest/gtest.h>

namespace
{
// Serves the states that fit an RwInt32. The kit writes through an untyped pointer, so the
// variable must match the state: rasters are read into a pointer and the fog density into a float
// instead.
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
        // Changes the state but not the record, which keeps the source alpha blend found by the
        // first Set. Recording again would bring back rwBLENDONE, a value the stack itself had put
        // there.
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
    // This also replaces the clamp that was set for U just above.
    states.Set(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSWRAP);
    states.Restore();
    // The record is empty while the stack is still alive, so its destructor has nothing left to
    // put back.
    EXPECT_EQ(states.GetCount(), 0);
    EXPECT_EQ(StackedState(rwRENDERSTATETEXTUREADDRESS), rwTEXTUREADDRESSMIRROR);
    EXPECT_EQ(StackedState(rwRENDERSTATETEXTUREADDRESSU), rwTEXTUREADDRESSMIRROR);
}

TEST_F(RenderStateStackTest, RestoresRastersAndTheFogDensity)
{
    // The test compares this address and never reads through it, so no raster has to be created.
    auto* raster = reinterpret_cast<RwRaster*>(static_cast<uintptr_t>(0x1000));
    float density = 0.25f;
    {
        RenderStateStack states;
        float unchanged = 1.0f;
        // The density is passed by address. To find it unchanged, the stack has to compare the
        // float behind the pointer, 1.0, and not the pointer.
        states.Set(rwRENDERSTATEFOGDENSITY, &unchanged);
        EXPECT_EQ(states.GetCount(), 0) << "the density the kit holds: nothing to record";
        states.Set(rwRENDERSTATETEXTURERASTER, raster);
        states.Set(rwRENDERSTATEFOGDENSITY, &density);
        RwRaster* current = nullptr;
        RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &current);
        EXPECT_EQ(current, raster);
        float fog = 0.0f;
        RwRenderStateGet(rwRENDERSTATEFOGDENSITY, &fog);
        EXPECT_FLOAT_EQ(fog, 0.25f);
    }
    // Starts out non-null, so that a read that wrote nothing could not pass for the restored null.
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
    // The number is cast because the kit has no such state; with no earlier value to be had, there
    // is nothing to record.
    states.Set(static_cast<RwRenderState>(18), 1);
    EXPECT_EQ(states.GetCount(), 0);
}

// Rasters live on the heap, above 4 GiB in a 64-bit process, so the whole
// address is what is compared and put back. These two share their low half.
TEST_F(RenderStateStackTest, KeepsWholeRasterAddresses)
{
    // Cut to 32 bits, both addresses are 0x12345000. A comparison of the low halves would take the
    // second raster for the one already set and skip the change; a restore from the low half would
    // lose 0x7f00.
    auto* before = reinterpret_cast<RwRaster*>(uintptr_t{0x7f0012345000});
    auto* during = reinterpret_cast<RwRaster*>(uintptr_t{0x7f0112345000});
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, before);
    {
        RenderStateStack states;
        states.Set(rwRENDERSTATETEXTURERASTER, before);
        EXPECT_EQ(states.GetCount(), 0) << "the raster the kit holds: nothing to record";
        states.Set(rwRENDERSTATETEXTURERASTER, during);
        EXPECT_EQ(states.GetCount(), 1);
        EXPECT_EQ(RwRenderStatesCurrent().TextureRaster(), during);
    }
    EXPECT_EQ(RwRenderStatesCurrent().TextureRaster(), before);
}

// The driver reports linear filtering under the code 13: the stack takes it
// for linear, for the filter state only.
TEST_F(RenderStateStackTest, TheDriversFilterCodeCountsAsLinear)
{
    struct Case
    {
        RwRenderState state;
        uintptr_t value;
        RwInt32 during;
        int recorded;
        RwInt32 restored;
    };
    // Each state starts at 13. Asking for linear then changes nothing, so 13 stays and nothing is
    // recorded. Asking for nearest is a change, and the value put back is rwFILTERLINEAR, not 13.
    // For the alpha reference 13 is a plain number: it is recorded and comes back as 13.
    for (const Case c : {Case{rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR, 13, 0, 13},
                         Case{rwRENDERSTATETEXTUREFILTER, rwFILTERNEAREST, rwFILTERNEAREST, 1, rwFILTERLINEAR},
                         Case{rwRENDERSTATEALPHATESTFUNCTIONREF, 20, 20, 1, 13}})
    {
        RwRenderStateSet(c.state, reinterpret_cast<void*>(uintptr_t{13}));
        {
            RenderStateStack states;
            states.Set(c.state, c.value);
            EXPECT_EQ(states.GetCount(), c.recorded) << c.state << " " << c.value;
            EXPECT_EQ(StackedState(c.state), c.during) << c.state << " " << c.value;
        }
        EXPECT_EQ(StackedState(c.state), c.restored) << c.state << " " << c.value;
    }
}

// Restore empties the record: the stack records afresh when used again, and
// a second restore writes nothing over what was set since the first.
TEST_F(RenderStateStackTest, ARestoredStackStartsAfresh)
{
    RenderStateStack states;
    states.Set(rwRENDERSTATESRCBLEND, rwBLENDONE);
    states.Set(rwRENDERSTATEDESTBLEND, rwBLENDONE);
    states.Restore();
    // Set past the stack, after the destination blend has left its record, so the second Restore
    // must leave it alone.
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(static_cast<uintptr_t>(rwBLENDZERO)));
    states.Set(rwRENDERSTATESRCBLEND, rwBLENDZERO);
    // The source blend counts as new: the first Restore brought back source alpha, and that is
    // what is recorded this time.
    EXPECT_EQ(states.GetCount(), 1);
    states.Restore();
    EXPECT_EQ(StackedState(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    EXPECT_EQ(StackedState(rwRENDERSTATEDESTBLEND), rwBLENDZERO);
}
