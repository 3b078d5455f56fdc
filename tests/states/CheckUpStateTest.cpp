/*
 * Plays visits to the vet's screen inside a harness and checks the examination, the sale of a cure
 * and the way out. EnterCheckUp is the common path: it goes to the bedroom, prepares pet and
 * money, then switches to the check-up, so the visit is judged on known values. A purchase takes
 * the money at once, treats the pet in the next update, shows the lower reading and then requests
 * the house. Tests on the scene file build a root folder of their own and run a harness in it. The
 * remaining ones call static tables or read the text files without a running game.
 */
#include "states/CheckUpState.h"
#include "tests/states/StateTestSupport.h"

#include "core/CheckedFormat.h"
#include "core/Random.h"
#include "framework/Animation.h"
#include "framework/GameLoop.h"
#include "framework/NDSCameraManager.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/SceneXml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace checkuptest
{
namespace fs = std::filesystem;

constexpr const char* kPetName = "Biscuit";
// One breed of each species. The species decides the animations, the sounds and whether the
// breathing overlay runs.
constexpr int kDogBreed = 0;
constexpr int kCatBreed = 5;
// The cure button of the game's scene file, and a point on it.
constexpr int kCureTapX = 848 + 64;
// The point lies 64 right of and 32 below the button's corner. A scene that puts the button at the
// origin is therefore tapped at (64, 32).
constexpr int kCureTapY = 448 + 32;
// Fixes the illness roll of the state left before the check-up, so a weak
// pet arrives as weak as the test made it.
constexpr unsigned int kSeed = 7;

// What the game's scene file prices the cures at, by cure index.
constexpr int kGeneralCurePrice = 15;
constexpr int kFleaCurePrice = 10;
constexpr int kRingWormCurePrice = 20;
constexpr int kWormCurePrice = 12;

// The CheckUp folder's own files by name.
using CheckUpFiles = std::map<std::string, std::string>;

// A game root like the built one, but with a "CheckUp" folder the test
// fills: every other file is the built game's, linked. The harness that
// makes it is never started; the test's own harnesses run in its root.
class CheckUpRoot
{
public:
    // files: the CheckUp folder's own files by name; the pictures of the
    // built folder that are not named are linked, those named "" left out.
    explicit CheckUpRoot(const CheckUpFiles& files)
    {
        for (const auto& [name, content] : files)
        {
            // Removed before it is written, so the test's text goes into a file of its own and not
            // through the link into the built game's. An empty text stops after the removal and
            // leaves the file missing.
            m_owner.RemoveProjectFile("CheckUp/" + name);
            if (!content.empty())
                m_owner.WriteProjectFile("CheckUp/" + name, content);
        }
    }

    // The folder belongs to m_owner. The tests declare the root before the harness that runs in
    // it, so the harness is destroyed first.
    std::string Folder() const { return m_owner.RootFolder(); }

private:
    ScreenHarness m_owner{HouseScreenOptions()};
};

// The pet before the visit: the breed, the money, and what the test changes
// on a healthy pet.
struct Visit
{
    // The defaults make Enter({}) a visit by a healthy dog with 10 in money.
    int breed = kDogBreed;
    int money = 10;
    // May be empty, in which case the pet stays as MakeHealthyPet leaves it.
    std::function<void(PetBehaviour&)> pet;
};

// From the bedroom to the vet, as the house menu sends the player: the
// check-up runs with the pet as the visit made it. A harness that runs
// already goes back to the bedroom first, whose leaving costs no game time,
// so the next visit sees the pet exactly as made.
CheckUpState* EnterCheckUp(ScreenHarness& harness, const Visit& visit)
{
    // Lets one test make several visits with the same harness. Both ways lead to the bedroom, and
    // a null result tells the caller that a state was not reached in time.
    if (harness.IsStarted())
    {
        SwitchManager::Instance()->RequestSwitch("SleepingState", GameLoop::kRequestScreen, 0);
        // Waiting for an empty request as well makes sure the switch has finished before the next
        // one is asked for.
        if (!harness.RunUntil(
                [&] { return harness.CurrentState() == "SleepingState" && harness.PendingState().empty(); }, 120))
            return nullptr;
    }
    else if (!harness.Start("SleepingState"))
    {
        return nullptr;
    }
    // Comes after the bedroom is reached, so nothing a previous visit did to the pet is carried
    // into this one. The visit's own changes follow further down and override it.
    MakeHealthyPet();
    GameData* career = GameData::Instance();
    career->SetPetName(kPetName);
    career->SetBreed(visit.breed);
    // Money can be changed by an amount here, so the difference is added: with 30 in hand and 10
    // wanted, -20.
    career->AddMoney(visit.money - career->GetMoney());
    if (visit.pet)
        visit.pet(*PetBehaviour::Instance());
    // Seeded last, right before the switch, so no earlier use of random numbers shifts the roll
    // made on leaving the bedroom.
    RandomSeed(kSeed);
    SwitchManager::Instance()->RequestSwitch("CheckUpState", GameLoop::kRequestScreen, 0);
    if (!harness.RunUntil([&] { return harness.CurrentState() == "CheckUpState" && harness.PendingState().empty(); },
                          120))
        return nullptr;
    return CurrentStateAs<CheckUpState>();
}

class CheckUpStateTest : public testing::Test
{
protected:
    // Runs before the test body, so the hooks are in place when EnterCheckUp starts the harness.
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    CheckUpState* Enter(const Visit& visit) { return EnterCheckUp(m_harness, visit); }

    static std::string Title(const CheckUpState& state) { return state.GetInfoBox()->GetTitleText().GetText(); }
    // The info box's title, in whatever colour the box gives it.
    static bool ShowsText(const CheckUpState& state, const std::string& text)
    {
        // An empty text is refused, because find would report it at position 0 of whatever title
        // is shown and the check would pass for nothing.
        return !text.empty() && Title(state).find(text) != std::string::npos;
    }
    static float BreathingWeight()
    {
        const Animation* breathing = AnimationManager::Instance()->GetPetAnimation(CheckUpState::kBreathingAnimation);
        // -1 marks an animation that is not there. It matches neither weight the tables expect, 0
        // or 1, so the comparison fails instead of the pointer being followed.
        return breathing != nullptr ? breathing->GetWeight() : -1.0f;
    }
    static bool Playing(int sound)
    {
        const SoundEntry& entry = NDSSoundEngine::Instance()->GetEntry(sound);
        // An entry without a voice counts as silent.
        return entry.voice != nullptr && entry.voice->IsPlaying();
    }
    template <typename... Args>
    static std::string Text(const char* key, const Args&... args)
    {
        // Formats through the game's own text manager, so the expected text follows the loaded
        // language. It is used after Enter, when the harness has been started.
        return NDSTextManager::Instance()->FormatText(key, args...);
    }

    ScreenHarness m_harness{HouseScreenOptions()};
};

// The examination of a pet without illness.
struct Examination
{
    // Shown in the trace of a failing row.
    const char* name;
    int breed;
    int health;
    // The weak property the test makes, and its value; -1 for none.
    int weakProperty;
    // Written to the weak property, and ignored when there is none.
    int weakValue;
    // Index of the pose, which also selects the pet's place and orientation in the room: 0 stands,
    // 1 is ill, 2 tired and 3 very ill.
    int pose;
    int animation;
    // Expected weight of the breathing overlay: 1 while it plays over the pose, 0 otherwise.
    float breathing;
    // The text key, formatted with the pet's name.
    const char* text;
    // The height the info box moves to: 1 for a pet that is all right, 2 for a complaint.
    int position;
};

// The game's ranges: 70..100 well, 50..69 weak, 25..49 ill, 0..24 very ill
// (health x 100 / 65536); on day 0 Health is weak below 30000, Energy and
// Repletion below 20000, Hygiene below 20000, Bond below 4000, Stamina below
// 10000.
const Examination kExaminations[] = {
    {"HealthyDog", kDogBreed, 40000, -1, 0, 0, 2, 1.0f, "AllRight", 1},
    {"HealthyCat", kCatBreed, 40000, -1, 0, 0, 2, 0.0f, "AllRight", 1},
    {"WellButHungryDogStands", kDogBreed, 50000, kPropertyRepletion, 10000, 0, 2, 1.0f, "BadRepletion", 2},
    {"WellButTiredDogIsTired", kDogBreed, 50000, kPropertyEnergy, 10000, 2, 39, 0.0f, "BadEnergy", 2},
    {"WellButTiredCatIsTired", kCatBreed, 50000, kPropertyEnergy, 10000, 2, 79, 0.0f, "BadEnergy", 2},
    {"WeakDirtyDogIsTired", kDogBreed, 40000, kPropertyHygiene, 10000, 2, 39, 0.0f, "BadPetHygiene", 2},
    {"DogInTheIllRange", kDogBreed, 25000, -1, 0, 1, 38, 0.0f, "BadHealth", 2},
    {"CatInTheIllRange", kCatBreed, 25000, -1, 0, 1, 80, 0.0f, "BadHealth", 2},
    {"DogInTheVeryIllRange", kDogBreed, 10000, -1, 0, 3, 61, 0.0f, "BadHealth", 2},
    {"CatInTheVeryIllRange", kCatBreed, 10000, -1, 0, 3, 81, 0.0f, "BadHealth", 2},
    {"DirtyHouseNamesThePet", kDogBreed, 50000, kPropertyHygieneHouse, 10000, 0, 2, 1.0f, "BadHouseHygiene", 2},
    {"LonelyDogStands", kDogBreed, 50000, kPropertyBond, 2000, 0, 2, 1.0f, "BadBond", 2},
    {"UnfitCatStands", kCatBreed, 50000, kPropertyStamina, 5000, 0, 2, 0.0f, "BadStamina", 2},
    // Each range starts at its whole percent: one health below it still
    // shows the range beneath.
    {"JustBelowSeventyPercentIsTired", kDogBreed, 45875, kPropertyRepletion, 10000, 2, 39, 0.0f, "BadRepletion", 2},
    {"SeventyPercentIsWell", kDogBreed, 45876, kPropertyRepletion, 10000, 0, 2, 1.0f, "BadRepletion", 2},
    {"JustBelowFiftyPercentIsIll", kDogBreed, 32767, kPropertyRepletion, 10000, 1, 38, 0.0f, "BadRepletion", 2},
    {"FiftyPercentIsTired", kDogBreed, 32768, kPropertyRepletion, 10000, 2, 39, 0.0f, "BadRepletion", 2},
    {"JustBelowTwentyFivePercentIsVeryIll", kDogBreed, 16383, -1, 0, 3, 61, 0.0f, "BadHealth", 2},
    {"TwentyFivePercentIsIll", kDogBreed, 16384, -1, 0, 1, 38, 0.0f, "BadHealth", 2}};

// Health picks the pose and the weak property picks the text. 50000 * 100 / 65536 = 76 is well, so
// a hungry dog still stands. 40000 gives 61, the weak range, yet a pet without a weak property
// stands there too and is called all right. At the edge, 45875 gives 69 and 45876 gives 70.
TEST_F(CheckUpStateTest, ThePoseAndTheVerdictFollowThePetsHealth)
{
    for (const Examination& c : kExaminations)
    {
        SCOPED_TRACE(c.name);
        // The row is captured by reference, which holds because EnterCheckUp calls the function
        // before it returns.
        CheckUpState* state = Enter({c.breed, 10, [&](PetBehaviour& pet) {
                                         pet.health.SetValue(c.health);
                                         if (c.weakProperty >= 0)
                                             pet.GetProperty(c.weakProperty)->SetValue(c.weakValue);
                                     }});
        ASSERT_NE(state, nullptr) << m_harness.Log();
        // Guards the precondition of the table: an illness rolled on the way here would bring up
        // another pose, a thermometer and a cure.
        ASSERT_FALSE(PetBehaviour::Instance()->IsIll());

        EXPECT_EQ(state->GetPose(), c.pose);
        EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), c.animation);
        const Vector3& position = Pet::Instance()->GetPosition();
        // Only x and z are compared with the pose's place; the height is left out.
        EXPECT_FLOAT_EQ(position.x, state->GetPosePosition(c.pose).x);
        EXPECT_FLOAT_EQ(position.z, state->GetPosePosition(c.pose).z);
        EXPECT_FLOAT_EQ(Pet::Instance()->GetOrientation().y, state->GetPoseOrientation(c.pose).y);
        EXPECT_FLOAT_EQ(BreathingWeight(), c.breathing);
        EXPECT_TRUE(ShowsText(*state, Text(c.text, kPetName))) << Title(*state);
        EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), c.position);
        // Every flag of the info box is off: no OK, no fading, no clock.
        EXPECT_FALSE(state->GetInfoBox()->okShown);
        EXPECT_FALSE(state->GetInfoBox()->autoFadeOut);
        EXPECT_FALSE(state->GetInfoBox()->clockShown);
        // No treat bar at the vet, so no treat to give there either.
        EXPECT_FALSE(state->GetButtonHud()->treatBarShown);

        // No cure for a pet that is not ill, and no thermometer.
        EXPECT_EQ(state->GetCureButton()->GetState(), Button::kDisabled);
        EXPECT_EQ(state->GetGauge(), nullptr);
        EXPECT_EQ(state->GetGaugeBackground(), nullptr);
        const int money = GameData::Instance()->GetMoney();
        // Tries the purchase twice, by a tap on the button and by its message sent straight to the
        // state. The second gets past the disabled button, so the state itself has to refuse it.
        m_harness.Tap(kCureTapX, kCureTapY);
        state->GetCureButton()->Send("Clicked");
        m_harness.Step();
        EXPECT_EQ(state->GetPhase(), CheckUpState::kExamining);
        EXPECT_EQ(GameData::Instance()->GetMoney(), money);
    }
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

// The examination of an ill pet.
struct Illness
{
    const char* name;
    int breed;
    int illness;
    // How far the illness has gone. The thermometer is drawn from it, and a cure takes 500 off.
    int counter;
    int animation;
    float breathing;
    // Expected reading, counter * 127 / 1500 rounded down: 750 gives 63, 1000 gives 84. It is held
    // at 127.
    int gauge;
    // Whether the cure button is enabled; the two general illnesses have no cure on sale.
    bool curable;
};

const Illness kIllnesses[] = {
    {"DogFleas", kDogBreed, kIllnessFleas, 750, 40, 1.0f, 63, true},
    {"CatRingWorm", kCatBreed, kIllnessRingWorm, 1500, 81, 0.0f, 127, true},
    {"DogWorms", kDogBreed, kIllnessWorms, 600, 40, 1.0f, 50, true},
    {"CatCold", kCatBreed, kIllnessCold, 1000, 81, 0.0f, 84, true},
    {"DogGeneralIllness", kDogBreed, kIllnessGeneral, 1200, 40, 1.0f, 101, false},
    {"CatLastIllness", kCatBreed, kIllnessLast, 800, 81, 0.0f, 67, false},
    // A counter beyond the thermometer, as a damaged save may hold, fills it.
    {"CounterBeyondTheScale", kDogBreed, kIllnessFleas, 65536, 40, 1.0f, 127, true}};

// Visits the vet once per row. An ill pet is shown in the very ill pose whatever its health, and
// the text, the reading and the button follow from the illness and its counter.
TEST_F(CheckUpStateTest, TheIllnessTextTheThermometerAndTheCure)
{
    for (const Illness& c : kIllnesses)
    {
        SCOPED_TRACE(c.name);
        CheckUpState* state = Enter({c.breed, 10, [&](PetBehaviour& pet) {
                                         pet.illness = c.illness;
                                         pet.illnessCounter = c.counter;
                                     }});
        ASSERT_NE(state, nullptr) << m_harness.Log();
        // Built inside the loop, after Enter, since the texts need the loaded language. The two
        // general illnesses share a key whose second value is a text: a word for one, the price
        // written out as \"15\" for the other.
        const std::map<int, std::string> texts = {
            {kIllnessFleas, Text("FleasText", kPetName, kFleaCurePrice)},
            {kIllnessRingWorm, Text("RingWormText", kPetName, kRingWormCurePrice)},
            {kIllnessWorms, Text("WormsText", kPetName, kWormCurePrice)},
            {kIllnessCold, Text("ColdText", kPetName, kGeneralCurePrice)},
            {kIllnessGeneral, Text("GeneralIllnessText", kPetName, "Fieber")},
            {kIllnessLast, Text("GeneralIllnessText", kPetName, std::to_string(kGeneralCurePrice))}};

        EXPECT_EQ(state->GetPose(), CheckUpState::kPoseVeryIll);
        EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), c.animation);
        EXPECT_FLOAT_EQ(BreathingWeight(), c.breathing);
        // Fatal, because the lines below follow the pointer.
        ASSERT_NE(state->GetGauge(), nullptr);
        EXPECT_EQ(state->GetGauge()->value, c.gauge);
        EXPECT_EQ(state->GetGauge()->GetSprite()->x, CheckUpState::kGaugeX);
        EXPECT_EQ(state->GetGauge()->GetSprite()->y, CheckUpState::kGaugeY);
        EXPECT_EQ(state->GetGauge()->GetSprite()->frameHeight, CheckUpState::kGaugeFrameHeight);
        ASSERT_NE(state->GetGaugeBackground(), nullptr);
        EXPECT_EQ(state->GetGaugeBackground()->y, CheckUpState::kGaugeBackgroundY);
        EXPECT_EQ(state->GetGaugeBackground()->depth, CheckUpState::kGaugeBackgroundDepth);
        EXPECT_NE(state->GetGaugeBackground()->texture, nullptr);
        EXPECT_EQ(state->GetCureButton()->IsEnabled(), c.curable);
        EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), CheckUpState::kVerdictPosition);

        EXPECT_TRUE(ShowsText(*state, texts.at(c.illness))) << Title(*state);
        // A percent sign left in the title would mean a placeholder that was not filled.
        EXPECT_EQ(Title(*state).find('%'), std::string::npos) << Title(*state);
        // Gives the box some frames to reach its height before the drawn text is looked for.
        m_harness.Steps(5);
        EXPECT_TRUE(m_harness.TextDrawn(texts.at(c.illness)));
        // The verdict with the cure's price outlasts the box's fade-out
        // time, and the clock is not drawn over it.
        m_harness.Step(2.0f * state->GetInfoBox()->GetAutoFadeOutTime());
        m_harness.Step();
        EXPECT_EQ(state->GetInfoBox()->GetCurrentHeight(), CheckUpState::kVerdictPosition);
        EXPECT_TRUE(m_harness.TextDrawn(texts.at(c.illness)));
        EXPECT_FALSE(m_harness.TextDrawn(state->GetInfoBox()->GetClockText().GetText()));
    }
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

// Follows one purchase through its phases: bought, showing the result, leaving. Each phase is
// checked for what has happened by then and for what must not happen twice.
TEST_F(CheckUpStateTest, ABoughtCureShowsTheLowerReadingThenLeavesForTheHouse)
{
    CheckUpState* state = Enter({kDogBreed, 30, [](PetBehaviour& pet) {
                                     pet.illness = kIllnessFleas;
                                     pet.illnessCounter = 750;
                                     pet.health.SetValue(20000);
                                 }});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_EQ(state->GetGauge()->value, 63);
    // Noted before the treatment, which has to record this day as that of the last cure.
    const int day = GameData::Instance()->GetDay();

    // The tap alone takes the flea cure's 10 from the 30, plays the sound and disables the button.
    m_harness.Tap(kCureTapX, kCureTapY);
    EXPECT_EQ(state->GetPhase(), CheckUpState::kCureBought);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 30 - kFleaCurePrice);
    EXPECT_TRUE(Playing(CheckUpState::kPurchaseSound));
    EXPECT_EQ(state->GetCureButton()->GetState(), Button::kDisabled);
    // Paid, but the pet is treated in the next update.
    EXPECT_EQ(PetBehaviour::Instance()->illnessCounter, 750);
    // One cure a visit: a click that still reaches the state before or after
    // the treatment neither sells a second one nor holds the screen.
    state->GetCureButton()->Send("Clicked");
    EXPECT_EQ(state->GetPhase(), CheckUpState::kCureBought);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 30 - kFleaCurePrice);

    m_harness.Step();
    PetBehaviour* pet = PetBehaviour::Instance();
    EXPECT_EQ(state->GetPhase(), CheckUpState::kShowingResult);
    state->GetCureButton()->Send("Clicked");
    EXPECT_EQ(state->GetPhase(), CheckUpState::kShowingResult);
    // The cure takes 500 off: 750 - 500 = 250. That is above zero, so the pet still has fleas, but
    // its health has risen.
    EXPECT_EQ(pet->illnessCounter, 250);
    EXPECT_EQ(pet->illness, kIllnessFleas);
    EXPECT_EQ(pet->lastCureDay, day);
    EXPECT_GT(pet->health.GetValue(), 20000);
    // 250 * 127 / 1500 = 21, down from 63.
    EXPECT_EQ(state->GetGauge()->value, 250 * 127 / 1500);
    EXPECT_FLOAT_EQ(state->GetResultTimer(), CheckUpState::kResultSeconds);

    // The reading stays for 1.5 s, then the state leaves once.
    int steps = 0;
    // Counts the frames until the phase changes. The limit of 100 ends the loop if it never does,
    // and the range check below then fails.
    while (state->GetPhase() == CheckUpState::kShowingResult && steps < 100)
    {
        // The house may not be requested while the reading is still on show.
        EXPECT_TRUE(m_harness.PendingState().empty());
        m_harness.Step();
        ++steps;
    }
    // 45 frames of 1/30 s, give or take the float sum's last bit.
    EXPECT_GE(steps, 45);
    EXPECT_LE(steps, 46);
    EXPECT_EQ(state->GetPhase(), CheckUpState::kLeaving);
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
    // Neither the wait nor the leaving charges for the cure again.
    EXPECT_EQ(GameData::Instance()->GetMoney(), 30 - kFleaCurePrice);
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MiniGameMenuState"; }, 120));
    // Treated once.
    EXPECT_EQ(PetBehaviour::Instance()->illnessCounter, 250);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

// A counter of 400 is less than the 500 a cure takes off, so the illness ends and the thermometer
// reads 0, not a negative value. The result is still shown before the screen leaves.
TEST_F(CheckUpStateTest, ACureThatEndsTheIllnessEmptiesTheThermometer)
{
    CheckUpState* state = Enter({kCatBreed, 20, [](PetBehaviour& pet) {
                                     pet.illness = kIllnessCold;
                                     pet.illnessCounter = 400;
                                 }});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    m_harness.Tap(kCureTapX, kCureTapY);
    m_harness.Step();
    EXPECT_EQ(GameData::Instance()->GetMoney(), 20 - kGeneralCurePrice);
    EXPECT_FALSE(PetBehaviour::Instance()->IsIll());
    EXPECT_EQ(state->GetGauge()->value, 0);
    EXPECT_EQ(state->GetPhase(), CheckUpState::kShowingResult);
}

// Goes through the reasons for a refusal in one visit, then buys with exactly the price. This
// shows that a refusal changes neither money nor pet and leaves the button usable.
TEST_F(CheckUpStateTest, ACureTodayOrTooLittleMoneySellsNothingAndTheCureStaysOnOffer)
{
    CheckUpState* state = Enter({kDogBreed, 100, [](PetBehaviour& pet) {
                                     pet.illness = kIllnessWorms;
                                     pet.illnessCounter = 900;
                                 }});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    struct Click
    {
        int money;
        // Days since the last cure: 0 is today.
        int lastCureDaysAgo;
        // The refusal's text key, or null when the cure is sold.
        const char* refusal;
    };
    // One visit, clicked again and again; the last click buys.
    const Click clicks[] = {{100, 0, "CureAlreadyApplied"},
                            {kWormCurePrice - 1, 1, "ToExpensiveMessage"},
                            {0, 3, "ToExpensiveMessage"},
                            {kWormCurePrice, 1, nullptr}};
    for (const Click& c : clicks)
    {
        SCOPED_TRACE(c.money);
        GameData* career = GameData::Instance();
        career->AddMoney(c.money - career->GetMoney());
        // Counted back from the current day, so 0 means a cure today and the others an earlier
        // one.
        PetBehaviour::Instance()->lastCureDay = career->GetDay() - c.lastCureDaysAgo;
        m_harness.Tap(kCureTapX, kCureTapY);
        // The sale empties the purse, 12 - 12 = 0. The checks for a refusal do not apply to this
        // row and are skipped.
        if (c.refusal == nullptr)
        {
            EXPECT_EQ(state->GetPhase(), CheckUpState::kCureBought);
            EXPECT_EQ(career->GetMoney(), 0);
            continue;
        }
        // Two frames would be enough to carry out a treatment, so an unchanged counter afterwards
        // shows that none was ordered.
        m_harness.Steps(2);
        EXPECT_EQ(state->GetPhase(), CheckUpState::kExamining);
        EXPECT_EQ(career->GetMoney(), c.money);
        EXPECT_EQ(PetBehaviour::Instance()->illnessCounter, 900);
        EXPECT_TRUE(state->GetCureButton()->IsEnabled());
        EXPECT_TRUE(ShowsText(*state, Text(c.refusal))) << Title(*state);
        EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), CheckUpState::kRefusalPosition);
        EXPECT_FALSE(state->GetInfoBox()->okShown);
        EXPECT_TRUE(m_harness.PendingState().empty());
    }
}

// Offers enough money for any cure, so the illness itself is the one reason left for refusing.
TEST_F(CheckUpStateTest, TheGeneralIllnessesCannotBeBought)
{
    for (int illness : {kIllnessGeneral, kIllnessLast})
    {
        SCOPED_TRACE(illness);
        CheckUpState* state = Enter({kDogBreed, 100, [&](PetBehaviour& pet) {
                                         pet.illness = illness;
                                         pet.illnessCounter = 900;
                                     }});
        ASSERT_NE(state, nullptr) << m_harness.Log();
        EXPECT_EQ(state->GetCureButton()->GetState(), Button::kDisabled);
        m_harness.Tap(kCureTapX, kCureTapY);
        // Even a click that reaches the state sells nothing.
        state->GetCureButton()->Send("Clicked");
        m_harness.Steps(2);
        EXPECT_EQ(state->GetPhase(), CheckUpState::kExamining);
        EXPECT_EQ(GameData::Instance()->GetMoney(), 100);
        EXPECT_EQ(PetBehaviour::Instance()->illnessCounter, 900);
        // Still -1, so no cure has been recorded for this pet.
        EXPECT_EQ(PetBehaviour::Instance()->lastCureDay, -1);
    }
}

// Covers the gap between paying and being treated. If the player leaves in that frame, the
// treatment has to be made up for on the way out, or the money would be lost.
TEST_F(CheckUpStateTest, LeavingBeforeTheCureIsGivenStillGivesIt)
{
    CheckUpState* state = Enter({kDogBreed, 50, [](PetBehaviour& pet) {
                                     pet.illness = kIllnessRingWorm;
                                     pet.illnessCounter = 1200;
                                 }});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    m_harness.Tap(kCureTapX, kCureTapY);
    ASSERT_EQ(state->GetPhase(), CheckUpState::kCureBought);
    // The back button in the same frame: the switch is pending before the
    // cure's update could run.
    state->GetInfoBox()->Send("BackClicked");
    ASSERT_EQ(m_harness.PendingState(), "MiniGameMenuState");
    // With the switch pending the state's update does not treat the pet, so the phase stays at
    // bought.
    m_harness.Step();
    EXPECT_EQ(state->GetPhase(), CheckUpState::kCureBought);
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MiniGameMenuState"; }, 120));
    EXPECT_EQ(GameData::Instance()->GetMoney(), 50 - kRingWormCurePrice);
    // 1200 - 500 = 700: given once, on leaving.
    EXPECT_EQ(PetBehaviour::Instance()->illnessCounter, 700);
    EXPECT_EQ(PetBehaviour::Instance()->lastCureDay, GameData::Instance()->GetDay());
}

// Ends the day in the frame after the purchase. The message stops the visit with the cure still
// owed, and it is given when the player goes to bed.
TEST_F(CheckUpStateTest, TheEndOfTheDayStopsTheVisitButNotABoughtCure)
{
    CheckUpState* state = Enter({kDogBreed, 30, [](PetBehaviour& pet) {
                                     pet.illness = kIllnessFleas;
                                     pet.illnessCounter = 900;
                                 }});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    m_harness.Tap(kCureTapX, kCureTapY);
    ASSERT_EQ(state->GetPhase(), CheckUpState::kCureBought);
    // Six in the evening ends the day, and the next step brings up the message.
    GameData::Instance()->SetTime(18, 0);
    m_harness.Step();
    EXPECT_TRUE(state->GetMessageBox()->visible);
    const float timer = state->GetAmbientTimer();
    m_harness.Steps(10);
    // Compared exactly, because a stopped update does not touch the timer at all. The unchanged
    // counter shows that the treatment is held back as well.
    EXPECT_EQ(state->GetAmbientTimer(), timer);
    EXPECT_EQ(state->GetPhase(), CheckUpState::kCureBought);
    EXPECT_EQ(PetBehaviour::Instance()->illnessCounter, 900);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 30 - kFleaCurePrice);

    // Off to bed: the paid cure goes with the pet.
    const int day = GameData::Instance()->GetDay();
    m_harness.PressKey(platform::vk::kReturn);
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "SaveState"; }, 120)) << m_harness.Log();
    EXPECT_EQ(PetBehaviour::Instance()->lastCureDay, day);
}

// Compares animation times before and after three frames. The pose has to advance for both
// species, the breathing overlay only for the dog, where it weighs 1; the cat's stays at exactly
// the same time.
TEST_F(CheckUpStateTest, ThePoseMovesEveryFrameAndTheBreathingOverlayOnlyWhileItWeighsOne)
{
    for (int breed : {kDogBreed, kCatBreed})
    {
        SCOPED_TRACE(breed);
        ASSERT_NE(Enter({breed, 10, {}}), nullptr) << m_harness.Log();
        // Fetched anew for each visit, because the harness has been through the bedroom in
        // between.
        const Animation* breathing =
            AnimationManager::Instance()->GetPetAnimation(CheckUpState::kBreathingAnimation);
        ASSERT_NE(breathing, nullptr);
        const Animation* pose = AnimationManager::Instance()->GetPetAnimation(Pet::Instance()->GetCurrentAnimation());
        ASSERT_NE(pose, nullptr);
        const float before = breathing->GetTime();
        const float poseBefore = pose->GetTime();
        m_harness.Steps(3);
        // The pet is never a still picture, whichever species.
        EXPECT_NE(pose->GetTime(), poseBefore);
        if (breed == kDogBreed)
            EXPECT_GT(breathing->GetTime(), before);
        else
            EXPECT_EQ(breathing->GetTime(), before);
    }
}

TEST_F(CheckUpStateTest, TheRoomIsSeenAndLitAsItsSceneFileSetsIt)
{
    ASSERT_NE(Enter({}), nullptr) << m_harness.Log();
    EXPECT_NE(NDSCameraManager::Instance()->GetCamera(), nullptr);
    // The game's scene file lights the room with two lights.
    EXPECT_EQ(GraphicsManager::Instance()->GetLightCount(), 2);
}

TEST_F(CheckUpStateTest, TheVisitCostsAQuarterOfAnHour)
{
    ASSERT_NE(Enter({}), nullptr) << m_harness.Log();
    const int before = GameData::Instance()->GetTime();
    // Asks for the house directly, without a click, so the cost comes from leaving the screen and
    // not from a particular button.
    SwitchManager::Instance()->RequestSwitch("MiniGameMenuState", GameLoop::kRequestScreen, 0);
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MiniGameMenuState"; }, 120));
    // The fade's frames add at most a game minute of their own.
    EXPECT_GE(GameData::Instance()->GetTime(), before + 15);
    EXPECT_LE(GameData::Instance()->GetTime(), before + 16);
}

// Follows the timer frame by frame. A rise marks a restart, which has to fall together with a new
// sound, and in between the timer may only run down by the frame's length.
TEST_F(CheckUpStateTest, ThePetIsHeardOnTheFirstFrameAndThenEveryThreeToFiveSeconds)
{
    CheckUpState* state = Enter({});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Silences what the entry started, so a sound found playing later belongs to the restart being
    // checked.
    NDSSoundEngine::Instance()->StopAllSounds();
    // The timer the entering frames started runs out; the next sound plays
    // in the frame it reaches zero and the timer starts again.
    float previous = state->GetAmbientTimer();
    // The limits are written as frames at 30 a second: 90 / 30 = 3 s and 150 / 30 = 5 s, the upper
    // one excluded.
    EXPECT_LT(previous, 150.0f / 30.0f);
    int restarts = 0;
    // 400 frames are about 13 s, enough for two waits of less than 5 s each.
    for (int step = 0; step < 400 && restarts < 2; ++step)
    {
        m_harness.Step();
        const float timer = state->GetAmbientTimer();
        if (timer > previous)
        {
            ++restarts;
            EXPECT_GE(timer, 90.0f / 30.0f);
            EXPECT_LT(timer, 150.0f / 30.0f);
            EXPECT_LE(previous, 0.0f);
            EXPECT_TRUE(Playing(CheckUpState::kDogCalmSound));
            EXPECT_FALSE(Playing(CheckUpState::kCatCalmSound));
            // Silenced again, or the first sound could pass for the second one.
            NDSSoundEngine::Instance()->StopAllSounds();
        }
        else
        {
            EXPECT_NEAR(timer, previous - ScreenHarness::kStep, 1e-4f);
        }
        previous = timer;
    }
    // Fails if the loop ran out of frames before both restarts were seen.
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicIndoor);
}

TEST_F(CheckUpStateTest, TheFirstFramePlaysTheSoundOfThePose)
{
    // Health 10000 is 15 percent, the very ill range, so the cat takes the pose that goes with the
    // poorly sounds.
    CheckUpState* state = Enter({kCatBreed, 10, [](PetBehaviour& pet) { pet.health.SetValue(10000); }});
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetAmbientTimer() > 0.0f; }, 5));
    // The state's first update played the cat's very ill sound.
    const std::set<int> poorlyCat(std::begin(CheckUpState::kCatPoorlySounds),
                                  std::end(CheckUpState::kCatPoorlySounds));
    int playing = 0;
    // Goes through the whole table instead of the expected sounds alone, so one that has no place
    // here is found too.
    for (int sound = 0; sound < NDSSoundEngine::kSoundCount; ++sound)
    {
        if (!Playing(sound))
            continue;
        EXPECT_EQ(poorlyCat.count(sound), 1u) << sound;
        ++playing;
    }
    // Exactly one: the sounds of a set are alternatives, not played together.
    EXPECT_EQ(playing, 1);
}

TEST(CheckUpAmbientSoundTest, TheAnimationAndTheSpeciesChooseTheSound)
{
    struct Case
    {
        int animation;
        int dogSound;
        int catSound;
    };
    // The poses without a poorly sound give a fixed one for each species, and animations that
    // belong to no pose, including none at all, give 63 for both.
    for (const Case& c : {Case{2, 21, 22}, Case{38, 21, 22}, Case{39, 21, 22}, Case{79, 21, 22}, Case{80, 21, 22},
                          Case{0, 63, 63}, Case{37, 63, 63}, Case{Pet::kNoAnimation, 63, 63}})
    {
        EXPECT_EQ(CheckUpState::AmbientSound(c.animation, true), c.dogSound) << c.animation;
        EXPECT_EQ(CheckUpState::AmbientSound(c.animation, false), c.catSound) << c.animation;
    }
    // The poorly poses pick one of three, each of them in time.
    RandomSeed(3);
    for (int animation : {40, 61, 81})
    {
        std::set<int> dog;
        std::set<int> cat;
        for (int i = 0; i < 200; ++i)
        {
            dog.insert(CheckUpState::AmbientSound(animation, true));
            cat.insert(CheckUpState::AmbientSound(animation, false));
        }
        // Sets keep each number once, so this checks which sounds can come up and not how often.
        EXPECT_EQ(dog, (std::set<int>{23, 25, 27})) << animation;
        EXPECT_EQ(cat, (std::set<int>{24, 26})) << animation;
    }
}

TEST(CheckUpTablesTest, CureIndexAndThermometerScale)
{
    // The index leads into the price list of the scene file. Illnesses without an entry of their
    // own, and unknown values such as 99, fall to index 0, the general cure.
    EXPECT_EQ(CheckUpState::CureIndex(kIllnessFleas), 1);
    EXPECT_EQ(CheckUpState::CureIndex(kIllnessRingWorm), 2);
    EXPECT_EQ(CheckUpState::CureIndex(kIllnessWorms), 3);
    for (int other : std::initializer_list<int>{kIllnessNone, kIllnessCold, kIllnessGeneral, kIllnessLast, 99})
        EXPECT_EQ(CheckUpState::CureIndex(other), 0) << other;
    // counter * 127 / 1500 rounded down: 11 gives 1397 / 1500 = 0 and 12 gives 1524 / 1500 = 1. A
    // negative counter is held at 0, and one beyond 1500 at 127.
    const std::pair<int, int> readings[] = {{-500, 0}, {0, 0}, {11, 0}, {12, 1}, {750, 63}, {1500, 127}, {99999, 127}};
    for (const auto& [counter, value] : readings)
        EXPECT_EQ(CheckUpState::GaugeValue(counter), value) << counter;
}

// Every text the vet shows, in both tables, with what the screen passes.
TEST(CheckUpTextsTest, BothTablesHoldEveryTextAndItTakesWhatTheScreenPasses)
{
    // Each key is paired with values of the types the screen hands over, since a placeholder has
    // to fit its value's type and not just the count.
    std::vector<std::pair<std::string, std::vector<FormatArg>>> keys;
    for (const char* key : {"AllRight", "BadEnergy", "BadConfidence", "BadBond", "BadRepletion", "BadPetHygiene",
                            "BadHouseHygiene", "BadHealth", "BadStamina"})
        keys.push_back({key, {FormatArg(kPetName)}});
    // The name and a whole number for the price; 12 stands for whatever the scene file sets.
    for (const char* key : {"FleasText", "RingWormText", "WormsText", "ColdText"})
        keys.push_back({key, {FormatArg(kPetName), FormatArg(12)}});
    keys.push_back({"GeneralIllnessText", {FormatArg(kPetName), FormatArg("Fieber")}});
    keys.push_back({"CureAlreadyApplied", {}});
    keys.push_back({"ToExpensiveMessage", {}});
    for (const char* name : {"English.csv", "German.csv"})
    {
        // Read from the source tree and parsed directly, so both languages are covered without a
        // harness having to load either.
        std::ifstream in(fs::path(PW_SOURCE_ROOT) / "data/pc/Texts" / name, std::ios::binary);
        std::stringstream data;
        data << in.rdbuf();
        std::vector<NDSTextManager::Entry> entries;
        ASSERT_TRUE(NDSTextManager::ParseLanguageFile(data.str(), name, entries)) << name;
        std::map<std::string, std::string> table;
        for (const auto& entry : entries)
            table[entry.key] = entry.text;
        for (const auto& [key, args] : keys)
        {
            // Fatal, because table[key] below would add an empty text for a missing key, and that
            // could pass the checks that follow.
            ASSERT_EQ(table.count(key), 1u) << name << " has no " << key;
            std::string out;
            EXPECT_TRUE(FormatChecked(out, table[key].c_str(), args, NDSTextManager::kMaxFormattedLength))
                << name << " " << key;
            // Catches a placeholder that has come through into the finished text.
            EXPECT_EQ(out.find('%'), std::string::npos) << name << " " << key << ": " << out;
        }
    }
}

// A scene file with the prices, placements and ranges of the tests below.
std::string SceneFile(const std::string& extra)
{
    // The camera is part of each scene, so errors a test counts come from the lists it passes in.
    // Those go behind the camera, inside the root element.
    return "<CheckUp>\n"
           "  <Camera>\n"
           "    <Projection type=\"Perspective\" fov=\"40\" aspect=\"1.333\" nearClip=\"1\" farClip=\"2000\"/>\n"
           "    <Orientation type=\"Orientation\" angleX=\"-15\" angleY=\"0\" angleZ=\"0\" x=\"0\" y=\"80\" "
           "z=\"260\"/>\n"
           "  </Camera>\n" +
           extra + "</CheckUp>\n";
}

// Runs the same visit in a root whose CheckUp folder the test has changed. The harness is made in
// the test body, because the folder has to be filled first.
class CheckUpSceneTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    std::unique_ptr<ScreenHarness> Harness(const CheckUpRoot& root)
    {
        ScreenHarness::Options options = HouseScreenOptions();
        // Points the new harness at the folder the CheckUpRoot has prepared, which therefore has
        // to outlive it.
        options.existingRoot = root.Folder();
        return std::make_unique<ScreenHarness>(options);
    }
};

TEST_F(CheckUpSceneTest, TheSceneFilePlacesThePosesAndTheButtonAndSetsPricesAndRanges)
{
    // Has gaps on purpose: the third place has no angle, the second cure no price, the last range
    // no lower bound, and there is a fifth place. The entries count by their order.
    const CheckUpRoot root(CheckUpFiles{{"CheckUp.xml", SceneFile("  <Animations>\n"
                                                      "    <A x=\"1\" y=\"2\" z=\"3\" angleY=\"0\"/>\n"
                                                      "    <B x=\"4\" y=\"5\" z=\"6\" angleY=\"90\"/>\n"
                                                      "    <C x=\"7\" y=\"8\" z=\"9\"/>\n"
                                                      "    <D x=\"10\" y=\"11\" z=\"12\" angleY=\"180\"/>\n"
                                                      "    <E x=\"99\"/>\n"
                                                      "  </Animations>\n"
                                                      "  <Cures><A price=\"3\"/><B/><C price=\"7\"/><D price=\"9\"/>"
                                                      "</Cures>\n"
                                                      "  <Buttons><Cure x=\"100\" y=\"200\"/></Buttons>\n"
                                                      "  <HealthThresholds>\n"
                                                      "    <A min=\"80\" max=\"101\"/>\n"
                                                      "    <B min=\"60\" max=\"70\"/>\n"
                                                      "    <C min=\"40\" max=\"50\"/>\n"
                                                      "    <D max=\"10\"/>\n"
                                                      "  </HealthThresholds>\n")}});
    auto harness = Harness(root);
    // Health 75%: between the first two ranges, so the tired pose.
    CheckUpState* state = EnterCheckUp(*harness, {kDogBreed, 10, [](PetBehaviour& pet) {
                                                                   // 75 * 65536 / 100 = 49152, and the 1 added keeps
                                                                   // the value just above the 75 percent mark. The low
                                                                   // repletion makes the pet count as weak, since
                                                                   // otherwise it would stand.
                                                                   pet.health.SetValue(75 * 65536 / 100 + 1);
                                                                   pet.repletion.SetValue(10000);
                                                               }});
    ASSERT_NE(state, nullptr) << harness->Log();
    EXPECT_EQ(state->GetPose(), CheckUpState::kPoseTired);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), 39);
    // x of the third place, which has the index of the tired pose.
    EXPECT_FLOAT_EQ(Pet::Instance()->GetPosition().x, 7.0f);
    // The first place is read as the others, and the fifth, which no pose
    // takes, changes none of them.
    EXPECT_FLOAT_EQ(state->GetPosePosition(0).x, 1.0f);
    EXPECT_FLOAT_EQ(state->GetPosePosition(0).y, 2.0f);
    EXPECT_FLOAT_EQ(state->GetPosePosition(0).z, 3.0f);
    // An angle of 0 gives the quaternion without rotation: w is 1 and y is 0.
    EXPECT_FLOAT_EQ(state->GetPoseOrientation(0).w, 1.0f);
    EXPECT_FLOAT_EQ(state->GetPoseOrientation(0).y, 0.0f);
    EXPECT_FLOAT_EQ(state->GetPosePosition(3).z, 12.0f);
    EXPECT_EQ(state->GetCurePrice(0), 3);
    // A cure listed without a price reads as 0.
    EXPECT_EQ(state->GetCurePrice(1), 0);
    EXPECT_EQ(state->GetCurePrice(3), 9);
    // An index behind the last cure also gives 0.
    EXPECT_EQ(state->GetCurePrice(4), 0);
    EXPECT_EQ(state->GetHealthRange(1).min, 60);
    // A range without a lower bound starts at 0.
    EXPECT_EQ(state->GetHealthRange(3).min, 0);
    EXPECT_EQ(state->GetHealthRange(3).max, 10);
    EXPECT_EQ(state->GetCureButton()->GetSprite()->x, 100);
    EXPECT_EQ(state->GetCureButton()->GetSprite()->y, 200);
    EXPECT_EQ(state->GetCureButton()->GetSprite()->frameWidth, CheckUpState::kCureFrameWidth);
    EXPECT_EQ(state->GetCureButton()->GetSprite()->GetFrameCount(), CheckUpState::kCureFrames);
    EXPECT_EQ(harness->Errors(), 0) << harness->Log();
}

// A cure button placed far off any screen is held at the far-off bound and
// logged: measuring the stylus from a button at the end of the integer range
// overflowed on every frame.
TEST_F(CheckUpSceneTest, ACureButtonFarOffTheScreenIsHeld)
{
    // The first number does not fit an int at all and the second is the largest one that does, so
    // both the reading and the bound are tested.
    const CheckUpRoot root(
        CheckUpFiles{{"CheckUp.xml", SceneFile("  <Buttons><Cure x=\"-99999999999\" y=\"2147483647\"/></Buttons>\n")}});
    auto harness = Harness(root);
    CheckUpState* state = EnterCheckUp(*harness, {kDogBreed, 50, [](PetBehaviour& pet) {
                                                      pet.illness = kIllnessFleas;
                                                      pet.illnessCounter = 900;
                                                  }});
    ASSERT_NE(state, nullptr) << harness->Log();
    const Sprite* sprite = state->GetCureButton()->GetSprite();
    ASSERT_NE(sprite, nullptr);
    // Each coordinate is held on its own side: x at the negative bound, y at the positive one.
    EXPECT_EQ(sprite->x, -SceneXml::kFarOff);
    EXPECT_EQ(sprite->y, SceneXml::kFarOff);
    // The log quotes the text as it stands in the file, not the value it was held at.
    EXPECT_TRUE(harness->LogContains("CheckUpState: x=\"-99999999999\" of Cure lies far off any screen"))
        << harness->Log();
    // Nothing on the screen reaches it.
    harness->Tap(kCureTapX, kCureTapY);
    harness->Steps(3);
    EXPECT_EQ(state->GetPhase(), CheckUpState::kExamining);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 50);
}

// With the scene file left out, places and prices read as 0, but the examination and the cure run
// their full course.
TEST_F(CheckUpSceneTest, WithoutASceneFileTheVetStillExaminesAndTheCuresAreFree)
{
    const CheckUpRoot root(CheckUpFiles{{"CheckUp.xml", ""}});
    auto harness = Harness(root);
    CheckUpState* state = EnterCheckUp(*harness, {kDogBreed, 5, [](PetBehaviour& pet) {
                                                      pet.illness = kIllnessWorms;
                                                      pet.illnessCounter = 900;
                                                  }});
    ASSERT_NE(state, nullptr) << harness->Log();
    EXPECT_TRUE(harness->LogContains("CheckUp.xml cannot be read")) << harness->Log();
    // At least one, as the missing file may lead to further messages.
    EXPECT_GE(harness->Errors(), 1);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), CheckUpState::kInBedAnimation);
    EXPECT_FLOAT_EQ(Pet::Instance()->GetPosition().x, 0.0f);
    ASSERT_NE(state->GetGauge(), nullptr);
    EXPECT_EQ(state->GetCurePrice(CheckUpState::CureIndex(kIllnessWorms)), 0);
    // The button sits at the origin.
    harness->Tap(64, 32);
    harness->Step();
    EXPECT_EQ(state->GetPhase(), CheckUpState::kShowingResult);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 5);
    // 900 - 500 = 400: a free cure works like a paid one and leaves the 5 in money alone.
    EXPECT_EQ(PetBehaviour::Instance()->illnessCounter, 400);
}

TEST_F(CheckUpSceneTest, ShortListsAndANegativePriceAreLoggedAndReadAsZero)
{
    const CheckUpRoot root(CheckUpFiles{{"CheckUp.xml", SceneFile("  <Animations>\n"
                                                      "    <A x=\"1\"/>\n"
                                                      "    <B x=\"4\"/>\n"
                                                      "  </Animations>\n"
                                                      "  <Cures><A price=\"3\"/><B price=\"-40\"/><C price=\"7\"/>"
                                                      "<D price=\"9\"/></Cures>\n"
                                                      "  <HealthThresholds><A min=\"0\" max=\"101\"/>"
                                                      "</HealthThresholds>\n")}});
    auto harness = Harness(root);
    CheckUpState* state = EnterCheckUp(*harness, {kCatBreed, 6, [](PetBehaviour& pet) {
                                                      pet.illness = kIllnessFleas;
                                                      pet.illnessCounter = 900;
                                                  }});
    ASSERT_NE(state, nullptr) << harness->Log();
    // One error for each of the two short lists and one for the negative price.
    EXPECT_EQ(harness->Errors(), 3) << harness->Log();
    EXPECT_TRUE(harness->LogContains("\"Animations\" gives 2 of 4")) << harness->Log();
    EXPECT_TRUE(harness->LogContains("\"HealthThresholds\" gives 1 of 4")) << harness->Log();
    EXPECT_TRUE(harness->LogContains("cure 1 has the price -40")) << harness->Log();
    // Only the price below zero is replaced; the one behind it keeps its 7.
    EXPECT_EQ(state->GetCurePrice(1), 0);
    EXPECT_EQ(state->GetCurePrice(2), 7);
    EXPECT_EQ(state->GetHealthRange(0).max, 101);
    EXPECT_EQ(state->GetHealthRange(2).max, 0);
    // The pose without a placement stands at the origin.
    EXPECT_FLOAT_EQ(Pet::Instance()->GetPosition().x, 0.0f);
    // The flea cure costs nothing rather than paying the player.
    harness->Tap(64, 32);
    EXPECT_EQ(state->GetPhase(), CheckUpState::kCureBought);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 6);
}

// Entries past the four each list has are ignored and leave the screen's
// other values alone.
TEST_F(CheckUpSceneTest, ListsLongerThanFourAreReadUpToTheFourth)
{
    struct Case
    {
        const char* name;
        const char* lists;
    };
    // The first case has no list of ranges, so the first range stays at 0 to 0. The second sets
    // the same values itself, and its fifth range of 77 to 88 must not appear there. The prices
    // are 3 to 6 in both.
    const Case cases[] = {
        {"FiveCures", "  <Cures><A price=\"3\"/><B price=\"4\"/><C price=\"5\"/><D price=\"6\"/>"
                      "<E price=\"55\"/></Cures>\n"},
        {"FiveRanges", "  <Cures><A price=\"3\"/><B price=\"4\"/><C price=\"5\"/><D price=\"6\"/></Cures>\n"
                       "  <HealthThresholds><A min=\"0\" max=\"0\"/><B min=\"0\" max=\"101\"/>"
                       "<C max=\"0\"/><D max=\"0\"/><E min=\"77\" max=\"88\"/></HealthThresholds>\n"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CheckUpRoot root(CheckUpFiles{{"CheckUp.xml", SceneFile(c.lists)}});
        auto harness = Harness(root);
        CheckUpState* state = EnterCheckUp(*harness, {kDogBreed, 10, [](PetBehaviour& pet) {
                                                          pet.health.SetValue(50000);
                                                          pet.repletion.SetValue(10000);
                                                      }});
        ASSERT_NE(state, nullptr) << harness->Log();
        for (int cure = 0; cure < CheckUpState::kCureCount; ++cure)
            EXPECT_EQ(state->GetCurePrice(cure), 3 + cure) << cure;
        EXPECT_EQ(state->GetHealthRange(0).min, 0);
        EXPECT_EQ(state->GetHealthRange(0).max, 0);
        harness->Steps(3);
        // Surplus entries are passed over without an error, and so are lists that are missing
        // altogether.
        EXPECT_EQ(harness->Errors(), 0) << harness->Log();
    }
}

// The button object still exists without its picture but has no sprite, so there is no area that a
// tap could hit. The rest of the screen has to cope with the null sprite for several frames.
TEST_F(CheckUpSceneTest, WithoutTheButtonPictureThereIsNoCureToClick)
{
    const CheckUpRoot root(CheckUpFiles{{"buttons.tga", ""}});
    auto harness = Harness(root);
    CheckUpState* state = EnterCheckUp(*harness, {kDogBreed, 50, [](PetBehaviour& pet) {
                                                      pet.illness = kIllnessFleas;
                                                      pet.illnessCounter = 900;
                                                  }});
    ASSERT_NE(state, nullptr) << harness->Log();
    EXPECT_TRUE(harness->LogContains("the cure button has no picture")) << harness->Log();
    EXPECT_EQ(state->GetCureButton()->GetSprite(), nullptr);
    harness->Tap(kCureTapX, kCureTapY);
    harness->Steps(3);
    EXPECT_EQ(state->GetPhase(), CheckUpState::kExamining);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 50);
    // The thermometer still shows.
    ASSERT_NE(state->GetGauge(), nullptr);
    // 900 * 127 / 1500 = 76.
    EXPECT_EQ(state->GetGauge()->value, 76);
}

// Without its picture there is no thermometer at all, and both the sale and the result phase have
// to run without touching it.
TEST_F(CheckUpSceneTest, WithoutTheThermometerPictureTheCureIsStillSold)
{
    const CheckUpRoot root(CheckUpFiles{{"thermoBar.tga", ""}});
    auto harness = Harness(root);
    CheckUpState* state = EnterCheckUp(*harness, {kDogBreed, 50, [](PetBehaviour& pet) {
                                                      pet.illness = kIllnessFleas;
                                                      pet.illnessCounter = 900;
                                                  }});
    ASSERT_NE(state, nullptr) << harness->Log();
    EXPECT_TRUE(harness->LogContains("the thermometer has no picture")) << harness->Log();
    EXPECT_EQ(state->GetGauge(), nullptr);
    harness->Tap(kCureTapX, kCureTapY);
    harness->Step();
    // One step after the tap the pet has been treated: the flea cure's 10 are paid and the counter
    // is down from 900 to 400.
    EXPECT_EQ(state->GetPhase(), CheckUpState::kShowingResult);
    EXPECT_EQ(GameData::Instance()->GetMoney(), 50 - kFleaCurePrice);
    EXPECT_EQ(PetBehaviour::Instance()->illnessCounter, 400);
}
}
