#pragma once

#include "framework/NDSGameState.h"
#include "framework/gui/NDSMessageListener.h"
#include "states/base/GameClock.h"
#include "states/base/SceneDescription.h"

#include <memory>
#include <string>
#include <vector>

class ButtonHud;
class GuiElement;
class InfoBox;
class Model;
class NDSMessageBox;
class PetEmotionHud;
class StatisticsHud;

// The base of every game state the player sees. It reads the state's scene
// file (camera, lights, material, world transform, pictures, sprites, mouse
// cursor), owns the four HUD parts and a modal message box, runs the state
// clock and the game clock with the end of the day and the pet's warnings,
// pauses on Escape, shows the first-visit help, goes back to the state it
// came from and charges the visit's game time when the state ends.
class BaseState : public NDSGameState, public NDSMessageListener
{
public:
    enum HudPart
    {
        kHudTreatBar = 0,
        kHudInfoBox = 1,
        kHudEmotion = 2,
        kHudStatistics = 3,
        kHudAll = 4,
    };

    enum MusicTrack
    {
        kMusicIndoor = 0,
        kMusicMenu = 1,
        kMusicOutdoor = 2,
    };

    static constexpr size_t kMaxStateNameLength = 255;
    static constexpr const char* kDefaultBackState = "MainMenuState";
    static constexpr int kTicksPerSecond = 30;
    // The first counted second of a state comes after 1.4 s, every further
    // one a second later.
    static constexpr float kFirstSecond = 1.4f;
    static constexpr int kHudDepthOffset = 4;
    static constexpr int kMessageBoxLines = 7;
    static constexpr int kClickSound = 3;
    static constexpr int kMessageBoxSound = 4;
    static constexpr float kEmotionSeconds = 2.0f;
    // What NDSMessageBox::HitTest answers.
    static constexpr int kMessageBoxOk = 0;
    static constexpr int kMessageBoxCancel = 1;

    BaseState();
    ~BaseState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    // Reads the scene children of the node (see SceneDescription).
    virtual void LoadScene(const XmlNode* node);
    // The 2D pass every state's RenderState ends with: the modal box's
    // confirmation, then the HUD and the box.
    virtual void RenderOverlay();
    // The info box's "BackClicked" and "OkClicked".
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The file's root, then its "DogOnly" or "CatOnly" part by the breed.
    void LoadSceneXml(const char* path);
    // At most 255 characters.
    void SetBackState(const char* name);
    const char* GetBackState() const { return m_backState.c_str(); }
    void GoBack();
    // position: the info box's height 1..5; nextState: where its OK leads.
    void ShowInfoBox(const char* title, const char* body, const char* nextState, int position, bool withOk);
    void ShowFirstVisitInfo(const char* stateName);
    // Modal: pauses the main screen without the pause menu until the box is
    // confirmed or cancelled.
    void ShowMessageBox(const char* title, const char* body, const char* nextState);
    // True when it opened a message box; quiet: time passes, no box opens.
    // Nor does one open while a switch is pending: the state is leaving.
    bool UpdateGameClock(float seconds, bool quiet);
    void SetMusic(int track);
    void SetCursorVisible(bool visible);
    void HideHud(int part);
    void ShowHud(int part);
    bool HitTestHud(int x, int y) const;
    void ShowPetEmotion(int emotion);
    void ApplyMaterial(Model* model) const;

    static bool CanPause(const char* stateName);

    void CreateHud();
    void DestroyHud();
    void UpdateHud(float seconds);
    void RenderHud();

    Sprite* GetSprite(const std::string& name) const { return m_scene.FindSprite(name); }
    Texture* GetTexture(const std::string& name) const { return m_scene.FindTexture(name); }
    NDSImage* GetImage(const std::string& name) const { return m_scene.FindImage(name); }
    const SceneDescription& GetScene() const { return m_scene; }
    int GetTicks() const { return m_ticks; }
    int GetSeconds() const { return m_seconds; }
    bool IsSecondTick() const { return m_secondTick; }
    const std::string& GetNextState() const { return m_nextState; }
    InfoBox* GetInfoBox() const { return m_infoBox.get(); }
    ButtonHud* GetButtonHud() const { return m_buttonHud.get(); }
    PetEmotionHud* GetPetEmotionHud() const { return m_petEmotionHud.get(); }
    StatisticsHud* GetStatisticsHud() const { return m_statisticsHud.get(); }
    NDSMessageBox* GetMessageBox() const { return m_messageBox.get(); }
    bool IsMouseIconShown() const { return m_scene.mouseIcon; }

protected:
    void SetNextState(const char* name);
    void SetHudVisible(int part, bool visible);
    // Confirming the modal box: the switch to its next state, or closing it.
    void ConfirmMessageBox();
    void CloseMessageBox();
    void ResumeFromMessageBox();

    int m_ticks = 0;
    // States may keep GUI elements here; the base class does nothing else
    // with them.
    std::vector<GuiElement*> m_guiElements;
    std::unique_ptr<NDSMessageBox> m_messageBox;
    std::string m_nextState;
    SceneDescription m_scene;
    std::string m_backState = kDefaultBackState;
    std::unique_ptr<ButtonHud> m_buttonHud;
    std::unique_ptr<InfoBox> m_infoBox;
    std::unique_ptr<PetEmotionHud> m_petEmotionHud;
    std::unique_ptr<StatisticsHud> m_statisticsHud;
    float m_tickTime = 0.0f;
    int m_seconds = 0;
    bool m_secondTick = false;
    GameClock m_clock;
};
