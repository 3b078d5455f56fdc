#include "PetModelScene.h"

#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "framework/Prop.h"
#include "graphics/BlendClump.h"
#include "platform/rw/RwFrame.h"

#include <filesystem>
#include <string>

namespace
{
class PetTest : public PetModelScene
{
protected:
    // A fresh pet for the career's breed and items.
    Pet* Dressed(int breed, int body, int feet, int neck = 0, int hat = 0)
    {
        // The tables were loaded onto the previous pet's model.
        AnimationManager::Instance()->Unload();
        GameData* career = GameData::Instance();
        career->SetBreed(breed);
        career->SetBodyItem(body);
        career->SetFeetItem(feet);
        career->SetNeckItem(neck);
        career->SetHatItem(hat);
        Pet::DestroyInstance();
        return Pet::Instance();
    }

    // The dog with the animations of the queue tests, standing.
    Pet* PlayingDog()
    {
        Pet* pet = Dressed(0, 0, 0);
        AnimationManager::Instance()->LoadPetAnimations(pet, 0, 3);
        AnimationManager::Instance()->LoadPetAnimations(pet, 49, 51);
        pet->Reset();
        pet->PlayAnimation(2, true, 0.0f);
        return pet;
    }

    static float Weight(int id) { return AnimationManager::Instance()->GetPetAnimation(id)->GetWeight(); }
    static float Time(int id) { return AnimationManager::Instance()->GetPetAnimation(id)->GetTime(); }
};

TEST_F(PetTest, CoatAndShoesAreCopiedIntoTheBreedsSkin)
{
    struct Case
    {
        int breed, body, feet;
        RwRGBA skin, coat, shoes; // texels (2, 0), (0, 0) and (1, 0), (3, 1)
    };
    const Case cases[] = {
        {0, 0, 0, kHuskySkin, kHuskySkin, kHuskySkin},   {0, 3, 0, kHuskySkin, kRainbow, kHuskySkin},
        {0, 3, 1, kHuskySkin, kRainbow, kGemstones},     {0, 1, 2, kHuskySkin, kGemstones, kHiphop},
        {4, 3, 2, kSiameseSkin, kRainbow, kHiphop},      {0, 6, 0, kHuskySkin, kHuskySkin, kHuskySkin},
        {0, 9, 3, kHuskySkin, kHuskySkin, kHuskySkin},
    };
    for (const Case& c : cases)
    {
        const std::string what = "breed " + std::to_string(c.breed) + " body " + std::to_string(c.body) + " feet " +
                                 std::to_string(c.feet);
        Pet* pet = Dressed(c.breed, c.body, c.feet);
        ASSERT_TRUE(pet->IsLoaded());
        const Texture* skin = pet->GetComposedTexture();
        ASSERT_NE(skin, nullptr) << what;
        ExpectColour(Texel(skin, 2, 0), c.skin, what + " skin");
        ExpectColour(Texel(skin, 0, 0), c.coat, what + " coat");
        ExpectColour(Texel(skin, 1, 0), c.coat, what + " coat");
        ExpectColour(Texel(skin, 0, 1), c.skin, what + " below the coat");
        ExpectColour(Texel(skin, 3, 1), c.shoes, what + " shoes");
        EXPECT_EQ(SkinOn(*pet), skin->GetRwTexture()) << what;
    }

    // Dressing again starts from the clean skin: the coat comes off.
    Pet* pet = Dressed(0, 3, 0);
    GameData::Instance()->SetBodyItem(0);
    pet->ApplyAccessories();
    ExpectColour(Texel(pet->GetComposedTexture(), 0, 0), kHuskySkin, "undressed");

    // The skin on disk stays as it was for everyone else.
    Texture plain;
    ASSERT_TRUE(plain.Load(folder_.Engine("data/pc/3d/dogs/textures/husk_01_pc.tga").c_str(), nullptr));
    ExpectColour(Texel(&plain, 0, 0), kHuskySkin, "file");
}

TEST_F(PetTest, APlayersSpecialPictureReplacesTheSkinWhenItFits)
{
    WriteSolidTga("download/special_husky.tga", 4, 2, {255, 255, 0, 255});
    WriteSolidTga("download/special_big.tga", 8, 8, {0, 255, 255, 255});
    // With an alpha channel, where the coat and its mask have none.
    WriteSolidTga("download/special_clear.tga", 4, 2, {255, 0, 255, 128});
    struct Case
    {
        const char* special;
        RwRGBA skin, coat;
        int width;
        bool misfit;
    };
    const Case cases[] = {
        {"<PP>\\download\\special_husky.tga", {255, 255, 0, 255}, kRainbow, 4, false},
        {"<PP>\\download\\special_clear.tga", {255, 0, 255, 128}, kRainbow, 4, false},
        {"<PP>\\download\\special_big.tga", {0, 255, 255, 255}, {0, 255, 255, 255}, 8, true},
        {"<PP>\\download\\special_gone.tga", kHuskySkin, kRainbow, 4, false},
    };
    for (const Case& c : cases)
    {
        GameData::Instance()->SetSpecialTexture(c.special);
        const size_t logged = log_.Text().size();
        Pet* pet = Dressed(0, 3, 0);
        const Texture* skin = pet->GetComposedTexture();
        ASSERT_NE(skin, nullptr) << c.special;
        EXPECT_EQ(RwRasterGetWidth(skin->GetRaster()), c.width) << c.special;
        ExpectColour(Texel(skin, 2, 0), c.skin, c.special);
        ExpectColour(Texel(skin, 0, 0), c.coat, c.special);
        EXPECT_EQ(log_.Text().find("does not match the skin", logged) != std::string::npos,
                  c.misfit)
            << c.special;
    }
}

TEST_F(PetTest, AccessoriesArePropsOnTheirBonesTurnedByTheSpeciesOffset)
{
    Pet* pet = Dressed(0, 6, 0, 1, 1);
    EXPECT_EQ(FileSystem::Instance()->ResolvePath("<ACCESSORIES>"),
              FileSystem::Instance()->ResolvePath("<PP>\\3d\\accessories\\objects\\dogs"));
    ASSERT_EQ(pet->GetPropCount(), 3); // body, neck, hat in that order
    const int bones[] = {11, 21, 22};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pet->GetProp(i)->GetBone(), bones[i]);
        ExpectNear(pet->GetProp(i)->GetAngles(), {51, 0, 0}, "dog offset");
    }
    EXPECT_NE(pet->GetProp(1)->GetModel()->GetClump()->GetGeometryFile().find("prop_collar_basic.dff"),
              std::string::npos);

    // Posed by "stand" (bone 0 at x = 3), placed at x = 2: bone 21 is at (5, 21, 0).
    AnimationManager::Instance()->LoadPetAnimations(pet, 2);
    pet->Reset();
    pet->PlaceAt(2.0f, 0.0f, 0.0f);
    pet->PlayAnimation(2, true, 0.0f);
    pet->Render();
    ExpectNear(Bone(*pet, 21), {5, 21, 0}, "bone 21");
    const RwMatrix* collar = RwFrameGetLTM(pet->GetProp(1)->GetModel()->GetFrame());
    ExpectNear(ToVector(collar->pos), {5, 21, 0}, "collar on its bone");
    ExpectNear(ToVector(collar->up), {0, std::cos(51 * kDegToRad), std::sin(51 * kDegToRad)}, "collar turned");

    // Collar off, rainbow coat on in place of the grass skirt.
    GameData::Instance()->SetNeckItem(0);
    GameData::Instance()->SetBodyItem(3);
    pet->ApplyAccessories();
    ASSERT_EQ(pet->GetPropCount(), 1);
    EXPECT_EQ(pet->GetProp(0)->GetBone(), 22);
    ExpectColour(Texel(pet->GetComposedTexture(), 0, 0), kRainbow, "coat");

    // Indices outside a group's table attach nothing; cats turn their props further.
    pet = Dressed(4, 7, 0, 13, 4);
    EXPECT_EQ(pet->GetPropCount(), 0);
    GameData::Instance()->SetTailItem(3);
    GameData::Instance()->SetFaceItem(4);
    pet->ApplyAccessories();
    ASSERT_EQ(pet->GetPropCount(), 2); // face, then tail
    EXPECT_EQ(pet->GetProp(0)->GetBone(), 22);
    EXPECT_EQ(pet->GetProp(1)->GetBone(), 31);
    ExpectNear(pet->GetProp(1)->GetAngles(), {57, 0, 0}, "cat offset");
    EXPECT_EQ(FileSystem::Instance()->ResolvePath("<ACCESSORIES>"),
              FileSystem::Instance()->ResolvePath("<PP>\\3d\\accessories\\objects\\cats"));

    pet->Unload();
    EXPECT_FALSE(pet->IsLoaded());
    EXPECT_EQ(pet->GetPropCount(), 0);
    EXPECT_EQ(pet->GetComposedTexture(), nullptr);
    EXPECT_EQ(pet->GetClump(), nullptr);
    EXPECT_EQ(FileSystem::Instance()->ResolvePath("<ACCESSORIES>"), "<ACCESSORIES>");
    EXPECT_TRUE(Pet::Instance()->IsLoaded()); // the next use loads it again
}

TEST_F(PetTest, CrossFadesWeighTheOldAnimationDownOverAFixedClock)
{
    Pet* pet = PlayingDog();
    EXPECT_EQ(pet->GetCurrentAnimation(), 2);
    EXPECT_EQ(Weight(2), 1.0f);
    pet->UpdateAnimation(0.4f);

    pet->PlayAnimation(0, true, 0.5f);
    EXPECT_EQ(pet->GetFadingAnimation(), 2);
    EXPECT_EQ(Weight(2), 1.0f);
    EXPECT_EQ(Weight(0), 0.0f);
    struct Step
    {
        float seconds;
        float oldWeight;
        int fading;
    };
    const Step steps[] = {{0.125f, 0.75f, 2}, {0.25f, 0.25f, 2}, {0.25f, 0.0f, -1}, {0.25f, 0.0f, -1}};
    for (const Step& step : steps)
    {
        pet->UpdateAnimation(step.seconds);
        EXPECT_NEAR(Weight(2), step.oldWeight, 1e-5f);
        EXPECT_NEAR(Weight(0), 1.0f - step.oldWeight, 1e-5f);
        EXPECT_EQ(pet->GetFadingAnimation(), step.fading);
    }
    EXPECT_NEAR(Time(2), 1.0f, 1e-5f); // the old one kept running while it faded

    // Halfway through a fade the picture is the blend of the two.
    pet->PlayAnimation(2, true, 0.5f);
    pet->UpdateAnimation(0.25f);
    pet->Render();
    ExpectNear(Bone(*pet, 0), {2, 0, 0}, "sit (x 1) and stand (x 3) half and half");

    // A fade longer than the new animation is cut to its length (0.3 s).
    pet->PlayAnimation(3, true, 0.5f);
    EXPECT_NEAR(pet->GetFadeLength(), 0.3f, 1e-6f);

    // The same id again restarts it without a fade.
    pet->UpdateAnimation(0.1f);
    pet->PlayAnimation(3, true, 0.5f);
    EXPECT_EQ(pet->GetFadingAnimation(), -1);
    EXPECT_EQ(Time(3), 0.0f);
    EXPECT_EQ(Weight(3), 1.0f);
}

TEST_F(PetTest, AnOverrunIsCarriedWholeIntoTheNextAnimationAndEndsAShorterFade)
{
    struct Case
    {
        float step;      // taken by stand (1 s) from 0.9 s
        float fade;
        float fadeLeft;  // after the start
        float newTime;   // of sit_down (0.5 s)
    };
    const Case cases[] = {{0.3f, 0.5f, 0.3f, 0.2f}, {2.0f, 0.5f, 0.0f, 0.5f}, {0.3f, 0.0f, 0.0f, 0.2f},
                          {0.3f, 0.1f, 0.0f, 0.2f}};
    for (const Case& c : cases)
    {
        Pet* pet = PlayingDog();
        pet->UpdateAnimation(0.9f);
        pet->UpdateAnimation(c.step);
        ASSERT_TRUE(pet->IsAnimationDone());
        pet->PlayAnimation(1, true, c.fade);
        EXPECT_NEAR(pet->GetFadeLeft(), c.fadeLeft, 1e-5f) << c.step;
        EXPECT_NEAR(Time(1), c.newTime, 1e-5f) << c.step;
        const float w = c.fade > 0.0f ? c.fadeLeft / c.fade : 0.0f;
        EXPECT_NEAR(Weight(2), c.fade > 0.0f ? w : 0.0f, 1e-5f) << c.step;
        EXPECT_NEAR(Weight(1), 1.0f - w, 1e-5f) << c.step;
        EXPECT_GE(Weight(1), 0.0f);
        EXPECT_LE(Weight(1), 1.0f);
    }
}

TEST_F(PetTest, QueuedAnimationsAndFollowUpsStartWhenTheCurrentOneEnds)
{
    Pet* pet = PlayingDog();
    // Queued behind stand (1 s): sit starts in the update after stand ended.
    pet->PlayAnimation(0, false, 0.0f);
    EXPECT_EQ(pet->GetQueuedAnimation(), 0);
    pet->UpdateAnimation(0.6f);
    pet->UpdateAnimation(0.6f);
    EXPECT_EQ(pet->GetCurrentAnimation(), 2);
    EXPECT_TRUE(pet->IsAnimationDone());
    pet->UpdateAnimation(0.1f);
    EXPECT_EQ(pet->GetCurrentAnimation(), 0);
    EXPECT_EQ(pet->GetQueuedAnimation(), -1);
    EXPECT_NEAR(Time(0), 0.3f, 1e-5f); // stand's overrun of 0.2 s carried over
    EXPECT_EQ(Weight(2), 0.0f);
    EXPECT_EQ(Weight(0), 1.0f);

    // A looping animation lets the queue in when a lap ends.
    pet->PlayAnimation(2, false, 0.0f);
    pet->UpdateAnimation(0.5f);
    EXPECT_EQ(pet->GetCurrentAnimation(), 0);
    pet->UpdateAnimation(0.5f); // sit wraps
    pet->UpdateAnimation(0.0f);
    EXPECT_EQ(pet->GetCurrentAnimation(), 2);

    // Stop running leads through sit down (1) to sit (0), each at its end.
    pet->PlayAnimation(51, true, 0.0f);
    const int expected[] = {51, 51, 1, 1, 0};
    for (int current : expected)
    {
        pet->UpdateAnimation(0.3f);
        EXPECT_EQ(pet->GetCurrentAnimation(), current);
    }
    // Start running is followed by the run.
    pet->PlayAnimation(49, true, 0.0f);
    pet->UpdateAnimation(0.5f);
    pet->UpdateAnimation(0.1f);
    EXPECT_EQ(pet->GetCurrentAnimation(), 50);

    // A caller may cut the current animation short with the end flag.
    pet->PlayAnimation(2, true, 0.0f);
    pet->PlayAnimation(0, false, 0.0f);
    pet->SetEndFlag(true);
    EXPECT_TRUE(pet->IsAnimationDone());
    pet->UpdateAnimation(0.0f);
    EXPECT_EQ(pet->GetCurrentAnimation(), 0);
    EXPECT_FALSE(pet->IsEndFlagSet());

    // An id without a loaded animation is refused and changes nothing.
    pet->PlayAnimation(4, true, 0.2f);
    EXPECT_EQ(pet->GetCurrentAnimation(), 0);
    EXPECT_TRUE(log_.Contains("Pet::PlayAnimation: animation 4 is not loaded"));
    EXPECT_EQ(Pet::GetFollowUp(66), 67);
    EXPECT_EQ(Pet::GetFollowUp(0), -1);
}

TEST_F(PetTest, RootMotionMovesThePetAlongItsHeading)
{
    Pet* pet = PlayingDog();
    pet->PlaceAt(1.0f, 0.0f, 0.0f);
    pet->SetHeading(90.0f);
    pet->ApplyGroundTransform();
    pet->PlayAnimation(49, true, 0.0f); // start_run_pl: one unit along z in 0.5 s
    EXPECT_EQ(pet->GetLocator().GetAnimation(), AnimationManager::Instance()->GetPetLocatorAnimation(49));
    pet->UpdateAnimation(0.25f);
    ExpectNear(pet->GetLocator().GetTranslation(), {0, 0, 0.5f}, "collected");
    pet->ApplyLocatorMotion();
    ExpectNear(pet->GetPosition(), {1.5f, 0, 0}, "turned a quarter: along x");

    // An id without a locator animation detaches the locator.
    pet->PlayAnimation(2, true, 0.0f);
    EXPECT_EQ(pet->GetLocator().GetAnimation(), nullptr);
}

TEST_F(PetTest, GroundAndSideTransformsPlaceAndTurnTheModel)
{
    Pet* pet = PlayingDog();
    pet->SetPosition(1.0f, 2.0f, 3.0f);
    pet->SetHeading(180.0f);
    pet->ApplyGroundTransform();
    ExpectNear(*pet->GetClump()->GetPosition(), {1, 0, 3}, "ground");
    const Quaternion* turn = pet->GetClump()->GetRotation();
    EXPECT_NEAR(turn->w, 0.0f, 1e-6f);
    EXPECT_NEAR(turn->y, 1.0f, 1e-6f);

    pet->SetSideHeight(7.0f);
    pet->SetHeading(90.0f);
    pet->ApplySideTransform();
    ExpectNear(*pet->GetClump()->GetPosition(), {1, 2, 0}, "side");
    EXPECT_NEAR(pet->GetClump()->GetRotation()->y, std::sin(45.0f * kDegToRad), 1e-6f);
    pet->PlayAnimation(50, true, 0.0f);
    pet->ApplySideTransform();
    ExpectNear(*pet->GetClump()->GetPosition(), {1, 7, 0}, "running at the side height");

    // The slalom places itself.
    AnimationManager::Instance()->LoadPetAnimations(pet, 56);
    pet->PlayAnimation(56, true, 0.0f);
    pet->SetPosition(9.0f, 9.0f, 9.0f);
    pet->ApplySideTransform();
    ExpectNear(*pet->GetClump()->GetPosition(), {9, 9, 9}, "slalom untouched");
}

TEST_F(PetTest, ABreedChangeSwapsModelTablesAndCareer)
{
    Pet* pet = PlayingDog();
    EXPECT_EQ(FileSystem::Instance()->ResolvePath("<pet>"), FileSystem::Instance()->ResolvePath("<PP>\\3d\\dogs"));
    pet->SetBreed(4);
    EXPECT_EQ(GameData::Instance()->GetBreed(), 4);
    EXPECT_TRUE(pet->IsLoaded());
    EXPECT_NE(pet->GetClump()->GetGeometryFile().find("cat_siam.dff"), std::string::npos);
    EXPECT_FALSE(pet->HasAnimations());
    EXPECT_EQ(pet->GetLocator().GetAnimation(), nullptr);
    ExpectNear(pet->GetPropOffset(), {57, 0, 0}, "cat offset");
    ExpectColour(Texel(pet->GetComposedTexture(), 2, 0), kSiameseSkin, "cat skin");
    AnimationManager* manager = AnimationManager::Instance();
    EXPECT_TRUE(manager->IsLoaded());
    EXPECT_EQ(FileSystem::Instance()->ResolvePath("<pet>"), FileSystem::Instance()->ResolvePath("<PP>\\3d\\cats"));
    EXPECT_STREQ(manager->GetPetEntry(62).file, "jump_barrel1.anm");
    manager->LoadPetAnimations(pet, 2);
    pet->PlayAnimation(2, true, 0.0f);
    pet->UpdateAnimation(0.1f);
    EXPECT_EQ(pet->GetCurrentAnimation(), 2);

    // A breed outside the table falls back to the first, with an error.
    pet->SetBreed(12);
    EXPECT_TRUE(log_.Contains("Pet::SetBreed: there is no breed 12"));
    EXPECT_EQ(GameData::Instance()->GetBreed(), 0);
    EXPECT_NE(pet->GetClump()->GetGeometryFile().find("dog_husk.dff"), std::string::npos);
}

TEST(PetFollowUps, AnEndedAnimationLeadsOnlyToItsOwnNext)
{
    const struct
    {
        int id;
        int next;
    } table[] = {{1, 0},   {3, 2},   {16, 2},  {18, 19}, {20, 21}, {25, 52}, {26, 34}, {29, 0},  {30, 52}, {32, 2}, {33, 0},
                 {36, 37}, {45, 46}, {47, 46}, {49, 50}, {51, 1},  {62, 63}, {63, 64}, {64, 0},  {65, 0},  {66, 67}};
    for (int id = -1; id <= 70; ++id)
    {
        int expected = Pet::kNoAnimation;
        for (const auto& entry : table)
        {
            if (entry.id == id)
                expected = entry.next;
        }
        EXPECT_EQ(Pet::GetFollowUp(id), expected) << id;
    }
}

TEST_F(PetTest, OnlyTheEightBreedsLoadAndAnyOtherIsTakenAsTheHusky)
{
    struct Case
    {
        int breed;
        bool refused;      // logged and loaded as the husky
        const char* model; // the file read
        bool onDisk;       // the scene holds that model
    };
    const Case cases[] = {
        {0, false, "dog_husk.dff", true}, {4, false, "cat_siam.dff", true}, {7, false, "cat_brit.dff", false},
        {8, true, "dog_husk.dff", true},  {-1, true, "dog_husk.dff", true},
    };
    Pet* pet = Dressed(0, 0, 0);
    for (const Case& c : cases)
    {
        const std::string what = "breed " + std::to_string(c.breed);
        const size_t logged = log_.Text().size();
        pet->Unload();
        pet->LoadModel(c.breed);
        const std::string log = log_.Text().substr(logged);
        EXPECT_EQ(log.find("Pet::LoadModel: there is no breed " + std::to_string(c.breed)) != std::string::npos,
                  c.refused)
            << what;
        // A model that cannot be read is reported, and only then.
        EXPECT_EQ(log.find(std::string(c.model) + "\" has no skeleton or could not be read") != std::string::npos,
                  !c.onDisk)
            << what;
        if (c.onDisk)
        {
            EXPECT_NE(pet->GetClump()->GetGeometryFile().find(c.model), std::string::npos) << what;
        }
        EXPECT_TRUE(pet->IsLoaded()) << what;
    }
}

TEST_F(PetTest, ResetStandsThePetAtTheOriginWithNothingQueued)
{
    Pet* pet = PlayingDog();
    pet->PlayAnimation(49, true, 0.0f); // with a locator animation
    pet->PlayAnimation(0, false, 0.0f);
    pet->SetPosition(3.0f, 0.0f, 4.0f);
    pet->SetEndFlag(true);
    pet->Reset();
    EXPECT_EQ(pet->GetCurrentAnimation(), Pet::kStandAnimation);
    EXPECT_EQ(pet->GetQueuedAnimation(), Pet::kNoAnimation);
    ExpectNear(pet->GetPosition(), {0, 0, 0}, "position");
    EXPECT_FALSE(pet->IsEndFlagSet());
    EXPECT_EQ(pet->GetLocator().GetAnimation(), nullptr);
}

TEST_F(PetTest, ABreedChangeForgetsWhatPlayedOnTheOldModel)
{
    Pet* pet = PlayingDog();
    pet->UpdateAnimation(0.4f);
    pet->PlayAnimation(0, true, 0.5f);
    pet->PlayAnimation(1, false, 0.0f);
    ASSERT_EQ(pet->GetFadingAnimation(), 2);
    ASSERT_EQ(pet->GetQueuedAnimation(), 1);
    pet->SetBreed(4);
    EXPECT_EQ(pet->GetCurrentAnimation(), Pet::kNoAnimation);
    EXPECT_EQ(pet->GetQueuedAnimation(), Pet::kNoAnimation);
    EXPECT_EQ(pet->GetFadingAnimation(), Pet::kNoAnimation);
    // Nothing plays, so a state waiting for the end goes on.
    EXPECT_TRUE(pet->IsAnimationDone());
}

TEST_F(PetTest, ASkinThatCannotBeReadLeavesTheModelBare)
{
    Pet* pet = Dressed(0, 3, 0);
    ASSERT_NE(SkinOn(*pet), nullptr);
    std::filesystem::remove(DataDisk("3d/dogs/textures/husk_01_pc.tga"));
    pet->ApplyAccessories();
    EXPECT_EQ(pet->GetComposedTexture(), nullptr);
    // The old skin is gone, so the model must not keep it on.
    EXPECT_EQ(SkinOn(*pet), nullptr);
    EXPECT_TRUE(log_.Contains("could not read the skin"));
}

TEST_F(PetTest, AFollowUpStartsAtOnceWithoutAFade)
{
    // Stop running (0.5 s) is followed by sit down, in the update after it ended.
    Pet* pet = PlayingDog();
    pet->PlayAnimation(51, true, 0.0f);
    pet->UpdateAnimation(0.3f);
    pet->UpdateAnimation(0.3f);
    ASSERT_EQ(pet->GetCurrentAnimation(), 51);
    pet->UpdateAnimation(0.1f);
    ASSERT_EQ(pet->GetCurrentAnimation(), 1);
    EXPECT_EQ(pet->GetFadingAnimation(), Pet::kNoAnimation);
    EXPECT_EQ(Weight(1), 1.0f);
    EXPECT_EQ(Weight(51), 0.0f);
}

TEST_F(PetTest, EachUpdateCollectsOnlyItsOwnRootMotion)
{
    // start_run_pl walks one unit along z in 0.5 s; nothing takes the motion in between.
    Pet* pet = PlayingDog();
    pet->PlayAnimation(49, true, 0.0f);
    pet->UpdateAnimation(0.1f);
    pet->UpdateAnimation(0.1f);
    ExpectNear(pet->GetLocator().GetTranslation(), {0, 0, 0.2f}, "the second update's motion");
}
} // namespace
