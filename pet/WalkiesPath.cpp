/*
 * Steers the pet over the walk map towards a target point that is replaced when reached or when
 * its deadline passes. Update takes the new positions, lets CheckAttractions claim something
 * nearby, chooses between following it, wandering around the avatar and resting, then turns the
 * heading and advances the clock. A claimed attraction is held by its list index until
 * ReleaseAttraction, which the owner has to call. Deadlines and cool-downs are in seconds of that
 * same clock, and new targets are drawn by FindWalkableNear.
 */
#include "pet/WalkiesPath.h"

#include "core/Debug.h"
#include "core/Random.h"
#include "framework/NDSAngles.h"
#include "framework/NDSUtil.h"
#include "pet/Butterfly.h"
#include "pet/GameData.h"
#include "pet/PetBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int kProbePoints = 16;
// With 16 points this looks 128 map units ahead.
constexpr int kProbeSpacing = 8;
// Charged when the way is blocked from the first point, so a heading with two or fewer free points
// behind the obstacle scores no better than 0.
constexpr int kBlockedStart = -2;
// Attraction pulls and wandering: search radius scale and give-up ticks.
constexpr int kAttractionRadius = 32;
constexpr int kAttractionTicks = 90;
constexpr int kWanderTicks = 180;
constexpr int kTicksPerSecond = 30;
// The search gives up after this many tries: a map with no walkable ground
// would otherwise keep it going for ever.
constexpr int kMaxSearchTries = 20000;

// A turn of k / 65536 of a circle, in degrees.
float TurnDegrees(int k)
{
    return static_cast<float>(k) * 360.0f / 65536.0f;
}

// Worked in 64 bits because the squares of large coordinate differences overflow an int.
int64_t DistanceSquared(int ax, int ay, int bx, int by)
{
    const int64_t dx = static_cast<int64_t>(bx) - ax;
    const int64_t dy = static_cast<int64_t>(by) - ay;
    return dx * dx + dy * dy;
}
}

// Keeps the pointers without owning them, so they must stay valid while the path is used. The
// deadline of -1 lies before the clock's start, which makes the first Update choose what to do at
// once.
void WalkiesPath::Init(int width, int height, WalkiesPathHost* host, std::vector<WalkiesAttraction>* attractions,
                       Butterfly* butterfly, const WalkiesInfo* finds)
{
    m_width = width;
    m_height = height;
    m_host = host;
    m_attractions = attractions;
    m_butterfly = butterfly;
    m_finds = finds;
    m_petX = 0;
    m_petY = 0;
    m_targetX = 0;
    m_targetY = 0;
    m_clock = 0.0f;
    m_speed = 1.0f;
    m_deadline = -1.0f;
    m_attraction = -1;
}

void WalkiesPath::SetTarget(int x, int y)
{
    // Leaves speed and deadline alone, so the time limit of the previous target still applies.
    m_targetX = x;
    m_targetY = y;
}

void WalkiesPath::GetTarget(int* x, int* y) const
{
    *x = m_targetX;
    *y = m_targetY;
}

bool WalkiesPath::IsWalkable(int x, int y) const
{
    // The bounds are tested first, so the host is not asked about cells off the map. Without a
    // host nothing is walkable.
    return x >= kMargin && x <= m_width - kMargin && y >= kMargin && y <= m_height - kMargin && m_host != nullptr &&
           m_host->GetCellCode(x, y) != 0;
}

bool WalkiesPath::FindWalkableNear(int* outX, int* outY, int x, int y, int r) const
{
    for (int tries = 0; tries < kMaxSearchTries; ++tries)
    {
        // Points of the window off the map are never walkable: a draw there
        // could only miss and widen the window. Drawing from the window's
        // part on the map finds ground near the edge in fewer tries, and it
        // keeps the wide windows of a long search from drifting off the map
        // (which the generator's 15 bits would otherwise let them do).
        const int lowX = std::max(x - r, kMargin);
        const int highX = std::min(x + r, m_width - kMargin);
        const int lowY = std::max(y - r, kMargin);
        const int highY = std::min(y + r, m_height - kMargin);
        // A window wholly off the map has no ground to draw from and just widens until it reaches
        // some.
        if (lowX <= highX && lowY <= highY)
        {
            const int a = lowX + RandomInt(highX - lowX + 1);
            const int b = lowY + RandomInt(highY - lowY + 1);
            if (IsWalkable(a, b))
            {
                *outX = a;
                *outY = b;
                return true;
            }
        }
        r += 16;
    }
    // The outputs are still written, with the requested point itself.
    DebugError("WalkiesPath: nothing walkable near %d %d on a map of %d x %d", x, y, m_width, m_height);
    *outX = x;
    *outY = y;
    return false;
}

void WalkiesPath::SetNewTarget(int x, int y, int r, int ticks)
{
    // Pet radii are multiplied by 4 to get map units. A failed search is not an error here: the
    // pet then heads for the requested point until the deadline.
    FindWalkableNear(&m_targetX, &m_targetY, x, y, 4 * r);
    // The squared distance divided by 16 matches that scale of 4. A target 400 units away gives
    // 160000 / 16 = 10000, which GetWalkSpeed turns into 142 of extra top speed.
    const int64_t distance = DistanceSquared(m_petX, m_petY, m_targetX, m_targetY) / 16;
    m_speed = PetBehaviour::Instance()->GetWalkSpeed(static_cast<float>(distance));
    m_deadline = m_clock + static_cast<float>(ticks) / kTicksPerSecond;
}

void WalkiesPath::GetAttractionPosition(const WalkiesAttraction& attraction, int* x, int* y) const
{
    *x = attraction.x;
    *y = attraction.y;
    // The butterfly moves, so its position has to be asked for afresh whenever a target is set.
    if (attraction.kind == kAttractionButterfly && m_butterfly != nullptr)
    {
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        m_butterfly->GetOffset(&offsetX, &offsetY);
        *x += static_cast<int>(offsetX);
        *y += static_cast<int>(offsetY);
    }
}

bool WalkiesPath::IsAvailable(const WalkiesAttraction& attraction) const
{
    if (attraction.coolDown > m_clock)
        return false;
    // Distractions go by their active flag, finds by the rolls, whatever their flag says.
    if (GameData::IsWalkiesDistraction(attraction.kind))
        return attraction.active;
    if (m_finds == nullptr)
        return false;
    switch (attraction.kind)
    {
    case kAttractionLostItem: return attraction.value == m_finds->lostRoll;
    case kAttractionBonus: return attraction.value == m_finds->bonusRoll;
    default:
    {
        // Today's map piece and the one before it can both be found.
        if (m_finds->mapRoll == -1)
            return false;
        // Roll 5 also admits piece 4; roll 0 has no lower neighbour and admits piece 1 instead.
        const int previous = m_finds->mapRoll <= 0 ? 1 : m_finds->mapRoll - 1;
        return attraction.value == m_finds->mapRoll || attraction.value == previous;
    }
    }
}

// Claims at most one attraction, and none while another is held or a switch is pending. The first
// match in list order wins, even if a later one is closer.
void WalkiesPath::CheckAttractions()
{
    if (m_attraction != -1 || m_attractions == nullptr || (m_host != nullptr && m_host->IsSwitchPending()))
        return;
    const PetBehaviour* pet = PetBehaviour::Instance();
    const int64_t mapPieceRadius = 4 * pet->GetFindRadius();
    // Two thirds of the map piece radius: a find radius of 25 gives 100 for map pieces and 66 for
    // other finds.
    const int64_t findRadius = 4 * pet->GetFindRadius() * 2 / 3;
    const int64_t distractionRadius = 4 * pet->GetDistractionRadius();
    for (size_t i = 0; i < m_attractions->size(); ++i)
    {
        WalkiesAttraction& attraction = (*m_attractions)[i];
        if (!IsAvailable(attraction))
            continue;
        int64_t radius = distractionRadius;
        if (attraction.kind == kAttractionMapPiece)
            radius = mapPieceRadius;
        else if (GameData::IsWalkiesFind(attraction.kind))
            radius = findRadius;
        int x = 0;
        int y = 0;
        GetAttractionPosition(attraction, &x, &y);
        if (DistanceSquared(m_petX, m_petY, x, y) >= radius * radius)
            continue;
        m_attraction = static_cast<int>(i);
        DebugPrintf("\nSet attraction: %d", m_attraction);
        attraction.active = true;
        attraction.coolDown = m_clock;
        SetNewTarget(x, y, kAttractionRadius, kAttractionTicks);
        return;
    }
}

void WalkiesPath::ReleaseAttraction(int x, int y)
{
    if (m_attractions != nullptr && m_attraction >= 0 && m_attraction < static_cast<int>(m_attractions->size()))
    {
        WalkiesAttraction& attraction = (*m_attractions)[static_cast<size_t>(m_attraction)];
        // Keeps the pet from being caught again at once by the thing it has just left.
        attraction.coolDown = m_clock + kReleaseCoolDown;
        if (GameData::IsWalkiesFind(attraction.kind))
            attraction.active = false;
        DebugPrintf("\nRelease attraction: %d", m_attraction);
    }
    m_attraction = -1;
    // Runs even when nothing was held, so the call also serves to send the pet towards a point.
    SetNewTarget(x, y, kAttractionRadius, kAttractionTicks);
}

int WalkiesPath::DistanceSquaredToTarget() const
{
    // Capped because the result is an int; a capped distance still counts as far away.
    return static_cast<int>(std::min<int64_t>(DistanceSquared(m_petX, m_petY, m_targetX, m_targetY), INT32_MAX));
}

void WalkiesPath::Update(float dt, int petX, int petY, int avatarX, int avatarY)
{
    m_petX = petX;
    m_petY = petY;
    CheckAttractions();
    // The deadline frees a pet that cannot get to its target.
    if (DistanceSquaredToTarget() <= kReachedDistanceSquared || m_clock > m_deadline)
    {
        PetBehaviour* pet = PetBehaviour::Instance();
        const int animation = m_host != nullptr ? m_host->GetPetAnimation() : kAnimationSit;
        if (m_attraction != -1 && m_attractions != nullptr)
        {
            // The list must not shrink while an attraction is held, since the index is used
            // directly.
            const WalkiesAttraction& attraction = (*m_attractions)[static_cast<size_t>(m_attraction)];
            int x = 0;
            int y = 0;
            GetAttractionPosition(attraction, &x, &y);
            SetNewTarget(x, y, kAttractionRadius, kAttractionTicks);
            // The cost falls due at each new target near the attraction, after a timeout as well
            // as on arrival.
            pet->AttractionReached(attraction.kind);
        }
        else if (static_cast<float>(pet->GetWanderChance() * 300) * dt <= static_cast<float>(RandomInt(1000)))
        {
            SetNewTarget(avatarX, avatarY, pet->GetWanderRadius(), kWanderTicks);
            // Skipped when a run is starting or under way, so the start is not queued over it.
            if (m_host != nullptr && animation != kAnimationStartRun && animation != kAnimationRun)
                m_host->QueuePetAnimation(kAnimationStartRun);
        }
        else
        {
            if (m_host != nullptr && animation != kAnimationSit && animation != kAnimationStopRun)
                m_host->QueuePetAnimation(kAnimationStopRun);
            // Holds a pet that stopped short of its target; one within reach draws again on the
            // next update.
            m_deadline = m_clock + static_cast<float>(pet->GetRestTime()) / kTicksPerSecond;
        }
    }
    if (m_host != nullptr)
    {
        const int animation = m_host->GetPetAnimation();
        // A sitting or standing pet keeps its heading.
        if (animation != kAnimationSit && animation != kAnimationStand)
            Steer(dt);
    }
    m_clock += dt;
}

// Scores how open a direction is: 16 when all points are free, 5 when the sixth is blocked, -2
// when none is free. With three blocked points and then free ground it is -2 + 13 = 11.
int WalkiesPath::Probe(float degrees) const
{
    // Screen y grows downward, so the angle's sine points up the map.
    const float dx = CosDeg(degrees);
    const float dy = -SinDeg(degrees);
    int count = 0;
    bool seenFree = false;
    for (int i = 1; i <= kProbePoints; ++i)
    {
        const float reach = static_cast<float>(i * kProbeSpacing);
        const int x = m_petX + static_cast<int>(dx * reach);
        const int y = m_petY + static_cast<int>(dy * reach);
        if (IsWalkable(x, y))
        {
            ++count;
            seenFree = true;
        }
        else if (seenFree)
        {
            // Ground beyond an obstacle does not count once free ground has been seen.
            break;
        }
        else
        {
            count = kBlockedStart;
        }
    }
    return count;
}

void WalkiesPath::Steer(float dt)
{
    const float wanted = Atan2Deg(static_cast<float>(m_petY - m_targetY), static_cast<float>(m_targetX - m_petX));
    // The pet's heading runs 90 degrees ahead of the angles used here; adding 270 removes that and
    // the last line puts it back.
    const float current = FmodDeg(m_host->GetPetHeading() + 270.0f);
    const int turnRate = RandomIntRange(1024, 2048);
    // The rate is in 1/65536 of a circle per 1/30 s, so the pet turns by roughly 169 to 338
    // degrees a second.
    const float step = dt * static_cast<float>(turnRate) * 30.0f * 360.0f / 65536.0f;
    float heading = TurnAngleTowards(current, wanted, step);

    // Close to the target obstacles are ignored, so the pet can settle on it.
    if (DistanceSquaredToTarget() > kReachedDistanceSquared)
    {
        const int ahead = Probe(heading);
        if (ahead < kProbePoints)
        {
            // Around an obstacle: keep the old course, veer left or right by
            // how open that side is, or turn back.
            const int h = Probe(current);
            const int l = Probe(FmodDeg(heading + 67.0f));
            // 292 degrees is 68 the other way, nearly mirroring the 67 above.
            const int m = Probe(FmodDeg(heading + 292.0f));
            const float back = FmodDeg(heading + 180.0f);
            int b = Probe(back);
            // Turning round has to be twice as open as another course to win.
            if (b > 0)
                b /= 2;
            // On a tie the pet keeps heading for the target.
            const bool aheadIsBest = ahead >= h && ahead >= l && ahead >= m && ahead >= b;
            if (!aheadIsBest)
            {
                if (h >= l && h >= m && h >= b && h >= 0)
                    heading = current;
                else if (l >= m && l >= b && l >= 0)
                    heading = FmodDeg(heading + TurnDegrees((kProbePoints - std::max(l, 1)) * 512));
                else if (b <= m)
                    heading = FmodDeg(heading + TurnDegrees(65536 - (kProbePoints - std::max(m, 1)) * 512));
                else
                    heading = back;
            }
        }
    }
    m_host->SetPetHeading(FmodDeg(heading + 90.0f));
}
