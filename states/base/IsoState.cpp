/*
 * Runs a scene in which the avatar walks over a scrolled tile map with sprites laid over it.
 * MoveAvatar chooses heading and animation from the input, MoveAvatarOnWalkableGround tries the
 * resulting step, and UpdateView lets the view follow and brings map and camera to it. They share
 * avatarX and avatarY, the avatar's map pixel, which also drives the cell events and the sprites'
 * depths. A step has to be tested while the camera stands at its own pose, where screen points are
 * map pixels, so before UpdateView moves it.
 */
#include "states/base/IsoState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Quaternion.h"
#include "core/Random.h"
#include "core/XmlNode.h"
#include "framework/NDSCameraManager.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/ScrollElement.h"
#include "graphics/RenderStateStack.h"
#include "graphics/TextureManager.h"
#include "pet/AnimationManager.h"
#include "pet/Avatar.h"
#include "pet/Pet.h"
#include "states/base/AvatarSteering.h"
#include "states/base/InfoBox.h"
#include "states/base/SceneXml.h"

#include <algorithm>

namespace
{
// Scene positions are on the handheld's half-resolution grid.
constexpr int kSceneToMap = 2;
// Ambient sounds come every 90 to 179 thirtieths of a second.
constexpr int kAmbientMinTicks = 90;
// Exclusive, so the longest pause is 179 / 30, just under 6 s; the shortest is 3 s.
constexpr int kAmbientMaxTicks = 180;
constexpr float kTick = 1.0f / 30.0f;
}

IsoState::IsoState() = default;

IsoState::~IsoState() = default;

void IsoState::InitState()
{
    BaseState::InitState();
    SetBackState(kDefaultBackState);
    Avatar* avatar = Avatar::Instance();
    avatar->Load();
    AnimationManager::Instance()->LoadPetAnimations(Pet::Instance(), 0, 2);
    avatar->PlayAnimation(AvatarSteering::kStand, true);
}

void IsoState::ExitState()
{
    m_tileMap.reset();
    // The textures are unloaded through the list's entries, so this comes before the list is
    // cleared.
    SpriteListEntry::UnloadTextures(m_sprites);
    m_sprites.clear();
    m_walkGrid.reset();
    Avatar::Instance()->Unload();
    BaseState::ExitState();
}

void IsoState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    NDSCameraManager* cameras = NDSCameraManager::Instance();
    cameras->Update(seconds);
    if (NDSCamera* camera = cameras->GetCamera())
        camera->Apply();
    PlayAmbientSound(seconds);
}

void IsoState::PlayAmbientSound(float seconds)
{
    m_ambientTimer -= seconds;
    if (m_ambientTimer > 0.0f)
        return;
    const int id = kFirstAmbientSound + RandomInt(kAmbientSoundCount);
    NDSSoundEngine* sound = NDSSoundEngine::Instance();
    sound->PlaySound(id);
    sound->SetSoundVolume(id, kAmbientVolume);
    // The pause is set afresh, not added to the overrun, so a long frame brings one sound and no
    // backlog.
    m_ambientTimer = static_cast<float>(RandomIntRange(kAmbientMinTicks, kAmbientMaxTicks)) * kTick;
}

// Without a node the base class still gets its call, and a missing "Avatar" or "Pet" leaves that
// model and its pixel as they were.
void IsoState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
    if (node == nullptr)
        return;
    if (const XmlNode* avatar = node->FindChild("Avatar"))
        PlaceModel(*Avatar::Instance(), *avatar, &avatarX, &avatarY);
    if (const XmlNode* pet = node->FindChild("Pet"))
        PlaceModel(*Pet::Instance(), *pet, &petX, &petY);
}

// Each child node is optional, and a missing one leaves its part of the model untouched. The start
// position is kept twice: as a map pixel in x and y, and as the ground point under it for the
// model. A scene value of 100 is map pixel 200.
void IsoState::PlaceModel(Model& model, const XmlNode& node, int* x, int* y)
{
    if (const XmlNode* start = node.FindChild("StartScreenPosition"))
    {
        // Held near any map, so that doubling it and measuring from it stay in range.
        *x = SceneXml::ReadBoundedInt(*start, "x", "IsoState") * kSceneToMap;
        *y = SceneXml::ReadBoundedInt(*start, "y", "IsoState") * kSceneToMap;
        const Vector3 ground = NDSCameraManager::Instance()->ScreenToGround(*x, *y);
        model.SetPosition(ground.x, ground.y, ground.z);
    }
    if (const XmlNode* orientation = node.FindChild("StartOrientation"))
    {
        // The node's translation is read but dropped, as the position comes from
        // "StartScreenPosition".
        Vector3 unused;
        Quaternion rotation;
        SceneDescription::ReadTransform(*orientation, unused, rotation);
        model.SetOrientation(rotation);
    }
    if (const XmlNode* scale = node.FindChild("Scale"))
    {
        const Vector3 factors = SceneDescription::ReadVector(*scale);
        model.SetScale(factors.x, factors.y, factors.z);
    }
}

void IsoState::ScrollView(float factor)
{
    ScrollViewToward(avatarX, avatarY, factor);
}

// Moves the view by a fraction of the distance from its centre to the target, so it slows as it
// nears. Steps are cut to whole pixels: with a factor of 0.25, 50 pixels give a step of 12 and 3
// give none, so the view can rest a few pixels short.
void IsoState::ScrollViewToward(int targetX, int targetY, float factor)
{
    const int centreX = m_viewX + kScreenWidth / 2;
    const int centreY = m_viewY + kScreenHeight / 2;
    m_viewX += static_cast<int>(static_cast<float>(targetX - centreX) * factor);
    m_viewY += static_cast<int>(static_cast<float>(targetY - centreY) * factor);
    // A map no larger than the screen stays at 0.
    m_viewX = std::max(std::min(m_viewX, GetMapWidth() - kScreenWidth), 0);
    // For a small map the upper limit is negative, so the maximum with 0 has to be taken last.
    // std::clamp needs its limits in order and would be undefined there.
    m_viewY = std::max(std::min(m_viewY, GetMapHeight() - kScreenHeight), 0);
    MoveCameraToView();
}

void IsoState::MoveCameraToView()
{
    NDSCameraManager* cameras = NDSCameraManager::Instance();
    NDSCamera* camera = cameras->GetCamera();
    // Without a camera of the scene there is no pose to start from; moving
    // the renderer's camera anyway would pile up a move every frame.
    if (camera == nullptr)
        return;
    // From its own pose, where the screen points are the map pixels, the
    // camera moves by the ground under the view's centre; the scene puts the
    // world origin under the screen's centre. The tile map is scrolled to this
    // same view, so the models stand on their pixels of the ground drawn in
    // this frame. Starting from the pose keeps a second scroll in one update
    // from adding to the first.
    camera->Apply();
    const Vector3 ground = cameras->ScreenToGround(m_viewX + kScreenWidth / 2, m_viewY + kScreenHeight / 2);
    cameras->TranslateCamera(ground.x, ground.y, ground.z);
}

void IsoState::ShowCellInfo(int /*code*/)
{
}

// Until this has run the map measures 0 by 0, so GetCellCode gives 0 everywhere and the view stays
// at 0.
void IsoState::CreateTileMap(const char* xmlPath, const char* textureFolder)
{
    m_tileMap = std::make_unique<ScrollElement>(xmlPath, textureFolder);
}

// The old grid goes first and the new one is taken over only once it has loaded, so after a
// failure there is no grid and nothing is walkable.
void IsoState::LoadWalkGrid(const char* path)
{
    m_walkGrid.reset();
    File* file = FileSystem::Instance()->OpenRead(path);
    if (file == nullptr)
    {
        DebugError("IsoState::LoadWalkGrid: %s cannot be opened\n", path);
        return;
    }
    auto grid = std::make_unique<WalkGrid>();
    if (grid->Load(file, path))
        m_walkGrid = std::move(grid);
    FileSystem::Instance()->Close(file);
}

void IsoState::LoadSprites(const char* xmlPath, const char* textureFolder)
{
    // Must come before the assignment, which drops the entries the old textures are unloaded
    // through.
    SpriteListEntry::UnloadTextures(m_sprites);
    m_sprites = SpriteListEntry::LoadList(xmlPath, textureFolder);
}

void IsoState::UpdateView()
{
    ScrollView(kViewFollow);
    if (m_tileMap != nullptr)
        m_tileMap->SetScroll(m_viewX, m_viewY);
}

// Scrolls the tile map alone: the view and the camera stay, and the next UpdateView scrolls the
// map back to the view.
void IsoState::SetViewPosition(int x, int y)
{
    if (m_tileMap != nullptr)
        m_tileMap->SetScroll(x, y);
}

void IsoState::RenderTileMap()
{
    if (m_tileMap != nullptr)
        m_tileMap->Render();
}

int IsoState::GetMapWidth() const
{
    return m_tileMap != nullptr ? m_tileMap->GetColumns() * kTileSize : 0;
}

int IsoState::GetMapHeight() const
{
    return m_tileMap != nullptr ? m_tileMap->GetRows() * kTileSize : 0;
}

// x and y are map pixels. 0 stands for a missing grid or a point off the map as well as for
// blocked ground, and the far edge is already outside: on a map 640 wide, x = 640 gives 0.
int IsoState::GetCellCode(int x, int y) const
{
    if (m_walkGrid == nullptr || x < 0 || y < 0 || x >= GetMapWidth() || y >= GetMapHeight())
        return 0;
    return m_walkGrid->GetCode(x, y);
}

bool IsoState::IsWalkable(int x, int y) const
{
    return GetCellCode(x, y) != 0;
}

int IsoState::GetAvatarCell() const
{
    return GetCellCode(avatarX, avatarY);
}

void IsoState::WorldToScreen(int out[2], float x, float y, float z)
{
    // To the nearest pixel, the exact inverse of ScreenToWorld for whole
    // pixels: the tilted camera shortens the map's height by a factor no float
    // holds exactly, so a pixel's ground point often projects a hair short of
    // the pixel, which truncation would turn into the pixel above.
    NDSCameraManager::Instance()->WorldToScreenRounded(x, y, z, out);
}

Vector3 IsoState::ScreenToWorld(int sx, int sy)
{
    return NDSCameraManager::Instance()->ScreenToGround(sx, sy);
}

void IsoState::MoveAvatarOnWalkableGround(float seconds)
{
    Avatar* avatar = Avatar::Instance();
    // A copy, since the step below changes the position and a refused step must return to this
    // one.
    const Vector3 before = avatar->GetPosition();
    avatar->ApplyLocatorMotion();
    avatar->ApplyGroundTransform();
    const Vector3& after = avatar->GetPosition();
    int mapPosition[2] = {};
    WorldToScreen(mapPosition, after.x, after.y, after.z);
    if (IsWalkable(mapPosition[0], mapPosition[1]))
    {
        avatarX = mapPosition[0];
        avatarY = mapPosition[1];
    }
    else
    {
        // Puts the model back and applies the transform again, as that of the refused step had
        // already been applied; avatarX and avatarY still hold the old pixel.
        avatar->SetPosition(before.x, before.y, before.z);
        avatar->ApplyGroundTransform();
        avatar->PlayAnimation(kAvatarStandAnimation, true);
    }
    // Comes last, so a stopped avatar already advances in its standing animation.
    avatar->UpdateAnimation(kAvatarAnimationSpeed * seconds);
}

void IsoState::MoveAvatar()
{
    Avatar* avatar = Avatar::Instance();
    AvatarSteering::Input input;
    input.up = Input::IsDown(NDSInputMapperPW::kUp);
    input.down = Input::IsDown(NDSInputMapperPW::kDown);
    input.left = Input::IsDown(NDSInputMapperPW::kLeft);
    input.right = Input::IsDown(NDSInputMapperPW::kRight);
    input.touching = Input::IsDown(NDSInputMapperPW::kTouching);
    input.stylusX = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    input.stylusY = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    input.stylusOnHud = input.touching && HitTestHud(input.stylusX, input.stylusY);
    input.stylusLocked = stylusLocked;
    input.viewX = m_viewX;
    input.viewY = m_viewY;
    input.avatarX = avatarX;
    input.avatarY = avatarY;
    input.animation = avatar->GetCurrentAnimation();
    input.facing = m_facing;

    const AvatarSteering::Steering steering = AvatarSteering::Steer(input);
    if (steering.turn)
    {
        // The stylus gives a free heading, the other codes a fixed direction.
        if (steering.code == AvatarSteering::kStylus)
            avatar->SetHeading(steering.heading);
        else
            avatar->SetDirection(steering.code);
    }
    // A negative animation leaves the current one running.
    if (steering.animation >= 0)
        avatar->PlayAnimation(steering.animation, steering.immediate);
    // Stored on every call, turned or not, since the next Steer gets it as the present facing.
    m_facing = steering.code;

    // TrackCell gets m_lastCell by pointer and may rewrite it, so ShowCellInfo is handed the value
    // as it stands after the call.
    switch (AvatarSteering::TrackCell(GetAvatarCell(), keepInfoBox, &m_lastCell))
    {
    case AvatarSteering::CellEvent::kSpecialCell:
        ShowCellInfo(m_lastCell);
        break;
    case AvatarSteering::CellEvent::kHideInfoBox:
        GetInfoBox()->Hide();
        break;
    case AvatarSteering::CellEvent::kNothing:
        break;
    }
}

void IsoState::RenderOverlay()
{
    RenderStateStack states;
    states.Set(rwRENDERSTATETEXTUREFILTER, static_cast<uintptr_t>(rwFILTERLINEAR));
    RenderOverlaySprites();
}

void IsoState::RenderOverlaySprites()
{
    int scrollX = 0;
    int scrollY = 0;
    // The scroll is taken from the tile map, not from the view, so the sprites stay on the map
    // after SetViewPosition too. A sprite at x 500 with the map scrolled to 320 is drawn at 180;
    // without a map nothing is subtracted.
    if (m_tileMap != nullptr)
        m_tileMap->GetScroll(scrollX, scrollY);
    SpriteListEntry::Characters characters;
    characters.avatarX = avatarX;
    characters.avatarY = avatarY;
    characters.petX = petX;
    characters.petY = petY;
    characters.avatarDepth = avatarDepth;
    characters.petDepth = petDepth;
    for (const SpriteListEntry& entry : m_sprites)
    {
        // A negative depth means the sprite is left out.
        const int depth = entry.GetOverlayDepth(scrollX, scrollY, characters);
        if (depth >= 0)
            GraphicsManager::Instance()->DrawTexture(entry.texture, entry.xpos - scrollX, entry.ypos - scrollY, depth);
    }
}
