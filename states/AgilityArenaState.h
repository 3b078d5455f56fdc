#pragma once

#include "states/AgilityState.h"

// The agility competition, entered from a walk: the course run in front of
// the arena's stands, chosen by the career's arena level and capped by the
// walk, ending with the placing, its prize and the way back to that walk.
class AgilityArenaState : public AgilityState
{
public:
    static constexpr const char* kArenaLayerFile = "<PP>\\Parallax\\Arena.xml";
    static constexpr int kWalkCount = 4;
    // Each walk offers three more courses than the one before.
    static constexpr int kCoursesPerWalk = 3;

    AgilityArenaState();

    void InitState() override;
    void ExitState() override;
    const char* GetName() const override { return "AgilityArenaState"; }

    // The course a walk's arena runs at the arena level; a walk index
    // outside 0..3 counts as the first walk.
    static int CourseIndexFor(int arenaLevel, int walkIndex);
    // "WalkiesState1" to "WalkiesState4"; null for another index.
    static const char* WalkStateFor(int walkIndex);

    int GetWalkIndex() const { return m_walkIndex; }

private:
    AgilityArenaState(int walkIndex);

    int m_walkIndex = 0;
};
