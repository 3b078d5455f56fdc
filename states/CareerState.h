#pragma once

#include "framework/gui/BackgroundImage.h"
#include "pet/GameData.h"
#include "states/base/BaseState.h"

#include <array>
#include <memory>

class Button;
class NDSMessageBox;
class NDSTextBox;
class PcMenuBar;
struct NDSImage;

// The three career save slots. Each shows its pet's name and breed or that
// it is free; the slot under the stylus is described in the info box. A free
// slot starts a new career at the avatar choice; a used one asks whether to
// continue it (into the house) or, on Cancel, to delete it at once. A slot
// that fails its checks on loading is reported as damaged and left for the
// player to delete or overwrite. Escape asks whether to quit the game.
class CareerState : public BaseState
{
public:
    enum Phase
    {
        kChoosing = 0,
        kQuestion = 1,
        kCorrupted = 2,
        kLeaving = 3,
        kQuitQuery = 4,
    };

    static constexpr const char* kBackground = "<PP>\\AvatarCustom\\background.tga";
    static constexpr const char* kSlotIcons = "<PP>\\Career\\career.tga";
    static constexpr const char* kCloseButtonPicture = "<PP>\\HUD\\exitButton.tga";
    static constexpr const char* kHouseState = "MiniGameMenuState";
    static constexpr const char* kNewCareerState = "AvatarChooseState";
    static constexpr const char* kQuitState = "CreditsState";
    // The icon row of a free slot; rows 0-7 are the breeds.
    static constexpr int kFreeSlotRow = 8;
    static constexpr int kMenuDepth = 4;
    // The info box's heights for a used and a free slot.
    static constexpr int kUsedSlotHeight = 4;
    static constexpr int kFreeSlotHeight = 1;
    static constexpr int kCloseButtonFrames = 2;
    static constexpr int kCloseButtonAnchor = 32;
    static constexpr int kCloseButtonX = 992;
    static constexpr int kCloseButtonY = 742;
    static constexpr int kTitleY = 16;

    CareerState();
    ~CareerState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "CareerState"; }
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    int GetPhase() const { return m_phase; }
    int GetChosenSlot() const { return m_chosenSlot; }
    bool HasLoadFailed() const { return m_loadFailed; }
    const GameData::SlotHeader& GetSlotHeader(int slot) const;
    bool IsSlotUsed(int slot) const;
    PcMenuBar* GetSlotMenu() const { return m_slotMenu.get(); }
    NDSMessageBox* GetQuestionBox() const { return m_questionBox.get(); }
    NDSMessageBox* GetExitBox() const { return m_exitBox.get(); }
    Button* GetCloseButton() const { return m_closeButton.get(); }
    const NDSTextBox* GetTitleText() const { return m_titleText.get(); }

private:
    void FillSlotList();
    void DescribeSlot(int slot);
    void ChooseSlot(int slot);
    // The career is reset before either a new one or a load, so a failed
    // load leaves a fresh career in memory.
    void ResetCareer(int slot) const;
    void LoadSlot(int slot);
    void DeleteChosenSlot();
    void OpenQuitQuery();
    void CloseQuitQuery();
    void CloseQuestion();
    void RequestSwitch(const char* state);
    bool OnQuestionMessage(NDSMessageServer* sender, int messageId);
    bool OnQuitQueryMessage(NDSMessageServer* sender, int messageId);
    void DestroyElements();

    std::array<GameData::SlotHeader, GameData::kSlotCount> m_slotHeaders = {};
    BackgroundImage m_background;
    std::unique_ptr<PcMenuBar> m_slotMenu;
    std::unique_ptr<NDSMessageBox> m_questionBox;
    std::unique_ptr<NDSMessageBox> m_exitBox;
    std::unique_ptr<NDSImage> m_menuImage;
    bool m_loadFailed = false;
    int m_chosenSlot = -1;
    int m_phase = kChoosing;
    int m_phaseBeforeQuit = kChoosing;
    std::unique_ptr<NDSTextBox> m_titleText;
    std::unique_ptr<Button> m_closeButton;
};
