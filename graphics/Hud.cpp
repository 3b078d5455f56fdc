/*
 * Takes the renderer over for one pass on top of the main camera's picture and hands it back
 * afterwards. Init makes a sub-camera and an ambient light, Render swaps them in for the scene's
 * camera and lights, and Exit releases them. Render does nothing until Init has made the camera.
 * Init runs Exit first, so it can be called again, for example after the current camera has
 * changed.
 */
#include "graphics/Hud.h"

#include "core/Debug.h"
#include "core/Color.h"
#include "core/Serializer.h"
#include "graphics/AmbientLight.h"
#include "graphics/Camera.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwCamera.h"

#include <vector>

namespace
{
// Lighting atomics and the world, and the dynamic bit that keeps the light in
// the world when the world relinks its lights.
constexpr int kHudLightFlags = 0x103;
constexpr float kStartIntensity = 0.5f;
constexpr float kPassIntensity = 1.0f;
constexpr float kScaleX = 1.0f / Hud::kVirtualWidth;
constexpr float kScaleY = 1.0f / Hud::kVirtualHeight;

// The on/off state of every light of a world (its flags), switched off.
struct SavedLight
{
    RpLight* light;
    RwUInt32 flags;
};

// The flags are copied for later and then zeroed, which turns the lights off without taking them
// out of the world. No world gives an empty list, for which RestoreLights does nothing.
std::vector<SavedLight> SaveAndDisableLights(RpWorld* world)
{
    std::vector<SavedLight> saved;
    if (world == nullptr)
        return saved;
    for (RpLight* light : world->lights)
        saved.push_back({light, RpLightGetFlags(light)});
    for (const SavedLight& entry : saved)
        RpLightSetFlags(entry.light, 0);
    return saved;
}

// The list holds plain pointers, so no saved light may be destroyed between the two calls.
void RestoreLights(const std::vector<SavedLight>& saved)
{
    for (const SavedLight& entry : saved)
        RpLightSetFlags(entry.light, entry.flags);
}
}

Hud::Hud() = default;

Hud::~Hud()
{
    Exit();
}

bool Hud::Init()
{
    m_enabled = true;
    // Drops an earlier camera and light first, so the old light leaves its world before a new one
    // joins.
    Exit();
    Camera* main = RwGraphics::Instance()->GetCamera();
    if (main == nullptr || main->GetRwCamera() == nullptr)
    {
        DebugError("Hud::Init: no current camera to draw over\n");
        return false;
    }
    m_camera = std::make_unique<SubCamera>();
    if (!m_camera->Create(main, Rect(0.0f, 0.0f, 1.0f, 1.0f), false))
    {
        DebugError("Hud::Init: could not create the HUD camera\n");
        m_camera.reset();
        return false;
    }
    RwCamera* camera = m_camera->GetRwCamera();
    RwCameraSetProjection(camera, rwPARALLEL);
    RwCameraSetNearClipPlane(camera, kNearClip);
    RwCameraSetFarClipPlane(camera, kFarClip);
    const RwV2d viewWindow{kViewWindowX, kViewWindowY};
    RwCameraSetViewWindow(camera, &viewWindow);

    m_light = std::make_unique<AmbientLight>();
    if (!m_light->Init())
    {
        // The HUD works without its light: Render tests for null, so this still counts as success.
        m_light.reset();
        return true;
    }
    m_light->SetFlags(kHudLightFlags);
    m_light->SetColor(Color(1.0f, 1.0f, 1.0f), kStartIntensity);
    m_light->SetIntensity(kPassIntensity);
    // Stays off outside Render, since it sits in the same world as the scene and would light that
    // as well.
    m_light->Disable();
    if (RpWorld* world = RwGraphics::Instance()->GetWorld())
        RpWorldAddLight(world, m_light->GetRpLight());
    return true;
}

void Hud::Exit()
{
    m_camera.reset();
    // The light goes whatever world it is in (or none), so it never outlives
    // the HUD.
    if (m_light != nullptr)
    {
        if (RpWorld* world = RpLightGetWorld(m_light->GetRpLight()))
            RpWorldRemoveLight(world, m_light->GetRpLight());
        m_light.reset();
    }
}

void Hud::Render()
{
    RwGraphics* graphics = RwGraphics::Instance();
    Camera* main = graphics->GetCamera();
    if (!m_enabled || m_camera == nullptr || main == nullptr)
        return;

    // RenderWare lets one camera update be open at a time, so the main camera's must end before
    // the sub-camera's begins. Render therefore has to be called while the main camera is
    // updating.
    main->EndUpdate();
    const std::vector<SavedLight> lights = SaveAndDisableLights(graphics->GetWorld());
    // Enabled only after the sweep above, which also switches off this light when it is in the
    // world.
    if (m_light != nullptr)
    {
        m_light->Enable(true);
        m_light->SetIntensity(kPassIntensity);
    }
    // The main camera goes back into the world after the pass when it was in
    // it, so drawing and lighting after the HUD see the scene as before.
    const bool mainInWorld = main->GetRwCamera() != nullptr && RpCameraGetWorld(main->GetRwCamera()) != nullptr;

    graphics->SetCamera(m_camera.get(), true);
    m_camera->CreateSubRasters();
    const RwV2d noOffset{0.0f, 0.0f};
    RwCameraSetViewOffset(m_camera->GetRwCamera(), &noOffset);
    m_camera->BeginUpdate();
    {
        RenderStateStack states;
        // Without depth testing the HUD covers the scene whatever its depth, and without depth
        // writes it leaves the scene's depth values alone.
        states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{0});
        states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
        m_mainWidth = main->GetWidth();
        m_mainHeight = main->GetHeight();
        // The scale is recomputed in each pass, so a resized main camera is followed. A width of
        // 1600 gives 1600 / 800 = 2, and a height of 1200 gives 1200 / 600 = 2.
        m_scaleX = m_mainWidth * kScaleX;
        m_scaleY = m_mainHeight * kScaleY;
        TextDisplay* text = TextDisplay::Instance();
        text->SetDisplayScale(m_scaleX, m_scaleY);
        text->PushStyle();
        text->SetFont("hud");
        text->PopStyle();

        // Teardown mirrors the setup: the sub-camera's update ends, the HUD light goes off, the
        // scene's lights return, and only then does the main camera become current and resume its
        // update.
        m_camera->EndUpdate();
        if (m_light != nullptr)
            m_light->Disable();
        RestoreLights(lights);
        graphics->SetCamera(main, mainInWorld);
        main->BeginUpdate();
    }
}

void Hud::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Hud", name);
    serializer.EndSection();
}
