/*
 * Runs a playable level from loading to teardown. Init mounts the data packs, fills the named
 * casts, builds the world, lights and camera, and reads settings files that in turn create the
 * game elements. Update moves the level on or, while it is paused, runs the menu; Render draws the
 * scene through the effects camera if there is one, then the HUD or menu through the window's
 * camera. m_loaded gates both, m_initialised gates Exit. The elements belong to m_gameElements,
 * while casts and browser merely refer to them, so Exit empties those before DestroyLevel deletes
 * anything.
 */
#include "levelgame/GamePW.h"

#include "app/RenderWindow.h"
#include "app/input/ForceFeedback.h"
#include "app/input/Input.h"
#include "app/input/InputController.h"
#include "app/input/InputMapperGamePW.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/MathUtil.h"
#include "core/MemTrack.h"
#include "core/MessageServer.h"
#include "core/PerformanceTimer.h"
#include "core/Random.h"
#include "core/SettingsManager.h"
#include "core/String.h"
#include "core/TimeInfo.h"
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
#include "graphics/FullscreenEffects.h"
#include "graphics/FullscreenEffectsParams.h"
#include "graphics/Hud.h"
#include "graphics/Immediate3DCache.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/MotionBlur.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RenderWareUtil.h"
#include "graphics/RwGraphics.h"
#include "graphics/Skydome.h"
#include "graphics/TextDisplay.h"
#include "graphics/TextManager.h"
#include "graphics/TextureManager.h"
#include "graphics/TextureUtil.h"
#include "graphics/World.h"
#include "graphics/WorldPVS.h"
#include "graphics/WorldSectorRenderer.h"
#include "levelgame/EditorCommands.h"
#include "levelgame/GameParameters.h"
#include "levelgame/GameSettings.h"
#include "levelgame/menu/MenuClump.h"
#include "levelgame/menu/PWMenu.h"
#include "platform/gui/GuiDialog.h"
#include "platform/rw/RpLtMap.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwTexture.h"
#include "scene/GameElement.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

PW_REGISTER_CLASS(GameStateRegistry, GameState, GamePW)

namespace
{
// The action that opens and steps the debug menu.
constexpr int kDebugMenuAction = 74;
// Both keys flip a flag in TakeScreenshots; this one's flag is cleared again after the capture, so
// one press gives one image.
constexpr int kScreenshotKey = 123;
// Starts a capture on each rendered frame, until a second press stops it.
constexpr int kContinuousCaptureKey = 122;

// Colour, depth and stencil together, so that nothing of the previous frame is left to test or
// blend against.
constexpr int kClearAll = rwCAMERACLEARIMAGE | rwCAMERACLEARZ | rwCAMERACLEARSTENCIL;
// Shared by the ambient and the directional light, so a change here reaches both.
constexpr int kLevelLightFlags = 259;
// Used with a greater-or-equal alpha test when the transparent sectors are drawn: a pixel with
// alpha 59 is dropped, one with 60 is blended.
constexpr int kTransparentAlphaReference = 60;
// Where a created element is put: this far in front of the camera.
constexpr float kPlacementDistance = 10.0f;
// The messages start at this corner and step down by the line height: the first line is at y 20,
// the third at 20 + 2 * 16 = 52.
constexpr float kOnScreenMessageX = 20.0f;
constexpr float kOnScreenMessageY = 20.0f;
constexpr float kOnScreenMessageLineHeight = 16.0f;
constexpr float kOnScreenMessageScale = 1.5f;
// The size of the buffer that ReadAnisotropicList reads each line into, terminator included.
constexpr int kAnisotropyLineLength = 256;

// The casts of the level in the order the objects browser lists them after
// a creation (and at start-up).
constexpr LevelSettings::CastBranch kCreationBranches[] = {
    {"global", "Global"},          {"hud", "Hud"},
    {"particles", "Particles"},    {"forceFeedback", "Force Feedback"},
    {"sfx", "SFX"},                {"anims", "Animations"},
    {"aiglobal", "AI_Global"},     {"tracks", "Tracks"},
    {"misc", "Misc"},              {"display", "Display"},
    {"objects", "Objects"},        {"levelparticles", "Level Particles"},
    {"level", "Level"},            {"levelai", "Level AI"},
    {"levelsfx", "Level SFX"},     {"platform", "Platform"},
};

// After a deletion the browser has always listed the level casts before the
// objects, and the AI cast under its short name.
constexpr LevelSettings::CastBranch kDeletionBranches[] = {
    {"global", "Global"},          {"hud", "Hud"},
    {"particles", "Particles"},    {"forceFeedback", "Force Feedback"},
    {"sfx", "SFX"},                {"anims", "Animations"},
    {"aiglobal", "AIGlobal"},      {"tracks", "Tracks"},
    {"misc", "Misc"},              {"display", "Display"},
    {"level", "Level"},            {"levelai", "Level AI"},
    {"levelsfx", "Level SFX"},     {"objects", "Objects"},
    {"levelparticles", "Level Particles"}, {"platform", "Platform"},
};

// "global" and "tracks" are left out because Init creates those two earlier, to read their
// settings before the level number is chosen. A cast named in either branch table above has to be
// created in one of these two places.
constexpr const char* kLateCasts[] = {"hud",     "particles", "forceFeedback", "sfx",    "anims",
                                      "aiglobal", "misc",     "display",       "objects", "levelparticles",
                                      "level",   "levelai",   "levelsfx",      "platform"};

// Matched by exact, case-sensitive class name. A class that is not listed is handed to the world
// as opaque, so a new blended element class has to be added here.
constexpr const char* kTransparentClasses[] = {"ArrowElement", "GeFastParticleSystem", "GeParticleSystem",
                                               "Lensflares"};

// Each entry makes one Font that is registered under all the names beside it: the first file
// serves ten names with a single atlas.
const std::vector<GamePW::FontFile> kLevelFonts = {
    {"japan.tga", {"japan", "HUDwhite", "HUDblack", "selected", "deselected", "default", "text", "normal", "heading",
                   "title"}},
    {"debug.tga", {"debug"}},
    {"pc_buttons.tga", {"button", "buttons"}},
    {"hud_1.tga", {"hud"}},
    {"hud_lcd.tga", {"hud_lcd"}},
    {"bar.tga", {"bar"}},
};

// The loading log's checkpoints: the label, a number that names the point
// and the seconds since the previous checkpoint.
class LoadCheckpoints
{
public:
    // The delta runs from the previous call, not from the start: calls at 2.0 and 3.5 seconds
    // print 1.5 for the second one. The number is only a label and takes no part in the sum.
    void Print(const char* label, int number)
    {
        const float now = m_timer.Seconds();
        DebugPrintf("%s Line: %d  (delta = %f)\n", label, number, now - m_last);
        m_last = now;
    }
    // Also the source of the random seeds at the end of Init, which therefore depend on how long
    // loading took.
    float Seconds() { return m_timer.Seconds(); }

private:
    PerformanceTimer m_timer;
    float m_last = 0.0f;
};

// Init passes the steps 1 to 12 in rising order; a stage added in between needs the later numbers
// moved up.
void ShowLoadingStep(int step)
{
    LoadingScreen::Instance()->ShowStep(step, true);
}

// Asks for the key without looking whether it is there; OptionalConfigBool is the one for keys
// that may be missing.
bool ConfigBool(const char* key)
{
    return SettingsManager::Instance()->GetBool(key);
}

// For keys that only matter when someone sets them: absent is off, silently.
bool OptionalConfigBool(const char* key)
{
    // The order matters: GetBool is reached only when the key exists, so a missing key is never
    // asked for its value.
    SettingsManager* settings = SettingsManager::Instance();
    return settings->HasKey(key) && settings->GetBool(key);
}

// An empty folder stays empty, because a lone separator would turn a relative path into a rooted
// one. "data" becomes "data\", and "data\" is left as it is.
std::string WithTrailingSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

// The format must take a string first and an int second, in that order. "%slevel%02d\" with
// "data\" and 3 gives "data\level03\". The result is cut at 511 characters.
std::string Format(const char* format, const std::string& text, int number)
{
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), format, text.c_str(), number);
    return buffer;
}

// The name must not be null, since strcmp reads it; CreateGameElement has turned null away before
// it asks.
bool IsTransparentClass(const char* className)
{
    return std::any_of(std::begin(kTransparentClasses), std::end(kTransparentClasses),
                       [className](const char* name) { return std::strcmp(name, className) == 0; });
}

// Decides whether an element is filed under "levelparticles" or "objects". Creation and deletion
// both ask here, so that an element is removed from the cast it was put into.
bool IsParticleClass(const char* className)
{
    return std::strcmp(className, "GeParticleSystem") == 0 || std::strcmp(className, "GeFastParticleSystem") == 0;
}

// The camera of the window itself. RwGraphics::GetCamera gives the current one instead, which is
// the effects camera while the scene is being drawn.
Camera* WindowCamera()
{
    return RwGraphics::Instance()->GetPrimaryCamera();
}

// Without a camera the result is a default Rect, so callers need no test of their own.
Rect WholeCamera(Camera* camera)
{
    return camera != nullptr ? Rect(0.0f, 0.0f, camera->GetWidth(), camera->GetHeight()) : Rect();
}

// Works on whichever camera is current at the call. That is why Render calls it again after
// switching to the scene camera, although Update has already applied the control.
void ApplyCameraControl(CameraControl* control)
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (control == nullptr || camera == nullptr || camera->GetFrame() == nullptr)
        return;
    // The control moves the camera through its frame, so a camera without one is left alone above.
    Frame frame(camera->GetFrame());
    control->Apply(frame);
}

// Callers pass one window and null for the other; if both were given, the messages window would
// win.
void ShowDebugWindow(DebugMessageWindow* messages, DebugWatchesWindow* watches)
{
    // The cast goes sideways, from the window's own type to the Dialog it may also be. A null
    // pointer or a window that is no Dialog gives null, and nothing is shown.
    platform::gui::Dialog* dialog = messages != nullptr ? dynamic_cast<platform::gui::Dialog*>(messages)
                                                        : dynamic_cast<platform::gui::Dialog*>(watches);
    if (dialog != nullptr)
        dialog->Show(true);
}

// The key goes where ActionActive passes the player: one action stands for all keys, and the
// second argument picks the key.
bool KeyPressed(int virtualKey)
{
    return InputController::Instance()->GetValue(InputMapperGamePW::kActionKeyPressed, virtualKey) != 0.0f;
}

// Accepts the action from any player, so each connected device can pause or open the tools.
bool ActionActive(int action)
{
    return InputController::Instance()->GetValue(action, InputMapperGamePW::kAnyPlayer) != 0.0f;
}
}

// Sets only the background to opaque black; everything that needs the engine waits for Init.
GamePW::GamePW() : m_clearColour(0.0f, 0.0f, 0.0f, 1.0f)
{
}

// Does not call Exit. The game elements are held as plain pointers and deleted in DestroyLevel, so
// Exit has to run before the state is destroyed.
GamePW::~GamePW() = default;

// Strips all trailing separators, because the log lines add one themselves: "data\level03\"
// becomes "data\level03".
std::string GamePW::LevelFolderForLog()
{
    std::string folder = FileSystem::Instance()->ResolvePath("<LP>");
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

// Must name the same folder as the "display" entry in EditorSettingsFiles, or Init would read
// another file than the editor saves.
std::string GamePW::DisplayFolder() const
{
    return m_editMode ? "<ELP>\\settings\\display\\" : "<LP>\\settings\\display\\";
}

// Loading and saving all settings both walk this table, so a cast is written back to the file it
// is read from. The edit mode moves only "display" and "objects" to the editor's folder.
std::vector<GamePW::SettingsFile> GamePW::EditorSettingsFiles(bool editMode)
{
    return {
        {"misc", "misc.txt", "<CP>\\settings\\global\\"},
        {"global", "global.txt", "<CP>\\settings\\global\\"},
        {"hud", "hud.txt", "<CP>\\settings\\global\\"},
        {"sfx", "sfx.txt", "<CP>\\settings\\global\\"},
        {"anims", "anims.txt", "<CP>\\settings\\global\\"},
        {"aiglobal", "aiglobal.txt", "<CP>\\settings\\global\\"},
        {"tracks", "tracks.txt", "<CP>\\settings\\global\\"},
        {"particles", "particles.txt", "<PP>\\settings\\global\\"},
        {"forceFeedback", "forceFeedback.txt", "<PP>\\settings\\global\\"},
        {"display", "display.txt", editMode ? "<ELP>\\settings\\display\\" : "<LP>\\settings\\display\\"},
        {"objects", "objects.txt", editMode ? "<ELP>\\settings\\objects\\" : "<CLP>\\settings\\objects\\"},
        {"levelparticles", "levelparticles.txt", "<LP>\\settings\\objects\\"},
        {"level", "level.txt", "<CLP>\\settings\\level\\"},
        {"levelai", "levelai.txt", "<CLP>\\settings\\level\\"},
        {"levelsfx", "levelsfx.txt", "<CLP>\\settings\\level\\"},
        {"platform", "platform.txt", "<PP>\\settings\\"},
    };
}

// ------------------------------------------------------------------ Init

bool GamePW::Init()
{
    // Set before anything is built, so that Exit does its teardown even if Init has not reached
    // its end.
    m_initialised = true;
    // RenderFadeIn takes its darkness from the total time, so the clock has to start at zero for
    // each level or the fade would be skipped.
    TimeInfo* time = TimeInfo::Instance();
    time->SetTotalTime(0.0f);
    time->SetFrameCount(0);
    GameParameters* parameters = GameParameters::Instance();
    parameters->BackupOptions();

    GameElementRegistry().Print("Registered Game Elements");
    LoadCheckpoints checkpoints;
    checkpoints.Print("At init ", 669);

    RwGraphics* graphics = RwGraphics::Instance();
    graphics->Initialise();
    graphics->CreateCamera();

    LoadingScreen::Instance()->Begin(15.0f, false);
    checkpoints.Print("Loading screen loaded: ", 699);
    ShowLoadingStep(1);

    // The count doubles as the memory section of this load. Exit asks for unfreed memory under the
    // same number, so it must not change while the level lives.
    ++parameters->levelLoadCount;
    MemTrack::Instance()->SetSection(parameters->levelLoadCount);

    // Has to come before Register below; HandleMessage answers nothing while the server does not
    // exist.
    MessageServer::Instance()->Create();
    CastManager* casts = CastManager::Instance();
    casts->CreateCast("global")->AddMember(GameSettings::Instance(), "Game Settings", false);
    casts->CreateCast("tracks");

    // Mounted just for these two files and again further down for the rest.
    MountPack("<PP>\\settings\\settings.dat", true);
    // global.txt is read here, before the level is chosen, and once more near the end of Init.
    LoadSettings(casts->GetCast("global"), "<CP>\\settings\\global\\", "global.txt");
    LoadSettings(casts->GetCast("tracks"), "<CP>\\settings\\global\\", "tracks.txt");
    UnmountPack("<PP>\\settings\\settings.dat");

    // The configuration's level wins only when this flag is set; otherwise the level chosen
    // earlier in GameParameters stands.
    if (parameters->useConfiguredLevel)
        parameters->currentLevel = SettingsManager::Instance()->GetInt("level");
    // Kept as a copy for the log, the paths and the pack name, which must agree for the whole run.
    m_levelNumber = parameters->currentLevel;
    DebugPrintf("This is track %d\n", m_levelNumber);
    ShowLoadingStep(2);

    m_clearColour = Color(0.0f, 0.0f, 0.0f, 1.0f);

    // Read before the shortcuts are made: it decides whether <ELP> exists, and Exit removes that
    // shortcut by the same flag.
    m_editMode = ConfigBool("editMode");
    FileSystem* fileSystem = FileSystem::Instance();
    // With the project folder "data" and level 3 this gives "data\level03\". The closing separator
    // is part of <LP>, which LevelFolderForLog strips again.
    const std::string levelPath = Format("%slevel%02d\\", WithTrailingSeparator(ProjectFolder()), m_levelNumber);
    DebugPrintf("Setting level path to: %s\n", levelPath.c_str());
    fileSystem->AddShortcut("<LP>", levelPath);
    if (m_editMode)
    {
        // The platform name comes from the configuration and goes into a path, so it passes
        // through EditorPlatformFolder first: "pc" and level 3 give "data\pc\level03\".
        fileSystem->AddShortcut("<ELP>", Format("data\\%slevel%02d\\", WithTrailingSeparator(EditorPlatformFolder(
                                                    SettingsManager::Instance()->GetString("platform"))),
                                                m_levelNumber));
    }
    ShowLoadingStep(3);
    // Made without a closing separator, unlike <LP>.
    fileSystem->AddShortcut("<CLP>", Format("%s\\level%02d", CommonDataFolder(), m_levelNumber));

    // Asked before this run writes either dictionary further down, so a start that has to build
    // one of them leaves the flag off and a later start with both files turns it on.
    FullscreenEffectsParams::Instance()->recolourTextures =
        fileSystem->Exists("<LP>\\textures.dict") && fileSystem->Exists("<LP>\\items.dict");

    TextManager::Instance()->LoadLanguage();
    TextDisplay::Instance()->Init();
    TextureManager::Instance()->Init();
    checkpoints.Print("Before loading fonts: ", 805);

    LoadFonts();
    checkpoints.Print("After loading fonts: ", 909);

    Immediate3DCache::Instance()->Init();
    ShowLoadingStep(4);
    checkpoints.Print("After display hint: ", 915);

    // Kept in a member because the pack is unmounted by the same string once the settings are
    // loaded.
    m_levelPack = Format("%slevel%02d.dat", "<LP>\\", m_levelNumber);
    MountPack(m_levelPack, true);
    ShowLoadingStep(5);

    const bool fastLoading = ConfigBool("fastLoading");
    TextureManager* textures = TextureManager::Instance();
    if (fastLoading)
    {
        DebugPrintf("Texture Dictionary: Read %s\\textures.dict\n", LevelFolderForLog().c_str());
        // Without it the world's textures are read one by one into a new
        // dictionary, which is written once the world is in.
        RwTexDictionary* dictionary = fileSystem->Exists("<LP>\\textures.dict")
                                          ? textures->ReadDictionary("<LP>\\textures.dict", false)
                                          : nullptr;
        // The anisotropic list is applied to a dictionary that came from the file. If the file is
        // missing or cannot be read, an empty dictionary takes its place.
        if (dictionary != nullptr)
            SetAnisotropicFiltering(dictionary);
        else
            textures->NewDictionary();
    }
    checkpoints.Print("After loading textures.dict: ", 941);
    ShowLoadingStep(6);

    DebugDisplay::Instance()->Init();
    // These casts must exist before the AddMember calls below, which use what GetCast returns
    // without testing it.
    for (const char* name : kLateCasts)
        casts->CreateCast(name);

    casts->GetCast("misc")->AddMember(RemoteEditor::Instance(), "Remote Editor", false);
    // Undone by Unregister in Exit, before the message server is destroyed.
    Register();
    m_listenerId = GetListenerId();
    // The handheld screens' mapper answers the low action numbers first (the
    // earliest mapper has the last word), which would hide the game mapper's
    // keys; it stands aside while the level runs.
    Input::Instance()->UnregisterMapper();
    // The controller gets a plain pointer while this state keeps ownership, so Exit has to
    // unregister the mapper before deleting it.
    m_inputMapper = std::make_unique<InputMapperGamePW>();
    InputController::Instance()->RegisterInputMapper(m_inputMapper.get());
    // The browser lives as long as the level but is the developer's, not the
    // level's: the leak report leaves it out.
    MemTrack::Instance()->SetIgnore(true);
    m_objectsBrowser = std::make_unique<CObjectSettingsDialog>();
    MemTrack::Instance()->SetIgnore(false);
    // The game's keys go to the game, not to the browser just made.
    RenderWindow::Get().SetFocus();
    casts->GetCast("misc")->AddMember(DebugDisplay::Instance(), "Debug Display", false);
    // These singletons and members are not owned by the cast; it only makes them reachable for the
    // browser and the settings files.
    casts->GetCast("display")->AddMember(&g_rwGraphicsSettings, "RenderWare", false);
    casts->GetCast("display")->AddMember(&m_prelighting, "World Prelighting", false);
    casts->GetCast("display")->AddMember(DisplaySettings::Instance(), "Display Settings", false);
    casts->GetCast("forceFeedback")->AddMember(ForceFeedback::Instance(), "ForceFeedback", false);
    casts->GetCast("platform")->AddMember(MotionBlur::Instance(), "MotionBlur", false);

    // The sound dictionaries are not read on this platform: the pack is only
    // opened to find the language folder.
    MountPack("<PP>\\sfx\\sfx.dat", false);
    DebugPrintf("Language folder: %s\n", LanguageFolderName());
    UnmountPack("<PP>\\sfx\\sfx.dat");
    ShowLoadingStep(7);
    checkpoints.Print("After reading audio dictionaries: ", 1066);

    // Comes after the casts are created and before display.txt is read, because it adds the
    // full-screen effects to the "display" cast.
    CreateEffects();
    // Read a first time for what the cast holds so far and again near the end, when the lights,
    // fog and sky dome have joined it.
    LoadSettings(casts->GetCast("display"), DisplayFolder(), "display.txt");

    LoadWorld();
    checkpoints.Print("After loading the world: ", 1159);
    ShowLoadingStep(8);
    // The graphics object keeps only a reference to the world; DestroyLevel sets it back to null
    // before the world is deleted.
    graphics->SetWorld(m_world->GetRpWorld());

    // The world's textures are all in by now, so this is the first point at which the dictionary
    // can be written. An existing file is left alone.
    if (fastLoading && !fileSystem->Exists("<LP>\\textures.dict"))
    {
        PrepareTextureDictionary(RwTexDictionaryGetCurrent(), "<PP>\\textures_32bit.txt");
        DebugPrintf("Texture Dictionary: Write to %s\n", "<LP>\\textures.dict");
        textures->WriteDictionary("<LP>\\textures.dict");
    }
    checkpoints.Print("After loading the collision information: ", 1183);

    m_positionEditor = std::make_unique<PositionEditor>();
    casts->GetCast("misc")->AddMember(m_positionEditor.get(), "Position Editor", false);
    // The picker captures this state and is set on the class, not on the one editor object, so it
    // would outlive the level; Exit has to clear it.
    PositionEditor::SetRayPicker(
        [this](const Vector3& origin, const Vector3& direction, int n) { return PickObjectOnRay(origin, direction, n); });

    // Stays mounted until the last settings file has been read.
    MountPack("<PP>\\settings\\settings.dat", true);
    LoadSettings(casts->GetCast("level"), "<CLP>\\settings\\level\\", "level.txt");
    LoadSettings(casts->GetCast("levelai"), "<CLP>\\settings\\level\\", "levelai.txt");
    ShowLoadingStep(9);

    if (m_fullscreenEffects != nullptr)
        m_fullscreenEffects->Build();

    // From here the items have a texture dictionary of their own, apart from the world's. It is
    // filled while the settings below create the elements, then written as items.dict.
    if (fastLoading)
    {
        DebugPrintf("Texture Dictionary: Read %s\\items.dict\n", LevelFolderForLog().c_str());
        if (!fileSystem->Exists("<LP>\\items.dict") || textures->ReadDictionary("<LP>\\items.dict", false) == nullptr)
            textures->NewDictionary();
    }
    checkpoints.Print("After reading items.dict: ", 1232);
    ShowLoadingStep(10);

    // Needs the world from LoadWorld, which takes both lights and is passed to the sky dome.
    CreateLightsAndSky();

    casts->Dump();
    graphics->SetCamera(graphics->GetPrimaryCamera(), true);
    ShowLoadingStep(11);

    CreateCameraControl();

    // Both packs have to be open before the settings are read, since that is when the elements and
    // the HUD look for their data.
    MountPack("<PP>\\items\\items.dat", true);
    MountPack("<PP>\\hud\\hud.dat", true);
    Hud::Instance()->Init();
    casts->GetCast("hud")->AddMember(Hud::Instance(), "Hud", false);

    RebuildBrowserForCreation();

    // Entries for dynamic objects come back through CreateDynamicObject while these files are
    // read. The world, the camera and the casts must therefore be complete before this block.
    LoadSettings(casts->GetCast("misc"), "<CP>\\settings\\global\\", "misc.txt");
    LoadSettings(casts->GetCast("global"), "<CP>\\settings\\global\\", "global.txt");
    LoadSettings(casts->GetCast("hud"), "<CP>\\settings\\global\\", "hud.txt");
    LoadSettings(casts->GetCast("sfx"), "<CP>\\settings\\global\\", "sfx.txt");
    LoadSettings(casts->GetCast("aiglobal"), "<CP>\\settings\\global\\", "aiglobal.txt");
    LoadSettings(casts->GetCast("forceFeedback"), "<PP>\\settings\\global\\", "forceFeedback.txt");
    LoadSettings(casts->GetCast("display"), DisplayFolder(), "display.txt");
    LoadSettings(casts->GetCast("levelsfx"), m_editMode ? "<ELP>\\settings\\objects\\" : "<CLP>\\settings\\level\\",
                 "levelsfx.txt");
    LoadSettings(casts->GetCast("objects"), "<CLP>\\settings\\objects\\", "objects.txt");
    LoadSettings(casts->GetCast("levelparticles"), "<LP>\\settings\\objects\\", "levelparticles.txt");
    LoadSettings(casts->GetCast("platform"), "<PP>\\settings\\", "platform.txt");

    // Tested a second time on purpose: only a start that found no items.dict gets to write one,
    // and by now the settings have brought in the items' textures.
    if (fastLoading && !fileSystem->Exists("<LP>\\items.dict"))
    {
        PrepareTextureDictionary(RwTexDictionaryGetCurrent(), "<PP>\\textures_32bit.txt");
        DebugPrintf("Texture Dictionary: Write to %s\n", "<LP>\\items.dict");
        textures->WriteDictionary("<LP>\\items.dict");
    }
    checkpoints.Print("After load settings: ", 1396);

    // Contrast and brightness are members of the "display" cast, so this has to follow the last
    // reading of display.txt. It changes the world's own vertex colours, not a state that is set
    // per frame.
    WorldUtil::Instance()->ModifyVertexColors(m_world.get(), m_prelighting.contrast, m_prelighting.brightness);
    checkpoints.Print("After modify vertex colors: ", 1403);
    ShowLoadingStep(12);

    // The settings are all read, so the loading packs can go. UnmountPack passes over a pack that
    // never opened, so none of these calls needs a test.
    UnmountPack("<PP>\\hud\\hud.dat");
    UnmountPack("<PP>\\settings\\settings.dat");
    UnmountPack("<PP>\\items\\items.dat");
    UnmountPack(m_levelPack);

    // The cast drops the fraction before the multiplication: 7.9 seconds give 7 * 1000 = 7000.
    RandomSeed(static_cast<unsigned int>(checkpoints.Seconds()) * 1000u);
    MountPack("<PP>\\Menu\\ingame_menu.dat", true);
    // With no current dictionary, textures made later do not slip into the items' one.
    RwTexDictionarySetCurrent(nullptr);
    // Opens the gate for Update, Render and the pause menu, which do nothing before this point.
    m_loaded = true;
    // Seeds afresh with the bare whole seconds, 7 in the same example, so the numbers drawn after
    // loading follow from this seed.
    RandomSeed(static_cast<unsigned int>(checkpoints.Seconds()));

    // When the key is missing or off, the visibility data goes on deciding what is drawn.
    if (OptionalConfigBool("renderEverything"))
        WorldPVS::Instance()->SetRenderEverything(true);

    // The menu models' own light stands in for the level's lights while they draw.
    MenuClump::InitSystem(true, m_world.get());
    PWMenu::Instance()->Init(true);
    // Base texture and lightmap are both asked for; with one flag left out, that part of the
    // surface would be missing.
    RpLtMapWorldSetRenderStyle(rpLTMAPSTYLERENDERBASE | rpLTMAPSTYLERENDERLIGHTMAP, m_world->GetRpWorld());

    LoadingScreen::Instance()->End(true);
    m_onScreenMessages = ConfigBool("OnScreenMessages");
    checkpoints.Print("Game loaded: ", 1501);
    return true;
}

void GamePW::LoadFonts()
{
    LoadFontSet("gamefonts.dict", LevelFolderForLog(), kLevelFonts, m_fonts);
}

void GamePW::LoadFontSet(const char* dictionary, const std::string& logFolder, const std::vector<FontFile>& files,
                         std::vector<std::unique_ptr<Font>>& fonts)
{
    // Reading or making the font dictionary replaces the current one, so the caller's is
    // remembered here and set back at the end.
    RwTexDictionary* previous = RwTexDictionaryGetCurrent();
    TextureManager* textures = TextureManager::Instance();
    FileSystem* fileSystem = FileSystem::Instance();
    const std::string readDictionary = std::string("<PP>\\Misc\\") + dictionary;
    DebugPrintf("Texture Dictionary: Read %s\\%s\n", logFolder.c_str(), dictionary);
    // The first start builds the dictionary; only a damaged one is worth a word.
    if (!fileSystem->Exists(readDictionary) || textures->ReadDictionary(readDictionary.c_str(), false) == nullptr)
        textures->NewDictionary();

    constexpr const char* kFontPack = "<PP>\\misc\\misc.dat";
    // Remembers whether this call added the pack, so that a pack it did not add is not removed
    // below.
    const bool mounted = fileSystem->AddDataFile(kFontPack, true);
    const std::string folder = "<CP>\\misc\\fonts\\<TP>\\";
    TextDisplay* display = TextDisplay::Instance();
    for (const FontFile& entry : files)
    {
        // The vector passed in owns the fonts, while TextDisplay gets plain pointers under their
        // names. The vector must therefore live as long as text is drawn with them.
        auto font = std::make_unique<Font>();
        // A font that fails is reported but still registered and kept, so its names stay known and
        // the fonts keep the order of the file table.
        if (!font->Create((folder + entry.file).c_str(), StandardFontCharset))
            DebugError("the font %s%s could not be made\n", folder.c_str(), entry.file);
        for (const char* name : entry.names)
            display->AddFont(name, font.get());
        fonts.push_back(std::move(font));
    }
    // After the fonts: the strip shares its file name with the font's atlas,
    // and the atlas must be the texture the font finds under that name.
    LoadTextureFile(folder.c_str(), "japan.tga");
    if (mounted)
        fileSystem->RemoveDataFile(kFontPack);

    const std::string writtenDictionary = std::string("<PP>\\misc\\") + dictionary;
    if (!fileSystem->Exists(writtenDictionary))
    {
        DebugPrintf("Texture Dictionary: Write to %s\n", writtenDictionary.c_str());
        // Written beside and moved into place, so that a start that is cut
        // short never leaves a damaged dictionary for the next one.
        const std::string temporary =
            writtenDictionary + "." + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
            ".tmp";
        // The rename is tried only after a successful write. If either step fails, the temporary
        // is removed and the next start builds the dictionary again.
        if (textures->WriteDictionary(temporary.c_str()) == nullptr ||
            !fileSystem->Rename(temporary, writtenDictionary))
        {
            DebugError("could not write %s\n", writtenDictionary.c_str());
            fileSystem->Remove(temporary);
        }
    }
    RwTexDictionarySetCurrent(previous);
}

void GamePW::CreateEffects()
{
    Camera* primary = WindowCamera();
    if (primary != nullptr && primary->GetRwCamera() != nullptr)
    {
        // Each side is rounded up to a power of two by itself: 800 by 600 becomes 1024 by 1024,
        // 1280 by 720 becomes 2048 by 1024, and 1024 stays 1024.
        const int width = static_cast<int>(std::bit_ceil(static_cast<unsigned>(primary->GetWidth())));
        const int height = static_cast<int>(std::bit_ceil(static_cast<unsigned>(primary->GetHeight())));
        DebugPrintf("Creating Effects camera: %dx%d\n", width, height);
        m_effectsCamera = std::make_unique<EffectsCamera>(primary);
        if (m_effectsCamera->Create(width, height, true, true, 32, 0))
        {
            RwGraphics* graphics = RwGraphics::Instance();
            // The new raster has no defined contents, so it is cleared once, inside a frame of its
            // own, before anything can show it.
            graphics->BeginFrame();
            m_effectsCamera->Clear(m_clearColour, kClearAll);
            graphics->EndFrame(true);
        }
        else
        {
            DebugError("GamePW: could not create the effects camera\n");
            // A null camera is the sign that Render and the effects test: the scene is then drawn
            // straight through the window's camera.
            m_effectsCamera.reset();
        }
    }
    m_fullscreenEffects = std::make_unique<FullscreenEffects>();
    Camera* sceneCamera = m_effectsCamera != nullptr ? m_effectsCamera.get() : primary;
    if (!m_fullscreenEffects->Init(sceneCamera))
        DebugError("GamePW: the full-screen effects could not start\n");
    FullscreenEffectsParams* parameters = FullscreenEffectsParams::Instance();
    // The parameters are a singleton that outlives the level and holds only a pointer, so Exit
    // sets it to null before the effects are deleted.
    parameters->SetEffects(m_fullscreenEffects.get());
    CastManager::Instance()->GetCast("display")->AddMember(parameters, "Fullscreen Effects", false);
}

void GamePW::LoadWorld()
{
    // Set before the loading below, since it concerns the textures that the world brings in.
    World::SetDarkenTextures(true);
    m_world = std::make_unique<World>();
    const std::string texturePath = FileSystem::Instance()->ResolvePath("<LP>\\<TP>");
    // An empty world is made only if there is no RpWorld at all. A load that reports failure but
    // leaves one behind is kept, so code after this can rely on a world being there.
    if (!m_world->LoadWorld("<LP>\\objects\\level.bsp", texturePath.c_str()) && m_world->GetRpWorld() == nullptr)
    {
        // The level plays on without geometry rather than stopping: the
        // editor can still place and save its objects.
        DebugError("GamePW::LoadWorld: no level world in %s\n", FileSystem::Instance()->ResolvePath("<LP>").c_str());
        m_world->CreateWorld();
    }
    CastManager::Instance()->GetCast("level")->AddMember(m_world.get(), "World", false);
    DebugPrintf("Finished loading world.\n");
    // The visibility system and the sector renderer both work on this world by pointer, so the
    // renderer is destroyed before the world in DestroyLevel.
    WorldPVS::Instance()->SetupWorld(m_world.get());
    m_world->ModgeWorldTextures();
    m_sectorRenderer = std::make_unique<WorldSectorRenderer>();
    m_sectorRenderer->Create(m_world.get());
}

void GamePW::CreateLightsAndSky()
{
    Cast* display = CastManager::Instance()->GetCast("display");
    // m_lights owns the two lights; the world and the cast only refer to them. They are registered
    // with both before the move, while the local pointer is still valid.
    auto ambient = std::make_unique<AmbientLight>();
    ambient->Init();
    ambient->SetFlags(kLevelLightFlags);
    m_world->AddLight(ambient.get(), true);
    display->AddMember(ambient.get(), "Ambient Light", false);
    m_lights.push_back(std::move(ambient));

    auto directional = std::make_unique<DirectionalLight>();
    directional->Init();
    directional->SetFlags(kLevelLightFlags);
    m_world->AddLight(directional.get(), true);
    display->AddMember(directional.get(), "Directional Light", false);
    m_lights.push_back(std::move(directional));

    auto fog = std::make_unique<Fog>();
    // m_fog and m_skydome are shortcuts into m_renderObjects, which takes ownership through
    // AddRenderObject. They must never be deleted themselves, and DestroyLevel clears them before
    // the owners go.
    m_fog = fog.get();
    AddRenderObject(fog.release());
    display->AddMember(m_fog, "Fog", false);
    auto skydome = std::make_unique<Skydome>(m_world.get());
    m_skydome = skydome.get();
    AddRenderObject(skydome.release());
    display->AddMember(m_skydome, "Skydome", false);

    FullscreenEffectsParams* parameters = FullscreenEffectsParams::Instance();
    // Also borrowed pointers; DestroyLevel takes back the sky dome and the world separately, each
    // before its object is deleted.
    parameters->SetSkydome(m_skydome);
    parameters->SetWorld(m_world.get());
}

void GamePW::CreateCameraControl()
{
    // An unknown class name gives null and the level runs without a camera control, which is why
    // Update and ApplyCameraControl test for it.
    m_cameraControl.reset(CameraControlRegistry().Create("FreeCameraControl", true));
    if (m_cameraControl == nullptr)
        return;
    m_cameraControl->Activate();
    CastManager::Instance()->GetCast("misc")->AddMember(m_cameraControl.get(), "Cameras|Free Camera", false);
}

// Takes ownership: the object is deleted when m_renderObjects is cleared. Null is ignored.
void GamePW::AddRenderObject(RenderObject* object)
{
    if (object != nullptr)
        m_renderObjects.emplace_back(object);
}

// Gives the highest anisotropy the hardware supports to each texture the list names and logs the
// others. Both sides are lower-cased first, so "Road" in the list matches a texture called "road".
void GamePW::SetAnisotropicFiltering(RwTexDictionary* dictionary)
{
    DebugPrintf("GamePW::SetAnisotropicFiltering\n");
    bool opened = false;
    const std::vector<std::string> names = ReadAnisotropicList("<LP>\\<TP>\\anisotropic.txt", &opened);
    // A list that names nothing still accounts for every texture it leaves out.
    if (!opened)
        return;
    std::vector<RwTexture*> list;
    RwTexDictionaryUtil::GetTextures(dictionary, list);
    const RwInt32 maximum = RpAnisotGetMaxSupportedMaxAnisotropy();
    for (RwTexture* texture : list)
    {
        std::string name = texture->name;
        String::MakeLower(name);
        if (std::find(names.begin(), names.end(), name) != names.end())
            RpAnisotTextureSetMaxAnisotropy(texture, maximum);
        else
            DebugPrintf("  skipped %s\n", name.c_str());
    }
}

// The result is empty both for a missing file and for a list without names; the opened flag tells
// the two apart and may be null if the caller does not care.
std::vector<std::string> GamePW::ReadAnisotropicList(const char* path, bool* opened)
{
    std::vector<std::string> names;
    File* file = FileSystem::Instance()->OpenReadText(path, true);
    if (opened != nullptr)
        *opened = file != nullptr;
    if (file == nullptr)
    {
        DebugPrintf("File anisotropic.txt not found!\n");
        return names;
    }
    char line[kAnisotropyLineLength];
    while (!file->eof())
    {
        // Emptied before each read, so that a read which delivers nothing at the end of the file
        // gives an empty text and not the previous line again.
        line[0] = '\0';
        file->readLine(line, sizeof(line));
        std::string text = line;
        // Takes off both kinds of line ending, so that files saved with either compare equal to
        // the texture names.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // Lines of one or two characters count as blank and "#" starts a comment: "ab" is dropped,
        // "abc" is kept.
        if (text.size() <= 2 || text[0] == '#')
            continue;
        DebugPrintf("  found in file: %s\n", text.c_str());
        String::MakeLower(text);
        names.push_back(text);
    }
    FileSystem::Instance()->Close(file);
    return names;
}

// Accepts only a single folder name, because the result becomes part of the <ELP> path that the
// editor reads and writes. "pc" passes; an empty name, "a\b", "c:" and "..\x" are reported and
// replaced by "pc".
std::string GamePW::EditorPlatformFolder(const std::string& configured)
{
    const bool plain = !configured.empty() && configured.find_first_of("\\/:") == std::string::npos &&
                       configured.find("..") == std::string::npos;
    if (plain)
        return configured;
    DebugError("GamePW: the platform folder \"%s\" is not a folder name; the editor uses \"pc\"\n",
               configured.c_str());
    return "pc";
}

const char* GamePW::LanguageFolderName()
{
    static constexpr const char* kFolders[] = {"english", "german", "french", "spanish", "italian"};
    const int language = GameParameters::Instance()->language;
    // A language outside the table falls back to the first entry: 2 gives "french", while -1 and 5
    // give "english".
    return language >= 0 && language < static_cast<int>(std::size(kFolders)) ? kFolders[language] : kFolders[0];
}

// Reads an image into a new 32-bit texture named after the file. The current dictionary takes the
// texture; without one it belongs to the caller. Returns null when the image or its raster cannot
// be made.
RwTexture* GamePW::LoadTextureFile(const char* folder, const char* fileName)
{
    const std::string resolved = FileSystem::Instance()->ResolvePath(folder != nullptr ? folder : "");
    // The image path is a global setting of RenderWare and is not set back afterwards.
    RwImageSetPath(resolved.c_str());
    RwImage* image = RwImageRead(fileName);
    if (image == nullptr)
    {
        DebugPrintf("could not load file: %s %s\n", folder, fileName);
        return nullptr;
    }
    RwRaster* raster =
        RwRasterCreate(RwImageGetWidth(image), RwImageGetHeight(image), 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwTexture* texture = nullptr;
    if (raster != nullptr && RwRasterSetFromImage(raster, image) != nullptr)
    {
        texture = RwTextureCreate(raster);
        std::string name = fileName;
        // Only the last extension goes, so "japan.tga" is registered as "japan" and "a.b.tga" as
        // "a.b".
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.resize(dot);
        RwTextureSetName(texture, name.c_str());
        if (RwTexDictionary* current = RwTexDictionaryGetCurrent())
            RwTexDictionaryAddTexture(current, texture);
    }
    else if (raster != nullptr)
    {
        // No texture has taken over the raster in this case, so it has to be freed here.
        RwRasterDestroy(raster);
    }
    // The pixels have been copied into the raster by now, so the image is freed whether or not the
    // texture was made.
    RwImageDestroy(image);
    return texture;
}

// Only packs that were really added are noted. That lets UnmountPack be called for each path
// without asking whether the pack was there.
void GamePW::MountPack(const std::string& path, bool cached)
{
    if (FileSystem::Instance()->AddDataFile(path, cached))
        m_mountedPacks.push_back(path);
}

void GamePW::UnmountPack(const std::string& path)
{
    // The text must match the mounted path exactly, shortcuts and case included. A path that is
    // not in the list does nothing, so a second call for the same pack has no effect.
    const auto it = std::find(m_mountedPacks.begin(), m_mountedPacks.end(), path);
    if (it == m_mountedPacks.end())
        return;
    m_mountedPacks.erase(it);
    FileSystem::Instance()->RemoveDataFile(path);
}

// ------------------------------------------------------------------ Exit

bool GamePW::Exit()
{
    // Only what Init built is torn down, once.
    if (!m_initialised)
        return true;
    m_initialised = false;
    // Stops Update and Render at once, before the things they use are taken apart.
    m_loaded = false;
    TextureBackup::Instance()->RestoreAll();
    // The level can be left from the pause menu, and pausing switched the force feedback off.
    ForceFeedback::Instance()->SetActive(true);
    PWMenu::Instance()->Exit();
    UnmountPack("<PP>\\Menu\\ingame_menu.dat");

    CastManager* casts = CastManager::Instance();
    for (int i = 0; i < casts->GetCastCount(); ++i)
    {
        // Always takes the first member until none is left, since removing one moves the others
        // up. It has to happen while the objects still exist, because GetObject hands out pointers
        // to them.
        Cast* cast = casts->GetCastByIndex(i);
        while (cast != nullptr && cast->GetMemberCount() > 0)
            cast->RemoveMember(cast->GetMember(0)->GetObject());
    }
    casts->Clear();

    FileSystem* fileSystem = FileSystem::Instance();
    fileSystem->RemoveShortcut("<LP>");
    fileSystem->RemoveShortcut("<CLP>");
    // The flag is unchanged since Init, so the shortcut is removed only if it was made.
    if (m_editMode)
        fileSystem->RemoveShortcut("<ELP>");
    FullscreenEffectsParams::Instance()->SetEffects(nullptr);
    if (m_effectsCamera != nullptr)
        m_effectsCamera->Destroy();
    m_effectsCamera.reset();

    Hud::Instance()->Exit();

    // The browser's pages and the editor's proxies point at the level's
    // objects: they let go before those are deleted.
    if (m_positionEditor != nullptr)
        m_positionEditor->SetTarget(nullptr);
    // Matches the pair in Init: what was left out of the tracking when it was made is left out
    // when it is freed.
    MemTrack::Instance()->SetIgnore(true);
    if (m_objectsBrowser != nullptr)
        m_objectsBrowser->DestroyWindow();
    m_objectsBrowser.reset();
    MemTrack::Instance()->SetIgnore(false);

    // Called when casts, browser and position editor have let go, so that none of them is left
    // pointing at a deleted object.
    DestroyLevel();

    if (m_inputMapper != nullptr)
    {
        // The reverse of Init: the game's mapper is taken out before it is deleted, then the
        // handheld one gets its place back.
        InputController::Instance()->UnregisterInputMapper(m_inputMapper.get());
        Input::Instance()->RegisterMapper();
    }
    m_inputMapper.reset();

    // No other state may pick among elements that are gone.
    PositionEditor::SetRayPicker(nullptr);
    m_positionEditor.reset();
    Unregister();
    m_listenerId = 0;

    // Comes after DestroyLevel because the fonts, the world and the elements use these textures.
    TextureManager::Instance()->DeleteAll();
    DebugDisplay::Instance()->Exit();
    Immediate3DCache::Instance()->Exit();
    TextManager::Instance()->Clear();
    TextDisplay::Instance()->Exit();
    MessageServer::Instance()->Destroy();
    // The entries are plain pointers to elements that DestroyLevel has already deleted, so they
    // are dropped without being touched. Giving the storage back keeps it out of the leak count
    // below.
    m_deletionQueue.clear();
    m_deletionQueue.shrink_to_fit();

    RwGraphics::Instance()->DestroyCamera();
    FullscreenEffectsParams::Instance()->ReleaseEffects();
    if (m_fullscreenEffects != nullptr)
        m_fullscreenEffects->Shutdown();
    m_fullscreenEffects.reset();

    MenuClump::ShutdownSystem();
    // The GL backend keeps no free lists: its resources die with their owners.
    DebugPrintf("RwFreeListPurgeAllFreeLists: %d\n", 0);

    // Walks a copy, because UnmountPack erases from m_mountedPacks and would pull the list, and
    // the path it was given, from under the loop.
    for (const std::string& pack : std::vector<std::string>(m_mountedPacks))
        UnmountPack(pack);

    // Asked last, after the level's objects are gone, and under the section number that Init set.
    const int unfreed = MemTrack::Instance()->DumpUnfreed(GameParameters::Instance()->levelLoadCount);
    if (unfreed > 0)
        DebugAlert("!!! Memory leaks in Game !!!\n%d bytes not freed\n", unfreed);
    return true;
}

void GamePW::DestroyLevel()
{
    // The sky dome takes its own light out of the world, so it goes while
    // the world is still there.
    m_fog = nullptr;
    m_skydome = nullptr;
    FullscreenEffectsParams::Instance()->SetSkydome(nullptr);
    // Deletes the fog and the sky dome, whose shortcuts were cleared just above.
    m_renderObjects.clear();

    if (m_world != nullptr)
    {
        // Every light leaves the world (and its renderer world); only the
        // level's own two are deleted, the others belong to their elements.
        while (!m_world->GetLights().empty())
            m_world->RemoveLight(m_world->GetLights().front());
    }
    // They are out of the world by now, so it keeps no pointer to a deleted light.
    m_lights.clear();

    // Has to come after the lights have left the world, since some of those belong to elements.
    for (GameElement* element : m_gameElements)
        delete element;
    m_gameElements.clear();
    m_gameElements.shrink_to_fit();
    // Elements taken out by DeleteGameElement were kept alive until now; this is where they are
    // really freed.
    m_detachedElements.clear();

    // The renderer lets go of the world first, then the sector renderer and the effects, and only
    // then is the world deleted.
    RwGraphics::Instance()->SetWorld(nullptr);
    if (m_sectorRenderer != nullptr)
        m_sectorRenderer->Destroy();
    m_sectorRenderer.reset();
    FullscreenEffectsParams::Instance()->SetWorld(nullptr);
    m_world.reset();

    m_fonts.clear();
    m_fonts.shrink_to_fit();

    if (m_cameraControl != nullptr)
        m_cameraControl->Deactivate();
    m_cameraControl.reset();
}

// ---------------------------------------------------------------- Update

bool GamePW::Update(float seconds)
{
    if (!m_loaded)
        return false;

    MotionBlur* blur = MotionBlur::Instance();
    // Starts each frame from the normal factor, so a change made to the current one lasts a single
    // frame.
    blur->currentFactor = blur->normalFactor;
    if (m_fullscreenEffects != nullptr)
    {
        m_fullscreenEffects->SetIrisKind(0);
        // The factor is an editable parameter: one that times 255 is no int
        // stands at the nearer end of the range (no number at all as 0).
        const int amount = TruncateClamped(blur->currentFactor * 255.0f, std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max());
        m_fullscreenEffects->SetMotionBlurOverride(static_cast<float>(amount));
    }
    m_worldRendered = true;
    // Stands before the pause test, so the level time and the remote camera go on while the menu
    // is open.
    m_levelTime += seconds;
    RemoteEditor::Instance()->UpdateCamera(m_cameraControl.get());

    // Everything below stands still during a pause, the deletion queue included: elements queued
    // meanwhile stay until the first update after it.
    if (m_paused)
        return UpdatePaused(seconds);

    DebugDisplay::Instance()->Update(seconds);
    if (m_cameraControl != nullptr)
    {
        m_cameraControl->Update(seconds);
        ApplyCameraControl(m_cameraControl.get());
    }
    if (m_world != nullptr)
        m_world->Update(seconds);
    if (m_skydome != nullptr)
    {
        // The dome is moved to the camera each frame, so its edge never comes nearer. This follows
        // the camera control, so that it uses the position of this frame and not the last.
        if (const Vector3* position = RwGraphics::Instance()->GetCameraPosition())
            m_skydome->SetPosition(*position);
        m_skydome->Update(seconds);
    }
    // The browser's selection is fetched anew each frame, so the editor does not hold on to an
    // object that is no longer selected.
    if (m_positionEditor != nullptr)
        m_positionEditor->SetTarget(m_objectsBrowser != nullptr ? m_objectsBrowser->GetSelectedObject() : nullptr);
    ReadDeveloperKeys(seconds);
    if (m_positionEditor != nullptr)
        m_positionEditor->Update(seconds);
    // Last, when no other step of this update can still be working with the elements.
    DeleteQueuedElements();
    return true;
}

// Returns true while the menu stays open and false in the frame that closes it; Update passes this
// on as its own result. Both ways out end the pause first, so the level is not left with force
// feedback off.
bool GamePW::UpdatePaused(float seconds)
{
    const int result = PWMenu::Instance()->Update(seconds);
    if (result == kMenuResume || result == kMenuLeaveLevel)
    {
        m_paused = false;
        ForceFeedback::Instance()->SetActive(true);
        // The pause menu's way out: back to the menu front end.
        if (result == kMenuLeaveLevel)
            EndLevel(false);
        return false;
    }
    return true;
}

void GamePW::OpenPauseMenu()
{
    // The "lost focus" command comes here too and may arrive while the level loads or is already
    // paused; both cases are ignored.
    if (!m_loaded || m_paused)
        return;
    PWMenu::Instance()->SetMenu("ingame_menu");
    // The pause menu is run and drawn only while the level is paused.
    Pause();
}

void GamePW::ReadDeveloperKeys(float seconds)
{
    // Escape (or the pad's start button) pauses the level with its menu.
    if (ActionActive(InputMapperGamePW::kActionPause))
        OpenPauseMenu();
    // Goes through SystemMessage, so that the key and the command cannot drift apart.
    if (ActionActive(InputMapperGamePW::kActionObjectSettings))
        SystemMessage("show objectsettings", nullptr, nullptr);
    if (ActionActive(InputMapperGamePW::kActionMessagesWindow))
        ShowDebugWindow(Debug::Instance()->GetMessageWindow(), nullptr);
    if (ActionActive(InputMapperGamePW::kActionWatchesWindow))
        ShowDebugWindow(nullptr, Debug::Instance()->GetWatchesWindow());
    // Sits in the unpaused branch of Update, so the HUD stands still during a pause, when Render
    // does not draw it either.
    Hud::Instance()->Update();
    if (ActionActive(kDebugMenuAction))
        DebugMenu::Instance()->Update(seconds);
}

// An element may be queued twice: the first deletion only moves it to m_detachedElements, so the
// second pointer is still valid. Nothing may be queued during the walk, since a growing vector
// could move.
void GamePW::DeleteQueuedElements()
{
    for (GameElement* element : m_deletionQueue)
        DeleteGameElement(element);
    m_deletionQueue.clear();
}

// Repeated calls change nothing. Force feedback goes off with the pause, because nothing would end
// a running effect while the level stands still.
void GamePW::Pause()
{
    if (m_paused)
        return;
    m_paused = true;
    ForceFeedback::Instance()->SetActive(false);
}

void GamePW::Resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    ForceFeedback::Instance()->SetActive(true);
}

// With stay set, only the log line is written. Otherwise the program is told to change to the menu
// project as well.
void GamePW::EndLevel(bool stay)
{
    // Written only while the configuration's "selfRunningLog" is on.
    char line[64];
    std::snprintf(line, sizeof(line), "End of Level %d;\n", m_levelNumber);
    MainProgram::AppendSelfRunningLog(line);
    if (!stay)
        MainProgram::Instance()->SetProject("GamePWMenu");
}

// ---------------------------------------------------------------- Render

bool GamePW::Render()
{
    if (!m_loaded)
        return false;
    RwGraphics* graphics = RwGraphics::Instance();
    TextDisplay* text = TextDisplay::Instance();
    // Text is laid out on the viewport set here, which has to follow the camera's present size.
    text->SetViewport(WholeCamera(graphics->GetCamera()));
    graphics->BeginFrame();

    Camera* primary = WindowCamera();
    // The scene goes to the effects camera if it was made, else straight to the window's. The
    // second pass below draws to the window's camera in both cases.
    Camera* scene = m_effectsCamera != nullptr ? static_cast<Camera*>(m_effectsCamera.get()) : primary;
    if (scene != nullptr)
        scene->Clear(m_clearColour, kClearAll);
    if (m_effectsCamera != nullptr)
        SetEffectsViewWindow();
    // Must precede ApplyCameraControl, which moves the current camera; in the other order the
    // scene camera would keep its old position.
    graphics->SetCamera(scene, true);
    ApplyCameraControl(m_cameraControl.get());
    if (scene == nullptr || !scene->BeginUpdate())
        return false;
    text->SetTextScale(1.0f, 1.0f);

    RenderLevel();

    if (!scene->EndUpdate())
        return false;
    // Follows the end of the scene's update because it opens an update of its own on the same
    // camera.
    RenderEffectsOverlay();

    graphics->SetCamera(primary, false);
    if (primary == nullptr || !primary->BeginUpdate())
        return false;
    // Drawn before the HUD and the menu, so that the black quad covers the scene and leaves them
    // readable.
    RenderFadeIn();
    if (m_paused)
        RenderPaused();
    else
        Hud::Instance()->Render();
    DebugMenu::Instance()->Render();
    RenderOnScreenMessages();
    primary->EndUpdate();
    graphics->EndFrame(true);

    // After EndFrame, so that the captured image includes the HUD, the menu and the messages.
    TakeScreenshots();
    return true;
}

void GamePW::SetEffectsViewWindow()
{
    Camera* primary = WindowCamera();
    if (primary == nullptr || primary->GetRwCamera() == nullptr || m_effectsCamera == nullptr)
        return;
    // The effects raster is larger than the window (powers of two): the view
    // window keeps the window's proportions on it.
    RwCamera* from = primary->GetRwCamera();
    RwCamera* to = m_effectsCamera->GetRwCamera();
    // A copy, so that the primary camera's own view window stays as it is.
    RwV2d window = *RwCameraGetViewWindow(from);
    // Only the height is scaled: an 800 by 600 window multiplies it by 0.75. The lower limit of 1
    // keeps a window without width from dividing by zero.
    window.y *= primary->GetHeight() / std::max(primary->GetWidth(), 1.0f);
    RwCameraSetViewWindow(to, &window);
    RwCameraSetViewOffset(to, RwCameraGetViewOffset(from));
    // The level is drawn through this camera, so it takes the primary's clip
    // planes too (the level's "RenderWare Settings"): nothing else sets them,
    // and the renderer's defaults cut the scene off ten units away, the sky
    // dome with it.
    const float nearPlane = RwCameraGetNearClipPlane(from);
    const float farPlane = RwCameraGetFarClipPlane(from);
    // Set only when one of them differs, so an unchanged camera is not set up again each frame.
    if (RwCameraGetNearClipPlane(to) != nearPlane || RwCameraGetFarClipPlane(to) != farPlane)
        m_effectsCamera->SetClipPlanes(nearPlane, farPlane);
}

void GamePW::RenderPaused()
{
    PWMenu::Instance()->Render();
    // Puts the whole camera back as the text area after the menu, for the debug menu and messages
    // that Render draws next.
    TextDisplay::Instance()->SetViewport(WholeCamera(RwGraphics::Instance()->GetCamera()));
}

void GamePW::RenderLevel()
{
    // The order of the passes carries the picture: sky and fog first, then the opaque sectors and
    // objects, then the full-screen effects, and last what blends. Blended surfaces need
    // everything behind them to be in the image already.
    if (m_skydome != nullptr)
    {
        RenderStateStack states;
        // One and zero mean the source replaces what is there: the sky is painted over the cleared
        // image without blending.
        states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDONE));
        states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDZERO));
        m_skydome->Render();
    }
    if (m_fog != nullptr)
        m_fog->Render();

    RpWorld* rpWorld = m_world != nullptr ? m_world->GetRpWorld() : nullptr;
    {
        RenderStateStack states;
        states.Set(rwRENDERSTATECULLMODE, static_cast<uintptr_t>(rwCULLMODECULLNONE));
        states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{true});
        states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDONE));
        states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDZERO));
        states.Set(rwRENDERSTATEALPHATESTFUNCTION, static_cast<uintptr_t>(rwALPHATESTFUNCTIONALWAYS));
        // Near sectors first, so that the depth test can reject hidden pixels behind them before
        // they are drawn.
        if (rpWorld != nullptr)
            RpWorldSetRenderOrder(rpWorld, rpWORLDRENDERFRONT2BACK);
        if (m_worldRendered && m_world != nullptr)
        {
            if (m_sectorRenderer != nullptr)
                m_sectorRenderer->RenderOpaque();
            WorldPVS::Instance()->RenderWorld(m_world.get());
        }
    }
    if (m_world != nullptr)
    {
        RenderStateStack states;
        states.Set(rwRENDERSTATECULLMODE, static_cast<uintptr_t>(rwCULLMODECULLNONE));
        m_world->RenderOpaque();
    }
    // Stands between the opaque and the transparent passes, so it sees the scene without the
    // blended surfaces.
    if (m_fullscreenEffects != nullptr)
        m_fullscreenEffects->Run(true);

    // Left for the rest of the frame: everything after this blends.
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(static_cast<uintptr_t>(rwBLENDSRCALPHA)));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(static_cast<uintptr_t>(rwBLENDINVSRCALPHA)));

    // Turned round for the transparent pass: far surfaces have to be drawn first for nearer ones
    // to blend over them.
    if (rpWorld != nullptr)
        RpWorldSetRenderOrder(rpWorld, rpWORLDRENDERBACK2FRONT);
    if (m_worldRendered && m_sectorRenderer != nullptr)
    {
        RenderStateStack states;
        states.Set(rwRENDERSTATEALPHATESTFUNCTION, static_cast<uintptr_t>(rwALPHATESTFUNCTIONGREATEREQUAL));
        states.Set(rwRENDERSTATEALPHATESTFUNCTIONREF, static_cast<uintptr_t>(kTransparentAlphaReference));
        states.Set(rwRENDERSTATECULLMODE, static_cast<uintptr_t>(rwCULLMODECULLNONE));
        states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDSRCALPHA));
        states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDINVSRCALPHA));
        m_sectorRenderer->RenderTransparent();
    }
    if (m_world != nullptr)
        m_world->RenderTransparent();
    DebugDisplay::Instance()->Render();
    if (m_positionEditor != nullptr)
        m_positionEditor->Render();
    if (m_fullscreenEffects != nullptr)
    {
        // The hooks run when the level is complete but its camera update is still open; Render
        // closes it right after this method.
        m_fullscreenEffects->PreEffectsHook();
        m_fullscreenEffects->PostEffectsHook();
    }
}

void GamePW::RenderEffectsOverlay()
{
    if (m_effectsCamera == nullptr)
        return;
    // If the update cannot begin, only the quad is left out; the iris below is still drawn.
    if (m_effectsCamera->BeginUpdate())
    {
        RenderStateStack states;
        states.Set(rwRENDERSTATESHADEMODE, static_cast<uintptr_t>(rwSHADEMODEFLAT));
        states.Set(rwRENDERSTATETEXTURERASTER, uintptr_t{0});
        // Adding black leaves the colours alone, while the quad's alpha of 1 fills the alpha: a
        // pixel with colour 0.4 and alpha 0.2 ends with 0.4 and 1.
        states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDONE));
        states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDONE));
        states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{true});
        states.Set(rwRENDERSTATETEXTUREADDRESS, static_cast<uintptr_t>(rwTEXTUREADDRESSCLAMP));
        states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{false});
        states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{false});
        SetImmediate2DStates(false);
        DrawQuad2D(WholeCamera(m_effectsCamera.get()), Color(0.0f, 0.0f, 0.0f, 1.0f));
        SetImmediate2DStates(true);
        // Restored by hand, so that the old states are back before the camera's update ends and
        // not only when the block does.
        states.Restore();
        m_effectsCamera->EndUpdate();
    }
    const float amount = m_fullscreenEffects != nullptr ? m_fullscreenEffects->GetMotionBlurAmount() : 0.0f;
    // More blur means less of the new image: an amount of 0 gives 1, 128 gives 0.5 and 255 about
    // 0.004, so at that strength a trace still comes through.
    m_effectsCamera->fadeAlpha = 1.0f - amount / 256.0f;
    m_effectsCamera->RenderIris(m_fullscreenEffects != nullptr ? m_fullscreenEffects->GetIrisKind() : 0, amount);
}

void GamePW::RenderFadeIn()
{
    const float total = TimeInfo::Instance()->GetTotalTime();
    // Outside the fade nothing is drawn and no state is touched. The total time starts at zero
    // because Init resets it.
    if (total < 0.0f || total >= kFadeInSeconds)
        return;
    RenderStateStack states;
    states.Set(rwRENDERSTATESHADEMODE, static_cast<uintptr_t>(rwSHADEMODEFLAT));
    states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDSRCALPHA));
    states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDINVSRCALPHA));
    states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{true});
    states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{false});
    states.Set(rwRENDERSTATETEXTURERASTER, uintptr_t{0});
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{true});
    SetImmediate2DStates(false);
    // The alpha falls by one per second whatever kFadeInSeconds is: after 0.25 seconds the scene
    // lies under black at 0.75.
    DrawQuad2D(WholeCamera(RwGraphics::Instance()->GetCamera()), Color(0.0f, 0.0f, 0.0f, 1.0f - total));
    SetImmediate2DStates(true);
}

void GamePW::RenderOnScreenMessages()
{
    if (!m_onScreenMessages)
        return;
    const char* hudText = Debug::Instance()->GetHudText();
    if (hudText == nullptr || *hudText == '\0')
        return;
    TextDisplay* text = TextDisplay::Instance();
    // The font and scale set here would otherwise stay in force for the next text; PopStyle takes
    // them back.
    text->PushStyle();
    text->SetFont("debug");
    text->SetTextScale(kOnScreenMessageScale, kOnScreenMessageScale);
    float y = kOnScreenMessageY;
    const std::string all = hudText;
    size_t start = 0;
    // The start may equal the length, which happens after a closing line break: substr then gives
    // an empty line and the loop ends.
    while (start <= all.size())
    {
        const size_t end = all.find('\n', start);
        const std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty())
            text->PrintAt(line.c_str(), kOnScreenMessageX, y);
        // An empty line prints nothing but still takes its height: in "a\n\nb" the first text is
        // at y 20 and the second at 52.
        y += kOnScreenMessageLineHeight;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    text->PopStyle();
}

void GamePW::TakeScreenshots()
{
    // A press flips the flag, but the end of this method clears it again, so one press saves one
    // frame even while the continuous capture runs.
    if (KeyPressed(kScreenshotKey))
        s_singleShot = !s_singleShot;
    if (KeyPressed(kContinuousCaptureKey))
        s_continuousCapture = !s_continuousCapture;
    if (!s_singleShot && !s_continuousCapture)
        return;
    Camera* primary = WindowCamera();
    RwImage* image = primary != nullptr ? RenderWareUtil::GrabCameraImage(primary->GetRwCamera()) : nullptr;
    if (image != nullptr)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "Velmoor - %04d.tga", s_screenshotCounter);
        DebugPrintf("saving: %s\n", name);
        RenderWareUtil::SaveImage(image, name);
        RwImageDestroy(image);
    }
    // Moves on even when no image could be grabbed, so a missing number in the files marks a
    // failed capture. Numbers are padded to four digits, 7 as 0007, and simply grow wider beyond
    // 9999.
    ++s_screenshotCounter;
    s_singleShot = false;
}

// ------------------------------------------------------- Settings files

void GamePW::LoadSettings(Cast* cast, const std::string& folder, const std::string& file)
{
    LevelSettings::LoadOptions options;
    options.inMemory = true;
    options.caseSensitiveNames = false;
    options.owner = "GamePW";
    // Objects that the file names but the level does not have yet are made through this callback,
    // which leads to CreateGameElement. Loading a settings file can therefore add elements, cast
    // members and browser entries.
    options.createDynamic = [this](const std::string& classText, const std::string& name) {
        CreateDynamicObject(classText, name);
    };
    LevelSettings::Load(cast, folder, file, options);
}

void GamePW::CreateDynamicObject(const std::string& classText, const std::string& name)
{
    std::string className;
    // An entry without a readable class name is passed over. The others are created with quiet
    // off, so they join a cast under the name given in the file.
    if (LevelSettings::ClassNameOf(classText, &className))
        CreateGameElement(className.c_str(), name.c_str(), false);
}

void GamePW::SaveSettings(Cast* cast, const std::string& folder, const std::string& file)
{
    // The report is built up in m_savedFiles, which SaveAllSettings clears beforehand and reads
    // afterwards.
    LevelSettings::Save(cast, folder, file, &m_savedFiles);
}

void GamePW::CopySettings(const std::string& file, Object* object, const char* name)
{
    LevelSettings::Copy(file, object, name);
}

void GamePW::PasteSettings(const std::string& file, Object* object)
{
    LevelSettings::Paste(file, object);
}

void GamePW::LoadAllSettings()
{
    for (const SettingsFile& entry : EditorSettingsFiles(m_editMode))
        LoadSettings(CastManager::Instance()->GetCast(entry.cast), entry.folder, entry.file);
}

void GamePW::SaveAllSettings()
{
    // Emptied first, because an empty text at the end is what tells that nothing was saved; names
    // from an earlier save would hide that.
    m_savedFiles.clear();
    for (const SettingsFile& entry : EditorSettingsFiles(m_editMode))
        SaveSettings(LevelSettings::FindCast(entry.cast), entry.folder, entry.file);
    if (m_savedFiles.empty())
        DebugAlert("*********** WARNING ***********\n\nNO SETTINGS SAVED\n\n");
    else
        DebugAlert("Settings saved:\n\n%s", m_savedFiles.c_str());
}

// ------------------------------------------------------ Editor commands

int GamePW::SystemMessage(const char* command, void* data, void* extra)
{
    if (command == nullptr)
        return 0;
    const std::string text = command;
    int result = 0;
    // The shared commands come first and bring their own result. The commands below are this
    // state's own and answer 0.
    if (RunSharedEditorCommand(*this, m_objectsBrowser.get(), text, data, extra, result))
        return result;
    // Commands are compared exactly, case included, as in the mixed spelling of the names here.
    if (text == "load settings")
        LoadAllSettings();
    else if (text == "save settings")
        SaveAllSettings();
    else if (text == "Create Lightmaps" || text == "Load Lightmaps" || text == "Save Lightmaps")
        return 0;
    else if (text == "delete object")
    {
        // The sender must have passed the data as an Object pointer, since a void pointer can only
        // be turned back into the type it came from. Null and objects that are no game element are
        // ignored.
        if (auto* element = dynamic_cast<GameElement*>(static_cast<Object*>(data)))
            DeleteGameElement(element);
    }
    else if (text == "Print Subtotaled Usage")
        MemTrack::Instance()->WriteSummaryCsv();
    else if (text == "lost focus")
        OpenPauseMenu();
    return 0;
}

void* GamePW::HandleMessage(int messageId, void* parameter)
{
    MessageServer* server = MessageServer::Instance();
    // Message ids come from the server, so without one no id can be compared.
    if (!server->IsCreated())
        return nullptr;
    if (messageId == server->GetMessageId("delete game element"))
    {
        // Only noted here, because the message can come from the middle of the element's own work;
        // the next unpaused Update takes it out at its end.
        if (parameter != nullptr)
            m_deletionQueue.push_back(static_cast<GameElement*>(parameter));
        return nullptr;
    }
    if (messageId == server->GetMessageId(GameElement::kFindMessageName))
    {
        const char* name = static_cast<const char*>(parameter);
        if (name == nullptr)
            return nullptr;
        // Searched from the back, so that of several elements with one name the newest is found.
        for (auto it = m_gameElements.rbegin(); it != m_gameElements.rend(); ++it)
        {
            const char* elementName = (*it)->GetName();
            // Handed back as a void pointer made from a GameElement pointer, so the receiver has
            // to cast it to exactly that type.
            if (elementName != nullptr && std::strcmp(elementName, name) == 0)
                return *it;
        }
    }
    return nullptr;
}

GameElement* GamePW::CreateGameElement(const char* className, const char* name, bool quiet)
{
    if (className == nullptr)
        return nullptr;
    GameElement* element = GameElementRegistry().Create(className, true);
    // An unknown class leaves no trace: nothing has been listed, named or shown yet.
    if (element == nullptr)
        return nullptr;
    const bool transparent = IsTransparentClass(className);
    // From here m_gameElements owns the element; the world and the cast get plain pointers.
    m_gameElements.push_back(element);
    if (m_world != nullptr)
        m_world->AddRenderObject(element, transparent);

    // A quiet element joins no cast, gets no name here and does not show in the browser; it is
    // still drawn and deleted with the level.
    if (!quiet)
    {
        // Counts named elements too, so the numbers may have gaps: after one named creation the
        // next unnamed one ends in "_2".
        ++s_creationCounter;
        Cast* cast = CastManager::Instance()->GetCast(IsParticleClass(className) ? "levelparticles" : "objects");
        std::string memberName = name != nullptr ? name : "";
        if (name == nullptr)
        {
            char numbered[256];
            std::snprintf(numbered, sizeof(numbered), "%s_%d", className, s_creationCounter);
            memberName = numbered;
        }
        // The element gets its name even if the cast is missing, since the search by name in
        // HandleMessage depends on it.
        if (cast != nullptr)
            cast->AddMember(element, memberName.c_str(), true);
        else
            element->SetName(memberName.c_str());
    }

    RwGraphics* graphics = RwGraphics::Instance();
    const Vector3* cameraPosition = graphics->GetCameraPosition();
    const Matrix3* cameraRotation = graphics->GetCameraRotation();
    // The offset is turned with the camera before it is added: an unturned camera at (1, 2, 3)
    // puts the element at (1, 2, 13). Without a camera it keeps the position it was made with.
    if (cameraPosition != nullptr && cameraRotation != nullptr)
        element->SetPosition(*cameraPosition +
                             cameraRotation->MultiplyVector(Vector3(0.0f, 0.0f, kPlacementDistance)));

    if (!quiet)
    {
        // The browser's lists are made anew first, since the new element can only be selected once
        // it is in them.
        RebuildBrowserForCreation();
        if (m_objectsBrowser != nullptr)
            m_objectsBrowser->SelectObject(element);
    }
    return element;
}

// Takes the element out of play without freeing it: it moves to m_detachedElements, so pointers to
// it stay valid until the level is destroyed. An element that is not in the list is not taken
// over, but is still removed from the casts.
bool GamePW::DeleteGameElement(GameElement* element)
{
    const auto it = std::find(m_gameElements.begin(), m_gameElements.end(), element);
    if (it != m_gameElements.end())
    {
        // The world stops drawing the element before the list lets go of it.
        if (m_world != nullptr)
            m_world->RemoveRenderObject(element);
        m_gameElements.erase(it);
        m_detachedElements.emplace_back(element);
    }
    if (element != nullptr)
    {
        // Tried for each class, particles included; the second cast is asked only for the classes
        // that CreateGameElement files there.
        if (Cast* objects = LevelSettings::FindCast("objects"))
            objects->RemoveMember(element);
        if (IsParticleClass(element->GetClassName()))
        {
            if (Cast* particles = LevelSettings::FindCast("levelparticles"))
                particles->RemoveMember(element);
        }
    }
    RebuildBrowserForDeletion();
    return false;
}

bool GamePW::RenameObject(Object* object, const char* newName)
{
    // Looks only in the "objects" cast, so particle elements and the members of the fixed casts
    // are not renamed here.
    return LevelSettings::RenameObject(LevelSettings::FindCast("objects"), object, newName);
}

GameElement* GamePW::PickObjectOnRay(const Vector3& origin, const Vector3& direction, int n) const
{
    // Searches the elements in play; deleted ones have already left this list and cannot be
    // picked, although they still exist.
    return LevelSettings::PickObjectOnRay(m_gameElements, origin, direction, n);
}

void GamePW::RebuildBrowserForCreation()
{
    // The browser is missing before Init makes it and after Exit drops it; there is nothing to
    // rebuild then.
    if (m_objectsBrowser != nullptr)
        LevelSettings::RebuildBrowser(*m_objectsBrowser, kCreationBranches);
}

void GamePW::RebuildBrowserForDeletion()
{
    // Rebuilt from the casts as they are now, so DeleteGameElement calls this after the element
    // has left them.
    if (m_objectsBrowser != nullptr)
        LevelSettings::RebuildBrowser(*m_objectsBrowser, kDeletionBranches);
}
