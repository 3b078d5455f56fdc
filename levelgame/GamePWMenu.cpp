/*
 * Runs the front-end menu as one game state, from building its services to tearing them down. Init
 * sets up graphics, casts, the world, the tools and the settings in an order where later steps use
 * earlier ones, and then opens Update and Render through m_loaded. Update advances the menu, the
 * camera control and the world and carries out queued deletions; Render draws the world, the menu
 * and the developer overlays in separate camera updates of one frame. Editor commands arrive
 * through SystemMessage and server messages through HandleMessage, and both lead to the same
 * settings and game element methods. Exit deletes the elements, lights and tools the menu owns.
 */
#include "levelgame/GamePWMenu.h"

#include "app/RenderWindow.h"
#include "app/input/Input.h"
#include "app/input/InputController.h"
#include "app/input/InputMapperGamePW.h"
#include "core/BuildStamp.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/MemTrack.h"
#include "core/MessageServer.h"
#include "core/PerformanceTimer.h"
#include "core/SettingsManager.h"
#include "devtools/ObjectSettingsDialog.h"
#include "devtools/PositionEditor.h"
#include "devtools/RemoteEditor.h"
#include "framework/LoadingScreen.h"
#include "graphics/AmbientLight.h"
#include "graphics/Camera.h"
#include "graphics/CameraControl.h"
#include "graphics/Cast.h"
#include "graphics/DebugDisplay.h"
#include "graphics/DebugMenu.h"
#include "graphics/DirectionalLight.h"
#include "graphics/Fog.h"
#include "graphics/Font.h"
#include "graphics/Frame.h"
#include "graphics/Immediate3DCache.h"
#include "graphics/MotionBlur.h"
#include "graphics/RenderEngine.h"
#include "graphics/RenderWareUtil.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "graphics/TextManager.h"
#include "graphics/TextureManager.h"
#include "graphics/TextureUtil.h"
#include "graphics/World.h"
#include "levelgame/EditorCommands.h"
#include "levelgame/GamePW.h"
#include "levelgame/GameParameters.h"
#include "levelgame/GameSettings.h"
#include "levelgame/LevelSettings.h"
#include "levelgame/SaveData.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuClump.h"
#include "levelgame/menu/PWMenu.h"
#include "platform/gui/GuiDialog.h"
#include "platform/os/Clock.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"
#include "scene/GameElement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>

PW_REGISTER_CLASS(GameStateRegistry, GameState, GamePWMenu)

namespace
{
constexpr const char* kOwner = "GamePWMenu";

// Goes into the player argument of ActionActive, because kActionKeyPressed takes a key code in
// that place.
constexpr int kKeyF12 = 123;

// Image and depth together start a fresh picture. Depth alone is for the menu pass of Render,
// which has to keep the picture the world pass left.
constexpr int kClearImageAndDepth = 3;
constexpr int kClearDepth = 2;
constexpr int kLightFlags = 259;
// The changelist the build stamp shows.
constexpr int kChangelist = 0;

// What the loading screen expects a return from a level to take.
constexpr float kReturnLoadingSeconds = 6.0f;

// The settings files of "load settings" and "save settings", in their order.
struct SettingsFile
{
    // Looked up with LevelSettings::FindCast; when no cast is found, the file is reported and
    // skipped.
    const char* cast;
    const char* folder;
    const char* file;
};
// Unlike kInitSettings this list includes "platform". The "savedata" cast is in neither, since it
// is read and written only on the server messages for game data.
constexpr SettingsFile kAllSettings[] = {
    {"misc", "<CP>\\menu\\settings\\misc\\", "misc.txt"},
    {"display", "<CP>\\menu\\settings\\display\\", "display.txt"},
    {"global", "<CP>\\settings\\global\\", "global.txt"},
    {"sfx", "<CP>\\settings\\global\\", "sfx.txt"},
    {"tracks", "<CP>\\settings\\global\\", "tracks.txt"},
    {"level", "<CP>\\menu\\settings\\level\\", "level.txt"},
    {"platform", "<PP>\\settings\\", "platform.txt"},
};
// The files Init reads, from the settings pack.
constexpr SettingsFile kInitSettings[] = {
    {"misc", "<CP>\\menu\\settings\\misc\\", "misc.txt"},
    {"display", "<CP>\\menu\\settings\\display\\", "display.txt"},
    {"global", "<CP>\\settings\\global\\", "global.txt"},
    {"sfx", "<CP>\\settings\\global\\", "sfx.txt"},
    {"level", "<CP>\\menu\\settings\\level\\", "level.txt"},
    {"tracks", "<CP>\\settings\\global\\", "tracks.txt"},
};
// Mounted only while LoadInitialSettings runs, so later loads do not read from it.
constexpr const char* kSettingsPack = "<PP>\\settings\\settings.dat";

// Init fetches misc, display, global, platform and savedata from these by name and uses the result
// without a test, so those names must stay in the list.
constexpr const char* kCasts[] = {"misc",   "global", "sfx",    "bikes",    "display",
                                  "objects", "level",  "tracks", "platform", "savedata"};

// The objects browser after Init, after a creation and after a deletion.
constexpr LevelSettings::CastBranch kInitBranches[] = {
    {"misc", "Misc"},       {"display", "Display"}, {"global", "Global"}, {"sfx", "SFX"},
    {"objects", "Objects"}, {"level", "Level"},     {"tracks", "Tracks"}, {"savedata", "Save Data"},
};
constexpr LevelSettings::CastBranch kCreateBranches[] = {
    {"misc", "Misc"}, {"display", "Display"}, {"global", "Global"},     {"sfx", "SFX"},
    {"level", "Level"}, {"objects", "Objects"}, {"platform", "Platform"},
};
constexpr LevelSettings::CastBranch kDeleteBranches[] = {
    {"misc", "Misc"}, {"display", "Display"}, {"global", "Global"},
    {"sfx", "SFX"},   {"objects", "Objects"}, {"level", "Level"},
};
// Tells RebuildBrowser which of the three branch lists to show. They differ in content as well as
// order: Platform appears only after a creation, Tracks and Save Data only after Init.
enum BrowserList
{
    kBrowserInit,
    kBrowserCreate,
    kBrowserDelete,
};

// The menu fonts and the names each is registered under. The last "debug"
// replaces the first, so the stamp and the messages are set in the menu's
// own lettering.
const std::vector<GamePW::FontFile> kMenuFonts = {
    {"debug.tga", {"debug"}},
    {"menu_title.tga", {"title"}},
    {"hud_1.tga", {"hud"}},
    {"bar.tga", {"bar"}},
    {"pc_buttons.tga", {"button", "buttons"}},
    {"japan.tga",
     {"japan", "normal", "text", "deselected", "selected", "default", "HUDwhite", "heading", "debug"}},
};
// Lies below the <LP> shortcut, so it can be resolved only between the AddShortcut in Init and the
// RemoveShortcut in Exit.
constexpr const char* kTextureDictionary = "<LP>\\textures.dict";

// Belongs to no instance, so an observer set once stays in place across starts of the menu.
GamePWMenu::PresentObserver g_presentObserver;
// Both live for the whole run: the screenshots and the unnamed elements of
// the menu count on across its starts, apart from the level state's.
int g_menuScreenshotCounter = 1;
int g_menuCreationCounter = 0;

int ScreenshotCounter()
{
    return g_menuScreenshotCounter;
}

// Any value other than exactly zero counts as active, negative ones included.
bool ActionActive(int action, int player)
{
    return InputController::Instance()->GetValue(action, player) != 0.0f;
}

// A configuration switch that may be absent (then off) without a warning.
bool ConfigSwitch(const char* key)
{
    SettingsManager* config = SettingsManager::Instance();
    return config->HasKey(key) && config->GetBool(key);
}

void ShowStep(int step)
{
    LoadingScreen::Instance()->ShowStep(step, true);
}

// The project folder with the menu folder below it; the project path of the
// configuration may or may not end with a separator.
std::string MenuFolderPath()
{
    std::string folder = ProjectFolder();
    // Both "D:\game" and "D:\game\" end up with a single separator before the menu folder. The
    // test for an empty string comes first because back() may not be called on one.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder + GamePWMenu::kMenuFolder;
}

// The developer windows the log keeps; headless runs have none.
void ShowDebugWindow(platform::gui::Dialog* dialog)
{
    // Callers pass the result of a dynamic_cast, so null also stands for a window that is not a
    // gui dialog.
    if (dialog == nullptr)
        return;
    dialog->Show(true);
    dialog->BringToFront();
}
}

// Replaces the earlier observer; an empty one turns the calls off, since Present tests it before
// each call.
void GamePWMenu::SetPresentObserver(PresentObserver observer)
{
    g_presentObserver = std::move(observer);
}

int GamePWMenu::GetScreenshotCounter()
{
    return ScreenshotCounter();
}

GamePWMenu::GamePWMenu()
{
    // A level started from here plays the level the menu chose, not the
    // one the configuration names.
    GameParameters::Instance()->useConfiguredLevel = false;
}

// Deletes none of the raw pointers the menu holds, so Exit has to run before the object goes away.
GamePWMenu::~GamePWMenu() = default;

// The observer is called after the frame has ended, with the pass that tells splash, cleared and
// menu frames apart. Frames that Render abandons do not come through here and are not reported.
void GamePWMenu::Present(Pass pass)
{
    RwGraphics::Instance()->EndFrame(true);
    if (g_presentObserver)
        g_presentObserver(pass);
}

bool GamePWMenu::Init()
{
    PerformanceTimer timer;
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->Initialise();
    graphics->CreateCamera();

    GameParameters* parameters = GameParameters::Instance();
    // Only the first start of the program shows the splash and goes through the clearing states. A
    // return from a level goes straight to the menu state behind the loading screen. The flag is
    // dropped at the end of Init.
    if (parameters->firstStart)
    {
        m_flowState = kFlowClearScreen;
        ShowStartupSplash();
    }
    else
    {
        m_flowState = kFlowMenu;
        LoadingScreen::Instance()->Begin(kReturnLoadingSeconds, true);
    }
    ShowStep(1);

    // Raised before it is given to MemTrack as the section. Exit passes the same count to
    // DumpUnfreed, so it must not change while the menu runs.
    ++parameters->levelLoadCount;
    MemTrack::Instance()->SetSection(parameters->levelLoadCount);
    MessageServer::Instance()->Create();
    m_clearColour = Color(0.0f, 0.0f, 0.0f, 1.0f);

    FileSystem* fileSystem = FileSystem::Instance();
    const std::string levelPath = MenuFolderPath();
    DebugPrintf("Setting level path to: %s\n", levelPath.c_str());
    fileSystem->AddShortcut("<LP>", levelPath);
    // The two packs have different lifetimes: the pictures pack is taken out again at the end of
    // Init, while the screens pack stays until Exit.
    fileSystem->AddDataFile(kMenuScreensPack, true);
    fileSystem->AddDataFile(kMenuPicturesPack, true);

    TextureManager::Instance()->Init();
    Immediate3DCache::Instance()->Init();
    DebugDisplay::Instance()->Init();
    // Without the dictionary the menu's textures are read one by one into a
    // new one, which is written for the next start.
    if (ConfigSwitch("fastLoading") && TextureManager::Instance()->ReadDictionary(kTextureDictionary, false) == nullptr)
        TextureManager::Instance()->NewDictionary();
    ShowStep(2);

    TextManager::Instance()->LoadLanguage();
    TextDisplay::Instance()->Init();
    LoadFonts();
    ShowStep(3);
    // Has to come before the first AddMember below and before the settings are loaded, as both
    // look the casts up by name.
    CreateCasts();
    ShowStep(4);

    // CreateWorld goes before SetWorld, which is handed the RpWorld it makes.
    m_world = new World();
    m_world->CreateWorld();
    graphics->SetWorld(m_world->GetRpWorld());
    graphics->SetCamera(graphics->GetPrimaryCamera(), true);

    PWMenu* menu = PWMenu::Instance();
    menu->Init(false);
    MenuClump::InitSystem(false, m_world);
    ShowStep(7);
    menu->SetMenu("preload");
    ShowStep(8);

    // The handheld screens' mapper answers the low action numbers first (the
    // earliest mapper has the last word), which would hide the game mapper's
    // camera and menu keys; it stands aside while the menu runs.
    Input::Instance()->UnregisterMapper();
    m_inputMapper = new InputMapperGamePW();
    InputController::Instance()->RegisterInputMapper(m_inputMapper);
    CastManager* casts = CastManager::Instance();
    casts->GetCast("misc")->AddMember(RemoteEditor::Instance(), "Remote Editor", false);
    // From here on HandleMessage can be called; it needs the message server created near the top
    // of Init.
    m_listenerId = MessageServer::Instance()->RegisterListener(this);
    DebugPrintf("new renderengine.\n");
    m_renderEngine = new RenderEngine();

    // The browser's own allocations are the developer's, not the menu's.
    MemTrack::Instance()->SetIgnore(true);
    m_objectsBrowser = new CObjectSettingsDialog();
    MemTrack::Instance()->SetIgnore(false);
    RenderWindow::Get().SetFocus();
    // These objects join their casts before LoadInitialSettings hands the casts to LevelSettings.
    // They are shared instances that Exit takes out of the casts but does not delete.
    casts->GetCast("misc")->AddMember(DebugDisplay::Instance(), "Debug Display", false);
    casts->GetCast("display")->AddMember(&g_rwGraphicsSettings, "RenderWare", false);
    casts->GetCast("global")->AddMember(GameSettings::Instance(), "Game Settings", false);
    casts->GetCast("platform")->AddMember(MotionBlur::Instance(), "MotionBlur", false);
    casts->GetCast("savedata")->AddMember(SaveGamePC::Instance(), "Save Data", false);

    m_positionEditor = new PositionEditor();
    casts->GetCast("misc")->AddMember(m_positionEditor, "Position Editor", false);
    CreateLights();
    // AddRenderObject makes the render object list the owner. m_fog is a second pointer to the
    // same object, which is why Exit only sets it to null.
    m_fog = new Fog();
    AddRenderObject(m_fog);
    casts->GetCast("display")->AddMember(m_fog, "Fog", false);

    // When the registry has no such control the list stays empty, a case that Update,
    // NextCameraControl and Exit each allow for.
    if (CameraControl* control = CameraControlRegistry().Create("FreeCameraControl", true))
    {
        m_cameraControls.push_back(control);
        casts->GetCast("misc")->AddMember(control, "Cameras|Free Camera", false);
    }
    m_currentCameraControl = 0;
    // The control at m_currentCameraControl is the active one. NextCameraControl and Exit rely on
    // this when they deactivate it.
    if (!m_cameraControls.empty())
        m_cameraControls[0]->Activate();

    casts->Dump();
    RebuildBrowser(kBrowserInit);

    // A settings file may create dynamic objects, and each creation rebuilds the browser with its
    // own branch list and selects the new element. The browser has to exist by now for that to
    // work.
    LoadInitialSettings();
    ShowStep(9);
    menu->SetMenu("start");

    // Runs after the start menu has been set, so the textures read up to here are in the
    // dictionary. With fastLoading on and no file yet, the read above gave null and started a new
    // dictionary; it is written here and the next start can read it. An existing file is left as
    // it is.
    if (ConfigSwitch("fastLoading") && !fileSystem->Exists(kTextureDictionary))
    {
        PrepareTextureDictionary(RwTexDictionaryGetCurrent(), "<PP>\\textures_32bit.txt");
        TextureManager::Instance()->WriteDictionary(kTextureDictionary);
    }

    // A game element made by the settings just loaded selected itself; the
    // menu starts with nothing in the position editor's hands.
    if (m_objectsBrowser != nullptr)
        m_objectsBrowser->Tree().SelectItem(0);
    fileSystem->RemoveDataFile(kMenuPicturesPack);
    ShowStep(10);
    // Update and Render return false until this is set, so neither touches a half-built menu.
    m_loaded = true;
    LoadingScreen::Instance()->End(true);

    DebugPrintf("PERFORMANCE TIMER: %s: %f sec\n", "TIMER: GamePWMenu Init: ", static_cast<double>(timer.Seconds()));
    parameters->firstStart = false;
    return true;
}

// Fills m_fonts, which Exit clears. The order of kMenuFonts matters here, since a later font takes
// over a name from an earlier one.
void GamePWMenu::LoadFonts()
{
    GamePW::LoadFontSet("menufonts.dict", GamePW::LevelFolderForLog(), kMenuFonts, m_fonts);
}

void GamePWMenu::CreateCasts()
{
    CastManager* casts = CastManager::Instance();
    for (const char* name : kCasts)
        casts->CreateCast(name);
}

// Needs m_world and the "display" cast. The lights are not kept in members: Exit finds them again
// through the world's light list and deletes them there.
void GamePWMenu::CreateLights()
{
    Cast* display = CastManager::Instance()->GetCast("display");
    Light* ambient = new AmbientLight();
    Light* directional = new DirectionalLight();
    const std::pair<Light*, const char*> lights[] = {{ambient, "Ambient Light"}, {directional, "Directional Light"}};
    for (const auto& [light, name] : lights)
    {
        light->Init();
        light->SetFlags(kLightFlags);
        m_world->AddLight(light, true);
        display->AddMember(light, name, false);
    }
}

// The pack is mounted around the loop, so the paths in kInitSettings can be answered from it, and
// removed right after the last file.
void GamePWMenu::LoadInitialSettings()
{
    FileSystem* fileSystem = FileSystem::Instance();
    fileSystem->AddDataFile(kSettingsPack, true);
    for (const SettingsFile& entry : kInitSettings)
        LoadSettings(entry.cast, entry.folder, entry.file);
    fileSystem->RemoveDataFile(kSettingsPack);
}

// Blocks until the splash is over, presenting frames itself because the normal Update and Render
// are not running yet. A picture that cannot be read is no error: the cleared frames and the
// pauses still happen.
void GamePWMenu::ShowStartupSplash()
{
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* camera = graphics->GetPrimaryCamera();
    RwImageSetPath(FileSystem::Instance()->ResolvePath(kSplashFolder).c_str());
    RwTexture* texture = RwTextureRead(kSplashPicture, nullptr);
    // One pause before the loop and one after each frame, so three frames would mean four pauses.
    platform::SleepMilliseconds(kSplashPauseMilliseconds);
    for (int frame = 0; frame < kSplashFrames; ++frame)
    {
        graphics->BeginFrame();
        if (camera != nullptr)
        {
            camera->Clear(m_clearColour, kClearImageAndDepth);
            RwRaster* picture = texture != nullptr ? RwTextureGetRaster(texture) : nullptr;
            RwRaster* target = camera->GetFrameRaster();
            // The context is pushed last, after both rasters are known to exist, so a pop is owed
            // only inside this block.
            if (picture != nullptr && target != nullptr && RwRasterPushContext(target) != nullptr)
            {
                // Covers the whole camera raster, so the picture is stretched to the screen
                // whatever its own size or proportions.
                const RwRect whole{0, 0, RwRasterGetWidth(target), RwRasterGetHeight(target)};
                RwRasterRenderScaled(picture, &whole);
                RwRasterPopContext();
            }
        }
        Present(Pass::Splash);
        platform::SleepMilliseconds(kSplashPauseMilliseconds);
    }
    if (texture != nullptr)
        RwTextureDestroy(texture);
}

// Presents all its frames within one call, so the Update that calls it takes that long. Without a
// camera the frames are still begun and presented, just not cleared.
void GamePWMenu::ClearScreen()
{
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* camera = graphics->GetPrimaryCamera();
    for (int frame = 0; frame < kClearedFrames; ++frame)
    {
        graphics->BeginFrame();
        if (camera != nullptr)
            camera->Clear(m_clearColour, kClearImageAndDepth);
        Present(Pass::Cleared);
    }
}

// Takes things apart so that users let go before what they use is deleted: casts are emptied
// before their members are freed, and the listener leaves before the server is destroyed. m_loaded
// drops first, which stops Update and Render.
bool GamePWMenu::Exit()
{
    m_loaded = false;
    FileSystem* fileSystem = FileSystem::Instance();
    fileSystem->RemoveDataFile(kMenuScreensPack);

    CastManager* casts = CastManager::Instance();
    for (int index = 0; index < casts->GetCastCount(); ++index)
    {
        Cast* cast = casts->GetCastByIndex(index);
        // Takes member 0 until none is left, because each removal shortens the list. A rising
        // index would skip: with A, B and C it would remove A, then C, and leave B. Removal ends
        // only the membership; the objects the menu owns are deleted further down.
        while (cast != nullptr && cast->GetMemberCount() > 0)
            cast->RemoveMember(cast->GetMember(0)->GetObject());
    }
    casts->Clear();
    fileSystem->RemoveShortcut("<LP>");
    PWMenu::Instance()->Exit();

    // The range test also covers an empty list, where the index is still 0 but 0 < 0 fails. It
    // must come before the controls are deleted.
    if (m_currentCameraControl >= 0 && m_currentCameraControl < static_cast<int>(m_cameraControls.size()))
        m_cameraControls[static_cast<size_t>(m_currentCameraControl)]->Deactivate();

    RwGraphics* graphics = RwGraphics::Instance();
    if (m_world != nullptr)
    {
        // The pointer is copied first, then the light leaves the world, and only then is it
        // deleted, so the world's list does not hold a freed light. The loop ends because each
        // round takes one out.
        while (!m_world->GetLights().empty())
        {
            Light* light = m_world->GetLights().front();
            m_world->RemoveLight(light);
            delete light;
        }
    }
    // The graphics object has to forget the world before DestroyRpWorld takes it away.
    graphics->SetWorld(nullptr);

    // DeleteGameElement moves an element from the first list to the second, so an element is in
    // one of them only and is freed once.
    for (GameElement* element : m_gameElements)
        delete element;
    m_gameElements.clear();
    for (GameElement* element : m_detachedElements)
        delete element;
    m_detachedElements.clear();
    if (m_world != nullptr)
        m_world->DestroyRpWorld();
    delete m_world;
    m_world = nullptr;

    m_fonts.clear();
    for (RenderObject* object : m_renderObjects)
        delete object;
    m_renderObjects.clear();
    m_fog = nullptr;

    if (m_inputMapper != nullptr)
        InputController::Instance()->UnregisterInputMapper(m_inputMapper);
    delete m_inputMapper;
    m_inputMapper = nullptr;
    // Undoes the UnregisterMapper of Init, so the handheld screens get their mapper back once the
    // menu's own is gone.
    Input::Instance()->RegisterMapper();
    delete m_renderEngine;
    m_renderEngine = nullptr;

    // Mirrors the pair in Init: the browser's memory was not tracked when taken, so its release is
    // kept out of the tracking too.
    MemTrack::Instance()->SetIgnore(true);
    if (m_objectsBrowser != nullptr)
        m_objectsBrowser->DestroyWindow();
    delete m_objectsBrowser;
    m_objectsBrowser = nullptr;
    MemTrack::Instance()->SetIgnore(false);

    for (CameraControl* control : m_cameraControls)
        delete control;
    m_cameraControls.clear();
    m_currentCameraControl = 0;

    delete m_positionEditor;
    m_positionEditor = nullptr;
    MessageServer* server = MessageServer::Instance();
    server->UnregisterListener(this);
    m_listenerId = -1;
    MenuClump::ShutdownSystem();

    TextureManager::Instance()->DeleteAll();
    DebugDisplay::Instance()->Exit();
    Immediate3DCache::Instance()->Exit();
    TextManager::Instance()->Clear();
    TextDisplay::Instance()->Exit();
    server->Destroy();
    // Requests still waiting point at elements deleted above, so they are dropped without being
    // looked at. The server is gone by now and can add no more.
    m_deletionQueue.clear();

    // The renderer keeps no free lists of its own to purge.
    DebugPrintf("RwFreeListPurgeAllFreeLists: %d\n", 0);
    graphics->DestroyCamera();
    // Comes after the releases above so that they do not show up as leaks. Leaks raise an alert
    // only; Exit still returns true.
    const int unfreed = MemTrack::Instance()->DumpUnfreed(GameParameters::Instance()->levelLoadCount);
    if (unfreed > 0)
        DebugAlert("!!! Memory leaks in Menu !!!\n%d bytes not freed\n", unfreed);
    return true;
}

// Returns false only while the menu is not loaded. The tools, developer keys and deletions are
// handled in every flow state; only the menu, the camera control and the world wait for kFlowMenu.
bool GamePWMenu::Update(float seconds)
{
    if (!m_loaded)
        return false;

    RemoteEditor* remoteEditor = RemoteEditor::Instance();
    remoteEditor->Update();
    // The index needs no range test here: Init sets it to 0 and NextCameraControl wraps it at the
    // size of the list.
    CameraControl* control = m_cameraControls.empty()
                                 ? nullptr
                                 : m_cameraControls[static_cast<size_t>(m_currentCameraControl)];
    remoteEditor->UpdateCamera(control);

    RwGraphics* graphics = RwGraphics::Instance();
    switch (m_flowState)
    {
    // On the first start the first update presents the cleared frames, the second only moves the
    // state on, and the third is the first to advance the menu.
    case kFlowClearScreen:
        ClearScreen();
        m_flowState = kFlowSettle;
        break;
    case kFlowSettle:
        m_flowState = kFlowMenu;
        break;
    default:
        PWMenu::Instance()->Update(seconds);
        DebugMenu::Instance()->Update(seconds);
        graphics->SetCamera(graphics->GetPrimaryCamera(), true);
        DebugDisplay::Instance()->Update(seconds);
        if (control != nullptr)
        {
            control->Update(seconds);
            if (Camera* camera = graphics->GetCamera())
            {
                Frame frame(camera->GetFrame());
                control->Apply(frame);
            }
        }
        if (m_world != nullptr)
            m_world->Update(seconds);
        break;
    }

    // The target is taken from the browser anew in each update and before the editor's own Update,
    // so a changed selection counts in the same frame.
    if (m_positionEditor != nullptr && m_objectsBrowser != nullptr)
        m_positionEditor->SetTarget(m_objectsBrowser->GetSelectedObject());
    UpdateDeveloperKeys();
    if (m_positionEditor != nullptr)
        m_positionEditor->Update(seconds);

    // Swapped out first, so that a request arriving during a deletion lands in the empty member
    // queue and waits for the next update instead of changing the vector being walked. An element
    // queued twice does no harm: the second call no longer finds it in m_gameElements and only
    // repeats the cast removal and the browser rebuild.
    std::vector<GameElement*> queue;
    queue.swap(m_deletionQueue);
    for (GameElement* element : queue)
        DeleteGameElement(element);

    if (PrimaryCamera* camera = graphics->GetPrimaryCamera())
    {
        Frame frame(camera->GetFrame());
        frame.Reset();
    }
    return true;
}

// The object settings key goes through SystemMessage, where the shared editor commands get it
// first; none of the menu's own commands has that name. The other keys act directly.
void GamePWMenu::UpdateDeveloperKeys()
{
    if (ActionActive(InputMapperGamePW::kActionObjectSettings, InputMapperGamePW::kAnyPlayer))
        SystemMessage("show objectsettings", nullptr, nullptr);
    if (ActionActive(InputMapperGamePW::kActionMessagesWindow, InputMapperGamePW::kAnyPlayer))
        ShowDebugWindow(dynamic_cast<platform::gui::Dialog*>(Debug::Instance()->GetMessageWindow()));
    if (ActionActive(InputMapperGamePW::kActionWatchesWindow, InputMapperGamePW::kAnyPlayer))
        ShowDebugWindow(dynamic_cast<platform::gui::Dialog*>(Debug::Instance()->GetWatchesWindow()));
    if (ActionActive(InputMapperGamePW::kActionNextCameraControl, InputMapperGamePW::kAnyPlayer))
        NextCameraControl();
}

// Deactivates the old control before activating the next, so two are not active at once. With
// three controls, index 2 goes to (2 + 1) % 3 = 0; with one, the same control is switched off and
// on again.
void GamePWMenu::NextCameraControl()
{
    if (m_cameraControls.empty())
        return;
    m_cameraControls[static_cast<size_t>(m_currentCameraControl)]->Deactivate();
    m_currentCameraControl = (m_currentCameraControl + 1) % static_cast<int>(m_cameraControls.size());
    m_cameraControls[static_cast<size_t>(m_currentCameraControl)]->Activate();
}

// Every frame begun here must be ended, either by Present at the bottom or by the abandon helper.
// The early returns above BeginFrame owe no such call.
bool GamePWMenu::Render()
{
    if (!m_loaded)
        return false;
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* primary = graphics->GetPrimaryCamera();
    Camera* current = graphics->GetCamera() != nullptr ? graphics->GetCamera() : primary;
    if (primary == nullptr || current == nullptr)
        return false;
    TextDisplay* display = TextDisplay::Instance();
    display->SetViewport(0.0f, 0.0f, current->GetWidth(), current->GetHeight());
    graphics->BeginFrame();

    // A pass whose update cannot begin ends the frame unseen, so no half-drawn
    // picture is shown.
    auto abandon = [graphics]() {
        graphics->EndFrame(false);
        return false;
    };

    primary->Clear(m_clearColour, kClearImageAndDepth);
    graphics->SetCamera(primary, true);
    if (!primary->BeginUpdate())
        return abandon();
    display->SetTextScale(1.0f, 1.0f);
    // Only queues the world; the drawing happens in the Render call below, which therefore has to
    // stay between BeginUpdate and EndUpdate.
    if (m_world != nullptr)
        m_renderEngine->AddOpaque(m_world);
    m_renderEngine->Render();
    // The render state takes its value as a pointer, so null means fog off. It is set again in the
    // menu pass, so the menu does not depend on what the world left behind.
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, nullptr);
    if (!primary->EndUpdate())
        return abandon();

    // Clears depth but not the image: the world stays visible as the background, while its depth
    // values can no longer hide parts of the menu.
    primary->Clear(m_clearColour, kClearDepth);
    if (!primary->BeginUpdate())
        return abandon();
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, nullptr);
    PWMenu::Instance()->Render();
    primary->EndUpdate();
    // The menu leaves its centred text box behind; what is printed from here
    // on is placed on the whole camera.
    display->SetViewport(0.0f, 0.0f, primary->GetWidth(), primary->GetHeight());

    graphics->SetCamera(primary, true);
    // No clear before this pass, so the developer output is laid over the finished menu.
    if (!primary->BeginUpdate())
        return abandon();
    DebugDisplay::Instance()->Render();
    if (PWMenu::Instance()->GetMenuName() == "main")
        RenderBuildStamp();
    if (m_positionEditor != nullptr)
        m_positionEditor->Render();
    if (ConfigSwitch("OnScreenMessages"))
    {
        display->SetViewport(0.0f, 0.0f, primary->GetWidth(), primary->GetHeight());
        RenderOnScreenMessages();
    }
    DebugMenu::Instance()->Render();
    primary->EndUpdate();
    Present(Pass::Menu);
    // Runs after Present, so it grabs a finished frame. The key is read in there too and goes
    // unread in a frame that was abandoned.
    TakeScreenshot();
    return true;
}

// Saves and restores the default alignment by hand next to PushStyle and PopStyle, so text printed
// later keeps its own settings.
void GamePWMenu::RenderBuildStamp()
{
    TextDisplay* display = TextDisplay::Instance();
    const TextAlign alignment = display->GetDefaultHAlign();
    display->SetDefaultHAlign(kTextAlignLeft);
    display->PushStyle();
    display->SetFont("debug");
    // The build carries no changelist number of its own (CHANGELIST: wire one
    // here when the build is given one); date and time are the program's.
    const std::string changelist = "Changelist: " + std::to_string(kChangelist);
    const std::string date = std::string("Build Date: ") + BuildDate();
    // Keeps the first five characters, so 14:05:37 is shown as 14:05. A shorter text is taken
    // whole.
    const std::string time = std::string("Build Time: ") + std::string(BuildTime()).substr(0, 5);
    display->PrintAt(changelist.c_str(), kStampX, kStampChangelistY);
    display->PrintAt(date.c_str(), kStampX, kStampDateY);
    display->PrintAt(time.c_str(), kStampX, kStampTimeY);
    display->PopStyle();
    display->SetDefaultHAlign(alignment);
}

// Prints the text line by line. For "ab\n\ncd" it puts "ab" at y 20, an empty line at 36 and "cd"
// at 52. A newline at the very end adds no further line, and empty text prints nothing.
void GamePWMenu::RenderOnScreenMessages()
{
    constexpr float kX = 20.0f;
    constexpr float kFirstY = 20.0f;
    constexpr float kLineHeight = 16.0f;
    constexpr float kScale = 1.5f;
    const std::string text = Debug::Instance()->GetHudText();
    TextDisplay* display = TextDisplay::Instance();
    const TextAlign alignment = display->GetDefaultHAlign();
    display->SetDefaultHAlign(kTextAlignLeft);
    display->PushStyle();
    display->SetFont("debug");
    display->SetTextScale(kScale, kScale);
    float y = kFirstY;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        // Needed for the last line: npos + 1 would wrap to 0, and the loop would start over from
        // the beginning without end.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        display->PrintAt(line.c_str(), kX, y);
        y += kLineHeight;
        start = end + 1;
    }
    display->PopStyle();
    display->SetDefaultHAlign(alignment);
}

// The key flips a request instead of saving at once. The request is cleared only after an image
// was grabbed and passed on, so a failed grab is tried again in the next frame, and a second press
// before then cancels it.
void GamePWMenu::TakeScreenshot()
{
    if (ActionActive(InputMapperGamePW::kActionKeyPressed, kKeyF12))
        m_screenshotRequested = !m_screenshotRequested;
    if (!m_screenshotRequested)
        return;
    PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera();
    RwImage* image = camera != nullptr ? RenderWareUtil::GrabCameraImage(camera->GetRwCamera()) : nullptr;
    if (image == nullptr)
        return;
    char name[64];
    // Padded to four digits, so counter 1 gives 0001. Larger numbers simply get longer, and even
    // the largest int fits the buffer.
    std::snprintf(name, sizeof(name), "Velmoor - %04d.tga", g_menuScreenshotCounter);
    DebugPrintf("saving: %s\n", name);
    RenderWareUtil::SaveImage(image, name);
    RwImageDestroy(image);
    m_screenshotRequested = false;
    ++g_menuScreenshotCounter;
}

// The shared editor commands have the first say: when they take a command, their result is
// returned and the menu's own list is not reached. The menu's own commands and unknown ones return
// 0.
int GamePWMenu::SystemMessage(const char* command, void* data, void* extra)
{
    // A null command becomes an empty string, since std::string may not be built from a null
    // pointer.
    const std::string text = command != nullptr ? command : "";
    DebugPrintf("GamePWMenu::SystemMessage <%s>\n", text.c_str());
    int result = 0;
    if (RunSharedEditorCommand(*this, m_objectsBrowser, text, data, extra, result))
        return result;
    if (text == "load settings")
        LoadOrSaveAllSettings(false);
    else if (text == "save settings")
        LoadOrSaveAllSettings(true);
    else if (text == "reset")
        ResetGameElements();
    else if (text == "delete object")
    {
        // The data must have been passed as an Object pointer, because the cast from void cannot
        // check it. The dynamic cast then sorts out objects that are not game elements; null data
        // ends in the same alert.
        auto* element = dynamic_cast<GameElement*>(static_cast<Object*>(data));
        if (element != nullptr)
            DeleteGameElement(element);
        else
            DebugAlert("only game elements!");
    }
    return 0;
}

// Compares the id with those the server gives for the three names it knows and ignores other
// messages. The result is null in every case.
void* GamePWMenu::HandleMessage(int messageId, void* parameter)
{
    MessageServer* server = MessageServer::Instance();
    if (messageId == server->GetMessageId("delete game element"))
    {
        // Only queued, so the sender can go on using the element until the next Update removes it.
        // The parameter has to be a GameElement pointer, as the cast does not check it.
        if (parameter != nullptr)
            m_deletionQueue.push_back(static_cast<GameElement*>(parameter));
    }
    else if (messageId == server->GetMessageId("write game data"))
    {
        DebugPrintf("write data\n");
        SaveSettings("savedata", kSaveDataFolder, kSaveDataFile);
    }
    else if (messageId == server->GetMessageId("read game data"))
    {
        DebugPrintf("read data\n");
        LoadSettings("savedata", kSaveDataFolder, kSaveDataFile);
    }
    return nullptr;
}

// A file that fails does not stop the rest: the result of each save is dropped and the loop goes
// on to the next entry.
void GamePWMenu::LoadOrSaveAllSettings(bool save)
{
    for (const SettingsFile& entry : kAllSettings)
    {
        if (save)
            SaveSettings(entry.cast, entry.folder, entry.file);
        else
            LoadSettings(entry.cast, entry.folder, entry.file);
    }
}

void GamePWMenu::LoadSettings(const char* castName, const std::string& folder, const std::string& file)
{
    LevelSettings::LoadOptions options;
    options.inMemory = false;
    options.caseSensitiveNames = true;
    options.owner = kOwner;
    options.announce = true;
    // Turns the dynamic objects named in a settings file into elements of this menu. It captures
    // this, so it must not be called after the menu is gone.
    options.createDynamic = [this](const std::string& classText, const std::string& name) {
        CreateDynamicObject(classText, name);
    };
    Cast* cast = LevelSettings::FindCast(castName);
    if (cast == nullptr)
    {
        DebugError("GamePWMenu::LoadSettings: no cast <%s> for %s\n", castName, file.c_str());
        return;
    }
    LevelSettings::Load(cast, folder, file, options);
}

// Returns false when the cast is missing, in which case no file is written; otherwise the result
// is that of LevelSettings::Save.
bool GamePWMenu::SaveSettings(const char* castName, const std::string& folder, const std::string& file)
{
    Cast* cast = LevelSettings::FindCast(castName);
    if (cast == nullptr)
    {
        DebugError("GamePWMenu::SaveSettings: no cast <%s> for %s\n", castName, file.c_str());
        return false;
    }
    return LevelSettings::Save(cast, folder, file, nullptr);
}

// A null name falls back to the object's own name, and a null object makes the call do nothing.
void GamePWMenu::CopySettings(const std::string& file, Object* object, const char* name)
{
    if (object != nullptr)
        LevelSettings::Copy(file, object, name != nullptr ? name : object->GetName());
}

void GamePWMenu::PasteSettings(const std::string& file, Object* object)
{
    if (object != nullptr)
        LevelSettings::Paste(file, object);
}

// The element starts as null, so a class text that cannot be parsed and a class that cannot be
// created end in the same alert. Creation is not quiet, which puts the element in the "objects"
// cast and selects it in the browser.
void GamePWMenu::CreateDynamicObject(const std::string& classText, const std::string& name)
{
    std::string className;
    GameElement* element = nullptr;
    if (LevelSettings::ClassNameOf(classText, &className))
        element = CreateGameElement(className.c_str(), name.c_str(), false);
    if (element == nullptr)
        DebugAlert("Could not create Dynamic Object\nclass=<%s> name=<%s>\n", classText.c_str(), name.c_str());
}

// The menu keeps ownership through m_gameElements; callers only borrow the pointer and must not
// delete it. A quiet creation still joins the world and is placed before the camera, but gets no
// cast entry, no number and no browser update. Null is returned when the class name is null or the
// registry makes nothing.
GameElement* GamePWMenu::CreateGameElement(const char* className, const char* name, bool quiet)
{
    if (className == nullptr)
        return nullptr;
    GameElement* element = GameElementRegistry().Create(className, true);
    if (element == nullptr)
        return nullptr;
    m_gameElements.push_back(element);
    if (m_world != nullptr)
        m_world->AddRenderObject(element, false);

    if (!quiet)
    {
        // Counts named elements as well, so numbers can have gaps: if the first element ever made
        // is named and the second is an unnamed Tree, the second becomes "Tree_2".
        ++g_menuCreationCounter;
        std::string memberName;
        if (name != nullptr)
        {
            memberName = name;
        }
        else
        {
            char generated[160];
            std::snprintf(generated, sizeof(generated), "%s_%d", className, g_menuCreationCounter);
            memberName = generated;
        }
        if (Cast* objects = LevelSettings::FindCast("objects"))
            objects->AddMember(element, memberName.c_str(), true);
    }

    RwGraphics* graphics = RwGraphics::Instance();
    // Places the element kPlacementDistance along the camera's own z axis. At a distance of 10, an
    // unrotated camera at (1, 2, 3) puts it at (1, 2, 13). Without a camera the element keeps the
    // position it was created with.
    if (graphics->GetCamera() != nullptr)
    {
        const Vector3 position = *graphics->GetCameraPosition();
        const Matrix3 rotation = *graphics->GetCameraRotation();
        element->SetPosition(position + rotation.MultiplyVector(Vector3(0.0f, 0.0f, kPlacementDistance)));
    }

    if (!quiet)
    {
        // Rebuilt before the selection, so the tree already has the new element when it is to be
        // selected.
        RebuildBrowser(kBrowserCreate);
        if (m_objectsBrowser != nullptr)
            m_objectsBrowser->SelectObject(element);
    }
    return element;
}

// Detaches the element without freeing it. The cast removal and the browser rebuild happen even
// for an element that is not in the list. The result is false on every path and does not tell
// whether the element was found.
bool GamePWMenu::DeleteGameElement(GameElement* element)
{
    const auto found = std::find(m_gameElements.begin(), m_gameElements.end(), element);
    if (found != m_gameElements.end())
    {
        if (m_world != nullptr)
            m_world->RemoveRenderObject(element);
        m_gameElements.erase(found);
        // Kept until Exit: the tools may still point at it this session.
        m_detachedElements.push_back(element);
    }
    if (Cast* objects = LevelSettings::FindCast("objects"))
        objects->RemoveMember(element);
    RebuildBrowser(kBrowserDelete);
    return false;
}

// Looks only at the "objects" cast, which is where CreateGameElement enters the elements that are
// not quiet.
bool GamePWMenu::RenameObject(Object* object, const char* newName)
{
    return LevelSettings::RenameObject(LevelSettings::FindCast("objects"), object, newName);
}

// Reaches the elements in m_gameElements, quiet ones included; those already deleted and waiting
// for Exit are left alone.
void GamePWMenu::ResetGameElements()
{
    for (GameElement* element : m_gameElements)
        element->Reset();
}

// Hands the object over to the menu: Exit deletes everything in this list, so the caller must not.
// Null is ignored.
void GamePWMenu::AddRenderObject(RenderObject* object)
{
    if (object != nullptr)
        m_renderObjects.push_back(object);
}

// Does nothing while there is no browser, which is the case before Init has made it and after Exit
// has deleted it. Any value other than the create and delete ones shows the Init branches.
void GamePWMenu::RebuildBrowser(int which)
{
    if (m_objectsBrowser == nullptr)
        return;
    switch (which)
    {
    case kBrowserCreate:
        LevelSettings::RebuildBrowser(*m_objectsBrowser, std::span<const LevelSettings::CastBranch>(kCreateBranches));
        break;
    case kBrowserDelete:
        LevelSettings::RebuildBrowser(*m_objectsBrowser, std::span<const LevelSettings::CastBranch>(kDeleteBranches));
        break;
    default:
        LevelSettings::RebuildBrowser(*m_objectsBrowser, std::span<const LevelSettings::CastBranch>(kInitBranches));
        break;
    }
}
