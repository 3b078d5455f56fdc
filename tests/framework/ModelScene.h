#pragma once

#include "core/FileSystem.h"
#include "graphics/ImageTGA.h"
#include "graphics/RenderWareFileSystem.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwStream.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"
#include "tests/graphics/RecordedScene.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Small skeletal models and animations written into a temporary data tree
// ("<PP>" is its "data\pc\" folder), read back through the engine's file
// system. Draws go to the recording backend.
//
// A chain model: root frame "Root" with bones 0 .. n-1 below it in a chain,
// bone 0 at the root and every further bone one unit up (+y) from the one
// before; the hierarchy is on bone 0. One atomic (one triangle, one textured
// material) hangs on the root frame, or on bone 0 for a locator model, whose
// place then follows the animation.
class ModelScene : public RecordedScene
{
protected:
    // One bone's pose at one key: translation and a turn about z in degrees.
    struct BonePose
    {
        RwV3d t;
        float turnZ = 0.0f;
    };
    using PoseFunction = std::function<BonePose(int bone, int key)>;

    void SetUp() override
    {
        RecordedScene::SetUp();
        FileSystem::DestroyInstance();
        FileSystem::Instance()->AddShortcut("<PP>", folder_.Engine("data/pc") + "\\");
        RwInstallFileSystem();
        RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
    }

    void TearDown() override
    {
        RwImageUnregisterImageFormats();
        RwImageSetPath("");
        RwUninstallFileSystem();
        FileSystem::DestroyInstance();
        RecordedScene::TearDown();
    }

    // The disk path of a file under "<PP>" ("3d/dogs/objects/a.dff").
    std::string DataDisk(const std::string& relative) const { return folder_.Disk("data/pc/" + relative); }

    static RwV3d RestOffset(int bone) { return bone == 0 ? RwV3d{0, 0, 0} : RwV3d{0, 1, 0}; }

    void WriteChainModel(const std::string& relative, int bones, bool atomicOnBone)
    {
        RpClump* clump = RpClumpCreate();
        RwFrame* root = RwFrameCreate();
        RwFrameSetName(root, "Root");
        RpClumpSetFrame(clump, root);
        RwFrame* parent = root;
        RwFrame* first = nullptr;
        std::vector<RwInt32> ids;
        for (int bone = 0; bone < bones; ++bone)
        {
            RwFrame* frame = RwFrameCreate();
            const RwV3d offset = RestOffset(bone);
            RwFrameTranslate(frame, &offset, rwCOMBINEREPLACE);
            RpHAnimFrameSetID(frame, bone);
            RwFrameAddChild(parent, frame);
            parent = frame;
            if (first == nullptr)
                first = frame;
            ids.push_back(bone);
        }
        std::vector<RwUInt32> flags(static_cast<size_t>(bones), 0);
        flags.back() = rpHANIMPOPPARENTMATRIX;
        RpHAnimHierarchy* hierarchy =
            RpHAnimHierarchyCreate(bones, flags.data(), ids.data(), 0, kRpHAnimStdKeyFrameStreamSize);
        RpHAnimFrameSetHierarchy(first, hierarchy);
        RpHAnimHierarchyAttach(hierarchy);

        RpGeometry* geometry = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED);
        RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
        target->verts[0] = {0, 0, 0};
        target->verts[1] = {1, 0, 0};
        target->verts[2] = {0, 1, 0};
        RpMaterial* material = RpMaterialCreate();
        const RwRGBA white{255, 255, 255, 255};
        RpMaterialSetColor(material, &white);
        RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[0], 0, 1, 2);
        RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[0], material);
        RpMaterialDestroy(material);
        RpGeometryUnlock(geometry);
        RpAtomic* atomic = RpAtomicCreate();
        RpAtomicSetGeometry(atomic, geometry, 0);
        RpGeometryDestroy(geometry);
        RpAtomicSetFrame(atomic, atomicOnBone ? first : root);
        RpClumpAddAtomic(clump, atomic);
        ASSERT_TRUE(WriteKit(relative, [clump](RwStream* s) { return RpClumpStreamWrite(clump, s) != nullptr; }));
        RpClumpDestroy(clump);
    }

    // A static prop (a unit cube without a skeleton).
    void WritePropModel(const std::string& relative)
    {
        RpClump* prop = RtSampleBuildProp(nullptr);
        ASSERT_TRUE(WriteKit(relative, [prop](RwStream* s) { return RpClumpStreamWrite(prop, s) != nullptr; }));
        RpClumpDestroy(prop);
    }

    // Two keys (0 and duration) per bone; pose gives each bone's offset and turn.
    void WriteAnimation(const std::string& relative, int bones, float duration, const PoseFunction& pose)
    {
        RtAnimAnimation* animation = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, bones * 2, 0, duration);
        for (int key = 0; key < 2; ++key)
            for (int bone = 0; bone < bones; ++bone)
            {
                RpHAnimKeyFrame& frame = animation->frames[static_cast<size_t>(key * bones + bone)];
                frame.prevFrame = key == 0 ? -1 : bone;
                frame.time = key == 0 ? 0.0f : duration;
                const BonePose p = pose(bone, key);
                frame.t = p.t;
                frame.q = RtQuatRotation({0, 0, 1}, p.turnZ);
            }
        ASSERT_TRUE(WriteKit(relative, [animation](RwStream* s) {
            return RtAnimAnimationStreamWrite(animation, s) != nullptr;
        }));
        RtAnimAnimationDestroy(animation);
    }

    // Bone 0 held at (x, y, 0) at both keys, the rest at rest.
    void WriteHeldAnimation(const std::string& relative, int bones, float duration, float x, float y = 0.0f)
    {
        WriteAnimation(relative, bones, duration, [x, y](int bone, int) {
            return bone == 0 ? BonePose{{x, y, 0}, 0.0f} : BonePose{RestOffset(bone), 0.0f};
        });
    }

    // Bone 0 moving from (0, 0, 0) to move over the duration, the rest at rest.
    void WriteMovingAnimation(const std::string& relative, int bones, float duration, RwV3d move)
    {
        WriteAnimation(relative, bones, duration, [move](int bone, int key) {
            if (bone != 0)
                return BonePose{RestOffset(bone), 0.0f};
            return key == 0 ? BonePose{{0, 0, 0}, 0.0f} : BonePose{move, 0.0f};
        });
    }

    // A picture of width x height, each texel coloured by colour(x, y).
    void WriteTga(const std::string& relative, int width, int height,
                  const std::function<RwRGBA(int x, int y)>& colour)
    {
        folder_.Write("data/pc/" + relative, "");
        RwImage* image = RwImageCreate(width, height, 32);
        RwImageAllocatePixels(image);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const RwRGBA c = colour(x, y);
                RwUInt8* pixel = RwImageGetPixels(image) + y * RwImageGetStride(image) + x * 4;
                pixel[0] = c.red;
                pixel[1] = c.green;
                pixel[2] = c.blue;
                pixel[3] = c.alpha;
            }
        ASSERT_NE(ImageWriteTGAWithAlpha(image, DataDisk(relative).c_str()), nullptr);
        RwImageDestroy(image);
    }

    void WriteSolidTga(const std::string& relative, int width, int height, RwRGBA colour)
    {
        WriteTga(relative, width, height, [colour](int, int) { return colour; });
    }

    static void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what, float tolerance = 1e-3f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    }

    static Vector3 ToVector(const RwV3d& v) { return Vector3(v.x, v.y, v.z); }

    LogCapture log_;
    TempFolder folder_;

private:
    bool WriteKit(const std::string& relative, const std::function<bool(RwStream*)>& write)
    {
        folder_.Write("data/pc/" + relative, "");
        RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, DataDisk(relative).c_str());
        if (stream == nullptr)
            return false;
        const bool ok = write(stream);
        RwStreamClose(stream, nullptr);
        return ok;
    }
};
