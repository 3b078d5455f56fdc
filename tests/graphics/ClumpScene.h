#pragma once

#include "RecordedScene.h"

#include "core/FileSystem.h"
#include "core/PackWriter.h"
#include "graphics/RenderWareFileSystem.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwStream.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <cmath>
#include <functional>
#include <string>

// The sample scene's body, prop and walk (written by the kit's own writers, as
// the sample-scene tool writes them) plus two small animations of the same
// skeleton, packed into "Pets.dat" and read through the file system in any
// letter case. Draws go to the recording backend.
//   "Anims/Lean.anm": the spine held at 40 degrees about z for one second;
//   "Anims/Nod.anm": a pure rotation of the spine by 10 degrees (no offsets),
//   for adding on top of another animation.
class ClumpScene : public RecordedScene
{
protected:
    static constexpr float kLeanDegrees = 40.0f;
    static constexpr float kNodDegrees = 10.0f;

    void SetUp() override
    {
        RecordedScene::SetUp();
        AddTexture("skin");
        AddTexture("wood");
        RwTexture* checker = RwTexDictionaryFindNamedTexture(dictionary_, "skin");
        ASSERT_NE(checker, nullptr);

        RpClump* body = RtSampleBuildBody("skin");
        RpClump* prop = RtSampleBuildProp("wood");
        RtAnimAnimation* walk = RtSampleBuildWalk();
        RtAnimAnimation* lean = HeldSpine(kLeanDegrees, true);
        RtAnimAnimation* nod = HeldSpine(kNodDegrees, false);
        ASSERT_TRUE(WriteKit("pack/Models/Body.dff", [body](RwStream* s) { return RpClumpStreamWrite(body, s) != nullptr; }));
        ASSERT_TRUE(WriteKit("pack/Models/Prop.dff", [prop](RwStream* s) { return RpClumpStreamWrite(prop, s) != nullptr; }));
        ASSERT_TRUE(WriteKit("pack/Anims/Walk.anm", [walk](RwStream* s) { return RtAnimAnimationStreamWrite(walk, s) != nullptr; }));
        ASSERT_TRUE(WriteKit("pack/Anims/Lean.anm", [lean](RwStream* s) { return RtAnimAnimationStreamWrite(lean, s) != nullptr; }));
        ASSERT_TRUE(WriteKit("pack/Anims/Nod.anm", [nod](RwStream* s) { return RtAnimAnimationStreamWrite(nod, s) != nullptr; }));
        RpClumpDestroy(body);
        RpClumpDestroy(prop);
        RtAnimAnimationDestroy(walk);
        RtAnimAnimationDestroy(lean);
        RtAnimAnimationDestroy(nod);

        std::string error;
        ASSERT_TRUE(WritePackArchive(folder_.Disk("pack"), folder_.Disk("Pets.dat"), error)) << error;
        FileSystem::DestroyInstance();
        ASSERT_TRUE(FileSystem::Instance()->AddDataFile(folder_.Engine("Pets.dat"), false));
        RwInstallFileSystem();
    }

    void TearDown() override
    {
        RwUninstallFileSystem();
        FileSystem::DestroyInstance();
        RecordedScene::TearDown();
    }

    void AddTexture(const char* name)
    {
        RwTexture* texture = RwTextureCreate(RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
        RwTextureSetName(texture, name);
        RwTexDictionaryAddTexture(dictionary_, texture);
    }

    bool WriteKit(const std::string& relative, const std::function<bool(RwStream*)>& write)
    {
        folder_.Write(relative, "");
        RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, folder_.Disk(relative).c_str());
        if (stream == nullptr)
            return false;
        const bool ok = write(stream);
        RwStreamClose(stream, nullptr);
        return ok;
    }

    // Every bone keyed at 0 and 1 second, the spine turned about z by from
    // degrees at the first key and to degrees at the second; with offsets,
    // the bones keep the walk's rest offsets, otherwise none.
    static RtAnimAnimation* SpineAnimation(float from, float to, bool offsets)
    {
        const RwV3d rest[rtSAMPLEBONECOUNT] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0.5f, 0}, {-1, 0.5f, 0}};
        const RwInt32 n = rtSAMPLEBONECOUNT;
        RtAnimAnimation* animation = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, n * 2, 0, 1.0f);
        for (RwInt32 key = 0; key < 2; ++key)
            for (RwInt32 node = 0; node < n; ++node)
            {
                RpHAnimKeyFrame& frame = animation->frames[static_cast<size_t>(key * n + node)];
                frame.prevFrame = key == 0 ? -1 : node;
                frame.time = static_cast<RwReal>(key);
                frame.t = offsets ? rest[node] : RwV3d{0, 0, 0};
                frame.q = node == rtSAMPLEBONESPINE ? RtQuatRotation({0, 0, 1}, key == 0 ? from : to)
                                                    : RtQuat{{0, 0, 0}, 1};
            }
        return animation;
    }

    // The spine held turned by degrees the whole second.
    static RtAnimAnimation* HeldSpine(float degrees, bool offsets) { return SpineAnimation(degrees, degrees, offsets); }

    // Where the head bone sits (skeleton space) with the hips raised by
    // hipsLift and the spine turned by spineDegrees about z.
    static RwV3d HeadAt(float hipsLift, float spineDegrees)
    {
        const float radians = spineDegrees * 3.14159265f / 180.0f;
        return {-std::sin(radians), 1.0f + hipsLift + 1.0f + std::cos(radians), 0.0f};
    }

    // The walk's spine angle and hips lift at time t (keys 0, 0.5, 1 s: 0, 30, 0 degrees; 0, 0.1, 0).
    static float WalkSpine(float t) { return t <= 0.5f ? 60.0f * t : 60.0f * (1.0f - t); }
    static float WalkLift(float t) { return t <= 0.5f ? 0.2f * t : 0.2f * (1.0f - t); }

    static void ExpectNear(const RwV3d& actual, const RwV3d& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
    }

    LogCapture log_;
    TempFolder folder_;
};
