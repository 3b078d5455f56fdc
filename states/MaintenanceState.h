#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NDSTextBox;
class PcMenuBar;
class SoundVoice;
class Sprite;
class Strapline;

// House cleaning: the floor shows five kinds of dirt, as much as the pet's
// house hygiene says, and each kind goes only with its own tool from the side
// menu. The percentage of dirt left drives the house hygiene while the player
// cleans; a clean house is congratulated and leads back to the house menu.
class MaintenanceState : public BaseState
{
public:
    // Dirt kind i goes with tool i.
    enum DirtKind
    {
        kStain = 0,
        kFurBall = 1,
        kWaterPuddle = 2,
        kPawPrint = 3,
        kDirt = 4,
    };

    enum CleaningTool
    {
        kSpray = 0,
        kBroom = 1,
        kMop = 2,
        kBrush = 3,
        kHoover = 4,
    };

    enum Phase
    {
        kCleaning = 2,
        kFinished = 3,
    };

    // What the tool's voice is doing.
    enum ToolSoundState
    {
        kHooverRunning = 1,
        kHooverStopped = 2,
        kMopSound = 3,
        kSpraySound = 4,
        kBrushSound = 5,
        kBroomSound = 6,
        kHooverSwitchedOn = 7,
    };

    static constexpr int kKindCount = 5;
    static constexpr int kMaxUnitsPerKind = 100;
    static constexpr int kUnitsPerPercent = 5;

    static constexpr int kHooverOnSound = 63;
    static constexpr int kHooverRunningSound = 6;
    static constexpr int kHooverOffSound = 7;

    // A push of the broom: the fur ball's speed, and how fast it slows.
    static constexpr float kBroomPushSpeed = 315.0f;
    static constexpr float kFurBallBraking = 900.0f;
    // Scrubbing per second: small dirt (a frame at most this wide) goes
    // twice as fast; what is left below the last quarter vanishes.
    static constexpr int kSmallDirtWidth = 32;
    static constexpr float kSmallScrubRate = 1.875f;
    static constexpr float kLargeScrubRate = 0.9375f;
    static constexpr float kVanishingAmount = 0.25f;
    // A fur ball swept past these lines has left the floor.
    static constexpr int kFloorLeft = 8;
    static constexpr int kFloorRight = 1016;
    static constexpr int kFloorTop = 8;
    static constexpr int kFloorBottom = 760;
    static constexpr float kMenuCoolDownSeconds = 0.5f;

    static constexpr int kTextWidth = 512;
    static constexpr int kTextHeight = 128;
    static constexpr const char* kTextFont = "sharp12";
    static constexpr int kStraplineDepth = 5;
    static constexpr int kMenuOffset = 4;
    static constexpr int kFinishedPosition = 2;

    static constexpr const char* kScenePath = "<PP>\\Maintenance\\Maintenance.xml";
    static constexpr const char* kBackgroundPath = "<PP>\\Maintenance\\MaintenanceBackground.tga";
    static constexpr const char* kToolIconsPath = "<PP>\\Maintenance\\Maintenanceicons.tga";
    static constexpr const char* kStraplinePath = "<PP>\\HUD\\generic_strapline.tga";

    struct DirtItem
    {
        Sprite* sprite = nullptr;
        float speed = 0.0f;
        float directionX = 0.0f;
        float directionY = 0.0f;
        int16_t x = 0;
        int16_t y = 0;
        float angle = 0.0f;
        float amount = 1.0f;
    };

    // One row of the table of kinds and tools.
    struct KindInfo
    {
        const char* listName;
        int depth;
        const char* toolSprite;
        // The sound state and the voice the tool takes when chosen; the
        // hoover keeps its state.
        int soundState;
        int sound;
    };
    static const KindInfo& Kind(int kind);

    MaintenanceState();
    ~MaintenanceState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "MaintenanceState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    int GetPhase() const { return m_phase; }
    int GetDirtyPercent() const { return m_dirtyPercent; }
    const std::string& GetDirtText() const { return m_dirtText; }
    int GetUnits(int kind) const;
    float GetWeight(int kind) const;
    const std::vector<DirtItem>& GetDirt(int kind) const;
    // Items of the kind with some dirt left.
    int CountDirt(int kind) const;
    int GetSelectedTool() const { return m_selectedTool; }
    int GetPreviousTool() const { return m_previousTool; }
    Sprite* GetToolSprite() const { return m_toolSprite; }
    int GetToolSoundState() const { return m_toolSoundState; }
    SoundVoice* GetToolVoice() const { return m_toolVoice; }
    bool IsCleaning() const { return m_cleaning; }
    float GetMenuCoolDown() const { return m_menuCoolDown; }
    PcMenuBar* GetToolMenu() const { return m_toolMenu.get(); }
    const int* GetTextPosition() const { return m_textPosition; }
    const int* GetStraplinePosition() const { return m_straplinePosition; }

private:
    void DealUnits(int dirtyPercent);
    void PlaceKind(int kind, const XmlNode& list);
    void ReadPositions(const XmlNode& positions);
    void SelectTool();
    void StepTool(float seconds);
    void UpdateDirt(float seconds);
    void CleanUnderTool(float seconds);
    void SweepFurBalls(float seconds);
    void MeasureDirt();
    void RefreshDirtText();
    void ShowFinished();
    void PlayToolSound(int sound);
    void StopToolVoice();
    void RenderDirt();

    int m_textPosition[2] = {0, 0};
    int m_straplinePosition[2] = {0, 0};
    int m_phase = kCleaning;
    int m_dirtyPercent = 0;
    std::string m_dirtText;
    std::array<uint16_t, kKindCount> m_units = {};
    std::array<float, kKindCount> m_weights = {};
    int16_t m_stylus[2] = {0, 0};
    int16_t m_stylusMovement[2] = {0, 0};
    bool m_cleaning = false;
    BackgroundImage m_background;
    std::unique_ptr<NDSTextBox> m_dirtTextBox;
    std::unique_ptr<Strapline> m_strapline;
    std::unique_ptr<PcMenuBar> m_toolMenu;
    int m_selectedTool = kHoover;
    int m_previousTool = kHoover;
    Sprite* m_toolSprite = nullptr;
    int m_toolSoundState = kHooverSwitchedOn;
    SoundVoice* m_toolVoice = nullptr;
    std::array<std::vector<DirtItem>, kKindCount> m_dirt;
    float m_menuCoolDown = 0.0f;
    // The units are dealt once per visit, however many levels the scene file has.
    bool m_unitsDealt = false;
    // The finished message is shown on the first frame of its phase only.
    bool m_finishedShown = false;
};
