/*
 * Fixture for model tests that writes a miniature data tree and offers helpers to read back what a
 * model shows. SetUp lets ModelScene prepare first, drops old singletons and then writes models,
 * textures, masks, props and animations, so the files are in place before a test creates a Pet or
 * an Avatar. Colours and bone positions serve as markers: Texel and SkinOn lead from a model to
 * the colour on it, and Bone gives the position that tells which animation is playing. TearDown
 * drops the singletons again before the base class finishes.
 */
#pragma once

#include "framework/Animation.h"
#include "graphics/BlendClump.h"
#include "pet/AnimationManager.h"
#include "pet/Avatar.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"
#include "tests/framework/ModelScene.h"

#include <string>

// The pet's and the avatar's data tree in small: 32-bone chain models for
// one dog (husky), one cat (siamese), the boy and the girl, their locator
// models, 4 x 2 skins, coats, shoes, colour variants and masks, a few
// accessory props and the animations the tests play. Each animation holds
// bone 0 at its own x, so a pose shows which one is on.
class PetModelScene : public ModelScene
{
protected:
    // Models and animations are written with the same bone count, so each animation has a track
    // for each bone of its model.
    static constexpr int kBones = 32;
    // The colours are all different, so one texel tells which texture it came from. A new one
    // should differ from the rest in red, green or blue, as ExpectColour does not look at alpha.
    static constexpr RwRGBA kHuskySkin{90, 90, 90, 255};
    static constexpr RwRGBA kSiameseSkin{20, 20, 20, 255};
    static constexpr RwRGBA kRainbow{200, 0, 0, 255};
    static constexpr RwRGBA kGemstones{0, 0, 200, 255};
    static constexpr RwRGBA kHiphop{0, 200, 0, 255};
    static constexpr RwRGBA kBodySkin{128, 128, 128, 255};
    static constexpr RwRGBA kBrown{100, 50, 0, 255};
    static constexpr RwRGBA kRed{220, 0, 0, 255};
    static constexpr RwRGBA kBlond{250, 220, 100, 255};

    void SetUp() override
    {
        ModelScene::SetUp();
        // An earlier test in the same process may have left instances behind, and their state
        // would carry over into this one.
        ResetSingletons();
        for (const char* model : {"3d/dogs/objects/dog_husk.dff", "3d/cats/objects/cat_siam.dff",
                                  "3d/avatar/objects/dorvik.dff", "3d/avatar/objects/lumsa.dff"})
            WriteChainModel(model, kBones, false);
        for (const char* locator : {"3d/dogs/objects/player_locator.dff", "3d/cats/objects/player_locator.dff",
                                    "3d/avatar/objects/player_locator.dff"})
            WriteChainModel(locator, kBones, true);
        // One flat colour over all 4 x 2 texels means that any texel outside a mask must show the
        // skin unchanged.
        WriteSolidTga("3d/dogs/textures/husk_01_pc.tga", 4, 2, kHuskySkin);
        WriteSolidTga("3d/cats/textures/siam_01_pc.tga", 4, 2, kSiameseSkin);
        WriteSolidTga("3d/accessories/textures/coat_rainbow_slippers.tga", 4, 2, kRainbow);
        WriteSolidTga("3d/accessories/textures/coat_gemstones_sportshoes.tga", 4, 2, kGemstones);
        WriteSolidTga("3d/accessories/textures/coat_hiphop_slippers.tga", 4, 2, kHiphop);
        // Coats over the top row's first two texels, shoes over the last texel.
        WriteMask("3d/accessories/textures/mask_coats.tga", [](int x, int y) { return y == 0 && x < 2; });
        WriteMask("3d/accessories/textures/mask_shoes.tga", [](int x, int y) { return y == 1 && x == 3; });
        // Both species get the same five props, each in its own folder, so a test can switch
        // between dog and cat without changing the accessory.
        for (const char* species : {"dogs", "cats"})
            for (const char* prop : {"prop_collar_basic.dff", "prop_grass_skirt.dff", "prop_hat_pirate.dff",
                                     "prop_bow_gold.dff", "prop_nose.dff"})
                WritePropModel(std::string("3d/accessories/objects/") + species + "/" + prop);

        // Pet animations: name, seconds, bone 0's x.
        struct Held
        {
            const char* file;
            float seconds;
            float x;
        };
        // The x values must stay unique within this list, because a test recognises the animation
        // by them: bone 0 at x = 6 means run.anm. The short times keep the number of steps to an
        // animation's end small.
        const Held held[] = {{"sit.anm", 1.0f, 1.0f},       {"sit_down.anm", 0.5f, 2.0f},
                             {"stand.anm", 1.0f, 3.0f},     {"jump_ground.anm", 0.3f, 4.0f},
                             {"start_run.anm", 0.5f, 5.0f}, {"run.anm", 1.0f, 6.0f},
                             {"stop_run.anm", 0.5f, 7.0f},  {"slalom.anm", 1.0f, 8.0f}};
        for (const Held& h : held)
        {
            // Dog and cat share times and positions, so the same expected numbers serve both.
            WriteHeldAnimation(std::string("3d/dogs/objects/") + h.file, kBones, h.seconds, h.x);
            WriteHeldAnimation(std::string("3d/cats/objects/") + h.file, kBones, h.seconds, h.x);
        }
        // Locator animations walk one unit along z over their animation's time.
        for (const Held& h : {Held{"jump_ground_pl.anm", 0.3f, 0}, Held{"start_run_pl.anm", 0.5f, 0},
                              Held{"run_pl.anm", 1.0f, 0}, Held{"stop_run_pl.anm", 0.5f, 0},
                              Held{"slalom_pl.anm", 1.0f, 0}})
            WriteMovingAnimation(std::string("3d/dogs/objects/") + h.file, kBones, h.seconds, {0, 0, 1});

        // Avatar: both characters' animations and the shared locators.
        const Held avatar[] = {{"stand.anm", 1.0f, 1.0f},
                               {"start_walk.anm", 0.5f, 2.0f},
                               {"walk.anm", 1.0f, 3.0f},
                               {"stop_walk.anm", 0.5f, 4.0f}};
        // The x values start again at 1 here, so they tell animations apart on an avatar but not
        // between an avatar and a pet.
        for (const char* name : {"dorvik_", "lumsa_"})
            for (const Held& h : avatar)
                WriteHeldAnimation(std::string("3d/avatar/objects/") + name + h.file, kBones, h.seconds, h.x);
        // Times match the held animations of the same name, so figure and locator end together.
        // The x member is unused here, as the locators move along z instead.
        for (const Held& h : {Held{"start_walk_pl.anm", 0.5f, 0}, Held{"walk_pl.anm", 1.0f, 0},
                              Held{"stop_walk_pl.anm", 0.5f, 0}})
            WriteMovingAnimation(std::string("3d/avatar/objects/") + h.file, kBones, h.seconds, {0, 0, 1});
        // Both characters get the same colours and masks. Cloth and hair cover different texels,
        // so each can be checked without the other, and the remaining six show the plain body.
        for (const char* character : {"boy", "girl"})
        {
            const std::string base = std::string("3d/avatar/textures/") + character;
            WriteSolidTga(base + "_body.tga", 4, 2, kBodySkin);
            WriteSolidTga(base + "_body1_brown.tga", 4, 2, kBrown);
            WriteSolidTga(base + "_body2_red.tga", 4, 2, kRed);
            WriteSolidTga(base + "_body3_blond.tga", 4, 2, kBlond);
            // Cloth on texel (0, 0), hair on texel (1, 0).
            WriteMask(base + "_body_mask_cloth.tga", [](int x, int y) { return x == 0 && y == 0; });
            WriteMask(base + "_body_mask_hair.tga.tga", [](int x, int y) { return x == 1 && y == 0; });
        }
        for (const char* character : {"dorvik", "lumsa"})
            for (const char* colour : {"_green.dff", "_red.dff", "_blue.dff"})
                WritePropModel(std::string("3d/accessories/objects/avatar/") + character + "/hat" + colour);
    }

    void TearDown() override
    {
        // The singletons go first, in the reverse of SetUp, while the scene they were used in is
        // still there.
        ResetSingletons();
        ModelScene::TearDown();
    }

    static void ResetSingletons()
    {
        Pet::DestroyInstance();
        Avatar::DestroyInstance();
        AnimationManager::DestroyInstance();
        GameData::DestroyInstance();
    }

    // Writes white where the function returns true and black elsewhere. The parameter is a plain
    // function pointer, so the lambdas passed in cannot capture anything.
    void WriteMask(const std::string& relative, bool (*white)(int x, int y))
    {
        WriteTga(relative, 4, 2, [white](int x, int y) {
            return white(x, y) ? RwRGBA{255, 255, 255, 255} : RwRGBA{0, 0, 0, 255};
        });
    }

    // Reads one texel of the raster as a colour. The texture must have a raster, and x and y must
    // lie inside it, as neither is checked.
    static RwRGBA Texel(const Texture* texture, int x, int y)
    {
        RwRaster* raster = texture->GetRaster();
        const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        const int bytes = RwRasterFormatBytesPerPixel(RwRasterGetFormat(raster));
        // Rows are stride bytes apart, which may be more than width times pixel size. With 4-byte
        // pixels and a stride of 16, texel (3, 1) lies at 16 + 12 = 28. The decoding must come
        // before the unlock, which ends the use of the pointer.
        const RwRGBA colour = RwRasterDecodePixel(RwRasterGetFormat(raster),
                                                  pixels + y * RwRasterGetStride(raster) + x * bytes);
        RwRasterUnlock(raster);
        return colour;
    }

    // Uses EXPECT, so all differing channels are reported in one run, with the given text to name
    // the case.
    static void ExpectColour(const RwRGBA& actual, const RwRGBA& expected, const std::string& what)
    {
        EXPECT_EQ(actual.red, expected.red) << what;
        EXPECT_EQ(actual.green, expected.green) << what;
        EXPECT_EQ(actual.blue, expected.blue) << what;
    }

    // The texture on the model's first material.
    static RwTexture* SkinOn(const Model& model)
    {
        // The model must be loaded and have at least one atomic, since the first is taken without
        // a check.
        std::vector<RpAtomic*> atomics;
        model.GetClump()->GetAtomics(atomics);
        return RpMaterialGetTexture(RpGeometryGetMaterial(RpAtomicGetGeometry(atomics[0]), 0));
    }

    // Gives the translation part of the bone's matrix; for bone 0 under a held animation, its x is
    // the marker written in SetUp.
    static Vector3 Bone(const Model& model, int bone)
    {
        RwMatrix matrix;
        EXPECT_TRUE(model.GetBoneMatrix(matrix, bone));
        return ToVector(matrix.pos);
    }
};
