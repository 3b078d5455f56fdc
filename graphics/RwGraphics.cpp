/*
 * Starts and stops the renderer engine and keeps the window, video modes, world and current camera
 * that drawing relies on. SetWindow must come before Initialise, which brings the engine up in
 * stages; Exit takes it down again. SetCamera and SetWorld move cameras in and out of the world,
 * with m_cameraInWorld recording the attached one. The camera getters refresh values cached in the
 * object and return pointers to them.
 */
#include "graphics/RwGraphics.h"
#include "graphics/WorldPVS.h"

#include "app/RenderWindow.h"

#include "core/Debug.h"
#include "graphics/RenderWareFileSystem.h"
#include "graphics/RenderWareMath.h"
#include "core/Serializer.h"
#include "core/Color.h"
#include "graphics/ImageTGA.h"
#include "platform/os/Window.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpExtraPlugins.h"
#include "platform/rw/RpSpline.h"
#include "platform/rw/RpUserDataPlugin.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"
#include "platform/rw/RtAnim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

RwGraphicsSettings g_rwGraphicsSettings;

namespace
{
constexpr unsigned kArenaSize = 0x200000;
constexpr int kDefaultRefreshRate = 100;
constexpr int kPaletteQuantiserDepth = 8;

RwTextureCallBackRead g_previousTextureRead = nullptr;

// Tries a DDS texture first, under the name without its extension, then hands the full name to the
// reader that was installed earlier.
RwTexture* TextureReadCallback(const RwChar* name, const RwChar* maskName)
{
    if (name == nullptr)
        return nullptr;
    RwTexture* texture = nullptr;
    // The first dot after the opening character ends the base name: "wall.tga" and "wall.old.tga"
    // both become "wall", while a leading dot does not count. An empty name is caught first, as
    // name + 1 would lie past its terminator.
    const char* dot = name[0] != '\0' ? std::strchr(name + 1, '.') : nullptr;
    if (dot != nullptr)
    {
        const std::string base(name, static_cast<size_t>(dot - name));
        texture = RwD3D9DDSTextureRead(base.c_str(), maskName);
    }
    else
    {
        texture = RwD3D9DDSTextureRead(name, maskName);
    }
    if (texture == nullptr && g_previousTextureRead != nullptr)
        texture = g_previousTextureRead(name, maskName);
    return texture;
}

void InstallTextureReadCallback()
{
    const RwTextureCallBackRead current = RwTextureGetReadCallBack();
    // After a restart our own callback may still be installed; saving it as the previous one would
    // make the fallback call itself without end.
    if (current != &TextureReadCallback)
        g_previousTextureRead = current;
    RwTextureSetReadCallBack(&TextureReadCallback);
}

const char* FormatText(int format)
{
    // Bits 8 to 11 hold the pixel format. The palette and mipmap bits above them are masked off,
    // so 0x2500 is matched as 0x500.
    switch (format & 0xF00)
    {
    case 0x100:
        return "rwRASTERFORMAT1555 ";
    case 0x200:
        return "rwRASTERFORMAT565 ";
    case 0x300:
        return "rwRASTERFORMAT4444 ";
    case 0x400:
        return "rwRASTERFORMATLUM8 ";
    case 0x500:
        return "rwRASTERFORMAT8888 ";
    case 0x600:
        return "rwRASTERFORMAT888 ";
    case 0x700:
        return "rwRASTERFORMAT16 ";
    case 0x800:
        return "rwRASTERFORMAT24 ";
    case 0x900:
        return "rwRASTERFORMAT32 ";
    case 0xA00:
        return "rwRASTERFORMAT555 ";
    default:
        return "unknown pixel format ";
    }
}

// A plug-in that fails to attach is logged and start-up goes on without it.
void AttachPlugins()
{
    struct Plugin
    {
        RwBool (*attach)();
        const char* failure;
    };
    static const Plugin kPlugins[] = {
        {RpWorldPluginAttach, "RwGraphics::Initialise: Failed to attach RpWorld plugin.\n"},
        {RpHAnimPluginAttach, "RwGraphics::Initialise: Failed to attach RpHAnim plugin.\n"},
        {RpSkinPluginAttach, "RwGraphics::Initialise: Failed to attach RpSkin plugin.\n"},
        {RpSplinePluginAttach, "RwGraphics::Initialise: Failed to attach RpSpline plugin.\n"},
        {RpCollisionPluginAttach, "RwGraphics::Initialise: Failed to attach RpCollision plugin.\n"},
        {RpMatFXPluginAttach, "RwGraphics::Initialise: Failed to attach RpMatFX plugin.\n"},
        {RpUserDataPluginAttach, "RwGraphics::Initialise: Failed to attach RpUserData plugin.\n"},
        {RpAnisotPluginAttach, "RwGraphics::Initialise: Failed to attach RpAnisot plugin.\n"},
        {RpLtMapPluginAttach, "RwGraphics::Initialise: Failed to attach RpLtMap plugin.\n"},
        // The random-number plug-in's failure has always been reported with the light-map text.
        {RpRandomPluginAttach, "RwGraphics::Initialise: Failed to attach RpLtMap plugin.\n"},
    };
    for (const Plugin& plugin : kPlugins)
        if (!plugin.attach())
            DebugError("%s", plugin.failure);
}

void FollowWindowSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    if (PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera())
        camera->SetRasterSize(width, height);
}
}

RwGraphics::~RwGraphics()
{
    // The camera goes first because its removal needs a running engine, and Exit does not destroy
    // it.
    DestroyCamera();
    Exit();
}

// A videoMode of -1 leaves the choice to Initialise, which stores its pick in m_videoMode and so
// reuses it on a later start unless this is called again.
void RwGraphics::SetWindow(platform::Window* window, int videoMode)
{
    m_window = window;
    m_videoMode = videoMode;
    m_started = false;
}

// Returns the index of the deepest mode with exactly this size, or 0 when none matches. Only a
// greater depth replaces the choice, so depths 16, 32, 32 at indices 3, 5, 7 give 5.
int RwGraphics::ChooseVideoMode(const std::vector<RwVideoMode>& modes, int width, int height)
{
    // The greatest depth is per choice: kept across calls, a second start-up
    // would find no deeper mode and fall back to mode 0.
    int greatestDepth = 0;
    int chosen = 0;
    for (size_t i = 0; i < modes.size(); ++i)
    {
        const RwVideoMode& mode = modes[i];
        if (mode.width == width && mode.height == height && mode.depth > greatestDepth)
        {
            greatestDepth = mode.depth;
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

void RwGraphics::ListVideoModes()
{
    DebugPrintf("available video modes:\n");
    m_videoModes.clear();
    const int count = RwEngineGetNumVideoModes();
    for (int index = 0; index < count; ++index)
    {
        RwVideoMode mode{};
        if (RwEngineGetVideoModeInfo(&mode, index) == nullptr)
            continue;
        std::string format = FormatText(mode.format);
        if (mode.format & 0x4000)
            format += "PAL4 ";
        if (mode.format & 0x2000)
            format += "PAL8 ";
        if (mode.format & 0x8000)
            format += "rwRASTERFORMATMIPMAP ";
        if (mode.format & 0x1000)
            format += "rwRASTERFORMATAUTOMIPMAP ";
        DebugPrintf("\t%d: %dx%dx%d %dHz format: %x=%s %s %s %s %s %s\n", index, mode.width, mode.height, mode.depth,
                    mode.refRate, mode.format, format.c_str(), (mode.flags & 0x1) ? "(EXCLUSIVE)" : "",
                    (mode.flags & 0x2) ? "(Interlaced)" : "", (mode.flags & 0x4) ? "(FlickerFreeInterlaced)" : "",
                    (mode.flags & 0x100) ? "(Full-screen antialiasing mode 0)" : "",
                    (mode.flags & 0x200) ? "(Full-screen antialiasing mode 1)" : "");
        m_videoModes.push_back(mode);
    }
}

// Runs init, open and start in the order the kit demands, undoing the stages already reached when
// open or start fails. It also returns false when already started, so false does not always mean a
// failure.
bool RwGraphics::Initialise()
{
    if (m_started)
        return false;
    m_arenaSize = 0;
    if (m_window == nullptr)
    {
        DebugError("RwGraphics::Initialise: Invalid window specified.\n");
        return false;
    }
    m_arenaSize = kArenaSize;
    if (!RwEngineInit(m_arenaSize))
    {
        DebugError("RwGraphics::Initialise: RenderWare Engine failed to initialise.\n");
        return false;
    }
    // Every file the kit opens by name (images, textures, clumps,
    // animations) goes through the FileSystem from here on.
    RwInstallFileSystem();

    // The kit accepts plug-ins only between RwEngineInit and RwEngineOpen, so every registration
    // belongs in this gap.
    AttachPlugins();
    RwPalQuantSetMaxDepth(kPaletteQuantiserDepth);
    RtAnimInitialize();
    WorldPVS::Instance();
    WorldPVS::RegisterPlugin();

    RwEngineOpenParams params{m_window};
    if (!RwEngineOpen(&params))
    {
        DebugError("\nRwGraphics::Initialise: Failed to open library.\n");
        RwEngineTerm();
        RwUninstallFileSystem();
        return false;
    }
    ListVideoModes();
    const int chosen = ChooseVideoMode(m_videoModes, screenWidth, screenHeight);
    if (m_videoMode == -1)
        m_videoMode = chosen;
    // Refresh rate and mode are set between open and start, so that the start below uses them. In
    // a window m_videoMode is not passed to the engine.
    if (fullscreen)
    {
        RwD3D9EngineSetRefreshRate(kDefaultRefreshRate);
        RwEngineSetVideoMode(m_videoMode);
        RwD3D9EngineSetMultiThreadSafe(true);
    }
    if (!RwEngineStart())
    {
        DebugError("\nRwGraphics::Initialise: Failed to start engine.\n");
        RwEngineClose();
        RwEngineTerm();
        RwUninstallFileSystem();
        return false;
    }
    DebugPrintf("Resource arena size set to %d KB\n", static_cast<int>(RwResourcesGetArenaSize() / 1024));
    const int version = RwEngineGetVersion();
    // The version is packed in hex digits: 0x12345 prints as 1.2.3, and the low byte is left out.
    DebugPrintf("RenderWare v%x.%x.%x initialised.\n", version / 0x10000, (version >> 12) & 0xF, (version >> 8) & 0xF);

    if (!RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP))
        DebugError("RwGraphics::Initialise: Failed to register BMP image format.\n");
    if (!RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA))
        DebugError("RwGraphics::Initialise: Failed to register TGA image format.\n");

    InstallTextureReadCallback();
    m_started = true;
    return true;
}

// Takes the stages down in reverse and returns false if the engine is not started, so a second
// call does nothing. The file hook is removed only once the engine is terminated.
bool RwGraphics::Exit()
{
    if (!m_started)
        return false;
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    DebugPrintf("RenderWare exited gracefully.\n");
    RwUninstallFileSystem();
    m_started = false;
    return true;
}

// Replaces any primary camera with a new one but does not make it current: m_camera ends up null,
// and SetCamera has to follow.
void RwGraphics::CreateCamera()
{
    if (m_primaryCamera != nullptr)
        DestroyCamera();
    m_primaryCamera = std::make_unique<PrimaryCamera>();
    // The picture is the window's client area as it is now: below the
    // developer frame's menu bar, and of the size the window's size messages
    // left it, since every state makes its camera anew.
    int width = 0;
    int height = 0;
    GetWindowSize(width, height);
    // A minimised window may report 0 by 0; the raster still gets at least one pixel each way.
    m_primaryCamera->Create(std::max(width, 1), std::max(height, 1), m_window);
    m_primaryCamera->SetViewWindow(0.8f, 0.8f);
    m_primaryCamera->SetClipPlanes(0.1f, 10000.0f);
    m_primaryCamera->Clear(Color(0.0f, 0.0f, 0.0f, 1.0f), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RenderWindow::SetResizeHandler(&FollowWindowSize);
    m_camera = nullptr;
}

// Takes the attached camera out of its world, even when it is not the primary one, before the
// primary camera is freed.
void RwGraphics::DestroyCamera()
{
    if (m_cameraInWorld != nullptr)
    {
        if (RpWorld* world = RpCameraGetWorld(m_cameraInWorld))
            RpWorldRemoveCamera(world, m_cameraInWorld);
        m_cameraInWorld = nullptr;
    }
    if (m_primaryCamera == nullptr)
        return;
    RenderWindow::SetResizeHandler(nullptr);
    // The current camera must not outlive the camera it points at.
    if (m_camera == m_primaryCamera.get())
        m_camera = nullptr;
    m_primaryCamera.reset();
}

bool RwGraphics::BeginFrame()
{
    return true;
}

// Copies the engine's metrics even when nothing is presented, and shows the raster only if present
// is set. Without a primary camera it does neither and still returns true.
bool RwGraphics::EndFrame(bool present)
{
    if (m_primaryCamera == nullptr)
        return true;
    if (const RwMetrics* metrics = RwEngineGetMetrics())
        m_metrics = *metrics;
    if (present)
        m_primaryCamera->ShowRaster();
    return true;
}

void RwGraphics::GetWindowSize(int& width, int& height) const
{
    if (m_window != nullptr)
    {
        m_window->GetClientSize(width, height);
        return;
    }
    width = screenWidth;
    height = screenHeight;
}

// With moveIntoWorld the attached camera leaves its world and the new one enters m_world, provided
// both exist; a null camera only detaches the old one. Without it the attached camera stays where
// it is, so m_camera and m_cameraInWorld can differ.
void RwGraphics::SetCamera(Camera* camera, bool moveIntoWorld)
{
    if (moveIntoWorld && m_cameraInWorld != nullptr)
    {
        if (RpWorld* world = RpCameraGetWorld(m_cameraInWorld))
            RpWorldRemoveCamera(world, m_cameraInWorld);
        m_cameraInWorld = nullptr;
    }
    m_camera = camera;
    if (moveIntoWorld && camera != nullptr && camera->GetRwCamera() != nullptr && m_world != nullptr)
    {
        RpWorldAddCamera(m_world, camera->GetRwCamera());
        m_cameraInWorld = camera->GetRwCamera();
    }
}

// Drops the record without touching the world or the camera, so that later calls do not use a
// pointer to a camera that is gone.
void RwGraphics::ForgetWorldCamera(const RwCamera* camera)
{
    if (camera != nullptr && m_cameraInWorld == camera)
        m_cameraInWorld = nullptr;
}

// Carries the current camera over: the attached camera leaves the old world and the current one
// enters the new. Passing null after a world was set also clears m_camera, so SetCamera is needed
// again; with no earlier world m_camera is kept.
void RwGraphics::SetWorld(RpWorld* world)
{
    Camera* remembered = m_camera;
    if (m_world != nullptr)
    {
        if (m_cameraInWorld != nullptr)
        {
            RpWorldRemoveCamera(m_world, m_cameraInWorld);
            m_cameraInWorld = nullptr;
        }
        m_camera = nullptr;
    }
    m_world = world;
    if (world == nullptr)
        return;
    m_camera = remembered;
    if (remembered != nullptr && remembered->GetRwCamera() != nullptr)
    {
        RpWorldAddCamera(world, remembered->GetRwCamera());
        m_cameraInWorld = remembered->GetRwCamera();
    }
}

const Vector3* RwGraphics::GetCameraPosition()
{
    return GetCameraPositionOf(m_camera);
}

// With no current camera this measures from the last position read, since GetCameraPosition never
// returns null. An offset of (3, 4, 0) gives 5.
float RwGraphics::GetCameraDistance(const Vector3& position)
{
    const Vector3* camera = GetCameraPosition();
    const float dx = position.x - camera->x;
    const float dy = position.y - camera->y;
    const float dz = position.z - camera->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

const Vector3* RwGraphics::GetCameraAt()
{
    return GetCameraAtOf(m_camera);
}

// Returns the address of one shared member, so a caller comparing two cameras has to copy the
// first result. Without a camera or frame the previous value stands. The LTM includes parent
// frames, which makes this a world position.
const Vector3* RwGraphics::GetCameraPositionOf(Camera* owner)
{
    RwCamera* camera = owner != nullptr ? owner->GetRwCamera() : nullptr;
    if (camera != nullptr && RwCameraGetFrame(camera) != nullptr)
    {
        const RwMatrix* ltm = RwFrameGetLTM(RwCameraGetFrame(camera));
        m_cameraPosition = Vector3(ltm->pos.x, ltm->pos.y, ltm->pos.z);
    }
    return &m_cameraPosition;
}

// Gives the LTM's at axis, a direction and not a target point, under the same sharing rule as the
// position.
const Vector3* RwGraphics::GetCameraAtOf(Camera* owner)
{
    RwCamera* camera = owner != nullptr ? owner->GetRwCamera() : nullptr;
    if (camera != nullptr && RwCameraGetFrame(camera) != nullptr)
    {
        const RwMatrix* ltm = RwFrameGetLTM(RwCameraGetFrame(camera));
        m_cameraAt = Vector3(ltm->at.x, ltm->at.y, ltm->at.z);
    }
    return &m_cameraAt;
}

const Matrix3* RwGraphics::GetCameraRotation()
{
    return GetCameraRotationOf(m_camera);
}

const Matrix3* RwGraphics::GetInverseCameraRotation()
{
    m_inverseCameraRotation = GetCameraRotation()->Inverse(1e-6f);
    return &m_inverseCameraRotation;
}

// Uses the frame's own matrix rather than the LTM, so rotation inherited from a parent frame is
// not included.
const Matrix3* RwGraphics::GetCameraRotationOf(Camera* owner)
{
    RwCamera* camera = owner != nullptr ? owner->GetRwCamera() : nullptr;
    if (camera != nullptr && RwCameraGetFrame(camera) != nullptr)
        m_cameraRotation = Matrix3FromRwMatrix(RwFrameGetMatrix(RwCameraGetFrame(camera)));
    return &m_cameraRotation;
}

const RwVideoMode* RwGraphics::GetVideoMode(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_videoModes.size()))
        return nullptr;
    return &m_videoModes[static_cast<size_t>(index)];
}

// Size 0, 1 or 2 picks 800x600, 1024x768 or 1280x960, in full screen only. Of the exclusive modes
// with that size the deepest wins; if there is none, nothing changes.
void RwGraphics::ChangeResolution(int size)
{
    if (!fullscreen)
    {
        DebugPrintf("Resolution can't be changed in windowed mode!");
        return;
    }
    static const int kSizes[3][2] = {{800, 600}, {1024, 768}, {1280, 960}};
    // A size outside the three offered ones names no mode of the display.
    if (size < 0 || size > 2)
    {
        DebugPrintf("This resolution is not supportet on this PC.\n");
        return;
    }
    const int width = kSizes[size][0];
    const int height = kSizes[size][1];
    int found = -1;
    int depth = 0;
    for (size_t i = 0; i < m_videoModes.size(); ++i)
    {
        const RwVideoMode& mode = m_videoModes[i];
        if (mode.width == width && mode.height == height && (mode.flags & rwVIDEOMODEEXCLUSIVE) != 0 &&
            mode.depth > depth)
        {
            depth = mode.depth;
            found = static_cast<int>(i);
        }
    }
    if (found < 0)
    {
        DebugPrintf("This resolution is not supportet on this PC.\n");
        return;
    }
    RwD3D9ChangeVideoMode(found);
    if (m_primaryCamera == nullptr)
        return;
    m_primaryCamera->SetRasterSize(width, height);
    DebugPrintf("Changed resolution.\n");
}

// The serializer decides whether this reads or writes. Only after reading are the values applied,
// and only if a primary camera exists; of the three far clips, farClipLow is the one used here.
void RwGraphicsSettings::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("RenderWare Settings", name);
    serializer.Float("near clip", &nearClip);
    serializer.Float("far clip low", &farClipLow);
    serializer.Float("far clip medium", &farClipMedium);
    serializer.Float("far clip high", &farClipHigh);
    serializer.Float("view x", &viewX);
    serializer.Float("view y", &viewY);
    serializer.EndSection();
    if (!serializer.IsReading())
        return;
    PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    if (camera == nullptr)
        return;
    camera->SetClipPlanes(nearClip, farClipLow);
    // The factor compares the raster's shape with 4:3: 1024x768 gives 1.6 / 1.6 and leaves viewY
    // unchanged, while 1280x720 gives 2 / 1.5, about 1.33.
    camera->SetViewWindow(viewX, viewY * (camera->GetWidth() / 640.0f) / (camera->GetHeight() / 480.0f));
}

// Sorts messages by kind: 0 and 4 are plain output, 1 and 2 errors, 3 an alert, and others are
// dropped. The text is passed as an argument, so percent signs in it are not read as format codes.
void RenderWareMessageHandler(int kind, const char* text)
{
    switch (kind)
    {
    case 0:
    case 4:
        DebugPrintf(":RW: %s\n", text);
        break;
    case 1:
    case 2:
        DebugError(":RW: %s\n", text);
        break;
    case 3:
        DebugAlert(":RW: %s\n", text);
        break;
    default:
        break;
    }
}
