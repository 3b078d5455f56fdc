#pragma once

#include "core/Vector3.h"
#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <array>
#include <memory>

class ImageSprite;
class NDSHud;
class SoundVoice;

// Tug of war in the garden: the pet on the right bites one end of a rubber
// rope, the player holds the handle at the other end with the mouse. The
// pet holds and pulls by turns; the player drags the handle away to stretch
// the rope, whose tension the command gauge shows. A taut rope drags the pet
// toward the player; too taut and the pet loses its grip. The game ends when
// the pet pulls the rope's middle past its win point, is dragged past its
// lose point, when the player lets go or the rope is stretched too far; the
// pet's rules hear each ending. Letting go again, or a slack rope after the
// end, sets up the next game.
class TugOfWarState : public BaseState
{
public:
    enum Phase
    {
        kReady = 0,
        kBiting = 1,
        kHolding = 2,
        kPulling = 3,
        kOver = 4,
    };

    enum EndMode
    {
        kBothEndsHeld = 0,
        kPlayerEndFree = 1,
        kPetEndFree = 2,
    };

    struct TickRange
    {
        int min = 0;
        int max = 0;
    };

    struct RopePoint
    {
        float x = 0.0f;
        float y = 0.0f;
        float vx = 0.0f;
        float vy = 0.0f;
    };

    static constexpr const char* kSceneFile = "<PP>\\TugOfWar\\TugOfWar.xml";
    static constexpr const char* kBackgroundPicture = "<PP>\\shared\\garden_BKG.tga";
    static constexpr const char* kGrassPicture = "<PP>\\TugOfWar\\grass.tga";
    static constexpr const char* kIconsPicture = "<PP>\\TugOfWar\\icons.tga";

    static constexpr int kRopePointCount = 20;
    // The measured length leaves out the last segment, at the pet's mouth.
    static constexpr int kMeasuredSegments = 18;
    static constexpr float kSlackLength = 150.0f;
    static constexpr float kSpring = 0.3f;
    static constexpr float kDamping = 0.5f;
    static constexpr float kRopeGravity = 0.2f;
    static constexpr float kLooseEndGravity = 0.4f;
    static constexpr float kPetEndPullGravity = 0.2f;
    static constexpr float kHandleStartX = 320.0f;
    static constexpr float kHandleStartY = 592.0f;
    static constexpr float kPetEndStartX = 576.0f;
    static constexpr float kPetEndStartY = 592.0f;
    static constexpr float kRopeStartX = 348.0f;
    static constexpr float kRopeStartY = 594.0f;
    // Where the rope leaves the handle, from the handle's centre.
    static constexpr float kHandleRopeX = 28.0f;
    static constexpr float kHandleRopeY = 2.0f;
    // A free handle hangs this far left of the rope's end: half its width
    // and a little.
    static constexpr float kFreeHandleOffset = 34.0f;
    static constexpr int kMaxTension = 127;
    // Above this tension the rope drags the pet, faster the tauter it is.
    static constexpr int kDragTension = 66;
    static constexpr float kDragTensionSpan = 30.0f;
    // The pet is dragged over its lose point when its mouth lies this far
    // left of it.
    static constexpr int kLoseMargin = 80;
    static constexpr int kPointScale = 4;
    static constexpr int kRopeWidth = 8;
    static constexpr int kRopeDepth = 1001;
    static constexpr float kAnimationSpeed = 1.2f;
    static constexpr int kHudDepthOffset = 4;
    static constexpr float kPetStartX = 5.0f;
    static constexpr float kPetTurnDegrees = 270.0f;
    static constexpr int kMouthBone = 22;
    static constexpr float kDogBiteTime = 1.2f;
    static constexpr float kCatBiteTime = 0.4f;
    // The rope lengths at which the stretching rope sounds tauter.
    static constexpr float kStretchLengths[3] = {280.0f, 360.0f, 440.0f};

    static constexpr int kGardenWidth = 1024;
    static constexpr int kGardenHeight = 256;
    static constexpr int kGrassY = 512;
    static constexpr int kGrassDepth = 8;
    static constexpr int kKnotDepth = 1000;

    static constexpr int kStandAnimation = 2;
    static constexpr int kGrabAnimation = 18;
    static constexpr int kHoldAnimation = 19;
    static constexpr int kPullAnimation = 20;
    static constexpr int kPulledAnimation = 22;
    static constexpr int kLetGoAnimation = 23;
    static constexpr int kLastAnimation = 23;

    static constexpr int kDragSound = 44;
    static constexpr int kStretchSound = 45;
    static constexpr int kTautSound = 46;
    static constexpr int kGrabSound = 47;
    static constexpr int kSnapSound = 48;

    TugOfWarState();
    ~TugOfWarState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    void RenderOverlay() override;
    const char* GetName() const override { return "TugOfWarState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    void ResetGame();
    // The rope's tension on the gauge's scale.
    int GetTension() const;

    int GetPhase() const { return m_phase; }
    int GetEndMode() const { return m_endMode; }
    bool IsBitten() const { return m_bitten; }
    float GetRopeLength() const { return m_ropeLength; }
    const RopePoint& GetRopePoint(int index) const { return m_rope[static_cast<size_t>(index)]; }
    float GetPullFactor() const { return m_pullFactor; }
    int GetHoldTicks() const { return m_holdTicks; }
    int GetPullTicks() const { return m_pullTicks; }
    const Vector3& GetPetStep() const { return m_petStep; }
    float GetHandleX() const { return m_handle[0]; }
    float GetHandleY() const { return m_handle[1]; }
    float GetPetEndX() const { return m_petEnd[0]; }
    float GetPetEndY() const { return m_petEnd[1]; }
    float GetBiteTime() const { return m_biteTime; }
    const Vector3& GetMouthOffset() const { return m_mouthOffset; }
    const TickRange& GetWaitBeforePull() const { return m_waitBeforePull; }
    const TickRange& GetFirstPullTime() const { return m_firstPullTime; }
    const TickRange& GetBreakTime() const { return m_breakTime; }
    const TickRange& GetPullTime() const { return m_pullTime; }
    int GetPetWinPoint() const { return m_petWinPoint; }
    int GetPetLosePoint() const { return m_petLosePoint; }
    float GetRubberLengthFactor() const { return m_rubberLengthFactor; }
    NDSHud* GetCommandHud() const { return m_commandHud.get(); }
    ImageSprite* GetHandleSprite() const { return m_handleSprite.get(); }
    ImageSprite* GetKnotSprite() const { return m_knotSprite.get(); }
    ImageSprite* GetMarkerSprite() const { return m_markerSprite.get(); }
    ImageSprite* GetGrassSprite() const { return m_grassSprite.get(); }

private:
    void BuildScreen();
    void StepGame();
    void StepReady();
    void StepBiting();
    void StepHolding();
    void StepPulling();
    void StepOver();
    // The stylus moves the handle; letting go ends the game or, once it has
    // ended, starts the next.
    void HandleInput();
    void StepRope();
    void StepTension();
    void PlayStretchSound(int band);
    void DragPet(float drag);
    void CheckWinner();
    void EndGame(int endMode);
    void FollowMouth();
    void PlaceMarker();
    bool PhaseEnded(int phase) const { return m_phase != phase; }

    BackgroundImage m_background;
    std::unique_ptr<ImageSprite> m_grassSprite;
    std::unique_ptr<ImageSprite> m_handleSprite;
    std::unique_ptr<ImageSprite> m_knotSprite;
    std::unique_ptr<ImageSprite> m_markerSprite;
    std::unique_ptr<NDSHud> m_commandHud;

    TickRange m_waitBeforePull;
    TickRange m_firstPullTime;
    TickRange m_breakTime;
    TickRange m_pullTime;
    int m_petWinPoint = 0;
    int m_petLosePoint = 0;
    float m_rubberLengthFactor = 0.0f;

    float m_biteTime = kDogBiteTime;
    Vector3 m_mouthOffset;
    float m_pullFactor = 0.0f;
    std::array<RopePoint, kRopePointCount> m_rope{};
    int m_endMode = kBothEndsHeld;
    float m_handle[2] = {kHandleStartX, kHandleStartY};
    float m_previousHandle[2] = {kHandleStartX, kHandleStartY};
    float m_petEnd[2] = {kPetEndStartX, kPetEndStartY};
    float m_ropeLength = 0.0f;
    Vector3 m_petStep;
    int m_holdTicks = 0;
    int m_pullTicks = 0;
    int m_phase = kReady;
    bool m_bitten = false;
    // The stretch band last sounded, -1 for none.
    int m_stretchBand = -1;
    bool m_dragged = false;

    SoundVoice* m_dragSound = nullptr;
    SoundVoice* m_stretchSound = nullptr;
    SoundVoice* m_tautSound = nullptr;
    SoundVoice* m_tautSound2 = nullptr;
};
