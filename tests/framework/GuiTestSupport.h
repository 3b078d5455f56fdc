#pragma once

#include "app/input/InputController.h"
#include "app/input/KeyboardInput.h"
#include "app/input/MouseInput.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "graphics/RenderWareFileSystem.h"
#include "framework/NDSInputMapperPW.h"
#include "graphics/Camera.h"
#include "graphics/ImageTGA.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureManager.h"
#include "platform/os/Cursor.h"
#include "platform/rw/Rw.h"
#include "platform/rw/RwRecordingBackend.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Pictures for GUI tests: BMP files written into a temporary folder and read
// through the texture manager like the game's pictures.
class GuiPictures
{
public:
    GuiPictures()
    {
        RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP);
        RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
        TextureManager::DestroyInstance();
        TextureManager::Instance()->Init();
    }
    ~GuiPictures()
    {
        TextureManager::Instance()->DeleteAll();
        TextureManager::DestroyInstance();
    }
    GuiPictures(const GuiPictures&) = delete;
    GuiPictures& operator=(const GuiPictures&) = delete;

    // colour(x, y) gives each pixel; the engine path of the file is returned.
    std::string Write(const std::string& name, int width, int height,
                      const std::function<RwRGBA(int, int)>& colour) const
    {
        std::filesystem::create_directories(std::filesystem::path(m_folder.Disk(name)).parent_path());
        RwImage* image = RwImageCreate(width, height, 32);
        RwImageAllocatePixels(image);
        RwUInt8* pixels = RwImageGetPixels(image);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const RwRGBA c = colour(x, y);
                RwUInt8* p = pixels + (y * width + x) * 4;
                p[0] = c.red;
                p[1] = c.green;
                p[2] = c.blue;
                p[3] = c.alpha;
            }
        }
        const std::string path = m_folder.Engine(name);
        RwImage* written = RwImageWrite(image, path.c_str());
        RwImageDestroy(image);
        EXPECT_NE(written, nullptr) << name;
        return path;
    }

    std::string WriteSolid(const std::string& name, int width, int height, RwRGBA colour = {255, 255, 255, 255}) const
    {
        return Write(name, width, height, [colour](int, int) { return colour; });
    }

    Texture* Load(const std::string& path) const
    {
        return TextureManager::Instance()->GetTexture(path.c_str(), nullptr, false);
    }

    const TempFolder& Folder() const { return m_folder; }

private:
    TempFolder m_folder;
};

// The stylus driven as the frame tick drives it: the mouse in pixels of a
// window a quarter of the virtual screen each way, the devices, then the
// handheld mapper, registered with the input controller for the fixture's
// life.
class StylusDriver
{
public:
    static constexpr float kStep = 1.0f / 30.0f;

    StylusDriver()
    {
        KeyboardInput::DestroyInstance();
        MouseInput::DestroyInstance();
        InputController::Instance()->RegisterInputMapper(&m_mapper);
    }
    ~StylusDriver()
    {
        InputController::Instance()->UnregisterInputMapper(&m_mapper);
        KeyboardInput::DestroyInstance();
        MouseInput::DestroyInstance();
    }
    StylusDriver(const StylusDriver&) = delete;
    StylusDriver& operator=(const StylusDriver&) = delete;

    // x, y in virtual units.
    void Frame(bool touching, int x, int y)
    {
        MouseInput::Instance()->SetFromWindow(x / 4, y / 4, touching ? platform::kMouseLeft : 0);
        KeyboardInput::Instance()->Update(kStep);
        MouseInput::Instance()->Update(kStep);
        m_mapper.Update(kStep);
    }

private:
    NDSInputMapperPW m_mapper;
};

// The recording backend and a current camera of 256 x 192 pixels (a quarter
// of the virtual screen each way) with clip planes 1..1001, over a base
// fixture.
template <typename Base>
class GuiRecordingTestOn : public Base
{
protected:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 192;
    static constexpr float kScale = 0.25f; // pixels per virtual unit
    static constexpr float kNear = 1.0f;
    static constexpr float kFar = 1001.0f;

    void SetUp() override
    {
        Base::SetUp();
        RwRenderStatesReset();
        auto backend = std::make_unique<RwRecordingBackend>();
        m_backend = backend.get();
        RwSetBackend(std::move(backend));
        m_pictures = std::make_unique<GuiPictures>();
        ASSERT_TRUE(m_camera.Create(kWidth, kHeight, true, false, 0, 0));
        m_camera.SetClipPlanes(kNear, kFar);
        RwGraphics::Instance()->SetCamera(&m_camera, false);
        m_backend->ClearRecord();
    }

    void TearDown() override
    {
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_pictures.reset();
        m_camera.Destroy();
        RwSetBackend(nullptr);
        SetImmediate2DStates(true);
        RwRenderStatesReset();
        Base::TearDown();
    }

    // The 2D draws, two triangles per quad.
    std::vector<const RwRecordingBackend::Draw*> Draws2D() const
    {
        std::vector<const RwRecordingBackend::Draw*> draws;
        for (const auto& draw : m_backend->draws)
        {
            if (draw.kind == RwRecordingBackend::Kind::Im2D)
                draws.push_back(&draw);
        }
        return draws;
    }

    // Bounding box of a quad's vertices, in virtual units.
    struct Box
    {
        float left, top, right, bottom;
    };
    static Box VirtualBox(const RwRecordingBackend::Draw& draw)
    {
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        for (const RwIm2DVertex& v : draw.vertices2D)
        {
            box.left = std::min(box.left, v.x / kScale);
            box.top = std::min(box.top, v.y / kScale);
            box.right = std::max(box.right, v.x / kScale);
            box.bottom = std::max(box.bottom, v.y / kScale);
        }
        return box;
    }

    LogCapture m_log;
    RwRecordingBackend* m_backend = nullptr;
    std::unique_ptr<GuiPictures> m_pictures;
    Camera m_camera;
};

using GuiRecordingTest = GuiRecordingTestOn<testing::Test>;
