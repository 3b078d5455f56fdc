#include "states/PetChooseState.h"
#include "tests/states/StateTestSupport.h"

#include "core/FileSystem.h"
#include "framework/GameLoop.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "graphics/Camera.h"
#include "graphics/RenderWareUtil.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureManager.h"
#include "platform/rw/RwImage.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/PetEmotionHud.h"
#include "states/base/StatisticsHud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr float kTenth = 0.1f;
// Enough for the leave and the entry animation at the slowest scene speed.
constexpr int kSwapSteps = 200;

// A run-length TGA of one colour: 32-bit true colour, or 8-bit colour-mapped.
void WriteSolidTga(const std::string& path, int width, int height, bool colourMapped)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint8_t> file(18, 0);
    file[1] = colourMapped ? 1 : 0;
    file[2] = colourMapped ? 9 : 10;
    if (colourMapped)
    {
        file[5] = 0;  // 256 entries
        file[6] = 1;
        file[7] = 24;
    }
    file[12] = static_cast<uint8_t>(width & 0xFF);
    file[13] = static_cast<uint8_t>(width >> 8);
    file[14] = static_cast<uint8_t>(height & 0xFF);
    file[15] = static_cast<uint8_t>(height >> 8);
    file[16] = colourMapped ? 8 : 32;
    file[17] = colourMapped ? 0x20 : 0x28;
    if (colourMapped)
    {
        for (int i = 0; i < 256; ++i)
            file.insert(file.end(), {static_cast<uint8_t>(i), 40, 200});
    }
    constexpr int kRun = 128;
    for (int left = width * height; left > 0; left -= kRun)
    {
        const int run = left < kRun ? left : kRun;
        file.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
        if (colourMapped)
            file.push_back(7);
        else
            file.insert(file.end(), {30, 60, 220, 255});
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                 static_cast<std::streamsize>(file.size()));
}

class PetChooseStateTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    PetChooseState* State() const { return CurrentStateAs<PetChooseState>(); }

    PetChooseState* Start()
    {
        if (!m_harness.Start("PetChooseState"))
            return nullptr;
        return State();
    }

    // The screen made anew over the running career, as after a visit to the
    // dressing screen.
    PetChooseState* Reenter()
    {
        SwitchManager::Instance()->RequestSwitch("PetChooseState", GameLoop::kRequestScreen, 0);
        // The request stays pending until the new screen has faded in.
        if (!m_harness.RunUntil([&] { return m_harness.PendingState().empty(); }, 100))
            return nullptr;
        return State();
    }

    bool UntilChoosing(PetChooseState* state)
    {
        return m_harness.RunUntil([&] { return state->GetPhase() == PetChooseState::kChoosing; }, kSwapSteps,
                                  kTenth);
    }

    void WriteSpecial(const char* breedName, int size = PetChooseState::kSpecialPictureSize,
                      bool colourMapped = false) const
    {
        WriteSolidTga(m_harness.Disk(std::string("download/special_") + breedName + ".tga"), size, size,
                      colourMapped);
    }

    void ClearDownloads() const { std::filesystem::remove_all(m_harness.Disk("download")); }

    // The last frame's pixels, top row first.
    static std::vector<RwRGBA> Picture()
    {
        std::vector<RwRGBA> pixels;
        RwImage* image = RenderWareUtil::GrabCameraImage(RwGraphics::Instance()->GetPrimaryCamera()->GetRwCamera());
        if (image == nullptr)
            return pixels;
        for (int y = 0; y < RwImageGetHeight(image); ++y)
        {
            const RwUInt8* row = RwImageGetPixels(image) + y * RwImageGetStride(image);
            for (int x = 0; x < RwImageGetWidth(image); ++x)
                pixels.push_back(RwRGBA{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]});
        }
        RwImageDestroy(image);
        return pixels;
    }

    // The career's item ids and course obstacles, as one text each.
    static std::string CareerItems()
    {
        std::string ids;
        GameData* career = GameData::Instance();
        for (int index = 0; index < career->GetItemCountTotal(); ++index)
            ids += career->GetItem(index)->id + ",";
        return ids;
    }
    static std::string CareerCourse()
    {
        int count = 0;
        const std::unique_ptr<CourseObstacle[]> course = GameData::Instance()->GetCourse(&count);
        std::string obstacles;
        for (int index = 0; index < count; ++index)
            obstacles += std::to_string(course[index].position) + ":" + std::to_string(course[index].type) + ",";
        return obstacles;
    }

    static std::string InfoTitle() { return CurrentStateAs<PetChooseState>()->GetInfoBox()->GetTitleText().GetText(); }
    static std::string InfoBody() { return CurrentStateAs<PetChooseState>()->GetInfoBox()->GetBodyText().GetText(); }

    ScreenHarness m_harness{HouseScreenOptions()};
};
}

TEST_F(PetChooseStateTest, EntersWithTheCareersPetAndTheSceneValues)
{
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // The configured start breed is the retriever.
    ASSERT_EQ(GameData::Instance()->GetBreed(), 1);
    EXPECT_EQ(state->GetPhase(), PetChooseState::kEntering);
    EXPECT_EQ(state->GetLastEntry(), 1);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), PetChooseState::kSelectInAnimation);
    EXPECT_NE(InfoTitle().find("Retriever"), std::string::npos) << InfoTitle();
    EXPECT_NE(InfoBody().find("fetches anything"), std::string::npos) << InfoBody();
    EXPECT_FALSE(state->GetInfoBox()->autoFadeOut);
    EXPECT_FALSE(state->GetInfoBox()->clockShown);
    EXPECT_EQ(state->GetTitleText().GetText(), "Choose your pet");
    // Of the house's HUD only the info box is shown.
    EXPECT_TRUE(state->GetInfoBox()->visible);
    EXPECT_FALSE(state->GetButtonHud()->visible);
    EXPECT_FALSE(state->GetPetEmotionHud()->visible);
    EXPECT_FALSE(state->GetStatisticsHud()->visible);

    // The scene file's start values and name layout.
    EXPECT_FLOAT_EQ(state->GetDogStart().position.x, -60.0f);
    EXPECT_FLOAT_EQ(state->GetCatStart().position.z, 20.0f);
    EXPECT_FLOAT_EQ(state->GetCatStart().animationSpeed, 0.6f);
    EXPECT_FLOAT_EQ(state->GetAnimationSpeed(), state->GetDogStart().animationSpeed);
    EXPECT_NE(state->GetDogStart().orientation.w, 1.0f) << "the dog is turned by the scene's angles";
    EXPECT_EQ(state->GetPosition(PetChooseState::kNameBoxPosition)[1], 448);
    EXPECT_EQ(state->GetPosition(PetChooseState::kOkButtonPosition)[0], 480);
    const Vector3& at = Pet::Instance()->GetPosition();
    EXPECT_FLOAT_EQ(at.x, state->GetDogStart().position.x);
    EXPECT_FLOAT_EQ(Pet::Instance()->GetOrientation().w, state->GetDogStart().orientation.w);
    EXPECT_FLOAT_EQ(Pet::Instance()->GetOrientation().y, state->GetDogStart().orientation.y);

    // Without a download folder neither special is offered and nothing is said.
    EXPECT_FALSE(state->GetPetMenu()->GetEntry(PetChooseState::kSpecialDogEntry)->IsEnabled());
    EXPECT_FALSE(state->GetPetMenu()->GetEntry(PetChooseState::kSpecialCatEntry)->IsEnabled());
    EXPECT_FALSE(state->GetSpecialMessageBox()->visible);
    EXPECT_FALSE(m_harness.LogContains("not offered")) << m_harness.Log();

    ASSERT_TRUE(UntilChoosing(state));
    m_harness.Step();
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), PetChooseState::kSelectPoseAnimation);
    EXPECT_TRUE(state->GetInfoBox()->GetOkButton()->IsEnabled());
    EXPECT_TRUE(state->GetInfoBox()->GetBackButton()->IsEnabled());
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicMenu);
    EXPECT_TRUE(m_harness.TextDrawn("Retriever"));
    EXPECT_TRUE(m_harness.TextDrawn("fetches anything"));

    // The entry of the pet already shown only repeats its description.
    state->GetPetMenu()->Send("Selected", 1);
    EXPECT_EQ(state->GetPhase(), PetChooseState::kChoosing);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), PetChooseState::kSelectPoseAnimation);
    EXPECT_FALSE(m_harness.LogContains("Current Pet:"));

    // Back in choosing leads to the dressing screen.
    state->GetInfoBox()->Send("BackClicked");
    EXPECT_EQ(m_harness.PendingState(), "AvatarCustomizationState");
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

TEST_F(PetChooseStateTest, EachEntryGivesItsBreedOnlyAfterTheLeaveAnimationAndTheSwitchTime)
{
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(UntilChoosing(state));

    struct Case
    {
        int entry;
        int breed;
        const char* title;
        int sound;
    };
    constexpr int kCat = PetChooseState::kCatChosenSound;
    constexpr int kDog = PetChooseState::kDogChosenSound;
    const Case cases[] = {
        {7, 6, "Maine Coon", kCat}, {0, 0, "Husky", kDog},  {5, 4, "Siamese", kCat},
        {3, 3, "Shepherd", kDog},   {8, 7, "British", kCat}, {2, 2, "Dalmatian", kDog},
        {6, 5, "Tabby", kCat},      {1, 1, "Retriever", kDog},
    };
    // The career's items and course after each swap, by species (true: dogs).
    std::map<bool, std::set<std::string>> items;
    std::map<bool, std::set<std::string>> courses;
    int previous = GameData::Instance()->GetBreed();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        state->GetPetMenu()->Send("Selected", c.entry);
        // The leave animation at the leaving pet's speed.
        const Animation* leave = AnimationManager::Instance()->GetPetAnimation(PetChooseState::kSelectOutAnimation);
        ASSERT_NE(leave, nullptr);
        const float leaveSeconds = leave->GetDuration() / (state->GetAnimationSpeed() * PetChooseState::kAnimationRate);
        EXPECT_NE(InfoTitle().find(c.title), std::string::npos) << InfoTitle();
        EXPECT_EQ(state->GetChosenBreed(), c.breed);
        EXPECT_EQ(state->GetPhase(), PetChooseState::kSwitching);
        EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), PetChooseState::kSelectOutAnimation);
        EXPECT_FALSE(state->GetInfoBox()->GetOkButton()->IsEnabled());
        EXPECT_FALSE(state->GetInfoBox()->GetBackButton()->IsEnabled());
        EXPECT_TRUE(NDSSoundEngine::Instance()->GetSound(c.sound)->IsPlaying());
        EXPECT_FALSE(NDSSoundEngine::Instance()->GetSound(c.sound == kCat ? kDog : kCat)->IsPlaying());
        char line[64];
        std::snprintf(line, sizeof line, "Current Pet:%d, Next Pet:%d", previous, c.breed);
        EXPECT_TRUE(m_harness.LogContains(line)) << line;

        // The career keeps the old pet while it leaves, for at least the
        // switch time.
        float elapsed = 0.0f;
        while (state->GetPhase() == PetChooseState::kSwitching && elapsed < 20.0f)
        {
            EXPECT_EQ(GameData::Instance()->GetBreed(), previous);
            m_harness.Step(kTenth);
            elapsed += kTenth;
        }
        EXPECT_GE(elapsed, PetChooseState::kSwitchSeconds);
        EXPECT_GE(elapsed, leaveSeconds - kTenth);
        EXPECT_EQ(state->GetPhase(), PetChooseState::kEntering);
        EXPECT_EQ(GameData::Instance()->GetBreed(), c.breed);
        EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), PetChooseState::kSelectInAnimation);
        const PetChooseState::StartValues& start = c.breed >= 4 ? state->GetCatStart() : state->GetDogStart();
        EXPECT_FLOAT_EQ(state->GetAnimationSpeed(), start.animationSpeed);
        EXPECT_FLOAT_EQ(Pet::Instance()->GetPosition().z, start.position.z);
        // The new species' items and course come with the swap.
        EXPECT_GT(GameData::Instance()->GetItemCountTotal(), 0);
        EXPECT_GT(GameData::Instance()->GetCourseCount(), 0);
        items[c.sound == kDog].insert(CareerItems());
        courses[c.sound == kDog].insert(CareerCourse());
        EXPECT_TRUE(GameData::Instance()->GetSpecialTexture().empty());

        ASSERT_TRUE(UntilChoosing(state));
        m_harness.Step();
        EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), PetChooseState::kSelectPoseAnimation);
        EXPECT_TRUE(state->GetInfoBox()->GetOkButton()->IsEnabled());
        EXPECT_EQ(state->GetLastEntry(), c.entry);
        previous = c.breed;
    }
    // Each species has one set of items and one course, not the other's.
    for (const auto* kept : {&items, &courses})
    {
        ASSERT_EQ(kept->at(true).size(), 1u);
        ASSERT_EQ(kept->at(false).size(), 1u);
        EXPECT_NE(*kept->at(true).begin(), *kept->at(false).begin());
    }
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

TEST_F(PetChooseStateTest, TheMenuIsTappedAndScrolledLikeAnyScreenMenu)
{
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(UntilChoosing(state));
    PcMenuBar* menu = state->GetPetMenu();
    // Five entries show; the lower arrow brings the cats up.
    const NDSPoint3& arrow = menu->GetPlacement(PcMenuBar::kOnArrow);
    for (int i = 0; i < 3; ++i)
        m_harness.Tap(arrow.x + 32, arrow.y + 8);
    ASSERT_EQ(menu->GetFirstVisible(), 3);
    const Sprite* maine = menu->GetEntry(7)->GetSprite();
    // Resting over an entry shows its tool tip.
    m_harness.SetStylus(maine->x, maine->y, false);
    m_harness.Steps(30);
    ASSERT_TRUE(menu->IsToolTipShown());
    EXPECT_TRUE(m_harness.TextDrawn("Maine Coon"));
    m_harness.Tap(maine->x, maine->y);
    EXPECT_EQ(state->GetChosenBreed(), 6);
    EXPECT_EQ(state->GetPhase(), PetChooseState::kSwitching);
    // A tap on the disabled special dog selects nothing.
    ASSERT_TRUE(UntilChoosing(state));
    const Sprite* special = menu->GetEntry(PetChooseState::kSpecialDogEntry)->GetSprite();
    m_harness.Tap(special->x, special->y);
    EXPECT_EQ(state->GetPhase(), PetChooseState::kChoosing);
    EXPECT_EQ(state->GetChosenBreed(), 6);
}

TEST_F(PetChooseStateTest, TheTypedNameStartsTheCareerInTheHouse)
{
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(UntilChoosing(state));
    state->GetPetMenu()->Send("Selected", 5);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == PetChooseState::kEntering; }, kSwapSteps, kTenth));
    ASSERT_TRUE(UntilChoosing(state));

    // Enter confirms the pet through the info box and asks for the name.
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_EQ(state->GetPhase(), PetChooseState::kNaming);
    EXPECT_EQ(state->GetTitleText().GetText(), "Name your pet");
    ASSERT_TRUE(m_harness.RunUntil(
        [&] { return state->GetInfoBox()->GetCurrentHeight() == InfoBox::kHidden; }, 100));
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn("Name your pet"));
    EXPECT_FALSE(state->GetOkButton()->IsEnabled());
    EXPECT_TRUE(state->IsCursorShown());

    // Backspace on nothing and Enter on nothing change nothing.
    m_harness.PressKey(platform::vk::kBack);
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_EQ(state->GetPhase(), PetChooseState::kNaming);
    EXPECT_TRUE(state->GetPetName().empty());
    EXPECT_TRUE(m_harness.PendingState().empty());

    // Ten letters: the tenth is not taken; backspace takes the last one back.
    for (char c : std::string("BELLADONNA"))
        m_harness.PressKey(c);
    EXPECT_EQ(state->GetPetName(), "BELLADONN");
    EXPECT_FALSE(state->IsCursorShown());
    EXPECT_TRUE(state->GetOkButton()->IsEnabled());
    m_harness.PressKey(platform::vk::kBack);
    EXPECT_EQ(state->GetPetName(), "BELLADON");
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn("BELLADON"));

    // Back returns to the choice with the name emptied; OK comes back to it.
    state->GetInfoBox()->Send("BackClicked");
    EXPECT_EQ(state->GetPhase(), PetChooseState::kChoosing);
    EXPECT_TRUE(state->GetPetName().empty());
    EXPECT_TRUE(state->IsCursorShown());
    EXPECT_EQ(state->GetTitleText().GetText(), "Choose your pet");
    EXPECT_TRUE(m_harness.PendingState().empty());
    // The info box slides back with its OK button, which asks for the name
    // again.
    ASSERT_TRUE(m_harness.RunUntil(
        [&] { return state->GetInfoBox()->GetCurrentHeight() == PetChooseState::kInfoPosition; }, 100));
    EXPECT_TRUE(state->GetInfoBox()->okShown);
    EXPECT_TRUE(state->GetInfoBox()->GetOkButton()->IsEnabled());
    ClickButton(m_harness, state->GetInfoBox()->GetOkButton());
    ASSERT_EQ(state->GetPhase(), PetChooseState::kNaming);
    for (char c : std::string("MOG"))
        m_harness.PressKey(c);
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_TRUE(state->IsDone());
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
    EXPECT_STREQ(GameData::Instance()->GetPetName(), "MOG");

    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MiniGameMenuState"; }, 100));
    const GameData* career = GameData::Instance();
    EXPECT_STREQ(career->GetPetName(), "MOG");
    EXPECT_EQ(career->GetBreed(), 4);
    EXPECT_FALSE(career->IsDog());
    EXPECT_GT(career->GetItemCountTotal(), 0);
    EXPECT_GT(career->GetCourseCount(), 0);
}

TEST_F(PetChooseStateTest, TheOkButtonConfirmsATappedName)
{
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(UntilChoosing(state));
    state->GetInfoBox()->Send("OkClicked");
    ASSERT_TRUE(m_harness.RunUntil(
        [&] { return state->GetInfoBox()->GetCurrentHeight() == InfoBox::kHidden; }, 100));
    const int* ok = state->GetPosition(PetChooseState::kOkButtonPosition);
    m_harness.Tap(ok[0] + 20, ok[1] + 20);
    EXPECT_TRUE(m_harness.PendingState().empty()) << "no name, no career";
    m_harness.PressKey('R');
    // A press that slides off the button before it lifts confirms nothing.
    m_harness.SetStylus(ok[0] + 20, ok[1] + 20, true);
    m_harness.Step();
    EXPECT_TRUE(m_harness.PendingState().empty());
    m_harness.SetStylus(ok[0] + 300, ok[1] + 20, true);
    m_harness.Step();
    m_harness.SetStylus(ok[0] + 300, ok[1] + 20, false);
    m_harness.Step();
    EXPECT_TRUE(m_harness.PendingState().empty());
    EXPECT_FALSE(state->IsDone());
    m_harness.Tap(ok[0] + 20, ok[1] + 20);
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
    EXPECT_STREQ(GameData::Instance()->GetPetName(), "R");
}

// A key typed in the update in which the OK button confirms the name comes
// after the confirmation: the pet keeps the name that was confirmed, and a
// backspace in that frame cannot leave it nameless.
TEST_F(PetChooseStateTest, AKeyTypedAsTheOkButtonConfirmsLeavesTheConfirmedName)
{
    struct Case
    {
        const char* typed;
        int sameFrameKey;
    };
    for (const Case& c : {Case{"R", platform::vk::kBack}, Case{"RE", platform::vk::kBack}, Case{"RE", 'X'}})
    {
        SCOPED_TRACE(c.typed);
        PetChooseState* state = m_harness.IsStarted() ? Reenter() : Start();
        ASSERT_NE(state, nullptr) << m_harness.Log();
        ASSERT_TRUE(UntilChoosing(state));
        state->GetInfoBox()->Send("OkClicked");
        ASSERT_TRUE(m_harness.RunUntil(
            [&] { return state->GetInfoBox()->GetCurrentHeight() == InfoBox::kHidden; }, 100));
        for (const char* letter = c.typed; *letter != '\0'; ++letter)
            m_harness.PressKey(*letter);
        ASSERT_EQ(state->GetPetName(), c.typed);

        const int* ok = state->GetPosition(PetChooseState::kOkButtonPosition);
        m_harness.SetStylus(ok[0] + 20, ok[1] + 20, true);
        m_harness.Step();
        m_harness.SetStylus(ok[0] + 20, ok[1] + 20, false);
        m_harness.KeyDown(c.sameFrameKey);
        m_harness.Step();
        m_harness.KeyUp(c.sameFrameKey);
        EXPECT_TRUE(state->IsDone());
        EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
        EXPECT_EQ(state->GetPetName(), c.typed);

        ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MiniGameMenuState"; }, 100));
        EXPECT_STREQ(GameData::Instance()->GetPetName(), c.typed);
        ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.PendingState().empty(); }, 100));
    }
}

TEST_F(PetChooseStateTest, OnlyOneValidSpecialPictureOfASpeciesIsOffered)
{
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();

    // An invalid picture before the valid one: too small, or colour-mapped.
    WriteSpecial("husky", 64);
    WriteSpecial("retriever", PetChooseState::kSpecialPictureSize, true);
    // And one that is no picture at all.
    std::ofstream(m_harness.Disk("download/special_shepherd.tga")) << "not a picture";
    WriteSpecial("dalmatian");
    EXPECT_EQ(PetChooseState::FindSpecial(true), 2);
    EXPECT_EQ(PetChooseState::FindSpecial(false), PetChooseState::kNoSpecial);
    WriteSpecial("tabby");
    WriteSpecial("british");
    EXPECT_EQ(PetChooseState::FindSpecial(false), PetChooseState::kSeveralSpecials);
    std::filesystem::remove(m_harness.Disk("download/special_tabby.tga"));

    state = Reenter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetDogSpecial(), 2);
    EXPECT_EQ(state->GetCatSpecial(), 7);
    EXPECT_TRUE(state->GetPetMenu()->GetEntry(PetChooseState::kSpecialDogEntry)->IsEnabled());
    EXPECT_TRUE(state->GetPetMenu()->GetEntry(PetChooseState::kSpecialCatEntry)->IsEnabled());
    EXPECT_FALSE(state->GetSpecialMessageBox()->visible);
    EXPECT_EQ(state->GetEntryBreed(PetChooseState::kSpecialDogEntry), 2);
    EXPECT_EQ(state->GetEntryBreed(PetChooseState::kSpecialCatEntry), 7);

    // The special dog wears its picture.
    ASSERT_TRUE(UntilChoosing(state));
    state->GetPetMenu()->Send("Selected", PetChooseState::kSpecialDogEntry);
    EXPECT_NE(InfoTitle().find("Special dog"), std::string::npos) << InfoTitle();
    EXPECT_EQ(GameData::Instance()->GetSpecialTexture(), "download\\special_dalmatian.tga");
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == PetChooseState::kEntering; }, kSwapSteps, kTenth));
    EXPECT_EQ(GameData::Instance()->GetBreed(), 2);
    ASSERT_NE(Pet::Instance()->GetComposedTexture(), nullptr);
    EXPECT_NE(Pet::Instance()->GetComposedTexture()->GetFilePath().find("special_dalmatian"), std::string::npos);

    // Coming back, the special pet is still the one shown and described.
    state = Reenter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetLastEntry(), PetChooseState::kSpecialDogEntry);
    EXPECT_NE(InfoTitle().find("Special dog"), std::string::npos) << InfoTitle();
    EXPECT_EQ(GameData::Instance()->GetSpecialTexture(), "download\\special_dalmatian.tga");

    // Its picture gone, the plain breed is shown and described.
    ClearDownloads();
    state = Reenter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetLastEntry(), 2);
    EXPECT_TRUE(GameData::Instance()->GetSpecialTexture().empty());
    EXPECT_NE(InfoTitle().find("Dalmatian"), std::string::npos) << InfoTitle();
    EXPECT_TRUE(m_harness.LogContains("special_husky.tga is 64 x 64 of 32 bits"));
    EXPECT_TRUE(m_harness.LogContains("special_retriever.tga is 1024 x 1024 of 4 bits"));
    EXPECT_TRUE(m_harness.LogContains("special_shepherd.tga is 0 x 0 of 0 bits"));
}

TEST_F(PetChooseStateTest, SeveralValidPicturesAreExplainedOnceAndDisableTheirEntry)
{
    WriteSpecial("husky");
    WriteSpecial("shepherd");
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetPhase(), PetChooseState::kMessage);
    EXPECT_TRUE(state->GetSpecialMessageBox()->visible);
    EXPECT_NE(state->GetSpecialMessageBox()->GetBodyText().GetText().find("special dog picture"), std::string::npos);
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn("special dog picture"));
    EXPECT_FALSE(state->GetPetMenu()->GetEntry(PetChooseState::kSpecialDogEntry)->IsEnabled());
    EXPECT_FALSE(state->GetPetMenu()->GetEntry(PetChooseState::kSpecialCatEntry)->IsEnabled());

    // The notice holds the screen until its OK; then the pet is described.
    m_harness.Steps(40, kTenth);
    EXPECT_EQ(state->GetPhase(), PetChooseState::kMessage);
    const Sprite::Point ok = ButtonCentre(state->GetSpecialMessageBox()->GetOkButton());
    m_harness.Tap(ok.x, ok.y);
    EXPECT_FALSE(state->GetSpecialMessageBox()->visible);
    EXPECT_NE(InfoTitle().find("Retriever"), std::string::npos) << InfoTitle();
    ASSERT_TRUE(UntilChoosing(state));
    EXPECT_TRUE(state->GetInfoBox()->okShown);

    // Both species with several: only the cats' notice is shown.
    WriteSpecial("siam");
    WriteSpecial("maine");
    state = Reenter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetPhase(), PetChooseState::kMessage);
    EXPECT_NE(state->GetSpecialMessageBox()->GetBodyText().GetText().find("special cat picture"), std::string::npos);
}

TEST_F(PetChooseStateTest, ThePetIsDrawnBeforeTheBackground)
{
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(UntilChoosing(state));
    ASSERT_TRUE(m_harness.RunUntil([&] { return !state->GetInfoBox()->IsSliding(); }, 100));
    m_harness.Step();
    const std::vector<RwRGBA> with = Picture();
    ASSERT_FALSE(with.empty());

    // The same picture with the pet far out of sight.
    Pet::Instance()->SetPosition(0.0f, 0.0f, 100000.0f);
    m_harness.Step();
    const std::vector<RwRGBA> without = Picture();
    ASSERT_EQ(with.size(), without.size());
    int changed = 0;
    for (size_t i = 0; i < with.size(); ++i)
    {
        const RwRGBA& a = with[i];
        const RwRGBA& b = without[i];
        if (std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 24)
            ++changed;
    }
    // The pet covers a fair part of the 256 x 192 window.
    EXPECT_GT(changed, 200);
}

// A selection the menu cannot make (outside it, or a special entry without a
// picture) is reported and leaves the pet as it is.
TEST_F(PetChooseStateTest, ASelectionWithoutABreedIsAnErrorAndChangesNothing)
{
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(UntilChoosing(state));
    const int chosen = state->GetChosenBreed();

    struct Case
    {
        int entry;
        const char* error;
    };
    const Case cases[] = {
        {-1, "the menu has no entry -1"},
        {PetChooseState::kEntryCount, "the menu has no entry 10"},
        {PetChooseState::kSpecialDogEntry, "entry 4 has no special picture"},
        {PetChooseState::kSpecialCatEntry, "entry 9 has no special picture"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        const int errors = m_harness.Errors();
        state->GetPetMenu()->Send("Selected", c.entry);
        EXPECT_EQ(m_harness.Errors(), errors + 1);
        EXPECT_TRUE(m_harness.LogContains(c.error)) << m_harness.Log();
        EXPECT_EQ(state->GetPhase(), PetChooseState::kChoosing);
        EXPECT_EQ(state->GetChosenBreed(), chosen);
        EXPECT_EQ(state->GetLastEntry(), 1);
        EXPECT_NE(InfoTitle().find("Retriever"), std::string::npos) << InfoTitle();
        EXPECT_TRUE(GameData::Instance()->GetSpecialTexture().empty());
    }
    // Outside the menu the breed is the start breed.
    EXPECT_EQ(state->GetEntryBreed(-1), 1);
    EXPECT_EQ(state->GetEntryBreed(PetChooseState::kEntryCount), 1);
}

// The pose holds between kIdleSeconds and kIdleSeconds + kIdleSpread before
// the idle animation follows it, and again after each idle.
TEST_F(PetChooseStateTest, ThePoseWaitsThreeToEightSecondsForEachIdleAnimation)
{
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(UntilChoosing(state));
    Pet* pet = Pet::Instance();
    for (int idle = 0; idle < 2; ++idle)
    {
        SCOPED_TRACE(idle);
        ASSERT_TRUE(m_harness.RunUntil(
            [&] { return pet->GetCurrentAnimation() == PetChooseState::kSelectPoseAnimation; }, 200, kTenth));
        // The frame that starts the pose already counts.
        float posed = kTenth;
        const auto idleChosen = [&] {
            return pet->GetQueuedAnimation() == PetChooseState::kSelectIdleAnimation ||
                   pet->GetCurrentAnimation() == PetChooseState::kSelectIdleAnimation;
        };
        while (!idleChosen() && posed < 20.0f)
        {
            m_harness.Step(kTenth);
            posed += kTenth;
        }
        EXPECT_TRUE(idleChosen());
        EXPECT_GE(posed, PetChooseState::kIdleSeconds);
        EXPECT_LE(posed, PetChooseState::kIdleSeconds + PetChooseState::kIdleSpread + 2 * kTenth);
        ASSERT_TRUE(m_harness.RunUntil(
            [&] { return pet->GetCurrentAnimation() == PetChooseState::kSelectIdleAnimation; }, 200, kTenth));
    }
}

// The animations run by the frame time, the scene's speed of the species and
// the screen's rate.
TEST_F(PetChooseStateTest, TheAnimationsRunAtTheSpeciesSpeed)
{
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const float step = kTenth * state->GetDogStart().animationSpeed * PetChooseState::kAnimationRate;
    const float entering = PetAnimationTime(PetChooseState::kSelectInAnimation);
    m_harness.Steps(2, kTenth);
    EXPECT_NEAR(PetAnimationTime(PetChooseState::kSelectInAnimation), entering + 2 * step, 1e-4f);
}

// The breathing lies over every pose at full weight and runs with them,
// though each new pose starts from cleared weights.
TEST_F(PetChooseStateTest, ThePetBreathesThroughEveryPose)
{
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const Animation* breathing = AnimationManager::Instance()->GetPetAnimation(PetChooseState::kBreathingAnimation);
    ASSERT_NE(breathing, nullptr);
    const float step = kTenth * state->GetDogStart().animationSpeed * PetChooseState::kAnimationRate;
    Pet* pet = Pet::Instance();
    for (int pose : {PetChooseState::kSelectInAnimation, PetChooseState::kSelectPoseAnimation,
                     PetChooseState::kSelectIdleAnimation})
    {
        SCOPED_TRACE(pose);
        ASSERT_TRUE(m_harness.RunUntil([&] { return pet->GetCurrentAnimation() == pose; }, 200, kTenth));
        const float before = breathing->GetTime();
        m_harness.Step(kTenth);
        EXPECT_EQ(breathing->GetWeight(), 1.0f);
        // A looping breath may wrap round, but it moved by the frame's step.
        EXPECT_NEAR(std::fmod(breathing->GetTime() - before + breathing->GetDuration(), breathing->GetDuration()),
                    step, 1e-4f);
    }
}

// A pet whose scene speed plays the leave animation in a moment still waits
// out the switch time of each new choice before the model is swapped.
TEST_F(PetChooseStateTest, AQuickLeaveAnimationStillWaitsTheSwitchTime)
{
    const std::string scenePath = m_harness.ProjectDisk("PetChoose/PetChoose.xml");
    std::ifstream file(scenePath);
    std::string scene((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    for (const char* speed : {"<AnimationSpeed value=\"0.5\"/>", "<AnimationSpeed value=\"0.6\"/>"})
    {
        const size_t at = scene.find(speed);
        ASSERT_NE(at, std::string::npos) << speed;
        scene.replace(at, std::string(speed).size(), "<AnimationSpeed value=\"8\"/>");
    }
    m_harness.WriteProjectFile("PetChoose/PetChoose.xml", scene);

    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_FLOAT_EQ(state->GetAnimationSpeed(), 8.0f);
    for (int entry : {5, 0})
    {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(UntilChoosing(state));
        state->GetPetMenu()->Send("Selected", entry);
        float elapsed = 0.0f;
        while (state->GetPhase() == PetChooseState::kSwitching && elapsed < 20.0f)
        {
            m_harness.Step(kTenth);
            elapsed += kTenth;
        }
        EXPECT_GE(elapsed, PetChooseState::kSwitchSeconds);
        EXPECT_LT(elapsed, PetChooseState::kSwitchSeconds + 3 * kTenth);
        EXPECT_EQ(GameData::Instance()->GetBreed(), state->GetEntryBreed(entry));
    }
}

// Coming back to the screen, the career's breed is the entry shown and
// described: the cats sit one entry further down, past the special dog.
TEST_F(PetChooseStateTest, ComingBackShowsTheEntryOfTheCareersBreed)
{
    struct Case
    {
        int entry;
        int breed;
        const char* title;
    };
    const Case cases[] = {{5, 4, "Siamese"}, {8, 7, "British"}, {3, 3, "Shepherd"}};
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        ASSERT_TRUE(UntilChoosing(state));
        state->GetPetMenu()->Send("Selected", c.entry);
        ASSERT_TRUE(
            m_harness.RunUntil([&] { return state->GetPhase() == PetChooseState::kEntering; }, kSwapSteps, kTenth));
        state = Reenter();
        ASSERT_NE(state, nullptr) << m_harness.Log();
        EXPECT_EQ(GameData::Instance()->GetBreed(), c.breed);
        EXPECT_EQ(state->GetLastEntry(), c.entry);
        EXPECT_NE(InfoTitle().find(c.title), std::string::npos) << InfoTitle();
    }
}

// Which special entries are offered, and whether the screen stops for the
// notice, by the valid pictures of each species in "download\".
TEST_F(PetChooseStateTest, EachSpeciesOffersItsOwnSpecialPictureOnly)
{
    struct Case
    {
        std::vector<const char*> pictures;
        int dogSpecial;
        int catSpecial;
        const char* notice;
    };
    const Case cases[] = {
        // The first breed of a species is a special like the others.
        {{"husky"}, 0, PetChooseState::kNoSpecial, nullptr},
        // A cat's picture is no dog's.
        {{"siam"}, PetChooseState::kNoSpecial, 4, nullptr},
        {{"tabby", "maine"}, PetChooseState::kNoSpecial, PetChooseState::kSeveralSpecials, "special cat picture"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pictures.front());
        ClearDownloads();
        for (const char* picture : c.pictures)
            WriteSpecial(picture);
        PetChooseState* state = m_harness.IsStarted() ? Reenter() : Start();
        ASSERT_NE(state, nullptr) << m_harness.Log();
        EXPECT_EQ(state->GetDogSpecial(), c.dogSpecial);
        EXPECT_EQ(state->GetCatSpecial(), c.catSpecial);
        const PcMenuBar* menu = state->GetPetMenu();
        EXPECT_EQ(menu->GetEntry(PetChooseState::kSpecialDogEntry)->IsEnabled(), c.dogSpecial >= 0);
        EXPECT_EQ(menu->GetEntry(PetChooseState::kSpecialCatEntry)->IsEnabled(), c.catSpecial >= 0);
        EXPECT_EQ(state->GetPhase() == PetChooseState::kMessage, c.notice != nullptr);
        EXPECT_EQ(state->GetSpecialMessageBox()->visible, c.notice != nullptr);
        if (c.notice != nullptr)
        {
            EXPECT_NE(state->GetSpecialMessageBox()->GetBodyText().GetText().find(c.notice), std::string::npos);
            const Sprite::Point ok = ButtonCentre(state->GetSpecialMessageBox()->GetOkButton());
            m_harness.Tap(ok.x, ok.y);
        }
        ASSERT_TRUE(UntilChoosing(state));
    }
}

// The scene names the four places in order; fewer leave the others as they
// were, more are not read past the four.
TEST(PetChooseSceneTest, PositionsAreReadInOrderUpToTheFourTheScreenHas)
{
    const auto scene = [](int count, int x) {
        std::string text = "<PetChoose><Positions>";
        for (int index = 0; index < count; ++index)
            text += "<Place x=\"" + std::to_string(x + index) + "\" y=\"" + std::to_string(x + 100 + index) + "\"/>";
        return text + "</Positions></PetChoose>";
    };
    PetChooseState state;
    ASSERT_TRUE(LoadSceneText(state, scene(PetChooseState::kPositionCount + 1, 10)));
    for (int index = 0; index < PetChooseState::kPositionCount; ++index)
    {
        EXPECT_EQ(state.GetPosition(index)[0], 10 + index) << index;
        EXPECT_EQ(state.GetPosition(index)[1], 110 + index) << index;
    }
    EXPECT_EQ(state.GetPetMenu(), nullptr);

    ASSERT_TRUE(LoadSceneText(state, scene(2, 50)));
    for (int index = 0; index < PetChooseState::kPositionCount; ++index)
    {
        const int x = index < 2 ? 50 : 10;
        EXPECT_EQ(state.GetPosition(index)[0], x + index) << index;
        EXPECT_EQ(state.GetPosition(index)[1], x + 100 + index) << index;
    }
}

// While the pet swaps, the info box's buttons, the menu and the notice have
// nothing to say: what they send then changes nothing.
TEST_F(PetChooseStateTest, MessagesWhileThePetSwapsChangeNothing)
{
    PetChooseState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(UntilChoosing(state));
    state->GetPetMenu()->Send("Selected", 5);
    ASSERT_EQ(state->GetPhase(), PetChooseState::kSwitching);

    state->GetInfoBox()->Send("OkClicked");
    state->GetInfoBox()->Send("BackClicked");
    state->GetPetMenu()->Send("Selected", 0);
    state->GetSpecialMessageBox()->Send("OkClicked");
    EXPECT_EQ(state->GetPhase(), PetChooseState::kSwitching);
    EXPECT_EQ(state->GetChosenBreed(), 4);
    EXPECT_EQ(state->GetLastEntry(), 5);
    EXPECT_EQ(state->GetTitleText().GetText(), "Choose your pet");
    EXPECT_TRUE(m_harness.PendingState().empty());

    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == PetChooseState::kEntering; }, kSwapSteps, kTenth));
    EXPECT_EQ(GameData::Instance()->GetBreed(), 4);
}
