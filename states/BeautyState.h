#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <memory>

class NDSMessageBox;
class SoundVoice;

// The weekly beauty contest, reached from the dressing room on the contest
// day of a week the pet is entered for. The pet stands on the stage while the
// crowd murmurs; once the player confirms the welcome, a drum roll runs, the
// judges rank the pet and a ribbon box shows the placing. The result moves
// the pet's bond and confidence and pays the first three places; leaving,
// however early, uses up the week's entry.
class BeautyState : public BaseState
{
public:
    enum Phase
    {
        kWelcome = 0,
        kDrumRoll = 1,
        kRanking = 2,
        kAnnouncing = 3,
        kProudPose = 4,
        kFinishing = 5,
    };

    enum Ribbon
    {
        kNoRibbon = 0,
        kFirstRibbon = 1,
        kSecondRibbon = 2,
        kThirdRibbon = 3,
    };

    static constexpr float kDrumRollSeconds = 3.3333333f;
    static constexpr float kFinishingSeconds = 4.0f;
    static constexpr int kNoPlace = -1;
    // Places 0 to 2 win a ribbon.
    static constexpr int kLastRibbonPlace = 2;
    static constexpr int kBreathingAnimation = 15;
    static constexpr int kStandAnimation = 41;
    static constexpr int kProudAnimation = 42;
    static constexpr int kProudPoseAnimation = 43;
    static constexpr int kCrowdSound = 52;
    static constexpr int kCrowdVolume = 64;
    static constexpr int kDrumRollSound = 53;
    static constexpr int kResultSound = 54;
    // Sounds of the first, second and third place, in that order.
    static constexpr int kFirstPlaceSound = 37;
    static constexpr int kWelcomePosition = 3;
    static constexpr int kResultBoxStrips = 3;
    static constexpr int kResultBoxDrop = 128;
    // The box's OK button stays where the layout puts it.
    static constexpr int kResultBoxOkElement = 1;

    BeautyState();
    ~BeautyState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "BeautyState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    int GetPhase() const { return m_phase; }
    float GetDrumRollTime() const { return m_drumRollTime; }
    float GetFinishingTime() const { return m_finishingTime; }
    int GetPlace() const { return m_place; }
    int GetRibbon() const { return m_ribbon; }
    NDSMessageBox* GetResultBox() const { return m_resultBox.get(); }
    SoundVoice* GetCrowdVoice() const { return m_crowdVoice; }
    SoundVoice* GetDrumRollVoice() const { return m_drumRollVoice; }

private:
    void StepPhase(float seconds);
    void Announce();
    bool IsResultBoxVisible() const;

    int m_phase = kWelcome;
    float m_drumRollTime = kDrumRollSeconds;
    float m_finishingTime = kFinishingSeconds;
    int m_place = kNoPlace;
    int m_ribbon = kNoRibbon;
    BackgroundImage m_background;
    std::unique_ptr<NDSMessageBox> m_resultBox;
    SoundVoice* m_crowdVoice = nullptr;
    SoundVoice* m_drumRollVoice = nullptr;
};
