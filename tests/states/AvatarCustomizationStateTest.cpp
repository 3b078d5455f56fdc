/*
 * Drives the dressing screen through the front-end harness and compares three views of the same
 * look: the values the screen reports, the frames of its sprites and the colours of drawn pixels.
 * The fixture usually comes in through the avatar choice, so the character is already in the
 * career when the dressing starts. Entries are tapped in a scrolling menu, and the looks are
 * looked up in the career once the screen has been left. The two scene tests at the end need no
 * running game: they load scene text straight into a state object and read its positions back.
 */
#include "states/AvatarCustomizationState.h"

#include "framework/gui/Button.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "graphics/TextureManager.h"
#include "platform/os/VirtualKeys.h"
#include "states/AvatarChooseState.h"
#include "states/base/SceneXml.h"
#include "tests/states/FrontEndHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace vk = platform::vk;

namespace
{
using Dressing = AvatarCustomizationState;
constexpr int kNoHat = AvatarCustomizationState::kNoHat;

// Inside the buttons at their places in the game's scene file.
constexpr int kDressOkX = 500;
constexpr int kDressOkY = 720;
constexpr int kExitX = 40;
constexpr int kExitY = 728;
// The middle of a scroll arrow from its top left corner.
constexpr int kArrowMiddleX = 32;
// Added to an arrow's placement by TapEntry, since a placement is a corner and a tap there would
// land on the edge.
constexpr int kArrowMiddleY = 8;

// Where the hat covers the head and where only the body lies, for both
// characters, clear of the labels.
constexpr int kHeadX = 335;
// With a hat on, this pixel has the hat's colour; without one it has the hair's. One spot
// therefore tests both, but never both at once.
constexpr int kHeadY = 92;
constexpr int kBodyX = 300;
constexpr int kBodyY = 620;

// The colours of the generated layers.
const RwRGBA kRed{192, 48, 48, 255};
const RwRGBA kBrown{139, 90, 43, 255};
const RwRGBA kBlond{224, 192, 96, 255};
const RwRGBA kGreen{64, 160, 64, 255};
const RwRGBA kBlue{48, 80, 192, 255};
// Indexed by the hat number, so the order has to follow the frames of the hat sheets. The value
// for no hat must not be used as an index here; ExpectDrawn sorts it out first.
const RwRGBA kHatColours[] = {kGreen, kRed, kBlue};
const RwRGBA kHairColours[] = {kRed, kBrown, kBlond};
const RwRGBA kBoyClothColours[] = {kBrown, kRed, kBlond};
// The two characters' clothes come in a different order: colour 1 is red on the boy but blond on
// the girl. A mix-up of the two body sheets therefore shows in the pixels.
const RwRGBA kGirlClothColours[] = {kBrown, kBlond, kRed};

// Gives an empty path when the sprite or its texture is missing, so a search for a file name in it
// fails the expectation instead of crashing the test run.
std::string PictureOf(const Sprite* sprite)
{
    return sprite != nullptr && sprite->texture != nullptr ? sprite->texture->GetFilePath() : std::string();
}

class AvatarCustomizationStateTest : public testing::Test
{
protected:
    Dressing* Screen() const { return CurrentStateAs<Dressing>(); }

    // Through the avatar choice, as the game gets here.
    void StartAs(int character)
    {
        ASSERT_TRUE(m_harness.Start("AvatarChooseState"));
        // The choice screen starts on the boy, so only the girl needs a key before Enter. Enter
        // writes the character to the career, which the dressing screen then goes by.
        if (character == AvatarChooseState::kGirl)
            m_harness.PressKey(vk::kRight);
        m_harness.PressKey(vk::kReturn);
        ASSERT_TRUE(ReachesState("AvatarCustomizationState"));
    }

    bool ReachesState(const std::string& name)
    {
        // The name alone is not enough: a further switch may still be pending. Waiting for both
        // conditions means that input sent afterwards goes to a settled screen. It gives up after
        // 120 steps and returns false.
        return m_harness.RunUntil([&] { return m_harness.CurrentState() == name && m_harness.PendingState().empty(); },
                                  120);
    }

    // Taps the entry in the menu's visible slots, scrolling it into view the
    // shorter way first.
    void TapEntry(int entry)
    {
        const PcMenuBar* menu = Screen()->GetMenu();
        const NDSPoint3& first = menu->GetPlacement(PcMenuBar::kFirstEntry);
        const int count = menu->GetCount();
        const int last = PcMenuBar::kVisibleEntries - 1;
        // Each turn reads the first visible entry anew, so the slot always fits what the menu
        // shows now. The bound of one turn per entry ends the loop if the arrows do not move the
        // menu.
        for (int scrolls = 0; scrolls < count; ++scrolls)
        {
            // Distance of the entry below the first visible one, wrapping round the end of the
            // list. With nine entries, 7 the first visible and 1 wanted, it is (1 - 7 + 9) % 9 =
            // 3. Without the added count the remainder could be negative.
            const int slot = (entry - menu->GetFirstVisible() + count) % count;
            if (slot <= last)
            {
                m_harness.Tap(first.x, first.y + PcMenuBar::kEntrySize * slot);
                return;
            }
            // Scrolling on takes slot - last steps to bring the entry into the lowest slot,
            // scrolling back takes count - slot to bring it into the top one. For example, with
            // nine entries and last = 3, slot 5 needs 2 against 4 and goes on, while slot 8 needs
            // 5 against 1 and goes back. A tie goes on.
            const bool on = slot - last <= count - slot;
            const NDSPoint3& arrow = menu->GetPlacement(on ? PcMenuBar::kOnArrow : PcMenuBar::kBackArrow);
            m_harness.Tap(arrow.x + kArrowMiddleX, arrow.y + kArrowMiddleY);
        }
        ADD_FAILURE() << "entry " << entry << " never came into view";
    }

    // A sprite's frame number is the same as the look's number, for no hat as well, so one set of
    // expected values serves both the state and its sprites.
    void ExpectShown(int hat, int hair, int cloth) const
    {
        EXPECT_EQ(Screen()->GetHat(), hat);
        EXPECT_EQ(Screen()->GetHairColour(), hair);
        EXPECT_EQ(Screen()->GetClothColour(), cloth);
        EXPECT_EQ(Screen()->GetHatSprite()->currentFrame, hat);
        EXPECT_EQ(Screen()->GetHeadSprite()->currentFrame, hair);
        EXPECT_EQ(Screen()->GetBodySprite()->currentFrame, cloth);
    }

    // The last picture shows the hat (or the bare head) and the clothes.
    void ExpectDrawn(int character) const
    {
        const Dressing* screen = Screen();
        // A hat hides the hair at the tested pixel, so the hair colour under a hat is left to
        // ExpectShown. The test for no hat must come before the lookup, because that value is no
        // place in the hat table.
        const RwRGBA& head =
            screen->GetHat() == kNoHat ? kHairColours[screen->GetHairColour()] : kHatColours[screen->GetHat()];
        const RwRGBA* cloth = character == AvatarChooseState::kGirl ? kGirlClothColours : kBoyClothColours;
        EXPECT_TRUE(PixelNear(m_harness.Pixel(kHeadX, kHeadY), head));
        EXPECT_TRUE(PixelNear(m_harness.Pixel(kBodyX, kBodyY), cloth[screen->GetClothColour()]));
    }

    void ExpectAt(const Sprite* sprite, int position) const
    {
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->x, Screen()->GetPosition(position).x) << position;
        EXPECT_EQ(sprite->y, Screen()->GetPosition(position).y) << position;
    }

    ScreenHarness m_harness{FrontEndOptions()};
};
}

TEST_F(AvatarCustomizationStateTest, ANewCareerDressesTheBoyInTheCareersLooks)
{
    StartAs(AvatarChooseState::kBoy);
    EXPECT_STREQ(Screen()->GetBackState(), "AvatarChooseState");
    // The scene file's boy places.
    EXPECT_EQ(Screen()->GetPosition(Dressing::kHeadBoy).x, 320);
    EXPECT_EQ(Screen()->GetPosition(Dressing::kHeadBoy).y, 52);
    ExpectAt(Screen()->GetHeadSprite(), Dressing::kHeadBoy);
    ExpectAt(Screen()->GetHatSprite(), Dressing::kHatBoy);
    ExpectAt(Screen()->GetBodySprite(), Dressing::kBodyBoy);
    ExpectAt(Screen()->GetShadowSprite(), Dressing::kShadowBoy);
    ExpectAt(Screen()->GetOkButton()->GetSprite(), Dressing::kOkPosition);
    ExpectAt(Screen()->GetExitButton()->GetSprite(), Dressing::kExitPosition);
    EXPECT_NE(PictureOf(Screen()->GetHeadSprite()).find("heads_dorvik"), std::string::npos);
    EXPECT_NE(PictureOf(Screen()->GetBodySprite()).find("bodys_dorvik"), std::string::npos);
    EXPECT_NE(PictureOf(Screen()->GetMenu()->GetEntry(0)->GetSprite()).find("menuicons_dorvik"), std::string::npos);
    EXPECT_EQ(Screen()->GetMenu()->GetCount(), AvatarCustomizationState::kEntryCount);
    // A new career: no hat, hair colour 1, clothing colour 0.
    ExpectShown(kNoHat, 1, 0);
    // Pixels are read from the last picture drawn, so a frame is run before they are compared.
    m_harness.Step();
    ExpectDrawn(AvatarChooseState::kBoy);
    EXPECT_TRUE(m_harness.TextDrawn("Choose your look"));
}

TEST_F(AvatarCustomizationStateTest, TheNineEntriesGiveHatHairAndClothAndLeavingStoresThem)
{
    StartAs(AvatarChooseState::kBoy);
    // A tapped entry and the whole look expected after it. Entries 0 to 2 set the clothing colour
    // to their own number, 3 to 5 set hat 0 to 2, and 6 to 8 set hair colour 0 to 2 and take the
    // hat off. So entry 5 gives hat 2, and entry 7 after it gives hair 1 and a bare head.
    struct Case
    {
        int entry;
        int hat;
        int hair;
        int cloth;
    };
    // One after the other: a hair colour takes the hat off, a hat puts one on.
    const Case cases[] = {
        {2, kNoHat, 1, 2}, {1, kNoHat, 1, 1}, {0, kNoHat, 1, 0}, {3, 0, 1, 0}, {4, 1, 1, 0},
        {5, 2, 1, 0},      {6, kNoHat, 0, 0}, {4, 1, 0, 0},      {7, kNoHat, 1, 0}, {5, 2, 1, 0},
        {8, kNoHat, 2, 0}, {1, kNoHat, 2, 1}, {3, 0, 2, 1},
    };
    // The screen is not reset between steps: each row starts from the look the row before it left,
    // so a row cannot be moved or dropped alone.
    for (const Case& step : cases)
    {
        SCOPED_TRACE(testing::Message() << "entry " << step.entry);
        TapEntry(step.entry);
        ExpectShown(step.hat, step.hair, step.cloth);
        ExpectDrawn(AvatarChooseState::kBoy);
    }
    // Nothing reaches the career before the screen is left.
    EXPECT_EQ(GameData::Instance()->GetAvatarHat(), kNoHat);

    m_harness.Tap(kExitX, kExitY);
    EXPECT_EQ(m_harness.PendingState(), "AvatarChooseState");
    ASSERT_TRUE(ReachesState("AvatarChooseState"));
    const GameData* career = GameData::Instance();
    // The look of the last row, entry 3: hat 0, hair 2, clothing 1. Going back stores it just as
    // going on does.
    EXPECT_EQ(career->GetAvatarHat(), 0);
    EXPECT_EQ(career->GetAvatarHairColour(), 2);
    EXPECT_EQ(career->GetAvatarClothColour(), 1);
}

TEST_F(AvatarCustomizationStateTest, TheGirlComesBackDressedAsStoredAndEnterLeadsToThePetChoice)
{
    // StartAs would run through both screens in one go. Here the career's looks have to be set in
    // between, before Enter opens the dressing screen that reads them.
    ASSERT_TRUE(m_harness.Start("AvatarChooseState"));
    GameData* career = GameData::Instance();
    career->SetAvatarHat(2);
    career->SetAvatarHairColour(0);
    career->SetAvatarClothColour(1);
    m_harness.PressKey(vk::kRight);
    m_harness.PressKey(vk::kReturn);
    ASSERT_TRUE(ReachesState("AvatarCustomizationState"));

    ExpectAt(Screen()->GetHeadSprite(), Dressing::kHeadGirl);
    ExpectAt(Screen()->GetHatSprite(), Dressing::kHatGirl);
    ExpectAt(Screen()->GetBodySprite(), Dressing::kBodyGirl);
    ExpectAt(Screen()->GetShadowSprite(), Dressing::kShadowGirl);
    EXPECT_NE(PictureOf(Screen()->GetHatSprite()).find("huts_lumsa"), std::string::npos);
    EXPECT_NE(PictureOf(Screen()->GetMenu()->GetEntry(0)->GetSprite()).find("menuicons_lumsa"), std::string::npos);
    // The hat, hair and clothing set in the career above, now taken over by the screen.
    ExpectShown(2, 0, 1);
    ExpectDrawn(AvatarChooseState::kGirl);

    m_harness.PressKey(vk::kReturn);
    EXPECT_TRUE(Screen()->IsDone());
    EXPECT_EQ(m_harness.PendingState(), "PetChooseState");
    // Once done the menu takes no more input (entry 0 would change the
    // clothing colour), and the looks reach the career on the way out.
    const NDSPoint3& first = Screen()->GetMenu()->GetPlacement(PcMenuBar::kFirstEntry);
    m_harness.Tap(first.x, first.y);
    ExpectShown(2, 0, 1);
    ASSERT_TRUE(ReachesState("PetChooseState"));
    EXPECT_EQ(career->GetAvatarHat(), 2);
    EXPECT_EQ(career->GetAvatarHairColour(), 0);
    EXPECT_EQ(career->GetAvatarClothColour(), 1);
    EXPECT_EQ(career->GetCharacter(), AvatarChooseState::kGirl);
}

TEST_F(AvatarCustomizationStateTest, OkLeadsToThePetChoice)
{
    ASSERT_TRUE(m_harness.Start("AvatarCustomizationState"));
    m_harness.Tap(kDressOkX, kDressOkY);
    EXPECT_TRUE(Screen()->IsDone());
    EXPECT_EQ(m_harness.PendingState(), "PetChooseState");
}

TEST(AvatarCustomizationSceneTest, TheFirstTenChildrenOfPositionsGiveThePlacesAndTheRestStayAtTheOrigin)
{
    // Scene text and the number of places it fills. Children count by order and not by name, which
    // is why one case uses A, B and C and another only A.
    struct Case
    {
        const char* xml;
        int set;
    };
    const Case cases[] = {
        {"<AvatarCustom><Camera/></AvatarCustom>", 0},
        {"<AvatarCustom><Positions><A x=\"1\" y=\"2\"/><B x=\"3\" y=\"4\"/><C x=\"5\" y=\"6\"/></Positions>"
         "</AvatarCustom>",
         3},
        {"<AvatarCustom><Positions><A x=\"1\" y=\"2\"/><A x=\"3\" y=\"4\"/><A x=\"5\" y=\"6\"/><A x=\"7\" y=\"8\"/>"
         "<A x=\"9\" y=\"10\"/><A x=\"11\" y=\"12\"/><A x=\"13\" y=\"14\"/><A x=\"15\" y=\"16\"/>"
         "<A x=\"17\" y=\"18\"/><A x=\"19\" y=\"20\"/><A x=\"99\" y=\"99\"/></Positions></AvatarCustom>",
         10},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.xml);
        // A new object for each case, so that places from the case before cannot pass for unset
        // ones.
        AvatarCustomizationState screen;
        ASSERT_TRUE(LoadSceneText(screen, test.xml));
        for (int i = 0; i < AvatarCustomizationState::kPositionCount; ++i)
        {
            // The texts number their coordinates in sequence: place 4 has x = 2 * 4 + 1 = 9 and y
            // = 10. Places past the filled ones expect 0, and the eleventh child with its 99s must
            // not turn up anywhere.
            EXPECT_EQ(screen.GetPosition(i).x, i < test.set ? 2 * i + 1 : 0) << i;
            EXPECT_EQ(screen.GetPosition(i).y, i < test.set ? 2 * i + 2 : 0) << i;
        }
    }
}

// A place far beyond any screen in the scene file is held at the bound, so
// that a touch measured from a button placed there stays in range.
TEST(AvatarCustomizationSceneTest, PlacesBeyondAnyScreenAreHeldAtTheBound)
{
    // The first x does not even fit a 32-bit int, and the next two values are that type's limits,
    // so both reading and bounding are tried. The 12 lies within the bound and has to come through
    // unchanged.
    const std::string xml = "<AvatarCustom><Positions><A x=\"-3000000000\" y=\"2147483647\"/>"
                            "<A x=\"-2147483648\" y=\"12\"/></Positions></AvatarCustom>";
    AvatarCustomizationState screen;
    ASSERT_TRUE(LoadSceneText(screen, xml));
    EXPECT_EQ(screen.GetPosition(0).x, -SceneXml::kFarOff);
    EXPECT_EQ(screen.GetPosition(0).y, SceneXml::kFarOff);
    EXPECT_EQ(screen.GetPosition(1).x, -SceneXml::kFarOff);
    EXPECT_EQ(screen.GetPosition(1).y, 12);
}
