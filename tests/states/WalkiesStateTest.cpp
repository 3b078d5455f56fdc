#include "states/WalkiesState.h"
#include "tests/states/FrontEndHarness.h"
#include "tests/states/StateTestSupport.h"

#include "core/FileSystem.h"
#include "core/Random.h"
#include "core/XmlParser.h"
#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "pet/Butterfly.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/InfoBox.h"
#include "states/base/NDSHud.h"
#include "states/base/SceneXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace walkiesstatetest
{
// Where the courtyard leaves avatar and pet on every walk.
constexpr int kAvatarStartX = 400;
constexpr int kAvatarStartY = 400;
// The middle of the command gauge on the virtual screen.
constexpr int kGaugeX = 384 + 128;
constexpr int kGaugeY = 696 + 16;
constexpr int kSaturday = 6;
constexpr int kFirstCatBreed = 4;

struct MapPixel
{
    int x = -1;
    int y = -1;
};

std::string Text(const char* key)
{
    return NDSTextManager::Instance()->GetText(key);
}

bool Shows(const NDSTextBox& box, const std::string& text)
{
    return !text.empty() && box.GetText().find(text) != std::string::npos;
}

class WalkiesStateTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    WalkiesState* Start(const char* name = "WalkiesState1")
    {
        if (!m_harness.Start(name))
            return nullptr;
        MakeHealthyPet();
        GameData::Instance()->UnlockAll();
        m_harness.Step();
        return CurrentStateAs<WalkiesState>();
    }

    // Leaves the current state for another by name, without the fade.
    WalkiesState* SwitchTo(const char* name)
    {
        GameLoop::Instance()->SetPendingState(name, GameLoop::kRequestScreen, 0);
        GameLoop::Instance()->SwitchToPendingNow();
        m_harness.Step();
        m_harness.Step();
        return CurrentStateAs<WalkiesState>();
    }

    // Back to the courtyard and in again: the walk is built anew.
    WalkiesState* Reenter(const char* name)
    {
        SwitchTo("MainMenuState");
        return SwitchTo(name);
    }

    // The models stand in world space, which the walk's camera maps onto the
    // map before the view scrolls it.
    static void PutAvatarAt(WalkiesState& state, MapPixel at)
    {
        NDSCameraManager::Instance()->GetCamera()->Apply();
        const Vector3 world = IsoState::ScreenToWorld(at.x, at.y);
        Avatar::Instance()->SetPosition(world.x, world.y, world.z);
        state.avatarX = at.x;
        state.avatarY = at.y;
    }

    static void PutPetAt(WalkiesState& state, MapPixel at)
    {
        NDSCameraManager::Instance()->GetCamera()->Apply();
        const Vector3 world = IsoState::ScreenToWorld(at.x, at.y);
        Pet::Instance()->PlaceAt(world.x, world.y, world.z);
        state.petX = at.x;
        state.petY = at.y;
    }

    // The middle of the first tile with the code.
    static MapPixel FindCell(const WalkiesState& state, int code)
    {
        for (int y = 32; y < state.GetMapHeight(); y += 64)
        {
            for (int x = 32; x < state.GetMapWidth(); x += 64)
            {
                if (state.GetCellCode(x, y) == code)
                    return {x, y};
            }
        }
        return {};
    }

    // The entry of that kind that today's finds (or list position) name.
    static int FindEntry(WalkiesState& state, int kind, int value)
    {
        const auto& list = state.GetAttractions();
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (list[i].kind == kind && list[i].value == value)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Nothing pulls the pet: every point far off the map, whatever pulled it
    // let go, no point left cooling down and the gauge out of sight.
    void Calm(WalkiesState& state)
    {
        auto& list = state.GetAttractions();
        std::vector<bool> active;
        for (const WalkiesAttraction& attraction : list)
            active.push_back(attraction.active);
        state.GetPath()->ReleaseAttraction(state.avatarX, state.avatarY);
        for (size_t i = 0; i < list.size(); ++i)
        {
            list[i].x = -100000;
            list[i].y = -100000;
            list[i].coolDown = 0.0f;
            list[i].active = active[i];
        }
        state.GetCommandHud()->Hide();
        m_harness.RunUntil([&] { return state.GetCommandHud()->IsHidden(); }, 90);
    }

    // The first walk started, with nothing to attract the pet, and the avatar
    // put away from the start so that the view has scrolled off the map's
    // corner; 30 frames let the pet follow and the view catch up.
    WalkiesState* StartAwayFromTheCorner()
    {
        WalkiesState* state = Start();
        if (state == nullptr)
            return nullptr;
        Calm(*state);
        PutAvatarAt(*state, {1000, 800});
        state->ScrollView(1.0f);
        m_harness.Steps(30);
        return state;
    }

    // One attraction under the pet's nose and every other far away: that one
    // pulls the pet in the next frame.
    void Pull(WalkiesState& state, int index)
    {
        Calm(state);
        if (index >= 0)
        {
            auto& chosen = state.GetAttractions()[static_cast<size_t>(index)];
            chosen.x = state.petX;
            chosen.y = state.petY;
        }
        m_harness.Step();
    }

    // What the last frame drew of an attraction, or null.
    static const WalkiesState::DrawnItem* Drawn(const WalkiesState& state, int index)
    {
        for (const WalkiesState::DrawnItem& item : state.GetDrawnItems())
        {
            if (item.index == index)
                return &item;
        }
        return nullptr;
    }

    // The brightness of every fourth pixel across and down a box of the screen.
    std::vector<int> Brightness(int left, int top, int right, int bottom) const
    {
        std::vector<int> brightness;
        for (int y = top; y <= bottom; y += 4)
        {
            for (int x = left; x <= right; x += 4)
            {
                const RwRGBA pixel = m_harness.Pixel(x, y);
                brightness.push_back(pixel.red + pixel.green + pixel.blue);
            }
        }
        return brightness;
    }

    // How many samples of two pictures of the same box differ plainly.
    static int Changed(const std::vector<int>& one, const std::vector<int>& other)
    {
        int changed = 0;
        for (size_t i = 0; i < one.size() && i < other.size(); ++i)
            changed += std::abs(one[i] - other[i]) > 60 ? 1 : 0;
        return changed;
    }

    static void PassCommand(WalkiesState& state)
    {
        NDSHud* hud = state.GetCommandHud();
        hud->Dispatch(hud->GetMessageId("CommandPassed"), NDSHud::kNone);
    }

    ScreenHarness m_harness{HouseScreenOptions()};
};

TEST_F(WalkiesStateTest, EachWalkOpensItsOwnMapWithTheAvatarAtTheStoredStart)
{
    const struct
    {
        const char* name;
        int walk;
        const char* folder;
        int width;
        int height;
    } cases[] = {
        {"WalkiesState1", 0, "Map01", 32 * 64, 24 * 64},
        {"WalkiesState2", 1, "Map02", 36 * 64, 24 * 64},
        {"WalkiesState3", 2, "Map03", 32 * 64, 28 * 64},
        {"WalkiesState4", 3, "Map04", 36 * 64, 28 * 64},
    };
    ASSERT_NE(Start("WalkiesState1"), nullptr) << m_harness.Log();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WalkiesState* state = SwitchTo(c.name);
        ASSERT_NE(state, nullptr) << m_harness.Log();
        EXPECT_STREQ(state->GetName(), c.name);
        EXPECT_EQ(state->GetWalkIndex(), c.walk);
        EXPECT_NE(FileSystem::Instance()->ResolvePath("<map>\\Map.xml").find(c.folder), std::string::npos);
        ASSERT_NE(state->GetWalkGrid(), nullptr);
        EXPECT_EQ(state->GetMapWidth(), c.width);
        EXPECT_EQ(state->GetMapHeight(), c.height);
        EXPECT_NEAR(state->avatarX, kAvatarStartX, 2);
        EXPECT_NEAR(state->avatarY, kAvatarStartY, 2);
        EXPECT_TRUE(state->IsWalkable(state->avatarX, state->avatarY));
        EXPECT_GT(state->GetLostCount(), 0);
        EXPECT_GT(state->GetBonusCount(), 0);
        EXPECT_GT(state->GetMapCount(), 0);
        EXPECT_STREQ(state->GetBackState(), "MainMenuState");
        EXPECT_TRUE(state->GetInfoBox()->GetOkButton()->IsEnabled());
        // The gauge goes out of sight until something pulls the pet.
        EXPECT_TRUE(state->GetPath()->HasAttraction() || !state->GetCommandHud()->IsVisible());
        EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), WalkiesPath::kAnimationRun);
        EXPECT_TRUE(m_harness.LogContains("InitialAvatar: 400 400"));
        EXPECT_TRUE(m_harness.LogContains("WalkiesInfo: " + std::to_string(c.walk)));
        // Its own overlay sprites are there.
        EXPECT_FALSE(state->GetOverlaySprites().empty());
    }
    // The finds are today's, taken down to points of this map's lists.
    WalkiesState* state = CurrentStateAs<WalkiesState>();
    WalkiesInfo expected;
    GameData::Instance()->GetWalkiesInfo(&expected, 3, state->GetBonusCount(), state->GetLostCount(),
                                         state->GetMapCount());
    EXPECT_EQ(state->GetFinds().lostRoll, expected.lostRoll);
    EXPECT_EQ(state->GetFinds().bonusRoll, expected.bonusRoll);
    EXPECT_EQ(state->GetFinds().lostValue, expected.lostValue);
    EXPECT_GE(state->GetFinds().lostRoll, 0);
    EXPECT_LT(state->GetFinds().lostRoll, state->GetLostCount());
    // Walk 4 leads to no further walk: it has no map pieces.
    EXPECT_EQ(state->GetFinds().mapRoll, -1);
    // Every file the walks read is there and sound.
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

// A "<map>" some reader left behind must not lead a walk into another
// walk's folder: the walk reads its own map, tiles and grid.
TEST_F(WalkiesStateTest, AMapShortcutLeftBehindDoesNotLeadTheWalkIntoAnotherFolder)
{
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    SwitchTo("MainMenuState");
    FileSystem::Instance()->AddShortcut(WalkiesState::kMapShortcut, "<PP>\\Walkies\\Map04");
    WalkiesState* state = SwitchTo("WalkiesState1");
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_NE(FileSystem::Instance()->ResolvePath("<map>\\Map.xml").find("Map01"), std::string::npos);
    EXPECT_EQ(state->GetMapWidth(), 32 * 64);
    EXPECT_EQ(state->GetMapHeight(), 24 * 64);
}

TEST_F(WalkiesStateTest, AStoredStartOffTheWalkableGroundFallsBackToTheMapsOwnStart)
{
    // The hedge at the map's corner, under both or under either of them.
    const struct
    {
        MapPixel avatar;
        MapPixel pet;
    } cases[] = {
        {{10, 10}, {10, 10}},
        {{kAvatarStartX, kAvatarStartY}, {10, 10}},
        {{10, 10}, {kAvatarStartX, kAvatarStartY}},
    };
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.avatar.x << "," << c.avatar.y << " / " << c.pet.x << "," << c.pet.y);
        const int errors = m_harness.Errors();
        GameData::Instance()->StoreWalkiesStart(c.avatar.x, c.avatar.y, c.pet.x, c.pet.y);
        WalkiesState* state = Reenter("WalkiesState1");
        ASSERT_NE(state, nullptr);
        EXPECT_GT(m_harness.Errors(), errors);
        EXPECT_TRUE(m_harness.LogContains("lies off the walkable ground")) << m_harness.Log();
        EXPECT_NEAR(state->avatarX, kAvatarStartX, 2);
        EXPECT_NEAR(state->avatarY, kAvatarStartY, 2);
        EXPECT_TRUE(state->IsWalkable(state->avatarX, state->avatarY));
        EXPECT_TRUE(state->IsWalkable(state->petX, state->petY));
        // The pet at the map's start for it, below the avatar (it may have
        // taken a step since).
        EXPECT_NEAR(state->petX, kAvatarStartX, 30);
        EXPECT_NEAR(state->petY, kAvatarStartY + 120, 30);
    }

    // A map whose own start for the avatar differs across and down.
    std::ifstream file(m_harness.ProjectDisk("Walkies/Map01/Map.xml"));
    std::stringstream text;
    text << file.rdbuf();
    std::string map = text.str();
    const std::string start = R"(<StartScreenPosition x="200" y="200"/>)";
    const size_t at = map.find(start);
    ASSERT_NE(at, std::string::npos);
    map.replace(at, start.size(), R"(<StartScreenPosition x="215" y="190"/>)");
    m_harness.WriteProjectFile("Walkies/Map01/Map.xml", map);
    GameData::Instance()->StoreWalkiesStart(10, 10, 10, 10);
    WalkiesState* state = Reenter("WalkiesState1");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(std::make_pair(state->avatarX, state->avatarY), std::make_pair(430, 380));
}

// The courtyard, the shop and the arena store where the walk goes on in map
// pixels. The avatar stands on exactly that pixel, in the first picture and
// after its first frame, so leaving and coming back does not move it; the
// first picture already shows the view on it, as the frame after does; and
// every picture draws the avatar on its pixel of the ground, also while the
// view scrolls.
TEST_F(WalkiesStateTest, TheAvatarStandsOnTheStoredPixelAndEveryPictureDrawsItThere)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int right = state->GetMapWidth() - 1024;
    const int bottom = state->GetMapHeight() - 768;
    const struct
    {
        int avatarX, avatarY, petX, petY;
        int viewX, viewY;
    } cases[] = {
        // The view leans a third of the way to the pet and sits 80 higher.
        {600, 699, 600, 750, 600 - 512, 699 + 17 - 80 - 384},
        {1900, 1400, 1900, 1400, right, bottom},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.avatarX << ", " << c.avatarY);
        GameData::Instance()->StoreWalkiesStart(c.avatarX, c.avatarY, c.petX, c.petY);
        GameLoop::Instance()->SetPendingState("WalkiesState1", GameLoop::kRequestScreen, 0);
        GameLoop::Instance()->SwitchToPendingNow();
        // Entered and drawn, not yet updated; then a frame later.
        for (const char* when : {"first picture", "next frame"})
        {
            m_harness.Step();
            state = CurrentStateAs<WalkiesState>();
            ASSERT_NE(state, nullptr) << when;
            EXPECT_EQ(std::make_pair(state->avatarX, state->avatarY), std::make_pair(c.avatarX, c.avatarY)) << when;
            EXPECT_EQ(std::make_pair(state->GetViewX(), state->GetViewY()), std::make_pair(c.viewX, c.viewY)) << when;
            EXPECT_EQ(DrawnAvatarMapPixel(*state), std::make_pair(c.avatarX, c.avatarY)) << when;
        }
    }

    // Put straight back across the map: in every frame the view catches up,
    // the avatar is drawn on its pixel of the ground drawn.
    PutAvatarAt(*state, {600, 699});
    for (int step = 0; step < 3; ++step)
    {
        const std::pair<int, int> view(state->GetViewX(), state->GetViewY());
        m_harness.Step();
        ASSERT_NE(std::make_pair(state->GetViewX(), state->GetViewY()), view) << "the view stood still at " << step;
        EXPECT_EQ(DrawnAvatarMapPixel(*state), std::make_pair(state->avatarX, state->avatarY)) << step;
    }
}

TEST_F(WalkiesStateTest, SoundsOfThePullingThingsFollowTheSpecies)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    NDSSoundEngine* sound = NDSSoundEngine::Instance();
    EXPECT_EQ(state->GetButterflyVoice(), sound->GetSound(WalkiesState::kDogSniffSound));
    EXPECT_EQ(state->GetFindVoice(), sound->GetSound(WalkiesState::kDogSniffSound));
    EXPECT_EQ(state->GetCanVoice(), sound->GetSound(WalkiesState::kCanSound));
    EXPECT_NE(state->GetCanVoice(), nullptr);

    GameData::Instance()->SetBreedAndCharacter(kFirstCatBreed, 0);
    state = Reenter("WalkiesState1");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetButterflyVoice(), sound->GetSound(WalkiesState::kCatSniffSound));
    EXPECT_EQ(state->GetFindVoice(), sound->GetSound(WalkiesState::kCatSniffSound));
    EXPECT_NE(state->GetFindVoice(), nullptr);
}

TEST_F(WalkiesStateTest, ABreedPartWithListsReplacesTheRootsListsAndOneWithoutKeepsThem)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const char* text = R"(<Scene>
  <Cans><Can x="100" y="110"/><Can x="120" y="130"/></Cans>
  <Lost><Item x="300" y="310"/></Lost>
  <Maps><Piece x="400" y="410"/><Piece x="420" y="430"/></Maps>
  <Bonus><Toy x="500" y="510"/><Toy x="520" y="530"/><Toy x="540" y="550"/></Bonus>
  <DogOnly><Lost><Item x="600" y="610"/><Item x="620" y="630"/></Lost></DogOnly>
  <CatOnly><Pet/></CatOnly>
</Scene>)";
    XmlParser parser;
    const std::unique_ptr<XmlNode> root = parser.ParseText(text, static_cast<int>(std::strlen(text)));
    ASSERT_NE(root, nullptr);

    state->LoadScene(root.get());
    // No butterflies: none drawn, none counted.
    ASSERT_EQ(state->GetAttractions().size(), 8u);
    EXPECT_EQ(state->GetAttractions()[0].kind, kAttractionCan);
    EXPECT_EQ(state->GetAttractions()[2].kind, kAttractionLostItem);
    EXPECT_EQ(state->GetAttractions()[2].x, 300);
    EXPECT_EQ(state->GetAttractions()[7].kind, kAttractionBonus);
    EXPECT_EQ(state->GetAttractions()[7].value, 2);
    EXPECT_TRUE(state->GetAttractions()[7].active);
    EXPECT_EQ(state->GetLostCount(), 1);
    EXPECT_EQ(state->GetMapCount(), 2);
    EXPECT_EQ(state->GetBonusCount(), 3);

    // A dog reads its part after the root: its lists are all there is.
    state->LoadScene(root->FindChild("DogOnly"));
    ASSERT_EQ(state->GetAttractions().size(), 2u);
    EXPECT_EQ(state->GetAttractions()[1].x, 620);
    EXPECT_EQ(state->GetAttractions()[1].value, 1);
    EXPECT_EQ(state->GetLostCount(), 2);
    EXPECT_EQ(state->GetBonusCount(), 0);
    EXPECT_EQ(state->GetFinds().bonusRoll, -1);

    // A part without lists of its own leaves the lists read before it.
    state->LoadScene(root.get());
    state->LoadScene(root->FindChild("CatOnly"));
    EXPECT_EQ(state->GetAttractions().size(), 8u);
    EXPECT_EQ(state->GetBonusCount(), 3);

    // A point far off any map is held where measuring from it cannot
    // overflow, and the walk goes on drawing and following it.
    const char* far = R"(<Scene><Cans><Can x="99999999999" y="-3000000000"/></Cans></Scene>)";
    ASSERT_TRUE(LoadSceneText(*state, far));
    ASSERT_EQ(state->GetAttractions().size(), 1u);
    EXPECT_EQ(state->GetAttractions()[0].x, SceneXml::kFarOff);
    EXPECT_EQ(state->GetAttractions()[0].y, -SceneXml::kFarOff);
    EXPECT_TRUE(m_harness.LogContains("WalkiesState: x=\"99999999999\" of Can lies far off any screen"))
        << m_harness.Log();
    m_harness.Step();
    EXPECT_EQ(m_harness.CurrentState(), "WalkiesState1");
}

// A scene read anew replaces the list the path points into: the point the
// pet was heading for is gone, and the walk goes on with the new list.
TEST_F(WalkiesStateTest, NewListsDropThePointThePetWasHeadingFor)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_GE(state->GetAttractions().size(), 2u);
    const int last = static_cast<int>(state->GetAttractions().size()) - 1;
    state->GetAttractions()[static_cast<size_t>(last)].kind = kAttractionCan;
    Pull(*state, last);
    ASSERT_EQ(state->GetPath()->GetAttraction(), last);

    ASSERT_TRUE(LoadSceneText(*state, R"(<Scene><Cans><Can x="-100000" y="-100000"/></Cans></Scene>)"));
    ASSERT_EQ(state->GetAttractions().size(), 1u);
    EXPECT_FALSE(state->GetPath()->HasAttraction());
    for (int step = 0; step < 30; ++step)
        m_harness.Step();
    EXPECT_FALSE(state->GetPath()->HasAttraction());
    EXPECT_EQ(m_harness.CurrentState(), "WalkiesState1");
}

// The view leans a third of the way toward the pet (at most 600 by 400
// pixels away), sits 80 pixels higher, and never shows beyond the map.
TEST_F(WalkiesStateTest, TheViewLeansTowardThePetAndStaysOnTheMap)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int right = state->GetMapWidth() - 1024;
    const int bottom = state->GetMapHeight() - 768;
    const struct
    {
        int avatarX, avatarY, petX, petY;
        int viewX, viewY;
    } cases[] = {
        {1000, 800, 1000, 800, 1000 - 512, 800 - 80 - 384},
        {1000, 800, 1300, 800, 1100 - 512, 800 - 80 - 384},
        {1000, 800, 1900, 1700, 1200 - 512, 800 + 133 - 80 - 384},
        {1000, 800, 0, 0, 800 - 512, 800 - 133 - 80 - 384},
        // A third truncates toward zero.
        {1000, 800, 900, 700, 1000 - 33 - 512, 800 - 33 - 80 - 384},
        // Clamped at every edge.
        {100, 100, 100, 100, 0, 0},
        {state->GetMapWidth() - 50, state->GetMapHeight() - 50, state->GetMapWidth() - 50,
         state->GetMapHeight() - 50, right, bottom},
        {100, state->GetMapHeight() - 50, 2000, state->GetMapHeight() - 50, 0, bottom},
    };
    for (const auto& c : cases)
    {
        state->avatarX = c.avatarX;
        state->avatarY = c.avatarY;
        state->petX = c.petX;
        state->petY = c.petY;
        state->ScrollView(1.0f);
        EXPECT_EQ(state->GetViewX(), c.viewX) << c.avatarX << "," << c.avatarY << " / " << c.petX << "," << c.petY;
        EXPECT_EQ(state->GetViewY(), c.viewY) << c.avatarX << "," << c.avatarY << " / " << c.petX << "," << c.petY;
    }
    // A step follows an eighth of the way.
    state->avatarX = state->petX = 1000;
    state->avatarY = state->petY = 800;
    state->ScrollView(1.0f);
    state->avatarX = state->petX = 1800;
    state->ScrollView(0.125f);
    EXPECT_EQ(state->GetViewX(), 488 + 100);
}

TEST_F(WalkiesStateTest, TheAvatarWalksOnlyOnWalkableGroundAndTheViewFollowsWithinTheMap)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Up against the hedge along the top, then left toward the way back.
    for (const int key : {platform::vk::kUp, platform::vk::kLeft})
    {
        const std::pair<int, int> before(state->avatarX, state->avatarY);
        m_harness.KeyDown(key);
        for (int step = 0; step < 120; ++step)
        {
            m_harness.Step();
            ASSERT_TRUE(state->IsWalkable(state->avatarX, state->avatarY)) << key << " " << step;
            ASSERT_GE(state->GetViewX(), 0);
            ASSERT_GE(state->GetViewY(), 0);
            ASSERT_LE(state->GetViewX(), state->GetMapWidth() - 1024);
            ASSERT_LE(state->GetViewY(), state->GetMapHeight() - 768);
            ASSERT_GE(state->GetBobAngle(), 0.0f);
            ASSERT_LT(state->GetBobAngle(), 360.0f);
        }
        m_harness.KeyUp(key);
        EXPECT_NE(std::make_pair(state->avatarX, state->avatarY), before) << "no step taken for " << key;
        if (m_harness.CurrentState() != "WalkiesState1" || !m_harness.PendingState().empty())
            break;
    }
    EXPECT_TRUE(m_harness.LogContains("InitialAvatar")) << m_harness.Log();
}

TEST_F(WalkiesStateTest, ThePetRunsItsPathAndEverySecondTrainsItsWalking)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Nothing pulls the pet in this test.
    Calm(*state);
    PetBehaviour* pet = PetBehaviour::Instance();
    const int walking = pet->GetProperty(kPropertyAbility, kAbilityWalk)->GetValue();
    const int energy = pet->GetProperty(kPropertyEnergy)->GetValue();
    const int startX = state->petX;
    const int startY = state->petY;
    bool moved = false;
    for (int step = 0; step < 150; ++step)
    {
        m_harness.Step();
        moved = moved || state->petX != startX || state->petY != startY;
    }
    EXPECT_TRUE(moved);
    // Its animation plays at the pace the path sets, and its map pixel is
    // where its model stands. After the frame the camera shows the view, so
    // the model projects to its map pixel less the view's scroll.
    for (int step = 0; step < 5; ++step)
    {
        const int animation = Pet::Instance()->GetCurrentAnimation();
        const float before = PetAnimationTime(animation);
        m_harness.Step();
        const float after = PetAnimationTime(animation);
        if (after > before && Pet::Instance()->GetCurrentAnimation() == animation)
        {
            EXPECT_NEAR(after - before, ScreenHarness::kStep * state->GetPath()->GetSpeed(), 1e-4f) << step;
        }
        const Vector3& feet = Pet::Instance()->GetPosition();
        int pixel[2] = {};
        IsoState::WorldToScreen(pixel, feet.x, feet.y, feet.z);
        EXPECT_EQ(std::make_pair(state->petX, state->petY),
                  std::make_pair(pixel[0] + state->GetViewX(), pixel[1] + state->GetViewY()))
            << step;
    }
    EXPECT_GT(pet->GetProperty(kPropertyAbility, kAbilityWalk)->GetValue(), walking);
    EXPECT_LT(pet->GetProperty(kPropertyEnergy)->GetValue(), energy);
    EXPECT_FALSE(state->GetPath()->HasAttraction());
}

// Whatever music was left on, a walk plays the outdoor tune.
TEST_F(WalkiesStateTest, AWalkPlaysTheOutdoorMusic)
{
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    NDSSoundEngine* sound = NDSSoundEngine::Instance();
    sound->StopMusic();
    sound->PlayMusic(BaseState::kMusicIndoor);
    m_harness.Step();
    EXPECT_EQ(sound->GetCurrentMusic(), BaseState::kMusicOutdoor);
    EXPECT_TRUE(sound->IsMusicPlaying());
}

// The day ends on a walk as anywhere: its box opens over the walk.
TEST_F(WalkiesStateTest, TheEndOfTheDayOpensItsBoxOnAWalk)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_FALSE(state->GetMessageBox()->visible);
    GameData::Instance()->SetTime(18, 0);
    m_harness.Step();
    EXPECT_TRUE(state->GetMessageBox()->visible);
    EXPECT_EQ(state->GetMessageBox()->GetTitleText().GetText(), Text("EndOfDayBox"));
    // Drawn over the walk, its Ok goes on to save the day.
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn(Text("EndOfDayBox")));
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_EQ(m_harness.PendingState(), "SaveState");
    EXPECT_FALSE(GameLoop::Instance()->IsPaused(GameLoop::kMainScreen));
}

TEST_F(WalkiesStateTest, ACanPullsWithItsSoundAndTheComeCommandAndIsAlwaysDrawn)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int can = FindEntry(*state, kAttractionCan, 0);
    ASSERT_GE(can, 0);
    Pull(*state, can);
    ASSERT_EQ(state->GetPath()->GetAttraction(), can);
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kCome);
    EXPECT_FALSE(state->GetCommandHud()->IsHidden());
    ASSERT_NE(state->GetCanVoice(), nullptr);
    EXPECT_TRUE(state->GetCanVoice()->IsPlaying());
    // The gauge shows the command once it has come in.
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetCommandHud()->IsVisible(); }, 90));
    m_harness.Step();
    const std::string come = NDSHud::GetCommandText(NDSHud::kCome);
    ASSERT_FALSE(come.empty());
    EXPECT_TRUE(m_harness.TextDrawn(come)) << come;
    // Stopped, it plays again while the can still pulls.
    state->GetCanVoice()->Stop();
    m_harness.Step();
    EXPECT_TRUE(state->GetCanVoice()->IsPlaying());
    // It plays on from frame to frame, not started afresh.
    m_harness.Step();
    EXPECT_GT(PlayCursor(state->GetCanVoice()), 0u);

    const WalkiesState::DrawnItem* item = Drawn(*state, can);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->frame, kAttractionCan - 1);
    // It bobs above its place from frame to frame.
    const auto lift = [&] {
        const WalkiesState::DrawnItem* drawn = Drawn(*state, can);
        const WalkiesAttraction& point = state->GetAttractions()[static_cast<size_t>(can)];
        return drawn == nullptr ? 0 : point.y - state->GetViewY() - drawn->y;
    };
    std::vector<int> lifts;
    for (int step = 0; step < 10; ++step)
    {
        lifts.push_back(lift());
        m_harness.Step();
    }
    EXPECT_GT(*std::max_element(lifts.begin(), lifts.end()), *std::min_element(lifts.begin(), lifts.end()));
    // Every can is drawn, pulling or not; no find is while none pulls.
    for (size_t i = 0; i < state->GetAttractions().size(); ++i)
    {
        const int kind = state->GetAttractions()[i].kind;
        EXPECT_EQ(Drawn(*state, static_cast<int>(i)) != nullptr, kind == kAttractionCan) << i;
    }
}

TEST_F(WalkiesStateTest, FindsAreDrawnOnlyWhileTheyPullAndInFrontOnlyBelowTheAvatar)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int lost = FindEntry(*state, kAttractionLostItem, state->GetFinds().lostRoll);
    const int can = FindEntry(*state, kAttractionCan, 0);
    ASSERT_GE(lost, 0);
    ASSERT_GE(can, 0);
    auto& list = state->GetAttractions();
    // The find lies in sight but the pet is far from it: not drawn, while a
    // can in sight is.
    Calm(*state);
    list[static_cast<size_t>(lost)].x = state->GetViewX() + 900;
    list[static_cast<size_t>(lost)].y = state->GetViewY() + 700;
    list[static_cast<size_t>(can)].x = state->GetViewX() + 1000;
    list[static_cast<size_t>(can)].y = state->avatarY - 16;
    m_harness.Step();
    ASSERT_FALSE(state->GetPath()->HasAttraction());
    EXPECT_EQ(Drawn(*state, lost), nullptr);
    // Its foot (y + 16) level with the avatar: behind the models.
    const WalkiesState::DrawnItem* item = Drawn(*state, can);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->itemDepth, WalkiesState::kBackItemDepth);
    EXPECT_EQ(item->shadowDepth, WalkiesState::kBackItemDepth + 1);
    EXPECT_EQ(item->x, 1000);
    list[static_cast<size_t>(can)].y = state->avatarY - 15;
    m_harness.Step();
    item = Drawn(*state, can);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->itemDepth, WalkiesState::kFrontItemDepth);
    EXPECT_EQ(item->shadowDepth, WalkiesState::kFrontItemDepth + 1);

    // Pulling the pet, the find shows with its own frame.
    Pull(*state, lost);
    ASSERT_EQ(state->GetPath()->GetAttraction(), lost);
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kFetch);
    item = Drawn(*state, lost);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->frame, kAttractionLostItem - 1);
    ASSERT_NE(state->GetFindVoice(), nullptr);
    EXPECT_TRUE(state->GetFindVoice()->IsPlaying());
}

// Each item shows its own frame of the items picture, a 64-pixel square
// centred on its point (lifted by the bob), over a half-dark shadow twice
// the square's size.
TEST_F(WalkiesStateTest, AnItemShowsItsOwnFrameCentredOnItsPointOverItsShadow)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // The plain fields of the frames: the can grey, the lost item gold.
    const RwRGBA canColour{192, 192, 200, 255};
    const RwRGBA lostColour{208, 160, 64, 255};
    const int can = FindEntry(*state, kAttractionCan, 0);
    const int lost = FindEntry(*state, kAttractionLostItem, state->GetFinds().lostRoll);
    ASSERT_GE(can, 0);
    ASSERT_GE(lost, 0);
    const auto expectSquare = [&](int index, const RwRGBA& colour) {
        const WalkiesState::DrawnItem* item = Drawn(*state, index);
        ASSERT_NE(item, nullptr);
        for (const int dx : {-24, 24})
        {
            for (const int dy : {-24, 24})
                EXPECT_TRUE(PixelNear(m_harness.Pixel(item->x + dx, item->y + dy), colour, 24)) << dx << "," << dy;
        }
        for (const int dx : {-44, 44})
            EXPECT_FALSE(PixelNear(m_harness.Pixel(item->x + dx, item->y), colour, 40)) << dx;
    };

    // The can on open ground left of the avatar, in front of the models.
    Calm(*state);
    auto& point = state->GetAttractions()[static_cast<size_t>(can)];
    point.x = state->GetViewX() + 200;
    point.y = state->GetViewY() + 600;
    m_harness.Step();
    expectSquare(can, canColour);
    // Its shadow, half dark, lies around its foot: on both sides of the
    // square from 48 pixels above the foot down to the foot, and is gone 40
    // pixels below it. The ground of the same row 100 pixels off is the
    // measure.
    const int footX = point.x - state->GetViewX();
    const int footY = point.y - state->GetViewY() + WalkiesState::kItemFootOffset;
    const auto brightness = [&](int x, int y) {
        const RwRGBA pixel = m_harness.Pixel(x, y);
        return pixel.red + pixel.green + pixel.blue;
    };
    const struct
    {
        int dy;
        double least;
        double most;
    } rows[] = {{-48, 0.6, 0.9}, {0, 0.6, 0.85}, {40, 0.95, 1.05}};
    for (const auto& row : rows)
    {
        const int y = footY + row.dy;
        const double ground = (brightness(footX - 100, y) + brightness(footX + 100, y)) / 2.0;
        ASSERT_GT(ground, 0.0);
        for (const int dx : {-36, 36})
        {
            const double share = brightness(footX + dx, y) / ground;
            EXPECT_GE(share, row.least) << dx << "," << row.dy;
            EXPECT_LE(share, row.most) << dx << "," << row.dy;
        }
    }

    // A lost item pulling the pet: gold.
    Pull(*state, lost);
    ASSERT_EQ(state->GetPath()->GetAttraction(), lost);
    expectSquare(lost, lostColour);
}

TEST_F(WalkiesStateTest, TheButterflyFliesAroundTheButterflyPointNearestTheViewCentre)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    auto& list = state->GetAttractions();
    Calm(*state);
    const int first = FindEntry(*state, kAttractionButterfly, 0);
    const int second = FindEntry(*state, kAttractionButterfly, 1);
    ASSERT_GE(second, 0);
    const int centreX = state->GetViewX() + 512;
    const int centreY = state->GetViewY() + 384;
    list[static_cast<size_t>(first)].x = centreX + 1500;
    list[static_cast<size_t>(first)].y = centreY;
    list[static_cast<size_t>(second)].x = centreX + 1400;
    list[static_cast<size_t>(second)].y = centreY;
    m_harness.Step();
    EXPECT_EQ(state->GetDrawnButterflyPoint(), second);
    // It flies its loop, frame by frame.
    Butterfly* butterfly = state->GetButterfly();
    ASSERT_TRUE(butterfly->IsPlaced());
    float x = 0.0f;
    float y = 0.0f;
    butterfly->GetOffset(&x, &y);
    m_harness.Step();
    float nextX = 0.0f;
    float nextY = 0.0f;
    butterfly->GetOffset(&nextX, &nextY);
    EXPECT_TRUE(nextX != x || nextY != y);
    // Beyond the reach (10,000,000 squared pixels) none is drawn.
    list[static_cast<size_t>(second)].x = centreX + 3200;
    list[static_cast<size_t>(first)].x = centreX + 3163;
    m_harness.Step();
    EXPECT_EQ(state->GetDrawnButterflyPoint(), -1);
    // Butterflies are drawn by the butterfly, never as items.
    EXPECT_EQ(Drawn(*state, first), nullptr);
    EXPECT_EQ(Drawn(*state, second), nullptr);
}

// The reach is measured from the middle of the view, both ways: a point
// inside it flies its butterfly around the point's place on the screen.
TEST_F(WalkiesStateTest, TheButterflyReachIsMeasuredFromTheViewCentreAndItFliesAroundItsPoint)
{
    WalkiesState* state = StartAwayFromTheCorner();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Frames without time: the pet stands still and the view comes to rest.
    m_harness.Steps(60, 0.0f);
    ASSERT_GT(state->GetViewX(), 0);
    ASSERT_GT(state->GetViewY(), 0);
    const int point = FindEntry(*state, kAttractionButterfly, 0);
    ASSERT_GE(point, 0);
    auto& place = state->GetAttractions()[static_cast<size_t>(point)];
    const struct
    {
        int dx, dy;
        bool drawn;
    } cases[] = {
        // 3000 squared and 1000 squared make the reach exactly: out.
        {3000, 999, true},
        {3000, 1000, false},
        {-999, -3000, true},
        {-1000, -3000, false},
        {-3000, 999, true},
        {999, -3000, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        const int viewX = state->GetViewX();
        const int viewY = state->GetViewY();
        place.x = viewX + 512 + c.dx;
        place.y = viewY + 384 + c.dy;
        m_harness.Step(0.0f);
        ASSERT_EQ(std::make_pair(state->GetViewX(), state->GetViewY()), std::make_pair(viewX, viewY));
        EXPECT_EQ(state->GetDrawnButterflyPoint(), c.drawn ? point : -1);
        if (!c.drawn)
            continue;
        // The loop's offset is taken around the point on the screen.
        Butterfly* butterfly = state->GetButterfly();
        float x = 0.0f;
        float y = 0.0f;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        butterfly->GetPosition(&x, &y);
        butterfly->GetOffset(&offsetX, &offsetY);
        EXPECT_FLOAT_EQ(x - offsetX, static_cast<float>(place.x - viewX));
        EXPECT_FLOAT_EQ(y - offsetY, static_cast<float>(place.y - viewY));
    }

    // Near the middle of the view its picture shows where it flies, and is
    // gone once the point is out of reach.
    place.x = state->GetViewX() + 512 + 100;
    place.y = state->GetViewY() + 384 + 50;
    m_harness.Steps(2, 0.0f);
    ASSERT_EQ(state->GetDrawnButterflyPoint(), point);
    const ImageSprite* sprite = state->GetButterfly()->GetSprite();
    const int spriteX = sprite->x;
    const int spriteY = sprite->y;
    const auto picture = [&] { return Brightness(spriteX - 40, spriteY - 40, spriteX + 40, spriteY + 40); };
    const std::vector<int> flying = picture();
    place.x = -100000;
    m_harness.Step(0.0f);
    ASSERT_EQ(state->GetDrawnButterflyPoint(), -1);
    EXPECT_GE(Changed(flying, picture()), 10);
}

// A successful call while a find pulls the pet collects it.
TEST_F(WalkiesStateTest, CallingThePetBackFromALostItemPaysTheRewardAndTheItemStaysFoundToday)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int lostValue = state->GetFinds().lostValue;
    const int lost = FindEntry(*state, kAttractionLostItem, state->GetFinds().lostRoll);
    ASSERT_GE(lost, 0);
    Pull(*state, lost);
    ASSERT_EQ(state->GetPath()->GetAttraction(), lost);
    const int money = GameData::Instance()->GetMoney();
    const int confidence = PetBehaviour::Instance()->GetProperty(kPropertyConfidence)->GetValue();

    // Charge the gauge for a second and let go: the call succeeds.
    m_harness.SetStylus(kGaugeX, kGaugeY, true);
    m_harness.Steps(30);
    EXPECT_TRUE(state->stylusLocked);
    m_harness.SetStylus(kGaugeX, kGaugeY, false);
    m_harness.Step();

    const int reward = GameData::Instance()->GetMoney() - money;
    EXPECT_GE(reward, 10);
    EXPECT_LE(reward, 24);
    EXPECT_GT(PetBehaviour::Instance()->GetProperty(kPropertyConfidence)->GetValue(), confidence);
    EXPECT_TRUE(Shows(state->GetInfoBox()->GetTitleText(), Text("Out_Found_Box")));
    const std::string body = NDSTextManager::Instance()->FormatText(
        ("Out_Found_" + std::to_string(lostValue + 1)).c_str(), reward);
    EXPECT_TRUE(Shows(state->GetInfoBox()->GetBodyText(), body)) << state->GetInfoBox()->GetBodyText().GetText();
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), 5);
    EXPECT_TRUE(state->keepInfoBox);
    EXPECT_EQ(state->GetFinds().lostRoll, -1);
    EXPECT_EQ(state->GetFinds().lostValue, -1);
    EXPECT_FALSE(state->GetPath()->HasAttraction());
    EXPECT_FALSE(state->GetAttractions()[static_cast<size_t>(lost)].active);
    EXPECT_TRUE(m_harness.LogContains("FoundLost: " + std::to_string(lostValue))) << m_harness.Log();
    // Its OK on plain ground closes the box, and from then on boxes close
    // again as the avatar walks on.
    InfoBox* box = state->GetInfoBox();
    ASSERT_TRUE(m_harness.RunUntil([&] { return box->GetCurrentHeight() == 5; }, 60));
    box->Send("OkClicked");
    EXPECT_FALSE(state->keepInfoBox);
    EXPECT_EQ(box->GetTargetHeight(), InfoBox::kHidden);
    EXPECT_TRUE(m_harness.PendingState().empty());

    // Out and back in on the same day: still found, and the notice says so.
    state = Reenter("WalkiesState1");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetFinds().lostRoll, -1);
    EXPECT_EQ(state->GetFinds().lostValue, -1);
    state->HandleCell(WalkiesState::kCellLostNotice);
    EXPECT_TRUE(Shows(state->GetInfoBox()->GetBodyText(), Text("Out_Lost_1")));
    // Nothing with that roll can pull the pet any more.
    const int again = FindEntry(*state, kAttractionLostItem, 0);
    Pull(*state, again);
    EXPECT_FALSE(state->GetPath()->HasAttraction());
}

// A lost item pays 10 plus a draw below 15 on the first walk, and the draw
// reaches 5 further on each walk after it.
TEST_F(WalkiesStateTest, ALostItemPaysMoreOnLaterWalks)
{
    const struct
    {
        const char* name;
        int walk;
        int range;
    } cases[] = {{"WalkiesState1", 0, 15}, {"WalkiesState4", 3, 30}};
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    GameData* career = GameData::Instance();
    int highest = 0;
    for (const auto& c : cases)
    {
        for (unsigned int seed = 1; seed <= 3; ++seed)
        {
            SCOPED_TRACE(testing::Message() << c.name << " seed " << seed);
            SwitchTo("MainMenuState");
            career->SetWalkiesInfo(c.walk, 0, 2, -1, -1, -1);
            WalkiesState* state = SwitchTo(c.name);
            ASSERT_NE(state, nullptr);
            ASSERT_EQ(state->GetFinds().lostRoll, 0);
            Pull(*state, FindEntry(*state, kAttractionLostItem, 0));
            ASSERT_TRUE(state->GetPath()->HasAttraction());
            const int money = career->GetMoney();
            // The reward is the first draw of the call.
            RandomSeed(seed);
            const int draw = RandomValue();
            RandomSeed(seed);
            PassCommand(*state);
            const int reward = career->GetMoney() - money;
            EXPECT_EQ(reward, 10 + draw % c.range);
            EXPECT_TRUE(Shows(state->GetInfoBox()->GetBodyText(),
                              NDSTextManager::Instance()->FormatText("Out_Found_3", reward)));
            highest = std::max(highest, reward);
        }
    }
    // The later walks did pay beyond what the first one can.
    EXPECT_GT(highest, 24);
}

TEST_F(WalkiesStateTest, ABonusToyGoesIntoTheInventoryByKindAndSpecies)
{
    const struct
    {
        int breed;
        int kind;
        const char* item;
        const char* body;
    } cases[] = {
        {0, 0, "BaseBall", "Out_BaseBall"},
        {0, 1, "SoccerBall", "Out_SoccerBall"},
        {kFirstCatBreed, 0, "Mouse", "Out_Mouse"},
        {kFirstCatBreed, 1, "Fish", "Out_Fish"},
    };
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        // The walk writes its finds back on leaving: today's are set after.
        SwitchTo("MainMenuState");
        GameData* career = GameData::Instance();
        career->SetBreedAndCharacter(c.breed, 0);
        career->SetWalkiesInfo(0, 0, 3, 1, c.kind, 0);
        WalkiesState* state = SwitchTo("WalkiesState1");
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(state->GetFinds().bonusKind, c.kind);
        const int count = career->GetItemCount(c.item);
        Pull(*state, FindEntry(*state, kAttractionBonus, state->GetFinds().bonusRoll));
        ASSERT_TRUE(state->GetPath()->HasAttraction());
        const int confidence = PetBehaviour::Instance()->GetProperty(kPropertyConfidence)->GetValue();
        PassCommand(*state);
        EXPECT_EQ(career->GetItemCount(c.item), count + 1);
        // Finding it makes the pet surer of itself.
        EXPECT_GT(PetBehaviour::Instance()->GetProperty(kPropertyConfidence)->GetValue(), confidence);
        EXPECT_TRUE(Shows(state->GetInfoBox()->GetTitleText(), Text("Out_Bonus_Box")));
        EXPECT_TRUE(Shows(state->GetInfoBox()->GetBodyText(), Text(c.body)));
        EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), 3);
        EXPECT_EQ(state->GetFinds().bonusKind, -1);
        EXPECT_EQ(state->GetFinds().bonusRoll, -1);
        EXPECT_TRUE(state->keepInfoBox);
        m_harness.Step();
    }
}

// Four pieces of a walk's map open the next walk; walk 4 opens none.
TEST_F(WalkiesStateTest, MapPiecesCountUpAndTheFourthOpensTheNextWalk)
{
    const struct
    {
        const char* name;
        int walk;
        int piecesBefore;
        const char* box;
        int unlocked;
    } cases[] = {
        {"WalkiesState1", 0, 0, "Out_MapBox", -1},
        {"WalkiesState2", 1, 2, "Out_MapBox", -1},
        {"WalkiesState1", 0, 3, "Walkies2UnlockBox", kLocationWalkies1 + 1},
        {"WalkiesState2", 1, 3, "Walkies3UnlockBox", kLocationWalkies1 + 2},
        {"WalkiesState3", 2, 3, "Walkies4UnlockBox", kLocationWalkies4},
        {"WalkiesState4", 3, 3, nullptr, -1},
    };
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.piecesBefore));
        SwitchTo("MainMenuState");
        GameData* career = GameData::Instance();
        career->SetMapPieces(c.walk, c.piecesBefore);
        career->SetWalkiesInfo(c.walk, 0, 3, 0, 0, 1);
        if (c.unlocked >= 0)
            career->Lock(c.unlocked);
        WalkiesState* state = SwitchTo(c.name);
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(state->GetFinds().mapRoll, 1);
        Pull(*state, FindEntry(*state, kAttractionMapPiece, 1));
        ASSERT_TRUE(state->GetPath()->HasAttraction());
        const int height = state->GetInfoBox()->GetTargetHeight();
        const int confidence = PetBehaviour::Instance()->GetProperty(kPropertyConfidence)->GetValue();
        PassCommand(*state);
        const int pieces = c.piecesBefore + 1;
        EXPECT_EQ(career->GetMapPieces(c.walk), pieces);
        EXPECT_GT(PetBehaviour::Instance()->GetProperty(kPropertyConfidence)->GetValue(), confidence);
        if (c.box == nullptr)
        {
            EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), height);
            EXPECT_FALSE(state->keepInfoBox);
        }
        else
        {
            EXPECT_TRUE(Shows(state->GetInfoBox()->GetTitleText(), Text(c.box)));
            EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), 4);
            EXPECT_TRUE(state->keepInfoBox);
        }
        if (pieces < 4)
        {
            const std::string body = NDSTextManager::Instance()->FormatText("Out_Map", pieces, 4);
            EXPECT_TRUE(Shows(state->GetInfoBox()->GetBodyText(), body));
            // Another piece may lie on the map today.
            EXPECT_GE(state->GetFinds().mapRoll, 0);
            EXPECT_LT(state->GetFinds().mapRoll, state->GetMapCount());
        }
        else
        {
            EXPECT_EQ(state->GetFinds().mapRoll, -1);
        }
        if (c.unlocked >= 0)
        {
            EXPECT_FALSE(career->IsLocked(c.unlocked));
        }
        m_harness.Step();
    }
}

// A map with a single piece point still offers the next piece there.
TEST_F(WalkiesStateTest, AMapWithOnePiecePointOffersItAgainAfterAFind)
{
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    SwitchTo("MainMenuState");
    GameData* career = GameData::Instance();
    career->SetMapPieces(0, 1);
    career->SetWalkiesInfo(0, -1, -1, -1, -1, 0);
    WalkiesState* state = SwitchTo("WalkiesState1");
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(LoadSceneText(*state, R"(<Scene><Maps><Piece x="900" y="700"/></Maps></Scene>)"));
    ASSERT_EQ(state->GetMapCount(), 1);
    ASSERT_EQ(state->GetFinds().mapRoll, 0);
    Pull(*state, 0);
    ASSERT_EQ(state->GetPath()->GetAttraction(), 0);
    PassCommand(*state);
    EXPECT_EQ(career->GetMapPieces(0), 2);
    EXPECT_EQ(state->GetFinds().mapRoll, 0);
}

TEST_F(WalkiesStateTest, ACallWithNothingPullingThePetCollectsNothing)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Pull(*state, -1);
    ASSERT_FALSE(state->GetPath()->HasAttraction());
    GameData* career = GameData::Instance();
    const int money = career->GetMoney();
    const int pieces = career->GetMapPieces(0);
    const WalkiesInfo finds = state->GetFinds();
    PassCommand(*state);
    EXPECT_EQ(career->GetMoney(), money);
    EXPECT_EQ(career->GetMapPieces(0), pieces);
    EXPECT_EQ(state->GetFinds().lostRoll, finds.lostRoll);
    EXPECT_EQ(state->GetFinds().bonusRoll, finds.bonusRoll);
    EXPECT_EQ(state->GetFinds().mapRoll, finds.mapRoll);
    EXPECT_FALSE(state->keepInfoBox);
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);
    // A can's call collects nothing either, and lets the pet go.
    const int can = FindEntry(*state, kAttractionCan, 0);
    Pull(*state, can);
    ASSERT_EQ(state->GetPath()->GetAttraction(), can);
    PassCommand(*state);
    EXPECT_EQ(career->GetMoney(), money);
    EXPECT_FALSE(state->GetPath()->HasAttraction());
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);
}

// A call the pet refuses leaves the find where it is: still pulling, still
// today's, nothing paid.
TEST_F(WalkiesStateTest, ARefusedCallCollectsNothingAndTheFindKeepsPulling)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int lost = FindEntry(*state, kAttractionLostItem, state->GetFinds().lostRoll);
    ASSERT_GE(lost, 0);
    Pull(*state, lost);
    ASSERT_EQ(state->GetPath()->GetAttraction(), lost);
    const int money = GameData::Instance()->GetMoney();
    const WalkiesInfo finds = state->GetFinds();
    NDSHud* hud = state->GetCommandHud();
    hud->Dispatch(hud->GetMessageId("CommandFailed"), NDSHud::kFetch);
    EXPECT_EQ(GameData::Instance()->GetMoney(), money);
    EXPECT_EQ(state->GetFinds().lostRoll, finds.lostRoll);
    EXPECT_EQ(state->GetFinds().lostValue, finds.lostValue);
    EXPECT_EQ(state->GetPath()->GetAttraction(), lost);
    EXPECT_TRUE(state->GetAttractions()[static_cast<size_t>(lost)].active);
    EXPECT_FALSE(state->keepInfoBox);
}

TEST_F(WalkiesStateTest, CellNamesFollowTheWalk)
{
    const struct
    {
        int walk;
        int code;
        const char* name;
    } cases[] = {
        {0, 0, "Unhandled"},        {0, 1, "Unhandled"},           {0, 2, "Out_Infopost"},
        {0, 3, "Out_Signpost_Arena1"}, {1, 3, "Out_Signpost_Arena2"}, {3, 3, "Out_Signpost_Arena4"},
        {2, 4, "MainMenuState"},    {1, 5, "Out_Arena2"},          {0, 6, "Out_Infopost"},
        {3, 7, "Out_Infopost"},     {2, 8, "Out_Signpost_Shop3"},  {0, 9, "ShopState1"},
        {3, 9, "ShopState4"},       {1, 10, "Unhandled"},          {1, -1, "Unhandled"},
        // Beyond the last walk and the last code of the table.
        {3, 10, "Unhandled"},       {4, 3, "Unhandled"},           {-1, 3, "Unhandled"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(WalkiesState::CellNameForWalk(c.walk, c.code), c.name) << c.walk << " " << c.code;
    WalkiesState3 third;
    EXPECT_STREQ(third.CellName(9), "ShopState3");
}

// The descriptions behind the cells, each in the info box at its height.
TEST_F(WalkiesStateTest, CellsShowTheirDescriptions)
{
    const struct
    {
        int breed;
        int code;
        const char* title;
        const char* body;
        int height;
    } cases[] = {
        {0, WalkiesState::kCellArenaSign, "Out_ArenaShop_Box", "Out_ArenaDog_Description", 3},
        {kFirstCatBreed, WalkiesState::kCellArenaSign, "Out_ArenaShop_Box", "Out_ArenaCat_Description", 3},
        {0, WalkiesState::kCellShopSign, "Out_ArenaShop_Box", "Out_Shop_Description", 4},
        {0, WalkiesState::kCellInfo, "Out_GeneralBox", nullptr, 4},
    };
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        GameData::Instance()->SetBreedAndCharacter(c.breed, 0);
        state->HandleCell(c.code);
        EXPECT_TRUE(Shows(state->GetInfoBox()->GetTitleText(), Text(c.title)));
        if (c.body != nullptr)
        {
            EXPECT_TRUE(Shows(state->GetInfoBox()->GetBodyText(), Text(c.body)));
        }
        EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), c.height);
        EXPECT_TRUE(state->GetInfoBox()->okShown);
        EXPECT_TRUE(state->GetNextState().empty());
        EXPECT_TRUE(m_harness.PendingState().empty());
    }
    // The info post picks one of its sixteen hints each time, and over many
    // visits every one of them turns up.
    RandomSeed(7);
    std::vector<bool> seen(17, false);
    for (int visit = 0; visit < 300; ++visit)
    {
        state->HandleCell(WalkiesState::kCellInfo);
        int hint = 0;
        for (int n = 1; n <= 16; ++n)
        {
            if (Shows(state->GetInfoBox()->GetBodyText(), Text(("Out_General" + std::to_string(n)).c_str())))
                hint = n;
        }
        ASSERT_NE(hint, 0) << state->GetInfoBox()->GetBodyText().GetText();
        seen[static_cast<size_t>(hint)] = true;
    }
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), 16);

    // The lost-item notice names today's lost item.
    state->HandleCell(WalkiesState::kCellLostNotice);
    const std::string key = "Out_Lost_" + std::to_string(state->GetFinds().lostValue + 1);
    EXPECT_TRUE(Shows(state->GetInfoBox()->GetBodyText(), Text(key.c_str())));
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), 4);

    // Stepped on, every cell names itself in a hint.
    InfoBox* box = state->GetInfoBox();
    for (int code = WalkiesState::kCellLostNotice; code <= WalkiesState::kCellShop; ++code)
    {
        box->Hide();
        ASSERT_TRUE(m_harness.RunUntil([&] { return box->GetCurrentHeight() == InfoBox::kHidden; }, 60));
        state->ShowCellInfo(code);
        EXPECT_EQ(box->GetTargetHeight(), WalkiesState::kHintPosition) << code;
        EXPECT_TRUE(Shows(box->GetTitleText(), Text(state->CellName(code)))) << code;
    }

    // Codes outside the cells do nothing, not even with the box out of the way.
    box->Hide();
    ASSERT_TRUE(m_harness.RunUntil([&] { return box->GetCurrentHeight() == InfoBox::kHidden; }, 60));
    for (const int code : {0, 1, 10, 255})
    {
        state->HandleCell(code);
        EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden) << code;
        state->ShowCellInfo(code);
        EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden) << code;
    }
    EXPECT_TRUE(m_harness.PendingState().empty());
}

TEST_F(WalkiesStateTest, ASignpostHintOpensItsDescriptionAndWalkingOffHidesIt)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const MapPixel sign = FindCell(*state, WalkiesState::kCellArenaSign);
    ASSERT_GE(sign.x, 0);
    InfoBox* box = state->GetInfoBox();
    PutAvatarAt(*state, sign);
    ASSERT_TRUE(m_harness.RunUntil([&] { return box->GetCurrentHeight() == 1; }, 60)) << box->GetCurrentHeight();
    EXPECT_TRUE(Shows(box->GetTitleText(), Text("Out_Signpost_Arena1")));
    EXPECT_TRUE(box->okShown);

    // Enter opens the description.
    m_harness.PressKey(platform::vk::kReturn);
    EXPECT_EQ(box->GetTargetHeight(), 3);
    EXPECT_TRUE(Shows(box->GetBodyText(), Text("Out_ArenaDog_Description")));
    ASSERT_TRUE(m_harness.RunUntil([&] { return box->GetCurrentHeight() == 3; }, 60));
    // OK again goes back to the hint.
    box->Send("OkClicked");
    EXPECT_EQ(box->GetTargetHeight(), 1);
    EXPECT_TRUE(Shows(box->GetTitleText(), Text("Out_Signpost_Arena1")));
    ASSERT_TRUE(m_harness.RunUntil([&] { return box->GetCurrentHeight() == 1; }, 60));

    // Off onto plain ground: the box goes.
    PutAvatarAt(*state, {kAvatarStartX, kAvatarStartY});
    EXPECT_TRUE(m_harness.RunUntil([&] { return box->GetCurrentHeight() == InfoBox::kHidden; }, 60));
    EXPECT_TRUE(m_harness.PendingState().empty());
}

// OK on any other box while the avatar stands on a cell brings that cell's
// hint back, the shop's entrance as much as a signpost.
TEST_F(WalkiesStateTest, OkOnAnotherBoxOverACellBringsBackItsHint)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    InfoBox* box = state->GetInfoBox();
    for (const int code : {WalkiesState::kCellShopSign, WalkiesState::kCellShop})
    {
        SCOPED_TRACE(code);
        const MapPixel cell = FindCell(*state, code);
        ASSERT_GE(cell.x, 0);
        PutAvatarAt(*state, cell);
        ASSERT_TRUE(m_harness.RunUntil([&] { return box->GetCurrentHeight() == 1; }, 60));
        state->HandleCell(WalkiesState::kCellArenaSign);
        ASSERT_TRUE(m_harness.RunUntil([&] { return box->GetCurrentHeight() == 3; }, 60));
        state->ActivateCell();
        EXPECT_EQ(box->GetTargetHeight(), WalkiesState::kHintPosition);
        EXPECT_TRUE(Shows(box->GetTitleText(), Text(state->CellName(code))));
        EXPECT_TRUE(m_harness.PendingState().empty());
    }
}

// A hint's OK opens the cell under the avatar even when a first-visit box
// the player walked away from left its next state behind.
TEST_F(WalkiesStateTest, AHintForgetsTheNextStateOfAnAbandonedFirstVisitBox)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    InfoBox* box = state->GetInfoBox();
    GameData::Instance()->ClearVisited();
    state->HandleCell(WalkiesState::kCellShop);
    ASSERT_EQ(state->GetNextState(), "ShopState1");
    // The player walks away on plain ground, then onto the shop's signpost.
    ASSERT_TRUE(m_harness.RunUntil([&] { return box->GetCurrentHeight() == InfoBox::kHidden; }, 60));
    const MapPixel sign = FindCell(*state, WalkiesState::kCellShopSign);
    ASSERT_GE(sign.x, 0);
    PutAvatarAt(*state, sign);
    ASSERT_TRUE(m_harness.RunUntil([&] { return box->GetCurrentHeight() == 1; }, 60));
    EXPECT_TRUE(state->GetNextState().empty());
    box->Send("OkClicked");
    EXPECT_TRUE(m_harness.PendingState().empty());
    EXPECT_TRUE(Shows(box->GetBodyText(), Text("Out_Shop_Description")));
}

TEST_F(WalkiesStateTest, TheWayBackAndTheBackButtonLeadToTheCourtyardKeepingTheFinds)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->HandleCell(WalkiesState::kCellWayBack);
    EXPECT_EQ(m_harness.PendingState(), "MainMenuState");

    state = Reenter("WalkiesState2");
    ASSERT_NE(state, nullptr);
    const WalkiesInfo finds = state->GetFinds();
    state->GetInfoBox()->Send("BackClicked");
    EXPECT_EQ(m_harness.PendingState(), "MainMenuState");
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MainMenuState"; }, 120));
    // The map's folder is gone with the walk; its finds are in the career.
    EXPECT_EQ(FileSystem::Instance()->ResolvePath("<map>\\Map.xml").find("Map02"), std::string::npos);
    WalkiesInfo stored;
    // Counts above every roll give the stored rolls back as they are.
    GameData::Instance()->GetWalkiesInfo(&stored, 1, 1000, 1000, 1000);
    EXPECT_EQ(stored.lostRoll, finds.lostRoll);
    EXPECT_EQ(stored.bonusRoll, finds.bonusRoll);
    EXPECT_EQ(stored.mapRoll, finds.mapRoll);
    EXPECT_EQ(stored.lostValue, finds.lostValue);
}

TEST_F(WalkiesStateTest, TheArenaOpensOnSaturdaysForItsSpeciesWithTheWalkAsArgument)
{
    const struct
    {
        int breed;
        const char* arena;
    } cases[] = {{0, "AgilityArenaState"}, {kFirstCatBreed, "LeapArenaState"}};
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arena);
        GameData* career = GameData::Instance();
        career->SetBreedAndCharacter(c.breed, 0);
        career->SetDay(7 + kSaturday);
        career->SetArenaLevel(3);
        career->SetLastArenaDay(-1);
        career->SetVisited(GameData::GetLocationId(c.arena));
        career->Lock(kLocationLeap);
        career->Lock(kLocationAgility);
        WalkiesState* state = Reenter("WalkiesState2");
        ASSERT_NE(state, nullptr);
        state->avatarX = 700;
        state->petX = 710;
        state->HandleCell(WalkiesState::kCellArena);
        EXPECT_EQ(m_harness.PendingState(), c.arena);
        EXPECT_EQ(GameLoop::Instance()->GetPendingStateArg(GameLoop::kMainScreen), 1);
        EXPECT_FALSE(career->IsLocked(kLocationLeap));
        EXPECT_FALSE(career->IsLocked(kLocationAgility));
        EXPECT_EQ(career->GetLastArenaDay(), career->GetDay());
        int avatar[2] = {};
        int pet[2] = {};
        career->GetWalkiesStart(avatar, pet);
        EXPECT_EQ(avatar[0], 700);
        EXPECT_EQ(pet[0], 710);
        EXPECT_TRUE(m_harness.LogContains("Unlock agility!"));
        // The switch was not carried out: the arena is another screen.
        GameLoop::Instance()->SetPendingState("", GameLoop::kRequestScreen, 0);
    }
}

TEST_F(WalkiesStateTest, TheArenaRefusesOnClosedDaysAndASecondTryTheSameDay)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData* career = GameData::Instance();
    career->Lock(kLocationLeap);
    career->Lock(kLocationAgility);
    career->SetVisited(kLocationAgilityArena);
    career->SetDay(7 + 2);
    state->HandleCell(WalkiesState::kCellArena);
    EXPECT_TRUE(Shows(state->GetInfoBox()->GetBodyText(), Text("Out_Arena_No")));
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), 5);
    EXPECT_TRUE(career->IsLocked(kLocationLeap));
    EXPECT_TRUE(career->IsLocked(kLocationAgility));
    EXPECT_TRUE(m_harness.PendingState().empty());

    career->SetDay(7 + kSaturday);
    career->SetLastArenaDay(career->GetDay());
    m_harness.Steps(20);
    state->HandleCell(WalkiesState::kCellArena);
    EXPECT_TRUE(Shows(state->GetInfoBox()->GetBodyText(), Text("ArenaPlayedTodayBody")));
    EXPECT_TRUE(Shows(state->GetInfoBox()->GetTitleText(), Text("ArenaPlayedTodayBox")));
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), 3);
    EXPECT_TRUE(m_harness.PendingState().empty());
}

// The first visit's OK enters the arena of the walk it was shown on, as the
// entrance does on every later visit.
TEST_F(WalkiesStateTest, TheFirstArenaVisitExplainsFirstThenItsOkEntersThisWalksArena)
{
    const struct
    {
        int breed;
        const char* walk;
        int walkIndex;
        const char* arena;
        const char* box;
        int location;
    } cases[] = {
        {kFirstCatBreed, "WalkiesState3", 2, "LeapArenaState", "FirstLeapArenaBox", kLocationLeapArena},
        {0, "WalkiesState2", 1, "AgilityArenaState", "FirstAgilityArenaBox", kLocationAgilityArena},
    };
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arena);
        GameData* career = GameData::Instance();
        career->SetBreedAndCharacter(c.breed, 0);
        career->ClearVisited();
        career->Lock(kLocationLeap);
        career->Lock(kLocationAgility);
        career->SetDay(7 + kSaturday);
        career->SetArenaLevel(6);
        WalkiesState* state = Reenter(c.walk);
        ASSERT_NE(state, nullptr);
        state->HandleCell(WalkiesState::kCellArena);
        EXPECT_TRUE(m_harness.PendingState().empty());
        EXPECT_EQ(state->GetNextState(), c.arena);
        EXPECT_TRUE(Shows(state->GetInfoBox()->GetTitleText(), Text(c.box)));
        // The first sight of either arena opens both games.
        EXPECT_FALSE(career->IsLocked(kLocationLeap));
        EXPECT_FALSE(career->IsLocked(kLocationAgility));
        EXPECT_EQ(career->GetLastArenaDay(), career->GetDay());
        state->GetInfoBox()->Send("OkClicked");
        EXPECT_EQ(m_harness.PendingState(), c.arena);
        EXPECT_EQ(GameLoop::Instance()->GetPendingStateArg(GameLoop::kMainScreen), c.walkIndex);
        EXPECT_TRUE(career->IsVisited(c.location));
        // The switch was not carried out: the arena is another screen.
        GameLoop::Instance()->SetPendingState("", GameLoop::kRequestScreen, 0);
    }
}

TEST_F(WalkiesStateTest, TheShopEntranceLeadsToTheWalksShopAndOpensTugOfWarFromWalkTwoOn)
{
    const struct
    {
        const char* walk;
        const char* shop;
        bool tugOpens;
    } cases[] = {{"WalkiesState1", "ShopState1", false},
                 {"WalkiesState2", "ShopState2", true},
                 {"WalkiesState4", "ShopState4", true}};
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.walk);
        GameData* career = GameData::Instance();
        career->Lock(kLocationTugOfWar);
        career->SetVisited(GameData::GetLocationId(c.shop));
        WalkiesState* state = SwitchTo(c.walk);
        ASSERT_NE(state, nullptr);
        state->avatarX = 720;
        state->petX = 730;
        state->HandleCell(WalkiesState::kCellShop);
        EXPECT_EQ(m_harness.PendingState(), c.shop);
        EXPECT_EQ(GameLoop::Instance()->GetPendingStateArg(GameLoop::kMainScreen), 0);
        EXPECT_EQ(career->IsLocked(kLocationTugOfWar), !c.tugOpens);
        // Back from the shop, the walk goes on at its entrance.
        int avatar[2] = {};
        int pet[2] = {};
        career->GetWalkiesStart(avatar, pet);
        EXPECT_EQ(avatar[0], 720);
        EXPECT_EQ(pet[0], 730);
        GameLoop::Instance()->SetPendingState("", GameLoop::kRequestScreen, 0);
    }
    // The first time, the shop explains itself before its OK goes in.
    GameData* career = GameData::Instance();
    career->ClearVisited();
    WalkiesState* state = SwitchTo("WalkiesState1");
    ASSERT_NE(state, nullptr);
    state->HandleCell(WalkiesState::kCellShop);
    EXPECT_TRUE(m_harness.PendingState().empty());
    EXPECT_TRUE(Shows(state->GetInfoBox()->GetTitleText(), Text("FirstShop1Box")));
    state->GetInfoBox()->Send("OkClicked");
    EXPECT_EQ(m_harness.PendingState(), "ShopState1");
    EXPECT_TRUE(career->IsVisited(kLocationShop1));
}

TEST_F(WalkiesStateTest, TheContestPostTakesOnlyPetsWithAccessoriesAndNamesTheTheme)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData* career = GameData::Instance();
    ASSERT_FALSE(career->HasExtraAccessories());
    state->HandleCell(WalkiesState::kCellContest);
    EXPECT_TRUE(Shows(state->GetInfoBox()->GetTitleText(), Text("Out_Contest_Box")));
    EXPECT_TRUE(Shows(state->GetInfoBox()->GetBodyText(), Text("Out_Contest_No2")));
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), 4);

    career->IncrementItemCount("Glitter");
    ASSERT_TRUE(career->HasExtraAccessories());
    // Friday of a week not yet entered: too late.
    career->ClearContestEntry();
    career->SetDay(7 + 5);
    m_harness.Steps(20);
    state->HandleCell(WalkiesState::kCellContest);
    EXPECT_TRUE(Shows(state->GetInfoBox()->GetBodyText(), Text("Out_Contest_No1")));
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), 3);

    career->SetDay(7 + 1);
    m_harness.Steps(20);
    state->HandleCell(WalkiesState::kCellContest);
    static const char* const kThemes[] = {"Out_Contest_NoTheme", "Out_Contest_Theme1", "Out_Contest_Theme2",
                                          "Out_Contest_Theme3"};
    const int theme = career->GetContestTheme();
    ASSERT_GE(theme, 0);
    ASSERT_LT(theme, 4);
    EXPECT_TRUE(Shows(state->GetInfoBox()->GetBodyText(), Text(kThemes[theme])));
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), 3);
    EXPECT_NE(career->GetContestWeek(), -1);
}

TEST_F(WalkiesStateTest, NothingSwitchesOrCollectsWhileASwitchIsPending)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int lost = FindEntry(*state, kAttractionLostItem, state->GetFinds().lostRoll);
    Pull(*state, lost);
    ASSERT_TRUE(state->GetPath()->HasAttraction());
    GameLoop::Instance()->SetPendingState("MainMenuState", GameLoop::kRequestScreen, 0);
    const int money = GameData::Instance()->GetMoney();
    PassCommand(*state);
    EXPECT_EQ(GameData::Instance()->GetMoney(), money);
    EXPECT_NE(state->GetFinds().lostRoll, -1);
    GameData::Instance()->SetVisited(kLocationShop1);
    state->HandleCell(WalkiesState::kCellShop);
    state->HandleCell(WalkiesState::kCellArenaSign);
    EXPECT_EQ(m_harness.PendingState(), "MainMenuState");
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);
}

// The avatar and the pet each stand on a half-dark shadow, twice an item's
// size, around their feet. Each is measured against the same picture drawn
// with the shadow clear: darker around the feet, the same ground beside,
// above and below.
TEST_F(WalkiesStateTest, TheAvatarAndThePetEachStandOnTheirOwnShadow)
{
    WalkiesState* state = StartAwayFromTheCorner();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_GT(state->GetViewX(), 0);
    ASSERT_GT(state->GetViewY(), 0);
    // Where the pet wandered to depends on the random draws before; put it
    // well apart from the avatar and inside the picture, boxes and all.
    PutPetAt(*state, {state->avatarX + 300, state->avatarY + 150});
    // Frames without time: nobody moves and the view comes to rest.
    m_harness.Steps(60, 0.0f);
    ASSERT_NEAR(state->petX, state->avatarX + 300, 2);
    ASSERT_NEAR(state->petY, state->avatarY + 150, 2);

    const auto brightness = [&](int left, int top, int right, int bottom) {
        const std::vector<int> samples = Brightness(left, top, right, bottom);
        return static_cast<double>(std::accumulate(samples.begin(), samples.end(), 0LL));
    };
    const struct
    {
        const char* who;
        int left, top, right, bottom;
        double least, most;
    } boxes[] = {
        {"around the feet", -56, -56, 56, 24, 0.6, 0.85},
        {"left", -120, -56, -80, 24, 0.98, 1.02},
        {"right", 80, -56, 120, 24, 0.98, 1.02},
        {"above", -56, -112, 56, -96, 0.98, 1.02},
        {"below", -56, 56, 56, 72, 0.98, 1.02},
    };
    const std::pair<int, int> feet[] = {{state->avatarX, state->avatarY}, {state->petX, state->petY}};
    for (const auto& [mapX, mapY] : feet)
    {
        const int x = mapX - state->GetViewX();
        const int y = mapY - state->GetViewY();
        for (const auto& box : boxes)
        {
            SCOPED_TRACE(testing::Message() << mapX << "," << mapY << " " << box.who);
            // The same frame again, nothing moving: without, then with shadows.
            state->GetShadowSprite()->alpha = 0;
            m_harness.Step(0.0f);
            const double clear = brightness(x + box.left, y + box.top, x + box.right, y + box.bottom);
            state->GetShadowSprite()->alpha = WalkiesState::kShadowAlpha;
            m_harness.Step(0.0f);
            const double shaded = brightness(x + box.left, y + box.top, x + box.right, y + box.bottom);
            ASSERT_GT(clear, 0.0);
            EXPECT_GE(shaded / clear, box.least);
            EXPECT_LE(shaded / clear, box.most);
        }
    }
}

// Both models are drawn where they stand: the picture about each one's feet
// differs from the same frame drawn with that model shrunk to nothing.
// Each frame also hands both models' depths on the screen to the scenery
// drawn over them.
TEST_F(WalkiesStateTest, TheAvatarAndThePetAreDrawnWhereTheyStandAndTheirDepthsAreTaken)
{
    WalkiesState* state = StartAwayFromTheCorner();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Frames without time: nothing moves between the two pictures compared.
    m_harness.Steps(30, 0.0f);
    ASSERT_GT(std::abs(state->avatarX - state->petX) + std::abs(state->avatarY - state->petY), 400);
    state->GetShadowSprite()->alpha = 0;

    const struct
    {
        Model* model;
        int mapX, mapY;
        int* depth;
    } models[] = {
        {Avatar::Instance(), state->avatarX, state->avatarY, &state->avatarDepth},
        {Pet::Instance(), state->petX, state->petY, &state->petDepth},
    };
    for (const auto& who : models)
    {
        SCOPED_TRACE(testing::Message() << who.mapX << "," << who.mapY);
        const int x = who.mapX - state->GetViewX();
        const int y = who.mapY - state->GetViewY();
        const auto picture = [&] { return Brightness(x - 32, y - 120, x + 32, y + 16); };
        *who.depth = -1;
        m_harness.Step(0.0f);
        const std::vector<int> drawn = picture();
        int depth[3] = {};
        const Vector3& position = who.model->GetPosition();
        NDSCameraManager::Instance()->WorldToScreenDepth(position.x, position.y, position.z, depth);
        EXPECT_EQ(*who.depth, depth[2]);
        EXPECT_GT(*who.depth, 0);

        const Vector3 scale = who.model->GetScale();
        who.model->SetScale(0.0f, 0.0f, 0.0f);
        m_harness.Step(0.0f);
        const std::vector<int> without = picture();
        who.model->SetScale(scale.x, scale.y, scale.z);
        EXPECT_GE(Changed(drawn, without), 10);
    }
}

// Scenery the avatar stands behind is drawn again over it: behind a tree's
// foot, less of the avatar shows than on open ground.
TEST_F(WalkiesStateTest, ATreeTheAvatarStandsBehindIsDrawnOverIt)
{
    WalkiesState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Calm(*state);
    const auto& scenery = state->GetOverlaySprites();
    const auto tree =
        std::find_if(scenery.begin(), scenery.end(), [](const SpriteListEntry& entry) { return entry.ypos > 300; });
    ASSERT_NE(tree, scenery.end());
    state->GetShadowSprite()->alpha = 0;
    // How many sampled pixels about the feet the avatar's model changes.
    const auto shown = [&](MapPixel at) {
        PutAvatarAt(*state, at);
        state->ScrollView(1.0f);
        m_harness.Steps(30, 0.0f);
        EXPECT_EQ(std::make_pair(state->avatarX, state->avatarY), std::make_pair(at.x, at.y));
        const int x = at.x - state->GetViewX();
        const int y = at.y - state->GetViewY();
        const auto picture = [&] { return Brightness(x - 32, y - 120, x + 32, y + 16); };
        m_harness.Step(0.0f);
        const std::vector<int> drawn = picture();
        Avatar* avatar = Avatar::Instance();
        const Vector3 scale = avatar->GetScale();
        avatar->SetScale(0.0f, 0.0f, 0.0f);
        m_harness.Step(0.0f);
        const std::vector<int> without = picture();
        avatar->SetScale(scale.x, scale.y, scale.z);
        return Changed(drawn, without);
    };
    const int open = shown({1000, 800});
    const int behind = shown({tree->xpos + tree->width / 2, tree->ypos + tree->height - 10});
    EXPECT_GE(open, 10);
    EXPECT_LT(behind * 4, open * 3);
}
}
