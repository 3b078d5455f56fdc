#pragma once

#include "pet/GameData.h"
#include "states/base/ParallaxState.h"

#include <memory>
#include <vector>

class NDSHud;
class SoundVoice;
class TextureSprite;

// The cat's barrel game in the side-view garden: the cat runs to the first
// barrel and jumps up, and each "Jump" passed on the command gauge makes it
// leap exactly onto the next barrel. A failed "Jump" makes it balk: it jumps
// down, turns, runs back and tries the barrel again, which counts as a balk.
// The gap to the next barrel decides which jump ability the command trains.
// Standing on the last barrel ends the training; the arena shows a placing.
class LeapState : public ParallaxState
{
public:
    enum Phase
    {
        kWaitingForGo = 0,
        kRunningToBarrel = 1,
        kJumpingOnBarrel = 2,
        kWaitingForJump = 3,
        kLeaping = 4,
        kBalking = 5,
        kTurningBack = 6,
        kRunningBack = 7,
    };

    static constexpr const char* kLayerFile = "<PP>\\Parallax\\Parallax.xml";
    static constexpr const char* kSceneFile = "<PP>\\Leap\\Leap.xml";
    static constexpr const char* kBarrelPicture = "<PP>\\Leap\\barrel.tga";
    // Arena levels up to this have a course in the scene file; above it the
    // training runs the player's own course.
    static constexpr int kLastSceneCourseLevel = 8;
    static constexpr int kOwnCourse = -1;
    // Scene file positions are on the handheld's quarter-size grid.
    static constexpr int kCourseScale = 4;
    static constexpr int kHudDepthOffset = 4;
    static constexpr int kPetScreenX = 240;
    static constexpr int kPetScreenY = 699;
    // The camera's scroll limit, whatever the barrels.
    static constexpr int kCourseLength = 12000;
    static constexpr int kBarrelAnchorX = 84;
    static constexpr int kBarrelAnchorY = 256;
    static constexpr int kBarrelY = 708;
    static constexpr int kBarrelDepth = 8000;
    // The jump-up starts this far before the barrel; running back turns this
    // far behind it.
    static constexpr int kJumpUpDistance = 200;
    static constexpr int kRunBackDistance = 360;
    // The leap animations together cover this many screen units; the root
    // motion is scaled so that they cover the gap.
    static constexpr float kLeapLength = 480.0f;
    static constexpr float kJumpUpSoundTime = 0.7333f;
    static constexpr float kBalkSoundTime = 1.0f;
    static constexpr float kJumpUpBlend = 0.3f;
    static constexpr float kTurnDegrees = 180.0f;

    static constexpr int kSitAnimation = 0;
    static constexpr int kStandAnimation = 2;
    static constexpr int kJumpDownAnimation = 3;
    static constexpr int kLeapStartAnimation = 62;
    static constexpr int kLeapLandAnimation = 64;
    static constexpr int kJumpUpAnimation = 65;
    static constexpr int kStartTrotAnimation = 66;
    static constexpr int kTrotAnimation = 67;

    static constexpr int kLandSound = 31;
    static constexpr int kJumpUpSound = 32;

    LeapState();
    ~LeapState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "LeapState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The jump ability a gap in screen units trains.
    static int AbilityForGap(int gap);
    // The ability the jump from the barrel trains; the first jump class when
    // there is no next barrel.
    int JumpAbility(int barrel) const;

    int GetCourseIndex() const { return m_courseIndex; }
    bool IsArenaMode() const { return m_arenaMode; }
    int GetBalks() const { return m_balks; }
    int GetPhase() const { return m_phase; }
    int GetCurrentBarrel() const { return m_currentBarrel; }
    int GetBarrelCount() const { return static_cast<int>(m_barrels.size()); }
    int GetBarrelPosition(int index) const;
    float GetTakeOffHeight() const { return m_takeOffHeight; }
    bool HasLanded() const { return m_landed; }
    NDSHud* GetCommandHud() const { return m_commandHud.get(); }
    TextureSprite* GetBarrelSprite() const { return m_barrelSprite.get(); }
    // The pet's screen x on the course, without the scroll.
    static int PetCourseX();

protected:
    LeapState(const char* layerFile, int courseIndex, bool arenaMode);

private:
    void LoadCourse(const XmlNode& courses);
    void StepLeap();
    void StepBarrel(int diff);
    void StartLeap();
    void FinishCourse();
    void RenderBarrels();
    void PlayOnce(SoundVoice* voice) const;

    int m_courseIndex = kOwnCourse;
    bool m_arenaMode = false;
    int m_balks = 0;
    int m_phase = kWaitingForGo;
    std::unique_ptr<NDSHud> m_commandHud;
    std::unique_ptr<TextureSprite> m_barrelSprite;
    std::vector<CourseObstacle> m_barrels;
    int m_currentBarrel = 0;
    SoundVoice* m_landSound = nullptr;
    SoundVoice* m_jumpUpSound = nullptr;
    bool m_soundPlayed = true;
    bool m_landed = true;
    float m_takeOffHeight = 0.0f;
};

// The leap game as a competition in the arena, entered from a walk: the
// course grows with the arena level within the walk's cap, the balks decide
// the placing, and the result box leads back to that walk.
class LeapArenaState : public LeapState
{
public:
    static constexpr const char* kArenaLayerFile = "<PP>\\Parallax\\Arena.xml";
    static constexpr int kWalkCount = 4;
    static constexpr int kCoursesPerWalk = 3;

    LeapArenaState();

    void InitState() override;
    const char* GetName() const override { return "LeapArenaState"; }

    // The smaller of the arena level and the last course the walk offers.
    static int CourseForWalk(int arenaLevel, int walkIndex);
    // The walk state for the index; null outside 0 .. 3.
    static const char* WalkState(int walkIndex);

    int GetWalkIndex() const { return m_walkIndex; }

private:
    explicit LeapArenaState(int walkIndex);

    int m_walkIndex = 0;
};
