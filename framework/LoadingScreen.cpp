/*
 * Draws a loading picture and its progress bar in frames of its own, between Begin and End. Begin
 * works out the layout, shows the picture and leaves the bar's texture and raster ready. After
 * that the caller either reports steps through ShowStep or lets time drive the bar with
 * UpdateProgress followed by DrawProgress. These calls and End do nothing unless Begin has set the
 * shown flag. The render states changed for the picture stay in force until End restores them.
 */
#include "framework/LoadingScreen.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "graphics/Camera.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "platform/os/Clock.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwTexture.h"

#include <algorithm>
#include <string>

namespace
{
LoadingScreen::LanguageSource g_languageSource = nullptr;
LoadingScreen::CounterSource g_counterSource = nullptr;
// Ticks per second of the replacement counter; it is used only while that counter is set.
int64_t g_counterFrequency = 0;

// The layout of an 800 x 600 window.
constexpr float kDesignWidth = 800.0f;
constexpr float kDesignHeight = 600.0f;
constexpr int kBarX = 275;
constexpr int kBarY = 205;
constexpr int kBarWidth = 468;
constexpr int kBarHeight = 4;

// Indexed by the language number, so the order must match the one LanguageSource promises.
const char* const kPictures[] = {"generic_english.tga", "generic_german.tga", "generic_french.tga",
                                 "generic_spanish.tga", "generic_italian.tga"};

int64_t CounterNow()
{
    return g_counterSource != nullptr ? g_counterSource() : platform::CounterNow();
}

int64_t CounterFrequency()
{
    // Count and frequency are chosen by the same test, so ticks are not divided by the rate of
    // another counter.
    return g_counterSource != nullptr ? g_counterFrequency : platform::CounterFrequency();
}

Camera* WindowCamera()
{
    return RwGraphics::Instance()->GetPrimaryCamera();
}

const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
}

void LoadingScreen::SetLanguageSource(LanguageSource source)
{
    g_languageSource = source;
}

void LoadingScreen::SetCounterSource(CounterSource source, int64_t frequency)
{
    g_counterSource = source;
    g_counterFrequency = frequency;
}

LoadingScreen::LoadingScreen() : m_startCount(CounterNow()), m_frequency(CounterFrequency()) {}

LoadingScreen::~LoadingScreen()
{
    // Covers a screen that was never ended. The background needs no release here, since Begin
    // destroys it before it returns.
    if (m_barRaster != nullptr)
        RwRasterDestroy(m_barRaster);
    if (m_bar != nullptr)
        RwTextureDestroy(m_bar);
}

const char* LoadingScreen::PictureName(int language)
{
    constexpr int count = static_cast<int>(sizeof(kPictures) / sizeof(kPictures[0]));
    // Negative or too large indices fall back to the first picture: 5 gives generic_english.tga.
    return language >= 0 && language < count ? kPictures[language] : kPictures[0];
}

void LoadingScreen::DrawBackground(float width, float height)
{
    Camera* camera = WindowCamera();
    camera->Clear(kBlack, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    // Without a successful BeginUpdate nothing may be drawn, and EndUpdate must not be called.
    if (!camera->BeginUpdate())
        return;
    // Set through the stack so that End can restore them. The texture raster is set directly
    // instead and is reset by hand below, because the picture is destroyed soon after.
    m_renderStates->Set(rwRENDERSTATESHADEMODE, uintptr_t{rwSHADEMODEFLAT});
    m_renderStates->Set(rwRENDERSTATESRCBLEND, uintptr_t{rwBLENDSRCALPHA});
    m_renderStates->Set(rwRENDERSTATEDESTBLEND, uintptr_t{rwBLENDINVSRCALPHA});
    m_renderStates->Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{0});
    m_renderStates->Set(rwRENDERSTATETEXTUREADDRESS, uintptr_t{rwTEXTUREADDRESSCLAMP});
    m_renderStates->Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
    m_renderStates->Set(rwRENDERSTATEZTESTENABLE, uintptr_t{0});
    m_renderStates->Set(rwRENDERSTATEFOGENABLE, uintptr_t{0});
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, m_background != nullptr ? RwTextureGetRaster(m_background) : nullptr);

    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    camera->GetClipPlanes(nearPlane, farPlane);
    const float z = RwIm2DGetNearScreenZ();
    // The vertices need the reciprocal of their camera depth, here the near plane: 0.5 gives 2. A
    // near plane of 0 or less would break the division, so 1 is used.
    const float rhw = nearPlane > 0.0f ? 1.0f / nearPlane : 1.0f;
    const RwUInt32 white = RwIm2DPackColor(255, 255, 255, 255);
    // The picture covers the middle half of the height: in a window 600 high it runs from 150 to
    // 450.
    RwIm2DVertex quad[4] = {
        {0.0f, height / 4.0f, z, rhw, white, 0.0f, 0.0f},
        {width, height / 4.0f, z, rhw, white, 1.0f, 0.0f},
        {width, 3.0f * height / 4.0f, z, rhw, white, 1.0f, 1.0f},
        {0.0f, 3.0f * height / 4.0f, z, rhw, white, 0.0f, 1.0f},
    };
    // The two triangles share the diagonal from corner 0 to corner 2 and both run
    // counter-clockwise on the screen.
    RwIm2DRenderTriangle(quad, 4, 3, 2, 0);
    RwIm2DRenderTriangle(quad, 4, 2, 1, 0);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    camera->EndUpdate();
}

void LoadingScreen::Begin(float expectedSeconds, bool keep)
{
    Camera* camera = WindowCamera();
    // A second Begin while the screen is shown changes nothing, not even the expected time.
    if (m_shown || camera == nullptr)
        return;
    m_expectedSeconds = expectedSeconds;
    m_keep = keep;
    // Must exist before DrawBackground, which sets its render states through it.
    m_renderStates = std::make_unique<RenderStateStack>();
    m_progress = 0;

    const float width = camera->GetWidth();
    const float height = camera->GetHeight();
    const float sx = width / kDesignWidth;
    const float sy = height / kDesignHeight;
    // Scales are kept with 16 fractional bits. A 1600 x 1200 window gives 2 * 65536 = 131072, and
    // the bar lands at 550, 410 with a size of 936 x 8.
    m_scaleX = static_cast<int>(sx * kFull);
    m_scaleY = static_cast<int>(sy * kFull);
    m_barX = static_cast<int>(kBarX * sx);
    m_barY = static_cast<int>(kBarY * sy);
    m_barWidth = static_cast<int>(kBarWidth * sx);
    m_barHeight = static_cast<int>(kBarHeight * sy);

    const std::string folder = FileSystem::Instance()->ResolvePath(kPictureFolder);
    // Both RwTextureRead calls in Begin give bare file names and rely on this search path.
    RwImageSetPath(folder.c_str());
    const int language = g_languageSource != nullptr ? g_languageSource() : 0;
    m_background = RwTextureRead(PictureName(language), nullptr);

    RwGraphics* graphics = RwGraphics::Instance();
    // The picture is not drawn again after these frames; ShowStep and DrawProgress draw on top of
    // what they leave.
    for (int frame = 0; frame < kFramesPerStep; ++frame)
    {
        DebugPrintf("Rendering \n");
        graphics->BeginFrame();
        DrawBackground(width, height);
        DebugPrintf("Rendering END\n");
        graphics->EndFrame(true);
    }

    DebugPrintf("destroy loading background\n");
    if (m_background != nullptr)
        RwTextureDestroy(m_background);
    m_background = nullptr;
    DebugPrintf("destroy loading background done\n");
    DebugPrintf("loading screen background loaded\n");

    m_bar = RwTextureRead(kBarPicture, nullptr);
    // Restarted after the picture has been shown, so the timed bar does not count the time spent
    // on it.
    m_startCount = CounterNow();
    m_frequency = CounterFrequency();
    DebugPrintf("create subraster\n");
    // A raster without pixels of its own; DrawProgress points it at a part of the bar's picture.
    m_barRaster = RwRasterCreate(0, 0, 0, rwRASTERDONTALLOCATE);
    if (m_barRaster != nullptr)
    {
        m_shown = true;
        DebugPrintf("loading screen done\n");
    }
}

int LoadingScreen::ShowStep(int steps, bool present)
{
    if (!m_shown)
        return 0;
    RwGraphics* graphics = RwGraphics::Instance();
    RwRaster* barPicture = m_bar != nullptr ? RwTextureGetRaster(m_bar) : nullptr;
    for (int frame = 0; frame < kFramesPerStep; ++frame)
    {
        if (present)
            graphics->BeginFrame();
        if (m_scaleX == 0 || m_scaleY == 0)
            return 0;
        if (barPicture != nullptr)
        {
            // steps is the total to show, not an addition: the row is drawn anew from the left in
            // each frame. With the bar at x 275 the third pip starts at 275 + 25 * 2 = 325.
            for (int i = 0; i < steps; ++i)
            {
                // A failed push skips the pip, since the pop below must match a successful push.
                if (RwRasterPushContext(WindowCamera()->GetFrameRaster()) == nullptr)
                    continue;
                const RwRect pip{m_barX + kPipSpacing * i, m_barY, kPipWidth, kPipHeight};
                RwRasterRenderScaled(barPicture, &pip);
                RwRasterPopContext();
            }
        }
        if (present)
            graphics->EndFrame(true);
    }
    return kFramesPerStep;
}

void LoadingScreen::End(bool clearScreen)
{
    if (!m_shown)
        return;
    m_shown = false;
    RwRasterDestroy(m_barRaster);
    m_barRaster = nullptr;
    // The last pips stay on the screen a moment longer, so a load that ends
    // right after its final step still shows the full row.
    platform::SleepMilliseconds(kEndPauseMilliseconds);
    if (m_background != nullptr)
        RwTextureDestroy(m_background);
    m_background = nullptr;
    if (m_bar != nullptr)
        RwTextureDestroy(m_bar);
    m_bar = nullptr;

    RwGraphics* graphics = RwGraphics::Instance();
    Camera* camera = WindowCamera();
    graphics->BeginFrame();
    // The render states are restored inside a camera update where one can be opened; they are
    // restored even if it cannot.
    const bool updating = camera != nullptr && camera->BeginUpdate();
    m_renderStates.reset();
    if (updating)
        camera->EndUpdate();
    graphics->EndFrame(true);
    if (!clearScreen || camera == nullptr)
        return;
    for (int frame = 0; frame < kFramesPerStep; ++frame)
    {
        graphics->BeginFrame();
        camera->Clear(kBlack, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        graphics->EndFrame(true);
    }
}

void LoadingScreen::UpdateProgress()
{
    if (!m_shown || m_suspended)
        return;
    m_elapsed = CounterNow() - m_startCount;
    // Avoids dividing by zero; the progress then stays at its last value.
    if (m_frequency <= 0 || m_expectedSeconds <= 0.0f)
        return;
    // With 5000000 ticks at 1000000 a second and 10 seconds expected, the fraction is 0.5 and the
    // progress 32768. The cap is applied before the cast, so a very late load cannot overflow the
    // int.
    const double fraction = static_cast<double>(m_elapsed) / static_cast<double>(m_frequency) / m_expectedSeconds;
    m_progress = static_cast<int>(std::min(fraction * kFull, static_cast<double>(kFull)));
}

void LoadingScreen::DrawProgress()
{
    if (!m_shown || m_suspended)
        return;
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->BeginFrame();
    RwRaster* barPicture = m_bar != nullptr ? RwTextureGetRaster(m_bar) : nullptr;
    if (m_scaleX != 0 && m_scaleY != 0 && barPicture != nullptr)
    {
        // The picture is cropped by the same fraction as the target below, so it is uncovered from
        // the left rather than squeezed: at 32768 a picture 200 wide shows 100 columns.
        const int sourceWidth = (RwRasterGetWidth(barPicture) * m_progress) >> 16;
        const RwRect source{0, 0, sourceWidth, RwRasterGetHeight(barPicture)};
        // The push comes last in the condition, so the body is entered, and the context popped,
        // only when it succeeded.
        if (sourceWidth >= 1 && RwRasterSubRaster(m_barRaster, barPicture, &source) != nullptr &&
            RwRasterPushContext(WindowCamera()->GetFrameRaster()) != nullptr)
        {
            const int width = (m_barWidth * m_progress) >> 16;
            const RwRect target{m_barX, m_barY, width, m_barHeight};
            if (width >= 1)
                RwRasterRenderScaled(m_barRaster, &target);
            RwRasterPopContext();
        }
    }
    graphics->EndFrame(true);
}
