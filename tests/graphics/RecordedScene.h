/*
 * Gives rendering tests a scene whose draws can be inspected afterwards. SetUp installs a
 * recording backend, resets the render states, makes a 64 x 48 camera current and loads one
 * texture from a dictionary of its own. The backend, the states, the current camera and the
 * current dictionary are shared by the whole process, so TearDown takes each of them away again.
 */
#pragma once

#include "graphics/RenderWareMath.h"
#include "graphics/Camera.h"
#include "graphics/Immediate3DCache.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureManager.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRecordingBackend.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwTexture.h"

#include <gtest/gtest.h>

#include <memory>

// Draws go to a recording backend through the current camera (at the origin
// looking along +z until a test moves it); a texture "sheet" of 256 x 256
// texels is at hand.
class RecordedScene : public testing::Test
{
protected:
    static constexpr int kSheetSize = 256;

    void SetUp() override
    {
        auto backend = std::make_unique<RwRecordingBackend>();
        // The backend is handed over by the move on the next line, so the pointer has to be taken
        // before it; backend_ does not own what it points to.
        backend_ = backend.get();
        RwSetBackend(std::move(backend));
        RwRenderStatesReset();
        Immediate3DCache::Instance()->Init();
        ASSERT_TRUE(camera_.Create(64, 48, true, false, 0, 0));
        camera_.SetViewWindow(1.0f, 1.0f);
        camera_.SetClipPlanes(1.0f, 1000.0f);
        RwGraphics::Instance()->SetCamera(&camera_, false);

        dictionary_ = RwTexDictionaryCreate();
        RwTexture* sheet = RwTextureCreate(
            RwRasterCreate(kSheetSize, kSheetSize, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
        RwTextureSetName(sheet, "sheet");
        RwTexDictionaryAddTexture(dictionary_, sheet);
        RwTexDictionarySetCurrent(dictionary_);
        ASSERT_TRUE(sheet_.Load("sheet", nullptr));
        // Cleared last, so that a test finds only its own calls in the record and none made during
        // setup.
        backend_->ClearRecord();
    }

    void TearDown() override
    {
        // The texture lets go first and the dictionary stops being current before it is destroyed,
        // so nothing goes on pointing at a freed one.
        sheet_.Unload();
        RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(dictionary_);
        RwGraphics::Instance()->SetCamera(nullptr, false);
        camera_.Destroy();
        Immediate3DCache::Instance()->Exit();
        RwRenderStatesReset();
        RwSetBackend(nullptr);
    }

    // Places the camera at position, turned by rotation.
    void PlaceCamera(const Vector3& position, const Quaternion& rotation)
    {
        SetRwFrameTransform(position, rotation, camera_.GetFrame());
    }

    RwRecordingBackend* backend_ = nullptr;
    Camera camera_;
    RwTexDictionary* dictionary_ = nullptr;
    Texture sheet_;
};
