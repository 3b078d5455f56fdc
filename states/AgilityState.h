#pragma once

#include "pet/GameData.h"
#include "states/base/ParallaxState.h"

#include <array>
#include <memory>
#include <vector>

class NDSHud;
class SoundVoice;
class TextureSprite;

// The dog's agility course in the side view: the pet runs past a row of
// obstacles, and before each one the player gives its command on the
// command gauge. A passed command makes the pet take the obstacle; a failed
// one makes it stop and wait for "Go", then run back, turn and try the same
// obstacle again, which counts as a refusal. The course is one of the scene
// file's, picked by the arena level, or the player's own once the arena is
// mastered. The arena runs the same course as a competition.
class AgilityState : public ParallaxState
{
public:
    enum Phase
    {
        kApproach = 0,
        kBeginCommand = 1,
        kCommandWindow = 2,
        kRefuse = 3,
        kRefusing = 4,
        kWaitForGo = 5,
        kRunUp = 6,
        kPassed = 7,
        kTakeObstacle = 8,
        kTableFirstPart = 9,
        kFinishing = 10,
    };

    enum ObstacleType
    {
        kHurdle = 0,
        kTable = 1,
        kTunnel = 2,
        kPoles = 3,
        kObstacleTypeCount = 4,
    };

    enum ObstacleSprite
    {
        kHurdleSprite = 0,
        kTableSprite = 1,
        kTunnelFrontSprite = 2,
        kPoleSprite = 3,
        kTunnelBackSprite = 4,
        kObstacleSpriteCount = 5,
    };

    static constexpr const char* kLayerFile = "<PP>\\Parallax\\Parallax.xml";
    static constexpr const char* kSceneFile = "<PP>\\Agility\\Agility.xml";
    static constexpr const char* kPropsPicture = "<PP>\\Agility\\yard_props.tga";
    // From this arena level on the player's own course is run.
    static constexpr int kLastSceneCourseLevel = 8;
    static constexpr int kOwnCourse = -1;
    static constexpr int kHudDepthOffset = 4;
    static constexpr int kPetStartX = 240;
    static constexpr int kGroundY = 700;
    // The run goes on this far past the last obstacle, and ends that far
    // plus kFinishLine further on.
    static constexpr int kRunOut = 1000;
    static constexpr int kFinishLine = 1160;
    static constexpr int kCommandDistance = 1040;
    static constexpr int kShortestEvaluation = 300;
    static constexpr int kTunnelSoundDistance = 480;
    static constexpr int kTunnelExit = -440;
    static constexpr int kDrawRange = 1024;
    static constexpr int kPoleCount = 5;
    static constexpr int kPoleSpacing = 240;
    static constexpr int kTunnelBackOffsetX = -20;
    static constexpr int kTunnelBackY = 716;
    static constexpr int kBehindDepth = 8110;
    static constexpr int kInFrontDepth = 10;
    static constexpr float kTurnDegrees = 180.0f;
    static constexpr float kRunBlend = 0.3f;
    static constexpr float kJumpSoundTime = 0.8667f;

    static constexpr int kStandAnimation = 2;
    static constexpr int kLandAnimation = 3;
    static constexpr int kRunAnimation = 50;
    static constexpr int kStopAnimation = 51;
    static constexpr int kSlideStopAnimation = 53;
    static constexpr int kHurdleAnimation = 54;
    static constexpr int kTableAnimation = 55;
    static constexpr int kSlalomAnimation = 56;
    static constexpr int kTunnelAnimation = 57;

    static constexpr int kTunnelSound = 30;
    static constexpr int kLandSound = 31;
    static constexpr int kTableSound = 32;
    static constexpr int kPoleSound = 33;
    static constexpr int kRunSound = 35;

    // What an obstacle asks of the player and how the pet takes it.
    struct ObstacleRule
    {
        int command;
        int ability;
        int window;
        int animation;
    };

    AgilityState();
    ~AgilityState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "AgilityState"; }
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The rule of a type; an unknown type is taken as a hurdle.
    static const ObstacleRule& RuleFor(int type);
    // The course index the career's arena level gives a training run.
    static int CourseIndexForLevel(int arenaLevel);

    using ObstacleSprites = std::array<std::unique_ptr<TextureSprite>, kObstacleSpriteCount>;
    // The five obstacle sprites cut from the props picture; the tunnel's
    // front part owns it. Logged when the picture cannot be read.
    static void CreateObstacleSprites(ObstacleSprites& sprites);
    // Deletes them, the owner of the shared picture last.
    static void DeleteObstacleSprites(ObstacleSprites& sprites);
    // Draws the obstacles within a screen of the scroll position on the
    // ground line.
    static void RenderCourse(const ObstacleSprites& sprites, const CourseObstacle* course, int count, float scroll);

    int GetCourseIndex() const { return m_courseIndex; }
    bool IsArenaMode() const { return m_arenaMode; }
    int GetRefusals() const { return m_refusals; }
    int GetPhase() const { return m_phase; }
    int GetCurrentObstacle() const { return m_currentObstacle; }
    const std::vector<CourseObstacle>& GetCourse() const { return m_course; }
    NDSHud* GetCommandHud() const { return m_commandHud.get(); }
    TextureSprite* GetObstacleSprite(int index) const;
    // The pet's unscrolled screen x.
    int GetPetX() const;
    // Where the run ends: past the last obstacle and the run-out.
    int GetFinishX() const;
    bool IsJumpSoundPlayed() const { return m_jumpSoundPlayed; }

protected:
    AgilityState(const char* layerFile, int courseIndex, bool arenaMode);

private:
    void ReadSceneCourse(const XmlNode& courses);
    void StepCourse();
    void StepObstacle(const CourseObstacle& obstacle, int distance);
    void TakeObstacle(const CourseObstacle& obstacle);
    void FinishObstacle(const CourseObstacle& obstacle, int distance);
    void FinishRun();
    void PlayOnce(int soundId);
    void PlayUnlessPlaying(int soundId);

    int m_courseIndex = kOwnCourse;
    bool m_arenaMode = false;
    int m_refusals = 0;
    int m_phase = kApproach;
    int m_currentObstacle = 0;
    std::unique_ptr<NDSHud> m_commandHud;
    ObstacleSprites m_obstacleSprites;
    std::vector<CourseObstacle> m_course;
    // The voices of 30, 31, 32, 33 and the running sound.
    std::array<SoundVoice*, 5> m_voices = {};
    bool m_jumpSoundPlayed = true;
    bool m_finished = false;
};
