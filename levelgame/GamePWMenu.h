#pragma once

#include "core/Color.h"
#include "core/GameState.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CameraControl;
class Cast;
class CObjectSettingsDialog;
class Font;
class Fog;
class GameElement;
class InputMapperGamePW;
class Object;
class PositionEditor;
class RenderEngine;
class RenderObject;
class World;

// The front end between levels: runs the data-driven menus in an empty world
// of its own, with the developer tools of the level state (casts and their
// settings files, objects browser, position editor, free camera, game
// elements). The first start after the program started shows the start-up
// splash and three cleared frames before the menu runs; a return from a
// level shows the loading screen instead.
class GamePWMenu : public GameState
{
public:
    // The flow of the first frames after Init.
    enum Flow : int
    {
        kFlowClearScreen = 1,
        kFlowSettle = 2,
        kFlowMenu = 10,
    };

    // Which kind of frame was just presented; tests watch the start-up
    // sequence through it, which runs inside Init where no frame loop can.
    enum class Pass
    {
        Splash,
        Cleared,
        Menu,
    };
    using PresentObserver = std::function<void(Pass)>;
    static void SetPresentObserver(PresentObserver observer);

    static constexpr int kSplashFrames = 3;
    static constexpr int kSplashPauseMilliseconds = 30;
    static constexpr int kClearedFrames = 3;
    static constexpr const char* kSplashFolder = "<PP>\\Menu\\<TP>\\";
    static constexpr const char* kSplashPicture = "startup_ntsc.tga";
    // The folder of the "<LP>" shortcut below the project folder.
    static constexpr const char* kMenuFolder = "Menu\\";
    static constexpr const char* kMenuScreensPack = "<LP>\\menuxml.dat";
    static constexpr const char* kMenuPicturesPack = "<LP>\\menu.dat";
    static constexpr const char* kSaveDataFolder = "<CP>\\";
    static constexpr const char* kSaveDataFile = "savegame.txt";
    static constexpr const char* kScratchFile = "__temp__.txt";
    // The build stamp, on the screen "main" only.
    static constexpr float kStampX = 50.0f;
    static constexpr float kStampChangelistY = 80.0f;
    static constexpr float kStampDateY = 100.0f;
    static constexpr float kStampTimeY = 120.0f;
    // New game elements stand this far in front of the camera.
    static constexpr float kPlacementDistance = 10.0f;

    GamePWMenu();
    ~GamePWMenu() override;
    GamePWMenu(const GamePWMenu&) = delete;
    GamePWMenu& operator=(const GamePWMenu&) = delete;

    bool Init() override;
    bool Exit() override;
    bool Update(float seconds) override;
    bool Render() override;
    int SystemMessage(const char* command, void* data, void* extra) override;
    void* HandleMessage(int messageId, void* parameter) override;

    void ShowStartupSplash();
    void ClearScreen();

    void LoadSettings(const char* castName, const std::string& folder, const std::string& file);
    // True when the file was written.
    bool SaveSettings(const char* castName, const std::string& folder, const std::string& file);
    void CopySettings(const std::string& file, Object* object, const char* name);
    void PasteSettings(const std::string& file, Object* object);

    GameElement* CreateGameElement(const char* className, const char* name, bool quiet);
    void CreateDynamicObject(const std::string& classText, const std::string& name);
    bool DeleteGameElement(GameElement* element);
    bool RenameObject(Object* object, const char* newName);
    void ResetGameElements();
    void AddRenderObject(RenderObject* object);

    int GetFlowState() const { return m_flowState; }
    const Color& GetClearColour() const { return m_clearColour; }
    World* GetWorld() const { return m_world; }
    const std::vector<GameElement*>& GetGameElements() const { return m_gameElements; }
    const std::vector<CameraControl*>& GetCameraControls() const { return m_cameraControls; }
    int GetCurrentCameraControl() const { return m_currentCameraControl; }
    int GetFontCount() const { return static_cast<int>(m_fonts.size()); }
    InputMapperGamePW* GetInputMapper() const { return m_inputMapper; }
    CObjectSettingsDialog* GetObjectsBrowser() const { return m_objectsBrowser; }

    // The menu state's screenshot counter: the number the next one gets.
    static int GetScreenshotCounter();

private:
    void LoadFonts();
    void CreateCasts();
    void CreateLights();
    void LoadInitialSettings();
    void LoadOrSaveAllSettings(bool save);
    void RebuildBrowser(int which);
    void UpdateDeveloperKeys();
    void NextCameraControl();
    void RenderBuildStamp();
    void RenderOnScreenMessages();
    void TakeScreenshot();
    void Present(Pass pass);

    int m_listenerId = -1;
    CObjectSettingsDialog* m_objectsBrowser = nullptr;
    int m_flowState = kFlowMenu;
    RenderEngine* m_renderEngine = nullptr;
    std::vector<RenderObject*> m_renderObjects;
    std::vector<CameraControl*> m_cameraControls;
    int m_currentCameraControl = 0;
    PositionEditor* m_positionEditor = nullptr;
    std::vector<GameElement*> m_gameElements;
    Color m_clearColour{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<std::unique_ptr<Font>> m_fonts;
    Fog* m_fog = nullptr;
    InputMapperGamePW* m_inputMapper = nullptr;
    World* m_world = nullptr;
    std::vector<GameElement*> m_deletionQueue;
    // Elements taken out of the menu by a deletion: the developer tools may
    // still hold them this session, so they are destroyed at Exit.
    std::vector<GameElement*> m_detachedElements;
    bool m_screenshotRequested = false;
};
