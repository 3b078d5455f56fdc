/*
 * Checks the id tables that AnimationManager builds for a species and character, and the loading
 * of those animations onto models. Breed and character are set in GameData before the tables load,
 * because a load while loaded keeps the old ones. The first test compares sample rows and the path
 * aliases for a dog and a cat career, releasing between them. The second follows animations
 * through loading, repeated loading, missing files and unloading, then starts again with the other
 * species.
 */
#include "PetModelScene.h"

#include "core/FileSystem.h"
#include "graphics/BlendClump.h"

#include <string>

namespace
{
class AnimationManagerTest : public PetModelScene
{
protected:
    // An alias that is not set comes back unchanged, which is how the tests see that "<pet>" and
    // "<avatar>" are gone.
    static std::string Resolve(const char* path) { return FileSystem::Instance()->ResolvePath(path); }
    static std::string File(const AnimationManager::AnimationEntry& entry)
    {
        // A null file becomes the word "none", so a row can state its absence as text and no
        // string is built from a null pointer.
        return entry.file != nullptr ? entry.file : "none";
    }
    static std::string Locator(const AnimationManager::AnimationEntry& entry)
    {
        return entry.locatorFile != nullptr ? entry.locatorFile : "none";
    }
};

TEST_F(AnimationManagerTest, TablesFollowTheSpeciesAndTheCharacter)
{
    // One expected table entry. The same id can mean different files: 16 is "stand_bark.anm" for
    // breed 0 and "stand_meow.anm" for breed 4.
    struct Row
    {
        int id;
        const char* file;
        const char* locator;
        bool loop;
        bool overlay;
    };
    struct Career
    {
        int breed;
        int character;
        const char* petFolder;
        const char* avatarWalk;
        std::vector<Row> rows;
    };
    // The rows are samples, chosen where the species differ as well as where flags matter: 38
    // loops for the dog but not for the cat, 53 has a file only for the dog, and 62 only for the
    // cat.
    const Career careers[] = {
        {0,
         0,
         "<PP>\\3d\\dogs\\x",
         "dorvik_walk.anm",
         {{0, "sit.anm", "none", true, false},
          {3, "jump_ground.anm", "jump_ground_pl.anm", false, false},
          {12, "rub_reaction.anm", "none", true, true},
          {16, "stand_bark.anm", "none", false, false},
          {38, "ill.anm", "none", true, false},
          {44, "petting_sit.anm", "none", false, false},
          {53, "sliding_stop.anm", "sliding_stop_pl.anm", false, false},
          {57, "run_t.anm", "run_pl.anm", true, false},
          {61, "very_ill.anm", "none", true, false},
          {62, "none", "none", false, false},
          {87, "none", "none", false, false},
          {88, "ego/neutral.anm", "none", false, false}}},
        {4,
         1,
         "<PP>\\3d\\cats\\x",
         "lumsa_walk.anm",
         {{16, "stand_meow.anm", "none", false, false},
          {31, "onback_meow.anm", "none", false, false},
          {38, "ill.anm", "none", false, false},
          {44, "petting_sit.anm", "none", true, false},
          {53, "none", "none", false, false},
          {61, "none", "none", false, false},
          {62, "jump_barrel1.anm", "jump_barrel1_pl.anm", false, false},
          {67, "trot.anm", "trot_pl.anm", true, false},
          {85, "tail_cycl.anm", "none", true, true},
          {93, "ego/tired.anm", "none", false, false}}},
    };
    AnimationManager* manager = AnimationManager::Instance();
    for (const Career& career : careers)
    {
        // Both values must be in place before Load, which reads them to choose the tables and
        // folders.
        GameData::Instance()->SetBreed(career.breed);
        GameData::Instance()->SetCharacter(career.character);
        manager->Load();
        EXPECT_TRUE(manager->IsLoaded());
        // Both sides are resolved, so the check holds wherever "<PP>" points.
        EXPECT_EQ(Resolve("<pet>\\x"), Resolve(career.petFolder));
        EXPECT_EQ(Resolve("<avatar>\\x"), Resolve("<PP>\\3d\\avatar\\x"));
        for (const Row& row : career.rows)
        {
            const AnimationManager::AnimationEntry& entry = manager->GetPetEntry(row.id);
            EXPECT_EQ(File(entry), row.file) << row.id;
            EXPECT_EQ(Locator(entry), row.locator) << row.id;
            EXPECT_EQ(entry.loop, row.loop) << row.id;
            EXPECT_EQ(entry.overlay, row.overlay) << row.id;
        }
        EXPECT_EQ(File(manager->GetAvatarEntry(2)), career.avatarWalk);
        EXPECT_EQ(Locator(manager->GetAvatarEntry(2)), "walk_pl.anm");
        EXPECT_TRUE(manager->GetAvatarEntry(2).loop);
        EXPECT_EQ(Locator(manager->GetAvatarEntry(0)), "none");
        // Id 94 lies outside the table, and the lookup answers with an entry that has no file.
        EXPECT_EQ(File(manager->GetPetEntry(94)), "none");
        ASSERT_NE(manager->GetPetLocatorModel(), nullptr);
        EXPECT_NE(manager->GetPetLocatorModel()->GetClump()->GetHierarchy(), nullptr);
        // A second load while loaded keeps the tables of the first.
        GameData::Instance()->SetBreed(career.breed == 0 ? 4 : 0);
        // The breed now names the other species, so an unchanged "<pet>" folder shows that this
        // call did nothing.
        manager->Load();
        EXPECT_EQ(Resolve("<pet>\\x"), Resolve(career.petFolder));
        // Needed before the next career, whose Load would otherwise keep these tables.
        manager->Release();
        EXPECT_FALSE(manager->IsLoaded());
        EXPECT_EQ(Resolve("<pet>\\x"), "<pet>\\x");
        EXPECT_EQ(Resolve("<avatar>\\x"), "<avatar>\\x");
        EXPECT_EQ(manager->GetPetLocatorModel(), nullptr);
    }
}

TEST_F(AnimationManagerTest, LoadsIdsOntoAModelOnDemandAndOnce)
{
    GameData::Instance()->SetBreed(0);
    Model model;
    ASSERT_TRUE(model.Load("<PP>\\3d\\dogs\\objects\\dog_husk.dff", "<PP>\\3d\\dogs\\textures\\"));
    AnimationManager* manager = AnimationManager::Instance();
    manager->LoadPetAnimations(&model, 0, 3); // loads the tables first
    ASSERT_TRUE(manager->IsLoaded());
    for (int id = 0; id <= 3; ++id)
    {
        ASSERT_TRUE(manager->HasPetAnimation(id)) << id;
        // A loaded animation starts without influence on the pose; its index is the table id it
        // was loaded for.
        EXPECT_EQ(manager->GetPetAnimation(id)->GetWeight(), 0.0f);
        EXPECT_EQ(manager->GetPetAnimation(id)->GetIndex(), id);
    }
    EXPECT_TRUE(manager->GetPetAnimation(0)->IsLoop());
    EXPECT_FALSE(manager->GetPetAnimation(1)->IsLoop());
    EXPECT_EQ(manager->GetPetAnimation(3)->GetMode(), kAnimationNormal);
    // Ids 0 to 3 inclusive make four entries.
    EXPECT_EQ(model.GetAnimations().size(), 4u);
    // A locator animation exists only where the table names a locator file: id 3 has
    // "jump_ground_pl.anm", id 2 has none.
    ASSERT_TRUE(manager->HasPetLocatorAnimation(3));
    EXPECT_FALSE(manager->HasPetLocatorAnimation(2));
    Animation* locator = manager->GetPetLocatorAnimation(3);
    EXPECT_EQ(locator->GetMode(), kAnimationRootMotion);
    // The locator plays on the manager's own model, not on the one passed in.
    EXPECT_EQ(locator->GetModel(), manager->GetPetLocatorModel());

    // Again: the same animation is listed once more, nothing is read again.
    Animation* sit = manager->GetPetAnimation(0);
    // A weight other than zero, so that the reset by the second load can be seen.
    sit->SetWeight(0.7f);
    manager->LoadPetAnimations(&model, 0);
    EXPECT_EQ(manager->GetPetAnimation(0), sit);
    EXPECT_EQ(sit->GetWeight(), 0.0f);
    // The model's list grows from 4 to 5 because id 0 is in it twice, while the clump still holds
    // 4 animations.
    EXPECT_EQ(model.GetAnimations().size(), 5u);
    EXPECT_EQ(model.GetClump()->GetAnimationCount(), 4);

    // A file that is missing leaves its id empty; ids outside the table are refused.
    manager->LoadPetAnimations(&model, 4);
    EXPECT_FALSE(manager->HasPetAnimation(4));
    EXPECT_TRUE(log_.Contains("could not load the animation \"<pet>\\objects\\stroke_L.anm\""));
    // The range runs one id past the end of the table, and the log repeats both ends as they were
    // asked for.
    manager->LoadPetAnimations(&model, 90, 94);
    EXPECT_TRUE(log_.Contains("no pet animations 90 to 94"));
    // A negative id is answered with false instead of being used as an index.
    EXPECT_FALSE(manager->HasPetAnimation(-1));
    manager->LoadPetAnimations(&model, 62, 87); // a dog has none of these
    for (int id = 62; id <= 87; ++id)
        EXPECT_FALSE(manager->HasPetAnimation(id)) << id;

    Model boy;
    ASSERT_TRUE(boy.Load("<PP>\\3d\\avatar\\objects\\dorvik.dff", "<PP>\\3d\\avatar\\textures\\"));
    manager->LoadAvatarAnimations(&boy);
    EXPECT_EQ(boy.GetAnimations().size(), 4u);
    EXPECT_TRUE(manager->GetAvatarAnimation(2)->IsLoop());
    EXPECT_TRUE(manager->GetAvatarLocatorAnimation(2)->IsLoop());
    EXPECT_FALSE(manager->HasAvatarLocatorAnimation(0));
    EXPECT_TRUE(manager->HasAvatarLocatorAnimation(3));
    // Only four avatar animations were loaded; an id beyond them gives null.
    EXPECT_EQ(manager->GetAvatarAnimation(4), nullptr);

    // Unloading takes the animations out of the models that list them.
    manager->Unload();
    // One call clears both models, the pet's and the avatar's, though each was filled by its own
    // load.
    EXPECT_FALSE(model.HasAnimations());
    EXPECT_FALSE(boy.HasAnimations());
    EXPECT_FALSE(manager->HasPetAnimation(0));
    // Drawing must still work once the animations have been taken off the model.
    model.Render();

    // A cat career has none of the dogs' agility ids.
    GameData::Instance()->SetBreed(4);
    // Loads the tables anew, this time for the cat. The model is still the dog's, which does not
    // matter because none of these ids yields an animation.
    manager->LoadPetAnimations(&model, 53, 61);
    for (int id = 53; id <= 61; ++id)
        EXPECT_FALSE(manager->HasPetAnimation(id)) << id;
    // The alias has moved to the cats' folder, so Unload must have dropped the dog's tables too; a
    // load on top of them would have kept the old folder.
    EXPECT_EQ(FileSystem::Instance()->ResolvePath("<pet>"), FileSystem::Instance()->ResolvePath("<PP>\\3d\\cats"));
}
} // namespace
