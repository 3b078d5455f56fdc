#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <array>
#include <memory>

class GestureSet;
class GestureTemplate;
class ImageSprite;
class PcMenuBar;
class SoundVoice;
class Stroke;

// The garden where the pet learns tricks. The player draws a sign with the
// mouse or picks one of seven icons; the trick it asks for depends on how
// the pet sits or lies now. A trick that is already the posture does
// nothing, one that cannot follow the posture or that the pet has not
// learnt yet is refused with a short note, and any other is performed: the
// pet counts it, may reach a new trick level, and may open the fetch or
// hunt game, which the info box announces once the trick's animation is over.
class TricksState : public BaseState
{
public:
    enum Trick
    {
        kNoTrick = -1,
        kTrickStand = 0,
        kTrickSit = 1,
        kTrickBark = 2,
        kTrickLay = 3,
        kTrickLayOnBack = 4,
        kTrickGivePaw = 5,
        kTrickBeg = 6,
        kTrickWagTail = 7,
        kTrickCount = 8,
    };

    // The values line up with the tricks that end in them, so a trick equal
    // to the posture is the posture already.
    enum Posture
    {
        kPostureStand = 0,
        kPostureSit = 1,
        kPostureLay = 3,
    };

    enum Phase
    {
        kWaitingForInput = 0,
        kPerforming = 2,
    };

    enum Announcement
    {
        kAnnounceNewLevel = 0,
        kAnnounceGamesUnlocked = 1,
        kAnnounceNothing = 2,
    };

    // What a sign or a menu entry asks for; up and down mean a trick by the
    // posture.
    enum TrickInput
    {
        kNoInput = -1,
        kInputUp = 0,
        kInputDown = 1,
        kInputBark = 2,
        kInputRollOver = 3,
        kInputGivePaw = 4,
        kInputBeg = 5,
        kInputWagTail = 6,
    };

    enum Outcome
    {
        kSame,
        kImpossible,
        kLocked,
        kPossible,
    };

    static constexpr int kMenuEntries = 7;
    static constexpr int kMenuDepth = 4;
    static constexpr int kGardenWidth = 1024;
    static constexpr int kGardenHeight = 256;
    static constexpr int kGardenY = 512;
    static constexpr int kGardenDepth = 8;
    static constexpr int kBarkDelayCount = 6;
    static constexpr float kDefaultBarkDelay = 0.4f;
    static constexpr int kGestureCapacity = 8;
    static constexpr int kStrokeDirections = 20;
    static constexpr int kStrokeCapacity = 90;
    // A stroke of this length or less is a click, not a sign.
    static constexpr int kShortestSign = 160;
    static constexpr int kRefusalSound = 2;
    static constexpr int kDogBarkSound = 28;
    static constexpr int kCatBarkSound = 29;
    static constexpr int kRefusalPosition = 1;
    static constexpr int kAnnouncementPosition = 4;

    static constexpr int kSitIdleAnimation = 0;
    static constexpr int kSitDownAnimation = 1;
    static constexpr int kStandAnimation = 2;
    static constexpr int kTailAnimation = 15;
    static constexpr int kStandBarkAnimation = 16;
    static constexpr int kOnBackAnimation = 24;
    static constexpr int kLayDownAnimation = 25;
    static constexpr int kRollOverAnimation = 26;
    static constexpr int kGivePawAnimation = 27;
    static constexpr int kBegAnimation = 28;
    static constexpr int kSitBarkAnimation = 29;
    static constexpr int kLayBarkAnimation = 30;
    static constexpr int kSitStandAnimation = 32;
    static constexpr int kLaySitAnimation = 33;
    static constexpr int kRollBackAnimation = 34;
    static constexpr int kLayIdleAnimation = 52;
    static constexpr int kDogTailWagAnimation = 59;
    static constexpr int kCatStandTailAnimation = 82;
    static constexpr int kCatSitTailAnimation = 83;
    static constexpr int kCatLayTailAnimation = 84;
    // The cat's tail animations run a fifth faster than they were made.
    static constexpr float kCatTailSpeed = 1.2f;

    TricksState();
    ~TricksState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "TricksState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The trick input of a gesture's name, kNoInput for a name no trick has.
    static int InputForGesture(const char* name);
    // The trick an input asks for in a posture, kNoTrick when none.
    static int TrickForInput(int input, int posture);
    // Whether the trick may follow the posture at all.
    static bool IsAllowedFrom(int trick, int posture);
    // The text-key prefix of a trick ("Stand" ... "WagTail"); null outside.
    static const char* TrickName(int trick);
    Outcome Classify(int trick) const;
    // Tests the trick against the posture and the pet's trick level and
    // refuses or performs it.
    void TryTrick(int trick);

    int GetPhase() const { return m_phase; }
    int GetPosture() const { return m_posture; }
    bool IsTailWagging() const { return m_tailWagging; }
    int GetAnnouncement() const { return m_announcement; }
    float GetBarkTimer() const { return m_barkTimer; }
    bool IsBarkCountdownRunning() const { return m_barkCountdown; }
    int GetAwaitedAnimation() const { return m_awaitedAnimation; }
    float GetBarkDelay(int index) const;
    PcMenuBar* GetTrickMenu() const { return m_trickMenu.get(); }
    ImageSprite* GetGardenSprite() const { return m_gardenSprite.get(); }
    const GestureSet* GetGestureSet() const { return m_gestures.get(); }
    const Stroke* GetStroke() const { return m_stroke.get(); }

private:
    void BuildScreen();
    void PrepareGestures();
    // All entries on, then off above what the trick level allows.
    void SetMenuEntries(int level);
    void StepTricks(float seconds);
    void ReadStroke();
    void RecogniseStroke();
    void FinishTrick();
    void PlayTrick(int trick);
    void StepBarkSound(float seconds);
    void AnimatePet(float seconds);
    int BarkDelayIndex() const;

    BackgroundImage m_background;
    std::unique_ptr<ImageSprite> m_gardenSprite;
    std::unique_ptr<PcMenuBar> m_trickMenu;
    std::array<float, kBarkDelayCount> m_barkDelays;
    int m_phase = kWaitingForInput;
    int m_posture = kPostureStand;
    bool m_tailWagging = false;
    bool m_skipStroke = false;
    // The touch began as a drawing (not on the menu), so its moves and its
    // release belong to the stroke.
    bool m_drawing = false;
    int m_announcement = kAnnounceNothing;
    float m_barkTimer = 0.0f;
    bool m_barkCountdown = false;
    int m_awaitedAnimation = -1;
    bool m_dog = true;
    std::unique_ptr<GestureSet> m_gestures;
    std::unique_ptr<Stroke> m_stroke;
    std::unique_ptr<GestureTemplate> m_strokeTemplate;
    SoundVoice* m_barkSound = nullptr;
};
