#pragma once

#include <vector>

class Butterfly;
struct WalkiesInfo;

// One point that pulls the pet on a walk (a WalkiesAttractionKind). A
// butterfly's point moves with the butterfly's offset.
struct WalkiesAttraction
{
    int x = 0;
    int y = 0;
    int kind = 0;
    bool active = false;
    float coolDown = 0.0f;  // clock time from which it may pull again
    int value = 0;          // which of today's finds it is
};

// What the path needs of the walk around it: the map's walk grid, the pet
// model's animations and heading, and whether a state switch is pending.
class WalkiesPathHost
{
public:
    virtual ~WalkiesPathHost() = default;

    // The walk grid's code at a map pixel, 0 where the pet cannot walk.
    virtual int GetCellCode(int x, int y) const = 0;
    virtual int GetPetAnimation() const = 0;
    // Queues the animation after the current one.
    virtual void QueuePetAnimation(int id) = 0;
    virtual float GetPetHeading() const = 0;
    virtual void SetPetHeading(float degrees) = 0;
    virtual bool IsSwitchPending() const = 0;
};

// The pet on the leash on a walk map: picks where it wants to go, turns it
// around blocked ground, lets it rest, and sends it to attractions near
// enough to pull it, applying the pet's walk rules. Positions are map pixels.
class WalkiesPath
{
public:
    // Pet animations the path plays and waits for.
    static constexpr int kAnimationSit = 0;
    static constexpr int kAnimationStand = 2;
    static constexpr int kAnimationStartRun = 49;
    static constexpr int kAnimationRun = 50;
    static constexpr int kAnimationStopRun = 51;
    // Blocked ground this near the map's edge.
    static constexpr int kMargin = 16;
    // A target this near (80 pixels) counts as reached.
    static constexpr int kReachedDistanceSquared = 6400;
    static constexpr float kReleaseCoolDown = 40.0f;

    void Init(int width, int height, WalkiesPathHost* host, std::vector<WalkiesAttraction>* attractions,
              Butterfly* butterfly, const WalkiesInfo* finds);
    void SetTarget(int x, int y);
    void GetTarget(int* x, int* y) const;
    bool HasAttraction() const { return m_attraction != -1; }
    int GetAttraction() const { return m_attraction; }
    float GetSpeed() const { return m_speed; }
    float GetClock() const { return m_clock; }
    float GetDeadline() const { return m_deadline; }

    void Update(float dt, int petX, int petY, int avatarX, int avatarY);
    // The pet is done with its attraction and heads on from (x, y).
    void ReleaseAttraction(int x, int y);
    // The attraction list was filled anew: the one the pet was heading for
    // is gone (the pet keeps its target and picks again from the new list).
    void ForgetAttraction() { m_attraction = -1; }
    // A random walkable point near (x, y), in a window of 2r + 1 that widens
    // by 32 after every miss; false (and (x, y) given back, logged) when the
    // map offers nothing walkable.
    bool FindWalkableNear(int* outX, int* outY, int x, int y, int r) const;
    bool IsWalkable(int x, int y) const;
    bool IsAvailable(const WalkiesAttraction& attraction) const;
    // An attraction's current position (a butterfly's moves).
    void GetAttractionPosition(const WalkiesAttraction& attraction, int* x, int* y) const;

    // How many of the 16 points over 128 pixels in that direction the pet
    // can walk, up to the first blocked one after a free one; -2 for a
    // blocked start, counting on.
    int Probe(float degrees) const;

private:
    void SetNewTarget(int x, int y, int r, int ticks);
    void CheckAttractions();
    void Steer(float dt);
    int DistanceSquaredToTarget() const;

    int m_width = 0;
    int m_height = 0;
    WalkiesPathHost* m_host = nullptr;
    std::vector<WalkiesAttraction>* m_attractions = nullptr;
    Butterfly* m_butterfly = nullptr;
    const WalkiesInfo* m_finds = nullptr;
    int m_petX = 0;
    int m_petY = 0;
    int m_targetX = 0;
    int m_targetY = 0;
    float m_speed = 1.0f;
    float m_clock = 0.0f;
    float m_deadline = -1.0f;
    int m_attraction = -1;
};
