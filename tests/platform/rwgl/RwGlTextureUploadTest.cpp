/*
 * Writes pixels or palette entries into a raster's CPU copy, draws the raster over the whole
 * camera and checks the middle pixel of the result. Fill and the tests' own locks make the change,
 * and Draw does the rest in one call: begin, clear, set states, quad, end, read back. Most checks
 * depend on the order of writes and draws, since a stale GL copy shows up only as the previous
 * colour.
 */
#include "GlFixture.h"

#include "platform/rw/RwImage.h"

#include <cstring>

// Textures reach GL when they are drawn, from their CPU copy as it is then;
// a change after a draw must still show in the next one. One engine start
// serves the suite, as each case makes its own texture.
namespace
{
constexpr int kUploadWidth = 64;
constexpr int kUploadHeight = 48;

// The engine lives as long as the suite, while the camera and the rasters belong to a single test.
class RwGlTextureUpload : public GlEngineSuite
{
protected:
    static void SetUpTestSuite() { StartSuite("texture upload test", kUploadWidth, kUploadHeight); }
    static void TearDownTestSuite() { StopSuite(); }

    void SetUp() override
    {
        GlEngineSuite::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is asked for
        // here before a camera is made on an engine that did not start.
        if (!HasFatalFailure())
            m_camera = MakeCamera(kUploadWidth, kUploadHeight);
    }

    void TearDown() override
    {
        DestroyCamera(m_camera);
        m_camera = nullptr;
        for (RwRaster* raster : m_rasters)
            RwRasterDestroy(raster);
        m_rasters.clear();
        // States outlive a test because the engine does; without this, one test's settings would
        // reach the next.
        RwRenderStatesReset();
        GlEngineSuite::TearDown();
    }

    // Writes one colour into every pixel of level 0 through a write lock.
    static void Fill(RwRaster* raster, const RwRGBA& colour)
    {
        // A failed assertion leaves Fill but not its caller, which goes on with the failure
        // recorded.
        RwUInt8* p = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        ASSERT_NE(p, nullptr);
        const RwInt32 format = RwRasterGetFormat(raster);
        const int bpp = RwRasterFormatBytesPerPixel(format);
        // Rows are reached through the stride, not width x bpp, because a sub-raster's rows lie
        // inside the longer rows of its parent.
        for (int y = 0; y < RwRasterGetHeight(raster); ++y)
            for (int x = 0; x < RwRasterGetWidth(raster); ++x)
                RwRasterEncodePixel(format, colour, p + y * RwRasterGetStride(raster) + x * bpp);
        RwRasterUnlock(raster);
    }

    // The texture over the whole camera on a clear of the given colour, and
    // the picture's middle pixel.
    RwRGBA Draw(RwRaster* texture, RwRGBA background = {0, 0, 0, 255}, bool vertexAlpha = false)
    {
        // No test expects a colour near this one, so a camera that cannot begin makes the
        // comparison fail.
        if (RwCameraBeginUpdate(m_camera) == nullptr)
            return RwRGBA{1, 2, 3, 4};
        ClearCamera(m_camera, background);
        SetState(rwRENDERSTATETEXTURERASTER, reinterpret_cast<uintptr_t>(texture));
        // Nearest filtering gives the middle pixel the colour of one texel, unmixed with its
        // neighbours, and the white vertices below leave that colour unchanged.
        SetState(rwRENDERSTATETEXTUREFILTER, rwFILTERNEAREST);
        SetState(rwRENDERSTATEVERTEXALPHAENABLE, vertexAlpha ? 1 : 0);
        Quad2D(0, 0, kUploadWidth, kUploadHeight, 0xFFFFFFFFu);
        RwCameraEndUpdate(m_camera);
        RwRenderStatesReset();
        const std::vector<RwRGBA> pixels = ReadBack(RwCameraGetRaster(m_camera));
        return pixels.at(static_cast<size_t>(kUploadHeight / 2) * kUploadWidth + kUploadWidth / 2);
    }

private:
};

TEST_F(RwGlTextureUpload, TwoWritesBeforeTheFirstDrawShowTheLastPixels)
{
    RwRaster* texture = Keep(RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | int(rwRASTERFORMAT8888)));
    ASSERT_NE(texture, nullptr);
    Fill(texture, {255, 0, 0, 255});
    Fill(texture, {0, 0, 255, 255});
    // No draw came between the two writes, so red here would mean that the first write's pixels
    // were kept for the upload.
    EXPECT_TRUE(Near(Draw(texture), 0, 0, 255));
}

TEST_F(RwGlTextureUpload, ATextureChangedAfterADrawShowsTheChangeInTheNext)
{
    struct Case
    {
        const char* name;
        RwInt32 format;
    };
    // Four-byte pixels go to GL as stored; the others are converted first.
    const Case cases[] = {
        {"8888", rwRASTERFORMAT8888},
        {"888", rwRASTERFORMAT888},
        {"565", rwRASTERFORMAT565},
        {"8888 mipmapped", rwRASTERFORMAT8888 | rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP},
    };
    for (const Case& c : cases)
    {
        RwRaster* texture = Keep(RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE | c.format));
        ASSERT_NE(texture, nullptr) << c.name;
        Fill(texture, {255, 0, 0, 255});
        // This draw has to come first: it puts red into GL, so that the green below can only come
        // from a second upload.
        EXPECT_TRUE(Near(Draw(texture), 255, 0, 0)) << c.name;
        Fill(texture, {0, 255, 0, 255});
        EXPECT_TRUE(Near(Draw(texture), 0, 255, 0)) << c.name;
    }
}

TEST_F(RwGlTextureUpload, AWriteThroughASubRasterOrThePaletteShowsInTheNextDraw)
{
    RwRaster* texture = Keep(RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | int(rwRASTERFORMAT8888)));
    ASSERT_NE(texture, nullptr);
    Fill(texture, {255, 0, 0, 255});
    EXPECT_TRUE(Near(Draw(texture), 255, 0, 0));
    // The quarter that holds the middle pixel of the drawn picture.
    RwRaster* sub = Keep(RwRasterCreate(0, 0, 0, rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE));
    // The 4 x 4 texture is stretched over 64 x 48, so a texel covers 16 x 12 pixels and the middle
    // pixel (32, 24) falls on texel (2, 2), the first one of this quarter.
    const RwRect quarter{2, 2, 2, 2};
    ASSERT_NE(RwRasterSubRaster(sub, texture, &quarter), nullptr);
    Fill(sub, {0, 0, 255, 255});
    EXPECT_TRUE(Near(Draw(texture), 0, 0, 255));

    RwRaster* paletted =
        Keep(RwRasterCreate(2, 2, 8, rwRASTERTYPETEXTURE | int(rwRASTERFORMATPAL8) | int(rwRASTERFORMAT8888)));
    ASSERT_NE(paletted, nullptr);
    // Changes entry 0 and leaves the pixel indices alone, so the second draw shows whether a
    // palette write by itself brings a new upload. The picture shows entry 0 as long as a new
    // raster's indices are 0.
    auto setEntry = [&](const RwRGBA& colour) {
        auto* palette = reinterpret_cast<RwRGBA*>(RwRasterLockPalette(paletted, rwRASTERLOCKWRITE));
        ASSERT_NE(palette, nullptr);
        palette[0] = colour;
        RwRasterUnlockPalette(paletted);
    };
    setEntry({255, 255, 0, 255});
    EXPECT_TRUE(Near(Draw(paletted), 255, 255, 0));
    setEntry({0, 255, 255, 255});
    EXPECT_TRUE(Near(Draw(paletted), 0, 255, 255));
}

TEST_F(RwGlTextureUpload, TheFourthByteIsAlphaOnlyWhereTheFormatHasAlpha)
{
    struct Case
    {
        const char* name;
        RwInt32 format;
        // With alpha 0 the blue background shows through (0, 255); an opaque pixel hides it (255,
        // 0).
        int red; // over a blue background
        int blue;
    };
    // Red pixels whose fourth byte is 0, drawn with blending on.
    const Case cases[] = {
        {"8888 is transparent", rwRASTERFORMAT8888, 0, 255},
        {"888 is opaque", rwRASTERFORMAT888, 255, 0},
        {"24 is opaque", rwRASTERFORMAT24, 255, 0},
    };
    for (const Case& c : cases)
    {
        RwRaster* texture = Keep(RwRasterCreate(2, 2, 0, rwRASTERTYPETEXTURE | c.format));
        ASSERT_NE(texture, nullptr) << c.name;
        RwUInt8* p = RwRasterLock(texture, 0, rwRASTERLOCKWRITE);
        ASSERT_NE(p, nullptr) << c.name;
        for (int i = 0; i < 4; ++i)
        {
            // Stored as raw bytes and not through Fill, so that the fourth byte stays 0 whatever
            // the format's encoder would put there.
            const RwUInt8 pixel[4] = {0, 0, 255, 0}; // blue, green, red, alpha
            std::memcpy(p + i * 4, pixel, 4);
        }
        RwRasterUnlock(texture);
        EXPECT_TRUE(Near(Draw(texture, {0, 0, 255, 255}, true), c.red, 0, c.blue)) << c.name;
    }
}

TEST_F(RwGlTextureUpload, APictureSetFromAnImageKeepsItsColoursAndAlpha)
{
    RwImage* image = RwImageCreate(2, 2, 32);
    ASSERT_NE(image, nullptr);
    RwImageAllocatePixels(image);
    for (int i = 0; i < 4; ++i)
    {
        const RwUInt8 rgba[4] = {200, 100, 50, 128};
        std::memcpy(RwImageGetPixels(image) + i * 4, rgba, 4);
    }
    struct Case
    {
        const char* name;
        RwInt32 format;
        int alpha;     // stored
        int fourth;    // the fourth byte of a four-byte pixel
        // Alpha 128 over black halves the colour: 200 x 128 / 255 is about 100, then 50 and 25.
        // Draw leaves vertex alpha off here, so the texture's own alpha must bring the blending.
        RwRGBA drawn;  // over black
    };
    const Case cases[] = {
        {"8888", rwRASTERFORMAT8888, 128, 128, {100, 50, 25, 255}},
        {"888", rwRASTERFORMAT888, 255, 255, {200, 100, 50, 255}},
        {"565", rwRASTERFORMAT565, 255, -1, {200, 100, 50, 255}},
    };
    for (const Case& c : cases)
    {
        RwRaster* texture = Keep(RwRasterCreate(2, 2, 0, rwRASTERTYPETEXTURE | c.format));
        ASSERT_NE(texture, nullptr) << c.name;
        ASSERT_NE(RwRasterSetFromImage(texture, image), nullptr) << c.name;
        const RwUInt8* p = RwRasterLock(texture, 0, rwRASTERLOCKREAD);
        ASSERT_NE(p, nullptr) << c.name;
        const int bpp = RwRasterFormatBytesPerPixel(c.format);
        const RwRGBA stored = RwRasterDecodePixel(c.format, p + 3 * bpp);
        // The raw byte is looked at as well as the decoded alpha, since a decoder can report 255
        // for a format without alpha whatever is stored. Two-byte pixels have no such byte and
        // give -1.
        const int fourth = bpp == 4 ? p[3 * bpp + 3] : -1;
        RwRasterUnlock(texture);
        // 565 keeps 5 and 6 bits a channel.
        EXPECT_TRUE(Near(stored, 200, 100, 50, 4)) << c.name;
        // For the colours, a 5-bit channel moves in steps of about 8, so the nearest value it can
        // hold is within the tolerance of 4.
        EXPECT_EQ(stored.alpha, c.alpha) << c.name;
        EXPECT_EQ(fourth, c.fourth) << c.name;
        EXPECT_TRUE(Near(Draw(texture), c.drawn.red, c.drawn.green, c.drawn.blue, 4)) << c.name;
    }
    RwImageDestroy(image);
}
}
