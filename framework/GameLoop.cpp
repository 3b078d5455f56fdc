/*
 * Builds and drops the services a state runs on, and carries a requested state change through its
 * fade. SetPendingState only records a name and argument; UpdateFade darkens the main screen,
 * hands the name to the program object through CompleteMainSwitch and brightens again. SetStateNow
 * and SwitchToPendingNow take the direct way to the program object. Init and Shutdown leave the
 * slots, the fade position and the pause flags alone, so a fade goes on across the change of state
 * it covers.
 */
#include "framework/GameLoop.h"

#include "app/input/Input.h"
#include "core/Color.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/PauseMenu.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/Sprite.h"
#include "graphics/AmbientLight.h"
#include "graphics/Font.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "graphics/TextureManager.h"
#include "graphics/World.h"
#include "platform/rw/RwTexture.h"

#include <chrono>
#include <string>
#include <vector>

namespace
{
constexpr int kAmbientFlags = Light::kLightAtomics | Light::kLightWorld | Light::kDynamicLighting;
const Color kAmbientColour(0.5f, 0.5f, 0.5f, 1.0f);
constexpr float kAmbientIntensity = 0.7f;
// The dictionary is written beside its place under a name of this run and
// renamed into it, so an interrupted first run never leaves a damaged one
// for the later runs, and two programs starting at once never share a file.
std::string TemporaryDictionaryPath()
{
    return std::string(GameLoop::kFontDictionaryPath) + "." +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".tmp";
}

int SlotIndex(int screen)
{
    // Screen and slot numbers are crossed: screen 1 uses slot 0, while 0, 2 and any other number
    // share slot 1.
    return screen == GameLoop::kSubScreen ? 0 : 1;
}
}

GameLoop::GameLoop() = default;

// Defaulted here, where the types behind the unique_ptr members are complete, as deleting them
// requires.
GameLoop::~GameLoop() = default;

void GameLoop::Assign(Slot& slot, const char* name, int arg)
{
    // A null name becomes the empty one, which in a pending slot means that nothing is requested.
    slot.name.assign(name != nullptr ? name : "");
    if (slot.name.size() > kMaxNameLength)
        slot.name.resize(kMaxNameLength);
    slot.arg = arg;
}

bool GameLoop::Init()
{
    RwGraphics* graphics = RwGraphics::Instance();
    // Later states find the renderer started; the answer tells nothing then.
    graphics->Initialise();
    graphics->CreateCamera();
    TextureManager::Instance()->Init();
    TextDisplay::Instance()->Init();
    InitFonts();
    CreateWorld();
    CreateCursor();
    m_pauseMenu = std::make_unique<PauseMenu>();
    // A font that cannot be made is logged by InitFonts and does not fail the state, so the result
    // is true either way.
    return true;
}

void GameLoop::InitFonts()
{
    // The dictionary current on entry is put back at the end, so that textures loaded later do not
    // join the font's.
    RwTexDictionary* previous = RwTexDictionaryGetCurrent();
    TextureManager* textures = TextureManager::Instance();
    FileSystem* fileSystem = FileSystem::Instance();
    if (textures->ReadDictionary(kFontDictionaryPath, false) == nullptr)
    {
        if (fileSystem->Exists(kFontDictionaryPath))
            DebugWarning("GameLoop::InitFonts: the font dictionary %s is damaged; the font is built from %s\n",
                         kFontDictionaryPath, kFontImagePath);
        // A dictionary has to be in place before the font is created, since it is what gets
        // written below.
        textures->NewDictionary();
    }

    m_font = std::make_unique<Font>();
    if (!m_font->Create(kFontImagePath, StandardFontCharset))
        DebugError("GameLoop::InitFonts: the font %s could not be made; the game shows no text\n", kFontImagePath);
    TextDisplay* display = TextDisplay::Instance();
    // The names are aliases: the display is given the same Font pointer for each, and the loop
    // keeps ownership.
    for (const char* name : kFontNames)
        display->AddFont(name, m_font.get());

    if (!fileSystem->Exists(kFontDictionaryPath))
    {
        DebugPrintf("Texture Dictionary: Write to %s\n", kFontDictionaryPath);
        const std::string temporary = TemporaryDictionaryPath();
        // The rename is tried only after a successful write. If either step fails, whatever is
        // left under the temporary name is removed.
        if (textures->WriteDictionary(temporary.c_str()) == nullptr || !fileSystem->Rename(temporary, kFontDictionaryPath))
        {
            DebugError("GameLoop::InitFonts: could not write %s\n", kFontDictionaryPath);
            fileSystem->Remove(temporary);
        }
    }
    RwTexDictionarySetCurrent(previous);
}

void GameLoop::CreateWorld()
{
    RwGraphics* graphics = RwGraphics::Instance();
    m_world = std::make_unique<World>();
    m_world->CreateWorld();
    graphics->SetWorld(m_world->GetRpWorld());
    graphics->SetCamera(graphics->GetPrimaryCamera(), true);

    m_ambientLight = std::make_unique<AmbientLight>();
    m_ambientLight->Init();
    m_ambientLight->SetFlags(kAmbientFlags);
    m_ambientLight->SetColor(kAmbientColour, kAmbientIntensity);
    m_world->AddLight(m_ambientLight.get(), true);
}

void GameLoop::CreateCursor()
{
    Texture* texture = TextureManager::Instance()->GetTexture(kCursorPath, nullptr, false);
    m_cursor = std::make_unique<TextureSprite>(texture, kCursorFrames, kCursorSize, kCursorSize);
    m_cursor->SetAnchor(kCursorAnchor, kCursorAnchor, -1);
    m_cursor->SetFrame(0);
}

void GameLoop::DestroyWorld()
{
    if (m_world != nullptr)
    {
        // The world's list names lights of the state too; only the ambient
        // light is the loop's own.
        const std::vector<Light*> lights = m_world->GetLights();
        // Walks the copy taken above, so that removing a light cannot disturb the iteration.
        for (Light* light : lights)
            m_world->RemoveLight(light);
    }
    // The scene's directional lights would otherwise outlive their world.
    GraphicsManager::Instance()->RemoveAllLights();
    // The light is freed after the world has let go of it, and the RpWorld below after the
    // renderer has been given null in its place.
    m_ambientLight.reset();
    RwGraphics::Instance()->SetWorld(nullptr);
    if (m_world != nullptr)
        m_world->DestroyRpWorld();
    m_world.reset();
}

void GameLoop::Shutdown()
{
    m_pauseMenu.reset();
    if (m_cursor != nullptr)
    {
        m_cursor->Release();
        m_cursor.reset();
    }
    // The world goes before the textures and the camera; the camera, which Init makes first among
    // these services, is destroyed last.
    DestroyWorld();
    m_font.reset();
    TextDisplay::Instance()->Exit();
    // The GL backend keeps no resource arena to empty: buffers die with
    // the objects that own them.
    TextureManager::Instance()->DeleteAll();
    RwGraphics::Instance()->DestroyCamera();
}

void GameLoop::UpdateCursorAndPause(float seconds)
{
    if (m_cursorVisible && m_cursor != nullptr)
    {
        m_cursor->x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
        m_cursor->y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
        m_cursor->depth = GraphicsManager::kNearDepth;
    }
    if (m_mainPaused && m_pauseMenuEnabled && m_pauseMenu != nullptr)
        m_pauseMenu->Update(seconds);
}

void GameLoop::CompleteMainSwitch()
{
    Slot& current = m_current[SlotIndex(kMainScreen)];
    current = m_pending[SlotIndex(kMainScreen)];
    MainProgram::Instance()->SetProject(current.name.c_str());
    m_mainSwitchDue = false;
}

void GameLoop::UpdateFade(float seconds)
{
    Slot& subPending = m_pending[SlotIndex(kSubScreen)];
    // A sub-screen request takes two updates: the first marks it due, the next copies it to the
    // current slot and clears it.
    if (m_subSwitchDue)
    {
        // The sub-screen has no states of its own to switch: its request is
        // taken over and done, so it never holds the states' updates back.
        m_current[SlotIndex(kSubScreen)] = subPending;
        subPending = Slot();
        m_subSwitchDue = false;
    }
    else if (!subPending.name.empty())
    {
        m_subSwitchDue = true;
    }

    // Runs one update after the screen was set to black. The fade position does not advance in
    // this update, and the pending slot stays filled so that the brightening half still runs.
    if (m_mainSwitchDue)
    {
        CompleteMainSwitch();
        return;
    }
    Slot& mainPending = m_pending[SlotIndex(kMainScreen)];
    if (mainPending.name.empty())
        return;

    GraphicsManager* graphics = GraphicsManager::Instance();
    const float old = m_fadePosition;
    m_fadePosition = old + seconds * kFadeSpeed;
    // Brightness falls from 0 to -16 on the way to 256: at position 128 it is -128 / 16 = -8.
    if (m_fadePosition < kFadeDark)
    {
        graphics->SetBrightness(-m_fadePosition / kFadeUnitsPerStep, GraphicsManager::kMainScreen);
    }
    else if (old < kFadeDark)
    {
        // Tested on the old position, so a long frame cannot skip the switch: from 0, a step of
        // 1.2 seconds lands at 576, past both limits, and still stops here first.
        graphics->SetBrightness(GraphicsManager::kBlack, GraphicsManager::kMainScreen);
        m_mainSwitchDue = true;
    }
    else if (m_fadePosition < kFadeEnd)
    {
        // The way back up: at position 384 the brightness is (384 - 512) / 16 = -8, reaching 0 at
        // 512.
        graphics->SetBrightness((m_fadePosition - kFadeEnd) / kFadeUnitsPerStep, GraphicsManager::kMainScreen);
    }
    else
    {
        // The request is cleared only now, so HasPendingState stays true through the brightening
        // half, after the new state has become current.
        mainPending = Slot();
        m_fadePosition = 0.0f;
        graphics->SetBrightness(0.0f, GraphicsManager::kMainScreen);
    }
}

void GameLoop::DrawOverlay()
{
    // The menu comes first, the cursor after it and the dimming last.
    if (m_mainPaused && m_pauseMenuEnabled && m_pauseMenu != nullptr)
        m_pauseMenu->Render();
    if (m_cursorVisible && m_cursor != nullptr)
        m_cursor->Render();
    GraphicsManager::Instance()->DrawDimming();
}

void GameLoop::SetPendingState(const char* name, int screen, int arg)
{
    Assign(m_pending[SlotIndex(screen)], name, arg);
}

bool GameLoop::HasPendingState(int screen) const
{
    return !m_pending[SlotIndex(screen)].name.empty();
}

bool GameLoop::IsPaused(int screen) const
{
    if (IsSubScreen(screen))
        return m_subPaused;
    if (IsMainScreen(screen))
        return m_mainPaused;
    // A number that stands for no screen counts as not paused.
    return false;
}

void GameLoop::SetPaused(bool paused, int screen, bool cursorAfterPause, bool menuEnabled)
{
    if (IsSubScreen(screen))
        m_subPaused = paused;
    else if (IsMainScreen(screen))
        m_mainPaused = paused;
    m_pauseMenuEnabled = menuEnabled;
    if (m_pauseMenu != nullptr)
        m_pauseMenu->SetCursorAfterPause(cursorAfterPause);
}

int GameLoop::GetStateArg(int screen) const
{
    if (IsSubScreen(screen) || IsMainScreen(screen))
        return m_current[SlotIndex(screen)].arg;
    return 0;
}

const char* GameLoop::GetStateName(int screen) const
{
    // The pointer belongs to the slot's string and goes stale when the slot is next assigned.
    return m_current[SlotIndex(screen)].name.c_str();
}

const char* GameLoop::GetPendingStateName(int screen) const
{
    return m_pending[SlotIndex(screen)].name.c_str();
}

int GameLoop::GetPendingStateArg(int screen) const
{
    const Slot& pending = m_pending[SlotIndex(screen)];
    // A request made with an empty name may still hold an argument, but it counts as none.
    return pending.name.empty() ? 0 : pending.arg;
}

void GameLoop::SetStateNow(const char* name, int screen, int arg)
{
    Slot& current = m_current[SlotIndex(screen)];
    Assign(current, name, arg);
    // Sub-screen names are recorded without telling the program object, as that screen has no
    // states to switch.
    if (!IsSubScreen(screen))
        MainProgram::Instance()->SetProject(current.name.c_str());
}

void GameLoop::SwitchToPendingNow()
{
    Slot& pending = m_pending[SlotIndex(kMainScreen)];
    if (pending.name.empty())
        return;
    // The name passed on points into the pending slot, so the slot may be cleared only after the
    // call.
    SetStateNow(pending.name.c_str(), kMainScreen, pending.arg);
    pending = Slot();
}
