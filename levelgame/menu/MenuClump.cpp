/*
 * Draws 3D models inside the 2D menus. One shared record holds the loaded models, the optional
 * camera and light, and a count of openings; InitSystem must open it before items are created, or
 * they get no model. Create takes a model from the cache by its path and colours its materials,
 * Update advances the animation, and Render brings the half transparent look in line with the
 * enabled flag and draws along one of two camera paths. Items hold plain pointers into the cache,
 * so later uses first ask HasLiveModel.
 */
#include "levelgame/menu/MenuClump.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "core/Quaternion.h"
#include "core/Tokenizer.h"
#include "core/Vector3.h"
#include "core/XmlNode.h"
#include "graphics/AmbientLight.h"
#include "graphics/AnimatedClump.h"
#include "graphics/AnimationControl.h"
#include "graphics/Camera.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/World.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RwCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, MenuClump)

namespace
{
// The models' own camera: the 800 x 600 screen seen as 0.8 x 0.6 units.
constexpr float kClumpViewWindowX = 0.4f;
// View window values are half sizes: 0.4 and 0.3 span 0.8 x 0.6, which makes one menu unit 0.001.
constexpr float kClumpViewWindowY = 0.3f;
constexpr float kClumpNearPlane = 0.1f;
constexpr float kClumpFarPlane = 1000.0f;
constexpr int kClumpLightFlags = 0x103;
// Where a model at the item's position (0, 0, 0) stands in front of the camera.
constexpr float kClumpOriginX = 0.4f;
constexpr float kClumpOriginY = 0.3f;
constexpr float kClumpOriginZ = 0.5f;
constexpr RwUInt8 kDisabledClumpAlpha = 128;
constexpr float kHalfTurn = 3.14159265f;

struct MenuClumpSystem
{
    bool running = false;
    // Counts the openings, so an item can tell whether its model still lives.
    int generation = 0;
    bool ownCamera = false;
    World* world = nullptr;
    std::map<std::string, std::unique_ptr<AnimatedClump>> cache;
    std::unique_ptr<SubCamera> camera;
    std::unique_ptr<AmbientLight> light;
};

MenuClumpSystem& ClumpSystem()
{
    static MenuClumpSystem system;
    return system;
}

// "r,g,b" or "r,g,b,a" (alpha full when left out); false when fewer than
// three numbers are given.
bool ReadClumpColour(const XmlNode& element, const char* attribute, RwRGBA& colour)
{
    const XmlAttribute* found = element.FindAttribute(attribute);
    if (found == nullptr)
        return false;
    Tokenizer numbers(found->value, ", ");
    if (numbers.Count() < 3)
        return false;
    // The cast keeps the low eight bits, so 256 becomes 0; screen files must stay within 0 to 255.
    colour.red = static_cast<RwUInt8>(numbers.NextInt());
    colour.green = static_cast<RwUInt8>(numbers.NextInt());
    colour.blue = static_cast<RwUInt8>(numbers.NextInt());
    colour.alpha = numbers.Remaining() > 0 ? static_cast<RwUInt8>(numbers.NextInt()) : 255;
    return true;
}

// Calls visit(material, index) for the first two materials of every atomic.
template <class Visit>
void ForColouredMaterials(const AnimatedClump& clump, Visit visit)
{
    std::vector<RpAtomic*> atomics;
    clump.GetAtomics(atomics);
    for (RpAtomic* atomic : atomics)
    {
        RpGeometry* geometry = RpAtomicGetGeometry(atomic);
        if (geometry == nullptr)
            continue;
        const int count = std::min(static_cast<int>(RpGeometryGetNumMaterials(geometry)),
                                   MenuClump::kColouredMaterials);
        for (int index = 0; index < count; ++index)
        {
            // Without this flag RenderWare leaves the material colours out of the drawing, and
            // what visit sets would not show.
            RpGeometrySetFlags(geometry, RpGeometryGetFlags(geometry) | rpGEOMETRYMODULATEMATERIALCOLOR);
            visit(RpGeometryGetMaterial(geometry, index), index);
        }
    }
}
}

void MenuClump::InitSystem(bool ownCamera, World* world)
{
    MenuClumpSystem& system = ClumpSystem();
    if (system.running)
        ShutdownSystem();
    system.running = true;
    // Gives each opening its own number, so items from an earlier one no longer match.
    ++system.generation;
    system.ownCamera = ownCamera;
    system.world = world;
    system.cache.clear();
    if (!ownCamera)
        return;
    system.camera = std::make_unique<SubCamera>();
    if (system.camera->Create(RwGraphics::Instance()->GetCamera(), Rect(0.0f, 0.0f, 1.0f, 1.0f), false))
    {
        RwCameraSetProjection(system.camera->GetRwCamera(), rwPARALLEL);
        system.camera->SetClipPlanes(kClumpNearPlane, kClumpFarPlane);
        // Straight to the renderer: the camera's own setter would fit the
        // height to its aspect, and the window must match the menus' 4:3 screen.
        const RwV2d window = {kClumpViewWindowX, kClumpViewWindowY};
        RwCameraSetViewWindow(system.camera->GetRwCamera(), &window);
    }
    system.light = std::make_unique<AmbientLight>();
    system.light->Init();
    system.light->SetFlags(kClumpLightFlags);
    system.light->SetColor(Color(1.0f, 1.0f, 1.0f), 0.5f);
    system.light->SetIntensity(1.0f);
}

void MenuClump::ShutdownSystem()
{
    MenuClumpSystem& system = ClumpSystem();
    // Items are not told: their pointers stay set, and HasLiveModel turns false through the
    // running flag. The generation is kept, since restarting it could make an old item match a
    // later opening.
    system.cache.clear();
    if (system.camera != nullptr)
        system.camera->Destroy();
    system.camera.reset();
    system.light.reset();
    system.world = nullptr;
    system.running = false;
}

bool MenuClump::IsSystemRunning()
{
    return ClumpSystem().running;
}

World* MenuClump::GetLightWorld()
{
    return ClumpSystem().world;
}

int MenuClump::GetCachedClumpCount()
{
    return static_cast<int>(ClumpSystem().cache.size());
}

MenuClump::~MenuClump()
{
    // The model stays in the cache after this item. An alpha of 128 left on it would be copied as
    // the normal colour by the next item created for the file without a colour of its own.
    if (m_disabledLook && HasLiveModel())
        SetDisabledLook(false);
}

AnimatedClump* MenuClump::GetClump() const
{
    return HasLiveModel() ? m_clump : nullptr;
}

bool MenuClump::HasLiveModel() const
{
    const MenuClumpSystem& system = ClumpSystem();
    // The running flag alone is not enough: an item from opening 1 would see it true again in
    // opening 2, while its pointer refers to a deleted model.
    return m_clump != nullptr && system.running && system.generation == m_generation;
}

void MenuClump::Create(XmlNode* element)
{
    ReadCommonAttributes(element);
    if (element == nullptr)
        return;
    m_clumpPath = std::string(kClumpFolder) + element->GetAttribute("clump");
    // Numbers left out keep their defaults: "10,20" leaves z at 0.
    if (const XmlAttribute* position = element->FindAttribute("position"))
        std::sscanf(position->value.c_str(), "%f,%f,%f", &m_position[0], &m_position[1], &m_position[2]);
    if (const XmlAttribute* scale = element->FindAttribute("uniscale"))
        std::sscanf(scale->value.c_str(), "%f", &m_scale);
    m_colourGiven[0] = ReadClumpColour(*element, "color", m_colours[0]);
    m_colourGiven[1] = ReadClumpColour(*element, "color2", m_colours[1]);

    MenuClumpSystem& system = ClumpSystem();
    if (!system.running)
    {
        // The cache belongs to the level state that shows the menus.
        DebugError("MenuClump::Create: no menu clump system for <%s>\n", m_clumpPath.c_str());
        return;
    }
    // A new path gets an empty entry, which the reference lets the lines below fill in place, so a
    // file is loaded once per opening.
    std::unique_ptr<AnimatedClump>& cached = system.cache[m_clumpPath];
    if (cached == nullptr)
    {
        cached = std::make_unique<AnimatedClump>();
        cached->LoadClump(m_clumpPath.c_str(), kTextureFolder, kLoadFlags);
    }
    m_clump = cached.get();
    m_generation = system.generation;

    std::vector<RpAtomic*> atomics;
    m_clump->GetAtomics(atomics);
    if (atomics.size() > 1)
        DebugPrintf("MenuClump Error: Clump has more than one atomic.");
    for (RpAtomic* atomic : atomics)
    {
        const RpGeometry* geometry = RpAtomicGetGeometry(atomic);
        if (geometry != nullptr && RpGeometryGetNumMaterials(geometry) > kColouredMaterials)
            DebugPrintf("MenuClump Error: Clump has more than two material.");
    }
    // A colour given in the file goes to the shared material; otherwise the material's present
    // colour is stored. Either way m_colours ends up with what SetDisabledLook(false) puts back.
    ForColouredMaterials(*m_clump, [this](RpMaterial* material, int index) {
        if (m_colourGiven[index])
            RpMaterialSetColor(material, &m_colours[index]);
        else
            m_colours[index] = *RpMaterialGetColor(material);
    });
}

void MenuClump::SetPosition(float x, float y, float z)
{
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
}

void MenuClump::SetDisabledLook(bool on)
{
    m_disabledLook = on;
    if (!HasLiveModel())
        return;
    ForColouredMaterials(*m_clump, [this, on](RpMaterial* material, int index) {
        RwRGBA colour = m_colours[index];
        if (on)
        {
            // Only alpha changes, and m_colours is left alone so that the way back is not lost.
            colour = *RpMaterialGetColor(material);
            colour.alpha = kDisabledClumpAlpha;
        }
        RpMaterialSetColor(material, &colour);
    });
}

void MenuClump::Update(float seconds)
{
    MenuItem::Update(seconds);
    UpdateFade(seconds);
    if (HasLiveModel())
        m_clump->Update(seconds);
}

void MenuClump::Render()
{
    if (!m_visible || !HasLiveModel())
        return;
    // The look has to be the opposite of m_enabled, so equal flags mean it is out of date: both
    // true leads to SetDisabledLook(false). The materials are rewritten only then.
    if (m_enabled == m_disabledLook)
        SetDisabledLook(!m_enabled);
    if (ClumpSystem().ownCamera)
        RenderThroughOwnCamera();
    else
        RenderThroughCurrentCamera();
}

void MenuClump::DrawModel()
{
    m_clump->SetPosition(Vector3(m_position[0] + kClumpOriginX, m_position[1] + kClumpOriginY,
                                 m_position[2] + kClumpOriginZ));
    m_clump->SetScale(Vector3(m_scale, m_scale, m_scale));
    // A quaternion takes half the angle: cos(90 degrees) = 0 and sin(90 degrees) = 1 give a half
    // turn about the y axis.
    m_clump->SetRotation(Quaternion(std::cos(kHalfTurn / 2.0f), 0.0f, std::sin(kHalfTurn / 2.0f), 0.0f));
    m_clump->Update(0.0f);

    RenderStateStack states;
    // Every pixel passes the alpha test and is blended by its own alpha, which is what makes the
    // disabled alpha of 128 show as about half transparent.
    states.Set(rwRENDERSTATEALPHATESTFUNCTION, uintptr_t{rwALPHATESTFUNCTIONALWAYS});
    states.Set(rwRENDERSTATESRCBLEND, uintptr_t{rwBLENDSRCALPHA});
    states.Set(rwRENDERSTATEDESTBLEND, uintptr_t{rwBLENDINVSRCALPHA});
    m_clump->Render();
}

bool MenuClump::RenderThroughOwnCamera()
{
    MenuClumpSystem& system = ClumpSystem();
    RwGraphics* graphics = RwGraphics::Instance();
    Camera* previous = graphics->GetCamera();
    if (system.camera == nullptr || system.camera->GetRwCamera() == nullptr || previous == nullptr)
        return false;

    std::vector<bool> lightStates;
    if (system.world != nullptr)
    {
        // Saved before the own light joins the world, so the flags describe the world's lights
        // alone; for the same reason that light is removed before they are restored.
        system.world->SaveLightStates(lightStates);
        system.world->DisableLights();
        system.world->AddLight(system.light.get(), true);
        system.light->Enable(true);
        system.light->SetIntensity(1.0f);
    }
    // RenderWare camera updates do not nest, so the current one ends before the own camera begins.
    // It is begun again at the end for whatever the menu draws next.
    previous->EndUpdate();
    graphics->SetCamera(system.camera.get(), true);
    system.camera->CreateSubRasters();
    const RwV2d noOffset = {0.0f, 0.0f};
    RwCameraSetViewOffset(system.camera->GetRwCamera(), &noOffset);
    // Clears depth only: the picture drawn so far stays, and its depth cannot hide the model.
    system.camera->Clear(Color(0.0f, 0.0f, 0.0f, 1.0f), rwCAMERACLEARZ);
    const bool drawn = system.camera->BeginUpdate();
    if (drawn)
    {
        DrawModel();
        system.camera->EndUpdate();
    }
    if (system.world != nullptr)
    {
        system.world->RemoveLight(system.light.get());
        system.world->RestoreLightStates(lightStates);
        system.world->RelinkLights();
    }
    graphics->SetCamera(previous, true);
    previous->BeginUpdate();
    return drawn;
}

bool MenuClump::RenderThroughCurrentCamera()
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr || camera->GetRwCamera() == nullptr)
        return false;
    // The camera's own projection is put back after, whichever camera it is.
    const RwCameraProjection projection = RwCameraGetProjection(camera->GetRwCamera());
    // The projection is changed between updates, never inside one. When the update cannot be
    // ended, nothing has been changed yet.
    if (!camera->EndUpdate())
        return false;
    RwCameraSetProjection(camera->GetRwCamera(), rwPARALLEL);
    const bool drawn = camera->BeginUpdate();
    if (drawn)
    {
        DrawModel();
        camera->EndUpdate();
    }
    // Reached even when the second BeginUpdate failed, so the projection is put back in both
    // cases.
    RwCameraSetProjection(camera->GetRwCamera(), projection);
    camera->BeginUpdate();
    return drawn;
}
