#pragma once

#include "framework/NDSIntRect.h"
#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <array>
#include <memory>
#include <vector>

class ImageSprite;
class PcMenuBar;
class SoundVoice;
class Sprite;
class TextureSprite;

// One spot drawn on the pet: foam, dirt, wet fur or a sparkle. The amount
// (0..4096) is how much of it there is, and sets how opaque it is drawn.
struct WashSpot
{
    int x = 0;
    int y = 0;
    float amount = 0.0f;
    int frame = 0;
};

enum WashPhase
{
    kWashChoosing = 0,
    kWashFoaming = 1,
    kWashRinsing = 2,
    kWashDrying = 3,
    kWashDone = 4,
};

// The bath: the player picks one of the career's shampoos, scrubs the pet
// until foam covers it, rinses the foam off with the shower and dries the fur
// with a towel, stroking with the fur. Hygiene climbs while the player works,
// half of the way from the start of each of the first two stages and the rest
// while drying; the pet then poses and the screen moves on to dressing up.
class WashState : public BaseState
{
public:
    static constexpr int kShampooCount = 6;
    static constexpr const char* kShampooKeys[kShampooCount] = {"BaseShampoo", "Anti-flea",   "Anti-ringworm",
                                                                "Glossy",      "Superglossy", "Pro"};
    // The foam frame that shows each shampoo.
    static constexpr int kShampooFoamFrames[kShampooCount] = {0, 4, 3, 1, 2, 2};

    static constexpr int kFoamCount = 128;
    static constexpr int kMaxDirtSpots = 32;
    static constexpr int kMaxWetFurSpots = 16;
    static constexpr int kSparkleSlots = 7;
    static constexpr int kSparkleCount = 6;
    static constexpr int kFullAmount = 4096;
    static constexpr int kFullHygiene = 65536;

    static constexpr int kStandAnimation = 2;
    static constexpr int kProudAnimation = 13;
    static constexpr int kProudPoseAnimation = 14;
    static constexpr int kBreathingAnimation = 15;
    static constexpr int kComplainAnimation = 16;

    static constexpr int kShowerSound = 12;
    static constexpr int kScrubSound = 13;
    static constexpr int kTowelWithSound = 14;
    static constexpr int kTowelAgainstSound = 15;
    static constexpr int kDogComplaintSound = 28;
    static constexpr int kCatComplaintSound = 29;
    static constexpr int kMaxVolume = 127;

    // Rubbing reaches a spot closer than 40 units to the stylus.
    static constexpr int kReachSquared = 40 * 40;
    static constexpr float kFoamRate = 400.0f;
    static constexpr float kDirtRate = -400.0f;
    static constexpr float kRinseRate = -400.0f;
    static constexpr float kWetRate = 1024.0f;
    static constexpr float kDryWithRate = -400.0f;
    static constexpr float kDryAgainstRate = 133.0f;
    // Foam summed over every spot that ends the washing (128 x 3900), the
    // foam left that ends the rinsing (128 x 100).
    static constexpr int kFoamTarget = kFoamCount * 3900;
    static constexpr int kFoamLeft = kFoamCount * 100;
    static constexpr int kWetLeftPerSpot = 100;
    static constexpr int kComplaintStrokes = 20;
    static constexpr float kSparkleRate = 9000.0f;
    static constexpr float kDoneSeconds = 5.0f;
    static constexpr float kClickableSeconds = 3.0f;
    static constexpr float kWobbleSpeed1 = 1647.94921875f;
    static constexpr float kWobbleSpeed2 = 1318.359375f;

    static constexpr int kMenuDepth = 4;
    static constexpr int kTubY = 256;
    static constexpr int kTubDepth = 9;
    static constexpr int kSpotDepth = 10;
    static constexpr int kFoamDepth = 9;
    static constexpr int kToolDepth = 1;
    static constexpr int kSparkleDepth = 0;
    static constexpr int kDescriptionPosition = 1;
    static constexpr int kCannotPlayPosition = 2;
    static constexpr int kSpotAlpha = 31;
    static constexpr int kFoamAlpha = 14;
    static constexpr int kSpongeFrame = 0;
    static constexpr int kShowerFrame = 1;
    static constexpr int kTowelFrame = 2;

    WashState();
    ~WashState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "WashState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // Rubs every spot within reach of the stylus by rate x seconds x 30,
    // kept within 0..4096; the sum of the amounts, each truncated.
    static int Rub(std::vector<WashSpot>& spots, int stylusX, int stylusY, float rate, float seconds);
    // hygieneAtStart + gain x progress / total, progress kept within 0..total
    // and the result within 0..65536; hygieneAtStart when total < 1.
    static int HygieneFor(int hygieneAtStart, int64_t gain, int64_t progress, int64_t total);

    int GetPhase() const { return m_phase; }
    float GetDoneTimer() const { return m_doneTimer; }
    int GetHygieneAtStageStart() const { return m_hygieneAtStageStart; }
    const std::vector<NDSIntRect>& GetRectangles() const { return m_rectangles; }
    int GetAgainstTheFurCount() const { return m_againstTheFurCount; }
    int GetShampoo() const { return m_shampoo; }
    float GetWobbleAngle1() const { return m_wobbleAngle1; }
    float GetWobbleAngle2() const { return m_wobbleAngle2; }
    PcMenuBar* GetShampooMenu() const { return m_shampooMenu.get(); }
    TextureSprite* GetTub() const { return m_tub.get(); }
    ImageSprite* GetFoamSprite() const { return m_foamSprite.get(); }
    ImageSprite* GetToolCursor() const { return m_toolCursor.get(); }
    ImageSprite* GetDirtSprite() const { return m_dirtSprite.get(); }
    ImageSprite* GetFurSprite() const { return m_furSprite.get(); }
    ImageSprite* GetSparkleSprite() const { return m_sparkleSprite.get(); }
    // The lists, open to change so a test can set the bath up at any point.
    std::vector<WashSpot>& FoamSpots() { return m_foamSpots; }
    std::vector<WashSpot>& DirtSpots() { return m_dirtSpots; }
    std::vector<WashSpot>& WetFurSpots() { return m_wetFurSpots; }
    std::vector<WashSpot>& Sparkles() { return m_sparkles; }
    bool IsCannotPlayShown() const { return m_cannotPlayShown; }

private:
    void CreateSprites();
    void CreateSpots();
    void CreateShampooMenu();
    void FetchVoices();
    WashSpot RandomSpot() const;
    void ChooseShampoo(int shampoo);
    void DescribeShampoo(int shampoo);
    void StepPhase(float seconds);
    void StepWashing(float seconds, int x, int y, bool touching, bool touchBegan);
    void StepRinsing(float seconds, int x, int y, bool touching);
    void StepDrying(float seconds, int x, int y, bool touching, bool touchBegan);
    void StepDone(float seconds, bool touchBegan);
    void Finish();
    void SetHygiene(int64_t gain, int64_t progress, int64_t total) const;
    void StopVoices();
    void RenderSpots(const std::vector<WashSpot>& spots, Sprite* sprite, int depth, int maxAlpha, bool wobbles,
                     bool rotates) const;
    void RenderSparkles() const;

    int m_phase = kWashChoosing;
    float m_doneTimer = 0.0f;
    int m_hygieneAtStageStart = 0;
    int m_lastStylusX = 0;
    int m_lastStylusY = 0;
    std::vector<NDSIntRect> m_rectangles;
    int m_againstTheFurCount = 0;
    BackgroundImage m_background;
    std::unique_ptr<PcMenuBar> m_shampooMenu;
    std::unique_ptr<TextureSprite> m_tub;
    std::unique_ptr<ImageSprite> m_foamSprite;
    std::unique_ptr<ImageSprite> m_toolCursor;
    std::unique_ptr<ImageSprite> m_dirtSprite;
    std::unique_ptr<ImageSprite> m_furSprite;
    std::unique_ptr<ImageSprite> m_sparkleSprite;
    SoundVoice* m_showerVoice = nullptr;
    SoundVoice* m_scrubVoice = nullptr;
    SoundVoice* m_towelWithVoice = nullptr;
    SoundVoice* m_towelAgainstVoice = nullptr;
    std::vector<WashSpot> m_foamSpots;
    std::vector<WashSpot> m_dirtSpots;
    std::vector<WashSpot> m_wetFurSpots;
    std::vector<WashSpot> m_sparkles;
    float m_wobbleAngle1 = 0.0f;
    float m_wobbleAngle2 = 0.0f;
    // The menu index of the shampoo in use.
    int m_shampoo = 0;
    bool m_cannotPlayShown = false;
};
