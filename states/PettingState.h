#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/Gesture.h" // BoundingVolume, the screens' hit-shape base
#include "states/base/BaseState.h"

#include <array>
#include <cstdint>
#include <memory>

class SoundVoice;
class TextureSprite;
class XmlNode;

// A round hit shape on the 1024 x 768 screen.
template <typename T>
class Circle : public BoundingVolume<T>
{
public:
    Circle() = default;
    Circle(T x, T y, T r) : x(x), y(y), r(r) {}

    // The box test first, so that the squares are only taken of offsets
    // that lie within the radius; they are summed wide, so no radius from a
    // data file can overflow them.
    bool Contains(T px, T py) const override
    {
        const int64_t dx = static_cast<int64_t>(x) - static_cast<int64_t>(px);
        const int64_t dy = static_cast<int64_t>(y) - static_cast<int64_t>(py);
        const int64_t radius = static_cast<int64_t>(r);
        if (dx > radius || -dx > radius || dy > radius || -dy > radius)
            return false;
        return dx * dx + dy * dy <= radius * radius;
    }

    T x = 0;
    T y = 0;
    T r = 10;
};

// A spot on the pet that moves with its pose: circle a while the pet shows
// the first of two blended animations, circle b at the second. time is the
// effort (frames at 30 per second) a hot spot asks for.
struct PettingZone
{
    Circle<int> a;
    Circle<int> b;
    float time = 0.0f;

    // The circle at blend t (0 a, 1 b), each part truncated on its own.
    Circle<int> At(float t) const;
};

// The petting corner of the house: the player strokes the pet's fur on one
// side with the hand until the pet enjoys it, tickles a row of hot spots
// (as many as the bond level), then gives a long big rub. Each stage blends
// the pet between two animations as the effort builds up and lets the pose
// sink back when the player stops. After a big rub, rewarded or not, a new
// cycle begins on a side picked at random; only the info box's back button
// or a box of the game clock ends the screen.
class PettingState : public BaseState
{
public:
    enum PettingMode
    {
        kStroking = 0,
        kStrokeReaction = 1,
        kTickling = 2,
        kPreparingBigRub = 3,
        kBigRub = 4,
        kBigRubEnding = 5,
    };

    enum Side
    {
        kLeft = 0,
        kRight = 1,
        kCentre = 2,
    };

    static constexpr int kSideCount = 3;
    static constexpr int kStrokeZoneCount = 3;
    static constexpr int kHotSpotCount = 9;
    static constexpr int kMinBondLevel = 1;
    static constexpr int kMaxBondLevel = 5;

    static constexpr int kSitAnimation = 44;
    static constexpr int kStrokeAnimation = 4; // + side
    static constexpr int kTickleAnimation = 7; // + side
    static constexpr int kRubPoseAnimation = 10;
    static constexpr int kRubIdleAnimation = 11;
    static constexpr int kRubReactionAnimation = 12;
    static constexpr int kFirstPettingAnimation = kStrokeAnimation;
    static constexpr int kLastPettingAnimation = kRubReactionAnimation;

    static constexpr int kStrokeSound = 19;
    static constexpr int kDogContentSound = 1;
    static constexpr int kCatContentSound = 0;

    // The scene file gives its rates in 1/4096 per frame at 30 frames a second.
    static constexpr float kRateScale = 30.0f / 4096.0f;
    static constexpr float kFramesPerSecond = 30.0f;
    static constexpr float kDefaultAnimSpeed = 0.5f;
    static constexpr float kPulseDegreesPerSecond = 494.384765625f;

    static constexpr int kHotSpotSize = 32;
    static constexpr int kHotSpotDepth = 6;
    // The marker swells and shrinks by an eighth of its size.
    static constexpr float kHotSpotPulse = 0.125f;
    static constexpr int kHandSize = 64;
    // Over the HUD: the hand stands for the stylus.
    static constexpr int kHandDepth = 2;

    // Zone files place circles on a 256 x 192 grid; three screen units a
    // grid step about the screen's centre, four for a radius.
    static constexpr int kGridCentreX = 128;
    static constexpr int kGridCentreY = 96;
    static constexpr int kScreenCentreX = 512;
    static constexpr int kScreenCentreY = 384;
    static constexpr int kGridStep = 3;
    static constexpr int kGridRadiusStep = 4;
    // Far beyond any screen; keeps the screen arithmetic inside int.
    static constexpr int kGridLimit = 100000;

    PettingState();
    ~PettingState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "PettingState"; }
    void LoadScene(const XmlNode* node) override;

    // The zone file of the breed; a breed outside 0..7 or a missing file
    // leaves every zone at its default, with a logged error.
    void LoadZones(int breed);

    // What the screen asks of the player now: the zone at the current blend
    // (mode 0: the side's first stroke zone); none in modes 1, 3 and 5.
    bool HasTarget() const;
    Circle<int> GetTarget() const;

    int GetMode() const { return m_mode; }
    int GetSide() const { return m_side; }
    float GetBlend() const { return m_blend; }
    bool IsRising() const { return m_rising; }
    int GetAnimationA() const { return m_animationA; }
    int GetAnimationB() const { return m_animationB; }
    float GetStrokeTime() const { return m_strokeTime; }
    float GetIdleTime() const { return m_idleTime; }
    int GetBondLevel() const { return m_bondLevel; }
    int GetHotSpotIndex() const { return m_hotSpotIndex; }
    float GetPulseAngle() const { return m_pulseAngle; }
    const PettingZone& GetStrokeZone(int side, int index) const;
    const PettingZone& GetHotSpot(int side, int index) const;
    const PettingZone& GetBigRubZone() const { return m_bigRubZone; }
    TextureSprite* GetHand() const { return m_hand.get(); }
    TextureSprite* GetHotSpotMarker() const { return m_hotSpotMarker.get(); }
    SoundVoice* GetContentmentVoice() const { return m_contentmentVoice; }
    SoundVoice* GetStrokeVoice() const { return m_strokeVoice; }

    float strokingIncrease = 0.0f;
    float strokingDecrease = 0.0f;
    float animSpeed = kDefaultAnimSpeed;
    float ticklingIncrease = 0.0f;
    float ticklingDecrease = 0.0f;
    float bigRubIncrease = 0.0f;
    float bigRubDecrease = 0.0f;
    float bigRubIdleTime = 0.0f;
    float bigRubMinStrokeTime = 0.0f;
    float bigRubMaxStrokeTime = 0.0f;

private:
    void NewCycle();
    // Mode, animations, weights cleared, blend and the counters back to 0.
    void EnterMode(int mode, int animationA, int animationB, float blend);
    void StepMode(float seconds);
    void StepStroking(float seconds);
    void StepStrokeReaction(float seconds);
    void StepTickling(float seconds);
    void StepPreparingBigRub(float seconds);
    void StepBigRub(float seconds);
    void StepBigRubEnding(float seconds);
    bool IsRubbing(const Circle<int>& target) const;
    void ApplyWeights() const;
    void PlayUnlessPlaying(SoundVoice* voice) const;
    void PlaceHotSpotMarker();
    void MoveHand();
    void ReadZone(const XmlNode& node, PettingZone& zone, int& missing) const;
    void ReadZoneList(const XmlNode* list, PettingZone* zones, int count, int& missing) const;
    Circle<int> ReadCircle(const XmlNode& node) const;

    SoundVoice* m_contentmentVoice = nullptr;
    SoundVoice* m_strokeVoice = nullptr;
    std::unique_ptr<TextureSprite> m_hotSpotMarker;
    std::unique_ptr<TextureSprite> m_hand;
    int m_mode = kStroking;
    int m_side = kLeft;
    BackgroundImage m_background;
    float m_blend = 0.0f;
    bool m_rising = true;
    int m_animationA = kSitAnimation;
    int m_animationB = kStrokeAnimation;
    float m_strokeTime = 0.0f;
    float m_idleTime = 0.0f;
    int m_bondLevel = kMinBondLevel;
    std::array<std::array<PettingZone, kStrokeZoneCount>, kSideCount> m_strokeZones{};
    std::array<std::array<PettingZone, kHotSpotCount>, kSideCount> m_hotSpots{};
    PettingZone m_bigRubZone;
    int m_hotSpotIndex = 0;
    float m_pulseAngle = 0.0f;
    // Whether animation 12 lies over the big rub in this frame.
    bool m_rubReactionShown = false;
};
