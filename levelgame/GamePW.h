#pragma once

#include "core/Color.h"
#include "core/GameState.h"
#include "core/Vector3.h"
#include "graphics/WorldUtil.h"
#include "levelgame/LevelSettings.h"

#include <memory>
#include <string>
#include <vector>

class CameraControl;
class Cast;
class CObjectSettingsDialog;
class EffectsCamera;
class Fog;
class Font;
class FullscreenEffects;
class GameElement;
class InputMapperGamePW;
class Light;
class Object;
class PositionEditor;
class RenderObject;
class Skydome;
class World;
class WorldSectorRenderer;
struct RwTexDictionary;
struct RwTexture;

// The engine's own state for one playable level, and in the developer build
// the level editor: it loads the level's casts, settings files, fonts, world,
// lights, fog, sky dome and effects in a fixed order while the loading screen
// counts up, draws the level in fixed passes and answers the developer
// shell's commands and the engine's "find game element" and "delete game
// element" messages.
class GamePW : public GameState
{
public:
    // The folder and file of a cast's settings.
    struct SettingsFile
    {
        const char* cast;
        const char* file;
        const char* folder;
    };

    static constexpr const char* kScratchFile = "__temp__.txt";
    static constexpr float kFadeInSeconds = 1.0f;
    static constexpr int kLoadingSteps = 12;
    // What the pause menu's update reports: resume the level, or leave it
    // for the menu front end.
    static constexpr int kMenuResume = 1;
    static constexpr int kMenuLeaveLevel = 2;

    GamePW();
    ~GamePW() override;
    GamePW(const GamePW&) = delete;
    GamePW& operator=(const GamePW&) = delete;

    bool Init() override;
    bool Exit() override;
    bool Update(float seconds) override;
    bool Render() override;
    int SystemMessage(const char* command, void* data, void* extra) override;
    void* HandleMessage(int messageId, void* parameter) override;

    void LoadWorld();
    void SetAnisotropicFiltering(RwTexDictionary* dictionary);
    void CreateCameraControl();
    // The state updates and deletes what it holds.
    void AddRenderObject(RenderObject* object);
    void EndLevel(bool stay);
    void Pause();
    void Resume();

    void LoadSettings(Cast* cast, const std::string& folder, const std::string& file);
    void SaveSettings(Cast* cast, const std::string& folder, const std::string& file);
    void CopySettings(const std::string& file, Object* object, const char* name);
    void PasteSettings(const std::string& file, Object* object);

    // quiet: neither counted, nor listed in a cast, nor shown in the browser.
    GameElement* CreateGameElement(const char* className, const char* name, bool quiet);
    // Detaches the element from the world, the list and its casts; the
    // element itself lives on. Always false.
    bool DeleteGameElement(GameElement* element);
    bool RenameObject(Object* object, const char* newName);
    GameElement* PickObjectOnRay(const Vector3& origin, const Vector3& direction, int n) const;

    // The lines of anisotropic.txt that name textures, lower-cased: lines of
    // two characters or fewer and comment lines ("#") are left out. opened
    // (when given) tells whether the file was there at all.
    static std::vector<std::string> ReadAnisotropicList(const char* path, bool* opened = nullptr);
    // The folder under "data" that holds the editor's copies of the level
    // settings, from the configuration's "platform". Only a plain folder name
    // is taken ("pc" otherwise, logged): the editor saves there, and a name
    // that climbs out of "data" would aim those saves anywhere on the disk.
    static std::string EditorPlatformFolder(const std::string& configured);
    // "english", "german", "french", "spanish" or "italian" by the run-time
    // parameters' language.
    static const char* LanguageFolderName();
    // The folder of "<LP>" without its closing separator, as the loading log
    // names it.
    static std::string LevelFolderForLog();
    // Reads an image from the folder into a 32-bit texture of the current
    // dictionary named after the file; null (logged) when it cannot be read.
    static RwTexture* LoadTextureFile(const char* folder, const char* fileName);

    // A font file of "<CP>\misc\fonts\<TP>\" and the names the text
    // display knows it by.
    struct FontFile
    {
        const char* file;
        std::vector<const char*> names;
    };
    // Makes the fonts into the fonts' own texture dictionary: read from
    // "<PP>\Misc\" + dictionary when it is there (logged with logFolder),
    // else built from the font strips and written there for the next start.
    // "japan.tga" is also loaded as a texture. The owner gets the fonts.
    static void LoadFontSet(const char* dictionary, const std::string& logFolder, const std::vector<FontFile>& files,
                            std::vector<std::unique_ptr<Font>>& fonts);
    // The settings files of "load settings" and "save settings", in order.
    static std::vector<SettingsFile> EditorSettingsFiles(bool editMode);
    // The screenshot files of the whole run are numbered from 1.
    static int GetScreenshotCounter() { return s_screenshotCounter; }

    int GetLevelNumber() const { return m_levelNumber; }
    bool IsPaused() const { return m_paused; }
    float GetLevelTime() const { return m_levelTime; }
    bool IsWorldRendered() const { return m_worldRendered; }
    World* GetWorld() const { return m_world.get(); }
    Fog* GetFog() const { return m_fog; }
    Skydome* GetSkydome() const { return m_skydome; }
    EffectsCamera* GetEffectsCamera() const { return m_effectsCamera.get(); }
    CameraControl* GetCameraControl() const { return m_cameraControl.get(); }
    PositionEditor* GetPositionEditor() const { return m_positionEditor.get(); }
    CObjectSettingsDialog* GetObjectsBrowser() const { return m_objectsBrowser.get(); }
    const std::vector<GameElement*>& GetGameElements() const { return m_gameElements; }
    const std::vector<GameElement*>& GetDeletionQueue() const { return m_deletionQueue; }
    int GetFontCount() const { return static_cast<int>(m_fonts.size()); }
    const std::string& GetSavedFiles() const { return m_savedFiles; }
    WorldPrelightingSettings& GetPrelighting() { return m_prelighting; }
    bool IsSingleScreenshotRequested() const { return s_singleShot; }
    bool IsContinuousCaptureOn() const { return s_continuousCapture; }
    bool AreOnScreenMessagesOn() const { return m_onScreenMessages; }

private:
    // The folder of the display settings and, at start-up, of the level's
    // sound settings: the editor's copy in edit mode.
    std::string DisplayFolder() const;
    void LoadFonts();
    void CreateEffects();
    void CreateLightsAndSky();
    void RebuildBrowserForCreation();
    void RebuildBrowserForDeletion();
    void LoadAllSettings();
    void SaveAllSettings();
    bool UpdatePaused(float seconds);
    // Shows the pause menu and pauses the level; nothing while paused or not
    // loaded.
    void OpenPauseMenu();
    void ReadDeveloperKeys(float seconds);
    void DeleteQueuedElements();
    // The effects camera sees what the window's camera would.
    void SetEffectsViewWindow();
    // The pause menu in place of the HUD.
    void RenderPaused();
    void RenderLevel();
    void RenderEffectsOverlay();
    void RenderFadeIn();
    void RenderOnScreenMessages();
    void TakeScreenshots();
    // Mounts a pack and remembers it, so that only what was mounted is
    // unmounted again.
    void MountPack(const std::string& path, bool cached);
    void UnmountPack(const std::string& path);
    void CreateDynamicObject(const std::string& classText, const std::string& name);
    void DestroyLevel();

    int m_listenerId = 0;
    std::unique_ptr<CObjectSettingsDialog> m_objectsBrowser;
    // Owned: the fog and the sky dome.
    std::vector<std::unique_ptr<RenderObject>> m_renderObjects;
    std::unique_ptr<PositionEditor> m_positionEditor;
    std::vector<GameElement*> m_gameElements;
    // Elements taken out of the level by DeleteGameElement: the browser and
    // the editor tools may still point at them during the frame, so they are
    // destroyed with the level.
    std::vector<std::unique_ptr<GameElement>> m_detachedElements;
    int m_levelNumber = 1;
    Color m_clearColour;
    std::vector<std::unique_ptr<Font>> m_fonts;
    Fog* m_fog = nullptr;
    std::unique_ptr<InputMapperGamePW> m_inputMapper;
    Skydome* m_skydome = nullptr;
    std::unique_ptr<World> m_world;
    std::unique_ptr<WorldSectorRenderer> m_sectorRenderer;
    std::vector<GameElement*> m_deletionQueue;
    std::unique_ptr<EffectsCamera> m_effectsCamera;
    bool m_paused = false;
    std::unique_ptr<FullscreenEffects> m_fullscreenEffects;
    std::string m_savedFiles;
    WorldPrelightingSettings m_prelighting;
    bool m_onScreenMessages = false;
    std::unique_ptr<CameraControl> m_cameraControl;
    float m_levelTime = 0.0f;

    // The world is drawn only after the first update has placed the camera.
    bool m_worldRendered = false;
    bool m_editMode = false;
    bool m_initialised = false;
    std::vector<std::unique_ptr<Light>> m_lights;
    std::vector<std::string> m_mountedPacks;
    std::string m_levelPack;

    // Screenshots count on across levels.
    static inline int s_screenshotCounter = 1;
    static inline bool s_singleShot = false;
    static inline bool s_continuousCapture = false;
    static inline int s_creationCounter = 0;
};
