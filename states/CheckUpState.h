#pragma once

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <array>
#include <memory>
#include <string>

class Button;
class Gauge;
class ImageSprite;

// The vet's examination. The pet is looked over once on entry: a healthy pet
// gets a clean bill, a pet with a weak value a diagnosis and a pose that
// shows how it feels, and an ill pet the illness, a thermometer of how far
// it has gone and, for the four illnesses the vet can treat, a cure to buy.
// A bought cure is applied, shown on the thermometer for a moment, and the
// screen leaves for the house.
class CheckUpState : public BaseState
{
public:
    static constexpr int kPoseCount = 4;
    static constexpr int kCureCount = 4;
    static constexpr int kHealthRangeCount = 4;

    enum Pose
    {
        kPoseHealthy = 0,
        kPoseIll = 1,
        kPoseTired = 2,
        kPoseVeryIll = 3,
    };

    enum Phase
    {
        kExamining = 0,
        kCureBought = 2,
        kShowingResult = 3,
        kLeaving = 4,
    };

    static constexpr int kStandAnimation = 2;
    static constexpr int kBreathingAnimation = 15;
    static constexpr int kDogIllAnimation = 38;
    static constexpr int kDogTiredAnimation = 39;
    static constexpr int kInBedAnimation = 40;
    static constexpr int kDogVeryIllAnimation = 61;
    static constexpr int kCatTiredAnimation = 79;
    static constexpr int kCatIllAnimation = 80;
    static constexpr int kCatVeryIllAnimation = 81;
    static constexpr int kFirstDogAnimation = kDogIllAnimation;
    static constexpr int kLastDogAnimation = kDogVeryIllAnimation;
    static constexpr int kFirstCatAnimation = kCatTiredAnimation;
    static constexpr int kLastCatAnimation = kCatVeryIllAnimation;

    static constexpr int kPurchaseSound = 18;
    static constexpr int kDogCalmSound = 21;
    static constexpr int kCatCalmSound = 22;
    static constexpr int kOtherAnimationSound = 63;
    // The poorly pet's sounds, one pair of which is picked each time.
    static constexpr int kPoorlySoundChoices = 3;
    static constexpr int kDogPoorlySounds[kPoorlySoundChoices] = {23, 25, 27};
    static constexpr int kCatPoorlySounds[kPoorlySoundChoices] = {24, 26, 24};
    // The next ambient sound after 90 to 149 frames of 1/30 s.
    static constexpr int kAmbientMinFrames = 90;
    static constexpr int kAmbientMaxFrames = 149;
    static constexpr float kFramesPerSecond = 30.0f;

    static constexpr const char* kSceneFile = "<PP>\\CheckUp\\CheckUp.xml";
    static constexpr const char* kBackgroundFile = "<PP>\\Shared\\house_background.tga";
    static constexpr const char* kButtonFile = "<PP>\\CheckUp\\buttons.tga";
    static constexpr const char* kThermometerFile = "<PP>\\CheckUp\\thermoBar.tga";
    static constexpr const char* kThermometerBackgroundFile = "<PP>\\HUD\\authority_bar_bg.tga";
    static constexpr const char* kButtonImageName = "buttonImage";
    static constexpr const char* kCureSpriteName = "btnCure";
    static constexpr const char* kGaugeImageName = "GaugeImage";
    static constexpr int kCureFrames = 3;
    static constexpr int kCureFrameWidth = 128;
    static constexpr int kCureFrameHeight = 64;
    static constexpr int kGaugeWidth = 256;
    static constexpr int kGaugeFrameHeight = 32;
    static constexpr int kGaugeX = 133;
    static constexpr int kGaugeY = 25;
    static constexpr int kGaugeDepth = 3;
    static constexpr int kGaugeBackgroundWidth = 512;
    static constexpr int kGaugeBackgroundHeight = 64;
    static constexpr int kGaugeBackgroundX = 0;
    static constexpr int kGaugeBackgroundY = 20;
    static constexpr int kGaugeBackgroundDepth = 6;
    // The illness counter that fills the thermometer.
    static constexpr int kFullIllnessCounter = 1500;
    static constexpr float kResultSeconds = 1.5f;
    static constexpr int kVerdictPosition = 2;
    static constexpr int kAllRightPosition = 1;
    static constexpr int kRefusalPosition = 1;
    // What the general illness text is given for the illness that has no
    // cure price of its own.
    static constexpr const char* kGeneralIllnessWord = "Fieber";

    struct HealthRange
    {
        int min = 0;
        int max = 0;
        bool Contains(int percent) const { return min <= percent && percent < max; }
    };

    CheckUpState();
    ~CheckUpState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "CheckUpState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The cure an illness needs: fleas 1, ring worm 2, worms 3, any other 0.
    static int CureIndex(int illness);
    // The text key of a weak property, or null for none of the eight.
    static const char* DiagnosisKey(int property);
    // The text key of an illness, or null for none.
    static const char* IllnessKey(int illness);
    // The thermometer's reading of an illness counter, 0 to 127.
    static int GaugeValue(int illnessCounter);
    // The sound the pet makes at the vet in that animation.
    static int AmbientSound(int animation, bool dog);

    int GetPhase() const { return m_phase; }
    // 0 for an index outside 0..3.
    int GetCurePrice(int cure) const;
    const HealthRange& GetHealthRange(int range) const;
    const Vector3& GetPosePosition(int pose) const;
    const Quaternion& GetPoseOrientation(int pose) const;
    Button* GetCureButton() const { return m_cureButton.get(); }
    Gauge* GetGauge() const { return m_gauge.get(); }
    ImageSprite* GetGaugeBackground() const { return m_gaugeBackground.get(); }
    float GetResultTimer() const { return m_resultTimer; }
    float GetAmbientTimer() const { return m_ambientTimer; }
    // The pose the examination chose.
    int GetPose() const { return m_pose; }

private:
    void BuildCureButton();
    void ReadPoses(const XmlNode& node);
    void ReadCures(const XmlNode& node);
    void ReadHealthRanges(const XmlNode& node);
    void Examine();
    void DiagnoseWeakPet();
    void DiagnoseIllness(int illness);
    void BuildThermometer(int illnessCounter);
    // Starts the animation at once and puts the model at the pose's place;
    // the breathing overlay keeps its weight.
    void PlacePose(int pose, int animation);
    void SetBreathing(float weight);
    void ShowText(const std::string& text, int position);
    void BuyCure();
    void ApplyBoughtCure();
    void StepPhase(float seconds);
    void PlayAmbientSound(float seconds);

    std::array<Vector3, kPoseCount> m_posePositions{};
    std::array<Quaternion, kPoseCount> m_poseOrientations{};
    std::array<int, kCureCount> m_curePrices{};
    std::array<HealthRange, kHealthRangeCount> m_healthRanges{};
    BackgroundImage m_background;
    std::unique_ptr<Button> m_cureButton;
    int m_phase = kExamining;
    std::unique_ptr<Gauge> m_gauge;
    std::unique_ptr<ImageSprite> m_gaugeBackground;
    float m_resultTimer = 0.0f;
    float m_ambientTimer = 0.0f;
    int m_pose = kPoseHealthy;
};
