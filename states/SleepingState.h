#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <memory>

class PcMenuBar;

// The pet's bed: a nap of one, three or ten hours of game time, chosen from
// the side menu. A nap that reaches the evening ends the day instead.
class SleepingState : public BaseState
{
public:
    static constexpr int kNapCount = 3;
    static constexpr int kNapMinutes[kNapCount] = {60, 180, 600};
    static constexpr int kMenuDepth = 4;
    static constexpr int kDescriptionPosition = 1;
    static constexpr int kInBedAnimation = 40;
    static constexpr int kBreathingAnimation = 15;
    // 18:00, when the day ends.
    static constexpr int kEvening = 18 * 60;

    SleepingState();
    ~SleepingState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    void RenderOverlay() override;
    const char* GetName() const override { return "SleepingState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The minutes of the entry's nap; 0 for an entry that is none.
    static int NapMinutes(int entry);
    // Moves the clock by the nap; the night when it reaches the evening.
    void Nap(int minutes);
    // The pet lying in bed at the scene's place; also the save screen's.
    static void PutPetToBed(const SceneDescription& scene);
    PcMenuBar* GetNapMenu() const { return m_napMenu.get(); }

private:
    BackgroundImage m_background;
    std::unique_ptr<PcMenuBar> m_napMenu;
};
