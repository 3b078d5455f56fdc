#include "RwSceneTestSupport.h"

#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpUserDataPlugin.h"
#include "platform/rw/RwFrame.h"

#include <gtest/gtest.h>

// A frame's user data read from an Extension chunk whose one array carries
// the given format number.
namespace
{
bool ReadFrameUserData(RwInt32 format, RwInt32& arrays)
{
    FixtureBytes f;
    f.Chunk(rwID_EXTENSION, [format](FixtureBytes& e) {
        e.Chunk(rwID_USERDATAPLUGIN, [format](FixtureBytes& u) {
            u.I32(1);
            u.I32(2).Raw("a", 2).I32(format).I32(1);
            if (format == rpSTRINGUSERDATA)
                u.I32(3).Raw("xy", 3);
            else
                u.I32(4);
        });
    });
    RwFrame* frame = RwFrameCreate();
    RwMemory memory;
    RwStream* stream = OpenBytes(f.bytes, memory);
    const bool read = RwFramePluginRegistry().ReadExtension(stream, frame);
    RwStreamClose(stream, nullptr);
    arrays = RwFrameGetUserDataArrayCount(frame);
    RwFrameDestroy(frame);
    return read;
}
}

TEST(RpUserDataStreamTest, FormatNumbersOutsideTheKnownThreeAreRefusedBeforeUse)
{
    // 65536 is the value a damaged clump carried; in the sanitizer build the
    // reader used to turn it into a format before looking at it.
    const struct
    {
        RwInt32 format;
        bool accepted;
    } cases[] = {
        {rpINTUSERDATA, true}, {rpREALUSERDATA, true}, {rpSTRINGUSERDATA, true}, {rpNAUSERDATAFORMAT, false},
        {4, false},            {-1, false},            {65536, false},          {0x7FFFFFFF, false},
    };
    for (const auto& c : cases)
    {
        RpUserDataFormat format = rpNAUSERDATAFORMAT;
        EXPECT_EQ(RpUserDataFormatFromNumber(c.format, &format), c.accepted) << c.format;
        EXPECT_EQ(static_cast<RwInt32>(format), c.accepted ? c.format : rpNAUSERDATAFORMAT) << c.format;
        RwInt32 arrays = -1;
        EXPECT_EQ(ReadFrameUserData(c.format, arrays), c.accepted) << c.format;
        EXPECT_EQ(arrays, c.accepted ? 1 : 0) << c.format;
    }
}
