#pragma once

#include "core/Vector3.h"
#include "states/base/ParallaxState.h"

#include <memory>

class ImageSprite;
class NDSHud;
class SoundVoice;

// The dog's fetch game in the side view: the player grabs the ball, drags to
// aim and charge, lets go, and the dog runs after the ball, catches it in the
// air or picks it up, and brings it back by itself or when called with the
// command gauge. Every fetch trains the dog; a bought ball is thrown while
// the player owns one and is lost when the player leaves while it is out.
class FetchState : public ParallaxState
{
public:
    static constexpr const char* kLayerFile = "<PP>\\Parallax\\Parallax.xml";
    static constexpr const char* kSceneFile = "<PP>\\Fetch\\Fetch.xml";
    static constexpr const char* kBallPicture = "<PP>\\Fetch\\balls.tga";
    static constexpr const char* kArrowPicture = "<PP>\\Fetch\\arrow.tga";
    static constexpr const char* kBallImageName = "ballImage";
    static constexpr const char* kBaseBall = "BaseBall";
    static constexpr const char* kSoccerBall = "SoccerBall";

    static constexpr int kBallSize = 32;
    static constexpr int kBallFrames = 3;
    static constexpr int kArrowWidth = 256;
    static constexpr int kArrowHeight = 32;
    static constexpr int kCommandHudOffset = 4;

    static constexpr int kRunAnimation = 50;
    static constexpr int kStopAnimation = 53;
    static constexpr int kLeapAnimation = 58;
    static constexpr int kBounceSound = 31;
    static constexpr int kThrowSound = 40;
    static constexpr int kBallSound = 47;

    // Screen points of the start: the ball in the thrower's hand, the pet on
    // the lawn below it.
    static constexpr int kStartX = 120;
    static constexpr int kBallStartY = 360;
    static constexpr int kGroundY = 696;
    // The flight's reference line, above the lawn: the landing distance is
    // reckoned to it and the pet decides when the ball comes down through it.
    static constexpr int kCatchLineY = 324;
    static constexpr int kRunOffX = 640;
    static constexpr int kReturnX = 560;
    static constexpr int kMaxAnchor = 720;
    static constexpr int kAnchorSpeed = 600;
    static constexpr int kStartScrollLimit = 13200;
    static constexpr int kThrowScrollLimit = 24000;
    static constexpr int kGrabReach = 32;
    static constexpr int kHeldDepth = 8187;
    static constexpr int kBallDepth = 7;
    static constexpr int kMouthBone = 22;

    static constexpr float kStartPower = 25.0f;
    static constexpr float kMaxPower = 127.0f;
    static constexpr float kChargeStepGrowth = 2.1f;
    static constexpr float kFramesPerSecond = 30.0f;
    static constexpr float kMaxElevation = -45.0f;
    static constexpr float kThrowSpeed = 600.0f;
    static constexpr float kGravityScale = 61.44f;
    static constexpr float kConstructionGravity = 0.064f;
    static constexpr float kTerminalSpeed = -288.0f;
    static constexpr float kBounceKeepX = 0.75f;
    static constexpr float kBounceKeepY = 0.4f;
    static constexpr int kLastBounce = 3;
    static constexpr float kPickUpReach = 5.0f;
    static constexpr float kNormalSpeed = 0.5f;
    static constexpr float kFastSpeed = 0.65f;
    static constexpr float kSpeedDrop = 0.3f;
    // 8 frames of the leap at 15 frames a second: the jaws close.
    static constexpr float kCatchTime = 0.5333f;

    enum Phase
    {
        kReady = 0,
        kAiming = 1,
        kFlying = 3,
        kRunning = 4,
        kCatching = 6,
        kOnGround = 7,
        kWaitingForCome = 8,
        kReturning = 9,
        kDropping = 10,
    };

    enum BallFrame
    {
        kPlainBall = 0,
        kBaseBallFrame = 1,
        kSoccerBallFrame = 2,
    };

    FetchState();
    ~FetchState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    void RenderOverlay() override;
    const char* GetName() const override { return "FetchState"; }
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The point a press must lie near: the ball's projection plus half the
    // ball's size.
    void GetGrabPoint(int out[2]) const;
    bool HitsBall(int x, int y) const;
    // Where a throw from the ball's present position and velocity comes
    // down through the catch line, as a screen x with the centre offset.
    int LandingDistance() const;
    static float PowerStep(float power, int dragLength, float chargeStep, float seconds);

    int GetPhase() const { return m_phase; }
    float GetPower() const { return m_power; }
    float GetChargeStep() const { return m_chargeStep; }
    float GetAngle() const { return m_angle; }
    float GetGravity() const { return m_gravity; }
    float GetAnimationSpeed() const { return m_animationSpeed; }
    int GetPetAnchor() const { return m_petAnchor; }
    int GetBounces() const { return m_bounces; }
    int GetBallFrame() const;
    int GetLandingDistance() const { return m_landingDistance; }
    bool IsBallHeld() const { return m_ballHeld; }
    bool IsThrown() const { return m_thrown; }
    bool IsAutoReturn() const { return m_autoReturn; }
    bool IsCatchInAir() const { return m_catchInAir; }
    bool IsCaught() const { return m_caught; }
    bool LacksAnimations() const { return m_lacksAnimations; }
    // From the throw until the dog starts to drop the ball at the player's feet.
    bool IsBallOut() const { return m_phase > kAiming && m_phase < kDropping; }
    const Vector3& GetBallPosition() const { return m_ballPosition; }
    const Vector3& GetBallVelocity() const { return m_ballVelocity; }
    const Vector3& GetCameraOffset() const { return m_cameraOffset; }
    ImageSprite* GetBallSprite() const { return m_ballSprite.get(); }
    ImageSprite* GetArrowSprite() const { return m_arrowSprite.get(); }
    NDSHud* GetCommandHud() const { return m_commandHud.get(); }
    SoundVoice* GetThrowSound() const { return m_throwSound; }

private:
    void ResetThrow();
    void FollowThePet(float seconds);
    void PlaceBallSprite();
    void StepFetch(float seconds);
    void StepReady();
    void StepAiming(float seconds);
    void Throw();
    void StepFlying(float seconds);
    void StepRunning(float seconds);
    void StepCatching(float seconds);
    void StepOnGround(float seconds);
    void StepReturning();
    void StepDropping();
    void UpdateCommandHud(float seconds);
    void StepBall(float seconds);
    void Bounce();
    void ReportFetch();
    void MoveAnchor(float seconds, int direction);
    void LoseThrownBall();
    // The ball's screen point as the camera shows it.
    void BallOnScreen(int out[2]) const;
    Vector3 MouthPoint() const;
    float PetX() const;

    Vector3 m_ballPosition;
    Vector3 m_ballVelocity;
    Vector3 m_cameraOffset;
    int m_phase = kAiming;
    float m_power = 0.0f;
    std::unique_ptr<ImageSprite> m_ballSprite;
    int m_petAnchor = kStartX;
    int m_anchorSpeed = 0;
    float m_gravity = kConstructionGravity;
    float m_animationSpeed = kNormalSpeed;
    bool m_ballHeld = false;
    int m_bounces = 0;
    std::unique_ptr<ImageSprite> m_arrowSprite;
    std::unique_ptr<NDSHud> m_commandHud;
    bool m_thrown = false;
    bool m_autoReturn = false;
    bool m_catchInAir = false;
    bool m_caught = false;
    float m_chargeStep = 1.0f;
    float m_angle = 0.0f;
    SoundVoice* m_throwSound = nullptr;
    Vector3 m_mouthOffset;
    int m_landingDistance = 0;
    // The dog's models are built at the house's scale; the side view's
    // plane shows far less, so the scene file shrinks the dog and its stride
    // alike.
    // The dog's run, leap and stop are missing (a cat's career, or lost
    // files): the game cannot be played and the state leaves.
    bool m_lacksAnimations = false;
};
