/*
 * Runs an agility course as a competition belonging to one walk, leaving the run itself to
 * AgilityState. The walk index from the state argument limits the course in the constructor and
 * names the state to return to in InitState.
 */
#include "states/AgilityArenaState.h"

#include "core/Debug.h"
#include "framework/GameLoop.h"

#include <algorithm>

PW_REGISTER_CLASS(GameStateRegistry, GameState, AgilityArenaState)

namespace agilityarenastate
{
constexpr const char* kWalkStates[AgilityArenaState::kWalkCount] = {"WalkiesState1", "WalkiesState2", "WalkiesState3",
                                                                    "WalkiesState4"};
}

AgilityArenaState::AgilityArenaState() : AgilityArenaState(GameLoop::Instance()->GetStateArg(GameLoop::kMainScreen))
{
}

AgilityArenaState::AgilityArenaState(int walkIndex)
    : AgilityState(kArenaLayerFile, CourseIndexFor(GameData::Instance()->GetArenaLevel(), walkIndex), true),
      m_walkIndex(walkIndex)
{
}

// Walk 0 goes up to course 2, walk 1 to 5 and walk 3 to 11, so level 7 on walk 1 runs course 1 * 3
// + 2 = 5.
int AgilityArenaState::CourseIndexFor(int arenaLevel, int walkIndex)
{
    if (walkIndex < 0 || walkIndex >= kWalkCount)
    {
        DebugError("AgilityArenaState: walk %d has no arena; the first walk's courses are run\n", walkIndex);
        walkIndex = 0;
    }
    // A level below 0 can only come from a damaged career.
    return std::clamp(arenaLevel, 0, walkIndex * kCoursesPerWalk + 2);
}

const char* AgilityArenaState::WalkStateFor(int walkIndex)
{
    return walkIndex >= 0 && walkIndex < kWalkCount ? agilityarenastate::kWalkStates[walkIndex] : nullptr;
}

void AgilityArenaState::InitState()
{
    AgilityState::InitState();
    // Must follow the base call, which sets the default back state; an index without a walk keeps
    // that default.
    if (const char* walk = WalkStateFor(m_walkIndex))
        SetBackState(walk);
}

void AgilityArenaState::ExitState()
{
    AgilityState::ExitState();
}
