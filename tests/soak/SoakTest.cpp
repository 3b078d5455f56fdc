// Random play: the program started as the player starts it, then fed seeded
// taps, strokes, keys and idle stretches, mostly on the buttons the current
// screen draws so that play moves on through the screens. Nothing may crash,
// trip the sanitizers or hang, no switch may stay pending, and whenever the
// program stops its save slots must be whole; the program stopped half way
// must start again on what it saved.
//
// A failure names the seed and the step; PURRWOOF_SOAK_SEEDS=<seed> and the
// same PURRWOOF_SOAK_STEPS replay it.
#include "tests/road/SlotBytes.h"
#include "tests/states/StateTestSupport.h"

#include "framework/GameLoop.h"
#include "framework/PauseMenu.h"
#include "framework/gui/Button.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "core/Random.h"
#include "pet/GameData.h"
#include "pet/ProgramStartup.h"
#include "platform/os/VirtualKeys.h"
#include "states/AccessoriseState.h"
#include "states/AgilityState.h"
#include "states/AvatarChooseState.h"
#include "states/AvatarCustomizationState.h"
#include "states/BeautyState.h"
#include "states/CareerState.h"
#include "states/CheckUpState.h"
#include "states/EditorState.h"
#include "states/FeedingState.h"
#include "states/FetchState.h"
#include "states/HuntState.h"
#include "states/KeyboardState.h"
#include "states/LanguageState.h"
#include "states/LeapState.h"
#include "states/MaintenanceState.h"
#include "states/MiniGameMenuState.h"
#include "states/OptionsState.h"
#include "states/PictureSequenceState.h"
#include "states/PetChooseState.h"
#include "states/ShopState.h"
#include "states/SleepingState.h"
#include "states/TestState.h"
#include "states/TricksState.h"
#include "states/TugOfWarState.h"
#include "states/WalkiesState.h"
#include "states/WashState.h"
#include "states/base/NDSHud.h"
#include "states/base/InfoBox.h"
#include "states/base/IsoState.h"
#include "states/base/WalkGrid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/common_interface_defs.h>
#endif

namespace
{
namespace vk = platform::vk;

// Steps per seed and the seeds when the environment names none: enough
// for the first screens and a new career, kept short for the sanitizer build.
constexpr int kDefaultSteps = 1200;
constexpr unsigned kDefaultSeeds[] = {1, 2};
// The seeds that start on a saved career whose courtyard is open, and their
// steps: the courtyard's games lie a long walk and several loads away.
constexpr int kDefaultOutdoorSteps = 1500;
constexpr unsigned kDefaultOutdoorSeeds[] = {101, 102};
// The seeds and steps of play that starts on one screen, entered directly
// on an open career.
constexpr int kDefaultScreenSteps = 250;
constexpr unsigned kDefaultScreenSeeds[] = {201};

// Which pets a screen is for: the arenas take a dog's or a cat's course.
enum class PetKind
{
    Any,
    Dog,
    Cat
};

// A screen that play can start on: its name, the pets it is for and
// whether the switch hands it a walk (the arenas' level).
struct ScreenStart
{
    const char* name;
    PetKind kind;
    bool takesWalk;
};
// The shops, arenas, contest and accessories lie behind a walk's signposts
// or a whole wash; the rest are reached by the other soaks as well, and
// are played here when PURRWOOF_SOAK_SCREENS says "all".
constexpr ScreenStart kSeldomReached[] = {
    {"ShopState1", PetKind::Any, false},        {"ShopState2", PetKind::Any, false},
    {"ShopState3", PetKind::Any, false},        {"ShopState4", PetKind::Any, false},
    {"AgilityArenaState", PetKind::Dog, true}, {"LeapArenaState", PetKind::Cat, true},
    {"AccessoriseState", PetKind::Any, false}, {"BeautyState", PetKind::Any, false},
};
constexpr ScreenStart kOftenReached[] = {
    {"MainMenuState", PetKind::Any, false},    {"MiniGameMenuState", PetKind::Any, false},
    {"FeedingState", PetKind::Any, false},     {"WashState", PetKind::Any, false},
    {"PettingState", PetKind::Any, false},     {"CheckUpState", PetKind::Any, false},
    {"SleepingState", PetKind::Any, false},    {"MaintenanceState", PetKind::Any, false},
    {"TricksState", PetKind::Any, false},      {"FetchState", PetKind::Dog, false},
    {"HuntState", PetKind::Cat, false},        {"TugOfWarState", PetKind::Any, false},
    {"AgilityState", PetKind::Dog, false},     {"LeapState", PetKind::Cat, false},
    {"EditorState", PetKind::Any, false},      {"WalkiesState1", PetKind::Any, false},
    {"WalkiesState2", PetKind::Any, false},    {"WalkiesState3", PetKind::Any, false},
    {"WalkiesState4", PetKind::Any, false},    {"SaveState", PetKind::Any, false},
};
// A switch takes about a second of fade; one still pending after this much
// game time never comes.
constexpr float kPendingLimitSeconds = 20.0f;
// A frame of the sanitizer build takes a fraction of a second; one that has
// not returned after this long is taken for a hang.
constexpr int kHangSeconds = 60;
// Scan pitch for where a button takes the stylus: buttons are wider.
constexpr int kScanPitch = 4;
// Idle stretches sometimes run on the road test's longer step, so that the
// game clock gets on to the evening and the night's save.
constexpr float kLongStep = 0.1f;

// What the failure handlers print: the seed and step being played.
std::atomic<unsigned> g_seed{0};
std::atomic<long> g_step{0};
std::atomic<long long> g_heartbeat{0};
// Set when the program asks to end (the credits' last picture): play stops
// there instead of tapping at a program that has finished.
std::atomic<bool> g_programEnded{false};

void EndProgram()
{
    g_programEnded = true;
}

long long NowMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Beat()
{
    g_heartbeat = NowMillis();
}

// Async-signal-safe: digits by hand, write(2) only.
void WriteNumber(long value)
{
    char digits[24];
    int at = static_cast<int>(sizeof digits);
    const bool negative = value < 0;
    unsigned long rest = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do
    {
        digits[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && at > 1);
    if (negative)
        digits[--at] = '-';
    const ssize_t ignored = write(2, digits + at, sizeof digits - static_cast<size_t>(at));
    (void)ignored;
}

void WriteText(const char* text)
{
    const ssize_t ignored = write(2, text, std::strlen(text));
    (void)ignored;
}

void ReportPosition(const char* what)
{
    WriteText("\nsoak: ");
    WriteText(what);
    WriteText(" at seed ");
    WriteNumber(static_cast<long>(g_seed.load()));
    WriteText(" step ");
    WriteNumber(g_step.load());
    WriteText(" (replay: PURRWOOF_SOAK_SEEDS=");
    WriteNumber(static_cast<long>(g_seed.load()));
    WriteText(")\n");
}

#ifdef __SANITIZE_ADDRESS__
void OnSanitizerDeath()
{
    ReportPosition("sanitizer report");
}
#endif

void OnFatalSignal(int signal)
{
    ReportPosition("fatal signal");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Aborts the program, naming seed and step, when a frame does not return.
class Watchdog
{
public:
    Watchdog()
    {
        Beat();
        m_thread = std::thread([this] { Watch(); });
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_done; }))
        {
            if (NowMillis() - g_heartbeat.load() > kHangSeconds * 1000LL)
            {
                ReportPosition("hang: a frame has not returned");
                std::abort();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

struct SoakPlan
{
    std::vector<unsigned> seeds;
    int steps = kDefaultSteps;
    // Play that starts on a screen: the screens.
    std::vector<ScreenStart> screens;
};

// "1-40" or "3,17,22".
std::vector<unsigned> ParseSeeds(const std::string& text)
{
    std::vector<unsigned> seeds;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ','))
    {
        const size_t dash = part.find('-');
        if (dash != std::string::npos && dash > 0)
        {
            const unsigned from = static_cast<unsigned>(std::strtoul(part.substr(0, dash).c_str(), nullptr, 10));
            const unsigned to = static_cast<unsigned>(std::strtoul(part.substr(dash + 1).c_str(), nullptr, 10));
            for (unsigned seed = from; seed <= to; ++seed)
                seeds.push_back(seed);
        }
        else if (!part.empty())
        {
            seeds.push_back(static_cast<unsigned>(std::strtoul(part.c_str(), nullptr, 10)));
        }
    }
    return seeds;
}

// PURRWOOF_SOAK_SEEDS and PURRWOOF_SOAK_STEPS for the seeds from the first
// screen, PURRWOOF_SOAK_OUTDOOR_SEEDS and PURRWOOF_SOAK_OUTDOOR_STEPS for
// those on a saved career.
// The seeds and steps that the two variables name, else the defaults.
template <size_t N>
SoakPlan SeedsAndSteps(const char* seedsVariable, const char* stepsVariable, const unsigned (&defaultSeeds)[N],
                       int defaultSteps)
{
    SoakPlan plan;
    plan.seeds.assign(std::begin(defaultSeeds), std::end(defaultSeeds));
    plan.steps = defaultSteps;
    const char* seeds = std::getenv(seedsVariable);
    if (seeds != nullptr && *seeds != '\0')
        plan.seeds = ParseSeeds(seeds);
    const char* steps = std::getenv(stepsVariable);
    if (steps != nullptr && std::atoi(steps) > 0)
        plan.steps = std::atoi(steps);
    return plan;
}

SoakPlan PlanFromEnvironment(bool outdoors)
{
    if (outdoors)
        return SeedsAndSteps("PURRWOOF_SOAK_OUTDOOR_SEEDS", "PURRWOOF_SOAK_OUTDOOR_STEPS", kDefaultOutdoorSeeds,
                             kDefaultOutdoorSteps);
    return SeedsAndSteps("PURRWOOF_SOAK_SEEDS", "PURRWOOF_SOAK_STEPS", kDefaultSeeds, kDefaultSteps);
}

// PURRWOOF_SOAK_SCREEN_SEEDS and PURRWOOF_SOAK_SCREEN_STEPS, and
// PURRWOOF_SOAK_SCREENS: "all", or screen names separated by commas; by
// default the screens random play from the first screen seldom reaches.
SoakPlan ScreenPlanFromEnvironment()
{
    SoakPlan plan = SeedsAndSteps("PURRWOOF_SOAK_SCREEN_SEEDS", "PURRWOOF_SOAK_SCREEN_STEPS", kDefaultScreenSeeds,
                                  kDefaultScreenSteps);
    std::vector<ScreenStart> known(std::begin(kSeldomReached), std::end(kSeldomReached));
    known.insert(known.end(), std::begin(kOftenReached), std::end(kOftenReached));
    const char* screens = std::getenv("PURRWOOF_SOAK_SCREENS");
    const std::string named = screens != nullptr ? screens : "";
    if (named.empty())
        plan.screens.assign(std::begin(kSeldomReached), std::end(kSeldomReached));
    else if (named == "all")
        plan.screens = known;
    else
    {
        std::stringstream parts(named);
        std::string part;
        while (std::getline(parts, part, ','))
        {
            const auto found =
                std::find_if(known.begin(), known.end(), [&](const ScreenStart& start) { return part == start.name; });
            if (found != known.end())
                plan.screens.push_back(*found);
            else
                ADD_FAILURE() << "PURRWOOF_SOAK_SCREENS names no screen called \"" << part << "\"";
        }
    }
    return plan;
}

// What a slot file in the save folder holds.
enum class SlotCheck
{
    Absent,
    Deleted,
    Career,
    Damaged,
};

// Deleting a slot writes a header of zeros; a career is the whole slot with
// its magic and a checksum that matches.
SlotCheck CheckSlotFile(const std::string& saveFolder, int slot)
{
    const std::vector<unsigned char> bytes = ReadSlotFile(saveFolder, slot);
    if (bytes.empty())
        return SlotCheck::Absent;
    constexpr size_t kHeaderSize = GameData::kSlotHeaderSize;
    if (bytes.size() == kHeaderSize)
    {
        for (unsigned char b : bytes)
        {
            if (b != 0)
                return SlotCheck::Damaged;
        }
        return SlotCheck::Deleted;
    }
    if (bytes.size() != static_cast<size_t>(slot_layout::kSlotSize))
        return SlotCheck::Damaged;
    const auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    if (u32(0) != slot_layout::kMagic || u32(4) >= bytes.size())
        return SlotCheck::Damaged;
    const size_t from = slot_layout::kChecksummedFrom;
    if (u32(8) != Crc16X25(bytes.data() + from, bytes.size() - from))
        return SlotCheck::Damaged;
    return SlotCheck::Career;
}

// A place the stylus can go and how often the player picks it: the ways
// back (exits, cancels, the pause menu's way out) less often than the ways
// on, so that play gets beyond the first screens.
struct Target
{
    std::function<bool(int, int)> takes;
    int weight = 0;
};

constexpr int kOn = 4;
constexpr int kBack = 1;

void AddButton(std::vector<Target>& targets, Button* button, int weight = kOn)
{
    if (button != nullptr)
        targets.push_back({[button](int x, int y) { return button->HitTest(x, y); }, weight});
}

void AddSprite(std::vector<Target>& targets, const Sprite* sprite, int weight = kOn)
{
    if (sprite != nullptr)
        targets.push_back({[sprite](int x, int y) { return sprite->HitTest(x, y); }, weight});
}

void AddMenu(std::vector<Target>& targets, PcMenuBar* menu)
{
    if (menu == nullptr)
        return;
    for (int entry = 0; entry < menu->GetCount(); ++entry)
        AddButton(targets, menu->GetEntry(entry));
    AddButton(targets, menu->GetBackArrow(), kBack);
    AddButton(targets, menu->GetOnArrow());
    AddSprite(targets, menu->GetToggle(), kBack);
}

// A command gauge: held, it charges; let go, it gives the command.
void AddHud(std::vector<Target>& targets, const NDSHud* hud)
{
    if (hud != nullptr && hud->IsVisible())
        targets.push_back({[hud](int x, int y) { return hud->HitTest(x, y); }, kOn});
}

void AddBox(std::vector<Target>& targets, NDSMessageBox* box, int okWeight = kOn)
{
    if (box == nullptr || !box->visible)
        return;
    AddButton(targets, box->GetOkButton(), okWeight);
    AddButton(targets, box->GetCancelButton(), kBack);
}

template <typename State>
State* As(GameState* state)
{
    return dynamic_cast<State*>(state);
}

// Where the running screen takes the stylus, as far as its accessors tell:
// its buttons, menus, boxes and the pictures it takes clicks or strokes on.
// outdoors: the player heads for the courtyard, so the house's way out is
// taken as often as a way on.
std::vector<Target> Targets(bool outdoors)
{
    std::vector<Target> targets;
    GameLoop* loop = GameLoop::Instance();
    if (loop->IsPaused(GameLoop::kMainScreen) && loop->GetPauseMenu() != nullptr)
    {
        PauseMenu* pause = loop->GetPauseMenu();
        // Mostly back to the game; now and then the careers, the options
        // or the way out through the credits.
        for (int entry = 0; entry < PauseMenu::kEntryCount; ++entry)
            AddButton(targets, pause->GetButton(entry), entry == PauseMenu::kContinueGame ? 4 * kOn : kBack);
        AddBox(targets, pause->GetQuitBox(), kBack);
        return targets;
    }
    GameState* state = MainProgram::Instance()->GetCurrentState();
    if (auto* base = As<BaseState>(state))
    {
        if (InfoBox* info = base->GetInfoBox(); info != nullptr && info->visible)
        {
            AddButton(targets, info->GetOkButton());
            AddButton(targets, info->GetBackButton(), kBack);
        }
        AddBox(targets, base->GetMessageBox());
    }
    if (auto* s = As<AccessoriseState>(state))
    {
        AddMenu(targets, s->GetMenu());
        AddSprite(targets, s->GetLeftArrow());
        AddSprite(targets, s->GetRightArrow());
    }
    if (auto* s = As<AvatarChooseState>(state))
    {
        AddSprite(targets, s->GetBoyPicture());
        AddSprite(targets, s->GetGirlPicture());
        AddButton(targets, s->GetOkButton());
    }
    if (auto* s = As<AvatarCustomizationState>(state))
    {
        AddMenu(targets, s->GetMenu());
        AddButton(targets, s->GetOkButton());
        AddButton(targets, s->GetExitButton(), kBack);
    }
    if (auto* s = As<BeautyState>(state))
        AddBox(targets, s->GetResultBox());
    if (auto* s = As<CareerState>(state))
    {
        AddMenu(targets, s->GetSlotMenu());
        AddBox(targets, s->GetQuestionBox());
        AddBox(targets, s->GetExitBox(), kBack);
        AddButton(targets, s->GetCloseButton(), kBack);
    }
    if (auto* s = As<CheckUpState>(state))
        AddButton(targets, s->GetCureButton());
    if (auto* s = As<EditorState>(state))
    {
        AddMenu(targets, s->GetPalette());
        AddButton(targets, s->GetDeleteButton());
    }
    if (auto* s = As<FeedingState>(state))
    {
        AddMenu(targets, s->GetFoodMenu());
        AddSprite(targets, s->GetFoodSprite());
    }
    if (auto* s = As<AgilityState>(state))
        AddHud(targets, s->GetCommandHud());
    if (auto* s = As<FetchState>(state))
    {
        AddSprite(targets, s->GetBallSprite());
        AddHud(targets, s->GetCommandHud());
    }
    if (auto* s = As<HuntState>(state))
        AddSprite(targets, s->GetToySprite());
    if (auto* s = As<KeyboardState>(state))
        AddButton(targets, s->GetOkButton());
    if (auto* s = As<LeapState>(state))
        AddHud(targets, s->GetCommandHud());
    if (auto* s = As<LanguageState>(state))
    {
        AddButton(targets, s->GetOkButton());
        AddButton(targets, s->GetNextButton());
        AddButton(targets, s->GetPreviousButton());
    }
    if (auto* s = As<MaintenanceState>(state))
    {
        AddMenu(targets, s->GetToolMenu());
        AddSprite(targets, s->GetToolSprite());
    }
    if (auto* s = As<MiniGameMenuState>(state))
    {
        AddMenu(targets, s->GetActivityMenu());
        if (InfoBox* info = s->GetInfoBox(); outdoors && info != nullptr && info->visible)
            AddButton(targets, info->GetBackButton(), 3 * kOn);
    }
    if (auto* s = As<OptionsState>(state))
        AddButton(targets, s->GetExitButton(), kBack);
    if (auto* s = As<PetChooseState>(state))
    {
        AddMenu(targets, s->GetPetMenu());
        AddBox(targets, s->GetSpecialMessageBox());
        AddButton(targets, s->GetOkButton());
    }
    if (auto* s = As<ShopState>(state))
    {
        AddMenu(targets, s->GetItemMenu());
        AddBox(targets, s->GetQuestionBox());
    }
    if (auto* s = As<SleepingState>(state))
        AddMenu(targets, s->GetNapMenu());
    if (auto* s = As<TestState>(state))
    {
        AddMenu(targets, s->GetTestMenu());
        AddBox(targets, s->GetTestMessageBox());
    }
    if (auto* s = As<TricksState>(state))
        AddMenu(targets, s->GetTrickMenu());
    if (auto* s = As<TugOfWarState>(state))
    {
        AddSprite(targets, s->GetHandleSprite());
        AddSprite(targets, s->GetKnotSprite());
        AddHud(targets, s->GetCommandHud());
    }
    if (auto* s = As<WalkiesState>(state))
        AddHud(targets, s->GetCommandHud());
    if (auto* s = As<WashState>(state))
    {
        AddMenu(targets, s->GetShampooMenu());
        AddSprite(targets, s->GetDirtSprite());
        AddSprite(targets, s->GetFurSprite());
    }
    return targets;
}

// The keys a player presses: the ones the screens read (the handheld's
// buttons among them), a few letters and digits for names and the umlaut
// keys, whose characters lie beyond plain ASCII.
constexpr int kKeys[] = {vk::kLeft, vk::kRight, vk::kUp, vk::kDown, vk::kReturn, vk::kSpace, vk::kBack,
                         'A',       'C',         'E',      'L',       'P',          'R',        'S',
                         'X',       'Y',         'Z',      '1',       '7',          vk::kOem1,  vk::kOem3,
                         vk::kOem4, vk::kOem7};

// The player: a seeded stream of actions, each a few frames long.
class Monkey
{
public:
    Monkey(ScreenHarness& harness, unsigned seed, int steps, long firstStep, bool outdoors = false)
        : m_harness(harness), m_random(seed), m_steps(steps), m_step(firstStep), m_outdoors(outdoors)
    {
    }

    // Plays until the steps are used up, the program ends or a fault stops the play.
    void Play()
    {
        const long end = m_step + m_steps;
        g_programEnded = false;
        while (m_step < end && !g_programEnded && !testing::Test::HasFailure())
            Act();
    }

    const std::set<std::string>& Visited() const { return m_visited; }
    long StepReached() const { return m_step; }

private:
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }

    void Step(float seconds = ScreenHarness::kStep)
    {
        g_step = m_step;
        m_harness.Step(seconds);
        ++m_step;
        Beat();
        const std::string state = m_harness.CurrentState();
        m_visited.insert(state);
        if (m_trace && state != m_traced)
        {
            std::printf("soak: seed %u step %ld: %s\n", g_seed.load(), m_step, state.c_str());
            m_traced = state;
        }
        const bool paused = GameLoop::Instance()->IsPaused(GameLoop::kMainScreen);
        if (m_trace && paused != m_tracedPause)
        {
            std::printf("soak: seed %u step %ld: %s\n", g_seed.load(), m_step, paused ? "paused" : "running");
            m_tracedPause = paused;
        }
        const std::string pending = m_harness.PendingState();
        if (pending.empty() || pending != m_pending)
        {
            m_pending = pending;
            m_pendingSeconds = 0.0f;
            return;
        }
        m_pendingSeconds += seconds;
        if (m_pendingSeconds > kPendingLimitSeconds)
        {
            ADD_FAILURE() << "the switch from " << state << " to " << pending << " has been pending for "
                          << m_pendingSeconds << " s at seed " << g_seed << " step " << m_step;
            m_pendingSeconds = 0.0f;
        }
    }

    // A point the screen takes the stylus at, or anywhere.
    void Point(bool onTarget, int* x, int* y)
    {
        if (onTarget)
        {
            std::vector<Target> targets = Targets(m_outdoors);
            while (!targets.empty())
            {
                int total = 0;
                for (const Target& target : targets)
                    total += target.weight;
                int roll = Below(total);
                size_t pick = 0;
                while (roll >= targets[pick].weight)
                    roll -= targets[pick++].weight;
                std::vector<std::pair<int, int>> hits;
                for (int py = kScanPitch / 2; py < GraphicsManager::kScreenHeight; py += kScanPitch)
                {
                    for (int px = kScanPitch / 2; px < GraphicsManager::kScreenWidth; px += kScanPitch)
                    {
                        if (targets[pick].takes(px, py))
                            hits.emplace_back(px, py);
                    }
                }
                if (!hits.empty())
                {
                    const std::pair<int, int>& hit = hits[static_cast<size_t>(Below(static_cast<int>(hits.size())))];
                    *x = hit.first;
                    *y = hit.second;
                    return;
                }
                targets.erase(targets.begin() + static_cast<long>(pick));
            }
        }
        *x = Below(GraphicsManager::kScreenWidth);
        *y = Below(GraphicsManager::kScreenHeight);
    }

    // On a play field the stylus held toward one of its marked places (the
    // courtyard's doors and gates, a walk's finds) until the avatar stands
    // on it, the field changes or the stretch ends: a straight line, so
    // walls stop it now and then as they stop a player.
    bool WalkToMarkedPlace()
    {
        const auto field = [] {
            auto* iso = As<IsoState>(MainProgram::Instance()->GetCurrentState());
            return iso != nullptr && iso->GetWalkGrid() != nullptr && iso->GetWalkGrid()->IsLoaded() ? iso : nullptr;
        };
        IsoState* iso = field();
        if (iso == nullptr)
            return false;
        std::vector<std::pair<int, int>> marked;
        constexpr int kPitch = 32;
        for (int y = kPitch / 2; y < iso->GetMapHeight(); y += kPitch)
        {
            for (int x = kPitch / 2; x < iso->GetMapWidth(); x += kPitch)
            {
                if (iso->GetCellCode(x, y) > IsoState::kPlainGround)
                    marked.emplace_back(x, y);
            }
        }
        if (marked.empty())
            return false;
        // The nearest of a few: the farther ones lie mostly behind walls.
        std::pair<int, int> goal = marked[static_cast<size_t>(Below(static_cast<int>(marked.size())))];
        const auto distance = [&](const std::pair<int, int>& place) {
            return std::abs(place.first - iso->avatarX) + std::abs(place.second - iso->avatarY);
        };
        for (int other = 0; other < 2; ++other)
        {
            const std::pair<int, int>& place = marked[static_cast<size_t>(Below(static_cast<int>(marked.size())))];
            if (distance(place) < distance(goal))
                goal = place;
        }
        const int code = iso->GetCellCode(goal.first, goal.second);
        const std::string name = m_harness.CurrentState();
        const int frames = Between(30, 300);
        int x = 0;
        int y = 0;
        bool arrived = false;
        // Held against a wall, the player gives up.
        std::pair<int, int> last(-1, -1);
        int still = 0;
        for (int frame = 0; frame < frames; ++frame)
        {
            iso = field();
            arrived = iso != nullptr && iso->GetAvatarCell() == code;
            if (iso == nullptr || m_harness.CurrentState() != name || arrived)
                break;
            const std::pair<int, int> at(iso->avatarX, iso->avatarY);
            still = at == last ? still + 1 : 0;
            last = at;
            if (still > 15)
                break;
            int scrollX = 0;
            int scrollY = 0;
            if (iso->GetTileMap() != nullptr)
                iso->GetTileMap()->GetScroll(scrollX, scrollY);
            x = std::clamp(goal.first - scrollX, 0, GraphicsManager::kScreenWidth - 1);
            y = std::clamp(goal.second - scrollY, 0, GraphicsManager::kScreenHeight - 1);
            m_harness.SetStylus(x, y, true);
            Step();
        }
        m_harness.SetStylus(x, y, false);
        Step();
        // Arrived, the player waits for the box that names the place.
        for (int frame = arrived ? Between(30, 60) : 0; frame > 0; --frame)
            Step();
        return true;
    }

    void Act()
    {
        // Not while a box names the place arrived at: its OK is the way on.
        const auto* base = As<BaseState>(MainProgram::Instance()->GetCurrentState());
        const bool named = base != nullptr && base->GetInfoBox() != nullptr && base->GetInfoBox()->visible &&
                           base->GetInfoBox()->GetCurrentHeight() > 0;
        if (m_outdoors && !named && Below(100) < 30 && WalkToMarkedPlace())
            return;
        const int roll = Below(100);
        int x = 0;
        int y = 0;
        if (roll < 50)
        {
            // A click, mostly where a button is.
            Point(roll < 42, &x, &y);
            m_harness.SetStylus(x, y, true);
            Step();
            m_harness.SetStylus(x, y, false);
            Step();
        }
        else if (roll < 63)
        {
            // A stroke over several frames: rubs, throws and pulls; now and
            // then the stylus held in place, as a command gauge is charged.
            Point(roll < 57, &x, &y);
            const bool held = Below(4) == 0;
            const int toX = held ? x : Below(GraphicsManager::kScreenWidth);
            const int toY = held ? y : Below(GraphicsManager::kScreenHeight);
            const int frames = held ? Between(5, 45) : Between(2, 14);
            for (int frame = 0; frame <= frames; ++frame)
            {
                m_harness.SetStylus(x + (toX - x) * frame / frames, y + (toY - y) * frame / frames, true);
                Step();
            }
            m_harness.SetStylus(toX, toY, false);
            Step();
        }
        else if (roll < 67)
        {
            // The mouse resting somewhere.
            Point(true, &x, &y);
            m_harness.SetStylus(x, y, false);
            Step();
        }
        else if (roll < 82)
        {
            // Escape, which pauses most screens, only now and then.
            const int key = Below(12) == 0 ? vk::kEscape : kKeys[Below(static_cast<int>(std::size(kKeys)))];
            if (Below(4) == 0)
            {
                // Held, as the arrows are to walk.
                m_harness.KeyDown(key);
                const int frames = Between(2, 20);
                for (int frame = 0; frame < frames; ++frame)
                    Step();
                m_harness.KeyUp(key);
                Step();
            }
            else
            {
                m_harness.PressKey(key);
                Step();
                Step();
            }
        }
        else
        {
            // Waiting: for a fade, an animation, the clock.
            const bool longSteps = Below(3) == 0;
            const int frames = Between(3, 60);
            for (int frame = 0; frame < frames; ++frame)
                Step(longSteps ? kLongStep : ScreenHarness::kStep);
        }
    }

    ScreenHarness& m_harness;
    std::mt19937 m_random;
    int m_steps = 0;
    long m_step = 0;
    bool m_outdoors = false;
    std::set<std::string> m_visited;
    std::string m_pending;
    float m_pendingSeconds = 0.0f;
    // PURRWOOF_SOAK_TRACE=1 prints every screen reached, with its step.
    bool m_trace = std::getenv("PURRWOOF_SOAK_TRACE") != nullptr;
    std::string m_traced;
    bool m_tracedPause = false;
};

// The smallest window worth drawing: most of a frame's time is the software
// renderer filling it, and a stylus unit of eight virtual units still lands
// on every button.
ScreenHarness::Options SoakOptions(const std::string& existingRoot = std::string())
{
    return ProgramStartOptions(128, 96, existingRoot);
}

// The start of a seed's play: the watchdog's seed and step, the game's
// random numbers seeded. Returns when it started.
std::chrono::steady_clock::time_point BeginSeed(unsigned seed)
{
    g_seed = seed;
    g_step = 0;
    Beat();
    RandomSeed(seed);
    return std::chrono::steady_clock::now();
}

// One line a seed: how long it took and the states it reached.
void Report(const char* what, unsigned seed, int steps, std::chrono::steady_clock::time_point started,
            const std::set<std::string>& visited)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::string names;
    for (const std::string& name : visited)
        names += " " + name;
    std::printf("soak: %sseed %u, %d steps, %.1f s, %zu states:%s\n", what, seed, steps, seconds, visited.size(),
                names.c_str());
    std::fflush(stdout);
}

// Each screen its own play from the same seed, the same on every run: the
// seed and the screen's name hashed (FNV-1a).
unsigned ScreenPlaySeed(unsigned seed, const char* name)
{
    unsigned play = 2166136261u ^ seed;
    for (const char* c = name; *c != '\0'; ++c)
        play = (play ^ static_cast<unsigned char>(*c)) * 16777619u;
    return play;
}

class SoakTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GameData::SetHooks(ProgramCareerHooks());
#ifdef __SANITIZE_ADDRESS__
        __sanitizer_set_death_callback(OnSanitizerDeath);
#endif
        m_previousSegv = std::signal(SIGSEGV, OnFatalSignal);
        m_previousAbort = std::signal(SIGABRT, OnFatalSignal);
        PictureSequenceState::SetCloseHook(&EndProgram);
    }
    void TearDown() override
    {
        std::signal(SIGSEGV, m_previousSegv);
        std::signal(SIGABRT, m_previousAbort);
        PictureSequenceState::SetCloseHook(nullptr);
    }

    // The slots after a stop: each absent, deleted or a whole career. True
    // when at least one career is saved.
    static bool CheckSlots(const ScreenHarness& harness, const char* when)
    {
        bool career = false;
        for (int slot = 0; slot < GameData::kSlotCount; ++slot)
        {
            const SlotCheck check = CheckSlotFile(harness.Disk("Save"), slot);
            EXPECT_NE(check, SlotCheck::Damaged)
                << "slot " << slot << " " << when << " at seed " << g_seed << " step " << g_step;
            career = career || check == SlotCheck::Career;
        }
        return career;
    }

    // A career as the game saves one, in every slot so that whichever the
    // player continues is open outdoors: past its first day, every place
    // unlocked, a fit and attached pet, a full purse, some of each item and
    // of the walks' map pieces. Breed, character, day and time by the seed.
    static void PrepareOpenCourtyard(ScreenHarness& harness, unsigned seed)
    {
        ASSERT_TRUE(harness.Start("StartUpState")) << harness.Log();
        FillOpenCareer(seed, PetKind::Any);
        GameData* career = GameData::Instance();
        for (int slot = 0; slot < GameData::kSlotCount; ++slot)
        {
            ASSERT_TRUE(career->Save(slot)) << harness.Log();
            ASSERT_TRUE(harness.RunUntil([&] { return career->IsSaveComplete(); }, 300)) << harness.Log();
            career->FinishSave();
        }
        harness.Stop();
        for (int slot = 0; slot < GameData::kSlotCount; ++slot)
            ASSERT_EQ(CheckSlotFile(harness.Disk("Save"), slot), SlotCheck::Career) << "slot " << slot;
    }

    // The open career in the running program's memory, a dog or a cat as
    // kind asks.
    static void FillOpenCareer(unsigned seed, PetKind kind)
    {
        std::mt19937 random(seed);
        const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        GameData* career = GameData::Instance();
        PetBehaviour* pet = PetBehaviour::Instance();
        career->NewGame();
        pet->Reset();
        int breed = below(GameData::kBreedCount);
        if (kind == PetKind::Dog)
            breed %= GameData::kDogBreedCount;
        else if (kind == PetKind::Cat)
            breed = GameData::kDogBreedCount + breed % (GameData::kBreedCount - GameData::kDogBreedCount);
        career->SetBreedAndCharacter(breed, below(2));
        career->SetDefaultCourse(breed);
        career->SetPetName(career->IsDog() ? "REX" : "MINKA");
        career->SetDay(1 + below(40));
        MakeHealthyPet();
        career->SetTime(9 + below(10), below(60));
        for (PetProperty& ability : pet->abilities)
            ability.SetValue(below(65536));
        career->UnlockAll();
        career->AddMoney(GameData::kMaxMoney);
        for (Item& item : career->GetItems())
            item.count = below(3);
        for (int walk = 0; walk < GameData::kWalkCount; ++walk)
            career->SetMapPieces(walk, below(5));
        for (int id = 0; id < GameData::kLocationCount; ++id)
        {
            if (below(2) == 0)
                career->SetVisited(id);
        }
    }

    // Each screen with each seed: the program started, the open career
    // filled in, the screen entered as the game enters it, then random play
    // from there on, wherever it leads. The slots must be whole at the stop.
    void PlayScreens(const SoakPlan& plan)
    {
        ASSERT_FALSE(plan.seeds.empty()) << "the seeds' variable names no seed";
        ASSERT_FALSE(plan.screens.empty()) << "no screen to play";
        Watchdog watchdog;
        for (unsigned seed : plan.seeds)
        {
            for (const ScreenStart& screen : plan.screens)
            {
                const auto started = BeginSeed(seed);
                ScreenHarness harness(SoakOptions());
                ASSERT_TRUE(harness.Start("StartUpState")) << harness.Log();
                FillOpenCareer(seed, screen.kind);
                const int walk = screen.takesWalk ? static_cast<int>(seed % GameData::kWalkCount) : 0;
                ASSERT_TRUE(EnterState(harness, screen.name, 300, walk))
                    << screen.name << " at seed " << seed << " shows " << harness.CurrentState() << "\n"
                    << harness.Log();
                Monkey monkey(harness, ScreenPlaySeed(seed, screen.name), plan.steps, 0, true);
                monkey.Play();
                Beat();
                harness.Stop();
                Beat();
                CheckSlots(harness, (std::string("after play from ") + screen.name).c_str());
                Report((std::string(screen.name) + ", ").c_str(), seed, plan.steps, started, monkey.Visited());
                if (HasFailure())
                    return;
            }
        }
    }

    // Each seed: the program from its first screen (on the prepared career
    // when outdoors), stopped in the middle third, started again on its saves.
    void PlaySeeds(const SoakPlan& plan, bool outdoors)
    {
        ASSERT_FALSE(plan.seeds.empty()) << "the seeds' variable names no seed";
        Watchdog watchdog;
        for (unsigned seed : plan.seeds)
        {
            const auto started = BeginSeed(seed);
            // The stop comes somewhere in the middle third, whatever the screen
            // is doing then: saving, fading, paused.
            std::mt19937 stopAt(seed);
            const int firstHalf = plan.steps / 3 + static_cast<int>(stopAt() % static_cast<unsigned>(plan.steps / 3 + 1));

            // The prepared career's root outlives both starts on it.
            std::unique_ptr<ScreenHarness> prepared;
            if (outdoors)
            {
                prepared = std::make_unique<ScreenHarness>(SoakOptions());
                PrepareOpenCourtyard(*prepared, seed);
                if (HasFailure())
                    break;
            }
            ScreenHarness first(SoakOptions(prepared != nullptr ? prepared->RootFolder() : std::string()));
            ASSERT_TRUE(first.Start("StartUpState")) << first.Log();
            Monkey monkey(first, seed, firstHalf, 0, outdoors);
            monkey.Play();
            std::set<std::string> visited = monkey.Visited();
            const std::string stoppedIn = first.CurrentState();
            Beat();
            first.Stop();
            Beat();
            const bool saved = CheckSlots(first, "after the first stop");
            if (HasFailure())
                break;

            // The program again on those saves: the title offers the careers
            // when one is saved, a new one otherwise.
            ScreenHarness second(SoakOptions(first.RootFolder()));
            ASSERT_TRUE(second.Start("StartUpState")) << second.Log();
            Beat();
            const bool titled = second.RunUntil(
                [&] {
                    Beat();
                    if (second.CurrentState() == "StartUpState")
                        second.PressKey(vk::kReturn);
                    return second.CurrentState() == "TitleState" && second.PendingState().empty();
                },
                600);
            ASSERT_TRUE(titled) << "the second start after " << stoppedIn << " at seed " << seed << " shows "
                                << second.CurrentState() << "\n"
                                << second.Log();
            second.Tap(512, 384);
            EXPECT_EQ(second.PendingState(), saved ? "CareerState" : "AvatarChooseState")
                << "the second start at seed " << seed;
            Monkey again(second, seed * 7919u + 1u, plan.steps - firstHalf, monkey.StepReached(), outdoors);
            again.Play();
            visited.insert(again.Visited().begin(), again.Visited().end());
            Beat();
            second.Stop();
            Beat();
            CheckSlots(second, "after the second stop");

            Report("", seed, plan.steps, started, visited);
            if (HasFailure())
                break;
        }
    }

    using SignalHandler = void (*)(int);
    SignalHandler m_previousSegv = SIG_DFL;
    SignalHandler m_previousAbort = SIG_DFL;
};
}

TEST_F(SoakTest, RandomPlayNeverCrashesHangsOrDamagesASave)
{
    PlaySeeds(PlanFromEnvironment(false), false);
}

// The same from a saved career whose courtyard and outdoor places are open:
// the title's careers, the house's way out, the courtyard, its walks, games,
// shops and editor.
TEST_F(SoakTest, RandomPlayOutdoorsFromASavedCareerNeverCrashesHangsOrDamagesASave)
{
    PlaySeeds(PlanFromEnvironment(true), true);
}

// Play that starts on one screen, entered directly on an open career: the
// shops, arenas, contest and accessories by default, which random play
// from the first screen does not reach.
TEST_F(SoakTest, RandomPlayFromEachScreenNeverCrashesHangsOrDamagesASave)
{
    PlayScreens(ScreenPlanFromEnvironment());
}

namespace
{
// A slot file as the save device leaves it: the whole slot with its magic,
// length and checksum, or what a test damages of it.
std::vector<unsigned char> WholeSlot()
{
    std::vector<unsigned char> bytes(static_cast<size_t>(slot_layout::kSlotSize), 0);
    const auto put = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(0, slot_layout::kMagic);
    put(4, 400);
    const std::string name = "PIXEL";
    std::copy(name.begin(), name.end(), bytes.begin() + 12);
    bytes[300] = 0x5A;
    const size_t from = slot_layout::kChecksummedFrom;
    put(8, Crc16X25(bytes.data() + from, bytes.size() - from));
    return bytes;
}

std::string SlotFilePath(const std::string& folder, int slot)
{
    char name[32];
    std::snprintf(name, sizeof name, "PWSaveGame%04x.bin",
                  static_cast<unsigned>(slot_layout::kReserved + slot * slot_layout::kSlotSize));
    return folder + "/" + name;
}
}

// The soak's verdict on a slot file catches each way a save can be damaged
// and accepts what the game legitimately leaves: nothing, a deleted header,
// a whole career.
TEST(SoakSlotCheckTest, EachDamageIsCaughtAndEachLegitimateSlotAccepted)
{
    ScreenHarness harness;
    const std::string folder = harness.Disk("Save");
    struct Case
    {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> change;
        SlotCheck expected;
    };
    const Case cases[] = {
        {"a whole career", [](std::vector<unsigned char>&) {}, SlotCheck::Career},
        {"a deleted header", [](std::vector<unsigned char>& b) { b.assign(GameData::kSlotHeaderSize, 0); },
         SlotCheck::Deleted},
        {"a header not quite cleared",
         [](std::vector<unsigned char>& b) {
             b.assign(GameData::kSlotHeaderSize, 0);
             b[20] = 1;
         },
         SlotCheck::Damaged},
        {"a byte changed after the checksum", [](std::vector<unsigned char>& b) { b[300] ^= 1; }, SlotCheck::Damaged},
        {"a changed name", [](std::vector<unsigned char>& b) { b[12] = 'Q'; }, SlotCheck::Damaged},
        {"cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() - 1); }, SlotCheck::Damaged},
        {"a wrong magic", [](std::vector<unsigned char>& b) { b[0] ^= 0xFF; }, SlotCheck::Damaged},
        {"a length past the slot",
         [](std::vector<unsigned char>& b) {
             b[4] = 0xFF;
             b[5] = 0xFF;
         },
         SlotCheck::Damaged},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> bytes = WholeSlot();
        c.change(bytes);
        {
            std::ofstream out(SlotFilePath(folder, 1), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        EXPECT_EQ(CheckSlotFile(folder, 1), c.expected) << c.what;
    }
    EXPECT_EQ(CheckSlotFile(folder, 2), SlotCheck::Absent);
}
