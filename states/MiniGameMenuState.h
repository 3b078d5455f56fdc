#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <memory>

class PcMenuBar;

// The inside of the house: the room with the pet in it and a side menu of
// the six indoor activities. It refuses an activity that makes no sense at
// the moment with a box that says why, and lets the player out into the
// courtyard only when the pet is fit and the courtyard has been unlocked by
// caring for it.
class MiniGameMenuState : public BaseState
{
public:
    static constexpr int kEntryCount = 6;
    static constexpr int kMenuDepth = 4;
    static constexpr int kSitAnimation = 0;
    static constexpr int kStandAnimation = 2;
    static constexpr int kBreathingAnimation = 15;
    static constexpr int kLieAnimation = 52;
    // The pose by the pet's energy: standing above, lying at or below.
    static constexpr int kStandingEnergy = 50000;
    static constexpr int kLyingEnergy = 25000;
    // The handheld's leave button; no PC key is mapped to it.
    static constexpr int kLeaveAction = 13;
    // Refusal limits: a clean house above 90 percent, a clean or full pet
    // within 1000 of the maximum.
    static constexpr int kCleanHousePercent = 90;
    static constexpr int kCleanOrFullValue = 64536;

    static const char* const kEntryStates[kEntryCount];

    MiniGameMenuState();
    ~MiniGameMenuState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "MiniGameMenuState"; }
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The leave rule of the back button and the leave action.
    void Leave();
    PcMenuBar* GetActivityMenu() const { return m_activityMenu.get(); }

private:
    void ChooseActivity(int entry);
    void ShowCannotPlay();
    void ShowRefusal(const char* boxKey, const char* bodyKey, int position);
    void PlacePet();

    BackgroundImage m_background;
    std::unique_ptr<PcMenuBar> m_activityMenu;
};
