/*
 * Checks how the avatar is dressed, turned and animated from the choices held in the career. The
 * tests get their avatar from Dressed, which writes the choices into GameData and then rebuilds
 * the Avatar singleton, so they look at what loading made of them: the composed skin, the hat
 * prop, the ground transform and the animation weights. Time moves only by the UpdateAnimation
 * calls, so the size and order of those steps decide which animation is current.
 */
#include "PetModelScene.h"

#include "framework/Prop.h"
#include "graphics/BlendClump.h"

#include <string>

namespace
{
class AvatarTest : public PetModelScene
{
protected:
    // The choices go into the career before the old avatar is destroyed, because the one that
    // Instance() makes next is dressed from them. A pointer from an earlier call is dead after
    // this one, so callers take the new one.
    Avatar* Dressed(int character, int cloth, int hair, int hat)
    {
        AnimationManager::Instance()->Unload();
        GameData* career = GameData::Instance();
        career->SetCharacter(character);
        career->SetAvatarClothColour(cloth);
        career->SetAvatarHairColour(hair);
        career->SetAvatarHat(hat);
        Avatar::DestroyInstance();
        return Avatar::Instance();
    }

    // Reads prop 0 without checking that it exists, so the tests assert a prop count of 1 first.
    static std::string HatFile(const Avatar& avatar)
    {
        return avatar.GetProp(0)->GetModel()->GetClump()->GetGeometryFile();
    }

    static float Weight(int id) { return AnimationManager::Instance()->GetAvatarAnimation(id)->GetWeight(); }
};

TEST_F(AvatarTest, SkinTakesTheClothAndHairColoursThroughTheirMasks)
{
    struct Case
    {
        int character, cloth, hair;
        RwRGBA clothTexel, hairTexel; // texels (0, 0) and (1, 0); (2, 0) keeps the body
    };
    // Cloth 5 and hair -1 in the last row tint nothing: both masked texels keep the body's colour,
    // and the avatar still loads.
    const Case cases[] = {
        {0, 0, 0, kBrown, kRed},  {0, 1, 2, kRed, kBlond},   {0, 2, 1, kBlond, kBrown},
        {1, 1, 0, kBlond, kRed},  {1, 2, 2, kRed, kBlond},   {1, 5, -1, kBodySkin, kBodySkin},
    };
    for (const Case& c : cases)
    {
        const std::string what = "character " + std::to_string(c.character) + " cloth " + std::to_string(c.cloth) +
                                 " hair " + std::to_string(c.hair);
        Avatar* avatar = Dressed(c.character, c.cloth, c.hair, Avatar::kNoHat);
        ASSERT_TRUE(avatar->IsLoaded());
        const Texture* skin = avatar->GetComposedTexture();
        ASSERT_NE(skin, nullptr) << what;
        ExpectColour(Texel(skin, 0, 0), c.clothTexel, what + " cloth");
        ExpectColour(Texel(skin, 1, 0), c.hairTexel, what + " hair");
        ExpectColour(Texel(skin, 2, 0), kBodySkin, what + " body");
        EXPECT_EQ(SkinOn(*avatar), skin->GetRwTexture()) << what;
        EXPECT_NE(avatar->GetClump()->GetGeometryFile().find(c.character == 1 ? "lumsa.dff" : "dorvik.dff"),
                  std::string::npos);
    }
}

TEST_F(AvatarTest, TheHatChoiceAttachesOneHatOnItsBone)
{
    Avatar* avatar = Dressed(0, 0, 0, Avatar::kNoHat);
    EXPECT_EQ(avatar->GetPropCount(), 0);

    avatar = Dressed(0, 0, 0, 0);
    ASSERT_EQ(avatar->GetPropCount(), 1);
    EXPECT_NE(HatFile(*avatar).find("avatar\\dorvik\\hat_green.dff"), std::string::npos) << HatFile(*avatar);
    EXPECT_EQ(avatar->GetProp(0)->GetBone(), 25);
    ExpectNear(avatar->GetProp(0)->GetAngles(), {90, 0, 0}, "hat offset");

    // The live avatar takes up the changed choice in ComposeTextures, and the new hat replaces the
    // old one: the count stays 1 instead of growing to 2.
    GameData::Instance()->SetAvatarHat(2);
    avatar->ComposeTextures();
    ASSERT_EQ(avatar->GetPropCount(), 1);
    EXPECT_NE(HatFile(*avatar).find("hat_blue.dff"), std::string::npos);

    avatar = Dressed(1, 0, 0, 1);
    ASSERT_EQ(avatar->GetPropCount(), 1);
    EXPECT_NE(HatFile(*avatar).find("avatar\\lumsa\\hat_red.dff"), std::string::npos);

    // Unloading drops the prop and the composed skin, but the career still holds hat 1, so Reset
    // brings one hat back.
    avatar->Unload();
    EXPECT_FALSE(avatar->IsLoaded());
    EXPECT_EQ(avatar->GetPropCount(), 0);
    EXPECT_EQ(avatar->GetComposedTexture(), nullptr);
    avatar->Reset(); // loads again
    EXPECT_TRUE(avatar->IsLoaded());
    EXPECT_EQ(avatar->GetPropCount(), 1);
}

TEST_F(AvatarTest, FacingsTurnTheHeading)
{
    // Each direction turns 45 degrees back from 180, wrapped into 0 to 315: direction 5 is 180 -
    // 225 = -45, which reads as 315.
    const float headings[] = {180, 135, 90, 45, 0, 315, 270, 225};
    Avatar* avatar = Dressed(0, 0, 0, Avatar::kNoHat);
    for (int direction = 0; direction < Avatar::kDirectionCount; ++direction)
    {
        avatar->SetDirection(direction);
        EXPECT_EQ(avatar->GetHeading(), headings[direction]) << direction;
    }
    for (int direction : {-1, 8, 100})
    {
        // Direction 3 sets 45 first, so the 0 expected below shows that a number out of range
        // resets the heading rather than leaving the old one.
        avatar->SetDirection(3);
        avatar->SetDirection(direction);
        EXPECT_EQ(avatar->GetHeading(), 0.0f) << direction;
    }
    avatar->SetPosition(2.0f, 5.0f, 3.0f);
    avatar->SetDirection(2);
    avatar->ApplyGroundTransform();
    // The ground transform drops the height: y 5 becomes 0, while x and z stay.
    ExpectNear(*avatar->GetClump()->GetPosition(), {2, 0, 3}, "ground");
    // Direction 2 is 90 degrees about y, and a rotation quaternion holds the sine of half the
    // angle: sin 45 = 0.7071, the root of 0.5.
    EXPECT_NEAR(avatar->GetClump()->GetRotation()->y, std::sqrt(0.5f), 1e-6f);
}

TEST_F(AvatarTest, WalkStartsAndStopsThroughItsOwnAnimations)
{
    Avatar* avatar = Dressed(1, 0, 0, Avatar::kNoHat);
    EXPECT_EQ(avatar->GetAnimations().size(), 4u);
    EXPECT_EQ(avatar->GetCurrentAnimation(), Avatar::kStand);
    avatar->PlayAnimation(Avatar::kStand, true);
    EXPECT_EQ(Weight(0), 1.0f);

    // Start walk at once: only it carries weight, and its locator walks.
    avatar->PlayAnimation(Avatar::kStartWalk, true);
    EXPECT_EQ(Weight(0), 0.0f);
    EXPECT_EQ(Weight(1), 1.0f);
    EXPECT_EQ(avatar->GetLocator().GetAnimation(), AnimationManager::Instance()->GetAvatarLocatorAnimation(1));
    avatar->UpdateAnimation(0.25f);
    ExpectNear(avatar->GetLocator().GetTranslation(), {0, 0, 0.5f}, "start walk");
    avatar->Render();
    ExpectNear(Bone(*avatar, 0), {2, 0, 0}, "start walk shown");

    // Start walk (0.5 s) is followed by the walk; a queued stop waits for a lap.
    avatar->UpdateAnimation(0.25f);
    // The two steps of 0.25 s use up the 0.5 s, and this one carries the avatar into the walk.
    avatar->UpdateAnimation(0.1f);
    EXPECT_EQ(avatar->GetCurrentAnimation(), Avatar::kWalk);
    avatar->PlayAnimation(Avatar::kStopWalk, false);
    avatar->UpdateAnimation(0.5f);
    EXPECT_EQ(avatar->GetCurrentAnimation(), Avatar::kWalk);
    avatar->UpdateAnimation(0.5f); // the walk wraps
    avatar->UpdateAnimation(0.1f);
    EXPECT_EQ(avatar->GetCurrentAnimation(), Avatar::kStopWalk);
    EXPECT_EQ(Weight(2), 0.0f);
    // Stop walk (0.5 s) is followed by standing, which has no locator.
    avatar->UpdateAnimation(0.3f);
    // 0.3 + 0.15 = 0.45 s is short of the 0.5 s; the 0.1 s that follows makes 0.55 s and passes
    // the end.
    avatar->UpdateAnimation(0.15f);
    EXPECT_EQ(avatar->GetCurrentAnimation(), Avatar::kStopWalk);
    avatar->UpdateAnimation(0.1f);
    EXPECT_EQ(avatar->GetCurrentAnimation(), Avatar::kStand);
    EXPECT_EQ(avatar->GetLocator().GetAnimation(), nullptr);

    // The end flag cuts an animation short for the queue.
    avatar->PlayAnimation(Avatar::kWalk, true);
    avatar->PlayAnimation(Avatar::kStand, false);
    avatar->SetEndFlag(true);
    // No time passes in this update, so the change to standing comes from the flag.
    avatar->UpdateAnimation(0.0f);
    EXPECT_EQ(avatar->GetCurrentAnimation(), Avatar::kStand);

    // A number without a loaded animation is logged and leaves the current one in place.
    avatar->PlayAnimation(7, true);
    EXPECT_EQ(avatar->GetCurrentAnimation(), Avatar::kStand);
    EXPECT_TRUE(log_.Contains("Avatar::PlayAnimation: animation 7 is not loaded"));
    // Reset goes back to standing and empties the queue, which reads as -1.
    avatar->Reset();
    EXPECT_EQ(avatar->GetCurrentAnimation(), Avatar::kStand);
    EXPECT_EQ(avatar->GetQueuedAnimation(), -1);
}
} // namespace
