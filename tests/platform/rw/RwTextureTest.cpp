/*
 * Exercises textures, texture dictionaries, mip levels and texture streams from end to end through
 * the public calls, with a recording backend in place of a real device. The fixture installs that
 * backend and resets the library's global state after each test, because the current dictionary,
 * the read callback and the image formats outlive a single test. Most tests build patterned
 * textures with one helper, hand them to a dictionary, then check names, reference counts or
 * bytes. Rasters and streams are released by hand, so each test must balance its own references
 * before the backend goes.
 */
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRecordingBackend.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"

#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// Gives each test a new backend and undoes the global settings that tests change. Mipmapping
// switches are not reset here, so a test that turns them on has to turn them off itself.
class TextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The raw pointer is taken before the move, since ownership passes to the library and the
        // unique_ptr is empty afterwards. Use recorder only while this backend is installed.
        auto backend = std::make_unique<RwRecordingBackend>();
        recorder = backend.get();
        RwSetBackend(std::move(backend));
    }
    void TearDown() override
    {
        // These resets also run after a failed ASSERT has left a test early. The backend goes
        // last, after everything else has been put back.
        RwTexDictionarySetCurrent(nullptr);
        RwTextureSetReadCallBack(RwTextureReadDefault);
        RwImageUnregisterImageFormats();
        RwImageSetPath("");
        RwSetBackend(nullptr);
    }
    RwRecordingBackend* recorder = nullptr;
};

// Builds a texture with known contents in every level and returns it with one reference. The
// caller must either destroy it or add it to a dictionary, which then takes over that reference.
RwTexture* MakeTexture(const char* name, RwInt32 flags, RwInt32 width = 4, RwInt32 height = 2)
{
    RwRaster* raster = RwRasterCreate(width, height, 0, rwRASTERTYPETEXTURE | flags);
    const RwInt32 levels = RwRasterGetNumLevels(raster);
    for (RwInt32 level = 0; level < levels; ++level)
    {
        RwUInt8* pixels = RwRasterLock(raster, static_cast<RwUInt8>(level), rwRASTERLOCKWRITE);
        // Stride and height are read after the lock and must describe the locked level, or the
        // loop would write the wrong number of bytes. The pattern depends on position, level and
        // first letter: for "plain" level 0 begins 112, 119, 126 and wraps at 256, so mixed-up
        // levels or textures show.
        for (RwInt32 i = 0; i < raster->stride * raster->height; ++i)
            pixels[i] = static_cast<RwUInt8>(i * 7 + level + name[0]);
        RwRasterUnlock(raster);
    }
    // A raster without a palette yields null here and is skipped. Entries are four bytes each, so
    // entry 0 gets 0, 1, 2, 3 and entry 1 gets 4, 5, 6, 7.
    if (RwUInt8* palette = RwRasterLockPalette(raster, rwRASTERLOCKWRITE))
    {
        for (size_t i = 0; i < raster->paletteEntries.size() * 4; ++i)
            palette[i] = static_cast<RwUInt8>(i);
        RwRasterUnlockPalette(raster);
    }
    RwTexture* texture = RwTextureCreate(raster);
    RwTextureSetName(texture, name);
    return texture;
}

}

TEST_F(TextureTest, SharedTexturesLiveUntilTheLastReference)
{
    RwTexDictionary* dict = RwTexDictionaryCreate();
    RwTexture* texture = MakeTexture("shared", rwRASTERFORMAT8888);
    RwRaster* raster = RwTextureGetRaster(texture);
    RwTexDictionaryAddTexture(dict, texture);
    RwTexDictionarySetCurrent(dict);

    // Two holders read it by name: each gets the same texture and a reference.
    RwTexture* first = RwTextureRead("SHARED", nullptr);
    // Lookup ignores case. The count then stands at 3: the creation reference, now the
    // dictionary's, plus one for each read.
    RwTexture* second = RwTextureRead("shared", nullptr);
    EXPECT_EQ(first, texture);
    EXPECT_EQ(second, texture);
    EXPECT_EQ(RwTextureGetRefCount(texture), 3);

    RwTextureDestroy(first);
    RwTextureDestroy(second);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, "shared"), texture);
    EXPECT_TRUE(recorder->destroyed.empty());

    // A holder keeps it alive after its dictionary is gone; the last release frees the raster.
    RwTextureAddRef(texture);
    RwTexDictionaryDestroy(dict);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr);
    EXPECT_EQ(RwTextureGetDictionary(texture), nullptr);
    EXPECT_EQ(RwTextureGetRefCount(texture), 1);
    RwTextureDestroy(texture);
    ASSERT_EQ(recorder->destroyed.size(), 1u);
    EXPECT_EQ(recorder->destroyed[0], raster);
}

TEST_F(TextureTest, DictionaryMembershipAndIteration)
{
    RwTexDictionary* a = RwTexDictionaryCreate();
    RwTexDictionary* b = RwTexDictionaryCreate();
    RwTexture* t1 = MakeTexture("one", rwRASTERFORMAT565);
    RwTexture* t2 = MakeTexture("two", rwRASTERFORMAT565);
    RwTexDictionaryAddTexture(a, t1);
    RwTexDictionaryAddTexture(a, t2);
    RwTexDictionaryAddTexture(b, t1); // moves
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(a, "one"), nullptr);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(b, "one"), t1);

    std::vector<std::string> names;
    RwTexDictionaryForAllTextures(
        a,
        [](RwTexture* texture, void* data) {
            static_cast<std::vector<std::string>*>(data)->push_back(RwTextureGetName(texture));
            RwTexDictionaryRemoveTexture(texture); // allowed during the walk
            return texture;
        },
        &names);
    // Only "two" is visited, as "one" has moved to the other dictionary. The callback empties the
    // list it is being called from, so the walk must not depend on the removed entry.
    EXPECT_EQ(names, std::vector<std::string>{"two"});
    EXPECT_TRUE(a->textures.empty());

    int count = 0;
    RwTexDictionaryForAllTexDictionaries(
        [](RwTexDictionary* dict, void* data) {
            ++*static_cast<int*>(data);
            return dict;
        },
        &count);
    // The count covers all dictionaries alive in the process, so a dictionary leaked by an earlier
    // test would break it.
    EXPECT_EQ(count, 2);

    // Removed from its dictionary during the walk, this texture now belongs to the test and needs
    // its own destroy. The other one goes with dictionary b.
    RwTextureDestroy(t2);
    RwTexDictionaryDestroy(a);
    RwTexDictionaryDestroy(b);
}

TEST_F(TextureTest, ModesNamesAndUserData)
{
    RwTexture* texture = MakeTexture("a_name_that_is_far_longer_than_thirty_one_letters", rwRASTERFORMAT8888);
    // Longer names are cut to 31 characters, leaving room for the terminator in a 32-byte field.
    EXPECT_EQ(std::strlen(RwTextureGetName(texture)), 31u);
    RwTextureSetFilterMode(texture, rwFILTERMIPLINEAR);
    RwTextureSetAddressingU(texture, rwTEXTUREADDRESSCLAMP);
    RwTextureSetAddressingV(texture, rwTEXTUREADDRESSMIRROR);
    EXPECT_EQ(RwTextureGetFilterMode(texture), rwFILTERMIPLINEAR);
    EXPECT_EQ(RwTextureGetAddressingU(texture), rwTEXTUREADDRESSCLAMP);
    EXPECT_EQ(RwTextureGetAddressingV(texture), rwTEXTUREADDRESSMIRROR);
    // A request above the supported maximum is stored as that maximum, not as 99.
    RpAnisotTextureSetMaxAnisotropy(texture, 99);
    EXPECT_EQ(RpAnisotTextureGetMaxAnisotropy(texture), RpAnisotGetMaxSupportedMaxAnisotropy());

    EXPECT_EQ(RwTextureGetUserDataArrayCount(texture), 0);
    const RwInt32 index = RwTextureAddUserDataArray(texture, "is_transparent", rpINTUSERDATA, 1);
    ASSERT_EQ(index, 0);
    RpUserDataArray* array = RwTextureGetUserDataArray(texture, index);
    RpUserDataArraySetInt(array, 0, 1);
    EXPECT_STREQ(RpUserDataArrayGetName(array), "is_transparent");
    EXPECT_EQ(RpUserDataArrayGetInt(array, 0), 1);
    EXPECT_EQ(RpUserDataArrayGetInt(array, 5), 0); // outside: neutral
    EXPECT_EQ(texture->userData.Find("is_transparent"), 0);
    RwTextureDestroy(texture);
}

TEST_F(TextureTest, ReadCallbacksChainAndFillTheCurrentDictionary)
{
    RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP);
    const TempFolder folder;
    const std::filesystem::path dir = folder.Path();
    RwImage* image = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(image);
    std::memset(image->cpPixels, 0x80, 16);
    RwImageWrite(image, (dir / "stone.bmp").string().c_str());
    RwImageDestroy(image);
    RwImageSetPath((dir.string() + "/").c_str());

    // The callback is a plain function pointer, so the lambda cannot capture and needs statics to
    // reach these. They survive between runs in one process, hence the clear.
    static RwTextureCallBackRead previous = nullptr;
    static std::vector<std::string> asked;
    asked.clear();
    // Must be fetched before the new callback is installed; fetched afterwards, it would be the
    // lambda itself, which would then call itself without end.
    previous = RwTextureGetReadCallBack();
    RwTextureSetReadCallBack([](const RwChar* name, const RwChar* mask) {
        asked.push_back(name);
        return previous(name, mask);
    });

    RwTexDictionary* dict = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(dict);
    RwTextureSetMipmapping(true);
    RwTextureSetAutoMipmapping(true);
    RwTexture* texture = RwTextureRead("stone", nullptr);
    // Switched off straight after the read and before the first ASSERT, so that a failure cannot
    // leave mipmapping on for later tests.
    RwTextureSetMipmapping(false);
    RwTextureSetAutoMipmapping(false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(RwTextureGetDictionary(texture), dict);
    // A 2 by 2 image gives two levels, 2 by 2 and 1 by 1. The format is expected to be 888
    // although the source image was 32 bits deep.
    EXPECT_EQ(RwRasterGetNumLevels(RwTextureGetRaster(texture)), 2);
    EXPECT_EQ(RwRasterGetFormat(RwTextureGetRaster(texture)) & rwRASTERFORMATPIXELFORMATMASK, rwRASTERFORMAT888);
    EXPECT_EQ(RwTextureRead("stone", nullptr), texture); // from the dictionary now
    // The second read of "stone" is answered by the dictionary and never reaches the callback; an
    // unknown name does reach it and raises the count to 2.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(RwTextureRead("nothing", nullptr), nullptr);
    EXPECT_EQ(asked.size(), 2u);
    RwTexDictionaryDestroy(dict); // one reference left with the test
    RwTextureDestroy(texture);
}

TEST_F(TextureTest, DdsTexturesKeepTheirLevelsAndCompression)
{
    const TempFolder folder;
    const std::filesystem::path dir = folder.Path();
    std::vector<RwUInt8> file = {'D', 'D', 'S', ' '};
    // Appends a value low byte first, whatever the host's byte order: 124 becomes 7C 00 00 00.
    auto u32 = [&](RwUInt32 v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<RwUInt8>(v >> (8 * i)));
    };
    // The DDS header is 124 bytes after the 4-byte magic, so pixel data starts at 128. The seven
    // values here end at byte 32, and 44 zero bytes lead to the pixel format at 76.
    u32(124);
    u32(0x21007);
    u32(4);
    u32(4);
    u32(0);
    u32(0);
    u32(3);
    file.resize(file.size() + 44, 0);
    u32(32);
    u32(4);
    // Stored low byte first, these four bytes spell DXT1.
    u32(0x31545844);
    file.resize(128, 0);
    // Levels of 4 by 4, 2 by 2 and 1 by 1 each take one whole 8-byte block, because compressed
    // blocks cover 4 by 4 pixels. Both end colours are 0xF800, full red in 565, and zero indices
    // select the first.
    for (int level = 0; level < 3; ++level)
    {
        u32(0xF800F800); // red block
        u32(0);
    }
    FILE* out = std::fopen((dir / "glow.dds").string().c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    RwImageSetPath((dir.string() + "/").c_str());
    RwTexture* texture = RwD3D9DDSTextureRead("glow", nullptr);
    ASSERT_NE(texture, nullptr);
    RwRaster* raster = RwTextureGetRaster(texture);
    EXPECT_EQ(RwRasterGetNumLevels(raster), 3);
    EXPECT_EQ(RwD3D9RasterGetSourceFourCC(raster), 0x31545844u);
    // Checks the smallest level, which is right only if the two blocks before it were stepped over
    // correctly.
    RwUInt8* pixels = RwRasterLock(raster, 2, rwRASTERLOCKREAD);
    EXPECT_EQ(RwRasterDecodePixel(RwRasterGetFormat(raster), pixels).red, 255);
    RwRasterUnlock(raster);
    RwTextureDestroy(texture);
    EXPECT_EQ(RwD3D9DDSTextureRead("absent", nullptr), nullptr);
}

TEST_F(TextureTest, DictionaryStreamRoundTripIsExact)
{
    RwTexDictionary* dict = RwTexDictionaryCreate();
    // The set covers odd sizes, a mip chain (8 by 2, 4 by 1, 2 by 1, 1 by 1) and both palette
    // depths. "plain" goes first because the forged offsets further down point into the first
    // texture's record.
    RwTexture* plain = MakeTexture("plain", rwRASTERFORMAT8888, 5, 3);
    RwTexture* mipped = MakeTexture("mipped", rwRASTERFORMAT565 | rwRASTERFORMATMIPMAP, 8, 2);
    RwTexture* pal4 = MakeTexture("pal4", rwRASTERFORMATPAL4 | rwRASTERFORMAT8888, 3, 3);
    RwTexture* pal8 = MakeTexture("pal8", rwRASTERFORMATPAL8 | rwRASTERFORMAT888, 2, 2);
    RwTextureSetMaskName(pal8, "pal8mask");
    RwTextureSetAddressingU(mipped, rwTEXTUREADDRESSCLAMP);
    RpAnisotTextureSetMaxAnisotropy(mipped, 4);
    for (RwTexture* t : {plain, mipped, pal4, pal8})
        RwTexDictionaryAddTexture(dict, t);

    RwStream* out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_EQ(RtPITexDictionaryStreamWrite(dict, out), dict);
    // Closing the write stream hands its buffer to the test, which frees it with RwFree at the
    // end. Closing a read stream leaves the buffer alone, so it can be opened again.
    RwMemory written{};
    RwStreamClose(out, &written);

    RwStream* in = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &written);
    RwUInt32 length = 0;
    ASSERT_TRUE(RwStreamFindChunk(in, rwID_PITEXDICTIONARY, &length, nullptr));
    // A chunk's length leaves out its own 12-byte header.
    EXPECT_EQ(length + 12, written.length);
    RwTexDictionary* back = RtPITexDictionaryStreamRead(in);
    EXPECT_EQ(RwStreamRemaining(in), 0);
    RwStreamClose(in, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->textures.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const RwTexture* a = dict->textures[i];
        const RwTexture* b = back->textures[i];
        EXPECT_STREQ(a->name, b->name);
        EXPECT_STREQ(a->mask, b->mask);
        EXPECT_EQ(a->filterAddressing, b->filterAddressing);
        EXPECT_EQ(a->maxAnisotropy, b->maxAnisotropy);
        EXPECT_EQ(a->raster->format, b->raster->format) << a->name;
        EXPECT_EQ(a->raster->width, b->raster->width);
        EXPECT_EQ(a->raster->levels, b->raster->levels) << a->name;
        ASSERT_EQ(a->raster->paletteEntries.size(), b->raster->paletteEntries.size());
        if (!a->raster->paletteEntries.empty())
        {
            EXPECT_EQ(std::memcmp(a->raster->paletteEntries.data(), b->raster->paletteEntries.data(),
                                  a->raster->paletteEntries.size() * 4),
                      0);
        }
    }

    // Writing what was read gives the same bytes.
    out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    RtPITexDictionaryStreamWrite(back, out);
    RwMemory again{};
    RwStreamClose(out, &again);
    // The loop above does not compare pixels; matching the complete output catches differences
    // there as well.
    ASSERT_EQ(again.length, written.length);
    EXPECT_EQ(std::memcmp(again.start, written.start, written.length), 0);

    // Damaged copies fail cleanly: every truncation, and a few forged fields.
    std::vector<RwUInt8> bytes(written.start, written.start + written.length);
    // Cuts begin just past the first chunk header and advance 7 bytes at a time: 12, 19, 26 and so
    // on. Either the chunk search refuses the shortened stream or the dictionary read must return
    // null.
    for (size_t cut = 12; cut < bytes.size(); cut += 7)
    {
        RwMemory part = {bytes.data(), static_cast<RwUInt32>(cut)};
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &part);
        if (RwStreamFindChunk(s, rwID_PITEXDICTIONARY, nullptr, nullptr))
        {
            EXPECT_EQ(RtPITexDictionaryStreamRead(s), nullptr) << cut;
        }
        RwStreamClose(s, nullptr);
    }
    struct Forgery
    {
        size_t offset;
        RwUInt32 value;
        const char* what;
    } forgeries[] = {
        // Dictionary header 12, struct 12 + 4, texture header 12, struct header 12, then the fields.
        {24, 0x7FFFFFFF, "texture count"},
        {52 + 12, 0x7FFF, "width"},
        {52 + 20, 3, "level count"},
        {52 + 4, 0x0B00, "pixel format"},
        // One flipped bit: the automatic mip flag on a one-level raster, which
        // asks the raster for a whole chain that the record does not hold.
        {52 + 4, rwRASTERFORMAT8888 | rwRASTERFORMATAUTOMIPMAP, "automatic mip flag"},
        {40 + 4, 0x7FFFFFF0, "struct size"},
    };
    for (const Forgery& f : forgeries)
    {
        // Starts from an intact copy each time, so exactly one field is wrong and the outer chunk
        // header is still found.
        std::vector<RwUInt8> forged = bytes;
        std::memcpy(forged.data() + f.offset, &f.value, 4);
        RwMemory memory = {forged.data(), static_cast<RwUInt32>(forged.size())};
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        ASSERT_TRUE(RwStreamFindChunk(s, rwID_PITEXDICTIONARY, nullptr, nullptr));
        EXPECT_EQ(RtPITexDictionaryStreamRead(s), nullptr) << f.what;
        RwStreamClose(s, nullptr);
    }
    RwFree(written.start);
    RwFree(again.start);
    RwTexDictionaryDestroy(back);
    RwTexDictionaryDestroy(dict);
}

TEST_F(TextureTest, MaterialTextureReferencesReadByName)
{
    RwTexDictionary* dict = RwTexDictionaryCreate();
    RwTexture* texture = MakeTexture("bark", rwRASTERFORMAT8888);
    RwTextureSetFilterMode(texture, rwFILTERNEAREST);
    RwTexDictionaryAddTexture(dict, texture);
    // The stream refers to the texture by name, so the dictionary has to be current for the read
    // to find this same object.
    RwTexDictionarySetCurrent(dict);

    RwStream* out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(RwTextureStreamWrite(texture, out), nullptr);
    RwMemory written{};
    RwStreamClose(out, &written);
    EXPECT_EQ(written.length, 12 + RwTextureStreamGetSize(texture));

    RwStream* in = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &written);
    ASSERT_TRUE(RwStreamFindChunk(in, rwID_TEXTURE, nullptr, nullptr));
    EXPECT_EQ(RwTextureStreamRead(in), texture);
    EXPECT_EQ(RwStreamRemaining(in), 0);
    RwStreamClose(in, nullptr);
    // One reference belongs to the dictionary and one to the stream read, which the test must
    // release.
    EXPECT_EQ(RwTextureGetRefCount(texture), 2);
    RwTextureDestroy(texture);
    RwFree(written.start);
    RwTexDictionaryDestroy(dict);
}
