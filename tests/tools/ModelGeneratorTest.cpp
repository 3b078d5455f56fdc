/*
 * Reads back the models, animations and textures made for the 3D part of the game data and checks
 * what the game relies on: bone counts and positions, texture names, picture sizes, clip lengths.
 * The fixture swaps the texture read callback for one that records names, so a model loads without
 * its pictures, and puts the previous callback back afterwards. CheckSkinnedClump does the work
 * common to pets and avatars and hands back the clump with its hierarchy, from which the tests
 * then measure bones. The files must already lie in the build folder's game data, as nothing here
 * runs the generator.
 */
#include "graphics/ImageTGA.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"
#include "tests/platform/rw/RwSceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Ends in a slash, so the tests append folder and file names directly.
const std::string kGameData = std::string(PW_BINARY_ROOT) + "/game/data/pc/3d/";

// The bones the game hangs things on or reads.
constexpr int kPetBodyBone = 11;
constexpr int kPetHuntBone = 20;
constexpr int kPetNeckBone = 21;
constexpr int kPetHeadBone = 22;
constexpr int kPetTailBone = 31;
constexpr int kAvatarHatBone = 25;

// Global because the read callback is a plain function with no argument for the fixture. It grows
// with every texture asked for, so a test that compares it must empty it first.
std::vector<std::string> g_textureNames;

// Lets a unique_ptr release a clump, so that it is also freed when a failed ASSERT leaves the test
// early.
struct ClumpDeleter
{
    void operator()(RpClump* clump) const { RpClumpDestroy(clump); }
};
using ClumpPtr = std::unique_ptr<RpClump, ClumpDeleter>;

// Notes the names a clump asks for; the stream reader wants a texture back.
RwTexture* NoteTexture(const RwChar* name, const RwChar*)
{
    g_textureNames.emplace_back(name);
    // An empty texture with no raster is enough: the tests compare names and never draw. The
    // reader gets the texture, so nothing here destroys it.
    RwTexture* texture = RwTextureCreate(nullptr);
    RwTextureSetName(texture, name);
    return texture;
}

class ModelGeneratorTest : public testing::Test
{
protected:
    // The callback is library-wide state. It is saved here and restored in TearDown, or later
    // tests in the same program would get NoteTexture's empty textures.
    void SetUp() override
    {
        g_textureNames.clear();
        m_previousCallBack = RwTextureGetReadCallBack();
        RwTextureSetReadCallBack(NoteTexture);
    }
    void TearDown() override { RwTextureSetReadCallBack(m_previousCallBack); }

    // The caller owns the clump and must destroy it, or hand it to a ClumpPtr. The tests check the
    // result against null before they use it.
    static RpClump* ReadClump(const std::string& path)
    {
        return ReadFoundChunkFromFile(path, rwID_CLUMP, RpClumpStreamRead);
    }

    // World position of a bone, given by its index in the node array. The hierarchy must be
    // attached first, because that is what fills in pFrame, and the index must be below numNodes.
    static RwV3d BonePosition(RpHAnimHierarchy* hierarchy, int bone)
    {
        return RwFrameGetLTM(hierarchy->nodeInfo[static_cast<size_t>(bone)].pFrame)->pos;
    }

    // The clump's skeleton: at least minimumBones nodes, the skin over all
    // of them, one textured material whose texture name is returned.
    static void CheckSkinnedClump(const std::string& path, int minimumBones, const std::string& texture,
                                  RpHAnimHierarchy** hierarchyOut, ClumpPtr& clumpOut)
    {
        // Emptied for each clump, so that the comparison at the end sees the names of this one
        // alone, not those of the breed or hat read before.
        g_textureNames.clear();
        // The caller's pointer takes the clump before the first check, so it is freed on failure
        // too. The hierarchy belongs to this clump and is valid only as long as the clump lives.
        clumpOut.reset(ReadClump(path));
        RpClump* clump = clumpOut.get();
        ASSERT_NE(clump, nullptr) << path;
        RpHAnimHierarchy* hierarchy = RpHAnimFrameFindHierarchy(RpClumpGetFrame(clump));
        ASSERT_NE(hierarchy, nullptr) << path;
        ASSERT_GE(hierarchy->numNodes, minimumBones) << path;
        // Ties the nodes to the clump's frames. Without it pFrame would stay unset and no bone
        // position could be read.
        ASSERT_TRUE(RpHAnimHierarchyAttach(hierarchy));
        for (int i = 0; i < hierarchy->numNodes; ++i)
            ASSERT_NE(hierarchy->nodeInfo[static_cast<size_t>(i)].pFrame, nullptr) << path << " bone " << i;
        ASSERT_EQ(RpClumpGetNumAtomics(clump), 1) << path;
        const RpSkin* skin = RpSkinGeometryGetSkin(RpAtomicGetGeometry(clump->atomics[0]));
        ASSERT_NE(skin, nullptr) << path;
        EXPECT_EQ(RpSkinGetNumBones(skin), hierarchy->numNodes) << path;
        // Compares the whole list, so a second texture, a repeated request or none at all fails
        // just as a wrong name does.
        EXPECT_EQ(g_textureNames, std::vector<std::string>{texture}) << path;
        *hierarchyOut = hierarchy;
    }

    static RtAnimAnimation* ReadAnimation(const std::string& path) { return RtAnimAnimationRead(path.c_str()); }

    // Checks a square TGA. The ASSERT leaves only this helper, so a caller's loop goes on to its
    // next picture after a failure.
    static void ExpectPicture(const std::string& path, int size)
    {
        RwImage* image = ImageReadTGA(path.c_str());
        ASSERT_NE(image, nullptr) << path;
        EXPECT_EQ(image->width, size) << path;
        EXPECT_EQ(image->height, size) << path;
        RwImageDestroy(image);
    }

    RwTextureCallBackRead m_previousCallBack = nullptr;
};

// One pet: its species folder, its model without ".dff", and its skin. The skin is both the
// texture name the model must ask for and the name of the TGA beside it.
struct BreedFiles
{
    const char* folder;
    const char* model;
    const char* skin;
};

const BreedFiles kBreeds[] = {
    {"dogs", "dog_husk", "husk_01_pc"}, {"dogs", "dog_retr", "retr_01_pc"}, {"dogs", "dog_dalm", "dalm_01_pc"},
    {"dogs", "dog_germ", "germ_01_pc"}, {"cats", "cat_siam", "siam_01_pc"}, {"cats", "cat_tabb", "tabb_01_pc"},
    {"cats", "cat_main", "main_01_pc"}, {"cats", "cat_brit", "brit_01_pc"},
};
}

TEST_F(ModelGeneratorTest, EveryBreedIsASkinnedPetWithTheBonesTheGameUses)
{
    // Head to tail distance of each breed along z, gathered for the comparison after the loop.
    std::vector<float> lengths;
    for (const BreedFiles& breed : kBreeds)
    {
        const std::string folder = kGameData + breed.folder + "/";
        RpHAnimHierarchy* hierarchy = nullptr;
        ClumpPtr clump;
        // At least 32 bones, because the highest index read below is the tail's 31.
        CheckSkinnedClump(folder + "objects/" + breed.model + ".dff", 32, breed.skin, &hierarchy, clump);
        // An ASSERT in a helper ends only the helper. Without this test the code below would go on
        // with a hierarchy that is still null.
        if (HasFatalFailure())
            return;
        // Head above the chest, the neck between them, the tail behind the body.
        const RwV3d body = BonePosition(hierarchy, kPetBodyBone);
        EXPECT_GT(BonePosition(hierarchy, kPetHeadBone).y, body.y) << breed.model;
        EXPECT_GT(BonePosition(hierarchy, kPetNeckBone).y, body.y) << breed.model;
        EXPECT_GT(BonePosition(hierarchy, kPetHuntBone).z, body.z - 1) << breed.model;
        EXPECT_LT(BonePosition(hierarchy, kPetTailBone).z, BonePosition(hierarchy, 0).z) << breed.model;
        lengths.push_back(BonePosition(hierarchy, kPetHeadBone).z - BonePosition(hierarchy, kPetTailBone).z);
        ExpectPicture(folder + "textures/" + breed.skin + ".tga", 128);
    }
    // The breeds differ in their proportions.
    std::sort(lengths.begin(), lengths.end());
    // std::unique drops equal neighbours only, hence the sort before it. Eight values left for the
    // eight rows of kBreeds means no two lengths are the same; a new breed must raise this number
    // too.
    EXPECT_EQ(std::unique(lengths.begin(), lengths.end()) - lengths.begin(), 8);
}

TEST_F(ModelGeneratorTest, AvatarsAreSkinnedWithTheirHatBoneMasksAndVariants)
{
    struct Character
    {
        const char* name;
        const char* body;
    };
    const std::string textures = kGameData + "avatar/textures/";
    for (const Character& c : {Character{"dorvik", "boy_body"}, Character{"lumsa", "girl_body"}})
    {
        RpHAnimHierarchy* hierarchy = nullptr;
        ClumpPtr clump;
        // The hat's bone has index 25, so the skeleton needs at least 26 nodes.
        CheckSkinnedClump(kGameData + "avatar/objects/" + c.name + ".dff", 26, c.body, &hierarchy, clump);
        if (HasFatalFailure())
            return;
        // The hat's bone is the highest.
        for (int bone = 0; bone < hierarchy->numNodes; ++bone)
            EXPECT_GE(BonePosition(hierarchy, kAvatarHatBone).y, BonePosition(hierarchy, bone).y) << bone;
        // The hierarchy goes with the clump, so no bone may be read after this.
        clump.reset();
        const std::string body = textures + c.body;
        // Suffixes are appended to the body's name as they stand: "boy_body" gives "boy_body.tga",
        // "boy_body_mask_hair.tga.tga" and so on. The doubled ending is part of the file name.
        for (const char* suffix : {".tga", "_mask_cloth.tga", "_mask_hair.tga.tga", "1_brown.tga",
                                          "2_red.tga", "3_blond.tga"})
            ExpectPicture(body + suffix, 128);
        for (const char* colour : {"green", "red", "blue"})
        {
            // A hat is read for each avatar and colour, from a folder named after the avatar.
            RpClump* hat =
                ReadClump(kGameData + "accessories/objects/avatar/" + c.name + "/hat_" + colour + ".dff");
            ASSERT_NE(hat, nullptr) << c.name << " " << colour;
            RpClumpDestroy(hat);
        }
    }
}

TEST_F(ModelGeneratorTest, AccessoryTexturesShareTheSkinsLayout)
{
    const std::string textures = kGameData + "accessories/textures/";
    for (const char* name : {"mask_coats.tga", "mask_shoes.tga", "coat_gemstones_sportshoes.tga",
                             "coat_sheriff_slippers.tga", "coat_rainbow_slippers.tga", "coat_pirate_slippers.tga",
                             "coat_hiphop_slippers.tga"})
        ExpectPicture(textures + name, 128);
    for (const char* species : {"dogs", "cats"})
        for (const char* prop : {"prop_grass_skirt.dff", "prop_collar_basic.dff", "prop_neck_hiphop.dff",
                                 "prop_hat_baseball.dff", "prop_glases_sport.dff", "prop_nose.dff", "prop_bow_gold.dff"})
        {
            RpClump* clump = ReadClump(kGameData + "accessories/objects/" + species + "/" + prop);
            ASSERT_NE(clump, nullptr) << species << " " << prop;
            EXPECT_EQ(RpClumpGetNumAtomics(clump), 1);
            RpClumpDestroy(clump);
        }
}

// The animations the road's screens play, with a node per bone of the model.
TEST_F(ModelGeneratorTest, TheRoadsPetAnimationsDriveEveryBone)
{
    // A clip that both species must have. Where loop is set, its first and last poses are compared
    // as well.
    struct Row
    {
        int id;
        const char* file;
        bool loop;
    };
    const Row rows[] = {
        {0, "sit.anm", true},          {1, "sit_down.anm", false},    {2, "stand.anm", false},
        {15, "breathing.anm", true},   {25, "lay_down.anm", false},   {35, "stand_eat.anm", false},
        {36, "start_eat.anm", false},  {37, "eat.anm", true},         {40, "in_bed.anm", true},
        {45, "select_in.anm", false},  {46, "select_pose.anm", false}, {47, "select_idle.anm", false},
        {48, "select_out.anm", false}, {52, "lay.anm", true},         {88, "ego/neutral.anm", false},
    };
    for (const char* species : {"dogs", "cats"})
        for (const Row& row : rows)
        {
            const std::string path = kGameData + species + "/objects/" + row.file;
            RtAnimAnimation* animation = ReadAnimation(path);
            ASSERT_NE(animation, nullptr) << path;
            // One node for each of the 32 bones that the breeds' models are checked for.
            EXPECT_EQ(RtAnimAnimationGetNumNodes(animation), 32) << path;
            EXPECT_GE(RtAnimAnimationGetDuration(animation), 0.5f) << path;
            if (row.loop)
            {
                // A loop ends in the pose it starts with.
                const int nodes = RtAnimAnimationGetNumNodes(animation);
                const RpHAnimKeyFrame* keys = RtAnimAnimationGetKeyFrames(animation);
                const int count = RtAnimAnimationGetNumKeyFrames(animation);
                for (int node = 0; node < nodes; ++node)
                {
                    const RpHAnimKeyFrame& first = keys[node];
                    // The first keys of the array are the start pose in node order, and the last
                    // ones the end pose. With 32 nodes and 96 keys, node 5 starts at key 5 and
                    // ends at key 96 - 32 + 5 = 69.
                    const RpHAnimKeyFrame& last = keys[count - nodes + node];
                    // Shows that this key really belongs to the end of the clip; otherwise the two
                    // comparisons below would not be about the end pose.
                    EXPECT_FLOAT_EQ(last.time, RtAnimAnimationGetDuration(animation));
                    EXPECT_NEAR(first.q.real, last.q.real, 1e-4f) << path << " node " << node;
                    EXPECT_NEAR(first.t.y, last.t.y, 1e-3f) << path << " node " << node;
                }
            }
            RtAnimAnimationDestroy(animation);
        }
    // The species' own rows: none of the other's.
    EXPECT_FALSE(std::filesystem::exists(kGameData + "cats/objects/tail_high.anm"));
    EXPECT_TRUE(std::filesystem::exists(kGameData + "dogs/objects/tail_high.anm"));
    EXPECT_TRUE(std::filesystem::exists(kGameData + "cats/objects/stand_meow.anm"));
    EXPECT_FALSE(std::filesystem::exists(kGameData + "dogs/objects/stand_meow.anm"));
}

TEST_F(ModelGeneratorTest, AvatarWalksMoveTheLocatorForward)
{
    for (const char* character : {"dorvik", "lumsa"})
        for (const char* suffix : {"_stand.anm", "_start_walk.anm", "_walk.anm", "_stop_walk.anm"})
        {
            const std::string path = kGameData + "avatar/objects/" + character + suffix;
            RtAnimAnimation* animation = ReadAnimation(path);
            ASSERT_NE(animation, nullptr) << path;
            EXPECT_EQ(RtAnimAnimationGetNumNodes(animation), 26) << path;
            EXPECT_GT(RtAnimAnimationGetDuration(animation), 0.0f) << path;
            RtAnimAnimationDestroy(animation);
        }
    // A clip with a single node that carries the walker forward, and the exact length it must have
    // in seconds.
    struct Locator
    {
        std::string path;
        float seconds;
    };
    const Locator locators[] = {{"avatar/objects/start_walk_pl.anm", 0.5f},
                                {"avatar/objects/walk_pl.anm", 1.0f},
                                {"avatar/objects/stop_walk_pl.anm", 0.5f},
                                {"dogs/objects/run_pl.anm", 0.6f},
                                {"cats/objects/trot_pl.anm", 0.8f}};
    for (const Locator& locator : locators)
    {
        RtAnimAnimation* animation = ReadAnimation(kGameData + locator.path);
        ASSERT_NE(animation, nullptr) << locator.path;
        EXPECT_EQ(RtAnimAnimationGetNumNodes(animation), 1) << locator.path;
        EXPECT_FLOAT_EQ(RtAnimAnimationGetDuration(animation), locator.seconds) << locator.path;
        const RpHAnimKeyFrame* keys = RtAnimAnimationGetKeyFrames(animation);
        // With one node, every key belongs to it, so the last key minus the first is the way
        // covered by the whole clip.
        const int last = RtAnimAnimationGetNumKeyFrames(animation) - 1;
        EXPECT_GT(keys[last].t.z - keys[0].t.z, 1.0f) << locator.path;
        RtAnimAnimationDestroy(animation);
    }
}

TEST_F(ModelGeneratorTest, LocatorModelsCarryTheirAtomicOnTheAnimatedBone)
{
    for (const char* folder : {"dogs", "cats", "avatar"})
    {
        RpClump* clump = ReadClump(kGameData + folder + "/objects/player_locator.dff");
        ASSERT_NE(clump, nullptr) << folder;
        RpHAnimHierarchy* hierarchy = RpHAnimFrameFindHierarchy(RpClumpGetFrame(clump));
        ASSERT_NE(hierarchy, nullptr) << folder;
        EXPECT_EQ(hierarchy->numNodes, 1);
        ASSERT_TRUE(RpHAnimHierarchyAttach(hierarchy));
        ASSERT_EQ(RpClumpGetNumAtomics(clump), 1);
        // The atomic must hang on the very frame the animation moves; on a parent or sibling frame
        // it would stay where it is.
        EXPECT_EQ(RpAtomicGetFrame(clump->atomics[0]), hierarchy->nodeInfo[0].pFrame) << folder;

        // Posed by its walk, the atomic moves with the bone.
        RtAnimAnimation* walk = ReadAnimation(kGameData + (std::string(folder) == "avatar"
                                                               ? "avatar/objects/walk_pl.anm"
                                                               : std::string(folder) + "/objects/run_pl.anm"));
        if (std::string(folder) == "cats")
        {
            RtAnimAnimationDestroy(walk);
            walk = ReadAnimation(kGameData + "cats/objects/trot_pl.anm");
        }
        ASSERT_NE(walk, nullptr);
        // Or-ed in, so that the flags the hierarchy already has are kept.
        RpHAnimHierarchySetFlags(hierarchy, RpHAnimHierarchyGetFlags(hierarchy) | 0x3000);
        ASSERT_TRUE(RpHAnimHierarchySetCurrentAnim(hierarchy, walk));
        // Setting the time does not move the frames by itself: the matrices are updated after each
        // change, and only then is the position read.
        RpHAnimHierarchySetCurrentAnimTime(hierarchy, 0.0f);
        RpHAnimHierarchyUpdateMatrices(hierarchy);
        const float start = RwFrameGetLTM(RpAtomicGetFrame(clump->atomics[0]))->pos.z;
        // Halfway through, the atomic must be more than one unit ahead. For the avatar's clip of
        // 1.0 seconds that is the pose at 0.5.
        RpHAnimHierarchySetCurrentAnimTime(hierarchy, RtAnimAnimationGetDuration(walk) * 0.5f);
        RpHAnimHierarchyUpdateMatrices(hierarchy);
        EXPECT_GT(RwFrameGetLTM(RpAtomicGetFrame(clump->atomics[0]))->pos.z, start + 1.0f) << folder;
        // The hierarchy still has the walk as its current animation, so the clump goes first and
        // the animation after it.
        RpClumpDestroy(clump);
        RtAnimAnimationDestroy(walk);
    }
}
