#pragma once

#include "core/Vector3.h"
#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <memory>

class ImageSprite;

// The cat's hunting game in the garden. A lure toy hangs on a rubber band
// at its start point; the player grabs it and drags it about. The cat
// watches, turns toward the toy when it comes near, crouches when it comes
// close, stalks for a while and pounces, steering toward the toy in the air.
// Landing with the toy is a catch, without it a miss; the pet model learns
// from both. A "Fish" or a "Mouse" from the shop serves as the lure when the
// player owns one, and a catch uses it up.
class HuntState : public BaseState
{
public:
    enum PetPhase
    {
        kIdle = 0,
        kWatching = 1,
        kAttentive = 2,
        kCrouching = 3,
        kStalking = 4,
        kPouncing = 5,
        kHolding = 6,
        kFalling = 7,
        kRecovering = 8,
    };

    enum ToyPhase
    {
        kToyAtRest = 0,
        kToyLetGo = 1,
        kToyHeld = 2,
    };

    // The toy kinds are the toy sprite's frames; the frame after each is the
    // same toy while it is held.
    enum ToyKind
    {
        kToyLure = 0,
        kToyFish = 2,
        kToyMouse = 4,
    };

    static constexpr int kSitAnimation = 0;
    static constexpr int kStandAnimation = 2;
    static constexpr int kWatchAnimation = 69;
    static constexpr int kTurnLeftAnimation = 70;
    static constexpr int kTurnMiddleAnimation = 71;
    static constexpr int kTurnRightAnimation = 72;
    static constexpr int kCrouchLeftAnimation = 73;
    static constexpr int kCrouchMiddleAnimation = 74;
    static constexpr int kCrouchRightAnimation = 75;
    static constexpr int kJumpAnimation = 76;
    static constexpr int kCatchAnimation = 77;
    static constexpr int kLandAnimation = 78;

    static constexpr int kToySound = 47;
    static constexpr int kPounceSound = 49;
    static constexpr int kLandSound = 50;
    static constexpr int kAttentionSound = 51;

    static constexpr int kToySize = 64;
    static constexpr int kToyFrames = 6;
    static constexpr int kToyDepth = 12;
    static constexpr int kBandWidth = 256;
    static constexpr int kBandHeight = 32;
    static constexpr int kBandDepth = 13;
    static constexpr int kGardenWidth = 1024;
    static constexpr int kGardenHeight = 256;
    static constexpr int kGardenY = 512;
    static constexpr int kGardenDepth = 8;

    // The point attention and reaction distances are measured from: the
    // bottom middle of the screen, where the cat sits.
    static constexpr int kWatchPointX = 512;
    static constexpr int kWatchPointY = 768;
    // The toy this far beside the watch point makes the cat turn its head.
    static constexpr int kTurnOffset = 80;
    static constexpr int kDefaultAttentionDistance = 560;
    static constexpr int kDefaultReactionDistance = 400;
    static constexpr int kDefaultStalkMinimum = 15;
    static constexpr int kDefaultStalkMaximum = 45;

    // The mouth within this screen distance of the toy takes it.
    static constexpr int kCatchDistance = 100;
    static constexpr int kMouthBone = 20;
    static constexpr float kPounceStartY = -3.0f;
    static constexpr float kLandedY = -18.0f;
    static constexpr float kRecoverSpeed = 7.5f;
    static constexpr int kSideShift = 10;
    static constexpr float kPounceHeading = 35.0f;
    // A let-go toy is aimed at a random height of this range.
    static constexpr int kLetGoTargetTop = 384;
    static constexpr int kLetGoTargetBottom = 668;
    // The mouth keeps at least this many world units beside its target, on
    // the side it already was, so a pounce always leaps across to the target
    // rather than straight up under it. (With the mouth already past a target
    // ahead of it, that can be a leap back over the cat's shoulder.)
    static constexpr float kMinimumReach = 10.0f;
    // The least height (world units) a leap gains before it comes down.
    static constexpr float kMinimumLeap = 5.0f;
    static constexpr float kCatchBlendSpeed = 12.0f;
    static constexpr float kMissBlendSpeed = 4.0f;
    static constexpr float kHoldBlendSpeed = 3.0f;
    static constexpr float kHoldSeconds = 1.0f / 6.0f;
    static constexpr float kGravityScale = 600.0f;
    static constexpr float kAnchorGravity = 1000.0f;

    HuntState();
    ~HuntState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "HuntState"; }
    void LoadScene(const XmlNode* node) override;

    // The rules by which the cat follows the toy: the turn for the toy's
    // offset from the middle (512 - x), the crouch that goes with a turn.
    static int TurnAnimationFor(float offset);
    static int CrouchAnimationFor(int turnAnimation);
    // The leap's start velocity (world units per second) that brings the
    // mouth over the target at its top under the gravity (negative), having
    // risen by the target's height difference, at least kMinimumLeap.
    static Vector3 PounceVelocity(const Vector3& mouth, const Vector3& target, float gravity);

    int GetPetPhase() const { return m_petPhase; }
    int GetToyPhase() const { return m_toyPhase; }
    int GetToyKind() const { return m_toyKind; }
    float GetToyX() const { return m_toyX; }
    float GetToyY() const { return m_toyY; }
    float GetToyVelocityX() const { return m_toyVelocityX; }
    float GetToyVelocityY() const { return m_toyVelocityY; }
    float GetAnchorX() const { return m_anchorX; }
    float GetAnchorY() const { return m_anchorY; }
    float GetBandX() const { return m_bandX; }
    float GetBandY() const { return m_bandY; }
    int GetBandLength() const { return m_bandLength; }
    float GetAnchorFallSpeed() const { return m_anchorFallSpeed; }
    int GetStartX() const { return m_startX; }
    int GetStartY() const { return m_startY; }
    int GetAttentionDistance() const { return m_attentionDistance; }
    int GetReactionDistance() const { return m_reactionDistance; }
    int GetStalkMinimum() const { return m_stalkMinimum; }
    int GetStalkMaximum() const { return m_stalkMaximum; }
    float GetStalkTimer() const { return m_stalkTimer; }
    float GetPounceGravity() const { return m_pounceGravity; }
    float GetLureSpring() const { return m_lureSpring; }
    float GetSteering() const { return m_steering; }
    const Vector3& GetPounceVelocity() const { return m_pounceVelocity; }
    const Vector3& GetPounceTarget() const { return m_target; }
    // Where the mouth set off from, after any nudge aside.
    const Vector3& GetLaunchMouth() const { return m_launchMouth; }
    float GetHeading() const { return m_heading; }
    bool IsCaught() const { return m_caught; }
    bool IsPounceStarted() const { return m_pounceStarted; }
    int GetClosestDistance() const { return m_closestDistance; }
    int GetLastDistance() const { return m_lastDistance; }
    bool IsPlayable() const { return m_playable; }
    bool IsBandShown() const;
    ImageSprite* GetToySprite() const { return m_toySprite.get(); }
    ImageSprite* GetBandSprite() const { return m_bandSprite.get(); }
    ImageSprite* GetGardenSprite() const { return m_gardenSprite.get(); }

private:
    void BuildScreen();
    bool HasHuntAnimations() const;
    void ResetToy();
    void ChooseToy();
    void PlaceToySprite();
    void ReadToyInput(float seconds);
    void MoveToy(float seconds);
    void StretchBand();
    void StepPet(float seconds);
    void Attend();
    void SetUpPounce();
    void AimPounce();
    void MovePet(float seconds);
    // The mouth's screen distance to the toy sprite; the toy follows the
    // mouth while it is caught.
    int MeasureMouth();
    Vector3 MouthPosition() const;
    void TurnToHeading();
    void CatchToy();
    void Land();
    void AdvanceJumpAnimations(float seconds);

    BackgroundImage m_background;
    std::unique_ptr<ImageSprite> m_toySprite;
    std::unique_ptr<ImageSprite> m_bandSprite;
    std::unique_ptr<ImageSprite> m_gardenSprite;

    int m_petPhase = kIdle;
    int m_toyPhase = kToyAtRest;
    float m_toyX = 0.0f;
    float m_toyY = 0.0f;
    float m_toyVelocityX = 0.0f;
    float m_toyVelocityY = 0.0f;
    float m_anchorX = 0.0f;
    float m_anchorY = 0.0f;
    float m_bandX = 0.0f;
    float m_bandY = 0.0f;
    int m_bandLength = 0;
    float m_anchorFallSpeed = 0.0f;
    int m_toyKind = kToyLure;
    int m_startX = 0;
    int m_startY = 0;
    int m_attentionDistance = kDefaultAttentionDistance;
    int m_reactionDistance = kDefaultReactionDistance;
    int m_stalkMinimum = kDefaultStalkMinimum;
    int m_stalkMaximum = kDefaultStalkMaximum;
    float m_stalkTimer = 0.0f;
    float m_holdTimer = 0.0f;
    float m_pounceGravity = -0.2f;
    float m_lureSpring = 0.05f;
    float m_steering = 0.05f;
    Vector3 m_pounceVelocity;
    Vector3 m_target;
    Vector3 m_launchMouth;
    float m_heading = 0.0f;
    bool m_caught = false;
    bool m_pounceStarted = false;
    bool m_catchSoundPlayed = false;
    int m_closestDistance = -1;
    int m_lastDistance = 0;
    // Off for a pet without the hunting animations: the toy then stays put.
    bool m_playable = true;
};
